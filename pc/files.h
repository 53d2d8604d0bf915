// The runtime's file channels: text files for input, output and append, fixed-length record
// files, and deleting files. Names are DOS paths on the machine's drives. Every DOS failure ends
// the program with the runtime's message ("File not found", "Path not found", ...).
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace pc {

enum class FileMode { Input, Output, Append, Random };

// OPEN name FOR mode AS #channel [LEN = record_length]. Channels 1 to 15.
void Open(const std::string& dos_path, FileMode mode, int channel, int record_length = 128);
void Close(int channel);
void CloseAll();
// FREEFILE: the lowest channel not open; "Too many files" when all 15 are.
int FreeFile();

// A channel held for the length of a scope: closed on every way out of it, a runtime error's
// unwinding included, so that an operation never leaves a file open behind it.
class ChannelGuard {
 public:
  explicit ChannelGuard(int channel) : channel_(channel) {}
  ~ChannelGuard() {
    if (HasOpenMachine()) Close(channel_);
  }
  ChannelGuard(const ChannelGuard&) = delete;
  ChannelGuard& operator=(const ChannelGuard&) = delete;
  int channel() const { return channel_; }

 private:
  static bool HasOpenMachine();
  int channel_;
};
// LINE INPUT #: the next line without its CR LF; "Input past end of file" at the end.
std::string LineInputFile(int channel);
// EOF(): no more lines (a 1Ah byte ends a text file).
bool Eof(int channel);
// LOF(): the file's length in bytes.
long Lof(int channel);
// PRINT #: the text, then CR LF unless newline is false.
void PrintFile(int channel, std::string_view text, bool newline = true);
// GET # / PUT #: record number 1 and up; a record is record_length bytes (shorter data is
// padded with blanks). A record past the end reads as NUL bytes.
void GetRecord(int channel, long record, std::string& bytes);
void PutRecord(int channel, long record, const std::string& bytes);
// KILL: deletes the file(s) the name (wildcards allowed) matches; "File not found" when none.
void Kill(const std::string& dos_path);

}  // namespace pc

namespace pc {

// Replacing a file whole. The file becomes exactly `bytes` in one step: they are written aside
// in the file's own host directory under a name DOS cannot see, flushed to the disk, and renamed
// over the file, so that a stop at any moment (the program killed, the power gone, the disk full)
// leaves either the old file or the new one whole, never a mix. A missing file is created. The
// file keeps its hidden and system bits and is stamped and marked for archiving as a write in
// place would leave it. A read-only file ("Permission denied"), a file open on a channel ("File
// already open"), a directory or a device ("Permission denied") and a full disk ("Disk full") end
// the program with the runtime's message and leave the old file as it was.
void ReplaceFile(const std::string& dos_path, std::string_view bytes);

// Tests only: called between the flush of the copy aside and the rename, the moment at which a
// stop is the hardest case for ReplaceFile. An empty function removes it.
void SetReplaceFileHook(std::function<void()> hook);

}  // namespace pc
