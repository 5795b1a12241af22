// Line pattern files.
#include "editor/shell/linepatterns.h"

#include <cstring>

#include "platform/mui/area.h"
#include "platform/mui/list.h"
#include "platform/mui/mui.h"

namespace {
const char TEMPLATE[] = "LINEPATTERN/K/A,REST/F";
const char DEFAULTFILE[] = "Configs/Default.linepatterns";
}  // namespace

BOOL parselinepattern(CONST_STRPTR line, RDArgs* rdargs, parsedpattern* out) {
  out->steps = 0;
  out->name[0] = 0;
  if (!line || !rdargs || line[0] == '\n' || line[0] == 0) return FALSE;
  char text[LINEPATTERNLINEMAX + 2];
  // text has room for 1023 characters, one added line feed and the terminator, 1025 bytes in all.
  size_t n = strnlen(line, LINEPATTERNLINEMAX);
  std::memcpy(text, line, n);
  if (n == 0 || text[n - 1] != '\n') text[n++] = '\n';  // ReadArgs reads a source up to its line feed
  text[n] = 0;
  IPTR values[2] = {IPTR(""), IPTR("")};
  rdargs->RDA_Source.CS_Buffer = text;
  rdargs->RDA_Source.CS_Length = LONG(n);
  rdargs->RDA_Source.CS_CurChr = 0;
  rdargs->RDA_Flags |= RDAF_NOPROMPT;
  if (!ReadArgs(TEMPLATE, values, rdargs)) return FALSE;
  const char* value = reinterpret_cast<const char*>(values[0]);
  const char* rest = reinterpret_cast<const char*>(values[1]);
  // The value "**  " becomes 1, 1, 0, 0 with steps 4.
  for (LONG i = 0; value && value[i] && i < LINEPATTERNMAX; ++i) out->bytes[out->steps++] = value[i] != ' ';
  if (out->steps > 0 && rest) {
    if (*rest == ',') ++rest;
    while (*rest && UBYTE(*rest) <= 0x20) ++rest;
    size_t len = strnlen(rest, LINEPATTERNNAMEMAX);
    while (len > 0 && (rest[len - 1] == '\n' || rest[len - 1] == '\r')) --len;
    std::memcpy(out->name, rest, len);
    out->name[len] = 0;
  }
  // value and rest point into storage that ReadArgs allocated, so this has to follow the copying
  // of both.
  FreeArgs(rdargs);
  rdargs->RDA_Source.CS_Buffer = nullptr;
  return out->steps > 0;
}

BOOL defaultpatternpath(CONST_STRPTR datadir, STRPTR buffer, ULONG size) {
  if (!buffer || size == 0) return FALSE;
  // A length equal to size means there is no room for the terminator. Without datadir the path is
  // just DEFAULTFILE.
  const size_t len = datadir ? strnlen(datadir, size) : 0;
  if (len >= size) return FALSE;
  std::memcpy(buffer, datadir ? datadir : "", len);
  buffer[len] = 0;
  return AddPart(buffer, DEFAULTFILE, size);
}

LONG loadlinepatterns(Object* list, Object* helpgadget, STRPTR pathtext, CONST_STRPTR path) {
  if (!path) return -1;
  if (pathtext) {
    // The path is stored before the file is opened, so pathtext and the help show it even when
    // opening fails.
    const size_t len = strnlen(path, 511);
    std::memcpy(pathtext, path, len);
    pathtext[len] = 0;
    if (helpgadget) SetAttrs(helpgadget, MUIA_ShortHelp, IPTR(pathtext), TAG_DONE);
  }
  BPTR fh = Open(path, MODE_OLDFILE);
  if (!fh) return -1;
  auto* rdargs = static_cast<RDArgs*>(AllocDosObject(DOS_RDARGS, nullptr));
  if (!rdargs) {
    Close(fh);
    return -1;
  }
  LONG count = 0;
  // The file and the record are both there by now, so a failure above leaves the old patterns in
  // place. Without a list the patterns are still counted.
  if (list) {
    SetAttrs(list, MUIA_List_Quiet, TRUE, TAG_DONE);
    DoMethod(list, MUIM_List_Clear);
  }
  char line[LINEPATTERNLINEMAX + 1];
  parsedpattern p;
  while (FGets(fh, line, sizeof line)) {
    const size_t len = std::strlen(line);
    if (len > 0 && line[len - 1] != '\n') {
      // An over-long line: its first part is the line, the rest is not read as lines of its own.
      LONG c;
      // End of file comes back negative, which ends the skip on a last line without a line feed.
      while ((c = FGetC(fh)) >= 0 && c != '\n') {
      }
    }
    if (!parselinepattern(line, rdargs, &p)) continue;
    // source points into p, which the next line overwrites, so its pointers hold only during the
    // insert. A TRUE parse has at least one step, so last is never below 0.
    patternsource source{p.name, p.bytes, p.steps - 1};
    if (list) DoMethod(list, MUIM_List_InsertSingle, IPTR(&source), MUIV_List_Insert_Bottom);
    ++count;
  }
  if (list) {
    SetAttrs(list, MUIA_List_Quiet, FALSE, MUIA_List_Active, 0, TAG_DONE);
  }
  FreeDosObject(DOS_RDARGS, rdargs);
  Close(fh);
  return count;
}
