#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/exec/faults.h"

namespace {

// Parses one line the way the line-pattern reader does: a source with the line and its line
// feed, the array pre-filled with "" and "".
struct parsed {
  bool ok = false;
  LONG error = 0;
  std::string pattern, rest;
};

parsed linepattern(const std::string& line) {
  parsed p;
  RDArgs* rd = static_cast<RDArgs*>(AllocDosObject(DOS_RDARGS, nullptr));
  EXPECT_NE(rd, nullptr);
  std::string text = line + "\n";
  rd->RDA_Source.CS_Buffer = text.data();
  rd->RDA_Source.CS_Length = LONG(text.size());
  rd->RDA_Source.CS_CurChr = 0;
  IPTR array[2] = {IPTR(""), IPTR("")};
  if (ReadArgs("LINEPATTERN/K/A,REST/F", array, rd)) {
    p.ok = true;
    p.pattern = reinterpret_cast<const char*>(array[0]);
    p.rest = reinterpret_cast<const char*>(array[1]);
    FreeArgs(rd);
  } else {
    p.error = IoErr();
  }
  FreeDosObject(DOS_RDARGS, rd);
  return p;
}

}  // namespace

TEST(ReadArgs, LinePatterns) {
  struct {
    const char* line;
    bool ok;
    const char* pattern;
    const char* rest;
  } cases[] = {
      {"LINEPATTERN=\"-  -\" ,Dash dot", true, "-  -", ",Dash dot"},
      {"linepattern xx Dotted", true, "xx", "Dotted"},
      {"LinePattern = \"x x\"", true, "x x", ""},
      {"LINEPATTERN=x", true, "x", ""},
      {"LINEPATTERN=\"a*\"b\"  named", true, "a\"b", "named"},  // *" is a quote inside quotes
      {"LINEPATTERN=\"a*Nb**\"", true, "a\nb*", ""},          // *N a line feed, ** a star
      {"LINEPATTERN=a*Nb", true, "a*Nb", ""},                 // no escapes outside quotes
      {"  LINEPATTERN=x  named with  spaces  ", true, "x", "named with  spaces  "},
      {"REST=a LINEPATTERN=x", false, "", ""},               // /F takes the keyword along
      {"Name LINEPATTERN=x", false, "", ""},                 // a word before the keyword swallows the line
      {"# comment", false, "", ""},
      {"", false, "", ""},
      {"LINEPATTERN", false, "", ""},
      {"LINEPATTERN=\"open", false, "", ""},
      {"?", false, "", ""},
      {"\"LINEPATTERN\" x", false, "", ""},  // a quoted word is never a keyword
  };
  for (auto& c : cases) {
    parsed p = linepattern(c.line);
    EXPECT_EQ(p.ok, c.ok) << c.line;
    if (p.ok) {
      EXPECT_EQ(p.pattern, c.pattern) << c.line;
      EXPECT_EQ(p.rest, c.rest) << c.line;
    } else {
      EXPECT_NE(p.error, 0) << c.line;
    }
  }
  EXPECT_EQ(linepattern("LINEPATTERN").error, ERROR_KEY_NEEDS_ARG);
  EXPECT_EQ(linepattern("x").error, ERROR_REQUIRED_ARG_MISSING);
  EXPECT_EQ(linepattern("LINEPATTERN=\"x").error, ERROR_UNMATCHED_QUOTES);
}

// Renders the array after a parse: kinds gives each item's kind (s text, n number, b switch or
// toggle, m list); "-" marks an item left at its default.
std::string render(const IPTR* array, const char* kinds, const IPTR* defaults) {
  std::string out;
  for (int i = 0; kinds[i]; ++i) {
    if (i) out += " ";
    if (kinds[i] == 'b') {
      out += "b:" + std::to_string(array[i]);
    } else if (array[i] == defaults[i]) {
      out += "-";
    } else if (kinds[i] == 'n') {
      out += "n:" + std::to_string(*reinterpret_cast<LONG*>(array[i]));
    } else if (kinds[i] == 'm') {
      out += "m:[";
      STRPTR* m = reinterpret_cast<STRPTR*>(array[i]);
      for (int k = 0; m[k]; ++k) out += std::string(k ? "," : "") + m[k];
      out += "]";
    } else {
      out += "s:" + std::string(reinterpret_cast<const char*>(array[i]));
    }
  }
  return out;
}

