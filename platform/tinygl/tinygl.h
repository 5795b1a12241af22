// tinygl.library: a small immediate-mode GL that draws straight into a bitmap's own pixels.
//
// A context (GLInit) is attached to a chunky ARGB bitmap (GLAttachBitMap) and becomes the calling
// task's current context; the gl calls then draw into that bitmap at once, on top of what is
// there: there is no back buffer, glClear fills the bitmap immediately, glFinish and GLSwap have
// nothing left to do. Covered: glOrtho/glTranslatef/glScalef/glLoadIdentity on the projection and
// modelview matrices, glColor4ub/4f/3f, glBegin/glEnd with GL_POINTS, GL_LINES, GL_LINE_STRIP,
// GL_LINE_LOOP, GL_TRIANGLES, GL_TRIANGLE_FAN, GL_QUADS, glVertex2f/3f, glBlendFunc with
// GL_SRC_ALPHA/GL_ONE_MINUS_SRC_ALPHA (or GL_ONE/GL_ZERO), GL_BLEND and GL_LINE_SMOOTH (1-pixel
// lines with coverage by distance), glClearColor/glClear. Depth, culling, lighting and texturing
// are not drawn: their enables are recorded and change nothing, as do caps we do not know (0 and
// 0x1906 included) and glHint/glLineWidth (lines are one pixel wide). Fill follows pixel centres
// with a top-left rule, so quads sharing an edge blend it once. Colours are straight ARGB; a
// blended pixel is S*a + D*(1-a) on every channel, alpha included.
// Errors: glGetError gives GL_INVALID_OPERATION for glBegin inside glBegin or glEnd outside,
// GL_INVALID_ENUM for an unknown primitive; calls without a current context do nothing.
// Fault points "GLInit" and "GLAttachBitMap". One context belongs to one task at a time.
#pragma once

#include "platform/exec/types.h"
#include "platform/graphics/graphics.h"

using GLenum = unsigned int;
using GLbitfield = unsigned int;
using GLfloat = float;
using GLdouble = double;
using GLint = int;
using GLubyte = unsigned char;

constexpr GLenum GL_NO_ERROR = 0;
constexpr GLenum GL_INVALID_ENUM = 0x0500;
constexpr GLenum GL_INVALID_OPERATION = 0x0502;
constexpr GLenum GL_POINTS = 0x0000, GL_LINES = 0x0001, GL_LINE_LOOP = 0x0002, GL_LINE_STRIP = 0x0003,
                 GL_TRIANGLES = 0x0004, GL_TRIANGLE_FAN = 0x0006, GL_QUADS = 0x0007;
constexpr GLenum GL_LINE_SMOOTH = 0x0B20, GL_CULL_FACE = 0x0B44, GL_LIGHTING = 0x0B50, GL_DEPTH_TEST = 0x0B71,
                 GL_BLEND = 0x0BE2, GL_TEXTURE_GEN_S = 0x0C60, GL_TEXTURE_GEN_T = 0x0C61;
constexpr GLenum GL_LINE_SMOOTH_HINT = 0x0C52, GL_DONT_CARE = 0x1100, GL_FASTEST = 0x1101, GL_NICEST = 0x1102;
constexpr GLenum GL_ZERO = 0, GL_ONE = 1, GL_SRC_ALPHA = 0x0302, GL_ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr GLenum GL_MODELVIEW = 0x1700, GL_PROJECTION = 0x1701;
constexpr GLbitfield GL_COLOR_BUFFER_BIT = 0x4000, GL_DEPTH_BUFFER_BIT = 0x0100;

struct GLContext;

GLContext* GLInit();              // NULL for want of memory
void GLClose(GLContext* ctx);     // detaches first; NULL: no-op
BOOL GLAttachBitMap(GLContext* ctx, BitMap* bm);  // FALSE for NULL or a planar bitmap
void GLDetachBitMap(GLContext* ctx);
void GLSwap(GLContext* ctx);      // the frame is in the bitmap already

void glEnable(GLenum cap);
void glDisable(GLenum cap);
unsigned char glIsEnabled(GLenum cap);
void glHint(GLenum target, GLenum mode);
void glLineWidth(GLfloat width);
void glBlendFunc(GLenum sfactor, GLenum dfactor);
void glMatrixMode(GLenum mode);
void glLoadIdentity();
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearv, GLdouble farv);
void glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void glScalef(GLfloat x, GLfloat y, GLfloat z);
void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glClear(GLbitfield mask);
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glColor3f(GLfloat r, GLfloat g, GLfloat b);
void glBegin(GLenum mode);
void glEnd();
void glVertex2f(GLfloat x, GLfloat y);
void glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glFinish();
void glFlush();
GLenum glGetError();
