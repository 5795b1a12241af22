// intuition: screens, windows, routing of input to windows, IDCMP messages, grabs, requesters.
#include "platform/intuition/intuition.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>

#include "platform/cybergraphics/cybergraphics.h"
#include "platform/exec/boot.h"
#include "platform/exec/faults.h"
#include "platform/exec/kernel.h"
#include "platform/exec/rawdofmt.h"
#include "platform/timer/clock.h"

namespace platform {
namespace {

constexpr size_t QUARANTINE_MAX = 4096;  // closed objects kept so that addresses are not reused

// Bookkeeping kept beside a Window rather than in it. The entry outlives CloseWindow and goes when
// the quarantined object is disposed of, so the title texts of a closed window stay readable until
// then.
struct winpriv {
  // These pointers own the messages. Each one leaves the list by being freed in collect or
  // stripmessages, or by moving to the orphans.
  std::vector<ExtIntuiMessage*> messages;  // sent and not yet known to be replied
  std::vector<TagItem> tags;               // as opened, for tests
  // True while UserPort is a port created here; only such a port is deleted by CloseWindow and
  // ModifyIDCMP.
  bool ownport = false;
  // Window::Title and Window::ScreenTitle point into these strings. Assigning a new text may move
  // its characters, so the pointer must be set again after every assignment.
  std::string title, screentitle;
};

// Bookkeeping kept beside a Screen. The Title, DefaultTitle, PubName and SkinDrawer pointers of
// the Screen point into these strings, which therefore have to live as long as the object.
struct scrpriv {
  std::string title, defaulttitle, pubname, skindrawer;
  // Rows of backw pixels, backh of them. When the vector is not empty both sizes are above zero,
  // which drawbackground relies on for its modulo.
  std::vector<ULONG> back;  // the background picture (tiled), or empty
  LONG backw = 0, backh = 0;
  bool showtitle = true;
};

// The title bar drag in progress; a null window means there is none. grabx and graby are where
// inside the window the pointer took hold, and they stay fixed for the whole drag.
struct drag {
  Window* window = nullptr;
  LONG grabx = 0, graby = 0;
};

// The state shared by the public calls, the class dispatchers and the input receiver. The screen
// list starts at first, the frontmost screen, and each screen links its own windows. Changes to
// first or active have to be followed by syncbase, so that the public IntuitionBase shows the
// same.
struct istate {
  // Recursive because the calls nest: receive holds it while it calls ActivateWindow or
  // MoveWindow, which take it again. Where the message lock is needed as well, this one is taken
  // first.
  std::recursive_mutex lock;
  IClass* screenclass = nullptr;
  IClass* windowclass = nullptr;
  IntuitionBase* base = nullptr;
  Screen* first = nullptr;
  Window* active = nullptr;
  // A map keeps its nodes in place, so references to an entry and pointers to its strings survive
  // when other windows are added or removed.
  std::map<Window*, winpriv> windows;
  std::map<Screen*, scrpriv> screens;
  // At most one grabbing window per screen. CloseWindow and CloseScreen remove their entries, so
  // receive does not send to a closed window.
  std::map<const Screen*, Window*> grabs;
  std::deque<Object*> quarantine;
  std::vector<ExtIntuiMessage*> orphans;  // taken off a closed window's port but not replied
  std::vector<requesterrecord> requesters;
  requesterresponder responder;
  // Grows with every recorded event until clearwindowevents or resetintuition empties it.
  std::vector<windowrecord> events;
  ULONG totalbeeps = 0;
  // Microseconds, so half a second.
  uint64_t doubleclick = 500000;
  screenoptions defaults;
  // Called with the lock held, after a change to what a screen shows.
  std::function<void(Screen*)> changed;
  drag dragging;
  // The last pointer position, in screen coordinates. Events without a position, such as keys, use
  // it for their mouse fields.
  LONG px = 0, py = 0;
};

// Made on first use and never deleted, so it can already be used by static constructors such as
// the one of registered, and still be used while the process shuts down.
istate& st() {
  static istate* s = new istate;
  return *s;
}

using guard = std::lock_guard<std::recursive_mutex>;

// With no active window the first screen counts as the active one. Before intuitionsetup, and
// again during resetintuition, base is null and nothing is written.
void syncbase() {
  auto& s = st();
  if (!s.base) return;
  s.base->FirstScreen = s.first;
  s.base->ActiveWindow = s.active;
  s.base->ActiveScreen = s.active ? s.active->WScreen : s.first;
}

void changed(Screen* scr) {
  auto& s = st();
  if (s.changed && scr) s.changed(scr);
}

void record(windowevent what, Window* w, LONG a = 0, LONG b = 0, LONG c = 0, LONG d = 0) {
  st().events.push_back(windowrecord{what, w, a, b, c, d});
}

// ---- messages ------------------------------------------------------------------------------------------

void freemessage(ExtIntuiMessage* m) {
  // The tag list was allocated with new[] in send and goes before the TabletData that points to
  // it.
  if (!m) return;
  if (m->eim_TabletData) {
    delete[] m->eim_TabletData->td_TagList;
    delete m->eim_TabletData;
  }
  delete m;
}

// Frees the replied messages of a window (and replied orphans).
void collect(winpriv& p) {
  // The reply may come from another task, so the type of a message is read under the message lock.
  // A message still held by the program has another type than NT_FREEMSG and stays in its list.
  std::lock_guard<std::mutex> g(messagelock());
  auto freed = [](ExtIntuiMessage* m) {
    if (m->eim_IntuiMessage.ExecMessage.mn_Node.ln_Type != NT_FREEMSG) return false;
    freemessage(m);
    return true;
  };
  p.messages.erase(std::remove_if(p.messages.begin(), p.messages.end(), freed), p.messages.end());
  auto& o = st().orphans;
  o.erase(std::remove_if(o.begin(), o.end(), freed), o.end());
}

// Builds one IntuiMessage and puts it on the window's port. The call does nothing if the window is
// closed, has no port or did not ask for this class, so callers need not check the IDCMP flags
// first. The caller holds the state lock.
void send(Window* w, ULONG cls, UWORD code, UWORD qual, const InputEvent* ev = nullptr, APTR iaddress = nullptr) {
  if (!w || !w->Open || !(w->IDCMPFlags & cls) || !w->UserPort) return;
  auto& s = st();
  auto it = s.windows.find(w);
  if (it == s.windows.end()) return;
  // Replied messages are reclaimed here, on the next send, and not at the moment of the reply. A
  // window that gets no more messages keeps its last replied ones until it closes.
  collect(it->second);
  auto* m = new (std::nothrow) ExtIntuiMessage{};
  if (!m) return;
  IntuiMessage& im = m->eim_IntuiMessage;
  im.ExecMessage.mn_Node.ln_Type = NT_MESSAGE;
  // Without a reply port, ReplyMsg has nowhere to send the message and just marks it NT_FREEMSG.
  // That mark is what collect and stripmessages look for.
  im.ExecMessage.mn_ReplyPort = nullptr;
  im.ExecMessage.mn_Length = UWORD(sizeof(ExtIntuiMessage));
  im.Class = cls;
  im.Code = code;
  im.Qualifier = qual;
  // The window itself is the address for the close and activation classes; other classes get null
  // unless the caller passes an address.
  im.IAddress = iaddress ? iaddress : (cls == IDCMP_CLOSEWINDOW || cls == IDCMP_ACTIVEWINDOW ||
                                       cls == IDCMP_INACTIVEWINDOW ? APTR(w) : nullptr);
  // Relative to the window's outer corner, borders included: with the pointer at 150 and LeftEdge
  // 100, MouseX is 50. It is negative when the pointer is left of the window.
  im.MouseX = WORD(s.px - w->LeftEdge);
  im.MouseY = WORD(s.py - w->TopEdge);
  if (ev) {
    im.Seconds = ev->ie_TimeStamp.tv_secs;
    im.Micros = ev->ie_TimeStamp.tv_micro;
  } else {
    CurrentTime(&im.Seconds, &im.Micros);
  }
  im.IDCMPWindow = w;
  // Tablet data is an extra. If either allocation fails, both are dropped and the message still
  // goes out without it.
  if (ev && ev->ie_HasTablet) {
    auto* td = new (std::nothrow) TabletData{};
    auto* tags = new (std::nothrow) TagItem[2];
    if (td && tags) {
      tags[0] = {TABLETA_Pressure, IPTR(ULONG(ev->ie_Pressure))};
      tags[1] = {TAG_DONE, 0};
      // The tablet fields are unsigned, so a negative position becomes 0 and does not wrap to a
      // huge value.
      td->td_TabletX = ULONG(std::max<LONG>(ev->ie_X, 0));
      td->td_TabletY = ULONG(std::max<LONG>(ev->ie_Y, 0));
      td->td_RangeX = ULONG(w->WScreen ? w->WScreen->Width : 0);
      td->td_RangeY = ULONG(w->WScreen ? w->WScreen->Height : 0);
      td->td_TagList = tags;
      m->eim_TabletData = td;
    } else {
      delete td;
      delete[] tags;
    }
  }
  // Listed before it is put on the port, so that the message has an owner here from the moment the
  // program can see it.
  it->second.messages.push_back(m);
  PutMsg(w->UserPort, &im.ExecMessage);
}

// Takes a window's messages off its port and frees them; those the program holds become orphans.
void stripmessages(Window* w, winpriv& p) {
  // Held over the whole loop, so no message can be fetched or replied between the look at the port
  // and the look at its type. This is also why the _locked call is used.
  std::lock_guard<std::mutex> g(messagelock());
  for (ExtIntuiMessage* m : p.messages) {
    Message* msg = &m->eim_IntuiMessage.ExecMessage;
    // Still on the port means the program has not fetched it, so nobody else holds the pointer.
    // Neither on the port nor replied means the program is still using it, and freeing it now
    // would pull it away; a later collect frees it after the reply.
    bool onport = takefromport_locked(w->UserPort, msg);
    if (onport || msg->mn_Node.ln_Type == NT_FREEMSG) freemessage(m);
    else st().orphans.push_back(m);
  }
  p.messages.clear();
}

// ---- drawing of frames and bars ------------------------------------------------------------------------

void filltext(RastPort* rp, LONG x, LONG y, CONST_STRPTR text, ULONG colour, LONG maxw) {
  // Draws one line of text with its top at y, cut from the right, character by character, until it
  // fits into maxw pixels. A maxw too small for the first character leaves n at 0.
  if (!text || !*text || !rp->Font) return;
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, colour, RPTAG_AlphaBlend, TRUE);
  SetDrMd(rp, JAM1);
  ULONG n = ULONG(std::strlen(text));
  while (n > 0 && TextLength(rp, text, n) > maxw) n--;
  // Text is placed by its baseline, so the font's baseline is added to the top edge.
  Move(rp, x, y + rp->Font->tf_Baseline);
  Text(rp, text, n);
  // Blending is turned off again because the RastPort can be the window's own, which the program
  // draws with later.
  SetRPAttrs(rp, RPTAG_AlphaBlend, FALSE);
}

// Paints the title bar straight into the screen's bitmap, through a RastPort of its own so that
// the pens and modes of the public one stay as they were. With a BarHeight of 18 the light area
// covers rows 0 to 16 and the dark line is row 17; a font 13 high starts at row (18 - 1 - 13) / 2
// = 2.
void drawbar(Screen* scr) {
  auto& p = st().screens[scr];
  if (!p.showtitle || scr->BarHeight <= 0) return;
  RastPort rp;
  InitRastPort(&rp);
  rp.BitMap = &scr->BitMap;
  SetRPAttrs(&rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, 0xFFEAEAEAu);
  RectFill(&rp, 0, 0, scr->Width - 1, scr->BarHeight - 2);
  SetRPAttrs(&rp, RPTAG_FgColor, 0xFF202020u);
  RectFill(&rp, 0, scr->BarHeight - 1, scr->Width - 1, scr->BarHeight - 1);
  CONST_STRPTR t = reinterpret_cast<CONST_STRPTR>(scr->Title);
  filltext(&rp, 6, (scr->BarHeight - 1 - (rp.Font ? rp.Font->tf_YSize : 0)) / 2, t, 0xFF000000u, scr->Width - 12);
}

// Repaints every pixel of the screen's bitmap and then the bar, which the background has just
// covered. A picture is repeated from the top left corner: with backw 64, column 130 takes picture
// column 130 % 64 = 2.
void drawbackground(Screen* scr) {
  auto& p = st().screens[scr];
  ULONG* px = scr->BitMap.pixels;
  for (LONG y = 0; y < scr->Height; y++)
    for (LONG x = 0; x < scr->Width; x++)
      px[size_t(y) * scr->BitMap.stride + x] =
          p.back.empty() ? scr->BackColor : p.back[size_t(y % p.backh) * p.backw + (x % p.backw)];
  drawbar(scr);
}

bool hasframe(const Window* w) { return !(w->Flags & WFLG_BORDERLESS); }

// Paints the borders into the window's own buffer and leaves the inner area alone. The order
// matters: the bar covers the upper ends of the side borders, and the outline goes over both.
// Called again whenever the title, the size or the active state changes.
void drawframe(Window* w) {
  if (!hasframe(w) || !w->RPort) return;
  RastPort* rp = w->RPort;
  bool active = w->Flags & WFLG_WINDOWACTIVE;
  ULONG edge = 0xFF303030, bar = active ? 0xFF3D6BA5u : 0xFF9C9C9Cu, side = active ? 0xFF6B8FC0u : 0xFFB8B8B8u;
  LONG W = w->Width, H = w->Height;
  SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, side, RPTAG_AlphaBlend, FALSE);
  SetDrMd(rp, JAM1);
  RectFill(rp, 0, 0, w->BorderLeft - 1, H - 1);
  RectFill(rp, W - w->BorderRight, 0, W - 1, H - 1);
  RectFill(rp, 0, H - w->BorderBottom, W - 1, H - 1);
  SetRPAttrs(rp, RPTAG_FgColor, bar);
  RectFill(rp, 0, 0, W - 1, w->BorderTop - 1);
  SetRPAttrs(rp, RPTAG_FgColor, edge);
  Move(rp, 0, 0);
  Draw(rp, W - 1, 0);
  Draw(rp, W - 1, H - 1);
  Draw(rp, 0, H - 1);
  Draw(rp, 0, 0);
  LONG tx = 6;
  if (w->Flags & WFLG_CLOSEGADGET) {  // a close box at the left of the bar
    // The box leaves three rows free above and below. With a BorderTop of 18, b is 12, the box
    // spans columns 4 to 16 and rows 3 to 15, and the title starts at column 22. receive tests the
    // same columns for a click, so change both together.
    LONG b = w->BorderTop - 6;
    SetRPAttrs(rp, RPTAG_FgColor, 0xFFF0F0F0u);
    RectFill(rp, 4, 3, 4 + b, 3 + b);
    SetRPAttrs(rp, RPTAG_FgColor, edge);
    RectFill(rp, 4 + b / 2 - 1, 3 + b / 2 - 1, 4 + b / 2 + 1, 3 + b / 2 + 1);
    tx = 10 + b;
  }
  if (rp->Font)
    filltext(rp, tx, (w->BorderTop - rp->Font->tf_YSize) / 2, reinterpret_cast<CONST_STRPTR>(w->Title),
             active ? 0xFFFFFFFFu : 0xFF202020u, W - tx - 6);
}

