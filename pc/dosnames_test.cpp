/*
 * Runs a table of path components through WithoutPaddingBlanks: trailing blanks go from name and
 * extension, leading and inner ones stay, and "." and ".." come back whole.
 */
#include "pc/dosnames.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(PaddingBlanks, EndOfNameAndOfExtensionAreDropped) {
  struct Case {
    const char* component;
    const char* taken;
  } cases[] = {
      {"LETTER.ADD  ", "LETTER.ADD"}, {"LETTER  .ADD", "LETTER.ADD"}, {"AB      .C  ", "AB.C"},
      {"LETTER   ", "LETTER"},        {"A B.TXT ", "A B.TXT"},        {"  A.TXT", "  A.TXT"},
      {"   ", ""},                    {".", "."},                     {".. ", ".."},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutPaddingBlanks(c.component), c.taken) << c.component;
}

}  // namespace
}  // namespace pc
