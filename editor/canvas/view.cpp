// The canvas's view (geometry, scrolling, zoom) and its side of the navigator window.
#include "editor/canvas/view.h"

#include <algorithm>
#include <cstdio>

#include "editor/canvas/canvasinternal.h"
#include "editor/canvas/navview.h"
#include "editor/canvas/render.h"
#include "editor/canvas/zoom.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/family.h"
#include "platform/mui/group.h"
#include "platform/mui/mui.h"
#include "platform/mui/window.h"

namespace {
// Converts between canvas pixels and view pixels, and keeps the main view and the navigator's
// visible rectangle on the picture. viewgeometry derives the visible size, scaled size, offsets
// and border from the view size and zoom; viewclamp then places the origin, which depends on those
// sizes, so it has to run second. The life cycle comes in pairs: viewnew and viewdispose for the
// objects, viewsetup and viewcleanup for membership in the application, viewshow and viewhide for
// the timer and the scaling bitmap.
constexpr ULONG NAVWINDOWID = 0x504E5431;  // "PNT1"

// An upper limit below lo is raised to lo, since std::clamp is undefined for a reversed range: a
// range of 0 to -3 gives 0.
LONG clampto(int64_t v, LONG lo, LONG hi) { return LONG(std::clamp<int64_t>(v, lo, std::max(lo, hi))); }
}  // namespace

// ---- geometry ----

void viewgeometry(canvasinstance* c) {
  // The object's inner size is valid only while it is shown; otherwise the last known size stays
  // in use.
  if (c->shown) {
    c->viewwidth = std::max<LONG>(0, _mwidth(c->obj));
    c->viewheight = std::max<LONG>(0, _mheight(c->obj));
  }
  // A view 600 wide at 200 % shows 300 canvas pixels; on a canvas only 250 wide it shows 250,
  // which scale to 500 and leave a border. At least one pixel counts as visible, even in a view of
  // size 0.
  c->viswidth = clampto(zoomunscale(c->viewwidth, c->zoom), 1, c->width);
  c->visheight = clampto(zoomunscale(c->viewheight, c->zoom), 1, c->height);
  // 0x7FFF is the largest value that the WORD coordinates of the rectangles below can hold.
  c->zoomwidth = LONG(std::min<int64_t>(zoomscale(c->viswidth, c->zoom), 0x7FFF));
  c->zoomheight = LONG(std::min<int64_t>(zoomscale(c->visheight, c->zoom), 0x7FFF));
  BitScaleArgs& s = c->scale;
  s = BitScaleArgs{};
  s.bsa_SrcX = UWORD(c->left);
  s.bsa_SrcY = UWORD(c->top);
  s.bsa_SrcWidth = UWORD(c->viswidth);
  s.bsa_SrcHeight = UWORD(c->visheight);
  s.bsa_XSrcFactor = s.bsa_YSrcFactor = 100;
  // The scale is the ratio of destination to source factor, so 200 against 100 doubles the size.
  s.bsa_XDestFactor = s.bsa_YDestFactor = UWORD(std::clamp<LONG>(c->zoom, 1, 0xFFFF));
  s.bsa_DestWidth = UWORD(c->zoomwidth);
  s.bsa_DestHeight = UWORD(c->zoomheight);
  // The old bitmap has the size of the previous geometry. The field is cleared at once because a
  // new one is made only for a shown view that is not at 100 %.
  FreeBitMap(c->zoombitmap);
  c->zoombitmap = nullptr;
  // At 100 % the output copies from the composite; other zooms scale through this bitmap.
  if (c->shown && c->zoom != 100)
    c->zoombitmap = AllocBitMap(c->zoomwidth, c->zoomheight, 32, BMF_CLEAR | BMF_DISPLAYABLE | BMF_MINPLANES,
                                canvasfriend(c));
  s.bsa_DestBitMap = c->zoombitmap;
  c->offsetx = c->offsety = 0;
  if (c->centre) {
    if (c->zoomwidth <= c->viewwidth) c->offsetx = (c->viewwidth - c->zoomwidth) / 2;
    if (c->zoomheight <= c->viewheight) c->offsety = (c->viewheight - c->zoomheight) / 2;
  }
  ClearRegion(c->border);
  // The border is the view minus the picture. With a view 500 wide and a centred picture 300 wide,
  // the offset is 100, the picture covers columns 100 to 399, and 0 to 99 and 400 to 499 remain.
  // Rectangle edges are inclusive, hence the - 1.
  if (c->zoomwidth < c->viewwidth || c->zoomheight < c->viewheight) {
    Rectangle all = {0, 0, WORD(c->viewwidth - 1), WORD(c->viewheight - 1)};
    Rectangle pic = {WORD(c->offsetx), WORD(c->offsety), WORD(c->offsetx + c->zoomwidth - 1),
                     WORD(c->offsety + c->zoomheight - 1)};
    OrRectRegion(c->border, &all);
    ClearRectRegion(c->border, &pic);
  }
  // The geometry may have changed, so what was last shown no longer counts as valid.
  c->shownvalid = FALSE;
}

