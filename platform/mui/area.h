// Area.mui: the base of everything that takes room in a window. It holds the box, the frame, the
// background, the font, the selected/pressed/disabled state and the input mode, and answers the
// drawing and layout methods.
//
// Life of an area inside a window: MUIM_Setup (render info known: _rp, _win, _app, the font) ->
// MUIM_AskMinMax (sizes) -> the box is placed (MUIM_Layout, ours) -> MUIM_Show -> MUIM_Draw ...
// -> MUIM_Hide -> MUIM_Cleanup. Setup/Cleanup and Show/Hide nest in pairs and may repeat (a relayout
// hides and shows again without a cleanup). MUI_Redraw draws synchronously while the object is
// shown and does nothing otherwise.
//
// Input modes (MUIA_InputMode), run by the window after every event handler that did not eat the
// event, for the deepest shown, enabled object with an input mode under the pointer:
//   relverify: a left press inside sets Selected TRUE and Pressed TRUE; moving out and back in
//     flips Selected; a release inside sets Selected FALSE and then Pressed FALSE (the "released"
//     event); a release outside leaves Pressed TRUE->FALSE silently (no notification).
//     While held, MUIA_Timer counts up on the virtual clock (first after 300 ms, then every 50 ms).
//   immediate: a press sets Selected TRUE.   toggle: a press flips Selected.
// Drag and drop (drag.h): a left press on a MUIA_Draggable object that moves more than
// MUI_DRAG_THRESHOLD pixels becomes a drag (a relverify hold then ends silently, no click);
// MUIM_DragQuery goes to the MUIA_Dropable object under the pointer, MUIM_DragDrop to it on the
// release when it accepted.
// Disabled objects ignore user input; programmatic sets still work.
// Change-only: Selected and Disabled (an unchanged set notifies nothing). Pressed and Timer notify
// on every set; a programmatic Pressed FALSE counts as a release.
//
// The plain look: frames are 1-pixel bevels (light top/left, dark bottom/right; inverted when
// selected), with 2 pixels of inner spacing horizontally and 1 vertically unless MUIA_Inner* say
// otherwise; MUIV_Frame_None has neither. A framed object with a MUIA_FrameTitle (the caller's
// text, kept as given) has a top band as high as its font, the title in bold centred on it with
// the frame's top line through its middle, and is at least as wide as the title. Its colours are one table (LOOK_PENS, by MPEN_* index);
// from Setup to Cleanup _pens(obj) gives the window's copy of it, so a class draws as MUI does.
// Backgrounds resolve to one ARGB colour (see mui_backgroundcolour) or, for "7:" specs, a vertical
// gradient. Fonts, opened at Setup and closed at
// Cleanup: Normal, List and Button are the system default font (platform::defaultfont(), 13
// pixels), Tiny 10 pixels of it, Big 17, Title its bold face and Fixed the monospaced family at 13;
// a spec whose font does not open falls back to the default, Inherit takes the parent's font, and
// MUIA_Font may also be a TextFont* the font engine has open (used as it is, not closed) or a font
// text "Family/size" ("Bitstream Vera Sans/20", "Lux Bold.font/24": copied at OM_NEW, opened
// through diskfont at each Setup; see splitfonttext in muiclass.h). A font text that does not open
// gives the default font, and the object says so once on the debug output.
#pragma once

#include <utility>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/mui/imsg.h"
#include "platform/mui/notify.h"

constexpr const char* MUIC_Area = "Area.mui";

struct Screen;
struct Window;

// ---- methods -----------------------------------------------------------------------------------
constexpr ULONG MUIM_AskMinMax = 0x80423874;      // {MUI_MinMax*}
constexpr ULONG MUIM_Cleanup = 0x8042D985;        // {}
constexpr ULONG MUIM_ContextMenuBuild = 0x80429D2E;   // {mx, my}: the strip to show, or NULL
constexpr ULONG MUIM_ContextMenuChoice = 0x80420F0E;  // {item}
constexpr ULONG MUIM_ContextMenuAdd = 0x8042DF9E;     // {menustrip}
constexpr ULONG MUIM_DragDrop = 0x8042C555;       // {obj, x, y}
constexpr ULONG MUIM_DragQuery = 0x80420261;      // {obj}: MUIV_DragQuery_Accept / _Refuse
constexpr ULONG MUIM_Draw = 0x80426F3F;           // {flags}
constexpr ULONG MUIM_DrawBackground = 0x804238CA; // {left, top, width, height, xoff, yoff, flags}
constexpr ULONG MUIM_HandleEvent = 0x80426D66;    // {imsg, muikey}: MUI_EventHandlerRC_Eat or 0
constexpr ULONG MUIM_Hide = 0x8042F20F;           // {}
constexpr ULONG MUIM_Setup = 0x80428354;          // {MUI_RenderInfo*}: FALSE fails the open
constexpr ULONG MUIM_Show = 0x8042CC84;           // {}
constexpr ULONG MUIM_GetConfigItem = 0x80423EDB;  // {cfgid, IPTR* storage}: TRUE when stored
constexpr ULONG MUIM_UpdateConfig = 0x8042B0A9;   // {cfgid, ...}: the setting changed
// Ours: the box has been placed (_left.._height valid): lay out what is inside.
constexpr ULONG MUIM_Layout = 0x80DF0201;  // {}