// ---- lookup --------------------------------------------------------------------------------------------

bool screenopen(const Screen* scr) {
  // Compares addresses along the list and does not follow scr itself, so it may be asked about a
  // pointer to a screen that is long gone.
  for (Screen* s = st().first; s; s = s->NextScreen)
    if (s == scr) return true;
  return false;
}

// The map is asked first, so an unknown address is not followed. Closed windows stay in the map
// while they are quarantined, which is why Open has to be tested as well.
bool windowopen(const Window* w) { return w && st().windows.count(const_cast<Window*>(w)) && w->Open; }

// The comparison is exact, including case. With two screens of the same name the one nearer the
// front is found; a null name finds none.
Screen* findpub(CONST_STRPTR name) {
  for (Screen* s = st().first; s; s = s->NextScreen)
    if (s->PubName && name && !std::strcmp(reinterpret_cast<const char*>(s->PubName), name)) return s;
  return nullptr;
}

// Takes over a closed screen or window. Its memory stays allocated, so a program that still holds
// the pointer reads a closed object and not a new one at the same address. Once there are 4097
// objects the oldest is disposed of.
void quarantine(Object* o) {
  auto& q = st().quarantine;
  q.push_back(o);
  while (q.size() > QUARANTINE_MAX) {
    Object* old = q.front();
    q.pop_front();
    // The kind of the object is not stored, so both maps are tried; the one that does not know the
    // address ignores it. The entry has to go before the disposal, since the address may be used
    // again afterwards.
    st().windows.erase(reinterpret_cast<Window*>(old));
    st().screens.erase(reinterpret_cast<Screen*>(old));
    DisposeObject(old);
  }
}

// ---- classes -------------------------------------------------------------------------------------------

