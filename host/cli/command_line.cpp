#include "cli/command_line.h"

#include <algorithm>
#include <set>
#include <vector>

#include "cli/absolute_path.h"
#include "cli/command_table.h"
#include "cli/help_command.h"
#include "cli/program_name.h"
#include "cli/usage_error.h"
#include "cli/word_list.h"
#include "loader/dynamic_library.h"
#include "runtime/default_plugin_folder.h"
#include "support/nearest_name.h"
#include "support/numbers.h"
#include "support/quote.h"

namespace orvane {

namespace {

// Whether a word where a value belongs is an option instead ("-" is standard
// output; "-1", "-inf" and "-nan,0,1" start with a number).
bool LooksLikeOption(const std::string &word) {
  // A dash followed by a digit or a dot passes as a value even when it is no number, such as
  // "-1x"; the option's own reader then refuses it with a better message. Otherwise the part
  // before the first comma is tried as a number, which lets "-inf" and "-nan,0,1" through, while
  // "-o", "--ior" and "--" count as options. An empty word does not.
  return word.size() >= 2 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9') && word[1] != '.' &&
         !ParseDouble(word.substr(0, word.find(',')));
}

// --help is no option of the table, but takes no value as a flag does:
// "--help=1" is refused as "--invert=1" is.
void RefuseValueOfHelp(const std::string &name) {
  if (name == "--help") throw UsageError(name + " takes no value");
}

// An option given before any command: where it belongs, when a command
// takes it.
[[noreturn]] void RefuseOptionBeforeCommand(const std::string &word) {
  const std::string name = word.substr(0, word.find('='));
  RefuseValueOfHelp(name);
  if (name == "--version") throw UsageError(name + " takes no value");
  for (const Command *command : Commands())
    for (const std::vector<Option> *options : {&command->options, &CommonOptions()})
      for (const Option &option : *options)
        if (option.Named(name))
          throw UsageError("options go after the command: orvane-host COMMAND " + Escaped(Abbreviate(word)) +
                           " ...");
  throw UsageError("unknown option " + Quote(word) + DidYouMean(word, {"--help", "--version"}));
}

// A word that no option takes, as the command explains it.
[[noreturn]] void RefuseStrayWord(const Command &command, const std::string &word) {
  throw UsageError("unexpected argument " + Quote(word) +
                   (command.stray_word != nullptr ? command.stray_word(word) : ""));
}

// The options command takes: its own, then those every command takes.
std::vector<const Option *> OptionsOf(const Command &command) {
  std::vector<const Option *> options;
  for (const Option &option : command.options) options.push_back(&option);
  for (const Option &option : CommonOptions()) options.push_back(&option);
  return options;
}

// The option of options called name, or an error that names the nearest of
// those the help shows.
const Option &FindOption(const std::vector<const Option *> &options, const std::string &name) {
  for (const Option *option : options)
    if (option->Named(name)) return *option;
  std::vector<std::string> names = {"--help"};
  for (const Option *option : options)
    if (!option->help.empty()) names.push_back(option->LongName());
  throw UsageError("unknown option " + Quote(name) + DidYouMean(name, names));
}

// The value of option, given in word after equals ("--ior=1.5"; npos for
// none) or else as the next word, which i is moved to; "" for a flag.
std::string ValueOf(const Option &option, const std::string &word, size_t equals, int argc, char **argv,
                    int &i) {
  if (option.value.empty()) {
    if (equals != std::string::npos) throw UsageError(word.substr(0, equals) + " takes no value");
    return "";
  }
  std::string text;
  if (equals != std::string::npos) {
    text = word.substr(equals + 1);
  } else {
    if (i + 1 >= argc) throw UsageError(option.Name() + " needs a value");
    text = argv[++i];
    if (LooksLikeOption(text))
      throw UsageError(option.Name() + " needs " + option.value + ", not the option " + Quote(text));
  }
  if (!option.path) return text;
  if (text.empty()) throw UsageError(option.Name() + " needs a value, not ''");
  return AbsolutePath(text);
}

// Reads the options after the command into arguments.
void ParseOptions(const Command &command, int argc, char **argv, Arguments &arguments) {
  const std::vector<const Option *> options = OptionsOf(command);
  std::set<const Option *> given;
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") {
      if (i + 1 < argc) RefuseStrayWord(command, argv[i + 1]);
      return;
    }
    if (!LooksLikeOption(word)) RefuseStrayWord(command, word);
    const size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    RefuseValueOfHelp(name);
    const Option &option = FindOption(options, name);
    if (!given.insert(&option).second) throw UsageError(option.Name() + " is given twice");
    option.set(arguments, OptionValue(option, ValueOf(option, word, equals, argc, argv, i)));
    arguments.given.push_back(option.LongName());
  }
}

