// The front end of a program that only writes, when there is no terminal to draw on (its
// output goes to a file or a pipe): nothing is drawn and no key is read; what the program
// leaves on its screen is written to standard output as text when it ends.
#pragma once
#include <cstdint>

#include "pc/frontend.h"

namespace pc {

class PlainFrontEnd : public FrontEnd {
 public:
  // No key will come; a program that waits for one anyway sleeps, as long as the machine
  // says nothing it reads will change.
  void Wait(Machine& m) override;
  void Sleep(Machine& m, int64_t micros) override;
};

}  // namespace pc
