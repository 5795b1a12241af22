// The notifications that tie the editor's gadgets to its canvas and to the event hook, and the
// two radio rules (the tools, and the modal brush tools), made once the editor object exists.
#include <initializer_list>
#include <vector>

#include "editor/canvas/canvas.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/list.h"
#include "platform/mui/window.h"
#include "widgets/colour.h"
#include "widgets/iconbutton.h"
#include "widgets/press.h"

namespace {

// Connects the gadgets held in paintdata to the canvas, the editor object and its hook by MUI
// notifications, so clicks, slider moves and canvas changes travel on their own once set up.
// notify builds all of them; tocanvas, tohook and released are short forms of it. wireeditor ties
// gadget attributes to canvas attributes or to numbered hook calls, and sends canvas changes back
// to the gadgets. buildpalettes and modaltool add two radio rules that find the selected button by
// its MUIA_UserData mark: 1 for a tool, 11 for a selected modal tool, 10 for an idle one.
constexpr IPTR TOOLMARK = 1;
constexpr IPTR MODALOFF = 10;
constexpr IPTR MODALON = 11;

// A missing source or target makes this do nothing, so optional gadgets and windows can be passed
// unchecked. The fifth word counts the words that follow, method id included: {MUIM_Set,
// attribute, value} gives 3.
void notify(Object* src, ULONG attr, IPTR value, Object* dest, std::initializer_list<IPTR> method) {
  if (!src || !dest) return;
  // MUI copies these words into the notification, so the vector may go on return. What they point
  // to is not copied, so a pointer among them must stay valid as long as the notification.
  std::vector<IPTR> w = {MUIM_Notify, attr, value, IPTR(dest), IPTR(method.size())};
  w.insert(w.end(), method.begin(), method.end());
  DoMethodA(src, reinterpret_cast<Msg>(w.data()));
}
// The number passes through unconverted, so the gadget must count in the units and range of the
// canvas attribute.
void tocanvas(paintdata* d, Object* src, ULONG attr, ULONG canvasattr) {
  notify(src, attr, MUIV_EveryTime, d->canvas, {MUIM_Set, canvasattr, MUIV_TriggerValue});
}
// The hook's parameters are the words after its address: d, id, hookvalue. Both d and the hook
// inside it are stored as bare addresses, so the paintdata must not move or go away while a gadget
// can still fire.
void tohook(paintdata* d, Object* src, ULONG attr, IPTR value, IPTR id, IPTR hookvalue) {
  notify(src, attr, value, d->self, {MUIM_CallHook, IPTR(&d->hook), IPTR(d), id, hookvalue});
}
// MUIA_Pressed turning FALSE marks the end of a press, so the method runs at the release.
void released(paintdata* d, Object* src, Object* dest, std::initializer_list<IPTR> method) {
  notify(src, MUIA_Pressed, FALSE, dest, method);
}

// Everything a modal brush tool must reach: the editor group and the tool windows' roots.
std::vector<Object*> modalscopes(paintdata* d) {
  // The roots are looked up at the time of the call. A window that does not exist yet is left out,
  // and its buttons then stay outside the radio rule.
  std::vector<Object*> out = {d->self};
  for (Object* w : {d->brusheswindow, d->symmetrywindow}) {
    IPTR root = 0;
    if (w && GetAttr(MUIA_Window_RootObject, w, &root) && root) out.push_back(reinterpret_cast<Object*>(root));
  }
  return out;
}

}  // namespace

// A modal brush tool: selecting it drops every other one; deselecting it marks it off again.
void modaltool(paintdata* d, Object* button) {
  if (!button) return;
  // Marks 10 and 11 differ from the tools' mark 1, so picking a modal tool leaves the drawing tool
  // selected, and the reverse.
  SetAttrs(button, MUIA_NoNotify, TRUE, MUIA_UserData, MODALOFF, TAG_DONE);
  for (Object* scope : modalscopes(d)) {
    // Say A is selected with mark 11 and B, still marked 10, is clicked. This deselects A, whose
    // own FALSE notification marks it 10; the next line catches anything still marked 11. The
    // search goes by mark, so the mark must not be dropped before the deselection.
    notify(button, MUIA_Selected, TRUE, scope, {MUIM_SetUData, MODALON, MUIA_Selected, FALSE});
    notify(button, MUIA_Selected, TRUE, scope, {MUIM_SetUData, MODALON, MUIA_UserData, MODALOFF});
  }
  // Added after the searches for 11: with its mark set earlier, the button would be found and
  // deselected by its own selection.
  notify(button, MUIA_Selected, TRUE, button, {MUIM_Set, MUIA_UserData, MODALON});
  notify(button, MUIA_Selected, FALSE, button, {MUIM_Set, MUIA_UserData, MODALOFF});
}

