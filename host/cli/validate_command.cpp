// orvane-host validate: its options, each bound to the field of the request
// it sets; the request, once whole, goes to the validator, which does the
// rest.
#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/help_text.h"
#include "cli/usage_error.h"
#include "cli/word_list.h"
#include "process/exit_status.h"
#include "support/numbers.h"
#include "support/quote.h"
#include "support/thread_group.h"

namespace orvane {

namespace {

// validate's request, whole: the module every command names, how this
// program is named, and the options that shape verdicts as they were given.
void CompleteValidateRequest(Arguments &arguments, std::vector<VerdictOption> verdict_options) {
  // The options have put their own values into the request through the table below; these are the
  // values that arrive outside it. RunValidation hands on arguments.validate alone, so whatever
  // the validator needs from the rest of Arguments has to be copied in here.
  ValidateRequest &request = arguments.validate;
  request.options.folder = arguments.folder;
  request.options.host = arguments.host;
  request.program = arguments.program;
  // Taken by value and moved on, so the list is handed over without a second copy.
  request.verdict_options = std::move(verdict_options);
}

// The options that shape the verdicts, as the option tables mark them, and
// what the reports and the rerun command give of each.
std::string VerdictOptionsParagraph() {
  // Each option marked with a role goes into all and into exactly one of the other two, so the
  // closing sentence about the rerun command accounts for every option the first sentence lists.
  std::vector<std::string> all, always, when_given;
  // Common options come first, then validate's own, each in table order. The names are gathered
  // from the tables when the help text is built, so giving an option a role with ShapesVerdicts,
  // or taking it away, changes the paragraph with no edit here.
  for (const std::vector<Option> *table : {&CommonOptions(), &KnownCommand("validate").options})
    for (const Option &option : *table)
      if (option.shapes) {
        // For instance, --strictness is marked Always and lands in all and always; --threads is
        // marked WhenGiven and lands in all and when_given; --list has no role and is passed over.
        all.push_back(option.LongName());
        (*option.shapes == VerdictOption::Role::WhenGiven ? when_given : always).push_back(option.LongName());
      }
  // The wording needs at least one name in each list, or a sentence would be left with a gap.
  // Validate's own table meets that: --strictness and --seed are Always, and --threads, --timeout
  // and --in-process are WhenGiven.
  return HelpParagraph("The options that shape the verdicts are " + Joined(all, ", ", " and ") +
                       ". The reports record each (the module by its path); the command that runs again "
                       "what failed gives " +
                       Joined(always, ", ", " and ") + " always, and " + Joined(when_given, ", ", " and ") +
                       " where they were given.");
}

// After the options in the help: the options that shape the verdicts, and
// the statuses a check can end in.
std::string ValidateMoreHelp() {
  // The rows are copied from the table of statuses into the form HelpTable lays out, so a status
  // added to that table appears in the help without a change here.
  std::vector<HelpEntry> statuses;
  for (const CheckStatusHelp &row : CheckStatusesHelp()) statuses.push_back({row.term, row.text});
  return VerdictOptionsParagraph() + "\nCheck statuses:\n" + HelpTable(statuses);
}

// One value of --skip: a check with its reason (ID=REASON, the reason
// running to the value's end, commas and all), or a list of checks.
void SkipValues(Arguments &arguments, const OptionValue &value) {
  // The option may be repeated, so each call appends to what earlier ones left. Nothing here drops
  // duplicates or looks an ID up.
  std::vector<std::string> &skip = arguments.validate.skip;
  // An equals sign anywhere makes the whole value one entry, stored unsplit with its reason.
  // "fresnel-laws=slow, see notes" stays one entry despite its comma; splitting first would turn "
  // see notes" into a check of its own.
  if (value.Text().find('=') != std::string::npos) {
    skip.push_back(value.Text());
    return;
  }
  // Without a reason, commas separate checks: "fresnel-laws,module-imports" adds two entries.
  const std::vector<std::string> ids = value.List();
  skip.insert(skip.end(), ids.begin(), ids.end());
}

// Answers the validator's exit status; what it cannot take is a usage error.
int RunValidation(const Arguments &arguments) {
  // Only ValidateSetupError is turned into a usage error, so that a request the validator cannot
  // take is reported like any other bad command line. Other exceptions pass through unchanged, and
  // a status that Validate returns, for failed checks as well, is the command's own.
  try {
    return Validate(arguments.validate);
  } catch (const ValidateSetupError &error) {
    throw UsageError(error.what());
  }
}

} // namespace

// The table is built on the first call, and later calls return the same object. Each option's
// lambda returns the address of a field in whichever Arguments it is handed, so the table holds no
// parsed values itself. CompleteValidateRequest then fills in the rest, and RunValidation passes
// the request on. It runs through ByItself and takes no Module, unlike preview and sample, whose
// functions are given one by OnModule.
const Command &ValidateCommand() {
  using Role = VerdictOption::Role;
  // Must stand before command, whose initialiser reads it. The defaults printed for --strictness,
  // --seed and --timeout come from these fields, so the help follows a changed default; "all
  // cores" for --threads is plain text and would have to be edited by hand.
  static const CheckOptions &defaults = DefaultArguments().validate.options;
  // The entries are positional, so the nullptrs hold places and cannot be dropped. The one after
  // the options stands where preview has CheckPreview: validate has no such check of its own, and
  // a request that cannot be run is refused from RunValidation instead. The last three options
  // have empty help texts and fill validate.child rather than the settings a user chooses.
  static const Command command = {
      "validate",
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
      "for the node's container, and on Linux it runs under a filter that fails any system call it makes. "
      "A module whose file links a library or imports a function fails module-imports, which names each; "
      "Orvane's modules import nothing, and the check allows nothing.",
      {Integer(
           "--strictness", "", 1, 10,
           "which checks run and how hard they try: 1 quick structural ones, 2 and 3 more of them and the "
           "shading on fewer samples, 5 what every module should pass, 10 all at the largest sizes",
           std::to_string(defaults.strictness), [](auto &a) { return &a.validate.options.strictness; })
           .ShapesVerdicts(Role::Always),
       Integer("--seed", "N", 0, INT32_MAX,
               "the seed of the random samples and orders, and of the order at strictness 10",
               std::to_string(defaults.seed), [](auto &a) { return &a.validate.options.seed; })
           .ShapesVerdicts(Role::Always),
       Integer("--threads", "N", 1, kMostThreads,
               "threads for the concurrency checks, threads and many-nodes", "all cores",
               [](auto &a) { return &a.validate.options.threads; })
           .ShapesVerdicts(Role::WhenGiven),
       Seconds("--timeout", 86400, "how long one check may take before it counts as hung",
               FormatNumber(defaults.timeout), [](auto &a) { return &a.validate.options.timeout; })
           .ShapesVerdicts(Role::WhenGiven),
       Flag("--list", "list the checks the run would run, in its order, one line each: id, level, title",
            [](auto &a) { return &a.validate.list; }),
       List("--only", "ID,...", "run only these checks", "", [](auto &a) { return &a.validate.only; }),
       Custom("--skip", "ID,...|ID=REASON",
              "leave these checks out; ID=REASON leaves out one and shows it as SKIP with the reason, in the "
              "lines and the reports; may be given again",
              "", SkipValues)
           .Repeatable(),
       Path("--skip-from", "FILE",
            "leave out the checks FILE lists, one a line as --skip takes one (ID or ID=REASON); - for "
            "standard input",
            "", [](auto &a) { return &a.validate.skip_from; }),
       Flag("--failures-only",
            "print only the checks that failed the run, one line counting those skipped, and the summary",
            [](auto &a) { return &a.validate.failures_only; }),
       Path("--json", "FILE", "write a JSON report; - for standard output", "",
            [](auto &a) { return &a.validate.json; }),
       Path("--junit", "FILE", "write a JUnit XML report; - for standard output", "",
            [](auto &a) { return &a.validate.junit; }),
       Path(
           "--save-failures", "FILE",
           "write the failing samples of the checks to FILE as samples lines, each after a comment naming "
           "its "
           "check, what was expected and what was seen, for samples < FILE and compare --samples FILE; - for "
           "standard output",
           "", [](auto &a) { return &a.validate.save_failures; }),
       Flag("--in-process",
            "run every check in this process, for a debugger; a crash of the module then ends the run "
            "(exit status " +
                StatusText(ExitStatus::Crashed) +
                ", naming the check and its step), no timeout holds, and the system call check is skipped",
            [](auto &a) { return &a.validate.options.in_process; })
           .ShapesVerdicts(Role::WhenGiven),
       Text("--run-check", "ID", "", "", [](auto &a) { return &a.validate.child.id; }),
       Custom("--result-handle", "H", "", "",
              [](Arguments &a, const OptionValue &v) {
                // Parsed by hand because the field is a uint64_t and the value has to be checked
                // before it is converted.
                const IntegerText handle = ParseInteger(v.Text());
                // The sign is tested before the cast below, which would turn -1 into
                // 18446744073709551615, a plausible looking handle. Zero is accepted.
                if (handle.kind != IntegerText::Kind::Integer || handle.value < 0)
                  throw UsageError("--result-handle " + Quote(v.Text()) + " is not a handle");
                a.validate.child.result_handle = static_cast<uint64_t>(handle.value);
              }),
       Text("--result-token", "T", "", "", [](auto &a) { return &a.validate.child.result_token; })},
      nullptr,
      ByItself(RunValidation),
      "Holds against modules that crash, hang, exit, print, write to any descriptor, fork, start "
      "processes or daemons, flood their output or call the host out of turn; a module written on "
      "purpose to deceive it is outside what it can judge. When a check did not pass, the run ends with "
      "the command that runs only those again with the options that shape their verdicts, quoted for "
      "a POSIX sh on Linux and macOS and for cmd.exe on Windows; where a name holds what no pasted "
      "line carries safely (a control character, bytes that are not UTF-8; for cmd.exe a double quote "
      "or a percent sign), it says so instead. The checks load the module at --host-version. On a "
      "terminal the check under way is shown as a status line, which its result line replaces.",
      nullptr,
      CompleteValidateRequest,
      ValidateMoreHelp,
  };
  return command;
}

} // namespace orvane
