// icon.library: our two-file icons, tool types, and the system's pointer drawer.
#include "platform/icon/icon.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/dos/doserrors.h"
#include "tests/support/platformtest.h"

namespace {

// Reads icons back through the library after writing their files to SYS:, with platform::writeicon
// for whole icons and writefile for hand-made contents. An icon is looked up by its name without
// suffix and may have a .png picture, an .info text of tool types, or both. GetIconTags also hands
// out the bitmap and its size, which the tests use only until FreeDiskObject. The last test reads
// the pointer drawer the system provides instead of files written here.
class icon : public platformtest {};

TEST_F(icon, ImageAndToolTypesRoundTrip) {
  // The alpha bytes vary so that a lossy conversion shows: 0x80FFFFFF would come back as
  // 0x80808080 if colours were premultiplied on the way.
  uint32_t px[6] = {0xFF112233, 0x80FFFFFF, 0x00000000, 0xFF000000, 0x7F102030, 0xFFABCDEF};
  ASSERT_TRUE(platform::writeicon("SYS:Icons/thing", px, 3, 2, {"HOTSPOTX=2", "HOTSPOTY=1", "SHOW", "MODE=a|b"}));
  BitMap* bm = nullptr;
  LONG w = 0, h = 0;
  DiskObject* d = GetIconTags("SYS:Icons/thing", ICONGETA_ImageBitMap, &bm, ICONGETA_ImageWidth, &w,
                              ICONGETA_ImageHeight, &h, TAG_DONE);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->do_Magic, WB_DISKMAGIC);
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  // Rows start stride pixels apart, which need not equal the width: i = 4 is row 1, column 1, so
  // it reads pixels[stride + 1].
  for (int i = 0; i < 6; i++) EXPECT_EQ(bm->pixels[(i / 3) * bm->stride + i % 3], px[i]) << i;
  EXPECT_STREQ(FindToolType(d->do_ToolTypes, "hotspotx"), "2");
  EXPECT_EQ(std::atoi(FindToolType(d->do_ToolTypes, "HOTSPOTY")), 1);
  // A tool type without "=" yields an empty string, which tells a present switch from an absent
  // one, whose result is null.
  EXPECT_STREQ(FindToolType(d->do_ToolTypes, "SHOW"), "");
  EXPECT_EQ(FindToolType(d->do_ToolTypes, "HOTSPOT"), nullptr) << "whole names only";
  // The value is split at "|" and compared without regard to case, so "B" matches the second part
  // of "a|b" while "ab" matches neither.
  EXPECT_TRUE(MatchToolValue(FindToolType(d->do_ToolTypes, "MODE"), "B"));
  EXPECT_FALSE(MatchToolValue(FindToolType(d->do_ToolTypes, "MODE"), "ab"));
  FreeDiskObject(d);
}

TEST_F(icon, OneHalfIsEnough) {
  // Empty lines and lines of blanks and a carriage return are dropped: these four lines leave two
  // entries and the closing null.
  ASSERT_TRUE(writefile("SYS:tools.info", "A=1\n\n  \r\nB\n"));
  DiskObject* d = GetDiskObject("SYS:tools");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->do_Image, nullptr);
  ASSERT_NE(d->do_ToolTypes[0], nullptr);
  EXPECT_STREQ(d->do_ToolTypes[0], "A=1");
  EXPECT_STREQ(d->do_ToolTypes[1], "B");
  EXPECT_EQ(d->do_ToolTypes[2], nullptr);
  FreeDiskObject(d);
  uint32_t one = 0xFF00FF00;
  ASSERT_TRUE(platform::writeicon("SYS:pic", &one, 1, 1, {}));
  d = GetDiskObject("SYS:pic");
  ASSERT_NE(d, nullptr);
  // Without an .info the array still exists and starts with its null terminator, so it can be
  // searched like any other.
  EXPECT_EQ(d->do_ToolTypes[0], nullptr);
  EXPECT_EQ(FindToolType(d->do_ToolTypes, "HOTSPOTX"), nullptr) << "absent: the caller takes 0";
  FreeDiskObject(d);
}

