// The screenbar button class: dispatcher, creation, attributes, layout, drawing and input.
#include "screenbar/sbarclass.h"

#include <cstring>

#include "frame/context.h"
#include "frame/globalblock.h"
#include "frame/runtime.h"
#include "frame/soundplayer.h"
#include "frame/startup.h"
#include "grab/compositing.h"
#include "imaging/argbimage.h"
#include "imaging/pictureload.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/graphics/graphics.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/classes.h"
#include "platform/mui/menu.h"
#include "platform/mui/window.h"
#include "platform/screenbar/screenbar.h"
#include "screenbar/menu.h"
#include "screenbar/sbarinstance.h"
#include "screenbar/settings.h"
#include "screenbar/settingspage.h"
#include "screenbar/statusport.h"
#include "screenbar/hotkeys.h"
#include "screenbar/screenbar.h"
#include "frame/library.h"

namespace {

// Goes into the event handler node in sbarnew. An event class tested in sbarhandleevent has to be
// listed here, or it does not arrive.
constexpr ULONG SBAR_EVENTS = IDCMP_MOUSEOBJECT | IDCMP_MOUSEMOVE | IDCMP_MOUSEBUTTONS;  // 0x40000018

sbarinstance* inst(IClass* cl, Object* obj) { return INST_DATA<sbarinstance>(cl, obj); }

// Takes the pointer by reference and clears it, since a null image or scaled pointer is how the
// other methods know there is no strip.
void freeimage(argbimage*& image) {
  freepicture(image);
  image = nullptr;
}

// The row of the strip the current frame starts at.
void updateframe(Object* obj, sbarinstance* data) {
  // Without a scaled strip the letter is drawn, which looks the same in every state, so neither
  // offset nor redraw is needed.
  if (!data->scaled) return;
  const WORD h = data->frameheight;
  // Disabled wins over hover, and hover over the plain states. The frames lie in the order normal,
  // selected, disabled, hover, hover selected: with h 20, disabled starts at row 40 and hover
  // while selected at 20 * 4 = 80.
  if (data->disabled)
    data->frameoffset = WORD(h * 2);
  else if (data->hover)
    data->frameoffset = WORD(h * (3 + data->selected));
  else
    data->frameoffset = WORD(h * data->selected);
  MUI_Redraw(obj, MADF_DRAWOBJECT);
}

// Sets the offset for a strip that has just been made. It leaves hover out and does not redraw,
// unlike updateframe.
void restframe(sbarinstance* data) {
  data->frameoffset = WORD(data->disabled ? data->frameheight * 2 : data->frameheight * data->selected);
}

// Expects image to be null already: with an empty path nothing is assigned, so an old pointer
// would stay in use.
void loadimage(sbarinstance* data) {
  if (data->imagepath[0]) data->image = loadpicturefile(data->imagepath);
  // A strip without pixels is no strip: the button shows its letter.
  if (data->image && !data->image->pixels) freeimage(data->image);
}

// Creates the object through the superclass first and fills the instance afterwards. Whatever
// raises an error on the way ends in the dispose below, so a caller gets a complete button or 0.
IPTR sbarnew(IClass* cl, Object* obj, opSet* msg) {
  const TagItem tags[] = {
      {MUIA_InnerLeft, 0},      {MUIA_InnerRight, 0},        {MUIA_InnerTop, 0},
      {MUIA_InnerBottom, 0},    {MUIA_Background, IPTR("")}, {MUIA_ShowSelState, FALSE},
      {MUIA_Weight, 0},         {MUIA_InputMode, IPTR(MUIV_InputMode_RelVerify)},
      {TAG_MORE, IPTR(msg->ops_AttrList)},
  };
  // The copy lets the superclass see the class's tags, with the caller's list chained on by
  // TAG_MORE, while the caller's message stays unchanged. The attributes below are read from that
  // original list.
  opSet supermsg = *msg;
  supermsg.ops_AttrList = const_cast<TagItem*>(tags);
  auto* self = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&supermsg)));
  if (!self) return 0;
  sbarinstance* data = inst(cl, self);
  bool ok = false;
  try {
    data->self = self;
    data->selected = WORD(GetTagData(MUIA_Selected, FALSE, msg->ops_AttrList) != 0);
    data->disabled = WORD(GetTagData(MUIA_Disabled, FALSE, msg->ops_AttrList) != 0);
    data->hover = WORD(GetTagData(MUIA_SBAR_HOVER, FALSE, msg->ops_AttrList) != 0);
    data->procname = newtextbuffer(255);
    data->delayindex = 3;
    data->countdownsoundflag = 1;
    std::strcpy(data->imagepath, SBAR_DEFAULTIMAGE);
    loadimage(data);
    initprefshook(data);
    data->ehnode.ehn_Priority = 0;
    data->ehnode.ehn_Flags = 0;
    data->ehnode.ehn_Object = self;
    data->ehnode.ehn_Class = cl;
    data->ehnode.ehn_Events = SBAR_EVENTS;
    buildmenu(data);
    // The left button released over the button opens the menu.
    DoMethod(self, MUIM_Notify, MUIA_Pressed, FALSE, IPTR(self), 1, MUIM_SBAR_POPUP);
    for (int t = 0; t < GRABTYPECOUNT; t++) data->types[t].type = WORD(t);
    // The signal is set after the initialiser so that its value stands. -1 means no signal until
    // sbarsetup has asked the screen.
    initgrabjob(&data->job);
    data->job.barsignal = -1;
    data->channel = statuschannelnew();
    ok = true;
  } catch (const raisederror&) {
  }
  if (!ok) {
    // CoerceMethod enters this class's own dispose. It can run after any step above, because
    // BOOPSI clears the instance and fields not yet reached are still zero.
    CoerceMethod(cl, self, OM_DISPOSE);
    return 0;
  }
  return IPTR(self);
}

