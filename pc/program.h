// Starting other programs: the replacing start and the command interpreter.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pc {

// Loads the program that the DOS path names in place of the running one: the machine state is
// saved and the program ends with ProgramReplaced. "File not found" when there is none.
[[noreturn]] void RunInPlace(const std::string& dos_path);
// Runs a command line through the command interpreter and comes back; an empty line gives the
// user an interactive shell until they type EXIT.
void Shell(const std::string& command_line);

// A program of a drive is a small text file that names the host executable to run.
std::string ProgramEntryText(const std::filesystem::path& host_program);
// The host executable an entry names; nullopt unless the file is an entry and what it names
// is an executable file.
std::optional<std::filesystem::path> ReadProgramEntry(const std::filesystem::path& entry_file);

// A command line taken apart by the command interpreter: the program as typed and its
// arguments. False when there is no program name it could run.
struct CommandLine {
  std::string program;
  std::vector<std::string> args;
};
bool ParseCommandLine(const std::string& line, CommandLine& out);

}  // namespace pc
