/*
 * A static object's constructor registers both double-precision math library names at start-up.
 */
#include "platform/exec/exec.h"
#include "platform/mathieee/mathieee.h"

namespace {
struct registration {
  registration() {
    platform::addbuiltinlibrary("mathieeedoubbas.library", 37, 1);
    platform::addbuiltinlibrary("mathieeedoubtrans.library", 37, 1);
  }
} registered;
}  // namespace