TEST(ReadArgs, OtherModifiers) {
  static const char def[] = "default";
  struct {
    const char* tmpl;
    const char* kinds;
    IPTR booldefault;
    const char* line;
    const char* expect;  // nullptr: the parse fails
  } cases[] = {
      {"FILE/A,QUIET/S,SIZE/N", "sbn", 0, "pic.png QUIET SIZE=12", "s:pic.png b:1 n:12"},
      {"FILE/A,QUIET/S,SIZE/N", "sbn", 0, "SIZE 7 pic.png", "s:pic.png b:0 n:7"},
      {"FILE/A,QUIET/S,SIZE/N", "sbn", 0, "quiet=x", nullptr},
      {"FILE/A,QUIET/S,SIZE/N", "sbn", 0, "pic.png SIZE=12x", nullptr},
      {"FILE/A,QUIET/S,SIZE/N", "sbn", 0, "a b", nullptr},
      {"FROM/M/A,TO/A", "ms", 0, "a b c", "m:[a,b] s:c"},
      {"FROM/M/A,TO/A", "ms", 0, "a", nullptr},
      {"FROM/M,ALL/S", "mb", 0, "", "- b:0"},
      {"F=FILE/K,V=VERBOSE/T", "sb", 1, "file=x v", "s:x b:0"},  // the toggle flips its default
      {"F=FILE/K,V=VERBOSE/T", "sb", 0, "VERBOSE=yes", "- b:1"},
      {"A,B", "ss", 0, "\"one two\" \"\"", "s:one two s:"},
      {"A/X", "s", 0, "x", nullptr},
      {"A/M,B/M", "mm", 0, "x", nullptr},
      {",A", "s", 0, "x", nullptr},
  };
  for (auto& c : cases) {
    IPTR defaults[4], array[4];
    for (size_t i = 0; i < 4; ++i) defaults[i] = i < std::strlen(c.kinds) && c.kinds[i] == 'b' ? c.booldefault : IPTR(def);
    std::memcpy(array, defaults, sizeof array);
    RDArgs* rd = static_cast<RDArgs*>(AllocDosObject(DOS_RDARGS, nullptr));
    std::string text = c.line;
    rd->RDA_Source = {text.data(), LONG(text.size()), 0};
    RDArgs* r = ReadArgs(c.tmpl, array, rd);
    EXPECT_EQ(r != nullptr, c.expect != nullptr) << c.tmpl << " <- " << c.line;
    if (r && c.expect) {
      EXPECT_EQ(render(array, c.kinds, defaults), c.expect) << c.tmpl << " <- " << c.line;
    }
    if (!r) {
      EXPECT_EQ(std::memcmp(array, defaults, sizeof array), 0) << "a failed parse leaves the array";
    }
    FreeArgs(rd);
    FreeDosObject(DOS_RDARGS, rd);
  }
}

TEST(ReadArgs, SourceAndOwnership) {
  // Two lines in one source: each ReadArgs reads one and moves the position on.
  std::string text = "LINEPATTERN=a one\nLINEPATTERN=b two\n";
  RDArgs* rd = static_cast<RDArgs*>(AllocDosObject(DOS_RDARGS, nullptr));
  rd->RDA_Source = {text.data(), LONG(text.size()), 0};
  IPTR array[2] = {IPTR(""), IPTR("")};
  ASSERT_NE(ReadArgs("LINEPATTERN/K/A,REST/F", array, rd), nullptr);
  EXPECT_STREQ(reinterpret_cast<char*>(array[1]), "one");
  ASSERT_NE(ReadArgs("LINEPATTERN/K/A,REST/F", array, rd), nullptr);  // frees the first values
  EXPECT_STREQ(reinterpret_cast<char*>(array[0]), "b");
  FreeArgs(rd);
  FreeDosObject(DOS_RDARGS, rd);

  // Without an RDArgs: the thread's argument line, and a record FreeArgs frees.
  platform::setargumentline("hello world\n");
  IPTR words[1] = {0};
  RDArgs* own = ReadArgs("WORDS/M", words, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_STREQ(reinterpret_cast<STRPTR*>(words[0])[1], "world");
  FreeArgs(own);
  platform::setargumentline("");

  EXPECT_EQ(ReadArgs(nullptr, words, nullptr), nullptr);
  EXPECT_EQ(ReadArgs("A", nullptr, nullptr), nullptr);
  int foreign;
  EXPECT_EQ(ReadArgs("A", words, reinterpret_cast<RDArgs*>(&foreign)), nullptr);
  FreeArgs(reinterpret_cast<RDArgs*>(&foreign));  // ignored
  EXPECT_EQ(AllocDosObject(99, nullptr), nullptr);
  platform::failnth("AllocDosObject", 1);
  EXPECT_EQ(AllocDosObject(DOS_RDARGS, nullptr), nullptr);
  platform::clearfaults();
}
