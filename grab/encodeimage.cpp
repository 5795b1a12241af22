/*
 * Writes a block of ARGB pixels to an image file through a chain of multimedia objects: memory
 * stream, raw video filter, encoder, file writer. The job's format and its options become a text
 * from which the encoder is built. A failing step raises a code, which leaves the chain at once;
 * one place after it turns the code into a message and a result. The cleanup then runs on every
 * path, so each pointer starts as null and is tested before it is released.
 */
#include "grab/encodeimage.h"

#include <new>

#include "frame/errorcode.h"
#include "frame/runtime.h"
#include "grab/grabprocess.h"
#include "grab/grabresult.h"
#include "platform/dos/dos.h"
#include "platform/exec/exec.h"
#include "platform/intuition/boopsi.h"
#include "platform/multimedia/multimedia.h"

namespace {

// 20 ticks of 1/50 second are 0.4 seconds between looks at the port; 1000 such waits give up after
// about 400 seconds.
constexpr LONG POLLTICKS = 20;
constexpr LONG POLLLIMIT = 1000;

// The codes of the chain's steps and what each reports.
struct chainfailure {
  ULONG code;
  CONST_STRPTR text;
  LONG result;
};
// Searched by code, so the order is free. A code missing here still reports, with the general text
// and result 4 set in encodeimage.
constexpr chainfailure failures[] = {
    {errorcode("MSLB"), "Could not open memory.stream class\n", 4},
    {errorcode("VID"), "Could not open rawvideo.filter class\n", 4},
    {errorcode("FILE"), "Could not open file.output class\n", 4},
    {errorcode("STRE"), "Could not create memory.stream object\n", 4},
    {errorcode("RVID"), "Could not create rawvideo.filter object\n", 4},
    {errorcode("CODC"), "Could not create codec object\n", 4},
    {errorcode("WRTR"), "Could not create file.output object\n", 4},
    {errorcode("CONN"), "Could not connect the codec to file.output\n", 4},
    {errorcode("TIME"), "Could not save img, a timeout occured\n", 2},
    {errorcode("MEM"), "Not enough memory to save the image\n", 4},
};

}  // namespace

// The text is cleared first, so an unknown format yields an empty one. Returns the buffer it was
// given, filled.
textbuffer* encoderspectext(const grabjob* job, textbuffer* text) {
  static constexpr CONST_STRPTR rawnames[] = {"RGB24", "BGR24", "ARGB32", "RGBA32", "ABGR32", "BGRA32"};
  textclear(text);
  switch (job->format) {
    case 0: return textformat(text, "PNG COMPRESSION=%ld", LONG(job->pngcompression));
    case 1: return textformat(text, "JPEG COMPRESSION=%ld", LONG(job->jpegquality));
    case 2: return textformat(text, "TIFF COMPRESSION=%ld", LONG(job->tiffcompression));
    case 3: return textformat(text, "IFFILBM BPP=%ld", LONG(job->ilbmalpha ? 32 : 24));
    case 4: return textformat(text, "IFFDEEP BPP=%ld", LONG(job->deepalpha ? 32 : 24));
    case 5: return textformat(text, "SUNRASTER BPP=%ld", LONG(job->sunrasteralpha ? 32 : 24));
    case 6: {
      // Clamped to 0..5, the indexes of rawnames: -1 gives RGB24 and 9 gives BGRA32.
      const LONG r = job->rawformat < 0 ? 0 : job->rawformat > 5 ? 5 : job->rawformat;
      return textformat(text, "RAWVIDEO FORMAT=%s", rawnames[r]);
    }
    default: return text;
  }
}

