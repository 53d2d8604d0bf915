// The entry of every program of the suite: the machine directory, machine.conf, the program
// set's installation, the machine, the terminal, the command tail, and every way the program
// can stop.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace pc {

// A set of programs and the files they need on drive C. The machine knows how to install one;
// which one is for its programs to say: they hand theirs over when they start.
struct Installation {
  // The name the set goes by, which the machine's own messages use ("in use by another program
  // of NAME"), such as "Kelvary III"; empty for a set with no name.
  std::string product{};
  // The folder of drive C that holds the programs' entries, such as "TOOLS".
  std::string directory;
  // The programs by the names of their host executables, which are built side by side: each
  // gets the entry NAME.EXE in `directory`, naming the one beside the running program.
  std::vector<std::string> programs;
  // Files by their place below the root of drive C ("TOOLS/CODES.TXT"), with their bytes.
  std::vector<std::pair<std::string, std::string>> files;
  // Folders made empty, by their place below the root of drive C.
  std::vector<std::string> folders;
  // Where the command interpreter looks for a program named without a path.
  std::vector<std::string> search_path;
};

enum class ProgramUse {
  Interactive,  // needs a terminal: it reads keys and draws
  OutputOnly,   // only writes; without a terminal its screen's text goes to standard output
};

// Runs `program` on a machine made from KVY_ROOT, in the terminal. `name` is the program's
// DOS name (such as "KVYPR"); `installation` is the program set it belongs to, which a machine
// that lacks it gets on drive C, and whose search path its command interpreter uses. Returns
// the exit status: 0, or 1 after a runtime error, which is shown once the terminal is restored.
// A replacing start execs the next program.
int RunProgram(int argc, char** argv, const char* name, void (*program)(),
               const Installation& installation, ProgramUse use = ProgramUse::Interactive);

}  // namespace pc
