/*
 * Implements a MUI window subclass that remembers an opacity and a shadow size and applies them to
 * the Intuition window. The dispatcher sends new, set and get to their handlers and everything
 * else to the superclass. The values stay in the instance data, so they can be set while no system
 * window exists. When the window opens, they are sent back to the object as pushed set methods.
 */
#include "grab/shadowwindow.h"

#include "frame/context.h"
#include "frame/startup.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/window.h"

namespace {

struct shadowwindowdata {
  IPTR opacity;
  IPTR shadow;
};

// NULL while the MUI window is closed, which is why the setters test the result.
Window* systemwindow(Object* obj) {
  IPTR w = 0;
  GetAttr(MUIA_Window_Window, obj, &w);
  return reinterpret_cast<Window*>(w);
}

IPTR shadowwindownew(IClass* cl, Object* obj, opSet* msg) {
  // The superclass must create the object first, because the instance data does not exist before
  // that.
  obj = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
  if (!obj) return 0;
  auto* data = INST_DATA<shadowwindowdata>(cl, obj);
  data->opacity = GetTagData(MUIA_SHADOWWINDOW_OPACITY, IPTR(-1), msg->ops_AttrList);
  data->shadow = GetTagData(MUIA_SHADOWWINDOW_SHADOW, 0, msg->ops_AttrList);
  return IPTR(obj);
}

IPTR shadowwindowset(IClass* cl, Object* obj, opSet* msg) {
  auto* data = INST_DATA<shadowwindowdata>(cl, obj);
  const TagItem* state = msg->ops_AttrList;
  while (const TagItem* tag = NextTagItem(&state)) {
    switch (tag->ti_Tag) {
      case MUIA_Window_Open:
        // The system window does not exist yet: the superclass opens it in the call at the end of
        // this method. Pushed methods run later from the application's queue, and 3 counts the
        // values that follow it. With a shadow of 0 nothing is pushed, the opacity included.
        if (tag->ti_Data && data->shadow) {
          if (Object* app = _app(obj)) {
            DoMethod(app, MUIM_Application_PushMethod, IPTR(obj), 3, MUIM_Set, MUIA_SHADOWWINDOW_SHADOW, data->shadow);
            DoMethod(app, MUIM_Application_PushMethod, IPTR(obj), 3, MUIM_Set, MUIA_SHADOWWINDOW_OPACITY, data->opacity);
          }
        }
        break;
      case MUIA_SHADOWWINDOW_OPACITY:
        // Stored even when no window is open, so that a later opening can use it.
        data->opacity = tag->ti_Data;
        if (Window* w = systemwindow(obj)) SetAttrs(w, WA_Opacity, data->opacity, TAG_DONE);
        break;
      case MUIA_SHADOWWINDOW_SHADOW:
        data->shadow = tag->ti_Data;
        if (Window* w = systemwindow(obj))
          SetAttrs(w, WA_ShadowTop, data->shadow, WA_ShadowLeft, data->shadow, WA_ShadowRight, data->shadow,
                   WA_ShadowBottom, data->shadow, TAG_DONE);
        break;
      default: break;
    }
  }
  // The superclass gets the full list, since the loop moved only its own copy of the pointer.
  // MUIA_Window_Open takes effect here.
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR shadowwindowget(IClass* cl, Object* obj, opGet* msg) {
  // Only the opacity is answered here; a query for the shadow goes to the superclass.
  if (msg->opg_AttrID == MUIA_SHADOWWINDOW_OPACITY) {
    *msg->opg_Storage = INST_DATA<shadowwindowdata>(cl, obj)->opacity;
    return TRUE;
  }
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR shadowwindowdispatcher(IClass* cl, Object* obj, Msg msg) {
  return guarded(classglobal(cl), IPTR(0), [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return shadowwindownew(cl, obj, reinterpret_cast<opSet*>(msg));
      case OM_SET: return shadowwindowset(cl, obj, reinterpret_cast<opSet*>(msg));
      case OM_GET: return shadowwindowget(cl, obj, reinterpret_cast<opGet*>(msg));
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

MUI_CustomClass* makeshadowwindowclass() {
  return newcustomclass(MUIC_Window, nullptr, sizeof(shadowwindowdata), shadowwindowdispatcher);
}
