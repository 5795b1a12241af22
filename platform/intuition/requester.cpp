// intuition: the easy requester's window, shown when a person is there to answer it.
#include "platform/intuition/requester.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/input/input.h"

namespace platform {
namespace {

constexpr LONG PAD = 12;         // around the body and the gadget row
constexpr LONG GAP = 10;         // between gadgets
constexpr LONG LINEGAP = 2;      // between body lines
constexpr LONG MINGADGET = 64;   // the narrowest gadget
constexpr int DRIVERSTEPS = 100000;  // a driver idling longer than this cancels

constexpr ULONG BACK = 0xFFD8D8D8, INK = 0xFF000000, EDGE = 0xFF303030;
constexpr ULONG FACE = 0xFFE8E8E8, FACEDOWN = 0xFFB4B4B4, LIGHT = 0xFFFFFFFF, SHADE = 0xFF808080;

struct reqwindow {
  std::vector<std::string> lines;
  std::vector<requestergadget> gadgets;
  int pressed = -1;  // the gadget held down, -1 none
  bool inside = false;  // the pointer is on the held gadget
};

struct rstate {
  std::mutex lock;
  std::map<const Window*, reqwindow> open;  // the requester windows now up
  requesterdriver driver;
  bool live = false;
};

rstate& rs() {
  static rstate* s = new rstate;
  return *s;
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return out;
    from = at + 1;
  }
}

// The left gadget answers 1, the next 2, ..., the rightmost 0 (a single gadget is the rightmost).
LONG answerof(size_t index, size_t count) { return index + 1 == count ? 0 : LONG(index + 1); }

void colour(RastPort* rp, ULONG argb) { SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, argb); }

void box(RastPort* rp, LONG x, LONG y, LONG w, LONG h, ULONG argb) {
  colour(rp, argb);
  RectFill(rp, x, y, x + w - 1, y + h - 1);
}

// Text at (x, y) (the top of the line), cut to maxw pixels.
void text(RastPort* rp, LONG x, LONG y, const std::string& s, ULONG argb, LONG maxw) {
  if (s.empty() || !rp->Font) return;
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, argb, RPTAG_AlphaBlend, TRUE);
  SetDrMd(rp, JAM1);
  ULONG n = ULONG(s.size());
  while (n > 0 && TextLength(rp, s.c_str(), n) > maxw) n--;
  Move(rp, x, y + rp->Font->tf_Baseline);
  Text(rp, s.c_str(), n);
  SetRPAttrs(rp, RPTAG_AlphaBlend, FALSE);
}

void drawgadget(Window* w, const requestergadget& g, bool down, bool isdefault) {
  RastPort* rp = w->RPort;
  const LONG x = g.left, y = g.top, W = g.width, H = g.height;
  box(rp, x, y, W, H, EDGE);
  box(rp, x + 1, y + 1, W - 2, H - 2, down ? SHADE : LIGHT);   // top-left bevel
  box(rp, x + 2, y + 2, W - 3, H - 3, down ? LIGHT : SHADE);   // bottom-right bevel
  box(rp, x + 2, y + 2, W - 4, H - 4, down ? FACEDOWN : FACE);
  if (isdefault) {  // the gadget Return answers has a second outline
    colour(rp, EDGE);
    Move(rp, x - 1, y - 1);
    Draw(rp, x + W, y - 1);
    Draw(rp, x + W, y + H);
    Draw(rp, x - 1, y + H);
    Draw(rp, x - 1, y - 1);
  }
  const LONG tw = rp->Font ? TextLength(rp, g.label.c_str(), ULONG(g.label.size())) : 0;
  const LONG fh = rp->Font ? rp->Font->tf_YSize : 0;
  const LONG off = down ? 1 : 0;
  text(rp, x + std::max<LONG>(4, (W - tw) / 2) + off, y + (H - fh) / 2 + off, g.label, INK, W - 8);
}

void drawall(Window* w, const reqwindow& r) {
  RastPort* rp = w->RPort;
  const LONG fh = rp->Font ? rp->Font->tf_YSize : 0;
  const LONG inner = w->Width - w->BorderLeft - w->BorderRight;
  box(rp, w->BorderLeft, w->BorderTop, inner, w->Height - w->BorderTop - w->BorderBottom, BACK);
  LONG y = w->BorderTop + PAD;
  const LONG last = r.gadgets.empty() ? w->Height - w->BorderBottom : r.gadgets[0].top - LINEGAP;
  for (const std::string& line : r.lines) {
    if (y + fh > last) break;  // a body taller than the screen is cut above the gadgets
    text(rp, w->BorderLeft + PAD, y, line, INK, inner - 2 * PAD);
    y += fh + LINEGAP;
  }
  for (size_t i = 0; i < r.gadgets.size(); i++)
    drawgadget(w, r.gadgets[i], int(i) == r.pressed && r.inside, i == 0 && r.gadgets.size() > 1);
}

