// The desktop's preferences window for the screenbar module (platform/screenbar/prefswindow.h).
//
// The host has a commodity broker of its own, "Kestrel desktop", with one hotkey (prefshotkey,
// "ctrl alt p"): pressing it opens the window, or brings it to the front while it is open. The
// broker also answers the commodity commands: "appear" opens the window as the hotkey does,
// "disappear" closes it unchanged, "disable"/"enable" switch the hotkey off and on. The option
// --prefs opens the window at start. Save stores, writes ENV: and ENVARC: and tells the bars; Use
// does the same but writes ENV: only (the values hold until the next start); Cancel or the close
// gadget close without storing. Everything runs in the host's task, in inputround() after the
// bar's input round.
// Failure: without commodities (or when the broker name is taken) there is no hotkey, and the
// window opens only at start; without a settings page the window does not open and says so.
#pragma once

#include <memory>

#include "platform/screenbar/prefswindow.h"

struct CxObj;
struct Library;
struct MsgPort;

namespace host {

constexpr const char* prefsbroker = "Kestrel desktop";
constexpr const char* prefshotkey = "ctrl alt p";

class prefs {
 public:
  explicit prefs(platform::screenbar::sbarhost& host);
  ~prefs();
  prefs(const prefs&) = delete;
  prefs& operator=(const prefs&) = delete;

  // Opens the window, or brings it to the front when it is open. Prints what it did; FALSE when
  // the module builds no settings page.
  bool show();
  // Takes the broker's messages (the hotkey shows the window), then acts on the window's buttons.
  void inputround();
  bool open() const { return w.isopen(); }
  bool hashotkey() const { return broker != nullptr; }
  platform::screenbar::prefswindow& window() { return w; }

 private:
  void commands();
  platform::screenbar::sbarhost& h;
  platform::screenbar::prefswindow w;
  Library* cxbase = nullptr;
  MsgPort* port = nullptr;
  CxObj* broker = nullptr;
};

// The preferences of the host's bar with their hotkey, the window opened at once when asked.
// Prints what it did; NULL without a host.
std::unique_ptr<prefs> startprefs(platform::screenbar::sbarhost* host, bool openatstart);

}  // namespace host
