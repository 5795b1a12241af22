// The host's preferences window: a Window.mui titled with the module's display name, holding the
// settings page the host builds (sbarhost::opensettingspage) above a row of "Save" and "Cancel".
// Save reads the page back into the store, which saves it under ENVARC: and tells every bar
// (sbarhost::savesettingspage); Cancel closes without storing. There is no "Use": the host's store
// saves every change, so storing without saving is not offered. The window joins the host's
// application and runs in its input rounds; call poll() after each round.
// Failure: open() answers FALSE (nothing left open) without a module, a page, or when MUI refuses.
#pragma once

#include "platform/screenbar/sbarhost.h"

namespace platform::screenbar {

class prefswindow {
 public:
  explicit prefswindow(sbarhost& host) : h(host) {}
  prefswindow(const prefswindow&) = delete;
  prefswindow& operator=(const prefswindow&) = delete;
  ~prefswindow() { close(); }

  // Builds the page of bar `id` (0: the first) into a new window and opens it. A second open
  // while one is open only brings nothing new and answers TRUE.
  bool open(ULONG id = 0);
  bool isopen() const { return win != nullptr; }
  enum result { none, saved, cancelled };
  // Acts on a pressed button or the close gadget (which cancels); the window closes after either.
  result poll();
  // Closes without storing (Cancel).
  void close();

  Object* window() const { return win; }
  Object* savebutton() const { return save; }
  Object* cancelbutton() const { return cancel; }

 private:
  sbarhost& h;
  Object* win = nullptr;
  Object* page = nullptr;
  Object* save = nullptr;
  Object* cancel = nullptr;
  std::string title;
};

}  // namespace platform::screenbar
