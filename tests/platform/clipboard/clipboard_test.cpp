// clipboard.device and clipboard.library: clips written the way the grab's text writer does,
// read back byte for byte, the failures it must see, and the brush clipboard's image clips.
#include "platform/clipboard/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/exec/faults.h"
#include "tests/platform/clipboard/clipfixture.h"

namespace {

// The sizes follow from 20 fixed bytes plus the text rounded up to even: "abc" is 3, padded to 4,
// giving 24, and the 23-character path gives 44.
TEST_F(clipboard, TextClipReadsBackByteForByte) {
  struct row {
    std::string text;
    size_t bytes;
  } rows[] = {{"", 20}, {"abc", 24}, {"abcd", 24}, {"SYS:Grabs/grab.0001.png", 44}};
  for (const row& r : rows) {
    ASSERT_TRUE(writetext(r.text)) << r.text;
    std::vector<UBYTE> want = ftxt(r.text);
    EXPECT_EQ(want.size(), r.bytes);
    EXPECT_EQ(platform::clipbytes(0), want) << r.text;
    // Pieces of 5 don't line up with the 4-byte fields, so reads have to resume in the middle of
    // one.
    EXPECT_EQ(readall(5), want) << "read in odd pieces: " << r.text;
    EXPECT_EQ(ClipType(0), CLIPTYPE_TEXT);
    std::string text;
    ASSERT_TRUE(platform::ftxttext(want, text));
    EXPECT_EQ(text, r.text);
  }
}

TEST_F(clipboard, CommittedClipIsKeptInClipsDrawer) {
  ASSERT_TRUE(writetext("kept"));
  std::ifstream f(hostpath("CLIPS:0"), std::ios::binary);
  ASSERT_TRUE(f) << "no CLIPS:0";
  // The extra parentheses keep this a vector; without them it would parse as a function
  // declaration.
  std::vector<UBYTE> onfile((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(onfile, ftxt("kept"));
}

TEST_F(clipboard, ClipFoundInClipsDrawerIsTheCurrentClip) {
  // A clip left in CLIPS: by an earlier session is what the unit holds.
  ASSERT_TRUE(writefile("CLIPS:2", "left over"));
  std::vector<UBYTE> want = {'l', 'e', 'f', 't', ' ', 'o', 'v', 'e', 'r'};
  EXPECT_EQ(platform::clipbytes(2), want);
  // Plain bytes with no FORM header are typed as data, and nothing is added to them.
  EXPECT_EQ(ClipType(2), CLIPTYPE_DATA);
}

TEST_F(clipboard, ClipsAreKeptPerUnit) {
  MsgPort* p2 = CreateMsgPort();
  auto* io2 = reinterpret_cast<IOClipReq*>(CreateIORequest(p2, sizeof(IOClipReq)));
  ASSERT_EQ(OpenDevice(CLIPBOARDNAME, 3, reinterpret_cast<IORequest*>(io2), 0), 0);
  io2->io_Command = CMD_WRITE;
  io2->io_Data = const_cast<STRPTR>("unit3");
  io2->io_Length = 5;
  // io_Offset and io_ClipID are still zero from CreateIORequest, so this write starts a new clip
  // at its first byte.
  DoIO(reinterpret_cast<IORequest*>(io2));
  io2->io_Command = CMD_UPDATE;
  EXPECT_EQ(DoIO(reinterpret_cast<IORequest*>(io2)), 0);
  // Committed after unit 3, so a clip store shared by the units would show up in the next check.
  ASSERT_TRUE(writetext("unit0"));
  EXPECT_EQ(platform::clipbytes(3), (std::vector<UBYTE>{'u', 'n', 'i', 't', '3'}));
  EXPECT_EQ(ClipType(3), CLIPTYPE_DATA);
  EXPECT_EQ(platform::clipbytes(0), ftxt("unit0"));
  CloseDevice(reinterpret_cast<IORequest*>(io2));
  DeleteIORequest(reinterpret_cast<IORequest*>(io2));
  DeleteMsgPort(p2);
}

TEST_F(clipboard, FailedWritesAndUpdatesKeepTheOldClip) {
  ASSERT_TRUE(writetext("old"));
  for (const char* point : {"clipboard.write", "clipboard.shortwrite", "clipboard.update"}) {
    platform::clearfaults();
    platform::failnth(point, 3);  // the third write of the sequence, or the update
    // Each sequence updates once, so a third update would never come and the fault has to hit the
    // first.
    if (std::string(point) == "clipboard.update") platform::failnth(point, 1);
    EXPECT_FALSE(writetext("new")) << point;
    // writetext sends its update even after a failed write, so this also shows that the
    // half-written clip isn't committed.
    EXPECT_EQ(platform::clipbytes(0), ftxt("old")) << point;
  }
}

TEST_F(clipboard, ShortWriteReportsActual) {
  platform::failnth("clipboard.shortwrite", 1);
  io->io_Offset = 0;
  io->io_ClipID = 0;
  // cmd fails because io_Actual is 3 where 4 were asked for; the offset moves by what was written,
  // not by the request.
  EXPECT_FALSE(cmd(CMD_WRITE, "abcd", 4));
  EXPECT_EQ(io->io_Actual, 3u);
  EXPECT_EQ(io->io_Offset, 3u);
}

TEST_F(clipboard, BadRequestsFailCleanly) {
  io->io_ClipID = 0;
  io->io_Offset = 0;
  io->io_Command = CMD_WRITE;
  io->io_Data = nullptr;
  io->io_Length = 4;
  EXPECT_EQ(DoIO(reinterpret_cast<IORequest*>(io)), IOERR_BADADDRESS);
  EXPECT_EQ(io->io_Actual, 0u);
  io->io_Data = const_cast<STRPTR>("x");
  io->io_Length = 1;
  io->io_Offset = maxclipbytes;
  EXPECT_EQ(DoIO(reinterpret_cast<IORequest*>(io)), IOERR_BADLENGTH);
  io->io_Command = 999;
  EXPECT_EQ(DoIO(reinterpret_cast<IORequest*>(io)), IOERR_NOCMD);
  // An update with nothing written commits nothing.
  io->io_Command = CMD_UPDATE;
  io->io_ClipID = 0;
  // Both writes above failed, so nothing is pending for this update.
  EXPECT_NE(DoIO(reinterpret_cast<IORequest*>(io)), 0);
  EXPECT_EQ(ClipType(0), CLIPTYPE_NONE);

  IORequest small{};
  // A request shorter than an IOClipReq lacks the clip fields, so the open is refused by its
  // message length.
  small.io_Message.mn_Length = sizeof(IORequest);
  EXPECT_EQ(OpenDevice(CLIPBOARDNAME, 0, &small, 0), IOERR_OPENFAIL);
  IOClipReq far{};
  EXPECT_EQ(OpenDevice(CLIPBOARDNAME, maxclipunit + 1, reinterpret_cast<IORequest*>(&far), 0), IOERR_OPENFAIL);
  platform::failnth("OpenDevice:clipboard.device", 1);
  EXPECT_EQ(OpenDevice(CLIPBOARDNAME, 0, reinterpret_cast<IORequest*>(&far), 0), IOERR_OPENFAIL);
}

TEST_F(clipboard, ReadOfEmptyUnitEndsAtOnce) {
  EXPECT_TRUE(readall(16).empty());
  platform::setclipbytes(0, {1, 2, 3});
  EXPECT_EQ(readall(2), (std::vector<UBYTE>{1, 2, 3}));
}

TEST_F(clipboard, UnitZeroTextReachesHostHook) {
  std::string seen;
  platform::setcliphosthook([&](const std::string& t) { seen = t; });
  ASSERT_TRUE(writetext("to the host"));
  // The hook gets the decoded text: neither the header nor the pad byte that its 11 characters
  // need.
  EXPECT_EQ(seen, "to the host");
}

TEST(ftxt, MalformedClipsGiveNoText) {
  std::string t;
  // In turn: no bytes, a form with no CHRS chunk, a form of another type, and a chunk claiming
  // 0x7FFFFFFF bytes while holding one.
  const std::vector<std::vector<UBYTE>> bad = {
      {},
      {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'F', 'T', 'X', 'T'},
      {'F', 'O', 'R', 'M', 0, 0, 0, 20, 'I', 'L', 'B', 'M', 'C', 'H', 'R', 'S', 0, 0, 0, 0},
      {'F', 'O', 'R', 'M', 0, 0, 0, 14, 'F', 'T', 'X', 'T', 'C', 'H', 'R', 'S', 0x7F, 0xFF, 0xFF, 0xFF, 'a'},
  };
  for (const auto& b : bad) EXPECT_FALSE(platform::ftxttext(b, t)) << b.size();
}

// ---- image clips --------------------------------------------------------------------------------

TEST_F(clipboard, ImageClipRoundTrips) {
  // 400 pixels of 4 bytes make the 1600 expected below. The values are scattered so that a shifted
  // or reordered copy would differ.
  std::vector<ULONG> pixels(40 * 10);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = 0x80000000u | ULONG(i * 2654435761u >> 8);
  ASSERT_TRUE(WriteClipImage(0, CLIPTAG_Width, 40, CLIPTAG_Height, 10, CLIPTAG_Data, pixels.data(), CLIPTAG_Format,
                             CLIPFMT_ARGB, TAG_DONE));
  EXPECT_EQ(ClipType(0), CLIPTYPE_IMAGE);
  ULONG w = 0, h = 0, size = 0, fmt = 0;
  ASSERT_TRUE(ReadClipImage(0, CLIPTAG_Width, &w, CLIPTAG_Height, &h, CLIPTAG_Size, &size, TAG_DONE));
  EXPECT_EQ(w, 40u);
  EXPECT_EQ(h, 10u);
  EXPECT_EQ(size, 1600u);
  std::vector<ULONG> back(size / 4);
  // size goes in as the room in the buffer, taken from the query before.
  ASSERT_TRUE(ReadClipImage(0, CLIPTAG_Size, &size, CLIPTAG_Data, back.data(), CLIPTAG_Format, &fmt, TAG_DONE));
  EXPECT_EQ(back, pixels);
  EXPECT_EQ(fmt, CLIPFMT_ARGB);
  // A text clip replaces it.
  ASSERT_TRUE(writetext("t"));
  EXPECT_EQ(ClipType(0), CLIPTYPE_TEXT);
  EXPECT_FALSE(ReadClipImage(0, CLIPTAG_Size, &size, TAG_DONE));
}

TEST_F(clipboard, ImageWritesWithBadTagsAreRefused) {
  ULONG px[4] = {};
  // Each row has one bad value. For 40000 by 1 and the -1 width, px holds far fewer pixels, so the
  // refusal must come before the data is read.
  struct row {
    IPTR w, h, fmt;
    const void* data;
  } rows[] = {{0, 2, 2, px}, {2, 0, 2, px}, {2, 2, 1, px}, {2, 2, 2, nullptr}, {40000, 1, 2, px}, {IPTR(-1), 2, 2, px}};
  for (const row& r : rows)
    EXPECT_FALSE(WriteClipImage(0, CLIPTAG_Width, r.w, CLIPTAG_Height, r.h, CLIPTAG_Format, r.fmt, CLIPTAG_Data,
                                r.data, TAG_DONE))
        << r.w << "x" << r.h;
  EXPECT_EQ(ClipType(0), CLIPTYPE_NONE);
  // Size and data are fine in this call, so the failure comes from the injected fault.
  platform::failnth("clipboard.image", 1);
  EXPECT_FALSE(WriteClipImage(0, CLIPTAG_Width, 2, CLIPTAG_Height, 2, CLIPTAG_Data, px, TAG_DONE));
}

TEST_F(clipboard, ImageReadsNeverOverrunTheBuffer) {
  // A clip that grew between the size query and the data read is not copied.
  ULONG small[4] = {1, 2, 3, 4};
  ASSERT_TRUE(WriteClipImage(0, CLIPTAG_Width, 2, CLIPTAG_Height, 2, CLIPTAG_Data, small, TAG_DONE));
  ULONG size = 0;
  ASSERT_TRUE(ReadClipImage(0, CLIPTAG_Size, &size, TAG_DONE));
  std::vector<ULONG> big(64, 7);
  ASSERT_TRUE(WriteClipImage(0, CLIPTAG_Width, 8, CLIPTAG_Height, 8, CLIPTAG_Data, big.data(), TAG_DONE));
  // size is 16 bytes from the 2 by 2 clip, so the buffer is 4 pixels plus one guard that the
  // 256-byte clip would overwrite.
  std::vector<ULONG> buf(size / 4 + 1, 0xDEADBEEF);
  EXPECT_FALSE(ReadClipImage(0, CLIPTAG_Size, &size, CLIPTAG_Data, buf.data(), TAG_DONE));
  EXPECT_EQ(buf.back(), 0xDEADBEEFu);
  EXPECT_FALSE(ReadClipImage(0, CLIPTAG_Data, buf.data(), TAG_DONE)) << "data without a buffer size";

  // A planted record whose size claims more bytes than it holds is reported but not copied.
  platform::clipimage bad;
  bad.width = 4;
  bad.height = 4;
  bad.size = 64;
  // 4 by 4 pixels make the claimed 64 bytes, but only 8 are present.
  bad.bytes.assign(8, 0);
  platform::setclipimage(0, bad);
  ULONG w = 0, h = 0;
  size = 0;
  ASSERT_TRUE(ReadClipImage(0, CLIPTAG_Width, &w, CLIPTAG_Height, &h, CLIPTAG_Size, &size, TAG_DONE));
  EXPECT_EQ(size, 64u);
  // The buffer has room for all 64, so the refusal can come only from the record's own shortage.
  std::vector<UBYTE> dst(64);
  EXPECT_FALSE(ReadClipImage(0, CLIPTAG_Size, &size, CLIPTAG_Data, dst.data(), TAG_DONE));
}

// Derives from platformtest directly, because the clipboard fixture's SetUp requires the device to
// open.
class noclipboardlibrary : public platformtest {
  platform::bootoptions options() override {
    auto o = platformtest::options();
    o.absent = {"clipboard.library", "clipboard.device"};
    return o;
  }
};

TEST_F(noclipboardlibrary, LibraryAndDeviceCanBeAbsent) {
  EXPECT_EQ(OpenLibrary("clipboard.library", 0), nullptr);
  IOClipReq req{};
  EXPECT_EQ(OpenDevice(CLIPBOARDNAME, 0, reinterpret_cast<IORequest*>(&req), 0), IOERR_OPENFAIL);
}

}  // namespace
