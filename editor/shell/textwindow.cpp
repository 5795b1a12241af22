// The Text Creation window: a text, its font, colour, opacity, alignment and anti-aliasing, and
// an optional background (fill or shadow) with its smoothness, size, boldness, direction and
// distance. The event hook renders the preview and makes the brush.
#include <initializer_list>
#include <utility>
#include <vector>

#include "editor/shell/gadgets.h"
#include "editor/shell/guibuilders.h"
#include "editor/shell/paintdata.h"
#include "frame/builders.h"
#include "frame/helpers.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "widgets/colour.h"
#include "widgets/dial.h"

namespace {

Object* group(bool horiz, std::initializer_list<Object*> kids, std::vector<TagItem> extra = {}) {
  return makegroup(horiz, kids, std::move(extra));
}
Object* leftlabelled(CONST_STRPTR text) { return MUI_MakeObject(MUIO_Label, IPTR(text), MUIO_Label_LeftAligned); }

// Copies a changed value from src to dest without setting off dest's own notifications, so the
// change stops after one step. If either object is missing the pair is left unwired.
void nonotify(Object* src, ULONG attr, Object* dest, ULONG destattr) {
  if (src && dest)
    DoMethod(src, MUIM_Notify, attr, MUIV_EveryTime, IPTR(dest), 3, MUIM_NoNotifySet, destattr, MUIV_TriggerValue);
}
// As nonotify, but dest's notifications do run, so whatever listens to dest hears of the change
// too.
void setter(Object* src, ULONG attr, Object* dest, ULONG destattr) {
  if (src && dest) DoMethod(src, MUIM_Notify, attr, MUIV_EveryTime, IPTR(dest), 3, MUIM_Set, destattr, MUIV_TriggerValue);
}

}  // namespace

