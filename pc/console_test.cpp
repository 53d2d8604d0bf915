#include <gtest/gtest.h>

#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

using testing::TestMachine;

TEST(Console, PrintWrapsAndScrollsAtTheLastRow) {
  TestMachine t;
  Color(14, 1);
  Cls();
  Locate(25, 1);
  Print(std::string(80, 'x'));  // fills row 25: the wrap stays pending, nothing scrolls
  EXPECT_EQ(t.Row(25), std::string(80, 'x'));
  EXPECT_EQ(CsrLin(), 25);
  Print("y");  // now the wrap happens and the screen scrolls
  EXPECT_EQ(t.Row(24), std::string(80, 'x'));
  EXPECT_EQ(t.Row(25).substr(0, 2), "y ");
  EXPECT_EQ(t.Attr(25, 2), 0x1E);
}

TEST(Console, TypedValueReadsAtTheCursorAndRedoes) {
  TestMachine t;
  t.script().Type("a, b\r").Type("  \"x,y\"  \r");
  std::string v;
  auto r = t.Run([&] { v = InputValue(); });
  EXPECT_EQ(r.how, testing::RunResult::How::Returned);
  EXPECT_EQ(v, "x,y");
  EXPECT_EQ(t.Row(2).substr(0, 15), "Redo from start");
}

}  // namespace
}  // namespace pc
