// The save step with what the module's data drawer ships: data/Watermark.png, drawn here from our
// emblem (the bird fully opaque, the disc half see-through), laid over the grab where the bar's
// default settings put it, and data/postgrab.script, run by the command runner after the save.
// With KESTREL_WRITE_DATA set the test writes the watermark afresh instead of checking it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/runtime.h"
#include "grab/grabresult.h"
#include "grab/savegrab.h"
#include "imaging/argbimage.h"
#include "imaging/pictureload.h"
#include "platform/dos/dos.h"
#include "platform/multimedia/imageencode.h"
#include "platform/mui/demo.h"
#include "screenbar/settings.h"
#include "tests/save/savefixture.h"

using namespace savetest;

namespace {

namespace fs = std::filesystem;

constexpr LONG MARKSIZE = 192;
const std::string DATA = std::string(KESTREL_TEST_DIR) + "/../../data/";

// The emblem with its disc and rim at 55 % of their alpha and the white bird at all of it, so
// that on a grab the bird reads first; integer steps only, the same on every machine.
std::vector<uint32_t> watermark() {
  const std::vector<ULONG> e = platform::mui::drawemblem(MARKSIZE);
  std::vector<uint32_t> out(e.size());
  for (size_t i = 0; i < e.size(); i++) {
    const uint32_t p = e[i], a = p >> 24, r = p >> 16 & 255, g = p >> 8 & 255, b = p & 255;
    const int least = int(std::min({r, g, b}));
    const int white = std::clamp((least - 110) * 256 / 120, 0, 256);  // 0: the sky, 256: the bird
    out[i] = (a * uint32_t(141 + 115 * white / 256) / 256) << 24 | (p & 0xFFFFFF);
  }
  return out;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class datadrawer : public savefixture {
 protected:
  // A shipped file put where the host's start puts it, its mode kept.
  void install(const std::string& name) {
    const fs::path to = hostof("SYS:Data/Screenbar/Kestrel/" + name);
    fs::create_directories(to.parent_path());
    fs::copy_file(DATA + name, to, fs::copy_options::overwrite_existing);
  }
  LONG save(const std::vector<uint32_t>& px, LONG w, LONG h, const char* drawer, std::string* outpath) {
    char path[1024] = {};
    LONG r = incontext([&] {
      auto* buf = static_cast<uint32_t*>(taskalloc(size_t(w + 1) * 4 * size_t(h + 1)));
      std::memcpy(buf, px.data(), px.size() * 4);
      return savegrab(drawer, job.filename, &job, buf, 0, 0, w, h, path, TRUE, TRUE);
    });
    *outpath = path;
    return r;
  }
  static const char* text(ULONG id) { return reinterpret_cast<const char*>(settingdefault(id)); }
};

TEST_F(datadrawer, DataWatermarkIsOurDrawing) {
  const std::vector<uint32_t> want = watermark();
  if (std::getenv("KESTREL_WRITE_DATA")) {
    platform::encoderspec spec;
    spec.level = 9;
    std::vector<uint8_t> png;
    ASSERT_EQ(platform::encodepixels(spec, want.data(), MARKSIZE, MARKSIZE, png), platform::encodeerror::none);
    std::ofstream(DATA + "Watermark.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                 long(png.size()));
  }
  install("Watermark.png");
  argbimage* img = incontext([] { return loadpicturefile(text(CFG_WATERMARKFILE)); });
  ASSERT_NE(img, nullptr) << text(CFG_WATERMARKFILE);
  ASSERT_EQ(img->width, MARKSIZE);
  ASSERT_EQ(img->height, MARKSIZE);
  const std::vector<uint32_t> got(img->pixels, img->pixels + size_t(MARKSIZE) * MARKSIZE);
  incontext([&] { freepicture(img); });
  EXPECT_TRUE(got == want) << "data/Watermark.png differs from the drawing (KESTREL_WRITE_DATA=1 writes it)";
  EXPECT_EQ(got[0], 0u) << "see-through outside the disc";
}

// With the bar's defaults a grab carries the shipped mark in its middle at 20 %: every pixel is
// the grab's grey with the mark's pixel laid over it at a fifth of its alpha, and nothing
// outside the mark's square changes.
TEST_F(datadrawer, DefaultGrabsCarryTheMarkInTheMiddleAtTwentyPercent) {
  install("Watermark.png");
  job.watermark = WORD(settingdefault(CFG_WATERMARK));
  grabjobcopytext(job.watermarkfile, text(CFG_WATERMARKFILE));
  job.watermarkpos = WORD(settingdefault(CFG_WATERMARKPOS));
  job.watermarkopacity = WORD(settingdefault(CFG_WATERMARKOPACITY));
  ASSERT_EQ(job.watermark, 1);
  const LONG W = 401, H = 300;
  const uint32_t grey = 0xFF807060;
  std::string path;
  ASSERT_EQ(save(std::vector<uint32_t>(size_t(W) * H, grey), W, H, "RAM:Grabs", &path), GRABRESULT_SAVED);
  argbimage* img = incontext([&] { return loadpicturefile(path.c_str()); });
  ASSERT_NE(img, nullptr) << path;
  ASSERT_EQ(img->width, W);
  ASSERT_EQ(img->height, H);
  const std::vector<uint32_t> got(img->pixels, img->pixels + size_t(W) * H);
  incontext([&] { freepicture(img); });

  const std::vector<uint32_t> mark = watermark();
  const LONG ox = (W - MARKSIZE) / 2, oy = (H - MARKSIZE) / 2;  // 104, 54
  int worst = 0, changed = 0;
  size_t outside = 0;
  for (LONG y = 0; y < H; y++)
    for (LONG x = 0; x < W; x++) {
      const uint32_t p = got[size_t(y) * W + x];
      const bool in = x >= ox && y >= oy && x < ox + MARKSIZE && y < oy + MARKSIZE;
      if (!in) {
        outside += p != grey;
        continue;
      }
      const uint32_t m = mark[size_t(y - oy) * MARKSIZE + size_t(x - ox)];
      const int a = int(m >> 24) * 51 / 255;  // 20 % of 255
      for (int shift : {16, 8, 0}) {
        const int under = int(grey >> shift & 255), over = int(m >> shift & 255);
        const int expect = (over * a + under * (255 - a)) / 255;
        worst = std::max(worst, std::abs(int(p >> shift & 255) - expect));
      }
      changed += p != grey;
      EXPECT_EQ(p >> 24, 0xFFu);
    }
  EXPECT_EQ(outside, 0u) << "pixels changed outside the mark";
  EXPECT_LE(worst, 2) << "the mark is not the shipped one at 20 % in the middle";
  EXPECT_GT(changed, MARKSIZE * MARKSIZE / 2) << "the disc shows";
}

// The shipped script, switched on with the default command line, notes the grab in its log; the
// name and the path reach it as one argument each, blanks, quotes, stars and shell signs
// included, and nothing in them is run.
TEST_F(datadrawer, TheShippedScriptGetsTheSavedFileWhole) {
  install("postgrab.script");
  struct stat st {};
  ASSERT_EQ(::stat(hostof("SYS:Data/Screenbar/Kestrel/postgrab.script").c_str(), &st), 0);
  ASSERT_TRUE(st.st_mode & S_IXUSR) << "data/postgrab.script must be executable";
  const char* drawer = "RAM:My \"odd\" grabs; $(touch gotcha)";
  fs::create_directories(hostof(drawer));
  grabjobcopytext(job.filename, "Grab \"one\" *`touch x`* $HOME's %n.%x");
  job.usescript = 1;
  const std::string log = hostof("SYS:Data/Screenbar/Kestrel/Grabs.log");
  const struct {
    std::string command;
    bool fullpath;
  } runs[] = {{text(CFG_SCRIPT), false},  // ... %f: the name alone
              {"SYS:Data/Screenbar/Kestrel/postgrab.script %fp", true}};
  size_t lines = 0;
  for (const auto& r : runs) {
    SCOPED_TRACE(r.command);
    grabjobcopytext(job.script, r.command.c_str());
    std::string path;
    ASSERT_EQ(save(std::vector<uint32_t>(64 * 48, 0xFF204060), 64, 48, drawer, &path), GRABRESULT_SAVED);
    platform::waitcommands();
    std::ifstream in(log);
    std::string line, last;
    size_t n = 0;
    while (std::getline(in, line)) last = line, n++;
    ASSERT_EQ(n, ++lines) << "one line a grab in " << log;
    const size_t tab = last.find('\t');
    ASSERT_NE(tab, std::string::npos) << last;
    EXPECT_EQ(tab, std::strlen("2021-03-14 09:05:30")) << "the time first: " << last;
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(name.rfind("Grab \"one\" *`touch x`* $HOME's ", 0), 0u) << name;
    EXPECT_EQ(last.substr(tab + 1), r.fullpath ? hostof(path) : name);
  }
  EXPECT_FALSE(hostexists("SYS:gotcha"));
  EXPECT_FALSE(hostexists("SYS:x"));
}

}  // namespace
