/*
 * Checks that a file being written appears under its name only once it is complete. Each test
 * works in a scratch drawer of its own, creates an output there, writes to it and commits, then
 * compares the drawer's entries and contents with what should be left. The order is create, write,
 * commit; a failure at any of them must keep an existing file and leave no temporary one. Failures
 * come from bad paths, from injected faults and, in a child process, from a real file-size limit.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/exec/faults.h"
#include "platform/multimedia/fileoutput.h"

using namespace platform;

namespace {

struct scratchdrawer {
  std::string path;
  scratchdrawer() {
    // A writable array, because mkdtemp puts the final name into it.
    char t[] = "/tmp/kestrel-out-XXXXXX";
    path = mkdtemp(t);
  }
  ~scratchdrawer() { std::system(("rm -rf " + path).c_str()); }
  // Entries come in the order the directory gives them, unsorted, so the tests compare whole lists
  // only where one name is expected.
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    DIR* d = opendir(path.c_str());
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") n.push_back(e->d_name);
    closedir(d);
    return n;
  }
  std::string read(const std::string& name) const {
    std::ifstream f(path + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // The temporary stream closes at the end of the statement, so the content is in the file when
  // plant returns.
  void plant(const std::string& name, const std::string& content) const { std::ofstream(path + "/" + name) << content; }
};

TEST(FileOutput, AppearsOnlyWhenComplete) {
  scratchdrawer d;
  d.plant("grab.png", "old picture");
  auto f = fileoutput::create(d.path + "/grab.png");
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->write("new ", 4));
  // Mid-write: the old file is still whole, the new bytes sit in a hidden temporary file.
  EXPECT_EQ(d.read("grab.png"), "old picture");
  EXPECT_EQ(d.names().size(), 2u);
  ASSERT_TRUE(f->write("picture", 7));
  ASSERT_TRUE(f->commit());
  EXPECT_EQ(d.read("grab.png"), "new picture");
  EXPECT_EQ(d.names(), std::vector<std::string>{"grab.png"});
  EXPECT_FALSE(f->write("x", 1));  // closed
  EXPECT_FALSE(f->commit());
  struct stat st;
  ASSERT_EQ(stat((d.path + "/grab.png").c_str(), &st), 0);
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
  // 0644, as for any newly created file.
  mode_t mask = umask(022);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(FileOutput, UnwritablePathsFailWhenMade) {
  scratchdrawer d;
  d.plant("afile", "x");
  mkdir((d.path + "/adrawer").c_str(), 0755);
  struct c {
    const char* what;
    std::string path;
    int err;
  };
  for (const c& k : std::vector<c>{{"missing drawer", d.path + "/none/grab.png", ENOENT},
                                   {"path is a drawer", d.path + "/adrawer", EISDIR},
                                   {"drawer is a file", d.path + "/afile/grab.png", ENOTDIR},
                                   {"empty path", "", EISDIR},
                                   {"trailing slash", d.path + "/", EISDIR}}) {
    int err = 0;
    EXPECT_FALSE(fileoutput::create(k.path, &err)) << k.what;
    EXPECT_EQ(err, k.err) << k.what;
  }
  EXPECT_EQ(d.read("afile"), "x");
  EXPECT_EQ(d.names().size(), 2u);
}

TEST(FileOutput, FailuresLeaveNothingAndKeepTheOldFile) {
  scratchdrawer d;
  d.plant("grab.png", "old");
  clearfaults();
  {  // abandoned without commit
    auto f = fileoutput::create(d.path + "/grab.png");
    ASSERT_TRUE(f);
    f->write("half", 4);
  }
  // Leaving the block destroyed the uncommitted output, which has to take its temporary file
  // along.
  EXPECT_EQ(d.names(), std::vector<std::string>{"grab.png"});
  for (const char* point : {"FileOutputWrite", "FileOutputCommit"}) {
    auto f = fileoutput::create(d.path + "/grab.png");
    ASSERT_TRUE(f);
    failnth(point, 1);
    // With the write fault the && stops before commit, so each round fails at its own step.
    bool ok = f->write("new data", 8) && f->commit();
    EXPECT_FALSE(ok) << point;
    EXPECT_NE(f->error(), 0) << point;
    EXPECT_EQ(d.read("grab.png"), "old") << point;
    // f still exists here, so the failed step itself removed the temporary file, not the
    // destructor.
    EXPECT_EQ(d.names(), std::vector<std::string>{"grab.png"}) << point;
    clearfaults();
  }
  failnth("FileOutputOpen", 1);
  EXPECT_FALSE(fileoutput::create(d.path + "/other.png"));
  clearfaults();
  int err = 0;
  EXPECT_FALSE(writewholefile(d.path + "/none/x", "a", 1, &err));
  EXPECT_EQ(err, ENOENT);
  EXPECT_TRUE(writewholefile(d.path + "/fresh.png", "abc", 3, &err));
  EXPECT_EQ(d.read("fresh.png"), "abc");
}

// A real short write: the file-size limit stops the kernel part-way, as a full disk would.
TEST(FileOutput, ShortWriteOnARealLimitIsAFailure) {
  scratchdrawer d;
  // The limit cannot be raised again without privileges, so it is set in a child and the test
  // process keeps its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process; ignored, it lets the write fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    // Larger than the limit: 4096 of the 10000 bytes fit.
    std::string big(10000, 'x');
    auto f = fileoutput::create(d.path + "/grab.png");
    bool ok = f && f->write(big.data(), big.size());
    ok = ok && f->commit();
    // 0 is the expected failure with EFBIG, 1 a wrongly reported success, 2 anything else. _exit
    // runs no destructors, so the child does not delete the drawer, and the failed write itself
    // must have removed the partial file.
    _exit(ok ? 1 : f && f->error() == EFBIG ? 0 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the short write must be reported, as EFBIG";
  EXPECT_TRUE(d.names().empty()) << "no file, whole or partial, is left";
}

}  // namespace
