// LOWLEVEL: video, mouse, keyboard wait, window stack and printer port routines.
#pragma once
#include "lib/lowlevel/printer.h"
#include "lib/lowlevel/screen.h"