int gadgetat(const reqwindow& r, LONG x, LONG y) {
  for (size_t i = 0; i < r.gadgets.size(); i++) {
    const requestergadget& g = r.gadgets[i];
    if (x >= g.left && x < g.left + g.width && y >= g.top && y < g.top + g.height) return int(i);
  }
  return -1;
}

// Opens the window on scr and lays the requester out; NULL when it does not open.
Window* openrequester(Screen* scr, const Window* parent, const std::string& title, reqwindow& r) {
  TextFont* font = defaultfont();
  RastPort probe;
  InitRastPort(&probe);
  if (font) SetFont(&probe, font);
  const LONG fh = font ? font->tf_YSize : 13;
  auto width = [&](const std::string& s) -> int64_t {
    return font ? TextLength(&probe, s.c_str(), ULONG(s.size())) : int64_t(s.size()) * 8;
  };
  int64_t textw = 0;
  for (const std::string& line : r.lines) textw = std::max(textw, width(line));
  int64_t gw = MINGADGET;
  for (const requestergadget& g : r.gadgets) gw = std::max(gw, width(g.label) + 24);
  const int64_t n = int64_t(r.gadgets.size());
  const int64_t roww = n * gw + (n - 1) * GAP;
  const int64_t maxw = std::max<int64_t>(160, int64_t(scr->Width) - 40);
  const int64_t innerw = std::clamp<int64_t>(std::max(textw, roww) + 2 * PAD, 160, maxw);
  gw = std::min<int64_t>(gw, std::max<int64_t>(16, (innerw - 2 * PAD - (n - 1) * GAP) / std::max<int64_t>(1, n)));
  const int64_t gh = fh + 10;
  const int64_t texth = int64_t(r.lines.size()) * (fh + LINEGAP);
  const int64_t innerh = std::min<int64_t>(PAD + texth + PAD + gh + PAD, std::max<int64_t>(60, scr->Height - 60));
  // Centred over the calling window when there is one, else on the screen.
  int64_t cx = scr->Width / 2, cy = scr->Height / 2;
  if (parent) {
    cx = parent->LeftEdge + parent->Width / 2;
    cy = parent->TopEdge + parent->Height / 2;
  }
  const LONG left = LONG(std::clamp<int64_t>(cx - innerw / 2, 0, std::max<int64_t>(0, scr->Width - innerw)));
  const int64_t below = std::max<int64_t>(scr->BarHeight, int64_t(scr->Height) - innerh - 30);  // room for the frame
  const LONG top = LONG(std::clamp<int64_t>(cy - innerh / 2, scr->BarHeight, below));
  Window* w = OpenWindowTags(nullptr, WA_CustomScreen, scr, WA_Left, left, WA_Top, top, WA_InnerWidth, LONG(innerw),
                             WA_InnerHeight, LONG(innerh), WA_Title, title.c_str(), WA_DragBar, TRUE, WA_DepthGadget,
                             TRUE, WA_Activate, TRUE, WA_ReportMouse, TRUE, WA_RMBTrap, TRUE, WA_IDCMP,
                             IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | IDCMP_VANILLAKEY | IDCMP_RAWKEY, TAG_DONE);
  if (!w) return nullptr;
  if (font) SetFont(w->RPort, font);
  // The gadget row: the first at the left, the last at the right, the others spread between.
  const LONG rowy = w->BorderTop + LONG(innerh) - PAD - LONG(gh);
  const LONG span = LONG(innerw) - 2 * PAD - LONG(gw);
  for (size_t i = 0; i < r.gadgets.size(); i++) {
    requestergadget& g = r.gadgets[i];
    const LONG at = n > 1 ? LONG(span * int64_t(i) / (n - 1)) : span;  // a single gadget sits at the right
    g.left = w->BorderLeft + PAD + at;
    g.top = rowy;
    g.width = LONG(gw);
    g.height = LONG(gh);
  }
  return w;
}

