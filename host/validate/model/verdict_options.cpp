/*
 * Gives options as command words and as the names reports use.
 */
#include "validate/model/verdict_options.h"

namespace orvane {

std::vector<std::string> OptionWords(const std::vector<VerdictOption> &options) {
  std::vector<std::string> words;
  // An option without a value gives no word; a flag that is on gives its name alone, with no "=".
  for (const VerdictOption &option : options)
    if (option.value)
      words.push_back(option.kind == VerdictOption::Kind::Flag ? option.name
                                                               : option.name + "=" + *option.value);
  return words;
}

std::string ReportName(const VerdictOption &option) {
  std::string name = option.name.substr(option.name.find_first_not_of('-'));
  for (char &c : name)
    if (c == '-') c = '_';
  return name;
}

} // namespace orvane
