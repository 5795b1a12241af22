// clipboard.device and clipboard.library: clips per unit, kept in one store.
//
// clipboard.device (OpenDevice("clipboard.device", unit 0..255, an IOClipReq, 0)):
//   CMD_WRITE   writes io_Length bytes from io_Data at io_Offset of the clip being written, sets
//               io_Actual to the bytes written and advances io_Offset by them. io_ClipID 0 starts a
//               new clip (io_ClipID is then set to its ID); a gap below io_Offset reads as zeros.
//   CMD_UPDATE  commits the request's clip: it becomes the unit's current clip, in memory and in
//               the file CLIPS:<unit> (written to a temporary file and renamed into place). Fails with
//               io_Error CBERR_WRITEFAIL, keeping the old clip, when the file cannot be written, when
//               nothing was written, or when a write of this clip failed or was short (so a half
//               clip never replaces a whole one).
//   CMD_READ    reads io_Length bytes of the current clip at io_Offset into io_Data (NULL data only
//               skips); io_Actual is what was read, 0 at the end, and io_Offset advances. io_ClipID 0
//               starts a read of the current clip. A read that reaches the end finishes the read.
//               An image clip reads as an IFF picture: FORM ILBM, BMHD, BODY in ByteRun1 with 24
//               planes (R0-7 G0-7 B0-7), or 32 (A0-7 after them) when any pixel is not opaque; made
//               once per clip, so reads in pieces see the same bytes. An image clip that cannot be
//               given so (an inconsistent record, a form above maxclipbytes, no memory) fails the
//               read with IOERR_BADLENGTH.
// Every command completes at once (DoIO/SendIO both work; the reply honours IOF_QUICK). A NULL
// io_Data with a length, a clip beyond maxclipbytes or an unknown command fail with io_Error
// (IOERR_BADADDRESS, IOERR_BADLENGTH, IOERR_NOCMD) and io_Actual 0.
// Fault points for tests: "clipboard.write" (the write fails), "clipboard.shortwrite" (one byte
// less is written), "clipboard.update" (the commit fails); OpenDevice's own points fail the open.
//
// clipboard.library (the built-in "clipboard.library"): image clips on the same units. A unit holds
// either bytes (what the device wrote) or an image record {width, height, size, format, pixels};
// writing one replaces the other. A byte clip that is a FORM ILBM our picture reader takes (any
// depth, palette, HAM, mask) is an image clip to the library too: its type and its image read
// answer with the decoded picture. Other byte clips are no image.
//
// Text and the host: FTXT text is ISO-8859-1. In the live desktop a committed unit-0 FTXT clip
// is handed to the host hook as UTF-8, and the host's text comes back through pastehosttext.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exec/exec.h"
#include "platform/utility/utility.h"

#define CLIPBOARDNAME "clipboard.device"

constexpr ULONG PRIMARY_CLIP = 0;
constexpr ULONG maxclipunit = 255;
constexpr ULONG maxclipbytes = 256u << 20;  // one clip, in either form

struct IOClipReq {
  Message io_Message;
  Device* io_Device;
  Unit* io_Unit;
  UWORD io_Command;
  UBYTE io_Flags;
  BYTE io_Error;
  ULONG io_Actual;
  ULONG io_Length;
  STRPTR io_Data;
  ULONG io_Offset;
  LONG io_ClipID;
};

// io_Error of a failed commit (ours).
constexpr BYTE CBERR_WRITEFAIL = 10;

// ---- clipboard.library --------------------------------------------------------------------------

constexpr ULONG CLIPTYPE_NONE = 0;   // the unit holds no clip
constexpr ULONG CLIPTYPE_TEXT = 1;   // an IFF FTXT clip
constexpr ULONG CLIPTYPE_DATA = 2;   // other bytes
constexpr ULONG CLIPTYPE_IMAGE = 3;  // an image record

