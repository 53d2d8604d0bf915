// Placeholders until DOS lands; replaced by the DOS side.
#include <cstdlib>

#include "pc/errors.h"
#include "pc/files.h"
#include "pc/program.h"
#include "pc/root.h"

namespace pc {

// No name can be opened, so no file number ever becomes valid: reads, writes and records fail with
// BadFileNameOrNumber, while closing has nothing to undo and succeeds.
void Open(const std::string&, FileMode, int, int) { Fail(ErrorCode::FileNotFound); }
void Close(int) {}
void CloseAll() {}
std::string LineInputFile(int) { Fail(ErrorCode::BadFileNameOrNumber); }
// True from the start, so a loop that reads until the end of the file never gets to LineInputFile,
// which would fail.
bool Eof(int) { return true; }
long Lof(int) { return 0; }
void PrintFile(int, std::string_view, bool) { Fail(ErrorCode::BadFileNameOrNumber); }
void GetRecord(int, long, std::string&) { Fail(ErrorCode::BadFileNameOrNumber); }
void PutRecord(int, long, const std::string&) { Fail(ErrorCode::BadFileNameOrNumber); }
void Kill(const std::string&) { Fail(ErrorCode::FileNotFound); }
void RunInPlace(const std::string&) { Fail(ErrorCode::FileNotFound); }
void Shell(const std::string&) {}

// An empty variable counts as unset: with KVY_ROOT empty and XDG_DATA_HOME at /xdg the result is
// /xdg/kelvary.
std::filesystem::path MachineRootFromEnvironment() {
  if (const char* r = std::getenv("KVY_ROOT"); r && *r) return r;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "kelvary";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : ".") / ".local/share/kelvary";
}
void PrepareRoot(const std::filesystem::path&) {}

}  // namespace pc