// Handles one message; returns true with the answer once the person has chosen.
bool handle(Window* w, reqwindow& r, const IntuiMessage& im, LONG& answer) {
  const size_t n = r.gadgets.size();
  switch (im.Class) {
    case IDCMP_MOUSEBUTTONS:
      if (im.Code == SELECTDOWN) {
        r.pressed = gadgetat(r, im.MouseX, im.MouseY);
        r.inside = r.pressed >= 0;
        if (r.pressed >= 0) drawgadget(w, r.gadgets[size_t(r.pressed)], true, r.pressed == 0 && n > 1);
      } else if (im.Code == SELECTUP && r.pressed >= 0) {
        const int was = r.pressed;
        r.pressed = -1;
        r.inside = false;
        drawgadget(w, r.gadgets[size_t(was)], false, was == 0 && n > 1);
        if (gadgetat(r, im.MouseX, im.MouseY) == was) {  // let go on the gadget it went down on
          answer = r.gadgets[size_t(was)].answer;
          return true;
        }
      }
      return false;
    case IDCMP_MOUSEMOVE:
      if (r.pressed >= 0) {
        const bool in = gadgetat(r, im.MouseX, im.MouseY) == r.pressed;
        if (in != r.inside) {
          r.inside = in;
          drawgadget(w, r.gadgets[size_t(r.pressed)], in, r.pressed == 0 && n > 1);
        }
      }
      return false;
    case IDCMP_VANILLAKEY:
      if (im.Code == '\r' || im.Code == '\n') {
        answer = answerof(0, n);
        return true;
      }
      if (im.Code == 27) {
        answer = 0;
        return true;
      }
      return false;
    case IDCMP_RAWKEY:
      if (im.Code == RAWKEY_RETURN || im.Code == 0x43) {  // Return, Enter
        answer = answerof(0, n);
        return true;
      }
      if (im.Code == RAWKEY_ESC) {
        answer = 0;
        return true;
      }
      return false;
  }
  return false;
}

}  // namespace

bool requesterwindowwanted() {
  std::lock_guard g(rs().lock);
  if (rs().driver) return true;
  return rs().live && !std::getenv("KESTREL_TESTING");
}

bool runrequesterwindow(Window* parent, const std::string& title, const std::string& body,
                        const std::string& gadgetformat, LONG& answer) {
  reqwindow r;
  r.lines = split(body, '\n');
  const std::vector<std::string> labels = split(gadgetformat, '|');
  for (size_t i = 0; i < labels.size(); i++)
    r.gadgets.push_back(requestergadget{labels[i], answerof(i, labels.size()), 0, 0, 0, 0});
  // The caller's window's screen, or the default public screen (held while the requester is up).
  Screen* scr = nullptr;
  {
    const ULONG l = LockIBase(0);
    scr = lockscreen(parent && parent->Open ? parent->WScreen : nullptr);
    UnlockIBase(l);
  }
  if (!scr) scr = LockPubScreen(nullptr);
  if (!scr) return false;
  std::string shown = title;
  if (shown.empty() && parent && parent->Title) shown = reinterpret_cast<const char*>(parent->Title);
  if (shown.empty()) shown = "Request";
  Window* w = openrequester(scr, parent && parent->WScreen == scr ? parent : nullptr, shown, r);
  if (!w || !w->UserPort) {
    if (w) CloseWindow(w);
    UnlockPubScreen(nullptr, scr);
    return false;
  }
  drawall(w, r);
  requesterdriver driver;
  {
    std::lock_guard g(rs().lock);
    rs().open[w] = r;
    driver = rs().driver;
  }
  const ULONG portbit = 1u << w->UserPort->mp_SigBit;
  int step = 0;
  bool done = false;
  while (!done) {
    while (IntuiMessage* m = reinterpret_cast<IntuiMessage*>(GetMsg(w->UserPort))) {
      const IntuiMessage im = *m;
      ReplyMsg(&m->ExecMessage);
      std::lock_guard g(rs().lock);
      reqwindow& live = rs().open[w];
      if (!done && handle(w, live, im, answer)) done = true;
    }
    if (done) break;
    if (driver) {
      if ((SetSignal(0, 0) & SIGBREAKF_CTRL_C) || step > DRIVERSTEPS || !driver(w, step++)) {
        // Ctrl-C (left set for the caller) or a driver that stops answering cancels.
        answer = 0;
        done = true;
      }
      continue;
    }
    const ULONG got = Wait(portbit | SIGBREAKF_CTRL_C);
    if (got & SIGBREAKF_CTRL_C) {
      answer = 0;
      done = true;
      SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);  // stays set for the caller's own loop
    }
  }
  {
    std::lock_guard g(rs().lock);
    rs().open.erase(w);
  }
  CloseWindow(w);
  UnlockPubScreen(nullptr, scr);
  return true;
}

void setrequesterdriver(requesterdriver driver) {
  std::lock_guard g(rs().lock);
  rs().driver = std::move(driver);
}

void setliverequesters(bool on) {
  std::lock_guard g(rs().lock);
  rs().live = on;
}

std::vector<requestergadget> requestergadgets(const Window* w) {
  std::lock_guard g(rs().lock);
  auto it = rs().open.find(w);
  return it == rs().open.end() ? std::vector<requestergadget>{} : it->second.gadgets;
}

std::vector<std::string> requesterlines(const Window* w) {
  std::lock_guard g(rs().lock);
  auto it = rs().open.find(w);
  return it == rs().open.end() ? std::vector<std::string>{} : it->second.lines;
}

void resetrequesters() {
  std::lock_guard g(rs().lock);
  rs().open.clear();
  rs().driver = nullptr;
  rs().live = false;
}

}  // namespace platform
