// The iris shutter: a copy of the front screen put in front, a black iris closing over it toward
// the grabbed region's centre and opening again (16 frames in half a second), drawn with TinyGL.
//
// runiris returns 0 when it was skipped (no front screen, too little video memory, no copy
// screen), 1 when it ran, 10..14 when it failed on the way (logged). job may be NULL (the editor's
// test of the iris): the centre is then the screen's centre and no region is read. The front
// screen is read only while the screen list is locked: its picture is copied into the copy screen
// and a private snapshot then, and nothing of it is touched afterwards. The shutter sample is
// requested (callback) the moment the copy comes to the front. Ctrl-C ends the animation at once
// and is signalled again for the caller's loops.
//
// shutter is the countdown's last step: the iris when the job asks for one and it was not skipped,
// otherwise the shutter sample message to the bar.
#pragma once

#include <vector>

#include "grab/grabjob.h"
#include "grab/statusmessage.h"
#include "platform/exec/types.h"

struct Screen;

enum : LONG {
  IRIS_SKIPPED = 0,
  IRIS_RAN = 1,
  IRIS_FAILED = 10,
  IRIS_NOCONTEXTINIT = 11,
  IRIS_NOBITMAP = 12,
  IRIS_NOCONTEXT = 13,
  IRIS_NOLIBRARY = 14,
};
constexpr LONG IRISFRAMES = 16;

using iriscallback = LONG (*)(statuschannel* port, CONST_STRPTR samplepath);

LONG runiris(statuschannel* port, CONST_STRPTR samplepath, const grabjob* job);
BOOL vmemcheck(LONG width, LONG height, LONG depth, LONG count);
// R: the ring's size for a w x h screen and a centre (screen coordinates); the ring reaches 1.5 R.
double irisradius(LONG w, LONG h, double cx, double cy);
// picture: the snapshot of the front screen (w x h ARGB, rows w apart).
LONG iris(double cx, double cy, LONG width, LONG height, const uint32_t* picture, Screen* copy, statuschannel* port,
          CONST_STRPTR samplepath, iriscallback callback);
// The black ring from radius a out to 1.5 R and the aperture's outline. With a target bitmap and an
// opaque ring colour the ring is filled straight into the clip part of the bitmap; otherwise it
// is drawn as GL quads, one per degree.
struct BitMap;
struct irisclip {
  LONG x, y, width, height;
};
void irisring(BitMap* target, const irisclip& clip, double x, double y, double R, double a, uint32_t ringcolour,
              uint32_t edgecolour);

// A clamped uniform B-spline of degree 2 through control points (x, y pairs): 21 points from the
// first to the last knot.
struct irispoint {
  double x, y;
};
std::vector<double> irisknot(int n, int degree);
irispoint irisdeboor(int degree, const std::vector<double>& knots, const std::vector<irispoint>& control, double t);
std::vector<irispoint> irissplinepoints(const std::vector<irispoint>& control);

LONG shutter(statuschannel* statusport, const grabjob* job);
