// The label manager's operations on the label files of the data directory: the picker they all
// start with, and printing, viewing and deleting the files picked.
#pragma once
#include <string>
#include <vector>

#include "labels/kvylm.h"

namespace kvy {

// Marked label files, entries 1 on as the directory table holds the names (blank-filled to 12);
// the first empty entry ends the list.
using LabelFileList = std::vector<std::string>;

void ChooseLabelFiles(std::string& pattern, LabelFileList& list);
MenuOutcome PrintLabelFiles();
MenuOutcome ViewLabelFiles();
MenuOutcome DeleteLabelFiles();

// The number of copies an answer asks for: the number it begins with, rounded half to even;
// 0 when it begins with none or the number lies outside -32768 to 32767.
int LabelCopies(const std::string& answer);

}  // namespace kvy
