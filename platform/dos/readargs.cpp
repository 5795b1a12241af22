// ReadArgs: the system's argument parser (its rules are in dos.h).
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/exec/faults.h"

namespace {

// Parses a command line against a template such as "FROM/A,TO/K" and fills the caller's array with
// one value per item. ReadArgs turns the template into items, lets the reader cut the line into
// words, collects them in slots, and builds the results only when the whole line has been
// accepted. Strings, numbers and lists live in a store hung on RDA_DAList, so array pointers last
// until that store is freed. A registry under a lock knows the live RDArgs and who made them.
// Without a source buffer, the line comes from setargumentline, called earlier on the same thread.
struct argstore {
  std::vector<std::unique_ptr<char[]>> strings;
  std::vector<std::unique_ptr<LONG>> numbers;
  std::vector<std::unique_ptr<STRPTR[]>> lists;

  // Each string has its own allocation, so the pointer returned stays valid when the vector grows.
  STRPTR keep(const std::string& s) {
    auto p = std::make_unique<char[]>(s.size() + 1);
    std::memcpy(p.get(), s.c_str(), s.size() + 1);
    strings.push_back(std::move(p));
    return strings.back().get();
  }
};

// Lets a pointer be checked by its address alone, before anything is read through it.
struct rdargsregistry {
  std::mutex lock;
  std::map<RDArgs*, bool> live;  // -> made by ReadArgs itself (FreeArgs frees it)
};

rdargsregistry& rdargsreg() {
  static rdargsregistry r;
  return r;
}

thread_local std::string argumentline;

// One template entry; names holds its aliases, so "FROM=SRC/A" has two. The flags are the letters
// after the slashes: required, keyword needed, switch, toggle, number, multiple and rest of line.
struct item {
  std::vector<std::string> names;
  bool a = false, k = false, s = false, t = false, n = false, m = false, f = false;
};

bool fold_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// "FROM=SRC/A/M,TO/K" gives two items, the first with names FROM and SRC and with a and m set. An
// empty name, an unknown letter or a second /M makes the template bad.
bool parsetemplate(const char* tmpl, std::vector<item>& items) {
  std::string t = tmpl;
  size_t p = 0;
  bool multi = false;
  // Running up to p == t.size() makes a trailing comma yield one more, empty entry, which is then
  // refused for its empty name.
  while (p <= t.size()) {
    size_t e = t.find(',', p);
    if (e == std::string::npos) e = t.size();
    std::string spec = t.substr(p, e - p);
    item it;
    size_t slash = spec.find('/');
    std::string names = spec.substr(0, slash);
    for (size_t q = 0; q <= names.size();) {
      size_t eq = names.find('=', q);
      if (eq == std::string::npos) eq = names.size();
      std::string n = names.substr(q, eq - q);
      if (n.empty() || n.find_first_of(" \t\"") != std::string::npos) return false;
      it.names.push_back(n);
      q = eq + 1;
    }
    while (slash != std::string::npos) {
      if (slash + 1 >= spec.size()) return false;
      // Setting this bit makes a capital letter small, so /A and /a are the same.
      switch (spec[slash + 1] | 0x20) {
        case 'a': it.a = true; break;
        case 'k': it.k = true; break;
        case 's': it.s = true; break;
        case 't': it.t = true; break;
        case 'n': it.n = true; break;
        case 'm': it.m = true; break;
        case 'f': it.f = true; break;
        default: return false;
      }
      // Each letter needs its own slash: "/A/K" is accepted, "/AK" is not.
      if (slash + 2 < spec.size() && spec[slash + 2] != '/') return false;
      slash = spec.find('/', slash + 1);
    }
    // Just one item may take an open number of words, or it would be unclear which one gets them.
    if (it.m && multi) return false;
    multi = multi || it.m;
    items.push_back(std::move(it));
    p = e + 1;
  }
  return !items.empty();
}

struct word {
  std::string text;
  bool quoted = false;
  bool equals = false;  // the word ended at "=" (KEY=value)
  size_t start = 0;     // where the word began in the line
};

// The carriage return counts as blank so that a line ending in CR LF leaves none on its last word.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Walks the line once from left to right. It refers to the caller's items, which must outlive it
// and not move.
class reader {
 public:
  reader(std::string line, const std::vector<item>& items) : line_(std::move(line)), items_(items) {}

