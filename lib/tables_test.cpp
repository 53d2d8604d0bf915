#include "lib/tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kvy {
namespace {

TEST(Tables, FitTheirViewers) {
  struct Case {
    const char* name;
    std::string text;
    size_t max_lines;
  } cases[] = {{"box", BoxTable(), 32}, {"ascii", AsciiTable(), 120}, {"keyscan", KeyscanTable(), 56}};
  for (const auto& c : cases) {
    ASSERT_GE(c.text.size(), 2u);
    EXPECT_EQ(c.text.substr(c.text.size() - 2), "\r\n") << c.name;
    size_t lines = 0, start = 0;
    while (start < c.text.size()) {
      size_t end = c.text.find("\r\n", start);
      ASSERT_NE(end, std::string::npos) << c.name;
      std::string line = c.text.substr(start, end - start);
      EXPECT_LE(line.size(), 76u) << c.name << ": " << line;
      for (unsigned char ch : line) EXPECT_GE(ch, 0x20) << c.name << ": " << line;
      ++lines;
      start = end + 2;
    }
    EXPECT_LE(lines, c.max_lines) << c.name;
    EXPECT_GE(lines, 10u) << c.name;
  }
}

TEST(Tables, HoldWhatTheyPromise) {
  std::string box = BoxTable();
  for (int code = 0xB0; code <= 0xDF; ++code) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "%3d %02Xh %c", code, code, char(code));
    EXPECT_NE(box.find(cell), std::string::npos) << code;
  }
  std::string ascii = AsciiTable();
  for (int code = 0; code < 256; ++code) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "%3d %02Xh ", code, code);
    EXPECT_NE(ascii.find(cell), std::string::npos) << code;
  }
  EXPECT_NE(ascii.find(" 65 41h A"), std::string::npos);
  EXPECT_NE(ascii.find(" 26 1Ah SUB"), std::string::npos);
  EXPECT_NE(ascii.find("219 DBh \xDB"), std::string::npos);
  std::string keys = KeyscanTable();
  for (const char* entry : {"F1      3Bh  0;59  0;84  0;94  0;104", "A       1Eh  97    65    1     0;30",
                            "Esc     01h  27    27    27    --", "F12     58h  0;134 0;136 0;138 0;140"})
    EXPECT_NE(keys.find(entry), std::string::npos) << entry;
}

}  // namespace
}  // namespace kvy
