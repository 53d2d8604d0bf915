// PARSEFSP: a path with a file pattern taken apart into drive, directory path and name.
#pragma once
#include <string>

namespace kvy {

// drive, path and name come prepared by the caller (1, 64 and 12 blanks) and are overwritten
// from their first character without growing, so a longer part is cut to its room. The lengths
// are the parts' full lengths; the caller keeps the first driveLength, pathLength and
// nameLength characters. A part the path lacks (no drive, no backslash) is left as it was.
void ParseFileSpec(const std::string& pattern, std::string& drive, int& driveLength, std::string& path,
                   int& pathLength, std::string& name, int& nameLength);

// The parts as a caller uses them, the lengths already applied.
struct FileSpecParts {
  std::string drive, path, name;
};
FileSpecParts SplitFileSpec(const std::string& pattern);

}  // namespace kvy