constexpr ULONG MADF_DRAWOBJECT = 1;
constexpr ULONG MADF_DRAWUPDATE = 2;
// Ours, in _flags as well: the object is set up / shown.
constexpr ULONG MADF_SETUP = 0x100;
constexpr ULONG MADF_SHOWN = 0x200;

constexpr ULONG MUIV_DragQuery_Refuse = 0;
constexpr ULONG MUIV_DragQuery_Accept = 1;

constexpr ULONG MUI_EventHandlerRC_Eat = 1;

// ---- attributes --------------------------------------------------------------------------------
constexpr ULONG MUIA_Background = 0x8042545B;    // IS: a MUII_* number or a spec string
constexpr ULONG MUIA_BottomEdge = 0x8042E552;    // G
constexpr ULONG MUIA_ContextMenu = 0x8042B704;   // ISG: TRUE or a Menustrip object
constexpr ULONG MUIA_CycleChain = 0x80421CE7;    // ISG
constexpr ULONG MUIA_Disabled = 0x80423661;      // ISG: change-only
constexpr ULONG MUIA_DoubleBuffer = 0x80DF0210;   // ISG: stored (ours)
constexpr ULONG MUIA_DrawStyle = 0x8042A9C7;      // ISG: stored, no effect here (1 or 2 in the system's objects)
constexpr ULONG MUIA_Draggable = 0x80420B6E;     // ISG
constexpr ULONG MUIA_Dropable = 0x8042FBCE;      // ISG
constexpr ULONG MUIA_FillArea = 0x804294A3;      // IS: FALSE: Draw fills no background
constexpr ULONG MUIA_FixHeight = 0x8042A92B;     // I
constexpr ULONG MUIA_FixHeightTxt = 0x804276F2;  // I: the height of that text in the object's font
constexpr ULONG MUIA_FixWidth = 0x8042A3F1;      // I
constexpr ULONG MUIA_FixWidthTxt = 0x8042D044;   // I: the width of that text in the object's font
constexpr ULONG MUIA_Font = 0x8042BE50;          // I: MUIV_Font_*, a TextFont* or "Family/size"; G: the font
constexpr ULONG MUIA_Frame = 0x8042AC64;         // I: MUIV_Frame_*
constexpr ULONG MUIA_FramePhantomHoriz = 0x8042ED76;  // I
constexpr ULONG MUIA_FrameTitle = 0x8042D1C7;    // I: drawn on a frame's top line
constexpr ULONG MUIA_Height = 0x80423237;        // G
constexpr ULONG MUIA_HorizWeight = 0x80426DB9;   // ISG
constexpr ULONG MUIA_InnerBottom = 0x8042F2C0;   // I
constexpr ULONG MUIA_InnerLeft = 0x804228F8;     // I
constexpr ULONG MUIA_InnerRight = 0x804297FF;    // I
constexpr ULONG MUIA_InnerTop = 0x80421EB6;      // I
constexpr ULONG MUIA_InputMode = 0x8042FB04;     // I: MUIV_InputMode_*
constexpr ULONG MUIA_LeftEdge = 0x8042BEC6;      // G
constexpr ULONG MUIA_MaxHeight = 0x804293E4;     // I
constexpr ULONG MUIA_MaxWidth = 0x8042F112;      // I
constexpr ULONG MUIA_Pressed = 0x80423535;       // SG: every set
constexpr ULONG MUIA_RightEdge = 0x8042BA82;     // G
constexpr ULONG MUIA_Selected = 0x8042654B;      // ISG: change-only
constexpr ULONG MUIA_ShortHelp = 0x80428FE3;     // ISG: a text, readable
constexpr ULONG MUIA_ShowMe = 0x80429BA8;        // ISG
constexpr ULONG MUIA_ShowSelState = 0x8042CAAC;  // I: FALSE: no selected look
constexpr ULONG MUIA_Timer = 0x80426435;         // G: counts while a relverify object is held
constexpr ULONG MUIA_TopEdge = 0x8042509B;       // G
constexpr ULONG MUIA_VertWeight = 0x804298D0;    // ISG
constexpr ULONG MUIA_Weight = 0x80421D1F;        // I: horizontal and vertical weight
constexpr ULONG MUIA_Width = 0x8042B59C;         // G
constexpr ULONG MUIA_Window = 0x80421591;        // G: the intuition window between Show and Hide

