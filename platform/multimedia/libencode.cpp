// JPEG through libjpeg-turbo and TIFF through libtiff, both into memory.
#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <tiffio.h>

#include "platform/multimedia/encodeutil.h"

namespace platform {

using namespace encutil;

namespace {

// JPEG and TIFF encoding into a caller's byte vector, one row at a time, so no second full-size
// copy of the picture is made. The JPEG path runs libjpeg in a helper that turns its fatal errors
// into a jump back and a codec error, then copies the finished memory block into the vector. The
// TIFF path gives libtiff a set of callbacks over a sink, which keeps a file position in the
// vector and remembers whether a write failed. That flag must outlive the close, since it decides
// which error the caller gets.
struct jpegerr {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
// libjpeg does not allow this handler to return, and its standard one ends the process. The cast
// works only while mgr is the first member of jpegerr.
void jpegerrorexit(j_common_ptr c) { longjmp(reinterpret_cast<jpegerr*>(c->err)->jump, 1); }
void jpegsilent(j_common_ptr, int) {}

// Only plain locals below the setjmp: a jump back must not skip destructors.
encodeerror jpegrun(const uint32_t* px, uint32_t w, uint32_t h, int quality, uint8_t* row, unsigned char** mem,
                    unsigned long* memsize) {
  jpeg_compress_struct cinfo;
  jpegerr err;
  // Zeroed before the setjmp, so the jump path can destroy cinfo even when jpeg_create_compress
  // itself fails.
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegerrorexit;
  err.mgr.emit_message = jpegsilent;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return encodeerror::codec;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, mem, memsize);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);  // baseline tables
  cinfo.write_JFIF_header = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which therefore serves as the row counter;
  // jpeg_finish_compress needs all h rows written.
  while (cinfo.next_scanline < h) {
    rowbytes(px + size_t(cinfo.next_scanline) * w, w, false, row);
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return encodeerror::none;
}

// A growing memory file for libtiff, which seeks back to write its directory.
struct tiffsink {
  std::vector<uint8_t>* out;
  uint64_t at;
  bool failed;
};
tmsize_t tiffread(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<tiffsink*>(h);
  // A position at or past the end reads as end of file, which also keeps the subtraction below
  // from wrapping.
  if (n < 0 || s->at >= s->out->size()) return 0;
  uint64_t k = std::min<uint64_t>(uint64_t(n), s->out->size() - s->at);
  std::memcpy(buf, s->out->data() + s->at, size_t(k));
  s->at += k;
  return tmsize_t(k);
}
tmsize_t tiffwrite(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<tiffsink*>(h);
  if (n < 0 || s->at + uint64_t(n) > maxoutput) return s->failed = true, 0;
  try {
    // Grows only when the write passes the end; a write after seeking back overwrites in place. A
    // seek beyond the end leaves a gap that resize fills with zeros.
    if (s->at + uint64_t(n) > s->out->size()) s->out->resize(size_t(s->at + n));
  } catch (...) {
    s->failed = true;
    return 0;
  }
  std::memcpy(s->out->data() + s->at, buf, size_t(n));
  s->at += uint64_t(n);
  return n;
}
toff_t tiffseek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<tiffsink*>(h);
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : s->out->size();
  // The offset is unsigned, so a negative one wraps around and the addition still lands before
  // base.
  s->at = base + off;
  return s->at;
}
// The vector belongs to encodetiff's caller, so closing has nothing to release.
int tiffclose(thandle_t) { return 0; }
toff_t tiffsize(thandle_t h) { return static_cast<tiffsink*>(h)->out->size(); }
// Zero means no mapping, so libtiff goes through tiffread instead.
int tiffmap(thandle_t, void**, toff_t*) { return 0; }
void tiffunmap(thandle_t, void*, toff_t) {}
int tiffquiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

namespace encutil {

encodeerror encodejpeg(const uint32_t* px, uint32_t w, uint32_t h, int quality, std::vector<uint8_t>& out) {
  std::vector<uint8_t> row;
  if (!reserve(out, uint64_t(w) * h + 1024)) return encodeerror::nomemory;
  row.resize(size_t(w) * 3);
  unsigned char* mem = nullptr;
  unsigned long memsize = 0;
  encodeerror e = jpegrun(px, w, h, quality, row.data(), &mem, &memsize);
  if (e == encodeerror::none) out.assign(mem, mem + memsize);
  std::free(mem);
  return e;
}

encodeerror encodetiff(const uint32_t* px, uint32_t w, uint32_t h, int compression, std::vector<uint8_t>& out) {
  static const uint16_t tags[5] = {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_JPEG};
  bool jpeg = compression == 4;
  uint16_t spp = jpeg ? 3 : 4;
  // Only a first guess, half the raw size: 100 x 100 RGBA reserves 24096 bytes. tiffwrite grows
  // the vector when more is needed.
  if (!reserve(out, uint64_t(w) * h * spp / 2 + 4096)) return encodeerror::nomemory;
  std::vector<uint8_t> row(size_t(w) * spp);
  tiffsink sink{&out, 0, false};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return encodeerror::nomemory;
  TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffquiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffquiet, nullptr);
  // Classic TIFF: 32-bit offsets, which every reader knows; the size cap keeps within them.
  TIFF* t = TIFFClientOpenExt("memory", "w", &sink, tiffread, tiffwrite, tiffseek, tiffclose, tiffsize, tiffmap, tiffunmap, opts);
  TIFFOpenOptionsFree(opts);
  if (!t) return encodeerror::nomemory;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  if (!jpeg) {
    uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  bool ok = TIFFSetField(t, TIFFTAG_COMPRESSION, tags[compression]) == 1;
  if (jpeg) {
    // These tags belong to the JPEG codec and are known to libtiff only once COMPRESSION has
    // selected it.
    TIFFSetField(t, TIFFTAG_JPEGQUALITY, 90);
    TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  // JPEG strips must hold whole 8-row blocks.
  uint32_t rps = TIFFDefaultStripSize(t, 0);
  // Rounds down to a multiple of 8 but never below 8: 21 rows become 16, and 5 become 8.
  if (jpeg) rps = std::max<uint32_t>(8, rps / 8 * 8);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rps);
  for (uint32_t y = 0; ok && y < h; y++) {
    rowbytes(px + size_t(y) * w, w, !jpeg, row.data());
    ok = TIFFWriteScanline(t, row.data(), y, 0) == 1;
  }
  if (ok) ok = TIFFWriteDirectory(t) == 1;
  TIFFClose(t);
  // Read after TIFFClose, which may still write through the sink. A failed write, including one
  // over the size cap, is reported as nomemory; other failures are codec.
  ok = ok && !sink.failed;
  if (!ok) out.clear();
  return ok ? encodeerror::none : sink.failed ? encodeerror::nomemory : encodeerror::codec;
}

}  // namespace encutil

}  // namespace platform
