#include "cli/command_line.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <utility>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/compare_command.h"
#include "cli/help_text.h"
#include "cli/program_name.h"
#include "cli/render_commands.h"
#include "loader/dynamic_library.h"
#include "process/exit_status.h"
#include "runtime/default_plugin_folder.h"
#include "shader/fresnel_shader.h"
#include "support/joined_path.h"
#include "support/nearest_name.h"
#include "support/numbers.h"
#include "support/quote.h"
#include "support/thread_group.h"

#ifndef ORVANE_VERSION
#error "ORVANE_VERSION, the project's version, is defined by the build (host/cli/CMakeLists.txt)"
#endif

namespace orvane {

namespace {

class Value;
using Setter = void (*)(Arguments &arguments, const Value &value);
// The value a validation run takes for an option, given or not, as the
// command line would give it; none when it has none.
using ValueTaken = std::optional<std::string> (*)(const Arguments &arguments);

// One option: how it is named and shown, what its value may be, and the
// field of Arguments it sets.
struct Option {
  // An option whose value is the text given, as Value::Text reads it; the
  // makers below (Flag, Number, Path, Integer, OneOf) start from one.
  Option(const char *option_names, std::string value_name, std::string help_text, std::string fallback_text,
         Setter setter)
      : names(option_names), value(std::move(value_name)), help(std::move(help_text)),
        fallback(std::move(fallback_text)), set(setter) {}

  std::string names;    // "--ior", or "-o,--output"; errors name the first
  std::string value;    // what the value is ("X", "FILE"); empty for a flag
  std::string help;     // empty for an option the help does not show
  std::string fallback; // what holds when it is not given; empty: nothing
  Setter set = nullptr;
  // Whether the command needs it; unless names the option that stands in
  // for it, if one does. The parser refuses a command line without it.
  bool required = false;
  std::string unless;
  int32_t least = INT32_MIN, most = INT32_MAX; // an integer's range
  std::vector<std::string> choices;            // the words it takes, when a few
  bool path = false;                           // made absolute as it is read
  // Whether it shapes the validator's verdicts, and how (VerdictOption), with
  // the value a run takes for it and what kind of value that is.
  std::optional<VerdictOption::Role> shapes;
  ValueTaken value_taken = nullptr;
  VerdictOption::Kind kind = VerdictOption::Kind::Text;

  std::string Name() const { return names.substr(0, names.find(',')); }
  std::string LongName() const { return names.substr(names.rfind(',') + 1); }
  bool Named(const std::string &name) const { return name == Name() || name == LongName(); }
  Option &Required(std::string unless_given = "") {
    required = true;
    unless = std::move(unless_given);
    return *this;
  }
  // As the help says it: "required", "required without --csv".
  std::string RequiredText() const { return unless.empty() ? "required" : "required without " + unless; }
  Option &ShapesVerdicts(VerdictOption::Role role, ValueTaken taken) {
    shapes = role;
    value_taken = taken;
    return *this;
  }
};

Option Flag(const char *names, std::string help, Setter set) {
  Option option(names, "", std::move(help), "", set);
  option.kind = VerdictOption::Kind::Flag;
  return option;
}

// A number, as NumberArgument reads it.
Option Number(const char *names, std::string value, std::string help, std::string fallback, Setter set) {
  Option option(names, std::move(value), std::move(help), std::move(fallback), set);
  option.kind = VerdictOption::Kind::Number;
  return option;
}

Option Path(const char *names, std::string value, const char *help, std::string fallback, Setter set) {
  Option option(names, std::move(value), help, std::move(fallback), set);
  option.path = true;
  return option;
}

// An integer from least to most; its value is shown as value, or as the
// range itself ("1..10") when value is empty.
Option Integer(const char *names, std::string value, int32_t least, int32_t most, std::string help,
               std::string fallback, Setter set) {
  if (value.empty()) value = std::to_string(least) + ".." + std::to_string(most);
  Option option(names, value, std::move(help), std::move(fallback), set);
  option.least = least;
  option.most = most;
  option.kind = VerdictOption::Kind::Integer;
  return option;
}

std::string Joined(const std::vector<std::string> &words, const std::string &between,
                   const std::string &last) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : i + 1 == words.size() ? last : between) + words[i];
  return text;
}

