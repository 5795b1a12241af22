// List.mui and Listview.mui (see list.h).
#include "platform/mui/list.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/input/input.h"
#include "platform/mui/classes.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/group.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/text.h"
#include "platform/mui/window.h"

namespace platform::mui {
namespace {

struct listentry {
  APTR entry;
  bool selected;
};

struct listdata {
  std::vector<listentry> entries;
  LONG active = -1, insertpos = -1, first = 0;
  std::string format;
  bool quiet = false, title = false, autovisible = false;
  Hook *construct = nullptr, *destruct = nullptr, *display = nullptr;
  APTR pool = nullptr;
  // Input, for a list inside a Listview with MUIA_Listview_Input.
  Object* listview = nullptr;
  bool input = false, moving = false;  // moving: the active entry moves by the user's hand
  IPTR multiselect = MUIV_Listview_MultiSelect_None;
  MUI_EventHandlerNode node{};
  Object* nodewindow = nullptr;  // where the node is installed
  LONG lastrow = -1;             // the last click, for double clicks
  ULONG lastsecs = 0, lastmicros = 0;
  // The Listview's scroller (none with MUIV_Listview_ScrollerPos_None), and whether it takes room.
  Object* scroller = nullptr;
  bool scrolling = false;
};

IPTR listdispatch(IClass* cl, Object* obj, Msg msg);
const builtinclass registration{{MUIC_List, MUIC_Area, sizeof(listdata), listdispatch}};

IClass* listclass() {
  static IClass* cl = MUI_GetClass(MUIC_List);
  return cl;
}

LONG columns(const listdata* d) {
  return LONG(1 + std::count(d->format.begin(), d->format.end(), ','));
}

// The PREPARSE= (or P=) text of each column of the format: the words of a column part are
// separated by blanks; a PREPARSE text runs to the end of its column part.
std::vector<std::string> preparses(const listdata* d) {
  std::vector<std::string> out(size_t(columns(d)));
  size_t column = 0, start = 0;
  const std::string& f = d->format;
  while (start <= f.size() && column < out.size()) {
    const size_t end = std::min(f.find(',', start), f.size());
    const std::string part = f.substr(start, end - start);
    for (const char* key : {"PREPARSE=", "P="}) {
      size_t at = part.find(key);
      // Only as a word of its own: at the start of the part or after a blank.
      while (at != std::string::npos && at > 0 && part[at - 1] != ' ') at = part.find(key, at + 1);
      if (at != std::string::npos) {
        out[column] = part.substr(at + std::strlen(key));
        break;
      }
    }
    ++column;
    start = end + 1;
  }
  return out;
}

LONG resolveactive(const listdata* d, IPTR v) {
  const LONG n = LONG(d->entries.size());
  LONG a;
  switch (v) {
    case MUIV_List_Active_Off: return -1;
    case MUIV_List_Active_Top: a = 0; break;
    case MUIV_List_Active_Bottom: a = n - 1; break;
    case MUIV_List_Active_Up: a = d->active < 0 ? 0 : d->active - 1; break;
    case MUIV_List_Active_Down: a = d->active < 0 ? 0 : d->active + 1; break;
    default: a = LONG(v);
  }
  if (n == 0) return -1;
  return std::clamp<LONG>(a, 0, n - 1);
}

LONG resolvepos(const listdata* d, IPTR pos) {
  if (pos == MUIV_List_GetEntry_Active) return d->active;
  return LONG(pos);
}

void redraw(Object* obj, listdata* d) {
  if (!d->quiet) MUI_Redraw(obj, MADF_DRAWOBJECT);
}

LONG lineheight(Object* obj) { return _font(obj) ? std::max<LONG>(1, _font(obj)->tf_YSize) : 8; }

// Whole rows that fit the shown list; 0 while it is not shown.
LONG visiblerows(Object* obj) {
  if (!(_flags(obj) & MADF_SHOWN)) return 0;
  return std::max<LONG>(0, _mheight(obj) / lineheight(obj));
}

// Moves First so that the active entry is in view (nothing while not shown). TRUE when it moved.
bool showactive(Object* obj, listdata* d) {
  const LONG rows = visiblerows(obj);
  if (rows <= 0 || d->active < 0) return false;
  LONG first = d->first;
  if (d->active < first) first = d->active;
  else if (d->active >= first + rows) first = d->active - rows + 1;
  if (first == d->first) return false;
  d->first = first;
  return true;
}

// First kept within the entries: the last page ends at the last entry.
LONG clampfirst(Object* obj, const listdata* d, LONG first) {
  const LONG rows = std::max<LONG>(1, visiblerows(obj));
  return std::clamp<LONG>(first, 0, std::max<LONG>(0, LONG(d->entries.size()) - rows));
}

// Whole rows that fit the list's inner box as last laid out, shown or not.
LONG fitrows(Object* obj) { return std::max<LONG>(0, _mheight(obj) / lineheight(obj)); }

// Whether the Listview's scroller takes room: the entries do not all fit.
bool needscroller(Object* obj, const listdata* d) { return LONG(d->entries.size()) > fitrows(obj); }

// The scroller follows the list, silently (its First notifies only when the user moves it). When
// the entries come to fit or stop fitting in a shown Listview, the Listview is laid out and drawn
// again so that the scroller appears or gives its room back.
void syncscroller(Object* obj, listdata* d, bool relayout = true) {
  if (!d->scroller) return;
  SetAttrs(d->scroller, MUIA_NoNotify, TRUE, MUIA_Prop_Entries, IPTR(d->entries.size()), MUIA_Prop_Visible,
           IPTR(visiblerows(obj)), MUIA_Prop_First, IPTR(d->first), TAG_DONE);
  Object* lv = d->listview;
  if (relayout && lv && (_flags(lv) & MADF_SHOWN) && needscroller(obj, d) != d->scrolling) {
    layoutobject(lv, _left(lv), _top(lv), _width(lv), _height(lv));
    MUI_Redraw(lv, MADF_DRAWOBJECT);
  }
}

std::vector<std::string> rowtexts(Object* obj, listdata* d, APTR entry) {
  const LONG n = columns(d);
  std::vector<char*> cols(size_t(n) + 1, nullptr);
  DoMethod(obj, MUIM_List_Display, entry, cols.data());
  std::vector<std::string> out;
  for (LONG i = 0; i < n; ++i) out.emplace_back(cols[size_t(i)] ? cols[size_t(i)] : "");
  return out;
}

// ---- input ----------------------------------------------------------------------------------

constexpr LONG WHEEL_ROWS = 3;  // rows one wheel step scrolls
constexpr ULONG LOOK_SELECTION = 0xFFA8B8E0;  // selected entries other than the active one

bool shifted(const IntuiMessage* im) { return (im->Qualifier & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT)) != 0; }

// The object that carries the list's events and answers for it in the window (its Listview).
Object* outer(Object* obj, listdata* d) { return d->listview ? d->listview : obj; }

bool disabled(Object* obj, listdata* d) {
  IPTR v = 0;
  if (GetAttr(MUIA_Disabled, obj, &v) && v) return true;
  return d->listview && GetAttr(MUIA_Disabled, d->listview, &(v = 0)) && v;
}

// Sets the active entry as the user's move: notified on every set, scrolled into view.
void moveactive(Object* obj, listdata* d, IPTR value) {
  d->moving = true;
  SetAttrs(obj, MUIA_List_Active, value, TAG_DONE);
  d->moving = false;
}

// A scroll by the user's hand: sets MUIA_List_First, notified, when it moves.
void scrollby(Object* obj, listdata* d, LONG rows) {
  const LONG first = clampfirst(obj, d, d->first + rows);
  if (first != d->first) SetAttrs(obj, MUIA_List_First, IPTR(first), TAG_DONE);
}

// A left press in the list's inner box: selects the row under it (nothing below the last entry);
// with multi-select, Shift (or MultiSelect_Always) toggles the row into the selection and a plain
// click starts a new one; a second click on the same row within the double-click interval is a
// double click.
bool listclick(Object* obj, listdata* d, const IntuiMessage* im) {
  const LONG x = im->MouseX, y = im->MouseY;
  if (x < _mleft(obj) || x > _mright(obj) || y < _mtop(obj) || y > _mbottom(obj)) return false;
  Object* view = outer(obj, d);
  IPTR chained = 0;
  if (Object* win = _win(obj); win && GetAttr(MUIA_CycleChain, view, &chained) && chained &&
                               get(win, MUIA_Window_ActiveObject) != IPTR(view))
    SetAttrs(win, MUIA_Window_ActiveObject, view, TAG_DONE);
  const LONG row = d->first + (y - _mtop(obj)) / lineheight(obj);
  if (row >= LONG(d->entries.size())) {
    d->lastrow = -1;
    return true;
  }
  const bool twice = row == d->lastrow && DoubleClick(d->lastsecs, d->lastmicros, im->Seconds, im->Micros);
  if (d->multiselect != MUIV_Listview_MultiSelect_None) {
    const bool toggle = d->multiselect == MUIV_Listview_MultiSelect_Always || shifted(im);
    const bool any = std::any_of(d->entries.begin(), d->entries.end(), [](const listentry& e) { return e.selected; });
    if (!toggle) {
      for (listentry& e : d->entries) e.selected = false;
    } else if (!twice) {
      // The first shifted click keeps the entry that was active as part of the selection.
      if (!any && d->active >= 0 && d->active != row) d->entries[size_t(d->active)].selected = true;
      d->entries[size_t(row)].selected = !d->entries[size_t(row)].selected;
    }
  }
  moveactive(obj, d, IPTR(row));
  if (twice) {
    d->lastrow = -1;  // a third click starts again
    SetAttrs(view, MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
  } else {
    d->lastrow = row;
    d->lastsecs = im->Seconds;
    d->lastmicros = im->Micros;
  }
  redraw(obj, d);
  return true;
}

// The list's keys (see list.h). TRUE when taken.
bool listkeys(Object* obj, listdata* d, const IntuiMessage* im) {
  if (im->Class == IDCMP_VANILLAKEY) {
    if (im->Code != 13) return false;
    // A held Return does not repeat the double click.
    if (d->active >= 0 && !(im->Qualifier & IEQUALIFIER_REPEAT))
      SetAttrs(outer(obj, d), MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
    return true;
  }
  if (im->Class != IDCMP_RAWKEY || (im->Code & 0x80)) return false;
  const LONG page = std::max<LONG>(1, visiblerows(obj) - 1);
  switch (im->Code) {
    case RAWKEY_UP: moveactive(obj, d, MUIV_List_Active_Up); return true;
    case RAWKEY_DOWN: moveactive(obj, d, MUIV_List_Active_Down); return true;
    case RAWKEY_HOME: moveactive(obj, d, MUIV_List_Active_Top); return true;
    case RAWKEY_END: moveactive(obj, d, MUIV_List_Active_Bottom); return true;
    case RAWKEY_PAGEUP: moveactive(obj, d, IPTR(std::max<LONG>(0, d->active - page))); return true;
    case RAWKEY_PAGEDOWN: moveactive(obj, d, IPTR(std::max<LONG>(0, d->active + page))); return true;
  }
  return false;
}

// One event from the list's handler node: presses and the wheel where the pointer is, keys while
// the list (or its Listview) is the window's active object.
bool listevent(Object* obj, listdata* d, const IntuiMessage* im) {
  if (!im || !d->input || disabled(obj, d)) return false;
  if (im->Class == IDCMP_MOUSEBUTTONS) return im->Code == SELECTDOWN && listclick(obj, d, im);
  if (im->Class == IDCMP_RAWKEY && (im->Code == RAWKEY_WHEEL_UP || im->Code == RAWKEY_WHEEL_DOWN)) {
    if (!inbox(outer(obj, d), im->MouseX, im->MouseY)) return false;
    scrollby(obj, d, im->Code == RAWKEY_WHEEL_UP ? -WHEEL_ROWS : WHEEL_ROWS);
    return true;
  }
  if (im->Class == IDCMP_RAWKEY && (im->Code == (RAWKEY_WHEEL_UP | 0x80) || im->Code == (RAWKEY_WHEEL_DOWN | 0x80)))
    return inbox(outer(obj, d), im->MouseX, im->MouseY);
  Object* win = _win(obj);
  const IPTR active = win ? get(win, MUIA_Window_ActiveObject) : 0;
  if (active != IPTR(obj) && active != IPTR(outer(obj, d))) return false;
  return listkeys(obj, d, im);
}

IPTR listdispatch(IClass* cl, Object* obj, Msg msg) {
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  if (msg->MethodID == OM_NEW) {
    TagItem extra[] = {{MUIA_Background, IPTR(MUII_ListBack)},
                       {TAG_MORE, IPTR(reinterpret_cast<opSet*>(msg)->ops_AttrList)}};
    opSet m = *reinterpret_cast<opSet*>(msg);
    m.ops_AttrList = extra;
    Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m)));
    if (!o) return 0;
    auto* d = new (INST_DATA(cl, o)) listdata{};
    const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    if (IPTR f = GetTagData(MUIA_List_Format, 0, tags)) d->format = reinterpret_cast<const char*>(f);
    d->construct = reinterpret_cast<Hook*>(GetTagData(MUIA_List_ConstructHook, 0, tags));
    d->destruct = reinterpret_cast<Hook*>(GetTagData(MUIA_List_DestructHook, 0, tags));
    d->display = reinterpret_cast<Hook*>(GetTagData(MUIA_List_DisplayHook, 0, tags));
    d->pool = reinterpret_cast<APTR>(GetTagData(MUIA_List_Pool, 0, tags));
    d->title = GetTagData(MUIA_List_Title, FALSE, tags) != 0;
    d->autovisible = GetTagData(MUIA_List_AutoVisible, FALSE, tags) != 0;
    d->node.ehn_Object = o;
    d->node.ehn_Class = cl;
    d->node.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_RAWKEY | IDCMP_VANILLAKEY;
    return IPTR(o);
  }
  auto* d = INST_DATA<listdata>(cl, obj);
  switch (msg->MethodID) {
    case OM_DISPOSE: {
      if (d->nodewindow) DoMethod(d->nodewindow, MUIM_Window_RemEventHandler, &d->node);
      for (const listentry& e : d->entries) DoMethod(obj, MUIM_List_Destruct, e.entry, d->pool);
      d->~listdata();
      return DoSuperMethodA(cl, obj, msg);
    }
    case OM_SET: {
      auto* set = reinterpret_cast<opSet*>(msg);
      std::vector<std::pair<const TagItem*, IPTR>> edits;
      bool draw = false;
      const TagItem* state = set->ops_AttrList;
      while (const TagItem* t = NextTagItem(&state)) {
        switch (t->ti_Tag) {
          case MUIA_List_Active: {
            const LONG a = resolveactive(d, t->ti_Data);
            if (IPTR(SIPTR(a)) != t->ti_Data) edits.emplace_back(t, IPTR(SIPTR(a)));
            draw = draw || a != d->active;
            d->active = a;
            // In view before the notifications run, so that they see the new First.
            if ((d->autovisible || d->moving) && showactive(obj, d)) draw = true;
            break;
          }
          case MUIA_List_AutoVisible: d->autovisible = t->ti_Data != 0; break;
          case MUIA_List_Quiet:
            d->quiet = t->ti_Data != 0;
            draw = !d->quiet;
            break;
          case MUIA_List_Format: d->format = t->ti_Data ? reinterpret_cast<const char*>(t->ti_Data) : ""; draw = true; break;
          case MUIA_List_First: d->first = clampfirst(obj, d, LONG(t->ti_Data)); draw = true; break;
        }
      }
      // The scroller follows before the notifications run (they may dispose the list).
      syncscroller(obj, d);
      IPTR r = DoSuperSetEdited(cl, obj, set, {}, edits);
      if (draw) redraw(obj, d);
      return r;
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      IPTR v;
      switch (g->opg_AttrID) {
        case MUIA_List_Active: v = IPTR(SIPTR(d->active)); break;
        case MUIA_List_Entries: v = IPTR(d->entries.size()); break;
        case MUIA_List_InsertPosition: v = IPTR(SIPTR(d->insertpos)); break;
        case MUIA_List_Quiet: v = d->quiet; break;
        case MUIA_List_Format: v = IPTR(d->format.c_str()); break;
        case MUIA_List_First: v = IPTR(SIPTR(d->first)); break;
        case MUIA_List_Visible: v = IPTR(SIPTR(visiblerows(obj))); break;
        case MUIA_List_AutoVisible: v = d->autovisible; break;
        case MUIA_List_Pool: v = IPTR(d->pool); break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      *g->opg_Storage = v;
      return TRUE;
    }
    case MUIM_List_Construct:
      return d->construct ? CallHookPkt(d->construct, reinterpret_cast<APTR>(w[2]), reinterpret_cast<APTR>(w[1])) : w[1];
    case MUIM_List_Destruct:
      if (d->destruct) CallHookPkt(d->destruct, reinterpret_cast<APTR>(w[2]), reinterpret_cast<APTR>(w[1]));
      return 0;
    case MUIM_List_Display: {
      auto** cols = reinterpret_cast<char**>(w[2]);
      if (d->display) return CallHookPkt(d->display, cols, reinterpret_cast<APTR>(w[1]));
      if (cols) cols[0] = reinterpret_cast<char*>(w[1]);
      return 0;
    }
    case MUIM_List_InsertSingle:
    case MUIM_List_Insert: {
      std::vector<APTR> in;
      IPTR pos;
      if (msg->MethodID == MUIM_List_InsertSingle) {
        in.push_back(reinterpret_cast<APTR>(w[1]));
        pos = w[2];
      } else {
        auto** arr = reinterpret_cast<APTR*>(w[1]);
        const LONG count = LONG(w[2]);
        for (LONG i = 0; arr && (count < 0 ? arr[i] != nullptr : i < count); ++i) in.push_back(arr[i]);
        pos = w[3];
      }
      const LONG n = LONG(d->entries.size());
      LONG at;
      switch (pos) {
        case MUIV_List_Insert_Active: at = d->active < 0 ? 0 : d->active; break;
        case MUIV_List_Insert_Sorted:
        case MUIV_List_Insert_Bottom: at = n; break;
        default: at = std::clamp<LONG>(LONG(pos), 0, n);
      }
      d->insertpos = -1;
      d->lastrow = -1;
      for (APTR e : in) {
        if (!e) continue;
        APTR made = reinterpret_cast<APTR>(DoMethod(obj, MUIM_List_Construct, e, d->pool));
        if (!made) continue;
        d->entries.insert(d->entries.begin() + at, listentry{made, false});
        if (d->active >= at) ++d->active;
        d->insertpos = at++;
      }
      syncscroller(obj, d);
      redraw(obj, d);
      return TRUE;
    }
    case MUIM_List_GetEntry: {
      const LONG p = resolvepos(d, w[1]);
      auto** out = reinterpret_cast<APTR*>(w[2]);
      if (out) *out = p >= 0 && size_t(p) < d->entries.size() ? d->entries[size_t(p)].entry : nullptr;
      return out ? IPTR(*out) : 0;
    }
    case MUIM_List_Remove: {
      LONG p;
      switch (w[1]) {
        case MUIV_List_Remove_Active: p = d->active; break;
        case MUIV_List_Remove_Last: p = LONG(d->entries.size()) - 1; break;
        case MUIV_List_Remove_Selected: {
          for (LONG i = LONG(d->entries.size()) - 1; i >= 0; --i)
            if (d->entries[size_t(i)].selected) DoMethod(obj, MUIM_List_Remove, i);
          return TRUE;
        }
        default: p = LONG(w[1]);
      }
      if (p < 0 || size_t(p) >= d->entries.size()) return FALSE;
      APTR e = d->entries[size_t(p)].entry;
      d->entries.erase(d->entries.begin() + p);
      if (d->active > p) --d->active;
      else if (d->active == p && size_t(d->active) >= d->entries.size()) d->active = LONG(d->entries.size()) - 1;
      d->first = clampfirst(obj, d, d->first);
      d->lastrow = -1;
      DoMethod(obj, MUIM_List_Destruct, e, d->pool);
      syncscroller(obj, d);
      redraw(obj, d);
      return TRUE;
    }
    case MUIM_List_Clear: {
      std::vector<listentry> old;
      old.swap(d->entries);
      d->active = -1;
      d->first = 0;
      d->lastrow = -1;
      for (const listentry& e : old) DoMethod(obj, MUIM_List_Destruct, e.entry, d->pool);
      syncscroller(obj, d);
      redraw(obj, d);
      return TRUE;
    }
    case MUIM_List_Redraw:
      redraw(obj, d);
      return TRUE;
    case MUIM_List_Select: {
      const LONG n = LONG(d->entries.size());
      const LONG p = resolvepos(d, w[1]);
      auto* state = reinterpret_cast<LONG*>(w[3]);
      auto apply = [&](LONG i) {
        listentry& e = d->entries[size_t(i)];
        if (w[2] == MUIV_List_Select_On) e.selected = true;
        else if (w[2] == MUIV_List_Select_Off) e.selected = false;
        else if (w[2] == MUIV_List_Select_Toggle) e.selected = !e.selected;
        if (state) *state = e.selected;
      };
      if (LONG(w[1]) == -2) {  // all
        for (LONG i = 0; i < n; ++i) apply(i);
      } else if (p >= 0 && p < n) {
        apply(p);
      }
      redraw(obj, d);
      return TRUE;
    }
    case MUIM_List_NextSelected: {
      auto* pos = reinterpret_cast<LONG*>(w[1]);
      if (!pos) return 0;
      const bool any = std::any_of(d->entries.begin(), d->entries.end(), [](const listentry& e) { return e.selected; });
      if (!any) {
        // Without a selection the active entry counts as the one selected.
        *pos = *pos == MUIV_List_NextSelected_Start ? d->active : MUIV_List_NextSelected_End;
        return 0;
      }
      for (LONG i = *pos == MUIV_List_NextSelected_Start ? 0 : *pos + 1; i < LONG(d->entries.size()); ++i)
        if (d->entries[size_t(i)].selected) return *pos = i, 0;
      *pos = MUIV_List_NextSelected_End;
      return 0;
    }
    case MUIM_Show: {
      const IPTR r = DoSuperMethodA(cl, obj, msg);
      d->first = clampfirst(obj, d, d->first);
      if (d->autovisible) showactive(obj, d);
      syncscroller(obj, d, false);
      if (d->input && !d->nodewindow && _win(obj)) {
        d->nodewindow = _win(obj);
        DoMethod(d->nodewindow, MUIM_Window_AddEventHandler, &d->node);
      }
      return r;
    }
    case MUIM_Hide:
      if (d->nodewindow) DoMethod(d->nodewindow, MUIM_Window_RemEventHandler, &d->node);
      d->nodewindow = nullptr;
      d->lastrow = -1;
      return DoSuperMethodA(cl, obj, msg);
    case MUIM_HandleEvent: {
      auto* m = reinterpret_cast<MUIP_HandleEvent*>(msg);
      return listevent(obj, d, m->imsg) ? MUI_EventHandlerRC_Eat : 0;
    }
    case MUIM_AskMinMax: {
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      const WORD fh = WORD(_font(obj) ? _font(obj)->tf_YSize : 8);
      mm->MinWidth += 40, mm->DefWidth += 120, mm->MaxWidth += MUI_MAXMAX;
      mm->MinHeight += fh, mm->DefHeight = WORD(mm->DefHeight + fh * 6), mm->MaxHeight += MUI_MAXMAX;
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      const LONG fh = _font(obj) ? _font(obj)->tf_YSize : 8;
      const LONG cols = columns(d), cw = std::max<LONG>(1, _mwidth(obj) / cols);
      const std::vector<std::string> pre = preparses(d);
      APTR clip = MUI_AddClipping(_renderinfo(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
      LONG y = _mtop(obj);
      for (size_t i = size_t(std::max<LONG>(0, d->first)); i < d->entries.size() && y < _mbottom(obj); ++i, y += fh) {
        // The active entry in the fill colour, the rest of a selection lighter.
        if (LONG(i) == d->active) fillrect(rp, _mleft(obj), y, _mwidth(obj), fh, LOOK_FILL);
        else if (d->entries[i].selected) fillrect(rp, _mleft(obj), y, _mwidth(obj), fh, LOOK_SELECTION);
        const std::vector<std::string> t = rowtexts(obj, d, d->entries[i].entry);
        for (size_t c = 0; c < t.size(); ++c) {
          // The column's PREPARSE goes first; its alignment places the text in the column.
          const std::vector<textline> lines = parsetext((pre[c] + t[c]).c_str());
          if (lines.empty()) continue;
          std::string s;
          bool bold = false;
          for (const textrun& r : lines[0].runs) s += r.text, bold = bold || (r.bold && !r.text.empty());
          if (s.empty()) continue;
          if (_font(obj)) SetFont(rp, _font(obj));
          const LONG width = TextLength(rp, s.c_str(), ULONG(s.size())) + (bold ? 1 : 0);
          const LONG cell = _mleft(obj) + LONG(c) * cw;
          LONG x = cell + 2;
          if (lines[0].align == textalign::right) x = std::max(cell + 2, cell + cw - 2 - width);
          else if (lines[0].align == textalign::centre) x = std::max(cell + 2, cell + (cw - width) / 2);
          drawtext(rp, _font(obj), x, y, s.c_str(), s.size(), LOOK_TEXT, bold);
        }
      }
      MUI_RemoveClipping(_renderinfo(obj), clip);
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

// ---- Listview.mui ------------------------------------------------------------------------------

struct listviewdata {
  Object* list;
  bool input;
  IPTR multiselect;
  Object* scroller;  // NULL with MUIV_Listview_ScrollerPos_None
  IPTR scrollerpos;
};

// The scroller's own box when the entries fit: no width, at the edge of its side.
void fold(Object* obj, listviewdata* d) {
  layoutobject(d->list, _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
  const LONG edge = d->scrollerpos == MUIV_Listview_ScrollerPos_Left ? _mleft(obj) : _mright(obj) + 1;
  layoutobject(d->scroller, edge, _mtop(obj), 0, _mheight(obj));
}


bool islistmethod(ULONG id) {
  switch (id) {
    case MUIM_List_Clear: case MUIM_List_Construct: case MUIM_List_Destruct: case MUIM_List_Display:
    case MUIM_List_GetEntry: case MUIM_List_Insert: case MUIM_List_InsertSingle: case MUIM_List_NextSelected:
    case MUIM_List_Redraw: case MUIM_List_Remove: case MUIM_List_Select:
      return true;
  }
  return false;
}

bool islistattr(ULONG id) {
  switch (id) {
    case MUIA_List_Active: case MUIA_List_AutoVisible: case MUIA_List_Entries: case MUIA_List_First:
    case MUIA_List_Format: case MUIA_List_InsertPosition: case MUIA_List_Quiet: case MUIA_List_Visible:
      return true;
  }
  return false;
}

IPTR listviewdispatch(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID == OM_NEW) {
    const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    Object* list = reinterpret_cast<Object*>(GetTagData(MUIA_Listview_List, 0, tags));
    if (!list) return 0;
    IPTR pos = GetTagData(MUIA_Listview_ScrollerPos, MUIV_Listview_ScrollerPos_Default, tags);
    if (pos > MUIV_Listview_ScrollerPos_None) pos = MUIV_Listview_ScrollerPos_Default;
    // The scroller's arrows step by one row; it starts empty and follows the list from the layout on.
    Object* scroller = pos == MUIV_Listview_ScrollerPos_None || !isa(list, listclass())
                           ? nullptr
                           : MUI_NewObject(MUIC_Prop, MUIA_Prop_Arrows, TRUE, MUIA_Prop_Step, 1, MUIA_Prop_Entries, 0,
                                           MUIA_Prop_Visible, 0, MUIA_Disabled, GetTagData(MUIA_Disabled, FALSE, tags),
                                           TAG_DONE);
    const bool left = pos == MUIV_Listview_ScrollerPos_Left;
    TagItem extra[] = {{MUIA_Group_Horiz, TRUE},
                       {MUIA_Group_Child, IPTR(left ? scroller : list)},
                       {MUIA_Group_Child, IPTR(left ? list : scroller)},
                       {MUIA_Group_Spacing, 0},
                       {TAG_MORE, IPTR(tags)}};
    opSet m = *reinterpret_cast<opSet*>(msg);
    m.ops_AttrList = extra;
    Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m)));
    if (!o) {
      DisposeObject(list);
      if (scroller) DisposeObject(scroller);
      return 0;
    }
    auto* d = INST_DATA<listviewdata>(cl, o);
    d->list = list;
    d->scroller = scroller;
    d->scrollerpos = pos;
    d->input = GetTagData(MUIA_Listview_Input, TRUE, tags) != 0;
    d->multiselect = GetTagData(MUIA_Listview_MultiSelect, MUIV_Listview_MultiSelect_None, tags);
    if (isa(list, listclass())) {
      listdata* ld = INST_DATA<listdata>(listclass(), list);
      ld->listview = o;
      ld->input = d->input;
      ld->multiselect = d->multiselect;
      ld->scroller = scroller;
      if (const TagItem* t = FindTagItem(MUIA_List_AutoVisible, tags)) ld->autovisible = t->ti_Data != 0;
    }
    // Moving the scroller is a scroll by the user's hand: the list's First is set, notified. The
    // list sets the scroller silently, so the two never bounce.
    if (scroller)
      DoMethod(scroller, MUIM_Notify, MUIA_Prop_First, MUIV_EveryTime, list, 3, MUIM_Set, MUIA_List_First,
               MUIV_TriggerValue);
    return IPTR(o);
  }
  auto* d = INST_DATA<listviewdata>(cl, obj);
  if (islistmethod(msg->MethodID)) return DoMethodA(d->list, msg);
  if (msg->MethodID == MUIM_Layout) {
    const IPTR r = DoSuperMethodA(cl, obj, msg);
    if (d->scroller) {
      listdata* ld = INST_DATA<listdata>(listclass(), d->list);
      ld->scrolling = needscroller(d->list, ld);
      if (!ld->scrolling) fold(obj, d);
      syncscroller(d->list, ld, false);
    }
    return r;
  }
  if (msg->MethodID == OM_GET) {
    auto* g = reinterpret_cast<opGet*>(msg);
    if (g->opg_AttrID == MUIA_Listview_List) return *g->opg_Storage = IPTR(d->list), TRUE;
    if (g->opg_AttrID == MUIA_Listview_ScrollerPos) return *g->opg_Storage = d->scrollerpos, TRUE;
    if (islistattr(g->opg_AttrID)) return DoMethodA(d->list, msg);
  }
  if (msg->MethodID == OM_SET) {
    // List attributes go to the list (where their notifications live); the rest stays here.
    std::vector<TagItem> mine, theirs;
    const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    bool silent = false;
    while (const TagItem* t = NextTagItem(&state)) {
      if (t->ti_Tag == MUIA_NoNotify) silent = t->ti_Data != 0;
      // A disabled Listview's scroller takes no input either.
      if (t->ti_Tag == MUIA_Disabled && d->scroller)
        SetAttrs(d->scroller, MUIA_NoNotify, TRUE, MUIA_Disabled, t->ti_Data, TAG_DONE);
      (islistattr(t->ti_Tag) ? theirs : mine).push_back(*t);
    }
    if (!theirs.empty()) {
      if (silent) theirs.push_back(TagItem{MUIA_NoNotify, TRUE});
      theirs.push_back(TagItem{TAG_DONE, 0});
      SetAttrsA(d->list, theirs.data());
    }
    mine.push_back(TagItem{TAG_DONE, 0});
    opSet m = *reinterpret_cast<opSet*>(msg);
    m.ops_AttrList = mine.data();
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m));
  }
  return DoSuperMethodA(cl, obj, msg);
}

const builtinclass listviewregistration{{MUIC_Listview, MUIC_Group, sizeof(listviewdata), listviewdispatch}};

}  // namespace

