// The input message MUI hands to event handlers (MUIM_HandleEvent) and the IDCMP classes and codes
// it uses. Headless tests build these by hand (muidriver.h); a live window gets them from intuition.
#pragma once

#include "platform/exec/exec.h"

struct Window;

#ifndef KESTREL_INTUIMESSAGE_DEFINED
#define KESTREL_INTUIMESSAGE_DEFINED
struct IntuiMessage {
  Message ExecMessage;
  ULONG Class;
  UWORD Code;
  UWORD Qualifier;
  APTR IAddress;
  WORD MouseX, MouseY;  // relative to the window's top-left
  ULONG Seconds, Micros;
  Window* IDCMPWindow;
  IntuiMessage* SpecialLink;
};
#endif

constexpr ULONG IDCMP_SIZEVERIFY = 0x00000001;
constexpr ULONG IDCMP_NEWSIZE = 0x00000002;
constexpr ULONG IDCMP_REFRESHWINDOW = 0x00000004;
constexpr ULONG IDCMP_MOUSEBUTTONS = 0x00000008;
constexpr ULONG IDCMP_MOUSEMOVE = 0x00000010;
constexpr ULONG IDCMP_GADGETDOWN = 0x00000020;
constexpr ULONG IDCMP_GADGETUP = 0x00000040;
constexpr ULONG IDCMP_MENUPICK = 0x00000100;
constexpr ULONG IDCMP_CLOSEWINDOW = 0x00000200;
constexpr ULONG IDCMP_RAWKEY = 0x00000400;
constexpr ULONG IDCMP_ACTIVEWINDOW = 0x00040000;
constexpr ULONG IDCMP_INACTIVEWINDOW = 0x00080000;
constexpr ULONG IDCMP_VANILLAKEY = 0x00200000;
constexpr ULONG IDCMP_INTUITICKS = 0x00400000;

constexpr UWORD SELECTDOWN = 0x68;
constexpr UWORD SELECTUP = 0xE8;
constexpr UWORD MENUDOWN = 0x69;
constexpr UWORD MENUUP = 0xE9;
constexpr UWORD MIDDLEDOWN = 0x6A;
constexpr UWORD MIDDLEUP = 0xEA;
constexpr UWORD IECODE_UP_PREFIX = 0x80;
