#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exec/serial.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"

using namespace platform::mui;

namespace {

// A probe class over Notify.mui: VALUE is change-only (an unchanged set is dropped before it reaches
// Notify), EVENT passes every set, SWALLOW never reaches Notify. Its methods write to a log.
constexpr ULONG PROBE_VALUE = TAG_USER | 0x7701, PROBE_EVENT = TAG_USER | 0x7702,
                PROBE_SWALLOW = TAG_USER | 0x7703;
// In a method message word 0 is the method ID, so the parameters listed in braces begin at w[1] in
// the dispatcher.
constexpr ULONG M_LOG = TAG_USER | 0x7710;       // {text, value}
constexpr ULONG M_LOGVALUE = TAG_USER | 0x7711;  // {text}: logs the current VALUE
constexpr ULONG M_CLAMP = TAG_USER | 0x7712;     // {max}
constexpr ULONG M_DISPOSE = TAG_USER | 0x7713;   // disposes the object
constexpr ULONG M_NOTIFYLATE = TAG_USER | 0x7714;  // installs a VALUE EveryTime log notification
constexpr ULONG M_KILL = TAG_USER | 0x7715;      // {attr}: KillNotify on itself

// Shared by all probe objects, so entries from different objects interleave in the order the
// actions ran. Tests clear it between steps; without that an expectation would also see the
// earlier entries.
std::vector<std::string> logged;

// Instance data of the probe. A set that changes nothing is recognised by comparing with value,
// which starts at the PROBE_VALUE tag given at creation, or 0 without one.
struct probedata {
  LONG value;
  LONG event;
};

// Attribute sets are filtered here before the superclass sees them, and that is what decides
// whether a notification can fire. During OM_NEW obj is not yet an instance, so d must not be used
// in that case; the data is taken from the object the superclass returns.
IPTR probedispatch(IClass* cl, Object* obj, Msg msg) {
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  auto* d = static_cast<probedata*>(INST_DATA(cl, obj));
  switch (msg->MethodID) {
    case OM_NEW: {
      // The superclass creates the object and may return null, in which case there is no instance
      // data to fill and null goes back to the caller.
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (o)
        INST_DATA<probedata>(cl, o)->value =
            LONG(GetTagData(PROBE_VALUE, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList));
      return IPTR(o);
    }
    case OM_SET: {
      auto* set = reinterpret_cast<opSet*>(msg);
      // Holds pointers into the caller's tag list, so it is valid just for this one message. The
      // list itself is left unmodified.
      std::vector<const TagItem*> drop;
      const TagItem* state = set->ops_AttrList;
      // NextTagItem resolves the control tags, so skipped or ignored entries never reach the
      // comparisons below.
      while (const TagItem* t = NextTagItem(&state)) {
        if (t->ti_Tag == PROBE_VALUE) {
          // State is updated while walking, so a repeated tag is compared with the one before it.
          // Starting from 0, the values 2, 2, 3 keep the first, drop the second and keep the
          // third, which gives two notifications.
          if (d->value == LONG(t->ti_Data))
            drop.push_back(t);
          else
            d->value = LONG(t->ti_Data);
        } else if (t->ti_Tag == PROBE_EVENT) {
          d->event = LONG(t->ti_Data);
        } else if (t->ti_Tag == PROBE_SWALLOW) {
          drop.push_back(t);
        }
      }
      // What is left goes up in a single set, after the new state has been stored. An action that
      // reads PROBE_VALUE during delivery therefore gets the new value.
      return DoSuperSetWithout(cl, obj, set, drop);
    }
    case OM_GET: {
      auto* get = reinterpret_cast<opGet*>(msg);
      // Sign extension through SIPTR makes a negative LONG read back as the same negative number
      // in the wider IPTR.
      if (get->opg_AttrID == PROBE_VALUE) {
        *get->opg_Storage = IPTR(SIPTR(d->value));
        return TRUE;
      }
      break;
    }
    // The value is printed at full signed width, so 0xFFFFFFFF shows as 4294967295 and not as -1.
    case M_LOG:
      logged.push_back(std::string(reinterpret_cast<const char*>(w[1])) + "=" +
                       std::to_string(SIPTR(w[2])));
      return 0;
    case M_LOGVALUE:
      logged.push_back(std::string(reinterpret_cast<const char*>(w[1])) + "=" + std::to_string(d->value));
      return 0;
    // SetAttrs sends a nested OM_SET to the same object, so the VALUE notifications it causes have
    // run by the time this method returns. A value at or below the maximum causes no set at all.
    case M_CLAMP:
      if (d->value > LONG(w[1])) SetAttrs(obj, PROBE_VALUE, LONG(w[1]), TAG_DONE);
      return 0;
    // The instance data is gone after this call, so the method returns without using d or obj
    // again.
    case M_DISPOSE:
      DisposeObject(obj);
      return 0;
    case M_NOTIFYLATE:
      DoMethod(obj, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "late",
               MUIV_TriggerValue);
      return 0;
    case M_KILL:
      return DoMethod(obj, MUIM_KillNotify, ULONG(w[1]));
  }
  return DoSuperMethodA(cl, obj, msg);
}

// Keeps the probe class and the objects made from it for one test. The class must exist before the
// first object and may go only after the last one.
class Notify : public ::testing::Test {
 protected:
  void SetUp() override {
    logged.clear();
    before = platform::boopsiobjectcount();
    probe = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr, sizeof(probedata), probedispatch);
    ASSERT_NE(probe, nullptr);
  }
  void TearDown() override {
    // Objects go first: the count is compared once they are gone, and a class can be deleted only
    // when it has no instances left.
    for (Object* o : made) MUI_DisposeObject(o);
    EXPECT_EQ(platform::boopsiobjectcount(), before);
    EXPECT_TRUE(MUI_DeleteCustomClass(probe));
  }
  // Registers the object for disposal in TearDown, so the caller must not dispose it without
  // calling forget, or it would be disposed twice.
  Object* make(IPTR udata = 0) {
    Object* o = NewObject(probe->mcc_Class, nullptr, MUIA_UserData, udata, TAG_DONE);
    EXPECT_NE(o, nullptr);
    made.push_back(o);
    return o;
  }
  // Forget an object that a test disposed itself (or that a family owns).
  void forget(Object* o) { std::erase(made, o); }

