/*
 * Tests the List class without a window: inserting, removing, selecting and the notifications of
 * the active entry. The first test subclasses List with its own dispatcher, so entries are records
 * rather than texts; the second puts a plain List in a Listview and works through that. Both
 * compare rows through listrows and events through a notifytrace.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/mui/list.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"
#include "tests/platform/mui/muitest.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Lists : public platformtest {};

// A list of {w, h} records: Construct keeps the pointer (and refuses w = 0), Destruct counts,
// Display formats two columns.
struct rec {
  LONG w, h;
};
// Global because the dispatcher cannot reach a test's locals; the test resets it before inserting.
int destructed = 0;
// Display hands out pointers to its texts, so they must outlive the call. They live in the
// object's instance data and are overwritten by the next Display.
struct recdata {
  char buf[2][16];
};
IPTR recdispatch(IClass* cl, Object* obj, Msg msg) {
  // The message read as an array: a[0] is the method, a[1] the entry and a[2] the array of column
  // texts to fill.
  IPTR* a = reinterpret_cast<IPTR*>(msg);
  switch (msg->MethodID) {
    case MUIM_List_Construct: return reinterpret_cast<rec*>(a[1])->w ? a[1] : 0;
    case MUIM_List_Destruct: ++destructed; return 0;
    case MUIM_List_Display: {
      auto* r = reinterpret_cast<rec*>(a[1]);
      auto** cols = reinterpret_cast<char**>(a[2]);
      auto* d = INST_DATA<recdata>(cl, obj);
      // A null entry asks for the column titles.
      if (!r) {
        cols[0] = const_cast<char*>("Width");
        cols[1] = const_cast<char*>("Height");
        return 0;
      }
      std::snprintf(d->buf[0], sizeof d->buf[0], "%ld", long(r->w));
      std::snprintf(d->buf[1], sizeof d->buf[1], "\033b%ld", long(r->h));
      cols[0] = d->buf[0];
      cols[1] = d->buf[1];
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

TEST_F(Lists, EntriesWithoutSetupAndActiveNotifiesEverySet) {
  MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_List, nullptr, sizeof(recdata), recdispatch);
  // Two commas make three columns. Display fills two, so the third stays empty and each row below
  // ends in a comma.
  Object* list = NewObject(mcc->mcc_Class, nullptr, MUIA_List_Format, ",BAR,", TAG_DONE);
  ASSERT_TRUE(list);
  rec r[] = {{1, 10}, {2, 20}, {0, 0}, {3, 30}};
  destructed = 0;
  DoMethod(list, MUIM_List_InsertSingle, &r[0], MUIV_List_Insert_Bottom);
  DoMethod(list, MUIM_List_InsertSingle, &r[1], MUIV_List_Insert_Bottom);
  EXPECT_EQ(get(list, MUIA_List_InsertPosition), 1u);
  DoMethod(list, MUIM_List_InsertSingle, &r[2], MUIV_List_Insert_Top);  // refused by Construct
  // The attribute is unsigned, so it is cast to compare with -1, the position after a refused
  // insert.
  EXPECT_EQ(LONG(get(list, MUIA_List_InsertPosition)), -1);
  DoMethod(list, MUIM_List_InsertSingle, &r[3], MUIV_List_Insert_Top);
  EXPECT_EQ(get(list, MUIA_List_Entries), 3u);
  EXPECT_EQ(listrows(list), (std::vector<std::string>{"3,\033b30,", "1,\033b10,", "2,\033b20,"}));

  DoMethod(list, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  notifytrace trace;
  set(list, MUIA_List_Active, 0);
  set(list, MUIA_List_Active, MUIV_List_Active_Up);    // at the top: stays, still notifies
  set(list, MUIA_List_Active, 2);
  set(list, MUIA_List_Active, 2);                      // unchanged: notifies too
  set(list, MUIA_List_Active, MUIV_List_Active_Down);  // at the bottom
  set(list, MUIA_List_Active, 99);                     // clamped
  std::vector<IPTR> seen;
  for (const notifyevent& e : trace.events()) seen.push_back(e.value);
  // Six sets give six values. The trace is not filtered, so Active must be the only attribute with
  // a notification here.
  EXPECT_EQ(seen, (std::vector<IPTR>{0, 0, 2, 2, 2, 2}));

  // Inserting at the top keeps the same entry active; removing the active one moves to the new last.
  rec extra{9, 90};
  DoMethod(list, MUIM_List_InsertSingle, &extra, MUIV_List_Insert_Top);
  // The active entry r[1] was at 2 and the new first row pushes it to 3. Removing it leaves three
  // entries, so 2 becomes the last and active one.
  EXPECT_EQ(get(list, MUIA_List_Active), 3u);
  APTR e = nullptr;
  DoMethod(list, MUIM_List_GetEntry, MUIV_List_GetEntry_Active, &e);
  EXPECT_EQ(e, &r[1]);
  DoMethod(list, MUIM_List_Remove, MUIV_List_Remove_Active);
  EXPECT_EQ(get(list, MUIA_List_Active), 2u);
  // The count of 1 also shows that the refused record was never destructed.
  EXPECT_EQ(destructed, 1);
  LONG pos = MUIV_List_NextSelected_Start;
  DoMethod(list, MUIM_List_NextSelected, &pos);
  EXPECT_EQ(pos, 2) << "without a selection the active entry is the selected one";
  DoMethod(list, MUIM_List_Select, 0, MUIV_List_Select_On, nullptr);
  DoMethod(list, MUIM_List_Select, 2, MUIV_List_Select_On, nullptr);
  pos = MUIV_List_NextSelected_Start;
  std::vector<LONG> selected;
  // NextSelected updates pos in place, so it is called once before the first test and again after
  // each entry.
  for (DoMethod(list, MUIM_List_NextSelected, &pos); pos != MUIV_List_NextSelected_End;
       DoMethod(list, MUIM_List_NextSelected, &pos))
    selected.push_back(pos);
  EXPECT_EQ(selected, (std::vector<LONG>{0, 2}));
  DoMethod(list, MUIM_List_Clear);
  // One removed earlier plus the three still in the list.
  EXPECT_EQ(destructed, 4);
  EXPECT_EQ(LONG(get(list, MUIA_List_Active)), -1);
  MUI_DisposeObject(list);
  // A class can be deleted only once its objects are gone, so the list is disposed of first.
  EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
}

TEST_F(Lists, ListviewHandsListAttributesOnAndDoubleClickIsAnEvent) {
  Object* list = MUI_NewObject(MUIC_List, TAG_DONE);
  Object* lv = MUI_NewObject(MUIC_Listview, MUIA_Listview_List, list, MUIA_Listview_Input, TRUE, TAG_DONE);
  ASSERT_TRUE(lv);
  const char* texts[] = {"10%", "50%", "100%", nullptr};
  DoMethod(lv, MUIM_List_Insert, texts, -1, MUIV_List_Insert_Bottom);
  EXPECT_EQ(listrows(lv), (std::vector<std::string>{"10%", "50%", "100%"}));
  DoMethod(lv, MUIM_Notify, MUIA_Listview_DoubleClick, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  DoMethod(list, MUIM_Notify, MUIA_List_Active, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, TAG_USER, 0);
  notifytrace trace;
  doubleclick(lv, 1);
  doubleclick(lv, 1);
  int clicks = 0, actives = 0;
  for (const notifyevent& ev : trace.events()) {
    clicks += ev.attr == MUIA_Listview_DoubleClick;
    actives += ev.attr == MUIA_List_Active;
  }
  EXPECT_EQ(clicks, 2);
  // The second double click lands on the entry already active and still notifies, so two double
  // clicks give two Active events.
  EXPECT_EQ(actives, 2);
  EXPECT_EQ(get(lv, MUIA_List_Active), 1u);
  EXPECT_EQ(get(lv, MUIA_Listview_List), IPTR(list));
  MUI_DisposeObject(lv);
  // Disposing of the listview took its list along.
  EXPECT_EQ(muiobjects(), 0u);
}

}  // namespace
