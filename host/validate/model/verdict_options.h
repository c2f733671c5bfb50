// The options of a validation run that shape the checks' verdicts, as the run
// took them. The command line's option table says which options these are;
// from them come the options the reports record, the command that runs
// again what did not pass, and the words a check's own process is started
// with.
#ifndef ORVANE_HOST_VALIDATE_MODEL_VERDICT_OPTIONS_H
#define ORVANE_HOST_VALIDATE_MODEL_VERDICT_OPTIONS_H

#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct VerdictOption {
  enum class Role {
    Folder,    // names the plug-in folder: the command gives it; the reports name the module's path instead
    Module,    // names the module's file in it, as Folder does: the file validate located, given or not
    Always,    // the command and the reports give it, given or not
    WhenGiven, // the reports give it; the command only when it was given
  };
  // What the value is, as a report writes it.
  enum class Kind { Text, Integer, Number, Flag };

  std::string name; // as the command line takes it: "--seed"
  // As the command line takes it, "" for a flag that is on; none for a flag
  // that is off, or an option left to a default that is no value ("all
  // cores").
  std::optional<std::string> value;
  Role role = Role::Always;
  Kind kind = Kind::Text;
  bool given = false;
};

// Whether option names the module (its folder or its file), which the
// reports give as the module's path.
inline bool NamesTheModule(const VerdictOption &option) {
  return option.role == VerdictOption::Role::Folder || option.role == VerdictOption::Role::Module;
}

// The words that give each option with a value: "--seed=1", "--in-process".
std::vector<std::string> OptionWords(const std::vector<VerdictOption> &options);

// The name a report gives an option: "host_version" for --host-version.
std::string ReportName(const VerdictOption &option);

} // namespace orvane

#endif