  MUI_CustomClass* probe = nullptr;
  std::vector<Object*> made;
  ULONG before = 0;
};

}  // namespace

// Runs one notification per table row on a fresh object, so PROBE_VALUE starts at 0 and no earlier
// row can add to the log.
TEST_F(Notify, TriggerValuesAndFiltering) {
  struct Case {
    const char* what;
    ULONG attr;
    IPTR trigger;
    IPTR arg;  // what the action gets: a constant or MUIV_(Not)TriggerValue
    std::vector<TagItem> set;
    std::vector<std::string> expect;
  };
  // A trigger of -1 fills the whole IPTR, while the row that uses it sets just the low 32 bits.
  // The two still have to match, and the action receives the value as it was set.
  const IPTR minus1 = IPTR(SIPTR(-1));
  // In the last row TAG_SKIP with 1 jumps over the EVENT 8 entry, so 9 is the one value delivered.
  // MUIA_NoNotify counts for the whole set, even when it stands behind the attribute.
  const Case cases[] = {
      {"value matches", PROBE_EVENT, 5, MUIV_TriggerValue, {{PROBE_EVENT, 5}}, {"n=5"}},
      {"value differs", PROBE_EVENT, 5, MUIV_TriggerValue, {{PROBE_EVENT, 6}}, {}},
      {"every time", PROBE_EVENT, MUIV_EveryTime, MUIV_TriggerValue, {{PROBE_EVENT, 6}}, {"n=6"}},
      {"constant argument", PROBE_EVENT, MUIV_EveryTime, 42, {{PROBE_EVENT, 6}}, {"n=42"}},
      {"not trigger of 0", PROBE_EVENT, MUIV_EveryTime, MUIV_NotTriggerValue, {{PROBE_EVENT, 0}}, {"n=1"}},
      {"not trigger of 7", PROBE_EVENT, MUIV_EveryTime, MUIV_NotTriggerValue, {{PROBE_EVENT, 7}}, {"n=0"}},
      {"NoNotify after the tag", PROBE_EVENT, MUIV_EveryTime, 1,
       {{PROBE_EVENT, 5}, {MUIA_NoNotify, TRUE}}, {}},
      {"NoNotify FALSE", PROBE_EVENT, MUIV_EveryTime, 1, {{MUIA_NoNotify, FALSE}, {PROBE_EVENT, 5}}, {"n=1"}},
      {"-1 set as 0xFFFFFFFF", PROBE_EVENT, minus1, MUIV_TriggerValue, {{PROBE_EVENT, 0xFFFFFFFFu}},
       {"n=4294967295"}},
      {"event attribute repeats", PROBE_EVENT, 3, 1, {{PROBE_EVENT, 3}, {PROBE_EVENT, 3}}, {"n=1", "n=1"}},
      {"change-only, unchanged", PROBE_VALUE, MUIV_EveryTime, MUIV_TriggerValue, {{PROBE_VALUE, 0}}, {}},
      {"change-only, changed twice", PROBE_VALUE, MUIV_EveryTime, MUIV_TriggerValue,
       {{PROBE_VALUE, 2}, {PROBE_VALUE, 2}, {PROBE_VALUE, 3}}, {"n=2", "n=3"}},
      {"swallowed by the class", PROBE_SWALLOW, MUIV_EveryTime, 1, {{PROBE_SWALLOW, 1}}, {}},
      {"control tags in the set", PROBE_EVENT, MUIV_EveryTime, MUIV_TriggerValue,
       {{TAG_IGNORE, 0}, {TAG_SKIP, 1}, {PROBE_EVENT, 8}, {PROBE_EVENT, 9}}, {"n=9"}},
  };
  for (const Case& c : cases) {
    logged.clear();
    Object* o = make();
    DoMethod(o, MUIM_Notify, c.attr, c.trigger, MUIV_Notify_Self, 3, M_LOG, "n", c.arg);
    // Copied because the table is const and the list still needs its TAG_DONE terminator.
    std::vector<TagItem> tags = c.set;
    tags.push_back({TAG_DONE, 0});
    SetAttrsA(o, tags.data());
    EXPECT_EQ(logged, c.expect) << c.what;
  }
}

