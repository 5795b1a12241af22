/*
 * Implements a slider subclass that replaces the text shown for the value. OM_NEW allocates a
 * buffer and reads the display mode, stringify fills that buffer on each request, and OM_DISPOSE
 * frees it; other methods go to the superclass.
 */
#include "screenbar/prefslider.h"

#include "frame/catalog.h"
#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/runtime.h"
#include "frame/startup.h"
#include "platform/mui/controls.h"
#include "screenbar/screenbar.h"

namespace {

struct prefsliderdata {
  textbuffer* text;  // 40 characters
  LONG mode;
};

IPTR prefslidernew(IClass* cl, Object* obj, opSet* msg) {
  auto* self = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
  if (!self) return 0;
  auto* d = INST_DATA<prefsliderdata>(cl, self);
  // A raised error must not leave here with the object half built, so it is turned into a null
  // text and the object is disposed below.
  try {
    d->text = newtextbuffer(40);
  } catch (const raisederror&) {
    d->text = nullptr;
  }
  if (!d->text) {
    CoerceMethod(cl, self, OM_DISPOSE);
    return 0;
  }
  d->mode = LONG(GetTagData(MUIA_PREFSLIDER_MODE, 0, msg->ops_AttrList));
  return IPTR(self);
}

IPTR prefsliderdispose(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<prefsliderdata>(cl, obj);
  // Freed before the superclass runs, because that call releases the instance data holding the
  // pointer.
  freetextbuffer(d->text);
  d->text = nullptr;
  return DoSuperMethodA(cl, obj, msg);
}

IPTR prefsliderstringify(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<prefsliderdata>(cl, obj);
  // The value is the word right after the method ID.
  const LONG value = LONG(reinterpret_cast<const IPTR*>(msg)[1]);
  // BOOPSI clears new instance data, so a request made while the superclass is still creating the
  // object finds no buffer and gets the plain number.
  if (!d->text) return DoSuperMethodA(cl, obj, msg);
  switch (d->mode) {
    case 1: {
      globalblock* g = currentglobal();
      // Clamps the index into the name table: -2 reads entry 0, DELAYNAMECOUNT reads the last one.
      const LONG i = value < 0 ? 0 : value >= DELAYNAMECOUNT ? DELAYNAMECOUNT - 1 : value;
      textcopy(d->text, g && g->delaynames[i] ? g->delaynames[i] : "");
      break;
    }
    case 2: textformat(d->text, "%ld%%", value); break;
    default:
      if (value == 0)
        textcopy(d->text, getcatstr("-Off-", 13));
      else
        textformat(d->text, "%ld", value);
      break;
  }
  // The result points into the object's own buffer and holds until the next request overwrites it.
  return IPTR(d->text->text);
}

IPTR prefsliderdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: return prefslidernew(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_DISPOSE: return prefsliderdispose(cl, obj, msg);
    case MUIM_Numeric_Stringify: return prefsliderstringify(cl, obj, msg);
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

}  // namespace

IPTR prefsliderdispatcher(IClass* cl, Object* obj, Msg msg) {
  return guarded(classglobal(cl), IPTR(0), [&] { return prefsliderdispatch(cl, obj, msg); });
}

ULONG prefsliderinstancesize() { return sizeof(prefsliderdata); }

MUI_CustomClass* makeprefsliderclass() {
  return newcustomclass("Slider.mui", nullptr, sizeof(prefsliderdata), prefsliderdispatcher);
}
