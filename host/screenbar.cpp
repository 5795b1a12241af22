/*
 * Brings up the screenbar host in a fixed order: stored settings, module, then one bar. If the
 * module or the bar fails, it returns null and the unique_ptr destroys the host made so far.
 */
#include "host/screenbar.h"

#include <cstdio>

namespace host {

std::unique_ptr<platform::screenbar::sbarhost> startscreenbar() {
  auto bar = std::make_unique<platform::screenbar::sbarhost>("Kestrel.sbar.config");
  bar->store().loadatstart();  // values only used in the last run are gone, as after a system start
  if (!bar->openmodule("Kestrel.sbar")) {
    std::printf("Kestrel desktop: Kestrel.sbar did not open or gave no class (see --serial for why)\n");
    return nullptr;
  }
  const ULONG id = bar->addbar();
  // ID 0 means that no bar was made; another value finds the bar below, whose button gives the
  // printed size.
  if (!id) {
    std::printf("Kestrel desktop: the screenbar button could not be placed\n");
    return nullptr;
  }
  const std::string name = bar->displayname();
  const platform::screenbar::sbarbar* b = bar->bar(id);
  std::printf("Kestrel desktop: screenbar \"%s\" in the title bar (%d x %d), %zu stored settings\n",
              name.empty() ? "Kestrel.sbar" : name.c_str(), int(_width(b->button)), int(_height(b->button)),
              bar->store().size());
  return bar;
}

}  // namespace host
