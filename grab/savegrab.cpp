// The save step: drawer, name, pixels, pointer, resize, watermark, overlay text, encoder,
// clipboard and command, in that order.
#include "grab/savegrab.h"
#include "grab/preview.h"

#include <cstring>

#include "frame/runtime.h"
#include "grab/drawers.h"
#include "grab/encodeimage.h"
#include "grab/filename.h"
#include "grab/grabprocess.h"
#include "grab/grabresult.h"
#include "grab/grabtime.h"
#include "grab/overlay.h"
#include "grab/pointer.h"
#include "grab/postsave.h"
#include "grab/resize.h"
#include "imaging/composite.h"
#include "imaging/pictureload.h"
#include "platform/cybergraphics/cybergraphics.h"
#include "platform/dos/dos.h"
#include "platform/graphics/graphics.h"
#include "platform/intuition/intuition.h"

namespace {

void addwatermark(const grabjob* job, uint32_t* pixels, LONG width, LONG height) {
  const LONG level = percentlevel(job->watermarkopacity);
  if (!job->watermark || level <= 0) return;
  argbimage* mark = loadpicturefile(job->watermarkfile);
  if (!mark) return;
  if (mark->pixels) {
    LONG x = 0, y = 0;
    placeinpicture(job->watermarkpos, width, height, mark->width, mark->height, &x, &y);
    composite(mark->pixels, 0, 0, LONG(mark->width) * 4, pixels, x, y, width, height, mark->width, mark->height,
              level);
  }
  freepicture(mark);
}

// The drawer and the name of a path (after the preview may have changed it).
void splitpath(CONST_STRPTR path, STRPTR drawer, STRPTR filename) {
  std::strcpy(filename, FilePart(path));
  const size_t n = size_t(PathPart(path) - path);
  std::memcpy(drawer, path, n);
  drawer[n] = 0;
}

}  // namespace

LONG savegrab(CONST_STRPTR drawer, CONST_STRPTR filetemplate, const grabjob* job, APTR source, LONG x, LONG y,
              LONG width, LONG height, STRPTR outpath, BOOL alphavalid, BOOL sourceispixels) {
  uint32_t* pixels = sourceispixels ? static_cast<uint32_t*>(source) : nullptr;
  auto finish = [&](LONG result) {
    taskfree(pixels);
    return result;
  };
  outpath[0] = 0;
  if (width < 1 || height < 1 || width > 32767 || height > 32767) return finish(GRABRESULT_NONE);

  switch (ensuredrawer(job, drawer)) {
    case DRAWER_REFUSED: return finish(GRABRESULT_ABORTED);
    case DRAWER_FAILED: return finish(GRABRESULT_NONE);  // reported
    default: break;
  }

  grabtimes times;
  grabtimetexts(grabtime(), &times);
  char filename[FILENAMEBUFSIZE];
  const filenameresult name = makefilename(job, drawer, filetemplate, &times, outpath, filename);
  if (!name.ok) {
    textbuf<1200> text;
    textformat(&text, "Image could not be saved:\n%s!", name.reason);
    grabreport(job, GRABREPORT_ERROR, text.text);
    outpath[0] = 0;
    return finish(GRABRESULT_NONE);
  }

  if (!sourceispixels) {
    pixels = static_cast<uint32_t*>(taskalloc(size_t(uint64_t(width + 1) * 4 * uint64_t(height + 1))));
    if (!pixels) {
      releasefilename(name, outpath);
      return finish(GRABRESULT_NONE);
    }
    ReadPixelArray(pixels, 0, 0, width * 4, static_cast<RastPort*>(source), x, y, width, height, RECTFMT_ARGB);
  }
  if (!alphavalid) {
    const int64_t n = int64_t(width) * height;
    for (int64_t i = 0; i < n; ++i) pixels[i] |= 0xFF000000u;
  }

  if (job->grabpointer) drawpointer(job, pixels, width, height);
  pixels = resizeimage(job, pixels, &width, &height);
  char expected[FILENAMEBUFSIZE];
  std::strcpy(expected, outpath);
  if (job->preview) {
    // The editable preview: the person edits the picture (and may change the path) or cancels.
    previewpicture picture{pixels, width, height, alphavalid};
    const BOOL keep = previewwindow(outpath, &picture);
    pixels = picture.pixels;  // the preview took the grab's buffer over
    if (!keep) {
      releasefilename(name, expected);
      return finish(GRABRESULT_ABORTED);
    }
    width = picture.width;
    height = picture.height;
    if (!pixels) {
      releasefilename(name, expected);
      return finish(GRABRESULT_NOGFXMEM);
    }
  }

  // %f, %fp and %p name the file that is actually saved.
  char savedrawer[FILENAMEBUFSIZE], savename[FILENAMEBUFSIZE];
  std::strcpy(savename, filename);
  std::strncpy(savedrawer, drawer, sizeof savedrawer - 1);
  savedrawer[sizeof savedrawer - 1] = 0;
  filenameresult reservation = name;
  if (std::strcmp(expected, outpath) != 0) {
    // Saved under the path the person gave: the name reserved for the grab goes now, and a
    // failed save below leaves the file at the person's path alone.
    releasefilename(reservation, expected);
    reservation.reserved = FALSE;
    splitpath(outpath, savedrawer, savename);
  }

  addwatermark(job, pixels, width, height);
  if (job->overlay && percentlevel(job->overlayopacity) > 0 && job->overlaytext[0])
    drawoverlaytext(job, pixels, savedrawer, savename, &times, width, height);

  BOOL reported = FALSE;
  LONG result = encodeimage(job, outpath, pixels, width, height, &reported);
  if (result == GRABRESULT_SAVED) {
    if (job->clipboard) copypathtoclipboard(outpath);
    if (job->usescript && job->script[0]) runpostgrabcommand(job, savedrawer, savename, &times, width, height);
  } else {
    releasefilename(reservation, outpath);
    DisplayBeep(nullptr);
    if (reported) result = GRABRESULT_NONE;  // the encoder's own report said it
  }
  return finish(result);
}
