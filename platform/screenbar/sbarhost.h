// The screenbar host: loads a bar module, makes its button objects, places them in the title
// bars of screens (one bar per screen, the default public screen unless told otherwise) and drives
// them through the host protocol (screenbar.h).
//
//   platform::screenbar::sbarhost host("Kestrel.sbar.config");   // the store's variable name
//   host.store().load();
//   if (host.openmodule("Kestrel.sbar") && host.addbar()) ... loop: host.inputround() ...
//   host.closemodule();                      // every object goes before the library's last close
//
// The host makes one Application.mui for its bars; each bar is the root of a borderless
// Window.mui of the bar's height + 1 at the right end of the screen's title bar, so MUI runs its
// lifecycle (Setup, AskMinMax, Show, Draw ... Hide, Cleanup; a reopen repeats Setup and Show).
// The host task allocates one signal bit, writes it into each bar's screen's SA_SCREENBARSIGNAL
// before that bar is set up (a screen forgets it when its last bar goes) and frees it when the
// module closes; the application's input round
// sends MUIM_SCREENBAR_SIGNAL {id} to every bar, in the order they were added, when it arrives.
// The bar objects are of a host subclass of the module's class, which answers MUIM_GetConfigItem
// from the store (set up or not: a number as itself, a text as a pointer valid until the item
// changes) and records MUIM_SCREENBAR_MENUOPEN / _MENUCLOSED before they go on to the module's
// class (and Area, which ignores them: the bar is not locked while the menu is open). A change
// goes to the store, is saved (or only used: ENV: alone), and every live bar object gets
// MUIM_UpdateConfig {cfgid}, the scratch object a settings page was built on included.
// The settings page: the module builds it on a bar object (set up or not) with
// MUIM_SCREENBAR_SETTINGSPAGE; the host reads the page's MUIM_Mccprefs_RegisterGadget
// registrations, loads the stored values (or the module's defaults) into the gadgets and on save
// reads them back. A cfgid registered more than once is one item: a registration with
// MUIA_Keyadjust_Key is the one used (a Keyadjust answers its string contents alike), otherwise
// the last one. Texts are the values of text attributes (string, text and Keyadjust contents);
// every other attribute holds a number.
// Failure: every call answers FALSE/0/NULL when there is no module, no bar or MUI refuses; a
// module whose query answers no class is closed again at once. One host per task; not
// thread-safe.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/mui/mui.h"
#include "platform/mui/application.h"
#include "platform/screenbar/configstore.h"
#include "platform/screenbar/screenbar.h"

struct Library;
struct Screen;

namespace platform::screenbar {

struct sbarbar {
  ULONG id = 0;               // the host's number of the bar, from 1
  Object* button = nullptr;   // the module's object
  Object* window = nullptr;   // its Window.mui
  Screen* screen = nullptr;   // locked while the bar lives
};

class sbarhost {
 public:
  explicit sbarhost(std::string storename = "");
  ~sbarhost();
  sbarhost(const sbarhost&) = delete;
  sbarhost& operator=(const sbarhost&) = delete;

  // Opens the module (OpenLibrary) and asks its external-class query (user vector 1) for class
  // 0. FALSE when it does not open or answers no class; a module already open stays.
  bool openmodule(const char* libname = "Kestrel.sbar", ULONG version = 0);
  // Uses a class of the caller's instead of a module (tests, built-in bars); not deleted here.
  bool useclass(MUI_CustomClass* mcc);
  // Disposes the settings page and every bar, then closes the module.
  void closemodule();
  MUI_CustomClass* barclass() const { return mcc; }
  // The menu messages the bars sent themselves so far: {bar id, method}.
  struct menuevent {
    ULONG bar;
    ULONG method;
  };
  const std::vector<menuevent>& menulog() const { return menus; }
  Library* module() const { return base; }

