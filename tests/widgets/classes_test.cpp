// The widget classes that start-up makes: each on the superclass it is specified on.
#include <gtest/gtest.h>

#include "frame/startup.h"
#include "platform/mui/classes.h"
#include "platform/mui/controls.h"
#include "widgetfixture.h"

using widgettest::widgets;

namespace {

TEST_F(widgets, StartUpMakesEachWidgetClassOnItsSuperclass) {
  struct {
    // A pointer to member lets one loop fetch each class out of the global block as g->*r.field.
    MUI_CustomClass* globalblock::*field;
    // The swatch row is the one whose superclass is itself one of these classes, so its expected
    // value is read from g and not asked of MUI_GetClass.
    IClass* super;
  } const rows[] = {
      {&globalblock::rotopictureclass, MUI_GetClass(MUIC_Area)},
      {&globalblock::opacitybarclass, MUI_GetClass(MUIC_Numeric)},
      {&globalblock::positionclass, MUI_GetClass(MUIC_Group)},
      {&globalblock::countdownclass, MUI_GetClass(MUIC_Area)},
      {&globalblock::colourdropareaclass, MUI_GetClass(MUIC_Area)},
      {&globalblock::colourswatchclass, g->colourdropareaclass->mcc_Class},
      {&globalblock::colourpopupclass, MUI_GetClass(MUIC_Popobject)},
      {&globalblock::colouradjustclass, MUI_GetClass(MUIC_Coloradjust)},
  };
  for (const auto& r : rows) {
    MUI_CustomClass* mcc = g->*r.field;
    // Stops here on a class that was not made, since the next checks read through mcc.
    ASSERT_NE(mcc, nullptr);
    EXPECT_EQ(mcc->mcc_Super, r.super);
    EXPECT_EQ(classglobal(mcc->mcc_Class), g) << "the class finds its opening";
  }
}

}  // namespace