bool Given(const Arguments &arguments, const Option &option) {
  return std::find(arguments.given.begin(), arguments.given.end(), option.LongName()) !=
         arguments.given.end();
}

// The values an option takes, in a sentence: "FILE.svg, FILE.png or FILE.csv".
std::string Alternatives(const std::string &value) {
  // Cuts at each bar: "FILE.svg|FILE.png" yields two words, and a value without a bar comes back
  // whole. For the last piece bar is npos, which makes the count so large that substr stops at the
  // end of the text.
  std::vector<std::string> words;
  for (size_t start = 0;;) {
    const size_t bar = value.find('|', start);
    words.push_back(value.substr(start, bar - start));
    if (bar == std::string::npos) return Joined(words, ", ", " or ");
    start = bar + 1;
  }
}

// UsageError when a required option is missing and what stands in for it
// is not given either: "curve needs -o FILE.svg, FILE.png or FILE.csv, or
// --csv"; options required alike are named together ("sample needs
// --no-volume, or both --normal and --direction").
void RequireGiven(const Command &command, const Arguments &arguments) {
  // Goes by the order of the table and throws at the first gap. It reads arguments.given, so it
  // has to run after ParseOptions.
  for (const Option &missing : command.options) {
    if (!missing.required || Given(arguments, missing)) continue;
    const auto stood_in = std::find_if(command.options.begin(), command.options.end(),
                                       [&](const Option &o) { return o.Named(missing.unless); });
    if (stood_in != command.options.end() && Given(arguments, *stood_in)) continue;
    // Collects those already given as well: with --normal but no --direction, sample still asks
    // for both, which states the whole rule rather than the missing half.
    std::vector<std::string> alike;
    for (const Option &option : command.options)
      if (option.required && option.unless == missing.unless) alike.push_back(option.Name());
    const std::string &instead = missing.unless;
    const std::string needs =
        alike.size() == 1
            ? missing.Name() + " " + Alternatives(missing.value) + (instead.empty() ? "" : ", or " + instead)
            : (instead.empty() ? "" : instead + ", or ") + "both " + Joined(alike, ", ", " and ");
    throw UsageError(std::string(command.name) + " needs " + needs);
  }
}

// The options of command that shape the validator's verdicts, each with the
// value the run takes: those every command takes first (--plugin with the
// folder arguments hold, the default one when none was given; --module;
// --host-version), then the command's own.
std::vector<VerdictOption> VerdictOptionsOf(const Command &command, const Arguments &arguments) {
  std::vector<VerdictOption> options;
  for (const std::vector<Option> *table : {&CommonOptions(), &command.options})
    for (const Option &option : *table)
      if (option.shapes)
        options.push_back({option.LongName(), option.taken(arguments), *option.shapes, option.kind,
                           Given(arguments, option)});
  return options;
}

} // namespace

std::optional<int> ParseCommandLine(int argc, char **argv, Arguments &arguments) {
  if (argc < 2) throw UsageError("no command given");
  const std::string first = argv[1];
  // "help [COMMAND]" is "[COMMAND] --help".
  if (first == "help") return HelpCommand(argc, argv);
  if (first == "--help" || first == "-h") return ShowMainHelp();
  if (first == "--version") return ShowVersion();
  if (LooksLikeOption(first)) RefuseOptionBeforeCommand(first);
  const Command &command = KnownCommand(first);
  arguments.command = command.name;
  for (int i = 2; i < argc && std::string(argv[i]) != "--"; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") return ShowCommandHelp(command);
  arguments.program = ProgramName(argv[0]);
  arguments.action = command.action;
  ParseOptions(command, argc, argv, arguments);
  RequireGiven(command, arguments);
  // Without --plugin, the folder found from where this program lies; a
  // check started apart is given it as every option that shapes a verdict.
  if (arguments.folder.empty())
    arguments.folder = FindDefaultPluginFolder(DynamicLibrary::ExecutableFolder());
  if (command.check != nullptr) command.check(arguments);
  if (command.complete != nullptr) command.complete(arguments, VerdictOptionsOf(command, arguments));
  return std::nullopt;
}

// The space belongs to the command's name, so an empty command gives "(try orvane-host --help)"
// and "curve" gives "(try orvane-host curve --help)".
std::string HelpHint(const std::string &command) {
  return "(try orvane-host " + (command.empty() ? std::string() : command + " ") + "--help)";
}

} // namespace orvane
