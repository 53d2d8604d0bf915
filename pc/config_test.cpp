/*
 * Feeds short configuration texts to ParseMachineConfig and checks either the MachineConfig that
 * comes back or the ConfigError it throws. Most tests are tables of cases run in one loop, with
 * the case's text or label printed on failure so that the row at fault can be found. Messages are
 * compared by their wording, so a change to a refusal's text in the parser has to be matched in
 * the tables here. The tests of LoadMachineConfig and CheckDrives work on real folders under a
 * temporary directory, and the shell quoting of ShellWords is checked by reading its result back
 * through the parser.
 */
#include "pc/config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pc/errors.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

// One text sets many keys together, so a key that disturbs another's setting shows up. Keys it
// leaves out, such as drive.C, spooler.cps and printer.378.timeout, must still hold their defaults
// afterwards.
TEST(MachineConf, EveryKeyIsRead) {
  // The carriage return after Hercules is trimmed with the blanks, and the word matches in any
  // case. The drive and file paths keep the blank inside them, because only the ends of a value
  // are trimmed.
  MachineConfig c = ParseMachineConfig(
      "# a comment\n"
      "adapter = Hercules\r\n"
      "mouse = no   # trailing comment\n"
      "drive.d = /srv/dos d\n"
      "lpt = 3bc 378 0 0\n"
      "printer.378 = file printers/my file.prn\n"
      "printer.278 = command lp -d raw -o raw\n"
      "printer.3BC = none\n"
      "printer.278.status = paper-out\n"
      "printer.278.timeout = 0\n"
      "disk = 980 5 17\n"
      "spooler = absent\n"
      "spooler.capacity = 32\n"
      "sound = off\n",
      "machine.conf");
  EXPECT_EQ(c.adapter, Adapter::Hercules);
  EXPECT_FALSE(c.mouse);
  // The text names no drive C, so this entry is the default one. The key drive.d is filed under
  // the upper-case letter D.
  EXPECT_EQ(c.drives.at('C'), "c");
  EXPECT_EQ(c.drives.at('D'), "/srv/dos d");
  // The words are read as hex without a prefix and keep their order; 0 is accepted for a slot.
  EXPECT_EQ(c.lpt, (std::array<uint16_t, 4>{0x3BC, 0x378, 0, 0}));
  EXPECT_EQ(c.printers.at(0x378).sink.kind, PrinterSink::Kind::File);
  EXPECT_EQ(c.printers.at(0x378).sink.path, "printers/my file.prn");
  EXPECT_EQ(c.printers.at(0x278).sink.kind, PrinterSink::Kind::Command);
  EXPECT_EQ(c.printers.at(0x278).sink.argv, (std::vector<std::string>{"lp", "-d", "raw", "-o", "raw"}));
  EXPECT_EQ(c.printers.at(0x278).status, PrinterStatusKind::PaperOut);
  // Zero is the lowest time-out accepted. Port 378 keeps its own 5 seconds, since each port has a
  // separate PrinterConfig.
  EXPECT_EQ(c.printers.at(0x278).timeout_seconds, 0);
  EXPECT_EQ(c.printers.at(0x378).timeout_seconds, 5);
  EXPECT_EQ(c.printers.at(0x3BC).sink.kind, PrinterSink::Kind::None);
  EXPECT_TRUE(c.disk.present);
  EXPECT_EQ(c.disk.cylinders, 980);
  EXPECT_EQ(c.disk.heads, 5);
  EXPECT_FALSE(c.spooler_resident);
  EXPECT_EQ(c.spooler_capacity, 32);
  EXPECT_FALSE(c.sound_bell);
  EXPECT_EQ(c.spooler_cps, 120);
  EXPECT_FALSE(ParseMachineConfig("disk = none\n", "m").disk.present);
  // Both ends of the range are accepted here; the values just outside, -1 and 100001, are among
  // the refused lines of a later test.
  EXPECT_EQ(ParseMachineConfig("spooler.cps = 0\n", "m").spooler_cps, 0);
  EXPECT_EQ(ParseMachineConfig("spooler.cps = 100000\n", "m").spooler_cps, 100000);
  // A byte-order mark an editor put first belongs to no key.
  EXPECT_FALSE(ParseMachineConfig("\xEF\xBB\xBFmouse = no\n", "m").mouse);
}

