// What the label manager's tests share: a machine with label files in its data directory.
#pragma once
#include <cctype>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>

#include "lib/testing/tool_machine.h"
#include "pc/testing/harness.h"

namespace kvy::testing {

class LabelMachine : public ToolMachine {
 public:
  using ToolMachine::ToolMachine;

  std::filesystem::path Data() const { return root() / "c" / "KELV310" / "DATA"; }
  void PutLabelFile(const std::string& host_name, const std::string& bytes) const {
    std::ofstream(Data() / host_name, std::ios::binary) << bytes;
  }
  // The host file a DOS name of the data directory stands for, whatever the case.
  std::optional<std::filesystem::path> FindDataFile(const std::string& dos_name) const {
    for (const auto& e : std::filesystem::directory_iterator(Data()))
      if (Upper(e.path().filename().string()) == Upper(dos_name)) return e.path();
    return std::nullopt;
  }
  std::string DataFile(const std::string& dos_name) const {
    auto p = FindDataFile(dos_name);
    return p ? pc::testing::ReadFile(*p) : "";
  }

 private:
  static std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(uint8_t(c)));
    return s;
  }
};

// Label file text: each line with CR LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

}  // namespace kvy::testing
