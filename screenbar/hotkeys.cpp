/*
 * Ties key presses to grabs through commodities filters. Each filter sends its ID to the bar's
 * port, and draining that port turns the ID back into an action code for startgrab. The port and
 * broker must be opened before a description can be installed. Each type's record holds its
 * description text and its filter, and these are changed together when a hotkey is set, refused or
 * removed.
 */
#include "screenbar/hotkeys.h"

#include <cstring>

#include "frame/catalog.h"
#include "frame/globalblock.h"
#include "frame/context.h"
#include "frame/library.h"
#include "frame/ports.h"
#include "frame/runtime.h"
#include "frame/startup.h"
#include "platform/commodities/commodities.h"
#include "platform/intuition/intuition.h"
#include "screenbar/grabstart.h"
#include "screenbar/sbarinstance.h"

namespace {

constexpr LONG CATSTR_HOTKEYFAILED = 156;

bool havecommodities() { return currentglobal() && currentglobal()->CxBase; }

void refusehotkey(const char* text) {
  textbuf<200> message;
  textformat(&message, getcatstr("Could not install hotkey \"%s\"", CATSTR_HOTKEYFAILED), text);
  errorrequester(message.text);
}

// The pointer is cleared with the filter, so the next sethotkey installs a new one instead of
// calling SetFilter on a deleted object.
void dropfilter(grabtyperecord& r) {
  if (r.hotkey) DeleteCxObjAll(r.hotkey);  // with its sender and translator
  r.hotkey = nullptr;
}

}  // namespace

// The port comes first because the broker needs it. Without a broker the port is deleted again,
// and drainhotkeys then returns at once.
void openhotkeys(sbarinstance* data) {
  data->cxport = createport(data->job.barsignal, nullptr);
  if (!data->cxport) return;
  if (havecommodities()) {
    NewBroker nb{};
    nb.nb_Version = NB_VERSION;
    nb.nb_Name = KESTREL_NAME " Hotkeys";
    nb.nb_Title = KESTREL_VSTRING " " KESTREL_CREDIT;
    nb.nb_Descr = "Kestrel grabs Everything!";
    nb.nb_Unique = NBU_UNIQUE;
    nb.nb_Flags = 0;
    nb.nb_Pri = 0;
    nb.nb_Port = data->cxport;
    LONG error = 0;
    data->broker = CxBroker(&nb, &error);
  }
  if (!data->broker) {
    deleteport(data->cxport);
    data->cxport = nullptr;
    return;
  }
  ActivateCxObj(data->broker, FALSE);
}

void activatehotkeys(sbarinstance* data) {
  if (data->broker) ActivateCxObj(data->broker, TRUE);
}

void closehotkeys(sbarinstance* data) {
  for (grabtyperecord& r : data->types) r.hotkey = nullptr;  // the broker's deletion takes them
  // Goes before the port is drained: with the broker and its senders gone, no new message can
  // arrive behind the loop.
  if (data->broker) DeleteCxObjAll(data->broker);
  data->broker = nullptr;
  if (data->cxport) {
    while (Message* m = GetMsg(data->cxport)) ReplyMsg(m);
    deleteport(data->cxport);
    data->cxport = nullptr;
  }
}

CxObj* installhotkey(sbarinstance* data, const char* text, LONG id) {
  if (!data->broker || !text || !text[0]) return nullptr;
  CxObj* filter = CxFilter(text);
  if (!filter) return nullptr;
  // The sender stands ahead of the translator. In the other order the event would be swallowed
  // before a message was sent.
  AttachCxObj(filter, CxSender(data->cxport, id));
  AttachCxObj(filter, CxTranslate(nullptr));  // the key press is the grab's: swallowed
  AttachCxObj(data->broker, filter);
  // One check covers the whole chain, since AttachCxObj records a NULL sender or translator as an
  // error on the filter.
  if (CxObjError(filter)) {
    DeleteCxObjAll(filter);
    refusehotkey(text);
    return nullptr;
  }
  return filter;
}

LONG sethotkey(sbarinstance* data, LONG type, const char* text) {
  if (!data || type < 0 || type >= GRABTYPECOUNT) return 0;
  grabtyperecord& r = data->types[type];
  if (!text) text = "";
  if (std::strlen(text) > HOTKEYTEXTSIZE - 1) {
    // Cut to 31 characters the description could name another key than the one typed.
    dropfilter(r);
    r.hotkeytext[0] = 0;
    if (data->broker) refusehotkey(text);
    return 0;
  }
  // Fits because longer texts were turned away above. The text is stored before the filter is
  // tried, and cleared again if that is refused.
  std::strcpy(r.hotkeytext, text);
  if (!text[0]) {
    dropfilter(r);  // an empty description would keep a filter that swallows nothing useful
    return 0;
  }
  if (r.hotkey) {
    // Changes the description in place, so the filter keeps its sender and ID.
    SetFilter(r.hotkey, text);
    if (!(CxObjError(r.hotkey) & COERR_BADFILTER)) return 0;
    dropfilter(r);
    r.hotkeytext[0] = 0;
    refusehotkey(text);
    return 0;
  }
  // Type 2 gets ID 302, which drainhotkeys turns into 302 - 300 + 1 = action code 3, the rectangle
  // grab.
  r.hotkey = installhotkey(data, text, HOTKEY_FIRSTID + type);
  if (!r.hotkey && data->broker) r.hotkeytext[0] = 0;
  return 0;
}

// Loops until the port is empty, because one signal can stand for several messages.
void drainhotkeys(Object* obj, sbarinstance* data) {
  if (!data->cxport) return;
  while (auto* m = reinterpret_cast<CxMsg*>(GetMsg(data->cxport))) {
    // Type and ID are read before the reply, after which the message is no longer ours to read.
    const ULONG type = CxMsgType(m);
    const LONG id = CxMsgID(m);
    ReplyMsg(reinterpret_cast<Message*>(m));
    if (type != CXM_IEVENT || id < HOTKEY_FIRSTID || id >= HOTKEY_FIRSTID + GRABTYPECOUNT) continue;
    const ULONG lock = LockIBase(0);
    IntuitionBase* ib = platform::intuitionbase();
    Screen* front = ib ? ib->FirstScreen : nullptr;
    UnlockIBase(lock);
    startgrab(obj, data, id - HOTKEY_FIRSTID + 1, front, 0);
  }
}
