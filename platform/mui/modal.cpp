// The modal runner (see modal.h).
#include "platform/mui/modal.h"

#include "platform/exec/exec.h"
#include "platform/mui/application.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"

namespace platform::mui {
namespace {

// The key function in the window's event chain: an event handler object whose instance points at it.
struct keydata {
  // Borrowed from the caller's modalrun, which outlives the key object because runmodal disposes
  // that object before it returns.
  const std::function<bool(const IntuiMessage&)>* keys;
};

IPTR keydispatch(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID != MUIM_HandleEvent) return DoSuperMethodA(cl, obj, msg);
  const IntuiMessage* im = reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg;
  const keydata* d = static_cast<keydata*>(INST_DATA(cl, obj));
  // Returning 0 leaves the event to the window's other handlers.
  return im && d->keys && *d->keys && (*d->keys)(*im) ? MUI_EventHandlerRC_Eat : 0;
}

}  // namespace

int runmodal(const modalrun& run) {
  set(run.win, MUIA_Window_Open, TRUE);
  if (!get(run.win, MUIA_Window_Open)) return -1;
  if (run.opened) run.opened();
  MUI_CustomClass* mcc = run.keys ? MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, sizeof(keydata), keydispatch)
                                  : nullptr;
  Object* keyobj = mcc ? NewObject(mcc->mcc_Class, nullptr, TAG_DONE) : nullptr;
  // The window is handed this stack node's address, so the node must be removed before runmodal
  // returns.
  MUI_EventHandlerNode node{};
  if (keyobj) {
    // Set before the handler is added, so the first event already finds the key function.
    static_cast<keydata*>(INST_DATA(mcc->mcc_Class, keyobj))->keys = &run.keys;
    node.ehn_Object = keyobj;
    node.ehn_Events = IDCMP_RAWKEY | IDCMP_VANILLAKEY;
    node.ehn_Priority = run.keypriority;
    DoMethod(run.win, MUIM_Window_AddEventHandler, &node);
  }
  ULONG sigs = 0;
  int result = -1;
  for (int step = 0; result < 0;) {
    const LONG id = LONG(DoMethod(run.app, MUIM_Application_NewInput, &sigs));
    // A return ID loops straight back to NewInput, so queued IDs are all answered before the
    // driver runs or the task waits.
    if (id) {
      result = run.answer ? run.answer(id) : -1;
      continue;
    }
    if (run.driver) {
      // Only idle rounds count: the driver gets steps 0 to 100000, and step 100001 cancels without
      // calling it.
      if (step > 100000 || !run.driver(run.win, step++)) result = run.cancel;
      continue;
    }
    if (sigs && (Wait(sigs | SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C)) {
      result = run.cancel;
      // Wait has cleared the bit, so it is set again here.
      if (run.keepctrlc) SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
    }
  }
  if (keyobj) DoMethod(run.win, MUIM_Window_RemEventHandler, &node);
  set(run.win, MUIA_Window_Open, FALSE);
  if (keyobj) MUI_DisposeObject(keyobj);
  // Comes after the object's disposal, since a class with live objects is not deleted.
  if (mcc) MUI_DeleteCustomClass(mcc);
  return result;
}

}  // namespace platform::mui
