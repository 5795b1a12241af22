// Dtpic, Bodychunk, Keyadjust, Mccprefs, Textinput, Poplist and Popasl (classes.h).
#include <cstdio>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/asl/asl.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/datatypes/datatypes.h"
#include "platform/dos/dos.h"
#include "platform/mui/classes.h"
#include "platform/mui/list.h"
#include "platform/mui/window.h"
#include "platform/mui/muiclass.h"
#include "platform/mui/muidriver.h"

namespace platform::mui {
namespace {

// Implements small MUI classes that mostly translate tags and methods for their superclasses. The
// picture classes take their data at creation and paint it in Draw; the string classes map their
// own attributes to those of the string; the pop-ups carry a choice into their string object when
// they close or are answered. The creation helper here puts a class's tags ahead of the caller's
// by chaining the caller's list with TAG_MORE, so a first-match lookup such as GetTagData finds
// the class's values. The joined list lasts just for the superclass call.
Object* newwith(IClass* cl, Object* obj, Msg msg, std::vector<TagItem> front) {
  front.push_back(TagItem{TAG_MORE, IPTR(reinterpret_cast<opSet*>(msg)->ops_AttrList)});
  opSet m = *reinterpret_cast<opSet*>(msg);
  m.ops_AttrList = front.data();
  return reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m)));
}

// ---- Dtpic.mui ---------------------------------------------------------------------------------

struct dtpicdata {
  // Either pixels is empty and the size 0 by 0, or pixels holds width * height words, rows without
  // gaps. loadpicture sets the size after a complete read to keep that so.
  std::string name;
  ULONG width = 0, height = 0;
  std::vector<ULONG> pixels;  // ARGB, alpha as the picture has it (opaque without)
};

// Loads the picture through the datatypes; nothing (0 by 0) when it is missing or no picture.
void loadpicture(dtpicdata* d) {
  if (d->name.empty()) return;
  Object* o = NewDTObject(const_cast<char*>(d->name.c_str()), DTA_SourceType, DTST_FILE, DTA_GroupID, GID_PICTURE,
                          PDTA_DestMode, PMODE_V43, PDTA_AlphaChannel, TRUE);
  if (!o) return;
  gpLayout layout{DTM_PROCLAYOUT, nullptr, 1};
  IPTR header = 0, alpha = 0;
  // The layout has to succeed before the attributes and pixels are asked for. If it fails, the
  // picture stays empty.
  if (DoMethodA(o, reinterpret_cast<Msg>(&layout)) &&
      GetDTAttrs(o, PDTA_BitMapHeader, &header, PDTA_AlphaChannel, &alpha, TAG_DONE) && header) {
    const auto* h = reinterpret_cast<const BitMapHeader*>(header);
    // The product is formed in 64 bits because two 16-bit sides can overflow an int. The limit of
    // 4096 * 4096 pixels keeps the buffer within 64 MB; a long, narrow picture may still exceed
    // 4096 on one side.
    const uint64_t n = uint64_t(h->bmh_Width) * h->bmh_Height;
    if (n && n <= 4096u * 4096u) {
      d->pixels.assign(size_t(n), 0);
      if (DoMethod(o, PDTM_READPIXELARRAY, IPTR(d->pixels.data()), PBPAFMT_ARGB, ULONG(h->bmh_Width) * 4, 0, 0,
                   h->bmh_Width, h->bmh_Height)) {
        d->width = h->bmh_Width;
        d->height = h->bmh_Height;
        // Without an alpha channel the top byte is forced to 0xFF, as Draw blends by it:
        // 0x00123456 becomes 0xFF123456.
        if (!alpha)
          for (ULONG& px : d->pixels) px |= 0xFF000000u;
      } else {
        d->pixels.clear();
      }
    }
  }
  // The header belongs to the datatypes object and goes with it, which is why the size and pixels
  // were copied out first.
  DisposeDTObject(o);
}