IPTR sbardispose(IClass* cl, Object* obj, Msg msg) {
  sbarinstance* data = inst(cl, obj);
  // Comes first, while the data the grab processes were given still exists; the freeing starts
  // after it.
  stopgrabprocesses(data);
  freetextbuffer(data->procname);
  data->procname = nullptr;
  freeimage(data->image);
  freeimage(data->scaled);
  freescreenmenus(data);
  if (data->strip) MUI_DisposeObject(data->strip);  // and every item with it
  data->strip = nullptr;
  soundfree(data->countdownsound);
  data->countdownsound = nullptr;
  statuschannelrelease(data->channel);  // grab processes still holding it keep it alive
  data->channel = nullptr;
  return DoSuperMethodA(cl, obj, msg);
}

// Handles the button's own attributes and then passes the whole message on, so the superclass
// still sees MUIA_Selected and MUIA_Disabled.
IPTR sbarset(IClass* cl, Object* obj, opSet* msg) {
  sbarinstance* data = inst(cl, obj);
  TagItem* state = msg->ops_AttrList;
  while (TagItem* tag = NextTagItem(&state)) {
    switch (tag->ti_Tag) {
      case MUIA_Selected: {
        data->selected = WORD(tag->ti_Data != 0);
        IPTR mode = 0;
        GetAttr(MUIA_InputMode, obj, &mode);
        // In RelVerify mode selected means the mouse button is being held. Pressed then blocks
        // hover changes in sbarhandleevent, and the tag that clears selected on release clears
        // pressed too. In other input modes selected is a lasting state and pressed stays 0.
        if (mode == IPTR(MUIV_InputMode_RelVerify) && data->selected) {
          data->pressed = 1;
          data->hover = 0;
        } else {
          data->pressed = 0;
        }
        updateframe(obj, data);
        break;
      }
      case MUIA_Disabled:
        data->disabled = WORD(tag->ti_Data != 0);
        // A disabled button ignores mouse moves, so nothing else would take the hover state away.
        if (data->disabled) data->hover = 0;
        updateframe(obj, data);
        break;
      case MUIA_SBAR_HOVER:
        data->hover = WORD(tag->ti_Data != 0);
        updateframe(obj, data);
        break;
      case MUIA_SBAR_IMAGE: {
        freeimage(data->scaled);
        freeimage(data->image);
        // A null path counts as an empty one: no picture is loaded and the button falls back to
        // its letter.
        const char* path = tag->ti_Data ? reinterpret_cast<const char*>(tag->ti_Data) : "";
        std::strncpy(data->imagepath, path, sizeof data->imagepath - 1);
        // strncpy writes no terminator when the path fills the buffer.
        data->imagepath[sizeof data->imagepath - 1] = 0;
        loadimage(data);
        // The frame size is needed for scaling. Before setup the strip is left unscaled here, and
        // sbarshow scales it later.
        if ((_flags(obj) & MADF_SETUP) && data->image) {
          data->scaled = scaleframestrip(data->image, data->framewidth, data->frameheight, SBAR_FRAMES);
          restframe(data);
        }
        break;
      }
      default: break;
    }
  }
  return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR sbarget(IClass* cl, Object* obj, opGet* msg) {
  sbarinstance* data = inst(cl, obj);
  IPTR* store = msg->opg_Storage;
  switch (msg->opg_AttrID) {
    case MUIA_SBAR_IMAGE: *store = IPTR(data->imagepath); return TRUE;
    case MUIA_SBAR_HOVER: *store = IPTR(data->hover); return TRUE;
    case MUIA_SCREENBAR_NAME: *store = IPTR(SBAR_DISPLAYNAME); return TRUE;
    // Each query makes a new picture object and no pointer to it is kept here, so it is the
    // caller's to dispose.
    case MUIA_SCREENBAR_PREFSIMAGE:
      *store = IPTR(MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, IPTR(SBAR_PREFSIMAGE), TAG_DONE));
      return TRUE;
    default: return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  }
}

