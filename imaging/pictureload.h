// The picture loader: any picture file the datatypes library decodes becomes an argbimage
// with straight alpha and its `translucent` / `transparent` flags set.
//
//   loadpicturefile(path)         a file by its system path
//   loadpicturemem(buffer, size)  a picture file image held in memory
//   loadpicture(source, size)     size 0: source is a path; otherwise a buffer of size bytes
//
// Deep pictures are read through the picture class in ARGB; palette pictures (depth 8 or less)
// pen by pen through their colour table, opaque. A mask plane, when present, then sets every
// pixel's alpha (255 where the mask is set, 0 where clear), even over a picture's own alpha.
// A pen beyond the colours the picture defines reads as transparent black (0), whatever the
// mask says. Sizes are taken from the bitmap header, checked against the bitmap and limited to
// 1..32767. Every failure (no datatypes library, not a picture, malformed data, no memory) gives
// NULL without a message. No state: any task may call it. Free the result with freepicture.
#pragma once

#include "imaging/argbimage.h"
#include "platform/exec/types.h"

argbimage* loadpicture(CONST_APTR source, ULONG size);
argbimage* loadpicturefile(CONST_STRPTR path);
argbimage* loadpicturemem(CONST_APTR buffer, ULONG size);
