// The live view: the front screen in an SDL2 window on a thread of its own, mouse and keyboard
// into the input stream, while the host task serves the desktop.
#include <algorithm>
#include <climits>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "host/desktop.h"
#include "host/livedesk.h"
#include "platform/clipboard/clipboard.h"
#include "platform/icon/icon.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/layers/layers.h"
#include "platform/multimedia/imageencode.h"
#include "platform/mui/menu.h"
#include "platform/timer/clock.h"

#ifdef KESTREL_HAVE_SDL2
#include <SDL.h>
#endif

namespace host {

#ifdef KESTREL_HAVE_SDL2
namespace {

UWORD rawkeyof(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    UWORD code;
    bool shift;
    if (platform::rawkeyfor(char('a' + (sc - SDL_SCANCODE_A)), code, shift)) return code;
  }
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return UWORD(0x01 + (sc - SDL_SCANCODE_1));
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return UWORD(RAWKEY_F1 + (sc - SDL_SCANCODE_F1));
  switch (sc) {
    case SDL_SCANCODE_0: return 0x0A;
    case SDL_SCANCODE_GRAVE: return 0x00;
    case SDL_SCANCODE_MINUS: return 0x0B;
    case SDL_SCANCODE_EQUALS: return 0x0C;
    case SDL_SCANCODE_BACKSLASH: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_SEMICOLON: return 0x29;
    case SDL_SCANCODE_APOSTROPHE: return 0x2A;
    case SDL_SCANCODE_COMMA: return 0x38;
    case SDL_SCANCODE_PERIOD: return 0x39;
    case SDL_SCANCODE_SLASH: return 0x3A;
    case SDL_SCANCODE_SPACE: return RAWKEY_SPACE;
    case SDL_SCANCODE_BACKSPACE: return RAWKEY_BACKSPACE;
    case SDL_SCANCODE_TAB: return RAWKEY_TAB;
    case SDL_SCANCODE_RETURN: return RAWKEY_RETURN;
    case SDL_SCANCODE_KP_ENTER: return 0x43;
    case SDL_SCANCODE_KP_0: return 0x0F;
    case SDL_SCANCODE_KP_1: return 0x1D;
    case SDL_SCANCODE_KP_2: return 0x1E;
    case SDL_SCANCODE_KP_3: return 0x1F;
    case SDL_SCANCODE_KP_4: return 0x2D;
    case SDL_SCANCODE_KP_5: return 0x2E;
    case SDL_SCANCODE_KP_6: return 0x2F;
    case SDL_SCANCODE_KP_7: return 0x3D;
    case SDL_SCANCODE_KP_8: return 0x3E;
    case SDL_SCANCODE_KP_9: return 0x3F;
    case SDL_SCANCODE_KP_PERIOD: return 0x3C;
    case SDL_SCANCODE_KP_DIVIDE: return 0x5C;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x5D;
    case SDL_SCANCODE_ESCAPE: return RAWKEY_ESC;
    case SDL_SCANCODE_DELETE: return RAWKEY_DELETE;
    case SDL_SCANCODE_UP: return RAWKEY_UP;
    case SDL_SCANCODE_DOWN: return RAWKEY_DOWN;
    case SDL_SCANCODE_RIGHT: return RAWKEY_RIGHT;
    case SDL_SCANCODE_LEFT: return RAWKEY_LEFT;
    case SDL_SCANCODE_F11: return RAWKEY_F11;
    case SDL_SCANCODE_F12: return RAWKEY_F12;
    case SDL_SCANCODE_PAGEUP: return RAWKEY_PAGEUP;
    case SDL_SCANCODE_PAGEDOWN: return RAWKEY_PAGEDOWN;
    case SDL_SCANCODE_HOME: return RAWKEY_HOME;
    case SDL_SCANCODE_END: return RAWKEY_END;
    case SDL_SCANCODE_KP_MINUS: return RAWKEY_KP_MINUS;
    case SDL_SCANCODE_KP_PLUS: return RAWKEY_KP_PLUS;
    case SDL_SCANCODE_PRINTSCREEN: return RAWKEY_PRTSCR;
    case SDL_SCANCODE_LSHIFT: return RAWKEY_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return RAWKEY_RSHIFT;
    case SDL_SCANCODE_CAPSLOCK: return RAWKEY_CAPSLOCK;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return RAWKEY_CONTROL;
    case SDL_SCANCODE_LALT: return RAWKEY_LALT;
    case SDL_SCANCODE_RALT: return RAWKEY_RALT;
    case SDL_SCANCODE_LGUI: return RAWKEY_LCOMMAND;
    case SDL_SCANCODE_RGUI: return RAWKEY_RCOMMAND;
    default: return 0xFFFF;
  }
}

// Where a drop lands on the screen: the host pointer mapped into the view when the display can
// tell (the drag holds the pointer, so no motion arrives meanwhile), else the last pointer position.
void droppoint(SDL_Window* win, const viewplacement& place, Screen* front, LONG& x, LONG& y) {
  platform::pointerposition(x, y);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  int gx = 0, gy = 0, wx = 0, wy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(win, &wx, &wy);
  LONG lx = gx - wx, ly = gy - wy;
  if (lx >= place.x && ly >= place.y && lx < place.x + place.width && ly < place.y + place.height)
    viewtoscreen(place, front->Width, front->Height, lx, ly, x, y);
}

bool keypadkey(UWORD code) {
  switch (code) {
    case 0x0F: case 0x1D: case 0x1E: case 0x1F: case 0x2D: case 0x2E: case 0x2F: case 0x3C: case 0x3D: case 0x3E:
    case 0x3F: case 0x43: case RAWKEY_KP_MINUS: case 0x5C: case 0x5D: case RAWKEY_KP_PLUS: return true;
    default: return false;
  }
}

// A key goes down or up; keypad keys carry the numeric-pad qualifier. Held keys repeat in the
// input stream itself, on the platform clock, so SDL's own repeats are not passed on.
void sendkey(UWORD code, bool up) {
  InputEvent ev;
  ev.ie_Class = IECLASS_RAWKEY;
  ev.ie_Code = UWORD(code | (up ? IECODE_UP_PREFIX : 0));
  ev.ie_Qualifier = keypadkey(code) ? IEQUALIFIER_NUMERICPAD : 0;
  platform::injectevent(ev);
}

// The front screen and its size, read under intuition's lock: other tasks open and close screens
// and windows while the view runs.
Screen* frontscreen(LONG* width = nullptr, LONG* height = nullptr) {
  ULONG ib = LockIBase(0);
  IntuitionBase* base = platform::intuitionbase();
  Screen* s = base ? base->FirstScreen : nullptr;
  if (s && width) *width = s->Width;
  if (s && height) *height = s->Height;
  UnlockIBase(ib);
  return s;
}

bool writepng(const std::vector<ULONG>& px, LONG w, LONG h, const std::string& path) {
  std::vector<uint8_t> out;
  platform::encoderspec spec;
  if (platform::encodepixels(spec, px.data(), uint32_t(w), uint32_t(h), out) != platform::encodeerror::none) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

// What the host task and the view thread share. The view thread owns the SDL window: it pumps
// SDL's events into the input stream and presents the composed front screen; the host task runs
// the desktop's input rounds, so that a modal loop there (a pop-up menu) leaves the view live.
struct viewshare {
  std::mutex lock;
  std::condition_variable changed;
  bool started = false, opened = false;  // the window is up (or could not be made)
  std::atomic<bool> over{false};         // the view has ended
  Task* host = nullptr;
  LONG width = 0, height = 0;            // the screen's size at the start
  double seconds = 0;
  std::string windowshot;
  bool openurls = true;
  const pointerset* pointers = nullptr;
};

void report(viewshare& v, bool opened) {
  std::lock_guard g(v.lock);
  v.started = true;
  v.opened = opened;
  v.changed.notify_all();
}

// The view's own copy of the front screen with the pointer drawn in, kept up to date box by box
// from the screen's damage records, and the texture it is shown through.
struct viewframe {
  Screen* screen = nullptr;
  LONG width = 0, height = 0;
  std::vector<ULONG> px;
  uint64_t since = 0;  // the screen's damage serial last seen
  LONG ptrx = 0, ptry = 0;
  const PointerImage* ptrimg = nullptr;
  bool ptrshown = false;
  ULONG beeps = 0;
  bool flashed = false;  // the last frame was a beep's inverted one
};

// The box a pointer image covers with its hot spot at (x, y).
Rectangle pointerbox(const PointerImage* img, LONG x, LONG y) {
  if (!img) return {0, 0, -1, -1};
  return {WORD(x - img->hotx), WORD(y - img->hoty), WORD(x - img->hotx + img->width - 1),
          WORD(y - img->hoty + img->height - 1)};
}

bool overlaps(const Rectangle& a, const Rectangle& b) {
  return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY && b.MinY <= a.MaxY;
}

// Brings the view's copy up to date: the damaged boxes of the screen (all of it after a switch of
// screens, a beep, or records lost) and the pointer's old and new boxes are read again from the
// screen's kept composed picture and the pointer drawn over them. The boxes that changed go to
// `boxes`; `all` says the whole screen did. Returns whether anything changed.
bool refresh(viewframe& f, Screen* front, LONG fw, LONG fh, const pointerset& pointers, std::vector<Rectangle>& boxes,
             bool& all) {
  bool full = false;
  boxes.clear();
  if (front != f.screen || fw != f.width || fh != f.height) {
    f.screen = front;
    f.width = fw, f.height = fh;
    f.px.assign(size_t(fw) * size_t(fh), 0);
    f.since = 0;
    full = true;
  }
  if (!platform::takedamage(&front->LayerInfo, &f.since, &boxes)) full = true;
  ULONG beeps = platform::beeps(front);
  bool flash = beeps != f.beeps;  // a display beep flashes one frame
  f.beeps = beeps;
  if (flash || f.flashed) full = true;
  f.flashed = flash;
  ULONG ib = LockIBase(0);  // a window's own pointer image stays valid while it is drawn
  LONG x = front->MouseX, y = front->MouseY;
  const PointerImage* img = pointerfor(pointers, pointerwindow(front, x, y));
  Rectangle oldbox = f.ptrshown ? pointerbox(f.ptrimg, f.ptrx, f.ptry) : Rectangle{0, 0, -1, -1};
  Rectangle newbox = pointerbox(img, x, y);
  if (full) {
    boxes.assign(1, Rectangle{0, 0, WORD(fw - 1), WORD(fh - 1)});
  } else {
    bool moved = !f.ptrshown || x != f.ptrx || y != f.ptry || img != f.ptrimg;
    bool under = false;
    for (const Rectangle& b : boxes) under = under || overlaps(b, newbox) || overlaps(b, oldbox);
    if (moved || under) {
      if (oldbox.MaxX >= oldbox.MinX) boxes.push_back(oldbox);
      if (newbox.MaxX >= newbox.MinX) boxes.push_back(newbox);
    }
  }
  if (boxes.empty()) {
    UnlockIBase(ib);
    return false;
  }
  std::vector<Rectangle> shown;
  for (Rectangle b : boxes) {
    b = {std::max<WORD>(b.MinX, 0), std::max<WORD>(b.MinY, 0), std::min<WORD>(b.MaxX, WORD(fw - 1)),
         std::min<WORD>(b.MaxY, WORD(fh - 1))};
    if (b.MaxX < b.MinX || b.MaxY < b.MinY) continue;
    ReadPixelArray(f.px.data() + size_t(b.MinY) * fw + b.MinX, 0, 0, fw * 4, &front->RastPort, b.MinX, b.MinY,
                   b.MaxX - b.MinX + 1, b.MaxY - b.MinY + 1, RECTFMT_ARGB);
    shown.push_back(b);
  }
  drawpointer(f.px, fw, fh, x, y, img);
  UnlockIBase(ib);
  f.ptrx = x, f.ptry = y, f.ptrimg = img, f.ptrshown = true;
  if (flash)
    for (ULONG& p : f.px) p ^= 0x00FFFFFF;
  boxes.swap(shown);
  all = full;
  return !boxes.empty();
}

// How the view reaches the window. At 1:1 (the window at least the screen's size, shown centred)
// the pixels go straight into the window's own surface and only the changed boxes are handed to
// the display; at any other zoom a renderer scales a texture of the whole screen. The renderer is
// SDL's software one, as it shares the window surface and so lets the two ways take turns.
struct viewoutput {
  SDL_Window* win = nullptr;
  SDL_Renderer* ren = nullptr;
  SDL_Texture* tex = nullptr;
  bool direct = false;
  viewplacement place;
  LONG texw = 0, texh = 0;

  void droprenderer() {
    if (tex) SDL_DestroyTexture(tex);
    if (ren) SDL_DestroyRenderer(ren);
    tex = nullptr, ren = nullptr;
  }
  // Places the view in the window as it is now; true when the way of showing it changed.
  bool arrange(LONG sw, LONG sh) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(win, &ww, &wh);
    place = placeview(ww, wh, sw, sh);
    bool wantdirect = place.zoom == 1;
    if (wantdirect == direct && (direct || ren)) return false;
    droprenderer();
    direct = wantdirect;
    if (!direct) ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    return true;
  }
  // Shows the boxes of f (all of it when asked): false when the window cannot take them.
  bool show(const viewframe& f, const std::vector<Rectangle>& boxes, bool all) {
    if (direct) return showdirect(f, boxes, all);
    if (!ren) return false;
    if (!tex || texw != f.width || texh != f.height) {
      if (tex) SDL_DestroyTexture(tex);
      tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
      if (!tex) return false;
      texw = f.width, texh = f.height;
      all = true;
    }
    if (all) {
      SDL_UpdateTexture(tex, nullptr, f.px.data(), int(f.width * 4));
    } else {
      for (const Rectangle& b : boxes) {
        SDL_Rect r{b.MinX, b.MinY, b.MaxX - b.MinX + 1, b.MaxY - b.MinY + 1};
        SDL_UpdateTexture(tex, &r, f.px.data() + size_t(b.MinY) * f.width + b.MinX, int(f.width * 4));
      }
    }
    SDL_SetTextureScaleMode(tex, place.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_Rect dst{place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
    SDL_RenderClear(ren);
    SDL_RenderCopy(ren, tex, nullptr, &dst);
    SDL_RenderPresent(ren);
    return true;
  }
  bool showdirect(const viewframe& f, const std::vector<Rectangle>& boxes, bool all) {
    SDL_Surface* s = SDL_GetWindowSurface(win);
    if (!s) return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    std::vector<SDL_Rect> rects;
    if (all) {
      SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));  // the letterbox
      rects.push_back({place.x, place.y, f.width, f.height});
    } else {
      for (const Rectangle& b : boxes) rects.push_back({place.x + b.MinX, place.y + b.MinY, b.MaxX - b.MinX + 1, b.MaxY - b.MinY + 1});
    }
    for (const SDL_Rect& r : rects) {
      const ULONG* src = f.px.data() + size_t(r.y - place.y) * f.width + (r.x - place.x);
      auto* dst = static_cast<uint8_t*>(s->pixels) + size_t(r.y) * s->pitch + size_t(r.x) * s->format->BytesPerPixel;
      SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, src, int(f.width * 4), s->format->format, dst, s->pitch);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (all) return SDL_UpdateWindowSurface(win) == 0;
    return SDL_UpdateWindowSurfaceRects(win, rects.data(), int(rects.size())) == 0;
  }
  // The window's picture as ARGB words, as shown.
  bool read(const viewframe& f, std::vector<ULONG>& out, int& w, int& h) {
    SDL_GetWindowSize(win, &w, &h);
    out.assign(size_t(w) * size_t(h), 0);
    if (direct) {
      SDL_Surface* s = SDL_GetWindowSurface(win);
      if (!s || s->w < w || s->h < h) return false;
      if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
      bool ok = SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888, out.data(),
                                  w * 4) == 0;
      if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
      return ok;
    }
    if (!ren || !tex) return false;
    SDL_Rect dst{place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
    SDL_RenderClear(ren);
    SDL_RenderCopy(ren, tex, nullptr, &dst);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(ren, &ow, &oh);
    w = ow, h = oh;
    out.assign(size_t(w) * size_t(h), 0);
    return SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4) == 0;
  }
};

