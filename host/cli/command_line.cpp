#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include "cli/arguments.h"
#include "support/quote.h"

#ifndef ORVANE_VERSION
#define ORVANE_VERSION "unknown"
#endif

namespace orvane {

namespace {

struct OptionSpec {
  const char *name;
  const char *value; // what the value is, or null for a flag
  const char *help;  // null for an option the help does not show
};

struct CommandSpec {
  const char *name;
  const char *help;
  std::vector<OptionSpec> options;
};

// The options every command takes: which module to load, and how.
const std::string kHostVersionHelp =
    "the version number the host's table carries (default " + std::to_string(ORV_HOST_VERSION) + ")";
const std::vector<OptionSpec> kCommonOptions = {
    {"--plugin", "DIR", "the plug-in folder (default: orvane/ beside this program)"},
    {"--module", "FILE", "the module file of the folder to load (default: the one for this platform)"},
    {"--host-version", "N", kHostVersionHelp.c_str()},
};

const std::vector<CommandSpec> &Commands() {
  static const std::vector<CommandSpec> commands = {
      {"info", "The plug-ins the module registers, with their parameters", {}},
      {"sample",
       "The colour the shader returns for one sample",
       {{"--ior", "X", "the index of refraction"},
        {"--invert", nullptr, "one minus the reflectance"},
        {"--no-volume", nullptr, "a sample without volume data"},
        {"--normal", "X,Y,Z", "the shading normal"},
        {"--direction", "X,Y,Z", "the ray direction"}}},
      {"samples",
       "Reads 'IOR INVERT NX NY NZ DX DY DZ' or 'IOR INVERT none' lines from standard input, writes 'R G B' "
       "for each",
       {}},
      {"validate",
       "Tries the module as a host would, and harder; one line per check",
       {{"--strictness", "1..10",
         "which checks run and how hard they try: 1 to 3 quick structural ones, 5 (the "
         "default) what every module should pass, 10 all at the largest sizes"},
        {"--seed", "N",
         "the seed of the random samples and orders, and of the order at strictness 10 (default 1)"},
        {"--threads", "N", "threads for the concurrency check (default: all cores)"},
        {"--timeout", "SECONDS", "how long one check may take before it counts as hung (default 30)"},
        {"--list", nullptr, "list the checks, one line each: id, level, title"},
        {"--only", "ID,...", "run only these checks"},
        {"--skip", "ID,...", "leave these checks out"},
        {"--json", "FILE", "write a JSON report"},
        {"--junit", "FILE", "write a JUnit XML report"},
        {"--in-process", nullptr,
         "run every check in this process, for a debugger; a crash or hang of the module then ends the run"},
        // How the Windows host runs one check in a process of its own.
        {"--run-check", "ID", nullptr},
        {"--result-handle", "H", nullptr},
        {"--result-token", "T", nullptr}}},
#ifdef ORVANE_WITH_RENDER
      {"preview",
       "Renders spheres shaded by the module to a PNG file",
       {{"--ior", "LIST", "one sphere per index, comma-separated"},
        {"--invert", nullptr, "one minus the reflectance"},
        {"--scene", "row|inside", "spheres in a row, or the camera inside a sphere"},
        {"--size", "WxH", "the image size (default 512x320)"},
        {"--samples", "N", "samples a pixel (default 16)"},
        {"--threads", "N", "render threads (default: all cores)"},
        {"--quiet", nullptr, "no progress on standard error"},
        {"--flip-normals", nullptr, "hand the shader the reversed normals"},
        {"-o,--output", "FILE.png", "the image to write; - for standard output"},
        {"--format", "png", "the file's format (default: from its name; PNG is the only one)"}}},
      {"curve",
       "Plots the reflectance against the angle of incidence",
       {{"--ior", "LIST", "one curve per index, comma-separated"},
        {"--csv", nullptr, "the table as CSV instead of a plot (on standard output without -o)"},
        {"-o,--output", "FILE.svg|FILE.png|FILE.csv", "the plot or table to write; - for standard output"},
        {"--format", "svg|png|csv", "the file's format (default: from its name)"}}},
#endif
  };
  return commands;
}

bool IsCommand(const std::string &name) {
  for (const CommandSpec &command : Commands())
    if (name == command.name) return true;
  return false;
}

// The option CLI11 names at the start of its message ("--plugin: 1 required
// TEXT missing").
std::string OptionOf(const CLI::Error &error) {
  const std::string what = error.what();
  return what.substr(0, what.find(':'));
}

} // namespace

CommandLine::CommandLine() : app_(std::make_unique<CLI::App>()) {
  app_->name("orvane-host");
  app_->description("Loads a shader plug-in module the way the host application does, and shows what it "
                    "registers and what it returns for samples.");
  app_->set_version_flag("--version", "orvane-host " ORVANE_VERSION);
  app_->require_subcommand(1);
  for (const CommandSpec &entry : Commands()) {
    CLI::App *command = app_->add_subcommand(entry.name, entry.help);
    // What no option takes is ours to name (see Parse).
    command->allow_extras();
    Given &given = given_[entry.name];
    std::vector<OptionSpec> options = entry.options;
    options.insert(options.end(), kCommonOptions.begin(), kCommonOptions.end());
    for (const OptionSpec &option : options) {
      const std::string help = option.help != nullptr ? option.help : "";
      CLI::Option *added = nullptr;
      if (option.value == nullptr) {
        added = command->add_flag(option.name, given.flags[option.name], help);
      } else {
        added = command->add_option(option.name, given.values[option.name], help)
                    ->type_name(option.value)
                    ->expected(1)
                    ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
      }
      if (option.help == nullptr) added->group(""); // an empty group hides it
    }
  }
}

CommandLine::~CommandLine() = default;

std::optional<int> CommandLine::Parse(int argc, char **argv) {
  if (argc < 2) throw UsageError("no command given (try orvane-host --help)");
  // "help [COMMAND]" is "[COMMAND] --help".
  if (std::string(argv[1]) == "help") {
    if (argc > 3) throw UsageError("help takes one command at most (try orvane-host --help)");
    std::vector<char *> again = {argv[0]};
    if (argc == 3) again.push_back(argv[2]);
    static char help[] = "--help";
    again.push_back(help);
    return Parse(static_cast<int>(again.size()), again.data());
  }
  const std::string first = argv[1];
  // Options belong after the command they are for.
  if (first.rfind('-', 0) == 0 && first != "--help" && first != "-h" && first != "--version")
    throw UsageError("options go after the command: orvane-host COMMAND " + Escaped(Abbreviate(first)) +
                     " ... (try orvane-host --help)");
  if (first != "--help" && first != "-h" && first != "--version" && !IsCommand(first)) {
    if (first == "preview" || first == "curve")
      throw UsageError(first + " is not part of this build of orvane-host");
    throw UsageError("unknown command " + Quote(first) + " (try orvane-host --help)");
  }
  try {
    app_->parse(argc, argv);
  } catch (const CLI::CallForHelp &help) {
    return app_->exit(help);
  } catch (const CLI::CallForAllHelp &help) {
    return app_->exit(help);
  } catch (const CLI::CallForVersion &version) {
    return app_->exit(version);
  } catch (const CLI::ArgumentMismatch &error) {
    throw UsageError(OptionOf(error) + " needs a value");
  } catch (const CLI::ParseError &error) {
    throw UsageError(error.what());
  }
  command_ = first;
  const std::vector<std::string> rest = app_->get_subcommand(first)->remaining();
  if (!rest.empty()) {
    if (rest.front().rfind('-', 0) == 0) throw UsageError("unknown option " + Quote(rest.front()));
    throw UsageError("unexpected argument " + Quote(rest.front()));
  }
  return std::nullopt;
}

std::optional<std::string> CommandLine::Value(const std::string &option) const {
  const std::vector<std::string> &values = given_.at(command_).values.at(option);
  if (values.empty()) return std::nullopt;
  if (values.size() > 1) throw UsageError(option.substr(0, option.find(',')) + " is given twice");
  return values.front();
}

bool CommandLine::Flag(const std::string &flag) const {
  const int count = given_.at(command_).flags.at(flag);
  if (count > 1) throw UsageError(flag + " is given twice");
  return count == 1;
}

} // namespace orvane
