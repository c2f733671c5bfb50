/*
 * Builds the command line that starts this program again for one check, quoting each word so that
 * the child's parser reads back the same text.
 */
#include "validate/runners/child_command_line_windows.h"

#include <cstdint>

#include "support/windows_text.h"

namespace orvane {

namespace {

// An argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring &argument) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    // Backslashes wait here until the next character tells whether to double them: a\b keeps its
    // one, a\"b gets three before the quote.
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // The closing quote follows, so a trailing run is doubled, or it would escape that quote.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

} // namespace

std::wstring ChildCommandLine(const std::wstring &executable, const Check &check,
                              const std::vector<std::string> &option_words, HANDLE result) {
  // The handle goes as a decimal number, which is good in the child only if inherited.
  std::vector<std::string> arguments = {"validate",
                                        "--run-check",
                                        check.id,
                                        "--result-handle",
                                        std::to_string(reinterpret_cast<uintptr_t>(result)),
                                        "--result-token",
                                        kTokenOnStandardInput};
  arguments.insert(arguments.end(), option_words.begin(), option_words.end());
  std::wstring line = Quoted(executable);
  for (const std::string &argument : arguments) line += L" " + Quoted(Wide(argument));
  return line;
}

} // namespace orvane
