// Command lines the host prints for a user to paste into a shell and run:
// each word quoted so that the shell reads back the same bytes, or, where a
// word holds bytes no pasted line carries safely, the reason instead of the
// line. The shell is the one a user of the platform types into: POSIX sh on
// Linux and macOS (dash, bash, zsh and ksh read the words alike), cmd.exe on
// Windows.
#ifndef ORVANE_HOST_SUPPORT_SHELL_WORDS_H
#define ORVANE_HOST_SUPPORT_SHELL_WORDS_H

#include <string>
#include <vector>

namespace orvane {

enum class Shell {
  // Single quotes hold any byte but NUL; a quote is written '\''.
  Posix,
  // Double quotes, read back by the C runtime's rules (backslashes before
  // the closing quote doubled). cmd.exe expands %NAME% even inside them, and
  // a double quote inside would end them: a word with either cannot be
  // pasted. Windows names hold neither, but for the percent sign.
  Cmd,
};

#ifdef _WIN32
inline constexpr Shell kUsersShell = Shell::Cmd;
#else
inline constexpr Shell kUsersShell = Shell::Posix;
#endif

// Why word cannot go into a line pasted into shell ("a control character",
// "bytes that are not UTF-8", for cmd.exe also "a double quote" and "a
// percent sign"), or null when it can. A control character (C0, DEL, C1)
// would break the line or steer the terminal that shows it.
const char *Unpasteable(const std::string &word, Shell shell);

// word as shell reads it back: bare when it holds only characters no shell
// treats specially, else quoted. For sh, a word that starts with '=' (zsh
// expands it to a command's path) is quoted too, and the command's name
// (first) for any '=' (an assignment) or '%' (a job to bash); for cmd.exe
// the name for ',' and '='. For a word Unpasteable accepts.
std::string ShellWord(const std::string &word, Shell shell, bool first = false);

// A command line, word by word.
class ShellCommand {
public:
  explicit ShellCommand(Shell shell = kUsersShell) : shell_(shell) {}

  // A word; what names it in the reason a line cannot be shown ("the
  // program's path").
  ShellCommand &Add(const std::string &word, const std::string &what = "");
  // An option and its value as two words, or as one, "--name=value", when
  // the value starts with '-', so that it is not read as an option.
  ShellCommand &AddOption(const std::string &name, const std::string &value);

  // The words as they are, unquoted.
  const std::vector<std::string> &words() const { return words_; }
  // The line as the shell reads it back; "" when a word cannot be pasted.
  std::string Text() const;
  // Why no line can be shown ("the value of --plugin holds a control
  // character"); "" when one can.
  const std::string &why() const { return why_; }
  // The same as a line says it in place of the command: "no command line
  // can be shown, since the value of --plugin holds a control character";
  // "" when one can.
  std::string WhyNoLine() const;

private:
  Shell shell_;
  std::vector<std::string> words_;
  std::string why_; // for the first word that cannot be pasted
};

} // namespace orvane

#endif
