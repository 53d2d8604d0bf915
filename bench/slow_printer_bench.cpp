// A slow print command fed by the spooler (Spool Add, `spooler.cps = 0`) while a program waits
// for keys, against the same command fed straight from a pipe by `cat`. The command takes 64 KiB
// every 50 ms; the spooler should keep it at least 0.8 of the rate the pipe gives it.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lib/installation.h"
#include "pc/machine.h"
#include "pc/root.h"
#include "pc/runtime.h"
#include "pc/spooler.h"
#include "pc/testing/harness.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBytes = 2 << 20;
constexpr size_t kChunk = 64 * 1024;
constexpr useconds_t kChunkPause = 50000;
constexpr int kRuns = 5;

// The slow printer: up to 64 KiB from standard input, written to `out`, then a pause.
int SlowReader(const char* out) {
  FILE* f = std::fopen(out, "ab");
  if (!f) return 2;
  std::vector<char> buf(kChunk);
  for (;;) {
    size_t got = 0;
    while (got < kChunk) {
      ssize_t n = ::read(0, buf.data() + got, kChunk - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    if (got > 0 && std::fwrite(buf.data(), 1, got, f) != got) return 2;
    if (got < kChunk) break;
    usleep(kChunkPause);
  }
  return std::fclose(f) == 0 ? 0 : 2;
}

// The program sits at its menu: the front end waits for a key 40 ms at a time, as the
// terminal does.
class WaitingFrontEnd : public pc::testing::HeadlessFrontEnd {
 public:
  void Wait(pc::Machine&) override { usleep(40000); }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// INT 2Fh function 0101h: the file joins the spooler's queue.
bool Submit(pc::Machine& m, const std::string& name) {
  pc::FarPtr n = m.StoreBytes(name);
  std::string packet{'\0', char(n.off & 0xFF), char(n.off >> 8), char(n.seg & 0xFF), char(n.seg >> 8)};
  pc::FarPtr p = m.StoreBytes(packet);
  pc::InterruptRegistersEx r;
  r.ax = 0x0101;
  r.ds = p.seg;
  r.dx = p.off;
  pc::CallInterruptX(0x2F, r, r);
  return !(r.flags & 1);
}

double Spooled(const fs::path& root, const fs::path& self, const fs::path& out) {
  pc::MachineConfig conf;
  conf.spooler_cps = 0;
  conf.printers[0x378].sink = {pc::PrinterSink::Kind::Command, "", {self.string(), "--reader", out.string()}};
  WaitingFrontEnd fe;
  auto machine = std::make_unique<pc::Machine>(conf, root, std::make_unique<pc::HostClock>());
  machine->set_frontend(&fe);
  pc::MachineScope scope(*machine);
  const auto start = std::chrono::steady_clock::now();
  if (!Submit(*machine, "C:\\BIG.TXT")) return -1;
  while (!machine->spooler().queue().empty()) machine->wait().IdlePoll();
  machine->set_frontend(nullptr);
  machine.reset();  // the command has its end of input and finishes
  return Seconds(std::chrono::steady_clock::now() - start);
}

double Piped(const fs::path& text, const fs::path& self, const fs::path& out) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const auto start = std::chrono::steady_clock::now();
  posix_spawn_file_actions_t cat_fa, reader_fa;
  posix_spawn_file_actions_init(&cat_fa);
  posix_spawn_file_actions_adddup2(&cat_fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&cat_fa, fds[0]);
  posix_spawn_file_actions_init(&reader_fa);
  posix_spawn_file_actions_adddup2(&reader_fa, fds[0], 0);
  posix_spawn_file_actions_addclose(&reader_fa, fds[1]);
  std::string cat_s = "cat", text_s = text.string(), self_s = self.string(), flag = "--reader", out_s = out.string();
  char* cat_argv[] = {cat_s.data(), text_s.data(), nullptr};
  char* reader_argv[] = {self_s.data(), flag.data(), out_s.data(), nullptr};
  pid_t cat = -1, reader = -1;
  int a = posix_spawnp(&cat, "cat", &cat_fa, nullptr, cat_argv, environ);
  int b = posix_spawn(&reader, self_s.c_str(), &reader_fa, nullptr, reader_argv, environ);
  posix_spawn_file_actions_destroy(&cat_fa);
  posix_spawn_file_actions_destroy(&reader_fa);
  ::close(fds[0]);
  ::close(fds[1]);
  int ws = 0;
  if (a == 0) ::waitpid(cat, &ws, 0);
  if (b == 0) ::waitpid(reader, &ws, 0);
  if (a != 0 || b != 0) return -1;
  return Seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--reader") == 0) return SlowReader(argv[2]);

  pc::testing::TempDir dir;
  const fs::path root = dir.path() / "root";
  pc::PrepareRoot(root, kvy::SuiteInstallation());
  const fs::path text = root / "c" / "BIG.TXT";
  {
    std::ofstream f(text, std::ios::binary);
    std::string all;
    for (int i = 0; all.size() < kFileBytes; ++i) all += "Line " + std::to_string(i) + " of a long printout\r\n";
    all.resize(kFileBytes);
    f << all;
  }
  const std::string expected = Read(text);
  const fs::path self = fs::canonical("/proc/self/exe");
  const fs::path out = dir.path() / "printed";

  // The two sides in turn, so that a machine that slows down slows both.
  std::vector<double> ours, theirs, ratios;
  for (int run = 0; run < kRuns; ++run) {
    fs::remove(out);
    double s = Spooled(root, self, out);
    if (s < 0 || Read(out) != expected) {
      std::fprintf(stderr, "the spooler's printout differs from the file\n");
      return 1;
    }
    fs::remove(out);
    double p = Piped(text, self, out);
    if (p < 0 || Read(out) != expected) {
      std::fprintf(stderr, "the pipe's printout differs from the file\n");
      return 1;
    }
    ours.push_back(s);
    theirs.push_back(p);
    ratios.push_back(p / s);
  }
  const double mb = double(kFileBytes) / 1e6;
  std::printf("slow printer (64 KiB every 50 ms), %.1f MB, median of %d: spooler %.3f s (%.2f MB/s), "
              "pipe %.3f s (%.2f MB/s)\n",
              mb, kRuns, Median(ours), mb / Median(ours), Median(theirs), mb / Median(theirs));
  std::printf("rate ratio spooler / pipe %.2f (goal: at least 0.8)\n", Median(ratios));
  return 0;
}
