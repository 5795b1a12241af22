// The multimedia framework's image encoder chain:
//
//   memory.stream --0/0--> rawvideo.filter --port 1--> encoder --1/0--> file.output
//
// "memory.stream" (MMA_MemoryAddress, MMA_MemoryLength: the address of a signed 64-bit byte
// count) serves a caller's buffer; "rawvideo.filter" (MMA_Width, MMA_Height, 1..32767) reads it
// as pixels once its port 1 is declared MMFMT_ARGB32 with MMM_SetPortAttr: native 0xAARRGGBB
// words (the graphics card's ARGB arrays), rows width words apart, no padding. MediaBuildEncoder
// makes the encoder from a format text (imageencode.h); an unknown text gives NULL.
// "file.output" (MMA_Path, a system path) makes its file when it is created, so an unwritable
// path gives NULL then; MediaConnect joins a stream to a filter and an encoder to a writer.
//
// MMM_Start on the writer runs the whole chain at once, inside the call: it encodes, writes a
// temporary file beside the path, and renames it into place. Only then is the message given
// with MMM_ReplyAtEnd replied, so a reply means a complete file. On any failure (chain not
// complete, the buffer shorter than width x 4 x height, the format not declared, the encoder
// failing, a short write or a full disk) MMM_Start returns FALSE, nothing is left at the path
// and the message is not replied: a caller that only polls for the reply sees a time-out, never
// a false "saved". No reply can arrive after MMM_Start returns, so disposing the objects and
// the reply port afterwards is always safe. Disposing a writer that never wrote removes its
// temporary file.
//
// Fault points: "MediaObject:<class>" for each creation ("MediaObject:memory.stream", ...,
// "MediaObject:encoder"), plus the encoders' and the file writer's own points. Each chain
// belongs to one task; several chains may run at once.
#pragma once

#include "platform/exec/exec.h"
#include "platform/intuition/boopsi.h"
#include "platform/utility/utility.h"

constexpr Tag MMA_Path = 0x8EDA0009;
constexpr Tag MMA_MemoryAddress = 0x8EDA000D;
constexpr Tag MMA_MemoryLength = 0x8EDA0018;  // data: the address of a QUAD
constexpr Tag MMA_PortFormat = 0x8EDA00CB;
constexpr Tag MMA_Width = 0x8EDA0190;
constexpr Tag MMA_Height = 0x8EDA0191;

constexpr ULONG MMM_SetPortAttr = 0x8EDA004C;  // {port, attribute, value}: TRUE when taken
constexpr ULONG MMM_Start = 0x8EDA0052;        // TRUE when the file is complete
constexpr ULONG MMM_ReplyAtEnd = 0x8EDA0059;   // {Message*}

constexpr ULONG MMFMT_ARGB32 = 0x00010004;

struct mmpSetPortAttr {
  STACKED ULONG MethodID;
  STACKED ULONG port;
  STACKED ULONG attribute;
  STACKED IPTR value;
};
struct mmpReplyAtEnd {
  STACKED ULONG MethodID;
  Message* message;
};

// The class names the chain is made of; the encoder's class is private.
constexpr CONST_STRPTR MMCLASS_MEMORYSTREAM = "memory.stream";
constexpr CONST_STRPTR MMCLASS_RAWVIDEOFILTER = "rawvideo.filter";
constexpr CONST_STRPTR MMCLASS_FILEOUTPUT = "file.output";

// Joins source's output port to destination's input port; FALSE for any other pairing than
// stream 0 -> filter 0 and encoder 1 -> writer 0, or when the input is taken already.
BOOL MediaConnect(Object* source, ULONG sourceport, Object* destination, ULONG destinationport, TagItem* tags);
// The encoder for the filter's port 1 described by the text; NULL when the text names no
// encoder, the source is no raw video filter or the port is not 1.
Object* MediaBuildEncoder(CONST_STRPTR spec, Object* source, ULONG port, TagItem* tags);

namespace platform {
// Makes the chain's public classes. Opening "multimedia.class" or any of the component
// libraries ("multimedia/memory.stream", "multimedia/rawvideo.filter", "multimedia/file.output",
// built in, version 52) does it, and so does either call above.
void multimediaclasses();
}  // namespace platform