IPTR dtpicdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) dtpicdata{};
      if (IPTR n = GetTagData(MUIA_Dtpic_Name, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList))
        d->name = reinterpret_cast<const char*>(n);
      // Loading at creation means the size is known when MUIM_AskMinMax comes.
      loadpicture(d);
      return IPTR(o);
    }
    case OM_DISPOSE:
      INST_DATA<dtpicdata>(cl, obj)->~dtpicdata();
      break;
    case OM_GET:
      if (reinterpret_cast<opGet*>(msg)->opg_AttrID == MUIA_Dtpic_Name)
        return *reinterpret_cast<opGet*>(msg)->opg_Storage = IPTR(INST_DATA<dtpicdata>(cl, obj)->name.c_str()), TRUE;
      break;
    case MUIM_AskMinMax: {
      auto* d = INST_DATA<dtpicdata>(cl, obj);
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      if (!mm) return 0;
      // Minimum, default and maximum grow by the same amount, so the picture asks for a fixed
      // size. A picture that failed to load adds nothing.
      mm->MinWidth = WORD(mm->MinWidth + d->width), mm->DefWidth = WORD(mm->DefWidth + d->width);
      mm->MaxWidth = WORD(mm->MaxWidth + d->width);
      mm->MinHeight = WORD(mm->MinHeight + d->height), mm->DefHeight = WORD(mm->DefHeight + d->height);
      mm->MaxHeight = WORD(mm->MaxHeight + d->height);
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<dtpicdata>(cl, obj);
      RastPort* rp = _rp(obj);
      if (!rp || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT) || d->pixels.empty()) return 0;
      APTR clip = MUI_AddClipping(_renderinfo(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
      // Centred in the inner box: a picture 60 wide in a box of 100 starts 20 pixels in. One
      // larger than the box gets a negative offset, and the clipping trims it.
      WritePixelArrayAlpha(d->pixels.data(), 0, 0, d->width * 4, rp, _mleft(obj) + (_mwidth(obj) - LONG(d->width)) / 2,
                           _mtop(obj) + (_mheight(obj) - LONG(d->height)) / 2, LONG(d->width), LONG(d->height),
                           0xFFFFFFFF);
      MUI_RemoveClipping(_renderinfo(obj), clip);
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass dtpicregistration{{MUIC_Dtpic, MUIC_Area, sizeof(dtpicdata), dtpicdispatch}};

// ---- Bodychunk.mui -----------------------------------------------------------------------------

struct bodydata {
  // Both pointers refer to the creator's data, which is not copied and has to outlive the object.
  // With nothing to destroy, the class needs no OM_DISPOSE of its own.
  const UBYTE* body;
  const ULONG* colours;
  LONG width, height, depth, masking, transparent;
};
IPTR bodydispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = INST_DATA<bodydata>(cl, o);
      const TagItem* t = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      d->body = reinterpret_cast<const UBYTE*>(GetTagData(MUIA_Bodychunk_Body, 0, t));
      d->colours = reinterpret_cast<const ULONG*>(GetTagData(MUIA_Bitmap_SourceColors, 0, t));
      d->width = LONG(GetTagData(MUIA_Bitmap_Width, 0, t));
      d->height = LONG(GetTagData(MUIA_Bitmap_Height, 0, t));
      d->depth = LONG(GetTagData(MUIA_Bodychunk_Depth, 0, t));
      d->masking = LONG(GetTagData(MUIA_Bodychunk_Masking, 0, t));
      d->transparent = LONG(GetTagData(MUIA_Bitmap_Transparent, 0, t));
      // A compressed body or a depth outside 1 to 8 clears the pointer, and Draw then paints
      // nothing. The object is still created and keeps its size.
      if (GetTagData(MUIA_Bodychunk_Compression, 0, t) || d->depth < 1 || d->depth > 8) d->body = nullptr;
      return IPTR(o);
    }
    case MUIM_AskMinMax: {
      auto* d = INST_DATA<bodydata>(cl, obj);
      MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
      mm->MinWidth = WORD(mm->MinWidth + d->width), mm->DefWidth = WORD(mm->DefWidth + d->width), mm->MaxWidth = WORD(mm->MaxWidth + d->width);
      mm->MinHeight = WORD(mm->MinHeight + d->height), mm->DefHeight = WORD(mm->DefHeight + d->height), mm->MaxHeight = WORD(mm->MaxHeight + d->height);
      return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Draw: {
      DoSuperMethodA(cl, obj, msg);
      auto* d = INST_DATA<bodydata>(cl, obj);
      RastPort* rp = _rp(obj);
      if (!rp || !d->body || !d->colours || !(reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT)) return 0;
      // An interleaved body: each row holds depth planes of ((width + 15) / 16) * 2 bytes.
      const LONG rowbytes = ((d->width + 15) / 16) * 2;
      for (LONG y = 0; y < d->height; ++y)
        for (LONG x = 0; x < d->width; ++x) {
          // The pen is gathered one bit per plane, plane 0 lowest, with the leftmost pixel in the
          // top bit of a byte. For x = 9 that is byte 1, mask 0x40; with 4-byte rows and depth 2,
          // plane 1 of row 1 starts at byte (1 * 2 + 1) * 4 = 12.
          ULONG pen = 0;
          for (LONG p = 0; p < d->depth; ++p)
            if (d->body[(y * d->depth + p) * rowbytes + x / 8] & (0x80 >> (x % 8))) pen |= 1u << p;
          if (d->masking == 2 && LONG(pen) == d->transparent) continue;
          // The table has three ULONGs per pen, red, green and blue, and the top byte of each is
          // used. A depth of 8 therefore needs 256 * 3 = 768 entries.
          const ULONG* c = d->colours + 3 * pen;
          fillrect(rp, _mleft(obj) + x, _mtop(obj) + y, 1, 1, 0xFF000000 | (c[0] >> 24) << 16 | (c[1] >> 24) << 8 | c[2] >> 24);
        }
      return 0;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass bodyregistration{{MUIC_Bodychunk, MUIC_Area, sizeof(bodydata), bodydispatch}};

// ---- Keyadjust.mui and Textinput.mcc ----------------------------------------------------------

IPTR keydispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      const IPTR key = GetTagData(MUIA_Keyadjust_Key, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList);
      // The key becomes the initial string contents. Without one the caller's message goes on
      // unchanged.
      return IPTR(key ? newwith(cl, obj, msg, {{MUIA_String_Contents, key}}) : reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg)));
    }
    case OM_SET: {
      // The key is the contents: a set of either sets both.
      std::vector<TagItem> copy;
      const TagItem* s = reinterpret_cast<opSet*>(msg)->ops_AttrList;
      // NextTagItem follows chained lists and skips control tags, so the copy is flat and needs
      // its own TAG_DONE. A key tag stays in it, directly followed by the contents tag with the
      // same data.
      while (const TagItem* t = NextTagItem(&s)) {
        copy.push_back(*t);
        if (t->ti_Tag == MUIA_Keyadjust_Key) copy.push_back(TagItem{MUIA_String_Contents, t->ti_Data});
      }
      copy.push_back(TagItem{TAG_DONE, 0});
      // The other fields of the message are kept and just the list is replaced; the caller's own
      // list is not altered.
      opSet m = *reinterpret_cast<opSet*>(msg);
      m.ops_AttrList = copy.data();
      return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&m));
    }
    case OM_GET:
      if (reinterpret_cast<opGet*>(msg)->opg_AttrID == MUIA_Keyadjust_Key) {
        IPTR v = 0;
        // The key is read back from the string itself, so text the user typed counts too. This is
        // also why the class registers with an instance size of 0.
        GetAttr(MUIA_String_Contents, obj, &v);
        return *reinterpret_cast<opGet*>(msg)->opg_Storage = v, TRUE;
      }
      break;
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass keyregistration{{MUIC_Keyadjust, MUIC_String, 0, keydispatch}};

