// The live desktop's pointer, drops and host services (see livedesk.h).
#include "host/livedesk.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/clipboard/clipboard.h"
#include "platform/dos/sysroot.h"
#include "platform/icon/icon.h"
#include "platform/layers/layers.h"
#include "platform/openurl/openurl.h"
#include "platform/rexxsyslib/desktop.h"
#include "platform/workbench/workbench.h"

namespace host {

namespace {

// The whole value must be a decimal number from 0 to limit - 1. With a limit of 32, "31" is taken,
// while "32", "-1" and "12px" give the fallback.
LONG toolnumber(DiskObject* d, const char* name, LONG fallback, LONG limit) {
  STRPTR v = FindToolType(d->do_ToolTypes, name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  if (*end || n < 0 || n >= limit) return fallback;
  return LONG(n);
}

}  // namespace

// A 12 x 20 picture, transparent where nothing is drawn. Row y reaches column y/2 + y/4 in whole
// numbers, at most 9: row 8 covers columns 0 to 6, black at 0 and 6 and white between.
void pointerset::builtinarrow() {
  arrow.pixels.assign(12 * 20, 0);
  for (LONG y = 0; y < 16; y++)
    for (LONG x = 0; x <= y / 2 + y / 4 && x < 10; x++) {
      bool edge = x == 0 || x == y / 2 + y / 4 || y == 15;
      arrow.pixels[size_t(y) * 12 + size_t(x)] = edge ? 0xFF000000 : 0xFFFFFFFF;
    }
  // img only borrows the buffer of pixels, so resizing pixels later means setting img again.
  arrow.img = {arrow.pixels.data(), 12, 20, 0, 0};
}

int pointerset::load(const char* drawer) {
  builtinarrow();
  int loaded = 0;
  for (ULONG type = 0; type < POINTERTYPE_COUNT; type++) {
    entry& e = entries[type];
    // Clears what an earlier load left, so that a type whose icon has gone falls back. Images
    // handed out by image() before a reload must not be used after it.
    e = entry{};
    const char* name = platform::pointername(int(type));
    if (!*name) continue;
    std::string path = std::string(drawer) + "/" + name;
    DiskObject* d = GetDiskObject(path.c_str());
    if (!d) continue;
    BitMap* bm = d->do_Image;
    LONG w = d->do_ImageWidth, h = d->do_ImageHeight;
    // A pointer is small; anything else in the drawer is not drawn.
    if (bm && bm->pixels && w > 0 && h > 0 && w <= 256 && h <= 256 && bm->width >= w && bm->height >= h) {
      // Stored without gaps, w words to a row, as drawpointer expects; the icon's own rows lie
      // stride words apart.
      e.pixels.resize(size_t(w) * size_t(h));
      for (LONG y = 0; y < h; y++)
        std::copy_n(bm->pixels + size_t(y) * size_t(bm->stride), size_t(w), e.pixels.begin() + ptrdiff_t(y) * w);
      e.img = {e.pixels.data(), w, h, toolnumber(d, "HOTSPOTX", 0, w), toolnumber(d, "HOTSPOTY", 0, h)};
      loaded++;
    }
    // The pixels were copied above, so the entry does not depend on the icon.
    FreeDiskObject(d);
  }
  return loaded;
}

// A null img.pixels marks an entry that was not loaded, which is what drives the fallbacks.
const PointerImage* pointerset::image(ULONG type) const {
  if (type == POINTERTYPE_NONE) return nullptr;
  if (type < POINTERTYPE_COUNT && entries[type].img.pixels) return &entries[type].img;
  if (entries[POINTERTYPE_NORMAL].img.pixels) return &entries[POINTERTYPE_NORMAL].img;
  return arrow.img.pixels ? &arrow.img : nullptr;
}

// The lock ends before the return. A caller that goes on to use the window takes LockIBase around
// both, as refresh in the live view does.
Window* pointerwindow(Screen* s, LONG x, LONG y) {
  if (!s) return nullptr;
  ULONG ib = LockIBase(0);
  Window* w = platform::eventgrabowner(s);
  if (!w) {
    // Runs from front to back, so the first hit is the visible one; layer bounds include their
    // last column and row.
    for (Layer* l = s->LayerInfo.top_layer; l && !w; l = l->back) {
      auto* lw = static_cast<Window*>(l->Window);
      if (!lw || l->hidden || !lw->Open) continue;
      if (x >= l->bounds.MinX && x <= l->bounds.MaxX && y >= l->bounds.MinY && y <= l->bounds.MaxY) w = lw;
    }
  }
  if (!w) {
    IntuitionBase* base = platform::intuitionbase();
    if (base && base->ActiveWindow && base->ActiveWindow->WScreen == s) w = base->ActiveWindow;
  }
  UnlockIBase(ib);
  return w;
}

// A window's own image comes before its type, so it shows even when the type is POINTERTYPE_NONE.
const PointerImage* pointerfor(const pointerset& set, const Window* w) {
  if (!w) return set.image(POINTERTYPE_NORMAL);
  if (w->Pointer && w->Pointer->pixels && w->Pointer->width > 0 && w->Pointer->height > 0) return w->Pointer;
  return set.image(w->PointerType);
}

void drawpointer(std::vector<ULONG>& px, LONG w, LONG h, LONG x, LONG y, const PointerImage* img) {
  if (!img || !img->pixels || w <= 0 || h <= 0 || px.size() < size_t(w) * size_t(h)) return;
  LONG left = x - img->hotx, top = y - img->hoty;
  for (LONG iy = 0; iy < img->height; iy++) {
    LONG Y = top + iy;
    if (Y < 0 || Y >= h) continue;
    for (LONG ix = 0; ix < img->width; ix++) {
      LONG X = left + ix;
      if (X < 0 || X >= w) continue;
      ULONG s = img->pixels[size_t(iy) * size_t(img->width) + size_t(ix)];
      ULONG a = s >> 24;
      if (!a) continue;
      ULONG& d = px[size_t(Y) * size_t(w) + size_t(X)];
      if (a == 255) {
        d = s | 0xFF000000;
        continue;
      }
      // Adding 127 rounds the division by 255 to the nearest value: source 200 over 100 at alpha
      // 128 gives 38427 / 255 = 150.
      auto mix = [&](int sh) {
        ULONG sc = (s >> sh) & 0xFF, dc = (d >> sh) & 0xFF;
        return ((sc * a + dc * (255 - a) + 127) / 255) << sh;
      };
      d = 0xFF000000 | mix(16) | mix(8) | mix(0);
    }
  }
}

Window* droptarget(Screen* s, LONG x, LONG y) {
  if (!s) return nullptr;
  ULONG ib = LockIBase(0);
  Layer* l = WhichLayer(&s->LayerInfo, x, y);
  auto* w = l ? static_cast<Window*>(l->Window) : nullptr;
  UnlockIBase(ib);
  return w;
}

// A dropped file outside every volume gets its drawer mounted as a volume of its own
// ("Dropped1:", ...), so that the receiver can reach it; a folder or name with a colon cannot be
// named on this system and is left out.
void reachable(const std::string& host) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p = fs::path(host).lexically_normal();
  if (!p.is_absolute() || !fs::exists(p, ec) || !platform::systempath(p.string()).empty()) return;
  fs::path drawer = p.parent_path();
  if (drawer.string().find(':') != std::string::npos || p.filename().string().find(':') != std::string::npos)
    return;
  if (!fs::is_directory(drawer, ec) || !platform::systempath(drawer.string()).empty()) return;
  // Takes the first free number: with Dropped1 and Dropped2 in use the drawer becomes Dropped3.
  // Further files from the same drawer return at the systempath check above.
  for (int n = 1; n < 10000; n++) {
    std::string name = "Dropped" + std::to_string(n);
    if (platform::resolve((name + ":").c_str()).ok) continue;  // taken
    platform::setvolume(name, drawer.string());
    return;
  }
}

// The list is emptied first, so a failed drop leaves nothing for the next one. The lock spans
// finding the window and sending to it, so that it cannot close in between. The point is passed
// relative to the window: x 150 with LeftEdge 100 becomes 50.
bool dropcollector::complete(Screen* s, LONG x, LONG y) {
  std::vector<std::string> f;
  f.swap(files);
  if (f.empty()) return false;
  for (const std::string& h : f) reachable(h);
  ULONG ib = LockIBase(0);
  Window* w = droptarget(s, x, y);
  bool sent = w && platform::drophostfiles(w, f, WORD(x - w->LeftEdge), WORD(y - w->TopEdge));
  UnlockIBase(ib);
  return sent;
}

liveservices::liveservices(bool openurls) : urls(openurls) {
  platform::setcliphosthook([q = clips](const std::string& text) {
    std::lock_guard g(q->lock);
    q->text = text;
    q->have = true;
  });
  if (urls) platform::sethosturlopener(true);
  if (urls) platform::startlivedesktop();  // the desktop's "AMBIENT" port opens drawers through the same host opener
}

liveservices::~liveservices() {
  platform::setcliphosthook(nullptr);
  if (urls) platform::sethosturlopener(false);
  platform::stoplivedesktop();
}

// have is kept apart from the text so that an empty clip is still handed on; when it is false,
// text stays untouched.
bool liveservices::takeclip(std::string& text) {
  std::lock_guard g(clips->lock);
  if (!clips->have) return false;
  text = std::move(clips->text);
  clips->text.clear();
  clips->have = false;
  return true;
}

// A side of zero or less gives a placement of zero size, which viewtoscreen maps to (0, 0). A 1700
// x 1000 window and an 800 x 480 screen give zoom 2, so 1600 x 960 at (50, 20).
viewplacement placeview(LONG ww, LONG wh, LONG sw, LONG sh) {
  viewplacement p;
  if (ww <= 0 || wh <= 0 || sw <= 0 || sh <= 0) return p;
  if (ww >= sw && wh >= sh) {
    p.zoom = std::min(ww / sw, wh / sh);
    p.width = sw * p.zoom;
    p.height = sh * p.zoom;
  } else {
    p.zoom = 0;
    p.smooth = true;
    // The larger of the two sides that fit, computed in 64 bits so that big sizes cannot overflow.
    if (int64_t(ww) * sh <= int64_t(wh) * sw) {
      // The width is the tighter side: an 800 x 600 screen in a 400 x 400 window becomes 400 x
      // 300, 50 rows down. The minimum of 1 keeps a very flat screen from rounding away to
      // nothing.
      p.width = ww;
      p.height = std::max<LONG>(1, LONG(int64_t(ww) * sh / sw));
    } else {
      p.height = wh;
      p.width = std::max<LONG>(1, LONG(int64_t(wh) * sw / sh));
    }
  }
  p.x = (ww - p.width) / 2;
  p.y = (wh - p.height) / 2;
  return p;
}

// The screen must be at least 1 x 1, as the clamps need a valid range. With a view 1600 wide at x
// 50 for a screen 800 wide, window x 851 gives 801 * 800 / 1600 = 400.
void viewtoscreen(const viewplacement& p, LONG sw, LONG sh, LONG wx, LONG wy, LONG& sx, LONG& sy) {
  if (p.width <= 0 || p.height <= 0) {
    sx = sy = 0;
    return;
  }
  sx = LONG(int64_t(wx - p.x) * sw / p.width);
  sy = LONG(int64_t(wy - p.y) * sh / p.height);
  sx = std::clamp<LONG>(sx, 0, sw - 1);
  sy = std::clamp<LONG>(sy, 0, sh - 1);
}

void fitscreen(LONG aw, LONG ah, LONG& w, LONG& h) {
  if (aw <= 0 || ah <= 0) return;  // nothing known: the wanted size stays
  // The floor of 64 is applied last and so wins over a smaller area. Wanting 1920 x 1080 on 1366 x
  // 1200 gives 1366 x 1080, so the shape may change.
  w = std::max<LONG>(64, std::min(w, aw));
  h = std::max<LONG>(64, std::min(h, ah));
}

}  // namespace host
