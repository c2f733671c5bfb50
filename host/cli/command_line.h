// orvane-host's command line: its commands, their options and their help,
// parsed by CLI11. Values stay text here; each command converts its own, so
// that every fault is named in one line.
#ifndef ORVANE_HOST_CLI_COMMAND_LINE_H
#define ORVANE_HOST_CLI_COMMAND_LINE_H

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace orvane {

class CommandLine {
public:
  CommandLine();
  ~CommandLine();

  // Parses argv. Answers an exit status when it printed help or the version
  // and nothing is left to do; otherwise nothing, and command() is set.
  // UsageError for anything it cannot take.
  std::optional<int> Parse(int argc, char **argv);

  // The command, once Parse has seen a known one; "" before.
  const std::string &command() const { return command_; }
  // What a usage error ends with: "(try orvane-host COMMAND --help)", or
  // "(try orvane-host --help)" before a command is known.
  std::string HelpHint() const;
  // The value of the command's option, if it was given; UsageError when it
  // was given more than once.
  std::optional<std::string> Value(const std::string &option) const;
  // Whether the command's flag was given; UsageError when given twice.
  bool Flag(const std::string &flag) const;

  CommandLine(const CommandLine &) = delete;
  CommandLine &operator=(const CommandLine &) = delete;

private:
  struct Given {
    std::map<std::string, std::vector<std::string>> values;
    std::map<std::string, int> flags;
  };

  std::unique_ptr<CLI::App> app_;
  std::map<std::string, Given> given_; // by command
  std::string command_;
};

} // namespace orvane

#endif