// The view thread: every SDL video and event call stays on it. It sleeps until an SDL event, a
// damage record of any screen (the hook pushes a wake-up event) or the next intuition tick.
void viewmain(viewshare& v) {
  // The window surface in the display's own memory (shared X images), not behind a GL texture:
  // boxes then reach the display alone, and no GL pipeline redraws the whole window each time.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return report(v, false);
  LONG sw = v.width, sh = v.height;
  int ww = sw, wh = sh;
  SDL_Rect area;
  if (SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0 && (ww > area.w || wh > area.h)) {
    viewplacement p = placeview(area.w, area.h, sw, sh);  // too big for the display: shrunk to fit
    ww = p.width, wh = p.height;
  }
  SDL_Window* win = SDL_CreateWindow("Kestrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                                     SDL_WINDOW_RESIZABLE);
  Uint32 wake = SDL_RegisterEvents(1);
  viewoutput out;
  out.win = win;
  if (win) out.arrange(sw, sh);
  if (!win || wake == Uint32(-1) || (!out.direct && !out.ren) || (out.direct && !SDL_GetWindowSurface(win))) {
    out.droprenderer();
    if (win) SDL_DestroyWindow(win);
    SDL_Quit();
    return report(v, false);
  }
  report(v, true);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  liveservices services(v.openurls);
  dropcollector drops;
  std::set<UWORD> heldkeys, heldbuttons;  // released when the window loses the keyboard
  // One wake-up event at a time: drawing sets the flag, the loop clears it before it looks.
  std::atomic<bool> woken{false};
  auto nudge = [&woken, wake] {
    if (woken.exchange(true)) return;
    SDL_Event e{};
    e.type = wake;
    SDL_PushEvent(&e);
  };
  platform::setdamagehook([nudge](LayerInfo*) { nudge(); });
  platform::setdisplaychanged([nudge](Screen*) { nudge(); });
  viewframe frame;
  const viewplacement& place = out.place;
  // Window points map into the screen; the letterbox around the view counts at the screen's edge.
  auto movewithin = [&](LONG x, LONG y) {
    LONG fw = 0, fh = 0;
    if (frontscreen(&fw, &fh)) viewtoscreen(place, fw, fh, x, y, x, y);
    platform::movepointer(x, y);
  };
  auto start = std::chrono::steady_clock::now();
  auto lasttick = start;
  constexpr auto tick = std::chrono::milliseconds(100);
  // Changes are shown at most once a display frame: damage coming faster is gathered meanwhile.
  constexpr auto frameinterval = std::chrono::microseconds(16667);
  auto lastshow = start - frameinterval;
  bool owed = false;  // woken within a frame of the last showing: look again when it is over
  bool run = true;
  // ctrl alt 1 to 4: the window sized for the front screen at that whole zoom, or the largest
  // below it that the display holds (at 1, a screen larger than the display is fitted to it).
  auto zoomto = [&](int k) {
    LONG fw = 0, fh = 0;
    if (!frontscreen(&fw, &fh) || fw <= 0 || fh <= 0) return;
    SDL_Rect room;
    const bool bounded = SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(win), &room) == 0;
    if (!bounded) room = {0, 0, INT_MAX, INT_MAX};
    int top = 0, left = 0, bottom = 0, right = 0;
    if (bounded && SDL_GetWindowBordersSize(win, &top, &left, &bottom, &right) == 0) {
      room.w = std::max(1, room.w - left - right);
      room.h = std::max(1, room.h - top - bottom);
    }
    while (k > 1 && (int64_t(fw) * k > room.w || int64_t(fh) * k > room.h)) k--;
    int w = int(fw * k), h = int(fh * k);
    if (k == 1 && (fw > room.w || fh > room.h)) {
      viewplacement fit = placeview(room.w, room.h, fw, fh);
      w = fit.width, h = fit.height;
    }
    if (SDL_GetWindowFlags(win) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(win);
    SDL_SetWindowSize(win, w, h);
    // A window grown past the display's edge moves back inside it.
    int x = 0, y = 0;
    SDL_GetWindowPosition(win, &x, &y);
    if (bounded) {
      const int nx = std::max(room.x + left, std::min(x, room.x + left + room.w - w));
      const int ny = std::max(room.y + top, std::min(y, room.y + top + room.h - h));
      if (nx != x || ny != y) SDL_SetWindowPosition(win, nx, ny);
    }
  };
  auto handle = [&](const SDL_Event& e) {
    // The host's text to unit 0 when it changes or the window comes forward; the desktop's own
    // clip coming back this way, or a host clipboard that did not change, writes nothing.
    if (e.type == SDL_CLIPBOARDUPDATE ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) {
      char* text = SDL_GetClipboardText();
      if (text) platform::pastehosttext(text);
      SDL_free(text);
    }
    switch (e.type) {
      case SDL_QUIT: run = false; break;
      case SDL_MOUSEMOTION: movewithin(e.motion.x, e.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        UWORD code = e.button.button == SDL_BUTTON_LEFT    ? IECODE_LBUTTON
                     : e.button.button == SDL_BUTTON_RIGHT ? IECODE_RBUTTON
                                                           : IECODE_MBUTTON;
        movewithin(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          if (heldbuttons.insert(code).second) platform::pressbutton(code);
        } else if (heldbuttons.erase(code)) {
          platform::releasebutton(code);
        }
        break;
      }
      case SDL_MOUSEWHEEL: platform::wheel(e.wheel.y); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Keycode sym = e.key.keysym.sym;
        if ((e.key.keysym.mod & KMOD_CTRL) && (e.key.keysym.mod & KMOD_ALT) && sym >= SDLK_1 && sym <= SDLK_4) {
          if (e.type == SDL_KEYDOWN && !e.key.repeat) zoomto(int(sym - SDLK_0));
          break;  // the view's own keys: the desktop sees neither press nor release
        }
        UWORD code = rawkeyof(e.key.keysym.scancode);
        if (code == 0xFFFF || e.key.repeat) break;  // the input stream repeats held keys itself
        if (e.type == SDL_KEYDOWN) {
          if (heldkeys.insert(code).second) sendkey(code, false);
        } else if (heldkeys.erase(code)) {
          sendkey(code, true);
        }
        break;
      }
      case SDL_WINDOWEVENT:
        // Keys and buttons let go elsewhere never come back as releases: let go of them here,
        // so that no qualifier stays held in the desktop.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          for (UWORD k : heldkeys) sendkey(k, true);
          for (UWORD b : heldbuttons) platform::releasebutton(b);
          heldkeys.clear();
          heldbuttons.clear();
        }
        break;
      case SDL_DROPBEGIN: drops.begin(); break;
      case SDL_DROPFILE:
        if (e.drop.file) drops.add(e.drop.file);
        SDL_free(e.drop.file);
        break;
      case SDL_DROPTEXT: SDL_free(e.drop.file); break;
      case SDL_DROPCOMPLETE:
        if (Screen* front = frontscreen()) {
          LONG x, y;
          droppoint(win, place, front, x, y);
          drops.complete(front, x, y);
        }
        break;
      default: break;
    }
  };
  while (run) {
    auto nowt = std::chrono::steady_clock::now();
    auto wait = std::max<std::chrono::steady_clock::duration>(tick - (nowt - lasttick), std::chrono::milliseconds(0));
    if (v.seconds > 0) {
      auto left = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(v.seconds)) - nowt;
      wait = std::max<std::chrono::steady_clock::duration>(std::min(wait, left), std::chrono::milliseconds(0));
    }
    if (owed) wait = std::max<std::chrono::steady_clock::duration>(
                  std::min<std::chrono::steady_clock::duration>(wait, lastshow + frameinterval - nowt),
                  std::chrono::milliseconds(0));
    SDL_Event e;
    bool presentneeded = false;
    if (SDL_WaitEventTimeout(&e, int(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1)) {
      woken = false;
      do {
        handle(e);
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          e.window.event == SDL_WINDOWEVENT_EXPOSED))
          presentneeded = true;
      } while (SDL_PollEvent(&e));
    }
    if (std::string text; services.takeclip(text)) SDL_SetClipboardText(text.c_str());
    nowt = std::chrono::steady_clock::now();
    if (nowt - lasttick >= tick) {
      platform::intuitick();
      lasttick = nowt;
    }
    LONG fw = 0, fh = 0;
    Screen* front = frontscreen(&fw, &fh);
    if (!front) break;
    nowt = std::chrono::steady_clock::now();
    if (out.arrange(fw, fh)) presentneeded = true;
    owed = !presentneeded && nowt - lastshow < frameinterval;
    if (!owed) {
      std::vector<Rectangle> boxes;
      bool all = false;
      bool changed = refresh(frame, front, fw, fh, *v.pointers, boxes, all);
      if (changed || presentneeded) {
        out.show(frame, boxes, all || presentneeded);
        lastshow = nowt;
      }
    }
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (v.seconds > 0 && t >= v.seconds) run = false;
  }
  platform::setdamagehook(nullptr);
  platform::setdisplaychanged(nullptr);
  // Input sent in the last round (keys typed just before the window closed) gets the moment the
  // old fixed-rate loop gave it to reach a modal loop on the host task before that task is told
  // to end.
  SDL_Delay(30);
  for (UWORD k : heldkeys) sendkey(k, true);  // nothing stays held once the view is gone
  for (UWORD b : heldbuttons) platform::releasebutton(b);
  if (!v.windowshot.empty()) {
    std::vector<ULONG> shot;
    int ow = 0, oh = 0;
    bool ok = out.read(frame, shot, ow, oh);  // the picture as the window shows it
    if (ok) {
      for (ULONG& p : shot) p |= 0xFF000000;
      ok = writepng(shot, ow, oh, v.windowshot);
    }
    if (!ok) std::fprintf(stderr, "Kestrel: could not write the window picture %s\n", v.windowshot.c_str());
  }
  out.droprenderer();
  SDL_DestroyWindow(win);
  SDL_Quit();
  v.over = true;
  Signal(v.host, SIGBREAKF_CTRL_C);  // wakes the host task, and ends a pop-up it waits in
}

}  // namespace

