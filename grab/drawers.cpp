/*
 * Makes sure a save drawer exists, asking the user before creating it. A lock attempt decides
 * whether a path exists, both before the question and after the creation. Only the copy shown in
 * requesters is changed by muisafetext; the file system gets the path as given.
 */
#include "grab/drawers.h"

#include <cstring>
#include <vector>

#include "frame/catalog.h"
#include "frame/runtime.h"
#include "grab/grabprocess.h"
#include "grab/grabresult.h"
#include "platform/dos/dos.h"
#include "platform/mui/request.h"

namespace {

bool exists(CONST_STRPTR path) {
  BPTR lock = Lock(path, SHARED_LOCK);
  if (!lock) return false;
  UnLock(lock);
  return true;
}

}  // namespace

std::string muisafetext(CONST_STRPTR text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c == 0x1B) c = '?';
  return s;
}

BOOL makedrawerpath(CONST_STRPTR path) {
  char buf[4096];
  // The limit also guards built below, which holds 1024 bytes with the terminator.
  if (!path || std::strlen(path) >= 1024) return FALSE;
  std::strcpy(buf, path);
  std::vector<std::string> parts;  // from the last level up
  // Cuts the last level off until the volume or a single name remains: "RAM:a/b/c" leaves "RAM:"
  // in buf and c, b, a in parts, hence the reverse walk later.
  for (;;) {
    size_t n = std::strlen(buf);
    while (n > 0 && buf[n - 1] == '/' && (n < 2 || buf[n - 2] != ':')) buf[--n] = 0;
    STRPTR file = FilePart(buf);
    if (!*file || file == buf) break;
    if (parts.size() >= size_t(DRAWERMAXLEVELS)) return FALSE;
    parts.push_back(file[0] == '/' ? file + 1 : file);
    *PathPart(buf) = 0;
    if (!buf[0]) break;
  }
  std::string first = buf;  // the volume or assign, or a first relative level
  char built[1024];
  std::strcpy(built, first.c_str());
  auto make = [&] {
    if (!built[0]) return;
    // CreateDir hands back a lock that must be released. A failure is passed over, as the level
    // may exist already; the final exists decides.
    if (BPTR lock = CreateDir(built)) UnLock(lock);
  };
  if (first.find(':') == std::string::npos) make();
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!AddPart(built, it->c_str(), sizeof built)) return FALSE;
    make();
  }
  return exists(path);
}

LONG ensuredrawer(const grabjob* job, CONST_STRPTR drawer) {
  if (!drawer || !drawer[0]) return DRAWER_REFUSED;
  if (exists(drawer)) return DRAWER_READY;
  const std::string shown = muisafetext(drawer);
  const IPTR args[] = {IPTR(shown.c_str())};
  const LONG answer = MUI_RequestA(nullptr, nullptr, 0, nullptr,
                                   getcatstr("*_Create|_Abort", 132),
                                   getcatstr("Directory \033b%s\033n does not exist.\nDo you want to create it now?", 131),
                                   APTR(args));
  // MUI returns 0 for the last button, here Abort.
  if (answer == 0) return DRAWER_REFUSED;
  if (makedrawerpath(drawer)) return DRAWER_READY;
  textbuf<1200> text;
  textformat(&text, "Directory \033b%s\033n could not be created!", shown.c_str());
  grabreport(job, GRABREPORT_ERROR, text.text);
  return DRAWER_FAILED;
}
