/*
 * Checks the search from the end, the in-place reversal it rests on, and the taking apart of file
 * specs built on that search. The tests are tables of cases, ordered from RInstr up to
 * SplitFileSpec. The last one reads the prepared strings and lengths first, then the trimmed
 * parts.
 */
#include "labels/parsefsp.h"

#include <gtest/gtest.h>

#include "labels/rinstr.h"

namespace kvy {
namespace {

// Overlapping matches count: in aaa the last aa starts at 2, where the reversed search hits at
// once and gives 3 - 2 - 1 + 2.
TEST(RInstr, FindsTheLastOccurrence) {
  struct Case {
    const char* text;
    const char* find;
    int position;
  } cases[] = {
      {"a\\b\\c", "\\", 4}, {"abc", "\\", 0},       {"abcabc", "bc", 5},
      {"\\kelv310\\data\\*.lab", "\\", 14}, {"", "x", 0}, {"x", "xy", 0}, {"aaa", "aa", 2},
  };
  for (const Case& c : cases) {
    const std::string text = c.text, find = c.find;
    // -1 is no possible answer, so a case expecting 0 passes only when RInstr writes it.
    int position = -1;
    RInstr(text, find, position);
    EXPECT_EQ(position, c.position) << c.text << " / " << c.find;
    EXPECT_EQ(text, c.text);
  }
}

TEST(ReverseString, SwapsFromBothEnds) {
  for (auto [in, out] : {std::pair{"", ""}, {"a", "a"}, {"ab", "ba"}, {"abc", "cba"}, {"abcd", "dcba"}}) {
    std::string s = in;
    ReverseString(s);
    EXPECT_EQ(s, out);
  }
}

// The lengths report the uncut parts: verylongname.lab fills its 12 places and still counts 16,
// while \kelv310\data takes 13 of 64 and leaves 51 blanks.
TEST(ParseFileSpec, TakesASpecApartIntoItsRooms) {
  struct Case {
    const char* pattern;
    std::string drive, path, name;  // the prepared strings afterwards
    int driveLength, pathLength, nameLength;
  } cases[] = {
      {"C:\\kelv310\\data\\*.lab", "C", "\\kelv310\\data" + std::string(51, ' '), "*.lab       ", 1, 13, 5},
      {"C:\\x.lab", "C", "\\" + std::string(63, ' '), "x.lab       ", 1, 1, 5},
      {"x.lab", " ", std::string(64, ' '), "x.lab       ", 0, 0, 5},
      {"d:verylongname.lab", "d", std::string(64, ' '), "verylongname", 1, 0, 16},
      {"C:", "C", std::string(64, ' '), std::string(12, ' '), 1, 0, 0},
  };
  for (const Case& c : cases) {
    std::string drive(1, ' '), path(64, ' '), name(12, ' ');
    int dl = -1, pl = -1, nl = -1;
    ParseFileSpec(c.pattern, drive, dl, path, pl, name, nl);
    EXPECT_EQ(drive, c.drive) << c.pattern;
    EXPECT_EQ(path, c.path) << c.pattern;
    EXPECT_EQ(name, c.name) << c.pattern;
    EXPECT_EQ(dl, c.driveLength) << c.pattern;
    EXPECT_EQ(pl, c.pathLength) << c.pattern;
    EXPECT_EQ(nl, c.nameLength) << c.pattern;
  }
  const FileSpecParts parts = SplitFileSpec("C:\\kelv310\\data\\*.lab");
  EXPECT_EQ(parts.drive + "|" + parts.path + "|" + parts.name, "C|\\kelv310\\data|*.lab");
}

}  // namespace
}  // namespace kvy
