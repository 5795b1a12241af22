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