TEST(MachineConf, DefaultsWithoutAFile) {
  testing::TempDir d;
  // Nothing has been written to the directory, so the file does not exist and the loader returns a
  // default MachineConfig instead of throwing.
  MachineConfig c = LoadMachineConfig(d.path() / "machine.conf");
  EXPECT_EQ(c.adapter, Adapter::Vga);
  EXPECT_TRUE(c.mouse);
  EXPECT_EQ(c.lpt, (std::array<uint16_t, 4>{0x378, 0x278, 0, 0}));
  EXPECT_EQ(c.printers.at(0x378).sink.path, "printers/378.prn");
  EXPECT_EQ(c.spooler_capacity, 10);
  EXPECT_EQ(c.disk.cylinders, 615);
}

TEST(MachineConf, BadLinesNameTheFileAndLine) {
  // `says` is only a part of the message. A port that is not hex, as in printer.37G, makes the key
  // unknown rather than the value bad, and keys appear in lower case because the parser lowers
  // them first. The lpt word 10000 is refused for having five digits, and -1 because a minus sign
  // is not a digit.
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"colour = red", "unknown key \"colour\""},
      {"adapter vga", "expected \"key = value\""},
      {"adapter = svga", "bad value \"svga\" for adapter"},
      {"mouse = maybe", "bad value \"maybe\" for mouse"},
      {"drive.1 = x", "unknown key \"drive.1\""},
      {"drive.E =", "bad value \"\" for drive.e"},
      {"lpt = 378 278", "for lpt"},
      {"lpt = 378 278 0 XYZ", "for lpt"},
      {"lpt = 378 278 0 10000", "for lpt"},
      {"printer.37G = none", "unknown key \"printer.37g\""},
      {"printer.378 = socket x", "for printer.378"},
      {"printer.378 = file", "for printer.378"},
      {"printer.378.status = on fire", "for printer.378.status"},
      {"disk = 615 4", "for disk"},
      {"disk = 615 4 64", "for disk"},
      {"spooler = maybe", "for spooler"},
      {"spooler.capacity = 0", "for spooler.capacity"},
      {"spooler.capacity = 33", "for spooler.capacity"},
      {"spooler.capacity = -1", "for spooler.capacity"},
      {"sound = loud", "for sound"},
      {"spooler.cps = -1", "for spooler.cps"},
      {"spooler.cps = 100001", "for spooler.cps"},
      {"printer.378.timeout = -1", "for printer.378.timeout"},
      {"printer.378.timeout = 86401", "for printer.378.timeout"},
      {"printer.378 = command", "for printer.378"},
      {"printer.378 = command \"\"", "bad value \"command \"\"\" for printer.378"},
      {"printer.378 = command '' lp", "bad value \"command '' lp\" for printer.378"},
      {"printer.378 = command lp -d \"my queue", "a quote is not closed"},
      {"printer.378 = command sh -c 'cat > out", "a quote is not closed"},
      {"printer.378 = command lp \\", "a backslash has nothing after it"},
      // Only a blank or a tab parts the kind of sink from what follows.
      {"printer.378 = command\vlp", "bad value \"command\\x0Blp\" for printer.378"},
      {"printer.378 = file\vout.prn", "bad value \"file\\x0Bout.prn\" for printer.378"},
      {"printer.378 = command\ffoo bar", "bad value \"command\\x0Cfoo bar\" for printer.378"},
      {"drive.c = elsewhere", "drive.c is given twice (first on line 2)"},
      {"printer.123 = file x", "printer.123: no adapter at port 123"},
      {"printer.2BC.status = ready", "printer.2BC: no adapter at port 2BC"},
  };
  for (const auto& c : cases) {
    std::string text = std::string("# fine\ndrive.C = c\n") + c.line + "\n";
    try {
      ParseMachineConfig(text, "/root/machine.conf");
      // Reached only when the parser accepted the line; without it a missing refusal would pass
      // unnoticed.
      ADD_FAILURE() << c.line;
    } catch (const ConfigError& e) {
      std::string msg = e.what();
      // rfind with position 0 can match only at the start, so this checks that the message begins
      // with the file and line.
      EXPECT_EQ(msg.rfind("/root/machine.conf line 3: ", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
  }
}

// A refused value is told with what the key takes, each key in its own words.
TEST(MachineConf, ARefusedValueSaysWhatTheKeyTakes) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"adapter = svga", "vga, ega, cga, mda or hercules"},
      {"mouse = maybe", "yes or no"},
      {"drive.e =", "a host directory"},
      {"lpt = 378", "four hex words"},
      {"disk = 0 4 17", "cylinders (1-1024) heads (1-256) sectors (1-63), or none"},
      {"spooler = maybe", "resident or absent"},
      {"spooler.capacity = 33", "a number from 1 to 32"},
      {"spooler.cps = x", "a number from 0 to 100000"},
      {"sound = loud", "bell or off"},
      {"printer.378 = socket", "file PATH, command PROGRAM ARGUMENTS..., or none"},
      {"printer.378.status = on fire", "ready, offline, paper-out, fault or timeout"},
      {"printer.378.timeout = 86401", "seconds from 0 to 86400"},
  };
  for (const Case& c : cases) {
    const std::string line = c.line;
    // The key is everything before the first blank. The table writes keys in lower case because
    // the message shows them so.
    const std::string key = line.substr(0, line.find(' '));
    std::string value = line.substr(line.find('=') + 1);
    // For "drive.e =" nothing follows the sign, so the value is already empty and the erase leaves
    // it so.
    value.erase(0, value.find_first_not_of(' '));
    try {
      ParseMachineConfig(line + "\n", "m");
      ADD_FAILURE() << line;
    } catch (const ConfigError& e) {
      EXPECT_EQ(std::string(e.what()), "m line 1: bad value \"" + value + "\" for " + key +
                                           " (expected " + c.expected + ")");
    }
  }
}

