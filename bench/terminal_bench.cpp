// The built kvyom driven as a user drives it, in a pseudo-terminal of its own: a key typed, and
// the time until the screen shows the result or the printer's sink has its last byte. The file
// picker on 255 files against `ls -l` of the same folder into a pipe; Print Addresses of 32767
// records against `pr -l66` of the same listing; Print Addresses of 1000 records, the printout
// done and the menu back on the screen.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/contacts.h"
#include "bench/pty.h"
#include "lib/installation.h"
#include "pc/root.h"
#include "pc/testing/harness.h"

namespace {

namespace fs = std::filesystem;

#ifdef KVYOM_PROGRAM
const char* const kDefaultProgram = KVYOM_PROGRAM;
#else
const char* const kDefaultProgram = "kvyom";
#endif

std::string g_program;

constexpr int kPickerFiles = 255;
constexpr int kPickerRows = 19;  // the names the picker shows at once
const char* const kMenuLine = "Kelvary III          Office tools";

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string PickerName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d.ADD", i);
  return name;
}

// kvyom on `root` at its main menu.
std::unique_ptr<bench::PtyProgram> Start(const fs::path& root) {
  auto p = std::make_unique<bench::PtyProgram>(g_program,
                                               std::vector<std::string>{"KVY_ROOT=" + root.string()});
  p->WaitFor("Version 3.10");
  return p;
}

// The picker's list in full: every name in sight on its row, and the count below it.
bool PickerShown(const bench::Screen& s) {
  for (int i = 1; i <= kPickerRows; ++i)
    if (s.Row(1 + i).find("\xE2\x94\x82 " + PickerName(i)) == std::string::npos) return false;
  return s.Row(22).find(std::to_string(kPickerFiles) + " entries") != std::string::npos;
}

// `ls -l DIR` with its output read from a pipe until it ends.
std::string LsIntoPipe(const fs::path& dir) {
  int fds[2];
  if (pipe(fds) != 0) bench::Fail("no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::string a0 = "ls", a1 = "-l", a2 = dir.string();
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  std::string locale = "LC_ALL=C";
  char* env[] = {locale.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, "ls", &actions, nullptr, argv, env);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (err != 0) bench::Fail("cannot start ls");
  std::string out;
  char buf[65536];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      bench::Fail("lost ls's output");
    }
    out.append(buf, size_t(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) bench::Fail("lost ls");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) bench::Fail("ls failed");
  return out;
}

void Picker() {
  pc::testing::TempDir dir;
  const fs::path root = dir.path() / "root";
  pc::PrepareRoot(root, kvy::SuiteInstallation());
  const fs::path data = root / "c" / "KELV310" / "DATA";
  for (int i = 1; i <= kPickerFiles; ++i)
    std::ofstream(data / PickerName(i), std::ios::binary) << std::string(size_t(i) * 102, ' ');

  // A program started afresh for every round, at its Contactfile menu: the first listing of
  // the folder is the one timed, as when the user has just started it.
  std::unique_ptr<bench::PtyProgram> program;
  bench::Side ours{[&] {
                     program->Type("s");
                     program->WaitUntil(PickerShown, "list of files");
                   },
                   [&] { return PickerShown(program->screen()); },
                   [&] {
                     program.reset();
                     program = Start(root);
                     program->Type("\x1b" "c");
                     program->WaitFor("Select Address File");
                   }};
  std::string listed;
  bench::Side peer{[&] { listed = LsIntoPipe(data); },
                   [&] {
                     const std::vector<std::string> lines = bench::Lines(listed);
                     if (lines.size() != size_t(kPickerFiles) + 1) return false;
                     for (int i = 1; i <= kPickerFiles; ++i)
                       if (!lines[size_t(i)].ends_with(" " + PickerName(i))) return false;
                     return true;
                   }};
  const bench::Medians m = bench::Interleaved(ours, peer);
  program.reset();
  bench::Report("File picker through kvyom in a terminal, " + std::to_string(kPickerFiles) +
                    " files: key to list on the screen",
                "kvyom Select Address File", "ls -l into a pipe", m, 1.5);
}

