// The editable preview inside the save step: a grab with the preview on opens the editor, and a
// Ctrl-C to the grab's task while it is open cancels the grab without a question or a file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "frame/runtime.h"
#include "grab/grabresult.h"
#include "grab/grabprocess.h"
#include "grab/savegrab.h"
#include "platform/intuition/intuition.h"
#include "tests/save/savefixture.h"

using namespace savetest;

namespace {

class preview : public savefixture {};

bool previewopen() {
  ULONG lock = LockIBase(0);
  bool found = false;
  for (Screen* s = platform::intuitionbase()->FirstScreen; s && !found; s = s->NextScreen)
    for (Window* w = s->FirstWindow; w && !found; w = w->NextWindow)
      found = w->Title && std::strcmp(reinterpret_cast<const char*>(w->Title), "Kestrel Preview") == 0;
  UnlockIBase(lock);
  return found;
}

TEST_F(preview, CtrlCWhileTheEditorIsOpenCancelsTheGrab) {
  Screen* screen = OpenScreenTags(nullptr, SA_Width, 800, SA_Height, 600, SA_Depth, 32, TAG_DONE);
  ASSERT_TRUE(screen);
  job.preview = 1;
  Task* me = FindTask(nullptr);
  std::atomic<bool> seen{false};
  std::thread person([&] {
    for (int i = 0; i < 4000 && !(seen = previewopen()); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Signal(me, SIGBREAKF_CTRL_C);
  });
  char outpath[GRABOUTPATHSIZE];
  const LONG result = incontext([&] {
    auto* pixels = static_cast<uint32_t*>(taskalloc(size_t(41) * 31 * 4));
    for (int i = 0; i < 40 * 30; ++i) pixels[i] = 0xFF336699;
    return savegrab("RAM:Grabs", "%tGrab_%D_%n.%x", &job, pixels, 0, 0, 40, 30, outpath, FALSE, TRUE);
  });
  person.join();
  SetSignal(0, SIGBREAKF_CTRL_C);
  EXPECT_TRUE(seen) << "the editor's window opened";
  EXPECT_EQ(result, GRABRESULT_ABORTED);
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(hostof("RAM:")) / "Grabs")) << "no file is left";
  CloseScreen(screen);
}

}  // namespace
