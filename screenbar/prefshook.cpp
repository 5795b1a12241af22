/*
 * Handles the settings page's hook calls, which carry an action number and its arguments as an
 * array of words. Action 1 opens the program's web page; action 2 plays the sound named in a
 * string gadget through a status channel. initprefshook must fill the hook in before anything
 * calls it.
 */
#include <cstring>

#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/helpers.h"
#include "frame/startup.h"
#include "frame/textbuffer.h"
#include "grab/statusmessage.h"
#include "platform/mui/controls.h"
#include "platform/openurl/openurl.h"
#include "screenbar/sbarinstance.h"
#include "screenbar/settingspage.h"
#include "screenbar/statusport.h"
#include "widgets/logobutton.h"

namespace {

IPTR prefshookbody(APTR message) {
  // Word 0 is the bar's instance, word 1 the action and word 2, read for action 2 only, the string
  // object.
  const IPTR* words = static_cast<const IPTR*>(message);
  if (!words) return 0;
  auto* data = reinterpret_cast<sbarinstance*>(words[0]);
  const IPTR action = words[1];
  globalblock* g = currentglobal();
  if (action == 1) {
    if (g && g->OpenURLBase) URL_OpenA(KESTRELWEBPAGE, nullptr);
    return 0;
  }
  if (action != 2 || !data) return 0;
  auto* field = reinterpret_cast<Object*>(words[2]);
  IPTR contents = 0;
  if (!field || !GetAttr(MUIA_String_Contents, field, &contents) || !contents) return 0;
  const char* text = reinterpret_cast<const char*>(contents);
  if (!text[0]) return 0;
  textbuf<511> path;
  // A test has no real grab, so both type variables become Screen: Sounds/%t.wav turns into
  // Sounds/Screen.wav.
  strreplace(&path, text, "%t", "Screen");
  strreplace(&path, path.text, "%g", "Screen");
  // A bar that is not set up has no port attached: the running bar's public one plays it.
  statuschannel* ch = statuschannelport(data->channel) ? data->channel : publicstatuschannel();
  sendplaysample(ch, path.text);
  return 0;
}

}  // namespace

IPTR prefshook(Hook* hook, APTR object, APTR message) {
  (void)object;
  // The global block stored by initprefshook comes first; the current one is the fallback.
  auto* g = hook ? static_cast<globalblock*>(hook->h_Data) : nullptr;
  return guarded(g ? g : currentglobal(), IPTR(0), [&] { return prefshookbody(message); });
}

void initprefshook(sbarinstance* data) {
  data->prefshook.h_Entry = prefshook;
  data->prefshook.h_Data = currentglobal();
}
