// The validator's stop on Windows: a console control handler for Ctrl-C,
// Ctrl-Break and the console's closing.
#include <windows.h>

#include "validate/stop/stop_requests.h"

namespace orvane {

namespace {

volatile LONG interrupted = 0;
// Whether a second stop request ends the validator (CatchInterruptions).
volatile LONG second_ends = 0;

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // FALSE hands the event on to the default handler, which ends the process.
  if (InterlockedExchange(&interrupted, 1) != 0 && second_ends != 0) return FALSE;
  return TRUE;
}

} // namespace

bool ValidatorInterrupted() { return interrupted != 0; }

void SecondStopEnds() { InterlockedExchange(&second_ends, 1); }

std::chrono::nanoseconds TimeStopped() { return std::chrono::nanoseconds(0); }

void CatchInterruptions(bool checks_in_this_process) {
  second_ends = checks_in_this_process ? 1 : 0;
  SetConsoleCtrlHandler(OnControl, TRUE);
}

} // namespace orvane