  // A new bar on `screen` (NULL: the default public screen): the object with the caller's extra
  // tags, placed at the right end of that screen's title bar and opened. The screen is held (as a
  // public lock) while the bar lives and carries the host's signal bit in SA_SCREENBARSIGNAL. Its
  // id, or 0 when the screen is closed or the object or its window could not be made (nothing is
  // left). Bars are set up in the order they are added: the first one gets the module's public
  // status port.
  ULONG addbar(const TagItem* tags = nullptr, Screen* screen = nullptr);
  bool removebar(ULONG id);
  const std::vector<sbarbar>& bars() const { return list; }
  const sbarbar* bar(ULONG id) const;
  // Closes and opens a bar's window again (Hide, Cleanup, then Setup, Show): what a screen mode
  // change or a bar relayout does.
  bool reopenbar(ULONG id);

  // The signal bit the bars share (-1 while there is no bar), and its delivery by hand.
  LONG signalbit() const { return sigbit; }
  void deliversignal();
  // One input round of the host's application (platform::mui::inputround); 0 without one.
  LONG inputround();
  Object* application() const { return app; }

  // The module's display name ("" without a class) and its preferences picture (the caller
  // disposes it with MUI_DisposeObject; NULL when it has none). Asked from the first bar, or a
  // scratch object that is disposed again.
  std::string displayname();
  Object* prefsimage();
  // MUIM_SCREENBAR_ISSETTING and _SETTINGDEFAULT of the module.
  bool issetting(ULONG cfgid);
  IPTR settingdefault(ULONG cfgid);

  // Changing a configuration item: stored, saved to ENV: and ENVARC:, and every live bar object
  // told (the bars and the object a settings page was built on, set up or not).
  configstore& store() { return items; }
  void setnumber(ULONG cfgid, LONG value);
  void settext(ULONG cfgid, const char* text);
  void resetitem(ULONG cfgid);  // forgets the stored value: the module's default applies
  // The same, "used": written to ENV: only, so the value holds until the next start.
  void usenumber(ULONG cfgid, LONG value);
  void usetext(ULONG cfgid, const char* text);
  // Whether the store's last write (of any call above or below) reached its files.
  bool lastwriteok() const { return writeok; }

  // The settings page of a bar (0: the first bar; with no bar a scratch object builds it and
  // lives as long as the page). The stored values are loaded into its gadgets. NULL when the
  // module built none. One page at a time: a second call closes the first.
  Object* opensettingspage(ULONG id = 0);
  // Reads the page's gadgets into the store and announces the items that changed. Save writes
  // the store to ENV: and ENVARC: (also when nothing changed, so that values used before are
  // kept); Use writes ENV: only. The number of changed items, or -1 without a page.
  LONG savesettingspage();
  LONG usesettingspage();
  void closesettingspage();
  Object* settingspage() const { return page; }
  // Called when the host is about to close the page of a bar it removes (the page's gadgets may
  // point into their bar), before the page is disposed: whoever shows the page lets go of it
  // (closesettingspage is then called as usual). NULL: nobody to tell.
  void onpageclosing(std::function<void()> fn) { pageclosing = std::move(fn); }

 private:
  struct pageitem {
    Object* gadget;
    ULONG cfgid;
    ULONG attr;
  };
  static IPTR bardispatch(IClass* cl, Object* obj, Msg msg);
  bool makesubclass();
  bool makeapplication();
  void dropapplication();
  Object* askobject(bool& scratch);
  enum class writeto { env, envandarc };
  LONG storepage(writeto where);
  // Pushes the changed items into the application's store, writes the files, tells every bar.
  void publish(const std::vector<ULONG>& changed, writeto where);
  bool textattribute(ULONG cfgid, ULONG attr) const;
  void freebar(sbarbar& b);

  configstore items;
  Library* base = nullptr;
  MUI_CustomClass* mcc = nullptr;
  MUI_CustomClass* sub = nullptr;  // ours, on mcc: the class of the bar objects
  std::vector<menuevent> menus;
  Object* app = nullptr;
  MUI_CustomClass* relayclass = nullptr;
  Object* relay = nullptr;
  MUI_InputHandlerNode relaynode{};
  LONG sigbit = -1;
  ULONG nextid = 1;
  std::vector<sbarbar> list;
  Object* page = nullptr;
  Object* pageowner = nullptr;  // the scratch object that built the page, or NULL
  ULONG pagebar = 0;            // the bar that built it, or 0
  std::vector<pageitem> pageitems;
  std::function<void()> pageclosing;
  bool writeok = true;
};

}  // namespace platform::screenbar