IPTR screendispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      // The superclass delivers raw instance memory; the C++ object is constructed in it here.
      // OM_DISPOSE does the reverse, running the destructor before the superclass frees the
      // memory.
      if (o) new (INST_DATA(cl, o)) Screen;
      return IPTR(o);
    }
    case OM_DISPOSE: {
      auto* s = INST_DATA<Screen>(cl, obj);
      s->~Screen();
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      auto* s = INST_DATA<Screen>(cl, obj);
      IPTR v;
      switch (g->opg_AttrID) {
        case SA_Compositing: v = s->Compositing ? 1 : 0; break;
        case SA_SCREENBARSIGNAL: v = IPTR(s->BarSignal); break;
        case SA_SkinPresent: v = s->SkinDrawer ? 1 : 0; break;
        case SA_SkinDrawer: v = IPTR(s->SkinDrawer); break;
        case SA_Width: v = IPTR(s->Width); break;
        case SA_Height: v = IPTR(s->Height); break;
        case SA_Depth: v = 32; break;
        case SA_DisplayID: v = s->ViewPort.modeid; break;
        case SA_ShadowSize: v = IPTR(s->ShadowSize); break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      // The value is written only if the caller gave a place for it, yet a known attribute still
      // answers TRUE. Unknown ones have gone to the superclass above.
      if (g->opg_Storage) *g->opg_Storage = v;
      return TRUE;
    }
    case OM_SET: {
      auto* s = INST_DATA<Screen>(cl, obj);
      guard g(st().lock);
      for (const TagItem* t = reinterpret_cast<opSet*>(msg)->ops_AttrList; t && t->ti_Tag != TAG_DONE; t++) {
        if (t->ti_Tag == SA_Compositing) {
          s->Compositing = t->ti_Data ? TRUE : FALSE;
          // The layer code has its own copy of this switch, which must follow the screen's.
          s->LayerInfo.composite = s->Compositing;
        } else if (t->ti_Tag == SA_ShadowSize) {
          s->ShadowSize = LONG(t->ti_Data);
        }
      }
      changed(s);
      return 1;
    }
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

void applyshadow(Window* w) {
  if (!w->WLayer) return;
  // The layer's shadow and opacity are written under the datalock of its LayerInfo, here as in
  // OM_SET and OpenWindowTagList.
  std::lock_guard d(w->WLayer->LayerInfo->datalock);
  for (int i = 0; i < 4; i++) w->WLayer->shadow[i] = w->Shadow[i];
}

IPTR windowdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (o) new (INST_DATA(cl, o)) Window;
      return IPTR(o);
    }
    case OM_DISPOSE: {
      INST_DATA<Window>(cl, obj)->~Window();
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      auto* w = INST_DATA<Window>(cl, obj);
      IPTR v;
      switch (g->opg_AttrID) {
        case WA_PointerType: v = w->PointerType; break;
        case WA_Pointer: v = IPTR(w->Pointer); break;
        case WA_Opacity: v = w->Opacity; break;
        // The order in Shadow is top, left, right, bottom; OM_SET, OpenWindowTagList and the layer
        // use the same indices.
        case WA_ShadowTop: v = IPTR(w->Shadow[0]); break;
        case WA_ShadowLeft: v = IPTR(w->Shadow[1]); break;
        case WA_ShadowRight: v = IPTR(w->Shadow[2]); break;
        case WA_ShadowBottom: v = IPTR(w->Shadow[3]); break;
        case WA_Borderless: v = (w->Flags & WFLG_BORDERLESS) ? 1 : 0; break;
        case WA_Activate: v = (w->Flags & WFLG_WINDOWACTIVE) ? 1 : 0; break;
        case WA_ToolWindow: v = w->ToolWindow; break;
        case WA_StayTop: v = w->StayTop; break;
        case WA_ShapeByAlpha: v = w->ShapeByAlpha; break;
        case WA_Left: v = IPTR(SIPTR(w->LeftEdge)); break;
        case WA_Top: v = IPTR(SIPTR(w->TopEdge)); break;
        case WA_Width: v = IPTR(w->Width); break;
        case WA_Height: v = IPTR(w->Height); break;
        case WA_IDCMP: v = w->IDCMPFlags; break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      if (g->opg_Storage) *g->opg_Storage = v;
      return TRUE;
    }
    case OM_SET: {
      auto* w = INST_DATA<Window>(cl, obj);
      guard g(st().lock);
      // A closed window no longer has a layer or a port, so its attributes are not changed any
      // more.
      if (!w->Open) return 0;
      for (const TagItem* t = reinterpret_cast<opSet*>(msg)->ops_AttrList; t && t->ti_Tag != TAG_DONE; t++) {
        switch (t->ti_Tag) {
          case WA_Opacity:
            w->Opacity = ULONG(t->ti_Data);
            if (w->WLayer) {
              std::lock_guard d(w->WLayer->LayerInfo->datalock);
              w->WLayer->opacity = w->Opacity;
            }
            break;
          case WA_ShadowTop: w->Shadow[0] = LONG(t->ti_Data); applyshadow(w); break;
          case WA_ShadowLeft: w->Shadow[1] = LONG(t->ti_Data); applyshadow(w); break;
          case WA_ShadowRight: w->Shadow[2] = LONG(t->ti_Data); applyshadow(w); break;
          case WA_ShadowBottom: w->Shadow[3] = LONG(t->ti_Data); applyshadow(w); break;
          case WA_PointerType:
            w->PointerType = ULONG(t->ti_Data);
            record(windowevent::pointer, w, LONG(w->PointerType));
            break;
          // Only a true value acts. A false one is ignored and does not deactivate the window.
          case WA_Activate:
            if (t->ti_Data) ActivateWindow(w);
            break;
          default: break;
        }
      }
      changed(w->WScreen);
      return 1;
    }
    case WM_ObtainEvents: {
      auto* w = INST_DATA<Window>(cl, obj);
      guard g(st().lock);
      if (!w->Open || faultpoint("ObtainEvents")) return 0;
      // Replaces an earlier grab on the same screen without telling its owner. From here on
      // receive sends input to this window, whichever window is active or under the pointer, while
      // its screen is the front one.
      st().grabs[w->WScreen] = w;
      record(windowevent::obtainevents, w);
      return TRUE;
    }
    case WM_ReleaseEvents: {
      auto* w = INST_DATA<Window>(cl, obj);
      guard g(st().lock);
      auto it = st().grabs.find(w->WScreen);
      // A window that has lost its grab to another one must not end the other's grab, so the entry
      // goes only if it still names this window. The call answers TRUE in both cases.
      if (it != st().grabs.end() && it->second == w) st().grabs.erase(it);
      record(windowevent::releaseevents, w);
      return TRUE;
    }
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

bool makeclasses() {
  auto& s = st();
  // Each class is made once and kept, also over resetintuition. If only one could be made, it is
  // kept and the next call tries the other again.
  if (!s.screenclass) s.screenclass = MakeClass(nullptr, nullptr, FindClass("rootclass"), sizeof(Screen), 0, screendispatch);
  if (!s.windowclass) s.windowclass = MakeClass(nullptr, nullptr, FindClass("rootclass"), sizeof(Window), 0, windowdispatch);
  return s.screenclass && s.windowclass;
}

// ---- input routing -------------------------------------------------------------------------------------

Window* windowat(Screen* scr, LONG x, LONG y) {
  // The layer list is locked for the search only. The answer can be trusted afterwards because the
  // caller holds the state lock, which CloseWindow needs too.
  LockLayerInfo(&scr->LayerInfo);
  Layer* l = WhichLayer(&scr->LayerInfo, x, y);
  UnlockLayerInfo(&scr->LayerInfo);
  return l ? static_cast<Window*>(l->Window) : nullptr;
}

// Entry point for every input event, registered by the static object registered. It updates the
// pointer position, chooses a target and sends the matching IDCMP class. Only the front screen
// receives input: a grab on it comes first, then the active window if it is on that screen. A
// press of the left or right button without a grab goes to the window under the pointer instead.
void receive(const InputEvent& ev) {
  auto& s = st();
  guard g(s.lock);
  Screen* scr = s.first;
  if (ev.ie_Class == IECLASS_POINTERPOS || ev.ie_Class == IECLASS_NEWPOINTERPOS) {
    s.px = ev.ie_X;
    s.py = ev.ie_Y;
  }
  // The mouse fields of all screens and windows are brought up to date, not just those of the
  // front screen, since programs read them directly.
  for (Screen* sc = s.first; sc; sc = sc->NextScreen) {
    sc->MouseX = WORD(s.px);
    sc->MouseY = WORD(s.py);
    for (Window* w = sc->FirstWindow; w; w = w->NextWindow) {
      w->MouseX = WORD(s.px - w->LeftEdge);
      w->MouseY = WORD(s.py - w->TopEdge);
    }
  }
  if (!scr) return;
  auto gi = s.grabs.find(scr);
  Window* grab = gi != s.grabs.end() ? gi->second : nullptr;
  Window* active = s.active && s.active->WScreen == scr ? s.active : nullptr;
  Window* target = grab ? grab : active;
  switch (ev.ie_Class) {
    case IECLASS_POINTERPOS:
    case IECLASS_NEWPOINTERPOS:
      // Each move is computed from the pointer and the fixed grab offset, so errors cannot add up.
      // With LeftEdge 100, grabx 10 and the pointer now at 150, dx is 150 - 10 - 100 = 40, and the
      // window lands at 140. The dragged window gets no mouse move for this event.
      if (!grab && s.dragging.window) {
        Window* d = s.dragging.window;
        MoveWindow(d, s.px - s.dragging.grabx - d->LeftEdge, s.py - s.dragging.graby - d->TopEdge);
        return;
      }
      // Without a grab the window has to ask for moves with WFLG_REPORTMOUSE as well as with the
      // IDCMP flag that send tests; a grab makes the first unnecessary.
      if (target && (grab || (target->Flags & WFLG_REPORTMOUSE)))
        send(target, IDCMP_MOUSEMOVE, IECODE_NOBUTTON, UWORD(ev.ie_Qualifier | IEQUALIFIER_RELATIVEMOUSE), &ev);
      break;
    case IECLASS_RAWMOUSE: {
      UWORD code = ev.ie_Code;
      if (code == IECODE_NOBUTTON) break;
      bool down = !(code & IECODE_UP_PREFIX);
      UWORD button = code & 0x7F;
      // Click to activate. A press on the bare screen finds no window, so ActivateWindow gets null
      // and the active window is deactivated. During a grab this is skipped, and the grabbing
      // window gets the press wherever it lands.
      if (!grab && down && (button == IECODE_LBUTTON || button == IECODE_RBUTTON)) {
        Window* under = windowat(scr, s.px, s.py);
        if (under != s.active) ActivateWindow(under);
        target = under;
        if (under && button == IECODE_LBUTTON && hasframe(under) && s.py - under->TopEdge < under->BorderTop) {
          LONG rx = s.px - under->LeftEdge;
          // Acts on the press, not on the release, and only the columns are compared: with a
          // BorderTop of 18, rx from 4 to 16 counts over the full height of the bar.
          if ((under->Flags & WFLG_CLOSEGADGET) && rx >= 4 && rx <= 4 + under->BorderTop - 6) {
            requestclose(under);
            return;
          }
          if (under->Flags & WFLG_DRAGBAR) {
            s.dragging = {under, s.px - under->LeftEdge, s.py - under->TopEdge};
            WindowToFront(under);
            return;
          }
        }
      }
      // The release that ends a drag is swallowed, because the window did not get the press that
      // started it.
      if (!down && s.dragging.window) {
        s.dragging = {};
        return;
      }
      if (!target) break;
      // With a menu strip the right button belongs to the menus, so the window does not see it
      // unless it set WFLG_RMBTRAP or holds the grab.
      if (button == IECODE_RBUTTON && !grab && target->MenuStrip && !(target->Flags & WFLG_RMBTRAP)) break;
      send(target, IDCMP_MOUSEBUTTONS, code, ev.ie_Qualifier, &ev);
      break;
    }
    case IECLASS_RAWKEY: {
      if (!target) break;
      int c = rawkeychar(ev.ie_Code, ev.ie_Qualifier);
      // A key arrives as a character if it has one and the window asked for IDCMP_VANILLAKEY,
      // otherwise as a raw key. It is one or the other, not both.
      if (c >= 0 && (target->IDCMPFlags & IDCMP_VANILLAKEY))
        send(target, IDCMP_VANILLAKEY, UWORD(c), ev.ie_Qualifier, &ev);
      else
        send(target, IDCMP_RAWKEY, ev.ie_Code, ev.ie_Qualifier, &ev);
      break;
    }
    default: break;
  }
}

// ---- windows: geometry ---------------------------------------------------------------------------------

void fillnew(Window* w, BitMap* bm, LONG fromx, LONG fromy) {
  // Paints the part of bm right of fromx or below fromy and leaves the rectangle before them for
  // the caller to fill. With 0, 0 it paints the whole bitmap.
  ULONG fill = w->BackFillColor;
  for (LONG y = 0; y < bm->height; y++)
    for (LONG x = 0; x < bm->width; x++)
      if (x >= fromx || y >= fromy) bm->pixels[size_t(y) * bm->stride + x] = fill;
}

// Gives the window a new buffer and keeps the old contents at the top left. The new bitmap is
// allocated before anything is changed, so on false the window is still as it was. Sizes below 1
// become 1, and an unchanged size succeeds without any work.
bool resize(Window* w, LONG nw, LONG nh) {
  if (nw < 1) nw = 1;
  if (nh < 1) nh = 1;
  if (nw == w->Width && nh == w->Height) return true;
  BitMap* nb = AllocBitMap(nw, nh, 32, BMF_CLEAR, nullptr);
  if (!nb) return false;
  BitMap* ob = w->Buffer;
  // The old right and bottom borders are not copied, or they would be left standing inside a
  // larger window. Growing from 200 to 300 with a border of 4 keeps min(300, 196) = 196 columns;
  // columns 196 to 299 get the fill colour and drawframe adds the new border.
  LONG keepw = std::min<LONG>(nw, w->Width - (hasframe(w) ? w->BorderRight : 0));
  LONG keeph = std::min<LONG>(nh, w->Height - (hasframe(w) ? w->BorderBottom : 0));
  fillnew(w, nb, keepw, keeph);
  BltBitMap(ob, 0, 0, nb, 0, 0, keepw, keeph, 0xC0, 0xFF, nullptr);
  {
    LayerInfo* li = w->WLayer->LayerInfo;
    // Layer size, layer bitmap and RastPort have to change together, so both locks are held:
    // otherwise the display could use the new size with the old, smaller buffer.
    std::lock_guard l(li->lock);
    std::lock_guard d(li->datalock);
    SizeLayer(0, w->WLayer, nw - w->Width, nh - w->Height);
    w->WLayer->SuperBitMap = nb;
    w->WLayer->rp->BitMap = nb;
    w->Buffer = nb;
  }
  // Freed only now that neither the layer nor its RastPort points to it any more.
  FreeBitMap(ob);
  w->Width = WORD(nw);
  w->Height = WORD(nh);
  w->GZZWidth = WORD(nw - w->BorderLeft - w->BorderRight);
  w->GZZHeight = WORD(nh - w->BorderTop - w->BorderBottom);
  drawframe(w);
  return true;
}

}  // namespace

