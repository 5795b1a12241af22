// The render info's pen table: what a class reads in Setup and what MUI itself draws with.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mui/application.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Pens : public platformtest {};

// What the class saw of its pens: at every Setup the table's address and a copy, and at Cleanup
// whether _pens still answered once the superclass had cleaned up.
struct penlog {
  std::vector<const ULONG*> tables;
  std::vector<std::vector<ULONG>> copies;
  std::vector<bool> afterCleanup;
};

IPTR pendispatch(IClass* cl, Object* obj, Msg msg) {
  auto* log = static_cast<penlog*>(reinterpret_cast<MUI_CustomClass*>(cl->cl_UserData)->mcc_UserData);
  if (msg->MethodID == MUIM_Setup) {
    if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
    const ULONG* pens = _pens(obj);
    log->tables.push_back(pens);
    log->copies.emplace_back(pens ? std::vector<ULONG>(pens, pens + MPEN_COUNT) : std::vector<ULONG>{});
    return TRUE;
  }
  if (msg->MethodID == MUIM_Cleanup) {
    IPTR r = DoSuperMethodA(cl, obj, msg);
    log->afterCleanup.push_back(_pens(obj) != nullptr);
    return r;
  }
  return DoSuperMethodA(cl, obj, msg);
}

TEST_F(Pens, SetupSeesTheWindowsTableAndMuiDrawsWithIt) {
  penlog log;
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, 0, pendispatch);
  ASSERT_NE(mcc, nullptr);
  mcc->mcc_UserData = &log;
  auto framed = [mcc] {
    return NewObject(mcc->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_Button, MUIA_FixWidth, 40, MUIA_FixHeight, 20,
                     TAG_DONE);
  };
  Object* mine = framed();
  Object* gauge = MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_Gauge_Max, 10, MUIA_Gauge_Current, 10,
                                MUIA_Frame, MUIV_Frame_None, TAG_DONE);
  Object* w1 = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "pens",
                             MUIA_Window_RootObject,
                             MUI_NewObject(MUIC_Group, MUIA_Group_Child, mine, MUIA_Group_Child, gauge, TAG_DONE),
                             TAG_DONE);
  Object* other = framed();
  Object* w2 = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "two", MUIA_Window_RootObject, other, TAG_DONE);
  ASSERT_TRUE(w1 && w2);

  EXPECT_EQ(_pens(mine), nullptr) << "no render info before Setup";
  set(w1, MUIA_Window_Open, TRUE);
  set(w2, MUIA_Window_Open, TRUE);
  ASSERT_EQ(log.tables.size(), 2u);
  ASSERT_NE(log.tables[0], nullptr);
  for (LONG i = 0; i < MPEN_COUNT; ++i) EXPECT_EQ(log.copies[0][size_t(i)], LOOK_PENS[i]) << "pen " << i;
  EXPECT_NE(log.tables[0], log.tables[1]) << "each window has a table of its own";
  EXPECT_EQ(log.copies[1], log.copies[0]);

  // What MUI drew agrees with the pens the class was given.
  const ULONG* pens = _pens(mine);
  ASSERT_NE(pens, nullptr);
  const box b = boxof(mine);
  EXPECT_EQ(pixel(w1, b.left, b.top), pens[MPEN_SHINE]) << "light edge of a raised frame";
  EXPECT_EQ(pixel(w1, b.left + b.width - 1, b.top + b.height - 1), pens[MPEN_SHADOW]) << "dark edge";
  EXPECT_EQ(pixel(w1, b.left + b.width / 2, b.top + b.height / 2), pens[MPEN_BACKGROUND]) << "window background";
  const box g = boxof(gauge);
  EXPECT_EQ(pixel(w1, g.left + 1, g.top + 1), pens[MPEN_FILL]) << "a full gauge";
  set(w1, MUIA_Window_ActiveObject, IPTR(mine));
  EXPECT_EQ(pixel(w1, b.left, b.top), pens[MPEN_MARK]) << "the active object's outline";

  // Gone with the render info at Cleanup; a new Setup gets the table again.
  set(w1, MUIA_Window_Open, FALSE);
  ASSERT_FALSE(log.afterCleanup.empty());
  EXPECT_FALSE(log.afterCleanup.back());
  EXPECT_EQ(_pens(mine), nullptr);
  set(w1, MUIA_Window_Open, TRUE);
  ASSERT_EQ(log.copies.size(), 3u);
  EXPECT_EQ(log.copies[2], log.copies[0]);

  MUI_DisposeObject(w1);
  MUI_DisposeObject(w2);
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
}

}  // namespace
