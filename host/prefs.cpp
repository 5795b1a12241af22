#include "host/prefs.h"

#include <cstdio>

namespace host {

using platform::screenbar::prefswindow;

void prefs::inputround() {
  switch (w.poll()) {
    case prefswindow::saved: std::printf("Kestrel desktop: preferences saved\n"); break;
    case prefswindow::cancelled: std::printf("Kestrel desktop: preferences closed unchanged\n"); break;
    case prefswindow::none: break;
  }
}

std::unique_ptr<prefs> startprefs(platform::screenbar::sbarhost* host) {
  if (!host) return nullptr;
  auto p = std::make_unique<prefs>(*host);
  if (!p->w.open()) {
    std::printf("Kestrel desktop: the module has no preferences window\n");
    return nullptr;
  }
  std::printf("Kestrel desktop: preferences of %s open\n", host->displayname().c_str());
  return p;
}

}  // namespace host