// One of a few words, shown as "row|inside".
Option OneOf(const char *names, std::vector<std::string> choices, const char *help, std::string fallback,
             Setter set) {
  Option option(names, Joined(choices, "|", "|"), help, std::move(fallback), set);
  option.choices = std::move(choices);
  return option;
}

// A value as given, converted as its option declares.
class Value {
public:
  Value(const Option &option, std::string text) : option_(option), text_(std::move(text)) {}
  const std::string &Text() const { return text_; }
  int32_t Integer() const { return IntegerArgument(text_, option_.Name(), option_.least, option_.most); }
  double Number() const { return NumberArgument(text_, option_.Name()); }
  float Ior() const { return ToSingle(Number()); }
  OrvLVector Vector() const { return VectorArgument(text_, option_.Name()); }
  std::vector<std::string> List() const { return ListArgument(text_, option_.Name(), option_.value); }
  std::vector<float> Iors() const { return IorListArgument(text_, option_.Name()); }
  // WxH, each within the range.
  std::pair<int32_t, int32_t> Size() const {
    const size_t x = text_.find('x');
    if (x == std::string::npos) throw UsageError(option_.Name() + " expects WxH, found " + Quote(text_));
    return {IntegerArgument(text_.substr(0, x), option_.Name() + " width", option_.least, option_.most),
            IntegerArgument(text_.substr(x + 1), option_.Name() + " height", option_.least, option_.most)};
  }
  // One of the choices.
  const std::string &Choice() const {
    for (const std::string &choice : option_.choices)
      if (choice == text_) return choice;
    throw UsageError("unknown " + option_.LongName().substr(2) + " " + Quote(text_) + " (" +
                     Joined(option_.choices, ", ", " or ") + ")");
  }

private:
  const Option &option_;
  std::string text_;
};

std::string CommaSeparated(const std::vector<float> &values) {
  std::string text;
  for (const float value : values) text += (text.empty() ? "" : ",") + FormatFloat(value);
  return text;
}

std::vector<std::string> FormatNames(const std::vector<OutputFormat> &formats) {
  std::vector<std::string> names;
  for (const OutputFormat format : formats) names.push_back(FormatName(format));
  return names;
}

// "FILE.svg|FILE.png".
std::string FileNames(const std::vector<OutputFormat> &formats) {
  return "FILE." + Joined(FormatNames(formats), "|FILE.", "|FILE.");
}

// What the defaults are: a command line that gives no option.
const Arguments &Defaults() {
  static const Arguments defaults;
  return defaults;
}

using Role = VerdictOption::Role;

