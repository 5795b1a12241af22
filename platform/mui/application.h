// Application.mui: the windows of one program, its input loop, input handlers and settings.
//
// An application belongs to the task that made it (its objects are used only there); several
// applications may live in several tasks at once. At creation it takes a signal bit of that task:
// MUIM_Application_PushMethod (callable from any task) and timers raise it, so a loop waiting on
// the signals NewInput hands back wakes up for them. The loop is
//   ULONG sigs = 0;
//   for (;;) { LONG id = DoMethod(app, MUIM_Application_NewInput, &sigs); if (id == ...) ...;
//              if (sigs) sigs = Wait(sigs | SIGBREAKF_CTRL_C); }
// NewInput, in one round: calls the signal input handlers whose signals are in *sigs (in
// installation order), the timer handlers that are due on the virtual clock (millis 0: every
// round; others every millis ms from their installation, one call per round however late), then
// the methods pushed so far (in push order; methods pushed meanwhile wait for the next round);
// then it returns the oldest pending return ID (0 when none) and sets *sigs to the application's
// bit and the signal handlers' masks. MUIM_Application_ReturnID queues an ID (IDs are kept in
// order; ReturnID_Quit is an ordinary ID here).
// Windows are children (MUIA_Application_Window, OM_ADDMEMBER/OM_REMMEMBER); disposing the
// application closes and disposes them. Removing an open window (OM_REMMEMBER or
// MUIM_Family_Remove) closes it first (MUIA_Window_Open FALSE, notified as any close), so no window
// stays open without an application; it can be added again (to this or another application) and
// reopened. Windows may repeat this, as tool windows do between their owner's Setup and Cleanup.
// Configuration: MUIM_GetConfigItem {cfgid, IPTR* storage} answers TRUE when the store holds the
// item, and stores the number itself for a numeric item or a pointer to the text (valid until the
// item changes) for a text item. Areas forward the method to their application. The host fills
// the store with platform::mui::setconfignumber / setconfigtext.
#pragma once

#include <string>
#include <vector>

#include "platform/mui/area.h"

constexpr const char* MUIC_Application = "Application.mui";

constexpr ULONG MUIA_Application_Author = 0x80424842;       // I
constexpr ULONG MUIA_Application_Base = 0x8042E07A;         // I
constexpr ULONG MUIA_Application_Copyright = 0x8042EF4D;    // I
constexpr ULONG MUIA_Application_Description = 0x80421FC6;  // I
constexpr ULONG MUIA_Application_Menustrip = 0x80420E1F;    // I
constexpr ULONG MUIA_Application_Sleep = 0x80425711;        // S: stored
constexpr ULONG MUIA_Application_Title = 0x804281B8;        // I
constexpr ULONG MUIA_Application_UseCommodities = 0x80425EE5;  // I
constexpr ULONG MUIA_Application_Version = 0x8042B33F;      // I
constexpr ULONG MUIA_Application_Window = 0x8042BFE0;       // I: one window per tag
constexpr ULONG MUIA_Application_Task = 0x80DF0301;         // G (ours): the owning task
constexpr ULONG MUIA_Application_Signal = 0x80DF0302;       // G (ours): the application's signal mask

constexpr ULONG MUIM_Application_AddInputHandler = 0x8042F099;  // {MUI_InputHandlerNode*}
constexpr ULONG MUIM_Application_NewInput = 0x80423BA6;         // {ULONG* sigs}: the next return ID
constexpr ULONG MUIM_Application_OpenConfigWindow = 0x804299BA; // {flags}: recorded
constexpr ULONG MUIM_Application_PushMethod = 0x80429EF8;       // {dest, count, method, args...}
constexpr ULONG MUIM_Application_RemInputHandler = 0x8042E7AF;  // {MUI_InputHandlerNode*}
constexpr ULONG MUIM_Application_ReturnID = 0x804276EF;         // {id}

constexpr LONG MUIV_Application_ReturnID_Quit = -1;

constexpr ULONG MUIIHNF_TIMER = 1;

struct MUI_InputHandlerNode {
  MinNode ihn_Node;
  Object* ihn_Object;
  union {
    ULONG ihn_sigs;
    struct {
      UWORD ihn_millis;
      UWORD ihn_current;
    } ihn_timer;
  } ihn_stuff;
  ULONG ihn_Flags;
  ULONG ihn_Method;
};
#define ihn_Signals ihn_stuff.ihn_sigs
#define ihn_Millis ihn_stuff.ihn_timer.ihn_millis

namespace platform::mui {

// The host's settings store of an application (see above).
void setconfignumber(Object* app, ULONG cfgid, IPTR value);
void setconfigtext(Object* app, ULONG cfgid, const char* text);
void removeconfigitem(Object* app, ULONG cfgid);
// The cfgids asked with MUIM_GetConfigItem so far, in order.
std::vector<ULONG> configrequests(Object* app);

// Runs NewInput rounds (waiting for the signals between them, on the virtual clock) until one
// returns an ID other than 0, or until maxrounds rounds; returns the ID or 0.
LONG rununtilid(Object* app, int maxrounds = 1000);
// One NewInput round without waiting; returns its ID.
LONG inputround(Object* app);
// How often OpenConfigWindow was called.
int configwindowcalls(Object* app);

}  // namespace platform::mui
