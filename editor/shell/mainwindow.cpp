// The editor's main window contents and its Brushes window: the options bar, the toolbox, the
// canvas with its border scrollers, the status bar, the brush palettes and every notification
// that ties a gadget to the canvas or to the event hook.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "editor/canvas/canvas.h"
#include "editor/shell/gadgets.h"
#include "editor/shell/guibuilders.h"
#include "editor/shell/iconstrip.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "frame/builders.h"
#include "frame/helpers.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/list.h"
#include "platform/mui/menu.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"
#include "widgets/colour.h"
#include "widgets/iconbutton.h"
#include "widgets/press.h"

namespace {

// ---- small group builders ----
Object* group(bool horiz, std::initializer_list<Object*> kids, std::vector<TagItem> extra = {}) {
  return makegroup(horiz, kids, std::move(extra));
}
Object* hgroup(std::initializer_list<Object*> kids, std::vector<TagItem> extra = {}) { return group(true, kids, extra); }
Object* vgroup(std::initializer_list<Object*> kids, std::vector<TagItem> extra = {}) { return group(false, kids, extra); }
// Children fill the rows from left to right, so callers pad short rows with space(0) to keep a
// whole multiple of n. An empty list is allowed: brusheswindow starts both of its brush groups
// that way.
Object* columns(LONG n, const std::vector<Object*>& kids, std::vector<TagItem> extra = {}) {
  std::vector<TagItem> tags = {{MUIA_Group_Columns, IPTR(n)}};
  tags.insert(tags.end(), extra.begin(), extra.end());
  for (Object* k : kids) tags.push_back({MUIA_Group_Child, IPTR(k)});
  tags.push_back({TAG_DONE, 0});
  return MUI_NewObjectA(MUIC_Group, tags.data());
}
Object* pages(const std::vector<Object*>& kids, LONG active = 0) {
  std::vector<TagItem> tags = {{MUIA_Group_PageMode, TRUE}};
  // A null kid becomes an empty group instead of being dropped, so a page's number stays its index
  // in kids; optionsbar relies on this for the draw modes without options.
  for (Object* k : kids) tags.push_back({MUIA_Group_Child, IPTR(k ? k : vgroup({}))});
  tags.push_back({TAG_DONE, 0});
  Object* g = MUI_NewObjectA(MUIC_Group, tags.data());
  if (g && active) SetAttrs(g, MUIA_Group_ActivePage, IPTR(active), TAG_DONE);
  return g;
}
Object* empty() { return vgroup({}); }
Object* cycle(CONST_STRPTR const* entries, LONG active, std::vector<TagItem> extra = {}) {
  std::vector<TagItem> tags = {{MUIA_Cycle_Entries, IPTR(entries)}, {MUIA_Cycle_Active, IPTR(active)}};
  tags.insert(tags.end(), extra.begin(), extra.end());
  tags.push_back({TAG_DONE, 0});
  return MUI_NewObjectA(MUIC_Cycle, tags.data());
}
Object* textlabel(CONST_STRPTR text) { return labeltext(text, nullptr); }

// ---- notifications ----
void tohook(paintdata* d, Object* src, ULONG attr, IPTR value, IPTR id, IPTR hookvalue) {
  if (src)
    DoMethod(src, MUIM_Notify, attr, value, IPTR(d->self), 5, MUIM_CallHook, IPTR(&d->hook), IPTR(d), id, hookvalue);
}
// Calls method on dest when src is released. The length of method varies, so the message is
// assembled in a vector and sent with DoMethodA: {MUIM_Popstring_Close, 0} gives a count word of 2
// behind the four fixed words, seven words in all.
void onrelease(paintdata* d, Object* src, Object* dest, std::initializer_list<IPTR> method) {
  if (!src || !dest) return;
  std::vector<IPTR> w = {MUIM_Notify, MUIA_Pressed, FALSE, IPTR(dest), IPTR(method.size())};
  w.insert(w.end(), method.begin(), method.end());
  DoMethodA(src, reinterpret_cast<Msg>(w.data()));
}

// Icon buttons enter the gadget table under their cell.
Object* entered(paintdata* d, LONG cell, Object* button) {
  // This table is where the hotkeys find their buttons: pressgadget indexes it with the hotkey's
  // id. A button that could not be made is entered as null, which pressgadget tests for.
  if (cell >= 0 && cell < GADGETTABLESIZE) d->gadgets[cell] = button;
  return button;
}
Object* icon(paintdata* d, LONG cell, LONG inputmode = MUIV_InputMode_RelVerify, LONG rmb = PRESSMODE_NONE) {
  return entered(d, cell, iconbutton(d->classes[PC_ICONBUTTON], d->iconstrip, cell, inputmode, rmb));
}
Object* tool(paintdata* d, LONG cell, LONG t, LONG filled) {
  return entered(d, cell, toolbutton(d->classes[PC_ICONBUTTON], d->iconstrip, cell, t, filled, PRESSMODE_NONE));
}

// The index is the draw mode itself: optionsbar files its option pages under the same numbers, and
// fkeymodes in the hotkeys selects by them. An entry moved here has to move in
// drawmodetextnumbers, the DRAWMODE constants and fkeymodes as well.
const char* const drawmodetexts[15] = {"Brush",     "Colour", "Unavailable", "Tint",   "Blur",   "Darken",  "Brighten",
                                       "Grey",      "Grain",  "Mosaic",      "Negative", "Flip X", "Flip Y", "Clear",
                                       "Eraser"};
// Text number of each draw-mode entry ("Unavailable" has none).
const LONG drawmodetextnumbers[15] = {0, 1, -1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

const uint32_t palettecolours[16] = {0xFFFFFFFF, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFFFF00FF,
                                     0xFF00FFFF, 0xFF0000FF, 0xFF000000, 0xFFA0A0A0, 0xFF800000, 0xFF008000,
                                     0xFF808000, 0xFF800080, 0xFF008080, 0xFF000080};

// Makes one palette field whose clicks go straight to the colour fields without passing through
// the event hook. The notifications carry the colour as a fixed value, so changing the swatch's
// own colour later would not change what a click sets.
Object* swatch(paintdata* d, uint32_t colour) {
  MUI_CustomClass* c = d->classes[PC_PRESSSWATCH];
  if (!c) return nullptr;
  Object* s = NewObject(c->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_Button, MUIA_InputMode, MUIV_InputMode_RelVerify,
                        MUIA_COLOURSWATCH_ARGB, IPTR(colour), MUIA_Draggable, TRUE, MUIA_Dropable, FALSE,
                        MUIA_PRESS_RMBMODE, PRESSMODE_HOLD, TAG_DONE);
  // colour1 and colour2 have to exist by now, or the swatch is made without its notifications;
  // optionsbar creates both before its palette loop.
  if (s && d->colour1) {
    // A left click sets colour 1; a right press held and released on it sets colour 2.
    DoMethod(s, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(d->colour1), 3, MUIM_Set, MUIA_COLOURSWATCH_ARGB, IPTR(colour));
    if (d->colour2)
      DoMethod(s, MUIM_Notify, MUIA_PRESS_RMBHELD, FALSE, IPTR(d->colour2), 3, MUIM_Set, MUIA_COLOURSWATCH_ARGB,
               IPTR(colour));
  }
  return s;
}

// Builds a grid of four rows, each with a selector or label on the left and its choices in the
// middle. The gadgets worked with later are kept in d, while the groups own them.
Object* optionsbar(paintdata* d) {
  // Row 1: the draw-mode cycle and its option pages.
  CONST_STRPTR entries[16];
  for (int i = 0; i < 15; ++i)
    entries[i] = drawmodetextnumbers[i] < 0 ? drawmodetexts[i] : locstr(d, drawmodetexts[i], drawmodetextnumbers[i]);
  entries[15] = nullptr;
  // The cycle and drawmodepages both start at DRAWMODE_COLOUR. The two values have to agree, or
  // the bar opens with another mode's options.
  d->drawmodecycle = cycle(entries, DRAWMODE_COLOUR, {{MUIA_Weight, 0}});
  d->colour1 = colourfield(nullptr);
  d->colour2 = colourfield(nullptr);
  // One slot per draw mode. Slots left null become blank pages in pages, so a mode without
  // options, such as Tint, keeps its number and the later pages stay in step with the cycle.
  std::vector<Object*> modepages(15, nullptr);
  modepages[DRAWMODE_BRUSH] = valueslider(1, 255, 255, &d->brushopacity);
  modepages[DRAWMODE_COLOUR] = valueslider(1, 255, 255, &d->colouropacity);
  modepages[DRAWMODE_BLUR] = d->blurradius = newslider(1, 64, 2);
  modepages[DRAWMODE_DARKEN] = d->darken = newslider(1, 255, 32);
  modepages[DRAWMODE_BRIGHTEN] = d->brighten = newslider(1, 255, 32);
  modepages[DRAWMODE_GRAIN] = d->grain = newslider(2, 254, 16);
  d->mosaicsize = newslider(1, 64, 5);
  d->keepalpha = checklabel("Keep Alpha", nullptr);
  modepages[DRAWMODE_MOSAIC] = hgroup({d->mosaicsize, d->keepalpha});
  modepages[DRAWMODE_CLEAR] = hgroup({d->colour2, valueslider(0, 255, 0, &d->colour2opacity)});
  d->drawmodepages = pages(modepages, DRAWMODE_COLOUR);

  // Row 2: colour 1 and the palette.
  std::vector<Object*> swatches;
  for (uint32_t c : palettecolours) swatches.push_back(swatch(d, c));
  Object* palette = hgroup({hspacefixed(3), columns(8, swatches, {{MUIA_Group_Spacing, 0}}), hspacefixed(3),
                            icon(d, 16, MUIV_InputMode_Toggle)});
  // The second page is blank, so the palette can be taken out of sight without taking its cell out
  // of the grid.
  d->palettepages = pages({palette, empty()});

  // Row 3: the current brush and the brush palette.
  d->brushsizetext = centreboldtext("1");
  d->brushlabeltext = MUI_NewObject(MUIC_Text, MUIA_Text_PreParse, IPTR("\033c"), MUIA_Text_Contents, IPTR(""),
                                    MUIA_Text_SetMin, TRUE, MUIA_Text_SetMax, TRUE, TAG_DONE);
  d->brushinfogroup = vgroup({d->brushsizetext, MUI_MakeObject(MUIO_HBar, 0), d->brushlabeltext}, {{MUIA_Group_Spacing, 0}});
  // A plain group becomes a single button here: the input mode and the button frame are on the
  // group, so a click on the texts or the image counts as a press of the whole.
  d->currentbrushbutton =
      hgroup({d->brushinfogroup, MUI_MakeObject(MUIO_VBar, 0),
              MUI_NewObject(MUIC_Text, MUIA_Text_Contents, IPTR("\033I[6:39]"), MUIA_Text_SetMin, TRUE, MUIA_Text_SetMax,
                            TRUE, TAG_DONE)},
             {{MUIA_Frame, IPTR(MUIV_Frame_Button)}, {MUIA_Background, IPTR(MUII_ButtonBack)}, {MUIA_Weight, 0},
              {MUIA_InputMode, IPTR(MUIV_InputMode_RelVerify)}});
  std::vector<Object*> quick;
  Object* quickgroup = hgroup({}, {{MUIA_Group_Spacing, 0}});
  for (int i = 0; i < 9; ++i) {
    Object* e = addbrushentry(d, quickgroup, d->builtin[quickpalettebrushes[i]]);
    if (i == 0) d->firstquickentry = e;
  }
  static const LONG quickradius[4] = {1, 2, 4, 5};
  for (int k = 0; k < 4; ++k) {
    // Index 7 holds radius 1, so the four buttons show entries 7, 8, 10 and 11. The hook below is
    // given the button's position k, 0 to 3, not the radius.
    brushrecord* shown = d->builtin[7 + quickradius[k] - 1];  // the built-in round brushes, radius 1..7
    d->quicksize[k] = brushlabelbutton(shown);
    tohook(d, d->quicksize[k], MUIA_Pressed, FALSE, 28, IPTR(k));
  }
  d->growbutton = framedtextbutton("+", 0);
  d->shrinkbutton = framedtextbutton("-", 0);
  for (auto [b, op] : {std::pair{d->growbutton, 17}, std::pair{d->shrinkbutton, 18}})
    if (b) {
      onrelease(d, b, d->self, {MUIM_PAINTCLASS_BRUSHOP, IPTR(op)});
      // MUIA_Timer is triggered repeatedly while the button is held, so a long press keeps
      // repeating the operation, and letting go adds the one from the release notification.
      DoMethod(b, MUIM_Notify, MUIA_Timer, MUIV_EveryTime, IPTR(d->self), 2, MUIM_PAINTCLASS_BRUSHOP, IPTR(op));
    }
  Object* brushrow = hgroup({quickgroup, hspacefixed(3), MUI_MakeObject(MUIO_VBar, 0), hspacefixed(3), d->quicksize[0],
                             d->quicksize[1], d->quicksize[2], d->quicksize[3], d->growbutton, d->shrinkbutton,
                             space(200)});

  // Row 4: the tool's label and options.
  CONST_STRPTR arrowentries[8];
  for (int i = 0; i < 7; ++i) {
    static const char* const names[7] = {"Normal", "Exaggerated", "Pointy End", "Snaky End", "Arrowy End", "Thinly",
                                         "Thinly End"};
    // The text numbers do not run on, hence the table. Position i is also the cycle's entry number
    // and picks picture 66 + i, from 66 for Normal to 72 for Thinly End.
    static const LONG numbers[7] = {16, 17, 18, 19, 35, 48, 49};
    arrowentries[i] = iconimagetext(d->iconstrip, 66 + i, "", locstr(d, names[i], numbers[i]), 2, 2, &d->owned);
    // The bare English name stands in for a missing image text, since a null in the middle would
    // end the entry list early and hide the types after it.
    if (!arrowentries[i]) arrowentries[i] = names[i];
  }
  arrowentries[7] = nullptr;
  d->arrowtype = cycle(arrowentries, 0);
  d->arrowsize = newslider(1, 40, 5);
  d->fillthreshold = newslider(0, 255, 0);
  static CONST_STRPTR const fillentries[] = {"Colour", "Alpha", "Both", nullptr};
  d->fillmode = cycle(fillentries, 0, {{MUIA_Font, IPTR(MUIV_Font_Tiny)}});
  d->splineorder = newslider(1, 8, 2);
  d->splinepoints = newslider(2, 15, 10);
  // Label and options are separate page groups because they sit in different columns of the grid.
  // Both list blank, Arrow, Fill, Spline in that order, so a tool needs the same page number in
  // both.
  d->toollabelpages = pages({empty(), righttext("Arrow"), righttext("Fill"), righttext("Spline")});
  d->tooloptionpages =
      pages({empty(), hgroup({textlabel(locstr(d, "Type:", 14)), d->arrowtype, d->arrowsize}),
             hgroup({textlabel(locstr(d, "Thresh:", 15)), d->fillthreshold, d->fillmode}),
             hgroup({textlabel(locstr(d, "Order:", 55)), d->splineorder, textlabel(locstr(d, "Points:", 56)),
                     d->splinepoints})});

  // Twelve children in three columns make the four rows, with space(0) closing each row. A child
  // added or dropped alone would shift everything after it into the wrong column.
  Object* grid = columns(3, {d->drawmodecycle, d->drawmodepages, space(0), hgroup({d->colour1, space(0)}),
                             d->palettepages, space(0), d->currentbrushbutton, brushrow, space(0), d->toollabelpages,
                             d->tooloptionpages, space(0)});
  return hgroup({grid, space(100)}, {{MUIA_VertWeight, 0}});
}

// Builds the three-column tool grid. Each button is entered in d->gadgets under its cell as it is
// made, which is what ties a hotkey to it: "f" has id 15 and reaches the fill button entered at
// cell 15.
Object* toolbox(paintdata* d) {
  MUI_CustomClass* ic = d->classes[PC_ICONBUTTON];
  Object* arrow = entered(d, 14, arrowtoolbutton(ic, d->iconstrip, 14, 38, TOOL_ARROW, 0, &d->owned));
  Object* fill = entered(d, 15, filltoolbutton(ic, d->iconstrip, 15, 45, TOOL_FILL, &d->owned));
  Object* grab = entered(d, 22, grabbrushbutton(ic, d->iconstrip, 22, 89, PRESSMODE_HOLD, &d->owned));
  Object* box = columns(3,
                        {tool(d, 0, TOOL_DOT, 0), tool(d, 1, TOOL_PEN, 0), tool(d, 2, TOOL_PEN, 1),
                         tool(d, 3, TOOL_LINE, 0), tool(d, 4, TOOL_POLYGON, 0), tool(d, 5, TOOL_POLYGON, 1),
                         arrow, tool(d, 6, TOOL_SPLINE, 0), tool(d, 7, TOOL_SPLINE, 1),
                         fill, tool(d, 8, TOOL_RECTANGLE, 0), tool(d, 9, TOOL_RECTANGLE, 1),
                         icon(d, 21, MUIV_InputMode_Toggle, PRESSMODE_HOLD), tool(d, 10, TOOL_CIRCLE, 0),
                         tool(d, 11, TOOL_CIRCLE, 1),
                         grab, tool(d, 12, TOOL_ELLIPSE, 0), tool(d, 13, TOOL_ELLIPSE, 1),
                         icon(d, 20), space(0), icon(d, 35),
                         icon(d, 42), space(0), space(0),
                         icon(d, 18, MUIV_InputMode_RelVerify, PRESSMODE_HOLD),
                         icon(d, 19, MUIV_InputMode_RelVerify, PRESSMODE_HOLD),
                         icon(d, 17, MUIV_InputMode_RelVerify, PRESSMODE_HOLD)},
                        {{MUIA_Group_Spacing, 0}, {MUIA_VertWeight, 0}});
  // These start disabled, and pressgadget passes over a disabled gadget, so the keys "u" and "U",
  // ids 18 and 19, do nothing until the buttons are enabled.
  for (LONG g : {18, 19, 35})
    if (d->gadgets[g]) SetAttrs(d->gadgets[g], MUIA_Disabled, TRUE, TAG_DONE);
  d->toolgroup = box;
  return vgroup({box, space(5), space(5), space(5)}, {{MUIA_HorizWeight, 0}});
}

Object* statusbar(paintdata* d) {
  // MUIA_FixWidthTxt reserves the width of four digits and the preparse code sets the number flush
  // right, so the bar does not shift as the coordinates change.
  d->xtext = MUI_NewObject(MUIC_Text, MUIA_Font, MUIV_Font_Fixed, MUIA_Text_PreParse, IPTR("\033r"), MUIA_FixWidthTxt,
                           IPTR("0000"), MUIA_Text_Contents, IPTR("0"), TAG_DONE);
  d->ytext = MUI_NewObject(MUIC_Text, MUIA_Font, MUIV_Font_Fixed, MUIA_Text_PreParse, IPTR("\033r"), MUIA_FixWidthTxt,
                           IPTR("0000"), MUIA_Text_Contents, IPTR("0"), TAG_DONE);
  auto fixed = [](CONST_STRPTR width) {
    return MUI_NewObject(MUIC_Text, MUIA_Font, MUIV_Font_Fixed, MUIA_Text_PreParse, IPTR("\033r"), MUIA_FixWidthTxt,
                         IPTR(width), MUIA_Text_Contents, IPTR(""), TAG_DONE);
  };
  d->dragwidthtext = fixed("0000");
  d->dragheighttext = fixed("0000");
  d->diagonaltext = fixed("0000.00");
  d->angletext = fixed("000.00\xB0");
  d->speedgauge = MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Max, 100, MUIA_Gauge_InfoText, IPTR("%ld"),
                                TAG_DONE);
  Object* speed = hgroup({MUI_MakeObject(MUIO_VBar, 0), leftboldtext("Speed:"), d->speedgauge}, {{MUIA_ShowMe, FALSE}});
  Object* dragpage = pages({hgroup({leftboldtext("Size:"), d->dragwidthtext, leftboldtext("x"), d->dragheighttext,
                                    MUI_MakeObject(MUIO_VBar, 0), leftboldtext("Diagonal:"), d->diagonaltext,
                                    MUI_MakeObject(MUIO_VBar, 0), leftboldtext("Angle:"), d->angletext, speed},
                                   {{MUIA_Group_Spacing, 2}})});
  d->hextext = hexcolourtext();
  d->argbtext = argbtext();
  d->centretoggle = icontextpair(d->iconstrip, 96, 97, 0, 0, &d->owned);
  Object* zoomout = icontext(d->iconstrip, 98, 0, 0, &d->owned);
  Object* zoomin = icontext(d->iconstrip, 99, 0, 0, &d->owned);
  MUI_CustomClass* nb = d->classes[PC_NUMBUTTON];
  // The value is a zoom step, 0 to ZOOMSTEPS - 1, not a percentage. Step 12 is also made the
  // active list entry below, and the two starting values have to match.
  d->zoombutton = nb ? NewObject(nb->mcc_Class, nullptr, MUIA_NUMFORMAT_MODE, NUMFORMAT_ZOOM, MUIA_Numeric_Min, 0,
                                 MUIA_Numeric_Max, ZOOMSTEPS - 1, MUIA_Numeric_Value, 12, MUIA_Numeric_Default, 12, TAG_DONE)
                     : nullptr;
  d->zoomlist = MUI_NewObject(MUIC_List, MUIA_Frame, MUIV_Frame_InputList, TAG_DONE);
  // The insert reads ZOOMSTEPS pointers from zoomtexts, so that array needs at least that many;
  // without it the list stays empty.
  if (d->zoomlist && d->zoomtexts) {
    DoMethod(d->zoomlist, MUIM_List_Insert, IPTR(d->zoomtexts), IPTR(ZOOMSTEPS), MUIV_List_Insert_Bottom);
    SetAttrs(d->zoomlist, MUIA_List_Active, 12, TAG_DONE);
  }
  d->zoompop = MUI_NewObject(MUIC_Popobject, MUIA_Popstring_String, IPTR(d->zoombutton), MUIA_Popstring_Button,
                             IPTR(MUI_MakeObject(MUIO_PopButton, MUII_PopUp)), MUIA_Popobject_Object,
                             IPTR(MUI_NewObject(MUIC_Listview, MUIA_Listview_List, IPTR(d->zoomlist), TAG_DONE)), TAG_DONE);
  if (zoomout && d->zoombutton) {
    // The numeric button alone is stepped: it sets the canvas, and the canvas sets the list
    // without notification. Stepping the list as well would step the canvas twice.
    DoMethod(zoomout, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(d->zoombutton), 2, MUIM_Numeric_Decrease, 1);
  }
  if (zoomin && d->zoombutton) {
    DoMethod(zoomin, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(d->zoombutton), 2, MUIM_Numeric_Increase, 1);
  }
  return hgroup({leftboldtext("XY:"), d->xtext, leftboldtext(","), d->ytext, MUI_MakeObject(MUIO_VBar, 0), dragpage,
                 MUI_MakeObject(MUIO_VBar, 0), leftboldtext("ARGB:"), d->hextext, hspacefixed(3), d->argbtext,
                 MUI_MakeObject(MUIO_VBar, 0), space(100), d->centretoggle, MUI_MakeObject(MUIO_VBar, 0), zoomout,
                 d->zoompop, zoomin, MUI_MakeObject(MUIO_VBar, 0), space(100)},
                {{MUIA_Group_Spacing, 0}, {MUIA_InnerLeft, 0}, {MUIA_InnerRight, 0}, {MUIA_InnerTop, 0},
                 {MUIA_InnerBottom, 0}, {MUIA_Frame, IPTR(MUIV_Frame_None)}, {MUIA_VertWeight, 0}});
}

// The Brushes window, with its two pop-ups (resize and rotate) in the brush tools.
Object* brusheswindow(paintdata* d) {
  // The pieces are made from the inside out: brush groups, pop-ups, tools, modifiers and line
  // mode, then the window around them, and last the notifications, which need both of their ends
  // to exist.
  std::vector<Object*> none;
  d->builtingroup = columns(7, none, {{MUIA_Group_Spacing, 0}});
  for (int i = 0; i < BUILTINBRUSHCOUNT; ++i) addbrushentry(d, d->builtingroup, d->builtin[i]);
  d->userbrushgroup = columns(7, none, {{MUIA_Group_Spacing, 0}});

  // The resize pop-up.
  static CONST_STRPTR const modes[] = {"Absolute", "Percentage", nullptr};
  d->resizemode = cycle(modes, 0);
  MUI_CustomClass* nb = d->classes[PC_NUMBUTTON];
  // It starts disabled because resizemode starts on Absolute; the notifications at the end keep
  // the two in step. Values below 0 can be entered.
  d->resizepercent = nb ? NewObject(nb->mcc_Class, nullptr, MUIA_Numeric_Min, -1000, MUIA_Numeric_Max, 1000,
                                    MUIA_Numeric_Value, 100, MUIA_Numeric_Default, 100, MUIA_Numeric_Format,
                                    IPTR("%ld%%"), MUIA_Disabled, TRUE, TAG_DONE)
                        : nullptr;
  MUI_CustomClass* us = d->classes[PC_UNITSTRING];
  // numentryrow returns the row for the layout and stores the entry itself through its second
  // argument, so that the notifications below can watch it.
  Object* widthrow = numentryrow(us, &d->resizewidth, "px", 0, 0, 4096);
  Object* heightrow = numentryrow(us, &d->resizeheight, "px", 0, 0, 4096);
  Object* sizerow = numentryrow(us, &d->resizesize, "px", 0, 0, 4096);
  // Each page has its own pair, since an object can have just one parent; both pairs send the same
  // hook ids, 55 for "* 2" and 56 for "/ 2".
  Object* twice1 = framedtextbutton("* 2", 0);
  Object* half1 = framedtextbutton("/ 2", 0);
  Object* twice2 = framedtextbutton("* 2", 0);
  Object* half2 = framedtextbutton("/ 2", 0);
  d->resizekeep = checklabel("Keep Aspect-Ratio", nullptr);
  d->resizepages = pages({vgroup({columns(2, {textlabel("Width:"), widthrow, textlabel("Height:"), heightrow}),
                                  hgroup({twice1, half1, d->resizekeep})}),
                          vgroup({columns(2, {textlabel("Size:"), sizerow}), hgroup({twice2, half2})})});
  Object* resizego = framedtextbutton("Resize", 0);
  Object* resizeabort = framedtextbutton("Abort", 0);
  Object* resizebody = vgroup({hgroup({d->resizemode, d->resizepercent}), d->resizepages,
                               hgroup({resizego, space(100), resizeabort})});
  d->resizepop = MUI_NewObject(MUIC_Popobject, MUIA_Popstring_Button, IPTR(icon(d, 60)), MUIA_Popobject_Object,
                               IPTR(resizebody), MUIA_Popobject_Light, FALSE, MUIA_Popobject_Follow, FALSE,
                               MUIA_Window_Title, IPTR("Resize Brush"), TAG_DONE);

  // The rotate pop-up.
  Object* anglerow = numentryrow(us, &d->rotateangle, "\xB0", 0, -360, 360);
  Object* rotatego = framedtextbutton("Rotate", 0);
  Object* rotateabort = framedtextbutton("Abort", 0);
  d->rotatepop = MUI_NewObject(MUIC_Popobject, MUIA_Popstring_Button, IPTR(icon(d, 59)), MUIA_Popobject_Object,
                               IPTR(vgroup({hgroup({textlabel("Angle:"), anglerow}),
                                            hgroup({rotatego, space(100), rotateabort})})),
                               MUIA_Window_Title, IPTR("Rotate Brush"), TAG_DONE);

  // The brush tools.
  static CONST_STRPTR const scalings[] = {"Nearest Neighbor", "Box", "Bilinear", "Bicubic", "Lanczos", nullptr};
  d->scalecycle = cycle(scalings, 1);
  d->smoothrotate = checklabel("High Quality Rotation", nullptr);
  // Makes a tool button and has its release send a brush operation to the editor. Cell and
  // operation are separate numbers: the key "x" has id 29, presses cell 29 and so runs operation
  // 6. An operation of -1 means no notification, as for the toggles at cells 44 and 58.
  auto op = [&](LONG cell, LONG operation, LONG inputmode = MUIV_InputMode_RelVerify) {
    Object* b = icon(d, cell, inputmode);
    if (operation >= 0) onrelease(d, b, d->self, {MUIM_PAINTCLASS_BRUSHOP, IPTR(operation), 0});  // 16 reads a brush word
    return b;
  };
  // labeltext gets the longest of these for Scaling, Stepsize and Linemode alike, so that the
  // gadgets beside them line up across separate groups.
  static CONST_STRPTR const widths[] = {"Linemode:", "Stepsize:", "Filter:", nullptr};
  CONST_STRPTR labelwidth = longeststring(widths);
  // Three rows of ten. space(0) holds the unused places, which keeps both pop-ups in the sixth
  // column, one above the other.
  Object* tools = columns(10, {op(44, -1, MUIV_InputMode_Toggle), op(23, 0), op(24, 1), op(25, 2), op(29, 6), d->resizepop,
                               op(26, 3), op(27, 4), op(28, 5), op(30, 7),
                               op(58, -1, MUIV_InputMode_Toggle), op(54, 8), op(31, 10), op(57, 12), space(0),
                               d->rotatepop, op(55, 9), op(56, 11), space(0), space(0),
                               op(32, 14), op(33, 15), op(34, 16), op(43, 20), space(0), space(0), space(0), space(0),
                               space(0), space(0)},
                          {{MUIA_Group_Spacing, 0}});
  Object* scaling = columns(2, {labeltext("Scaling:", labelwidth), d->scalecycle, labeltext("", labelwidth), d->smoothrotate});
  Object* brushtools = hgroup({tools, MUI_MakeObject(MUIO_VBar, 0), scaling},
                              {{MUIA_Frame, IPTR(MUIV_Frame_Group)}, {MUIA_FrameTitle, IPTR(locstr(d, "Brush Tools", 34))}});

  // The modifiers, made hidden and never shown.
  static CONST_STRPTR const modifiermodes[] = {"None", "Velocity", "Pressure", nullptr};
  static CONST_STRPTR const modwidths[] = {"Opacity Modifier:", "Size Modifier:", nullptr};
  CONST_STRPTR modwidth = longeststring(modwidths);
  // Makes one modifier row. k is its slot in modifierspeed and modifiervalues and also chooses the
  // wording, Opacity for 0 and 2, Size for 1 and 3. With single set there is one value and no
  // speed entry, so modifierspeed[3] is not written here.
  auto modifier = [&](CONST_STRPTR label, Object** cyc, int k, bool single) {
    *cyc = cycle(modifiermodes, 0);
    Object* speedrow = single ? nullptr : numentryrow(us, &d->modifierspeed[k], "px", 25, 1, 100);
    if (speedrow) SetAttrs(speedrow, MUIA_ShowMe, FALSE, TAG_DONE);
    Object* values = single ? columns(2, {textlabel("Size:"), numentryrow(us, nullptr, "%", 0, 0, 100)})
                            : columns(4, {textlabel(k == 0 || k == 2 ? "Opacity 1:" : "Size 1:"),
                                          numentryrow(us, nullptr, "%", 0, 0, 100), textlabel("Speed:"), speedrow,
                                          textlabel(k == 0 || k == 2 ? "Opacity 2:" : "Size 2:"),
                                          numentryrow(us, nullptr, "%", 100, 0, 100), checklabel("Inverse", nullptr)});
    if (values) SetAttrs(values, MUIA_Disabled, TRUE, TAG_DONE);
    d->modifiervalues[k] = values;
    return hgroup({labeltext(label, modwidth), *cyc, values});
  };
  d->modifierpages = pages({vgroup({modifier("Shape Opacity Modifier:", &d->shapeopacitycycle, 0, false),
                                    modifier("Shape Size Modifier:", &d->shapesizecycle, 1, false)}),
                            vgroup({modifier("Brush Opacity Modifier:", &d->brushopacitycycle, 2, false),
                                    modifier("Brush Size Modifier:", &d->brushsizecycle, 3, true)})});
  if (d->modifierpages) SetAttrs(d->modifierpages, MUIA_ShowMe, FALSE, TAG_DONE);

  // The line mode.
  static CONST_STRPTR const linemodes[] = {"Use Stepsize", "Use Pattern", nullptr};
  d->linemode = cycle(linemodes, 0);
  MUI_CustomClass* ns = d->classes[PC_NUMSLIDER];
  d->stepsize = ns ? NewObject(ns->mcc_Class, nullptr, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 256, MUIA_Numeric_Value, 1,
                               MUIA_Numeric_Default, 1, TAG_DONE)
                   : nullptr;
  MUI_CustomClass* pl = d->classes[PC_PATTERNLIST];
  d->patternlist = pl ? NewObject(pl->mcc_Class, nullptr, TAG_DONE) : nullptr;
  d->patterntext = MUI_NewObject(MUIC_Text, MUIA_Frame, MUIV_Frame_Text, MUIA_Text_Contents, IPTR(""), TAG_DONE);
  Object* patclose = framedtextbutton("Close", 0);
  Object* patreload = framedtextbutton("Reload Patterns", 0);
  d->patternpop = MUI_NewObject(MUIC_Popobject, MUIA_Popstring_String, IPTR(d->patterntext), MUIA_Popstring_Button,
                                IPTR(MUI_MakeObject(MUIO_PopButton, MUII_PopUp)), MUIA_Popobject_Object,
                                IPTR(vgroup({MUI_NewObject(MUIC_Listview, MUIA_Listview_List, IPTR(d->patternlist), TAG_DONE),
                                             hgroup({patclose, patreload})})),
                                TAG_DONE);
  d->patternstretch = checklabel("Auto-Size", nullptr);
  // The pages follow linemode's entries, 0 for the step size and 1 for the pattern.
  d->linemodepages = pages({hgroup({labeltext(locstr(d, "Stepsize:", 33), labelwidth), d->stepsize}),
                            hgroup({d->patternpop, d->patternstretch})});
  Object* linemode = vgroup({hgroup({labeltext("Linemode:", labelwidth), d->linemode}), d->linemodepages},
                            {{MUIA_Frame, IPTR(MUIV_Frame_Group)}});

  Object* root = vgroup({d->builtingroup, d->userbrushgroup, brushtools, d->modifierpages, linemode},
                        {{MUIA_Frame, IPTR(MUIV_Frame_Group)}});
  // The window is created closed. MUIA_Window_ID is the key under which MUI remembers its position
  // and size, so it has to differ from the application's other windows and stay the same.
  d->brusheswindow = MUI_NewObject(MUIC_Window, MUIA_Window_Title, IPTR("Brushes"), MUIA_Window_ID, MAKE_ID('P', 'R', 'V', '1'),
                                   MUIA_Window_AppWindow, TRUE, MUIA_Window_RootObject, IPTR(root), TAG_DONE);

  // The pop-ups' own buttons.
  tohook(d, resizego, MUIA_Pressed, FALSE, 52, 0);
  if (resizeabort && d->resizepop) onrelease(d, resizeabort, d->resizepop, {MUIM_Popstring_Close, 0});
  tohook(d, rotatego, MUIA_Pressed, FALSE, 51, 0);
  // Return in the angle field sends the same id as the Rotate button, so both take the same path
  // through the hook.
  tohook(d, d->rotateangle, MUIA_String_Acknowledge, MUIV_EveryTime, 51, 0);
  if (rotateabort && d->rotatepop) onrelease(d, rotateabort, d->rotatepop, {MUIM_Popstring_Close, 0});
  // MUIV_EveryTime also fires for a value set by code, so if the handling of one field sets the
  // other with notification on, that second field's event follows too.
  tohook(d, d->resizewidth, MUIA_Numeric_Value, MUIV_EveryTime, 53, MUIV_TriggerValue);
  tohook(d, d->resizeheight, MUIA_Numeric_Value, MUIV_EveryTime, 54, MUIV_TriggerValue);
  for (Object* b : {twice1, twice2}) tohook(d, b, MUIA_Pressed, FALSE, 55, 0);
  for (Object* b : {half1, half2}) tohook(d, b, MUIA_Pressed, FALSE, 56, 0);
  // The two rules are opposites. Absolute, entry 0, disables the percentage and enables the pages;
  // Percentage, entry 1, does the reverse. That agrees with the state built above, where the
  // percentage starts disabled.
  if (d->resizemode && d->resizepercent) {
    DoMethod(d->resizemode, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, IPTR(d->resizepercent), 3, MUIM_Set,
             MUIA_Disabled, MUIV_NotTriggerValue);
    DoMethod(d->resizemode, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, IPTR(d->resizepages), 3, MUIM_Set,
             MUIA_Disabled, MUIV_TriggerValue);
  }
  if (patclose && d->patternpop) onrelease(d, patclose, d->patternpop, {MUIM_Popstring_Close, 0});
  tohook(d, patreload, MUIA_Pressed, FALSE, 59, 0);
  // Moving through the list reports id 58 each time, while a double click also closes the pop-up,
  // with 1 for success where the Close button passes 0.
  if (d->patternlist && d->patternpop) {
    tohook(d, d->patternlist, MUIA_List_Active, MUIV_EveryTime, 58, 0);
    DoMethod(d->patternlist, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, IPTR(d->patternpop), 2, MUIM_Popstring_Close, 1);
  }
  return d->brusheswindow;
}

}  // namespace

