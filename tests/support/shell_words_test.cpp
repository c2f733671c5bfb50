// How printed commands quote their words: each shell's words as it reads
// them back, and the words no pasted line carries safely. That the lines
// run as pasted is held end to end (validate/run/run_again_test.cpp,
// platforms/windows_validate.sh); this holds the rules where those runs do
// not reach: cmd.exe's quoting of a trailing backslash and of the command's
// name, and each reason.
#include <gtest/gtest.h>

#include "support/shell_words.h"
#include "test_support.h"

namespace orvane::test {
namespace {

TEST(ShellWords, EachShellReadsTheWordsBack) {
  const struct {
    Shell shell;
    std::string word;
    bool first;
    std::string quoted;
  } cases[] = {
      {Shell::Posix, "--strictness", false, "--strictness"},
      {Shell::Posix, "", false, "''"},
      {Shell::Posix, "it's", false, "'it'\\''s'"},
      {Shell::Posix, "caf\xC3\xA9", false, "'caf\xC3\xA9'"},
      {Shell::Posix, "--module=-x.so", false, "--module=-x.so"},
      // A name with '=' would be an assignment.
      {Shell::Posix, "a=b/orvane-host", true, "'a=b/orvane-host'"},
      // A name with a leading '%' is a job to bash, not a command.
      {Shell::Posix, "%oh", true, "'%oh'"},
      {Shell::Posix, "50%", false, "50%"},
      // zsh takes a leading '=' for the path of a command.
      {Shell::Posix, "=m.so", false, "'=m.so'"},
      {Shell::Posix, "a=b", false, "a=b"},
      {Shell::Cmd, "Z:\\orvane\\orvane-host.exe", true, "Z:\\orvane\\orvane-host.exe"},
      {Shell::Cmd, "a,b", false, "a,b"},
      {Shell::Cmd, "a,b", true, "\"a,b\""},
      {Shell::Cmd, "C:\\a b&c", false, "\"C:\\a b&c\""},
      // The C runtime takes a backslash before the closing quote for an
      // escape: it is doubled.
      {Shell::Cmd, "C:\\a b\\", false, "\"C:\\a b\\\\\""},
      {Shell::Cmd, "", false, "\"\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(c.quoted, ShellWord(c.word, c.shell, c.first));
  }
}

// The shells a user of Linux or macOS pastes into, run on the quoted words:
// each prints every word back as it was. A shell that is not installed is
// named in the skip (scripts/test installs them all).
TEST(ShellWords, ThePosixShellsReadTheWordsBack) {
  const std::vector<std::string> words = {
      "=m.so", "~",   "~/x", "a=~/x", "%x",  "50%", "a:b",         "x,y",   "@a",    "+a",   "--a=-b", "it's",
      "{a,b}", "*",   "?",   "[a]",   "#a",  "a#b", "!a",          "^a",    "$HOME", "`id`", "a\\b",   "a b",
      "a;b",   "a&b", "a|b", "(a)",   "<a>", "",    "caf\xC3\xA9", "a=b=c", "-",     "--"};
  std::string script = "printf '%s\\n'";
  std::string expected;
  for (const std::string &word : words) {
    script += " " + ShellWord(word, Shell::Posix);
    expected += word + "\n";
  }
  std::vector<std::string> missing;
  for (const char *shell : {"dash", "bash", "zsh", "ksh"}) {
    SCOPED_TRACE(shell);
    if (RunCommand(std::string("command -v ") + shell).status != 0) {
      missing.push_back(shell);
      continue;
    }
    const CommandResult result = RunCommand(std::string(shell) + " -c " + ShellWord(script, Shell::Posix));
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(expected, result.out);
  }
  if (!missing.empty()) {
    std::string names;
    for (const std::string &name : missing) names += (names.empty() ? "" : ", ") + name;
    GTEST_SKIP() << "not installed, so not run: " << names;
  }
}

TEST(ShellWords, AWordNoPastedLineCarriesIsSaid) {
  const struct {
    Shell shell;
    std::string word;
    const char *why; // null: it can be pasted
  } cases[] = {
      {Shell::Posix, "it's $(x) `y` caf\xC3\xA9", nullptr},
      {Shell::Posix, "a\nb", "a control character"},
      {Shell::Posix, "a\x1B[31m", "a control character"},
      {Shell::Posix, "a\x7F", "a control character"},
      {Shell::Posix, "a\xC2\x9B", "a control character"},
      {Shell::Posix, "a\xFF", "bytes that are not UTF-8"},
      {Shell::Posix, "a\xED\xA0\x80", "bytes that are not UTF-8"},
      {Shell::Posix, "100% \"sure\"", nullptr},
      {Shell::Cmd, "100%", "a percent sign"},
      {Shell::Cmd, "a\"b", "a double quote"},
      {Shell::Cmd, "a b&c^d(e)'f!g", nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    const char *why = Unpasteable(c.word, c.shell);
    EXPECT_EQ(std::string(c.why == nullptr ? "" : c.why), std::string(why == nullptr ? "" : why));
  }
  ShellCommand command(Shell::Posix);
  command.Add("orvane-host", "the program's path").Add("validate").AddOption("--plugin", "a\tb");
  EXPECT_EQ("", command.Text());
  EXPECT_EQ("the value of --plugin holds a control character", command.why());
  EXPECT_EQ((std::vector<std::string>{"orvane-host", "validate", "--plugin", "a\tb"}), command.words());
}

} // namespace
} // namespace orvane::test
