// opacitybarclass: a Numeric.mui that shows its value as a bar instead of a number: a gradient
// from transparent to opaque white, a faint top line, nine ticks (the middle one full height,
// the others half) and a half-transparent black V whose tip marks the value on the bottom edge.
// Value, minimum and maximum are Numeric.mui's. Made at start-up by makeclasses
// (makeopacitybarclass); a settings slider keeps one in step with its own value.
#pragma once

struct MUI_CustomClass;
MUI_CustomClass* makeopacitybarclass();
