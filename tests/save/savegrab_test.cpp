// The save step end to end: each format read back by an independent reader, failures that keep
// what was there, the drawer, the clipboard and grabs running at the same time.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <atomic>
#include <csetjmp>
#include <set>
#include <cstring>
#include <string>
#include <vector>

#include "frame/process.h"
#include "frame/runtime.h"
#include "grab/encodeimage.h"
#include "grab/savegrab.h"
#include "grab/textvars.h"
#include "grab/overlay.h"
#include "platform/multimedia/imageencode.h"
#include "platform/clipboard/clipboard.h"
#include "platform/exec/faults.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/request.h"
#include "tests/save/savefixture.h"
#include "tests/support/netpbm.h"

using namespace savetest;

namespace {

using bytes = std::vector<uint8_t>;

// A small picture of distinct pixels (alpha given).
std::vector<uint32_t> testpicture(LONG w, LONG h, uint8_t alpha = 0xFF) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) px[size_t(y) * w + x] = uint32_t(alpha) << 24 | uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | 0x33;
  return px;
}
// Drops the alpha and lays each pixel out as red, green, blue bytes, the layout that readjpeg
// returns and that netpbmrgb is compared in; 0x80336699 becomes 33 66 99.
bytes rgbof(const std::vector<uint32_t>& px) {
  bytes out;
  for (uint32_t p : px) out.insert(out.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
  return out;
}

// Decodes through libpng's simplified interface. On failure the result is empty and w and h keep
// their old values, so a comparison with the source pixels fails instead of stopping the test run.
std::vector<uint32_t> readpng(const bytes& file, uint32_t& w, uint32_t& h) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return {};
  img.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
  std::vector<uint32_t> px(size_t(img.width) * img.height);
  // A row stride of 0 lets libpng use the packed row length, which matches the w * h vector. No
  // background colour is needed because the chosen format keeps the alpha.
  if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return {};
  w = img.width, h = img.height;
  return px;
}

