// Menustrip.mui, Menu.mui, Menuitem.mui and context menus (see menu.h).
#include "platform/mui/menu.h"

#include <cctype>
#include <deque>
#include <mutex>
#include <new>

#include "platform/exec/exec.h"
#include "platform/mui/area.h"
#include "platform/mui/children.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/window.h"

namespace platform::mui {
namespace {

// The scripts and records are the process's (tests drive one thing at a time).
struct scripts {
  // Guards both containers below. It is not recursive, so a function that takes it
  // (menuscriptwaiting, recordpopup, the script functions) must not be called while it is held.
  std::mutex lock;
  struct menuscript {
    IPTR userdata;             // 0 = none (when no keys)
    std::vector<UWORD> keys;   // typed into the menu when not empty
    std::vector<std::string> path;  // titles from the strip down, when not empty
  };
  std::deque<menuscript> menus;
  std::vector<popuprecord> popups;
};
scripts& state() {
  // Built on the first call, so it does not depend on the order in which static objects are
  // initialised.
  static scripts s;
  return s;
}

struct menudata {
  std::string title;
  bool enabled = true, copystrings = false;
};

struct itemdata {
  std::string title, shortcut;
  bool bar = false, checkit = false, checked = false, enabled = true, toggle = false, commandstring = false;
  ULONG exclude = 0;
};

IClass* itemclass() {
  // Looked up once and then kept, so the type checks on each menu object do not search by name
  // again.
  static IClass* cl = MUI_GetClass(MUIC_Menuitem);
  return cl;
}
IClass* menuclass() {
  static IClass* cl = MUI_GetClass(MUIC_Menu);
  return cl;
}

itemdata* item(Object* o) {
  IClass* cl = itemclass();
  // isa also accepts objects of subclasses, and INST_DATA with this class finds its own part of
  // them. Other objects and NULL give NULL, which callers use as the type test.
  return o && isa(o, cl) ? INST_DATA<itemdata>(cl, o) : nullptr;
}
menudata* menu(Object* o) {
  IClass* cl = menuclass();
  return o && isa(o, cl) ? INST_DATA<menudata>(cl, o) : nullptr;
}

// NM_BARLABEL is -1 and not an address, so it must be caught here before the value is read as
// text.
const char* str(IPTR v) { return v && v != NM_BARLABEL ? reinterpret_cast<const char*>(v) : ""; }

IPTR popup(Object* strip, Object* parent, LONG x, LONG y);

IPTR stripdispatch(IClass* cl, Object* obj, Msg msg) {
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  switch (msg->MethodID) {
    case MUIM_Menustrip_Popup:
      // w[0] is the method ID, so parent, flags, x and y are w[1] to w[4]; flags is not used.
      return popup(obj, reinterpret_cast<Object*>(w[1]), LONG(w[3]), LONG(w[4]));
    case MUIM_Menustrip_InitChange:
    case MUIM_Menustrip_ExitChange:
      return TRUE;
  }
  return DoSuperMethodA(cl, obj, msg);
}

IPTR menudispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      // The superclass has to make the object first. Its instance memory holds no C++ objects yet,
      // so the strings are constructed in place here and destroyed by hand in OM_DISPOSE.
      auto* d = new (INST_DATA(cl, o)) menudata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      // The text is copied into the string whatever MUIA_Menu_CopyStrings says, so the caller's
      // buffer need not outlive this call.
      d->title = str(GetTagData(MUIA_Menu_Title, 0, tags));
      d->enabled = GetTagData(MUIA_Menu_Enabled, TRUE, tags) != 0;
      d->copystrings = GetTagData(MUIA_Menu_CopyStrings, FALSE, tags) != 0;
      return IPTR(o);
    }
    case OM_DISPOSE:
      INST_DATA<menudata>(cl, obj)->~menudata();
      // Must come before the superclass call, which frees the memory the strings live in.
      break;
    case OM_SET: {
      auto* d = INST_DATA<menudata>(cl, obj);
      const TagItem* s = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      while (const TagItem* t = NextTagItem(&s)) {
        if (t->ti_Tag == MUIA_Menu_Title) d->title = str(t->ti_Data);
        if (t->ti_Tag == MUIA_Menu_Enabled) d->enabled = t->ti_Data != 0;
      }
      break;
    }
    case OM_GET: {
      auto* d = INST_DATA<menudata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      // The pointer handed out is the object's own buffer: it holds only until the title is set
      // again or the menu is disposed.
      if (g->opg_AttrID == MUIA_Menu_Title) return *g->opg_Storage = IPTR(d->title.c_str()), TRUE;
      if (g->opg_AttrID == MUIA_Menu_Enabled) return *g->opg_Storage = d->enabled, TRUE;
      break;
    }
    case MUIM_Menustrip_InitChange:
    case MUIM_Menustrip_ExitChange:
      return TRUE;
  }
  return DoSuperMethodA(cl, obj, msg);
}