constexpr LONG MUIV_InputMode_None = 0;
constexpr LONG MUIV_InputMode_RelVerify = 1;
constexpr LONG MUIV_InputMode_Immediate = 2;
constexpr LONG MUIV_InputMode_Toggle = 3;

constexpr LONG MUIV_Frame_None = 0;
constexpr LONG MUIV_Frame_Button = 1;
constexpr LONG MUIV_Frame_ImageButton = 2;
constexpr LONG MUIV_Frame_Text = 3;
constexpr LONG MUIV_Frame_String = 4;
constexpr LONG MUIV_Frame_ReadList = 5;
constexpr LONG MUIV_Frame_InputList = 6;
constexpr LONG MUIV_Frame_Prop = 7;
constexpr LONG MUIV_Frame_Gauge = 8;
constexpr LONG MUIV_Frame_Group = 9;
constexpr LONG MUIV_Frame_PopUp = 10;
constexpr LONG MUIV_Frame_Virtual = 11;
constexpr LONG MUIV_Frame_Slider = 12;
constexpr LONG MUIV_Frame_Count = 13;

constexpr LONG MUIV_Font_Inherit = 0;
constexpr LONG MUIV_Font_Normal = -1;
constexpr LONG MUIV_Font_List = -2;
constexpr LONG MUIV_Font_Tiny = -3;
constexpr LONG MUIV_Font_Fixed = -4;
constexpr LONG MUIV_Font_Title = -5;
constexpr LONG MUIV_Font_Big = -6;
constexpr LONG MUIV_Font_Button = -7;

// Built-in images and backgrounds (MUIA_Background numbers, MUIA_Image_Spec numbers).
constexpr LONG MUII_WindowBack = 0;
constexpr LONG MUII_RequesterBack = 1;
constexpr LONG MUII_ButtonBack = 2;
constexpr LONG MUII_ListBack = 3;
constexpr LONG MUII_TextBack = 4;
constexpr LONG MUII_PropBack = 5;
constexpr LONG MUII_PopupBack = 6;
constexpr LONG MUII_SelectedBack = 7;
constexpr LONG MUII_ListCursor = 8;
constexpr LONG MUII_ListSelect = 9;
constexpr LONG MUII_ListSelCur = 10;
constexpr LONG MUII_ArrowUp = 11;
constexpr LONG MUII_ArrowDown = 12;
constexpr LONG MUII_ArrowLeft = 13;
constexpr LONG MUII_ArrowRight = 14;
constexpr LONG MUII_CheckMark = 15;
constexpr LONG MUII_RadioButton = 16;
constexpr LONG MUII_Cycle = 17;
constexpr LONG MUII_PopUp = 18;
constexpr LONG MUII_PopFile = 19;
constexpr LONG MUII_PopDrawer = 20;
constexpr LONG MUII_PropKnob = 21;
constexpr LONG MUII_SliderBack = 25;
constexpr LONG MUII_SliderKnob = 26;
constexpr LONG MUII_RegisterBack = 27;
constexpr LONG MUII_GroupBack = 35;

// ---- structures --------------------------------------------------------------------------------
struct MUI_MinMax {
  WORD MinWidth, MinHeight;
  WORD MaxWidth, MaxHeight;
  WORD DefWidth, DefHeight;
};
constexpr WORD MUI_MAXMAX = 10000;

// The pens of a window's render info, by index. Our windows draw in direct colour, so each pen is
// an ARGB colour (draw with SetRPAttrs(rp, RPTAG_PenMode, FALSE, RPTAG_FgColor, pen) or
// platform::mui::fillrect), not a palette number for SetAPen.
constexpr LONG MPEN_SHINE = 0;       // the light edge of frames
constexpr LONG MPEN_HALFSHINE = 1;
constexpr LONG MPEN_BACKGROUND = 2;  // the window background
constexpr LONG MPEN_HALFSHADOW = 3;  // ghosted (disabled) text
constexpr LONG MPEN_SHADOW = 4;      // the dark edge of frames
constexpr LONG MPEN_TEXT = 5;
constexpr LONG MPEN_FILL = 6;        // selected and filled parts (list cursor, gauge, slider fill)
constexpr LONG MPEN_MARK = 7;        // the outline of the window's active object
constexpr LONG MPEN_COUNT = 8;