constexpr ULONG CLIPTAG_Size = 0x92000006;    // read: ULONG* receiving the pixel data's size in bytes
constexpr ULONG CLIPTAG_Height = 0x92000008;  // write: the height; read: ULONG* receiving it
constexpr ULONG CLIPTAG_Width = 0x92000009;   // write: the width; read: ULONG* receiving it
constexpr ULONG CLIPTAG_Data = 0x9200000A;    // write: the pixels; read: the buffer to fill
constexpr ULONG CLIPTAG_Format = 0x9200000B;  // write: the format; read: ULONG* receiving it
constexpr ULONG CLIPFMT_ARGB = 2;             // width x height native ARGB pixels, rows width*4 apart

// The type of the unit's current clip (CLIPTYPE_...).
ULONG ClipType(ULONG unit);
// Writes an image clip: width and height 1..32767, format CLIPFMT_ARGB, non-NULL data; the pixels
// are copied. FALSE (nothing changed) on anything else or a failure (fault point "clipboard.image").
BOOL WriteClipImageA(ULONG unit, const TagItem* tags);
// Reads the current image clip: each of Size, Width, Height, Format given is stored. With Data the
// pixels are copied too; then Size must point to the buffer's size in bytes (the value the read
// without Data gave), and a clip larger than that (it changed meanwhile) fails without copying.
// FALSE when the unit holds no image clip or its record is inconsistent with its bytes.
BOOL ReadClipImageA(ULONG unit, const TagItem* tags);

template <typename... A>
BOOL WriteClipImage(ULONG unit, A... args) {
  const IPTR t[] = {IPTR(args)...};
  return WriteClipImageA(unit, reinterpret_cast<const TagItem*>(t));
}
template <typename... A>
BOOL ReadClipImage(ULONG unit, A... args) {
  const IPTR t[] = {IPTR(args)...};
  return ReadClipImageA(unit, reinterpret_cast<const TagItem*>(t));
}

namespace platform {

// The unit's current clip as bytes (empty for none or an image), and planting one.
std::vector<UBYTE> clipbytes(ULONG unit);
void setclipbytes(ULONG unit, const std::vector<UBYTE>& bytes);
void clearclip(ULONG unit);

// An image record as the library keeps it; tests may plant inconsistent ones.
struct clipimage {
  LONG width = 0;
  LONG height = 0;
  ULONG size = 0;  // what the library reports as the pixel data's size
  ULONG format = CLIPFMT_ARGB;
  std::vector<UBYTE> bytes;
};
void setclipimage(ULONG unit, const clipimage& image);
bool getclipimage(ULONG unit, clipimage& image);

// The text of an FTXT clip's first CHRS chunk; false for anything else (checked against the
// bytes present, never read beyond them).
bool ftxttext(const std::vector<UBYTE>& clip, std::string& text);

// Called after a unit-0 clip that holds text is committed (the live desktop hands it to the host's
// clipboard); none by default. The text is the first CHRS chunk as UTF-8, up to its first NUL
// (the host's clipboard holds C strings).
void setcliphosthook(std::function<void(const std::string& text)> hook);

// The host's clipboard text (UTF-8) to unit 0: written and committed as a CMD_WRITE and CMD_UPDATE
// of FORM FTXT with one CHRS chunk would be (CLIPS:0, fault point "clipboard.update"), with the
// text in ISO-8859-1, never handed back to the host hook. Nothing is written, and false is
// returned, when the text is what the host was last known to hold (what the hook handed over, or
// the text of the last call: an unchanged host clipboard never replaces a newer desktop clip),
// when it is empty (the host holds no text), when unit 0 holds that text already, or when the
// commit fails (the old clip stays; a later call tries again). Thread-safe.
bool pastehosttext(const std::string& utf8);

// ISO-8859-1 from UTF-8: every character above U+00FF, and every malformed piece (a stray
// continuation byte, a cut or overlong sequence, a surrogate), becomes one '?'.
std::string latin1fromutf8(std::string_view utf8);
std::string utf8fromlatin1(std::string_view latin1);
// A FORM FTXT clip with one CHRS chunk holding the text, padded to even; empty above maxclipbytes.
std::vector<UBYTE> ftxtclip(std::string_view text);

}  // namespace platform
