// Loads the module as the screenbar host would: OpenLibrary through the platform loader, the
// external-class query for selector 0, and a close again.
#include "host/module.h"

#include <cstdio>

#include "platform/exec/exec.h"
#include "platform/intuition/boopsi.h"
#include "platform/mui/mui.h"

namespace host {

bool reportmodule() {
  Library* module = OpenLibrary("Kestrel.sbar", 1);
  if (!module) {
    std::printf("Kestrel desktop: Kestrel.sbar did not open (see --serial for why)\n");
    return false;
  }
  using mccqueryfn = APTR (*)(Library*, LONG);
  auto* mcc = static_cast<MUI_CustomClass*>(libvector<mccqueryfn>(module, LIBV_USER)(module, 0));
  const char* id = mcc && mcc->mcc_Class && mcc->mcc_Class->cl_ID ? mcc->mcc_Class->cl_ID : nullptr;
  std::printf("Kestrel desktop: Kestrel.sbar %u.%u opened; its class query gives %s%s%s\n",
              unsigned(module->lib_Version), unsigned(module->lib_Revision), id ? "the class \"" : "no class",
              id ? id : "", id ? "\"" : "");
  CloseLibrary(module);
  return id != nullptr;
}

}  // namespace host
