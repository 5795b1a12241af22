// intuition: IDCMP messages, their sending, collecting and freeing, and ModifyIDCMP.
#include <algorithm>
#include <new>

#include "platform/exec/kernel.h"
#include "platform/intuition/intuitionstate.h"

namespace platform::ipriv {

// Sends IDCMP messages to windows and owns them until the program has replied. Each message sits
// in its window's messages list while it is on the port or in the program's hands, and a reply
// only marks it, so the memory is reclaimed by a later send through collect. When a window gives
// up its port, stripmessages moves messages still in use to the shared orphans list, which collect
// also sweeps.
void freemessage(ExtIntuiMessage* m) {
  if (!m) return;
  if (m->eim_TabletData) {
    delete[] m->eim_TabletData->td_TagList;
    delete m->eim_TabletData;
  }
  delete m;
}

// Frees the replied messages of a window (and replied orphans).
void collect(winpriv& p) {
  std::lock_guard<std::mutex> g(messagelock());
  // The predicate frees as it tests; remove_if applies it exactly once to each element, so nothing
  // is freed twice.
  auto freed = [](ExtIntuiMessage* m) {
    if (m->eim_IntuiMessage.ExecMessage.mn_Node.ln_Type != NT_FREEMSG) return false;
    freemessage(m);
    return true;
  };
  p.messages.erase(std::remove_if(p.messages.begin(), p.messages.end(), freed), p.messages.end());
  auto& o = st().orphans;
  o.erase(std::remove_if(o.begin(), o.end(), freed), o.end());
}

void send(Window* w, ULONG cls, UWORD code, UWORD qual, const InputEvent* ev, APTR iaddress) {
  if (!w || !w->Open || !(w->IDCMPFlags & cls) || !w->UserPort) return;
  auto& s = st();
  auto it = s.windows.find(w);
  if (it == s.windows.end()) return;
  collect(it->second);
  auto* m = new (std::nothrow) ExtIntuiMessage{};
  if (!m) return;
  IntuiMessage& im = m->eim_IntuiMessage;
  im.ExecMessage.mn_Node.ln_Type = NT_MESSAGE;
  // Without a reply port, ReplyMsg just sets the type to NT_FREEMSG, the mark collect and
  // stripmessages look for.
  im.ExecMessage.mn_ReplyPort = nullptr;
  im.ExecMessage.mn_Length = UWORD(sizeof(ExtIntuiMessage));
  im.Class = cls;
  im.Code = code;
  im.Qualifier = qual;
  im.IAddress = iaddress ? iaddress : (cls == IDCMP_CLOSEWINDOW || cls == IDCMP_ACTIVEWINDOW ||
                                       cls == IDCMP_INACTIVEWINDOW ? APTR(w) : nullptr);
  // Relative to the window's corner: pointer 120 with LeftEdge 100 gives 20, and a pointer left of
  // the window gives a negative value.
  im.MouseX = WORD(s.px - w->LeftEdge);
  im.MouseY = WORD(s.py - w->TopEdge);
  if (ev) {
    im.Seconds = ev->ie_TimeStamp.tv_secs;
    im.Micros = ev->ie_TimeStamp.tv_micro;
  } else {
    CurrentTime(&im.Seconds, &im.Micros);
  }
  im.IDCMPWindow = w;
  if (ev && ev->ie_HasTablet) {
    auto* td = new (std::nothrow) TabletData{};
    auto* tags = new (std::nothrow) TagItem[2];
    // Tablet data is optional: if either allocation fails, both are released and the message goes
    // out without it.
    if (td && tags) {
      tags[0] = {TABLETA_Pressure, IPTR(ULONG(ev->ie_Pressure))};
      tags[1] = {TAG_DONE, 0};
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
  // Listed before PutMsg, so the message already has an owner when the program can first take it.
  it->second.messages.push_back(m);
  PutMsg(w->UserPort, &im.ExecMessage);
}

// Takes a window's messages off its port and frees them; those the program holds become orphans.
void stripmessages(Window* w, winpriv& p) {
  std::lock_guard<std::mutex> g(messagelock());
  for (ExtIntuiMessage* m : p.messages) {
    Message* msg = &m->eim_IntuiMessage.ExecMessage;
    // A message still on the port was never seen by the program and can go at once, as can a
    // replied one.
    bool onport = takefromport_locked(w->UserPort, msg);
    if (onport || msg->mn_Node.ln_Type == NT_FREEMSG) freemessage(m);
    else st().orphans.push_back(m);
  }
  p.messages.clear();
}

}  // namespace platform::ipriv

namespace platform {

using namespace ipriv;

// The qualifier is read before intuition's lock: the input stream holds its own lock while it
// hands events to intuition, so taking them the other way round could deadlock two threads.
void requestclose(Window* w) {
  const UWORD q = currentqualifier();
  guard g(st().lock);
  if (windowopen(w)) send(w, IDCMP_CLOSEWINDOW, 0, q);
}

void intuitick() {
  const UWORD q = currentqualifier();
  guard g(st().lock);
  if (st().active) send(st().active, IDCMP_INTUITICKS, 0, q);
}

}  // namespace platform

using platform::st;
using platform::guard;

BOOL ModifyIDCMP(Window* w, ULONG flags) {
  auto& s = st();
  guard g(s.lock);
  if (!platform::ipriv::windowopen(w)) return FALSE;
  auto& p = s.windows[w];
  // Only a port made here sets ownport; one supplied by the program survives flags of 0. If
  // creation fails, the old flags stay in force.
  if (flags && !w->UserPort) {
    w->UserPort = CreateMsgPort();
    if (!w->UserPort) return FALSE;
    p.ownport = true;
  }
  if (!flags && w->UserPort && p.ownport) {
    // Must come before DeleteMsgPort, since stripmessages still searches w->UserPort.
    platform::ipriv::stripmessages(w, p);
    DeleteMsgPort(w->UserPort);
    w->UserPort = nullptr;
    p.ownport = false;
  }
  w->IDCMPFlags = flags;
  return TRUE;
}
