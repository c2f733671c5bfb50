// The check's side of a check run apart on Windows: the token read from
// standard input, the steps kept to be sent on the result pipe should the
// process crash, the check run, and its frame written.
#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>

#include "support/write_all.h"
#include "validate/checks/run_check.h"
#include "validate/journal/step_journal.h"
#include "validate/runners/child_command_line_windows.h"
#include "validate/runners/child_entry.h"
#include "validate/runners/result_frames.h"

namespace orvane {

namespace {

// The journal's sink in a check's process: a board of its own, whose step
// it sends on the result pipe, framed with the token, when the process
// crashes on its way out.
class FrameSink : public StepSink {
public:
  FrameSink(HANDLE pipe, std::string token) : pipe_(pipe), token_(std::move(token)) {}
  StepBoard &board() override { return board_; }
  // On the thread that crashed, which names its own step. Unlike the
  // other sinks' it allocates, in an exception filter.
  void Crashed() override {
    StepSink::Crashed();
    WriteAll(pipe_, StepFrame(token_, StepText(board_)));
  }

private:
  StepBoard board_;
  HANDLE pipe_;
  std::string token_;
};

LONG WINAPI LeaveLastStep(EXCEPTION_POINTERS *) {
  StepsCrashed();
  return EXCEPTION_CONTINUE_SEARCH; // and the process ends with the exception's code
}

// The token's line on standard input, without its line break.
std::string TokenFromStandardInput() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  std::string token;
  char c = 0;
  DWORD read = 0;
  while (token.size() < 64 && ReadFile(in, &c, 1, &read, nullptr) && read == 1 && c != '\n') token += c;
  return token;
}

} // namespace

int RunCheckInChild(const Check &check, const CheckOptions &options, uint64_t handle,
                    const std::string &token) {
  const HANDLE pipe = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle));
  const std::string frame_token = token == kTokenOnStandardInput ? TokenFromStandardInput() : token;
  // Kept to the end of the process, for a crash on the way out too.
  static const KeptSteps *const kept = new KeptSteps(*new FrameSink(pipe, frame_token));
  static_cast<void>(kept);
  SetUnhandledExceptionFilter(LeaveLastStep);
  WriteAll(pipe, ResultFrame(frame_token, RunCheck(check, options)));
  return 0;
}

} // namespace orvane
