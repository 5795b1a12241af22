// Press states for the editor's buttons: a right-button press (held, set or toggled) and a
// second left-button action on a button that is already selected. pressclass is one dispatcher
// for two classes with the same behaviour and instance data:
//   pressareaclass    on Area.mui             (the superclass of iconbuttonclass)
//   pressswatchclass  on colourswatchclass    (the editor's palette swatches)
// The editor makes both at its creation and frees them with it; free takes NULL and fails (FALSE,
// the class stays) while objects or subclasses of the class live.
//
// Modes (right MUIA_PRESS_RMBMODE, left MUIA_PRESS_LMBMODE, the left one only while the object
// is selected and MUIA_PRESS_LMBENABLE): 0 none, 1 hold, 2 set, 3 toggle. With both modes 0 the
// object is its superclass. Hold: the press sets HELD and the state TRUE, the state follows the
// pointer in and out of the object, a release inside drops HELD through a set (the completed
// click) and the state; a release outside drops HELD silently and the state, so no click. The
// right state drives MUIA_Selected (without notification); at the end of a right hold, inside or
// outside, MUIA_Selected comes back to what it was when the hold began. A left hold released
// outside ends silently the same way. Set: a press sets the state TRUE. Toggle: each press flips
// it. A disabled object ignores every button and move and eats nothing.
// "Inside": rx = MouseX - inner left and ry = MouseY - inner top with 0 <= rx <= box width and
// 0 <= ry <= box height (the inner offset with the whole box's size, both ends included).
#pragma once

#include "platform/exec/types.h"

constexpr ULONG MUIA_PRESS_RMBMODE = 0x800E819F;    // I: 0..3, default 0
constexpr ULONG MUIA_PRESS_LMBMODE = 0x800E81A0;    // I: 0..3, default the right-button mode
constexpr ULONG MUIA_PRESS_RMBHELD = 0x800E81A1;    // S G
constexpr ULONG MUIA_PRESS_RMB = 0x800E81A2;        // S G: also sets MUIA_Selected, silently
constexpr ULONG MUIA_PRESS_LMBHELD = 0x800E81A3;    // S G
constexpr ULONG MUIA_PRESS_LMB = 0x800E81A4;        // S G
constexpr ULONG MUIA_PRESS_LMBENABLE = 0x800E81A5;  // I: default FALSE

constexpr LONG PRESSMODE_NONE = 0;
constexpr LONG PRESSMODE_HOLD = 1;
constexpr LONG PRESSMODE_SET = 2;
constexpr LONG PRESSMODE_TOGGLE = 3;

struct MUI_CustomClass;
MUI_CustomClass* makepressareaclass();
MUI_CustomClass* makepressswatchclass();  // needs the opening's colour classes
BOOL freepressclass(MUI_CustomClass* mcc);
