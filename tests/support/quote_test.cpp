// How the host cuts and escapes what it shows of a text: counted in
// characters of the text as given, never inside a UTF-8 sequence or an
// escape, with the cut marked.
#include <gtest/gtest.h>

#include <string>

#include "support/quote.h"

namespace orvane::test {
namespace {

std::string Times(size_t count, const std::string &piece) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

TEST(Cut, CountsCharactersAndCutsBetweenThem) {
  const std::string euro = "\xE2\x82\xAC";
  const struct {
    const char *what;
    std::string text;
    size_t characters;
    std::string cut;
  } cases[] = {
      {"as long as the limit", std::string(60, 'x'), 60, std::string(60, 'x')},
      {"one more", std::string(61, 'x'), 60, std::string(60, 'x') + "..."},
      {"empty", "", 60, ""},
      {"no characters", "abc", 0, "..."},
      {"three-byte characters", Times(61, euro), 60, Times(60, euro) + "..."},
      {"a character across the limit", std::string(59, 'a') + euro + "b", 60,
       std::string(59, 'a') + euro + "..."},
      // A byte that starts no sequence is one character, as its escape is.
      {"stray continuation bytes", std::string(100, '\x80'), 60, std::string(60, '\x80') + "..."},
      {"a sequence cut off by the end", "ab\xE2\x82", 3, "ab\xE2..."},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.cut, Cut(c.text, c.characters));
  }
  EXPECT_EQ(Cut(std::string(100, 'q'), kQuotedLength), Abbreviate(std::string(100, 'q')));
}

// Cut, then escaped: every escape whole, however many of them the text
// holds.
TEST(Cut, NoCutFallsInsideAnEscape) {
  const std::string shown = Escaped(Cut(std::string(200, '\x1B'), 120));
  EXPECT_EQ(Times(120, "\\x1B") + "...", shown);
  EXPECT_EQ("'" + Times(60, "\\n") + "...'", Quote(std::string(61, '\n')));
}

TEST(ModuleText, EscapedAndCutWithItsWholeLength) {
  EXPECT_EQ("Fresnel\\n", ModuleText("Fresnel\n"));
  EXPECT_EQ(std::string(60, 'n'), ModuleText(std::string(60, 'n')));
  EXPECT_EQ(std::string(60, 'n') + "...(61 bytes)", ModuleText(std::string(61, 'n')));
  const std::string alpha = "\xCE\xB1";
  EXPECT_EQ(Times(60, alpha) + "...(200 bytes)", ModuleText(Times(100, alpha)));
  EXPECT_EQ(Times(60, "\\xFF") + "...(64 bytes)", ModuleText(std::string(64, '\xFF')));
}

} // namespace
} // namespace orvane::test
