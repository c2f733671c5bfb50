// Everything a command line says, converted and checked: the typed fields
// that the options of each command, declared in its own file, are bound to.
#ifndef ORVANE_HOST_CLI_ARGUMENTS_H
#define ORVANE_HOST_CLI_ARGUMENTS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/output_format.h"
#include "orvane_abi.h"
#include "render/curve.h"
#include "render/preview.h"
#include "runtime/host_table.h"
#include "validate/validator.h"

namespace orvane {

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
  uint32_t ulp = 0;     // units in the last place two components may lie apart; 0: bit for bit
};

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

// What the defaults are: a command line that gives no option. The help shows
// them from here.
inline const Arguments &DefaultArguments() {
  static const Arguments defaults;
  return defaults;
}

} // namespace orvane

#endif