void viewclamp(canvasinstance* c, LONG x, LONG y, bool notify) {
  // On a canvas 1000 wide with 400 visible, left can be 0 to 600. The scale arguments hold their
  // own copy of the origin and have to follow it.
  c->left = clampto(x, 0, c->width - c->viswidth);
  c->top = clampto(y, 0, c->height - c->visheight);
  c->scale.bsa_SrcX = UWORD(c->left);
  c->scale.bsa_SrcY = UWORD(c->top);
  if (notify) {
    // The attributes are set only to inform observers; the guard marks them as the canvas's own,
    // so that they are not taken as new requests.
    c->notifyguard = TRUE;
    setself(c, MUIA_CANVAS_LEFT, IPTR(c->left));
    setself(c, MUIA_CANVAS_TOP, IPTR(c->top));
    setself(c, MUIA_CANVAS_VISWIDTH, IPTR(c->viswidth));
    setself(c, MUIA_CANVAS_VISHEIGHT, IPTR(c->visheight));
    c->notifyguard = FALSE;
  }
}

// With an offset of 100, 200 % and left at 10, view pixel 140 is 40 into the picture, which is 20
// canvas pixels, and so canvas pixel 30. The result is not clamped: a point over the border can
// give a position outside the canvas.
LONG canvasxof(const canvasinstance* c, LONG objx) { return zoomunscale(int64_t(objx) - c->offsetx, c->zoom) + c->left; }
LONG canvasyof(const canvasinstance* c, LONG objy) { return zoomunscale(int64_t(objy) - c->offsety, c->zoom) + c->top; }

// The first view pixel that shows canvas pixel x: the smallest p with p * 100 / zoom >= x - left.
LONG objxof(const canvasinstance* c, LONG x) {
  int64_t d = int64_t(x) - c->left, z = std::max<LONG>(c->zoom, 1);
  // Rounds up in both directions. At 50 %, d = 3 gives (150 + 99) / 100 = 2, and d = -3 gives
  // -(150 / 100) = -1. For negative d, cutting the magnitude short already rounds up, so it needs
  // no + 99.
  int64_t p = d >= 0 ? (d * z + 99) / 100 : -((-d * z) / 100);
  return LONG(p + c->offsetx);
}
LONG objyof(const canvasinstance* c, LONG y) {
  int64_t d = int64_t(y) - c->top, z = std::max<LONG>(c->zoom, 1);
  int64_t p = d >= 0 ? (d * z + 99) / 100 : -((-d * z) / 100);
  return LONG(p + c->offsety);
}

bool overpicture(const canvasinstance* c, LONG objx, LONG objy) {
  return objx >= c->offsetx && objx <= c->offsetx + c->zoomwidth && objy >= c->offsety &&
         objy <= c->offsety + c->zoomheight;
}

// ---- attribute handlers ----

void setscroll(canvasinstance* c, LONG left, LONG top) {
  // Scrolling changes only the origin, so the geometry and its bitmap are kept.
  viewclamp(c, left, top, false);
  MUI_Redraw(c->obj, MADF_DRAWOBJECT);
}

