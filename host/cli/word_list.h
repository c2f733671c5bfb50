// Words joined into a list as a sentence or a help line writes it.
#ifndef ORVANE_HOST_CLI_WORD_LIST_H
#define ORVANE_HOST_CLI_WORD_LIST_H

#include <string>
#include <vector>

namespace orvane {

// The words with between after each but the last two, and last between those:
// Joined({"a", "b", "c"}, ", ", " or ") is "a, b or c".
inline std::string Joined(const std::vector<std::string> &words, const std::string &between,
                          const std::string &last) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : i + 1 == words.size() ? last : between) + words[i];
  return text;
}

} // namespace orvane

#endif
