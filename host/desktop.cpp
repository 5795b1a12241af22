// The demo content of the desktop.
#include "host/desktop.h"

#include <cmath>
#include <cstring>

#include "platform/cybergraphics/cybergraphics.h"

namespace host {
namespace {

// A backdrop: a diagonal gradient of blues with a soft grid.
void drawbackdrop(Screen* s) {
  // Works on the full screen size, bar included, so that the gradient does not depend on the bar's
  // height.
  LONG w = s->Width, h = s->Height;
  std::vector<ULONG> px(size_t(w) * size_t(h));
  for (LONG y = 0; y < h; y++)
    for (LONG x = 0; x < w; x++) {
      // t runs from 0 at the top left to just under 255 at the bottom right. On a 640 by 480
      // screen the last pixel has t = 254, giving r 80, g 144 and b 237; the 12 a grid line adds
      // still leaves blue at 249, so no channel spills into its neighbour.
      ULONG t = ULONG((x + y) * 255 / (w + h));
      ULONG r = 30 + t / 5, g = 60 + t / 3, b = 110 + t / 2;
      if (x % 64 == 0 || y % 64 == 0) r += 12, g += 12, b += 12;
      px[size_t(y) * w + x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  LONG top = s->BarHeight;
  // The source pointer skips the same rows as the destination, leaving the screen's title bar
  // untouched.
  WritePixelArray(px.data() + size_t(top) * w, 0, 0, w * 4, &s->RastPort, 0, top, w, h - top, RECTFMT_ARGB);
}

// w and h are the inner size; the borders come on top. IDCMP_CLOSEWINDOW is requested because
// servedesktop closes a window on that message.
Window* demo(Screen* s, LONG x, LONG y, LONG w, LONG h, const char* title, ULONG opacity = 0xFFFFFFFF) {
  return OpenWindowTags(nullptr, WA_PubScreen, s, WA_Left, x, WA_Top, y, WA_InnerWidth, w, WA_InnerHeight, h,
                        WA_Title, title, WA_DragBar, TRUE, WA_DepthGadget, TRUE, WA_CloseGadget, TRUE, WA_Opacity,
                        opacity, WA_IDCMP, IDCMP_CLOSEWINDOW, TAG_DONE);
}

void text(RastPort* rp, LONG x, LONG y, const char* s, ULONG colour) {
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, colour, RPTAG_AlphaBlend, TRUE);
  SetDrMd(rp, JAM1);
  // Text draws from the baseline, so the ascent is added and callers can give y as the top of the
  // line.
  Move(rp, x, y + (rp->Font ? rp->Font->tf_Baseline : 10));
  Text(rp, s, ULONG(std::strlen(s)));
}

void drawtextwindow(Window* w) {
  RastPort* rp = w->RPort;
  LONG x = w->BorderLeft + 10, y = w->BorderTop + 8, lh = rp->Font ? rp->Font->tf_YSize + 4 : 16;
  const char* lines[] = {"Welcome to the Kestrel desktop.", "",
                         "This screen composites: windows have", "opacity, per-pixel alpha and shadows.",
                         "", "Drag windows by their title bars;", "the close box closes them."};
  int i = 0;
  // The empty strings draw nothing but still advance i, which makes the blank lines.
  for (const char* l : lines) text(rp, x, y + lh * i++, l, 0xFF101010);
}

// A picture: a colourful plasma, written as a pixel array.
void drawpicture(Window* w) {
  LONG iw = w->GZZWidth, ih = w->GZZHeight;
  std::vector<ULONG> px(size_t(iw) * size_t(ih));
  for (LONG y = 0; y < ih; y++)
    for (LONG x = 0; x < iw; x++) {
      // Four sines add up to a value between -4 and 4; the hypot term makes rings around the
      // middle of the window.
      double v = std::sin(x / 16.0) + std::sin(y / 11.0) + std::sin((x + y) / 23.0) + std::sin(std::hypot(x - iw / 2, y - ih / 2) / 9.0);
      // The result stays within 0 to 255, so each channel fits its byte. The phases 0, 2.1 and 4.2
      // are about a third of a circle apart, which spreads the three colours.
      auto ch = [&](double ph) { return ULONG(127.5 + 127.5 * std::sin(v * 1.6 + ph)); };
      px[size_t(y) * iw + x] = 0xFF000000u | ch(0) << 16 | ch(2.1) << 8 | ch(4.2);
    }
  WritePixelArray(px.data(), 0, 0, iw * 4, w->RPort, w->BorderLeft, w->BorderTop, iw, ih, RECTFMT_ARGB);
}

// Coordinates count from the window's outer corner, so each shape is shifted by the left and top
// border.
void drawshapes(Window* w) {
  RastPort* rp = w->RPort;
  LONG ox = w->BorderLeft, oy = w->BorderTop;
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFFFFFFFFu, RPTAG_AlphaBlend, FALSE);
  RectFill(rp, ox, oy, ox + w->GZZWidth - 1, oy + w->GZZHeight - 1);
  SetRPAttrs(rp, RPTAG_FgColor, 0xFFE04040u);
  RectFill(rp, ox + 12, oy + 12, ox + 92, oy + 72);
  SetRPAttrs(rp, RPTAG_FgColor, 0xFF2060D0u);
  // Six outlines, with radii from 10 by 7 up to 50 by 37.
  for (int r = 10; r <= 50; r += 8) DrawEllipse(rp, ox + 160, oy + 60, r, r * 3 / 4);
  // a filled star through the area filler
  std::vector<UBYTE> abuf(5 * 64);
  // InitArea wants five bytes for each vertex, so the 320 bytes above are enough for 64.
  AreaInfo ai;
  InitArea(&ai, abuf.data(), 64);
  TmpRas tr;
  LONG tw = w->Width, th = w->Height;
  // The area filler builds its shapes in this raster; it is as large as the whole window, which is
  // more than either shape below covers.
  PLANEPTR ras = AllocRaster(ULONG(tw), ULONG(th));
  InitTmpRas(&tr, ras, LONG(RASSIZE(ULONG(tw), ULONG(th))));
  rp->AreaInfo = &ai;
  rp->TmpRas = &tr;
  SetRPAttrs(rp, RPTAG_FgColor, 0xFFF0B020u);
  LONG cx = ox + 70, cy = oy + 140;
  for (int i = 0; i < 5; i++) {
    // Each step turns 144 degrees, joining every second tip of a pentagon into a star. The first
    // point is straight up at (cx, cy - 45), the next at (cx + 26, cy + 36); AreaEnd closes the
    // outline.
    double a = -M_PI / 2 + i * 4 * M_PI / 5;
    LONG x = cx + LONG(45 * std::cos(a)), y = cy + LONG(45 * std::sin(a));
    if (i == 0) AreaMove(rp, x, y);
    else AreaDraw(rp, x, y);
  }
  AreaEnd(rp);
  SetRPAttrs(rp, RPTAG_FgColor, 0xFF30A050u);
  AreaEllipse(rp, ox + 170, oy + 145, 40, 25);
  AreaEnd(rp);
  // The RastPort outlives this function while ai, tr and the raster do not, so both pointers are
  // taken out before the raster is freed.
  rp->AreaInfo = nullptr;
  rp->TmpRas = nullptr;
  FreeRaster(ras, ULONG(tw), ULONG(th));
  SetRPAttrs(rp, RPTAG_FgColor, 0xFF000000u);
  // The left ends are 2 pixels apart and the right ends 4, so the eight lines fan out.
  for (int i = 0; i < 8; i++) {
    Move(rp, ox + 10, oy + 196 + i * 2);
    Draw(rp, ox + 230, oy + 190 + i * 4);
  }
}

// A translucent panel: a gradient whose alpha fades to the right, on a window at opacity 0xD0.
void drawglass(Window* w) {
  LONG iw = w->GZZWidth, ih = w->GZZHeight;
  std::vector<ULONG> px(size_t(iw) * size_t(ih));
  for (LONG y = 0; y < ih; y++)
    for (LONG x = 0; x < iw; x++) {
      // At an inner width of 280 the alpha falls from 255 in the first column to 96 in the last.
      // The window's own opacity applies in addition to it.
      ULONG a = 255 - ULONG(x * 160 / std::max<LONG>(iw, 1));
      ULONG r = 40 + ULONG(y * 200 / std::max<LONG>(ih, 1)), g = 180, b = 120;
      px[size_t(y) * iw + x] = a << 24 | r << 16 | g << 8 | b;
    }
  WritePixelArray(px.data(), 0, 0, iw * 4, w->RPort, w->BorderLeft, w->BorderTop, iw, ih, RECTFMT_ARGB);
  text(w->RPort, w->BorderLeft + 10, w->BorderTop + 10, "Translucent", 0xFF000000);
}

}  // namespace

bool opendesktop(const platform::screenoptions& o, desktop& d) {
  // Has to come before the lock, because LockPubScreen(nullptr) locks whichever screen is the
  // default.
  platform::setdefaultscreen(o);
  d.screen = LockPubScreen(nullptr);
  if (!d.screen) return false;
  drawbackdrop(d.screen);
  LONG W = d.screen->Width, H = d.screen->Height;
  // Places a window at a fraction of the screen but keeps its span inside. For 0.35 and a span of
  // 380, a width of 640 gives 224, a width of 400 gives 20 instead of 140, and a width of 300
  // gives 0. The spans passed are larger than the inner sizes, to leave room for borders.
  auto at = [&](double fx, LONG span, LONG total) { return std::max<LONG>(0, std::min<LONG>(LONG(fx * total), total - span)); };
  // A demo window that does not open is left out, and the desktop still counts as opened.
  if (Window* w = demo(d.screen, at(0.05, 340, W), at(0.08, 200, H), 320, 170, "About")) {
    drawtextwindow(w);
    d.windows.push_back(w);
  }
  if (Window* w = demo(d.screen, at(0.35, 380, W), at(0.15, 280, H), 360, 260, "Picture")) {
    drawpicture(w);
    d.windows.push_back(w);
  }
  if (Window* w = demo(d.screen, at(0.12, 260, W), at(0.45, 260, H), 250, 230, "Shapes")) {
    drawshapes(w);
    d.windows.push_back(w);
  }
  if (Window* w = demo(d.screen, at(0.48, 300, W), at(0.5, 180, H), 280, 150, "Glass", 0xD0FFFFFF)) {
    drawglass(w);
    d.windows.push_back(w);
  }
  d.foreign = std::make_unique<platform::screenbar::foreignscene>();
  d.foreign->open(d.screen, platform::screenbar::foreignset(W, H));
  d.foreign->openscreens(platform::screenbar::foreignscreens());
  if (!d.windows.empty()) ActivateWindow(d.windows.back());
  return true;
}

bool servedesktop(desktop& d) {
  for (auto it = d.windows.begin(); it != d.windows.end();) {
    Window* w = *it;
    // Closing waits until the port is drained, so that each message is replied while the window
    // and its port still exist.
    bool close = false;
    while (auto* m = reinterpret_cast<IntuiMessage*>(GetMsg(w->UserPort))) {
      if (m->Class == IDCMP_CLOSEWINDOW) close = true;
      ReplyMsg(&m->ExecMessage);
    }
    if (close) {
      CloseWindow(w);
      // erase returns the following window, so the iterator is not advanced here as well.
      it = d.windows.erase(it);
    } else {
      ++it;
    }
  }
  return !d.windows.empty();
}

// The screen goes last: CloseScreen needs the windows closed and the public lock given back.
// Pointer and list are emptied, so a second call finds nothing to close.
void closedesktop(desktop& d) {
  d.foreign.reset();  // their windows and screens go with them
  for (Window* w : d.windows) CloseWindow(w);
  d.windows.clear();
  if (d.screen) {
    UnlockPubScreen(nullptr, d.screen);
    CloseScreen(d.screen);
  }
  d.screen = nullptr;
}

}  // namespace host
