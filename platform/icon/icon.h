// icon.library: disk objects with tool types and an image, in a format of ours.
//
// The icon of an object "<path>" is two files beside it, either of which may be missing (not both):
//   "<path>.info"  text, one tool type per line ("HOTSPOTX=4"); empty lines are skipped; at most
//                  256 tool types of 1023 characters, files above 64 KiB are refused
//   "<path>.png"   the image, a picture file any of the datatypes decoders reads (PNG by default)
// GetIconTagList stores the image, as a chunky ARGB bitmap owned by the disk object, and its size
// where the tags ask. A missing icon gives NULL with IoErr ERROR_OBJECT_NOT_FOUND; an unreadable
// or malformed one NULL with ERROR_OBJECT_WRONG_TYPE (no partial icon). Fault point "GetDiskObject".
// FreeDiskObject frees the tool types and the image. Thread-safe; each disk object belongs to its
// caller.
//
// The system's pointer drawer, MOSSYS:Prefs/Pointers/Default, is made when an icon in it is first
// asked for and the drawer is missing: one icon per pointer name (Normal, Busy, Dot, ...), each a
// 24 x 24 image with HOTSPOTX and HOTSPOTY.
#pragma once

#include <string>
#include <vector>

#include "platform/exec/types.h"
#include "platform/graphics/graphics.h"
#include "platform/utility/utility.h"

constexpr UWORD WB_DISKMAGIC = 0xE310;
constexpr UWORD WB_DISKVERSION = 1;
constexpr UBYTE WBDISK = 1, WBDRAWER = 2, WBTOOL = 3, WBPROJECT = 4, WBGARBAGE = 5, WBDEVICE = 6, WBKICK = 7;

struct DiskObject {
  UWORD do_Magic;
  UWORD do_Version;
  UBYTE do_Type;
  STRPTR do_DefaultTool;
  STRPTR* do_ToolTypes;  // NULL-terminated; an empty array when the icon has none
  LONG do_CurrentX;
  LONG do_CurrentY;
  LONG do_StackSize;
  // ours
  BitMap* do_Image;  // NULL when the icon has no image
  LONG do_ImageWidth;
  LONG do_ImageHeight;
};

constexpr Tag ICONGETA_ImageBitMap = 0x80009100;  // BitMap** receiving the image (NULL when none)
constexpr Tag ICONGETA_ImageWidth = 0x80009101;   // LONG* receiving its width
constexpr Tag ICONGETA_ImageHeight = 0x80009102;  // LONG* receiving its height

DiskObject* GetDiskObject(CONST_STRPTR name);
DiskObject* GetIconTagList(CONST_STRPTR name, const TagItem* tags);
template <typename... A>
DiskObject* GetIconTags(CONST_STRPTR name, A... args) {
  const IPTR t[] = {IPTR(args)...};
  return GetIconTagList(name, reinterpret_cast<const TagItem*>(t));
}
void FreeDiskObject(DiskObject* dobj);  // NULL: no-op

// The value of "NAME=value" in the array (names compare case-insensitively); "" for a bare "NAME";
// NULL when absent or for a NULL array or name.
STRPTR FindToolType(STRPTR const* toolTypeArray, CONST_STRPTR typeName);
// Whether value is one of the '|'-separated values of typeString, case-insensitively.
BOOL MatchToolValue(CONST_STRPTR typeString, CONST_STRPTR value);

namespace platform {

// Writes an icon in our format (the image as PNG, the tool types as the sidecar); false on failure.
bool writeicon(const char* path, const uint32_t* argb, uint32_t width, uint32_t height,
               const std::vector<std::string>& tooltypes);

// The pointer names by type 0..16 ("" for type 2, no pointer) and the system drawer.
const char* pointername(int type);
constexpr const char* defaultpointerdrawer = "MOSSYS:Prefs/Pointers/Default";
// Makes the pointer drawer's icons (over what is there); false on failure.
bool makedefaultpointers(const char* drawer = defaultpointerdrawer);

}  // namespace platform