// The second notification on a sets b, whose own notification has to finish before a goes on to
// its third.
TEST_F(Notify, DeliveryIsDepthFirstInInstallOrderAndTagOrder) {
  Object* a = make();
  Object* b = make();
  DoMethod(a, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "a1", MUIV_TriggerValue);
  DoMethod(a, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, b, 3, MUIM_Set, PROBE_EVENT, MUIV_TriggerValue);
  DoMethod(a, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "a3", MUIV_TriggerValue);
  DoMethod(b, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "b", MUIV_TriggerValue);
  DoMethod(a, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "v", MUIV_TriggerValue);
  // EVENT 1 gives a1, then b through the nested set, then a3. VALUE 2 follows, and EVENT 3 runs
  // the same three again, so repeated tags are not merged.
  SetAttrs(a, PROBE_EVENT, 1, PROBE_VALUE, 2, PROBE_EVENT, 3, TAG_DONE);
  EXPECT_EQ(logged, (std::vector<std::string>{"a1=1", "b=1", "a3=1", "v=2", "a1=3", "b=3", "a3=3"}));

  // MUIM_NoNotifySet silences the source; the set it makes elsewhere is a set of its own.
  logged.clear();
  // With a silent, its forwarding notification does not run either, so b is not set to 4 and logs
  // nothing.
  DoMethod(a, MUIM_NoNotifySet, PROBE_EVENT, 4);
  EXPECT_TRUE(logged.empty());
  DoMethod(b, MUIM_Set, PROBE_EVENT, 5);
  EXPECT_EQ(logged, (std::vector<std::string>{"b=5"}));
}

