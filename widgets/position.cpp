// positionclass and its private positioncellclass (see position.h).
#include "widgets/position.h"

#include <algorithm>

#include "platform/mui/group.h"
#include "platform/mui/muidriver.h"
#include "widgets/classkit.h"

namespace {

using platform::mui::nnset;

// Keeps nine cells acting as one radio button. The pressed cell is marked twice, by MUIA_Selected
// and by a MUIA_UserData of 1, and both must agree with value. A click runs the notifications set
// up in positionnew, the last of which sets MUIA_POSITION_VALUE and so ends in positionset, the
// same path a set by the program takes. The cells belong to the grid, the grid to the object, and
// the private class must outlive them all.
struct positiondata {
  Object* cells[9];
  LONG value;
  MUI_CustomClass* cellclass;
};

// positioncellclass: every size of the cell is the height of its font.
IPTR celldispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    if (msg->MethodID != MUIM_AskMinMax) return DoSuperMethodA(cl, obj, msg);
    DoSuperMethodA(cl, obj, msg);
    MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
    const TextFont* font = _font(obj);
    const WORD side = font ? WORD(font->tf_YSize) : 6;
    // Overwrites what the superclass worked out, so the frame adds nothing, and equal limits keep
    // the cell from stretching.
    mm->MinWidth = mm->DefWidth = mm->MaxWidth = side;
    mm->MinHeight = mm->DefHeight = mm->MaxHeight = side;
    return 0;
  });
}

IPTR positionnew(IClass* cl, Object* obj, Msg msg) {
  MUI_CustomClass* cellclass = newcustomclass(MUIC_Rectangle, nullptr, 0, celldispatch);
  if (!cellclass) return 0;
  Object* cells[9] = {};
  bool made = true;
  for (Object*& c : cells) {
    c = NewObject(cellclass->mcc_Class, nullptr, MUIA_Frame, MUIV_Frame_ImageButton, MUIA_Background, MUII_ButtonBack,
                  MUIA_InputMode, MUIV_InputMode_Immediate, MUIA_Font, MUIV_Font_Big, TAG_DONE);
    made = made && c;
  }
  Object* grid = made ? MUI_NewObject(MUIC_Group, MUIA_InnerLeft, 0, MUIA_InnerRight, 0, MUIA_InnerTop, 0,
                                      MUIA_InnerBottom, 0, MUIA_Frame, MUIV_Frame_ImageButton, MUIA_Selected, TRUE,
                                      MUIA_Group_Columns, 3, MUIA_Group_Spacing, 0, MUIA_Group_Child, cells[0],
                                      MUIA_Group_Child, cells[1], MUIA_Group_Child, cells[2], MUIA_Group_Child,
                                      cells[3], MUIA_Group_Child, cells[4], MUIA_Group_Child, cells[5],
                                      MUIA_Group_Child, cells[6], MUIA_Group_Child, cells[7], MUIA_Group_Child,
                                      cells[8], TAG_DONE)
                      : nullptr;
  Object* o = grid ? widgetkit::supernew(cl, obj, msg, {{MUIA_Group_Child, IPTR(grid)}}) : nullptr;
  if (!o) {
    // Once the grid exists it owns the cells, so disposing of it takes them along; before that
    // they must go one by one. The class goes last, as it cannot be deleted while it has objects.
    if (grid) MUI_DisposeObject(grid);
    else
      for (Object* c : cells) MUI_DisposeObject(c);
    MUI_DeleteCustomClass(cellclass);
    return 0;
  }
  auto* d = INST_DATA<positiondata>(cl, o);
  std::copy(cells, cells + 9, d->cells);
  d->cellclass = cellclass;
  for (LONG i = 0; i < 9; i++) {
    Object* c = cells[i];
    // The order of these four matters. The first releases the cell marked 1, the second removes
    // its mark, the third marks the clicked cell and the fourth reports its index. Marking the
    // clicked cell earlier would make it release itself. Going from 0 to 4: cell 0 is released and
    // unmarked, cell 4 is marked, and the value becomes 4.
    DoMethod(c, MUIM_Notify, MUIA_Selected, TRUE, o, 4, MUIM_SetUData, 1, MUIA_Selected, FALSE);
    DoMethod(c, MUIM_Notify, MUIA_Selected, TRUE, o, 4, MUIM_SetUData, 1, MUIA_UserData, 0);
    DoMethod(c, MUIM_Notify, MUIA_Selected, TRUE, MUIV_Notify_Self, 3, MUIM_Set, MUIA_UserData, 1);
    DoMethod(c, MUIM_Notify, MUIA_Selected, TRUE, o, 3, MUIM_Set, MUIA_POSITION_VALUE, i);
  }
  nnset(cells[0], MUIA_Selected, TRUE);
  // Without this mark the first click would not find cell 0, and two cells would stay pressed.
  nnset(cells[0], MUIA_UserData, 1);
  d->value = 0;
  return IPTR(o);
}

IPTR positionset(IClass* cl, Object* obj, Msg msg) {
  auto* d = INST_DATA<positiondata>(cl, obj);
  std::vector<std::pair<const TagItem*, IPTR>> clamped;
  const TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
  while (const TagItem* t = NextTagItem(&state)) {
    if (t->ti_Tag != MUIA_POSITION_VALUE) continue;
    d->value = std::clamp<LONG>(LONG(t->ti_Data), 0, 8);
    for (LONG i = 0; i < 9; i++) {
      // Set without notification, or the newly selected cell would fire its click chain and come
      // back here.
      nnset(d->cells[i], MUIA_Selected, i == d->value);
      nnset(d->cells[i], MUIA_UserData, i == d->value ? 1 : 0);
    }
    // Pairs the tag with its clamped value for the superclass call, so that a set of 12 goes on as
    // 8 and not as 12.
    clamped.push_back({t, IPTR(d->value)});
  }
  return platform::mui::DoSuperSetEdited(cl, obj, reinterpret_cast<opSet*>(msg), {}, clamped);
}

IPTR positionget(IClass* cl, Object* obj, opGet* msg) {
  if (msg->opg_AttrID != MUIA_POSITION_VALUE) return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  *msg->opg_Storage = IPTR(INST_DATA<positiondata>(cl, obj)->value);
  return TRUE;
}

IPTR positiondispose(IClass* cl, Object* obj, Msg msg) {
  // Read before the superclass call, which frees the instance data along with the object; the
  // class itself can be deleted only after its cells are gone.
  MUI_CustomClass* cellclass = INST_DATA<positiondata>(cl, obj)->cellclass;
  const IPTR r = DoSuperMethodA(cl, obj, msg);  // the cells go with the grid
  MUI_DeleteCustomClass(cellclass);
  return r;
}

IPTR positiondispatch(IClass* cl, Object* obj, Msg msg) {
  return widgetkit::guardeddispatch(cl, [&]() -> IPTR {
    switch (msg->MethodID) {
      case OM_NEW: return positionnew(cl, obj, msg);
      case OM_DISPOSE: return positiondispose(cl, obj, msg);
      case OM_SET: return positionset(cl, obj, msg);
      case OM_GET: return positionget(cl, obj, reinterpret_cast<opGet*>(msg));
      default: return DoSuperMethodA(cl, obj, msg);
    }
  });
}

}  // namespace

MUI_CustomClass* makepositionclass() {
  return newcustomclass(MUIC_Group, nullptr, sizeof(positiondata), positiondispatch);
}