void setzoomstep(canvasinstance* c, LONG step) {
  c->zoomstep = WORD(std::clamp<LONG>(step, 0, ZOOMSTEP_MAX));
  // viewshow takes 100 % while fit is set, so a chosen step has to clear it or it would be lost at
  // the next show.
  c->fit = FALSE;
  c->zoom = zoomlevel(c->zoomstep);
  // The old visible size is read before viewgeometry overwrites it. Zooming in from 400 to 200
  // visible pixels moves left by 100; zooming out moves it back, and viewclamp catches a result
  // below 0.
  LONG oldw = c->viswidth, oldh = c->visheight;
  viewgeometry(c);
  // The centre of the view stays on the same canvas point.
  LONG left = c->left + (oldw - c->viswidth) / 2, top = c->top + (oldh - c->visheight) / 2;
  viewclamp(c, left, top, false);
  MUI_Redraw(c->obj, MADF_DRAWOBJECT);
}

void setcentre(canvasinstance* c, LONG on) {
  c->centre = WORD(on != 0);
  // Centring changes the offsets and with them the border region, so the full geometry is worked
  // out again.
  viewgeometry(c);
  viewclamp(c, c->left, c->top, false);
  MUI_Redraw(c->obj, MADF_DRAWOBJECT);
}

void setnavzoom(canvasinstance* c, LONG percent) {
  // A zoom is a divisor: below the smallest step it counts as that step.
  percent = std::clamp<LONG>(percent, zoomlevels[0], zoomlevels[ZOOMSTEP_MAX]);
  c->navzoom = percent;
  // Going through the method keeps the title, the rectangle and the scrollers in step with the
  // zoom. The position 0, 0 puts the rectangle back at the top left.
  DoMethod(c->obj, MUIM_CANVAS_UPDATENAVIGATOR, 0, 0, c->navwidth, c->navheight, percent);
}

// ---- methods ----

IPTR canvasrelayout(canvasinstance* c, MUIP_CANVAS_RELAYOUT* msg) {
  viewgeometry(c);
  viewclamp(c, LONG(msg->x), LONG(msg->y), true);
  MUI_Redraw(c->obj, MADF_DRAWOBJECT);
  return 0;
}

IPTR canvasshownavigator(canvasinstance* c, MUIP_CANVAS_ON* msg) {
  if (c->navwindow) SetAttrs(c->navwindow, MUIA_Window_Open, IPTR(msg->on != 0), TAG_DONE);
  return 0;
}

IPTR canvasupdatenavigator(canvasinstance* c, MUIP_CANVAS_UPDATENAVIGATOR* msg) {
  LONG zoom = LONG(std::clamp<SIPTR>(msg->zoom, zoomlevels[0], zoomlevels[ZOOMSTEP_MAX]));
  // The title shows the values as they came in the message; the fields below keep the limited
  // ones.
  snprintf(c->navtitle, sizeof c->navtitle, "Zoom: %ld%%, %ld|%ld, %ld x %ld", long(msg->zoom), long(msg->x),
           long(msg->y), long(msg->width), long(msg->height));
  if (c->navwindow) SetAttrs(c->navwindow, MUIA_Window_Title, c->navtitle, TAG_DONE);
  c->navwidth = LONG(msg->width);
  c->navheight = LONG(msg->height);
  c->navzoom = zoom;
  // A negative size counts as 0, and the clamp then makes it one visible pixel.
  c->navviswidth = clampto(zoomunscale(std::max<SIPTR>(msg->width, 0), zoom), 1, c->width);
  c->navvisheight = clampto(zoomunscale(std::max<SIPTR>(msg->height, 0), zoom), 1, c->height);
  // The same clamp as the main view: the rectangle stays on the picture, never below 0.
  c->navx = clampto(msg->x, 0, c->width - c->navviswidth);
  c->navy = clampto(msg->y, 0, c->height - c->navvisheight);
  MUI_Redraw(c->obj, MADF_DRAWUPDATE);
  // MUIA_NoNotify matters here: the notifications made in viewnew would otherwise pass these
  // values on to the navigator's view as if the user had dragged a scroller.
  if (c->navvscroll)
    SetAttrs(c->navvscroll, MUIA_NoNotify, TRUE, MUIA_Prop_First, IPTR(c->navy), MUIA_Prop_Visible,
             IPTR(c->navvisheight), TAG_DONE);
  if (c->navhscroll)
    SetAttrs(c->navhscroll, MUIA_NoNotify, TRUE, MUIA_Prop_First, IPTR(c->navx), MUIA_Prop_Visible,
             IPTR(c->navviswidth), TAG_DONE);
  return 0;
}

