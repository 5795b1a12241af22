/*
 * Drives the class system through small hand-written dispatchers and checks which class sees a
 * method, what the call returns and where instance data lies. Several tests build a base, middle
 * and top chain whose dispatchers append to one log through cl_UserData, so the order of a call
 * can be compared with a list of strings. A dispatcher answers the methods it knows and hands the
 * rest to its superclass, ending in rootclass. Other tests build private or public classes of
 * their own. Objects must be disposed before their class is freed, and subclasses freed before
 * superclasses.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/exec/faults.h"
#include "platform/intuition/boopsi.h"

namespace {

// A three-level chain: base (an int attribute A and a trace), middle (attribute B, OM_NEW may be
// told to fail), top (attribute C, a double to check alignment). Each class records the methods it
// saw in a trace shared through cl_UserData.
constexpr ULONG ATTR_A = TAG_USER + 0x10, ATTR_B = TAG_USER + 0x11, ATTR_C = TAG_USER + 0x12,
                ATTR_FAILMIDDLE = TAG_USER + 0x13;
constexpr ULONG M_WHO = TAG_USER + 0x100;  // {who}: each class appends its name and passes it on

// With a four-byte LONG this record takes 8 bytes and middledata 4, so packed end to end they stop
// at 12. The double in topdata needs a multiple of alignof(double), which forces the class code to
// round that offset up.
struct basedata {
  LONG a;
  char pad;
};
struct middledata {
  LONG b;
};
struct topdata {
  double c;
  LONG setcount;
};

std::vector<std::string>* trace(IClass* cl) { return reinterpret_cast<std::vector<std::string>*>(cl->cl_UserData); }

IPTR basedispatch(IClass* cl, Object* obj, Msg msg) {
  trace(cl)->push_back("base:" + std::to_string(msg->MethodID));
  auto* set = reinterpret_cast<opSet*>(msg);
  switch (msg->MethodID) {
    case OM_NEW: {
      // During OM_NEW there is no instance yet, so obj can't be used for instance data; the object
      // the superclass returns is used instead, and a null one is passed back unchanged.
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (o) INST_DATA<basedata>(cl, o)->a = LONG(GetTagData(ATTR_A, 7, set->ops_AttrList));
      return IPTR(o);
    }
    case OM_SET: {
      const TagItem* state = set->ops_AttrList;
      IPTR changed = 0;
      while (const TagItem* t = NextTagItem(&state))
        if (t->ti_Tag == ATTR_A) {
          INST_DATA<basedata>(cl, obj)->a = LONG(t->ti_Data);
          changed = 1;
        }
      // The superclass still gets the whole list, and its result is combined with this class's
      // own, so the caller sees nonzero if either took a tag.
      return DoSuperMethodA(cl, obj, msg) | changed;
    }
    case OM_GET: {
      auto* get = reinterpret_cast<opGet*>(msg);
      if (get->opg_AttrID == ATTR_A) {
        *get->opg_Storage = IPTR(SIPTR(INST_DATA<basedata>(cl, obj)->a));
        return TRUE;
      }
      return DoSuperMethodA(cl, obj, msg);
    }
    case M_WHO: {
      // The message is read as an array of IPTR words: word 0 is the method ID, word 1 the address
      // of the caller's string.
      auto* who = reinterpret_cast<std::string*>(reinterpret_cast<IPTR*>(msg)[1]);
      *who += "base";
      // Base ends the walk here without calling rootclass; this 1 travels back through middle and
      // top as the result of the call.
      return 1;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

// Has no OM_SET case, so ATTR_B can be given at creation but a later set of it changes nothing and
// adds nothing to the result.
IPTR middledispatch(IClass* cl, Object* obj, Msg msg) {
  trace(cl)->push_back("middle:" + std::to_string(msg->MethodID));
  auto* set = reinterpret_cast<opSet*>(msg);
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      if (GetTagData(ATTR_FAILMIDDLE, FALSE, set->ops_AttrList)) {
        // Dispose starts at cl, not at the object's true class, because top is still waiting
        // inside its superclass call and hasn't set up its part. Base must run too, since its
        // OM_NEW already succeeded.
        CoerceMethod(cl, o, OM_DISPOSE);
        return 0;
      }
      INST_DATA<middledata>(cl, o)->b = LONG(GetTagData(ATTR_B, 0, set->ops_AttrList));
      return IPTR(o);
    }
    case OM_GET: {
      auto* get = reinterpret_cast<opGet*>(msg);
      if (get->opg_AttrID == ATTR_B) {
        *get->opg_Storage = IPTR(INST_DATA<middledata>(cl, obj)->b);
        return TRUE;
      }
      break;
    }
    case M_WHO: {
      auto* who = reinterpret_cast<std::string*>(reinterpret_cast<IPTR*>(msg)[1]);
      *who += "middle>";
      break;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

IPTR topdispatch(IClass* cl, Object* obj, Msg msg) {
  trace(cl)->push_back("top:" + std::to_string(msg->MethodID));
  auto* set = reinterpret_cast<opSet*>(msg);
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (o) INST_DATA<topdata>(cl, o)->c = double(GetTagData(ATTR_C, 0, set->ops_AttrList));
      return IPTR(o);
    }
    case OM_SET:
      // Counts every OM_SET that reaches top, whatever its tags. No dispatcher initialises
      // setcount, so the expected counts rely on new instance data being zeroed.
      ++INST_DATA<topdata>(cl, obj)->setcount;
      break;
    case M_WHO: {
      auto* who = reinterpret_cast<std::string*>(reinterpret_cast<IPTR*>(msg)[1]);
      *who += "top>";
      break;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

// Owns the log and the three classes of a test. Members are initialised in order, so log comes
// first and each class exists before the one that names it as superclass. Any object made from
// them must be disposed before the chain goes out of scope, or the destructor's FreeClass checks
// fail.
struct chain {
  std::vector<std::string> log;
  IClass* base = MakeClass(nullptr, "rootclass", nullptr, sizeof(basedata), 0, basedispatch);
  IClass* middle = MakeClass(nullptr, nullptr, base, sizeof(middledata), 0, middledispatch);
  IClass* top = MakeClass(nullptr, nullptr, middle, sizeof(topdata), 0, topdispatch);
  chain() {
    for (IClass* c : {base, middle, top}) c->cl_UserData = IPTR(&log);
  }
  ~chain() {
    EXPECT_TRUE(FreeClass(top));
    EXPECT_TRUE(FreeClass(middle));
    EXPECT_TRUE(FreeClass(base));
  }
};

}  // namespace

TEST(Boopsi, InstanceDataOfAThreeLevelChainIsSeparateAndAligned) {
  chain c;
  ASSERT_TRUE(c.base && c.middle && c.top);
  EXPECT_EQ(c.base->cl_InstOffset, 0u);
  EXPECT_GE(c.middle->cl_InstOffset, sizeof(basedata));
  EXPECT_GE(c.top->cl_InstOffset, c.middle->cl_InstOffset + sizeof(middledata));
  EXPECT_EQ(c.top->cl_InstOffset % alignof(double), 0u);

  Object* o = NewObject(c.top, nullptr, ATTR_A, -5, ATTR_B, 6, ATTR_C, 8, TAG_DONE);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(OCLASS(o), c.top);
  EXPECT_EQ(INST_DATA<basedata>(c.base, o)->a, -5);
  EXPECT_EQ(INST_DATA<middledata>(c.middle, o)->b, 6);
  EXPECT_EQ(INST_DATA<topdata>(c.top, o)->c, 8.0);
  // OM_NEW went down the chain, each class calling its superclass first.
  EXPECT_EQ(c.log, (std::vector<std::string>{"top:257", "middle:257", "base:257"}));

  IPTR v = 0;
  EXPECT_TRUE(GetAttr(ATTR_A, o, &v));
  EXPECT_EQ(SIPTR(v), -5);
  EXPECT_TRUE(GetAttr(ATTR_B, o, &v));
  EXPECT_EQ(v, 6u);
  // Nobody knows this one: the chain ends in rootclass with FALSE and the storage is untouched.
  v = 1234;
  EXPECT_FALSE(GetAttr(TAG_USER + 0x999, o, &v));
  EXPECT_EQ(v, 1234u);
  EXPECT_FALSE(GetAttr(ATTR_A, nullptr, &v));
  EXPECT_FALSE(GetAttr(ATTR_A, o, nullptr));

  IPTR a = 0, b = 0, none = 55;
  EXPECT_EQ(GetAttrs(o, ATTR_A, &a, TAG_USER + 0x999, &none, ATTR_B, &b, TAG_DONE), 2u);
  EXPECT_EQ(SIPTR(a), -5);
  EXPECT_EQ(b, 6u);
  EXPECT_EQ(none, 55u);
  DisposeObject(o);
}

TEST(Boopsi, SuperCallsAndCoerceMethodPickTheStartingClass) {
  chain c;
  Object* o = NewObject(c.top, nullptr, TAG_DONE);
  ASSERT_NE(o, nullptr);
  struct Case {
    const char* how;
    IClass* cl;
    int kind;  // 0 DoMethod, 1 DoSuperMethod, 2 CoerceMethod
    const char* expect;
  } cases[] = {
      {"DoMethod", nullptr, 0, "top>middle>base"},
      {"DoSuperMethod from top", c.top, 1, "middle>base"},
      {"DoSuperMethod from middle", c.middle, 1, "base"},
      {"CoerceMethod to middle", c.middle, 2, "middle>base"},
      {"CoerceMethod to base", c.base, 2, "base"},
      {"DoSuperMethod from base", c.base, 1, ""},  // rootclass: unknown method, 0
  };
  for (const Case& k : cases) {
    std::string who;
    IPTR r = k.kind == 0   ? DoMethod(o, M_WHO, &who)
             : k.kind == 1 ? DoSuperMethod(k.cl, o, M_WHO, &who)
                           : CoerceMethod(k.cl, o, M_WHO, &who);
    EXPECT_EQ(who, k.expect) << k.how;
    // An empty string means that no dispatcher of the chain answered, leaving rootclass's 0;
    // otherwise the 1 comes from basedispatch.
    EXPECT_EQ(r, who.empty() ? 0u : 1u) << k.how;
  }
  EXPECT_EQ(DoMethod(nullptr, M_WHO, nullptr), 0u);
  DisposeObject(o);
  DisposeObject(nullptr);
}

TEST(Boopsi, TagListsWithControlTagsReachEveryClass) {
  chain c;
  TagItem caller[] = {{ATTR_A, 1}, {ATTR_B, 2}, {TAG_DONE, 0}};
  // TAG_IGNORE is passed over, ATTR_C gives 3, TAG_SKIP 1 drops the 999, and TAG_MORE continues in
  // caller with A = 1 and B = 2. TAG_MORE doesn't return, so fixed needs no TAG_DONE.
  TagItem fixed[] = {{TAG_IGNORE, 0},      {ATTR_C, 3}, {TAG_SKIP, 1},
                     {ATTR_A, 999}, /*skipped*/ {TAG_MORE, IPTR(caller)}};
  Object* o = NewObjectA(c.top, nullptr, fixed);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(INST_DATA<basedata>(c.base, o)->a, 1);
  EXPECT_EQ(INST_DATA<middledata>(c.middle, o)->b, 2);
  EXPECT_EQ(INST_DATA<topdata>(c.top, o)->c, 3.0);

  // OM_SET: every tag is seen, in order; the last of two A's stays.
  TagItem more[] = {{ATTR_A, 20}, {TAG_DONE, 0}};
  TagItem set[] = {{ATTR_A, 10}, {TAG_IGNORE, 0}, {TAG_MORE, IPTR(more)}};
  EXPECT_EQ(SetAttrsA(o, set), 1u);
  EXPECT_EQ(INST_DATA<basedata>(c.base, o)->a, 20);
  // setcount counts calls, not tags, so two A's in one list give 1.
  EXPECT_EQ(INST_DATA<topdata>(c.top, o)->setcount, 1);
  EXPECT_EQ(SetAttrs(o, ATTR_B, 5, TAG_DONE), 0u);  // nothing the chain stores
  EXPECT_EQ(SetAttrs(o, ATTR_A, 30), 1u);           // TAG_DONE supplied
  EXPECT_EQ(INST_DATA<basedata>(c.base, o)->a, 30);
  EXPECT_EQ(SetSuperAttrs(c.top, o, ATTR_A, 31, TAG_DONE), 1u);
  EXPECT_EQ(INST_DATA<topdata>(c.top, o)->setcount, 3);  // the super set skipped top
  DisposeObject(o);
}

