// The encoder: a finished ARGB picture written to the output path through the multimedia
// framework's chain (memory.stream -> rawvideo.filter -> encoder -> file.output).
//
// encoderspectext gives the encoder's format text for the job's format settings ("PNG
// COMPRESSION=9", "RAWVIDEO FORMAT=BGRA32", ...; empty for an unknown format).
//
// encodeimage returns 1 when the file is complete at the path, 2 when writing it failed (the
// writer's start failed: a full disk, a write error; or a time-out waiting for it), 4 for any
// other failure (a component missing, an object not made, the encoder not connectable to the
// writer, no memory). The writer makes a temporary file and renames it over the path only when
// everything was written, so after a failure nothing new is at the path and a file that was
// there is kept. Every failure but a plain write failure is reported at once through the grab's
// error report with its own text, and *reported is set: the caller adds no second report.
// Blocks the calling process while the file is written; each call has its own chain.
#pragma once

#include "frame/textbuffer.h"
#include "grab/grabjob.h"
#include "platform/exec/types.h"

textbuffer* encoderspectext(const grabjob* job, textbuffer* text);

LONG encodeimage(const grabjob* job, CONST_STRPTR outpath, const uint32_t* pixels, LONG width, LONG height,
                 BOOL* reported = nullptr);