  // Next word; false at the end of the line, or on an error (error_ set).
  bool next(word& w) {
    while (pos_ < line_.size() && blank(line_[pos_])) ++pos_;
    if (pos_ >= line_.size()) return false;
    w = word{};
    w.start = pos_;
    if (line_[pos_] == '"') {
      w.quoted = true;
      ++pos_;
      for (;;) {
        if (pos_ >= line_.size()) {
          error_ = ERROR_UNMATCHED_QUOTES;
          return false;
        }
        char c = line_[pos_++];
        if (c == '"') break;
        // Inside quotes "*" is the escape character: *N is a line feed, *E is 0x1B, and *" and **
        // give the second character. Before anything else the star stands for itself.
        if (c == '*' && pos_ < line_.size()) {
          char e = line_[pos_];
          if (e == 'N' || e == 'n') c = '\n', ++pos_;
          else if (e == 'E' || e == 'e') c = 0x1B, ++pos_;
          else if (e == '"' || e == '*') c = e, ++pos_;
        }
        w.text += c;
      }
      return true;
    }
    size_t e = pos_;
    while (e < line_.size() && !blank(line_[e])) ++e;
    std::string text = line_.substr(pos_, e - pos_);
    size_t eq = text.find('=');
    // The word is split only if the part before "=" is a keyword: with an item TO, "TO=x" gives TO
    // and leaves x, while "a=b" stays whole when there is no item a.
    if (eq != std::string::npos && eq > 0 && keyword(text.substr(0, eq)) >= 0) {
      w.text = text.substr(0, eq);
      w.equals = true;
      // Stops right after the "=", so the value is read as a word of its own and may be quoted, as
      // in TO="a b".
      pos_ += eq + 1;
      return true;
    }
    w.text = text;
    pos_ = e;
    return true;
  }

  // The rest of the line from offset on.
  std::string rest(size_t from) {
    pos_ = line_.size();
    return from < line_.size() ? line_.substr(from) : std::string();
  }
  std::string restafterblanks() {
    while (pos_ < line_.size() && blank(line_[pos_])) ++pos_;
    return rest(pos_);
  }
  // Steps over an "=" standing alone, as in "KEY = value". In "KEY =value" nothing is skipped and
  // the value is "=value".
  bool atequals() {
    size_t p = pos_;
    while (p < line_.size() && blank(line_[p])) ++p;
    if (p < line_.size() && line_[p] == '=' && (p + 1 == line_.size() || blank(line_[p + 1]))) {
      pos_ = p + 1;
      return true;
    }
    return false;
  }

  // Index of the first item with this name or alias, in either case, or -1.
  int keyword(const std::string& text) const {
    for (size_t i = 0; i < items_.size(); ++i)
      for (const std::string& n : items_[i].names)
        if (fold_equal(n, text)) return int(i);
    return -1;
  }

  // Tells the two reasons for a false next() apart: 0 is the end of the line, anything else is the
  // error code.
  LONG error_ = 0;

 private:
  std::string line_;
  size_t pos_ = 0;
  const std::vector<item>& items_;
};

// What the line gave for one item; slots and items share their indexes.
struct slot {
  bool given = false;
  std::string value;
  bool flag = false;              // /S, /T
  std::vector<std::string> list;  // /M
};

RDArgs* failwith(LONG code) {
  SetIoErr(code);
  return nullptr;
}

// Callers hold the registry lock. Clearing the field makes a second call harmless.
void freestore(RDArgs* rd) {
  delete reinterpret_cast<argstore*>(rd->RDA_DAList);
  rd->RDA_DAList = 0;
}

}  // namespace

APTR AllocDosObject(ULONG type, const TagItem* tags) {
  if (type != DOS_RDARGS) {
    SetIoErr(ERROR_NOT_IMPLEMENTED);
    return nullptr;
  }
  if (platform::faultpoint("AllocDosObject")) {
    SetIoErr(ERROR_NO_FREE_STORE);
    return nullptr;
  }
  auto* rd = new RDArgs{};
  std::lock_guard guard(rdargsreg().lock);
  // false marks the object as the caller's: FreeArgs empties it but leaves it for FreeDosObject to
  // delete.
  rdargsreg().live[rd] = false;
  return rd;
}

