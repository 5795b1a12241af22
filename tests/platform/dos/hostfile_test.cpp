// Files other people may send are read only when they are regular files: a FIFO, a socket, a
// device or a drawer in their place is refused without blocking the reader.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include "platform/clipboard/clipboard.h"
#include "platform/datatypes/datatypes.h"
#include "platform/dos/dos.h"
#include "platform/dos/hostfile.h"
#include "platform/icon/icon.h"
#include "platform/multimedia/audio/audiointernal.h"
#include "platform/screenbar/configstore.h"
#include "tempsysroot.h"

namespace {

class HostFiles : public tempsysroot {
 protected:
  int sock = -1;

  void TearDown() override {
    if (sock >= 0) ::close(sock);
    tempsysroot::TearDown();
  }
  std::string fifo(const std::string& rel, mode_t mode = 0666) {
    std::string p = root + "/" + rel;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    EXPECT_EQ(::mkfifo(p.c_str(), mode), 0) << p;
    ::chmod(p.c_str(), mode);
    return p;
  }
  std::string socketfile(const std::string& rel) {
    std::string p = root + "/" + rel;
    sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", p.c_str());
    EXPECT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << p;
    return p;
  }
  // Runs the body on a thread of its own. A reader that blocks on one of the FIFOs would hang the
  // test for ever (a blocked read cannot be called back): after a generous while the program
  // ends as failed.
  void finishes(std::function<void()> body) {
    auto done = std::async(std::launch::async, body);
    if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready) return done.get();
    std::fprintf(stderr, "%s: a reader blocked on a FIFO\n", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::_Exit(1);
  }
};

TEST_F(HostFiles, OnlyRegularFilesAreReadAndOpened) {
  hostfile("RAM/plain", "four");
  hostfile("RAM/big", "four");
  hostdir("RAM/drawer");
  fifo("RAM/fifo");
  fifo("RAM/readonlyfifo", 0444);  // the open for reading only is the one that would wait
  socketfile("RAM/socket");
  std::filesystem::create_symlink("/dev/zero", root + "/RAM/zero");  // endless bytes
  using platform::regularread;
  struct kind {
    const char* name;
    regularread read;
    LONG openerror;  // 0: dos opens it
  } kinds[] = {
      {"plain", regularread::ok, 0},
      {"missing", regularread::missing, ERROR_OBJECT_NOT_FOUND},
      {"drawer", regularread::notfile, ERROR_OBJECT_WRONG_TYPE},
      {"fifo", regularread::notfile, ERROR_OBJECT_WRONG_TYPE},
      {"readonlyfifo", regularread::notfile, ERROR_OBJECT_WRONG_TYPE},
      {"socket", regularread::notfile, ERROR_OBJECT_WRONG_TYPE},
      {"zero", regularread::notfile, ERROR_OBJECT_WRONG_TYPE},
  };
  finishes([&] {
    for (const kind& k : kinds) {
      std::vector<uint8_t> bytes{1};
      EXPECT_EQ(platform::readregularfile(root + "/RAM/" + k.name, 100, bytes), k.read) << k.name;
      EXPECT_EQ(bytes.size(), k.read == regularread::ok ? 4u : 0u) << k.name;
      std::string name = std::string("RAM:") + k.name;
      BPTR fh = Open(name.c_str(), MODE_OLDFILE);
      EXPECT_EQ(fh != 0, k.openerror == 0) << k.name;
      if (fh) Close(fh);
      else EXPECT_EQ(IoErr(), k.openerror) << k.name;
      if (k.openerror == ERROR_OBJECT_NOT_FOUND) continue;
      fh = Open(name.c_str(), MODE_NEWFILE);  // nor is anything but a file written over
      EXPECT_EQ(fh != 0, k.openerror == 0) << k.name;
      if (fh) Close(fh);
    }
    std::vector<uint8_t> bytes;
    EXPECT_EQ(platform::readregularfile(root + "/RAM/big", 3, bytes), regularread::toolarge);
  });
  EXPECT_EQ(hostread("RAM/plain"), "");  // MODE_NEWFILE emptied the plain file, and only it
}

TEST_F(HostFiles, EveryReaderRefusesAFifoWithoutBlocking) {
  std::string picture = fifo("RAM/picture.png");
  fifo("RAM/icon.info");
  fifo("RAM/icon.png");
  std::string sample = fifo("RAM/sample.8svx");
  fifo("CLIPS/0");
  fifo("ENV/Kestrel.test");
  fifo("ENVARC/Kestrel.test");
  finishes([&] {
    EXPECT_EQ(NewDTObject(const_cast<char*>("RAM:picture.png"), DTA_GroupID, GID_PICTURE, TAG_DONE), nullptr);
    EXPECT_EQ(GetDiskObject("RAM:icon"), nullptr);
    EXPECT_EQ(platform::audio::decodesample(sample), nullptr);
    EXPECT_TRUE(platform::clipbytes(0).empty());
    char buf[16];
    EXPECT_EQ(GetVar("Kestrel.test", buf, sizeof buf, GVF_GLOBAL_ONLY), -1);
    platform::screenbar::configstore store("Kestrel.test");
    EXPECT_FALSE(store.load());
  });
}

}  // namespace