// Works out the frame size that sbarshow later scales to, and fixes the object at exactly that
// size by giving minimum, default and maximum the same value.
IPTR sbaraskminmax(IClass* cl, Object* obj, MUIP_AskMinMax* msg) {
  DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  sbarinstance* data = inst(cl, obj);
  Screen* s = _screen(obj);
  data->barheight = WORD((s ? s->BarHeight : 0) + 1);
  if (data->image) {
    const LONG stripframe = data->image->height / SBAR_FRAMES;
    // A frame higher than the bar is shrunk in proportion: a 60 by 40 frame in a bar of 20 becomes
    // 60 * 20 / 40 = 30 wide and 20 high. A lower one keeps its size, and drawing centres it. The
    // divisor is above barheight in this branch.
    if (data->barheight < stripframe) {
      data->frameheight = data->barheight;
      data->framewidth = WORD(LONG(data->image->width) * data->barheight / stripframe);
    } else {
      data->frameheight = WORD(stripframe);
      data->framewidth = data->image->width;
    }
    data->objectwidth = data->framewidth;
  } else {
    // Without a picture the button is a square of the bar's height, which leaves room for the
    // letter.
    data->objectwidth = data->barheight;
  }
  MUI_MinMax* mm = msg->MinMaxInfo;
  mm->MinWidth = mm->DefWidth = mm->MaxWidth = data->objectwidth;
  mm->MinHeight = mm->DefHeight = mm->MaxHeight = data->barheight;
  return 0;
}

IPTR sbarsetup(IClass* cl, Object* obj, Msg msg) {
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  sbarinstance* data = inst(cl, obj);
  // Stays -1 when there is no screen or the attribute is not answered, so the job then holds no
  // signal.
  IPTR bit = IPTR(-1);
  if (Screen* s = _screen(obj)) GetAttr(SA_SCREENBARSIGNAL, s, &bit);
  data->job.barsignal = LONG(bit);
  data->issetup = TRUE;
  openstatusport(data);
  // Needs the signal number, so it has to follow the query above.
  data->player = soundplayernew(data->job.barsignal, 0);
  data->audiounit = 0;
  // The hotkeys are opened before the settings are loaded and activated only after that, so they
  // start with the user's values.
  openhotkeys(data);
  loadsettings(obj, data);
  activatehotkeys(data);
  return TRUE;
}

// The frame size is known by now, since MUI asks for the minimum and maximum before it shows an
// object. The strip is therefore scaled here, from the unscaled picture that is kept for the next
// show.
IPTR sbarshow(IClass* cl, Object* obj, Msg msg) {
  if (!DoSuperMethodA(cl, obj, msg)) return FALSE;
  sbarinstance* data = inst(cl, obj);
  if (data->image) {
    freeimage(data->scaled);
    data->scaled = scaleframestrip(data->image, data->framewidth, data->frameheight, SBAR_FRAMES);
    if (data->scaled) restframe(data);
  }
  if (Object* win = _win(obj)) DoMethod(win, MUIM_Window_AddEventHandler, IPTR(&data->ehnode));
  showcompositingitems(data, screencompositing(_screen(obj)) != 0);
  return TRUE;
}

IPTR sbarhide(IClass* cl, Object* obj, Msg msg) {
  sbarinstance* data = inst(cl, obj);
  // Must match the add in sbarshow: the node lies inside the instance, and the window would keep a
  // pointer to it after the object is gone.
  if (Object* win = _win(obj)) DoMethod(win, MUIM_Window_RemEventHandler, IPTR(&data->ehnode));
  freeimage(data->scaled);
  return DoSuperMethodA(cl, obj, msg);
}

