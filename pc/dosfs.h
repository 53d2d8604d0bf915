// The drive mapping: DOS drive letters on host directories. DOS sees only what it could have
// held itself: 8.3 names, matched without regard to case, no way out of a drive's directory,
// device names that are devices wherever they stand.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dosnames.h"

namespace pc {

// The error codes DOS answers with (AX, carry set).
namespace doserr {
constexpr uint16_t kInvalidFunction = 0x01;
constexpr uint16_t kFileNotFound = 0x02;
constexpr uint16_t kPathNotFound = 0x03;
constexpr uint16_t kTooManyOpenFiles = 0x04;
constexpr uint16_t kAccessDenied = 0x05;
constexpr uint16_t kInvalidHandle = 0x06;
constexpr uint16_t kInvalidAccess = 0x0C;
constexpr uint16_t kInvalidDrive = 0x0F;
constexpr uint16_t kCurrentDirectory = 0x10;
constexpr uint16_t kNotSameDevice = 0x11;
constexpr uint16_t kNoMoreFiles = 0x12;
constexpr uint16_t kSeekError = 0x19;
constexpr uint16_t kOutOfPaper = 0x1C;
constexpr uint16_t kWriteFault = 0x1D;
constexpr uint16_t kGeneralFailure = 0x1F;
}  // namespace doserr

// The DOS attribute byte.
namespace dosattr {
constexpr uint8_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08,
                  kDirectory = 0x10, kArchive = 0x20;
}

// A DOS path taken apart: the drive, the directory from its root, and the last component.
struct DosPath {
  char drive = 'C';
  std::vector<std::string> dirs;  // upper case, from the root
  std::string name;               // upper case; empty when the path ends in a directory
  Device device = Device::None;

  std::string DirText() const;   // "LETTERS\OLD"
  std::string FullText() const;  // "C:\LETTERS\OLD\NAME.TXT"
};

// One directory entry DOS can see.
struct HostEntry {
  std::string name;              // the DOS name, upper case
  std::filesystem::path path;    // the entry in its host directory
  std::filesystem::path target;  // what it is (a link followed)
  bool directory = false;
  // The hidden, system and archive bits kept for it when its directory was read.
  uint8_t kept = 0;
};

class DriveMap {
 public:
  // Drive letters and host directories, relative ones below `root` (none without a root).
  DriveMap(const std::map<char, std::string>& drives, const std::filesystem::path& root);

  bool HasDrive(char letter) const;
  char current_drive() const { return current_; }
  bool SelectDrive(char letter);
  // The highest drive letter DOS knows of, as a count (at least 5, as DOS reports).
  int LastDrive() const;
  const std::vector<std::string>& CurrentDir(char drive) const;

  // Takes a DOS path apart against the current drive and directory. "." stays, ".." goes up
  // and stops at the root. Errors: kPathNotFound for a bad drive or a bad component.
  uint16_t Parse(std::string_view dos_path, DosPath& out, bool wildcards = false) const;
  // The host directory of a DOS directory; kPathNotFound when it is not there. `parent`, when
  // given, receives the host directory of the one above it (of a subdirectory only), found on
  // the same walk.
  uint16_t HostDir(char drive, const std::vector<std::string>& dirs, std::filesystem::path& out,
                   std::filesystem::path* parent = nullptr) const;
  // The visible entries of a host directory of `drive`, in name order. A directory whose entries
  // have not changed since it was last read is not read again.
  std::shared_ptr<const std::vector<HostEntry>> List(char drive,
                                                     const std::filesystem::path& host_dir) const;
  std::optional<HostEntry> Lookup(char drive, const std::filesystem::path& host_dir,
                                  std::string_view dos_name) const;
  uint16_t ChangeDir(const DosPath& p);
  bool IsCurrentDir(const DosPath& dir_path) const;
  std::filesystem::path DriveRoot(char drive) const;

  // Attributes: read-only is the host's write permission; hidden, system and archive are kept
  // beside the files in a list of their own, which DOS cannot see.
  uint8_t Attributes(const HostEntry& e) const;
  // The same for an entry of a listing just taken, from the bits kept with it and what the host
  // said of its target (`st`), as a directory search needs for every entry it gives.
  uint8_t ListedAttributes(const HostEntry& e, const struct stat& st) const;
  bool SetAttributes(const HostEntry& e, uint8_t attributes) const;
  void SetKeptBits(const std::filesystem::path& host_dir, const std::string& name, uint8_t bits,
                   bool directory) const;
  void ForgetKeptBits(const std::filesystem::path& host_dir, const std::string& name) const;
  uint8_t KeptBits(const std::filesystem::path& host_dir, const std::string& name,
                   bool directory) const;

  static constexpr const char* kAttributeList = ".kvyattr";

 private:
  // A directory as it was read, known again by its identity and its times of change.
  struct Listing {
    char drive;
    std::filesystem::path dir;
    uint64_t device, inode;
    timespec modified, changed;
    std::shared_ptr<const std::vector<HostEntry>> entries;
  };
  std::vector<HostEntry> ReadDir(char drive, const std::filesystem::path& host_dir,
                                 bool& links) const;

  std::map<char, std::filesystem::path> roots_;  // canonical
  std::map<char, std::vector<std::string>> cwd_;
  char current_ = 'C';
  mutable std::vector<Listing> listings_;  // the most recent first
};

}  // namespace pc
