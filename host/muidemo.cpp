/*
 * Runs two windows, the demo and the widget page, under one MUI application. The start function
 * builds and opens both, the caller then polls the input round, and the destructor disposes the
 * application before the page object.
 */
#include "host/muidemo.h"

#include <cstdio>

#include "platform/mui/application.h"
#include "platform/mui/mui.h"
#include "platform/mui/window.h"

namespace host {

muidemo::~muidemo() {
  if (d_.app) MUI_DisposeObject(d_.app);
  d_.app = nullptr;
  page_.reset();
}

bool muidemo::open() const {
  IPTR v = 0;
  return d_.window && GetAttr(MUIA_Window_Open, d_.window, &v) && v;
}

void muidemo::inputround() {
  // Once the demo window is closed, the page gets no more ticks and the application no more input.
  if (!open()) return;
  ULONG sigs = 0;
  if (LONG(DoMethod(d_.app, MUIM_Application_NewInput, IPTR(&sigs))) == MUIV_Application_ReturnID_Quit)
    SetAttrs(d_.window, MUIA_Window_Open, FALSE, TAG_DONE);
  if (page_) page_->tick();
}

std::unique_ptr<muidemo> startmuidemo(LONG left, LONG top) {
  auto m = std::unique_ptr<muidemo>(new muidemo);
  m->d_ = platform::mui::makedemo(left, top);
  if (!m->d_.app) {
    std::printf("Kestrel desktop: the MUI demo window could not be built\n");
    return nullptr;
  }
  SetAttrs(m->d_.window, MUIA_Window_Open, TRUE, TAG_DONE);
  if (!m->open()) {
    std::printf("Kestrel desktop: the MUI demo window did not open\n");
    // Dropping m here runs the destructor, which disposes the application already built.
    return nullptr;
  }
  std::printf("Kestrel desktop: MUI demo window with %zu objects\n", m->d_.objects.size());
  // The widget page goes left of the demo window, where there is room for it.
  if (left < WIDGETPAGEWIDTH) {
    std::printf("Kestrel desktop: no room for the widget page left of the MUI demo\n");
    return m;
  }
  m->page_ = std::make_unique<widgetpage>();
  // Stays 0 when the build fails, so a failed build and a window that stays shut print the same
  // line.
  IPTR open = 0;
  if (m->page_->build(m->d_.app, left - WIDGETPAGEWIDTH, top) && m->page_->window()) {
    SetAttrs(m->page_->window(), MUIA_Window_Open, TRUE, TAG_DONE);
    GetAttr(MUIA_Window_Open, m->page_->window(), &open);
  }
  std::printf(open ? "Kestrel desktop: the widget page is open\n" : "Kestrel desktop: the widget page could not be shown\n");
  return m;
}

}  // namespace host
