// The live view: the front screen in an SDL2 window, mouse and keyboard into the input stream.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "host/desktop.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/multimedia/imageencode.h"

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

// A small arrow, drawn over the view only (screen reads never contain it).
void drawpointer(std::vector<ULONG>& px, LONG w, LONG h, LONG x, LONG y) {
  for (LONG dy = 0; dy < 16; dy++)
    for (LONG dx = 0; dx <= dy / 2 + dy / 4 && dx < 10; dx++) {
      LONG X = x + dx, Y = y + dy;
      if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
      bool edge = dx == 0 || dx == dy / 2 + dy / 4 || dy == 15;
      px[size_t(Y) * w + X] = edge ? 0xFF000000 : 0xFFFFFFFF;
    }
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

}  // namespace

bool runliveview(desktop& d, double seconds, const std::string& windowshot) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  LONG sw = d.screen->Width, sh = d.screen->Height;
  SDL_DisplayMode dm;
  int ww = sw, wh = sh;
  if (SDL_GetDesktopDisplayMode(0, &dm) == 0 && (ww > dm.w * 9 / 10 || wh > dm.h * 9 / 10)) {
    double f = std::min(dm.w * 0.9 / ww, dm.h * 0.9 / wh);
    ww = int(ww * f), wh = int(wh * f);
  }
  SDL_Window* win = SDL_CreateWindow("Kestrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                                     SDL_WINDOW_RESIZABLE);
  SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : nullptr;
  if (!win || !ren) {
    if (win) SDL_DestroyWindow(win);
    SDL_Quit();
    return false;
  }
  SDL_RenderSetLogicalSize(ren, sw, sh);
  SDL_ShowCursor(SDL_DISABLE);
  auto start = std::chrono::steady_clock::now();
  std::vector<ULONG> px;
  bool run = true;
  SDL_Texture* tex = nullptr;
  LONG texw = 0, texh = 0;
  auto lasttick = start;
  ULONG beeps = 0;
  while (run) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: run = false; break;
        case SDL_MOUSEMOTION: platform::movepointer(e.motion.x, e.motion.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          UWORD code = e.button.button == SDL_BUTTON_LEFT    ? IECODE_LBUTTON
                       : e.button.button == SDL_BUTTON_RIGHT ? IECODE_RBUTTON
                                                             : IECODE_MBUTTON;
          platform::movepointer(e.button.x, e.button.y);
          if (e.type == SDL_MOUSEBUTTONDOWN) platform::pressbutton(code);
          else platform::releasebutton(code);
          break;
        }
        case SDL_MOUSEWHEEL: platform::wheel(e.wheel.y); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          if (e.key.repeat) break;
          UWORD code = rawkeyof(e.key.keysym.scancode);
          if (code == 0xFFFF) break;
          if (e.type == SDL_KEYDOWN) platform::presskey(code);
          else platform::releasekey(code);
          break;
        }
        default: break;
      }
    }
    servedesktop(d);
    auto nowt = std::chrono::steady_clock::now();
    if (nowt - lasttick >= std::chrono::milliseconds(100)) {
      platform::intuitick();
      lasttick = nowt;
    }
    Screen* front = platform::intuitionbase() ? platform::intuitionbase()->FirstScreen : nullptr;
    if (!front) break;
    LONG fw = front->Width, fh = front->Height;
    if (!tex || texw != fw || texh != fh) {
      if (tex) SDL_DestroyTexture(tex);
      tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, fw, fh);
      texw = fw, texh = fh;
      SDL_RenderSetLogicalSize(ren, fw, fh);
    }
    px = platform::screenpixels(front, 0, 0, fw, fh);
    if (ULONG b = platform::beeps(front); b != beeps) {  // a display beep flashes one frame
      beeps = b;
      for (ULONG& p : px) p ^= 0x00FFFFFF;
    }
    drawpointer(px, fw, fh, front->MouseX, front->MouseY);
    SDL_UpdateTexture(tex, nullptr, px.data(), int(fw * 4));
    SDL_RenderClear(ren);
    SDL_RenderCopy(ren, tex, nullptr, nullptr);
    SDL_RenderPresent(ren);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > 0 && t >= seconds) run = false;
    SDL_Delay(30);
  }
  bool ok = true;
  if (!windowshot.empty()) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(ren, &ow, &oh);
    std::vector<ULONG> shot(size_t(ow) * size_t(oh));
    SDL_RenderCopy(ren, tex, nullptr, nullptr);
    if (SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_ARGB8888, shot.data(), ow * 4) == 0) {
      for (ULONG& p : shot) p |= 0xFF000000;
      ok = writepng(shot, ow, oh, windowshot);
    } else {
      ok = false;
    }
    if (!ok) std::fprintf(stderr, "Kestrel: could not write the window picture %s\n", windowshot.c_str());
  }
  if (tex) SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(ren);
  SDL_DestroyWindow(win);
  SDL_Quit();
  return true;
}

#else

bool runliveview(desktop&, double, const std::string&) { return false; }

#endif

}  // namespace host
