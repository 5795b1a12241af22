// asl.library: scripted answers and what each request recorded.
#include "platform/asl/asl.h"

#include <gtest/gtest.h>

#include "tests/support/platformtest.h"

namespace {

class asl : public platformtest {};

TEST_F(asl, FileRequesterTakesScriptedAnswers) {
  auto* fr = static_cast<FileRequester*>(AllocAslRequestTags(ASL_FileRequest, ASLFR_InitialDrawer, "SYS:Brushes", TAG_DONE));
  ASSERT_NE(fr, nullptr);
  platform::pushaslanswer({platform::aslanswer::filechosen, "SYS:Brushes", "star.png"});
  platform::pushaslanswer({platform::aslanswer::drawerchosen, "RAM:"});
  char drawer[1024] = "SYS:Brushes", file[1024] = "brush.png";
  EXPECT_TRUE(AslRequestTags(fr, ASLFR_TitleText, "Save brush", ASLFR_DoSaveMode, TRUE, ASLFR_InitialDrawer, drawer,
                             ASLFR_InitialFile, file, TAG_DONE));
  EXPECT_STREQ(fr->fr_Drawer, "SYS:Brushes");
  EXPECT_STREQ(fr->fr_File, "star.png");
  EXPECT_TRUE(AslRequestTags(fr, ASLFR_TitleText, "Select Save Path", ASLFR_DrawersOnly, TRUE, TAG_DONE));
  EXPECT_STREQ(fr->fr_Drawer, "RAM:");
  EXPECT_STREQ(fr->fr_File, "");
  EXPECT_FALSE(AslRequestTags(fr, ASLFR_TitleText, "Load Brush", TAG_DONE)) << "an empty script cancels";
  platform::pushaslanswer({platform::aslanswer::fontchosen, "", "", "Lux Bold", 24});
  EXPECT_FALSE(AslRequestTags(fr, TAG_DONE)) << "a font answer cancels a file requester";
  auto recs = platform::aslrequests();
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0].title, "Save brush");
  EXPECT_TRUE(recs[0].savemode);
  EXPECT_EQ(recs[0].initialdrawer, "SYS:Brushes");
  EXPECT_EQ(recs[0].initialfile, "brush.png");
  EXPECT_TRUE(recs[1].drawersonly);
  EXPECT_EQ(recs[1].initialdrawer, "SYS:Brushes") << "from the allocation's tags";
  EXPECT_EQ(recs[2].title, "Load Brush");
  FreeAslRequest(fr);
}

TEST_F(asl, FontRequesterGivesNameAndSize) {
  auto* fo = static_cast<FontRequester*>(AllocAslRequest(ASL_FontRequest, nullptr));
  ASSERT_NE(fo, nullptr);
  platform::pushaslanswer({platform::aslanswer::fontchosen, "", "", "Bitstream Vera Sans", 20});
  EXPECT_TRUE(AslRequestTags(fo, 0x8008002C, 0, 0x8008002F, 1, TAG_DONE));
  EXPECT_STREQ(fo->fo_Attr.ta_Name, "Bitstream Vera Sans.font");
  EXPECT_EQ(fo->fo_Attr.ta_YSize, 20);
  auto recs = platform::aslrequests();
  ASSERT_EQ(recs.size(), 1u);
  ASSERT_EQ(recs[0].tags.size(), 2u);
  EXPECT_EQ(recs[0].tags[1], (std::pair<Tag, IPTR>(0x8008002F, 1)));
  FreeAslRequest(fo);
  EXPECT_EQ(AllocAslRequest(99, nullptr), nullptr);
  platform::failnth("AllocAslRequest", 1);
  EXPECT_EQ(AllocAslRequest(ASL_FileRequest, nullptr), nullptr);
  EXPECT_FALSE(AslRequest(nullptr, nullptr));
}

}  // namespace
