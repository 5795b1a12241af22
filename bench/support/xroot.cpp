// Shows a picture on an X server's root window (for the peers that grab an X screen). Apart from
// the benchmarks' own files because Xlib's names (Window, Screen, Display) are the platform's too.
#include "bench/support/xroot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

struct xroot {
  Display* display = nullptr;
  std::vector<uint32_t> pixels;
};

xroot* showonroot(const char* display, const uint32_t* argb, int width, int height) {
  auto* r = new xroot;
  r->display = XOpenDisplay(display);
  if (!r->display) {
    delete r;
    return nullptr;
  }
  Display* x = r->display;
  const int scr = DefaultScreen(x);
  r->pixels.assign(argb, argb + size_t(width) * height);
  for (uint32_t& p : r->pixels) p &= 0xFFFFFF;
  XImage* img = XCreateImage(x, DefaultVisual(x, scr), DefaultDepth(x, scr), ZPixmap, 0,
                             reinterpret_cast<char*>(r->pixels.data()), width, height, 32, width * 4);
  if (img) {
    XPutImage(x, RootWindow(x, scr), DefaultGC(x, scr), img, 0, 0, 0, 0, width, height);
    XSync(x, False);
    img->data = nullptr;  // the pixels stay ours
    XDestroyImage(img);
  }
  return r;
}

void closeroot(xroot* r) {
  if (!r) return;
  XCloseDisplay(r->display);
  delete r;
}
