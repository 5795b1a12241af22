// The screenbar module opened from the static core inside our screenbar host, on a booted
// platform with the autoadvance clock. Grab starts are recorded (recordedgrab.h) instead of
// running a grab process.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/library.h"
#include "platform/mui/menu.h"
#include "platform/screenbar/sbarhost.h"
#include "screenbar/sbarinstance.h"
#include "tests/screenbar/recordedgrab.h"
#include "tests/support/platformtest.h"

class sbartest : public platformtest {
 protected:
  void SetUp() override {
    platformtest::SetUp();
    platform::addresident(&kestrelresident);
    recordedgrab::reset();
    platform::mui::resetmenus();
    host = std::make_unique<platform::screenbar::sbarhost>();
    ASSERT_TRUE(host->openmodule("Kestrel.sbar"));
  }
  void TearDown() override {
    host.reset();
    recordedgrab::stopall();
    if (Library* base = OpenLibrary(KESTREL_NAME, 1)) {
      Library* pub = &reinterpret_cast<openerbase*>(base)->pub->lib;
      CloseLibrary(base);
      RemLibrary(pub);
    }
    platform::remresident(&kestrelresident);
    platformtest::TearDown();
  }
  // The module's instance data of a bar object.
  sbarinstance* data(Object* button) const {
    return static_cast<sbarinstance*>(INST_DATA(host->barclass()->mcc_Class, button));
  }
  Object* button(ULONG id = 0) const {
    if (!id && !host->bars().empty()) return host->bars().front().button;
    const platform::screenbar::sbarbar* b = host->bar(id);
    return b ? b->button : nullptr;
  }
  std::unique_ptr<platform::screenbar::sbarhost> host;
};
