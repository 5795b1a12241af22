// An opened module with a canvas class, and a canvas either on its own (not set up: no window)
// or as the root of an open headless window. Pixels are checked through GETIMAGE and through the
// window's own picture.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../frame/framefixture.h"
#include "editor/canvas/canvas.h"
#include "editor/canvas/canvasinternal.h"
#include "frame/context.h"
#include "frame/library.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/list.h"
#include "platform/mui/area.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/request.h"
#include "platform/mui/window.h"
#include "platform/timer/clock.h"

namespace canvastest {

using platform::mui::get;
using platform::mui::set;

class canvasfixture : public frametest::opened {
 protected:
  void SetUp() override {
    opened::SetUp();
    base = open();
    ASSERT_NE(base, nullptr);
    g = frametest::opener(base)->global;
    scope = new contextscope(g);
    mcc = makecanvasclass();
    ASSERT_NE(mcc, nullptr);
  }
  void TearDown() override {
    closewindow();
    if (canvas) DisposeObject(canvas);
    canvas = nullptr;
    freecanvasclass(mcc);
    delete scope;
    if (base) CloseLibrary(base);
    opened::TearDown();
  }

  // A canvas without a window (tags as pairs, TAG_DONE supplied).
  template <typename... A>
  Object* make(A... tags) {
    canvas = NewObject(mcc->mcc_Class, nullptr, tags...);
    return canvas;
  }
  canvasinstance* inst() const { return canvasof(mcc->mcc_Class, canvas); }

  // The canvas as the root of an open window of the given inner size (frameless canvas).
  template <typename... A>
  Object* makeshown(LONG w, LONG h, A... tags) {
    canvas = NewObject(mcc->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_None, MUIA_InnerLeft, 0, MUIA_InnerRight, 0,
                       MUIA_InnerTop, 0, MUIA_InnerBottom, 0, tags...);
    if (!canvas) return nullptr;
    win = MUI_NewObject(MUIC_Window, MUIA_Window_Borderless, TRUE, MUIA_Window_Width, w, MUIA_Window_Height, h,
                        MUIA_Window_RootObject, canvas, TAG_DONE);
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Window, win, TAG_DONE);
    set(win, MUIA_Window_Open, TRUE);
    return get(win, MUIA_Window_Open) ? canvas : nullptr;
  }
  void closewindow() {
    if (!app) return;
    set(win, MUIA_Window_Open, FALSE);
    MUI_DisposeObject(app);  // the window and the canvas with it
    app = win = nullptr;
    canvas = nullptr;
  }

  LONG newlayer(LONG position, const std::vector<uint32_t>& pixels, LONG w, LONG h, const char* name = nullptr) {
    return LONG(SIPTR(DoMethod(canvas, MUIM_CANVAS_NEWLAYER, position, name, pixels.data(), w, h, 0)));
  }
  // The flattened picture of every layer (GETIMAGE -2 without remove).
  std::vector<uint32_t> flatten(LONG w, LONG h, LONG* gotw = nullptr, LONG* goth = nullptr) {
    std::vector<uint32_t> out(size_t(w) * h, 0xDEADBEEF);
    LONG ww = w, hh = h;
    DoMethod(canvas, MUIM_CANVAS_GETIMAGE, GETIMAGE_ALL, out.data(), &ww, &hh, FALSE);
    if (gotw) *gotw = ww;
    if (goth) *goth = hh;
    return out;
  }
  // What the window shows at a point of the canvas's inner box.
  ULONG shown(LONG x, LONG y) { return platform::mui::pixel(win, _mleft(canvas) + x, _mtop(canvas) + y); }
  LONG undoentries() { return undocount(inst()); }

  Library* base = nullptr;
  globalblock* g = nullptr;
  contextscope* scope = nullptr;
  MUI_CustomClass* mcc = nullptr;
  Object* canvas = nullptr;
  Object* win = nullptr;
  Object* app = nullptr;
};

inline std::vector<uint32_t> solid(LONG w, LONG h, uint32_t c) { return std::vector<uint32_t>(size_t(w) * h, c); }

}  // namespace canvastest