IPTR itemdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) itemdata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      const IPTR title = GetTagData(MUIA_Menuitem_Title, 0, tags);
      // A bar is kept as a flag with an empty title, because str turns NM_BARLABEL into "".
      d->bar = title == NM_BARLABEL;
      d->title = str(title);
      d->checkit = GetTagData(MUIA_Menuitem_Checkit, FALSE, tags) != 0;
      d->checked = GetTagData(MUIA_Menuitem_Checked, FALSE, tags) != 0;
      d->enabled = GetTagData(MUIA_Menuitem_Enabled, TRUE, tags) != 0;
      d->toggle = GetTagData(MUIA_Menuitem_Toggle, FALSE, tags) != 0;
      d->commandstring = GetTagData(MUIA_Menuitem_CommandString, FALSE, tags) != 0;
      d->exclude = ULONG(GetTagData(MUIA_Menuitem_Exclude, 0, tags));
      d->shortcut = str(GetTagData(MUIA_Menuitem_Shortcut, 0, tags));
      return IPTR(o);
    }
    case OM_DISPOSE:
      INST_DATA<itemdata>(cl, obj)->~itemdata();
      break;
    case OM_SET: {
      auto* d = INST_DATA<itemdata>(cl, obj);
      auto* set = reinterpret_cast<opSet*>(msg);
      std::vector<const TagItem*> drop;
      const TagItem* s = set->ops_AttrList;
      while (const TagItem* t = NextTagItem(&s)) {
        switch (t->ti_Tag) {
          case MUIA_Menuitem_Checked:
            // An unchanged Checked is taken out of what the superclass sees, so it does not
            // notify. Setting TRUE on a checked item is dropped; setting FALSE goes through.
            if (d->checked == (t->ti_Data != 0)) drop.push_back(t);
            else d->checked = t->ti_Data != 0;
            break;
          case MUIA_Menuitem_Title:
            d->bar = t->ti_Data == NM_BARLABEL;
            d->title = str(t->ti_Data);
            break;
          case MUIA_Menuitem_Enabled: d->enabled = t->ti_Data != 0; break;
          case MUIA_Menuitem_Checkit: d->checkit = t->ti_Data != 0; break;
          case MUIA_Menuitem_Exclude: d->exclude = ULONG(t->ti_Data); break;
          case MUIA_Menuitem_Shortcut: d->shortcut = str(t->ti_Data); break;
          case MUIA_Menuitem_Toggle: d->toggle = t->ti_Data != 0; break;
        }
      }
      // Everything not dropped goes on, including MUIA_Menuitem_Trigger, which has no case above
      // and so is never filtered as unchanged.
      return DoSuperSetWithout(cl, obj, set, drop);
    }
    case OM_GET: {
      auto* d = INST_DATA<itemdata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      IPTR v;
      switch (g->opg_AttrID) {
        // A bar answers with the same NM_BARLABEL it was given, not with its empty title.
        case MUIA_Menuitem_Title: v = d->bar ? NM_BARLABEL : IPTR(d->title.c_str()); break;
        case MUIA_Menuitem_Checked: v = d->checked; break;
        case MUIA_Menuitem_Checkit: v = d->checkit; break;
        case MUIA_Menuitem_Enabled: v = d->enabled; break;
        case MUIA_Menuitem_Exclude: v = d->exclude; break;
        case MUIA_Menuitem_Shortcut: v = IPTR(d->shortcut.c_str()); break;
        case MUIA_Menuitem_Toggle: v = d->toggle; break;
        case MUIA_Menuitem_CommandString: v = d->commandstring; break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      *g->opg_Storage = v;
      return TRUE;
    }
    case MUIM_Menustrip_InitChange:
    case MUIM_Menustrip_ExitChange:
      return TRUE;
  }
  return DoSuperMethodA(cl, obj, msg);
}

// All three classes build on Family, which holds the children that walk, finditem and choose go
// through. The strip has no data of its own, hence size 0.
const builtinclass stripregistration{{MUIC_Menustrip, MUIC_Family, 0, stripdispatch}};
const builtinclass menuregistration{{MUIC_Menu, MUIC_Family, sizeof(menudata), menudispatch}};
const builtinclass itemregistration{{MUIC_Menuitem, MUIC_Family, sizeof(itemdata), itemdispatch}};