TEST(Boopsi, FailedNewDisposesWhatWasBuilt) {
  chain c;
  ULONG before = platform::boopsiobjectcount();
  c.log.clear();
  EXPECT_EQ(NewObject(c.top, nullptr, ATTR_FAILMIDDLE, TRUE, TAG_DONE), nullptr);
  EXPECT_EQ(platform::boopsiobjectcount(), before);
  EXPECT_EQ(c.top->cl_ObjectCount, 0u);
  // middle disposed the object through its own class and base: top never saw a dispose.
  EXPECT_EQ(c.log, (std::vector<std::string>{"top:257", "middle:257", "base:257", "middle:258",
                                             "base:258"}));

  // The first NewObject from here on is made to fail from outside the dispatchers. The fault is
  // cleared right after so that it can't reach a later creation.
  platform::failnth("NewObject", 1);
  EXPECT_EQ(NewObject(c.top, nullptr, TAG_DONE), nullptr);
  platform::clearfaults();
  EXPECT_EQ(platform::boopsiobjectcount(), before);
}

TEST(Boopsi, ClassLifetimeFollowsObjectsAndSubclasses) {
  std::vector<std::string> log;
  // Four bytes hold only the a of basedata. That is enough because basedispatch never touches pad.
  IClass* base = MakeClass(nullptr, "rootclass", nullptr, 4, 0, basedispatch);
  base->cl_UserData = IPTR(&log);
  IClass* sub = MakeClass(nullptr, nullptr, base, 4, 0, basedispatch);
  sub->cl_UserData = IPTR(&log);
  Object* o = NewObject(sub, nullptr, TAG_DONE);
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(FreeClass(sub));   // an object lives
  EXPECT_FALSE(FreeClass(base));  // a subclass lives
  DisposeObject(o);
  EXPECT_FALSE(FreeClass(base));
  EXPECT_TRUE(FreeClass(sub));    // subclass before superclass
  EXPECT_TRUE(FreeClass(base));
  EXPECT_FALSE(FreeClass(nullptr));
  EXPECT_FALSE(FreeClass(FindClass("rootclass")));
  EXPECT_EQ(MakeClass(nullptr, "no such class", nullptr, 0, 0), nullptr);
  EXPECT_EQ(MakeClass(nullptr, "rootclass", nullptr, 0x7FFFFFFF, 0), nullptr);
}

