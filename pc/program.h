// Starting other programs: the replacing start and the command interpreter.
#pragma once
#include <string>

namespace pc {

// Loads the program that the DOS path names in place of the running one: the machine state is
// saved and the program ends with ProgramReplaced. "File not found" when there is none.
[[noreturn]] void RunInPlace(const std::string& dos_path);
// Runs a command line through the command interpreter and comes back; an empty line gives the
// user an interactive shell until they type EXIT.
void Shell(const std::string& command_line);

}  // namespace pc
