// The resident tag of the loadable Kestrel.sbar: the one symbol the file exports. The loader
// checks the match word and the self pointer and calls libinit.
#include "frame/library.h"

extern "C" {
__attribute__((visibility("default"))) extern const Resident resident;
const Resident resident = {
    RTC_MATCHWORD, &resident, &resident + 1, KESTREL_RTFLAGS, KESTREL_VERSION, NT_LIBRARY, 0,
    KESTREL_NAME, KESTREL_IDSTRING, reinterpret_cast<APTR>(&libinit), KESTREL_REVISION, moduletags,
};
}

// Started as a program (from a shell), the file does nothing and ends with -1. A loadable
// module can only be started where it names the system's program loader; elsewhere it is
// simply not a program.
#if defined(__x86_64__)
#define KESTREL_PROGRAMLOADER "/lib64/ld-linux-x86-64.so.2"
#elif defined(__aarch64__)
#define KESTREL_PROGRAMLOADER "/lib/ld-linux-aarch64.so.1"
#endif

#ifdef KESTREL_PROGRAMLOADER
#include <unistd.h>

extern "C" {
__attribute__((section(".interp"), used)) const char kestrelprogramloader[] = KESTREL_PROGRAMLOADER;

// The entry point (frame/deps.cmake names it to the linker). No return address on the stack
// here: realign it, and leave through _exit.
__attribute__((used, noreturn, force_align_arg_pointer)) void kestrelrunasprogram() { _exit(-1); }
}
#endif