TEST(Boopsi, PublicClassesAreFoundByNameAndOneDispatcherServesTwo) {
  std::vector<std::string> log;
  IClass* one = MakeClass("test.one", "rootclass", nullptr, sizeof(basedata), 0, basedispatch);
  IClass* two = MakeClass("test.two", "rootclass", nullptr, sizeof(basedata), 0, basedispatch);
  one->cl_UserData = two->cl_UserData = IPTR(&log);
  EXPECT_EQ(NewObject(nullptr, "test.one", TAG_DONE), nullptr);  // not public yet
  AddClass(one);
  AddClass(two);
  IClass* impostor = MakeClass("test.one", "rootclass", nullptr, 0, 0);
  AddClass(impostor);  // the name is taken: refused
  EXPECT_EQ(FindClass("test.one"), one);
  EXPECT_TRUE(FreeClass(impostor));

  Object* a = NewObject(nullptr, "test.one", ATTR_A, 1, TAG_DONE);
  Object* b = NewObject(nullptr, "test.two", ATTR_A, 2, TAG_DONE);
  ASSERT_TRUE(a && b);
  IPTR va = 0, vb = 0;
  GetAttr(ATTR_A, a, &va);
  GetAttr(ATTR_A, b, &vb);
  // The dispatcher finds its data through the cl it is handed, so one function keeps the values of
  // two classes apart.
  EXPECT_EQ(va, 1u);
  EXPECT_EQ(vb, 2u);
  DisposeObject(a);
  DisposeObject(b);

  // A writable cl_ID: a class may take its name after creation.
  IClass* late = MakeClass(nullptr, "test.two", nullptr, 0, 0);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->cl_Super, two);
  late->cl_ID = "test.late";
  AddClass(late);
  EXPECT_EQ(FindClass("test.late"), late);
  EXPECT_FALSE(FreeClass(two));
  EXPECT_TRUE(FreeClass(late));
  EXPECT_EQ(FindClass("test.late"), nullptr);
  RemoveClass(one);
  EXPECT_EQ(FindClass("test.one"), nullptr);
  EXPECT_TRUE(FreeClass(one));
  EXPECT_TRUE(FreeClass(two));
}

