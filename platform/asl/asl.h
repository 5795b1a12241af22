// asl.library: file, drawer and font requesters, answered by a script.
//
// This platform has no requester windows of its own here: every AslRequest takes the next answer
// of the script queue (platform::pushaslanswer). An empty queue answers "cancel" (FALSE). Each
// request is recorded with its kind, title and tags (platform::aslrequests) so tests can check
// what was asked. A file answer fills fr_Drawer and fr_File, a drawer answer fr_Drawer only (fr_File
// ""), a font answer fo_Attr ("Name.font", size); an answer of the wrong kind for the requester
// counts as cancel. Texts are copied into the requester and stay valid until the next request
// or FreeAslRequest. Fault point "AllocAslRequest".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/exec/types.h"
#include "platform/graphics/graphics.h"
#include "platform/utility/utility.h"

constexpr ULONG ASL_FileRequest = 0;
constexpr ULONG ASL_FontRequest = 1;
constexpr ULONG ASL_ScreenModeRequest = 2;

constexpr Tag ASL_TB = 0x80080000;
constexpr Tag ASLFR_TitleText = ASL_TB + 1;
constexpr Tag ASLFR_InitialFile = ASL_TB + 8;
constexpr Tag ASLFR_InitialDrawer = ASL_TB + 9;
constexpr Tag ASLFR_DoSaveMode = ASL_TB + 0x30;
constexpr Tag ASLFR_DrawersOnly = ASL_TB + 0x31;
constexpr Tag ASLFO_TitleText = ASLFR_TitleText;

struct FileRequester {
  STRPTR fr_File;    // the chosen file name ("" for none)
  STRPTR fr_Drawer;  // the chosen drawer
  WORD fr_LeftEdge, fr_TopEdge, fr_Width, fr_Height;
  LONG fr_NumArgs;
  APTR fr_ArgList;
};

struct FontRequester {
  TextAttr fo_Attr;  // the chosen font
  UBYTE fo_FrontPen, fo_BackPen, fo_DrawMode;
};

APTR AllocAslRequest(ULONG type, const TagItem* tags);  // NULL for an unknown type
void FreeAslRequest(APTR requester);                    // NULL: no-op
BOOL AslRequest(APTR requester, const TagItem* tags);
template <typename... A>
BOOL AslRequestTags(APTR requester, A... args) {
  const IPTR t[] = {IPTR(args)...};
  return AslRequest(requester, reinterpret_cast<const TagItem*>(t));
}
template <typename... A>
APTR AllocAslRequestTags(ULONG type, A... args) {
  const IPTR t[] = {IPTR(args)...};
  return AllocAslRequest(type, reinterpret_cast<const TagItem*>(t));
}

namespace platform {

struct aslanswer {
  enum kind { cancelled, filechosen, drawerchosen, fontchosen } what = cancelled;
  std::string drawer, file, fontname;  // fontname without ".font"
  UWORD fontsize = 0;
};
void pushaslanswer(const aslanswer& answer);
void clearaslanswers();

struct aslrecord {
  ULONG type;
  std::string title;                          // "" when none was given
  std::vector<std::pair<Tag, IPTR>> tags;     // the allocation's tags, then the request's
  std::string initialdrawer, initialfile;     // copies of the texts the tags pointed to
  bool savemode = false, drawersonly = false;
};
std::vector<aslrecord> aslrequests();

}  // namespace platform
