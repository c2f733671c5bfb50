/*
 * Turns resource text into tokens in one pass, then lets a parser walk them with one token of
 * lookahead. Tokenize runs a Lexer once: it skips blanks and comments, notes the line, and picks a
 * reader by the next character, which leaves the position just past the token. TokenReader holds
 * the result, and its Expect methods look at the current token first and step over it only when it
 * passes. Both halves stop at the first fault by throwing ResourceError with the file and line.
 * The End token closing the list is what keeps the reader within it.
 */
#include "resources/resource_lexer.h"

#include <cmath>
#include <cstdint>

#include "support/numbers.h"
#include "support/quote.h"
#include "support/utf8.h"

namespace orvane {

namespace {

// The message with every word of it no longer than a quote may be: the
// identifiers and numbers an error names come from the file, and one of a
// megabyte must not make a line of a megabyte. A token quoted already, with
// its quotes and the punctuation after it, is left as it is.
std::string CutLongWords(const std::string &message) {
  constexpr size_t kLongestWord = kQuotedLength + 8;
  std::string out;
  size_t i = 0;
  while (i < message.size()) {
    // Splitting at single spaces keeps the spacing: two in a row have an empty word between them,
    // and both are written back.
    const size_t space = message.find(' ', i);
    const size_t end = space == std::string::npos ? message.size() : space;
    const std::string word = message.substr(i, end - i);
    // Longer than kLongestWord characters: Cut would shorten it.
    out += Cut(word, kLongestWord) == word ? word : Abbreviate(word);
    if (space == std::string::npos) break;
    out += ' ';
    i = space + 1;
  }
  return out;
}

} // namespace

// Only the message is shortened; the file name is kept whole. A line of 0 drops the number, so
// what() then reads "FILE: message".
ResourceError::ResourceError(const std::string &file, int line, const std::string &message)
    : std::runtime_error(file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " +
                         CutLongWords(message)),
      file_(file), line_(line), message_(CutLongWords(message)) {}

namespace {

bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }

// Holds references to the file name and text, so both must outlive it; Tokenize uses it only
// within one expression.
class Lexer {
public:
  Lexer(const std::string &file, const std::string &text) : file_(file), text_(text) {}

  std::vector<Token> Run() {
    // A UTF-8 byte order mark is skipped only at the very start; between later tokens the same
    // bytes are refused.
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;
    bool line_start = true;
    while (true) {
      const bool newline = SkipSpaceAndComments();
      // Stays true across blanks and comments, so an indented '#' still starts a line. A block
      // comment that spans lines counts as a line end too.
      line_start = line_start || newline;
      if (i_ >= text_.size()) break;
      const char c = text_[i_];
      if (c == '#') {
        if (!line_start) Fail("'#' must start a line");
        ++i_;
        if (i_ >= text_.size() || !IsIdentifierStart(text_[i_])) Fail("expected a directive after '#'");
        Push(Token::Kind::Directive, ReadIdentifier());
      } else if (IsIdentifierStart(c)) {
        Push(Token::Kind::Identifier, ReadIdentifier());
      } else if (IsDigit(c) || c == '.' ||
                 ((c == '-' || c == '+') && i_ + 1 < text_.size() &&
                  (IsDigit(text_[i_ + 1]) || text_[i_ + 1] == '.'))) {
        ReadNumber();
      } else if (c == '"') {
        Push(Token::Kind::String, ReadString());
      } else if (c == '{' || c == '}' || c == ';' || c == '=' || c == ',') {
        Push(Token::Kind::Punct, std::string(1, c));
        ++i_;
      } else {
        // char may be signed, so bytes from 0x80 up are made unsigned before they are compared and
        // printed.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F) Fail("unexpected byte 0x" + Hex(u));
        Fail(std::string("unexpected character '") + c + "'");
      }
      line_start = false;
    }
    // TokenReader relies on this last token: its Peek does no bounds check, and Next does not move
    // past End.
    tokens_.push_back(Token{Token::Kind::End, "", line_});
    // tokens_ is a member, so without the move the whole list would be copied. The Lexer is spent
    // after this.
    return std::move(tokens_);
  }

private:
  static std::string Hex(unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string{digits[(value >> 4) & 15], digits[value & 15]};
  }

  [[noreturn]] void Fail(const std::string &message) const { throw ResourceError(file_, line_, message); }

  void Push(Token::Kind kind, std::string text) {
    tokens_.push_back(Token{kind, std::move(text), token_line_});
  }