void FreeDosObject(ULONG type, APTR object) {
  if (type != DOS_RDARGS || !object) return;
  auto* rd = static_cast<RDArgs*>(object);
  std::lock_guard guard(rdargsreg().lock);
  // Erasing is also the check: only an object still registered is freed, and its results go with
  // it.
  if (!rdargsreg().live.erase(rd)) return;  // not ours
  freestore(rd);
  delete rd;
}

// On entry array holds the defaults, one entry per template item. On failure it returns nullptr,
// sets IoErr and leaves array unchanged.
RDArgs* ReadArgs(CONST_STRPTR tmpl, IPTR* array, RDArgs* rdargs) {
  if (!tmpl || !array) return failwith(ERROR_BAD_TEMPLATE);
  if (rdargs) {
    std::lock_guard guard(rdargsreg().lock);
    if (!rdargsreg().live.count(rdargs)) return failwith(ERROR_BAD_TEMPLATE);
    // Results of an earlier call with this object end here, even if the new call fails later on.
    freestore(rdargs);
  }
  std::vector<item> items;
  if (!parsetemplate(tmpl, items)) return failwith(ERROR_BAD_TEMPLATE);

  std::string line;
  if (rdargs && rdargs->RDA_Source.CS_Buffer) {
    CSource& cs = rdargs->RDA_Source;
    if (cs.CS_Length < 0 || cs.CS_CurChr < 0) return failwith(ERROR_LINE_TOO_LONG);
    LONG p = cs.CS_CurChr;
    while (p < cs.CS_Length && cs.CS_Buffer[p] && cs.CS_Buffer[p] != '\n') line += cs.CS_Buffer[p++];
    // Steps past the line feed so that the next call starts on the following line: with "a\nb",
    // the first call reads "a" and leaves CS_CurChr at 2.
    if (p < cs.CS_Length && cs.CS_Buffer[p] == '\n') ++p;
    cs.CS_CurChr = p;
  } else {
    line = argumentline;
    line = line.substr(0, line.find('\n'));
  }

  std::vector<slot> slots(items.size());
  for (size_t i = 0; i < items.size(); ++i) slots[i].flag = items[i].t && array[i] != 0;  // a toggle starts from the default
  reader rd(line, items);
  word w;
  while (rd.next(w)) {
    // Quoting a word keeps it from being a keyword, so "TO" in quotes can be a plain value.
    int k = w.quoted ? -1 : rd.keyword(w.text);
    if (!w.quoted && w.text == "?") return failwith(ERROR_REQUIRED_ARG_MISSING);
    if (k >= 0) {
      item& it = items[size_t(k)];
      slot& s = slots[size_t(k)];
      if (it.s) {
        if (w.equals) return failwith(ERROR_TOO_MANY_ARGS);  // a switch takes no value
        s.given = s.flag = true;
        continue;
      }
      // A bare toggle flips its default and takes no following word; only the form KEY=ON, YES,
      // OFF or NO sets it outright.
      if (it.t && !w.equals) {
        s.given = true;
        s.flag = !s.flag;
        continue;
      }
      if (!w.equals) rd.atequals();
      // The rest of the line is taken raw, quotes and escapes included, so no word can follow.
      if (it.f) {
        s.given = true;
        s.value = rd.restafterblanks();
        break;
      }
      word v;
      if (!rd.next(v)) return failwith(rd.error_ ? rd.error_ : ERROR_KEY_NEEDS_ARG);
      s.given = true;
      if (it.t) {
        if (fold_equal(v.text, "ON") || fold_equal(v.text, "YES")) s.flag = true;
        else if (fold_equal(v.text, "OFF") || fold_equal(v.text, "NO")) s.flag = false;
        else return failwith(ERROR_BAD_NUMBER);
      } else if (it.m) {
        s.list.push_back(v.text);
      } else {
        // When a keyword is repeated, the last value replaces the earlier one.
        s.value = v.text;
      }
      continue;
    }
    // A word without a keyword: the first open item that takes one.
    size_t i = 0;
    for (; i < items.size(); ++i) {
      const item& it = items[i];
      if (it.k || it.s || it.t) continue;
      // A multiple item is always open, so it takes all further plain words and items behind it
      // get none here; the pass after this loop makes up for that.
      if (it.m || !slots[i].given) break;
    }
    if (i == items.size()) return failwith(ERROR_TOO_MANY_ARGS);
    slot& s = slots[i];
    s.given = true;
    if (items[i].f) {
      s.value = rd.rest(w.start);
      break;
    }
    if (items[i].m) s.list.push_back(w.text);
    else s.value = w.text;
  }
  if (rd.error_) return failwith(rd.error_);

  // A multiple item gives its last words to required items after it.
  for (size_t m = 0; m < items.size(); ++m) {
    if (!items[m].m) continue;
    // Goes from the last item backwards so that words keep their order. "FROM/A/M,TO/A" with "a b
    // c" gives c to TO and leaves a and b to FROM.
    for (size_t j = items.size(); j-- > m + 1;) {
      const item& it = items[j];
      if (it.a && !slots[j].given && !it.k && !it.s && !it.t && !it.m && !slots[m].list.empty()) {
        slots[j].given = true;
        slots[j].value = slots[m].list.back();
        slots[m].list.pop_back();
      }
    }
  }

  auto store = std::make_unique<argstore>();
  // Results are gathered here first, so that a failure halfway leaves the caller's array alone;
  // the store then frees itself.
  std::vector<IPTR> values(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const item& it = items[i];
    slot& s = slots[i];
    // The list may have been emptied by the step above: with "FROM/A/M,TO/A" the single word "a"
    // goes to TO, and FROM is missing.
    if (it.a && (!s.given || (it.m && s.list.empty()))) return failwith(ERROR_REQUIRED_ARG_MISSING);
    if (!s.given) {
      values[i] = array[i];
      continue;
    }
    if (it.s || it.t) {
      values[i] = s.flag ? TRUE : FALSE;
    } else if (it.m) {
      // The extra entry is the null pointer that ends the list for the caller.
      auto list = std::make_unique<STRPTR[]>(s.list.size() + 1);
      for (size_t j = 0; j < s.list.size(); ++j) list[j] = store->keep(s.list[j]);
      list[s.list.size()] = nullptr;
      values[i] = IPTR(list.get());
      store->lists.push_back(std::move(list));
    } else if (it.n) {
      LONG v = 0;
      LONG used = StrToLong(s.value.c_str(), &v);
      // The whole value must be a number: for "12x" only 2 of 3 characters are used, so it is
      // refused.
      if (used <= 0 || size_t(used) != s.value.size()) return failwith(ERROR_BAD_NUMBER);
      store->numbers.push_back(std::make_unique<LONG>(v));
      values[i] = IPTR(store->numbers.back().get());
    } else {
      values[i] = IPTR(store->keep(s.value));
    }
  }

  bool made = false;
  if (!rdargs) {
    rdargs = new RDArgs{};
    made = true;
  }
  // Ownership of the store passes to the RDArgs here, after the last check that can refuse the
  // line.
  rdargs->RDA_DAList = IPTR(store.release());
  if (made) {
    std::lock_guard guard(rdargsreg().lock);
    rdargsreg().live[rdargs] = true;
  }
  for (size_t i = 0; i < items.size(); ++i) array[i] = values[i];
  return rdargs;
}

// Frees the results, and the object too if ReadArgs made it. One from AllocDosObject stays
// registered and can be used again; a pointer not in the registry is ignored.
void FreeArgs(RDArgs* rdargs) {
  if (!rdargs) return;
  std::lock_guard guard(rdargsreg().lock);
  auto it = rdargsreg().live.find(rdargs);
  if (it == rdargsreg().live.end()) return;
  freestore(rdargs);
  if (it->second) {
    rdargsreg().live.erase(it);
    delete rdargs;
  }
}

namespace platform {

// Sets the line for the calling thread only. ReadArgs works on a copy, so repeated calls without a
// source buffer parse the same line again.
void setargumentline(const std::string& line) { argumentline = line; }

}  // namespace platform