IPTR sbardraw(IClass* cl, Object* obj, MUIP_Draw* msg) {
  DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
  // Other redraw requests want nothing from this class once the superclass has drawn.
  if (!(msg->flags & (MADF_DRAWOBJECT | MADF_DRAWUPDATE))) return 0;
  sbarinstance* data = inst(cl, obj);
  RastPort* rp = _rp(obj);
  if (!rp) return 0;
  if (data->scaled && data->scaled->pixels && data->frameheight > 0 && data->framewidth > 0) {
    // Centres the frame in the inner box. overopaque uses the same formula, so a change here has
    // to be made there as well.
    const LONG x = _mleft(obj) + (_mwidth(obj) - data->framewidth) / 2;
    const LONG y = _mtop(obj) + (_mheight(obj) - data->frameheight) / 2;
    // The offset picks the frame by skipping rows of the strip; a source row is the strip's width
    // times 4 bytes per pixel.
    WritePixelArrayAlpha(data->scaled->pixels, 0, data->frameoffset, ULONG(data->scaled->width) * 4, rp, x, y,
                         data->framewidth, data->frameheight, 0xFFFFFFFF);
  } else if (TextFont* font = _font(obj)) {
    // The letter sits centred in the box: its line centred, the baseline below the line's top.
    SetFont(rp, font);
    const LONG w = TextLength(rp, "C", 1);
    // Example: in a box 20 high a font of size 8 with baseline 6 starts at (20 - 8) / 2 = 6, so
    // the text is written at row 12.
    Move(rp, _mleft(obj) + (_mwidth(obj) - w) / 2, _mtop(obj) + (_mheight(obj) - font->tf_YSize) / 2 + font->tf_Baseline);
    Text(rp, "C", 1);
  }
  return 0;
}

// Whether (x, y) inside the inner box falls on a pixel of the drawn frame that is not clear.
bool overopaque(Object* obj, sbarinstance* data, LONG x, LONG y) {
  if (!data->scaled || !data->scaled->pixels || data->framewidth <= 0 || data->frameheight <= 0) return false;
  // Moves the point from the inner box to the frame: with a box 40 wide and a frame of 30, x 5 is
  // column 0, and x 4 gives -1 and misses.
  const LONG px = x - (_mwidth(obj) - data->framewidth) / 2;
  const LONG py = y - (_mheight(obj) - data->frameheight) / 2;
  if (px < 0 || py < 0 || px >= data->framewidth || py >= data->frameheight) return false;
  // Looks in the frame now shown, not in the first one: offset 60 and py 5 test row 65 of the
  // strip.
  const uint64_t row = uint64_t(data->frameoffset) + uint64_t(py);
  if (row >= uint64_t(data->scaled->height)) return false;
  const uint32_t pixel = data->scaled->pixels[row * uint64_t(data->scaled->width) + uint64_t(px)];
  // The top byte is alpha; any value but 0 counts as a hit.
  return (pixel >> 24) != 0;
}

IPTR sbarhandleevent(IClass* cl, Object* obj, MUIP_HandleEvent* msg) {
  const IntuiMessage* im = msg->imsg;
  if (!im) return 0;
  sbarinstance* data = inst(cl, obj);
  // Mouse positions are made relative to the inner box, which is what overopaque expects.
  const LONG x = im->MouseX - _mleft(obj);
  const LONG y = im->MouseY - _mtop(obj);
  const bool inside = x >= 0 && x < _mwidth(obj) && y >= 0 && y < _mheight(obj);
  if (im->Class == IDCMP_MOUSEMOVE && !data->disabled && !data->pressed) {
    // Hover follows the visible shape, so clear corners of the picture do not light the button.
    // With only the letter shown overopaque is false and the mouse does not start hover.
    const bool opaque = inside && overopaque(obj, data, x, y);
    // The attribute is set only when the state changes; otherwise each mouse move would redraw the
    // button.
    if (opaque && !data->hover) SetAttrs(obj, MUIA_SBAR_HOVER, TRUE, TAG_DONE);
    if (!opaque && data->hover) SetAttrs(obj, MUIA_SBAR_HOVER, FALSE, TAG_DONE);
  } else if (im->Class == IDCMP_MOUSEBUTTONS && im->Code == MENUDOWN && inside) {
    // The menu button opens the popup on press; the left button gets there through the
    // notification made in sbarnew.
    DoMethod(obj, MUIM_SBAR_POPUP);
  }
  // Returning 0 does not claim the event, so other handlers in the window see it too.
  return 0;
}