namespace {
IPTR throwingdispatch(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID == M_WHO) throw std::runtime_error("raised");
  return DoSuperMethodA(cl, obj, msg);
}
IPTR handentry(Hook* h, APTR obj, APTR msg) {
  // The cast needs the dispatcher Hook to be the first member of IClass, so that both share one
  // address.
  IClass* cl = reinterpret_cast<IClass*>(h);
  if (static_cast<Msg>(msg)->MethodID == M_WHO) return cl->cl_UserData;
  return DoSuperMethodA(cl, static_cast<Object*>(obj), static_cast<Msg>(msg));
}
}  // namespace

TEST(Boopsi, ExceptionsReachTheCallerAndHandSetHooksWork) {
  IClass* thrower = MakeClass(nullptr, "rootclass", nullptr, 0, 0, throwingdispatch);
  Object* o = NewObject(thrower, nullptr, TAG_DONE);
  ASSERT_NE(o, nullptr);
  EXPECT_THROW(DoMethod(o, M_WHO, 0), std::runtime_error);
  DisposeObject(o);  // the object is still sound
  EXPECT_TRUE(FreeClass(thrower));

  IClass* hand = MakeClass(nullptr, "rootclass", nullptr, 0, 0);
  // The entry is installed after MakeClass and before the first object, since OM_NEW already runs
  // through it.
  hand->cl_Dispatcher.h_Entry = handentry;
  hand->cl_UserData = 77;
  IClass* passer = MakeClass(nullptr, nullptr, hand, 8, 0);  // no dispatcher: passes everything on
  Object* p = NewObject(passer, nullptr, TAG_DONE);
  ASSERT_NE(p, nullptr);
  // The 77 can come only from hand: passer forwards M_WHO, and handentry gets the hook of its own
  // class.
  EXPECT_EQ(DoMethod(p, M_WHO), 77u);
  DisposeObject(p);
  EXPECT_TRUE(FreeClass(passer));
  EXPECT_TRUE(FreeClass(hand));
}

