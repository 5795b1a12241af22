// Group.mui (grid and page layout) and Rectangle.mui (see group.h).
#include "platform/mui/group.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/mui/children.h"
#include "platform/mui/classes.h"
#include "platform/mui/window.h"

namespace platform::mui {
namespace {

// Instance data of one Group object, built in OM_NEW. Zero in columns or rows means the tag was
// not given. hspacing and vspacing are the gaps between cells, not around them.
struct groupdata {
  childlist children;
  bool horiz = false, pagemode = false, samew = false, sameh = false;
  LONG columns = 0, rows = 0;
  LONG hspacing = MUI_DEFAULT_SPACING, vspacing = MUI_DEFAULT_SPACING;
  // Index into the full child list as kids() returns it, border scrollers included. Every write
  // goes through clamppage, so it is never negative and is 0 for an empty group.
  LONG active = 0;
  // Nesting depth of MUIM_Group_InitChange. While it is above zero, membership changes leave the
  // window alone and the outermost MUIM_Group_ExitChange does the window's part once.
  int changes = 0;
};

// Takes a snapshot of the child list, so callers can index it, walk it backwards, and call methods
// on the children without holding a position in the live list.
std::vector<Object*> kids(groupdata* d) {
  std::vector<Object*> out;
  APTR state = d->children.list.mlh_Head;
  while (Object* c = NextObject(&state)) out.push_back(c);
  return out;
}

// The children that take room in the layout: all but the window's border scrollers.
std::vector<Object*> laidout(groupdata* d) {
  std::vector<Object*> out = kids(d);
  std::erase_if(out, isborderprop);
  return out;
}

// Limits of one column or one row along its own direction. It starts at zero because cells()
// raises each value to the largest found among the children.
struct cell {
  LONG min = 0, max = 0, def = 0, weight = 0;
};

struct grid {
  LONG cols = 1, rows = 1;
};

// Picks the grid shape for n children: columns win over rows, and both win over horiz. The other
// count is rounded up, so 5 children in 2 columns give (5 + 1) / 2 = 3 rows. The count is capped
// at n, so 2 children with 4 columns make only 2 columns. For n = 0 the 1 x 1 default keeps later
// divisions by cols valid.
grid gridof(const groupdata* d, LONG n) {
  grid g;
  if (n == 0) return g;
  if (d->columns > 0) {
    g.cols = std::min(d->columns, n);
    g.rows = (n + g.cols - 1) / g.cols;
  } else if (d->rows > 0) {
    g.rows = std::min(d->rows, n);
    g.cols = (n + g.rows - 1) / g.rows;
  } else if (d->horiz) {
    g.cols = n;
  } else {
    g.rows = n;
  }
  return g;
}

// The preset 100 is the weight used when GetAttr leaves w untouched.
LONG weightof(Object* o, ULONG attr) {
  IPTR w = 100;
  GetAttr(attr, o, &w);
  return LONG(w);
}

// The columns (horiz) or rows of the grid, from the children's last AskMinMax.
std::vector<cell> cells(const std::vector<Object*>& k, const grid& g, bool horiz, bool same) {
  std::vector<cell> out(horiz ? g.cols : g.rows);
  for (size_t i = 0; i < k.size(); ++i) {
    // Children fill the grid row by row: with 3 columns, child 5 lands in column 5 % 3 = 2 and row
    // 5 / 3 = 1. Both directions divide by cols, also when the grid was asked for by rows.
    const size_t at = horiz ? i % size_t(g.cols) : i / size_t(g.cols);
    MUI_AreaData* a = muiAreaData(k[i]);
    if (!a) continue;
    const MUI_MinMax& mm = a->mad_MinMax;
    cell& c = out[at];
    c.min = std::max<LONG>(c.min, horiz ? mm.MinWidth : mm.MinHeight);
    c.max = std::max<LONG>(c.max, horiz ? mm.MaxWidth : mm.MaxHeight);
    c.def = std::max<LONG>(c.def, horiz ? mm.DefWidth : mm.DefHeight);
    c.weight = std::max(c.weight, weightof(k[i], horiz ? MUIA_HorizWeight : MUIA_VertWeight));
  }
  // Evens out minimum and default only. A maximum is raised just as far as the common minimum, so
  // no cell ends up with max below min, and weights stay as they were.
  if (same) {
    LONG mn = 0, df = 0;
    for (const cell& c : out) mn = std::max(mn, c.min), df = std::max(df, c.def);
    for (cell& c : out) c.min = mn, c.def = df, c.max = std::max(c.max, mn);
  }
  return out;
}

// Shares space out among the cells by weight within their limits (see group.h).
std::vector<LONG> share(const std::vector<cell>& c, LONG space) {
  const size_t n = c.size();
  std::vector<LONG> size(n, 0);
  std::vector<bool> fixed(n, false);
  // Cells without weight take their default before anything is shared, and the loop below only
  // subtracts them from the space.
  for (size_t i = 0; i < n; ++i)
    if (c[i].weight <= 0) size[i] = c[i].def, fixed[i] = true;
  // Each pass shares the remaining space among the cells not yet fixed. A pass either fixes at
  // least one more cell or ends the loop, so there are at most n + 1 passes.
  for (;;) {
    LONG avail = space, total = 0;
    for (size_t i = 0; i < n; ++i) {
      if (fixed[i]) avail -= size[i];
      else total += c[i].weight;
    }
    // Every cell is fixed, so there is nobody left to take more space; whatever remains stays
    // unused.
    if (total == 0) break;
    // Fixed cells can need more than the whole space. The others then share 0 and are raised to
    // their minimum, so the sum may exceed space.
    avail = std::max<LONG>(avail, 0);
    std::vector<LONG> s(n, 0);
    int64_t acc = 0;
    LONG given = 0;
    bool violated = false;
    for (size_t i = 0; i < n; ++i) {
      if (fixed[i]) continue;
      acc += c[i].weight;
      // Rounds the running total rather than each share, so the shares add up to exactly avail.
      // For 100 among three equal weights the totals are 33, 66 and 100, giving 33, 33 and 34. The
      // 64-bit product keeps avail * acc from overflowing.
      const LONG upto = LONG(int64_t(avail) * acc / total);
      s[i] = upto - given;
      given = upto;
    }
    // Cells below their minimum and cells above their maximum: fix only the kind that outweighs
    // the other (both when they cancel out), so that the room one kind frees or takes goes to
    // the rest instead of being lost.
    int64_t excess = 0;
    // Example with space 100, three equal weights, A with minimum 60, B with maximum 25 and C
    // unlimited: the shares are 33, 33, 34 and excess is 27 - 8 = 19, so only A is fixed. The next
    // pass shares 40 as 20 and 20, and B fits. Fixing B at 25 in the first pass would have left C
    // only 15.
    for (size_t i = 0; i < n; ++i)
      if (!fixed[i]) excess += std::clamp(s[i], c[i].min, std::max(c[i].min, c[i].max)) - s[i];
    for (size_t i = 0; i < n; ++i) {
      if (fixed[i]) continue;
      if (s[i] < c[i].min && excess >= 0) size[i] = c[i].min, fixed[i] = true, violated = true;
      else if (s[i] > c[i].max && excess <= 0) size[i] = c[i].max, fixed[i] = true, violated = true;
    }
    if (!violated) {
      for (size_t i = 0; i < n; ++i)
        if (!fixed[i]) size[i] = s[i];
      break;
    }
  }
  return size;
}

// With shownonly, a page-mode group passes the method to its active page alone; otherwise every
// child gets it. The method is sent without parameters.
void forchildren(groupdata* d, bool shownonly, ULONG method) {
  std::vector<Object*> k = kids(d);
  for (size_t i = 0; i < k.size(); ++i) {
    if (d->pagemode && shownonly && LONG(i) != d->active) continue;
    DoMethod(k[i], method);
  }
}

// Declared ahead because the registration below needs its address.
IPTR groupdispatch(IClass* cl, Object* obj, Msg msg);
const builtinclass registration{{MUIC_Group, MUIC_Area, sizeof(groupdata), groupdispatch}};

// Places the children inside the group's inner box. It relies on the mad_MinMax values that
// askminmax stored in each child, so askchildren must have run since the children last changed.
void layoutchildren(Object* obj, groupdata* d) {
  std::vector<Object*> k = laidout(d);
  if (k.empty()) return;
  const LONG l = _mleft(obj), t = _mtop(obj), w = _mwidth(obj), h = _mheight(obj);
  auto place = [](Object* c, LONG cl, LONG ct, LONG cw, LONG ch) {
    MUI_AreaData* a = muiAreaData(c);
    if (!a) return;
    // The child's own limits beat the cell. A cell 100 wide at x = 10 holding a child of maximum
    // width 60 puts it at 10 + (100 - 60) / 2 = 30. A child whose minimum exceeds the cell starts
    // at the cell's corner and runs over to the right or below.
    const LONG ww = std::clamp<LONG>(cw, a->mad_MinMax.MinWidth, a->mad_MinMax.MaxWidth);
    const LONG hh = std::clamp<LONG>(ch, a->mad_MinMax.MinHeight, a->mad_MinMax.MaxHeight);
    layoutobject(c, cl + (ww < cw ? (cw - ww) / 2 : 0), ct + (hh < ch ? (ch - hh) / 2 : 0), ww, hh);
  };
  if (d->pagemode) {
    // Hidden pages get their box too, which lets a page switch in OM_SET reuse the stored position
    // and size.
    for (Object* c : k) place(c, l, t, w, h);
    return;
  }
  const grid g = gridof(d, LONG(k.size()));
  // The gaps come off before sharing, so cells and spacing together fill the inner box when the
  // limits allow. A negative result is handled in share().
  const std::vector<LONG> cw = share(cells(k, g, true, d->samew), w - d->hspacing * (g.cols - 1));
  const std::vector<LONG> rh = share(cells(k, g, false, d->sameh), h - d->vspacing * (g.rows - 1));
  std::vector<LONG> cx(size_t(g.cols)), ry(size_t(g.rows));
  // Turns sizes into start positions: from l = 10 with widths 30 and 40 and spacing 4, the columns
  // start at 10 and 44.
  for (LONG i = 0, x = l; i < g.cols; x += cw[size_t(i)] + d->hspacing, ++i) cx[size_t(i)] = x;
  for (LONG i = 0, y = t; i < g.rows; y += rh[size_t(i)] + d->vspacing, ++i) ry[size_t(i)] = y;
  for (size_t i = 0; i < k.size(); ++i) {
    const size_t c = i % size_t(g.cols), r = i / size_t(g.cols);
    place(k[i], cx[c], ry[r], cw[c], rh[r]);
  }
}

void askchildren(Object* obj, groupdata* d, MUI_MinMax* mm) {
  std::vector<Object*> k = laidout(d);
  // All children must be asked first, because cells() and the page branch read the results stored
  // in them.
  for (Object* c : k) askminmax(c);
  (void)obj;
  // Without children mm keeps what the caller put there, which is why MUIM_AskMinMax passes a
  // zeroed structure.
  if (k.empty()) return;
  if (d->pagemode) {
    // The largest value over all pages is used, so switching pages does not change the size the
    // group asks for.
    MUI_MinMax r{};
    for (Object* c : k) {
      const MUI_MinMax& m = muiAreaData(c)->mad_MinMax;
      r.MinWidth = std::max(r.MinWidth, m.MinWidth);
      r.MinHeight = std::max(r.MinHeight, m.MinHeight);
      r.MaxWidth = std::max(r.MaxWidth, m.MaxWidth);
      r.MaxHeight = std::max(r.MaxHeight, m.MaxHeight);
      r.DefWidth = std::max(r.DefWidth, m.DefWidth);
      r.DefHeight = std::max(r.DefHeight, m.DefHeight);
    }
    *mm = r;
    return;
  }
  const grid g = gridof(d, LONG(k.size()));
  // Adds one field over all cells plus the gaps between them: minima 20, 30 and 50 with spacing 4
  // give 100 + 8 = 108. The total is kept in 64 bits and clamped before it is narrowed to WORD.
  // The empty case has already returned, so size() - 1 cannot wrap.
  auto sum = [](const std::vector<cell>& cs, LONG spacing, LONG cell::*f) {
    int64_t s = spacing * LONG(cs.size() - 1);
    for (const cell& c : cs) s += c.*f;
    return WORD(std::clamp<int64_t>(s, 0, MUI_MAXMAX));
  };
  const std::vector<cell> cw = cells(k, g, true, d->samew), rh = cells(k, g, false, d->sameh);
  mm->MinWidth = sum(cw, d->hspacing, &cell::min);
  mm->MaxWidth = sum(cw, d->hspacing, &cell::max);
  mm->DefWidth = sum(cw, d->hspacing, &cell::def);
  mm->MinHeight = sum(rh, d->vspacing, &cell::min);
  mm->MaxHeight = sum(rh, d->vspacing, &cell::max);
  mm->DefHeight = sum(rh, d->vspacing, &cell::def);
}

// Turns a page number or a MUIV_Group_ActivePage_* value into a valid index. With 3 pages and page
// 2 active, Next stays at 2 while Advance wraps to 3 % 3 = 0; Prev on page 0 stays there. It
// depends on the current d->active, so applying Next twice moves two pages.
LONG clamppage(groupdata* d, IPTR v) {
  const LONG n = LONG(countchildren(&d->children));
  LONG p;
  switch (v) {
    case MUIV_Group_ActivePage_Last: p = n - 1; break;
    case MUIV_Group_ActivePage_Prev: p = d->active - 1; break;
    case MUIV_Group_ActivePage_Next: p = d->active + 1; break;
    case MUIV_Group_ActivePage_Advance: p = n ? (d->active + 1) % n : 0; break;
    default: p = LONG(v);
  }
  return std::clamp<LONG>(p, 0, std::max<LONG>(0, n - 1));
}

// Gives NULL for an index past the end, so callers must test the result.
Object* pageat(groupdata* d, LONG i) {
  std::vector<Object*> k = kids(d);
  return i >= 0 && size_t(i) < k.size() ? k[size_t(i)] : nullptr;
}

IPTR groupdispatch(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID == OM_NEW) {
    auto* set = reinterpret_cast<opSet*>(msg);
    Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
    if (!o) return 0;
    // The superclass creates the object first, then the C++ members are constructed in place in
    // its instance memory; nothing may touch d before this.
    auto* d = new (INST_DATA(cl, o)) groupdata{};
    const TagItem* tags = set->ops_AttrList;
    d->horiz = GetTagData(MUIA_Group_Horiz, FALSE, tags) != 0;
    d->pagemode = GetTagData(MUIA_Group_PageMode, FALSE, tags) != 0;
    d->columns = LONG(GetTagData(MUIA_Group_Columns, 0, tags));
    d->rows = LONG(GetTagData(MUIA_Group_Rows, 0, tags));
    // MUIA_Group_Spacing serves as the default for both directions, and the specific tags override
    // it whatever their order in the list.
    const LONG sp = LONG(GetTagData(MUIA_Group_Spacing, MUI_DEFAULT_SPACING, tags));
    d->hspacing = LONG(GetTagData(MUIA_Group_HorizSpacing, IPTR(sp), tags));
    d->vspacing = LONG(GetTagData(MUIA_Group_VertSpacing, IPTR(sp), tags));
    const bool same = GetTagData(MUIA_Group_SameSize, FALSE, tags) != 0;
    d->samew = same || GetTagData(MUIA_Group_SameWidth, FALSE, tags) != 0;
    d->sameh = same || GetTagData(MUIA_Group_SameHeight, FALSE, tags) != 0;
    // SameSize in a single row or column means the same size along the line only.
    if (same && !d->columns && !d->rows) (d->horiz ? d->sameh : d->samew) = false;
    // Must come before the page is clamped, since clamppage counts the children; on an empty list
    // every requested page would become 0.
    initchildren(&d->children, o, tags, MUIA_Group_Child);
    d->active = clamppage(d, GetTagData(MUIA_Group_ActivePage, 0, tags));
    if (GetTagData(MUIA_Disabled, FALSE, tags))
      for (Object* c : kids(d)) SetAttrs(c, MUIA_Disabled, TRUE, TAG_DONE);
    return IPTR(o);
  }
  auto* d = INST_DATA<groupdata>(cl, obj);
  const ULONG id = msg->MethodID;
  const bool membership = id == OM_ADDMEMBER || id == OM_REMMEMBER || id == MUIM_Family_AddHead ||
                          id == MUIM_Family_AddTail || id == MUIM_Family_Insert || id == MUIM_Family_Remove ||
                          id == MUIM_Family_Sort || id == MUIM_Family_Transfer;
  // A set-up group outside InitChange wraps the edit in a window change of its own. In all other
  // cases the message goes on to the childmethod call below, with no window work.
  if (membership && (_flags(obj) & MADF_SETUP) && !d->changes) {
    Object* win = _win(obj);
    windowchange(win, true);
    IPTR result = 0;
    childmethod(&d->children, cl, obj, msg, &result);
    // Removing a child can leave the index past the end: with page 2 of 3 active, removing one
    // gives page 1. It is corrected before the window change is closed.
    d->active = clamppage(d, IPTR(d->active));
    windowchange(win, false);
    return result;
  }
  if (id == OM_GET && reinterpret_cast<opGet*>(msg)->opg_AttrID == MUIA_Group_ChildList) {
    *reinterpret_cast<opGet*>(msg)->opg_Storage = IPTR(&d->children.list);
    return TRUE;
  }
  IPTR result = 0;
  // A true return means the message was a child-list method and result is its answer; everything
  // else continues to the switch.
  if (childmethod(&d->children, cl, obj, msg, &result)) {
    if (membership) d->active = clamppage(d, IPTR(d->active));
    return result;
  }
  switch (id) {
    case OM_SET: {
      auto* set = reinterpret_cast<opSet*>(msg);
      // drop collects page tags that change nothing, and edits pairs a tag with the real index
      // when its value was special or out of range. For example, Next from page 0 is passed on as
      // 1. Both go to DoSuperSetEdited along with the caller's list.
      std::vector<const TagItem*> drop;
      std::vector<std::pair<const TagItem*, IPTR>> edits;
      const TagItem* state = set->ops_AttrList;
      // -1 means that no such tag was seen, which keeps MUIA_Disabled with value 0 apart from a
      // missing tag.
      LONG oldpage = -1, disable = -1;
      bool relayout = false;
      while (const TagItem* t = NextTagItem(&state)) {
        switch (t->ti_Tag) {
          case MUIA_Group_ActivePage: {
            const LONG p = clamppage(d, t->ti_Data);
            if (IPTR(p) != t->ti_Data) edits.emplace_back(t, IPTR(p));
            if (p == d->active) drop.push_back(t);
            else {
              // Only the first change records the page that was active before this call. If the
              // list goes from page 0 to 2 and back to 0, oldpage equals active and no switch is
              // drawn.
              if (oldpage < 0) oldpage = d->active;
              d->active = p;
            }
            break;
          }
          case MUIA_Group_Spacing: d->hspacing = d->vspacing = LONG(t->ti_Data); relayout = true; break;
          case MUIA_Group_HorizSpacing: d->hspacing = LONG(t->ti_Data); relayout = true; break;
          case MUIA_Group_VertSpacing: d->vspacing = LONG(t->ti_Data); relayout = true; break;
          case MUIA_Group_Columns: d->columns = LONG(t->ti_Data); relayout = true; break;
          case MUIA_Group_Rows: d->rows = LONG(t->ti_Data); relayout = true; break;
          case MUIA_Disabled: disable = t->ti_Data != 0 ? 1 : 0; break;
        }
      }
      // A group disabled or enabled takes its children with it: they draw greyed and ignore input.
      if (disable >= 0)
        for (Object* c : kids(d)) SetAttrs(c, MUIA_Disabled, IPTR(disable), TAG_DONE);
      // If the group is not shown, storing the index is enough: MUIM_Show later picks the active
      // page through forchildren.
      if (oldpage >= 0 && oldpage != d->active && (_flags(obj) & MADF_SHOWN)) {
        if (Object* old = pageat(d, oldpage)) DoMethod(old, MUIM_Hide);
        if (Object* now = pageat(d, d->active)) {
          layoutobject(now, _left(now), _top(now), _width(now), _height(now));
          DoMethod(now, MUIM_Show);
        }
        MUI_Redraw(obj, MADF_DRAWOBJECT);
      }
      if (relayout && (_flags(obj) & MADF_SETUP)) {
        // An empty change bracket: no child is added or removed, but the window is taken through
        // the same steps as for a membership change, so the new spacing or grid takes effect.
        windowchange(_win(obj), true);
        windowchange(_win(obj), false);
      }
      return DoSuperSetEdited(cl, obj, set, drop, edits);
    }
    case OM_GET: {
      auto* g = reinterpret_cast<opGet*>(msg);
      IPTR v;
      switch (g->opg_AttrID) {
        case MUIA_Group_ActivePage: v = IPTR(d->active); break;
        case MUIA_Group_Horiz: v = d->horiz; break;
        case MUIA_Group_PageMode: v = d->pagemode; break;
        case MUIA_Group_Columns: v = IPTR(d->columns); break;
        case MUIA_Group_Rows: v = IPTR(d->rows); break;
        case MUIA_Group_HorizSpacing: v = IPTR(d->hspacing); break;
        case MUIA_Group_VertSpacing: v = IPTR(d->vspacing); break;
        default: return DoSuperMethodA(cl, obj, msg);
      }
      *g->opg_Storage = v;
      return TRUE;
    }
    case MUIM_AskMinMax: {
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      if (!mm) return 0;
      MUI_MinMax inner{};
      askchildren(obj, d, &inner);
      // The children's needs are added to what mm already holds, and the superclass is called
      // last. Maxima are summed as LONG and capped at MUI_MAXMAX before the cast to WORD.
      mm->MinWidth = WORD(mm->MinWidth + inner.MinWidth);
      mm->MinHeight = WORD(mm->MinHeight + inner.MinHeight);
      mm->MaxWidth = WORD(std::min<LONG>(MUI_MAXMAX, mm->MaxWidth + inner.MaxWidth));
      mm->MaxHeight = WORD(std::min<LONG>(MUI_MAXMAX, mm->MaxHeight + inner.MaxHeight));
      mm->DefWidth = WORD(mm->DefWidth + inner.DefWidth);
      mm->DefHeight = WORD(mm->DefHeight + inner.DefHeight);
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Setup: {
      if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
      std::vector<Object*> k = kids(d);
      for (size_t i = 0; i < k.size(); ++i) {
        // Setup is all or nothing. If child 2 fails, children 1 and 0 are cleaned up in that
        // order, then the superclass, so nothing stays half set up. Hidden pages are set up as
        // well.
        if (!DoMethodA(k[i], msg)) {
          while (i-- > 0) DoMethod(k[i], MUIM_Cleanup);
          DoSuperMethod(cl, obj, MUIM_Cleanup);
          return FALSE;
        }
      }
      return TRUE;
    }
    case MUIM_Cleanup: {
      std::vector<Object*> k = kids(d);
      // Undoes Setup in reverse: last child first, the superclass at the end.
      for (auto it = k.rbegin(); it != k.rend(); ++it) DoMethod(*it, MUIM_Cleanup);
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Show: {
      if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
      forchildren(d, true, MUIM_Show);
      return TRUE;
    }
    case MUIM_Hide: {
      std::vector<Object*> k = kids(d);
      // Only children that are really shown are hidden, since in page mode the inactive pages
      // never received MUIM_Show.
      for (auto it = k.rbegin(); it != k.rend(); ++it)
        if (_flags(*it) & MADF_SHOWN) DoMethod(*it, MUIM_Hide);
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Layout:
      layoutchildren(obj, d);
      return TRUE;
    case MUIM_Draw: {
      // The superclass draws first, so the children are painted over whatever it puts down.
      DoSuperMethodA(cl, obj, msg);
      const ULONG flags = ULONG(reinterpret_cast<MUIP_Draw*>(msg)->flags);
      if (flags & MADF_DRAWOBJECT)
        for (Object* c : kids(d)) MUI_Redraw(c, MADF_DRAWOBJECT);
      return 0;
    }
    case MUIM_Group_InitChange:
      // Only the outermost InitChange opens the window change; nested calls just raise the count.
      if (d->changes++ == 0 && (_flags(obj) & MADF_SETUP)) windowchange(_win(obj), true);
      return TRUE;
    case MUIM_Group_ExitChange:
      // The test for a positive count makes a surplus ExitChange harmless, and only the call that
      // brings it back to 0 closes the change.
      if (d->changes > 0 && --d->changes == 0) {
        d->active = clamppage(d, IPTR(d->active));
        if (Object* win = _win(obj)) windowchange(win, false);
      }
      return TRUE;
  }
  return DoSuperMethodA(cl, obj, msg);
}

// ---- Rectangle.mui ---------------------------------------------------------------------------

struct rectangledata {
  bool hbar = false, vbar = false;
  std::string bartitle;
  LONG shade = 0;
};

IPTR rectangledispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) rectangledata{};
      const TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      d->hbar = GetTagData(MUIA_Rectangle_HBar, FALSE, tags) != 0;
      d->vbar = GetTagData(MUIA_Rectangle_VBar, FALSE, tags) != 0;
      d->shade = LONG(GetTagData(MUIA_Rectangle_Shade, 0, tags));
      // The text is copied into the string, so the caller's buffer need not outlive creation; a
      // NULL title leaves it empty.
      if (IPTR s = GetTagData(MUIA_Rectangle_BarTitle, 0, tags)) d->bartitle = reinterpret_cast<const char*>(s);
      return IPTR(o);
    }
    case OM_DISPOSE:
      // The data was constructed in place, so its destructor has to be called by hand to release
      // the string, and before the superclass disposes of the object that holds it.
      INST_DATA<rectangledata>(cl, obj)->~rectangledata();
      return DoSuperMethodA(cl, obj, msg);
    case OM_GET: {
      auto* d = INST_DATA<rectangledata>(cl, obj);
      auto* g = reinterpret_cast<opGet*>(msg);
      switch (g->opg_AttrID) {
        case MUIA_Rectangle_HBar: *g->opg_Storage = d->hbar; return TRUE;
        case MUIA_Rectangle_VBar: *g->opg_Storage = d->vbar; return TRUE;
        // The cast through SIPTR keeps the sign, so a shade of -20 reads back as -20.
        case MUIA_Rectangle_Shade: *g->opg_Storage = IPTR(SIPTR(d->shade)); return TRUE;
      }
      break;
    }
    case MUIM_AskMinMax: {
      auto* d = INST_DATA<rectangledata>(cl, obj);
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      if (!mm) return 0;
      // The maximum grows in both directions whether or not there is a bar; a bar only adds its
      // two pixels to the minimum and default across its line.
      mm->MaxWidth = WORD(mm->MaxWidth + MUI_MAXMAX);
      mm->MaxHeight = WORD(mm->MaxHeight + MUI_MAXMAX);
      if (d->hbar) mm->MinHeight = WORD(mm->MinHeight + 2), mm->DefHeight = WORD(mm->DefHeight + 2);
      if (d->vbar) mm->MinWidth = WORD(mm->MinWidth + 2), mm->DefWidth = WORD(mm->DefWidth + 2);
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<rectangledata>(cl, obj);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      if (d->hbar) {
        // Centres a two-pixel line: in a height of 20 the offset is (20 - 2) / 2 = 9, so the
        // shadow falls on row 9 and the shine on row 10.
        const LONG y = _mtop(obj) + (_mheight(obj) - 2) / 2;
        fillrect(rp, _mleft(obj), y, _mwidth(obj), 1, LOOK_SHADOW);
        fillrect(rp, _mleft(obj), y + 1, _mwidth(obj), 1, LOOK_SHINE);
      }
      if (d->vbar) {
        const LONG x = _mleft(obj) + (_mwidth(obj) - 2) / 2;
        fillrect(rp, x, _mtop(obj), 1, _mheight(obj), LOOK_SHADOW);
        fillrect(rp, x + 1, _mtop(obj), 1, _mheight(obj), LOOK_SHINE);
      }
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}

const builtinclass rectangleregistration{
    {MUIC_Rectangle, MUIC_Area, sizeof(rectangledata), rectangledispatch}};

}  // namespace
}  // namespace platform::mui