// First of two stages. It makes the canvas with its scrollers and two nearly empty groups, and
// hands the groups out through area and status; filleditorgui fills them later. Both are to be
// used only on TRUE, since a canvas that cannot be made returns before either is written.
BOOL buildeditorgui(paintdata* d, const uint32_t* pixels, LONG width, LONG height, Object** area, Object** status) {
  MUI_CustomClass* cc = d->classes[PC_CANVAS];
  d->canvas = cc ? NewObject(cc->mcc_Class, nullptr, MUIA_CANVAS_BRUSH, IPTR(d->builtin[0]), MUIA_CANVAS_WIDTH,
                             IPTR(width), MUIA_CANVAS_HEIGHT, IPTR(height), MUIA_InnerLeft, 0, MUIA_InnerRight, 0,
                             MUIA_InnerTop, 0, MUIA_InnerBottom, 0, MUIA_FillArea, FALSE, TAG_DONE)
                 : nullptr;
  if (!d->canvas) return FALSE;
  // The scrollers appear in the window's border but are still members of canvasarea. Entries and
  // visible both at 1 mean there is nothing to scroll until real sizes are set.
  d->vscroller = MUI_NewObject(MUIC_Prop, MUIA_Prop_UseWinBorder, MUIV_Prop_UseWinBorder_Right, MUIA_Prop_Entries, 1,
                               MUIA_Prop_First, 1, MUIA_Prop_Visible, 1, TAG_DONE);
  d->hscroller = MUI_NewObject(MUIC_Prop, MUIA_Prop_UseWinBorder, MUIV_Prop_UseWinBorder_Bottom, MUIA_Prop_Horiz, TRUE,
                               MUIA_Prop_Entries, 1, MUIA_Prop_First, 1, MUIA_Prop_Visible, 1, TAG_DONE);
  d->canvasarea = vgroup({hgroup({d->canvas, d->vscroller}, {{MUIA_Group_Spacing, 1}}), d->hscroller},
                         {{MUIA_Group_Spacing, 1}});
  // The rest holds objects that name the editor (palette entries, notifications to it): it is
  // built into these two groups once the editor exists (filleditorgui).
  *area = vgroup({}, {{MUIA_Group_Spacing, 0}});
  *status = vgroup({MUI_MakeObject(MUIO_HBar, 0)}, {{MUIA_Group_Spacing, 0}, {MUIA_VertWeight, 0}});
  if (!*area || !*status || !d->canvasarea) {
    for (Object* o : {*area, *status, d->canvasarea})
      if (o) MUI_DisposeObject(o);
    // canvasarea owns the canvas, so disposing of that group above takes the canvas along; the
    // canvas is disposed of by itself just when there is no such group.
    if (!d->canvasarea) MUI_DisposeObject(d->canvas);
    *area = *status = d->canvasarea = d->canvas = nullptr;
    return FALSE;
  }
  d->areagroup = *area;
  d->statusgroup = *status;
  return TRUE;
}

