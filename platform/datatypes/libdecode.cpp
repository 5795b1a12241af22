// Decoders over the system libraries: PNG, JPEG, GIF, TIFF and WebP. Each checks the
// picture's size from its header before any pixel memory is taken.
#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include "platform/datatypes/decodeutil.h"
#include "platform/datatypes/picturedecode.h"

namespace platform {

using namespace dtutil;

// ---- PNG: libpng's simplified reader (it keeps its own error jumps inside libpng).

decodeerror decodepng(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits) {
  out.clear();
  if (!data || size < 8) return decodeerror::unknownformat;
  if (png_sig_cmp(data, 0, 8)) return decodeerror::unknownformat;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size)) {
    png_image_free(&img);
    return std::strstr(img.message, "end") || size < 33 ? decodeerror::truncated : decodeerror::malformed;
  }
  if (decodeerror e = checkdims(img.width, img.height, limits); e != decodeerror::none) {
    png_image_free(&img);
    return e;
  }
  // A deflate stream expands at most 1032 times, so the input bounds the rows it can hold: a
  // picture whose rows (filter byte and packed pixels, IHDR's depth and colour type) need more
  // than that is cut short, refused before its pixels take any memory.
  {
    const uint8_t* ihdr = data + 16;  // begin_read checked that IHDR comes first and is whole
    uint64_t channels = ihdr[9] == 2 ? 3 : ihdr[9] == 4 ? 2 : ihdr[9] == 6 ? 4 : 1;
    uint64_t rowbytes = 1 + (uint64_t(img.width) * channels * ihdr[8] + 7) / 8;
    if (rowbytes * img.height > uint64_t(size) * 1032) {
      png_image_free(&img);
      return decodeerror::truncated;
    }
  }
  bool alpha = img.format & PNG_FORMAT_FLAG_ALPHA;
  // Native 0xAARRGGBB words: bytes B,G,R,A on a little-endian machine.
  img.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  if (decodeerror e = makedeep(out, img.width, img.height, alpha ? 32 : 24, alpha); e != decodeerror::none) {
    png_image_free(&img);
    return e;
  }
  if (!png_image_finish_read(&img, nullptr, out.argb.data(), int(img.width * 4), nullptr)) {
    bool trunc = std::strstr(img.message, "end") || std::strstr(img.message, "EOF") || std::strstr(img.message, "Not enough");
    png_image_free(&img);
    return finish(out, trunc ? decodeerror::truncated : decodeerror::malformed);
  }
  return decodeerror::none;
}

// ---- JPEG: libjpeg-turbo with an error manager that jumps back here.