// ---- platform entry points -----------------------------------------------------------------------------

void intuitionsetup(Library* base) {
  auto& s = st();
  guard g(s.lock);
  s.base = reinterpret_cast<IntuitionBase*>(base);
  syncbase();
}

// Opens the library once if it has no base yet. The lock is released during OpenLibrary, and the
// base is read again under the lock afterwards; the result is null if the open did not set one.
IntuitionBase* intuitionbase() {
  {
    guard g(st().lock);
    if (st().base) return st().base;
  }
  // A built-in library's base lives from its first open until shutdown.
  if (Library* l = OpenLibrary("intuition.library", 0)) CloseLibrary(l);
  guard g(st().lock);
  return st().base;
}

void setdefaultscreen(const screenoptions& o) {
  guard g(st().lock);
  st().defaults = o;
}

void setrequesterresponder(requesterresponder fn) {
  guard g(st().lock);
  st().responder = std::move(fn);
}

std::vector<requesterrecord> requesters() {
  guard g(st().lock);
  return st().requesters;
}

ULONG beeps(const Screen* s) { return s ? s->Beeps : 0; }
ULONG totalbeeps() {
  guard g(st().lock);
  return st().totalbeeps;
}

void setdoubleclickinterval(uint64_t micros) {
  guard g(st().lock);
  st().doubleclick = micros;
}

// Returns a copy, so the caller can walk it without the lock while new events are recorded.
std::vector<windowrecord> windowevents() {
  guard g(st().lock);
  return st().events;
}
void clearwindowevents() {
  guard g(st().lock);
  st().events.clear();
}

Window* eventgrabowner(const Screen* s) {
  guard g(st().lock);
  auto it = st().grabs.find(s);
  return it == st().grabs.end() ? nullptr : it->second;
}

std::vector<TagItem> windowtags(const Window* w) {
  guard g(st().lock);
  auto it = st().windows.find(const_cast<Window*>(w));
  return it == st().windows.end() ? std::vector<TagItem>{} : it->second.tags;
}

// The qualifier is read before intuition's lock: the input stream holds its own lock while it
// hands events to intuition, so taking them the other way round could deadlock two threads.
void requestclose(Window* w) {
  const UWORD q = currentqualifier();
  guard g(st().lock);
  // Only sends the message. The program decides whether to close the window, and a window without
  // IDCMP_CLOSEWINDOW notices nothing.
  if (windowopen(w)) send(w, IDCMP_CLOSEWINDOW, 0, q);
}

void intuitick() {
  // Read before the lock for the same reason as in requestclose.
  const UWORD q = currentqualifier();
  guard g(st().lock);
  if (st().active) send(st().active, IDCMP_INTUITICKS, 0, q);
}

std::vector<ULONG> screenpixels(Screen* s, LONG x, LONG y, LONG w, LONG h) {
  std::vector<ULONG> out;
  // The product is taken in 64 bits, since two large LONG sizes would overflow in 32. Above 2^28
  // pixels, which is 1 GB of ULONGs, the result is empty.
  if (!s || w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 28)) return out;
  out.assign(size_t(w) * size_t(h), 0);
  ReadPixelArray(out.data(), 0, 0, w * 4, &s->RastPort, x, y, w, h, RECTFMT_ARGB);
  return out;
}

size_t quarantinedobjects() {
  guard g(st().lock);
  return st().quarantine.size();
}

void setdisplaychanged(std::function<void(Screen*)> fn) {
  guard g(st().lock);
  st().changed = std::move(fn);
}

// The pairs are tag, value, tag, value and so on, and must end with TAG_DONE. They are copied into
// real TagItems, whose layout need not match a plain IPTR array. The list lives only for the
// duration of the call.
Screen* openscreentags(const NewScreen* ns, const IPTR* pairs) {
  std::vector<TagItem> t;
  for (const IPTR* p = pairs; p[0] != TAG_DONE; p += 2) t.push_back(TagItem{Tag(p[0]), p[1]});
  t.push_back(TagItem{TAG_DONE, 0});
  return OpenScreenTagList(ns, t.data());
}