// kvyom on a contact file of `records` records, at Print Addresses' question about the header.
struct PrintAddresses {
  explicit PrintAddresses(int records) : listing(bench::ContactListing(records)) {
    root = dir.path() / "root";
    pc::PrepareRoot(root, kvy::SuiteInstallation());
    std::ofstream(root / "c" / "KELV310" / "DATA" / "BENCH.ADD", std::ios::binary)
        << bench::ContactFile(records);
    sink = root / "printers" / "378.prn";
  }

  void Prepare() {
    program.reset();
    program = Start(root);
    program->Type("\x1b" "c");
    program->WaitFor("Select Address File");
    program->Type("s");
    program->WaitFor(" 1 entry");
    program->Type(" \r");
    program->WaitUntil([](const bench::Screen& s) { return !s.Holds(" 1 entry"); }, "menu");
    program->Type("\x1b" "c");
    program->WaitFor("Print Addresses");
    program->Type("p");
    program->WaitFor("Would you like a custom page header? (Y/N)");
    before = bench::SizeOf(sink);
  }

  // "n" for the default header; the times until the sink has the listing's last byte and until
  // the menu is back on the screen.
  void Run() {
    const auto start = std::chrono::steady_clock::now();
    program->Type("n");
    const std::string tail = listing.substr(listing.size() - 64);
    printed = menu = -1;
    while (printed < 0 || menu < 0) {
      program->Read(0);
      if (menu < 0 && MenuBack(program->screen())) menu = Since(start);
      if (printed < 0) {
        const size_t size = bench::SizeOf(sink);
        if (size >= before + listing.size() && bench::ReadFrom(sink, size - tail.size()) == tail)
          printed = Since(start);
      }
      if (Since(start) > 60) bench::Fail("Print Addresses did not end:\n" + program->screen().Text());
      if (printed < 0 || menu < 0) usleep(50);
    }
  }

  static bool MenuBack(const bench::Screen& s) {
    return s.Holds(kMenuLine) && !s.Holds("custom page header");
  }

  bool Check() {
    const std::string out = bench::ReadFrom(sink, before);
    if (!fs::exists(saved)) std::ofstream(saved, std::ios::binary) << out;
    return out.size() > listing.size() && out.starts_with("\r\nContactfile Version 3.10\r\n") &&
           out.ends_with(listing) && MenuBack(program->screen());
  }

  pc::testing::TempDir dir;
  fs::path root, sink, saved = dir.path() / "listing.txt";
  std::string listing;
  std::unique_ptr<bench::PtyProgram> program;
  size_t before = 0;
  double printed = -1, menu = -1;
};

void PrintAgainstPr(int records) {
  PrintAddresses pa(records);
  bench::Side ours{[&] { pa.Run(); }, [&] { return pa.Check(); }, [&] { pa.Prepare(); }};
  const fs::path paged = pa.dir.path() / "paged.txt";
  const std::string last_name =
      "NAME:     " + kvy::NameLine(bench::ContactRecord(records - 1)) + "\r\n";
  const bench::Side peer = bench::PrPeer(pa.saved, paged, last_name);
  const bench::Medians m = bench::Interleaved(ours, peer);
  pa.program.reset();
  bench::Report("Print Addresses through kvyom in a terminal, " + std::to_string(records) +
                    " records: key to the sink's last byte",
                "kvyom Print Addresses", "pr -l66", m, 0.6);
}

void PrintTimes(int records) {
  PrintAddresses pa(records);
  std::vector<double> printed, menu;
  for (int round = 0; round <= bench::kRounds; ++round) {
    pa.Prepare();
    pa.Run();
    if (!pa.Check()) bench::Fail("Print Addresses gave a wrong result");
    if (round == 0) continue;  // untimed, as the first round of every benchmark
    printed.push_back(pa.printed);
    menu.push_back(pa.menu);
  }
  pa.program.reset();
  std::printf("Print Addresses through kvyom in a terminal, %d records (median of %d rounds)\n",
              records, bench::kRounds);
  std::printf("  %-28s %9.2f ms\n", "key to the sink's last byte", bench::Median(printed) * 1000);
  std::printf("  %-28s %9.2f ms (goal: at most 5 ms)\n", "key to the menu back",
              bench::Median(menu) * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  g_program = argc > 1 ? argv[1] : kDefaultProgram;
  Picker();
  PrintAgainstPr(32767);
  PrintTimes(1000);
  return 0;
}
