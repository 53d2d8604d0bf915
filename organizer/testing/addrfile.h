// What the tests of the contact file operations share: records written out field by field, and a
// machine with a selection on which the operations run as the main menu's dispatch calls them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lib/testing/tool_machine.h"
#include "lib/wipe.h"
#include "organizer/kvyom.h"
#include "pc/runtime.h"

namespace kvy::testing {

namespace fs = std::filesystem;
using kvy::testing::ToolMachine;
using pc::testing::RunResult;

using Operation = std::function<OrganizerOutcome(FileList&, int&)>;

inline std::string Blanks(int n) { return std::string(size_t(n), ' '); }

inline std::string Pad(const std::string& s, int width) {
  return (s + Blanks(width)).substr(0, size_t(width));
}

// A record's bytes, each field written out to its width.
inline std::string Rec(const std::string& first, const std::string& last,
                       const std::string& street = "", const std::string& city = "",
                       const std::string& state = "", const std::string& zip = "",
                       const std::string& phone = "") {
  return Pad(first, 15) + Pad(last, 15) + Pad(street, 30) + Pad(city, 16) + Pad(state, 2) +
         Pad(zip, 10) + Pad(phone, 14);
}

using pc::testing::RightTrim;

// The test's contact manager: a machine, the selection, and the operations called as the main
// menu's dispatch calls them, after it has cleared the work area in yellow on blue.
class ContactFileTest : public ::testing::Test {
 protected:
  fs::path Data() const { return m_.root() / "c" / "KELV310" / "DATA"; }
  void PutFile(const std::string& name, const std::string& bytes) {
    std::ofstream(Data() / name, std::ios::binary) << bytes;
  }
  std::string GetFile(const std::string& name) const {
    return pc::testing::ReadFile(Data() / name);
  }
  std::vector<std::string> DataFiles() const {
    std::vector<std::string> names;
    // Names with a leading dot are none DOS can see.
    for (const auto& e : fs::directory_iterator(Data()))
      if (e.path().filename().string()[0] != '.') names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The selection as a pick leaves it: the name blank-filled to 12 characters in entry 1.
  void Pick(const std::string& name) {
    list_ = FileList(256);
    list_[1] = Pad(name, 12);
    count_ = 1;
  }
  RunResult Run(const Operation& op) {
    return m_.t().Run([&] {
      pc::Color(14, 1);
      ClearWorkArea();
      outcome_ = op(list_, count_);
    });
  }
  pc::testing::Script& Keys() { return m_.script(); }
  pc::testing::TestMachine& T() { return m_.t(); }
  bool RowHas(int row, const std::string& text) {
    return T().Row(row).find(text) != std::string::npos;
  }
  bool WorkAreaBlank() {
    for (int row = 2; row <= 24; ++row)
      if (T().Row(row) != Blanks(80)) return false;
    return true;
  }

  ToolMachine m_;
  FileList list_ = FileList(1);
  int count_ = 0;
  OrganizerOutcome outcome_ = OrganizerOutcome::Done;
};

}  // namespace kvy::testing