struct MUI_RenderInfo {
  Object* mri_WindowObject;
  Screen* mri_Screen;        // NULL headless
  BitMap* mri_ScreenBitMap;  // a 32-bit bitmap for friend allocations
  Window* mri_Window;        // the intuition window while shown, or NULL
  RastPort* mri_RastPort;    // the window's rastport
  ULONG mri_Flags;
  ULONG* mri_Pens;           // MPEN_COUNT ARGB colours, the window's own table (see MPEN_*)
};

struct IBox {
  WORD Left, Top, Width, Height;
};

// The public part of every area (the first field of its instance data).
struct MUI_AreaData {
  MUI_RenderInfo* mad_RenderInfo;
  TextFont* mad_Font;
  MUI_MinMax mad_MinMax;  // as the last AskMinMax gave it (frame included)
  IBox mad_Box;           // window coordinates
  BYTE mad_addleft, mad_addtop, mad_subwidth, mad_subheight;  // frame plus inner spacing
  ULONG mad_Flags;
};

struct MUIP_AskMinMax {
  STACKED ULONG MethodID;
  MUI_MinMax* MinMaxInfo;
};
struct MUIP_Draw {
  STACKED ULONG MethodID;
  STACKED ULONG flags;
};
struct MUIP_HandleEvent {
  STACKED ULONG MethodID;
  IntuiMessage* imsg;
  STACKED LONG muikey;
};
struct MUIP_DrawBackground {
  STACKED ULONG MethodID;
  STACKED LONG left, top, width, height, xoffset, yoffset, flags;
};
struct MUIP_DragDrop {
  STACKED ULONG MethodID;
  Object* obj;
  STACKED LONG x, y;
};

// The public part of an area, or NULL for an object that is none.
MUI_AreaData* muiAreaData(Object* obj);
MUI_RenderInfo* muiRenderInfo(Object* obj);

// ---- accessors (0 / NULL for an object that is no area) -----------------------------------------
inline WORD _left(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_Box.Left : 0; }
inline WORD _top(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_Box.Top : 0; }
inline WORD _width(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_Box.Width : 0; }
inline WORD _height(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_Box.Height : 0; }
inline WORD _right(Object* o) { return WORD(_left(o) + _width(o) - 1); }
inline WORD _bottom(Object* o) { return WORD(_top(o) + _height(o) - 1); }
inline WORD _addleft(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_addleft : 0; }
inline WORD _addtop(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_addtop : 0; }
inline WORD _subwidth(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_subwidth : 0; }
inline WORD _subheight(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_subheight : 0; }
inline WORD _mleft(Object* o) { return WORD(_left(o) + _addleft(o)); }
inline WORD _mtop(Object* o) { return WORD(_top(o) + _addtop(o)); }
inline WORD _mwidth(Object* o) { return WORD(_width(o) - _subwidth(o)); }
inline WORD _mheight(Object* o) { return WORD(_height(o) - _subheight(o)); }
inline WORD _mright(Object* o) { return WORD(_mleft(o) + _mwidth(o) - 1); }
inline WORD _mbottom(Object* o) { return WORD(_mtop(o) + _mheight(o) - 1); }
inline ULONG _flags(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_Flags : 0; }
inline TextFont* _font(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_Font : nullptr; }
inline MUI_RenderInfo* _renderinfo(Object* o) { return muiRenderInfo(o); }
inline RastPort* _rp(Object* o) { auto* r = muiRenderInfo(o); return r ? r->mri_RastPort : nullptr; }
inline Screen* _screen(Object* o) { auto* r = muiRenderInfo(o); return r ? r->mri_Screen : nullptr; }
inline Window* _window(Object* o) { auto* r = muiRenderInfo(o); return r ? r->mri_Window : nullptr; }
// The pen table of the object's window from Setup to Cleanup (index with MPEN_*), else NULL.
inline ULONG* _pens(Object* o) { auto* r = muiRenderInfo(o); return r ? r->mri_Pens : nullptr; }
inline WORD _minwidth(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_MinMax.MinWidth : 0; }
inline WORD _minheight(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_MinMax.MinHeight : 0; }
inline WORD _maxwidth(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_MinMax.MaxWidth : 0; }
inline WORD _maxheight(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_MinMax.MaxHeight : 0; }
inline WORD _defwidth(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_MinMax.DefWidth : 0; }
inline WORD _defheight(Object* o) { auto* d = muiAreaData(o); return d ? d->mad_MinMax.DefHeight : 0; }

