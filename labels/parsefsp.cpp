/*
 * Takes a drive off the front, lets RInstr find the last backslash in the rest and divides there;
 * SplitFileSpec wraps this with blank-filled rooms and trims them to the lengths reported.
 */
#include "labels/parsefsp.h"

#include <algorithm>

#include "labels/rinstr.h"

namespace kvy {

namespace {

// Writes part over target from its first character; target keeps its length.
void Overwrite(std::string& target, const std::string& part) {
  target.replace(0, std::min(part.size(), target.size()), part, 0, std::min(part.size(), target.size()));
}

}  // namespace

void ParseFileSpec(const std::string& pattern, std::string& drive, int& driveLength, std::string& path,
                   int& pathLength, std::string& name, int& nameLength) {
  std::string s = pattern;
  if (s.size() >= 2 && s[1] == ':') {
    Overwrite(drive, s.substr(0, 1));
    driveLength = 1;
    s.erase(0, 2);
  } else {
    driveLength = 0;
  }
  int p = 0;
  RInstr(s, "\\", p);
  if (p == 0) {
    pathLength = 0;
    Overwrite(name, s);
    nameLength = int(s.size());
    return;
  }
  // p is 1-based: for \x.lab it is 1, so the directory is the root backslash itself; for
  // \data\x.lab it is 6, giving \data and x.lab.
  const std::string dir = p == 1 ? std::string("\\") : s.substr(0, size_t(p - 1));
  Overwrite(path, dir);
  pathLength = int(dir.size());
  const std::string file = s.substr(size_t(p));
  Overwrite(name, file);
  nameLength = int(file.size());
}

FileSpecParts SplitFileSpec(const std::string& pattern) {
  std::string drive(1, ' '), path(64, ' '), name(12, ' ');
  int dl = 0, pl = 0, nl = 0;
  ParseFileSpec(pattern, drive, dl, path, pl, name, nl);
  // substr stops at the end of the room, so verylongname.lab, length 16, comes back as the 12
  // characters verylongname.
  return {drive.substr(0, size_t(dl)), path.substr(0, size_t(pl)), name.substr(0, size_t(nl))};
}

}  // namespace kvy
