// The Symmetry Options window: point symmetry (cyclic or mirrored copies, sixteen presets, the
// centre placed on the canvas) or a repeating tile.
#include <initializer_list>
#include <utility>
#include <vector>

#include "editor/canvas/canvas.h"
#include "editor/shell/guibuilders.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "frame/builders.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "widgets/press.h"

namespace {

Object* group(bool horiz, std::initializer_list<Object*> kids, std::vector<TagItem> extra = {}) {
  return makegroup(horiz, kids, std::move(extra));
}

}  // namespace

// Works from the inside out: gadgets first, then the groups that hold them, then the window, and
// the notifications last, because they need both ends to exist. The gadgets that other code has to
// reach are stored in d; the plain layout groups stay local.
void symmetrywindow(paintdata* d) {
  // The order of the entries is part of the wiring below: the index of the active entry is used
  // both as the page number of d->sympages and as the canvas's symmetry kind, so Point is 0 and
  // Tile is 1 in all three places.
  CONST_STRPTR kinds[] = {locstr(d, "Point", 20), locstr(d, "Tile", 21), nullptr};
  CONST_STRPTR mirrors[] = {locstr(d, "Cyclic", 22), locstr(d, "Mirror", 23), nullptr};
  d->symkind = MUI_NewObject(MUIC_Cycle, MUIA_Weight, 0, MUIA_Cycle_Entries, IPTR(kinds), TAG_DONE);
  d->symmirror = MUI_NewObject(MUIC_Cycle, MUIA_Weight, 0, MUIA_Cycle_Entries, IPTR(mirrors), TAG_DONE);
  d->symcount = MUI_NewObject(MUIC_Slider, MUIA_Frame, MUIV_Frame_None, MUIA_Numeric_Min, 1, MUIA_Numeric_Max, 180,
                              MUIA_Numeric_Default, 8, MUIA_Numeric_Value, 8, TAG_DONE);
  Object* up = textbutton("\033I[6:11]");
  Object* down = textbutton("\033I[6:12]");
  // The tag list is a vector because the sixteen children are appended in a loop; eight columns
  // put them in two rows.
  std::vector<TagItem> presettags = {{MUIA_Group_Columns, 8}, {MUIA_InnerLeft, 1}, {MUIA_InnerRight, 1},
                                     {MUIA_InnerTop, 1},      {MUIA_InnerBottom, 1}, {MUIA_Frame, IPTR(MUIV_Frame_Group)}};
  std::vector<Object*> presets;
  // Preset p has icon cell 73 + p, so cell 73 is preset 0 and cell 88 is preset 15. A button that
  // could not be made is still pushed as NULL, which keeps the index in presets equal to the
  // preset number.
  for (LONG cell = 73; cell <= 88; ++cell) {
    Object* b = plainiconbutton(d->classes[PC_ICONBUTTON], d->iconstrip, cell, MUIV_InputMode_RelVerify, PRESSMODE_NONE);
    d->gadgets[cell] = b;
    presets.push_back(b);
    presettags.push_back({MUIA_Group_Child, IPTR(b)});
  }
  // The terminator has to follow the last child, since MUI_NewObjectA reads the tags up to it.
  presettags.push_back({TAG_DONE, 0});
  Object* presetgrid = MUI_NewObjectA(MUIC_Group, presettags.data());
  d->placecentre = MUI_NewObject(MUIC_Text, MUIA_Frame, MUIV_Frame_Button, MUIA_Background, MUII_ButtonBack, MUIA_Font,
                                 MUIV_Font_Button, MUIA_Text_Contents, IPTR(locstr(d, "Place Center", 24)),
                                 MUIA_Text_PreParse, IPTR("\033c"), MUIA_InputMode, MUIV_InputMode_Toggle, TAG_DONE);
  Object* countrow = group(true, {d->symcount, space2(0), group(false, {up, down}, {{MUIA_Weight, 0}, {MUIA_Group_Spacing, 0}})},
                           {{MUIA_Group_Spacing, 0}, {MUIA_InnerLeft, 0}, {MUIA_InnerRight, 0}, {MUIA_InnerTop, 0},
                            {MUIA_InnerBottom, 0}, {MUIA_Frame, IPTR(MUIV_Frame_Slider)}});
  Object* point = group(false, {group(true, {d->symmirror, hspacefixed(3), countrow}), presetgrid, d->placecentre});
  d->tilewidth = numstringfield(d->classes[PC_UNITSTRING], 64, 8, 1280);
  d->tileheight = numstringfield(d->classes[PC_UNITSTRING], 64, 8, 1280);
  Object* tilegrid = MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 2, MUIA_Group_VertSpacing, 0, MUIA_Group_Child,
                                   IPTR(labeltext(locstr(d, "Width:", 25), nullptr)), MUIA_Group_Child, IPTR(d->tilewidth),
                                   MUIA_Group_Child, IPTR(centredlabel(locstr(d, "Height:", 26))), MUIA_Group_Child,
                                   IPTR(d->tileheight), TAG_DONE);
  Object* tile = group(true, {space(100), tilegrid, space(100)});
  // In page mode one child shows at a time, numbered in the order given here: point is page 0 and
  // tile is page 1, as in the cycle's entries.
  d->sympages = MUI_NewObject(MUIC_Group, MUIA_Group_PageMode, TRUE, MUIA_Group_Child, IPTR(point), MUIA_Group_Child,
                              IPTR(tile), TAG_DONE);
  Object* root = group(false, {d->symkind, d->sympages}, {{MUIA_Frame, IPTR(MUIV_Frame_Group)}});
  d->symmetrywindow = MUI_NewObject(MUIC_Window, MUIA_Window_Title, IPTR("Symmetry Options"), MUIA_Window_ID,
                                    MAKE_ID('P', 'R', 'V', '2'), MUIA_Window_IsSubWindow, TRUE, MUIA_Window_AppWindow, TRUE,
                                    MUIA_Window_RootObject, IPTR(root), TAG_DONE);
  // Without a window there is nothing to wire, so the notifications below are skipped.
  if (!d->symmetrywindow) return;

  Object* win = d->symmetrywindow;
  DoMethod(win, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, IPTR(win), 3, MUIM_Set, MUIA_Window_Open, FALSE);
  // The window opens when the held state drops back to FALSE, that is when the right button is let
  // go and not while it is down.
  if (Object* sym = d->gadgets[21])
    DoMethod(sym, MUIM_Notify, MUIA_PRESS_RMBHELD, FALSE, IPTR(win), 3, MUIM_Set, MUIA_Window_Open, TRUE);
  if (d->symkind && d->sympages)
    DoMethod(d->symkind, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, IPTR(d->sympages), 3, MUIM_Set,
             MUIA_Group_ActivePage, MUIV_TriggerValue);
  modaltool(d, d->placecentre);
  // MUIA_Timer triggers repeatedly while a button is held, so holding an arrow keeps stepping the
  // count; MUIA_Pressed would give one step per click.
  if (up && d->symcount) DoMethod(up, MUIM_Notify, MUIA_Timer, MUIV_EveryTime, IPTR(d->symcount), 2, MUIM_Numeric_Increase, 1);
  if (down && d->symcount)
    DoMethod(down, MUIM_Notify, MUIA_Timer, MUIV_EveryTime, IPTR(d->symcount), 2, MUIM_Numeric_Decrease, 1);
  // The number tells the hook which dimension changed, 15 for the width and 16 for the height, and
  // the field goes along as the last argument. The 5 counts the values after it: method, hook, d,
  // number and field.
  for (auto [field, id] : {std::pair{d->tilewidth, 15}, std::pair{d->tileheight, 16}})
    if (field)
      // On the value the acknowledged text sets: the field's own acknowledge notification runs
      // before the typed number becomes its value.
      DoMethod(field, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, IPTR(d->self), 5, MUIM_CallHook, IPTR(&d->hook),
               IPTR(d), IPTR(id), IPTR(field));
  // FALSE on MUIA_Pressed means the button was released. The hook gets 17 as the action and p as
  // the preset.
  for (LONG p = 0; p < 16; ++p)
    if (presets[size_t(p)])
      DoMethod(presets[size_t(p)], MUIM_Notify, MUIA_Pressed, FALSE, IPTR(d->self), 5, MUIM_CallHook, IPTR(&d->hook), IPTR(d), 17,
               IPTR(p));
  // The gadgets that reach the canvas.
  if (Object* c = d->canvas) {
    if (d->symkind) DoMethod(d->symkind, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, IPTR(c), 3, MUIM_Set, MUIA_CANVAS_SYMMETRYKIND, MUIV_TriggerValue);
    // Cyclic is entry 0 and Mirror entry 1, so the index serves directly as the canvas's mirror
    // flag; swapping the entries would invert it.
    if (d->symmirror) DoMethod(d->symmirror, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, IPTR(c), 3, MUIM_Set, MUIA_CANVAS_SYMMETRYMIRROR, MUIV_TriggerValue);
    if (d->symcount) DoMethod(d->symcount, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, IPTR(c), 3, MUIM_Set, MUIA_CANVAS_SYMMETRYCOUNT, MUIV_TriggerValue);
    // This calls a method instead of setting an attribute: the toggle's new state is its one
    // argument, so both switching on and switching off reach the canvas.
    if (d->placecentre) DoMethod(d->placecentre, MUIM_Notify, MUIA_Selected, MUIV_EveryTime, IPTR(c), 2, MUIM_CANVAS_PLACECENTRE, MUIV_TriggerValue);
  }
}
