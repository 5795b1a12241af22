// What the live desktop adds for a person at the host: the pointer drawn with the active window's
// pointer images, the host's clipboard for text clips, the host's URL opener, and files dropped on
// the live window arriving as app messages. These pieces are free of SDL so that tests drive them.
//
// Pointer: pointerset loads one image per pointer type from the pointer drawer through
// icon.library (the icon's picture, its HOTSPOTX/HOTSPOTY tool types); a type whose icon cannot be
// read falls back to the Normal image, and that one to a built-in arrow. POINTERTYPE_NONE draws
// nothing. The pointer is drawn into the view's copy of the screen picture only: screen reads
// never contain it.
//
// Services: a liveservices object, while it lives, queues the text of every committed unit-0 text
// clip (from any task) for the live view's thread to hand to the host clipboard, and switches the
// host URL opener on when asked. Only one should live at a time; its end removes both.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/intuition/intuition.h"

namespace host {

class pointerset {
 public:
  // Loads every type from the drawer (made when missing). Returns how many types got their own
  // image from an icon; the rest fall back as described above.
  int load(const char* drawer);
  // The image for a type (out of range: Normal); NULL for POINTERTYPE_NONE.
  const PointerImage* image(ULONG type) const;

 private:
  struct entry {
    std::vector<ULONG> pixels;
    PointerImage img{nullptr, 0, 0, 0, 0};
  };
  entry entries[POINTERTYPE_COUNT];
  entry arrow;
  void builtinarrow();
};

// The window whose pointer shows at screen (x, y): the event-grab owner; else the frontmost open,
// shown window whose box holds the point (auxiliary windows included, as their pointer is what
// the user aims with); else the active window of that screen; NULL when none.
Window* pointerwindow(Screen* s, LONG x, LONG y);

// The image to draw for a window (its own WA_Pointer image first), NULL for none. A NULL window
// gives the Normal image.
const PointerImage* pointerfor(const pointerset& set, const Window* w);

// Blends the image over an ARGB picture of w x h with its hot spot at (x, y), clipped.
void drawpointer(std::vector<ULONG>& px, LONG w, LONG h, LONG x, LONG y, const PointerImage* img);

// The window a drop at screen (x, y) goes to: the one under the point by WhichLayer (auxiliary
// windows are left out), NULL for the backdrop.
Window* droptarget(Screen* s, LONG x, LONG y);

// Collects the files of one drop (the live window reports them one by one) and delivers them as
// one app message to the window under the drop point. complete() returns whether a message was
// sent (the window is an app window and at least one of the files exists). A file outside the
// system's volumes gets its host drawer mounted as a volume "DroppedN:" (one per drawer, for the
// rest of the run), as the person chose to hand it to the desktop; names with a colon, which the
// system cannot name, are left out.
class dropcollector {
 public:
  void begin() { files.clear(); }
  void add(const std::string& hostpath) { files.push_back(hostpath); }
  bool complete(Screen* s, LONG x, LONG y);
  size_t pending() const { return files.size(); }

 private:
  std::vector<std::string> files;
};

// Where the live window shows the screen. A window at least as big as the screen shows it at the
// largest whole zoom that fits (1:1, 2:1, ...), centred, pixel for pixel (smooth false); a smaller
// window shows it shrunk to fit, keeping its shape, with smooth scaling.
struct viewplacement {
  LONG x = 0, y = 0, width = 0, height = 0;  // in the window
  LONG zoom = 1;                              // the whole zoom; 0 when shrunk
  bool smooth = false;
};
viewplacement placeview(LONG windoww, LONG windowh, LONG screenw, LONG screenh);
// The screen point under a window point (clamped to the screen) for a placement.
void viewtoscreen(const viewplacement& p, LONG screenw, LONG screenh, LONG wx, LONG wy, LONG& sx, LONG& sy);
// The default screen size on a display whose usable area is areaw x areah: the wanted size where
// it fits, else the usable area (each side on its own), never below 64 x 64.
void fitscreen(LONG areaw, LONG areah, LONG& width, LONG& height);

class liveservices {
 public:
  explicit liveservices(bool openurls);
  ~liveservices();
  liveservices(const liveservices&) = delete;
  liveservices& operator=(const liveservices&) = delete;
  // The newest clip text not yet handed on, if any (older ones are superseded).
  bool takeclip(std::string& text);

 private:
  struct clipqueue {
    std::mutex lock;
    std::string text;
    bool have = false;
  };
  // Shared with the hook: a commit that took the hook just before the end still has a live queue.
  std::shared_ptr<clipqueue> clips = std::make_shared<clipqueue>();
  bool urls;
};

}  // namespace host
