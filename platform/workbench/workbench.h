// workbench.library: app windows and the app messages that bring dropped icons to them.
//
// AddAppWindowA registers a window with the port its app messages go to. A drop (from the live
// window's drop events, or platform::dropicons in tests) becomes one AppMessage: am_Type
// AMTYPE_APPWINDOW, am_ID and am_UserData as registered, and one WBArg per object, wa_Lock a shared
// lock on the object's drawer and wa_Name its name within it. The receiver ReplyMsg's it; the
// platform then unlocks and frees it (a message never replied is freed at shutdown). A drop on a
// window that is no app window, or with no object that exists, sends nothing. A MUI window with
// MUIA_Window_AppWindow registers itself while open and hands the messages to its objects as
// MUIA_AppMessage (platform/mui/window.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/exec/exec.h"
#include "platform/utility/utility.h"

struct Window;
struct AppWindow;

struct WBArg {
  BPTR wa_Lock;
  STRPTR wa_Name;
};

constexpr UWORD AMTYPE_APPWINDOW = 7;
constexpr UWORD AMTYPE_APPICON = 8;
constexpr UWORD AMTYPE_APPMENUITEM = 9;
constexpr UWORD AM_VERSION = 1;

struct AppMessage {
  Message am_Message;
  UWORD am_Type;
  ULONG am_UserData;
  ULONG am_ID;
  LONG am_NumArgs;
  WBArg* am_ArgList;
  UWORD am_Version;
  UWORD am_Class;
  WORD am_MouseX;
  WORD am_MouseY;
  ULONG am_Seconds;
  ULONG am_Micros;
};

// NULL for a NULL window or port, a window registered already, or want of memory.
AppWindow* AddAppWindowA(ULONG id, ULONG userdata, Window* window, MsgPort* port, const TagItem* tags);
BOOL RemoveAppWindow(AppWindow* appWindow);  // NULL: TRUE

namespace platform {

// Drops objects on a window: each pair is (drawer path, name in it). Objects that do not exist
// are left out. False when nothing was sent. (x, y) is the drop point in the window.
bool dropicons(Window* window, const std::vector<std::pair<std::string, std::string>>& objects, WORD x = 0,
               WORD y = 0);
// The same from host paths (the live window's drop events): each file's drawer and name.
bool drophostfiles(Window* window, const std::vector<std::string>& hostpaths, WORD x = 0, WORD y = 0);
size_t appmessagesinflight();

}  // namespace platform