IPTR textinputdispatch(IClass* cl, Object* obj, Msg msg) {
  if (msg->MethodID == OM_NEW)
    return IPTR(newwith(cl, obj, msg, {{MUIA_String_MaxLen, 65536}, {MUIA_String_MultiLine, TRUE}}));
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass textinputregistration{{MUIC_Textinput, MUIC_String, 0, textinputdispatch}};

// ---- Mccprefs.mui ------------------------------------------------------------------------------

struct prefsdata {
  std::vector<gadgetregistration> gadgets;
};
// Looked up at the first call and kept for later ones; registered needs it to check an object's
// class before touching its data.
IClass* prefsclass() {
  static IClass* cl = MUI_GetClass(MUIC_Mccprefs);
  return cl;
}
IPTR prefsdispatch(IClass* cl, Object* obj, Msg msg) {
  // The method's arguments are read as words: w[0] is the method, w[1] the gadget, w[2] a number
  // for it, w[3] the count of optional words and w[4] onwards those words.
  IPTR* w = reinterpret_cast<IPTR*>(msg);
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (o) new (INST_DATA(cl, o)) prefsdata{};
      return IPTR(o);
    }
    case OM_DISPOSE:
      INST_DATA<prefsdata>(cl, obj)->~prefsdata();
      break;
    case MUIM_Mccprefs_RegisterGadget: {
      gadgetregistration r{reinterpret_cast<Object*>(w[1]), ULONG(w[2]), 0, 0, nullptr};
      const ULONG n = ULONG(w[3]);
      // The count guards the reads, since words beyond it were not passed. With a count of 2 the
      // title and the attribute are taken and the label stays null.
      if (n >= 1) r.title = w[4];
      if (n >= 2) r.attr = ULONG(w[5]);
      if (n >= 3) r.label = reinterpret_cast<Object*>(w[6]);
      INST_DATA<prefsdata>(cl, obj)->gadgets.push_back(r);
      return TRUE;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass prefsregistration{{MUIC_Mccprefs, MUIC_Group, sizeof(prefsdata), prefsdispatch}};

// ---- Poplist.mui and Popasl.mui ----------------------------------------------------------------

struct poplistdata {
  // Entries stand in the same order as the lines of the list, so an index from one is used
  // directly in the other.
  std::vector<std::string> entries;
  Object *listview = nullptr, *list = nullptr;  // the panel: a listview of the entries
};
IClass* poplistclass() {
  static IClass* cl = MUI_GetClass(MUIC_Poplist);
  return cl;
}
// Null when the pop-up reports no string object; both callers test for that.
Object* stringpart(Object* pop) {
  IPTR str = 0;
  GetAttr(MUIA_Popstring_String, pop, &str);
  return reinterpret_cast<Object*>(str);
}
IPTR poplistdispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      // The panel shows the texts in a list; a double-click (or Return) on one chooses it.
      Object* list = MUI_NewObject(MUIC_List, TAG_DONE);
      Object* lv = list ? MUI_NewObject(MUIC_Listview, MUIA_Listview_List, list, MUIA_Frame, MUIV_Frame_InputList,
                                        MUIA_CycleChain, TRUE, TAG_DONE)
                        : nullptr;
      if (!lv) {
        if (list) MUI_DisposeObject(list);
        return 0;
      }
      // The panel has to exist first, because the superclass receives it as a creation tag.
      Object* o = newwith(cl, obj, msg, {{MUIA_Popobject_Object, IPTR(lv)}});
      if (!o) {
        MUI_DisposeObject(lv);
        return 0;
      }
      auto* d = new (INST_DATA(cl, o)) poplistdata{};
      d->listview = lv;
      d->list = list;
      // The array ends with a NULL pointer, and a missing array gives an empty list. The texts are
      // copied, so the caller may free its own.
      for (auto** p = reinterpret_cast<const char**>(GetTagData(MUIA_Poplist_Array, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList));
           p && *p; ++p)
        d->entries.emplace_back(*p);
      // This loop starts after the vector is complete: growing it could move the strings and leave
      // the pointers passed here dangling.
      for (const std::string& e : d->entries) DoMethod(list, MUIM_List_InsertSingle, IPTR(e.c_str()), MUIV_List_Insert_Bottom);
      // The 2 counts the words that follow: the method and its TRUE. A double-click thus comes
      // back through MUIM_Popstring_Close below, which writes the entry into the string.
      DoMethod(lv, MUIM_Notify, MUIA_Listview_DoubleClick, TRUE, o, 2, MUIM_Popstring_Close, TRUE);
      return IPTR(o);
    }
    case OM_DISPOSE:
      INST_DATA<poplistdata>(cl, obj)->~poplistdata();
      break;
    case MUIM_Popstring_Open: {
      // The entry the string holds is the active one, the list has the keyboard.
      auto* d = INST_DATA<poplistdata>(cl, obj);
      // A panel that is already open keeps the user's current selection.
      if (popopen(obj)) return TRUE;
      IPTR text = 0;
      if (Object* str = stringpart(obj)) GetAttr(MUIA_String_Contents, str, &text);
      LONG at = -1;
      // The search runs to the end, so the last of equal entries wins: with "a", "b", "a" and the
      // string "a", the index is 2. No match leaves -1, no active entry.
      for (size_t i = 0; text && i < d->entries.size(); ++i)
        if (d->entries[i] == reinterpret_cast<const char*>(text)) at = LONG(i);
      // MUIA_NoNotify keeps this preselection from setting off notifications. The cast through
      // SIPTR extends the sign, so -1 stays -1 at pointer width.
      SetAttrs(d->list, MUIA_NoNotify, TRUE, MUIA_List_Active, IPTR(SIPTR(at)), TAG_DONE);
      const IPTR r = DoSuperMethodA(cl, obj, msg);
      IPTR panel = 0;
      // The window is asked for after the superclass has opened the panel, and the focus is set
      // only if both succeeded.
      if (r && GetAttr(MUIA_Popobject_Window, obj, &panel) && panel)
        SetAttrs(reinterpret_cast<Object*>(panel), MUIA_Window_ActiveObject, d->listview, TAG_DONE);
      return r;
    }
    case MUIM_Popstring_Close: {
      // A successful close writes the active entry into the string.
      auto* d = INST_DATA<poplistdata>(cl, obj);
      // Has to be read before the superclass call, which closes the panel.
      const bool wasopen = popopen(obj);
      const IPTR r = DoSuperMethodA(cl, obj, msg);
      const LONG at = LONG(get(d->list, MUIA_List_Active, IPTR(-1)));
      // The string changes only if the panel was open, the caller passed a nonzero success word
      // and an entry is active. A close with FALSE leaves the string alone.
      if (wasopen && reinterpret_cast<IPTR*>(msg)[1] && at >= 0 && size_t(at) < d->entries.size())
        if (Object* str = stringpart(obj)) SetAttrs(str, MUIA_String_Contents, d->entries[size_t(at)].c_str(), TAG_DONE);
      return r;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass poplistregistration{{MUIC_Poplist, MUIC_Popobject, sizeof(poplistdata), poplistdispatch}};

// A queue shared by all pop-ups: scriptasl adds at the back and takescriptedasl removes from the
// front, both under the lock.
struct aslscripts {
  std::mutex lock;
  std::deque<std::string> answers;
};
// Created at the first call, so it is ready even for a caller that runs during static
// initialisation.
aslscripts& asl() {
  static aslscripts s;
  return s;
}
// The requester's own tags (title, drawers only, font options) are kept from creation.
struct popasldata {
  // A clone owned by the object and freed in OM_DISPOSE. CloneTagItems copies the tag array alone,
  // so strings that the tags point to must stay valid as long as the object.
  TagItem* tags = nullptr;
};

std::string takescriptedasl() {
  std::lock_guard<std::mutex> g(asl().lock);
  if (asl().answers.empty()) return {};
  std::string answer = asl().answers.front();
  asl().answers.pop_front();
  return answer;
}

// Asks asl.library with the pop-up's tags, starting from what the string holds; the answer as
// the string should show it ("name/size" for fonts, the path for files, the drawer for drawers),
// or "" when cancelled.
std::string askasl(const TagItem* tags, const char* current) {
  ULONG type = ULONG(GetTagData(MUIA_Popasl_Type, ASL_FileRequest, tags));
  APTR req = AllocAslRequest(type, tags);
  if (!req) return {};
  std::string result;
  if (type == ASL_FontRequest) {
    if (AslRequest(req, nullptr)) {
      const TextAttr& a = static_cast<FontRequester*>(req)->fo_Attr;
      std::string name = a.ta_Name ? a.ta_Name : "";
      // "topaz.font" at size 8 gives "topaz/8". The length test leaves a name that is nothing but
      // ".font" whole.
      if (name.size() > 5 && name.compare(name.size() - 5, 5, ".font") == 0) name.resize(name.size() - 5);
      if (!name.empty()) result = name + "/" + std::to_string(a.ta_YSize);
    }
  } else {
    std::string path = current ? current : "";
    // Splits the current path for the requester: "Work:docs/a.txt" starts it in "Work:docs" with
    // "a.txt" as the file. The tags point into drawer and path, so both must last until AslRequest
    // returns.
    std::string drawer(path, 0, size_t(PathPart(path.c_str()) - path.c_str()));
    const TagItem initial[] = {{ASLFR_InitialDrawer, IPTR(drawer.c_str())},
                               {ASLFR_InitialFile, IPTR(FilePart(path.c_str()))},
                               {TAG_DONE, 0}};
    if (AslRequest(req, initial)) {
      auto* fr = static_cast<FileRequester*>(req);
      std::vector<char> buffer(4096, 0);
      std::snprintf(buffer.data(), buffer.size(), "%s", fr->fr_Drawer ? fr->fr_Drawer : "");
      bool drawersonly = GetTagData(ASLFR_DrawersOnly, FALSE, tags) != FALSE;
      // The drawer alone is the answer for a drawers-only requester or an empty file name.
      // Otherwise AddPart joins in place, "Work:docs" and "a.txt" to "Work:docs/a.txt". If the
      // joined path does not fit the buffer, the result stays empty, like a cancel.
      if (drawersonly || !fr->fr_File || !*fr->fr_File || AddPart(buffer.data(), fr->fr_File, ULONG(buffer.size())))
        result = buffer.data();
    }
  }
  // The names belong to the requester, so they are copied into result before it is freed.
  FreeAslRequest(req);
  return result;
}

IPTR popasldispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      Object* o = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
      if (!o) return 0;
      auto* d = new (INST_DATA(cl, o)) popasldata{};
      // Taken at creation because the requester is built later, at each open that has no scripted
      // answer.
      d->tags = CloneTagItems(reinterpret_cast<opSet*>(msg)->ops_AttrList);
      return IPTR(o);
    }
    case OM_DISPOSE: {
      auto* d = INST_DATA<popasldata>(cl, obj);
      FreeTagItems(d->tags);
      d->~popasldata();
      break;
    }
    case MUIM_Popstring_Open: {
      IPTR str = 0;
      GetAttr(MUIA_Popstring_String, obj, &str);
      // A scripted answer takes precedence, and then no requester appears. One is used up per
      // open.
      std::string answer = takescriptedasl();
      if (answer.empty()) {
        IPTR current = 0;
        if (str) GetAttr(MUIA_String_Contents, reinterpret_cast<Object*>(str), &current);
        // With no string object current is still 0, which askasl treats as an empty path.
        answer = askasl(INST_DATA<popasldata>(cl, obj)->tags, reinterpret_cast<const char*>(current));
      }
      // FALSE tells the caller that nothing was chosen, and the string keeps its contents. The
      // superclass does not see this method, as there is no panel to open.
      if (answer.empty()) return FALSE;
      if (str) SetAttrs(reinterpret_cast<Object*>(str), MUIA_String_Contents, answer.c_str(), TAG_DONE);
      return TRUE;
    }
  }
  return DoSuperMethodA(cl, obj, msg);
}
const builtinclass poplaslregistration{{MUIC_Popasl, MUIC_Popstring, sizeof(popasldata), popasldispatch}};

}  // namespace