// text as a value, none when it is empty.
std::optional<std::string> NoneIfEmpty(const std::string &text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// The options every command takes: which module to load, and how.
const std::vector<Option> &CommonOptions() {
  static const std::vector<Option> options = {
      Path("--plugin", "DIR", "the plug-in folder",
           "orvane/ beside this program, then ../../orvane from tools/PLATFORM/",
           [](Arguments &a, const Value &v) { a.folder = v.Text(); })
          .ShapesVerdicts(Role::Folder, [](const Arguments &a) { return NoneIfEmpty(a.folder); }),
      Option("--module", "FILE", "the module file of the folder to load", "the one for this platform",
             [](Arguments &a, const Value &v) { a.host.module = v.Text(); })
          .ShapesVerdicts(Role::Module, [](const Arguments &a) { return NoneIfEmpty(a.host.module); }),
      Integer("--host-version", "N", INT32_MIN, INT32_MAX, "the version number the host's table carries",
              std::to_string(Defaults().host.version),
              [](Arguments &a, const Value &v) { a.host.version = v.Integer(); })
          .ShapesVerdicts(Role::WhenGiven,
                          [](const Arguments &a) { return std::optional(std::to_string(a.host.version)); }),
  };
  return options;
}

struct Command {
  const char *name;
  const char *usage; // what follows the command in the usage line
  std::string help;
  std::vector<Option> options;
  void (*check)(Arguments &arguments); // what is checked once all is read; may be null
  CommandAction action;                // what it does then
  std::string note = "";               // a paragraph the help adds, or empty
  // What the command's own arguments take from the whole command line once
  // it is read and checked, with the options of it that shape verdicts
  // (VerdictOptionsOf); may be null.
  void (*complete)(Arguments &arguments, std::vector<VerdictOption> verdict_options) = nullptr;
};

// validate's request, whole: the module every command names, how this
// program is named, and the options that shape verdicts as they were given.
void CompleteValidateRequest(Arguments &arguments, std::vector<VerdictOption> verdict_options) {
  ValidateRequest &request = arguments.validate;
  request.options.folder = arguments.folder;
  request.options.host = arguments.host;
  request.program = arguments.program;
  request.verdict_options = std::move(verdict_options);
}

// What a command does on the started module, as a row gives it.
CommandAction OnModule(int (*run)(Module &module, const Arguments &arguments)) { return {run, nullptr}; }
CommandAction ByItself(int (*run)(const Arguments &arguments)) { return {nullptr, run}; }

const std::vector<Command> &Commands() {
  static const std::string shader_ior = FormatFloat(kFresnelDefaultIor);
  static const CheckOptions &validate = Defaults().validate.options;
  static const PreviewOptions &preview = Defaults().preview.options;
  static const CurveSize curve;
  static const CompareArguments &compare = Defaults().compare;
  static const std::vector<Command> commands = {
      {"info",
       "[OPTIONS]",
       "The plug-ins the module registers, with their parameters.",
       {},
       nullptr,
       OnModule([](Module &m, const Arguments &) {
         InfoCommand(m);
         return StatusCode(ExitStatus::Done);
       })},
      {"sample",
       "(--normal X,Y,Z --direction X,Y,Z|none | --no-volume) [OPTIONS]",
       "The colour the shader returns for one sample.",
       {Option("--ior", "X", "the index of refraction", "the shader's own, " + shader_ior,
               [](Arguments &a, const Value &v) { a.sample.ior = v.Ior(); }),
        Flag("--invert", "one minus the reflectance",
             [](Arguments &a, const Value &) { a.sample.invert = true; }),
        Flag("--no-volume", "a sample without volume data",
             [](Arguments &a, const Value &) { a.sample.no_volume = true; }),
        Option("--normal", "X,Y,Z", "the shading normal", "",
               [](Arguments &a, const Value &v) { a.sample.normal = v.Vector(); })
            .Required("--no-volume"),
        Option("--direction", "X,Y,Z|none", "the ray direction; none: volume data whose ray is null", "",
               [](Arguments &a, const Value &v) {
                 if (v.Text() == "none") {
                   a.sample.no_ray = true;
                   return;
                 }
                 // A word that is no vector is neither of the two values.
                 if (v.Text().find(',') == std::string::npos)
                   throw UsageError("--direction expects X,Y,Z or none, found " + Quote(v.Text()));
                 a.sample.direction = v.Vector();
               })
            .Required("--no-volume")},
       [](Arguments &a) { CheckSampleArguments(a.sample); },
       OnModule([](Module &m, const Arguments &a) {
         SampleCommand(m, a.sample);
         return StatusCode(ExitStatus::Done);
       })},
      {"samples",
       "[OPTIONS] < LINES",
       "Reads 'IOR INVERT NX NY NZ DX DY DZ' lines from standard input ('IOR INVERT NX NY NZ none' for "
       "volume data whose ray is null, 'IOR INVERT none' for a sample without volume data) and writes 'R G "
       "B' for each.",
       {},
       nullptr,
       OnModule([](Module &m, const Arguments &) { return SamplesCommand(m); })},
      {"validate",
       "[OPTIONS]",
       "Tries the module as a host would, and harder; one line per check. The shading is held to the "
       "host's own reference grey, bit for bit (fresnel-reference), and to the laws of reflectance a module "
       "built otherwise must keep (fresnel-laws): the exact reflectance at 30, 45 and 60 degrees and at "
       "Brewster's angle, no change under scaling to any length but what rounding can make, 1 at a zero "
       "cosine and for an index whose square overflows, black without a ray and for non-finite input, "
       "and the laws of normal incidence, total internal reflection, back faces, matched media, the rise "
       "with the angle and invert; with many nodes rendering at once, their Output called from many "
       "threads, to the greys each node gives alone. Output is handed the records a render hands (a "
       "geometric normal and a point apart from the shading normal, now and then a null ray), and fails "
       "its check when it writes into them or beside its colour; it may ask the host for nothing, not even "
       "for the node's container, and on Linux it runs under a filter that fails any system call it makes.",
       {Integer(
            "--strictness", "", 1, 10,
            "which checks run and how hard they try: 1 quick structural ones, 2 and 3 more of them and the "
            "shading on fewer samples, 5 what every module should pass, 10 all at the largest sizes",
            std::to_string(validate.strictness),
            [](Arguments &a, const Value &v) { a.validate.options.strictness = v.Integer(); })
            .ShapesVerdicts(Role::Always,
                            [](const Arguments &a) {
                              return std::optional(std::to_string(a.validate.options.strictness));
                            }),
        Integer("--seed", "N", 0, INT32_MAX,
                "the seed of the random samples and orders, and of the order at strictness 10",
                std::to_string(validate.seed),
                [](Arguments &a, const Value &v) {
                  a.validate.options.seed = static_cast<uint64_t>(v.Integer());
                })
            .ShapesVerdicts(
                Role::Always,
                [](const Arguments &a) { return std::optional(std::to_string(a.validate.options.seed)); }),
        Integer("--threads", "N", 1, kMostThreads,
                "threads for the concurrency checks, threads and many-nodes", "all cores",
                [](Arguments &a, const Value &v) { a.validate.options.threads = v.Integer(); })
            .ShapesVerdicts(Role::WhenGiven,
                            [](const Arguments &a) {
                              const int threads = a.validate.options.threads;
                              return threads > 0 ? std::optional(std::to_string(threads)) : std::nullopt;
                            }),
        Number("--timeout", "SECONDS", "how long one check may take before it counts as hung",
               FormatNumber(validate.timeout),
               [](Arguments &a, const Value &v) {
                 const double seconds = v.Number();
                 if (!(seconds > 0.0 && seconds <= 86400.0))
                   throw UsageError("--timeout " + Abbreviate(v.Text()) +
                                    " must be more than 0 and at most 86400 seconds");
                 a.validate.options.timeout = seconds;
               })
            .ShapesVerdicts(
                Role::WhenGiven,
                [](const Arguments &a) { return std::optional(FormatNumber(a.validate.options.timeout)); }),
        Flag("--list", "list the checks the run would run, in its order, one line each: id, level, title",
             [](Arguments &a, const Value &) { a.validate.list = true; }),
        Option("--only", "ID,...", "run only these checks", "",
               [](Arguments &a, const Value &v) { a.validate.only = v.List(); }),
        Option("--skip", "ID,...", "leave these checks out", "",
               [](Arguments &a, const Value &v) { a.validate.skip = v.List(); }),
        Flag("--failures-only",
             "print only the checks that failed the run, one line counting those skipped, and the summary",
             [](Arguments &a, const Value &) { a.validate.failures_only = true; }),
        Path("--json", "FILE", "write a JSON report; - for standard output", "",
             [](Arguments &a, const Value &v) { a.validate.json = v.Text(); }),
        Path("--junit", "FILE", "write a JUnit XML report; - for standard output", "",
             [](Arguments &a, const Value &v) { a.validate.junit = v.Text(); }),
        Flag("--in-process",
             "run every check in this process, for a debugger; a crash of the module then ends the run "
             "(exit status " +
                 StatusText(ExitStatus::Crashed) +
                 ", naming the check and its step), no timeout holds, and the system call check is skipped",
             [](Arguments &a, const Value &) { a.validate.options.in_process = true; })
            .ShapesVerdicts(Role::WhenGiven,
                            [](const Arguments &a) {
                              return a.validate.options.in_process ? std::optional(std::string())
                                                                   : std::nullopt;
                            }),
        Option("--run-check", "ID", "", "",
               [](Arguments &a, const Value &v) { a.validate.child.id = v.Text(); }),
        Option("--result-handle", "H", "", "",
               [](Arguments &a, const Value &v) {
                 const IntegerText handle = ParseInteger(v.Text());
                 if (handle.kind != IntegerText::Kind::Integer || handle.value < 0)
                   throw UsageError("--result-handle " + Quote(v.Text()) + " is not a handle");
                 a.validate.child.result_handle = static_cast<uint64_t>(handle.value);
               }),
        Option("--result-token", "T", "", "",
               [](Arguments &a, const Value &v) { a.validate.child.result_token = v.Text(); })},
       nullptr,
       ByItself(ValidateCommand),
       "Holds against modules that crash, hang, exit, print, write to any descriptor, fork, start "
       "processes or daemons, flood their output or call the host out of turn; a module written on "
       "purpose to deceive it is outside what it can judge. When a check did not pass, the run ends with "
       "the command that runs only those again with the options that shape their verdicts, quoted for "
       "a POSIX sh on Linux and macOS and for cmd.exe on Windows; where a name holds what no pasted "
       "line carries safely (a control character, bytes that are not UTF-8; for cmd.exe a double quote "
       "or a percent sign), it says so instead. The checks load the module at --host-version. On a "
       "terminal the check under way is shown as a status line, which its result line replaces.",
       CompleteValidateRequest},
      {"compare",
       "(--other-plugin DIR | --other-module FILE) [OPTIONS]",
       "Runs one seeded set of samples through two modules, the one --plugin and --module name and a "
       "second, and compares their colours bit for bit.",
       {Path("--other-plugin", "DIR", "the second module's plug-in folder", "the first module's",
             [](Arguments &a, const Value &v) { a.compare.folder = v.Text(); }),
        Option("--other-module", "FILE", "the second module's file of its folder",
               "the one for this platform",
               [](Arguments &a, const Value &v) { a.compare.module = v.Text(); }),
        Integer("--seed", "N", 0, INT32_MAX, "the seed of the random samples", std::to_string(compare.seed),
                [](Arguments &a, const Value &v) { a.compare.seed = static_cast<uint64_t>(v.Integer()); }),
        Integer("--count", "N", 0, 1000000,
                "random samples beside the edge cases, each with its own index "
                "and invert switch",
                std::to_string(compare.count),
                [](Arguments &a, const Value &v) { a.compare.count = v.Integer(); })},
       [](Arguments &a) { CheckCompareArguments(a.compare); },
       ByItself(CompareCommand),
       "Prints 'N samples, bit-identical', or the first differing samples lines with both colours and how "
       "many differed (exit status " +
           StatusText(ExitStatus::CheckFailed) + ")."},
      {"preview",
       "-o FILE.png [OPTIONS]",
       "Renders spheres shaded by the module to a PNG file.",
       {Option("--ior", "LIST", "one sphere per index, comma-separated",
               "one sphere at the shader's own index, " + shader_ior,
               [](Arguments &a, const Value &v) { a.preview.options.iors = v.Iors(); }),
        Flag("--invert", "one minus the reflectance",
             [](Arguments &a, const Value &) { a.preview.options.invert = true; }),
        OneOf("--scene", SceneNames(), "spheres in a row, or the camera inside a sphere",
              SceneName(preview.scene),
              [](Arguments &a, const Value &v) { a.preview.options.scene = *SceneNamed(v.Choice()); }),
        Integer("--size", "WxH", 1, kMostPreviewSide, "the image size",
                std::to_string(preview.width) + "x" + std::to_string(preview.height),
                [](Arguments &a, const Value &v) {
                  std::tie(a.preview.options.width, a.preview.options.height) = v.Size();
                }),
        Integer("--samples", "N", 1, 4096, "samples a pixel", std::to_string(preview.samples),
                [](Arguments &a, const Value &v) { a.preview.options.samples = v.Integer(); }),
        Integer("--threads", "N", 1, kMostThreads, "render threads", "all cores",
                [](Arguments &a, const Value &v) { a.preview.options.threads = v.Integer(); }),
        Flag("--quiet", "no progress on standard error",
             [](Arguments &a, const Value &) { a.preview.quiet = true; }),
        Flag("--flip-normals", "hand the shader the reversed normals",
             [](Arguments &a, const Value &) { a.preview.options.flip_normals = true; }),
        Path("-o,--output", FileNames(kPreviewFormats), "the image to write; - for standard output", "",
             [](Arguments &a, const Value &v) { a.preview.output = v.Text(); })
            .Required(),
        Option("--format", Joined(FormatNames(kPreviewFormats), "|", "|"),
               "the file's format; PNG is the only one", "from the file's name",
               [](Arguments &a, const Value &v) { a.preview.format = v.Text(); })},
       [](Arguments &a) { CheckPreviewArguments(a.preview); },
       OnModule([](Module &m, const Arguments &a) {
         PreviewCommand(m, a.preview);
         return StatusCode(ExitStatus::Done);
       })},
      {"curve",
       "(-o FILE | --csv) [OPTIONS]",
       "Plots the reflectance against the angle of incidence.",
       {Option("--ior", "LIST", "one curve per index, comma-separated", CommaSeparated(Defaults().curve.iors),
               [](Arguments &a, const Value &v) { a.curve.iors = v.Iors(); }),
        Flag("--csv", "the table as CSV instead of a plot, on standard output without -o",
             [](Arguments &a, const Value &) { a.curve.csv = true; }),
        Path("-o,--output", FileNames(kCurveFormats), "the plot or table to write; - for standard output", "",
             [](Arguments &a, const Value &v) { a.curve.output = v.Text(); })
            .Required("--csv"),
        Option("--format", Joined(FormatNames(kCurveFormats), "|", "|"), "the file's format",
               "from the file's name; svg for -",
               [](Arguments &a, const Value &v) { a.curve.format = v.Text(); }),
        Integer("--size", "WxH", 1, kMostPreviewSide,
                "the plot's size, in pixels (PNG) or points (SVG); the plot is scaled to fit",
                std::to_string(curve.width) + "x" + std::to_string(curve.height),
                [](Arguments &a, const Value &v) {
                  a.curve.size.emplace();
                  std::tie(a.curve.size->width, a.curve.size->height) = v.Size();
                })},
       [](Arguments &a) { CheckCurveArguments(a.curve); },
       OnModule([](Module &m, const Arguments &a) {
         CurveCommand(m, a.curve);
         return StatusCode(ExitStatus::Done);
       })},
  };
  return commands;
}

const HelpEntry kHelpEntry = {"-h, --help", "show this help and exit"};

OptionRow HelpRowOf(const Option &option) {
  OptionRow row;
  row.term = option.names;
  if (const size_t comma = row.term.find(','); comma != std::string::npos) row.term.insert(comma + 1, " ");
  if (!option.value.empty()) row.term += " " + option.value;
  row.help = option.help;
  row.fallback = option.fallback;
  if (option.required) row.required = option.RequiredText();
  return row;
}

std::vector<OptionRow> RowsOf(const Command &command) {
  std::vector<OptionRow> rows;
  for (const Option &option : command.options)
    if (!option.help.empty()) rows.push_back(HelpRowOf(option));
  for (const Option &option : CommonOptions()) rows.push_back(HelpRowOf(option));
  return rows;
}

std::string OptionHelp(const OptionRow &row) {
  std::string text = row.help;
  if (!row.required.empty() && !row.fallback.empty())
    text += " (" + row.required + "; default: " + row.fallback + ")";
  else if (!row.required.empty())
    text += " (" + row.required + ")";
  else if (!row.fallback.empty())
    text += " (default: " + row.fallback + ")";
  return HelpTable({{row.term, text}});
}

std::string CommandHelp(const Command &command) {
  std::string out = HelpHanging(std::string("Usage: orvane-host ") + command.name, command.usage);
  out += "\n" + HelpParagraph(command.help);
  if (!command.note.empty()) out += "\n" + HelpParagraph(command.note);
  out += "\nOptions:\n";
  for (const OptionRow &row : RowsOf(command)) out += OptionHelp(row);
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
  for (const Command &command : Commands()) commands.push_back({command.name, command.help});
  out += HelpTable(commands);
  out += "\nOptions:\n" + HelpTable({kHelpEntry, {"--version", "show the version and exit"}});
  out += "\n" + HelpParagraph("A command's options go after it; orvane-host COMMAND --help lists them.");
  out += "\nExit status:\n";
  std::vector<HelpEntry> statuses;
  for (const ExitStatusRow &row : kExitStatusRows)
    statuses.push_back({StatusText(row.status) + " " + row.name, row.meaning});
  return out + HelpTable(statuses);
}

// What help itself takes.
std::string HelpOfHelp() {
  return "Usage: orvane-host help [COMMAND]\n\n" +
         HelpParagraph(
             "Shows the help of COMMAND, as orvane-host COMMAND --help does, or without one the help "
             "of orvane-host.");
}

int Print(const std::string &text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return StatusCode(ExitStatus::Done);
}

const Command *CommandNamed(const std::string &name) {
  for (const Command &command : Commands())
    if (name == command.name) return &command;
  return nullptr;
}

// The command or an error that names the nearest one.
const Command &KnownCommand(const std::string &name) {
  if (const Command *command = CommandNamed(name)) return *command;
  throw UsageError("unknown command " + Quote(name) + DidYouMean(name, CommandNames()));
}

// Whether a word where a value belongs is an option instead ("-" is standard
// output; "-1", "-inf" and "-nan,0,1" start with a number).
bool LooksLikeOption(const std::string &word) {
  return word.size() >= 2 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9') && word[1] != '.' &&
         !ParseDouble(word.substr(0, word.find(',')));
}

// --help is no option of the table, but takes no value as a flag does:
// "--help=1" is refused as "--invert=1" is.
void RefuseValueOfHelp(const std::string &name) {
  if (name == "--help") throw UsageError(name + " takes no value");
}

// Reads the options after the command into arguments.
void ParseOptions(const Command &command, int argc, char **argv, Arguments &arguments) {
  std::vector<const Option *> options;
  for (const Option &option : command.options) options.push_back(&option);
  for (const Option &option : CommonOptions()) options.push_back(&option);
  std::set<const Option *> given;
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") {
      if (i + 1 < argc) throw UsageError("unexpected argument " + Quote(argv[i + 1]));
      return;
    }
    if (!LooksLikeOption(word)) throw UsageError("unexpected argument " + Quote(word));
    const size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    RefuseValueOfHelp(name);
    const auto named =
        std::find_if(options.begin(), options.end(), [&](const Option *o) { return o->Named(name); });
    if (named == options.end()) {
      std::vector<std::string> names = {"--help"};
      for (const Option *option : options)
        if (!option->help.empty()) names.push_back(option->LongName());
      throw UsageError("unknown option " + Quote(name) + DidYouMean(name, names));
    }
    const Option &option = **named;
    if (!given.insert(&option).second) throw UsageError(option.Name() + " is given twice");
    std::string text;
    if (option.value.empty()) {
      if (equals != std::string::npos) throw UsageError(name + " takes no value");
    } else if (equals != std::string::npos) {
      text = word.substr(equals + 1);
    } else {
      if (i + 1 >= argc) throw UsageError(option.Name() + " needs a value");
      text = argv[++i];
      if (LooksLikeOption(text))
        throw UsageError(option.Name() + " needs " + option.value + ", not the option " + Quote(text));
    }
    if (option.path) {
      if (text.empty()) throw UsageError(option.Name() + " needs a value, not ''");
      text = AbsolutePath(text);
    }
    option.set(arguments, Value(option, text));
    arguments.given.push_back(option.LongName());
  }
}

