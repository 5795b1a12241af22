// asl.library: file, drawer and font requesters.
//
// AslRequest answers in one of two ways. When an answer is scripted (platform::pushaslanswer), it
// takes the next one. Otherwise, unless the process runs under tests (KESTREL_TESTING set) with no
// window driver installed, it opens a requester window on the caller's task and returns when the
// user answers (modal; keyboard and mouse come through the window's normal input):
//   - file requester: a list of the drawer's entries (drawers first, shown with a trailing "/"),
//     pattern ("#?", "*", "?"; case-insensitive; filters files only), drawer and file strings,
//     OK (Save in save mode), Volumes (lists the volumes in place of the drawer), Parent, Cancel.
//     Selecting a file puts its name in the file string, a double click on a drawer enters it, on
//     a file accepts it; Return in the file string accepts.
//     Drawers-only has no file string and answers the drawer string. OK with an empty file and no
//     file selected beeps and stays open (a selected drawer is entered).
//   - font requester: the font families fontconfig knows, a size list and a size string, a line
//     previewing the choice, OK and Cancel; OK without a family or with a size outside
//     1..maxaslfontsize beeps and stays open. The preview is drawn in the chosen font (at most 72
//     pixels high).
//   - a left press on a list row selects it, a second one on the same row within the double-click
//     interval double-clicks it;
//   - keys in both: cursor up/down move the list's selection, Return (when no string has the
//     keyboard) acts as a double click (file) or OK (font), Escape and the close gadget cancel.
// The window fails to open (no memory, no font): the request answers cancel.
// Under tests with no script and no driver, an empty queue answers "cancel" (FALSE). Each
// request is recorded with its kind, title and tags (platform::aslrequests) so tests can check
// what was asked. A file answer fills fr_Drawer and fr_File, a drawer answer fr_Drawer only (fr_File
// ""), a font answer fo_Attr ("Name.font", size); an answer of the wrong kind for the requester
// counts as cancel. Texts are copied into the requester and stay valid until the next request
// or FreeAslRequest. Fault point "AllocAslRequest".
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/exec/types.h"
#include "platform/graphics/graphics.h"
#include "platform/intuition/boopsi.h"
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

// A driver for the requester windows: while one is installed, a request with no scripted answer
// opens its window even under tests, and the window's loop calls the driver at each idle round
// with the window and a step count from 0. The driver acts through the MUI driver (click, type,
// doubleclick, ...) and returns false to give up (the request is then cancelled; so is a driver
// that keeps idling past 100000 steps). An empty function removes it; shutdown removes it too.
using aslwindowdriver = std::function<bool(Object* window, int step)>;
void setaslwindowdriver(aslwindowdriver driver);

// MUIA_UserData of the requester windows' objects (find them with platform::mui::findudata).
enum aslobject : IPTR {
  asl_list = 0xA5100001,  // the file/drawer list, or the font families (a Listview)
  asl_drawer,             // String: the drawer
  asl_file,               // String: the file name (absent when drawers only)
  asl_pattern,            // String: the pattern
  asl_ok,
  asl_cancel,
  asl_parent,
  asl_sizes,              // Listview of font sizes
  asl_size,               // String: the font size
  asl_preview,            // Text: the preview line, in the chosen font
  asl_volumes,            // the Volumes button of the file requester
};
constexpr UWORD maxaslfontsize = 1000;

}  // namespace platform
