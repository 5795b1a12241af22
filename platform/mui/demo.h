// The demo window: one object of every drawing built-in class, in two columns, so that the look
// can be seen in the live desktop and checked in screenshots.
//
// makedemo builds an application with one window (MUIA_Window_ID "DEMO", closed) whose root
// holds the objects (a Dtpic among them, of the emblem it writes to DEMO_PICTURE); demo.objects
// names each one in building order (their boxes are known once the window is open). A divider
// lies between the list view and the register of the right column, and a scroller in the window's
// right border ("borderprop", First 0..100) moves the slider. The window's close request makes the
// application return
// MUIV_Application_ReturnID_Quit. Returns an empty demo (app NULL) when any object fails; nothing
// is left allocated then.
#pragma once

#include <string>
#include <vector>

#include "platform/mui/area.h"

namespace platform::mui {

struct demoobject {
  std::string name;
  Object* obj;
};

struct demo {
  Object* app = nullptr;
  Object* window = nullptr;
  std::vector<demoobject> objects;
};

constexpr ULONG DEMO_WINDOWID = 0x44454D4F;  // "DEMO"

demo makedemo(LONG left, LONG top);

// The picture the demo's Dtpic shows: makedemo writes the emblem there (48 pixels) first.
constexpr const char* DEMO_PICTURE = "T:KestrelDemo.png";
constexpr LONG DEMO_PICTURESIZE = 48;

// Our emblem, drawn in code (a bird gliding over a blue disc): size x size ARGB pixels with
// straight alpha (transparent outside the disc, anti-aliased edges), the same on every run. Empty
// for sizes outside 1..1024. data/Prefs.png is it at 64 pixels.
std::vector<ULONG> drawemblem(LONG size);
// Writes the emblem as a PNG file at a system path; FALSE (and no file) when it cannot.
BOOL writeemblempng(const char* path, LONG size);

}  // namespace platform::mui
