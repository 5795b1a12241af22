/*
 * Checks the life of MUI classes: creating them on built-in or custom superclasses, passing
 * messages up the chain, deleting them, and using them from several threads. Most custom classes
 * here share leveldispatch, which learns its attribute from the class's user data, so that data
 * must be set before the first object is made. Deletion runs from the bottom up: objects first,
 * then subclasses, then their superclass. The last test covers built-in classes that are
 * registered by a static object and fetched by name.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/exec/faults.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"

using namespace platform::mui;

namespace {

constexpr ULONG ATTR_LEVEL1 = TAG_USER | 0x7901, ATTR_LEVEL2 = TAG_USER | 0x7902;

// One dispatcher for every level: the attribute it answers comes from the class's user data.
struct levelinfo {
  ULONG attr;
};

// Finds its attribute through cl_UserData, which leads to the MUI_CustomClass, and mcc_UserData,
// which leads to the levelinfo. As cl is the class whose turn it is, not the object's own class,
// the same code serves both levels of one object, each with its own instance data.
IPTR leveldispatch(IClass* cl, Object* obj, Msg msg) {
  auto* mcc = reinterpret_cast<MUI_CustomClass*>(cl->cl_UserData);
  ULONG attr = static_cast<levelinfo*>(mcc->mcc_UserData)->attr;
  // Not to be read during OM_NEW, where obj is not yet an instance; that case works out the
  // address again from the new object.
  auto* value = static_cast<IPTR*>(INST_DATA(cl, obj));
  switch (msg->MethodID) {
    case OM_NEW: {
      // The superclass has to make the object before this level has any instance data to fill. A
      // missing attribute starts as 0.
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (o) *static_cast<IPTR*>(INST_DATA(cl, o)) = GetTagData(attr, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList);
      return IPTR(o);
    }
    case OM_SET: {
      const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      // If the attribute occurs twice the last one wins, while GetTagData in OM_NEW takes the
      // first.
      while (const TagItem* t = NextTagItem(&state))
        if (t->ti_Tag == attr) *value = t->ti_Data;
      break;  // the whole set goes on: custom attributes notify on every set
    }
    case OM_GET: {
      auto* get = reinterpret_cast<opGet*>(msg);
      // Another level's attribute goes up the chain: asking a level 2 object for ATTR_LEVEL1
      // passes through here twice before it is answered.
      if (get->opg_AttrID != attr) break;
      *get->opg_Storage = *value;
      return TRUE;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

}  // namespace

TEST(CustomClass, ChainsOnBuiltInAndCustomSuperclasses) {
  // The count is compared with this at the end, so objects that were alive earlier do not matter.
  ULONG before = platform::boopsiobjectcount();
  levelinfo one{ATTR_LEVEL1}, two{ATTR_LEVEL2};
  MUI_CustomClass* c1 = MUI_CreateCustomClass(nullptr, MUIC_Family, nullptr, sizeof(IPTR), leveldispatch);
  ASSERT_NE(c1, nullptr);
  c1->mcc_UserData = &one;
  // The superclass is given either by name or as a custom class, here the latter.
  MUI_CustomClass* c2 = MUI_CreateCustomClass(nullptr, nullptr, c1, sizeof(IPTR), leveldispatch);
  ASSERT_NE(c2, nullptr);
  c2->mcc_UserData = &two;
  EXPECT_EQ(c2->mcc_Super, c1->mcc_Class);
  EXPECT_EQ(c1->mcc_Super, MUI_GetClass(MUIC_Family));
  c2->mcc_Class->cl_ID = "Kestrel.sbar";  // a class may name itself after creation

  // One tag list feeds three classes: each level picks out its own attribute, and MUIA_UserData is
  // left to the built-in part of the chain.
  Object* o = NewObject(c2->mcc_Class, nullptr, ATTR_LEVEL1, 11, ATTR_LEVEL2, 22, MUIA_UserData, 33, TAG_DONE);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(get(o, ATTR_LEVEL1), 11u);
  EXPECT_EQ(get(o, ATTR_LEVEL2), 22u);
  EXPECT_EQ(get(o, MUIA_UserData), 33u);
  EXPECT_EQ(get(o, MUIA_Family_ChildCount), 0u);

  // Custom attributes reach Notify on every set, changed or not.
  DoMethod(o, MUIM_Notify, ATTR_LEVEL2, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_Set, ATTR_LEVEL1,
           MUIV_TriggerValue);
  {
    notifytrace trace;
    set(o, ATTR_LEVEL2, 22);
    set(o, ATTR_LEVEL2, 22);
    // Level 2 held 22 from the start, so neither set changed anything. The sets passed on to level
    // 1 add no events, as no notification watches that attribute.
    EXPECT_EQ(trace.events().size(), 2u);
  }
  set(o, ATTR_LEVEL2, 5);
  EXPECT_EQ(get(o, ATTR_LEVEL1), 5u);

  // Deletion waits for objects and subclasses.
  EXPECT_FALSE(MUI_DeleteCustomClass(c1));
  EXPECT_FALSE(MUI_DeleteCustomClass(c2));
  MUI_DisposeObject(o);
  // The object is gone, but c2 is still a subclass of c1, so c1 has to wait for it.
  EXPECT_FALSE(MUI_DeleteCustomClass(c1));
  EXPECT_TRUE(MUI_DeleteCustomClass(c2));
  EXPECT_TRUE(MUI_DeleteCustomClass(c1));
  EXPECT_FALSE(MUI_DeleteCustomClass(nullptr));
  EXPECT_EQ(platform::boopsiobjectcount(), before);
}

TEST(CustomClass, NamesAndFailures) {
  EXPECT_EQ(MUI_CreateCustomClass(nullptr, "Nonexistent.mui", nullptr, 0, leveldispatch), nullptr);
  // With neither a name nor a custom class there is no superclass to build on.
  EXPECT_EQ(MUI_CreateCustomClass(nullptr, nullptr, nullptr, 0, leveldispatch), nullptr);
  EXPECT_EQ(MUI_NewObject("Nonexistent.mui", TAG_DONE), nullptr);
  EXPECT_EQ(MUI_GetClass(MUIC_Notify), MUI_GetClass(MUIC_Notify));
  EXPECT_EQ(MUI_GetClass(MUIC_Family)->cl_Super, MUI_GetClass(MUIC_Notify));
  EXPECT_EQ(FindClass(MUIC_Family), MUI_GetClass(MUIC_Family));  // public for NewObject by name

  Object* byname = NewObject(nullptr, MUIC_Family, TAG_DONE);
  ASSERT_NE(byname, nullptr);
  MUI_DisposeObject(byname);
  MUI_DisposeObject(nullptr);

  // Counts from here on, so the calls above do not use it up: the very next creation fails.
  platform::failnth("MUI_CreateCustomClass", 1);
  EXPECT_EQ(MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, 4, leveldispatch), nullptr);
  // The fault is set on NewObject but seen through MUI_NewObject, which must hand the failure on
  // as nullptr.
  platform::failnth("NewObject", 1);
  EXPECT_EQ(MUI_NewObject(MUIC_Notify, TAG_DONE), nullptr);
  platform::clearfaults();

  // A library base ties the class to the library.
  auto* base = reinterpret_cast<Library*>(0x1000);
  MUI_CustomClass* tied = MUI_CreateCustomClass(base, MUIC_Notify, nullptr, 0, leveldispatch);
  ASSERT_NE(tied, nullptr);
  // The base is a made-up address, so it can only be stored and compared, not read through.
  EXPECT_EQ(tied->mcc_Module, base);
  // This link back is what leveldispatch follows to reach its user data.
  EXPECT_EQ(reinterpret_cast<MUI_CustomClass*>(tied->mcc_Class->cl_UserData), tied);
  EXPECT_TRUE(MUI_DeleteCustomClass(tied));
}

TEST(CustomClass, ClassesMadeInOneTaskAreUsedInOthers) {
  levelinfo info{ATTR_LEVEL1};
  MUI_CustomClass* shared = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, sizeof(IPTR), leveldispatch);
  ASSERT_NE(shared, nullptr);
  // Set before the threads start; from then on they only read it.
  shared->mcc_UserData = &info;
  std::vector<std::thread> tasks;
  // Each thread writes only its own element and the vector never grows, so no lock is needed. The
  // counts are read after the joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    tasks.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Has no dispatcher of its own, yet objects of it must still be made through the shared
        // superclass.
        MUI_CustomClass* own = MUI_CreateCustomClass(nullptr, nullptr, shared, 8, nullptr);
        Object* a = NewObject(shared->mcc_Class, nullptr, ATTR_LEVEL1, i, TAG_DONE);
        Object* f = MUI_NewObject(MUIC_Family, MUIA_Family_Child, a, TAG_DONE);
        Object* b = own ? NewObject(own->mcc_Class, nullptr, TAG_DONE) : nullptr;
        if (!own || !a || !f || !b || get(a, ATTR_LEVEL1) != IPTR(i)) ++failures[t];
        // Takes the child a with it. Both f and b must go before own is deleted, as a class with
        // live objects cannot be.
        MUI_DisposeObject(f);
        MUI_DisposeObject(b);
        if (!MUI_DeleteCustomClass(own)) ++failures[t];
      }
    });
  for (auto& t : tasks) t.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
  // Succeeds only if all 4 * 200 subclasses and their objects are really gone.
  EXPECT_TRUE(MUI_DeleteCustomClass(shared));
}

TEST(CustomClass, OurIdsAreUniqueAndClearOfTheReservedOnes) {
  // IDs the module and its peers use inside MUI's range, with or without a name.
  const std::set<ULONG> reserved = {
      0x80427727, 0x8042A308, 0x8042DBE2, 0x8042F50E, 0x8042A9C7, 0x80429528, 0x80423FC5, 0x8042A8B7,
      0x80429E96, 0x8042890B, 0x8042E161, 0x8042DF9E, 0x8042677A, 0x8042677B, 0x8042654B, 0x80426F3F,
      0x80423661, 0x80421D1F, 0x8042A3F1, 0x8042A92B, 0x8042D044, 0x80423874, 0x80428354, 0x8042D985,
      0x8042CC84, 0x8042F20F, 0x80426D66, 0x80423EDB, 0x8042B0A9, 0x804203B7, 0x8042679E, 0x8042C943,
      0x80422204, 0x8042E3E1, 0x80423D72, 0x80424828, 0x80420E76, 0x8042DCD9, 0x8042CE4D};
  // Methods and attributes go into one set, so a method may not share its number with an attribute
  // either.
  const ULONG ours[] = {MUIM_CallHook, MUIM_FindUData, MUIM_GetUData, MUIM_KillNotify, MUIM_KillNotifyObj,
                        MUIM_MultiSet, MUIM_NoNotifySet, MUIM_Notify, MUIM_Set, MUIM_SetUData,
                        MUIM_SetUDataOnce, MUIM_Export, MUIM_Import, MUIM_ConnectParent,
                        MUIM_DisconnectParent, MUIA_ApplicationObject, MUIA_HelpNode, MUIA_NoNotify,
                        MUIA_ObjectID, MUIA_Parent, MUIA_UserData, MUIA_WindowObject, MUIA_Version,
                        MUIA_Revision, MUIM_Family_AddHead, MUIM_Family_AddTail, MUIM_Family_Insert,
                        MUIM_Family_Remove, MUIM_Family_Sort, MUIM_Family_Transfer, MUIA_Family_Child,
                        MUIA_Family_List, MUIA_Family_ChildCount};
  std::set<ULONG> seen;
  for (ULONG id : ours) {
    EXPECT_TRUE(seen.insert(id).second) << std::hex << id;
    EXPECT_EQ(reserved.count(id), 0u) << std::hex << id;
    EXPECT_TRUE(id & TAG_USER) << std::hex << id;
  }
}

namespace {
IPTR builtindispatch(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID == OM_GET && reinterpret_cast<opGet*>(msg)->opg_AttrID == ATTR_LEVEL1) {
    *reinterpret_cast<opGet*>(msg)->opg_Storage = 0xB1;
    return TRUE;
  }
  return DoSuperMethodA(cl, obj, msg);
}
// Defining the object is all the registration needed. The dispatcher keeps no state, hence the
// instance size of 0.
const builtinclass testbuiltin{{"Testbuiltin.mui", MUIC_Family, 0, builtindispatch}};
// Objects in one file are initialised from top to bottom, so the entry above comes first. If this
// one won, the class would sit on MUIC_Notify and the superclass check below would fail.
const builtinclass duplicate{{"Testbuiltin.mui", MUIC_Notify, 0, nullptr}};  // ignored
}  // namespace

TEST(CustomClass, RegisteredBuiltInClassesAreMadeOnFirstUse) {
  IClass* cl = MUI_GetClass("Testbuiltin.mui");
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->cl_Super, MUI_GetClass(MUIC_Family));
  Object* o = MUI_NewObject("Testbuiltin.mui", MUIA_UserData, 4, TAG_DONE);
  ASSERT_NE(o, nullptr);
  // The value 0xB1 comes only from builtindispatch, so it proves that the first entry's dispatcher
  // is in use.
  EXPECT_EQ(get(o, ATTR_LEVEL1), 0xB1u);
  EXPECT_EQ(get(o, MUIA_UserData), 4u);
  MUI_CustomClass* sub = MUI_CreateCustomClass(nullptr, "Testbuiltin.mui", nullptr, 0, nullptr);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->mcc_Super, cl);
  // The object o belongs to the superclass, not to sub, so it does not hold up this deletion.
  EXPECT_TRUE(MUI_DeleteCustomClass(sub));
  MUI_DisposeObject(o);
}
