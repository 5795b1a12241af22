/*
 * Holds configuration items in a map ordered by cfgid and turns them into lines of text and back.
 * Loading goes through readvar to parse, which refills the map by way of settext and setnumber;
 * saving goes through format to SetVar, where GVF_SAVE_VAR decides whether ENVARC: is written too.
 * Quoting and unquoting mirror each other, so a change to one side of the text form needs the same
 * change on the other.
 */
#include "platform/screenbar/configstore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/mui/application.h"

namespace platform::screenbar {

namespace {

constexpr LONG MAXFILE = 1 << 20;  // a store larger than this is refused

// Writes text so that it stays on one line and unquote can restore it. The loop variable is
// unsigned because a signed char would make bytes from 0x80 up negative, and they would be escaped
// as control characters; as it is they pass unchanged. Byte 0x1B becomes \x1B, which unquote reads
// back as 1 * 16 + 11 = 27.
void quote(std::string& out, const std::string& text) {
  out += '"';
  for (unsigned char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  out += '"';
}

int hexdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The quoted text starting at s[i] == '"', ending the line; FALSE when malformed.
bool unquote(const std::string& s, size_t i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  for (i++; i < s.size(); i++) {
    char c = s[i];
    // The closing quote must be the last character of the line, so "RAM:" followed by a blank or
    // more text is malformed.
    if (c == '"') return i + 1 == s.size();
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (i + 2 >= s.size()) return false;
        int h = hexdigit(s[i + 1]), l = hexdigit(s[i + 2]);
        if (h < 0 || l < 0 || (h == 0 && l == 0)) return false;  // a text ends at its first zero
        out += char(h * 16 + l);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

bool parsecfgid(const std::string& s, ULONG& id) {
  // Three to ten characters means 0x and one to eight digits, so v cannot overflow 32 bits. For
  // 0x1F the loop gives 1, then 1 * 16 + 15 = 31.
  if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
  ULONG v = 0;
  for (size_t i = 2; i < s.size(); i++) {
    int d = hexdigit(s[i]);
    if (d < 0) return false;
    v = v * 16 + ULONG(d);
  }
  id = v;
  return true;
}

bool parsenumber(const std::string& s, LONG& n) {
  // Eleven characters is the length of -2147483648, the longest value in range, so strtoll's 64
  // bits are ample and the range test below decides.
  if (s.empty() || s.size() > 11) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // strtoll skips leading blanks and takes a plus sign, hence the test of the first character: "
  // 9" and "+9" are refused. The test of *end refuses "9a" and a lone "-".
  if (errno || *end || v < INT32_MIN || v > INT32_MAX || !(s[0] == '-' || (s[0] >= '0' && s[0] <= '9')))
    return false;
  n = LONG(v);
  return true;
}

bool readvar(const char* name, ULONG where, std::string& out) {
  // where: the variable's ENV: copy, or with GVF_SAVE_VAR only ENVARC:'s file.
  std::string path = std::string(where ? "ENVARC:" : "ENV:") + name;
  BPTR fh = Open(path.c_str(), MODE_OLDFILE);
  if (!fh) return false;
  out.clear();
  char buf[4096];
  LONG n;
  bool ok = true;
  while ((n = Read(fh, buf, sizeof buf)) > 0) {
    // Checked before appending, so out never grows past 1048576 bytes. A false return can leave
    // part of the file in out; the next readvar that opens its file clears it first.
    if (LONG(out.size()) + n > MAXFILE) {
      ok = false;
      break;
    }
    out.append(buf, size_t(n));
  }
  if (n < 0) ok = false;
  Close(fh);
  return ok;
}

}  // namespace

configstore::configstore(std::string name) : varname(std::move(name)) {}

// Creates the item or replaces the one under this cfgid, whatever its kind was. The field of the
// other kind is reset so that no old text stays behind a number.
void configstore::setnumber(ULONG cfgid, LONG value) {
  configitem& it = items[cfgid];
  it.text = false;
  it.number = value;
  it.value.clear();
}

void configstore::settext(ULONG cfgid, const char* text) {
  configitem& it = items[cfgid];
  it.text = true;
  it.number = 0;
  it.value = text ? text : "";
}

bool configstore::remove(ULONG cfgid) { return items.erase(cfgid) != 0; }

void configstore::clear() {
  items.clear();
  skipped = 0;
}

const configitem* configstore::find(ULONG cfgid) const {
  auto it = items.find(cfgid);
  return it == items.end() ? nullptr : &it->second;
}

std::vector<ULONG> configstore::ids() const {
  std::vector<ULONG> v;
  v.reserve(items.size());
  for (const auto& [id, item] : items) v.push_back(id);
  return v;
}

std::string configstore::format() const {
  std::string out;
  for (const auto& [id, item] : items) {
    char key[16];
    // Always eight digits, the most parsecfgid accepts; with 0x, the equals sign and the closing
    // zero the key takes 12 of the 16 bytes.
    std::snprintf(key, sizeof key, "0x%08X=", unsigned(id));
    out += key;
    if (item.text)
      quote(out, item.value);
    else
      out += std::to_string(item.number);
    out += '\n';
  }
  return out;
}

void configstore::parse(const std::string& text) {
  items.clear();
  skipped = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    // A last line without a newline still counts; pos then lands past the end and stops the loop.
    if (lf == std::string::npos) lf = text.size();
    std::string line = text.substr(pos, lf - pos);
    pos = lf + 1;
    // Drops the carriage return of a CR LF file, which would otherwise make unquote and
    // parsenumber refuse the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    ULONG id = 0;
    if (eq == std::string::npos || !parsecfgid(line.substr(0, eq), id)) {
      skipped++;
      continue;
    }
    // The first character after the equals sign picks the kind: a quote means text, anything else
    // must be a number. A line with nothing after the sign goes to parsenumber, which refuses it,
    // so it is skipped.
    if (eq + 1 < line.size() && line[eq + 1] == '"') {
      std::string value;
      if (!unquote(line, eq + 1, value)) {
        skipped++;
        continue;
      }
      settext(id, value.c_str());
    } else {
      LONG n = 0;
      if (!parsenumber(line.substr(eq + 1), n)) {
        skipped++;
        continue;
      }
      setnumber(id, n);
    }
  }
}

bool configstore::load() {
  if (varname.empty()) return true;
  std::string text;
  // ENVARC: is tried when the ENV: file is absent, and also when reading it fails or it is larger
  // than MAXFILE.
  if (!readvar(varname.c_str(), 0, text) && !readvar(varname.c_str(), 1, text)) {
    clear();
    return false;
  }
  parse(text);
  return true;
}

bool configstore::save() const {
  if (varname.empty()) return true;
  std::string text = format();
  return SetVar(varname.c_str(), text.c_str(), LONG(text.size()), GVF_GLOBAL_ONLY | GVF_BINARY_VAR | GVF_SAVE_VAR);
}

bool configstore::saveenv() const {
  if (varname.empty()) return true;
  std::string text = format();
  return SetVar(varname.c_str(), text.c_str(), LONG(text.size()), GVF_GLOBAL_ONLY | GVF_BINARY_VAR);
}

bool configstore::loadatstart() {
  if (varname.empty()) return true;
  std::string text;
  // Reads ENVARC: directly, unlike load, because an ENV: copy may hold values that were used but
  // not saved.
  if (readvar(varname.c_str(), 1, text)) {
    // Copies the text as read rather than the output of format, so comment lines and lines that do
    // not parse survive in ENV:. The store is filled even if this write fails; only the result
    // tells.
    const bool env = SetVar(varname.c_str(), text.c_str(), LONG(text.size()), GVF_GLOBAL_ONLY | GVF_BINARY_VAR);
    parse(text);
    return env;
  }
  clear();
  DeleteVar(varname.c_str(), GVF_GLOBAL_ONLY);  // without GVF_SAVE_VAR: ENV: only
  return false;
}

void configstore::pushto(Object* app) const {
  if (!app) return;
  for (const auto& [id, item] : items) {
    // A negative number is widened with its sign, so -1 sets every bit of the IPTR.
    if (item.text)
      platform::mui::setconfigtext(app, id, item.value.c_str());
    else
      platform::mui::setconfignumber(app, id, IPTR(item.number));
  }
}

}  // namespace platform::screenbar