TEST(Boopsi, ClassesAreSharedAcrossThreads) {
  IClass* shared = MakeClass("test.shared", "rootclass", nullptr, sizeof(LONG), 0,
                             [](IClass* cl, Object* obj, Msg msg) -> IPTR {
                               return DoSuperMethodA(cl, obj, msg);
                             });
  AddClass(shared);
  std::vector<std::thread> threads;
  // Four threads of 500 rounds create 2000 subclasses and 4000 objects against the one shared
  // class, so its counters and the lookup by name are used concurrently.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) {
        IClass* mine = MakeClass(nullptr, "test.shared", nullptr, 16, 0);
        Object* o = NewObject(nullptr, "test.shared", TAG_DONE);
        Object* p = NewObject(mine, nullptr, TAG_DONE);
        DisposeObject(o);
        DisposeObject(p);
        FreeClass(mine);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared->cl_ObjectCount, 0u);
  EXPECT_EQ(shared->cl_SubclassCount, 0u);
  EXPECT_TRUE(FreeClass(shared));
}

TEST(Boopsi, ObjectListsLinkUnlinkAndSurviveDisposal) {
  IClass* plain = MakeClass(nullptr, "rootclass", nullptr, 0, 0);
  Object* o[4];
  for (Object*& p : o) p = NewObject(plain, nullptr, TAG_DONE);
  ObjectList list;
  InitObjectList(&list);
  EXPECT_TRUE(ObjectListEmpty(&list));
  auto order = [&] {
    std::vector<int> v;
    APTR state = list.mlh_Head;
    while (Object* x = NextObject(&state))
      for (int i = 0; i < 4; ++i)
        if (x == o[i]) v.push_back(i);
    return v;
  };
  EXPECT_EQ(DoMethod(o[1], OM_ADDTAIL, &list), 1u);
  EXPECT_EQ(DoMethod(o[3], OM_ADDTAIL, &list), 1u);
  EXPECT_EQ(DoMethod(o[3], OM_ADDTAIL, &list), 0u);  // already in a list
  // A null predecessor means the front. The list goes from 1,3 to 0,1,3, and the next insert after
  // o[1] makes it 0,1,2,3.
  EXPECT_TRUE(InsertObject(&list, o[0], nullptr));
  EXPECT_TRUE(InsertObject(&list, o[2], o[1]));
  EXPECT_FALSE(InsertObject(&list, o[2], o[1]));
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(ObjectListOf(o[2]), &list);

  // Removing the object just returned by NextObject keeps the walk going.
  APTR state = list.mlh_Head;
  // NextObject has already moved state to the successor when it returns x, so unlinking x doesn't
  // break the walk.
  while (Object* x = NextObject(&state))
    if (x == o[1] || x == o[3]) DoMethod(x, OM_REMOVE);
  EXPECT_EQ(order(), (std::vector<int>{0, 2}));
  DoMethod(o[3], OM_REMOVE);  // in no list: harmless
  EXPECT_EQ(ObjectListOf(o[3]), nullptr);

  DisposeObject(o[0]);  // disposal unlinks
  EXPECT_EQ(order(), (std::vector<int>{2}));
  DisposeObject(o[2]);
  EXPECT_TRUE(ObjectListEmpty(&list));
  // These two were unlinked earlier, so disposal must cope with an object in no list. After them
  // no object holds plain and it can be freed.
  DisposeObject(o[1]);
  DisposeObject(o[3]);
  EXPECT_TRUE(FreeClass(plain));
}