// A command is read as sh reads words, with nothing expanded and no shell unless one is named.
TEST(MachineConf, CommandWordsAreQuotedAsInSh) {
  // Only a blank or tab outside quotes ends a word, so x"y z"'w' is the single word "xy zw", and a
  // pair of quotes with nothing inside still gives an empty word. In double quotes \n keeps its
  // backslash, as n is not one of the characters it can escape. The # of "echo one #two" follows a
  // blank but stands inside quotes, so it stays; the later one starts a comment.
  struct Case {
    const char* value;
    std::vector<std::string> words;
  } cases[] = {
      {"lp -d raw -o raw", {"lp", "-d", "raw", "-o", "raw"}},
      {"sh -c \"cat > '/home/me/out file.txt'\"", {"sh", "-c", "cat > '/home/me/out file.txt'"}},
      {"lp -d 'my queue'  -t\tx", {"lp", "-d", "my queue", "-t", "x"}},
      {"echo a\\ b \\'c\\\"", {"echo", "a b", "'c\""}},
      {"echo \"a \\\"b\\\" \\\\ \\$HOME \\n\"", {"echo", "a \"b\" \\ $HOME \\n"}},
      {"echo 'a\\b' \"\" ''", {"echo", "a\\b", "", ""}},
      {"echo x\"y z\"'w'", {"echo", "xy zw"}},
      {"echo $HOME ~ *.txt `id`", {"echo", "$HOME", "~", "*.txt", "`id`"}},
      {"sh -c \"echo one #two\" # a comment", {"sh", "-c", "echo one #two"}},
      {"echo a\\ #b c", {"echo", "a #b", "c"}},
  };
  for (const Case& c : cases) {
    MachineConfig conf = ParseMachineConfig(std::string("printer.378 = command ") + c.value + "\n", "m");
    EXPECT_EQ(conf.printers.at(0x378).sink.kind, PrinterSink::Kind::Command) << c.value;
    EXPECT_EQ(conf.printers.at(0x378).sink.argv, c.words) << c.value;
  }
  EXPECT_EQ(ParseMachineConfig("Printer.378 = Command echo \"#1\"\n", "m").printers.at(0x378).sink.argv,
            (std::vector<std::string>{"echo", "#1"}));
  // The other keys keep their comments as before: a quote there is part of the value.
  EXPECT_EQ(ParseMachineConfig("drive.D = it's #x\n", "m").drives.at('D'), "it's");
  // A port that lpt names has an adapter; two spellings of one port are one key.
  EXPECT_EQ(ParseMachineConfig("lpt = 123 378 0 0\nprinter.123 = none\n", "m").printers.at(0x123).sink.kind,
            PrinterSink::Kind::None);
  EXPECT_THROW(ParseMachineConfig("printer.378 = none\nprinter.0378 = none\n", "m"), ConfigError);
}