Window* openwindowtags(const NewWindow* nw, const IPTR* pairs) {
  std::vector<TagItem> t;
  for (const IPTR* p = pairs; p[0] != TAG_DONE; p += 2) t.push_back(TagItem{Tag(p[0]), p[1]});
  t.push_back(TagItem{TAG_DONE, 0});
  return OpenWindowTagList(nw, t.data());
}

void setwindowpointer(Window* w, const IPTR* pairs) {
  std::vector<TagItem> t;
  for (const IPTR* p = pairs; p[0] != TAG_DONE; p += 2) t.push_back(TagItem{Tag(p[0]), p[1]});
  t.push_back(TagItem{TAG_DONE, 0});
  SetWindowPointerA(w, t.data());
}

// Closes everything in dependency order and returns the settings to their defaults, so that a
// later start finds a fresh state. The two classes are kept.
void resetintuition() {
  auto& s = st();
  guard g(s.lock);
  // Cleared first because CloseWindow and CloseScreen below call syncbase, which would otherwise
  // write into the freed base.
  s.base = nullptr;  // the library base is gone by now
  s.grabs.clear();
  s.dragging = {};
  while (s.first) {
    Screen* scr = s.first;
    while (scr->FirstWindow) CloseWindow(scr->FirstWindow);
    // Locks that were not given back would make CloseScreen refuse, and this loop would then never
    // end.
    scr->PubLocks = 0;
    CloseScreen(scr);
  }
  for (Object* o : s.quarantine) DisposeObject(o);
  s.quarantine.clear();
  // Here the orphans go without waiting for a reply, so no program may still be using a message at
  // this point.
  for (ExtIntuiMessage* m : s.orphans) freemessage(m);
  s.orphans.clear();
  s.windows.clear();
  s.screens.clear();
  s.active = nullptr;
  s.requesters.clear();
  s.responder = nullptr;
  s.events.clear();
  s.totalbeeps = 0;
  s.doubleclick = 500000;
  s.defaults = screenoptions{};
  s.changed = nullptr;
  s.px = s.py = 0;
}

namespace {
// Its constructor runs during static initialisation and connects receive to the input stream and
// resetintuition to the shutdown, so no other code has to call a setup for it.
struct registration {
  registration() {
    setinputreceiver(receive);
    atshutdown([] { resetintuition(); });
  }
} registered;
}  // namespace

}  // namespace platform

using platform::st;
using platform::guard;

// ---- screens -------------------------------------------------------------------------------------------

Screen* OpenScreen(const NewScreen* ns) { return OpenScreenTagList(ns, nullptr); }

// Opens a screen. A size comes from the tags first, then from ns, then from the default options.
// The object and its pixels are allocated before anything is linked or shown, so a failure has
// little to undo and returns null. The new screen becomes the front one unless SA_Behind is set.
Screen* OpenScreenTagList(const NewScreen* ns, const TagItem* tags) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::makeclasses() || platform::faultpoint("OpenScreen")) return nullptr;
  auto& d = s.defaults;
  LONG w = ns && ns->Width > 0 ? ns->Width : d.width, h = ns && ns->Height > 0 ? ns->Height : d.height;
  w = LONG(GetTagData(SA_Width, IPTR(w), tags));
  h = LONG(GetTagData(SA_Height, IPTR(h), tags));
  // The limit also keeps later values in range: 8192 pixels of 4 bytes make 32768 bytes per row,
  // which fits the UWORD of BytesPerRow.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return nullptr;
  Object* o = NewObjectA(s.screenclass, nullptr, nullptr);
  if (!o) return nullptr;
  Screen* scr = reinterpret_cast<Screen*>(o);
  // Not cleared here, because drawbackground writes every pixel before the bitmap is attached to
  // the display. CloseScreen frees it with the matching delete[].
  auto* px = new (std::nothrow) ULONG[size_t(w) * size_t(h)];
  if (!px) {
    DisposeObject(o);
    return nullptr;
  }
  platform::scrpriv& p = s.screens[scr];
  p = platform::scrpriv{};
  const char* title = reinterpret_cast<const char*>(GetTagData(SA_Title, IPTR(ns ? ns->DefaultTitle : nullptr), tags));
  // Without a default title of its own the screen uses its first title as the default.
  const char* dtitle = reinterpret_cast<const char*>(GetTagData(SA_DefaultTitle, IPTR(title), tags));
  const char* pub = reinterpret_cast<const char*>(GetTagData(SA_PubName, 0, tags));
  const char* skin = reinterpret_cast<const char*>(GetTagData(SA_SkinDrawer, 0, tags));
  if (title) p.title = title;
  if (dtitle) p.defaulttitle = dtitle;
  if (pub) p.pubname = pub;
  if (skin) p.skindrawer = skin;
  // The public pointers go to the copies in p, so the caller's strings may vanish after the call.
  // A missing text stays null and does not turn into an empty string.
  scr->Title = title ? reinterpret_cast<UBYTE*>(p.title.data()) : nullptr;
  scr->DefaultTitle = dtitle ? reinterpret_cast<UBYTE*>(p.defaulttitle.data()) : nullptr;
  scr->PubName = pub ? p.pubname.data() : nullptr;
  scr->SkinDrawer = skin ? p.skindrawer.data() : nullptr;
  scr->Width = WORD(w);
  scr->Height = WORD(h);
  scr->LeftEdge = WORD(GetTagData(SA_Left, 0, tags));
  scr->TopEdge = WORD(GetTagData(SA_Top, 0, tags));
  scr->Compositing = GetTagData(SA_Compositing, FALSE, tags) ? TRUE : FALSE;
  scr->ShadowSize = LONG(GetTagData(SA_ShadowSize, 0, tags));
  scr->BackColor = ULONG(GetTagData(SA_BackColor, 0xFF4A6A8A, tags));
  // The picture is copied into p.back at this point, so the caller may free the bitmap afterwards.
  // A picture with no size or with more than 2^26 pixels is ignored and the plain colour is used.
  if (auto* bb = reinterpret_cast<const BitMap*>(GetTagData(SA_BackBitMap, 0, tags))) {
    LONG bw = LONG(GetBitMapAttr(bb, BMA_WIDTH)), bh = LONG(GetBitMapAttr(bb, BMA_HEIGHT));
    if (bw > 0 && bh > 0 && int64_t(bw) * bh <= (int64_t(1) << 26)) {
      p.back.assign(size_t(bw) * size_t(bh), 0);
      RastPort trp;
      InitRastPort(&trp);
      trp.BitMap = const_cast<BitMap*>(bb);
      ReadPixelArray(p.back.data(), 0, 0, bw * 4, &trp, 0, 0, bw, bh, RECTFMT_ARGB);
      p.backw = bw;
      p.backh = bh;
    }
  }
  bool quiet = GetTagData(SA_Quiet, FALSE, tags);
  p.showtitle = !quiet && GetTagData(SA_ShowTitle, TRUE, tags);
  scr->Flags = UWORD((pub ? PUBLICSCREEN : CUSTOMSCREEN) | (p.showtitle ? SHOWTITLE : 0) | (quiet ? SCREENQUIET : 0));
  TextFont* font = platform::defaultfont();
  LONG fh = font ? font->tf_YSize : 13;
  // Five rows more than the font, so 18 for a font 13 high. The limit of 100 keeps the value
  // inside a signed BYTE.
  scr->BarHeight = BYTE(std::min<LONG>(fh + 5, 100));
  scr->BarVBorder = 1;
  scr->BarHBorder = 5;
  scr->WBorTop = 2;
  scr->WBorLeft = 4;
  scr->WBorRight = 4;
  scr->WBorBottom = 4;
  scr->ViewPort.modeid = ULONG(GetTagData(SA_DisplayID, platform::DEFAULT_MODEID, tags));
  scr->ViewPort.width = w;
  scr->ViewPort.height = h;
  BitMap& bm = scr->BitMap;
  bm.kflags = BMKF_CHUNKY;
  bm.Depth = 32;
  bm.width = w;
  bm.height = h;
  bm.BytesPerRow = UWORD(std::min<LONG>(w * 4, 0xFFFF));
  bm.Rows = UWORD(h);
  bm.pixels = px;
  bm.stride = w;
  InitRastPort(&scr->RastPort);
  scr->RastPort.BitMap = &scr->BitMap;
  scr->LayerInfo.composite = scr->Compositing;
  platform::drawbackground(scr);
  platform::attachdisplay(&scr->LayerInfo, &scr->BitMap);
  scr->Open = TRUE;
  // Behind means at the end of the list. If there is no other screen the new one becomes the first
  // in any case.
  if (GetTagData(SA_Behind, FALSE, tags) && s.first) {
    Screen* last = s.first;
    while (last->NextScreen) last = last->NextScreen;
    last->NextScreen = scr;
  } else {
    scr->NextScreen = s.first;
    s.first = scr;
  }
  platform::syncbase();
  platform::changed(scr);
  return scr;
}

