// asl.library: the requester windows.
#include "platform/asl/aslwindow.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <functional>
#include <cctype>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "platform/asl/asl.h"
#include "platform/diskfont/diskfont.h"
#include "platform/dos/dos.h"
#include "platform/dos/sysroot.h"
#include "platform/exec/exec.h"
#include "platform/input/input.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/controls.h"
#include "platform/mui/group.h"
#include "platform/mui/list.h"
#include "platform/mui/modal.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"

namespace asl {

// A name is appended directly after a ':' or '/', and otherwise gets a '/' in between: "Work:" and
// "a" give "Work:a", "Work:Docs" and "a" give "Work:Docs/a". An empty drawer yields the bare name,
// without a leading slash.
std::string joinpath(const std::string& drawer, const std::string& name) {
  if (drawer.empty()) return name;
  char last = drawer.back();
  return last == ':' || last == '/' ? drawer + name : drawer + "/" + name;
}

// Goes up one level by text alone, without looking at the disk. "Work:Docs/Sub/" first loses its
// trailing slash and becomes "Work:Docs", that becomes "Work:", and "Work:" stays as it is, so
// Parent stops at the volume root. A relative name without a slash, such as "Docs", gives "".
std::string parentpath(const std::string& drawer) {
  std::string d = drawer;
  while (!d.empty() && d.back() == '/') d.pop_back();
  size_t slash = d.rfind('/'), colon = d.find(':');
  // The slash only counts when it lies behind the colon; otherwise the volume part up to and
  // including the colon is the parent.
  if (slash != std::string::npos && (colon == std::string::npos || slash > colon)) return d.substr(0, slash);
  if (colon != std::string::npos) return d.substr(0, colon + 1);
  return "";
}

namespace {

// Matches p from pi against s from si. Plain characters and '?' advance both positions together; a
// wildcard tries each possible length by recursion, shortest first. For "#?.txt" and "a.txt", the
// rest ".txt" fails at position 0 and matches at position 1.
bool matchat(const std::string& p, size_t pi, const std::string& s, size_t si) {
  while (pi < p.size()) {
    // A '#' is a wildcard only when '?' follows it; any other '#' is compared as an ordinary
    // character.
    bool any = p[pi] == '*' || (p[pi] == '#' && pi + 1 < p.size() && p[pi + 1] == '?');
    if (any) {
      pi += p[pi] == '*' ? 1 : 2;
      // k runs up to and including s.size(), so the wildcard can also swallow the whole rest of
      // the name, which a pattern ending in "*" needs.
      for (size_t k = si; k <= s.size(); ++k)
        if (matchat(p, pi, s, k)) return true;
      return false;
    }
    if (si >= s.size()) return false;
    // The casts keep characters above 127 from reaching tolower as negative values, for which it
    // is undefined.
    if (p[pi] != '?' && std::tolower(static_cast<unsigned char>(p[pi])) != std::tolower(static_cast<unsigned char>(s[si])))
      return false;
    ++pi;
    ++si;
  }
  // The pattern is used up, so the name must be too: "a" does not match "ab".
  return si == s.size();
}

}  // namespace

bool matchpattern(const std::string& pattern, const std::string& name) {
  return pattern.empty() || matchat(pattern, 0, name, 0);
}

namespace {

using platform::mui::get;
using platform::mui::nnset;

// These ids are sent by notifyid and requesterkeys and arrive in the handler given to runmodal.
// Both windows share this set, but each handler knows only some of them and answers -1 to the
// rest.
enum : LONG { id_ok = 1, id_cancel, id_double, id_active, id_parent, id_reread, id_sizeactive, id_volumes };

void notifyid(Object* obj, ULONG attr, IPTR value, LONG id) {
  // The 2 is the number of values that follow it, the method and its id; it must change if an
  // argument is added.
  DoMethod(obj, MUIM_Notify, attr, value, MUIV_Notify_Application, 2, MUIM_Application_ReturnID, id);
}

Object* button(const char* label, IPTR udata) {
  Object* b = MUI_MakeObject(MUIO_Button, label);
  // The label is the only thing MUIO_Button takes, so the user data is set afterwards, without
  // triggering notifications.
  if (b) nnset(b, MUIA_UserData, udata);
  return b;
}

Object* stringobj(const char* contents, IPTR udata) {
  return MUI_NewObject(MUIC_String, MUIA_String_MaxLen, 1024, MUIA_String_Contents, contents, MUIA_UserData, udata,
                       TAG_DONE);
}

using keyfn = std::function<bool(const IntuiMessage&)>;

// The requester's keys: Escape cancels, Return (when no string has the keyboard) does what
// return_id says, and the cursor keys that move through a list reach the list from wherever the
// keyboard is (the list takes its clicks and, while it is active, its keys itself: list.h).
keyfn requesterkeys(Object* app, Object* win, Object* listview, LONG return_id) {
  // The objects are captured by value, since the returned function runs after this call has ended.
  // They must stay alive until the modal loop is over, so both windows dispose the application
  // only after runmodal returns.
  return [=](const IntuiMessage& im) {
    if (im.Code & 0x80) return false;  // key releases
    auto reply = [&](LONG id) {
      DoMethod(app, MUIM_Application_ReturnID, id);
      return true;
    };
    // Escape is recognised both as the character 27 and as a raw key below, so it cancels
    // whichever form the message takes.
    if (im.Class == IDCMP_VANILLAKEY) return im.Code == 27 ? reply(id_cancel) : false;
    if (im.Class != IDCMP_RAWKEY) return false;
    switch (im.Code) {
      case RAWKEY_ESC: return reply(id_cancel);
      case RAWKEY_UP:
      case RAWKEY_DOWN:
      case RAWKEY_PAGEUP:
      case RAWKEY_PAGEDOWN: return platform::mui::listkey(listview, &im) != FALSE;
      case RAWKEY_RETURN:
        // Return belongs to an active string, whose acknowledge notification then does its own
        // work. Without this test, Return in the pattern string would also act on the selected
        // list row.
        if (platform::mui::isstring(reinterpret_cast<Object*>(get(win, MUIA_Window_ActiveObject)))) return false;
        return reply(return_id);
    }
    return false;
  };
}

// Runs the window until handle() says the answer is in (1 accepted, 0 cancelled); -1 keeps going.
// Ctrl-C cancels and is used up.
template <typename H>
bool runmodal(Object* app, Object* win, keyfn keys, H handle) {
  platform::mui::modalrun run;
  run.app = app;
  run.win = win;
  run.answer = handle;
  run.keys = std::move(keys);
  run.driver = currentdriver();
  return platform::mui::runmodal(run) == 1;
}

// One list row. name is what paths are built from, shown is the text in the list. A volume is
// marked as a drawer too, so it can be entered, but its name ("Work:") is already a complete path.
struct entry {
  std::string name, shown;
  bool drawer, volume = false;
};

// Clears out first, so a drawer that cannot be locked shows as an empty list rather than keeping
// the old rows.
void readdrawer(const std::string& path, const std::string& pattern, bool drawersonly, std::vector<entry>& out) {
  out.clear();
  BPTR lock = Lock(path.c_str(), SHARED_LOCK);
  if (!lock) return;
  auto fib = std::make_unique<FileInfoBlock>();
  // Examine describes the drawer itself and prepares fib for ExNext, which then delivers the
  // entries one by one.
  if (Examine(lock, fib.get())) {
    while (ExNext(lock, fib.get())) {
      bool dir = fib->fib_DirEntryType > 0;
      std::string name = fib->fib_FileName;
      // Drawers skip the pattern, so with "#?.txt" the user can still move through the tree.
      if (!dir && (drawersonly || !matchpattern(pattern, name))) continue;
      out.push_back({name, dir ? name + "/" : name, dir});
    }
  }
  UnLock(lock);
  // Drawers come first, then names in byte order, so unlike the pattern this is case-sensitive:
  // "Zoo" sorts before "apple".
  std::sort(out.begin(), out.end(), [](const entry& a, const entry& b) {
    return a.drawer != b.drawer ? a.drawer : a.name < b.name;
  });
}

void readvolumes(std::vector<entry>& out) {
  out.clear();
  for (const std::string& v : platform::volumenames()) out.push_back({v + ":", v + ":", true, true});
}

// Returns a copy of the string object's text, which stays usable when the object is changed
// afterwards; no text gives "".
std::string contents(Object* str) {
  const char* s = reinterpret_cast<const char*>(get(str, MUIA_String_Contents));
  return s ? s : "";
}

}  // namespace

// q supplies the starting values and is written only when the user accepts. False means cancelled
// or that the window could not be built.
bool runfilewindow(filequery& q) {
  Object *list, *lv, *drawer, *file = nullptr, *pattern, *ok, *cancel, *parent, *volumes;
  list = MUI_NewObject(MUIC_List, TAG_DONE);
  lv = MUI_NewObject(MUIC_Listview, MUIA_Listview_List, list, MUIA_UserData, platform::asl_list, TAG_DONE);
  drawer = stringobj(q.drawer.c_str(), platform::asl_drawer);
  if (!q.drawersonly) file = stringobj(q.file.c_str(), platform::asl_file);
  pattern = stringobj(q.pattern.c_str(), platform::asl_pattern);
  ok = button(q.save ? "Save" : "OK", platform::asl_ok);
  parent = button("Parent", platform::asl_parent);
  volumes = button("Volumes", platform::asl_volumes);
  cancel = button("Cancel", platform::asl_cancel);
  Object* buttons = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, ok, MUIA_Group_Child, volumes,
                                  MUIA_Group_Child, parent, MUIA_Group_Child, cancel, TAG_DONE);
  // The children fill two columns in label and string pairs, so the file label and the file string
  // are left out together.
  Object* fields = MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 2, MUIA_Group_Child, MUI_MakeObject(MUIO_Label, "Pattern", 0),
                                 MUIA_Group_Child, pattern, MUIA_Group_Child, MUI_MakeObject(MUIO_Label, "Drawer", 0),
                                 MUIA_Group_Child, drawer, MUIA_Group_Child,
                                 file ? MUI_MakeObject(MUIO_Label, "File", 0) : nullptr, MUIA_Group_Child, file, TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, lv, MUIA_Group_Child, fields, MUIA_Group_Child, buttons, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, q.title.empty() ? "Select a File" : q.title.c_str(),
                              MUIA_Window_RootObject, root, MUIA_Window_Width, 320, MUIA_Window_Height, 260, TAG_DONE);
  Object* app = win ? MUI_NewObject(MUIC_Application, MUIA_Application_Title, "asl", MUIA_Application_Window, win, TAG_DONE)
                    : nullptr;
  if (!app) {
    // Disposing an object takes its children along, so only the topmost one that exists is
    // disposed.
    MUI_DisposeObject(win ? win : root);
    return false;
  }
  notifyid(ok, MUIA_Pressed, FALSE, id_ok);
  notifyid(cancel, MUIA_Pressed, FALSE, id_cancel);
  notifyid(parent, MUIA_Pressed, FALSE, id_parent);
  notifyid(volumes, MUIA_Pressed, FALSE, id_volumes);
  notifyid(win, MUIA_Window_CloseRequest, TRUE, id_cancel);
  notifyid(lv, MUIA_Listview_DoubleClick, TRUE, id_double);
  notifyid(list, MUIA_List_Active, MUIV_EveryTime, id_active);
  notifyid(drawer, MUIA_String_Acknowledge, MUIV_EveryTime, id_reread);
  notifyid(pattern, MUIA_String_Acknowledge, MUIV_EveryTime, id_reread);
  if (file) notifyid(file, MUIA_String_Acknowledge, MUIV_EveryTime, id_ok);

  std::vector<entry> entries;
  // Keeps entries in step with the list: row i shows entries[i], which activeentry relies on. The
  // volume view ignores the pattern and leaves the drawer string alone, so the next reread returns
  // to that drawer.
  auto fill = [&](bool vols) {
    DoMethod(list, MUIM_List_Clear);
    if (vols) readvolumes(entries);
    else readdrawer(contents(drawer), contents(pattern), q.drawersonly, entries);
    for (const entry& e : entries) DoMethod(list, MUIM_List_InsertSingle, e.shown.c_str(), MUIV_List_Insert_Bottom);
  };
  auto reread = [&] { fill(false); };
  // Returns a new string, which matters to enter: its reread clears entries, and a reference to
  // the entry's name would dangle.
  auto into = [&](const entry& e) { return e.volume ? e.name : joinpath(contents(drawer), e.name); };
  auto activeentry = [&]() -> const entry* {
    // Covers both no selection (-1) and an index beyond the present rows.
    LONG a = LONG(get(list, MUIA_List_Active, IPTR(-1)));
    return a >= 0 && size_t(a) < entries.size() ? &entries[size_t(a)] : nullptr;
  };
  auto enter = [&](const std::string& path) {
    // The string has to be set first, because reread takes the path from it.
    nnset(drawer, MUIA_String_Contents, IPTR(path.c_str()));
    reread();
  };
  reread();
  bool accepted = runmodal(app, win, requesterkeys(app, win, lv, id_double), [&](LONG id) -> int {
    switch (id) {
      case id_ok:
        // A typed name is accepted as it stands, even with a drawer selected. An empty one falls
        // back on the selected row: a file is taken, a drawer entered, nothing beeps. Drawers-only
        // has no file string and accepts the drawer string at once.
        if (file && contents(file).empty()) {
          const entry* e = activeentry();
          if (!e || e->drawer) {
            if (e) enter(into(*e));
            else DisplayBeep(nullptr);
            return -1;
          }
          nnset(file, MUIA_String_Contents, IPTR(e->name.c_str()));
        }
        return 1;
      case id_cancel: return 0;
      case id_parent: enter(parentpath(contents(drawer))); return -1;
      case id_reread: reread(); return -1;
      case id_volumes: fill(true); return -1;
      case id_active:
        // Selecting a drawer leaves the file string untouched, so a name typed for saving survives
        // browsing.
        if (const entry* e = activeentry(); e && !e->drawer && file) nnset(file, MUIA_String_Contents, IPTR(e->name.c_str()));
        return -1;
      case id_double:
        if (const entry* e = activeentry()) {
          if (e->drawer) {
            // The entry is gone after enter has refilled the list, so e must not be used past this
            // call.
            enter(into(*e));
            return -1;
          }
          if (file) {
            nnset(file, MUIA_String_Contents, IPTR(e->name.c_str()));
            return 1;
          }
        }
        return -1;
    }
    return -1;
  });
  // The strings are read before the application is disposed, as they belong to its objects.
  if (accepted) {
    q.drawer = contents(drawer);
    q.file = file ? contents(file) : "";
  }
  MUI_DisposeObject(app);
  return accepted;
}