namespace {

// mgr has to stay the first member: libjpeg hands back only a pointer to the jpeg_error_mgr, and
// the callbacks cast it to the whole struct to reach jump and truncated.
struct jpegerr {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  bool truncated;
};

// libjpeg requires that error_exit does not return. The jump lands in the setjmp branch of
// jpegrun, which destroys the decompressor and picks the error code.
void jpegerrorexit(j_common_ptr c) {
  longjmp(reinterpret_cast<jpegerr*>(c->err)->jump, 1);
}

// Negative levels are warnings, after which libjpeg would carry on with made-up data. The two
// codes for data ending early set truncated before the jump, so that jpegrun can tell them from
// other errors; other messages are dropped without printing.
void jpegmessage(j_common_ptr c, int level) {
  auto* e = reinterpret_cast<jpegerr*>(c->err);
  // A picture whose data runs out is refused rather than shown half grey.
  if (level < 0 && (e->mgr.msg_code == JWRN_JPEG_EOF || e->mgr.msg_code == JWRN_HIT_MARKER)) {
    e->truncated = true;
    longjmp(e->jump, 1);
  }
}

// Called by libjpeg while it works. Scan 500 still passes and scan 501 jumps out; truncated stays
// false, so the caller gets malformed.
void jpegprogress(j_common_ptr c) {
  // Progressive files with thousands of tiny scans cost time without end: cap the scans.
  if (c->is_decompressor && reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > 500) {
    c->err->msg_code = JERR_NOTIMPL;
    jpegerrorexit(c);
  }
}

// Only plain locals below the setjmp: a jump back must not skip destructors.
decodeerror jpegrun(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits,
                    std::vector<uint8_t>& row) {
  jpeg_decompress_struct cinfo;
  jpegerr err;
  jpeg_progress_mgr progress;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegerrorexit;
  err.mgr.emit_message = jpegmessage;
  err.truncated = false;
  volatile decodeerror result = decodeerror::malformed;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    if (err.truncated) return decodeerror::truncated;
    return result;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = 512L << 20;
  progress.progress_monitor = jpegprogress;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, data, (unsigned long)size);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return decodeerror::truncated;
  }
  decodeerror e = checkdims(cinfo.image_width, cinfo.image_height, limits);
  if (e != decodeerror::none) {
    jpeg_destroy_decompress(&cinfo);
    return e;
  }
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  uint32_t w = cinfo.output_width, h = cinfo.output_height;
  if (!allocate(row, uint64_t(w) * cinfo.output_components, uint8_t(0))) {
    jpeg_destroy_decompress(&cinfo);
    return decodeerror::nomemory;
  }
  // The picture's memory grows as rows arrive: a small file that claims a large picture runs out
  // (truncated) long before it could take the whole picture's memory.
  out.width = w, out.height = h, out.depth = 24, out.hasalpha = false;
  bool inverted = cinfo.saw_Adobe_marker;  // Adobe writes CMYK inverted
  while (cinfo.output_scanline < h) {
    JSAMPROW rows[1] = {row.data()};
    uint32_t y = cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
    if (uint64_t(y + 1) * w > out.argb.size() &&
        !growrows(out.argb, uint64_t(y + 1) * w, uint64_t(w) * h, out.argb.empty(), 0xFF000000u)) {
      jpeg_destroy_decompress(&cinfo);
      return decodeerror::nomemory;
    }
    uint32_t* dst = out.argb.data() + size_t(y) * w;
    for (uint32_t x = 0; x < w; x++) {
      const uint8_t* p = row.data() + size_t(x) * cinfo.output_components;
      if (cmyk) {
        uint32_t c = p[0], m = p[1], yy = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, yy = 255 - yy, k = 255 - k;
        dst[x] = argbpixel(255, c * k / 255, m * k / 255, yy * k / 255);
      } else {
        dst[x] = argbpixel(255, p[0], p[1], p[2]);
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (out.argb.size() != uint64_t(w) * h) return decodeerror::truncated;
  return decodeerror::none;
}

}  // namespace

// Owns the row buffer on behalf of jpegrun: a longjmp there stays inside jpegrun's frame, so the
// vector is still destroyed normally here.
decodeerror decodejpeg(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits) {
  out.clear();
  if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8) return decodeerror::unknownformat;
  std::vector<uint8_t> row;
  return finish(out, jpegrun(data, size, out, limits, row));
}

// ---- GIF: giflib record by record, the first picture only.

