// What the two register pages of the settings page share while they are built: the gadgets to
// register with the host (after the whole tree exists) and the disabling rule.
#pragma once

#include <initializer_list>

#include "platform/intuition/boopsi.h"
#include "screenbar/settingids.h"

struct sbarinstance;

struct pagecontext {
  static constexpr int MAXREGISTRATIONS = 96;
  struct registration {
    Object* gadget;
    ULONG id;
    ULONG attr;
    Object* label;
  };
  registration regs[MAXREGISTRATIONS]{};
  int count = 0;
  Object* formatpages = nullptr;  // for tests of the page: the format and RAW layout pages
  Object* rawpages = nullptr;
  Object* resizetargets[3]{};

  // Registers a gadget for a setting (a NULL gadget is left out).
  void add(Object* gadget, ULONG id, ULONG attr, Object* label);
  // The targets start disabled and are enabled while the controller's attr is not 0.
  void follow(Object* controller, ULONG attr, std::initializer_list<Object*> targets);
  // A checkmark with its label, registered for the setting.
  Object* option(CONST_STRPTR text, ULONG id);
};

// The "Grab Options" register page (settingspage2.cpp); it stores the two sample fields in the
// bar's instance for the Test buttons.
Object* buildgrabpage(pagecontext& pc, sbarinstance* data);
