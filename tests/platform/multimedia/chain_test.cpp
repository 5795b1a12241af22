// The encoder chain driven the way the save step drives it: stream, filter, encoder, writer,
// a reply message, start, poll, dispose.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/datatypes/picturedecode.h"
#include "platform/multimedia/multimedia.h"
#include "tests/support/platformtest.h"

using namespace platform;

namespace {

// Fixture that holds one chain at a time. build makes the objects in the order the data flows, run
// starts the writer and polls once, and release takes everything apart. build overwrites the
// pointers, so a test that builds again has to call release first.
class Chain : public platformtest {
 protected:
  std::vector<uint32_t> px = std::vector<uint32_t>(5 * 3);
  // Handed over by address as MMA_MemoryLength, so a test changes it before build. 5 pixels * 4
  // bytes * 3 rows = 60, and 59 is already too short for the picture.
  QUAD length = 5 * 4 * 3;
  Object *stream = nullptr, *filter = nullptr, *encoder = nullptr, *writer = nullptr;
  MsgPort* port = nullptr;
  Message msg{};

  Library *streamlib = nullptr, *filterlib = nullptr, *outputlib = nullptr;
  void SetUp() override {
    platformtest::SetUp();
    // As the save step does: the three component libraries, version 0.
    streamlib = OpenLibrary("multimedia/memory.stream", 0);
    filterlib = OpenLibrary("multimedia/rawvideo.filter", 0);
    outputlib = OpenLibrary("multimedia/file.output", 0);
    ASSERT_TRUE(streamlib && filterlib && outputlib);
    // Each pixel differs from the others and no channel overflows: pixel 1 is 0x110F0E0D, and
    // pixel 14, the last, is 0xEED2C4B6.
    for (size_t i = 0; i < px.size(); i++) px[i] = uint32_t(i * 0x11) << 24 | uint32_t(i * 0x0F0E0D);
  }
  void TearDown() override {
    // The objects go before the libraries opened for them are closed. Tests that have already
    // released come through here again, with null pointers.
    release();
    CloseLibrary(outputlib), CloseLibrary(filterlib), CloseLibrary(streamlib);
    platformtest::TearDown();
  }
  // Up to the writer; false at the first step that fails.
  bool build(const char* spec, const char* path, bool declare = true) {
    // Each object is stored in its field as soon as it is made, so after an early return release
    // still finds the ones that exist.
    stream = NewObject(nullptr, MMCLASS_MEMORYSTREAM, MMA_MemoryAddress, px.data(), MMA_MemoryLength, &length);
    filter = NewObject(nullptr, MMCLASS_RAWVIDEOFILTER, MMA_Width, 5, MMA_Height, 3);
    if (!stream || !filter) return false;
    // Without this the encoder is still built, and the missing format shows only when the writer
    // starts.
    if (declare) DoMethod(filter, MMM_SetPortAttr, 1, MMA_PortFormat, MMFMT_ARGB32);
    MediaConnect(stream, 0, filter, 0, nullptr);
    TagItem none[] = {{TAG_DONE, 0}};
    encoder = MediaBuildEncoder(spec, filter, 1, none);
    if (!encoder) return false;
    // Made last, so a path that cannot be written leaves encoder set. The tests use that to tell
    // which step failed.
    writer = NewObject(nullptr, MMCLASS_FILEOUTPUT, MMA_Path, path);
    return writer && MediaConnect(encoder, 1, writer, 0, nullptr);
  }
  // Starts the writer; true when the reply is already there.
  bool run() {
    port = CreateMsgPort();
    msg.mn_ReplyPort = port;
    msg.mn_Length = 20;
    // The reply has to be requested before the start, since the poll below follows the start at
    // once.
    DoMethod(writer, MMM_ReplyAtEnd, &msg);
    startresult = DoMethod(writer, MMM_Start);
    // GetMsg does not wait, so true means the reply had arrived by the time MMM_Start returned.
    // startresult is kept apart so that a test can check both.
    return GetMsg(port) == &msg;
  }
  void release() {
    // From the writer back to the stream, the reverse of build. The pointers are then cleared so
    // that a second release, from TearDown for one, does not dispose them again.
    DisposeObject(writer), DisposeObject(encoder), DisposeObject(filter), DisposeObject(stream);
    writer = encoder = filter = stream = nullptr;
    if (port) DeleteMsgPort(port);
    port = nullptr;
  }
  std::string read(const char* path) {
    std::string host = hostpath(path);
    std::ifstream f(host, std::ios::binary);
    return f ? std::string(std::istreambuf_iterator<char>(f), {}) : std::string("<none>");
  }
  IPTR startresult = 0;
};

TEST_F(Chain, EveryFormatIsWrittenBeforeTheReply) {
  struct c {
    const char* spec;
    std::string magic;
    // Offset of the magic in the file. The IFF formats start with FORM and a four-byte size, so
    // their type name is at 8.
    size_t at;
    bool readback;  // our decoder reads it back exactly
    bool opaque;    // the format drops alpha
  };
  using namespace std::string_literals;
  // RAWVIDEO has no header, so its magic is the first two pixels: 0x00000000, then 0x110F0E0D as
  // B, G, R, A. The s suffix keeps the leading zero bytes, which would end a plain C string.
  for (const c& k : std::vector<c>{{"PNG COMPRESSION=6", "\x89PNG", 0, true, false},
                                   {"JPEG COMPRESSION=90", "\xFF\xD8\xFF", 0, false, true},
                                   {"TIFF COMPRESSION=3", "II*", 0, true, false},
                                   {"IFFILBM BPP=32", "ILBM", 8, true, false},
                                   {"IFFDEEP BPP=24", "DEEP", 8, true, true},
                                   {"SUNRASTER BPP=24", "\x59\xA6\x6A\x95", 0, false, true},
                                   {"RAWVIDEO FORMAT=BGRA32", "\x00\x00\x00\x00\x0D\x0E\x0F\x11"s, 0, false, false}}) {
    ASSERT_TRUE(build(k.spec, "RAM:Grab.out")) << k.spec;
    EXPECT_EQ(read("RAM:Grab.out"), "<none>") << "nothing at the path before the start";
    EXPECT_TRUE(run()) << k.spec << ": the reply is there at the first poll";
    EXPECT_TRUE(startresult);
    std::string file = read("RAM:Grab.out");
    // substr throws when its start lies past the end, so a file that is too short has to stop the
    // test here.
    ASSERT_GE(file.size(), k.at + k.magic.size()) << k.spec;
    EXPECT_EQ(file.substr(k.at, k.magic.size()), k.magic) << k.spec;
    if (k.readback) {
      decodedpicture pic;
      ASSERT_EQ(decodepicture(reinterpret_cast<const uint8_t*>(file.data()), file.size(), pic), decodeerror::none) << k.spec;
      std::vector<uint32_t> expect = px;
      if (k.opaque)
        for (uint32_t& p : expect) p |= 0xFF000000;
      EXPECT_EQ(pic.argb, expect) << k.spec;
    }
    release();
    // Otherwise the next format would find this file and fail its check that nothing is there
    // before the start.
    std::filesystem::remove(hostpath("RAM:Grab.out"));
  }
}

TEST_F(Chain, StepsThatFailAtCreation) {
  // An unwritable path fails when the writer is made, not later.
  EXPECT_FALSE(build("PNG COMPRESSION=6", "RAM:no/such/drawer/grab.png"));
  // The encoder was made, so the failure came from the writer and its path.
  EXPECT_TRUE(encoder);
  release();
  for (const char* spec : {"", "GIF COMPRESSION=1", "PNG COMPRESSION=10", "RAWVIDEO FORMAT=XRGB32"}) {
    EXPECT_FALSE(build(spec, "RAM:grab.png")) << spec;
    EXPECT_FALSE(encoder) << spec;
    release();
  }
  QUAD bad = -4;
  EXPECT_FALSE(NewObject(nullptr, MMCLASS_MEMORYSTREAM, MMA_MemoryAddress, px.data(), MMA_MemoryLength, &bad));
  EXPECT_FALSE(NewObject(nullptr, MMCLASS_MEMORYSTREAM, MMA_MemoryLength, &length));
  EXPECT_FALSE(NewObject(nullptr, MMCLASS_RAWVIDEOFILTER, MMA_Width, 0, MMA_Height, 3));
  EXPECT_FALSE(NewObject(nullptr, MMCLASS_RAWVIDEOFILTER, MMA_Width, 40000, MMA_Height, 3));
  for (const char* point : {"MediaObject:memory.stream", "MediaObject:rawvideo.filter", "MediaObject:encoder", "MediaObject:file.output"}) {
    clearfaults();
    // One creation fails per round, so build has to stop at each of the four in turn, and release
    // has to cope with a chain cut off at that point.
    failnth(point, 1);
    EXPECT_FALSE(build("PNG COMPRESSION=6", "RAM:grab.png")) << point;
    release();
  }
  clearfaults();
  EXPECT_EQ(read("RAM:grab.png"), "<none>");
  EXPECT_TRUE(std::filesystem::is_empty(hostpath("RAM:"))) << "no temporary file is left behind";
}

TEST_F(Chain, EachLibraryOpenCanBeMadeToFail) {
  for (const char* name : {"multimedia/memory.stream", "multimedia/rawvideo.filter", "multimedia/file.output", "datatypes.library"}) {
    // Only the first open fails; the second, with the fault still set up, has to succeed.
    failnth(std::string("OpenLibrary:") + name, 1);
    EXPECT_FALSE(OpenLibrary(name, 0)) << name;
    Library* lib = OpenLibrary(name, 0);
    EXPECT_TRUE(lib) << name;
    CloseLibrary(lib);
  }
  clearfaults();
}

TEST_F(Chain, FailuresAtTheStartNeverReplyAndLeaveTheOldFile) {
  writefile("RAM:grab.png", "old");
  struct c {
    const char* what;
    bool declare;
    QUAD length;
    const char* fault;
  };
  for (const c& k : std::vector<c>{{"format not declared", false, 60, nullptr},
                                   {"buffer shorter than the picture", true, 59, nullptr},
                                   {"full disk", true, 60, "FileOutputWrite"},
                                   {"encoder out of memory", true, 60, "EncoderAlloc"}}) {
    length = k.length;
    ASSERT_TRUE(build("PNG COMPRESSION=1", "RAM:grab.png", k.declare)) << k.what;
    // Set after build, so that the fault hits the running chain and not the making of its objects.
    if (k.fault) failnth(k.fault, 1);
    EXPECT_FALSE(run()) << k.what << ": no reply";
    EXPECT_FALSE(startresult) << k.what;
    clearfaults();
    EXPECT_EQ(read("RAM:grab.png"), "old") << k.what;
    release();
    // Exactly one entry, the old file: a temporary file under another name would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(hostpath("RAM:")), {}), 1) << k.what;
  }
}

TEST_F(Chain, ConnectionsAndDisposalOutOfOrder) {
  ASSERT_TRUE(build("PNG COMPRESSION=6", "RAM:grab.png"));
  // Only stream -> filter and encoder -> writer, each input once.
  EXPECT_FALSE(MediaConnect(stream, 0, filter, 0, nullptr));
  EXPECT_FALSE(MediaConnect(encoder, 1, writer, 0, nullptr));
  EXPECT_FALSE(MediaConnect(stream, 0, writer, 0, nullptr));
  EXPECT_FALSE(MediaConnect(filter, 1, writer, 0, nullptr));
  EXPECT_FALSE(MediaConnect(nullptr, 0, filter, 0, nullptr));
  TagItem none[] = {{TAG_DONE, 0}};
  EXPECT_FALSE(MediaBuildEncoder("PNG", filter, 1, none)) << "the filter feeds an encoder already";
  // A stream cannot take the filter's place as the encoder's source.
  EXPECT_FALSE(MediaBuildEncoder("PNG", stream, 1, none));
  // The stream goes first: the writer finds the chain broken instead of reading freed memory.
  DisposeObject(stream);
  // Cleared by hand because release would dispose the stream a second time.
  stream = nullptr;
  EXPECT_FALSE(run());
  EXPECT_FALSE(startresult);
  EXPECT_EQ(DoMethod(writer, MMM_Start), IPTR(FALSE)) << "a writer runs once";
  release();
  EXPECT_EQ(read("RAM:grab.png"), "<none>");
}

}  // namespace
