// More built-in classes: Register, Virtgroup, Scrollgroup and Balance (layout), Radio and Prop,
// Numericbutton and NumericString.mcc, Popstring and Popobject.
//
// Register.mui: a page group (see group.h) with a row of titles (MUIA_Register_Titles, NULL-ended)
// above the pages; a press on a title shows that page (MUIA_Group_ActivePage).
// Virtgroup.mui: a group whose minimum is 0 by 0 and whose children are laid out at their default
// sizes from MUIA_Virtgroup_Left/Top (the part that fits is shown, clipped; once laid out, Left and
// Top are clamped to 0..virtual size - shown size). Scrollgroup.mui wraps one virtual group
// (MUIA_Scrollgroup_Contents) with a vertical scroller at its right and a horizontal one below
// (MUIA_Scrollgroup_FreeVert / FreeHoriz FALSE leave one out); each scroller's First and the
// group's Top / Left follow each other, and Entries / Visible are the virtual and shown sizes after
// every layout. The scrollers are Props with arrows that step by a line of the default font; with
// MUIA_Scrollgroup_UseWinBorder TRUE they are the window's right and bottom border scrollers.
// Balance.mui: a 6-pixel divider of weight 0 between the objects it balances, across the whole
// breadth of its group: upright between objects side by side (MUIA_Group_Horiz), lying between
// stacked ones; a groove with a raised grip in its middle runs along it. Dragging it with the left
// button moves the border between its two neighbours by setting their HorizWeight (side by side)
// or VertWeight (stacked), keeping their sum and their minimum and maximum sizes.
// Radio.mui: Entries (NULL-ended), Active (change-only, clamped); a press on an entry's row
// selects it. MUIA_Radio_Columns spreads the entries over that many columns.
// Prop.mui: Entries, Visible and First (change-only, clamped to 0..Entries - Visible; negative
// Entries and Visible count as 0). Drawn as a grey track with a raised knob (the visible share of
// the track, at least 6 pixels, placed by First's share of the rest); a set that moves the knob
// redraws it, with or without notification. The left button: a press on the knob drags it until
// the release; a press on the track beside the knob pages First by Visible towards the pointer.
// With MUIA_Prop_Arrows (ours) two arrow buttons sit at the far end (left/right or up/down images),
// each stepping First by MUIA_Prop_Step (ours, default 1). A held arrow or track repeats, first
// after MUI_TIMER_DELAY and then every MUI_TIMER_REPEAT of the virtual clock (at most one step a
// round of the application's input loop, needing an application); the track stops once the knob
// reaches the pointer, an arrow pauses while the pointer is off it. Scrollers with arrows are
// MUI_SCROLLER_SIZE thick.
// MUIA_Prop_UseWinBorder _Left, _Right or _Bottom puts the Prop into that border of its window
// (window.h) with arrows, upright for the sides and lying for the bottom: it takes no room in its
// group's layout, the window lays it out along that edge, and it draws and takes the mouse there.
// It still notifies First as any Prop. One border scroller per edge.
// NumericString.mcc: a String whose MUIA_Numeric_Value/Min/Max/Default it keeps: Return
// (Acknowledge) parses the leading [-]digits of the contents (no digits: the old value), clamps
// to Min..Max and sets the value (change-only; the contents then show the clamped value); setting
// the value writes it into the contents.
// Numericbutton.mui: a Numeric shown as a button with its Stringify text.
// Popstring.mui / Popobject.mui: a group of the string part (MUIA_Popstring_String) and the
// button (MUIA_Popstring_Button); releasing the button opens. MUIM_Popstring_Open works while the
// pop-up is shown in a window of an application and has a MUIA_Popobject_Object (else FALSE): it
// calls MUIA_Popobject_StrObjHook (hook, object, string), which may refuse with FALSE (no hook:
// opens), then shows the object as the root of a pop-up window (MUIA_Popobject_Window), made at
// the first opening and kept until the pop-up goes: a window of the pop-up's application on its
// screen, just below the string part (above it when the screen has no room below), as wide as
// the pop-up at least, active. Borderless with MUIA_Popobject_Light (default TRUE); otherwise it
// has a drag bar and a close gadget (an abort). MUIM_Popstring_Close {result} closes it, gives the
// activation back to the parent window and, only when result is TRUE, calls
// MUIA_Popobject_ObjStrHook (hook, object, string). It also closes, as an abort, on a mouse press
// in any other window of its application (that press is taken, see popinput), when the pop-up
// window goes inactive, and when its window is closed by anyone else. MUIA_Popobject_Follow
// (default TRUE): the panel moves with the parent window. MUIA_Popobject_Volatile (default TRUE):
// the panel goes away while the parent window is hidden (closed, or hidden for a relayout) and
// comes back when it is shown again (still open, no hooks run); FALSE: it stays.
#pragma once

