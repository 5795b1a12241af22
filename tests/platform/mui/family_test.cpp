/*
 * Builds small trees of BOOPSI objects and checks how a parent keeps its children: their order,
 * who owns them, and the parent, window and application links they carry. The fixture makes two
 * custom classes, one for leaf cells and one for a grid over Family.mui, and counts live objects
 * around each test. Attribute changes travel through the dispatchers to the superclass, which is
 * where notifications come from. The later tests combine that with user-data searches to form a
 * radio group, then repeat the ownership checks on a class that is not a Family.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mui/children.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"

using namespace platform::mui;

namespace {

// A cell with a change-only SELECTED attribute, and a grid (over Family.mui) with a VALUE.
constexpr ULONG CELL_SELECTED = TAG_USER | 0x7801;
constexpr ULONG GRID_VALUE = TAG_USER | 0x7802;

// The instance data is a single LONG holding 0 or 1. A set that changes nothing is kept from the
// superclass, so no notification follows it.
IPTR celldispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_SET: {
      auto* set = reinterpret_cast<opSet*>(msg);
      auto* selected = static_cast<LONG*>(INST_DATA(cl, obj));
      std::vector<const TagItem*> drop;
      const TagItem* state = set->ops_AttrList;
      while (const TagItem* t = NextTagItem(&state))
        if (t->ti_Tag == CELL_SELECTED) {
          // Any nonzero value counts as 1 before comparing. With 1 stored, setting TRUE puts the
          // tag on the drop list; setting FALSE stores 0 and leaves the tag in.
          if (*selected == LONG(t->ti_Data != 0))
            drop.push_back(t);
          else
            *selected = t->ti_Data != 0;
        }
      // The other tags in the same set still go up; only the unchanged CELL_SELECTED ones are held
      // back.
      return DoSuperSetWithout(cl, obj, set, drop);
    }
    case OM_GET: {
      auto* get = reinterpret_cast<opGet*>(msg);
      if (get->opg_AttrID != CELL_SELECTED) break;
      *get->opg_Storage = IPTR(*static_cast<LONG*>(INST_DATA(cl, obj)));
      return TRUE;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

// One dispatcher for the grid: VALUE is stored and every set of it reaches Family.
IPTR griddispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_SET: {
      const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      while (const TagItem* t = NextTagItem(&state))
        if (t->ti_Tag == GRID_VALUE) *static_cast<LONG*>(INST_DATA(cl, obj)) = LONG(t->ti_Data);
      // Leaving the switch instead of returning passes the whole tag list on, GRID_VALUE included,
      // even when the value is the same as before.
      break;
    }
    case OM_GET: {
      auto* get = reinterpret_cast<opGet*>(msg);
      if (get->opg_AttrID != GRID_VALUE) break;
      *get->opg_Storage = IPTR(*static_cast<LONG*>(INST_DATA(cl, obj)));
      return TRUE;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

class Family : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before a test makes any object, so TearDown can tell whether the test disposed of all
    // it made.
    before = platform::boopsiobjectcount();
    cell = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, sizeof(LONG), celldispatch);
    grid = MUI_CreateCustomClass(nullptr, MUIC_Family, nullptr, sizeof(LONG), griddispatch);
    ASSERT_TRUE(cell && grid);
  }
  void TearDown() override {
    EXPECT_EQ(platform::boopsiobjectcount(), before);
    // A class can only be deleted once it has no objects left, so a leaked cell or grid would show
    // up here too.
    EXPECT_TRUE(MUI_DeleteCustomClass(grid));
    EXPECT_TRUE(MUI_DeleteCustomClass(cell));
  }
  Object* newcell(IPTR udata = 0) { return NewObject(cell->mcc_Class, nullptr, MUIA_UserData, udata, TAG_DONE); }
  static std::vector<Object*> kids(Object* f) { return children(f); }

  MUI_CustomClass* cell = nullptr;
  MUI_CustomClass* grid = nullptr;
  ULONG before = 0;
};

}  // namespace

TEST_F(Family, ChildrenOrderOwnershipAndParentLinks) {
  Object* a = newcell();
  Object* b = newcell();
  Object* c = newcell();
  Object* d = newcell();
  // A child that could not be made (NULL) is left out; the family is still made.
  Object* f = MUI_NewObject(MUIC_Family, MUIA_Family_Child, a, MUIA_Family_Child, nullptr,
                            MUIA_Family_Child, b, TAG_DONE);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(kids(f), (std::vector<Object*>{a, b}));
  EXPECT_EQ(get(f, MUIA_Family_ChildCount), 2u);
  EXPECT_EQ(_parent(a), f);

  EXPECT_TRUE(DoMethod(f, MUIM_Family_AddHead, c));
  // Insert puts d behind a: c, a, b becomes c, a, d, b.
  EXPECT_TRUE(DoMethod(f, MUIM_Family_Insert, d, a));
  EXPECT_EQ(kids(f), (std::vector<Object*>{c, a, d, b}));
  // The list of objects ends with a null. Those named come first in the given order, and the
  // unnamed c and d follow in the order they had.
  EXPECT_TRUE(DoMethod(f, MUIM_Family_Sort, b, a, nullptr));
  EXPECT_EQ(kids(f), (std::vector<Object*>{b, a, c, d}));

  // One family at a time; the family never holds itself; bad removals fail.
  Object* other = MUI_NewObject(MUIC_Family, TAG_DONE);
  EXPECT_FALSE(DoMethod(other, OM_ADDMEMBER, a));
  EXPECT_FALSE(DoMethod(f, OM_ADDMEMBER, a));
  EXPECT_FALSE(DoMethod(f, OM_ADDMEMBER, f));
  EXPECT_FALSE(DoMethod(other, OM_REMMEMBER, a));
  Object* loose = newcell();
  EXPECT_FALSE(DoMethod(f, MUIM_Family_Insert, loose, other));  // pred is no child of f
  Object* stray = nullptr;
  EXPECT_FALSE(DoMethod(f, OM_ADDMEMBER, stray));

  // A child disposed on its own leaves the family.
  Object* brief = newcell();
  DoMethod(f, OM_ADDMEMBER, brief);
  EXPECT_EQ(get(f, MUIA_Family_ChildCount), 5u);
  MUI_DisposeObject(brief);
  EXPECT_EQ(get(f, MUIA_Family_ChildCount), 4u);

  // A removed child belongs to the caller again.
  EXPECT_TRUE(DoMethod(f, OM_REMMEMBER, c));
  EXPECT_EQ(_parent(c), nullptr);
  EXPECT_EQ(kids(f), (std::vector<Object*>{b, a, d}));

  // Transfer moves everything in order.
  EXPECT_TRUE(DoMethod(f, MUIM_Family_Transfer, other));
  EXPECT_TRUE(kids(f).empty());
  EXPECT_EQ(kids(other), (std::vector<Object*>{b, a, d}));
  EXPECT_EQ(_parent(b), other);

  // Disposing a family disposes its children.
  ULONG alive = platform::boopsiobjectcount();
  // The four objects that go are other itself and the children b, a and d it took over.
  MUI_DisposeObject(other);
  EXPECT_EQ(platform::boopsiobjectcount(), alive - 4);
  // f is empty after the transfer, c was removed and loose was never accepted, so none of them has
  // an owner to dispose of it.
  MUI_DisposeObject(f);
  MUI_DisposeObject(c);
  MUI_DisposeObject(loose);
}

TEST_F(Family, WindowAndApplicationLinksFollowMembership) {
  Object* inner = MUI_NewObject(MUIC_Family, MUIA_Family_Child, newcell(), TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Family, MUIA_Family_Child, inner, TAG_DONE);
  Object* leaf = kids(inner)[0];
  int win, app;  // stand-ins: links are plain pointers here
  // The links are set on the root and handed down through inner to the leaf, two levels below.
  setnotifylinks(root, reinterpret_cast<Object*>(&win), reinterpret_cast<Object*>(&app));
  EXPECT_EQ(_win(leaf), reinterpret_cast<Object*>(&win));
  EXPECT_EQ(_app(inner), reinterpret_cast<Object*>(&app));
  Object* late = newcell();
  DoMethod(inner, OM_ADDMEMBER, late);
  EXPECT_EQ(_win(late), reinterpret_cast<Object*>(&win));
  // Removing inner clears the window link in its whole subtree, while the parent links inside that
  // subtree stay.
  DoMethod(root, OM_REMMEMBER, inner);
  EXPECT_EQ(_win(leaf), nullptr);
  EXPECT_EQ(_parent(leaf), inner);  // still a child of inner
  // inner is no longer a child of root, so each needs its own dispose.
  MUI_DisposeObject(root);
  MUI_DisposeObject(inner);
}

TEST_F(Family, SetUDataReachesEveryMatchInTheTree) {
  Object* a = newcell(1);
  Object* b = newcell(2);
  Object* c = newcell(1);
  Object* inner = MUI_NewObject(MUIC_Family, MUIA_UserData, 3, MUIA_Family_Child, b, MUIA_Family_Child, c, TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Family, MUIA_Family_Child, a, MUIA_Family_Child, inner, TAG_DONE);

  // The call succeeds if at least one object matches: 1 finds a and c, 9 below finds none.
  EXPECT_TRUE(DoMethod(root, MUIM_SetUData, 1, CELL_SELECTED, TRUE));
  EXPECT_EQ(get(a, CELL_SELECTED), 1u);
  EXPECT_EQ(get(b, CELL_SELECTED), 0u);
  EXPECT_EQ(get(c, CELL_SELECTED), 1u);
  EXPECT_FALSE(DoMethod(root, MUIM_SetUData, 9, CELL_SELECTED, TRUE));

  // Once: only the first match, depth first.
  EXPECT_TRUE(DoMethod(root, MUIM_SetUDataOnce, 1, MUIA_UserData, 5));
  EXPECT_EQ(get(a, MUIA_UserData), 5u);
  EXPECT_EQ(get(c, MUIA_UserData), 1u);
  // a now carries 5, so the search for 1 passes it and goes down into inner to find c.
  EXPECT_EQ(findudata(root, 1), c);
  EXPECT_EQ(findudata(root, 3), inner);
  EXPECT_EQ(findudata(root, 8), nullptr);
  IPTR store = 0;
  EXPECT_TRUE(DoMethod(root, MUIM_GetUData, 2, CELL_SELECTED, &store));
  EXPECT_EQ(store, 0u);
  MUI_DisposeObject(root);
}

TEST_F(Family, APositionGridKeepsExactlyOneCellSelected) {
  // The radio rule made of user-data marks: a cell that becomes selected deselects the marked cell,
  // clears the mark, marks itself and moves the grid's value.
  Object* cells[9];
  for (Object*& c : cells) c = newcell();
  Object* inner = MUI_NewObject(MUIC_Family, TAG_DONE);
  for (Object* c : cells) DoMethod(inner, OM_ADDMEMBER, c);
  Object* g = NewObject(grid->mcc_Class, nullptr, MUIA_Family_Child, inner, TAG_DONE);
  ASSERT_NE(g, nullptr);
  for (int i = 0; i < 9; ++i) {
    // The order of these four matters, as they run in the order added. When cell 4 is selected
    // while cell 0 is marked, cell 0 is deselected, its mark cleared, cell 4 marked, and the grid
    // set to 4. Marking first would make the cell deselect itself. The deselection sends FALSE,
    // which does not match the TRUE trigger, so it starts no further round.
    DoMethod(cells[i], MUIM_Notify, CELL_SELECTED, TRUE, g, 4, MUIM_SetUData, 1, CELL_SELECTED, FALSE);
    DoMethod(cells[i], MUIM_Notify, CELL_SELECTED, TRUE, g, 4, MUIM_SetUData, 1, MUIA_UserData, 0);
    DoMethod(cells[i], MUIM_Notify, CELL_SELECTED, TRUE, MUIV_Notify_Self, 3, MUIM_Set, MUIA_UserData, 1);
    DoMethod(cells[i], MUIM_Notify, CELL_SELECTED, TRUE, g, 3, MUIM_Set, GRID_VALUE, i);
  }
  // Without notification the four steps do not run, so the mark is set by hand on the next line.
  SetAttrs(cells[0], MUIA_NoNotify, TRUE, CELL_SELECTED, TRUE, TAG_DONE);
  set(cells[0], MUIA_UserData, 1);

  // One digit per cell: 1 for selected plus 2 for marked, so 3 means both and 0 neither. The
  // grid's value follows the colon.
  auto state = [&] {
    std::string s;
    for (Object* c : cells) s += char('0' + get(c, CELL_SELECTED) + 2 * get(c, MUIA_UserData));
    return s + ":" + std::to_string(get(g, GRID_VALUE));
  };
  EXPECT_EQ(state(), "300000000:0");
  set(cells[4], CELL_SELECTED, TRUE);
  EXPECT_EQ(state(), "000030000:4");
  set(cells[8], CELL_SELECTED, TRUE);
  EXPECT_EQ(state(), "000000003:8");
  {
    notifytrace trace;
    set(cells[8], CELL_SELECTED, TRUE);  // the selected cell again: nothing happens
    // celldispatch finds 1 already stored and drops the tag, so none of the four notifications
    // fires.
    EXPECT_TRUE(trace.events().empty());
  }
  EXPECT_EQ(state(), "000000003:8");
  MUI_DisposeObject(g);
}

namespace {
// A class that is no Family but owns children, as groups do.
constexpr ULONG HOLDER_CHILD = TAG_USER | 0x7803;
// OM_NEW is handled apart because obj is not yet an instance then; the child list exists only
// after the superclass has made the object.
IPTR holderdispatch(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID == OM_NEW) {
    Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
    if (o) initchildren(INST_DATA<childlist>(cl, o), o, reinterpret_cast<opSet*>(msg)->ops_AttrList, HOLDER_CHILD);
    return IPTR(o);
  }
  IPTR r = 0;
  // childmethod tells whether it handled the message and leaves the result in r; everything else
  // goes to the superclass.
  if (childmethod(INST_DATA<childlist>(cl, obj), cl, obj, msg, &r)) return r;
  return DoSuperMethodA(cl, obj, msg);
}
}  // namespace

TEST_F(Family, OtherOwnersShareTheFamilyRules) {
  MUI_CustomClass* holder = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, sizeof(childlist), holderdispatch);
  ASSERT_NE(holder, nullptr);
  Object* a = newcell(1);
  Object* b = newcell(1);
  Object* menu = MUI_NewObject(MUIC_Family, MUIA_Family_Child, b, TAG_DONE);
  Object* h = NewObject(holder->mcc_Class, nullptr, HOLDER_CHILD, a, HOLDER_CHILD, nullptr, HOLDER_CHILD, menu,
                        TAG_DONE);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(kids(h), (std::vector<Object*>{a, menu}));
  EXPECT_EQ(_parent(b), menu);
  EXPECT_EQ(_parent(menu), h);
  // The search passes from the holder into menu, a real Family, and so reaches b.
  DoMethod(h, MUIM_SetUData, 1, CELL_SELECTED, TRUE);
  EXPECT_EQ(get(a, CELL_SELECTED), 1u);
  EXPECT_EQ(get(b, CELL_SELECTED), 1u);
  EXPECT_EQ(findudata(h, 1), a);
  ULONG alive = platform::boopsiobjectcount();
  MUI_DisposeObject(h);
  // Four objects go: h, its children a and menu, and b inside menu.
  EXPECT_EQ(platform::boopsiobjectcount(), alive - 4);
  // This class is local to the test, so it is deleted here, after its only object is gone.
  EXPECT_TRUE(MUI_DeleteCustomClass(holder));
}