namespace {

// Read position over the caller's bytes, which are not owned. at never passes size, so size - at
// cannot wrap.
struct memsource {
  const uint8_t* data;
  size_t size, at;
};

// A short count at the end of the data is how giflib learns that the file is cut off; its calls
// then fail and gif reports truncated. A negative n is taken as 0.
int gifread(GifFileType* g, GifByteType* buf, int n) {
  auto* s = static_cast<memsource*>(g->UserData);
  size_t k = std::min<size_t>(size_t(std::max(n, 0)), s->size - s->at);
  std::memcpy(buf, s->data + s->at, k);
  s->at += k;
  return int(k);
}

// Closes the file on each of the many returns in gif. It is declared after src there, so it is
// destroyed first and the source outlives the handle.
struct gifcloser {
  GifFileType* g;
  ~gifcloser() {
    int err;
    if (g) DGifCloseFile(g, &err);
  }
};

decodeerror gif(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits) {
  memsource src{data, size, 0};
  int err = 0;
  GifFileType* g = DGifOpen(&src, gifread, &err);
  gifcloser closer{g};
  if (!g) return err == D_GIF_ERR_NOT_GIF_FILE ? decodeerror::unknownformat : decodeerror::truncated;
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(g, &type) == GIF_ERROR) return decodeerror::truncated;
    if (type == TERMINATE_RECORD_TYPE) return decodeerror::malformed;  // no picture at all
    if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(g, &code, &ext) == GIF_ERROR) return decodeerror::truncated;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      while (ext)
        if (DGifGetExtensionNext(g, &ext) == GIF_ERROR) return decodeerror::truncated;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return decodeerror::malformed;
    if (DGifGetImageDesc(g) == GIF_ERROR) return decodeerror::truncated;
    const GifImageDesc& im = g->Image;
    if (im.Width <= 0 || im.Height <= 0 || im.Left < 0 || im.Top < 0) return decodeerror::malformed;
    // A zero screen takes the picture's own size; a picture beyond the screen is clipped.
    uint64_t sw = g->SWidth > 0 ? uint64_t(g->SWidth) : uint64_t(im.Left) + im.Width;
    uint64_t sh = g->SHeight > 0 ? uint64_t(g->SHeight) : uint64_t(im.Top) + im.Height;
    if (decodeerror e = checkdims(sw, sh, limits); e != decodeerror::none) return e;
    if (decodeerror e = checkdims(uint64_t(im.Width), uint64_t(im.Height), limits); e != decodeerror::none) return e;
    // The frame's pixels come from the LZW data that follows. A code of w bits (at most 12)
    // names a string of at most 2^w + 2 pixels, so no stream gives more than 342 pixels a bit:
    // a frame the bytes left cannot hold is cut short, refused before any memory is taken.
    const uint64_t fw = uint64_t(im.Width), fh = uint64_t(im.Height);
    if (fw * fh > (uint64_t(size) - src.at) * 8 * 342 + 4096) return decodeerror::truncated;
    ColorMapObject* cm = im.ColorMap ? im.ColorMap : g->SColorMap;
    uint32_t depth = cm ? uint32_t(std::clamp(cm->BitsPerPixel, 1, 8)) : 8;
    // The frame's rows are kept in the order they arrive, in memory that grows with them; the
    // screen's canvas is taken only once every row has decoded.
    std::vector<uint8_t> frame;
    for (uint64_t i = 0; i < fh; i++) {
      if (!growrows(frame, (i + 1) * fw, fw * fh, i == 0, uint8_t(0))) return decodeerror::nomemory;
      if (DGifGetLine(g, frame.data() + i * fw, im.Width) == GIF_ERROR) return decodeerror::truncated;
    }
    // Where each arriving row belongs: interlaced frames send every 8th row from 0, every 8th
    // from 4, every 4th from 2, then every 2nd from 1.
    std::vector<uint32_t> rowof;
    if (!allocate(rowof, fh, 0u)) return decodeerror::nomemory;
    {
      static const uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      uint32_t i = 0;
      if (im.Interlace)
        for (int pass = 0; pass < 4; pass++)
          for (uint64_t y = start[pass]; y < fh; y += step[pass]) rowof[i++] = uint32_t(y);
      else
        for (; i < fh; i++) rowof[i] = i;
    }
    out.width = uint32_t(sw), out.height = uint32_t(sh), out.depth = depth, out.palette = true;
    if (!allocate(out.colors, 256, 0u)) return decodeerror::nomemory;
    if (cm && cm->Colors) {
      int n = std::min(cm->ColorCount, 256);
      for (int i = 0; i < n; i++) out.colors[i] = uint32_t(cm->Colors[i].Red) << 16 | uint32_t(cm->Colors[i].Green) << 8 | cm->Colors[i].Blue;
      out.numcolors = uint32_t(std::max(n, 0));
    }
    if (im.Left == 0 && im.Top == 0 && fw == sw && fh == sh) {
      // The frame is the whole screen: its rows are put in order where they are.
      if (im.Interlace) {
        std::vector<uint8_t> carry, held;
        std::vector<bool> placed;
        if (!allocate(carry, fw, uint8_t(0)) || !allocate(held, fw, uint8_t(0)) || !allocate(placed, fh, false))
          return decodeerror::nomemory;
        for (uint64_t s = 0; s < fh; s++) {
          if (placed[s]) continue;
          // Follow the cycle from position s: the row held there goes to rowof[s], the row
          // found there to its own place, and so on until the cycle comes back to s.
          std::memcpy(carry.data(), frame.data() + s * fw, fw);
          uint64_t j = s;
          do {
            uint64_t t = rowof[j];
            std::memcpy(held.data(), frame.data() + t * fw, fw);
            std::memcpy(frame.data() + t * fw, carry.data(), fw);
            carry.swap(held);
            placed[t] = true;
            j = t;
          } while (j != s);
        }
      }
      out.pens = std::move(frame);
    } else {
      // A frame elsewhere on the screen: the screen's background around it, clipped to the
      // screen.
      uint8_t background = transparent >= 0 ? uint8_t(transparent) : uint8_t(g->SBackGroundColor);
      if (!allocate(out.pens, sw * sh, background)) return decodeerror::nomemory;
      uint64_t visible = uint64_t(im.Left) < sw ? std::min(fw, sw - uint64_t(im.Left)) : 0;
      for (uint64_t i = 0; i < fh && visible; i++) {
        uint64_t dy = uint64_t(im.Top) + rowof[i];
        if (dy < sh) std::memcpy(out.pens.data() + dy * sw + uint64_t(im.Left), frame.data() + i * fw, visible);
      }
    }
    release(frame);
    if (transparent >= 0) {
      if (!allocate(out.mask, sw * sh, uint8_t(1))) return decodeerror::nomemory;
      for (size_t i = 0; i < out.pens.size(); i++) out.mask[i] = out.pens[i] != transparent;
    }
    return decodeerror::none;
  }
}

}  // namespace

