// The screenbar host's store of configuration items: numbers and texts by cfgid.
//
// A bar module keeps no settings file: the host keeps its items, answers MUIM_GetConfigItem with
// them (a number as itself, a text as a pointer) and tells every bar when one changes. The store
// is a readable text of "cfgid=value" lines kept as a global variable, read back from ENV: first
// and ENVARC: when ENV: has none. Saving writes both; "using" writes ENV: only, so the values hold
// until the next start, where ENV:'s copy is made from ENVARC:'s again (loadatstart):
//   0x012C8002=9
//   0x012CC001="RAM:"
// Numbers are signed decimal 32-bit values; texts are quoted with \\, \", \n, \t and \xHH for the
// other control characters. Lines that do not parse (or name a cfgid twice; the later wins) are
// skipped and counted; '#' starts a comment line. A store with an empty name lives in memory only.
// Not thread-safe: one store per host task.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/exec/types.h"
#include "platform/intuition/boopsi.h"

namespace platform::screenbar {

struct configitem {
  bool text = false;
  LONG number = 0;
  std::string value;  // the text of a text item
};

class configstore {
 public:
  // name: the variable's name ("Kestrel.sbar.config"), or "" for a store in memory only.
  explicit configstore(std::string name = "");

  void setnumber(ULONG cfgid, LONG value);
  void settext(ULONG cfgid, const char* text);  // NULL stores ""
  bool remove(ULONG cfgid);
  void clear();
  // NULL when the store holds nothing for cfgid; valid until that item changes.
  const configitem* find(ULONG cfgid) const;
  std::vector<ULONG> ids() const;  // ascending
  size_t size() const { return items.size(); }

  // The file text of the store, and the store from a file text (replacing what it held).
  std::string format() const;
  void parse(const std::string& text);
  LONG skippedlines() const { return skipped; }

  // Reads the variable (FALSE when neither ENV: nor ENVARC: holds it; the store is then empty);
  // writes it to ENV: and ENVARC: (FALSE when either write failed). A memory store answers TRUE
  // and touches no file.
  bool load();
  bool save() const;
  // Writes the variable to ENV: only (FALSE when that failed); ENVARC: keeps what it held.
  bool saveenv() const;
  // What a system start does for the variable: ENV:'s copy is replaced by ENVARC:'s (deleted when
  // ENVARC: has none), so values that were only used are gone, and the store holds ENVARC:'s
  // values. FALSE when ENVARC: has none (the store is empty) or ENV: could not be written.
  bool loadatstart();
  const std::string& name() const { return varname; }

  // Copies every item into an application's store (platform::mui::setconfig*), replacing the
  // items it held before.
  void pushto(Object* app) const;

 private:
  std::string varname;
  std::map<ULONG, configitem> items;
  LONG skipped = 0;
};

}  // namespace platform::screenbar