// Returns a copy in order of registration, so later registrations do not show in it. Null or an
// object of another class gives an empty vector.
std::vector<gadgetregistration> registered(Object* mccprefs) {
  IClass* cl = prefsclass();
  return mccprefs && isa(mccprefs, cl) ? INST_DATA<prefsdata>(cl, mccprefs)->gadgets : std::vector<gadgetregistration>{};
}

// Chooses entry i the way a user would: opens the panel if needed, then double-clicks the line, so
// that the notification closes the panel and fills the string. An index outside the entries is
// refused before anything opens.
BOOL poplistchoose(Object* poplist, LONG i) {
  IClass* cl = poplistclass();
  if (!poplist || !isa(poplist, cl)) return FALSE;
  poplistdata* d = INST_DATA<poplistdata>(cl, poplist);
  if (i < 0 || size_t(i) >= d->entries.size()) return FALSE;
  if (!popopen(poplist) && !DoMethod(poplist, MUIM_Popstring_Open)) return FALSE;
  doubleclick(d->listview, i);
  // The panel being closed is the sign that the double-click went through.
  return !popopen(poplist);
}

// The text is copied, and answers are used in the order of these calls.
void scriptasl(const char* answer) {
  std::lock_guard<std::mutex> g(asl().lock);
  asl().answers.emplace_back(answer ? answer : "");
}

}  // namespace platform::mui
