// The host's preferences window: a Window.mui titled with the module's display name, holding the
// module's preferences picture and name (MUIA_SCREENBAR_PREFSIMAGE, owned and disposed by the
// window), the settings page the host builds (sbarhost::opensettingspage) and one row of "Save",
// "Use" and "Cancel" (Save at the left, Cancel at the right). Save reads the page back into the store,
// which writes it to ENV: and ENVARC: and tells every bar (sbarhost::savesettingspage); Use does
// the same but writes ENV: only, so the values hold until the next start
// (sbarhost::usesettingspage); Cancel and the close gadget close without storing. The window
// joins the host's application and runs in its input rounds; call poll() after each round.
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

  // Builds the page of bar `id` (0: the first) into a new window and opens it. While the window
  // is open it only comes to the front and is activated (the page keeps what was typed), TRUE.
  bool open(ULONG id = 0);
  bool isopen() const { return win != nullptr; }
  enum result { none, saved, used, cancelled };
  // Acts on a pressed button or the close gadget (which cancels); the window closes after any.
  result poll();
  // Closes without storing (Cancel).
  void close();
  // Whether the last Save or Use reached the store's files.
  bool written() const { return writeok; }

  Object* window() const { return win; }
  Object* savebutton() const { return save; }
  Object* usebutton() const { return use; }
  Object* cancelbutton() const { return cancel; }

 private:
  bool pressed(Object* button) const;
  sbarhost& h;
  Object* win = nullptr;
  Object* page = nullptr;
  Object* save = nullptr;
  Object* use = nullptr;
  Object* cancel = nullptr;
  std::string title;
  bool writeok = true;
};

}  // namespace platform::screenbar
