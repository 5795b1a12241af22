// asl.library: scripted requesters.
#include "platform/asl/asl.h"

#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/exec/boot.h"
#include "platform/exec/exec.h"
#include "platform/exec/faults.h"
#include "platform/asl/aslwindow.h"

namespace {

// Answers requests from a queue of prepared answers or from a window, and keeps a record of each
// one. Allocation wraps the public record in a requester that also owns its tags and texts; a
// request merges its own tags with those, records the result, fetches an answer and, if it is
// accepted, copies it into the requester and renews the public pointers. Script, records and
// driver are shared by all requesters and touched only under one lock. That lock is released
// before a window opens, because the window code takes it again through currentdriver().
struct requester {
  union {
    FileRequester file;
    FontRequester font;
  } pub{};  // first, so the caller's pointer is the public record
  ULONG type = 0;
  std::vector<std::pair<Tag, IPTR>> alloctags;
  std::string file, drawer, fontname;
};

struct aslstate {
  std::mutex lock;
  std::deque<platform::aslanswer> script;
  std::vector<platform::aslrecord> records;
  platform::aslwindowdriver driver;
};

// Made on first use, so static initialisers can call it, and never deleted, so the shutdown
// handler still finds it whatever order statics are destroyed in.
aslstate& state() {
  static auto* s = new aslstate;
  return *s;
}

void collect(const TagItem* tags, std::vector<std::pair<Tag, IPTR>>& out) {
  const TagItem* state = tags;
  while (const TagItem* t = NextTagItem(&state)) out.emplace_back(t->ti_Tag, t->ti_Data);
}

[[maybe_unused]] const bool registered = [] {
  platform::addbuiltinlibrary("asl.library", 50, 1);
  platform::atshutdown([] {
    std::lock_guard g(state().lock);
    state().script.clear();
    state().records.clear();
    state().driver = nullptr;
  });
  return true;
}();

// Shows the requester's window and turns the user's choice into an answer.
platform::aslanswer ask(requester* r, const platform::aslrecord& rec) {
  platform::aslanswer a;
  if (r->type == ASL_FileRequest) {
    asl::filequery q;
    q.title = rec.title;
    // An empty initial drawer or file falls back on the last accepted choice, so a requester used
    // twice reopens where the user left it unless a tag says otherwise.
    q.drawer = rec.initialdrawer.empty() ? r->drawer : rec.initialdrawer;
    q.file = rec.initialfile.empty() ? r->file : rec.initialfile;
    q.save = rec.savemode;
    q.drawersonly = rec.drawersonly;
    if (asl::runfilewindow(q)) {
      a.what = rec.drawersonly ? platform::aslanswer::drawerchosen : platform::aslanswer::filechosen;
      a.drawer = q.drawer;
      a.file = q.file;
    }
  } else {
    asl::fontquery q;
    q.title = rec.title;
    std::string name = r->fontname;
    // The window lists bare family names, so "Sans.font" goes in as "Sans"; a name that is nothing
    // but ".font" is left whole.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".font") == 0) name.resize(name.size() - 5);
    q.family = name;
    q.size = r->pub.font.fo_Attr.ta_YSize;
    if (asl::runfontwindow(q)) {
      a.what = platform::aslanswer::fontchosen;
      a.fontname = q.family;
      a.fontsize = q.size;
    }
  }
  return a;
}

}  // namespace

APTR AllocAslRequest(ULONG type, const TagItem* tags) {
  if ((type != ASL_FileRequest && type != ASL_FontRequest) || platform::faultpoint("AllocAslRequest")) return nullptr;
  auto* r = new requester;
  r->type = type;
  collect(tags, r->alloctags);
  if (type == ASL_FileRequest) {
    r->pub.file.fr_File = r->file.data();
    r->pub.file.fr_Drawer = r->drawer.data();
  } else {
    r->pub.font.fo_Attr = TextAttr{r->fontname.c_str(), 0, 0, 0};
  }
  return &r->pub;
}

void FreeAslRequest(APTR p) { delete reinterpret_cast<requester*>(p); }

BOOL AslRequest(APTR p, const TagItem* tags) {
  if (!p) return FALSE;
  auto* r = reinterpret_cast<requester*>(p);
  platform::aslrecord rec;
  rec.type = r->type;
  rec.tags = r->alloctags;
  collect(tags, rec.tags);
  // A later null text replaces an earlier one with "", which for the drawer and file means the
  // last choice is used.
  for (const auto& [tag, data] : rec.tags) {  // later tags override earlier ones
    const char* text = reinterpret_cast<const char*>(data);
    if (tag == ASLFR_TitleText) rec.title = text ? text : "";
    if (tag == ASLFR_InitialDrawer) rec.initialdrawer = text ? text : "";
    if (tag == ASLFR_InitialFile) rec.initialfile = text ? text : "";
    if (tag == ASLFR_DoSaveMode) rec.savemode = data != 0;
    if (tag == ASLFR_DrawersOnly) rec.drawersonly = data != 0;
  }
  platform::aslanswer a;
  bool scripted = false, driven = false;
  {
    std::lock_guard g(state().lock);
    // Recorded before an answer is sought, so cancelled requests show up too.
    state().records.push_back(rec);
    if (!state().script.empty()) {
      a = state().script.front();
      state().script.pop_front();
      scripted = true;
    }
    // Only its presence is noted here; runmodal fetches the driver itself.
    driven = bool(state().driver);
  }
  if (!scripted && (driven || !std::getenv("KESTREL_TESTING"))) a = ask(r, rec);
  if (r->type == ASL_FileRequest && (a.what == platform::aslanswer::filechosen || a.what == platform::aslanswer::drawerchosen)) {
    // Assigning may move a string's characters, so the public pointers are taken afresh
    // afterwards. A cancelled request does not get here and leaves the previous texts valid.
    r->drawer = a.drawer;
    r->file = a.what == platform::aslanswer::filechosen ? a.file : "";
    r->pub.file.fr_Drawer = r->drawer.data();
    r->pub.file.fr_File = r->file.data();
    return TRUE;
  }
  if (r->type == ASL_FontRequest && a.what == platform::aslanswer::fontchosen && !a.fontname.empty()) {
    r->fontname = a.fontname + ".font";
    r->pub.font.fo_Attr = TextAttr{r->fontname.c_str(), a.fontsize, 0, 0};
    return TRUE;
  }
  return FALSE;
}

namespace platform {

void pushaslanswer(const aslanswer& answer) {
  std::lock_guard g(state().lock);
  state().script.push_back(answer);
}

void clearaslanswers() {
  std::lock_guard g(state().lock);
  state().script.clear();
}

std::vector<aslrecord> aslrequests() {
  std::lock_guard g(state().lock);
  return state().records;
}

void setaslwindowdriver(aslwindowdriver driver) {
  std::lock_guard g(state().lock);
  state().driver = std::move(driver);
}

}  // namespace platform

namespace asl {

platform::aslwindowdriver currentdriver() {
  std::lock_guard g(state().lock);
  return state().driver;
}

}  // namespace asl
