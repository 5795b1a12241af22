// The editable preview inside the save step, as the person at the screen uses it: a grab with the
// preview on opens the editor; Save hands the edited picture (and the path in the field) to the
// save step, Abort and the close gadget ask first, Ctrl-C to the grab's task cancels at once, and
// a Save whose picture cannot be handed over keeps the editor open.
//
// The person is another thread: it finds the preview's window on the screen and acts on it
// through the window's application (pushed methods run on the grab's task between two input
// rounds), one step per round, as a person acts between two looks at the screen.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "editor/canvas/canvasclass.h"
#include "editor/shell/paintdata.h"
#include "editor/shell/paintids.h"
#include "frame/runtime.h"
#include "grab/grabprocess.h"
#include "grab/grabresult.h"
#include "grab/savegrab.h"
#include "platform/clipboard/clipboard.h"
#include "platform/exec/faults.h"
#include "platform/intuition/intuition.h"
#include "platform/mui/application.h"
#include "platform/mui/classes.h"
#include "platform/mui/muidriver.h"
#include "platform/mui/request.h"
#include "platform/mui/window.h"
#include "tests/save/savefixture.h"
#include "widgets/iconbutton.h"

using namespace savetest;
using namespace platform::mui;

namespace {

constexpr LONG W = 320, H = 200;
// Colour 1 as the fill lays it down (the colour mode's 255/256 step).
constexpr uint32_t GRABCOLOUR = 0xFF336699, PAINT = 0xFFFF0000, PAINTED = 0xFFFE0000;

// The preview's intuition window on the screen, or NULL.
Window* previewonscreen() {
  ULONG lock = LockIBase(0);
  Window* found = nullptr;
  for (Screen* s = platform::intuitionbase()->FirstScreen; s && !found; s = s->NextScreen)
    for (Window* w = s->FirstWindow; w && !found; w = w->NextWindow)
      if (w->Title && std::strcmp(reinterpret_cast<const char*>(w->Title), "Kestrel Preview") == 0) found = w;
  UnlockIBase(lock);
  return found;
}

// What the person sees of the preview: the row above the editor and the editor.
struct previewparts {
  Object* app;
  Object* window;
  Object* path;  // the path field's string
  Object* save;
  Object* abort;
  Object* editor;
  Object* canvas;
};

previewparts partsof(Object* window) {
  previewparts p{_app(window), window, nullptr, nullptr, nullptr, nullptr, nullptr};
  const auto top = children(reinterpret_cast<Object*>(get(window, MUIA_Window_RootObject)));
  if (top.size() < 2) return p;
  const auto row = children(top[0]);
  if (row.size() < 6) return p;
  p.path = reinterpret_cast<Object*>(get(row[1], MUIA_Popstring_String));
  p.save = row[3];
  p.abort = row[5];
  p.editor = top[1];
  // The canvas: the innermost object that knows the canvas's attributes (the editor answers
  // them for it too).
  std::function<Object*(Object*)> find = [&](Object* o) -> Object* {
    for (Object* c : children(o))
      if (Object* f = find(c)) return f;
    return get(o, MUIA_CANVAS_TOOL, IPTR(-1)) != IPTR(-1) && get(o, MUIA_CANVAS_WIDTH) == IPTR(W) ? o : nullptr;
  };
  p.canvas = find(p.editor);
  return p;
}

// A flood fill where the person sees the grab in the canvas: the whole (one-coloured) grab takes
// colour 1.
void paint(const previewparts& p) {
  ASSERT_TRUE(p.canvas);
  // The toolbox's filling fill button (a second press on the tool switches its filled state).
  const paintdata* d = INST_DATA<paintdata>(OCLASS(p.editor), p.editor);
  Object* fill = nullptr;
  for (int g = 0; g < 16 && !fill; ++g)
    if (d->gadgets[g] && get(d->gadgets[g], MUIA_ICONBUTTON_TOOL) == IPTR(TOOL_FILL)) fill = d->gadgets[g];
  ASSERT_TRUE(fill);
  for (int i = 0; i < 2 && !(get(p.canvas, MUIA_CANVAS_TOOL) == IPTR(TOOL_FILL) && get(p.canvas, MUIA_CANVAS_FILLED)); ++i)
    click(fill);
  ASSERT_EQ(get(p.canvas, MUIA_CANVAS_TOOL), IPTR(TOOL_FILL));
  ASSERT_TRUE(get(p.canvas, MUIA_CANVAS_FILLED));
  set(p.editor, MUIA_PAINTCLASS_COLOUR1, PAINT);
  const box b = boxof(p.canvas);
  LONG x0 = b.left + b.width, y0 = b.top + b.height, x1 = -1, y1 = -1;
  for (LONG y = b.top; y < b.top + b.height; ++y)
    for (LONG x = b.left; x < b.left + b.width; ++x)
      if (pixel(p.window, x, y) == GRABCOLOUR) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  ASSERT_GE(x1, x0) << "the grab shows in the canvas";
  const LONG x = (x0 + x1) / 2, y = (y0 + y1) / 2;
  moveto(p.window, x, y);
  press(p.window, x, y);
  moveto(p.window, x, y);
  release(p.window, x, y);
}

using step = std::function<void(const previewparts&)>;

// The person at the preview: waits for its window, then runs one step per input round on the
// grab's task. Whatever the steps leave undecided is ended with Ctrl-C after a while, so that a
// broken preview fails the test instead of hanging it.
class person {
 public:
  person(Task* grabtask, std::vector<step> steps) : steps_(std::move(steps)) {
    hook_.h_Entry = &person::entry;
    hook_.h_Data = this;
    thread_ = std::thread([this, grabtask] {
      Window* w = nullptr;
      Object* app = nullptr;
      for (int i = 0; i < 4000 && !app; ++i) {
        if ((w = previewonscreen()))
          if (Object* win = windowobject(w)) app = _app(win);
        if (!app) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      seen = app != nullptr;
      if (app && !steps_.empty()) DoMethod(app, MUIM_Application_PushMethod, IPTR(app), 2, MUIM_CallHook, IPTR(&hook_));
      for (int i = 0; i < 4000 && previewonscreen(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (previewonscreen() || !app) {
        stuck = app != nullptr;
        Signal(grabtask, SIGBREAKF_CTRL_C);
      }
    });
  }
  ~person() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<bool> seen{false}, stuck{false};
  size_t done = 0;  // steps run (read after join)

 private:
  static IPTR entry(Hook* hook, APTR app, APTR) {
    auto* me = static_cast<person*>(hook->h_Data);
    Window* w = previewonscreen();
    if (!w || me->done >= me->steps_.size()) return 0;
    me->steps_[me->done++](partsof(windowobject(w)));
    if (me->done < me->steps_.size())
      DoMethod(static_cast<Object*>(app), MUIM_Application_PushMethod, IPTR(app), 2, MUIM_CallHook, IPTR(hook));
    return 0;
  }
  std::vector<step> steps_;
  Hook hook_{};
  std::thread thread_;
};

class preview : public savefixture {
 protected:
  void SetUp() override {
    savefixture::SetUp();
    screen = OpenScreenTags(nullptr, SA_Width, 1024, SA_Height, 768, SA_Depth, 32, TAG_DONE);
    ASSERT_TRUE(screen);
    job.preview = 1;
    resetrequests();
  }
  void TearDown() override {
    platform::clearfaults();
    resetrequests();
    SetSignal(0, SIGBREAKF_CTRL_C);
    if (screen) CloseScreen(screen);
    savefixture::TearDown();
  }
  // A one-coloured grab through the save step with the person's steps; outpath the saved path.
  LONG grab(std::vector<step> steps, size_t* done = nullptr) {
    person someone(FindTask(nullptr), std::move(steps));
    const LONG result = incontext([&] {
      auto* pixels = static_cast<uint32_t*>(taskalloc(size_t(W + 1) * (H + 1) * 4));
      for (int i = 0; i < W * H; ++i) pixels[i] = GRABCOLOUR;
      return savegrab("RAM:Grabs", "%tGrab_%D_%n.%x", &job, pixels, 0, 0, W, H, outpath, FALSE, TRUE);
    });
    someone.join();
    EXPECT_TRUE(someone.seen) << "the editor's window opened";
    EXPECT_FALSE(someone.stuck) << "the steps decided";
    if (done) *done = someone.done;
    return result;
  }
  std::vector<uint32_t> saved(const std::string& path, uint32_t& w, uint32_t& h) {
    const std::string f = readfile(path);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, f.data(), f.size())) return {};
    img.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> px(size_t(img.width) * img.height);
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return {};
    w = img.width, h = img.height;
    return px;
  }
  size_t files() const {
    const auto dir = std::filesystem::path(hostof("RAM:")) / "Grabs";
    return size_t(std::distance(std::filesystem::directory_iterator(dir), {}));
  }
  static void expectpainted(const std::vector<uint32_t>& px) {
    ASSERT_EQ(px.size(), size_t(W) * H);
    size_t painted = 0;
    for (uint32_t p : px) painted += p == PAINTED;
    EXPECT_EQ(painted, px.size()) << "the fill covered the grab";
  }

  Screen* screen = nullptr;
  char outpath[GRABOUTPATHSIZE] = {};
};

TEST_F(preview, SaveHandsTheEditedPictureAndTheFieldsPathToTheSaveStep) {
  job.clipboard = 1;
  // As it came: the path the step made, the picture as grabbed.
  ASSERT_EQ(grab({[](const previewparts& p) { click(p.save); }}), GRABRESULT_SAVED);
  const std::string first = outpath;
  EXPECT_EQ(first.rfind("RAM:Grabs/", 0), 0u) << first;
  uint32_t w = 0, h = 0;
  auto px = saved(first, w, h);
  EXPECT_EQ(w, uint32_t(W));
  EXPECT_EQ(h, uint32_t(H));
  EXPECT_EQ(px, std::vector<uint32_t>(size_t(W) * H, GRABCOLOUR));
  // Painted, and saved under another name typed into the field: that file holds the edit, and
  // the clipboard names it.
  ASSERT_EQ(grab({paint,
                  [](const previewparts& p) {
                    set(p.path, MUIA_String_Contents, IPTR("RAM:Grabs/edited.png"));
                    click(p.save);
                  }}),
            GRABRESULT_SAVED);
  EXPECT_STREQ(outpath, "RAM:Grabs/edited.png");
  expectpainted(saved("RAM:Grabs/edited.png", w, h));
  std::string clip;
  ASSERT_TRUE(platform::ftxttext(platform::clipbytes(0), clip));
  EXPECT_NE(clip.find("edited.png"), std::string::npos) << clip;
  EXPECT_EQ(files(), size_t(2)) << "nothing saved under the name the field no longer held";
  EXPECT_TRUE(requests().empty()) << "Save asks nothing";
  // A file already at the typed path stays as it was when the save fails.
  touch("RAM:Grabs/kept.png", "old");
  platform::failnth("FileOutputWrite", 1);
  EXPECT_EQ(grab({[](const previewparts& p) {
              set(p.path, MUIA_String_Contents, IPTR("RAM:Grabs/kept.png"));
              click(p.save);
            }}),
            GRABRESULT_NOTSAVED);
  EXPECT_EQ(readfile("RAM:Grabs/kept.png"), "old");
  EXPECT_EQ(files(), size_t(3)) << "and nothing else is left";
}

TEST_F(preview, AbortAndTheCloseGadgetAskFirst) {
  struct row {
    const char* what;
    step quit;
  } rows[] = {
      {"Abort", [](const previewparts& p) { click(p.abort); }},
      {"the close gadget", [](const previewparts& p) { closerequest(p.window); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // "Yes, Quit": cancelled, nothing saved.
    resetrequests();
    scriptrequest(1);
    EXPECT_EQ(grab({paint, r.quit}), GRABRESULT_ABORTED);
    EXPECT_EQ(files(), size_t(0));
    auto asked = requests();
    ASSERT_EQ(asked.size(), size_t(1));
    EXPECT_EQ(asked[0].gadgets, "Yes, Quit|Geez no!");
    EXPECT_EQ(asked[0].text, "Do you really want to quit Image editing without saving?");
    // "Geez no!": the editor stays open with the painting, which a later Save hands over.
    resetrequests();
    scriptrequest(2);
    size_t done = 0;
    EXPECT_EQ(grab({paint, r.quit, [](const previewparts& p) { click(p.save); }}, &done), GRABRESULT_SAVED);
    EXPECT_EQ(done, size_t(3)) << "the window was still there for Save";
    EXPECT_EQ(requests().size(), size_t(1));
    uint32_t w = 0, h = 0;
    expectpainted(saved(outpath, w, h));
    std::filesystem::remove(hostof(outpath));
  }
}

TEST_F(preview, CtrlCWhileTheEditorIsOpenCancelsTheGrab) {
  // The person only paints; the grab's task gets a Ctrl-C while the editor is open.
  Task* me = FindTask(nullptr);
  EXPECT_EQ(grab({paint, [me](const previewparts&) { Signal(me, SIGBREAKF_CTRL_C); }}), GRABRESULT_ABORTED);
  EXPECT_TRUE(requests().empty()) << "without a question";
  EXPECT_EQ(files(), size_t(0)) << "no file is left";
}

TEST_F(preview, ASaveWhosePictureCannotBeHadKeepsTheEditorOpen) {
  const ULONG beeps = platform::totalbeeps();
  scriptrequest(0);  // the requester's "Ok"
  size_t done = 0;
  EXPECT_EQ(grab({paint,
                  [](const previewparts& p) {
                    platform::failfrom("AllocPooled", 1);  // the picture's buffer cannot be had
                    click(p.save);
                  },
                  [](const previewparts& p) {
                    platform::clearfaults();
                    click(p.save);
                  }},
                 &done),
            GRABRESULT_SAVED);
  EXPECT_EQ(done, size_t(3)) << "the editor stayed open after the failed Save";
  EXPECT_GT(platform::totalbeeps(), beeps);
  const auto asked = requests();
  ASSERT_EQ(asked.size(), size_t(1)) << "the person is told";
  EXPECT_NE(asked[0].text.find("not enough memory"), std::string::npos) << asked[0].text;
  uint32_t w = 0, h = 0;
  expectpainted(saved(outpath, w, h));
  EXPECT_EQ(files(), size_t(1));
}

TEST_F(preview, TenPreviewsOpenedAndClosedLeaveNoMemoryBehind) {
  // Saved, cancelled after the question, cancelled by Ctrl-C: each editor goes with everything
  // it made (the first grab of each way may fill caches that live as long as the opening).
  Task* me = FindTask(nullptr);
  const std::vector<std::vector<step>> ways = {
      {paint, [](const previewparts& p) { click(p.save); }},
      {paint, [](const previewparts& p) { click(p.abort); }},
      {paint, [me](const previewparts&) { Signal(me, SIGBREAKF_CTRL_C); }},
  };
  for (const auto& way : ways) {
    scriptrequest(1);
    grab(way);
    SetSignal(0, SIGBREAKF_CTRL_C);
    resetrequests();
  }
  const uint64_t blocks = platform::livememoryblocks();
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    scriptrequest(1);  // "Yes, Quit" where asked
    grab(ways[size_t(i) % ways.size()]);
    SetSignal(0, SIGBREAKF_CTRL_C);
    resetrequests();
  }
  EXPECT_EQ(platform::livememoryblocks(), blocks);
}

}  // namespace
