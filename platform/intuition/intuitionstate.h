// intuition's shared state and the helpers its files call one another through (internal to
// platform/intuition; the public API is intuition.h).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/intuition/intuition.h"

namespace platform::ipriv {

constexpr size_t QUARANTINE_MAX = 4096;  // closed objects kept so that addresses are not reused

struct winpriv {
  std::vector<ExtIntuiMessage*> messages;  // sent and not yet known to be replied
  std::vector<TagItem> tags;               // as opened, for tests
  bool ownport = false;
  std::string title, screentitle;
};

struct scrpriv {
  std::string title, defaulttitle, pubname, skindrawer;
  std::vector<ULONG> back;  // the background picture (tiled), or empty
  LONG backw = 0, backh = 0;
  bool showtitle = true;
};

// A drag of a window by its bar (moving) or by its size gadget (sizing). grabx/graby are the
// pointer's offset from the window's top-left when moving, from its bottom-right when sizing.
struct drag {
  Window* window = nullptr;
  LONG grabx = 0, graby = 0;
  bool sizing = false;
  bool sized = false;  // the size changed during this drag
};

struct istate {
  std::recursive_mutex lock;
  IClass* screenclass = nullptr;
  IClass* windowclass = nullptr;
  IntuitionBase* base = nullptr;
  Screen* first = nullptr;
  Window* active = nullptr;
  std::map<Window*, winpriv> windows;
  std::map<Screen*, scrpriv> screens;
  std::map<const Screen*, Window*> grabs;
  std::deque<Object*> quarantine;
  std::vector<ExtIntuiMessage*> orphans;  // taken off a closed window's port but not replied
  std::vector<requesterrecord> requesters;
  requesterresponder responder;
  std::vector<windowrecord> events;
  ULONG totalbeeps = 0;
  uint64_t doubleclick = 500000;
  screenoptions defaults;
  std::function<void(Screen*)> changed;
  drag dragging;
  LONG px = 0, py = 0;
};

istate& st();

using guard = std::lock_guard<std::recursive_mutex>;

// intuition.cpp: the base, records, lookup, the classes.
void syncbase();
void record(windowevent what, Window* w, LONG a = 0, LONG b = 0, LONG c = 0, LONG d = 0);
bool screenopen(const Screen* scr);
bool windowopen(const Window* w);
Screen* findpub(CONST_STRPTR name);
void quarantine(Object* o);
bool makeclasses();

// damage.cpp: a screen's picture may have changed.
void changed(Screen* scr);

// idcmp.cpp: messages.
void freemessage(ExtIntuiMessage* m);
void collect(winpriv& p);
void send(Window* w, ULONG cls, UWORD code, UWORD qual, const InputEvent* ev = nullptr, APTR iaddress = nullptr);
void stripmessages(Window* w, winpriv& p);

// screens.cpp: the screen class, bar and background.
IPTR screendispatch(IClass* cl, Object* obj, Msg msg);
void filltext(RastPort* rp, LONG x, LONG y, CONST_STRPTR text, ULONG colour, LONG maxw);
void drawbar(Screen* scr);
void drawbackground(Screen* scr);

// windows.cpp: the window class, frames and geometry.
IPTR windowdispatch(IClass* cl, Object* obj, Msg msg);
bool hasframe(const Window* w);
void drawframe(Window* w);
void applyshadow(Window* w);
void fillnew(Window* w, BitMap* bm, LONG fromx, LONG fromy);
bool resize(Window* w, LONG nw, LONG nh);
LONG sizegadgetwidth(const Window* w);
bool insizegadget(const Window* w, LONG rx, LONG ry);
void clamptolimits(const Window* w, LONG* nw, LONG* nh);

// inputrouting.cpp: input events to windows.
Window* windowat(Screen* scr, LONG x, LONG y);
void receive(const InputEvent& ev);

}  // namespace platform::ipriv
