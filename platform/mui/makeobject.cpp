// MUI_MakeObjectA (see controls.h).
#include <string>

#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/text.h"

// Each case maps one type code to one MUI_NewObject call. Each type needs a parameter array, even
// one that reads nothing from it; a null array or an unknown type gives NULL.
Object* MUI_MakeObjectA(ULONG type, IPTR* p) {
  if (!p) return nullptr;
  switch (type) {
    case MUIO_Label: {
      if (!p[0]) return nullptr;
      const ULONG flags = ULONG(p[1]);
      // Centered is tested first, so it wins when both flags are set; with neither flag the label
      // is right-aligned.
      const char* pre = flags & MUIO_Label_Centered ? "\033c" : flags & MUIO_Label_LeftAligned ? "\033l" : "\033r";
      // Weight 0 keeps the label at its minimum size, so spare room in the group goes to its
      // neighbours.
      return MUI_NewObject(MUIC_Text, MUIA_Text_PreParse, pre, MUIA_Text_Contents, p[0], MUIA_Weight, 0,
                           MUIA_InnerLeft, 0, MUIA_InnerRight, 0, TAG_DONE);
    }
    case MUIO_Button:
      if (!p[0]) return nullptr;
      return MUI_NewObject(MUIC_Text, MUIA_Text_PreParse, "\033c", MUIA_Text_Contents, p[0], MUIA_Frame,
                           MUIV_Frame_Button, MUIA_Background, MUII_ButtonBack, MUIA_InputMode,
                           MUIV_InputMode_RelVerify, MUIA_CycleChain, TRUE, TAG_DONE);
    case MUIO_Checkmark:
      return MUI_NewObject(MUIC_Image, MUIA_Image_Spec, MUII_CheckMark, MUIA_Frame, MUIV_Frame_ImageButton,
                           MUIA_Background, MUII_ButtonBack, MUIA_InputMode, MUIV_InputMode_Toggle,
                           MUIA_ShowSelState, FALSE, MUIA_CycleChain, TRUE, TAG_DONE);
    case MUIO_Cycle:
      // p[1] is the entries array; without one no object is made.
      return p[1] ? MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, p[1], MUIA_CycleChain, TRUE, TAG_DONE) : nullptr;
    case MUIO_Slider:
      return MUI_NewObject(MUIC_Slider, MUIA_Numeric_Min, p[1], MUIA_Numeric_Max, p[2], MUIA_CycleChain, TRUE,
                           TAG_DONE);
    case MUIO_String:
      // p[1] is the maximum length, and 0 stands for 80.
      return MUI_NewObject(MUIC_String, MUIA_String_MaxLen, p[1] ? p[1] : 80, MUIA_CycleChain, TRUE, TAG_DONE);
    case MUIO_PopButton:
      return MUI_NewObject(MUIC_Image, MUIA_Image_Spec, p[0], MUIA_Frame, MUIV_Frame_ImageButton, MUIA_Background,
                           MUII_ButtonBack, MUIA_InputMode, MUIV_InputMode_RelVerify, TAG_DONE);
    case MUIO_HSpace:
      // A p[0] of 8 makes a gap exactly 8 wide; 0 leaves the width open, so the gap stretches with
      // weight 1.
      return p[0] ? MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, p[0], TAG_DONE)
                  : MUI_NewObject(MUIC_Rectangle, MUIA_Weight, 1, TAG_DONE);
    case MUIO_VSpace:
      return p[0] ? MUI_NewObject(MUIC_Rectangle, MUIA_FixHeight, p[0], TAG_DONE)
                  : MUI_NewObject(MUIC_Rectangle, MUIA_Weight, 1, TAG_DONE);
    case MUIO_HBar:
      // p[0] is the bar's height, and 0 becomes 2.
      return MUI_NewObject(MUIC_Rectangle, MUIA_Rectangle_HBar, TRUE, MUIA_FixHeight, p[0] ? p[0] : 2, TAG_DONE);
    case MUIO_VBar:
      return MUI_NewObject(MUIC_Rectangle, MUIA_Rectangle_VBar, TRUE, MUIA_FixWidth, p[0] ? p[0] : 2, TAG_DONE);
  }
  return nullptr;
}