// ---- calls -------------------------------------------------------------------------------------
// Sets the flag (MADF_DRAWOBJECT or MADF_DRAWUPDATE) and sends MUIM_Draw at once, only while obj
// is shown.
void MUI_Redraw(Object* obj, ULONG flags);

// Clipping for drawing into the window's rastport: the box (or region, in window coordinates)
// intersects the clip in force, until the matching MUI_RemoveClipping/RemoveClipRegion. Handles
// nest; remove them in reverse order. Without a rastport: a NULL handle, removal ignores it.
APTR MUI_AddClipping(MUI_RenderInfo* mri, WORD left, WORD top, WORD width, WORD height);
void MUI_RemoveClipping(MUI_RenderInfo* mri, APTR handle);
APTR MUI_AddClipRegion(MUI_RenderInfo* mri, Region* region);  // the region becomes MUI's
void MUI_RemoveClipRegion(MUI_RenderInfo* mri, APTR handle);

// The ARGB colour of a background spec (a MUII_* number or a spec string); "" and NULL give 0
// (draw nothing). "2:rrrrrrrr,gggggggg,bbbbbbbb": the top bytes of each component, opaque;
// "7:..|aaaaaa|bbbbbb": the first colour (the gradient's top); a "0:n"/"n" number: the table.
ULONG mui_backgroundcolour(IPTR spec);

namespace platform::mui {

// The fixed colours of the plain look, one table by MPEN_* index: every window's mri_Pens is a
// copy of it, and the built-in classes draw with the names below, which read the same table.
inline constexpr ULONG LOOK_PENS[MPEN_COUNT] = {
    0xFFFFFFFF,  // shine
    0xFFD0D0D0,  // half shine
    0xFFAAAAAA,  // background (MUII_WindowBack)
    0xFF808080,  // half shadow
    0xFF404040,  // shadow
    0xFF000000,  // text
    0xFF6080C0,  // fill
    0xFFE08000,  // mark
};
constexpr ULONG LOOK_SHINE = LOOK_PENS[MPEN_SHINE];
constexpr ULONG LOOK_BACKGROUND = LOOK_PENS[MPEN_BACKGROUND];
constexpr ULONG LOOK_SHADOW = LOOK_PENS[MPEN_SHADOW];
constexpr ULONG LOOK_TEXT = LOOK_PENS[MPEN_TEXT];
constexpr ULONG LOOK_GHOST = LOOK_PENS[MPEN_HALFSHADOW];
constexpr ULONG LOOK_FILL = LOOK_PENS[MPEN_FILL];  // selected / filled parts

// Passes an OM_SET to the superclass without the dropped tags and with some values replaced
// (clamped or resolved values that notifications must see). Plain DoSuperSetWithout when nothing
// is replaced.
IPTR DoSuperSetEdited(IClass* cl, Object* obj, opSet* msg, const std::vector<const TagItem*>& drop,
                      const std::vector<std::pair<const TagItem*, IPTR>>& values);

// Places obj's box (window coordinates) and lays out what is inside (MUIM_Layout).
void layoutobject(Object* obj, LONG left, LONG top, LONG width, LONG height);
// Pins obj's box for tests and builders: every later layout gives it exactly this box (relative
// to nothing: window coordinates). Width 0 removes the pin.
void pinbox(Object* obj, LONG left, LONG top, LONG width, LONG height);
// Asks the object's minimum, maximum and default size (frame included, defaults raised to the
// minimum, maxima at least the minima).
MUI_MinMax askminmax(Object* obj);

// Drawing helpers for classes, in direct colour on the object's rastport.
void fillrect(RastPort* rp, LONG l, LONG t, LONG w, LONG h, ULONG argb);
void drawbevel(RastPort* rp, LONG l, LONG t, LONG w, LONG h, bool recessed);
// Text at the top-left (l, t) in colour; returns the width.
LONG drawtext(RastPort* rp, TextFont* font, LONG l, LONG t, const char* s, size_t n, ULONG argb,
              bool bold = false);

// The area under a window point: the deepest shown object containing it whose ask(obj) is true.
// Walks groups through their children (Family list).
Object* hittest(Object* root, LONG x, LONG y, bool (*ask)(Object*) = nullptr);
bool inbox(Object* obj, LONG x, LONG y);

// The window input stage for an area (the input modes); true when obj consumed the event.
bool areainput(Object* obj, const IntuiMessage* imsg);
// Ends a relverify hold of obj as though the pointer had left (release outside).
void areacancel(Object* obj);
// Advances the MUIA_Timer of a held relverify object by one tick (tests and the window's timer).
void areatimertick(Object* obj);

}  // namespace platform::mui