TEST_F(Notify, ObserversSeeTheStateThatEarlierNotificationsLeft) {
  // A clamp installed first runs (and finishes its nested set) before the later observer reads.
  Object* field = make();
  DoMethod(field, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, MUIV_Notify_Self, 2, M_CLAMP, 1280);
  DoMethod(field, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "value", MUIV_TriggerValue);
  DoMethod(field, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, MUIV_Notify_Self, 2, M_LOGVALUE, "seen");
  // Stores 5000 without a notification, so the value is over the limit before the clamp has run.
  SetAttrs(field, MUIA_NoNotify, TRUE, PROBE_VALUE, 5000, TAG_DONE);
  EXPECT_TRUE(logged.empty());
  // The clamp finds 5000 above 1280 and sets 1280. That nested set logs "value=1280", and after it
  // the third notification reads the clamped state and logs "seen=1280".
  SetAttrs(field, PROBE_EVENT, TRUE, TAG_DONE);
  EXPECT_EQ(logged, (std::vector<std::string>{"value=1280", "seen=1280"}));

  // A notification that sets its own source again: the nested set delivers completely first, and
  // change-only filtering ends the bounce.
  logged.clear();
  Object* x = make();
  Object* y = make();
  // Setting x to 9 sets y to 9, and y sets x to 9 again. The probe drops that last set as
  // unchanged, so the loop ends and y logs once.
  DoMethod(x, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, y, 3, MUIM_Set, PROBE_VALUE, MUIV_TriggerValue);
  DoMethod(y, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, x, 3, MUIM_Set, PROBE_VALUE, MUIV_TriggerValue);
  DoMethod(y, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "y", MUIV_TriggerValue);
  set(x, PROBE_VALUE, 9);
  EXPECT_EQ(get(y, PROBE_VALUE), 9u);
  EXPECT_EQ(logged, (std::vector<std::string>{"y=9"}));
}

// Changes the notification list, or frees the object itself, while a delivery is walking through
// it.
TEST_F(Notify, InstallingKillingAndDisposingDuringDelivery) {
  Object* o = make();
  DoMethod(o, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, MUIV_Notify_Self, 1, M_NOTIFYLATE);
  DoMethod(o, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "early", MUIV_TriggerValue);
  set(o, PROBE_VALUE, 1);
  EXPECT_EQ(logged, (std::vector<std::string>{"early=1"}));  // "late" waits for the next set
  logged.clear();
  set(o, PROBE_VALUE, 2);
  EXPECT_EQ(logged, (std::vector<std::string>{"early=2", "late=2"}));
  // Both sets ran M_NOTIFYLATE and each added a "late" entry: two original notifications plus two
  // late ones.
  EXPECT_EQ(notifications(o).size(), 4u);

  // Killing from inside: the notifications after the killer never run.
  logged.clear();
  DoMethod(o, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, MUIV_Notify_Self, 2, M_KILL, PROBE_EVENT);
  DoMethod(o, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "killed", 0);
  set(o, PROBE_EVENT, 1);
  EXPECT_TRUE(logged.empty());
  // Both EVENT notifications are gone, the killer included, and the four on PROBE_VALUE remain.
  EXPECT_EQ(notifications(o).size(), 4u);
  set(o, PROBE_EVENT, 1);
  EXPECT_TRUE(logged.empty());
  // One call removes all four VALUE notifications and returns TRUE. The next call finds none and
  // returns FALSE.
  EXPECT_EQ(DoMethod(o, MUIM_KillNotify, PROBE_VALUE), TRUE);
  EXPECT_TRUE(notifications(o).empty());
  EXPECT_EQ(DoMethod(o, MUIM_KillNotify, PROBE_VALUE), FALSE);

  // Disposed by its own notification: the delivery stops, nothing touches the freed object.
  Object* doomed = make();
  // Must come before the set below, since the object disposes itself there and TearDown would
  // otherwise dispose it again.
  forget(doomed);
  DoMethod(doomed, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, MUIV_Notify_Self, 1, M_DISPOSE);
  DoMethod(doomed, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, o, 3, M_LOG, "after", 0);
  ULONG alive = platform::boopsiobjectcount();
  // The first EVENT disposes the object. Neither the "after" notification, though it is aimed at
  // the living o, nor the second EVENT tag may be delivered.
  SetAttrs(doomed, PROBE_EVENT, 1, PROBE_EVENT, 2, TAG_DONE);
  EXPECT_EQ(platform::boopsiobjectcount(), alive - 1);
  EXPECT_TRUE(logged.empty());
}