// Returns 1 when the writer has finished, 2 when it would not start or timed out, 4 for any other
// failure. reported becomes TRUE only when a message was shown here; a refused start returns 2
// with it FALSE, so the caller can tell the two apart.
LONG encodeimage(const grabjob* job, CONST_STRPTR outpath, const uint32_t* pixels, LONG width, LONG height,
                 BOOL* reported) {
  if (reported) *reported = FALSE;
  Library* streamlib = nullptr;
  Library* filterlib = nullptr;
  Library* outputlib = nullptr;
  Object* stream = nullptr;
  Object* filter = nullptr;
  Object* encoder = nullptr;
  Object* writer = nullptr;
  MsgPort* port = nullptr;
  LONG result = 4;
  ULONG code = 0;
  // The cast comes before the products, so they are made in 64 bits: 30000 by 20000 pixels are
  // 2400000000 bytes, too many for a LONG. The stream is given the address of this variable, not
  // its value.
  QUAD length = QUAD(width) * 4 * QUAD(height);
  try {
    if (!(streamlib = OpenLibrary("multimedia/memory.stream", 0))) raisecode(errorcode("MSLB"));
    if (!(filterlib = OpenLibrary("multimedia/rawvideo.filter", 0))) raisecode(errorcode("VID"));
    if (!(outputlib = OpenLibrary("multimedia/file.output", 0))) raisecode(errorcode("FILE"));
    stream = NewObject(nullptr, MMCLASS_MEMORYSTREAM, MMA_MemoryAddress, IPTR(pixels), MMA_MemoryLength,
                       IPTR(&length), TAG_DONE);
    if (!stream) raisecode(errorcode("STRE"));
    filter = NewObject(nullptr, MMCLASS_RAWVIDEOFILTER, MMA_Width, IPTR(width), MMA_Height, IPTR(height), TAG_DONE);
    if (!filter) raisecode(errorcode("RVID"));
    // Port 1 is the filter's output, the same port that the encoder is built on below.
    DoMethod(filter, MMM_SetPortAttr, 1, MMA_PortFormat, MMFMT_ARGB32);
    MediaConnect(stream, 0, filter, 0, nullptr);
    textbuf<127> spec;
    encoderspectext(job, &spec);
    TagItem none[] = {{TAG_DONE, 0}};
    encoder = MediaBuildEncoder(spec.text, filter, 1, none);
    if (!encoder) raisecode(errorcode("CODC"));
    writer = NewObject(nullptr, MMCLASS_FILEOUTPUT, MMA_Path, IPTR(outpath), TAG_DONE);
    if (!writer) raisecode(errorcode("WRTR"));
    // A writer the encoder cannot feed writes nothing: that is a failure, not a save.
    if (!MediaConnect(encoder, 1, writer, 0, nullptr)) raisecode(errorcode("CONN"));
    if (!(port = CreateMsgPort())) raisecode(errorcode("MEM"));
    Message done{};
    done.mn_ReplyPort = port;
    done.mn_Length = 20;
    // Asked for before the start, so that a writer which finishes at once still sends its reply.
    DoMethod(writer, MMM_ReplyAtEnd, IPTR(&done));
    if (!DoMethod(writer, MMM_Start, 0)) {
      // The writer refused or failed (a full disk, a write error): nothing is at the path and
      // no reply will come, so there is nothing to wait for.
      result = 2;
    } else {
      LONG count = 0;
      while (!GetMsg(port)) {
        if (++count > POLLLIMIT) raisecode(errorcode("TIME"));
        Delay(POLLTICKS);
      }
      result = 1;
    }
  } catch (const raisederror& e) {
    code = e.code;
  } catch (const std::bad_alloc&) {
    code = errorcode("MEM");
  }
  // A code of 0 means the chain ran to its end or the start was refused, and result already says
  // which.
  if (code) {
    result = 4;
    CONST_STRPTR text = nullptr;
    for (const chainfailure& f : failures)
      if (f.code == code) text = f.text, result = f.result;
    grabreport(job, GRABREPORT_ERROR, text ? text : "Could not save the image\n");
    if (reported) *reported = TRUE;
  }
  // The objects go before the port, so that no reply can reach a deleted port.
  if (writer) DisposeObject(writer);
  // Taken down from the writer back to the stream, so no object is still fed by one already gone.
  if (encoder) DisposeObject(encoder);
  if (filter) DisposeObject(filter);
  if (stream) DisposeObject(stream);
  if (port) DeleteMsgPort(port);
  // Libraries close last, since the objects disposed above are of classes that they provide.
  if (outputlib) CloseLibrary(outputlib);
  if (filterlib) CloseLibrary(filterlib);
  if (streamlib) CloseLibrary(streamlib);
  return result;
}
