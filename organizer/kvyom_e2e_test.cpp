// kvyom for real in a terminal: the start, Select Address File on two contact files, Exit To DOS;
// an address and a note added through the main menu and printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "lib/installation.h"
#include "pc/root.h"
#include "pc/terminal/tmux.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::ReadFile;
using pc::testing::ShellQuote;
using pc::testing::TmuxSession;

TEST(KvyomEndToEnd, SelectAddressFileAndExitToDos) {
#ifndef KVYOM_PROGRAM
  GTEST_SKIP() << "kvyom is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const std::filesystem::path root = dir.path() / "root";
  pc::PrepareRoot(root, kvy::SuiteInstallation());
  for (const char* name : {"FRIENDS.ADD", "WORK.ADD"})
    std::ofstream(root / "c" / "KELV310" / "DATA" / name, std::ios::binary) << std::string(102, ' ');
  // Afterwards a line that says whether the terminal's modes are as they were before.
  TmuxSession s("before=$(stty -g); KVY_ROOT=" + ShellQuote(root.string()) + " " +
                ShellQuote(KVYOM_PROGRAM) +
                "; status=$?; if [ \"$(stty -g)\" = \"$before\" ]; then echo \"RESTORED $status\"; "
                "else echo \"MODES CHANGED $status\"; fi");
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(s.WaitFor("Version 3.10", &screen)) << screen;
  EXPECT_NE(screen.find("Contactfile    Engagementdiary    Jotterly    Tagpressor"), std::string::npos)
      << screen;

  s.SendKeys({"M-c"});
  ASSERT_TRUE(s.WaitFor("Select Address File", &screen)) << screen;
  s.SendKeys({"s"});
  ASSERT_TRUE(s.WaitFor(" 2 entries", &screen)) << screen;
  EXPECT_NE(screen.find("FRIENDS.ADD"), std::string::npos) << screen;
  EXPECT_NE(screen.find("WORK.ADD"), std::string::npos) << screen;
  s.SendKeys({"Space", "Enter"});
  ASSERT_TRUE(s.WaitUntil([](const std::string& text) { return text.find("entries") == std::string::npos; },
                          &screen))
      << screen;

  s.SendKeys({"M-x"});
  ASSERT_TRUE(s.WaitFor("Exit To DOS", &screen)) << screen;
  s.SendKeys({"d"});
  ASSERT_TRUE(s.WaitFor("RESTORED 0", &screen)) << screen;
#endif
}