void walk(Object* o, int depth, std::vector<menuline>& out) {
  for (Object* c : children(o)) {
    // These defaults stand for a child that is neither item nor menu: no title, enabled, no check
    // mark.
    menuline l{depth, "", get(c, MUIA_UserData), false, false, true, "", c};
    if (itemdata* d = item(c)) {
      l.title = d->bar ? "---" : d->title;
      l.checkit = d->checkit;
      l.checked = d->checked;
      l.enabled = d->enabled;
      l.shortcut = d->shortcut;
    } else if (menudata* m = menu(c)) {
      l.title = m->title;
      l.enabled = m->enabled;
    }
    // The parent goes in before its children, so the list reads top to bottom as the menu would be
    // shown.
    out.push_back(l);
    walk(c, depth + 1, out);
  }
}

// The item reached from root by titles, one level each (Menu or Menuitem titles, compared
// exactly); NULL when a title is not found.
Object* itembypath(Object* root, const std::vector<std::string>& path) {
  Object* at = root;
  for (const std::string& t : path) {
    Object* next = nullptr;
    for (Object* c : children(at)) {
      const std::string* title = item(c) ? &item(c)->title : menu(c) ? &menu(c)->title : nullptr;
      // The first match on a level is final: when two siblings share a title, the second one's
      // children are not tried.
      if (title && *title == t) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  // An empty path stays at root and chooses nothing, and so does a path that ends on a Menu.
  return at != root && item(at) ? at : nullptr;
}

// The next scripted choice applied to strip; the chosen item or NULL.
Object* scripted(Object* strip, LONG x, LONG y) {
  scripts::menuscript want{0, {}, {}};
  {
    // The lock is released before the choice is made, because choose sets attributes and their
    // notifications may call the script functions, which take it again.
    std::lock_guard<std::mutex> g(state().lock);
    if (!state().menus.empty()) {
      want = state().menus.front();
      state().menus.pop_front();
    }
  }
  // The tree is copied before choose runs, so the record shows the check marks as they stood when
  // the menu opened.
  popuprecord rec{x, y, menutree(strip), 0};
  // Keys come before a path and a path before user data. An empty queue leaves want as it started
  // and chooses nothing.
  Object* chosen = !want.keys.empty()   ? keyedchoice(strip, want.keys)
                   : !want.path.empty() ? itembypath(strip, want.path)
                   : want.userdata      ? finditem(strip, want.userdata)
                                        : nullptr;
  // choose refuses bars and disabled items; the record then keeps 0 and the caller gets NULL.
  if (chosen && choose(chosen)) rec.chosen = get(chosen, MUIA_UserData);
  else chosen = nullptr;
  std::lock_guard<std::mutex> g(state().lock);
  state().popups.push_back(rec);
  return chosen;
}

IPTR popup(Object* strip, Object* parent, LONG x, LONG y) {
  // A waiting script wins over live pop-ups, so a scripted run does not stop to wait for a user.
  if (!menuscriptwaiting() && livepopupson()) {
    // On the screen the parent is shown on: a bar on a back screen pops its menu there.
    Screen* on = parent && muiAreaData(parent) && (_flags(parent) & MADF_SETUP) ? _screen(parent) : nullptr;
    return livepopup(strip, x, y, on);
  }
  Object* chosen = scripted(strip, x, y);
  // An item whose user data is 0 gives the same result as no choice.
  return chosen ? get(chosen, MUIA_UserData) : 0;
}

}  // namespace

std::vector<menuline> menutree(Object* strip) {
  std::vector<menuline> out;
  if (strip) walk(strip, 0, out);
  return out;
}

Object* finditem(Object* root, IPTR userdata) {
  for (Object* c : children(root)) {
    // A Menu with the same user data is no match, but the search still goes down into it.
    if (item(c) && get(c, MUIA_UserData) == userdata) return c;
    if (Object* f = finditem(c, userdata)) return f;
  }
  return nullptr;
}

BOOL choose(Object* it) {
  itemdata* d = item(it);
  if (!d || d->bar || !d->enabled) return FALSE;
  if (d->checkit) {
    // A checked item that is no toggle is set to TRUE again, which itemdispatch drops silently;
    // the Trigger below still notifies.
    SetAttrs(it, MUIA_Menuitem_Checked, d->toggle ? !d->checked : TRUE, TAG_DONE);
    if (!(d = item(it))) return TRUE;
    if (d->exclude) {
      ULONG bit = 0;
      for (Object* sib : children(_parent(it))) {
        // Bit n stands for child n of the same parent. With exclude 0x5 on child 0, only child 2
        // is unchecked, as the item skips itself. The test against 32 keeps the shift defined, so
        // later children cannot be excluded.
        if (sib != it && bit < 32 && (d->exclude & (1u << bit))) SetAttrs(sib, MUIA_Menuitem_Checked, FALSE, TAG_DONE);
        ++bit;
      }
    }
  }
  // Set last, so whoever is notified already sees the new check marks of the item and its
  // siblings.
  SetAttrs(it, MUIA_Menuitem_Trigger, it, TAG_DONE);
  return TRUE;
}

namespace {
Object* shortcutbelow(Object* o, int want) {
  for (Object* c : children(o)) {
    if (menudata* m = menu(c)) {
      // Skips the whole menu with everything below it, while a disabled item only fails to match
      // and its children are still searched.
      if (!m->enabled) continue;
    } else if (itemdata* d = item(c)) {
      const std::string& s = d->shortcut;
      // want is already lower case. The size test rules out empty shortcuts and longer command
      // strings, and the cast is needed because tolower is undefined for negative char values.
      if (!d->bar && d->enabled && s.size() == 1 && std::tolower(static_cast<unsigned char>(s[0])) == want) return c;
    }
    if (Object* f = shortcutbelow(c, want)) return f;
  }
  return nullptr;
}
}  // namespace

Object* shortcutitem(Object* strip, UWORD ch) {
  if (!strip || !ch || ch > 255) return nullptr;
  // Starts as TRUE so that a strip which does not answer the attribute counts as enabled.
  IPTR on = TRUE;
  if (GetAttr(MUIA_Menustrip_Enabled, strip, &on) && !on) return nullptr;
  return shortcutbelow(strip, std::tolower(ch));
}

void scriptmenu(IPTR userdata) {
  std::lock_guard<std::mutex> g(state().lock);
  state().menus.push_back({userdata, {}, {}});
}
void scriptmenupath(const std::vector<std::string>& titles) {
  std::lock_guard<std::mutex> g(state().lock);
  state().menus.push_back({0, {}, titles});
}
// A "none" is still a queued entry: it uses up one opening and keeps a live pop-up from appearing
// for it.
void scriptmenunone() { scriptmenu(0); }
void scriptmenukeys(const std::vector<UWORD>& rawcodes) {
  std::lock_guard<std::mutex> g(state().lock);
  state().menus.push_back({0, rawcodes, {}});
}

std::vector<popuprecord> popups() {
  std::lock_guard<std::mutex> g(state().lock);
  // Returns a copy made under the lock. The object pointers in the records do not keep their menus
  // alive.
  return state().popups;
}

BOOL contextmenu(Object* win, LONG x, LONG y) {
  IPTR rootv = 0;
  if (!GetAttr(MUIA_Window_RootObject, win, &rootv) || !rootv) return FALSE;
  // The filter accepts only objects that have a context menu.
  Object* target = hittest(reinterpret_cast<Object*>(rootv), x, y, [](Object* o) { return get(o, MUIA_ContextMenu) != 0; });
  if (!target) return FALSE;
  Object* strip = reinterpret_cast<Object*>(DoMethod(target, MUIM_ContextMenuBuild, x, y));
  Object* temp = nullptr;
  if (!strip) {
    // temp marks a strip made here, which is disposed below; one that came from
    // MUIM_ContextMenuBuild is left alone.
    temp = strip = MUI_NewObject(MUIC_Menustrip, TAG_DONE);
    if (!strip) return FALSE;
    DoMethod(target, MUIM_ContextMenuAdd, strip);
  }
  Object* chosen = scripted(strip, x, y);
  // Sent after choose has set the Trigger and before the temporary strip goes, since the chosen
  // item lives in that strip.
  if (chosen) DoMethod(target, MUIM_ContextMenuChoice, chosen);
  if (temp) MUI_DisposeObject(temp);
  // TRUE means that a menu was opened, even when nothing was chosen.
  return TRUE;
}

bool menuscriptwaiting() {
  std::lock_guard<std::mutex> g(state().lock);
  return !state().menus.empty();
}

void recordpopup(const popuprecord& rec) {
  std::lock_guard<std::mutex> g(state().lock);
  state().popups.push_back(rec);
}

void resetmenus() {
  livepopups(false);
  std::lock_guard<std::mutex> g(state().lock);
  // Scripts left unused would otherwise answer the next pop-up.
  state().menus.clear();
  state().popups.clear();
  resetrequests();
}

}  // namespace platform::mui