  // Skips blanks and comments; true if a line ended on the way.
  bool SkipSpaceAndComments() {
    bool newline = false;
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (c == '\n') {
        ++line_;
        ++i_;
        newline = true;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++i_;
      } else if (c == '/' && i_ + 1 < text_.size() && text_[i_ + 1] == '/') {
        while (i_ < text_.size() && text_[i_] != '\n') SkipChar();
      } else if (c == '/' && i_ + 1 < text_.size() && text_[i_ + 1] == '*') {
        // Kept so that an unterminated comment is reported where it opens, not at the end of the
        // file.
        const int start = line_;
        i_ += 2;
        while (i_ + 1 < text_.size() && !(text_[i_] == '*' && text_[i_ + 1] == '/')) {
          if (text_[i_] == '\n') {
            ++line_;
            newline = true;
          }
          SkipChar();
        }
        if (i_ + 1 >= text_.size()) throw ResourceError(file_, start, "unterminated comment");
        i_ += 2;
      } else {
        break;
      }
    }
    // The next token starts here, so this is the line Push gives it. No token spans lines, since a
    // raw line break ends a string with an error.
    token_line_ = line_;
    return newline;
  }

  // Steps over one character, checking that it is valid UTF-8.
  void SkipChar() {
    // A length of 0 means no valid sequence starts here. It has to be refused, as adding it would
    // leave the position unchanged and the calling loops would never end.
    const size_t length = Utf8SequenceLength(text_, i_);
    if (length == 0) Fail("invalid UTF-8");
    if (text_[i_] == '\0') Fail("unexpected byte 0x00");
    i_ += length;
  }

  std::string ReadIdentifier() {
    const size_t start = i_;
    while (i_ < text_.size() && IsIdentifierChar(text_[i_])) ++i_;
    return text_.substr(start, i_ - start);
  }

  void ReadNumber() {
    const size_t start = i_;
    if (text_[i_] == '-' || text_[i_] == '+') ++i_;
    bool real = false;
    // compare looks at no more characters than are left, so a lone "0" at the end of the text is
    // fine here.
    if (text_.compare(i_, 2, "0x") == 0 || text_.compare(i_, 2, "0X") == 0) {
      i_ += 2;
      const size_t digits = i_;
      while (i_ < text_.size() && IsHexDigit(text_[i_])) ++i_;
      if (i_ == digits) Fail("expected hexadecimal digits after '0x'");
    } else {
      // Counts digits on both sides of the point together: "1." and ".5" pass, while "." alone
      // fails.
      size_t digits = 0;
      while (i_ < text_.size() && IsDigit(text_[i_])) {
        ++i_;
        ++digits;
      }
      if (i_ < text_.size() && text_[i_] == '.') {
        real = true;
        ++i_;
        while (i_ < text_.size() && IsDigit(text_[i_])) {
          ++i_;
          ++digits;
        }
      }
      if (digits == 0) Fail("expected digits in a number");
      if (i_ < text_.size() && (text_[i_] == 'e' || text_[i_] == 'E')) {
        real = true;
        ++i_;
        if (i_ < text_.size() && (text_[i_] == '-' || text_[i_] == '+')) ++i_;
        const size_t exponent = i_;
        while (i_ < text_.size() && IsDigit(text_[i_])) ++i_;
        if (i_ == exponent) Fail("expected digits in the exponent of a number");
      }
    }
    // A number must not run into a name or another point: "12ab", "0x1G" and "1.2.3" are refused.
    // A sign may follow directly, so "1-2" gives the two tokens 1 and -2.
    if (i_ < text_.size() && (IsIdentifierChar(text_[i_]) || text_[i_] == '.'))
      Fail("unexpected '" + std::string(1, text_[i_]) + "' after a number");
    // The text keeps its sign and prefix; its value is worked out only when a parser asks
    // TokenReader for a number.
    Push(real ? Token::Kind::Real : Token::Kind::Integer, text_.substr(start, i_ - start));
  }

  std::string ReadString() {
    std::string out;
    ++i_; // the opening quote
    while (true) {
      if (i_ >= text_.size() || text_[i_] == '\n') Fail("unterminated string");
      const char c = text_[i_];
      if (c == '"') {
        ++i_;
        return out;
      }
      if (c != '\\') {
        // Copies the whole UTF-8 sequence that SkipChar has checked, so the decoded text stays
        // valid UTF-8.
        const size_t before = i_;
        SkipChar();
        out.append(text_, before, i_ - before);
        continue;
      }
      if (i_ + 1 >= text_.size()) Fail("unterminated string");
      const char e = text_[i_ + 1];
      i_ += 2;
      switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'u': {
        unsigned code = 0;
        // The position moves with the digit count, so after the fourth digit it is already past
        // the escape.
        for (int k = 0; k < 4; ++k, ++i_) {
          if (i_ >= text_.size() || !IsHexDigit(text_[i_]))
            Fail("expected four hexadecimal digits after \\u");
          const char h = text_[i_];
          code = code * 16 + static_cast<unsigned>(IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        if (code == 0) Fail("\\u0000 is not allowed in a string");
        // Surrogates have no UTF-8 form, and two escapes are not joined into a pair. A character
        // above U+FFFF has to be written directly.
        if (code >= 0xD800 && code <= 0xDFFF) Fail("\\u escape names a surrogate");
        AppendUtf8(out, code);
        break;
      }
      default:
        // Only a printable ASCII character is repeated in the message. A backslash before a line
        // break ends up here, so strings cannot be continued on the next line.
        if (static_cast<unsigned char>(e) < 0x20 || static_cast<unsigned char>(e) >= 0x7F)
          Fail("unknown escape in a string");
        Fail(std::string("unknown escape '\\") + e + "' in a string");
      }
    }
  }

  const std::string &file_;
  const std::string &text_;
  size_t i_ = 0;
  int line_ = 1;
  int token_line_ = 1;
  std::vector<Token> tokens_;
};

} // namespace