IPTR sbardispatch(IClass* cl, Object* obj, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: return sbarnew(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_DISPOSE: return sbardispose(cl, obj, msg);
    case OM_SET: return sbarset(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET: return sbarget(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_Draw: return sbardraw(cl, obj, reinterpret_cast<MUIP_Draw*>(msg));
    case MUIM_Setup: return sbarsetup(cl, obj, msg);
    case MUIM_Show: return sbarshow(cl, obj, msg);
    case MUIM_Hide: return sbarhide(cl, obj, msg);
    case MUIM_Cleanup: return sbarcleanup(cl, obj, msg);
    case MUIM_HandleEvent: return sbarhandleevent(cl, obj, reinterpret_cast<MUIP_HandleEvent*>(msg));
    case MUIM_AskMinMax: return sbaraskminmax(cl, obj, reinterpret_cast<MUIP_AskMinMax*>(msg));
    case MUIM_SBAR_POPUP: return popupmenu(obj, inst(cl, obj));
    case MUIM_SCREENBAR_SIGNAL: return sbarsignal(obj, inst(cl, obj));
    case MUIM_SCREENBAR_SETTINGSPAGE: return IPTR(buildsettingspage(obj, inst(cl, obj)));
    case MUIM_SCREENBAR_ISSETTING:
      return IPTR(issettingid(reinterpret_cast<MUIP_Screenbar_IsSetting*>(msg)->cfgid));
    case MUIM_SCREENBAR_SETTINGDEFAULT:
      return settingdefault(reinterpret_cast<MUIP_Screenbar_SettingDefault*>(msg)->cfgid);
    case MUIM_SCREENBAR_SETTINGCHANGED: {
      const ULONG id = reinterpret_cast<MUIP_Screenbar_SettingChanged*>(msg)->cfgid;
      // Settings of others are passed up the class chain, and only this class's own are read
      // again.
      if (!issettingid(id)) return DoSuperMethodA(cl, obj, msg);  // not ours
      return IPTR(readsetting(obj, inst(cl, obj), id));
    }
    default: return DoSuperMethodA(cl, obj, msg);
  }
}

}  // namespace

IPTR sbardispatcher(IClass* cl, Object* obj, Msg msg) {
  return guarded(classglobal(cl), IPTR(0), [&] { return sbardispatch(cl, obj, msg); });
}

ULONG sbarinstancesize() { return sizeof(sbarinstance); }

// Makes a new strip of n frames, each w by h, which the caller must free. Example: a strip 60 by
// 200 with n 5 has frames 40 high; for 30 by 20 the result is 30 by 100, and frame 3 is cut at row
// 120 and pasted at row 60.
argbimage* scaleframestrip(const argbimage* strip, LONG w, LONG h, LONG n) {
  if (!strip || !strip->pixels || w <= 0 || h <= 0 || n <= 0) return nullptr;
  if (w == strip->width && h == strip->height) return nullptr;  // nothing to scale
  // Rounds down, so rows left over at the bottom are dropped: 203 rows and 5 frames use 200. A
  // strip with fewer rows than frames gives 0 and is refused.
  const LONG f = strip->height / n;
  if (f <= 0) return nullptr;
  // The frame offset is a WORD, so the total height must fit into one: 5 frames of 6554 rows would
  // be 32770. The product is formed in 64 bits so that the test itself cannot overflow.
  if (int64_t(h) * n > 32767) return nullptr;
  argbimage* out = newimage(w, h * n);
  if (!out) return nullptr;
  if (!out->pixels) {
    freepicture(out);
    return nullptr;
  }
  for (LONG i = 0; i < n; i++) {
    // Frames are cut out and scaled one at a time, because scaling the strip as a whole would mix
    // rows of neighbouring frames at their edges.
    argbimage* frame = cropimage(strip, 0, i * f, strip->width, f);
    argbimage* scaled = frame && frame->pixels ? newimage(w, h) : nullptr;
    if (scaled && scaleimage(frame, scaled, w, h, KERNEL_BOX, nullptr)) pasteimage(out, scaled, 0, i * h);
    freepicture(scaled);  // a frame that fails stays clear
    freepicture(frame);
  }
  // The new image does not get these two from the pixels, so they are carried over from the source
  // strip.
  out->translucent = strip->translucent;
  out->transparent = strip->transparent;
  return out;
}

// The instance size must be that of sbarinstance, since inst casts the object's data to it.
MUI_CustomClass* makebuttonclass(Library* base) {
  return makesbarclass("Area.mui", KESTREL_NAME, sizeof(sbarinstance), sbardispatcher, base);
}

void closescreenbar() { reapparkedrexx(true); }
