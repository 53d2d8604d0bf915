/*
 * Runs a table of typed names through PlainFileName with two different extensions and expects the
 * same verdict for both.
 */
#include "lib/newname.h"

#include <gtest/gtest.h>

namespace kvy {
namespace {

TEST(PlainFileName, TakesOnlyAPlainNameInTheDataDirectory) {
  struct Case {
    const char* typed;
    bool plain;
  } cases[] = {
      {"friends", true},   {"FRIENDS", true},   {"a", true},          {"12345678", true},
      {"my_list", true},   {"", false},         {"123456789", false}, {"c:friends", false},
      {"c:\\x", false},    {"\\x", false},      {"..\\..\\x", false}, {"a/b", false},
      {"..", false},       {"f*", false},       {"f?", false},        {"prn", false},
      {"PRN", false},      {"con", false},      {"nul", false},       {"aux", false},
      {"com1", false},     {"COM9", false},     {"lpt1", false},      {"lpt4", false},
      {"list.txt", false}, {"a b", false},      {" x", false},        {"lpt", true},
      {"com", true},       {"comm1", true},
  };
  // The extension is appended before the check, so "list.txt" becomes "list.txt.add" and fails on
  // its second dot. "com" passes for want of a digit and "comm1" because it has five characters.
  for (const auto& c : cases) {
    EXPECT_EQ(PlainFileName(c.typed, ".add"), c.plain) << c.typed;
    EXPECT_EQ(PlainFileName(c.typed, ".nts"), c.plain) << c.typed;
  }
}

}  // namespace
}  // namespace kvy