IPTR canvasnavtick(canvasinstance* c) {
  // The timer calls this while the canvas is shown. It only sets a flag, so ticks that arrive
  // while it is already set are not counted.
  c->navtick = TRUE;
  return 0;
}

// ---- life cycle ----

bool viewnew(canvasinstance* c) {
  c->zoomstep = ZOOMSTEP_100;
  c->zoom = zoomlevel(ZOOMSTEP_100);
  // A failure here or further down leaves the class in its field, where viewdispose deletes it.
  if (!(c->navviewclass = makenavviewclass())) return false;
  c->navview = NewObject(c->navviewclass->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_None, MUIA_InnerLeft, 0,
                         MUIA_InnerRight, 0, MUIA_InnerTop, 0, MUIA_InnerBottom, 0, MUIA_DoubleBuffer, TRUE, TAG_DONE);
  if (!c->navview) return false;
  // Before the window exists only the values are kept.
  DoMethod(c->obj, MUIM_CANVAS_UPDATENAVIGATOR, 0, 0, c->navwidth, c->navheight, zoomlevel(c->navzoom));
  c->navvscroll = MUI_NewObject(MUIC_Prop, MUIA_Prop_UseWinBorder, MUIV_Prop_UseWinBorder_Right, MUIA_Prop_Entries,
                                c->height, TAG_DONE);
  c->navhscroll = MUI_NewObject(MUIC_Prop, MUIA_Prop_Horiz, TRUE, MUIA_Prop_UseWinBorder,
                                MUIV_Prop_UseWinBorder_Bottom, MUIA_Prop_Entries, c->width, TAG_DONE);
  Object* root = c->navvscroll && c->navhscroll
                     ? MUI_NewObject(MUIC_Group, MUIA_Group_Spacing, 0, MUIA_Frame, MUIV_Frame_None, MUIA_Group_Child,
                                     c->navview, MUIA_Group_Child, c->navvscroll, MUIA_Group_Child, c->navhscroll,
                                     TAG_DONE)
                     : nullptr;
  if (!root) {
    MUI_DisposeObject(c->navvscroll);
    MUI_DisposeObject(c->navhscroll);
    MUI_DisposeObject(c->navview);
    c->navvscroll = c->navhscroll = c->navview = nullptr;
    return false;
  }
  c->navwindow = MUI_NewObject(MUIC_Window, MUIA_Window_IsSubWindow, TRUE, MUIA_Window_ID, NAVWINDOWID,
                               MUIA_Window_Title, "", MUIA_Window_UseRightBorderScroller, TRUE,
                               MUIA_Window_UseBottomBorderScroller, TRUE, MUIA_Window_RootObject, root, TAG_DONE);
  // The root group already owns the view and both scrollers, so disposing it frees all of them and
  // the pointers only need clearing.
  if (!c->navwindow) {
    MUI_DisposeObject(root);
    c->navvscroll = c->navhscroll = c->navview = nullptr;
    return false;
  }
  // Dragging a scroller sets the matching origin attribute of the navigator's view; the next call
  // does the same for the horizontal one.
  DoMethod(c->navvscroll, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, c->navview, 3, MUIM_Set, MUIA_NAVVIEW_TOP,
           MUIV_TriggerValue);
  DoMethod(c->navhscroll, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, c->navview, 3, MUIM_Set, MUIA_NAVVIEW_LEFT,
           MUIV_TriggerValue);
  DoMethod(c->navwindow, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, MUIV_Notify_Self, 3, MUIM_Set,
           MUIA_Window_Open, FALSE);
  // The window closes itself first, then the canvas is told through its own method with 0, which
  // means closed.
  DoMethod(c->navwindow, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, c->obj, 2, MUIM_CANVAS_SHOWNAVIGATOR, 0);
  // The handler is filled in once here, added in viewshow and removed in viewhide. The application
  // links this very structure, so it must stay in place while it is installed.
  c->navhandler.ihn_Object = c->obj;
  c->navhandler.ihn_Millis = UWORD(CANVAS_NAVTICKMS);
  c->navhandler.ihn_Flags = MUIIHNF_TIMER;
  c->navhandler.ihn_Method = MUIM_CANVAS_NAVTICK;
  return true;
}