// Second stage, for one call after buildeditorgui has returned TRUE: a repeat would add second
// bars and overwrite the pointers in d. It builds the bars, hangs them in the two groups, then
// makes the Brushes window, which is kept in d->brusheswindow. The icon strip, the classes and the
// built-in brushes have to be in d by then.
void filleditorgui(paintdata* d) {
  Object* options = optionsbar(d);
  Object* below = hgroup({toolbox(d), d->canvasarea}, {{MUIA_Group_Spacing, 0}});
  d->canvasarea = nullptr;  // the group owns it now
  if (options) DoMethod(d->areagroup, OM_ADDMEMBER, IPTR(options));
  if (below) DoMethod(d->areagroup, OM_ADDMEMBER, IPTR(below));
  if (Object* bar = statusbar(d)) DoMethod(d->statusgroup, OM_ADDMEMBER, IPTR(bar));
  brusheswindow(d);
  // The Repeat button's context menu.
  static const char* const repeats[3] = {"Use Current Drawmode", "Use Current Brush", "Use Current Colour"};
  Object* menu = MUI_NewObject(MUIC_Menu, MUIA_Menu_Title, IPTR(locstr(d, "RepeatOp Modes", 29)), TAG_DONE);
  for (int i = 0; i < 3 && menu; ++i) {
    // The titles take text numbers 30 to 32. The items toggle with no exclusion between them, so
    // the three marks can be set in any combination.
    d->repeatitems[i] = MUI_NewObject(MUIC_Menuitem, MUIA_Menuitem_Title, IPTR(locstr(d, repeats[i], 30 + i)),
                                      MUIA_Menuitem_Checkit, TRUE, MUIA_Menuitem_Toggle, TRUE, TAG_DONE);
    if (d->repeatitems[i]) DoMethod(menu, OM_ADDMEMBER, IPTR(d->repeatitems[i]));
  }
  d->repeatmenu = menu ? MUI_NewObject(MUIC_Menustrip, MUIA_Family_Child, IPTR(menu), TAG_DONE) : nullptr;
  // toolbox enters the button at cell 35, so the menu has to be attached after that call.
  if (d->repeatmenu && d->gadgets[35]) SetAttrs(d->gadgets[35], MUIA_ContextMenu, IPTR(d->repeatmenu), TAG_DONE);
}
