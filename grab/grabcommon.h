// What the grab modes share: waits, the countdown step, holding the screen while its pixels are
// read, boxes clipped to the screen, and the save from the screen's picture.
#pragma once

#include "grab/grabmodes.h"
#include "platform/intuition/intuition.h"

constexpr ULONG GRABSETTLETICKS = 10;  // 1/50 s each: lets windows that just closed leave the picture

struct grabbox {
  LONG x, y, width, height;
};

// The box clipped to 0..width, 0..height; FALSE when nothing is left.
BOOL clipbox(grabbox* box, LONG width, LONG height);

void waitticks(ULONG ticks);

// The countdown and shutter: TRUE to grab, FALSE when the user aborted.
BOOL countdownstep(const grabmodeargs& a);

// The screen, held open (a public-screen lock) from the check until releasescreen, so that its
// picture stays while the save step reads it; NULL when it closed (or is another by now).
Screen* holdscreen(screenref screen);
void releasescreen(Screen* s);

// The common end of the modes that copy the screen's picture: the screen still open (else
// SCREENGONE), the box clipped to it (nothing left: `emptyresult`, with a beep unless it is
// NORECT), screen title, mouse position relative to the box and the first window's pointer type
// into the job, then the save step on the screen's rastport, alpha not valid.
LONG savefromscreen(screenref screen, const grabmodeargs& a, grabbox box, LONG emptyresult);
