// A booted platform on the manual clock with what an opening of the module needs. Libraries and
// MUI superclasses the platform does not provide yet are stood in for by counting built-in
// libraries and by public classes on Notify.mui, so that the frame's own paths run for real.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/library.h"
#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/exec/serial.h"
#include "platform/mui/mui.h"

namespace frametest {

struct neededlibrary {
  const char* name;
  UWORD version;
};
inline const neededlibrary neededlibraries[] = {
    {"utility.library", 39},         {"dos.library", 50},           {"intuition.library", 50},
    {"graphics.library", 50},        {"mathieeedoubbas.library", 37}, {"mathieeedoubtrans.library", 37},
    {"diskfont.library", 37},        {"muimaster.library", 20},
};
inline const char* const neededsuperclasses[] = {"Area.mui",  "Menuitem.mui",      "Numeric.mui",    "Slider.mui",
                                                 "Group.mui", "Popobject.mui", "Coloradjust.mui"};
// The module's classes made straight on those at the opening: the ten auxiliary classes but the
// colour swatch, which sits on the module's own drop area, and the button class.
constexpr ULONG CLASSESONMUI = 10;

inline openerbase* opener(Library* base) { return reinterpret_cast<openerbase*>(base); }

class booted : public ::testing::Test {
 protected:
  virtual platform::bootoptions options() {
    platform::bootoptions o;
    o.clock = platform::clockmode::manual;
    return o;
  }

  void SetUp() override {
    ASSERT_TRUE(platform::boot(options()));
    for (const auto& l : neededlibraries) {
      Library* b = OpenLibrary(l.name, 0);
      if (!b) {
        platform::addbuiltinlibrary(l.name, l.version, 0);
      }
      CloseLibrary(b);
    }
    for (const char* name : neededsuperclasses) {
      if (MUI_GetClass(name)) continue;
      IClass* cl = MakeClass(name, nullptr, MUI_GetClass("Notify.mui"), 0, 0);
      ASSERT_NE(cl, nullptr);
      AddClass(cl);
      standins.push_back(cl);
    }
    // Built-in classes below these (Group and Numeric below Area, Slider below Numeric) are not
    // the module's: count from here.
    builtinsubclasses() = rawsubclasses();
    platform::clearserial();
  }

  void TearDown() override {
    for (IClass* cl : standins) EXPECT_TRUE(FreeClass(cl)) << "a class of the module outlived its opening";
    standins.clear();
    platform::shutdown();
  }

  // Subclasses the module made on the MUI superclasses it uses, over all of them.
  static ULONG subclassesmade() { return rawsubclasses() - builtinsubclasses(); }
  static ULONG rawsubclasses() {
    ULONG n = 0;
    for (const char* name : neededsuperclasses)
      if (IClass* cl = MUI_GetClass(name)) n += cl->cl_SubclassCount;
    return n;
  }
  static ULONG& builtinsubclasses() {
    static ULONG n = 0;
    return n;
  }

  static int seriallinecount(const std::string& text) {
    int n = 0;
    for (const auto& line : platform::seriallines())
      if (line == text) n++;
    return n;
  }

  std::vector<IClass*> standins;
};

// Kestrel.sbar registered from the static core (unit tests) rather than loaded from its file.
class opened : public booted {
 protected:
  void SetUp() override {
    booted::SetUp();
    platform::addresident(&kestrelresident);
  }
  void TearDown() override {
    // Expunge the library before the shutdown, so that it gives utility.library back first.
    platform::clearfaults();
    for (const auto& l : neededlibraries) platform::setabsent(l.name, false);
    platform::addresident(&kestrelresident);
    if (Library* base = open()) {
      Library* pub = &opener(base)->pub->lib;
      CloseLibrary(base);
      RemLibrary(pub);
    }
    platform::remresident(&kestrelresident);
    booted::TearDown();
  }
  static Library* open() { return OpenLibrary(KESTREL_NAME, 1); }
};




}  // namespace frametest
