// The settings page's slider shows its value as "-Off-" or the number, as a delay name (its index
// kept to the names), or as a percentage.
#include <gtest/gtest.h>

#include <string>

#include "frame/globalblock.h"
#include "platform/mui/controls.h"
#include "screenbar/prefslider.h"
#include "tests/screenbar/sbarfixture.h"

namespace {

using prefslider = sbartest;

TEST_F(prefslider, ShowsItsValueByMode) {
  ASSERT_NE(host->addbar(), 0u);  // the module's classes exist from its opening on
  Library* base = OpenLibrary(KESTREL_NAME, 1);
  ASSERT_NE(base, nullptr);
  MUI_CustomClass* mcc = reinterpret_cast<openerbase*>(base)->global->prefsliderclass;
  ASSERT_NE(mcc, nullptr);
  struct showcase {
    LONG mode, value;
    const char* want;
  } cases[] = {
      {0, 0, "-Off-"},     {0, 7, "7"},         {0, -3, "-3"},       {2, 95, "95%"},
      {2, 0, "0%"},        {1, 0, "Immediate"}, {1, 4, "5 Seconds"}, {1, 10, "60 Seconds"},
      {1, 11, "60 Seconds"}, {1, -1, "Immediate"},  // beyond the eleven names: the nearest one
      {9, 0, "-Off-"},                              // an unknown mode shows as mode 0
  };
  for (const showcase& c : cases) {
    Object* s = NewObject(mcc->mcc_Class, nullptr, MUIA_PREFSLIDER_MODE, c.mode, MUIA_Numeric_Min, -5,
                          MUIA_Numeric_Max, 200, TAG_DONE);
    ASSERT_NE(s, nullptr);
    const char* text = reinterpret_cast<const char*>(DoMethod(s, MUIM_Numeric_Stringify, IPTR(c.value)));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), c.want) << "mode " << c.mode << " value " << c.value;
    DisposeObject(s);
  }
  CloseLibrary(base);
}

}  // namespace
