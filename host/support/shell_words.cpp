#include "support/shell_words.h"

#include <cstring>

#include "support/utf8.h"

namespace orvane {

namespace {

// Whether c may stand in a bare word: letters, digits, and what neither
// shell gives a meaning to there ('~', '#', '!', '^', globs, braces and
// quotes are quoted). A command's name holds no '=' (it would be an
// assignment) nor '%' (bash takes a leading one for a job).
bool Plain(unsigned char c, Shell shell, bool first) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (shell == Shell::Posix) return std::strchr(first ? "_./:,@+-" : "_./:,@%+-=", c) != nullptr;
  return std::strchr(first ? "_.:\\/+@-" : "_.:\\/+@-,=", c) != nullptr;
}

std::string PosixQuoted(const std::string &word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// In double quotes as the C runtime reads an argument back: backslashes
// stand for themselves but before a double quote, so those before the
// closing one are doubled.
std::string CmdQuoted(const std::string &word) {
  const size_t last = word.find_last_not_of('\\');
  const size_t trailing = word.size() - (last == std::string::npos ? 0 : last + 1);
  return "\"" + word + std::string(trailing, '\\') + "\"";
}

} // namespace

const char *Unpasteable(const std::string &word, Shell shell) {
  for (size_t i = 0; i < word.size();) {
    const unsigned char byte = static_cast<unsigned char>(word[i]);
    const size_t length = Utf8SequenceLength(word, i);
    if (length == 0) return "bytes that are not UTF-8";
    if (IsControlCharacter(word, i, length)) return "a control character";
    if (shell == Shell::Cmd && byte == '"') return "a double quote";
    if (shell == Shell::Cmd && byte == '%') return "a percent sign";
    i += length;
  }
  return nullptr;
}

std::string ShellWord(const std::string &word, Shell shell, bool first) {
  // zsh reads a word that starts with '=' as the path of the command it
  // names ("=m.so": "m.so not found").
  bool plain = !word.empty() && !(shell == Shell::Posix && word[0] == '=');
  for (const char c : word) plain = plain && Plain(static_cast<unsigned char>(c), shell, first);
  if (plain) return word;
  return shell == Shell::Posix ? PosixQuoted(word) : CmdQuoted(word);
}

ShellCommand &ShellCommand::Add(const std::string &word, const std::string &what) {
  if (why_.empty())
    if (const char *why = Unpasteable(word, shell_))
      why_ = (what.empty() ? "the word " + std::to_string(words_.size() + 1) : what) + " holds " + why;
  words_.push_back(word);
  return *this;
}

ShellCommand &ShellCommand::AddOption(const std::string &name, const std::string &value) {
  const std::string what = "the value of " + name;
  if (value.rfind('-', 0) == 0) return Add(name + "=" + value, what);
  Add(name);
  return Add(value, what);
}

std::string ShellCommand::Text() const {
  if (!why_.empty()) return "";
  std::string line;
  for (size_t i = 0; i < words_.size(); ++i)
    line += (i == 0 ? "" : " ") + ShellWord(words_[i], shell_, i == 0);
  return line;
}

std::string ShellCommand::WhyNoLine() const {
  return why_.empty() ? "" : "no command line can be shown, since " + why_;
}

} // namespace orvane