// Refuses with FALSE while the screen has windows or public locks, or if it is not open, so
// closing it twice does no harm.
BOOL CloseScreen(Screen* scr) {
  auto& s = st();
  guard g(s.lock);
  if (!scr || !platform::screenopen(scr) || scr->FirstWindow || scr->PubLocks > 0) return FALSE;
  for (Screen** pp = &s.first; *pp; pp = &(*pp)->NextScreen)
    if (*pp == scr) {
      *pp = scr->NextScreen;
      break;
    }
  scr->NextScreen = nullptr;
  scr->Open = FALSE;
  s.grabs.erase(scr);
  // The display lets go of the bitmap before its pixels are deleted, or it could still read them.
  platform::attachdisplay(&scr->LayerInfo, nullptr);
  InitLayers(&scr->LayerInfo);
  delete[] scr->BitMap.pixels;
  scr->BitMap.pixels = nullptr;
  scr->BitMap.width = scr->BitMap.height = 0;
  // the texts stay readable until the object goes (closed screens are kept)
  platform::quarantine(reinterpret_cast<Object*>(scr));
  platform::syncbase();
  // The closed screen has nothing left to show, so the one that is now in front is reported.
  if (s.first) platform::changed(s.first);
  return TRUE;
}

void ScreenToFront(Screen* scr) {
  auto& s = st();
  guard g(s.lock);
  // Tested before the unlinking: a screen that is not in the list must not be linked in.
  if (!platform::screenopen(scr) || s.first == scr) return;
  for (Screen** pp = &s.first; *pp; pp = &(*pp)->NextScreen)
    if (*pp == scr) {
      *pp = scr->NextScreen;
      break;
    }
  scr->NextScreen = s.first;
  s.first = scr;
  platform::syncbase();
  platform::changed(scr);
}

void ScreenToBack(Screen* scr) {
  auto& s = st();
  guard g(s.lock);
  // Without a next screen it is already the last one, which also covers a single open screen.
  if (!platform::screenopen(scr) || !scr->NextScreen) return;
  for (Screen** pp = &s.first; *pp; pp = &(*pp)->NextScreen)
    if (*pp == scr) {
      *pp = scr->NextScreen;
      break;
    }
  Screen* last = s.first;
  while (last->NextScreen) last = last->NextScreen;
  last->NextScreen = scr;
  scr->NextScreen = nullptr;
  platform::syncbase();
  // The screen that is now in front is reported, not the one that moved away.
  platform::changed(s.first);
}

void ShowTitle(Screen* scr, BOOL show) {
  guard g(st().lock);
  if (!platform::screenopen(scr)) return;
  st().screens[scr].showtitle = show;
  std::lock_guard d(scr->LayerInfo.datalock);
  // The whole background is painted, because hiding the bar has to bring back what belongs under
  // it.
  platform::drawbackground(scr);
}

void SetScreenTitle(Screen* scr, CONST_STRPTR title) {
  guard g(st().lock);
  if (!platform::screenopen(scr)) return;
  auto& p = st().screens[scr];
  if (title) {
    p.title = title;
    // Set again after the assignment, since the string may have moved its characters. With a null
    // title the bar is still painted, just without text.
    scr->Title = reinterpret_cast<UBYTE*>(p.title.data());
  } else {
    scr->Title = nullptr;
  }
  std::lock_guard d(scr->LayerInfo.datalock);
  platform::drawbar(scr);
}

// Finds the default public screen by name and opens it on first demand, behind any screens already
// open. It does not count as a lock; LockPubScreen adds that.
Screen* GetDefaultPubScreen(STRPTR namebuf) {
  auto& s = st();
  guard g(s.lock);
  auto& d = s.defaults;
  Screen* scr = platform::findpub(d.pubname.c_str());
  if (!scr) {
    std::vector<TagItem> t = {{SA_Width, IPTR(d.width)},
                              {SA_Height, IPTR(d.height)},
                              {SA_Title, IPTR(d.title.c_str())},
                              {SA_PubName, IPTR(d.pubname.c_str())},
                              {SA_Compositing, d.compositing},
                              {SA_ShadowSize, IPTR(d.shadowsize)}};
    if (!d.skindrawer.empty()) t.push_back({SA_SkinDrawer, IPTR(d.skindrawer.c_str())});
    t.push_back({SA_Behind, IPTR(s.first ? 1 : 0)});
    t.push_back({TAG_DONE, 0});
    scr = OpenScreenTagList(nullptr, t.data());
  }
  if (scr && namebuf) {
    // namebuf needs room for MAXPUBSCREENNAME + 1 characters. strncpy writes no end mark when the
    // name fills the field, so it is set by hand.
    std::strncpy(namebuf, d.pubname.c_str(), MAXPUBSCREENNAME);
    namebuf[MAXPUBSCREENNAME] = 0;
  }
  return scr;
}

// Each successful call needs one UnlockPubScreen, as CloseScreen refuses while the count is above
// zero. A null name means the default screen, which may be opened by this call.
Screen* LockPubScreen(CONST_STRPTR name) {
  guard g(st().lock);
  Screen* scr = name ? platform::findpub(name) : GetDefaultPubScreen(nullptr);
  if (scr) scr->PubLocks++;
  return scr;
}

// A given screen takes precedence over the name. The count does not go below zero, so an unlock
// too many changes nothing.
void UnlockPubScreen(CONST_STRPTR name, Screen* scr) {
  guard g(st().lock);
  if (!scr && name) scr = platform::findpub(name);
  if (scr && platform::screenopen(scr) && scr->PubLocks > 0) scr->PubLocks--;
}

// ---- windows -------------------------------------------------------------------------------------------

Window* OpenWindow(const NewWindow* nw) { return OpenWindowTagList(nw, nullptr); }

