#include "labels/rinstr.h"

#include <utility>

namespace kvy {

void ReverseString(std::string& s) {
  const size_t n = s.size();
  for (size_t i = 0; i < n / 2; ++i) std::swap(s[i], s[n - 1 - i]);
}

void RInstr(const std::string& text, const std::string& find, int& position) {
  std::string t = text, f = find;
  ReverseString(t);
  ReverseString(f);
  // The first match in the reversed text is the last one in the text; an empty text holds
  // nothing, not even an empty find.
  const size_t at = t.empty() ? std::string::npos : t.find(f);
  if (at == std::string::npos) {
    position = 0;
    return;
  }
  const int c = int(at) + 1;
  position = int(text.size()) - int(find.size()) - c + 2;
}

}  // namespace kvy