bool Given(const Arguments &arguments, const Option &option) {
  return std::find(arguments.given.begin(), arguments.given.end(), option.LongName()) !=
         arguments.given.end();
}

// The values an option takes, in a sentence: "FILE.svg, FILE.png or FILE.csv".
std::string Alternatives(const std::string &value) {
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
  for (const Option &missing : command.options) {
    if (!missing.required || Given(arguments, missing)) continue;
    const auto stood_in = std::find_if(command.options.begin(), command.options.end(),
                                       [&](const Option &o) { return o.Named(missing.unless); });
    if (stood_in != command.options.end() && Given(arguments, *stood_in)) continue;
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
        options.push_back({option.LongName(), option.value_taken(arguments), *option.shapes, option.kind,
                           Given(arguments, option)});
  return options;
}

} // namespace

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const Command &command : Commands()) names.push_back(command.name);
  return names;
}

std::vector<OptionRow> HelpRows(const std::string &command) { return RowsOf(KnownCommand(command)); }

std::string HelpNote(const std::string &command) { return KnownCommand(command).note; }

const char *FormatName(OutputFormat format) {
  static const char *const names[] = {"svg", "png", "csv"}; // in the order of OutputFormat
  return names[static_cast<size_t>(format)];
}

std::optional<int> ParseCommandLine(int argc, char **argv, Arguments &arguments) {
  if (argc < 2) throw UsageError("no command given");
  const std::string first = argv[1];
  // "help [COMMAND]" is "[COMMAND] --help".
  if (first == "help") {
    if (argc > 3) throw UsageError("help takes one command at most");
    if (argc == 2) return Print(MainHelp());
    const std::string topic = argv[2];
    if (topic == "help" || topic == "--help" || topic == "-h") return Print(HelpOfHelp());
    return Print(CommandHelp(KnownCommand(topic)));
  }
  if (first == "--help" || first == "-h") return Print(MainHelp());
  if (first == "--version") return Print("orvane-host " ORVANE_VERSION "\n");
  if (LooksLikeOption(first)) {
    const std::string name = first.substr(0, first.find('='));
    RefuseValueOfHelp(name);
    if (name == "--version") throw UsageError(name + " takes no value");
    // Options belong after the command they are for.
    for (const Command &command : Commands())
      for (const std::vector<Option> *options : {&command.options, &CommonOptions()})
        for (const Option &option : *options)
          if (option.Named(name))
            throw UsageError("options go after the command: orvane-host COMMAND " +
                             Escaped(Abbreviate(first)) + " ...");
    throw UsageError("unknown option " + Quote(first) + DidYouMean(first, {"--help", "--version"}));
  }
  const Command &command = KnownCommand(first);
  arguments.command = command.name;
  for (int i = 2; i < argc && std::string(argv[i]) != "--"; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") return Print(CommandHelp(command));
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

std::string HelpHint(const std::string &command) {
  return "(try orvane-host " + (command.empty() ? std::string() : command + " ") + "--help)";
}

} // namespace orvane