TEST_F(Notify, DestinationsMultiSetCallHookAndKillByObject) {
  Object* self = make();
  Object* p = make();
  Object* q = make();
  Object* win = make();
  Object* app = make();
  // Window and application links are absent at first: those notifications are skipped.
  DoMethod(self, MUIM_Notify, PROBE_EVENT, 1, MUIV_Notify_Window, 3, M_LOG, "win", MUIV_TriggerValue);
  DoMethod(self, MUIM_Notify, PROBE_EVENT, 1, MUIV_Notify_Application, 3, M_LOG, "app", MUIV_TriggerValue);
  set(self, PROBE_EVENT, 1);
  EXPECT_TRUE(logged.empty());
  // The symbolic destinations are looked up at delivery, so the notifications installed above
  // start to work without being installed again.
  setnotifylinks(self, win, app);
  EXPECT_EQ(_win(self), win);
  EXPECT_EQ(_app(self), app);
  {
    // Records the deliveries made during its lifetime, with source, attribute, value, target and
    // message.
    notifytrace trace;
    set(self, PROBE_EVENT, 1);
    EXPECT_EQ(logged, (std::vector<std::string>{"win=1", "app=1"}));
    auto ev = trace.events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].source, self);
    EXPECT_EQ(ev[0].attr, PROBE_EVENT);
    EXPECT_EQ(ev[0].value, 1u);
    EXPECT_EQ(ev[0].target, win);
    EXPECT_EQ(ev[1].target, app);
    EXPECT_EQ(ev[1].method(), M_LOG);
    // The message is {M_LOG, "app", 1}: MUIV_TriggerValue has already been replaced by the value
    // that was set.
    EXPECT_EQ(ev[1].message[2], 1u);
  }

  // MultiSet sets the listed objects, not the one that runs it.
  DoMethod(self, MUIM_MultiSet, PROBE_VALUE, 77, p, q, nullptr);
  EXPECT_EQ(get(p, PROBE_VALUE), 77u);
  EXPECT_EQ(get(q, PROBE_VALUE), 77u);
  EXPECT_EQ(get(self, PROBE_VALUE), 0u);

  // CallHook passes the object and a pointer to the words after the hook.
  struct seen {
    Object* obj;
    IPTR words[3];
  } s{};
  Hook h{};
  h.h_Data = &s;
  // A lambda used as a plain function pointer cannot capture, so the result structure travels
  // through h_Data.
  h.h_Entry = [](Hook* hook, APTR obj, APTR msg) -> IPTR {
    auto* r = static_cast<seen*>(hook->h_Data);
    r->obj = static_cast<Object*>(obj);
    for (int i = 0; i < 3; ++i) r->words[i] = static_cast<IPTR*>(msg)[i];
    return 0;
  };
  // The count of 5 covers the method ID, the hook and three words. The trigger value is replaced
  // in the last of them, so setting 9 hands the hook 0x1234, 2 and 9.
  DoMethod(self, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, MUIV_Notify_Self, 5, MUIM_CallHook, &h,
           0x1234, 2, MUIV_TriggerValue);
  set(self, PROBE_VALUE, 9);
  EXPECT_EQ(s.obj, self);
  EXPECT_EQ(s.words[0], 0x1234u);
  EXPECT_EQ(s.words[1], 2u);
  EXPECT_EQ(s.words[2], 9u);

  // KillNotifyObj removes only the notifications aimed at that destination.
  DoMethod(self, MUIM_KillNotifyObj, PROBE_EVENT, MUIV_Notify_Window);
  logged.clear();
  set(self, PROBE_EVENT, 1);
  EXPECT_EQ(logged, (std::vector<std::string>{"app=1"}));

  // Bad installs fail.
  EXPECT_EQ(DoMethod(self, MUIM_Notify, PROBE_EVENT, 1, self, 0), FALSE);
  // The parameter count must be at least 1, for the method ID, and at most MUI_MaxNotifyParams.
  // Both ends are tried, and the failed install returns FALSE.
  EXPECT_EQ(DoMethod(self, MUIM_Notify, PROBE_EVENT, 1, self, MUI_MaxNotifyParams + 1), FALSE);
}

TEST_F(Notify, UserDataAndOtherNotifyAttributes) {
  Object* o = NewObject(probe->mcc_Class, nullptr, MUIA_UserData, 7, MUIA_ObjectID, MAKE_ID('T', 'E', 'S', 'T'),
                        TAG_DONE);
  ASSERT_NE(o, nullptr);
  // Added after the null check, as this object was not created through make but still has to be
  // disposed in TearDown.
  made.push_back(o);
  EXPECT_EQ(get(o, MUIA_UserData), 7u);
  EXPECT_EQ(get(o, MUIA_ObjectID), MAKE_ID('T', 'E', 'S', 'T'));
  EXPECT_EQ(get(o, MUIA_Version), MUIMASTER_VERSION);
  nnset(o, MUIA_UserData, 8);
  EXPECT_EQ(get(o, MUIA_UserData), 8u);
  EXPECT_EQ(get(o, TAG_USER | 0x1, 99), 99u);  // unknown: FALSE through the whole chain
  // The fallback 5 is not returned because the attribute is answered, with 0 for an object without
  // a parent.
  EXPECT_EQ(get(o, MUIA_Parent, 5), 0u);
  IPTR store = 0;
  // The search goes by the user data as it is now, 8 since the nnset above. With 9 nothing matches
  // and the method returns FALSE.
  EXPECT_EQ(DoMethod(o, MUIM_GetUData, 8, PROBE_VALUE, &store), TRUE);
  EXPECT_EQ(DoMethod(o, MUIM_GetUData, 9, PROBE_VALUE, &store), FALSE);
  EXPECT_EQ(DoMethod(o, MUIM_Export, 0), 0u);
}