namespace {
struct plainrecord {
  LONG width;
  LONG height;
};
IPTR recorddispatch(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID == OM_GET) {
    auto* get = reinterpret_cast<opGet*>(msg);
    auto* r = INST_DATA<plainrecord>(cl, obj);
    if (get->opg_AttrID == ATTR_A) {
      *get->opg_Storage = IPTR(r->width);
      return TRUE;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
}  // namespace

// Rootclass puts no instance data in front, so the record of its direct subclass starts at the
// object's own address and pointers to either can be cast to the other. This wouldn't hold one
// level down, where a superclass's record comes first.
TEST(Boopsi, ARecordBelowRootclassIsItsOwnObject) {
  IClass* cl = MakeClass(nullptr, "rootclass", nullptr, sizeof(plainrecord), 0, recorddispatch);
  Object* o = NewObject(cl, nullptr, TAG_DONE);
  ASSERT_NE(o, nullptr);
  auto* r = reinterpret_cast<plainrecord*>(o);
  EXPECT_EQ(static_cast<void*>(r), INST_DATA(cl, o));
  r->width = 640;
  IPTR v = 0;
  EXPECT_TRUE(GetAttr(ATTR_A, reinterpret_cast<Object*>(r), &v));
  EXPECT_EQ(v, 640u);
  DisposeObject(o);
  EXPECT_TRUE(FreeClass(cl));
}
