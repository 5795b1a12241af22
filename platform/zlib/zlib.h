// z.library (v3): the system's zlib. compress2, crc32 and the rest are zlib's own functions
// (include <zlib.h>); the library exists so that a program can open it for the span of a call and
// fail cleanly when it is absent (platform::setabsent("z.library"), or the fault point
// "OpenLibrary:z.library").
#pragma once

#include "platform/exec/exec.h"

#define ZLIBNAME "z.library"
constexpr ULONG ZLIBVERSION = 3;

// Opens z.library at ZLIBVERSION or later; NULL when it is absent or fails. Close with CloseLibrary.
Library* openzlib();