// Opens a window in three stages: choose the screen and work out flags, borders and size; allocate
// the object, buffer and layer; then link, record and activate. Tags win over the values in nw. A
// failure in the first two stages frees what was made and returns null.
Window* OpenWindowTagList(const NewWindow* nw, const TagItem* tags) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::makeclasses() || platform::faultpoint("OpenWindow")) return nullptr;
  // The first source that gives a screen decides: custom screen, public screen, public name, then
  // the default screen. An unknown name fails unless WA_PubScreenFallBack is set, and a screen
  // that is no longer open fails without trying the next source.
  Screen* scr = reinterpret_cast<Screen*>(GetTagData(WA_CustomScreen, IPTR(nw ? nw->Screen : nullptr), tags));
  if (!scr) scr = reinterpret_cast<Screen*>(GetTagData(WA_PubScreen, 0, tags));
  if (!scr) {
    const char* name = reinterpret_cast<const char*>(GetTagData(WA_PubScreenName, 0, tags));
    if (name) {
      scr = platform::findpub(name);
      if (!scr && !GetTagData(WA_PubScreenFallBack, FALSE, tags)) return nullptr;
    }
    if (!scr) scr = GetDefaultPubScreen(nullptr);
  }
  if (!scr || !platform::screenopen(scr)) return nullptr;

  ULONG flags = ULONG(GetTagData(WA_Flags, nw ? nw->Flags : 0, tags));
  // A tag changes its bit only if it is present, so an absent one leaves the bit from WA_Flags or
  // nw alone, while a tag with the value 0 clears it.
  auto flag = [&](Tag tag, ULONG bit) {
    if (const TagItem* t = FindTagItem(tag, tags)) flags = t->ti_Data ? (flags | bit) : (flags & ~bit);
  };
  flag(WA_SizeGadget, WFLG_SIZEGADGET);
  flag(WA_DragBar, WFLG_DRAGBAR);
  flag(WA_DepthGadget, WFLG_DEPTHGADGET);
  flag(WA_CloseGadget, WFLG_CLOSEGADGET);
  flag(WA_Backdrop, WFLG_BACKDROP);
  flag(WA_ReportMouse, WFLG_REPORTMOUSE);
  flag(WA_NoCareRefresh, WFLG_NOCAREREFRESH);
  flag(WA_RMBTrap, WFLG_RMBTRAP);
  flag(WA_Borderless, WFLG_BORDERLESS);
  flag(WA_Activate, WFLG_ACTIVATE);
  flag(WA_SimpleRefresh, WFLG_SIMPLE_REFRESH);
  flag(WA_GimmeZeroZero, WFLG_GIMMEZEROZERO);
  BOOL tool = GetTagData(WA_ToolWindow, FALSE, tags) ? TRUE : FALSE;
  // Comes after the tags, so a tool window is borderless even if WA_Borderless said otherwise.
  if (tool) flags |= WFLG_BORDERLESS;
  // The active state belongs to ActivateWindow. A bit passed in by the caller would draw the
  // window as active while s.active names another.
  flags &= ~WFLG_WINDOWACTIVE;
  const char* title = reinterpret_cast<const char*>(GetTagData(WA_Title, IPTR(nw ? nw->Title : nullptr), tags));

  BYTE bl = 0, bt = 0, br = 0, bb = 0;
  if (!(flags & WFLG_BORDERLESS)) {
    bl = scr->WBorLeft;
    br = scr->WBorRight;
    bb = scr->WBorBottom;
    // A title or any gadget in the bar needs the full bar height; otherwise the top is a thin
    // border like the other sides.
    bool bar = title || (flags & (WFLG_DRAGBAR | WFLG_DEPTHGADGET | WFLG_CLOSEGADGET));
    bt = bar ? scr->BarHeight : scr->WBorTop;
  }
  LONG left = LONG(SIPTR(GetTagData(WA_Left, IPTR(SIPTR(nw ? nw->LeftEdge : 0)), tags)));
  LONG top = LONG(SIPTR(GetTagData(WA_Top, IPTR(SIPTR(nw ? nw->TopEdge : 0)), tags)));
  // Without nw and tags the window reaches to the screen's right edge: on a screen 800 wide, a
  // left of 100 gives 700. It is at least 1.
  LONG width = LONG(GetTagData(WA_Width, IPTR(nw ? nw->Width : std::max<LONG>(scr->Width - left, 1)), tags));
  LONG height = LONG(GetTagData(WA_Height, IPTR(nw ? nw->Height : std::max<LONG>(scr->Height - top, 1)), tags));
  // The inner sizes win over WA_Width and WA_Height and need the borders worked out above. An
  // inner size of 300 x 200 with borders 4, 18, 4 and 4 gives 308 x 222.
  if (const TagItem* t = FindTagItem(WA_InnerWidth, tags)) width = LONG(t->ti_Data) + bl + br;
  if (const TagItem* t = FindTagItem(WA_InnerHeight, tags)) height = LONG(t->ti_Data) + bt + bb;
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return nullptr;

  Object* o = NewObjectA(s.windowclass, nullptr, nullptr);
  if (!o) return nullptr;
  Window* w = reinterpret_cast<Window*>(o);
  BitMap* buf = AllocBitMap(width, height, 32, BMF_CLEAR, nullptr);
  if (!buf) {
    DisposeObject(o);
    return nullptr;
  }
  platform::winpriv& p = s.windows[w];
  p = platform::winpriv{};
  for (const TagItem* t = tags; t && t->ti_Tag != TAG_DONE; t++) p.tags.push_back(*t);
  if (title) p.title = title;
  const char* stitle = reinterpret_cast<const char*>(GetTagData(WA_ScreenTitle, 0, tags));
  if (stitle) p.screentitle = stitle;
  w->Title = title ? reinterpret_cast<UBYTE*>(p.title.data()) : nullptr;
  w->ScreenTitle = stitle ? reinterpret_cast<UBYTE*>(p.screentitle.data()) : nullptr;
  w->LeftEdge = WORD(left);
  w->TopEdge = WORD(top);
  w->Width = WORD(width);
  w->Height = WORD(height);
  w->Flags = flags;
  w->BorderLeft = bl;
  w->BorderTop = bt;
  w->BorderRight = br;
  w->BorderBottom = bb;
  w->GZZWidth = WORD(width - bl - br);
  w->GZZHeight = WORD(height - bt - bb);
  w->MinWidth = WORD(GetTagData(WA_MinWidth, IPTR(nw ? nw->MinWidth : 1), tags));
  w->MinHeight = WORD(GetTagData(WA_MinHeight, IPTR(nw ? nw->MinHeight : 1), tags));
  // A maximum of 0 in nw means no limit was given and becomes 0x7FFF, the largest value a WORD
  // size can take.
  w->MaxWidth = UWORD(GetTagData(WA_MaxWidth, IPTR(nw && nw->MaxWidth ? nw->MaxWidth : 0x7FFF), tags));
  w->MaxHeight = UWORD(GetTagData(WA_MaxHeight, IPTR(nw && nw->MaxHeight ? nw->MaxHeight : 0x7FFF), tags));
  w->WScreen = scr;
  w->ToolWindow = tool;
  w->StayTop = GetTagData(WA_StayTop, FALSE, tags) ? TRUE : FALSE;
  w->ShapeByAlpha = GetTagData(WA_ShapeByAlpha, FALSE, tags) ? TRUE : FALSE;
  w->Opacity = ULONG(GetTagData(WA_Opacity, 0xFFFFFFFF, tags));
  w->PointerType = ULONG(GetTagData(WA_PointerType, POINTERTYPE_NORMAL, tags));
  w->Pointer = reinterpret_cast<const PointerImage*>(GetTagData(WA_Pointer, 0, tags));
  // A window without a frame gets no shadow from the screen, but the shadow tags can still give it
  // one.
  LONG shadow = (flags & WFLG_BORDERLESS) ? 0 : scr->ShadowSize;
  w->Shadow[0] = LONG(GetTagData(WA_ShadowTop, IPTR(shadow), tags));
  w->Shadow[1] = LONG(GetTagData(WA_ShadowLeft, IPTR(shadow), tags));
  w->Shadow[2] = LONG(GetTagData(WA_ShadowRight, IPTR(shadow), tags));
  w->Shadow[3] = LONG(GetTagData(WA_ShadowBottom, IPTR(shadow), tags));
  ULONG alpha = ULONG(GetTagData(WA_BufferAlpha, tool ? 0 : 255, tags)) & 0xFF;
  ULONG fill = ULONG(GetTagData(WA_BackFillColor, tool ? 0x00000000 : 0xFFD8D8D8, tags));
  // The alpha byte of the fill colour is replaced by WA_BufferAlpha: 0xFFD8D8D8 with an alpha of
  // 0x80 becomes 0x80D8D8D8. A tool window starts fully transparent by default.
  w->BackFillColor = (fill & 0x00FFFFFF) | (alpha << 24);
  w->Buffer = buf;
  platform::fillnew(w, buf, 0, 0);

  ULONG lflags = LAYERSMART | (w->StayTop ? LAYERTOPMOST : 0) | ((flags & WFLG_BACKDROP) ? LAYERBACKDROP : 0);
  // The right and bottom edges are inclusive, hence the - 1: left 10 and width 100 end at column
  // 109.
  Layer* l = CreateUpfrontLayer(&scr->LayerInfo, &scr->BitMap, left, top, left + width - 1, top + height - 1, lflags, buf);
  if (!l) {
    FreeBitMap(buf);
    // The entry goes together with the object, because this address is not quarantined and may be
    // handed out again.
    s.windows.erase(w);
    DisposeObject(o);
    return nullptr;
  }
  {
    std::lock_guard d(scr->LayerInfo.datalock);
    // windowat reads this back to get from the layer under the pointer to its window.
    l->Window = w;
    l->opacity = w->Opacity;
    l->hittransparent = tool;
    for (int i = 0; i < 4; i++) l->shadow[i] = w->Shadow[i];
  }
  w->WLayer = l;
  w->RPort = l->rp;
  w->Open = TRUE;
  platform::drawframe(w);

  ULONG idcmp = ULONG(GetTagData(WA_IDCMP, nw ? nw->IDCMPFlags : 0, tags));
  if (idcmp) {
    w->UserPort = CreateMsgPort();
    p.ownport = w->UserPort != nullptr;
  }
  // If no port could be created the window still opens, but with no flags, so nothing claims that
  // messages will come.
  w->IDCMPFlags = w->UserPort ? idcmp : 0;
  // Newest first. This list is not the depth order, which the layers keep; WindowToFront and
  // WindowToBack leave it as it is.
  w->NextWindow = scr->FirstWindow;
  scr->FirstWindow = w;
  platform::record(platform::windowevent::open, w, left, top, width, height);
  // Done last, since the activation message needs the port and the flags, and the log should show
  // the open before the activation.
  if (flags & WFLG_ACTIVATE) ActivateWindow(w);
  platform::changed(scr);
  return w;
}

// Takes the window out of every place that could still lead to it, frees its resources and puts
// the object into quarantine. A second call finds Open false and does nothing. No other window is
// activated in its place.
void CloseWindow(Window* w) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::windowopen(w)) return;
  auto& p = s.windows[w];
  if (s.active == w) {
    s.active = nullptr;
    w->Flags &= ~WFLG_WINDOWACTIVE;
  }
  if (s.dragging.window == w) s.dragging = {};
  auto gi = s.grabs.find(w->WScreen);
  if (gi != s.grabs.end() && gi->second == w) s.grabs.erase(gi);
  Screen* scr = w->WScreen;
  for (Window** pp = &scr->FirstWindow; *pp; pp = &(*pp)->NextWindow)
    if (*pp == w) {
      *pp = w->NextWindow;
      break;
    }
  w->NextWindow = nullptr;
  // Has to happen before the port is deleted, because the messages still linked into it are taken
  // off there.
  platform::stripmessages(w, p);
  if (p.ownport && w->UserPort) DeleteMsgPort(w->UserPort);
  w->UserPort = nullptr;
  w->IDCMPFlags = 0;
  // The layer shows the buffer, so it goes first. RPort was the layer's own and becomes null along
  // with it.
  DeleteLayer(0, w->WLayer);
  FreeBitMap(w->Buffer);
  w->Buffer = nullptr;
  w->WLayer = nullptr;
  w->RPort = nullptr;
  w->Open = FALSE;
  platform::record(platform::windowevent::close, w);
  platform::quarantine(reinterpret_cast<Object*>(w));
  platform::syncbase();
  platform::changed(scr);
}

void MoveWindow(Window* w, LONG dx, LONG dy) {
  guard g(st().lock);
  if (!platform::windowopen(w) || (!dx && !dy)) return;
  // The position is not limited to the screen, so a window may be moved partly or fully outside
  // it.
  MoveLayer(0, w->WLayer, dx, dy);
  w->LeftEdge = WORD(w->LeftEdge + dx);
  w->TopEdge = WORD(w->TopEdge + dy);
  platform::record(platform::windowevent::move, w, w->LeftEdge, w->TopEdge, w->Width, w->Height);
  platform::send(w, IDCMP_CHANGEWINDOW, 0, 0);
  platform::changed(w->WScreen);
}