TEST_F(icon, MissingAndMalformedIconsGiveNull) {
  EXPECT_EQ(GetDiskObject("SYS:nothing"), nullptr);
  EXPECT_EQ(IoErr(), ERROR_OBJECT_NOT_FOUND);
  EXPECT_EQ(GetDiskObject(nullptr), nullptr);
  EXPECT_EQ(GetDiskObject(""), nullptr);
  // Contents with NUL bytes are built with an explicit length, as a plain literal would end at the
  // first NUL: "A=1\0B" would shrink to a valid "A=1".
  struct row {
    const char* file;
    std::string contents;
  } rows[] = {
      {"SYS:bad1.png", "not a picture at all"},
      {"SYS:bad2.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"SYS:bad3.info", std::string("A=1\0B", 5)},
      {"SYS:bad4.info", std::string(2000, 'x')},
      {"SYS:bad5.info", std::string(70 * 1024, '\n')},
  };
  for (const row& r : rows) {
    ASSERT_TRUE(writefile(r.file, r.contents));
    // The lookup takes the name without its suffix: "SYS:bad1.png" becomes "SYS:bad1".
    std::string name = std::string(r.file).substr(0, std::string(r.file).rfind('.'));
    EXPECT_EQ(GetDiskObject(name.c_str()), nullptr) << r.file;
    EXPECT_EQ(IoErr(), ERROR_OBJECT_WRONG_TYPE) << r.file;
  }
  // 300 short lines come to only 1690 bytes, so it is the number of entries that is refused here.
  std::string many;
  for (int i = 0; i < 300; i++) many += "T=" + std::to_string(i) + "\n";
  ASSERT_TRUE(writefile("SYS:many.info", many));
  EXPECT_EQ(GetDiskObject("SYS:many"), nullptr);
  ASSERT_TRUE(writefile("SYS:ok.info", "X=1\n"));
  platform::failnth("GetDiskObject", 1);
  EXPECT_EQ(GetDiskObject("SYS:ok"), nullptr);
  // The fault is armed before the icon is written and must still be pending when the picture is
  // loaded, so writeicon may not use up an AllocBitMap call.
  platform::failnth("AllocBitMap", 1);
  uint32_t one = 0;
  ASSERT_TRUE(platform::writeicon("SYS:img", &one, 1, 1, {}));
  EXPECT_EQ(GetDiskObject("SYS:img"), nullptr);
  EXPECT_EQ(FindToolType(nullptr, "X"), nullptr);
  FreeDiskObject(nullptr);
}

TEST_F(icon, SystemPointerDrawerHasEveryPointer) {
  for (int type = 0; type <= 16; type++) {
    // Type 2 has no name and so no file to open; numbers outside 0 to 16 also give an empty name.
    if (type == 2) {
      EXPECT_STREQ(platform::pointername(type), "");
      continue;
    }
    std::string path = std::string(platform::defaultpointerdrawer) + "/" + platform::pointername(type);
    BitMap* bm = nullptr;
    LONG w = 0, h = 0;
    DiskObject* d = GetIconTags(path.c_str(), ICONGETA_ImageBitMap, &bm, ICONGETA_ImageWidth, &w,
                                ICONGETA_ImageHeight, &h, TAG_DONE);
    ASSERT_NE(d, nullptr) << path;
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 24);
    const char* hx = FindToolType(d->do_ToolTypes, "HOTSPOTX");
    const char* hy = FindToolType(d->do_ToolTypes, "HOTSPOTY");
    ASSERT_TRUE(hx && hy) << path;
    int x = std::atoi(hx), y = std::atoi(hy);
    EXPECT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << path;
    int opaque = 0;
    // The comparison adds 1 for a fully opaque pixel, so a 24 by 24 pointer must count more than
    // 10 and fewer than 576.
    for (LONG i = 0; i < w * h; i++) opaque += (bm->pixels[(i / w) * bm->stride + i % w] >> 24) == 0xFF;
    EXPECT_GT(opaque, 10) << path << " draws something";
    EXPECT_LT(opaque, w * h) << path << " is not a block";
    FreeDiskObject(d);
  }
  EXPECT_STREQ(platform::pointername(17), "");
  EXPECT_STREQ(platform::pointername(-1), "");
}

}  // namespace
