// Names as the directory table holds them, blank-filled to 12 characters, reach their files.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "pc/dos.h"
#include "pc/errors.h"
#include "pc/files.h"
#include "pc/machine.h"
#include "pc/root.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"
#include "pc/testing/installation.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh root in which C:\T\ONE.ADD holds the three bytes "one". The tree is laid
// out before the machine is built on it.
class PaddedNames : public ::testing::Test {
 protected:
  PaddedNames() {
    root_ = tmp_.path() / "root";
    PrepareRoot(root_, testing::TestInstallation());
    fs::create_directories(root_ / "c" / "T");
    std::ofstream(root_ / "c" / "T" / "ONE.ADD", std::ios::binary) << "one";
    t_ = std::make_unique<testing::TestMachine>(MachineConfig{}, root_);
  }
  Dos& dos() { return t_->machine().dos(); }
  bool HostHas(const char* name) { return fs::exists(root_ / "c" / "T" / name); }

  // Declared first and so destroyed last: the machine in t_ goes away while the temporary
  // directory's object still lives.
  testing::TempDir tmp_;
  fs::path root_;
  std::unique_ptr<testing::TestMachine> t_;
};

// Every service that takes a path, given a name padded as the directory table pads it.
TEST_F(PaddedNames, EveryPathServiceTakesThePaddedName) {
  // A call answers 0 for success, a DOS error code, or FFh when the service succeeded but gave a
  // wrong result. A null `present` or `absent` skips that check.
  struct Case {
    const char* what;
    std::function<uint16_t(Dos&)> call;
    const char* present;  // on the host afterwards
    const char* absent;
  } cases[] = {
      {"open",
       [](Dos& d) {
         uint16_t h = 0;
         uint16_t err = d.Open("C:\\T\\ONE.ADD     ", 0, h);
         if (!err) d.Close(h);
         return err;
       },
       "ONE.ADD", nullptr},
      {"create",
       [](Dos& d) {
         // Blanks stand on both sides here: before the dot, as the base is filled to eight, and
         // after the extension. Both runs must go for NEW.ADD to appear on the host.
         uint16_t h = 0;
         uint16_t err = d.Create("C:\\T\\NEW     .ADD ", 0, h);
         if (!err) d.Close(h);
         return err;
       },
       "NEW.ADD", nullptr},
      {"find first",
       [](Dos& d) {
         // 27h lets read-only, hidden, system and archive entries match. The found name starts at
         // byte 30 of the result and ends with a zero, so it can be read as a C string.
         uint8_t dta[Dos::kFindSize] = {};
         uint16_t err = d.FindFirst("C:\\T\\ONE.ADD     ", 0x27, dta);
         if (!err && std::string(reinterpret_cast<char*>(dta + 30)) != "ONE.ADD") return uint16_t(0xFF);
         return err;
       },
       "ONE.ADD", nullptr},
      {"delete", [](Dos& d) { return d.Delete("C:\\T\\ONE.ADD     "); }, nullptr, "ONE.ADD"},
      {"rename", [](Dos& d) { return d.Rename("C:\\T\\ONE.ADD     ", "C:\\T\\TWO  .ADD  "); }, "TWO.ADD",
       "ONE.ADD"},
      {"set and get attributes",
       [](Dos& d) {
         // 22h is hidden plus archive. Archive alone is what a file without kept bits shows, so
         // the hidden bit proves that something was stored. Reading it back through a differently
         // padded spelling shows that both reach the same entry.
         uint16_t a = 0;
         if (uint16_t err = d.SetAttributes("C:\\T\\ONE.ADD     ", 0x22)) return err;
         if (uint16_t err = d.GetAttributes("C:\\T\\ONE     .ADD", a)) return err;
         return uint16_t(a == 0x22 ? 0 : 0xFF);
       },
       "ONE.ADD", nullptr},
      {"directory component", [](Dos& d) { return d.ChangeDir("C:\\T   \\"); }, "ONE.ADD", nullptr},
  };
  for (const auto& c : cases) {
    // Written anew for every case, because delete and rename take the file away and all cases
    // share one machine.
    std::ofstream(root_ / "c" / "T" / "ONE.ADD", std::ios::binary) << "one";
    EXPECT_EQ(c.call(dos()), 0) << c.what;
    if (c.present) {
      EXPECT_TRUE(HostHas(c.present)) << c.what;
    }
    if (c.absent) {
      EXPECT_FALSE(HostHas(c.absent)) << c.what;
    }
  }
  // A blank inside a name is no padding: DOS still cannot hold it.
  uint16_t h = 0;
  // Parse refuses the component itself, so the answer is path not found, not file not found.
  EXPECT_EQ(dos().Open("C:\\T\\ON E.ADD", 0, h), doserr::kPathNotFound);
}

TEST_F(PaddedNames, TheRuntimeOpensAndKillsAPaddedName) {
  auto r = t_->Run([] {
    Open("C:\\T\\ONE.ADD     ", FileMode::Input, 1);
    // The text is kept and compared after Close, so channel 1 is free again for OUT.ADD.
    const std::string line = LineInputFile(1);
    Close(1);
    if (line != "one") End(2);
    Open("C:\\T\\OUT.ADD     ", FileMode::Output, 1);
    Close(1);
    Kill("C:\\T\\ONE.ADD     ");
  });
  // The host checks below mean something only if the program ran to its end, so a failure stops
  // the test here.
  ASSERT_EQ(r.how, testing::RunResult::How::Returned) << r.message;
  EXPECT_TRUE(HostHas("OUT.ADD"));
  EXPECT_FALSE(HostHas("ONE.ADD"));
}

}  // namespace
}  // namespace pc
