#include "cli/command_line.h"

#include <utility>

#include <CLI/CLI.hpp>

#include "cli/arguments.h"
#include "cli/help_text.h"
#include "render/curve.h"
#include "render/preview.h"
#include "shader/fresnel_shader.h"
#include "support/numbers.h"
#include "support/quote.h"
#include "validate/check.h"

#ifndef ORVANE_VERSION
#define ORVANE_VERSION "unknown"
#endif

namespace orvane {

namespace {

struct OptionSpec {
  OptionSpec(const char *option, const char *value_name, std::string text = "", std::string otherwise = "",
             const char *needed = nullptr)
      : name(option), value(value_name), help(std::move(text)), fallback(std::move(otherwise)),
        required(needed) {}

  const char *name;
  const char *value;    // what the value is, or null for a flag
  std::string help;     // empty for an option the help does not show
  std::string fallback; // what holds when it is not given; empty: nothing
  const char *required; // when it must be given ("required", ...), or null
};

struct CommandSpec {
  const char *name;
  const char *usage; // what follows the command in the usage line
  const char *help;
  std::vector<OptionSpec> options;
};

std::string Joined(const std::vector<std::string> &words, const char *between) {
  std::string text;
  for (const std::string &word : words) text += (text.empty() ? "" : between) + word;
  return text;
}

std::string Listed(const std::vector<float> &values) {
  std::string text;
  for (const float value : values) text += (text.empty() ? "" : ",") + FormatFloat(value);
  return text;
}

// The options every command takes: which module to load, and how.
const std::vector<OptionSpec> &CommonOptions() {
  static const std::vector<OptionSpec> options = {
      {"--plugin", "DIR", "the plug-in folder", "orvane/ beside this program"},
      {"--module", "FILE", "the module file of the folder to load", "the one for this platform"},
      {"--host-version", "N", "the version number the host's table carries",
       std::to_string(ORV_HOST_VERSION)},
  };
  return options;
}

const std::vector<CommandSpec> &Commands() {
  static const ValidateOptions validate;
  static const std::string shader_ior = FormatFloat(kFresnelDefaultIor);
  static const std::string scenes = Joined(SceneNames(), "|");
  static const std::vector<CommandSpec> commands = {
      {"info", "[OPTIONS]", "The plug-ins the module registers, with their parameters.", {}},
      {"sample",
       "(--normal X,Y,Z --direction X,Y,Z | --no-volume) [OPTIONS]",
       "The colour the shader returns for one sample.",
       {{"--ior", "X", "the index of refraction", "the shader's own, " + shader_ior},
        {"--invert", nullptr, "one minus the reflectance"},
        {"--no-volume", nullptr, "a sample without volume data"},
        {"--normal", "X,Y,Z", "the shading normal", "", "required without --no-volume"},
        {"--direction", "X,Y,Z", "the ray direction", "", "required without --no-volume"}}},
      {"samples",
       "[OPTIONS] < LINES",
       "Reads 'IOR INVERT NX NY NZ DX DY DZ' or 'IOR INVERT none' lines from standard input, writes "
       "'R G B' for each.",
       {}},
      {"validate",
       "[OPTIONS]",
       "Tries the module as a host would, and harder; one line per check.",
       {{"--strictness", "1..10",
         "which checks run and how hard they try: 1 to 3 quick structural ones, 5 what every module should "
         "pass, 10 all at the largest sizes",
         std::to_string(validate.strictness)},
        {"--seed", "N", "the seed of the random samples and orders, and of the order at strictness 10",
         std::to_string(validate.seed)},
        {"--threads", "N", "threads for the concurrency check", "all cores"},
        {"--timeout", "SECONDS", "how long one check may take before it counts as hung",
         FormatNumber(validate.timeout)},
        {"--list", nullptr, "list the checks, one line each: id, level, title"},
        {"--only", "ID,...", "run only these checks"},
        {"--skip", "ID,...", "leave these checks out"},
        {"--json", "FILE", "write a JSON report; - for standard output"},
        {"--junit", "FILE", "write a JUnit XML report; - for standard output"},
        {"--in-process", nullptr,
         "run every check in this process, for a debugger; a crash or hang of the module then ends the run"},
        // How the Windows host runs one check in a process of its own.
        {"--run-check", "ID", ""},
        {"--result-handle", "H", ""},
        {"--result-token", "T", ""}}},
      {"preview",
       "-o FILE.png [OPTIONS]",
       "Renders spheres shaded by the module to a PNG file.",
       {{"--ior", "LIST", "one sphere per index, comma-separated",
         "one sphere at the shader's own index, " + shader_ior},
        {"--invert", nullptr, "one minus the reflectance"},
        {"--scene", scenes.c_str(), "spheres in a row, or the camera inside a sphere",
         SceneName(PreviewOptions{}.scene)},
        {"--size", "WxH", "the image size",
         std::to_string(PreviewOptions{}.width) + "x" + std::to_string(PreviewOptions{}.height)},
        {"--samples", "N", "samples a pixel", std::to_string(PreviewOptions{}.samples)},
        {"--threads", "N", "render threads", "all cores"},
        {"--quiet", nullptr, "no progress on standard error"},
        {"--flip-normals", nullptr, "hand the shader the reversed normals"},
        {"-o,--output", "FILE.png", "the image to write; - for standard output", "", "required"},
        {"--format", "png", "the file's format; PNG is the only one", "from the file's name"}}},
      {"curve",
       "(-o FILE | --csv) [OPTIONS]",
       "Plots the reflectance against the angle of incidence.",
       {{"--ior", "LIST", "one curve per index, comma-separated", Listed(DefaultCurveIors())},
        {"--csv", nullptr, "the table as CSV instead of a plot, on standard output without -o"},
        {"-o,--output", "FILE.svg|FILE.png|FILE.csv", "the plot or table to write; - for standard output", "",
         "required without --csv"},
        {"--format", "svg|png|csv", "the file's format", "from the file's name"}}},
  };
  return commands;
}

// The option CLI11 names at the start of its message ("--plugin: 1 required
// TEXT missing").
std::string OptionOf(const CLI::Error &error) {
  const std::string what = error.what();
  return what.substr(0, what.find(':'));
}

// What CLI11 lists after the colon of its message ("The following argument
// was not expected: x").
std::string ListedIn(const CLI::Error &error) {
  const std::string what = error.what();
  const size_t colon = what.find(": ");
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

const HelpEntry kHelpEntry = {"-h, --help", "show this help and exit"};

std::string OptionHelp(const OptionSpec &option) {
  std::string term = option.name;
  if (const size_t comma = term.find(','); comma != std::string::npos) term.insert(comma + 1, " ");
  if (option.value != nullptr) term += std::string(" ") + option.value;
  std::string text = option.help;
  if (option.required != nullptr && !option.fallback.empty())
    text += std::string(" (") + option.required + "; default: " + option.fallback + ")";
  else if (option.required != nullptr)
    text += std::string(" (") + option.required + ")";
  else if (!option.fallback.empty())
    text += " (default: " + option.fallback + ")";
  return HelpTable({{term, text}});
}

std::string CommandHelp(const CommandSpec &command) {
  std::string out = HelpHanging(std::string("Usage: orvane-host ") + command.name, command.usage);
  out += "\n" + HelpParagraph(command.help) + "\nOptions:\n";
  for (const OptionSpec &option : command.options)
    if (!option.help.empty()) out += OptionHelp(option);
  for (const OptionSpec &option : CommonOptions()) out += OptionHelp(option);
  return out + HelpTable({kHelpEntry});
}

std::string MainHelp() {
  std::string out = "Usage: orvane-host COMMAND [OPTIONS]\n"
                    "       orvane-host help [COMMAND]\n"
                    "       orvane-host --version\n\n";
  out += HelpParagraph("Loads a shader plug-in module the way the host application does, and shows what it "
                       "registers and what it returns for samples.");
  out += "\nCommands:\n";
  std::vector<HelpEntry> commands;
  for (const CommandSpec &command : Commands()) commands.push_back({command.name, command.help});
  out += HelpTable(commands);
  out += "\nOptions:\n" + HelpTable({kHelpEntry, {"--version", "show the version and exit"}});
  out += "\n" + HelpParagraph("A command's options go after it; orvane-host COMMAND --help lists them.");
  out += "\n" + HelpParagraph("Exit status: 0 done; 1 a check failed (validate); 2 a command line, input "
                              "or module that cannot be used; 3 the module crashed.");
  return out;
}

// Refuses "--flag=value": CLI11 would take the value as a count.
void RefuseFlagValues(const CommandSpec &command, int argc, char **argv) {
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--") return;
    const size_t equals = argument.find('=');
    if (argument.rfind("--", 0) != 0 || equals == std::string::npos) continue;
    const std::string name = argument.substr(0, equals);
    for (const OptionSpec &option : command.options)
      if (option.value == nullptr && name == option.name) throw UsageError(name + " takes no value");
  }
}

const CommandSpec *CommandNamed(const std::string &name) {
  for (const CommandSpec &command : Commands())
    if (name == command.name) return &command;
  return nullptr;
}

} // namespace

CommandLine::CommandLine() : app_(std::make_unique<CLI::App>()) {
  app_->name("orvane-host");
  app_->set_version_flag("--version", "orvane-host " ORVANE_VERSION);
  app_->require_subcommand(1);
  app_->formatter_fn([](const CLI::App *, std::string, CLI::AppFormatMode) { return MainHelp(); });
  for (const CommandSpec &entry : Commands()) {
    CLI::App *command = app_->add_subcommand(entry.name, entry.help);
    command->formatter_fn(
        [&entry](const CLI::App *, std::string, CLI::AppFormatMode) { return CommandHelp(entry); });
    // What no option takes is ours to name (see Parse).
    command->allow_extras();
    Given &given = given_[entry.name];
    std::vector<OptionSpec> options = entry.options;
    options.insert(options.end(), CommonOptions().begin(), CommonOptions().end());
    for (const OptionSpec &option : options) {
      if (option.value == nullptr) {
        command->add_flag(option.name, given.flags[option.name]);
      } else {
        command->add_option(option.name, given.values[option.name])
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
      }
    }
  }
}

CommandLine::~CommandLine() = default;

std::optional<int> CommandLine::Parse(int argc, char **argv) {
  if (argc < 2) throw UsageError("no command given");
  // "help [COMMAND]" is "[COMMAND] --help".
  if (std::string(argv[1]) == "help") {
    if (argc > 3) throw UsageError("help takes one command at most");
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
                     " ...");
  const CommandSpec *command = CommandNamed(first);
  if (first != "--help" && first != "-h" && first != "--version" && command == nullptr)
    throw UsageError("unknown command " + Quote(first));
  if (command != nullptr) {
    command_ = first;
    RefuseFlagValues(*command, argc, argv);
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
  } catch (const CLI::ExtrasError &error) {
    throw UsageError("unexpected argument " + Quote(ListedIn(error)));
  } catch (const CLI::ParseError &error) {
    throw UsageError(error.what());
  }
  const std::vector<std::string> rest = app_->get_subcommand(first)->remaining();
  if (!rest.empty()) {
    if (rest.front().rfind('-', 0) == 0) throw UsageError("unknown option " + Quote(rest.front()));
    throw UsageError("unexpected argument " + Quote(rest.front()));
  }
  return std::nullopt;
}

std::string CommandLine::HelpHint() const {
  return "(try orvane-host " + (command_.empty() ? std::string() : command_ + " ") + "--help)";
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
