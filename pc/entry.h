// The entry of every program of the suite: the machine directory, machine.conf, the machine,
// the terminal, the command tail, and every way the program can stop.
#pragma once

namespace pc {

enum class ProgramUse {
  Interactive,  // needs a terminal: it reads keys and draws
  OutputOnly,   // only writes; without a terminal its screen's text goes to standard output
};

// Runs `program` on a machine made from KVY_ROOT, in the terminal. `name` is the program's
// DOS name (such as "KVYPR"). Returns the exit status: 0, or 1 after a runtime error, which is
// shown once the terminal is restored. A replacing start execs the next program.
int RunProgram(int argc, char** argv, const char* name, void (*program)(),
               ProgramUse use = ProgramUse::Interactive);

}  // namespace pc
