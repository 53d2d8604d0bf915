// kvylm for real in a terminal: from kvyom, a pitch, a label, two printed copies, and Exit
// back to kvyom.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "lib/installation.h"
#include "pc/config.h"
#include "pc/root.h"
#include "pc/terminal/tmux.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::ReadFile;
using pc::testing::ShellQuote;
using pc::testing::TmuxSession;

#ifdef KVYLM_PROGRAM
// kvyom started in tmux on `root`, with `after` run when it ends, and the label manager reached
// from its title Tagpressor with the Epson LQ's pica chosen, as a user reaches them.
void StartAtPicaFromTheOrganizer(std::optional<TmuxSession>& session,
                                 const std::filesystem::path& root, const std::string& after,
                                 std::string& screen) {
  const std::filesystem::path organizer =
      std::filesystem::path(KVYLM_PROGRAM).parent_path() / "kvyom";
  TmuxSession& s = session.emplace("KVY_ROOT=" + ShellQuote(root.string()) + " " +
                                   ShellQuote(organizer.string()) + "; " + after);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.WaitFor("Engagementdiary", &screen)) << screen;
  s.SendKeys({"M-t"});
  ASSERT_TRUE(s.WaitFor("Box Characters", &screen)) << screen;
  s.SendKeys({"M-s"});
  ASSERT_TRUE(s.WaitFor("Epson LQ Series", &screen)) << screen;
  s.SendKeys({"l"});
  ASSERT_TRUE(s.WaitFor("Please Select", &screen)) << screen;
  s.SendKeys({"p"});
}
#endif

TEST(KvylmEndToEnd, PitchLabelTwoCopiesAndExitToTheOrganizer) {
#ifndef KVYLM_PROGRAM
  GTEST_SKIP() << "kvylm is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const std::filesystem::path root = dir.path() / "root";
  // After the program: its status and whether the terminal reads lines with echo again.
  std::optional<TmuxSession> session;
  std::string screen;
  StartAtPicaFromTheOrganizer(session, root,
                              "echo \"EXIT $?\"; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e echo |"
                              " tr '\\n' ' '; echo END",
                              screen);
  if (HasFatalFailure()) return;
  TmuxSession& s = *session;
  const std::filesystem::path sink = root / "printers" / "378.prn";
  const std::string pica("\x1b\x50\r\n");
  ASSERT_TRUE(s.WaitUntil([&](const std::string&) { return ReadFile(sink) == pica; }, &screen))
      << screen;

  s.SendKeys({"M-t"});
  ASSERT_TRUE(s.WaitFor("What is the label file name?", &screen)) << screen;
  // Typed text goes literally: tmux would take "home" for the Home key.
  s.SendLiteral("home");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Line 1 Of Label", &screen)) << screen;
  s.SendLiteral("Ann Smith");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Line 2 Of Label", &screen)) << screen;
  s.SendLiteral("1 Main Street");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Line 3 Of Label", &screen)) << screen;
  s.SendKeys({"Enter"});
  const std::string label = "Ann Smith\r\n1 Main Street\r\n\r\n\xFF\r\n \r\n \r\n";
  const std::filesystem::path file = root / "c" / "KELV310" / "DATA" / "HOME.LAB";
  ASSERT_TRUE(s.WaitUntil([&](const std::string&) { return ReadFile(file) == label; }, &screen))
      << screen;

  s.SendKeys({"M-b"});
  ASSERT_TRUE(s.WaitFor("Delete Label(s)", &screen)) << screen;
  s.SendKeys({"p"});
  ASSERT_TRUE(s.WaitFor("1 entry", &screen)) << screen;
  s.SendKeys({"Space", "Enter"});
  ASSERT_TRUE(s.WaitFor("How many labels do you want?", &screen)) << screen;
  s.SendKeys({"2", "Enter"});
  ASSERT_TRUE(s.WaitUntil([&](const std::string& text) {
    return ReadFile(sink) == pica + label + label && text.find("PRINTING") == std::string::npos;
  }, &screen)) << screen;

  // Exit gives way to the contact and note manager, which leaves to DOS.
  s.SendKeys({"M-x"});
  ASSERT_TRUE(s.WaitFor("Contactfile", &screen)) << screen;
  s.SendKeys({"M-x"});
  ASSERT_TRUE(s.WaitFor("Exit To DOS", &screen)) << screen;
  s.SendKeys({"d"});
  ASSERT_TRUE(s.WaitFor("END", &screen)) << screen;
  EXPECT_NE(screen.find("EXIT 0"), std::string::npos) << screen;
  EXPECT_NE(screen.find("icanon echo"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Version 3.10"), std::string::npos) << "the program's screen is gone";
#endif
}

// A print job that fails is found as kvylm hands the terminal back to kvyom by exec: the run
// that ends in kvyom names it once the terminal is back and does not succeed. Where the machine
// state cannot keep it (a folder in its place), it is named at the switch, and the run still
// does not succeed.
TEST(KvylmEndToEnd, AJobFailedAtAProgramSwitchIsNamedWhenTheRunEnds) {
#ifndef KVYLM_PROGRAM
  GTEST_SKIP() << "kvylm is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "kept in the machine state" : "the state cannot keep it");
    pc::testing::TempDir dir;
    const std::filesystem::path root = dir.path() / "root";
    pc::PrepareRoot(root, kvy::SuiteInstallation());
    if (!kept) std::filesystem::create_directories(root / "state" / "printing" / "x");
    const std::string failing = "cat > /dev/null; exit 1";
    // The job stays open until the program hands the machine on.
    std::ofstream(root / "machine.conf") << "printer.378 = command sh -c \"" << failing
                                         << "\"\nprinter.378.timeout = 600\n";
    // The pitch is a print: the command takes it and fails only once its input ends.
    std::optional<TmuxSession> session;
    std::string screen;
    StartAtPicaFromTheOrganizer(session, root, "echo \"EXIT $?\"", screen);
    if (HasFatalFailure()) return;
    TmuxSession& s = *session;
    ASSERT_TRUE(s.WaitUntil([](const std::string& t) { return t.find("Please Select") == std::string::npos; },
                            &screen))
        << screen;
    s.SendKeys({"M-x"});
    ASSERT_TRUE(s.WaitFor("Contactfile", &screen)) << screen;
    s.SendKeys({"M-x"});
    ASSERT_TRUE(s.WaitFor("Exit To DOS", &screen)) << screen;
    s.SendKeys({"d"});
    ASSERT_TRUE(s.WaitFor("EXIT ", &screen)) << screen;
    if (kept) {
      EXPECT_NE(screen.find("printer.378 (command sh -c " + pc::ShellWords({failing}) +
                            "): ended with exit status 1\nEXIT 1"),
                std::string::npos)
          << screen;
      // Named once: the machine keeps no word of it for the next run.
      EXPECT_FALSE(std::filesystem::exists(root / "state" / "printing"));
    } else {
      EXPECT_NE(screen.find("EXIT 1"), std::string::npos) << screen;
    }
  }
#endif
}

}  // namespace
