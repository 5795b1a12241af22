#include "frame/context.h"

namespace {
// The one context pointer of the module; each thread (task, process) has its own.
thread_local globalblock* context = nullptr;
}  // namespace

globalblock* currentglobal() { return context; }

contextscope::contextscope(globalblock* g) : previous(context) { context = g; }
contextscope::~contextscope() { context = previous; }
