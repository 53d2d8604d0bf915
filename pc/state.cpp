#include "pc/state.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace pc {

std::optional<std::string> StateStore::Read(const std::string& name) const {
  if (dir_.empty()) return std::nullopt;
  std::ifstream in(dir_ / name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void StateStore::Write(const std::string& name, const std::string& bytes) const {
  if (dir_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  auto final_path = dir_ / name;
  auto tmp = dir_ / (name + ".tmp" + std::to_string(::getpid()));
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const char* p = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= size_t(n);
  }
  ::close(fd);
  if (!ok || std::rename(tmp.c_str(), final_path.c_str()) != 0) ::unlink(tmp.c_str());
}

void StateStore::Remove(const std::string& name) const {
  if (dir_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(dir_ / name, ec);
}

}  // namespace pc
