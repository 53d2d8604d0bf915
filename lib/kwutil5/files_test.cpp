#include "lib/kwutil5/files.h"

#include <gtest/gtest.h>

#include "pc/errors.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::TestMachine;

// A find result as DOS leaves it: search state, attribute, time, date, size, name.
std::string FindResult(int attr, int hour, int minute, int second, int year, int month, int day,
                       uint32_t size, const std::string& name) {
  std::string b(kFindBufferSize, '\0');
  const unsigned t = unsigned(hour << 11 | minute << 5 | second / 2);
  const unsigned d = unsigned((year - 1980) << 9 | month << 5 | day);
  b[21] = char(attr);
  b[22] = char(t & 0xFF), b[23] = char(t >> 8);
  b[24] = char(d & 0xFF), b[25] = char(d >> 8);
  for (int i = 0; i < 4; ++i) b[size_t(26 + i)] = char((size >> (8 * i)) & 0xFF);
  b.replace(30, name.size(), name);
  return b;
}

TEST(ParseDirEntry, DecodesTimesDatesAndNames) {
  struct Case {
    int hour, minute, second, year, month, day;
    const char* time;
    const char* date;
  } cases[] = {
      {13, 5, 6, 1992, 3, 5, " 1:05:06pm", " 3-05-1992"},
      {0, 0, 0, 2024, 12, 31, "12:00:00am", "12-31-2024"},
      {12, 30, 58, 1991, 12, 25, "12:30:58pm", "12-25-1991"},
      {11, 59, 59, 1980, 1, 1, "11:59:58am", " 1-01-1980"},  // DOS keeps seconds in steps of 2
      {0, 0, 0, 2107, 0, 0, "12:00:00am", " 0-00-2107"},      // no range checks
  };
  for (const Case& c : cases) {
    DirEntry e;
    ParseDirEntry(FindResult(0x20, c.hour, c.minute, c.second, c.year, c.month, c.day, 1234, "A.B"), e);
    EXPECT_EQ(e.FileTime, c.time);
    EXPECT_EQ(e.FileDate, c.date);
  }
  DirEntry e;
  ParseDirEntry(FindResult(0x21, 9, 0, 0, 1991, 1, 2, 0xFFFFFFFF, "LETTERS.TXT"), e);
  EXPECT_EQ(e.FileName, "LETTERS.TXT ");
  EXPECT_EQ(e.Attr, 0x21);
  EXPECT_EQ(e.Size, -1);

  // A short or garbled buffer decodes without reading past its end.
  ParseDirEntry("x", e);
  EXPECT_EQ(e.FileName, std::string(12, ' '));
  EXPECT_EQ(e.Size, 0);
  ParseDirEntry(std::string(45, 'Q'), e);
  EXPECT_EQ(e.FileName, std::string(15, 'Q'));
}

TEST(DirectoryTable, RefusesSubscriptsOutsideIt) {
  DirectoryTable table(3);
  EXPECT_EQ(table.LastRow(), 3);
  table(3, kDirAttr) = "x";
  EXPECT_EQ(table(3, kDirAttr), "x");
  EXPECT_THROW(table(4, 0), pc::RuntimeError);
  EXPECT_THROW(table(-1, 0), pc::RuntimeError);
  EXPECT_THROW(table(1, 5), pc::RuntimeError);
}

TEST(Bits, WordsTextsAndHalves) {
  std::string bits;
  WordToBits(5, bits);
  EXPECT_EQ(bits, "0000000000000101");
  WordToBits(-1, bits);
  EXPECT_EQ(bits, std::string(16, '1'));

  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"101", 5},
      {"", 0},
      {"1000000000000000", -32768},
      {"11" "0000000000000001", 1},  // only the last 16 characters count
      {"1x1", 5},                     // any other character leaves its bit clear
  };
  for (const Case& c : cases) {
    int v = 99;
    BitsToWord(c.text, v);
    EXPECT_EQ(v, c.value) << c.text;
  }

  int high = 0, low = 0;
  SplitWord(4660, high, low);
  EXPECT_EQ(high, 18);
  EXPECT_EQ(low, 52);
  SplitWord(-2, high, low);
  EXPECT_EQ(high, 255);
  EXPECT_EQ(low, 254);

  int isSet = 7;
  TestBit(0x8000, 15, isSet);
  EXPECT_EQ(isSet, 1);
  TestBit(0x8000, 0, isSet);
  EXPECT_EQ(isSet, 0);
  isSet = 7;
  TestBit(-1, 16, isSet);
  TestBit(-1, -1, isSet);
  EXPECT_EQ(isSet, 7);
}

}  // namespace
}  // namespace kvy