// The printout's lines, each without its CR LF; a last piece without one is a line too.
std::vector<std::string> PrintedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(KvyomEndToEnd, AnAddressAndANoteAddedAndPrinted) {
#ifndef KVYOM_PROGRAM
  GTEST_SKIP() << "kvyom is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const std::filesystem::path root = dir.path() / "root";
  pc::PrepareRoot(root, kvy::SuiteInstallation());
  const std::filesystem::path sink = root / "printers" / "378.prn";
  TmuxSession s("KVY_ROOT=" + ShellQuote(root.string()) + " " + ShellQuote(KVYOM_PROGRAM) +
                "; echo \"EXIT $?\"");
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(s.WaitFor("Version 3.10", &screen)) << screen;

  // Add New Address with no file selected: the new name, then the form field by field.
  s.SendKeys({"M-c"});
  ASSERT_TRUE(s.WaitFor("Add New Address", &screen)) << screen;
  s.SendKeys({"n"});
  ASSERT_TRUE(s.WaitFor("What is the name of the new file?", &screen)) << screen;
  // Each value is typed and seen before its Enter: the keyboard buffer holds only 15 keys.
  s.SendKeys({"friends"});
  ASSERT_TRUE(s.WaitFor("friends", &screen)) << screen;
  s.SendKeys({"Enter"});
  const std::pair<std::string, std::string> form[] = {
      {"FIRST NAME: ", "John"},     {"LAST NAME:  ", "Smith"}, {"STREET:     ", "12 Main St"},
      {"CITY:       ", "Springfield"}, {"STATE:      ", "IL"},    {"ZIP CODE:   ", "62701"},
      {"PHONE #:    ", "555-1234"},
  };
  for (const auto& [label, value] : form) {
    // The pane's text has no blanks at the ends of its rows.
    ASSERT_TRUE(s.WaitFor(label.substr(0, label.find(':') + 1), &screen)) << screen;
    s.SendKeys({value});
    ASSERT_TRUE(s.WaitFor(label + value, &screen)) << screen;
    s.SendKeys({"Enter"});
  }
  ASSERT_TRUE(s.WaitFor("Enter more addresses? (Y/N)", &screen)) << screen;
  s.SendKeys({"n"});
  ASSERT_TRUE(s.WaitFor("Kelvary III          Office tools", &screen)) << screen;

  // Print Addresses on the new file, now current; an empty custom header prints no header.
  s.SendKeys({"M-c"});
  ASSERT_TRUE(s.WaitFor("Print Addresses", &screen)) << screen;
  s.SendKeys({"p"});
  ASSERT_TRUE(s.WaitFor("Would you like a custom page header? (Y/N)", &screen)) << screen;
  s.SendKeys({"y"});
  ASSERT_TRUE(s.WaitFor("What is the header for this Contactfile?", &screen)) << screen;
  s.SendKeys({"Enter"});
  const std::string addresses =
      "NAME:     John Smith          \r\n"
      "ADDRESS:  12 Main St                    \r\n"
      "          Springfield, IL 62701     \r\n"
      "\r\n"
      "PHONE #:  555-1234      \r\n"
      "\r\n"
      "\r\n"
      "\f\r\n";
  ASSERT_TRUE(s.WaitUntil([&](const std::string&) { return ReadFile(sink) == addresses; }, &screen))
      << screen << "\n" << ReadFile(sink);

  // A note file: the pick finds none and leaves no file selected, so Add Note(s) asks for a name.
  s.SendKeys({"M-j"});
  ASSERT_TRUE(s.WaitFor("Select Jotterly File", &screen)) << screen;
  s.SendKeys({"s"});
  ASSERT_TRUE(s.WaitFor("This directory has no entries in it.", &screen)) << screen;
  s.SendKeys({"Space"});
  ASSERT_TRUE(s.WaitFor("Kelvary III          Office tools", &screen)) << screen;
  s.SendKeys({"M-j"});
  ASSERT_TRUE(s.WaitFor("Add Note(s)", &screen)) << screen;
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitFor("Jotterly will add it.", &screen)) << screen;
  s.SendKeys({"minutes"});
  ASSERT_TRUE(s.WaitFor("minutes", &screen)) << screen;
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([](const std::string& text) { return text.find("Jotterly will") == std::string::npos; },
                          &screen))
      << screen;
  s.SendKeys({"Smith, 9 am"});
  ASSERT_TRUE(s.WaitFor("Smith, 9 am", &screen)) << screen;
  s.SendKeys({"Enter"});
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Kelvary III          Office tools", &screen)) << screen;

  // Select Jotterly File picks it; Print Jotterly with the default header.
  s.SendKeys({"M-j"});
  ASSERT_TRUE(s.WaitFor("Select Jotterly File", &screen)) << screen;
  s.SendKeys({"s"});
  ASSERT_TRUE(s.WaitFor(" 1 entry", &screen)) << screen;
  s.SendKeys({"Space", "Enter"});
  ASSERT_TRUE(s.WaitUntil([](const std::string& text) { return text.find("1 entry") == std::string::npos; },
                          &screen))
      << screen;
  s.SendKeys({"M-j"});
  ASSERT_TRUE(s.WaitFor("Print Jotterly", &screen)) << screen;
  s.SendKeys({"p"});
  ASSERT_TRUE(s.WaitFor("Would you like a page header?  (Y/N)", &screen)) << screen;
  s.SendKeys({"n"});
  ASSERT_TRUE(s.WaitUntil([&](const std::string&) { return ReadFile(sink).ends_with("am\r\n\f\r\n"); },
                          &screen))
      << screen << "\n" << ReadFile(sink);
  const std::string printed = ReadFile(sink);
  ASSERT_TRUE(printed.starts_with(addresses)) << printed;
  // The date and time lines carry the moment of printing; the rest is fixed.
  const std::vector<std::string> notes = PrintedLines(printed.substr(addresses.size()));
  ASSERT_EQ(notes.size(), 9u) << printed;
  EXPECT_EQ(notes[0], "Jotterly   Version 3.10");
  EXPECT_FALSE(notes[1].empty());
  EXPECT_EQ(notes[2], "");
  EXPECT_TRUE(notes[3].starts_with("DATE:  ")) << notes[3];
  EXPECT_TRUE(notes[4].starts_with("TIME: ")) << notes[4];
  EXPECT_EQ(notes[5], "");
  EXPECT_EQ(notes[6], "");
  EXPECT_EQ(notes[7], "Smith, 9 am");
  EXPECT_EQ(notes[8], "\f");

  s.SendKeys({"M-x"});
  ASSERT_TRUE(s.WaitFor("Exit To DOS", &screen)) << screen;
  s.SendKeys({"d"});
  ASSERT_TRUE(s.WaitFor("EXIT 0", &screen)) << screen;
#endif
}

}  // namespace