decodeerror decodegif(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits) {
  out.clear();
  if (!data || size < 6) return decodeerror::unknownformat;
  return finish(out, gif(data, size, out, limits));
}

// ---- TIFF: libtiff over the memory, with its messages kept quiet and its allocations capped.

namespace {

// The position for the libtiff callbacks. Unlike the GIF source, at may lie beyond size after a
// seek.
struct tiffsource {
  const uint8_t* data;
  uint64_t size, at;
};

// Checks the position before subtracting, because a seek past the end is allowed; such a read
// gives 0 bytes, which libtiff takes as missing data.
tmsize_t tiffread(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<tiffsource*>(h);
  if (n < 0 || s->at >= s->size) return 0;
  uint64_t k = std::min<uint64_t>(uint64_t(n), s->size - s->at);
  std::memcpy(buf, s->data + s->at, size_t(k));
  s->at += k;
  return tmsize_t(k);
}
tmsize_t tiffwrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiffseek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<tiffsource*>(h);
  uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->at : s->size;
  // toff_t is unsigned, so a negative offset arrives as a huge value and is refused here: -1
  // becomes 2^64 - 1.
  if (off > (uint64_t(1) << 62)) return toff_t(-1);
  s->at = base + off;
  return s->at;
}
int tiffclose(thandle_t) { return 0; }
toff_t tiffsize(thandle_t h) { return static_cast<tiffsource*>(h)->size; }
// Returning 0 declines memory mapping, so libtiff goes through tiffread. The "m" in the open mode
// asks for the same.
int tiffmap(thandle_t, void**, toff_t*) { return 0; }
void tiffunmap(thandle_t, void*, toff_t) {}
// A nonzero return tells libtiff the message was handled, so its global handlers do not print it.
int tiffquiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct tiffcloser {
  TIFF* t;
  ~tiffcloser() {
    if (t) TIFFClose(t);
  }
};

// Undoes multiplication by alpha, rounding to nearest. With a 128 and c 64 it gives (16320 + 64) /
// 128 = 128. A colour above its alpha, such as 200 with 100, is held at 255, and zero alpha gives
// 0 instead of a division by zero.
uint32_t unpremultiply(uint32_t a, uint32_t c) { return a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0; }