namespace {

std::vector<std::string> fontfamilies() {
  // The set drops repeats, as a family turns up once for each of its styles, and sorts the names.
  std::set<std::string> names;
  FcPattern* pat = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  // An empty pattern matches every font; the object set limits the result to the family name.
  FcFontSet* fs = pat && os ? FcFontList(nullptr, pat, os) : nullptr;
  if (fs) {
    for (int i = 0; i < fs->nfont; ++i) {
      FcChar8* fam = nullptr;
      // fam points into the font set, so the name is copied before the set is destroyed. Only a
      // font's first family name is taken.
      if (FcPatternGetString(fs->fonts[i], FC_FAMILY, 0, &fam) == FcResultMatch && fam)
        names.insert(reinterpret_cast<const char*>(fam));
    }
    FcFontSetDestroy(fs);
  }
  if (os) FcObjectSetDestroy(os);
  if (pat) FcPatternDestroy(pat);
  return {names.begin(), names.end()};
}

// The rows of the size list follow this order, and the handler uses the row number as an index
// here. Other sizes, such as 15, can be typed.
const char* const sizes[] = {"8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "24", "28", "32", "36", "48", "64", "72"};

}  // namespace

// Like the file window, changes q only on acceptance. A size of 0 starts as 12, and a family that
// is not found leaves no row selected.
bool runfontwindow(fontquery& q) {
  std::vector<std::string> families = fontfamilies();
  Object* list = MUI_NewObject(MUIC_List, TAG_DONE);
  Object* lv = MUI_NewObject(MUIC_Listview, MUIA_Listview_List, list, MUIA_UserData, platform::asl_list, TAG_DONE);
  Object* slist = MUI_NewObject(MUIC_List, TAG_DONE);
  Object* slv = MUI_NewObject(MUIC_Listview, MUIA_Listview_List, slist, MUIA_UserData, platform::asl_sizes,
                              MUIA_Weight, 30, TAG_DONE);
  char initial[16];
  std::snprintf(initial, sizeof initial, "%u", unsigned(q.size ? q.size : 12));
  Object* size = MUI_NewObject(MUIC_String, MUIA_String_MaxLen, 6, MUIA_String_Accept, "0123456789",
                               MUIA_String_Contents, initial, MUIA_UserData, platform::asl_size, TAG_DONE);
  Object* preview = MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "", MUIA_UserData, platform::asl_preview, TAG_DONE);
  // The preview has a group of its own because a replaced object is added at the end of its group;
  // directly in root it would land below the buttons.
  Object* previewbox = MUI_NewObject(MUIC_Group, MUIA_Group_Child, preview, TAG_DONE);
  std::vector<TextFont*> fonts;  // every font a preview used; closed when the window is gone
  Object* ok = button("OK", platform::asl_ok);
  Object* cancel = button("Cancel", platform::asl_cancel);
  Object* lists = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, lv, MUIA_Group_Child,
                                MUI_NewObject(MUIC_Group, MUIA_Weight, 30, MUIA_Group_Child, slv, MUIA_Group_Child, size, TAG_DONE),
                                TAG_DONE);
  Object* buttons = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_Child, ok, MUIA_Group_Child, cancel, TAG_DONE);
  Object* root = MUI_NewObject(MUIC_Group, MUIA_Group_Child, lists, MUIA_Group_Child, previewbox, MUIA_Group_Child, buttons, TAG_DONE);
  Object* win = MUI_NewObject(MUIC_Window, MUIA_Window_Title, q.title.empty() ? "Select a Font" : q.title.c_str(),
                              MUIA_Window_RootObject, root, MUIA_Window_Width, 360, MUIA_Window_Height, 260, TAG_DONE);
  Object* app = win ? MUI_NewObject(MUIC_Application, MUIA_Application_Title, "asl", MUIA_Application_Window, win, TAG_DONE)
                    : nullptr;
  if (!app) {
    MUI_DisposeObject(win ? win : root);
    return false;
  }
  for (const std::string& f : families) DoMethod(list, MUIM_List_InsertSingle, f.c_str(), MUIV_List_Insert_Bottom);
  for (const char* s : sizes) DoMethod(slist, MUIM_List_InsertSingle, s, MUIV_List_Insert_Bottom);
  for (size_t i = 0; i < families.size(); ++i)
    if (!q.family.empty() && families[i] == q.family) nnset(list, MUIA_List_Active, IPTR(i));
  notifyid(ok, MUIA_Pressed, FALSE, id_ok);
  notifyid(cancel, MUIA_Pressed, FALSE, id_cancel);
  notifyid(win, MUIA_Window_CloseRequest, TRUE, id_cancel);
  notifyid(list, MUIA_List_Active, MUIV_EveryTime, id_active);
  notifyid(lv, MUIA_Listview_DoubleClick, TRUE, id_ok);
  notifyid(slist, MUIA_List_Active, MUIV_EveryTime, id_sizeactive);
  // Return in the size string refreshes the preview and does not close the window.
  notifyid(size, MUIA_String_Acknowledge, MUIV_EveryTime, id_active);

  auto family = [&]() -> std::string {
    LONG a = LONG(get(list, MUIA_List_Active, IPTR(-1)));
    return a >= 0 && size_t(a) < families.size() ? families[size_t(a)] : "";
  };
  auto sizevalue = [&] { return LONG(get(size, MUIA_String_Integer)); };
  std::string shown;
  // The preview line is drawn in the chosen font (up to 72 pixels, so it fits the window); a Text
  // takes its font when made, so a new choice replaces the object.
  auto showpreview = [&] {
    shown = family().empty() ? "" : family() + " " + std::to_string(sizevalue()) + ": AaBbCc 0123";
    TextFont* tf = nullptr;
    // TextAttr keeps only a pointer to the name, so the string needs a variable that lives until
    // OpenDiskFont has returned.
    const std::string name = family();
    if (!name.empty() && sizevalue() >= 1) {
      // Only the drawing is capped: for size 100 the line reads "100" but appears at 72 pixels.
      TextAttr ta{name.c_str(), UWORD(std::min<LONG>(sizevalue(), 72)), 0, 0};
      tf = OpenDiskFont(&ta);
    }
    Object* next = tf ? MUI_NewObject(MUIC_Text, MUIA_Text_Contents, shown.c_str(), MUIA_Font, tf, MUIA_UserData,
                                      platform::asl_preview, TAG_DONE)
                      : nullptr;
    // With no family, no usable size or no font, the old object stays and only its text changes.
    if (!next) {
      CloseFont(tf);
      platform::mui::set(preview, MUIA_Text_Contents, IPTR(shown.c_str()));
      return;
    }
    // The new object draws with this font for as long as it exists, so closing waits until the
    // application is gone.
    fonts.push_back(tf);
    DoMethod(previewbox, MUIM_Group_InitChange);
    DoMethod(previewbox, OM_REMMEMBER, preview);
    MUI_DisposeObject(preview);
    DoMethod(previewbox, OM_ADDMEMBER, next);
    DoMethod(previewbox, MUIM_Group_ExitChange);
    preview = next;
  };
  // The preselection above sent no notification, so the first preview is made by hand.
  showpreview();
  bool accepted = runmodal(app, win, requesterkeys(app, win, lv, id_ok), [&](LONG id) -> int {
    switch (id) {
      case id_ok:
        // The upper limit of 1000 also makes the later conversion to UWORD lossless.
        if (family().empty() || sizevalue() < 1 || sizevalue() > LONG(platform::maxaslfontsize)) {
          DisplayBeep(nullptr);
          return -1;
        }
        return 1;
      case id_cancel: return 0;
      case id_sizeactive: {
        LONG a = LONG(get(slist, MUIA_List_Active, IPTR(-1)));
        // Setting the string this way notifies nobody, hence the explicit preview update that
        // follows.
        if (a >= 0 && size_t(a) < std::size(sizes)) nnset(size, MUIA_String_Contents, IPTR(sizes[a]));
        showpreview();
        return -1;
      }
      case id_active: showpreview(); return -1;
    }
    return -1;
  });
  if (accepted) {
    q.family = family();
    q.size = UWORD(sizevalue());
  }
  // The objects go first and the fonts after them, since the preview still refers to its font
  // until it is disposed.
  MUI_DisposeObject(app);
  for (TextFont* tf : fonts) CloseFont(tf);
  return accepted;
}

}  // namespace asl