TEST_F(Notify, AnExceptionFromAnActionReachesTheSetterAndLeavesTheObjectSound) {
  Object* o = make();
  Hook thrower{};
  thrower.h_Entry = [](Hook*, APTR, APTR) -> IPTR { throw 17; };
  // Triggers on 1 alone, so the later set to 2 passes this notification by and reaches the killer
  // behind it.
  DoMethod(o, MUIM_Notify, PROBE_EVENT, 1, MUIV_Notify_Self, 2, MUIM_CallHook, &thrower);
  DoMethod(o, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, MUIV_Notify_Self, 2, M_KILL, PROBE_VALUE);
  DoMethod(o, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "v", MUIV_TriggerValue);
  // The throw ends the delivery at the first notification, so M_KILL does not run and the VALUE
  // notification survives for the next set.
  EXPECT_THROW(set(o, PROBE_EVENT, 1), int);
  EXPECT_TRUE(logged.empty());
  set(o, PROBE_VALUE, 3);
  EXPECT_EQ(logged, (std::vector<std::string>{"v=3"}));
  set(o, PROBE_EVENT, 2);  // kills the VALUE notification, which is removed once delivery ends
  // Three were installed and one is killed here. Its removal also shows that the aborted delivery
  // no longer counts as running.
  EXPECT_EQ(notifications(o).size(), 2u);
}

TEST_F(Notify, ALoopOfNotificationsEndsAtTheNestingLimit) {
  // A and B bound to each other on an attribute that notifies on every set: without a limit the
  // two recurse until the stack is gone.
  Object* a = make();
  Object* b = make();
  DoMethod(a, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, b, 3, MUIM_Set, PROBE_EVENT, MUIV_TriggerValue);
  DoMethod(b, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, a, 3, MUIM_Set, PROBE_EVENT, MUIV_TriggerValue);
  DoMethod(b, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "b", MUIV_TriggerValue);
  platform::clearserial();
  set(a, PROBE_EVENT, 7);
  // A's binding runs 16 deep, each run setting B once; the 17th is cut.
  EXPECT_EQ(logged.size(), 16u);
  int cuts = 0;
  for (const std::string& line : platform::seriallines())
    if (line.find("notification loop cut") != std::string::npos) ++cuts;
  EXPECT_EQ(cuts, 1);
  // The objects are sound afterwards and deliver again from the start.
  logged.clear();
  set(b, PROBE_EVENT, 8);
  EXPECT_EQ(logged.size(), 17u);  // B's own set first, then B's binding 16 deep

  // Legitimate re-entry is untouched: an action that sets its own attribute once more, and a
  // clamp that notifies again.
  logged.clear();
  platform::clearserial();
  Object* c = make();
  DoMethod(c, MUIM_Notify, PROBE_EVENT, 1, MUIV_Notify_Self, 3, MUIM_Set, PROBE_EVENT, 2);
  DoMethod(c, MUIM_Notify, PROBE_EVENT, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "c", MUIV_TriggerValue);
  DoMethod(c, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, MUIV_Notify_Self, 2, M_CLAMP, 10);
  DoMethod(c, MUIM_Notify, PROBE_VALUE, MUIV_EveryTime, MUIV_Notify_Self, 3, M_LOG, "v", MUIV_TriggerValue);
  set(c, PROBE_EVENT, 1);
  set(c, PROBE_VALUE, 50);
  EXPECT_EQ(logged, (std::vector<std::string>{"c=2", "c=1", "v=10", "v=50"}));
  for (const std::string& line : platform::seriallines()) EXPECT_EQ(line.find("loop cut"), std::string::npos);
}
