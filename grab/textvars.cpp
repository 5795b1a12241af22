/*
 * Fills the % variables of a template with a grab's names, titles, size and times, in two ways.
 * expandtextvars edits the destination in place, one pass per variable, so later passes can expand
 * text that earlier ones inserted. expandcommand first gathers finished values in commandvalues,
 * then walks the template once: matchvar recognises a variable at the current position, and the
 * word loop decides how its value is quoted. Both share joined for the full path and datevars for
 * the date names.
 */
#include "grab/textvars.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/helpers.h"
#include "grab/filename.h"
#include "platform/dos/dos.h"

namespace {

std::string joined(CONST_STRPTR drawer, CONST_STRPTR filename) {
  char path[FILENAMEBUFSIZE];
  const size_t dl = std::strlen(drawer);
  // A drawer of FILENAMEBUFSIZE bytes or more has no room for its terminator here, so it comes
  // back alone, without the file name.
  if (dl >= sizeof path) return drawer;
  std::memcpy(path, drawer, dl + 1);
  AddPart(path, filename, sizeof path);
  return path;
}

std::string datetext(const grabtimes* t) { return std::string(t->day) + "." + t->month + "." + t->year; }
std::string clocktext(const grabtimes* t) { return std::string(t->hour) + ":" + t->minute + ":" + t->second; }

// The date variables, in their order.
void datevars(textbuffer* b, const grabtimes* t) {
  const std::string d = datetext(t), c = clocktext(t);
  const CONST_STRPTR vars[][2] = {{"%y", t->year},   {"%m", t->month},  {"%d", t->day},
                                  {"%H", t->hour},   {"%M", t->minute}, {"%S", t->second},
                                  {"%D", d.c_str()}, {"%T", c.c_str()}};
  for (const auto& v : vars) strreplace(b, b->text, v[0], v[1]);
}

// ---- the command line ----

enum class varkind { plain, path, title };

// Values ready to insert, built once per expandcommand call. The initialiser there is positional
// and depends on this field order. job and t are borrowed.
struct commandvalues {
  const grabjob* job;
  std::string drawer, filename, fullpath, width, height, screentitle, windowtitle, date, clock;
  const grabtimes* t;
};

// The variable at p, longest name first: its length, value and kind; 0 when none starts there.
size_t matchvar(const char* p, const commandvalues& v, std::string& value, varkind& kind) {
  struct entry {
    const char* name;
    varkind kind;
  };
  // Order matters: "%fp" stands before "%f", or a template "%fp" would give the file name followed
  // by a stray "p".
  static constexpr entry names[] = {
      {"%fp", varkind::path}, {"%rw", varkind::plain}, {"%rh", varkind::plain}, {"%st", varkind::title},
      {"%wt", varkind::title}, {"%f", varkind::path}, {"%p", varkind::path}, {"%v", varkind::plain},
      {"%g", varkind::plain}, {"%t", varkind::plain}, {"%y", varkind::plain}, {"%m", varkind::plain},
      {"%d", varkind::plain}, {"%H", varkind::plain}, {"%M", varkind::plain}, {"%S", varkind::plain},
      {"%D", varkind::plain}, {"%T", varkind::plain},
  };
  if (*p != '%') return 0;
  for (const entry& e : names) {
    const size_t n = std::strlen(e.name);
    if (std::strncmp(p, e.name, n) != 0) continue;
    const std::string key = e.name;
    // A new name in the table needs its own branch here; without one it falls to the last else and
    // yields the clock text meant for %T.
    if (key == "%fp") value = v.fullpath;
    else if (key == "%rw") value = v.width;
    else if (key == "%rh") value = v.height;
    else if (key == "%st") value = v.screentitle;
    else if (key == "%wt") value = v.windowtitle;
    else if (key == "%f") value = v.filename;
    else if (key == "%p") value = v.drawer;
    else if (key == "%v") value = KESTREL_VERSIONTEXT;
    else if (key == "%g") value = v.job->typename_;
    else if (key == "%t") value = v.job->localtypename;
    else if (key == "%y") value = v.t->year;
    else if (key == "%m") value = v.t->month;
    else if (key == "%d") value = v.t->day;
    else if (key == "%H") value = v.t->hour;
    else if (key == "%M") value = v.t->minute;
    else if (key == "%S") value = v.t->second;
    else if (key == "%D") value = v.date;
    else value = v.clock;
    kind = e.kind;
    return n;
  }
  return 0;
}

// Line feeds, carriage returns (and NULs, which a C text cannot hold) leave every value.
std::string clean(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\n' && c != '\r') out += c;
  return out;
}

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Does the stretch [p, end) hold a title variable?
bool holdstitle(const char* p, const char* end, const commandvalues& v) {
  for (; p < end; ++p) {
    std::string value;
    varkind kind;
    const size_t n = matchvar(p, v, value, kind);
    if (n && kind == varkind::title) return true;
    // Together with the loop's ++p this steps over the whole name: for "%rw" n is 3, so p moves 2
    // here and 1 there.
    if (n) p += n - 1;
  }
  return false;
}

}  // namespace