#include "platform/mui/controls.h"
#include "platform/mui/group.h"

#include <vector>

constexpr const char* MUIC_Register = "Register.mui";
constexpr const char* MUIC_Virtgroup = "Virtgroup.mui";
constexpr const char* MUIC_Scrollgroup = "Scrollgroup.mui";
constexpr const char* MUIC_Balance = "Balance.mui";
constexpr const char* MUIC_Radio = "Radio.mui";
constexpr const char* MUIC_Prop = "Prop.mui";
constexpr const char* MUIC_NumericString = "NumericString.mcc";
constexpr const char* MUIC_Numericbutton = "Numericbutton.mui";
constexpr const char* MUIC_Popstring = "Popstring.mui";
constexpr const char* MUIC_Popobject = "Popobject.mui";

constexpr ULONG MUIA_Register_Frame = 0x8042349B;
constexpr ULONG MUIA_Register_Titles = 0x804297EC;

constexpr ULONG MUIA_Virtgroup_Height = 0x80423038;
constexpr ULONG MUIA_Virtgroup_Left = 0x80429371;
constexpr ULONG MUIA_Virtgroup_Top = 0x80425200;
constexpr ULONG MUIA_Virtgroup_Width = 0x80427C49;

constexpr ULONG MUIA_Scrollgroup_Contents = 0x80421261;
constexpr ULONG MUIA_Scrollgroup_FreeHoriz = 0x804292F3;
constexpr ULONG MUIA_Scrollgroup_FreeVert = 0x804224F2;
constexpr ULONG MUIA_Scrollgroup_UseWinBorder = 0x804284C1;
constexpr ULONG MUIA_Scrollgroup_AutoBars = 0x8042F50E;  // I: stored

constexpr ULONG MUIA_Radio_Active = 0x80429B41;
constexpr ULONG MUIA_Radio_Entries = 0x8042B6A1;
constexpr ULONG MUIA_Radio_Columns = 0x80DF0401;  // I (ours)

constexpr ULONG MUIA_Prop_Entries = 0x8042FBDB;
constexpr ULONG MUIA_Prop_First = 0x8042D4B2;
constexpr ULONG MUIA_Prop_Horiz = 0x8042F4F3;
constexpr ULONG MUIA_Prop_UseWinBorder = 0x8042DEEE;
constexpr ULONG MUIA_Prop_Visible = 0x8042FEA6;
constexpr ULONG MUIA_Prop_Arrows = 0x80DF0402;  // I (ours): arrow buttons at the far end
constexpr ULONG MUIA_Prop_Step = 0x80DF0403;    // ISG (ours): an arrow click's step of First (>= 1)
constexpr ULONG MUIM_Prop_Repeat = 0x80DF0404;  // ours: the repeat timer of a held arrow or track

constexpr LONG MUIV_Prop_UseWinBorder_None = 0;
constexpr LONG MUIV_Prop_UseWinBorder_Left = 1;
constexpr LONG MUIV_Prop_UseWinBorder_Right = 2;
constexpr LONG MUIV_Prop_UseWinBorder_Bottom = 3;

