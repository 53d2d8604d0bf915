/*
 * Runs the whole of PARK on a new emulated machine for each case, with a chosen disk and command
 * tail, and compares the last seek the disk took, the 25 screen rows and the cursor. The second
 * test calls the number reader directly, without a machine.
 */
#include "park/park.h"

#include <gtest/gtest.h>

#include <map>

#include "pc/disk.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TestMachine;

// These are counts, while a seek carries positions: 615 cylinders end at 614, so the default
// landing is 615, one past the last, with head 3 of 4 and sector 17.
struct Geometry {
  bool present;
  int cylinders, heads, sectors;
};
constexpr Geometry k615{true, 615, 4, 17};
constexpr Geometry k980{true, 980, 16, 63};
constexpr Geometry k500{true, 500, 4, 17};
// The landing would be cylinder 1024, which the 10-bit field cannot carry, so "*" appears and no
// seek is made.
constexpr Geometry k1024{true, 1024, 8, 17};
constexpr Geometry kNoDisk{false, 0, 0, 0};

struct Seek {
  int cylinder, head, sector;
};

const std::string kBanner = "       Park Utility.";

TEST(Park, CommandLineGeometryAndSeek) {
  struct Case {
    const char* tail;
    Geometry disk;
    std::optional<int> seek_limit;
    std::optional<Seek> seek;
    std::map<int, std::string> rows;  // every other row stays blank
    // The banner leaves the cursor on row 5, and so does a result written on row 4. Ten usage
    // lines move it on to row 15.
    int cursor_row, cursor_col;
  };
  // A requested cylinder counts only above 0 and below the default, so 600 is used with 615
  // cylinders but not with 500. With "?" the geometry stays 0 and the default becomes 1. The value
  // -65000 would be 536 if wrapped to 16 bits, a cylinder short of 615, which is why the reader
  // must refuse it.
  const Case cases[] = {
      {"", k615, {}, Seek{615, 3, 17}, {{3, kBanner}, {4, " 615"}}, 5, 1},
      {"", k980, {}, Seek{980, 15, 63}, {{3, kBanner}, {4, " 980"}}, 5, 1},
      {"0:600", k615, {}, {}, {{3, kBanner}}, 15, 1},  // ten empty lines, no parking
      {"1:0", k615, {}, {}, {{3, kBanner}}, 15, 1},
      {"0:600,1:0", k615, {}, Seek{600, 3, 17}, {{3, kBanner}, {4, " 600"}}, 5, 1},
      {"0:600,1:0", k500, {}, Seek{500, 3, 17}, {{3, kBanner}, {4, " 500"}}, 5, 1},
      {"0:600 1:0", k615, {}, Seek{615, 3, 17}, {{3, kBanner}, {4, " 615"}}, 5, 1},  // reads 6001
      {"1:5 0:600", k615, {}, {}, {{3, kBanner}}, 5, 1},
      {"?", k615, {}, Seek{1, 0, 0}, {{3, kBanner}, {4, " 1"}}, 5, 1},
      {"? 0:300,1:0", k615, {}, Seek{1, 0, 0}, {{3, kBanner}, {4, " 1"}}, 5, 1},
      {"", k1024, {}, {}, {{3, kBanner}, {5, "*"}}, 24, 79},
      {"", kNoDisk, {}, {}, {{3, kBanner}, {4, " ???"}}, 5, 1},
      {"", k615, 600, {}, {{3, kBanner}, {4, " ???"}}, 5, 1},
      // A drive that would take any seek shows what the ignored values would have done.
      {"0:-5,1:0", k615, 1023, Seek{615, 3, 17}, {{3, kBanner}, {4, " 615"}}, 5, 1},
      {"0:0,1:0", k615, 1023, Seek{615, 3, 17}, {{3, kBanner}, {4, " 615"}}, 5, 1},
      {"0:70000,1:0", k615, 1023, Seek{615, 3, 17}, {{3, kBanner}, {4, " 615"}}, 5, 1},
      {"0:-65000,1:0", k615, 1023, Seek{615, 3, 17}, {{3, kBanner}, {4, " 615"}}, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("tail \"") + c.tail + "\", cylinders " + std::to_string(c.disk.cylinders));
    pc::MachineConfig conf;
    conf.disk = {c.disk.present, c.disk.cylinders, c.disk.heads, c.disk.sectors};
    TestMachine t(conf);
    if (c.seek_limit) t.machine().disk().set_seek_limit(*c.seek_limit);
    t.machine().set_command_tail(c.tail);
    EXPECT_EQ(t.Run(ParkMain).how, RunResult::How::Returned);

    auto seek = t.machine().disk().last_seek();
    // Stops here on a mismatch, because the comparisons below dereference both values.
    ASSERT_EQ(seek.has_value(), c.seek.has_value());
    if (seek) {
      EXPECT_EQ(seek->cylinder, c.seek->cylinder);
      EXPECT_EQ(seek->head, c.seek->head);
      EXPECT_EQ(seek->sector, c.seek->sector);
    }
    for (int row = 1; row <= 25; ++row) {
      auto it = c.rows.find(row);
      std::string want = it == c.rows.end() ? "" : it->second;
      EXPECT_EQ(t.Row(row), want + std::string(80 - want.size(), ' ')) << "row " << row;
    }
    EXPECT_EQ(pc::CsrLin(), c.cursor_row);
    EXPECT_EQ(pc::Pos(), c.cursor_col);
  }
}

TEST(Park, NumberReader) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. A huge exponent gives no
  // value when positive and 0 when negative.
  const Case cases[] = {
      {"600", 600},       {"600 1:0", 6001},   {" 6 0\t0,1:0", 600}, {"\t1\r\n2", 12},
      {"", 0},            {"abc", 0},          {"7-3", 7},           {"--5", 0},
      {"-5", -5},         {"+7", 7},           {"12.5", 12},         {"13.5", 14},
      {"599.6", 600},     {".5", 0},           {"1E3", 1000},        {"1D2", 100},
      {"5E", 5},          {"2.5E1", 25},       {"32767", 32767},     {"-32768", -32768},
      {"32768", {}},      {"-32769", {}},      {"99999999999999999999", {}},
      {"1E99999", {}},    {"1E-99999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadParkNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kvy
