// What every benchmark shares: the peer started as a program of its own (no shell), both sides
// run in turn round by round, each round's output checked before its time counts, and one way
// of printing the medians and their ratio.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace bench {

// Rounds per side; the medians are quoted. Odd, so that the median is one round's time.
constexpr int kRounds = 7;

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "benchmark failed: %s\n", what.c_str());
  std::exit(1);
}

// Starts the peer directly (argv[0] looked up on PATH) with its standard output on `out` and
// the C locale, and waits for it. Its exit status must be one of `statuses` (grep -c answers 1
// when it counts nothing).
inline void RunPeer(const std::vector<std::string>& args, const std::filesystem::path& out,
                    std::vector<int> statuses = {0}) {
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = {"LC_ALL=C"};
  for (char** e = environ; *e; ++e) {
    std::string_view v = *e;
    if (v.substr(0, 3) != "LC_" && v.substr(0, 4) != "LANG") env_text.emplace_back(v);
  }
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) Fail("cannot start " + args[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) Fail("lost " + args[0]);
  if (!WIFEXITED(status) ||
      std::find(statuses.begin(), statuses.end(), WEXITSTATUS(status)) == statuses.end())
    Fail(args[0] + " failed");
}

// One side of a benchmark: `run` is timed; `check`, untimed afterwards, tells whether what the
// run produced is right; `prepare`, when given, runs untimed before each run; `untimed`, when
// given, says how many seconds of the run were the program's own timed messages, which the
// round does not count.
struct Side {
  std::function<void()> run;
  std::function<bool()> check;
  std::function<void()> prepare = {};
  std::function<double()> untimed = {};
};

// The medians of each side's rounds, and the median of the ratios of the rounds run side by
// side: a change in the machine's speed falls on both rounds of a pair alike, and drops out.
struct Medians {
  double ours = 0, peer = 0;
  double ratio = 0;
};

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double TimedRound(const Side& side, const char* name) {
  if (side.prepare) side.prepare();
  const auto start = std::chrono::steady_clock::now();
  side.run();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (side.untimed) seconds -= side.untimed();
  if (!side.check()) Fail(std::string(name) + " gave a wrong result");
  return seconds;
}

// One round of each side untimed first (files cached, the peer's program loaded), then
// kRounds rounds, ours and the peer's in turn, so that a change in the machine's speed falls on
// both alike. Every round is checked.
inline Medians Interleaved(const Side& ours, const Side& peer) {
  TimedRound(ours, "ours");
  TimedRound(peer, "the peer");
  std::vector<double> a, b, ratios;
  for (int round = 0; round < kRounds; ++round) {
    a.push_back(TimedRound(ours, "ours"));
    b.push_back(TimedRound(peer, "the peer"));
    ratios.push_back(a.back() / b.back());
  }
  return {Median(a), Median(b), Median(ratios)};
}

// Puts a file's bytes on the disk, as a program that replaces a file whole does before it
// counts the file written.
inline void SyncFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) Fail("cannot sync " + path.string());
  ::close(fd);
}

// The bytes of a file from `offset` on: what a round added to a sink that is only appended to.
inline std::string ReadFrom(const std::filesystem::path& path, size_t offset) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(std::streamoff(offset));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline size_t SizeOf(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size_t(size);
}

// The printing benchmarks' peer: `pr -l66` paginating `input` into `output`. Its output must be
// as long every round as in the first and hold `must_hold`.
inline Side PrPeer(const std::filesystem::path& input, const std::filesystem::path& output,
                   const std::string& must_hold) {
  auto first_size = std::make_shared<size_t>(0);
  return {[=] { RunPeer({"pr", "-l66", input.string()}, output); },
          [=] {
            std::ifstream in(output, std::ios::binary);
            const std::string paged(std::istreambuf_iterator<char>(in), {});
            if (*first_size == 0) *first_size = paged.size();
            return paged.size() == *first_size && paged.find(must_hold) != std::string::npos;
          }};
}

// The report: what was measured, then both medians and the ratio against its goal.
inline void Report(const std::string& what, const std::string& ours, const std::string& peer,
                   const Medians& m, double goal) {
  std::printf("%s (median of %d rounds each, in turn)\n", what.c_str(), kRounds);
  std::printf("  %-28s %9.2f ms\n", ours.c_str(), m.ours * 1000);
  std::printf("  %-28s %9.2f ms\n", peer.c_str(), m.peer * 1000);
  std::printf("  %-28s %9.2f (median of the rounds' ratios; goal: at most %.1f)\n", "ratio",
              m.ratio, goal);
}

// Lines of 40 to 78 characters of words, as a text file of the time has them, each ended CR LF.
inline std::string WordText(int lines) {
  static const char* const kWords[] = {"printer", "the",  "a",      "form",    "page",
                                       "line",    "of",   "Kelvary", "feed",    "header",
                                       "ribbon",  "pica", "draft",  "quality", "paper"};
  std::string text;
  uint32_t seed = 12345;
  std::string line;
  for (int i = 0; i < lines; ++i) {
    seed = seed * 1103515245 + 12345;
    size_t target = 40 + (seed >> 16) % 39;
    line.clear();
    while (line.size() < target) {
      seed = seed * 1103515245 + 12345;
      if (!line.empty()) line += ' ';
      line += kWords[(seed >> 16) % (sizeof kWords / sizeof *kWords)];
    }
    line.resize(target);
    text += line + "\r\n";
  }
  return text;
}

// The lines of a text, its CR LF or LF ends taken off.
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    at = end + 1;
  }
  return lines;
}

}  // namespace bench
