#include "cli/arguments.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "shader/fresnel_shader.h"
#include "support/output_file.h"

#include "support/numbers.h"
#include "support/quote.h"

namespace orvane {

namespace {

std::vector<std::string> SplitCommas(const std::string &text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

} // namespace

double NumberArgument(const std::string &text, const std::string &option) {
  const std::optional<double> value = ParseDouble(text);
  if (!value) throw UsageError(option + " " + Quote(text) + " is not a number");
  return *value;
}

int32_t IntegerArgument(const std::string &text, const std::string &option) {
  return IntegerArgument(text, option, INT32_MIN, INT32_MAX);
}

int32_t IntegerArgument(const std::string &text, const std::string &option, int32_t min, int32_t max) {
  const IntegerText parsed = ParseInteger(text);
  if (parsed.kind != IntegerText::Kind::Integer || parsed.value < INT32_MIN || parsed.value > INT32_MAX)
    throw UsageError(option + " " + Quote(text) + " is not a 32-bit integer");
  if (parsed.value < min || parsed.value > max)
    throw UsageError(option + " " + Abbreviate(text) + " is not between " + std::to_string(min) + " and " +
                     std::to_string(max));
  return static_cast<int32_t>(parsed.value);
}

OrvLVector VectorArgument(const std::string &text, const std::string &option) {
  const std::vector<std::string> parts = SplitCommas(text);
  if (parts.size() != 3) throw UsageError(option + " expects X,Y,Z, found " + Quote(text));
  return OrvLVector{NumberArgument(parts[0], option), NumberArgument(parts[1], option),
                    NumberArgument(parts[2], option)};
}

std::vector<std::string> ListArgument(const std::string &text, const std::string &option) {
  const std::vector<std::string> parts = SplitCommas(text);
  for (const std::string &part : parts)
    if (part.empty()) throw UsageError(option + " expects NAME,NAME,..., found " + Quote(text));
  return parts;
}

std::vector<float> IndexListArgument(const std::string &text, const std::string &option) {
  std::vector<float> indices;
  for (const std::string &part : SplitCommas(text)) indices.push_back(ToSingle(NumberArgument(part, option)));
  return indices;
}

std::string AbsolutePath(const std::string &path) {
  if (path == kStandardOutputPath) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) throw InputError("cannot make " + Quote(path) + " absolute: " + error.message());
  return absolute.string();
}

bool OnTerminal(int descriptor) {
#ifdef _WIN32
  return _isatty(descriptor) != 0;
#else
  return isatty(descriptor) != 0;
#endif
}

void RefuseOutputOntoPlugin(const std::string &output, const std::string &module_path,
                            const std::string &folder) {
  RefuseOutputOnto(output, module_path, "the module under test");
  RefuseOutputOnto(output, folder + "/res", "in the plug-in's resources");
}

void WarnOfIorOutsideLimits(const RegisteredShader &shader, float ior) {
  static bool warned = false;
  if (warned) return;
  const std::string why = IorOutsideLimits(shader, ior);
  if (why.empty()) return;
  warned = true;
  std::fprintf(stderr, "orvane-host: warning: %s; it is shaded as given\n", why.c_str());
}

} // namespace orvane