// A command is shown as it could be written again: each word read back is the word it was.
TEST(MachineConf, CommandWordsAreShownAsAShellUserWritesThem) {
  // The quote in "it's" closes the quoted part, adds an escaped quote and opens a new part, with
  // no blank between, so it reads back as one word. A lone # must be quoted, or the parser would
  // cut it off as a comment.
  struct Case {
    std::vector<std::string> words;
    const char* shown;
  } cases[] = {
      {{"lp", "-d", "raw", "-o", "raw"}, "lp -d raw -o raw"},
      {{"sh", "-c", "cat > x; exit 1"}, "sh -c 'cat > x; exit 1'"},
      {{"/usr/bin/lp", "-o", "media=a4,x@y%z+w:_"}, "/usr/bin/lp -o media=a4,x@y%z+w:_"},
      {{"echo", "it's", ""}, "echo 'it'\\''s' ''"},
      {{"echo", "$HOME", "*.txt", "a\\b", "\"q\"", "~", "#"},
       "echo '$HOME' '*.txt' 'a\\b' '\"q\"' '~' '#'"},
      {{"echo", "tab\there", "caf\xC3\xA9"}, "echo 'tab\there' 'caf\xC3\xA9'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShellWords(c.words), c.shown);
    MachineConfig conf = ParseMachineConfig(std::string("printer.378 = command ") + c.shown + "\n", "m");
    EXPECT_EQ(conf.printers.at(0x378).sink.argv, c.words) << c.shown;
  }
}

// A message shows what the line holds without letting it act on the terminal: control bytes
// escaped, a long value cut.
TEST(MachineConf, MessagesShowValuesEscapedAndCut) {
  // Sixty is the default limit of ShownValue: sixty characters are shown whole, and a sixty-first
  // is replaced by "...".
  const std::string sixty(60, 'a');
  // The NUL cases give their length, since a string built from a plain literal would end at the
  // NUL. The bytes C2 9B are well-formed UTF-8 for U+009B, a control character, so each is
  // escaped, while C3 A9 is a printable letter and stays. That literal is split before 2J because
  // the hex escape would otherwise take in the 2.
  struct Case {
    std::string line;
    std::string says;
  } cases[] = {
      {std::string("printer.378 = file pr\0n.prn", 27), "line 1: a NUL byte is not allowed"},
      {std::string("adapter\0 = vga", 14), "line 1: a NUL byte is not allowed"},
      {"adapter = \x1b]2;owned\x07\x1b[2J", "bad value \"\\x1B]2;owned\\x07\\x1B[2J\" for adapter"},
      {"colour\x1b[2J = red", "unknown key \"colour\\x1B[2j\""},
      {"adapter = " + sixty + "b", "bad value \"" + sixty + "...\" for adapter"},
      {"adapter = " + sixty, "bad value \"" + sixty + "\" for adapter"},
      {"adapter = caf\xC3\xA9", "bad value \"caf\xC3\xA9\" for adapter"},
      {"adapter = \xC2\x9B" "2J", "bad value \"\\xC2\\x9B2J\" for adapter"},
      {"adapter = \xFF\x7F", "bad value \"\\xFF\\x7F\" for adapter"},
      {"\x1b[2J", "expected \"key = value\", found \"\\x1B[2J\""},
  };
  for (const Case& c : cases) {
    try {
      ParseMachineConfig(c.line + "\n", "machine.conf");
      ADD_FAILURE() << c.says;
    } catch (const ConfigError& e) {
      std::string msg = e.what();
      EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
      // The character is unsigned so that UTF-8 bytes above 7F count as large values; as negative
      // ones they would fail the test.
      for (unsigned char ch : msg) EXPECT_TRUE(ch >= 0x20 && ch != 0x7F) << msg;
    }
  }
}

TEST(MachineConf, DrivesMustBeDirectoriesButAFreshDriveCIsMade) {
  enum Expect { Fine, Made, Refused };
  // The drives are checked in letter order, so the cases about drive D need folder c to be there
  // to get past C. A missing D is refused even on a fresh machine, as only C may be made. The
  // default drive C has no line in the text, so its message names the file alone.
  struct Case {
    const char* what;
    std::string conf;
    bool has_state, has_c;  // the machine has run; the folder c is there
    Expect expect;
    std::string says;
  } cases[] = {
      {"the default drive C", "", true, true, Fine, ""},
      {"a drive D", "drive.D = d\n", true, true, Fine, ""},
      {"a missing drive D", "\ndrive.D = nowhere\n", false, true, Refused, "machine.conf line 2: drive.D: "},
      {"a drive that is a file", "drive.D = file\n", false, true, Refused, "is not a directory"},
      {"a fresh machine's drive C", "drive.C = newc\n", false, false, Made, ""},
      {"a used machine's drive C", "drive.C = newc\n", true, false, Refused, "line 1: drive.C: "},
      {"the default drive C gone", "", true, false, Refused, "machine.conf: drive C: "},
  };
  for (const Case& c : cases) {
    testing::TempDir d;
    fs::path root = d.path();
    fs::create_directories(root / "d");
    if (c.has_c) fs::create_directories(root / "c");
    std::ofstream(root / "file") << "x";
    // The state folder is what marks a machine as used; with it present, a missing drive C is
    // refused instead of made.
    if (c.has_state) fs::create_directories(root / "state");
    MachineConfig conf = ParseMachineConfig(c.conf, "machine.conf");
    // The file written here is the mark by which the test later knows that the callback ran.
    auto make = [](const fs::path& dir) {
      fs::create_directories(dir);
      std::ofstream(dir / "KVY.CFG") << "C\r\n";
    };
    try {
      // The plus turns the lambda, which captures nothing, into a plain function pointer, from
      // which the std::function parameter is built.
      CheckDrives(conf, root, "machine.conf", +make);
      EXPECT_NE(c.expect, Refused) << c.what;
      // Only the Made case may leave this file; the cases that are Fine must pass without the
      // callback being called for newc.
      EXPECT_EQ(fs::exists(root / "newc" / "KVY.CFG"), c.expect == Made) << c.what;
    } catch (const ConfigError& e) {
      // A throw in a case expected to be Fine or Made fails here, with the message shown to
      // explain it.
      EXPECT_EQ(c.expect, Refused) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace pc
