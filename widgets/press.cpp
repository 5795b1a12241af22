// pressclass: the dispatcher of pressareaclass and pressswatchclass (see press.h).
#include "widgets/press.h"

#include "frame/globalblock.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "widgets/classkit.h"

namespace {

using platform::mui::get;

// An up code is its down code with bit 0x80 set: 0x69 | 0x80 = 0xE9 and 0x68 | 0x80 = 0xE8.
constexpr UWORD RIGHTDOWN = 0x69, RIGHTUP = 0xE9, LEFTDOWN = 0x68, LEFTUP = 0xE8;

struct pressdata {
  // A copy of MUIA_Disabled, taken at OM_NEW and refreshed in pressset, so the event handler can
  // test it without asking the superclass.
  LONG disabled;
  // The window links this node in by address from setup to cleanup, so it has to live in the
  // instance data.
  MUI_EventHandlerNode eventnode;
  LONG rmbmode, lmbmode;
  LONG rmbheld, rmb, lmbheld, lmb;
  LONG lmbenable;
  // MUIA_Selected as it stood when the last right hold began; pressbutton puts it back when the
  // hold ends.
  LONG savedselected;
};

void setstate(Object* obj, ULONG attr, LONG value) { SetAttrs(obj, attr, value, TAG_DONE); }
// MUIA_NoNotify lets the button look pressed without waking notifications that listen for a real
// selection. The call enters pressset again, which has no case for MUIA_Selected and passes it up.
void setselectedquietly(Object* obj, LONG value) { SetAttrs(obj, MUIA_Selected, value, MUIA_NoNotify, TRUE, TAG_DONE); }

IPTR pressnew(IClass* cl, Object* obj, Msg msg) {
  // The superclass creates the object first, because the instance data exists only inside the
  // finished object.
  Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
  if (!o) return 0;
  const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  auto* d = INST_DATA<pressdata>(cl, o);
  d->disabled = LONG(GetTagData(MUIA_Disabled, FALSE, tags));
  d->rmbmode = LONG(GetTagData(MUIA_PRESS_RMBMODE, PRESSMODE_NONE, tags));
  // The left mode falls back to the right one: RMBMODE 1 without an LMBMODE tag makes both buttons
  // hold.
  d->lmbmode = LONG(GetTagData(MUIA_PRESS_LMBMODE, IPTR(d->rmbmode), tags));
  d->lmbenable = LONG(GetTagData(MUIA_PRESS_LMBENABLE, FALSE, tags));
  d->savedselected = LONG(GetTagData(MUIA_Selected, FALSE, tags));
  d->rmbheld = d->rmb = d->lmbheld = d->lmb = FALSE;
  d->eventnode.ehn_Priority = 1;
  d->eventnode.ehn_Flags = 0;
  d->eventnode.ehn_Object = o;
  // With no class given, MUI sends MUIM_HandleEvent to the object's true class, so a subclass sees
  // the event before this dispatcher does.
  d->eventnode.ehn_Class = nullptr;
  d->eventnode.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE | 0x40000000;
  return IPTR(o);
}

// The fields are stored before the superclass runs, so a notification that reads a state back
// through pressget gets the new value. The handlers below rely on this path too: their setstate
// calls change d->rmb, d->lmb and the HELD fields here.
IPTR pressset(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<pressdata>(cl, obj);
  const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  while (const TagItem* t = NextTagItem(&state)) {
    switch (t->ti_Tag) {
      case MUIA_PRESS_RMB:
        d->rmb = LONG(t->ti_Data);
        // Every set of the right state, TRUE or FALSE, overwrites MUIA_Selected; this is why a
        // right hold has to save and restore it.
        setselectedquietly(obj, d->rmb);
        break;
      case MUIA_PRESS_RMBHELD: d->rmbheld = LONG(t->ti_Data); break;
      case MUIA_PRESS_LMB: d->lmb = LONG(t->ti_Data); break;
      case MUIA_PRESS_LMBHELD: d->lmbheld = LONG(t->ti_Data); break;
      case MUIA_Disabled: d->disabled = LONG(t->ti_Data); break;
    }
  }
  return DoSuperMethodA(cl, obj, msg);  // so that notifications fire
}

IPTR pressget(IClass* cl, Object* obj, opGet* msg) {
  auto* d = INST_DATA<pressdata>(cl, obj);
  switch (msg->opg_AttrID) {
    case MUIA_PRESS_RMB: *msg->opg_Storage = IPTR(d->rmb); return TRUE;
    case MUIA_PRESS_RMBHELD: *msg->opg_Storage = IPTR(d->rmbheld); return TRUE;
    case MUIA_PRESS_LMB: *msg->opg_Storage = IPTR(d->lmb); return TRUE;
    case MUIA_PRESS_LMBHELD: *msg->opg_Storage = IPTR(d->lmbheld); return TRUE;
  }
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Setup and cleanup both ask this, and the modes are written only in pressnew, so each handler
// added is also removed.
bool hasmode(const pressdata* d) { return d->rmbmode != PRESSMODE_NONE || d->lmbmode != PRESSMODE_NONE; }

IPTR presssetup(IClass* cl, Object* obj, Msg msg) {
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  auto* d = INST_DATA<pressdata>(cl, obj);
  // Added after the superclass setup, since _win(obj) is valid only from then until the superclass
  // cleanup; presscleanup removes it in the reverse order.
  if (hasmode(d)) DoMethod(_win(obj), MUIM_Window_AddEventHandler, &d->eventnode);
  return TRUE;
}

IPTR presscleanup(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<pressdata>(cl, obj);
  if (hasmode(d)) DoMethod(_win(obj), MUIM_Window_RemEventHandler, &d->eventnode);
  return DoSuperMethodA(cl, obj, msg);
}

// The inner offset with the whole box's size, as the buttons have always measured it.
bool inside(Object* obj, const IntuiMessage* im) {
  // With an inner left of 100 and a box width of 24, MouseX 100 to 124 counts as inside, and 125
  // gives rx = 25 and is outside.
  const LONG rx = im->MouseX - _mleft(obj), ry = im->MouseY - _mtop(obj);
  return rx >= 0 && rx <= _width(obj) && ry >= 0 && ry <= _height(obj);
}

// HELD stays TRUE while the pointer wanders, and that is what lets the state rise again on
// re-entry. Comparing with the current state means a set, and its notification, happens only when
// the pointer crosses the edge, not at every move.
void pressmove(Object* obj, pressdata* d, bool in) {
  if (d->rmbmode == PRESSMODE_HOLD && d->rmbheld) {
    if (in && !d->rmb) setstate(obj, MUIA_PRESS_RMB, TRUE);
    else if (!in && d->rmb) setstate(obj, MUIA_PRESS_RMB, FALSE);
  }
  if (d->lmbmode == PRESSMODE_HOLD && d->lmbheld) {
    if (in && !d->lmb) setstate(obj, MUIA_PRESS_LMB, TRUE);
    else if (!in && d->lmb) setstate(obj, MUIA_PRESS_LMB, FALSE);
  }
}

// A press in a mode: hold sets HELD then the state, set sets it, toggle flips it.
void pressdown(Object* obj, LONG mode, ULONG heldattr, ULONG stateattr, LONG state) {
  if (mode == PRESSMODE_HOLD) {
    // HELD goes first, so whoever is notified of the state already finds HELD TRUE.
    setstate(obj, heldattr, TRUE);
    setstate(obj, stateattr, TRUE);
  } else if (mode == PRESSMODE_SET) {
    setstate(obj, stateattr, TRUE);
  } else if (mode == PRESSMODE_TOGGLE) {
    setstate(obj, stateattr, !state);
  }
}

// Returns MUI_EventHandlerRC_Eat only for a button event inside the object whose mode is in use;
// everything outside yields 0 and stays available to other handlers, even the release that ends a
// hold.
IPTR pressbutton(Object* obj, pressdata* d, const IntuiMessage* im) {
  const UWORD code = im->Code;
  if (!inside(obj, im)) {
    // A hold released outside ends silently: HELD falls without a set, so there is no click.
    if (code == RIGHTUP && d->rmbmode == PRESSMODE_HOLD && d->rmbheld) {
      // The field is written directly to bypass OM_SET, and before the state is set, so a listener
      // on MUIA_PRESS_RMB that reads HELD can tell this from a hold still going on.
      d->rmbheld = FALSE;
      setstate(obj, MUIA_PRESS_RMB, FALSE);
      setselectedquietly(obj, d->savedselected);  // a selected tool stays shown selected
    }
    if (code == LEFTUP && d->lmbmode == PRESSMODE_HOLD && d->lmbheld) {
      d->lmbheld = FALSE;
      setstate(obj, MUIA_PRESS_LMB, FALSE);
    }
    return 0;
  }
  IPTR eaten = 0;
  if (code == RIGHTDOWN || code == RIGHTUP) {
    if (code == RIGHTDOWN) {
      // This has to be read before pressdown, whose set of the right state turns MUIA_Selected
      // TRUE.
      if (d->rmbmode == PRESSMODE_HOLD) d->savedselected = LONG(get(obj, MUIA_Selected));
      pressdown(obj, d->rmbmode, MUIA_PRESS_RMBHELD, MUIA_PRESS_RMB, d->rmb);
    } else if (d->rmbmode == PRESSMODE_HOLD) {
      setstate(obj, MUIA_PRESS_RMBHELD, FALSE);
      setstate(obj, MUIA_PRESS_RMB, FALSE);
      // The restore comes last because dropping the right state has just cleared MUIA_Selected.
      // For a selected tool the value runs 1 at the press, 0 after the set above, then 1 again
      // here.
      setselectedquietly(obj, d->savedselected);
    }
    // Releases are eaten as well, even in set and toggle mode where they change nothing.
    if (d->rmbmode != PRESSMODE_NONE) eaten = MUI_EventHandlerRC_Eat;
  }
  // A left press on an unselected object falls through with 0, so the click that first selects it
  // is left to the ordinary handling.
  if ((code == LEFTDOWN || code == LEFTUP) && d->lmbenable && get(obj, MUIA_Selected)) {
    if (code == LEFTDOWN) {
      pressdown(obj, d->lmbmode, MUIA_PRESS_LMBHELD, MUIA_PRESS_LMB, d->lmb);
    } else if (d->lmbmode == PRESSMODE_HOLD) {
      setstate(obj, MUIA_PRESS_LMBHELD, FALSE);
      setstate(obj, MUIA_PRESS_LMB, FALSE);
    }
    if (d->lmbmode != PRESSMODE_NONE) eaten = MUI_EventHandlerRC_Eat;
  }
  return eaten;
}

IPTR presshandleevent(IClass* cl, Object* obj, Msg msg) {
  const IntuiMessage* im = reinterpret_cast<MUIP_HandleEvent*>(msg)->imsg;
  auto* d = INST_DATA<pressdata>(cl, obj);
  // Checked ahead of both event kinds, so a disabled object neither tracks a hold nor eats a
  // button.
  if (!im || d->disabled) return 0;
  if (im->Class == IDCMP_MOUSEMOVE) {
    pressmove(obj, d, inside(obj, im));
    return 0;  // a move is never eaten
  }
  if (im->Class == IDCMP_MOUSEBUTTONS && hasmode(d)) return pressbutton(obj, d, im);
  return 0;
}

IPTR pressdispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return pressnew(cl, obj, msg);
      case OM_SET: return pressset(cl, obj, msg);
      case OM_GET: return pressget(cl, obj, reinterpret_cast<opGet*>(msg));
      case MUIM_Setup: return presssetup(cl, obj, msg);
      case MUIM_Cleanup: return presscleanup(cl, obj, msg);
      case MUIM_HandleEvent: return presshandleevent(cl, obj, msg);
      // The instance data owns no memory, so disposal needs no step of its own.
      default: return DoSuperMethodA(cl, obj, msg);  // OM_DISPOSE included
    }
  });
}

}  // namespace

// Both classes can share one dispatcher because INST_DATA finds the data through the cl passed in,
// whatever the size of the superclass's own data.
MUI_CustomClass* makepressareaclass() { return newcustomclass(MUIC_Area, nullptr, sizeof(pressdata), pressdispatch); }

MUI_CustomClass* makepressswatchclass() {
  // The swatch class hangs below colourswatchclass, so it must be freed before that class can be.
  // Without a global block or a colour class the result is NULL.
  MUI_CustomClass* swatch = currentglobal() ? currentglobal()->colourswatchclass : nullptr;
  return swatch ? newcustomclass(nullptr, swatch, sizeof(pressdata), pressdispatch) : nullptr;
}

BOOL freepressclass(MUI_CustomClass* mcc) { return mcc ? MUI_DeleteCustomClass(mcc) : TRUE; }
