/*
 * Turns a file-name template into a path to save to. filenamebase cleans and expands the template,
 * candidate puts a number into the result, and joinpath sets it behind the drawer; makefilename
 * drives these steps. For a sequence job it also probes the disk and leaves an empty file at the
 * free name, noted in the result's reserved flag. The caller keeps that result and the path until
 * the save has ended, since releasefilename decides from them whether to delete.
 */
#include "grab/filename.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/helpers.h"
#include "frame/textbuffer.h"
#include "platform/dos/dos.h"

namespace {

using nametext = textbuf<FILENAMEBUFSIZE - 1>;

// Lock works on drawers as well as files, so a drawer with the wanted name also counts as taken.
bool exists(CONST_STRPTR path) {
  BPTR lock = Lock(path, SHARED_LOCK);
  if (!lock) return false;
  UnLock(lock);
  return true;
}

// Joins the drawer and the name; FALSE when the path does not fit or the name is empty
// (AddPart would leave the drawer itself).
bool joinpath(CONST_STRPTR drawer, CONST_STRPTR name, STRPTR outpath) {
  if (!name[0]) return false;
  const size_t dl = std::strlen(drawer);
  // The copy below takes dl + 1 bytes with the terminator, so 1023 characters still fit.
  if (dl >= FILENAMEBUFSIZE) return false;
  std::memcpy(outpath, drawer, dl + 1);
  if (!AddPart(outpath, name, FILENAMEBUFSIZE)) {
    outpath[0] = 0;
    return false;
  }
  return true;
}

// The candidate for number n (n < 0: the first one, without a number).
void candidate(CONST_STRPTR base, bool hasn, bool sequence, LONG n, STRPTR out) {
  nametext name;
  // "shot%n.png" becomes "shot000.png" for a sequence job and "shot.png" otherwise; a base without
  // "%n" passes unchanged.
  if (n < 0) {
    strreplace(&name, base, "%n", sequence ? "000" : "");
  } else {
    char number[20];
    filenamenumber(n, number, sizeof number);
    // With n = 7, "shot%n.png" gives "shot007.png", while "shot.png" gives "shot.png.007".
    if (hasn) {
      strreplace(&name, base, "%n", number);
    } else {
      textcopy(&name, base);
      textappendchar(&name, '.');
      textappend(&name, number);
    }
  }
  std::memcpy(out, name.text, size_t(name.length) + 1);
}

}  // namespace

CONST_STRPTR formatextension(LONG format) {
  static constexpr CONST_STRPTR names[] = {"png", "jpeg", "tiff", "iff", "deep", "ras", "raw"};
  return names[format < 0 ? 0 : format > 6 ? 6 : format];
}

void filenamebase(const grabjob* job, CONST_STRPTR filetemplate, const grabtimes* t, STRPTR base, size_t size) {
  nametext b;
  for (const char* p = filetemplate ? filetemplate : ""; *p; ++p) {
    char c = *p;
    if (c == '?' || c == '#' || c == 0x1B) continue;
    // ":" and "/" separate volume and drawers in a DOS path; left in, template text could lead out
    // of the chosen drawer.
    if (c == ':') c = '_';
    else if (c == '/') c = '\\';
    textappendchar(&b, c);
  }
  const CONST_STRPTR vars[][2] = {
      {"%y", t->year},   {"%m", t->month},  {"%d", t->day},  {"%H", t->hour},
      {"%M", t->minute}, {"%S", t->second}, {"%T", t->time}, {"%D", t->date},
      {"%g", job->typename_}, {"%t", job->localtypename}, {"%x", formatextension(job->format)},
  };
  for (const auto& v : vars) strreplace(&b, b.text, v[0], v[1]);
  if (size) {
    const size_t n = std::min<size_t>(b.length, size - 1);
    std::memcpy(base, b.text, n);
    base[n] = 0;
  }
}

void filenamenumber(LONG n, STRPTR text, size_t size) {
  // 7 gives "007", 1000 gives "1000".
  const int width = n <= 999 ? 3 : n <= 9999 ? 4 : n <= 99999 ? 5 : 6;
  std::snprintf(text, size, "%0*ld", width, long(n));
}

filenameresult makefilename(const grabjob* job, CONST_STRPTR drawer, CONST_STRPTR filetemplate, const grabtimes* t,
                            STRPTR outpath, STRPTR filename, LONG lastnumber) {
  filenameresult r{FALSE, FALSE, nullptr};
  outpath[0] = filename[0] = 0;
  char base[FILENAMEBUFSIZE];
  filenamebase(job, filetemplate, t, base, sizeof base);
  // Tested after expansion, so a "%n" brought in by a variable's value counts too.
  const bool hasn = std::strstr(base, "%n") != nullptr;
  const bool sequence = job->sequence != 0;
  if (!drawer) drawer = "";

  candidate(base, hasn, sequence, -1, filename);
  if (!filename[0]) {
    r.reason = "The file name template gives an empty name";
    return r;
  }
  if (!joinpath(drawer, filename, outpath)) {
    r.reason = "The file's path is longer than 1023 characters";
    return r;
  }
  if (!sequence) {
    r.ok = TRUE;
    return r;
  }

  // Probe and reserve under one lock, so that two grabs of this opening never take one name.
  globalblock* g = currentglobal();
  // Declared outside the if so that the lock lasts until the function returns, past the Open
  // below. Without a global block the search runs unlocked.
  std::unique_lock<std::mutex> guard;
  if (g) guard = std::unique_lock<std::mutex>(g->savenamelock);
  for (LONG n = 0;; ++n) {
    if (n > 0) {
      candidate(base, hasn, sequence, n, filename);
      if (!joinpath(drawer, filename, outpath)) {
        r.reason = "The file's path is longer than 1023 characters";
        filename[0] = 0;
        return r;
      }
    }
    if (!exists(outpath)) break;
    // Checked after the probe, so lastnumber itself is still tried: with 2, the first name, 001
    // and 002 are probed before giving up.
    if (n >= lastnumber) {
      r.reason = "Every numbered file name is taken";
      outpath[0] = filename[0] = 0;
      return r;
    }
  }
  BPTR fh = Open(outpath, MODE_NEWFILE);
  if (!fh) {
    r.reason = "The file could not be created";
    return r;
  }
  Close(fh);
  r.ok = r.reserved = TRUE;
  return r;
}

void releasefilename(const filenameresult& r, CONST_STRPTR outpath) {
  // Without a reservation the path may name a user's older file, which must stay. Call this only
  // when the save failed, as after a good one the finished picture is at the path.
  if (r.reserved && outpath && outpath[0]) DeleteFile(outpath);
}