bytes readjpeg(const bytes& file, uint32_t& w, uint32_t& h) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), file.size());
  if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) return {};
  // The output size is settled by this call, so the buffer can be sized after it and not before.
  jpeg_start_decompress(&d);
  w = d.output_width, h = d.output_height;
  bytes out(size_t(w) * h * 3);
  // The library advances output_scanline itself with each row it delivers; the row pointer is
  // worked out from it, so the loop needs no counter of its own.
  while (d.output_scanline < h) {
    JSAMPROW row = out.data() + size_t(d.output_scanline) * w * 3;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

// Takes a host path, unlike the other two readers, because libtiff opens the file itself; callers
// must pass the name through hostof first. An unreadable file gives an empty result.
std::vector<uint32_t> readtiff(const std::string& path, uint32_t& w, uint32_t& h) {
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return {};
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  std::vector<uint32_t> abgr(size_t(w) * h);
  // The orientation asks for the top row first, the order of the test pictures; without it libtiff
  // delivers the raster from the bottom up.
  const bool ok = TIFFReadRGBAImageOriented(t, w, h, abgr.data(), ORIENTATION_TOPLEFT, 0);
  TIFFClose(t);
  if (!ok) return {};
  std::vector<uint32_t> argb;
  // libtiff packs its words with red in the lowest byte. Alpha and green stay where they are while
  // red and blue change places: 0xFF332211 becomes 0xFF112233.
  for (uint32_t p : abgr) argb.push_back((p & 0xFF00FF00u) | (p & 0xFF) << 16 | (p >> 16 & 0xFF));
  return argb;
}

// Saves go through savegrab as a grab's would, and the results are then judged from the files on
// disk. Numbering is off and the name fixed, so a second save in the same format replaces the
// first and the drawer's entry count can be foretold.
class savestep : public savefixture {
 protected:
  void SetUp() override {
    // The base opens the module and fills job with its defaults, so the changes below have to come
    // after it.
    savefixture::SetUp();
    job.sequence = 0;
    grabjobcopytext(job.filename, "shot.%x");
    // Clears the record of earlier questions, since the drawer test counts them and looks at the
    // last one.
    platform::mui::resetrequests();
  }
  // Saves a copy of px through the whole step; outpath receives the path.
  LONG save(const std::vector<uint32_t>& px, LONG w, LONG h, std::string* outpath = nullptr, BOOL alpha = TRUE,
            const char* drawer = "RAM:Grabs") {
    char path[1024] = {};
    LONG r = incontext([&] {
      // A fresh task buffer for each call, with room for one column and one row more than the
      // picture. The pixels are packed at w per row from its start, and the caller's px stays
      // untouched for the later comparison.
      auto* buf = static_cast<uint32_t*>(taskalloc(size_t(w + 1) * 4 * size_t(h + 1)));
      std::memcpy(buf, px.data(), px.size() * 4);
      return savegrab(drawer, job.filename, &job, buf, 0, 0, w, h, path, alpha, TRUE);
    });
    if (outpath) *outpath = path;
    return r;
  }
  // Counts whatever lies in the drawer, temporary and reserved files included, which is how the
  // tests notice leftovers. The drawer must exist, or the iterator throws.
  static size_t entries(const std::string& drawer) {
    return size_t(std::distance(std::filesystem::directory_iterator(hostof(drawer)), {}));
  }
};

TEST_F(savestep, EncoderTexts) {
  struct speccase {
    WORD format, alphaflag, raw;
    const char* text;
  };
  // Three different numbers, so a text built from another format's setting would show.
  job.pngcompression = 9;
  job.jpegquality = 75;
  job.tiffcompression = 2;
  const speccase cases[] = {
      {0, 0, 0, "PNG COMPRESSION=9"},  {1, 0, 0, "JPEG COMPRESSION=75"}, {2, 0, 0, "TIFF COMPRESSION=2"},
      {3, 1, 0, "IFFILBM BPP=32"},     {3, 0, 0, "IFFILBM BPP=24"},      {4, 1, 0, "IFFDEEP BPP=32"},
      {5, 0, 0, "SUNRASTER BPP=24"},   {6, 0, 9, "RAWVIDEO FORMAT=BGRA32"}, {6, 0, -3, "RAWVIDEO FORMAT=RGB24"},
      {7, 0, 0, ""},
  };
  for (const auto& c : cases) {
    job.format = c.format;
    // One flag drives all three alpha fields; the expected depth is 32 bits with it and 24
    // without. The raw formats 9 and -3 lie outside the list and must still give a usable name,
    // while format 7 gives an empty text.
    job.ilbmalpha = job.deepalpha = job.sunrasteralpha = c.alphaflag;
    job.rawformat = c.raw;
    textbuf<127> t;
    incontext([&] { encoderspectext(&job, &t); });
    EXPECT_STREQ(t.text, c.text);
  }
}

TEST_F(savestep, EachFormatReadsBackThroughAnIndependentReader) {
  const LONG w = 16, h = 8;
  // Half-transparent pixels show which formats carry the alpha: PNG and raw are compared with it,
  // the others by colour alone or with an opaque picture.
  const auto px = testpicture(w, h, 0x80);
  std::string path;
  uint32_t rw = 0, rh = 0;

  job.format = 0;
  ASSERT_EQ(save(px, w, h, &path), GRABRESULT_SAVED);
  EXPECT_EQ(path, "RAM:Grabs/shot.png");
  const std::string pf = readfile(path);
  EXPECT_EQ(readpng(bytes(pf.begin(), pf.end()), rw, rh), px);
  EXPECT_EQ(rw, uint32_t(w));

  job.format = 1;
  job.jpegquality = 100;
  // Of the patterned picture just the result code is checked; the flat one below then replaces the
  // file and is the one compared.
  ASSERT_EQ(save(px, w, h, &path), GRABRESULT_SAVED);
  {
    // JPEG is lossy: a flat picture comes back within a few levels, its alpha dropped.
    const std::vector<uint32_t> flat(size_t(w * h), 0x80336699);
    ASSERT_EQ(save(flat, w, h, &path), GRABRESULT_SAVED);
    const std::string jf = readfile(path);
    const bytes rgb = readjpeg(bytes(jf.begin(), jf.end()), rw, rh);
    ASSERT_EQ(rgb.size(), size_t(w * h * 3));
    const bytes want = rgbof(flat);
    for (size_t i = 0; i < rgb.size(); ++i) EXPECT_NEAR(rgb[i], want[i], 3) << i;
  }

  job.format = 2;
  const auto opaque = testpicture(w, h);  // libtiff's reader premultiplies a translucent alpha
  // Each compression setting writes the same file name again, so the four saves add one entry to
  // the count at the end.
  for (WORD c : {0, 1, 2, 3}) {
    job.tiffcompression = c;
    ASSERT_EQ(save(opaque, w, h, &path), GRABRESULT_SAVED);
    EXPECT_EQ(readtiff(hostof(path), rw, rh), opaque) << c;
  }

  for (const auto& [format, tool] : {std::pair<WORD, const char*>{3, "ilbmtoppm"}, {5, "rasttopnm"}}) {
    job.format = format;
    ASSERT_EQ(save(px, w, h, &path), GRABRESULT_SAVED);
    const std::string f = readfile(path);
    EXPECT_EQ(netpbmrgb(tool, bytes(f.begin(), f.end()), rw, rh), rgbof(px)) << tool;
  }

  job.format = 6;
  job.rawformat = 2;  // ARGB32, big-endian bytes
  ASSERT_EQ(save(px, w, h, &path), GRABRESULT_SAVED);
  const std::string raw = readfile(path);
  ASSERT_EQ(raw.size(), size_t(w * h * 4));
  // The bytes pass through uint8_t first because char may be signed: 0x80 would otherwise widen to
  // 0xFFFFFF80 and its set bits would spoil the rest of the word.
  for (size_t i = 0; i < px.size(); ++i)
    EXPECT_EQ(uint32_t(uint8_t(raw[4 * i])) << 24 | uint32_t(uint8_t(raw[4 * i + 1])) << 16 |
                  uint32_t(uint8_t(raw[4 * i + 2])) << 8 | uint8_t(raw[4 * i + 3]),
              px[i]);
  EXPECT_EQ(entries("RAM:Grabs"), size_t(6)) << "png, jpeg, tiff, iff, ras and raw; no temporary files";
}

TEST_F(savestep, PixelsWithoutAlphaAreSavedOpaque) {
  // Every alpha byte is 0 here. Taken at its word the picture would be invisible, so a save told
  // that there is no alpha has to write 255 instead.
  const auto px = testpicture(4, 4, 0x00);
  std::string path;
  ASSERT_EQ(save(px, 4, 4, &path, FALSE), GRABRESULT_SAVED);
  uint32_t w, h;
  const std::string f = readfile(path);
  for (uint32_t p : readpng(bytes(f.begin(), f.end()), w, h)) EXPECT_EQ(p >> 24, 0xFFu);
}

TEST_F(savestep, AFullDiskKeepsTheOldFileAndLeavesNothing) {
  touch("RAM:Grabs/shot.png", "old");
  job.clipboard = 1;
  // The beep count runs on across saves, so the test compares the growth: one beep for each of the
  // two failed saves.
  const ULONG beeps = platform::totalbeeps();
  // Without numbering the target is shot.png itself, which must survive. With it that name is
  // taken, so shot.png.001 gets reserved as an empty file before the write fails, and has to be
  // removed again.
  for (WORD sequence : {0, 1}) {
    job.sequence = sequence;
    platform::failnth("FileOutputWrite", 1);
    std::string path;
    EXPECT_EQ(save(testpicture(8, 8), 8, 8, &path), GRABRESULT_NOTSAVED) << sequence;
    platform::clearfaults();
    EXPECT_EQ(readfile("RAM:Grabs/shot.png"), "old");
    EXPECT_EQ(entries("RAM:Grabs"), size_t(1)) << "nothing left behind, also no reserved name";
  }
  EXPECT_EQ(platform::totalbeeps(), beeps + 2);
  EXPECT_TRUE(platform::clipbytes(0).empty()) << "a failed save leaves the clipboard alone";
}

TEST_F(savestep, EncoderFailuresReportOnceAndWriteNothing) {
  // The result is NONE here and NOTSAVED for a failed write: the first says the user has already
  // been told, so the caller must not add a message of its own.
  job.format = 9;  // no encoder for it
  EXPECT_EQ(save(testpicture(8, 8), 8, 8), GRABRESULT_NONE) << "reported by the encoder, not as a second text";
  EXPECT_EQ(entries("RAM:Grabs"), size_t(0));
  job.format = 0;
  // Now the format is valid but the output class cannot be opened; this has to end in the same way
  // as a missing encoder.
  platform::failnth("OpenLibrary:multimedia/file.output", 1);
  EXPECT_EQ(save(testpicture(8, 8), 8, 8), GRABRESULT_NONE);
  platform::clearfaults();
  EXPECT_EQ(entries("RAM:Grabs"), size_t(0));
}

TEST_F(savestep, ClipboardHoldsThePathThatFpGives) {
  job.clipboard = 1;
  std::string path;
  ASSERT_EQ(save(testpicture(4, 4), 4, 4, &path), GRABRESULT_SAVED);
  std::string text;
  ASSERT_TRUE(platform::ftxttext(platform::clipbytes(0), text));
  textbuf<OVERLAYTEXTSIZE> fp;
  // Expands %fp from the same drawer and name that the save used. Clipboard, returned path and
  // template variable must agree to the letter, all in the module's own path form and not the
  // host's.
  incontext([&] { expandtextvars(&fp, "%fp", &job, "RAM:Grabs", "shot.png", &times, 4, 4); });
  EXPECT_EQ(text, path);
  EXPECT_EQ(text, std::string(fp.text));
}

TEST_F(savestep, TheDrawerIsMadeOnRequestOrTheSaveEnds) {
  // Refused: nothing written; an empty drawer text counts as a refusal without a question.
  platform::mui::scriptrequest(0);
  EXPECT_EQ(save(testpicture(4, 4), 4, 4, nullptr, TRUE, "RAM:a/b/c"), GRABRESULT_ABORTED);
  EXPECT_FALSE(hostexists("RAM:a"));
  EXPECT_EQ(save(testpicture(4, 4), 4, 4, nullptr, TRUE, ""), GRABRESULT_ABORTED);
  // Created level by level.
  platform::mui::scriptrequest(1);
  std::string path;
  EXPECT_EQ(save(testpicture(4, 4), 4, 4, &path, TRUE, "RAM:a/b/c"), GRABRESULT_SAVED);
  EXPECT_EQ(path, "RAM:a/b/c/shot.png");
  // An existing drawer asks nothing.
  const size_t asked = platform::mui::requests().size();
  EXPECT_EQ(save(testpicture(4, 4), 4, 4, nullptr, TRUE, "RAM:a/b/c"), GRABRESULT_SAVED);
  EXPECT_EQ(platform::mui::requests().size(), asked);
  // A drawer name with an escape character cannot start a text escape in the question.
  platform::mui::scriptrequest(0);
  // The octal escape ends after three digits, so the c after it is a plain letter. The result is
  // not looked at; what matters is the question's text.
  save(testpicture(4, 4), 4, 4, nullptr, TRUE, "RAM:x\033cy");
  ASSERT_FALSE(platform::mui::requests().empty());
  EXPECT_EQ(platform::mui::requests().back().text.find("x\033c"), std::string::npos);
  // Deeper than the creator holds: refused and reported, nothing made.
  std::string deep = "RAM:d";
  // This makes 31 levels to create. The request is answered with yes, so the failure comes from
  // the depth and not from a refusal, which would return ABORTED.
  for (int i = 0; i < 30; ++i) deep += "/l";
  platform::mui::scriptrequest(1);
  EXPECT_EQ(save(testpicture(4, 4), 4, 4, nullptr, TRUE, deep.c_str()), GRABRESULT_NONE);
  // Not even the first level may exist: running into the limit halfway would leave the upper
  // drawers behind.
  EXPECT_FALSE(hostexists("RAM:d"));
}

// 16 processes of one opening saving in the same second: 16 distinct, complete files.
TEST_F(savestep, ConcurrentGrabsNeverShareAName) {
  // Numbering is what keeps the names apart. All processes expand the template to the same text,
  // and the reserved number decides which file belongs to whom.
  job.sequence = 1;
  grabjobcopytext(job.filename, "%tGrab_%D_%n.%x");
  struct worker {
    savestep* test;
    LONG result = -1;
    char path[1024] = {};
  };
  // The process entry is a lambda without captures, so that it can be passed as a plain function;
  // what it shares with the test therefore has to be static.
  static std::atomic<int> running;
  // Sized once and never grown, because each process holds the address of its element until it
  // ends.
  std::vector<worker> workers(16);
  // Set before the first start; a process that finished early would otherwise count down from the
  // wrong number.
  running = 16;
  const auto px = testpicture(64, 32);
  static const std::vector<uint32_t>* picture;
  static grabjob* sharedjob;
  picture = &px;
  sharedjob = &job;
  incontext([&] {
    for (worker& w : workers) {
      w.test = this;
      const TagItem tags[] = {{NP_Name, IPTR("saver")}, {TAG_DONE, 0}};
      ASSERT_NE(startopeningprocess(
                    [](APTR data) -> LONG {
                      auto* w = static_cast<worker*>(data);
                      // The same sizing as in save: (64 + 1) * 4 * (32 + 1) = 8580 bytes, of which
                      // the picture fills 8192.
                      auto* buf = static_cast<uint32_t*>(taskalloc(65 * 4 * 33));
                      std::memcpy(buf, picture->data(), picture->size() * 4);
                      w->result = savegrab("RAM:Grabs", sharedjob->filename, sharedjob, buf, 0, 0, 64, 32, w->path,
                                           TRUE, TRUE);
                      // Comes after result and path are written. The test reads them once the
                      // count is 0, and the atomic makes those writes visible to it.
                      --running;
                      return 0;
                    },
                    &w, tags),
                nullptr);
    }
  });
  while (running > 0) Delay(1);
  // The count drops before a process has returned, so this leaves the last ones time to finish.
  Delay(5);
  std::set<std::string> names;
  for (const worker& w : workers) {
    EXPECT_EQ(w.result, GRABRESULT_SAVED);
    names.insert(w.path);
    uint32_t rw = 0, rh = 0;
    const std::string f = readfile(w.path);
    // Two writers mixed in one file, or a file cut short, would not decode to the source pixels.
    EXPECT_EQ(readpng(bytes(f.begin(), f.end()), rw, rh), px) << w.path;
  }
  EXPECT_EQ(names.size(), size_t(16));
  // As many entries as names: no temporary file and no unused reservation is left.
  EXPECT_EQ(entries("RAM:Grabs"), size_t(16));
}

// The watermark: placed on the 3 x 3 grid, at its opacity, both clamped where they are used.
TEST_F(savestep, WatermarkPlacementAndOpacity) {
  LONG x = 0, y = 0;
  const struct {
    LONG position, x, y;
  } places[] = {{0, 0, 0}, {1, 34, 0}, {2, 69, 0}, {3, 0, 19}, {4, 34, 19}, {5, 69, 19},
                {6, 0, 39}, {7, 34, 39}, {8, 69, 39}, {9, 69, 39}, {-1, 0, 0}};
  // A 31 x 11 mark in 100 x 50 leaves 69 x 39 free. The three columns start at 0, 69 / 2 = 34 and
  // 69, the rows at 0, 19 and 39; position 5 is the last column of the middle row, (69, 19). 9
  // acts as 8 and -1 as 0.
  for (const auto& p : places) {
    placeinpicture(p.position, 100, 50, 31, 11, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(p.x, p.y)) << p.position;
  }
  // The free space is negative here, 10 - 31 = -21 and 10 - 11 = -1, and is passed on as it is, so
  // whoever draws at this place has to clip.
  placeinpicture(8, 10, 10, 31, 11, &x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(LONG(-21), LONG(-1))) << "larger than the picture";
  const struct {
    LONG percent, level;
  } levels[] = {{0, 0}, {50, 127}, {100, 255}, {250, 255}, {-5, 0}};
  // The level is percent * 255 / 100 rounded down, after the clamp: 50 gives 127, and 250 counts
  // as 100.
  for (const auto& l : levels) EXPECT_EQ(percentlevel(l.percent), l.level) << l.percent;

  // Saved: a white 31 x 11 mark at position 4 of a black 100 x 50 grab, opacity above 100.
  std::vector<uint32_t> mark(31 * 11, 0xFFFFFFFF);
  std::vector<uint8_t> png;
  ASSERT_EQ(platform::encodepixels(platform::encoderspec{}, mark.data(), 31, 11, png), platform::encodeerror::none);
  touch("RAM:mark.png", std::string(png.begin(), png.end()));
  job.watermark = 1;
  grabjobcopytext(job.watermarkfile, "RAM:mark.png");
  job.watermarkpos = 4;
  job.watermarkopacity = 300;
  std::string path;
  ASSERT_EQ(save(std::vector<uint32_t>(100 * 50, 0xFF000000), 100, 50, &path), GRABRESULT_SAVED);
  const std::string f = readfile(path);
  uint32_t w = 0, h = 0;
  const auto px = readpng(bytes(f.begin(), f.end()), w, h);
  // An unreadable file gives an empty vector, so the size has to be right before single pixels are
  // looked up.
  ASSERT_EQ(px.size(), size_t(100 * 50));
  // Position 4 puts the corner at (34, 19). White over black comes out as 0xFE, one step below
  // full, even at the highest level, so the test expects that and not 0xFF.
  EXPECT_EQ(px[19 * 100 + 34] & 0xFFFFFF, 0xFEFEFEu) << "the mark's corner, at full opacity";
  EXPECT_EQ(px[19 * 100 + 33], 0xFF000000u);
  // The last pixel lies at 34 + 31 - 1 = 64 and 19 + 11 - 1 = 29. The neighbours at x = 33 and x =
  // 65 must still be black, which pins down the mark's width.
  EXPECT_EQ(px[29 * 100 + 64] & 0xFFFFFF, 0xFEFEFEu) << "its last pixel";
  EXPECT_EQ(px[29 * 100 + 65], 0xFF000000u);
  // Opacity 0: no mark.
  job.watermarkopacity = 0;
  // The watermark stays switched on with its file set, so opacity alone has to keep the picture
  // exactly black.
  ASSERT_EQ(save(std::vector<uint32_t>(100 * 50, 0xFF000000), 100, 50, &path), GRABRESULT_SAVED);
  const std::string g = readfile(path);
  for (uint32_t p : readpng(bytes(g.begin(), g.end()), w, h)) EXPECT_EQ(p, 0xFF000000u);
}

}  // namespace
