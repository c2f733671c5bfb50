// orvane-host's command line: its commands and their options, each option
// declared once in the table of command_line.cpp with its name, value, help,
// default and the typed field it sets. The help, every usage error, the
// checks made before a module is loaded and the words a check's own process
// is started with all come from that table.
#ifndef ORVANE_HOST_CLI_COMMAND_LINE_H
#define ORVANE_HOST_CLI_COMMAND_LINE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvane_abi.h"
#include "render/curve.h"
#include "render/preview.h"
#include "runtime/host_table.h"
#include "validate/validator.h"

namespace orvane {

class Module;
struct Arguments;

// What a command does once its command line is read: runs on the module,
// loaded and started as a host starts it, with a crash of it reported; or
// by itself (validate, which loads the module in processes of its own).
// One of the two is set.
struct CommandAction {
  int (*on_module)(Module &module, const Arguments &arguments) = nullptr;
  int (*by_itself)(const Arguments &arguments) = nullptr;
};

// The formats the picture commands write, by the names --format and a
// file's extension give them.
enum class OutputFormat { Svg, Png, Csv };
const char *FormatName(OutputFormat format); // "svg", "png", "csv"
inline const std::vector<OutputFormat> kPreviewFormats = {OutputFormat::Png};
inline const std::vector<OutputFormat> kCurveFormats = {OutputFormat::Svg, OutputFormat::Png,
                                                        OutputFormat::Csv};

struct SampleArguments {
  std::optional<float> ior; // as a container stores it
  bool invert = false;
  bool no_volume = false;
  std::optional<OrvLVector> normal;
  std::optional<OrvLVector> direction;
  bool no_ray = false; // --direction none
};

struct PreviewArguments {
  PreviewOptions options;
  std::string output; // absolute, or "-"
  std::string format; // --format; empty: from the output's name
  bool quiet = false;
};

struct CurveArguments {
  std::vector<float> iors = DefaultCurveIors();
  bool csv = false;
  std::string output;                       // absolute, or "-"; empty: standard output
  std::string format;                       // --format; empty: from the output's name
  std::optional<CurveSize> size;            // a plot's; empty: the page's own
  OutputFormat written = OutputFormat::Csv; // what the checks settled on
};

struct CompareArguments {
  std::string folder; // the second module's plug-in folder, absolute; empty: the first's
  std::string module; // the second module's file; empty: the one for this platform
  uint64_t seed = 1;
  int32_t count = 4000; // random samples beside the edge cases
};

// Everything a command line says, converted and checked.
struct Arguments {
  std::string command;
  CommandAction action;
  std::string program;            // how printed commands name this program (ProgramName)
  std::vector<std::string> given; // the long names of the options given
  std::string folder;             // the plug-in folder, absolute
  HostOptions host;
  SampleArguments sample;
  PreviewArguments preview;
  CurveArguments curve;
  ValidateRequest validate; // whole once the command line is read
  CompareArguments compare;
};

// Parses argv into arguments, every value converted and every check that
// needs no module made. Answers an exit status when it printed help or the
// version and nothing is left to do; otherwise nothing. UsageError for
// anything it cannot take.
std::optional<int> ParseCommandLine(int argc, char **argv, Arguments &arguments);

// The commands, in the order the help lists them.
std::vector<std::string> CommandNames();

// An option as a command's help shows it: the term ("--ior X", "-o,
// --output FILE.png"), what it is, the value that holds when it is not
// given ("" for none), and what requires it ("required", "required without
// --csv"; "" when nothing does).
struct OptionRow {
  std::string term;
  std::string help;
  std::string fallback;
  std::string required;
};
// The options the help of command lists, in its order: the command's own,
// then those every command takes. UsageError for an unknown command.
std::vector<OptionRow> HelpRows(const std::string &command);
// The paragraph the help of command adds below what the command does, or "".
std::string HelpNote(const std::string &command);

// What a usage error ends with: "(try orvane-host COMMAND --help)", or
// "(try orvane-host --help)" before a command is known ("").
std::string HelpHint(const std::string &command);

} // namespace orvane

#endif