textbuffer* expandtextvars(textbuffer* dest, CONST_STRPTR texttemplate, const grabjob* job, CONST_STRPTR drawer,
                           CONST_STRPTR filename, const grabtimes* t, LONG width, LONG height) {
  if (!dest) return dest;
  if (!drawer) drawer = "";
  if (!filename) filename = "";
  textcopy(dest, texttemplate ? texttemplate : "");
  char w[16], h[16];
  std::snprintf(w, sizeof w, "%ld", long(width));
  std::snprintf(h, sizeof h, "%ld", long(height));
  const std::string fp = joined(drawer, filename);
  const CONST_STRPTR vars[][2] = {
      {"\\n", "\n"},        {"%v", KESTREL_VERSIONTEXT}, {"%fp", fp.c_str()}, {"%f", filename},
      {"%p", drawer},       {"%rw", w},                  {"%rh", h},          {"%g", job->typename_},
      {"%t", job->localtypename}, {"%st", job->screentitle}, {"%wt", job->windowtitle},
  };
  // A screen title holding "%wt" receives the window title, because that pass comes later, while a
  // "%f" in the same title stays, its turn being over.
  for (const auto& v : vars) strreplace(dest, dest->text, v[0], v[1]);
  datevars(dest, t);
  return dest;
}

BOOL expandcommand(textbuffer* dest, CONST_STRPTR commandtemplate, const grabjob* job, CONST_STRPTR drawer,
                   CONST_STRPTR filename, const grabtimes* t, LONG width, LONG height) {
  if (!dest) return FALSE;
  textclear(dest);
  if (!drawer) drawer = "";
  if (!filename) filename = "";
  // The two titles start empty and are filled below, as they alone get date variables expanded; a
  // file name "%d.png" keeps its "%d".
  commandvalues v{job, clean(drawer), clean(filename), clean(joined(drawer, filename)), std::to_string(width),
                  std::to_string(height), {}, {}, datetext(t), clocktext(t), t};
  for (int i = 0; i < 2; ++i) {
    textbuf<OVERLAYTEXTSIZE> title;
    textcopy(&title, i == 0 ? job->screentitle : job->windowtitle);
    datevars(&title, t);
    (i == 0 ? v.screentitle : v.windowtitle) = clean(title.text);
  }

  // The person's own "\n" is a line feed (a blank to the runner), as in every text template.
  textbuf<COMMANDTEXTSIZE> line;
  strreplace(&line, commandtemplate ? commandtemplate : "", "\\n", "\n");
  if (line.length >= COMMANDTEXTSIZE) return FALSE;  // may have been cut already

  std::string out;
  const char* p = line.text;
  while (*p) {
    if (isblank(*p)) {
      out += *p++;
      continue;
    }
    if (*p == '"') {
      // A word the person quoted: runs to the next unescaped quote (or the end, which the
      // runner then refuses as unmatched).
      const char* end = p + 1;
      while (*end && *end != '"') end += (end[0] == '*' && end[1]) ? 2 : 1;
      // Must be known before the copy starts, because the text mark belongs at the front of the
      // word, ahead of a title that may come later in it.
      const bool title = holdstitle(p + 1, end, v);
      out += '"';
      const char* q = p + 1;
      if (title && !(q[0] == '*' && q[1] == 'T')) out += "*T";
      while (q < end) {
        // An escape pair passes through whole, so the character after * is not taken as the start
        // of a variable: *%f stays *%f.
        if (q[0] == '*' && q + 1 < end) {
          out.append(q, 2);
          q += 2;
          continue;
        }
        std::string value;
        varkind kind;
        if (const size_t n = matchvar(q, v, value, kind)) {
          for (char c : value) {
            // A value a"b*c goes in as a*"b**c, so its quote cannot end the word.
            if (c == '"' || c == '*') out += '*';
            out += c;
          }
          q += n;
          continue;
        }
        out += *q++;
      }
      if (*end == '"') out += '"', ++end;
      p = end;
      continue;
    }
    // A bare word: any variable in it makes the whole word one quoted word.
    const char* end = p;
    while (*end && !isblank(*end)) ++end;
    // Values go in raw here, and quoting waits until the whole word is known. With the file name
    // my grab.png, the word -o%f becomes -omy grab.png and is then quoted as one word.
    std::string word;
    bool any = false, title = false;
    for (const char* q = p; q < end;) {
      std::string value;
      varkind kind;
      if (const size_t n = matchvar(q, v, value, kind)) {
        word += value;
        any = true;
        title = title || kind == varkind::title;
        q += n;
        continue;
      }
      word += *q++;
    }
    // any is set by a variable even when its value is empty, so such a word is still quoted. A
    // word without variables goes out as typed, which keeps the person's own command syntax.
    if (any)
      out += platform::quotecommandword(word, title ? platform::commandword::text : platform::commandword::path);
    else
      out += word;
    p = end;
  }
  // dest was cleared at the start and is written only after this test, so a refusal leaves it
  // empty.
  if (out.size() > COMMANDTEXTSIZE) return FALSE;
  textcopy(dest, out.c_str());
  return TRUE;
}
