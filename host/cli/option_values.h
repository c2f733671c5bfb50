// The values of orvane-host's options read from their text, each fault a
// UsageError that names the option and what it was given.
#ifndef ORVANE_HOST_CLI_OPTION_VALUES_H
#define ORVANE_HOST_CLI_OPTION_VALUES_H

#include <cstdint>
#include <string>
#include <vector>

#include "cli/usage_error.h"
#include "orvane_abi.h"

namespace orvane {

double NumberArgument(const std::string &text, const std::string &option);
// An integer from min to max, in decimal digits with an optional sign; an
// error says the range, whether the text is no integer or one outside it.
int32_t IntegerArgument(const std::string &text, const std::string &option, int32_t min, int32_t max);
// The lists below are comma-separated, spaces and tabs around an item
// dropped, and no item may be empty: an error names the empty one by its
// place, and the list as the option's help shows its value (value: "ID,...").

// X,Y,Z.
OrvLVector VectorArgument(const std::string &text, const std::string &option);
// Names.
std::vector<std::string> ListArgument(const std::string &text, const std::string &option,
                                      const std::string &value);
// Indices, each as a container stores it.
std::vector<float> IorListArgument(const std::string &text, const std::string &option,
                                   const std::string &value);

} // namespace orvane

#endif
