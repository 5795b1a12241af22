// The module's context pointer.
//
// All of the module's state lives in the global block of an opening (one per opening task).
// Code reaches it through one pointer, thread-local so that each task and process sees the
// block of the opening it works for. Every entry point into the module (library vector, class
// dispatcher, hook, process entry) sets it for its stretch with a contextscope and restores
// the previous value on the way out, so entry points may nest (a dispatcher called from a
// vector, a hook from a dispatcher).
//
// Error handlers: raising a code (frame/errorcode.h) throws to the innermost try/catch of the
// calling thread, so each task and process has its own handler chain by construction.
// guarded() is the outermost handler of an entry point: nothing escapes it.
#pragma once

#include <new>
#include <utility>

#include "frame/errorcode.h"
#include "platform/exec/types.h"

struct globalblock;

// The global block of the running entry point, or nullptr outside the module.
globalblock* currentglobal();

class contextscope {
 public:
  explicit contextscope(globalblock* g);
  ~contextscope();
  contextscope(const contextscope&) = delete;
  contextscope& operator=(const contextscope&) = delete;

 private:
  globalblock* previous;
};

// Runs fn inside the context of g under an outermost handler. A raised code, an exhausted
// heap ("MEM") or any other exception ("EXC") ends up as `failed`; the code goes to *code.
template <typename Fn, typename R>
R guarded(globalblock* g, R failed, Fn&& fn, ULONG* code = nullptr) {
  contextscope scope(g);
  try {
    return std::forward<Fn>(fn)();
  } catch (const raisederror& e) {
    if (code) *code = e.code;
  } catch (const std::bad_alloc&) {
    if (code) *code = errorcode("MEM");
  } catch (...) {
    if (code) *code = errorcode("EXC");
  }
  return failed;
}
