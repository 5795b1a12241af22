/*
 * Opens a Popasl with answers scripted for asl.library and compares the text that ends up in its
 * string object. Each table row builds a new pop-up, queues one answer and opens twice: the first
 * open takes the answer, the second finds the queue empty and counts as cancelled. The recorded
 * requests show which tags and starting values the pop-up passed on.
 */
#include <gtest/gtest.h>

#include "platform/asl/asl.h"
#include "platform/mui/classes.h"
#include "platform/mui/muidriver.h"
#include "tests/support/platformtest.h"

using namespace platform::mui;

namespace {

class Popasl : public platformtest {};

const char* contents(Object* s) { return reinterpret_cast<const char*>(get(s, MUIA_String_Contents)); }

// Without an answer scripted at the pop-up itself, the pop-up asks asl.library with its own
// tags and writes the answer into its string as the settings page expects it.
TEST_F(Popasl, AsksTheRequesterWithItsTagsAndWritesTheAnswer) {
  struct fieldcase {
    const char* what;
    ULONG type;
    BOOL drawersonly;
    platform::aslanswer answer;
    const char* shown;
  } cases[] = {
      {"a file", ASL_FileRequest, FALSE, {platform::aslanswer::filechosen, "RAM:Sounds", "tick.wav", "", 0},
       "RAM:Sounds/tick.wav"},
      {"a drawer", ASL_FileRequest, TRUE, {platform::aslanswer::drawerchosen, "RAM:Grabs", "", "", 0}, "RAM:Grabs"},
      {"a font", ASL_FontRequest, FALSE, {platform::aslanswer::fontchosen, "", "", "Bitstream Vera Sans", 20},
       "Bitstream Vera Sans/20"},
  };
  for (const fieldcase& c : cases) {
    SCOPED_TRACE(c.what);
    // The old contents double as the starting point: "RAM:Old/name" is split into drawer "RAM:Old"
    // and file "name".
    Object* str = MUI_NewObject(MUIC_String, MUIA_String_Contents, "RAM:Old/name", TAG_DONE);
    Object* pop = MUI_NewObject(MUIC_Popasl, MUIA_Popstring_String, str, MUIA_Popasl_Type, c.type, ASLFR_TitleText,
                                "Select It", ASLFR_DrawersOnly, c.drawersonly, TAG_DONE);
    ASSERT_NE(pop, nullptr);
    // An answer left in the queue would be taken before this row's own.
    platform::clearaslanswers();
    platform::pushaslanswer(c.answer);
    EXPECT_TRUE(DoMethod(pop, MUIM_Popstring_Open));
    EXPECT_STREQ(contents(str), c.shown);
    ASSERT_FALSE(platform::aslrequests().empty());
    EXPECT_EQ(platform::aslrequests().back().title, "Select It");
    EXPECT_EQ(platform::aslrequests().back().drawersonly, bool(c.drawersonly));
    // Drawer and file have no meaning for a font request, so they are checked for file requests
    // alone.
    if (c.type == ASL_FileRequest) {
      EXPECT_EQ(platform::aslrequests().back().initialdrawer, "RAM:Old") << "it starts from what the string holds";
      EXPECT_EQ(platform::aslrequests().back().initialfile, "name");
    }
    EXPECT_FALSE(DoMethod(pop, MUIM_Popstring_Open)) << "cancelled: the string stays";
    EXPECT_STREQ(contents(str), c.shown);
    MUI_DisposeObject(pop);
  }
}

}  // namespace
