// Replays the decoders' fuzz corpus (fuzz/corpus/decode_<family>/, minimised from the runs): every input,
// malformed ones included, is decoded or refused cleanly, and a decoded picture is whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/datatypes/picturedecode.h"

using namespace platform;

namespace {

using decoder = decodeerror (*)(const uint8_t*, size_t, decodedpicture&, const decodelimits&);

TEST(Corpus, EveryInputIsDecodedOrRefusedCleanly) {
  const std::map<std::string, decoder> families = {{"png", decodepng},   {"jpeg", decodejpeg}, {"gif", decodegif},
                                                   {"tiff", decodetiff}, {"bmp", decodebmp},   {"webp", decodewebp},
                                                   {"iff", decodeilbm}};
  std::filesystem::path root = std::filesystem::path(KESTREL_TEST_DIR) / "../../../fuzz/corpus";
  // Stops here when the corpus is absent; a missing family directory below it makes
  // directory_iterator throw, which also fails the test.
  ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
  size_t inputs = 0, decoded = 0;
  for (const auto& [family, decode] : families) {
    for (const auto& entry : std::filesystem::directory_iterator(root / ("decode_" + family))) {
      std::ifstream f(entry.path(), std::ios::binary);
      std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), {});
      // Three passes per file: the family's decoder, decodedeep for iff (other families just
      // repeat their own), and decodepicture, which isn't told the family.
      for (decoder d : {decode, decoder(family == "iff" ? decodedeep : decode), decoder(decodepicture)}) {
        decodedpicture pic;
        decodelimits limits;
        // 4,194,304 pixels, such as 2048 x 2048, so a tiny file claiming huge sides cannot demand
        // a huge buffer.
        limits.maxpixels = uint64_t(1) << 22;
        decodeerror e = d(data.data(), data.size(), pic, limits);
        inputs++;
        if (e != decodeerror::none) {
          // pic is fresh for each pass, so pixels found here were left by the decoder that
          // refused.
          EXPECT_TRUE(pic.argb.empty() && pic.pens.empty()) << entry.path();
          continue;
        }
        decoded++;
        uint64_t n = uint64_t(pic.width) * pic.height;
        if (pic.palette) {
          EXPECT_EQ(pic.pens.size(), n) << entry.path();
          // Pens are bytes, so a full table keeps even a pen past the file's own colours in range.
          EXPECT_EQ(pic.colors.size(), 256u) << entry.path();
          EXPECT_TRUE(pic.mask.empty() || pic.mask.size() == n) << entry.path();
        } else {
          EXPECT_EQ(pic.argb.size(), n) << entry.path();
        }
        EXPECT_EQ(pictureargb(pic).size(), n) << entry.path();
      }
    }
  }
  // Counts passes, not files: 34 files give 102. Without this floor an empty corpus would pass.
  EXPECT_GT(inputs, 100u);
  EXPECT_GT(decoded, 10u);
}

}  // namespace