void SizeWindow(Window* w, LONG dw, LONG dh) {
  guard g(st().lock);
  if (!platform::windowopen(w)) return;
  // A resize to the current size also counts as a success, so IDCMP_NEWSIZE is sent even then.
  if (!platform::resize(w, w->Width + dw, w->Height + dh)) return;
  platform::record(platform::windowevent::size, w, w->LeftEdge, w->TopEdge, w->Width, w->Height);
  platform::send(w, IDCMP_NEWSIZE, 0, 0);
  platform::send(w, IDCMP_CHANGEWINDOW, 0, 0);
  platform::changed(w->WScreen);
}

// Moves first, then resizes. If the new buffer cannot be allocated the move stays and only the
// size messages are left out. IDCMP_CHANGEWINDOW goes out in every case, so a program waiting for
// an answer gets one even if nothing changed.
void ChangeWindowBox(Window* w, LONG left, LONG top, LONG width, LONG height) {
  guard g(st().lock);
  if (!platform::windowopen(w)) return;
  bool sized = width != w->Width || height != w->Height;
  if (left != w->LeftEdge || top != w->TopEdge) {
    MoveLayer(0, w->WLayer, left - w->LeftEdge, top - w->TopEdge);
    w->LeftEdge = WORD(left);
    w->TopEdge = WORD(top);
    platform::record(platform::windowevent::move, w, w->LeftEdge, w->TopEdge, w->Width, w->Height);
  }
  if (sized && platform::resize(w, width, height)) {
    platform::record(platform::windowevent::size, w, w->LeftEdge, w->TopEdge, w->Width, w->Height);
    platform::send(w, IDCMP_NEWSIZE, 0, 0);
  }
  platform::send(w, IDCMP_CHANGEWINDOW, 0, 0);
  platform::changed(w->WScreen);
}

void WindowToFront(Window* w) {
  guard g(st().lock);
  if (!platform::windowopen(w)) return;
  UpfrontLayer(0, w->WLayer);
  platform::record(platform::windowevent::tofront, w);
  platform::changed(w->WScreen);
}

void WindowToBack(Window* w) {
  guard g(st().lock);
  if (!platform::windowopen(w)) return;
  BehindLayer(0, w->WLayer);
  platform::record(platform::windowevent::toback, w);
  platform::changed(w->WScreen);
}

// Makes w the active window, or leaves none active if w is null. The old window is redrawn and
// told before the new one, so a program with both windows sees the loss before the gain.
// Activating the active window again sends nothing.
void ActivateWindow(Window* w) {
  auto& s = st();
  guard g(s.lock);
  if (w && !platform::windowopen(w)) return;
  if (s.active == w) return;
  Window* old = s.active;
  s.active = w;
  if (old && platform::windowopen(old)) {
    old->Flags &= ~WFLG_WINDOWACTIVE;
    platform::drawframe(old);
    platform::send(old, IDCMP_INACTIVEWINDOW, 0, 0);
  }
  if (w) {
    w->Flags |= WFLG_WINDOWACTIVE;
    platform::drawframe(w);
    platform::send(w, IDCMP_ACTIVEWINDOW, 0, 0);
    platform::record(platform::windowevent::activate, w);
  }
  platform::syncbase();
  if (w) platform::changed(w->WScreen);
}

// Creates the port when the first flags are set and deletes it when they drop to 0, together with
// the messages not yet fetched. A port not created here is left in place and only the flags
// change. FALSE means the window is closed or the port could not be made; the flags are then
// unchanged.
BOOL ModifyIDCMP(Window* w, ULONG flags) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::windowopen(w)) return FALSE;
  auto& p = s.windows[w];
  if (flags && !w->UserPort) {
    w->UserPort = CreateMsgPort();
    if (!w->UserPort) return FALSE;
    p.ownport = true;
  }
  if (!flags && w->UserPort && p.ownport) {
    platform::stripmessages(w, p);
    DeleteMsgPort(w->UserPort);
    w->UserPort = nullptr;
    p.ownport = false;
  }
  w->IDCMPFlags = flags;
  return TRUE;
}

void SetWindowTitles(Window* w, CONST_STRPTR title, CONST_STRPTR screentitle) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::windowopen(w)) return;
  auto& p = s.windows[w];
  // A pointer of -1 means leave this title as it is, while null removes it. The bar keeps its
  // height without a title, because the borders are fixed when the window opens.
  CONST_STRPTR keep = reinterpret_cast<CONST_STRPTR>(-1);
  if (title != keep) {
    if (title) p.title = title;
    w->Title = title ? reinterpret_cast<UBYTE*>(p.title.data()) : nullptr;
    platform::drawframe(w);
  }
  if (screentitle != keep) {
    if (screentitle) p.screentitle = screentitle;
    w->ScreenTitle = screentitle ? reinterpret_cast<UBYTE*>(p.screentitle.data()) : nullptr;
  }
  platform::changed(w->WScreen);
}

void RefreshWindowFrame(Window* w) {
  guard g(st().lock);
  if (platform::windowopen(w)) platform::drawframe(w);
}

void SetWindowPointerA(Window* w, const TagItem* tags) {
  guard g(st().lock);
  if (!platform::windowopen(w)) return;
  // Both values are taken from the tags alone, so leaving out WA_Pointer drops an earlier image
  // and leaving out WA_PointerType returns to the normal pointer.
  w->PointerType = ULONG(GetTagData(WA_PointerType, POINTERTYPE_NORMAL, tags));
  w->Pointer = reinterpret_cast<const PointerImage*>(GetTagData(WA_Pointer, 0, tags));
  platform::record(platform::windowevent::pointer, w, LONG(w->PointerType));
}

void WindowAction(Window* w, ULONG action, const TagItem*) {
  switch (action) {
    case WAC_ACTIVATE: ActivateWindow(w); break;
    case WAC_TOFRONT: WindowToFront(w); break;
    case WAC_TOBACK: WindowToBack(w); break;
    default: break;
  }
}

// Holds the state lock until UnlockIBase, which has to come from the same thread, once for each
// call. The returned number carries no state, and UnlockIBase ignores it.
ULONG LockIBase(ULONG) {
  st().lock.lock();
  return 1;
}

void UnlockIBase(ULONG) { st().lock.unlock(); }

// ---- requesters, beeps, time ---------------------------------------------------------------------------

LONG EasyRequestArgs(Window* w, const EasyStruct* es, ULONG*, const APTR args) {
  // Does not open a window or wait. The request is formatted, logged and stored, and the answer
  // comes from the responder if one is set.
  if (!es) return 0;
  platform::requesterrecord r;
  r.window = w;
  r.title = es->es_Title ? es->es_Title : "";
  r.text = platform::formattext(es->es_TextFormat ? es->es_TextFormat : "", static_cast<const IPTR*>(args));
  std::string gadgets = es->es_GadgetFormat ? es->es_GadgetFormat : "";
  r.gadgets = gadgets;
  IPTR a[] = {IPTR(r.title.c_str()), IPTR(r.text.c_str()), IPTR(r.gadgets.c_str())};
  KPrintFArgs("REQUESTER %s: %s [%s]\n", a);
  platform::requesterresponder fn;
  {
    guard g(st().lock);
    st().requesters.push_back(r);
    // Copied so that it can run after the lock is released; a responder may take its time or need
    // other threads to use intuition meanwhile.
    fn = st().responder;
  }
  if (fn) return fn(r);
  // Gadgets are numbered from 1 at the left, and the rightmost is 0. So "Yes|No" answers 1, the
  // first choice, and a lone "OK" answers 0, since it is also the rightmost.
  return gadgets.find('|') != std::string::npos ? 1 : 0;
}

void DisplayBeep(Screen* scr) {
  auto& s = st();
  guard g(s.lock);
  // Counts calls, not screens: a null scr raises the total by one and the count of every open
  // screen by one. A closed screen still adds to the total.
  s.totalbeeps++;
  if (scr) {
    if (platform::screenopen(scr)) scr->Beeps++;
    return;
  }
  for (Screen* sc = s.first; sc; sc = sc->NextScreen) sc->Beeps++;
}

void CurrentTime(ULONG* seconds, ULONG* micros) {
  int64_t t = platform::walltime();
  // The results are unsigned, so a negative time becomes 0. A time of 1500000 gives 1 second and
  // 500000 microseconds.
  if (t < 0) t = 0;
  if (seconds) *seconds = ULONG(t / 1000000);
  if (micros) *micros = ULONG(t % 1000000);
}

BOOL DoubleClick(ULONG s1, ULONG m1, ULONG s2, ULONG m2) {
  // Signed 64 bits let the microseconds go down across a full second: from 10 s 900000 to 11 s
  // 200000 is 1000000 - 700000 = 300000, a double click at the default 500000. An interval equal
  // to the limit still counts, and a second click dated before the first does not.
  int64_t d = (int64_t(s2) - int64_t(s1)) * 1000000 + (int64_t(m2) - int64_t(m1));
  guard g(st().lock);
  return d >= 0 && uint64_t(d) <= st().doubleclick ? TRUE : FALSE;
}