// The thickness of scrollers with arrows and of the window border strips they sit in.
constexpr LONG MUI_SCROLLER_SIZE = 12;

constexpr ULONG MUIA_Popstring_Button = 0x8042D0B9;
constexpr ULONG MUIA_Popstring_String = 0x804239EA;
constexpr ULONG MUIA_Popobject_Follow = 0x80424CB5;
constexpr ULONG MUIA_Popobject_Light = 0x8042A5A3;
constexpr ULONG MUIA_Popobject_Object = 0x804293E3;
constexpr ULONG MUIA_Popobject_ObjStrHook = 0x8042DB44;
constexpr ULONG MUIA_Popobject_StrObjHook = 0x8042FBE1;
constexpr ULONG MUIA_Popobject_Volatile = 0x804252EC;
constexpr ULONG MUIM_Popstring_Close = 0x8042DC52;  // {result}
constexpr ULONG MUIM_Popstring_Open = 0x804258BA;   // {}: TRUE when open
constexpr ULONG MUIA_Popobject_Window = 0x80DF0C01;  // G (ours): the pop-up window, NULL before the first opening
constexpr ULONG MUIM_Popstring_Gone = 0x80DF0C02;    // {} (ours): the pop-up window was closed from outside

namespace platform::mui {

// Whether a pop-up is open (its panel is shown, or away while a volatile parent is hidden).
bool popopen(Object* pop);
// The window's input stage (window.cpp) calls this first: a mouse press in win closes, as an
// abort, every open pop-up of win's application whose panel win is not (or is not inside), and
// is then taken (TRUE); when win moved, the panels that follow it move along.
bool popinput(Object* win, const IntuiMessage* imsg);
// Whether obj is a Prop that sits in its window's border (groups leave it out of their layout).
bool isborderprop(Object* obj);

}  // namespace platform::mui

// ---- thin classes --------------------------------------------------------------------------------
// Coloradjust.mui: MUIA_Coloradjust_RGB (ULONG[3] of 32-bit components, copied), Red/Green/Blue,
// and MUIA_Coloradjust_ARGB (0xAARRGGBB, alpha kept) in step with them; every set notifies. It is
// a horizontal Group of a two-column grid of labelled sliders "Red", "Green", "Blue", "Alpha"
// (0..255 each, in the cycle chain) and a swatch showing the colour blended over a checker. A set
// of the colour moves the sliders without notification and repaints the swatch only when the
// 8-bit colour changed; a slider moved by the user sets ARGB and then RGB on the object (both
// notify; the components of the channels that did not move keep their 32 bits). OM_NEW puts its
// own tags ahead of the caller's, so a subclass passes its tags through; a child that cannot be
// made fails the creation with nothing left allocated.
// Dtpic.mui: MUIA_Dtpic_Name (a system path) is loaded through the datatypes at OM_NEW and the
// object is that picture's fixed size, drawn centred with its alpha (opaque when it has none); a
// missing file or one that is no picture shows nothing (0 x 0). Pictures above 4096 x 4096
// pixels are refused.
// Bodychunk.mui: a planar body (Body, Depth, Width, Height, SourceColors as 32-bit triples,
// Masking/Transparent) drawn through its colour table; uncompressed bodies only.
// Keyadjust.mui: a String whose MUIA_Keyadjust_Key is its contents (the two stay the same).
// Mccprefs.mui: a group recording MUIM_Mccprefs_RegisterGadget tuples (platform::mui::registered).
// Textinput.mcc: a multi-line String (MUIA_String_MultiLine, see controls.h; MaxLen default 64 K);
// unknown attributes are accepted.
// Poplist.mui: a Popobject whose panel is a Listview of the MUIA_Poplist_Array texts (copied).
// Opening makes the entry equal to the string's contents active (none: no active entry) and
// gives the list the keyboard; a double-click on an entry (or Return on the active one) closes
// with TRUE, and a successful close writes the active entry into the string (notified). Popasl.mui: a Popstring whose Open takes the next scripted answer
// (platform::mui::scriptasl; none: cancelled) and writes it into the string.
constexpr const char* MUIC_Coloradjust = "Coloradjust.mui";
constexpr const char* MUIC_Dtpic = "Dtpic.mui";
constexpr const char* MUIC_Bodychunk = "Bodychunk.mui";
constexpr const char* MUIC_Keyadjust = "Keyadjust.mui";
constexpr const char* MUIC_Mccprefs = "Mccprefs.mui";
constexpr const char* MUIC_Textinput = "Textinput.mcc";
constexpr const char* MUIC_Poplist = "Poplist.mui";
constexpr const char* MUIC_Popasl = "Popasl.mui";