bool runliveview(desktop& d, double seconds, const std::string& windowshot, bool openurls) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) return false;
  pointerset pointers;
  pointers.load(platform::defaultpointerdrawer);
  viewshare v;
  v.host = FindTask(nullptr);
  v.width = d.screen->Width;
  v.height = d.screen->Height;
  v.seconds = seconds;
  v.windowshot = windowshot;
  v.openurls = openurls;
  v.pointers = &pointers;
  std::thread view(viewmain, std::ref(v));
  {
    std::unique_lock lk(v.lock);
    v.changed.wait(lk, [&] { return v.started; });
  }
  if (!v.opened) {
    view.join();
    return false;
  }
  std::printf("Kestrel desktop: ctrl alt 1 to 4 show the screen at 1:1 to 4:1, as far as the display holds it\n");
  // The host task's side: the desktop's input rounds until the view ends. Pop-up menus wait live
  // meanwhile, as the view thread keeps feeding them; so do easy requesters.
  platform::mui::livepopups(true);
  platform::setliverequesters(true);
  // It sleeps until a message reaches one of its ports (their signals are the task's own, from
  // bit 16 up), the view ends (Ctrl-C) or 50 ms pass, for what runs on time alone.
  // The signals that woke it are set again for one round of the desktop: the rounds read some
  // with SetSignal (the bars' host signal, which the bar hotkeys' port raises), and a wait that
  // cleared them lost the hotkey. What the round did not take is not handed on again.
  ULONG woke = 0;
  while (!v.over) {
    if (woke) SetSignal(woke, woke);
    servedesktop(d);
    if (d.serve) d.serve();
    if (woke) SetSignal(0, woke);
    woke = platform::waitfor(50000, 0xFFFF0000u | SIGBREAKF_CTRL_C) & ~SIGBREAKF_CTRL_C;
  }
  platform::mui::livepopups(false);
  platform::setliverequesters(false);
  view.join();  // before the platform shuts down
  SetSignal(0, SIGBREAKF_CTRL_C);
  return true;  // a window picture that could not be written was reported above
}

bool displayarea(LONG& width, LONG& height) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_Rect area;
  bool ok = SDL_GetDisplayUsableBounds(0, &area) == 0 && area.w > 0 && area.h > 0;
  if (ok) width = area.w, height = area.h;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

#else

bool runliveview(desktop&, double, const std::string&, bool) { return false; }
bool displayarea(LONG&, LONG&) { return false; }

#endif

}  // namespace host
