#include "editor/canvas/brush.h"

namespace {
// Two rows of two words: the picture's pixel and the spare column and row every buffer has.
const uint32_t defaultbrushpixels[4] = {0xFF000000, 0, 0, 0};
}  // namespace

const brushrecord defaultbrush = {
    "", 1, 1, 0, 0, BRUSHKIND_ROUND, 1, const_cast<uint32_t*>(defaultbrushpixels), nullptr, nullptr,
};
