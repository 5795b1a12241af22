// Helpers shared by the MUI tests.
#pragma once

#include "platform/mui/mui.h"
#include "platform/mui/menu.h"

// Live objects of the built-in MUI classes (screens and windows of intuition are objects too,
// and stay until shutdown, so the plain object count does not tell MUI leaks apart).
inline ULONG muiobjects() {
  static const char* const names[] = {"Notify.mui", "Family.mui", "Area.mui", "Group.mui", "Rectangle.mui",
                                      "Window.mui", "Application.mui", "Text.mui", "Numeric.mui", "Slider.mui",
                                      "String.mui", "Cycle.mui", "Gauge.mui", "Image.mui", "Menustrip.mui",
                                      "Menu.mui", "Menuitem.mui", "List.mui", "Listview.mui", "Register.mui", "Virtgroup.mui", "Scrollgroup.mui",
                                      "Balance.mui", "Radio.mui", "Prop.mui", "NumericString.mcc", "Numericbutton.mui",
                                      "Popstring.mui", "Popobject.mui", "Coloradjust.mui", "Dtpic.mui",
                                      "Bodychunk.mui", "Keyadjust.mui", "Mccprefs.mui", "Textinput.mcc", "Poplist.mui",
                                      "Popasl.mui"};
  ULONG n = 0;
  for (const char* name : names)
    if (IClass* cl = MUI_GetClass(name)) n += cl->cl_ObjectCount;
  return n;
}

// A Menuitem with a title, user data and up to three more tags.
inline Object* menuitem(const char* title, IPTR udata, ULONG tag1 = TAG_IGNORE, IPTR v1 = 0, ULONG tag2 = TAG_IGNORE,
                        IPTR v2 = 0, ULONG tag3 = TAG_IGNORE, IPTR v3 = 0) {
  return MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, title, MUIA_UserData, udata, tag1, v1, tag2, v2, tag3, v3,
                       TAG_DONE);
}