std::vector<std::string> listrows(Object* list) {
  std::vector<std::string> out;
  IPTR inner = 0;
  if (GetAttr(MUIA_Listview_List, list, &inner) && inner) list = reinterpret_cast<Object*>(inner);
  IClass* cl = listclass();
  if (!list || !isa(list, cl)) return out;
  listdata* d = INST_DATA<listdata>(cl, list);
  for (const listentry& e : d->entries) {
    std::string row;
    const std::vector<std::string> t = rowtexts(list, d, e.entry);
    for (size_t i = 0; i < t.size(); ++i) row += (i ? "," : "") + t[i];
    out.push_back(row);
  }
  return out;
}

BOOL listkey(Object* listview, const IntuiMessage* imsg) {
  IPTR inner = 0;
  Object* list = GetAttr(MUIA_Listview_List, listview, &inner) && inner ? reinterpret_cast<Object*>(inner) : listview;
  IClass* cl = listclass();
  if (!list || !imsg || !isa(list, cl)) return FALSE;
  listdata* d = INST_DATA<listdata>(cl, list);
  if (!d->input || disabled(list, d)) return FALSE;
  return listkeys(list, d, imsg) ? TRUE : FALSE;
}

void doubleclick(Object* listview, LONG pos) {
  SetAttrs(listview, MUIA_List_Active, IPTR(SIPTR(pos)), TAG_DONE);
  SetAttrs(listview, MUIA_Listview_DoubleClick, TRUE, TAG_DONE);
}

}  // namespace platform::mui
