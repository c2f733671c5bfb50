// Checks run in the validator's own process, one after the other, their steps
// kept for the note of its crash report.
#include "support/fixed_text.h"
#include "validate/checks/run_check.h"
#include "validate/journal/step_journal.h"
#include "validate/runners/check_runner.h"

namespace orvane {

namespace {

// The steps of the check under way, and the note a crash report makes of
// them: "at check finite-output, during Output of the samples line '…'".
class CrashNoteSink : public StepSink {
public:
  // From now on the steps are check's (its id, which lives to the end of
  // the process).
  void Begin(const char *check) {
    Clear(board_);
    check_ = check;
  }
  StepBoard &board() override { return board_; }
  size_t WriteNote(char *buffer, size_t size) override {
    FixedText note(buffer, size);
    note.Append("at check ");
    note.Append(check_);
    // A step being written when the crash came is left out.
    const size_t without_step = note.length();
    note.Append(", during ");
    const size_t step = WriteStep(board_, note.end(), note.room());
    if (step == 0) note.CutTo(without_step);
    note.Wrote(step);
    return note.length();
  }

private:
  StepBoard board_;
  const char *check_ = "";
};

class InProcessRunner : public CheckRunner {
public:
  CheckRun Run(const Check &check, const CheckOptions &options) override {
    note_.Begin(check.id);
    const KeptSteps kept(note_);
    return CheckRun{RunCheck(check, options), {}};
  }

private:
  CrashNoteSink note_;
};

} // namespace

std::unique_ptr<CheckRunner> NewInProcessRunner() { return std::make_unique<InProcessRunner>(); }

} // namespace orvane
