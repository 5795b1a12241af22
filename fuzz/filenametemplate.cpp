// The file-name template: its clean-up, variables and numbering. The input is a template; its
// first byte also picks the format, the numbering and the time. Whatever the template, a name
// that is made is one name inside the drawer (no ":" or "/", at most 1023 characters in all),
// its reservation is an empty file there, a second name made while the first is held is
// another one, and releasing a reservation removes it.
#include <cstring>
#include <string>

#include "fuzz/fuzzroot.h"
#include "grab/filename.h"
#include "grab/grabjob.h"
#include "grab/grabtime.h"
#include "platform/dos/dos.h"

namespace {

bool exists(const char* path) {
  BPTR lock = Lock(path, SHARED_LOCK);
  if (!lock) return false;
  UnLock(lock);
  return true;
}

bool emptyfile(const char* path) {
  BPTR fh = Open(path, MODE_OLDFILE);
  if (!fh) return false;
  char c;
  const LONG n = Read(fh, &c, 1);
  Close(fh);
  return n == 0;
}

void checkname(const filenameresult& r, const char* drawer, const char* outpath, const char* filename) {
  if (!r.ok) {
    if (r.reserved || !r.reason) __builtin_trap();
    return;
  }
  const size_t n = std::strlen(filename);
  if (n == 0 || std::strlen(outpath) > FILENAMEBUFSIZE - 1) __builtin_trap();
  if (std::strchr(filename, ':') || std::strchr(filename, '/')) __builtin_trap();
  if (std::string(outpath) != std::string(drawer) + filename) __builtin_trap();
  if (r.reserved && !emptyfile(outpath)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzroot();
  static const bool made = [] {
    BPTR lock = CreateDir("RAM:Names");
    if (lock) UnLock(lock);
    return true;
  }();
  (void)made;
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  std::string tmpl(reinterpret_cast<const char*>(data + 1), size - 1);
  tmpl = tmpl.substr(0, tmpl.find('\0'));

  static grabjob job;
  initgrabjob(&job);
  grabjobcopytext(job.typename_, "Rectangle");
  grabjobcopytext(job.localtypename, "Rechteck");
  job.format = WORD((pick & 7) - 1);  // -1..6: out of range is clamped
  job.sequence = (pick & 8) ? 1 : 0;
  grabtimes t;
  grabtimetexts(QUAD(pick >> 4) * 40000000 + 123456, &t);

  // The base alone, into a small buffer: cut, always terminated.
  char small[8];
  std::memset(small, 'x', sizeof small);
  filenamebase(&job, tmpl.c_str(), &t, small, sizeof small);
  if (!std::memchr(small, 0, sizeof small)) __builtin_trap();

  const char* drawer = "RAM:Names/";
  char outpath[FILENAMEBUFSIZE], filename[FILENAMEBUFSIZE];
  char outpath2[FILENAMEBUFSIZE], filename2[FILENAMEBUFSIZE];
  filenameresult r = makefilename(&job, drawer, tmpl.c_str(), &t, outpath, filename, 3);
  checkname(r, drawer, outpath, filename);
  if (r.ok && r.reserved) {
    filenameresult r2 = makefilename(&job, drawer, tmpl.c_str(), &t, outpath2, filename2, 3);
    checkname(r2, drawer, outpath2, filename2);
    if (r2.ok && std::strcmp(outpath, outpath2) == 0) __builtin_trap();  // a held name is never given again
    releasefilename(r2, outpath2);
    if (r2.reserved && exists(outpath2)) __builtin_trap();
  }
  releasefilename(r, outpath);
  if (r.reserved && exists(outpath)) __builtin_trap();
  return 0;
}