constexpr ULONG MUIA_Coloradjust_Blue = 0x8042B8A3;
constexpr ULONG MUIA_Coloradjust_Green = 0x804285AB;
constexpr ULONG MUIA_Coloradjust_Red = 0x80420EAA;
constexpr ULONG MUIA_Coloradjust_RGB = 0x8042F899;
constexpr ULONG MUIA_Coloradjust_ARGB = 0x8042A8B7;
// The swatch: checker cells of COLORADJUST_CHECKSIZE pixels from its inner top-left corner,
// light first; it is COLORADJUST_SWATCHWIDTH pixels wide.
constexpr ULONG COLORADJUST_CHECKLIGHT = 0xFFCCCCCC;
constexpr ULONG COLORADJUST_CHECKDARK = 0xFF808080;
constexpr LONG COLORADJUST_CHECKSIZE = 6;
constexpr LONG COLORADJUST_SWATCHWIDTH = 40;
constexpr ULONG MUIA_Dtpic_Name = 0x80423D72;
constexpr ULONG MUIA_Bitmap_Height = 0x80421560;
constexpr ULONG MUIA_Bitmap_SourceColors = 0x80425360;
constexpr ULONG MUIA_Bitmap_Transparent = 0x80422805;
constexpr ULONG MUIA_Bitmap_Width = 0x8042EB3A;
constexpr ULONG MUIA_Bodychunk_Body = 0x8042CA67;
constexpr ULONG MUIA_Bodychunk_Compression = 0x8042DE5F;
constexpr ULONG MUIA_Bodychunk_Depth = 0x8042C392;
constexpr ULONG MUIA_Bodychunk_Masking = 0x80423B0E;
constexpr ULONG MUIA_Keyadjust_AllowMultipleKeys = 0x8042890B;
constexpr ULONG MUIA_Keyadjust_Key = 0x8042E161;
constexpr ULONG MUIM_Mccprefs_RegisterGadget = 0x80424828;  // {gadget, cfgid, n, title, attr, label}
constexpr ULONG MUIA_Poplist_Array = 0x8042084C;
constexpr ULONG MUIA_Popasl_Type = 0x8042DF3D;

namespace platform::mui {
struct gadgetregistration {
  Object* gadget;
  ULONG cfgid;
  IPTR title;
  ULONG attr;
  Object* label;
};
std::vector<gadgetregistration> registered(Object* mccprefs);
// Chooses entry i of a Poplist as the user does: opens it when it is closed and double-clicks
// the entry in the panel, so the string part gets it (notified) and the pop-up closes. FALSE when
// i is out of range or the pop-up does not open (not shown in a window).
BOOL poplistchoose(Object* poplist, LONG i);
// The next answers of Popasl pop-ups, in order ("" cancels).
void scriptasl(const char* answer);
// The parts of a Coloradjust (or of an object of a subclass): slider 0 red .. 3 alpha, and the
// swatch. NULL for other objects and indices out of range.
Object* coloradjustslider(Object* coloradjust, int index);
Object* coloradjustswatch(Object* coloradjust);
}  // namespace platform::mui
