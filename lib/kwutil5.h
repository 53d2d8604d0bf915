// KWUTIL5: boxes, dates, directory and file services, printer checks, the pick list, the viewer
// and the field editor.
#pragma once
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/calendar.h"
#include "lib/kwutil5/dates.h"
#include "lib/kwutil5/editor.h"
#include "lib/kwutil5/files.h"
#include "lib/kwutil5/picklist.h"
#include "lib/kwutil5/printers.h"
#include "lib/kwutil5/viewer.h"