// The gadgets are made first and kept in d, then laid out in two frames and a button row, and
// wired once the window exists. A gadget whose class is missing stays NULL, which is why the
// wiring tests the objects it uses.
void textcreationwindow(paintdata* d) {
  d->textinput = MUI_NewObject(MUIC_Textinput, MUIA_Frame, MUIV_Frame_String, MUIA_String_Contents, IPTR("Text"), 0x851B0790,
                               0, 0x851B0794, 1, 0x851B0776, 1, 0x851B079B, 0, 0x851B079C, 0, TAG_DONE);
  MUI_CustomClass* pv = d->classes[PC_BRUSHPREVIEW];
  d->textpreview = pv ? NewObject(pv->mcc_Class, nullptr, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0,
                                  MUIA_InnerBottom, 0, TAG_DONE)
                      : nullptr;
  // The virtual group inside the scroll group lets the preview grow larger than the space the
  // window gives it; the user then scrolls.
  Object* virt = MUI_NewObject(MUIC_Virtgroup, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom, 0,
                               MUIA_Frame, MUIV_Frame_Group, MUIA_Group_Child, IPTR(d->textpreview), TAG_DONE);
  Object* scroll = MUI_NewObject(MUIC_Scrollgroup, 0x8042F50E, TRUE, MUIA_Scrollgroup_UseWinBorder, FALSE,
                                 MUIA_Scrollgroup_Contents, IPTR(virt), TAG_DONE);
  fontfield("Lux Bold/24", &d->fontpop);
  if (d->fontpop) {
    // The font field is a popup object with a string gadget inside. The typed or chosen name
    // changes in that inner string, so it is fetched here for the render notification below; s
    // starts at 0 so that fontstring is NULL if the attribute is not delivered.
    IPTR s = 0;
    GetAttr(MUIA_Popstring_String, d->fontpop, &s);
    d->fontstring = reinterpret_cast<Object*>(s);
  }
  Object* fontup = textbutton("\033I[6:11]");
  Object* fontdown = textbutton("\033I[6:12]");
  d->textcolour = colourfield("WWW");
  if (d->textcolour) SetAttrs(d->textcolour, MUIA_COLOURSWATCH_ARGB, 0xFFFFFFFF, TAG_DONE);
  // The returned group goes into the layout, while the slider itself comes back through the
  // pointer, for the notifications.
  Object* opacitygroup = percentslider(&d->textopacity);
  // The group that checklabel returns is itself the toggle, so the same object is both placed in
  // the layout and watched for MUIA_Selected.
  Object* antialiasgroup = checklabel("Anti-Alias", nullptr);
  d->antialias = antialiasgroup;
  static CONST_STRPTR const aligns[] = {"Left", "Center", "Right", nullptr};
  d->align = MUI_NewObject(MUIC_Cycle, MUIA_Weight, 0, MUIA_Cycle_Entries, IPTR(aligns), TAG_DONE);
  // "None" has to stay the first entry: the wiring below treats index 0 as no background and the
  // other four as a background.
  static CONST_STRPTR const modes[] = {"None", "Smooth Fill", "Gaussian Fill", "Smooth Shadow", "Gaussian Shadow", nullptr};
  d->textmode = MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, IPTR(modes), TAG_DONE);
  d->backcolour = colourfield("WWW");
  Object* backopacitygroup = percentslider(&d->backopacity);
  d->smoothness = MUI_NewObject(MUIC_Slider, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 12, MUIA_Numeric_Value, 2, TAG_DONE);
  d->textsize = MUI_NewObject(MUIC_Slider, MUIA_Numeric_Min, 30, MUIA_Numeric_Max, 300, MUIA_Numeric_Default, 100,
                              MUIA_Numeric_Value, 100, MUIA_Numeric_Format, IPTR("%ld%%"), TAG_DONE);
  d->boldness = MUI_NewObject(MUIC_Slider, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 10, MUIA_Numeric_Value, 2, TAG_DONE);
  MUI_CustomClass* dial = d->classes[PC_DIAL];
  // The dial, the angle slider and the angle field all start at 136, so they agree before the
  // first notification. The dial's largest distance equals the maximum of the distance slider, 64,
  // so a value passes between the two without being cut.
  d->direction = dial ? NewObject(dial->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_None, 0x8042A9C7, 1, MUIA_CycleChain,
                                  TRUE, MUIA_Numeric_Min, 1, MUIA_Numeric_Max, 360, MUIA_Numeric_Default, 136,
                                  MUIA_Numeric_Value, 136, MUIA_DIAL_DISTANCE, 0, MUIA_DIAL_MAXDISTANCE, 64, TAG_DONE)
                      : nullptr;
  d->angleslider = MUI_NewObject(MUIC_Slider, MUIA_Weight, 100, MUIA_Background, IPTR(""), MUIA_Frame, MUIV_Frame_None,
                                 MUIA_Slider_Quiet, TRUE, MUIA_CycleChain, TRUE, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 360,
                                 MUIA_Numeric_Default, 136, MUIA_Numeric_Value, 136, TAG_DONE);
  MUI_CustomClass* us = d->classes[PC_UNITSTRING];
  // The length of 4 counts the terminating zero byte, which leaves three digits, enough for 360.
  // The accept list holds digits only, so no sign can be typed.
  d->anglefield = us ? NewObject(us->mcc_Class, nullptr, MUIA_Background, IPTR(""), MUIA_Frame, MUIV_Frame_None,
                                 MUIA_CycleChain, TRUE, MUIA_String_Accept, IPTR("0123456879"), MUIA_Numeric_Min, 0,
                                 MUIA_Numeric_Max, 360, MUIA_Numeric_Default, 136, MUIA_Numeric_Value, 136,
                                 MUIA_String_MaxLen, 4, TAG_DONE)
                     : nullptr;
  MUI_CustomClass* ns = d->classes[PC_NUMSLIDER];
  d->distance = ns ? NewObject(ns->mcc_Class, nullptr, MUIA_CycleChain, TRUE, MUIA_NUMFORMAT_MODE, NUMFORMAT_CENTERED,
                               MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 64, MUIA_Numeric_Default, 0, TAG_DONE)
                   : nullptr;
  // The left-hand labels of the background frame sit in separate groups, so MUI cannot line them
  // up by itself; they share one width text chosen from this list. A longer label added to that
  // column belongs here as well.
  static CONST_STRPTR const widths[] = {"Mode:", "Colour:", "Size:", "Direction:", "Angle:", "Distance:", nullptr};
  CONST_STRPTR width = longeststring(widths);
  Object* degree = MUI_NewObject(MUIC_Text, MUIA_Weight, 0, MUIA_Background, IPTR(""), MUIA_Frame, MUIV_Frame_None,
                                 MUIA_Text_Contents, IPTR("\xB0"), MUIA_Text_SetMin, TRUE, MUIA_Text_SetMax, TRUE, TAG_DONE);
  // Slider, field and degree sign have no frame or background of their own; the frame and
  // background of this row make them look like one gadget.
  Object* anglerow = group(true, {d->angleslider, vbar(0), group(true, {d->anglefield, degree}, {{MUIA_Group_Spacing, 0}, {MUIA_Weight, 1}})},
                           {{MUIA_Group_Spacing, 0}, {MUIA_Background, IPTR(MUII_TextBack)}, {MUIA_Frame, IPTR(MUIV_Frame_Slider)}});
  // The balance object between the two halves lets the user drag the border. The right half has
  // weight 30 against the default of 100 on the left, so the text and preview get most of the
  // width.
  Object* textframe = group(
      true,
      {group(false, {d->textinput, scroll}),
       MUI_NewObject(MUIC_Balance, MUIA_ObjectID, MAKE_ID('B', 'O', '0', '1'), TAG_DONE),
       group(false,
             {leftlabelled("Font:"), group(true, {d->fontpop, fontup, fontdown}, {{MUIA_Group_Spacing, 0}}),
              MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 2, MUIA_Group_Child, IPTR(labeltext("Colour:", nullptr)),
                            MUIA_Group_Child, IPTR(group(true, {d->textcolour, opacitygroup})), MUIA_Group_Child,
                            IPTR(labeltext("Align:", nullptr)), MUIA_Group_Child,
                            IPTR(group(true, {d->align, space(100), group(true, {antialiasgroup, space(100)})})), TAG_DONE)},
             {{MUIA_Weight, 30}})},
      {{MUIA_Frame, IPTR(MUIV_Frame_Group)}, {MUIA_FrameTitle, IPTR("Text")}});
  // The inner group fills five columns row by row: label, gadget, gap, label, gadget. Ten children
  // make two rows, Colour with Smoothness and Size with Boldness; a child added or dropped alone
  // would shift all that follow it.
  Object* background = group(
      false,
      {group(true, {labeltext("Mode:", width), d->textmode}),
       group(true, {MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 5, MUIA_Group_Child, IPTR(labeltext("Colour:", width)),
                                  MUIA_Group_Child, IPTR(group(true, {d->backcolour, backopacitygroup})), MUIA_Group_Child,
                                  IPTR(vspacefixed(3)), MUIA_Group_Child, IPTR(labeltext("Smoothness:", nullptr)),
                                  MUIA_Group_Child, IPTR(d->smoothness), MUIA_Group_Child, IPTR(labeltext("Size:", width)),
                                  MUIA_Group_Child, IPTR(d->textsize), MUIA_Group_Child, IPTR(vspacefixed(3)),
                                  MUIA_Group_Child, IPTR(labeltext("Boldness:", nullptr)), MUIA_Group_Child,
                                  IPTR(d->boldness), TAG_DONE)}),
       space2(0),
       group(true, {group(false, {space(100), labeltext("Direction:", width), space(100)}), d->direction, vbar(0),
                    group(false, {space(100), leftlabelled("Angle:"), anglerow, leftlabelled("Distance:"), d->distance,
                                  space(100)})})},
      {{MUIA_Frame, IPTR(MUIV_Frame_Group)}, {MUIA_FrameTitle, IPTR("Background")}});
  Object* create = framedtextbutton("Create Brush", 100);
  Object* buttons = group(true, {space(100), create, space(100)}, {{MUIA_Group_SameSize, TRUE}});
  Object* root = group(false, {group(false, {textframe, background, buttons})}, {{MUIA_Group_Spacing, 0}});
  d->textwindow = MUI_NewObject(MUIC_Window, MUIA_Window_Title, IPTR("Text Creation"), MUIA_Window_ID,
                                MAKE_ID('P', 'R', 'V', '5'), MUIA_Window_IsSubWindow, TRUE, MUIA_Window_AppWindow, TRUE,
                                MUIA_Window_RootObject, IPTR(root), TAG_DONE);
  // The lines below use the window as a notification target, so they must not run without it.
  if (!d->textwindow) return;

  // The Text button opens the window and renders its preview.
  if (Object* text = d->gadgets[42]) {
    DoMethod(text, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(d->textwindow), 3, MUIM_Set, MUIA_Window_Open, TRUE);
    // Action 11 is the same one that the gadget changes further down send, so the preview is
    // rendered when the button is released, even if nothing has been edited yet.
    DoMethod(text, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(d->self), 5, MUIM_CallHook, IPTR(&d->hook), IPTR(d), 11, 0);
  }
  // 1, 2: closing and the font size buttons.
  DoMethod(d->textwindow, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, IPTR(d->textwindow), 3, MUIM_Set, MUIA_Window_Open, FALSE);
  if (fontup) DoMethod(fontup, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(d->self), 5, MUIM_CallHook, IPTR(&d->hook), IPTR(d), 61, 1);
  // Action 61 carries the step, 1 or -1. The cast widens -1 to the full argument slot, so it reads
  // back as -1 and not as a large positive number.
  if (fontdown) DoMethod(fontdown, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(d->self), 5, MUIM_CallHook, IPTR(&d->hook), IPTR(d), 61, IPTR(-1));
  // 3, 4: the background gadgets are on for every mode but "None".
  Object* backgadgets[] = {d->backcolour, d->backopacity, d->smoothness, d->boldness, d->textsize,
                           d->angleslider, d->anglefield, d->direction,  d->distance};
  for (Object* g : backgadgets)
    if (g) {
      // The mode starts at "None", so the gadgets start disabled to match. After that the negated
      // index is set: entry 0 gives TRUE, entries 1 to 4 give FALSE. Without a mode gadget they
      // stay disabled.
      SetAttrs(g, MUIA_Disabled, TRUE, TAG_DONE);
      if (d->textmode)
        DoMethod(d->textmode, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, IPTR(g), 3, MUIM_Set, MUIA_Disabled,
                 MUIV_NotTriggerValue);
    }
  // 5: direction, angle and distance in step. The sets without notification keep the three from
  // chasing each other; 0 and 360 degrees are one angle on the dial (1..360).
  nonotify(d->direction, MUIA_Numeric_Value, d->anglefield, MUIA_Numeric_Value);
  // A drag of the slider to 90 writes 90 into the field silently; the dial is reached separately
  // through the hook call below, which also deals with 0.
  nonotify(d->angleslider, MUIA_Numeric_Value, d->anglefield, MUIA_Numeric_Value);
  nonotify(d->direction, MUIA_Numeric_Value, d->angleslider, MUIA_Numeric_Value);
  nonotify(d->anglefield, MUIA_Numeric_Value, d->angleslider, MUIA_Numeric_Value);
  setter(d->distance, MUIA_Numeric_Value, d->direction, MUIA_DIAL_DISTANCE);
  // The dial has no 0: the hook turns 0 into 360 for it.
  for (Object* src : {d->angleslider, d->anglefield})
    if (src && d->direction)
      DoMethod(src, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, IPTR(d->self), 5, MUIM_CallHook, IPTR(&d->hook),
               IPTR(d), 62, MUIV_TriggerValue);
  // This must be a notifying set. The render list below watches the distance slider but not the
  // dial's MUIA_DIAL_DISTANCE, so a distance dragged on the dial reaches the preview only through
  // the slider's notification.
  setter(d->direction, MUIA_DIAL_DISTANCE, d->distance, MUIA_Numeric_Value);
  // 6: every change renders the preview.
  const std::pair<Object*, ULONG> renders[] = {
      {d->textinput, MUIA_String_Contents}, {d->fontstring, MUIA_String_Contents}, {d->antialias, MUIA_Selected},
      {d->align, MUIA_Cycle_Active},         {d->textcolour, MUIA_COLOURSWATCH_ARGB}, {d->textopacity, MUIA_Numeric_Value},
      {d->textmode, MUIA_Cycle_Active},      {d->backcolour, MUIA_COLOURSWATCH_ARGB}, {d->direction, MUIA_Numeric_Value},
      {d->angleslider, MUIA_Numeric_Value},  {d->distance, MUIA_Numeric_Value},       {d->backopacity, MUIA_Numeric_Value},
      {d->smoothness, MUIA_Numeric_Value},   {d->boldness, MUIA_Numeric_Value},       {d->textsize, MUIA_Numeric_Value}};
  // All fifteen pairs send the same message, with neither the source nor its new value in it. A
  // gadget added to the window needs an entry in the list, or its changes will not refresh the
  // preview.
  for (auto [src, attr] : renders)
    if (src) DoMethod(src, MUIM_Notify, attr, MUIV_EveryTime, IPTR(d->self), 5, MUIM_CallHook, IPTR(&d->hook), IPTR(d), 11, 0);
  // 7, 8.
  if (create) DoMethod(create, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(d->self), 5, MUIM_CallHook, IPTR(&d->hook), IPTR(d), 12, 0);
  if (d->textcolour) SetAttrs(d->textcolour, MUIA_COLOURSWATCH_ARGB, 0xFFFFFFFF, TAG_DONE);
}
