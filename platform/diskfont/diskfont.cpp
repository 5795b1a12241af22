// diskfont.library: name parsing and aliases in front of graphics' font core.
#include "platform/diskfont/diskfont.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "platform/exec/boot.h"
#include "platform/exec/exec.h"

namespace {

// Turns a TextAttr into a call to platform::openfontfile. OpenDiskFont checks the request, strips
// a ".font" ending and a style suffix from the name, maps what remains through the alias table and
// passes the suffix on as style bits. The table is keyed by lower-cased family names, which
// setfontalias and the lookup both make with lower(). Its own mutex guards it, and a shutdown hook
// puts the defaults back.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

struct aliastable {
  std::mutex lock;
  std::map<std::string, std::string> map;
  void defaults() {
    map.clear();
    // The desktop's bold display face: the installed sans family serves for it.
    map["lux"] = "DejaVu Sans";
  }
};

aliastable& aliases() {
  // Allocated once and not destroyed, so the shutdown hook still finds a live table during static
  // destruction.
  static auto* t = [] {
    auto* a = new aliastable;
    a->defaults();
    return a;
  }();
  return *t;
}

bool endswithci(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && lower(s.substr(s.size() - tail.size())) == lower(tail);
}

[[maybe_unused]] const bool registered = [] {
  platform::addbuiltinlibrary("diskfont.library", 50, 1);
  platform::atshutdown([] {
    std::lock_guard g(aliases().lock);
    aliases().defaults();
  });
  return true;
}();

}  // namespace

void platform::setfontalias(const char* family, const char* target) {
  if (!family || !*family) return;
  std::lock_guard g(aliases().lock);
  if (!target || !*target) aliases().map.erase(lower(family));
  else aliases().map[lower(family)] = target;
}

TextFont* OpenDiskFont(const TextAttr* ta) {
  if (!ta || !ta->ta_Name || !*ta->ta_Name) return nullptr;
  if (ta->ta_YSize == 0 || ta->ta_YSize > platform::maxfontsize) return nullptr;
  std::string name = ta->ta_Name;
  if (name.size() > 255 || name.find('/') != std::string::npos) return nullptr;
  if (endswithci(name, ".font")) name.resize(name.size() - 5);
  std::string suffix;
  // The combined suffix is tried first: testing " Italic" first would turn "Lux Bold Italic" into
  // the family "Lux Bold". The size test keeps a name that consists of nothing but a suffix.
  for (const char* s : {" Bold Italic", " Bold", " Italic"})
    if (endswithci(name, s) && name.size() > std::string(s).size()) {
      suffix = name.substr(name.size() - std::string(s).size());
      name.resize(name.size() - suffix.size());
      break;
    }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return nullptr;
  {
    std::lock_guard g(aliases().lock);
    auto it = aliases().map.find(lower(name));
    // A single step: the target is not itself looked up as an alias.
    if (it != aliases().map.end()) name = it->second;
  }
  UBYTE style = ta->ta_Style & (FSF_BOLD | FSF_ITALIC | FSF_UNDERLINED);
  if (lower(suffix).find("bold") != std::string::npos) style |= FSF_BOLD;
  if (lower(suffix).find("italic") != std::string::npos) style |= FSF_ITALIC;
  return platform::openfontfile((name + ".font").c_str(), ta->ta_YSize, style, true);
}