std::vector<Token> Tokenize(const std::string &file, const std::string &text) {
  return Lexer(file, text).Run();
}

// A string is named only by its kind, so its contents stay out of messages. A directive gets back
// the '#' that its token text lacks.
std::string Describe(const Token &token) {
  switch (token.kind) {
  case Token::Kind::End: return "end of file";
  case Token::Kind::String: return "a string";
  case Token::Kind::Directive: return Quote("#" + token.text);
  default: return Quote(token.text);
  }
}

// tokens must end with an End token, as Tokenize's result does; an empty list would leave Peek
// nothing to return.
TokenReader::TokenReader(std::string file, std::vector<Token> tokens)
    : file_(std::move(file)), tokens_(std::move(tokens)) {}

// Returns the token stepped over. The reference stays good while the reader lives, since the list
// is not changed after construction; at End the same token is returned every time.
const Token &TokenReader::Next() {
  const Token &token = tokens_[position_];
  if (token.kind != Token::Kind::End) ++position_;
  return token;
}

bool TokenReader::PeekPunct(char c) const { return Peek().kind == Token::Kind::Punct && Peek().text[0] == c; }

// The kind is compared too, so a quoted string with the same text does not count as the word.
bool TokenReader::PeekWord(const char *word) const {
  return Peek().kind == Token::Kind::Identifier && Peek().text == word;
}

void TokenReader::Fail(const Token &at, const std::string &message) const {
  throw ResourceError(file_, at.line, message);
}

void TokenReader::ExpectPunct(char c, const char *where) {
  if (!PeekPunct(c))
    Fail(Peek(), std::string("expected '") + c + "' " + where + ", found " + Describe(Peek()));
  Next();
}

std::string TokenReader::ExpectIdentifier(const char *what) {
  if (Peek().kind != Token::Kind::Identifier)
    Fail(Peek(), std::string("expected ") + what + ", found " + Describe(Peek()));
  return Next().text;
}

void TokenReader::ExpectWord(const char *word) {
  if (!PeekWord(word)) Fail(Peek(), std::string("expected ") + word + ", found " + Describe(Peek()));
  Next();
}

std::string TokenReader::ExpectString(const char *what) {
  if (Peek().kind != Token::Kind::String)
    Fail(Peek(), std::string("expected ") + what + " in double quotes, found " + Describe(Peek()));
  return Next().text;
}

// Numbers are read as the command line reads them (support/numbers), in no
// locale: every form the files allow, a real's and an integer's, is one
// that reader takes whole. An integer is a number of any size here, not one
// of 32 bits: 4294967296 is as much a limit of a REAL as 4294967296.0.
double TokenReader::ExpectNumber(const char *what) {
  const Token &token = Peek();
  if (token.kind != Token::Kind::Integer && token.kind != Token::Kind::Real)
    Fail(token, std::string("expected ") + what + ", found " + Describe(token));
  const std::optional<double> value = ParseDouble(token.text);
  if (!value) Fail(token, token.text + " is not a number");
  // Beyond the largest double it is refused; below the smallest it is the
  // zero or the subnormal IEEE rounding gives.
  if (std::isinf(*value)) Fail(token, token.text + " is out of range");
  // Stepping on only after the checks leaves a refused token current.
  Next();
  return *value;
}

// Takes only tokens written as integers, so 1.0 and 1e3 are refused even though their values are
// whole. The result lies in the int32_t range and can be narrowed without loss: 2147483647 passes,
// 2147483648 does not.
long long TokenReader::ExpectInteger(const char *what) {
  const Token &token = Peek();
  if (token.kind != Token::Kind::Integer)
    Fail(token, std::string("expected ") + what + " (an integer), found " + Describe(token));
  const IntegerText value = ParseInteger(token.text, IntegerNotation::DecimalOrHex);
  if (value.kind == IntegerText::Kind::NotInteger) Fail(token, token.text + " is not an integer");
  if (value.kind == IntegerText::Kind::TooLarge || value.value < INT32_MIN || value.value > INT32_MAX)
    Fail(token, token.text + " does not fit in 32 bits");
  Next();
  return value.value;
}

} // namespace orvane
