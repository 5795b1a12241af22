/*
 * Puts a grab of a screen into a canvas object inside a MUI window and keeps the view and its
 * controls in step. startcanvasview builds the parts in order of dependence: pixels, library,
 * canvas class, objects, layer, notifications, open window. Notifications carry slider and
 * scroller changes to the canvas, and follow carries the canvas's position back to the scrollers.
 * The caller must run inputround repeatedly, and the destructor takes down what was built.
 */
#include "host/canvasview.h"

#include <cstdio>
#include <vector>

#include "editor/canvas/canvasclass.h"
#include "frame/context.h"
#include "frame/library.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/area.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "platform/mui/family.h"
#include "platform/mui/group.h"
#include "platform/mui/mui.h"
#include "platform/mui/window.h"

namespace host {

namespace {
IPTR value(Object* o, ULONG attr) {
  IPTR v = 0;
  GetAttr(attr, o, &v);
  return v;
}
}  // namespace

canvasview::~canvasview() {
  {
    // Objects go before their class, as a BOOPSI class cannot be freed while objects of it exist.
    // The scope ends before CloseLibrary because global was taken from that library's base.
    contextscope scope(global);
    if (window) SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
    if (app) MUI_DisposeObject(app);
    freecanvasclass(mcc);
  }
  if (base) CloseLibrary(base);
}

bool canvasview::open() const { return window && value(window, MUIA_Window_Open); }

// The scrollers follow the canvas: its scroll position, and the visible part after a zoom.
void canvasview::follow() {
  const IPTR left = value(canvas, MUIA_CANVAS_LEFT), top = value(canvas, MUIA_CANVAS_TOP);
  const IPTR vw = value(canvas, MUIA_CANVAS_VISWIDTH), vh = value(canvas, MUIA_CANVAS_VISHEIGHT);
  // MUIA_NoNotify stops this update from going back to the canvas through the scroller's own
  // notification. If the canvas moved to 40 and First still reads 0, the scroller is set to 40
  // quietly; equal values set nothing.
  if (value(hscroll, MUIA_Prop_Visible) != vw || value(hscroll, MUIA_Prop_First) != left)
    SetAttrs(hscroll, MUIA_NoNotify, TRUE, MUIA_Prop_Visible, vw, MUIA_Prop_First, left, TAG_DONE);
  if (value(vscroll, MUIA_Prop_Visible) != vh || value(vscroll, MUIA_Prop_First) != top)
    SetAttrs(vscroll, MUIA_NoNotify, TRUE, MUIA_Prop_Visible, vh, MUIA_Prop_First, top, TAG_DONE);
}

void canvasview::inputround() {
  // Once the quit branch below has closed the window, later rounds return here, and nothing opens
  // it again.
  if (!open()) return;
  contextscope scope(global);
  ULONG sigs = 0;
  if (LONG(DoMethod(app, MUIM_Application_NewInput, IPTR(&sigs))) == MUIV_Application_ReturnID_Quit) {
    SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
    return;
  }
  follow();
}

std::unique_ptr<canvasview> startcanvasview(Screen* screen) {
  if (!screen) return nullptr;
  auto v = std::unique_ptr<canvasview>(new canvasview);
  v->width = screen->Width;
  v->height = screen->Height;
  // One 32-bit ARGB value per pixel, rows without padding: at 800 x 600 a row is 3200 bytes and
  // the pixel count to expect is 480000.
  std::vector<uint32_t> grab(size_t(v->width) * size_t(v->height));
  if (ReadPixelArray(grab.data(), 0, 0, v->width * 4, &screen->RastPort, 0, 0, v->width, v->height, RECTFMT_ARGB) !=
      ULONG(v->width) * ULONG(v->height)) {
    std::printf("Kestrel desktop: the screen could not be grabbed for the canvas\n");
    return nullptr;
  }
  if (!(v->base = OpenLibrary(KESTREL_NAME, 1))) {
    std::printf("Kestrel desktop: Kestrel.sbar did not open for the canvas\n");
    return nullptr;
  }
  v->global = reinterpret_cast<openerbase*>(v->base)->global;
  // The class and its objects are made inside this scope. On an early return it ends before v is
  // destroyed, and the destructor opens a scope of its own.
  contextscope scope(v->global);
  if (!(v->mcc = makecanvasclass())) {
    std::printf("Kestrel desktop: the canvas class could not be made\n");
    return nullptr;
  }
  v->canvas = NewObject(v->mcc->mcc_Class, nullptr, MUIA_CANVAS_WIDTH, v->width, MUIA_CANVAS_HEIGHT, v->height,
                        TAG_DONE);
  if (v->canvas) SetAttrs(v->canvas, MUIA_CANVAS_CENTRE, TRUE, TAG_DONE);  // a small picture sits in the middle
  v->zoom = MUI_NewObject(MUIC_Slider, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 32, MUIA_Numeric_Value, 12,
                          MUIA_Slider_Horiz, TRUE, TAG_DONE);
  v->hscroll = MUI_NewObject(MUIC_Prop, MUIA_Prop_Horiz, TRUE, MUIA_Prop_UseWinBorder, MUIV_Prop_UseWinBorder_Bottom,
                             MUIA_Prop_Entries, v->width, TAG_DONE);
  v->vscroll = MUI_NewObject(MUIC_Prop, MUIA_Prop_UseWinBorder, MUIV_Prop_UseWinBorder_Right, MUIA_Prop_Entries,
                             v->height, TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, v->canvas, MUIA_Group_Child, v->zoom,
                               MUIA_Group_Child, v->hscroll, MUIA_Group_Child, v->vscroll, TAG_DONE);
  if (root)
    v->window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Kestrel canvas", MUIA_Window_Screen, screen,
                              MUIA_Window_LeftEdge, screen->Width / 12, MUIA_Window_TopEdge, screen->Height / 10,
                              MUIA_Window_Width, screen->Width * 2 / 3, MUIA_Window_Height, screen->Height * 2 / 3,
                              MUIA_Window_UseRightBorderScroller, TRUE, MUIA_Window_UseBottomBorderScroller, TRUE,
                              MUIA_Window_RootObject, root, TAG_DONE);
  if (v->window) v->app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, v->window, TAG_DONE);
  // A failure passes down: without root there is no window, and without a window no application,
  // so one test of app covers them.
  if (!v->app) {
    std::printf("Kestrel desktop: the canvas window could not be built\n");
    if (v->window) MUI_DisposeObject(v->window);
    else if (root) MUI_DisposeObject(root);
    // The destructor acts on a non-null window, so it must not find the one disposed just above.
    v->window = nullptr;
    return nullptr;
  }
  // The grab is the first layer.
  if (LONG(SIPTR(DoMethod(v->canvas, MUIM_CANVAS_NEWLAYER, LAYERPOS_BOTTOM, "Grab", grab.data(), v->width, v->height,
                          0))) != 0) {
    std::printf("Kestrel desktop: the grab could not be made the canvas's layer\n");
    return nullptr;
  }
  SetAttrs(v->canvas, MUIA_CANVAS_ACTIVELAYER, 0, TAG_DONE);
  // The 3 counts the arguments that follow, and MUIV_TriggerValue stands for the new value: moving
  // the slider to 20 sets MUIA_CANVAS_ZOOMINDEX to 20.
  DoMethod(v->zoom, MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, v->canvas, 3, MUIM_Set, MUIA_CANVAS_ZOOMINDEX,
           MUIV_TriggerValue);
  DoMethod(v->hscroll, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, v->canvas, 3, MUIM_Set, MUIA_CANVAS_LEFT,
           MUIV_TriggerValue);
  DoMethod(v->vscroll, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, v->canvas, 3, MUIM_Set, MUIA_CANVAS_TOP,
           MUIV_TriggerValue);
  // The close gadget posts an ID and does not close the window itself; inputround picks the ID up
  // and does that.
  DoMethod(v->window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, v->app, 2, MUIM_Application_ReturnID,
           MUIV_Application_ReturnID_Quit);
  SetAttrs(v->window, MUIA_Window_Open, TRUE, TAG_DONE);
  // Setting the attribute reports no failure, so the state is read back.
  if (!v->open()) {
    std::printf("Kestrel desktop: the canvas window did not open\n");
    return nullptr;
  }
  v->follow();
  std::printf("Kestrel desktop: canvas on a %ld x %ld grab of the screen (zoom slider, border scrollers)\n",
              long(v->width), long(v->height));
  return v;
}

}  // namespace host