void wireeditor(paintdata* d) {
  Object* c = d->canvas;
  tohook(d, d->drawmodecycle, MUIA_Cycle_Active, MUIV_EveryTime, 2, MUIV_TriggerValue);
  const std::pair<Object*, ULONG> values[] = {
      {d->brushopacity, MUIA_CANVAS_BRUSHOPACITY}, {d->colouropacity, MUIA_CANVAS_COLOUROPACITY},
      {d->colour2opacity, MUIA_CANVAS_COLOUR2OPACITY}, {d->blurradius, MUIA_CANVAS_BLURRADIUS},
      {d->darken, MUIA_CANVAS_DARKEN}, {d->brighten, MUIA_CANVAS_BRIGHTEN}, {d->grain, MUIA_CANVAS_GRAIN},
      {d->mosaicsize, MUIA_CANVAS_MOSAICSIZE}, {d->arrowsize, MUIA_CANVAS_ARROWSIZE},
      {d->fillthreshold, MUIA_CANVAS_FILLTHRESHOLD}, {d->splineorder, MUIA_CANVAS_SPLINEORDER},
      {d->splinepoints, MUIA_CANVAS_SPLINEPOINTS}};
  for (auto [src, attr] : values) tocanvas(d, src, MUIA_Numeric_Value, attr);
  tocanvas(d, d->keepalpha, MUIA_Selected, MUIA_CANVAS_KEEPALPHA);
  tocanvas(d, d->colour1, MUIA_COLOURSWATCH_ARGB, MUIA_CANVAS_COLOUR1);
  tocanvas(d, d->colour2, MUIA_COLOURSWATCH_ARGB, MUIA_CANVAS_COLOUR2);
  tocanvas(d, d->arrowtype, MUIA_Cycle_Active, MUIA_CANVAS_ARROWTYPE);
  tocanvas(d, d->fillmode, MUIA_Cycle_Active, MUIA_CANVAS_FILLMODE);

  // Tool buttons: the hook first, then the radio rule (buildpalettes).
  for (LONG g : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14}) tohook(d, d->gadgets[g], MUIA_Selected, TRUE, 1, IPTR(d->gadgets[g]));
  // Each left press flips MUIA_PRESS_LMB, and its opposite becomes the filled state: 1 gives
  // FILLED 0, the next press gives 0 and FILLED 1. arrowtoolbutton and filltoolbutton swap icons
  // on the same attribute, so keep both sides in step.
  for (LONG g : {14, 15})
    if (Object* b = d->gadgets[g]) {
      // A second left press on the selected Arrow or Fill button switches its filled state.
      notify(b, MUIA_PRESS_LMB, MUIV_EveryTime, b, {MUIM_Set, MUIA_ICONBUTTON_FILLED, MUIV_NotTriggerValue});
      notify(b, MUIA_PRESS_LMB, MUIV_EveryTime, b, {MUIM_Set, MUIA_Selected, TRUE});
      // Same id and value as a selection of this button, so the hook gets the call it gets for a
      // newly picked tool.
      tohook(d, b, MUIA_PRESS_LMB, MUIV_EveryTime, 1, IPTR(b));
    }
  // Fires for both states, so the canvas also gets FALSE when modaltool drops this button in
  // favour of another.
  notify(d->gadgets[16], MUIA_Selected, MUIV_EveryTime, c, {MUIM_CANVAS_PICKCOLOUR, MUIV_TriggerValue});
  tocanvas(d, d->gadgets[21], MUIA_Selected, MUIA_CANVAS_SYMMETRY);
  if (Object* grab = d->gadgets[22]) {
    tohook(d, grab, MUIA_Selected, MUIV_EveryTime, 18, MUIV_TriggerValue);
    // The cycle is locked while the button is selected. The next line also moves it to entry 0,
    // and that change reaches the hook as id 2. Deselecting unlocks the cycle but does not bring
    // back the earlier entry.
    notify(grab, MUIA_Selected, MUIV_EveryTime, d->drawmodecycle, {MUIM_Set, MUIA_Disabled, MUIV_TriggerValue});
    notify(grab, MUIA_Selected, TRUE, d->drawmodecycle, {MUIM_Set, MUIA_Cycle_Active, 0});
    tohook(d, grab, MUIA_PRESS_RMB, MUIV_EveryTime, 19, MUIV_TriggerValue);
  }
  released(d, d->gadgets[20], c, {MUIM_CANVAS_MAGNIFIER, 1});
  if (Object* clear = d->gadgets[17]) {
    // A click clears the active layer; a right press held and released on it clears them all.
    notify(clear, MUIA_Pressed, FALSE, c, {MUIM_CANVAS_CLEARLAYER, IPTR(-2)});
    notify(clear, MUIA_PRESS_RMBHELD, FALSE, c, {MUIM_CANVAS_CLEARLAYER, IPTR(-1)});
  }
  released(d, d->gadgets[18], c, {MUIM_CANVAS_UNDO});
  released(d, d->gadgets[19], c, {MUIM_CANVAS_REDO});
  tohook(d, d->gadgets[35], MUIA_Pressed, FALSE, 24, 0);
  // The Text button (42) is wired with its window (textcreationwindow), which is made later.
  notify(d->gadgets[44], MUIA_Selected, MUIV_EveryTime, c, {MUIM_CANVAS_BRUSHRESIZE, MUIV_TriggerValue});
  notify(d->gadgets[58], MUIA_Selected, MUIV_EveryTime, c, {MUIM_CANVAS_BRUSHROTATE, MUIV_TriggerValue});
  notify(d->currentbrushbutton, MUIA_Pressed, FALSE, d->brusheswindow, {MUIM_Set, MUIA_Window_Open, TRUE});
  // The close gadget merely raises the request; the window stays open until MUIA_Window_Open is
  // cleared.
  notify(d->brusheswindow, MUIA_Window_CloseRequest, TRUE, d->brusheswindow, {MUIM_Set, MUIA_Window_Open, FALSE});
  tohook(d, d->brusheswindow, MUIA_AppMessage, MUIV_EveryTime, 26, MUIV_TriggerValue);
  // Line mode, step size and pattern stretch share id 57 with value 0, so the call does not tell
  // which one changed or to what.
  tohook(d, d->linemode, MUIA_Cycle_Active, MUIV_EveryTime, 57, 0);
  // The cycle's index is used as the page number, so pages and cycle entries must keep the same
  // order.
  notify(d->linemode, MUIA_Cycle_Active, MUIV_EveryTime, d->linemodepages, {MUIM_Set, MUIA_Group_ActivePage, MUIV_TriggerValue});
  // The index serves as a truth value: entry 0 leaves the step size usable, 1 or higher disables
  // it.
  notify(d->linemode, MUIA_Cycle_Active, MUIV_EveryTime, d->stepsize, {MUIM_Set, MUIA_Disabled, MUIV_TriggerValue});
  tohook(d, d->stepsize, MUIA_Numeric_Value, MUIV_EveryTime, 57, 0);
  tohook(d, d->patternstretch, MUIA_Selected, MUIV_EveryTime, 57, 0);
  tohook(d, d->shapeopacitycycle, MUIA_Cycle_Active, MUIV_EveryTime, 20, MUIV_TriggerValue);
  tohook(d, d->shapesizecycle, MUIA_Cycle_Active, MUIV_EveryTime, 21, MUIV_TriggerValue);
  tohook(d, d->brushopacitycycle, MUIA_Cycle_Active, MUIV_EveryTime, 22, MUIV_TriggerValue);
  tohook(d, d->brushsizecycle, MUIA_Cycle_Active, MUIV_EveryTime, 23, MUIV_TriggerValue);
  tohook(d, d->vscroller, MUIA_Prop_First, MUIV_EveryTime, 60, 0);
  tohook(d, d->hscroller, MUIA_Prop_First, MUIV_EveryTime, 60, 0);
  tocanvas(d, d->centretoggle, MUIA_Selected, MUIA_CANVAS_CENTRE);
  tocanvas(d, d->zoombutton, MUIA_Numeric_Value, MUIA_CANVAS_ZOOMINDEX);
  // The row number and the zoom button's value go to the same attribute, so equal numbers must
  // mean the same zoom step in both.
  tocanvas(d, d->zoomlist, MUIA_List_Active, MUIA_CANVAS_ZOOMINDEX);

  // The canvas drives the status bar, the scrollers, the zoom display and the buttons.
  notify(c, MUIA_CANVAS_ZOOMINDEX, MUIV_EveryTime, d->zoombutton, {MUIM_NoNotifySet, MUIA_Numeric_Value, MUIV_TriggerValue});
  // MUIM_NoNotifySet breaks the circle: a click in the list sets the canvas, which sets list and
  // button without their notifications setting the canvas again.
  notify(c, MUIA_CANVAS_ZOOMINDEX, MUIV_EveryTime, d->zoomlist, {MUIM_NoNotifySet, MUIA_List_Active, MUIV_TriggerValue});
  // Silent for the same reason: a move that starts in the canvas must not return from the scroller
  // as hook id 60.
  notify(c, MUIA_CANVAS_LEFT, MUIV_EveryTime, d->hscroller, {MUIM_NoNotifySet, MUIA_Prop_First, MUIV_TriggerValue});
  notify(c, MUIA_CANVAS_TOP, MUIV_EveryTime, d->vscroller, {MUIM_NoNotifySet, MUIA_Prop_First, MUIV_TriggerValue});
  notify(c, MUIA_CANVAS_VISWIDTH, MUIV_EveryTime, d->hscroller, {MUIM_NoNotifySet, MUIA_Prop_Visible, MUIV_TriggerValue});
  notify(c, MUIA_CANVAS_VISHEIGHT, MUIV_EveryTime, d->vscroller, {MUIM_NoNotifySet, MUIA_Prop_Visible, MUIV_TriggerValue});
  // Needs the attribute ids from POINTERX to PIXEL to be consecutive. The first becomes hook id 3,
  // the next 4, and so on, so an attribute inserted here shifts the later ids, and the run must
  // end below 18, the grab button's id.
  for (ULONG a = MUIA_CANVAS_POINTERX; a <= MUIA_CANVAS_PIXEL; ++a)
    tohook(d, c, a, MUIV_EveryTime, 3 + (a - MUIA_CANVAS_POINTERX), MUIV_TriggerValue);
  notify(c, MUIA_CANVAS_BRUSH, MUIV_EveryTime, d->self, {MUIM_Set, MUIA_PAINTCLASS_BRUSH, MUIV_TriggerValue});
  tohook(d, c, MUIA_CANVAS_CHANGES, MUIV_EveryTime, 50, MUIV_TriggerValue);
  // The middle word tells the three calls apart. The canvas's "no" value is handed on as it is,
  // not reversed.
  notify(c, MUIA_CANVAS_NOUNDO, MUIV_EveryTime, d->self, {MUIM_PAINTCLASS_ENABLE, 0, MUIV_TriggerValue});
  notify(c, MUIA_CANVAS_NOREDO, MUIV_EveryTime, d->self, {MUIM_PAINTCLASS_ENABLE, 1, MUIV_TriggerValue});
  notify(c, MUIA_CANVAS_NOREPEAT, MUIV_EveryTime, d->self, {MUIM_PAINTCLASS_ENABLE, 2, MUIV_TriggerValue});
}

