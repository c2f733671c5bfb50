// Tokens of the host's resource files: identifiers, numbers, strings,
// punctuation and preprocessor directives, each with its line.
#ifndef ORVANE_HOST_RESOURCES_RESOURCE_LEXER_H
#define ORVANE_HOST_RESOURCES_RESOURCE_LEXER_H

#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

// A resource file that cannot be used: the file, the line (0 when the fault
// is not on a line) and what is wrong. what() reads "FILE:LINE: message".
class ResourceError : public std::runtime_error {
public:
  ResourceError(const std::string &file, int line, const std::string &message);
  const std::string &file() const { return file_; }
  int line() const { return line_; }
  const std::string &message() const { return message_; }

private:
  std::string file_;
  int line_;
  std::string message_;
};

struct Token {
  enum class Kind { Identifier, Integer, Real, String, Punct, Directive, End };
  Kind kind;
  std::string text; // as written; for strings the decoded UTF-8 text; for
                    // directives the name after '#'
  int line;
};

// Splits text into tokens; the last one is End. file names the file in errors.
std::vector<Token> Tokenize(const std::string &file, const std::string &text);

// Reads the tokens in order, with the checks every parser needs.
class TokenReader {
public:
  TokenReader(std::string file, std::vector<Token> tokens);

  const Token &Peek() const { return tokens_[position_]; }
  const Token &Next();
  bool AtEnd() const { return Peek().kind == Token::Kind::End; }
  bool PeekPunct(char c) const;
  bool PeekWord(const char *word) const;

  // Each of these consumes the token or throws, saying what was expected and
  // what was seen.
  void ExpectPunct(char c, const char *where);
  std::string ExpectIdentifier(const char *what);
  void ExpectWord(const char *word);
  std::string ExpectString(const char *what);
  // A number, integer or real.
  double ExpectNumber(const char *what);
  long long ExpectInteger(const char *what);

  [[noreturn]] void Fail(const Token &at, const std::string &message) const;
  const std::string &file() const { return file_; }

private:
  std::string file_;
  std::vector<Token> tokens_;
  size_t position_ = 0;
};

// How a token reads in an error message: `'{'`, `end of file`, ...
std::string Describe(const Token &token);

} // namespace orvane

#endif
