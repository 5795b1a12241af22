#include "host/screenbar.h"

#include <cstdio>

#include "platform/intuition/intuition.h"

namespace host {

std::vector<Screen*> titlebarscreens() {
  std::vector<Screen*> out;
  Screen* def = GetDefaultPubScreen(nullptr);
  if (def) out.push_back(def);
  const ULONG lock = LockIBase(0);
  if (IntuitionBase* ib = platform::intuitionbase()) {
    for (Screen* s = ib->FirstScreen; s; s = s->NextScreen)
      if (s != def && (s->Flags & SHOWTITLE) && s->BarHeight > 0) out.push_back(s);
  }
  UnlockIBase(lock);
  return out;
}

std::unique_ptr<platform::screenbar::sbarhost> startscreenbar() {
  auto bar = std::make_unique<platform::screenbar::sbarhost>("Kestrel.sbar.config");
  bar->store().loadatstart();  // values only used in the last run are gone, as after a system start
  if (!bar->openmodule("Kestrel.sbar")) {
    std::printf("Kestrel desktop: Kestrel.sbar did not open or gave no class (see --serial for why)\n");
    return nullptr;
  }
  // Screen titles are other programs' texts (escapes included): the console gets sizes only.
  const std::vector<Screen*> screens = titlebarscreens();
  for (size_t i = 0; i < screens.size(); i++) {
    Screen* s = screens[i];
    const ULONG id = bar->addbar(nullptr, s);
    if (!id) {
      std::printf("Kestrel desktop: the screenbar button could not be placed on screen %zu (%d x %d)\n", i + 1,
                  int(s->Width), int(s->Height));
      if (i == 0) return nullptr;
      continue;
    }
    const platform::screenbar::sbarbar* b = bar->bar(id);
    std::printf("Kestrel desktop: screenbar button in the title bar of screen %zu (%d x %d): %d x %d\n", i + 1,
                int(s->Width), int(s->Height), int(_width(b->button)), int(_height(b->button)));
  }
  if (bar->bars().empty()) {
    std::printf("Kestrel desktop: no screen to place the screenbar button on\n");
    return nullptr;
  }
  const std::string name = bar->displayname();
  std::printf("Kestrel desktop: screenbar \"%s\" on %zu screens, %zu stored settings\n",
              name.empty() ? "Kestrel.sbar" : name.c_str(), bar->bars().size(), bar->store().size());
  return bar;
}

}  // namespace host
