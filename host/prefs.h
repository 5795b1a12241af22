// The desktop's preferences window for the screenbar module: opened at start by the host option
// --prefs (there is no key for it yet), served after the bar in every input round. Save stores,
// saves to ENVARC: and tells the bars; Cancel or the close gadget closes without storing. The
// window does not reopen after it closed.
#pragma once

#include <memory>

#include "platform/screenbar/prefswindow.h"

namespace host {

class prefs {
 public:
  explicit prefs(platform::screenbar::sbarhost& host) : w(host) {}
  // Acts on the window's buttons after the bar's input round; prints what was done.
  void inputround();
  bool open() const { return w.isopen(); }

 private:
  friend std::unique_ptr<prefs> startprefs(platform::screenbar::sbarhost* host);
  platform::screenbar::prefswindow w;
};

// Opens the preferences window of the host's first bar. Prints what it did; NULL without a host
// or when the module builds no settings page.
std::unique_ptr<prefs> startprefs(platform::screenbar::sbarhost* host);

}  // namespace host