decodeerror tiff(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits) {
  tiffsource src{data, size, 0};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return decodeerror::nomemory;
  // With the default limits this is 256 MiB for the pixels plus 1 MiB of slack, 257 MiB for any
  // single allocation by libtiff.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(limits.maxpixels * 4 + (1 << 20)));
  TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffquiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffquiet, nullptr);
  TIFF* t = TIFFClientOpenExt("memory", "rm", &src, tiffread, tiffwrite, tiffseek, tiffclose, tiffsize, tiffmap, tiffunmap, opts);
  TIFFOpenOptionsFree(opts);
  tiffcloser closer{t};
  if (!t) return size < 8 ? decodeerror::truncated : decodeerror::malformed;
  uint32_t w = 0, h = 0;
  uint16_t bits = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, nextra = 0;
  uint16_t* extra = nullptr;
  if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h)) return decodeerror::malformed;
  if (decodeerror e = checkdims(w, h, limits); e != decodeerror::none) return e;
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &nextra, &extra);
  // Without the tag, three or more samples are taken as RGB and fewer as grey.
  if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  bool alpha = nextra > 0 && extra && (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
  bool associated = alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;

  // The common case read straight, so that straight alpha survives unchanged.
  if (bits == 8 && photometric == PHOTOMETRIC_RGB && planar == PLANARCONFIG_CONTIG && (spp == 3 || spp == 4) && !TIFFIsTiled(t)) {
    tmsize_t linesize = TIFFScanlineSize(t);
    // The inner loop reads w * spp bytes from each line, so a shorter scanline size is refused
    // before the buffer is made.
    if (linesize < tmsize_t(w) * spp) return decodeerror::malformed;
    std::vector<uint8_t> line;
    if (!allocate(line, uint64_t(linesize), uint8_t(0))) return decodeerror::nomemory;
    if (decodeerror e = makedeep(out, w, h, spp == 4 ? 32 : 24, alpha && spp == 4); e != decodeerror::none) return e;
    for (uint32_t y = 0; y < h; y++) {
      if (TIFFReadScanline(t, line.data(), y, 0) < 0) return decodeerror::truncated;
      uint32_t* dst = out.argb.data() + size_t(y) * w;
      for (uint32_t x = 0; x < w; x++) {
        const uint8_t* p = line.data() + size_t(x) * spp;
        // A fourth sample not declared as alpha is ignored and the pixel is opaque, while the
        // depth still reports 32.
        uint32_t a = spp == 4 && alpha ? p[3] : 255;
        uint32_t r = p[0], g = p[1], b = p[2];
        if (associated) r = unpremultiply(a, r), g = unpremultiply(a, g), b = unpremultiply(a, b);
        dst[x] = argbpixel(a, r, g, b);
      }
    }
    return decodeerror::none;
  }

  // TIFFRGBAImageOK writes its reason into a buffer that must hold 1024 bytes. Only the yes or no
  // is used.
  char msg[1024];
  if (!TIFFRGBAImageOK(t, msg)) return decodeerror::unsupported;
  if (decodeerror e = makedeep(out, w, h, alpha ? 32 : 24, alpha); e != decodeerror::none) return e;
  // Writes libtiff's own packing straight into out.argb; the loop below then converts each word in
  // place, so no second buffer is needed.
  if (!TIFFReadRGBAImageOriented(t, w, h, out.argb.data(), ORIENTATION_TOPLEFT, 0)) return decodeerror::malformed;
  // libtiff packs A,B,G,R from the low byte up, with alpha associated.
  for (uint32_t& p : out.argb) {
    uint32_t a = alpha ? TIFFGetA(p) : 255, r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
    // Applies to both kinds of alpha, unlike the straight path above: the RGBA interface
    // multiplies unassociated alpha in as well.
    if (alpha) r = unpremultiply(a, r), g = unpremultiply(a, g), b = unpremultiply(a, b);
    p = argbpixel(a, r, g, b);
  }
  return decodeerror::none;
}

}  // namespace

// Four bytes are enough to go on to libtiff; a file it cannot open is then truncated below 8
// bytes, the size of a classic TIFF header, and malformed otherwise.
decodeerror decodetiff(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits) {
  out.clear();
  if (!data || size < 4) return decodeerror::unknownformat;
  return finish(out, tiff(data, size, out, limits));
}

// ---- WebP: libwebp, still pictures only.

decodeerror decodewebp(const uint8_t* data, size_t size, decodedpicture& out, const decodelimits& limits) {
  out.clear();
  if (!data || size < 12) return decodeerror::unknownformat;
  WebPBitstreamFeatures f;
  VP8StatusCode st = WebPGetFeatures(data, size, &f);
  if (st == VP8_STATUS_NOT_ENOUGH_DATA) return decodeerror::truncated;
  if (st != VP8_STATUS_OK) return st == VP8_STATUS_UNSUPPORTED_FEATURE ? decodeerror::unsupported : decodeerror::malformed;
  // The calls below decode a single still image, so an animation is turned away before any
  // allocation.
  if (f.has_animation) return decodeerror::unsupported;
  if (f.width <= 0 || f.height <= 0) return decodeerror::malformed;
  if (decodeerror e = checkdims(uint64_t(f.width), uint64_t(f.height), limits); e != decodeerror::none) return e;
  if (decodeerror e = makedeep(out, uint32_t(f.width), uint32_t(f.height), f.has_alpha ? 32 : 24, f.has_alpha); e != decodeerror::none) return e;
  auto* buf = reinterpret_cast<uint8_t*>(out.argb.data());
  size_t bytes = out.argb.size() * 4;
  int stride = f.width * 4;
  // Decodes directly into the pixel words. The byte order is chosen so that each word reads as
  // 0xAARRGGBB on this machine, and libwebp checks the buffer length and stride it is given. A
  // null result means failure.
  uint8_t* r = std::endian::native == std::endian::little ? WebPDecodeBGRAInto(data, size, buf, bytes, stride)
                                                          : WebPDecodeARGBInto(data, size, buf, bytes, stride);
  return finish(out, r ? decodeerror::none : decodeerror::malformed);
}

}  // namespace platform