void viewdispose(canvasinstance* c) {
  FreeBitMap(c->zoombitmap);
  c->zoombitmap = nullptr;
  // The window has to be out of the application by now, which viewcleanup sees to. It goes before
  // the class, as a class cannot be deleted while its navigator view still exists.
  MUI_DisposeObject(c->navwindow);  // with its view and scrollers
  c->navwindow = nullptr;
  c->navview = c->navvscroll = c->navhscroll = nullptr;
  if (c->navviewclass) MUI_DeleteCustomClass(c->navviewclass);
  c->navviewclass = nullptr;
}

void viewsetup(canvasinstance* c) {
  Object* app = _app(c->obj);
  if (!c->navwindow || !app) return;
  SetAttrs(c->navwindow, MUIA_Window_RefWindow, _win(c->obj), TAG_DONE);
  // A window can open only as a member of an application, and that is known only from setup on.
  // viewnew makes the window only with both scrollers, so testing the window covers them too.
  DoMethod(app, OM_ADDMEMBER, c->navwindow);
  SetAttrs(c->navvscroll, MUIA_Prop_Entries, IPTR(c->height), TAG_DONE);
  SetAttrs(c->navhscroll, MUIA_Prop_Entries, IPTR(c->width), TAG_DONE);
}

void viewcleanup(canvasinstance* c) {
  Object* app = _app(c->obj);
  if (c->navwindow && app) DoMethod(app, OM_REMMEMBER, c->navwindow);
}

void viewshow(canvasinstance* c) {
  Object* app = _app(c->obj);
  // The flag keeps the handler from being added twice and tells viewhide whether there is one to
  // remove.
  if (!c->navhandlerinstalled && app) {
    DoMethod(app, MUIM_Application_AddInputHandler, &c->navhandler);
    c->navhandlerinstalled = TRUE;
  }
  c->zoom = c->fit ? 100 : zoomlevel(c->zoomstep);
  viewgeometry(c);
  viewclamp(c, c->left, c->top, true);
  // The observers learn the zoom; under the guard, so that this neither re-runs the zoom change
  // nor clears the fit flag.
  c->notifyguard = TRUE;
  setself(c, MUIA_CANVAS_ZOOM, IPTR(c->zoom));
  setself(c, MUIA_CANVAS_ZOOMINDEX, IPTR(c->zoomstep));
  c->notifyguard = FALSE;
  // Comes after the geometry and the origin are settled, since canvasxof and canvasyof use both.
  // The window's mouse position is first made relative to the object's inner area.
  if (Window* w = _window(c->obj)) {
    c->curx = canvasxof(c, w->MouseX - _mleft(c->obj));
    c->cury = canvasyof(c, w->MouseY - _mtop(c->obj));
  }
}

void viewhide(canvasinstance* c) {
  FreeBitMap(c->zoombitmap);
  c->zoombitmap = nullptr;
  // The scale arguments also point to the bitmap just freed, so they are cleared with it; the next
  // viewgeometry sets them again.
  c->scale.bsa_DestBitMap = nullptr;
  c->shownvalid = FALSE;
  Object* app = _app(c->obj);
  if (c->navhandlerinstalled && app) DoMethod(app, MUIM_Application_RemInputHandler, &c->navhandler);
  c->navhandlerinstalled = FALSE;
}
