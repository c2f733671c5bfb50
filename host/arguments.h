// The command line of orvane-host: options taken by name, and the values
// they hold checked and converted, each fault named in one line.
#ifndef ORVANE_HOST_ARGUMENTS_H
#define ORVANE_HOST_ARGUMENTS_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "orvane_abi.h"

namespace orvane {

// A command line that cannot be run; exit status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Arguments {
public:
  Arguments(int argc, char **argv) : rest_(argv + 1, argv + argc) {}

  // The first argument, taken.
  std::string Command();
  // Takes --name if it is there.
  bool Flag(const std::string &name);
  // Takes --name and its value if they are there.
  std::optional<std::string> Value(const std::string &name);
  // UsageError naming the first argument no one took.
  void ExpectNoMore() const;

private:
  std::vector<std::string> rest_;
};

double NumberArgument(const std::string &text, const std::string &option);
int32_t IntegerArgument(const std::string &text, const std::string &option);
// An integer from min to max.
int32_t IntegerArgument(const std::string &text, const std::string &option, int32_t min, int32_t max);
// X,Y,Z.
OrvLVector VectorArgument(const std::string &text, const std::string &option);
// A comma-separated list of indices, each as a container stores it.
std::vector<float> IndexListArgument(const std::string &text, const std::string &option);

} // namespace orvane

#endif