void buildpalettes(paintdata* d) {
  // Tools: the selected button carries mark 1. The Pen starts selected.
  for (LONG g : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
    Object* b = d->gadgets[g];
    if (!b) continue;
    // With the Pen marked 1 and gadget 4 clicked, this deselects the Pen, the next line sets its
    // mark to 0, and gadget 4 then takes mark 1. In another order the old button would not be
    // found, or the new one would deselect itself.
    notify(b, MUIA_Selected, TRUE, d->self, {MUIM_SetUData, TOOLMARK, MUIA_Selected, FALSE});
    notify(b, MUIA_Selected, TRUE, d->self, {MUIM_SetUData, TOOLMARK, MUIA_UserData, 0});
    notify(b, MUIA_Selected, TRUE, b, {MUIM_Set, MUIA_UserData, TOOLMARK});
  }
  // Set silently, so neither the hook nor the radio rule runs; the mark therefore has to be given
  // by hand. Without it the first click on another tool would leave the Pen selected too.
  if (Object* pen = d->gadgets[1]) SetAttrs(pen, MUIA_NoNotify, TRUE, MUIA_Selected, TRUE, MUIA_UserData, TOOLMARK, TAG_DONE);
  // The silent selection above does not reach the canvas, so it is told its starting tool here.
  if (d->canvas) SetAttrs(d->canvas, MUIA_NoNotify, TRUE, MUIA_CANVAS_TOOL, TOOL_PEN, TAG_DONE);
  for (LONG g : {16, 22, 44, 58}) modaltool(d, d->gadgets[g]);
}
