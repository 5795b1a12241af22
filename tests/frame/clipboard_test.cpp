// The text clip writer: the bytes of the clip as the device keeps them, and the failures that
// must reach the caller as "CBOP" / "CBWR" without leaving the device or the old clip in a mess.
#include "frame/clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/errorcode.h"
#include "platform/exec/faults.h"
#include "tests/support/platformtest.h"

namespace {

using cliptext = platformtest;

std::vector<UBYTE> be32(ULONG v) { return {UBYTE(v >> 24), UBYTE(v >> 16), UBYTE(v >> 8), UBYTE(v)}; }

std::vector<UBYTE> expectedclip(const std::string& text, ULONG formsize, bool pad) {
  std::vector<UBYTE> b = {'F', 'O', 'R', 'M'};
  auto add = [&](const std::vector<UBYTE>& v) { b.insert(b.end(), v.begin(), v.end()); };
  add(be32(formsize));
  b.insert(b.end(), {'F', 'T', 'X', 'T', 'C', 'H', 'R', 'S'});
  add(be32(ULONG(text.size())));
  b.insert(b.end(), text.begin(), text.end());
  if (pad) b.push_back(0);
  return b;
}

// The code raised by fn, or 0 when it returned.
template <typename Fn>
ULONG raisedby(Fn fn) {
  try {
    fn();
  } catch (const raisederror& e) {
    return e.code;
  }
  return 0;
}

// Reads the unit's current clip back through the device, as a reader would.
std::vector<UBYTE> readback(IOClipReq* req) {
  std::vector<UBYTE> all;
  req->io_Offset = 0;
  req->io_ClipID = 0;
  UBYTE chunk[7];
  for (;;) {
    req->io_Command = CMD_READ;
    req->io_Data = reinterpret_cast<STRPTR>(chunk);
    req->io_Length = sizeof chunk;
    if (DoIO(reinterpret_cast<IORequest*>(req)) != 0 || req->io_Actual == 0) break;
    all.insert(all.end(), chunk, chunk + req->io_Actual);
  }
  return all;
}

TEST_F(cliptext, WritesOneChrsChunkPaddedToEven) {
  struct row {
    const char* text;
    ULONG formsize;
    bool pad;
    size_t total;
  };
  const row rows[] = {{"", 12, false, 20}, {"abc", 16, true, 24}, {"abcd", 16, false, 24}, {"RAM:Grab_1.png", 26, false, 34}};
  IOClipReq* req = clipopen(PRIMARY_CLIP);
  ASSERT_NE(req, nullptr);
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(clipwritetext(req, r.text), 0);
    std::vector<UBYTE> clip = readback(req);
    EXPECT_EQ(clip.size(), r.total);
    EXPECT_EQ(clip, expectedclip(r.text, r.formsize, r.pad));
    EXPECT_EQ(platform::clipbytes(PRIMARY_CLIP), clip);
    std::string text;
    EXPECT_TRUE(platform::ftxttext(clip, text));
    EXPECT_EQ(text, r.text);
  }
  clipclose(req);
}

TEST_F(cliptext, FailedWritesRaiseAndKeepTheCurrentClip) {
  // fault point, and the how-manieth call of it fails: a header write, the text, the pad, the commit
  struct row {
    const char* fault;
    uint64_t nth;
    const char* text;
  };
  const row rows[] = {
      {"clipboard.write", 1, "abcd"},      {"clipboard.write", 3, "abcd"},
      {"clipboard.write", 6, "abcd"},      {"clipboard.write", 7, "abc"},
      {"clipboard.shortwrite", 6, "abcd"}, {"clipboard.shortwrite", 1, "abcd"},
      {"clipboard.update", 1, "abcd"},
  };
  IOClipReq* req = clipopen(PRIMARY_CLIP);
  ASSERT_NE(req, nullptr);
  ASSERT_EQ(clipwritetext(req, "old"), 0);
  const std::vector<UBYTE> old = platform::clipbytes(PRIMARY_CLIP);
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.fault) + " #" + std::to_string(r.nth));
    platform::failnth(r.fault, r.nth);
    EXPECT_EQ(raisedby([&] { clipwritetext(req, r.text); }), errorcode("CBWR"));
    platform::clearfaults();
    EXPECT_EQ(platform::clipbytes(PRIMARY_CLIP), old);
    // The failed clip was ended: the same request writes the next one.
    EXPECT_EQ(clipwritetext(req, "next"), 0);
    EXPECT_EQ(platform::clipbytes(PRIMARY_CLIP), expectedclip("next", 16, false));
    ASSERT_EQ(clipwritetext(req, "old"), 0);
  }
  clipclose(req);
}

TEST_F(cliptext, OpenFailuresRaiseCbopAndHoldNothing) {
  for (const char* fault : {"CreateMsgPort", "CreateIORequest", "OpenDevice"}) {
    SCOPED_TRACE(fault);
    platform::failnth(fault, 1);
    EXPECT_EQ(raisedby([] { clipopen(PRIMARY_CLIP); }), errorcode("CBOP"));
    platform::clearfaults();
  }
  EXPECT_EQ(raisedby([] { clipopen(maxclipunit + 1); }), errorcode("CBOP"));
  clipclose(nullptr);
  IOClipReq* req = clipopen(PRIMARY_CLIP);  // nothing of the failed opens is in the way
  ASSERT_NE(req, nullptr);
  clipclose(req);
}

}  // namespace
