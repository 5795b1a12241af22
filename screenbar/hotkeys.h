// The bar's grab hotkeys: one commodity broker "Kestrel.sbar Hotkeys" in the host's task with one
// filter per grab type; a key press arrives on the bar's commodity port (on the bar signal) as
// message ID 300 + grab type and starts that grab on the front screen.
//
// Only one bar in the system owns the broker (it is unique); bars set up while it exists have no
// hotkeys. A description that does not install shows the requester "Could not install hotkey
// "..."" and leaves that grab type without a hotkey; so does one longer than 31 characters (cut
// short it could name another key). An empty description removes the type's filter.
#pragma once

#include "platform/intuition/boopsi.h"

struct sbarinstance;

constexpr LONG HOTKEY_FIRSTID = 300;  // + grab type

// The port and the broker, switched off while the settings load (part of Setup).
void openhotkeys(sbarinstance* data);
// On once every setting is applied.
void activatehotkeys(sbarinstance* data);
// Deletes the broker with every filter, drains and deletes the port (part of Cleanup).
void closehotkeys(sbarinstance* data);
// The hotkey of grab type 0..7 from its setting.
LONG sethotkey(sbarinstance* data, LONG type, const char* text);
// A filter under the broker sending `id`, or NULL (no broker, empty text, or refused: requester).
struct CxObj;
CxObj* installhotkey(sbarinstance* data, const char* text, LONG id);
// Takes every commodity message off the port (from the bar signal), starting the grabs.
void drainhotkeys(Object* obj, sbarinstance* data);
