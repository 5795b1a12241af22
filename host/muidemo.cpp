/*
 * Builds the demo's objects, opens its window and polls the application once per round. The demo
 * object owns the application, and its destructor disposes of it, after a failed start as well.
 */
#include "host/muidemo.h"

#include <cstdio>

#include "platform/mui/application.h"
#include "platform/mui/mui.h"
#include "platform/mui/window.h"

namespace host {

muidemo::~muidemo() {
  if (d_.app) MUI_DisposeObject(d_.app);
}

bool muidemo::open() const {
  IPTR v = 0;
  return d_.window && GetAttr(MUIA_Window_Open, d_.window, &v) && v;
}

void muidemo::inputround() {
  if (!open()) return;
  ULONG sigs = 0;
  // NewInput does not wait, so a round returns at once. The quit ID only closes the window; the
  // application stays until the destructor.
  if (LONG(DoMethod(d_.app, MUIM_Application_NewInput, IPTR(&sigs))) == MUIV_Application_ReturnID_Quit)
    SetAttrs(d_.window, MUIA_Window_Open, FALSE, TAG_DONE);
}

std::unique_ptr<muidemo> startmuidemo(LONG left, LONG top) {
  auto m = std::unique_ptr<muidemo>(new muidemo);
  m->d_ = platform::mui::makedemo(left, top);
  if (!m->d_.app) {
    std::printf("Kestrel desktop: the MUI demo window could not be built\n");
    return nullptr;
  }
  SetAttrs(m->d_.window, MUIA_Window_Open, TRUE, TAG_DONE);
  // Setting the attribute reports no failure, so it is read back.
  if (!m->open()) {
    std::printf("Kestrel desktop: the MUI demo window did not open\n");
    return nullptr;
  }
  std::printf("Kestrel desktop: MUI demo window with %zu objects\n", m->d_.objects.size());
  return m;
}

}  // namespace host
