// orvane-host samples: a colour for each sample line of standard input.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "cli/arguments.h"
#include "cli/command_table.h"
#include "cli/input_lines.h"
#include "cli/ior_warning.h"
#include "cli/usage_error.h"
#include "process/crash_report.h"
#include "process/exit_status.h"
#include "runtime/module.h"
#include "samples/sample_lines.h"
#include "shader/fresnel_shader.h"
#include "support/output_file.h"
#include "support/shell_words.h"

namespace orvane {

namespace {

// The longest sample line the host reads; a longer one is refused after this
// many bytes, unread beyond them.
constexpr size_t kMaxSampleLineBytes = 64 * 1024;

// Writes what is gathered in out and empties it.
void Flush(std::string &out) {
  WriteStandardOutput(out);
  out.clear();
}

// A word after samples, where no option takes one: the lines come on
// standard input, as a file's do with the shell's redirection, shown where
// the word names one.
std::string StrayWord(const std::string &word) {
  std::error_code error;
  const bool file = std::filesystem::exists(word, error) && !std::filesystem::is_directory(word, error);
  if (!file || Unpasteable(word, kUsersShell) != nullptr) return "; samples reads standard input";
  return "; samples reads standard input (< " + ShellWord(word, kUsersShell) + ")";
}

// Answers ExitStatus::Unusable at the first malformed line, after the
// answers to those before it.
int Samples(Module &module, const Arguments &) {
  const RegisteredShader &shader = module.FirstShader();
  const FresnelParameters parameters = FresnelParametersOf(shader);
  const std::shared_ptr<ShaderNode> node = module.NewNode(shader.id);
  std::string line, out;
  // What is answered goes out before the host waits for more input, or
  // before the crash line when the module crashes, which names the line.
  InputLines input([&out] { Flush(out); });
  const CrashAnswers crash(out);
  long number = 0;
  SampleRenders renders(*node, parameters);
  ExitStatus status = ExitStatus::Done;
  while (true) {
    const LineRead read = input.Next(line, kMaxSampleLineBytes);
    if (read == LineRead::End) break;
    crash.At(++number);
    std::optional<SampleLine> sample;
    try {
      if (read == LineRead::TooLong)
        throw SampleLineError("longer than " + std::to_string(kMaxSampleLineBytes) + " bytes");
      sample = ParseSampleLine(line);
    } catch (const SampleLineError &error) {
      // What came before the bad line is answered, then the error follows.
      Flush(out);
      std::fprintf(stderr, "orvane-host: samples: line %ld: %s\n", number, error.what());
      status = ExitStatus::Unusable;
      break;
    }
    if (!sample) continue;
    if (renders.Begins(*sample)) WarnOfIorsOutsideLimits(shader, {sample->ior});
    out += FormatColour(renders.Shade(*sample));
    out += '\n';
    if (out.size() > 1 << 16) Flush(out);
  }
  crash.At(0);
  renders.End();
  if (status == ExitStatus::Done && input.error() != 0)
    throw InputError("cannot read standard input: " + std::string(std::strerror(input.error())));
  Flush(out);
  return StatusCode(status);
}

} // namespace

const Command &SamplesCommand() {
  static const Command command = {
      "samples",
      "[OPTIONS] < LINES",
      "Reads 'IOR INVERT NX NY NZ DX DY DZ' lines from standard input ('IOR INVERT NX NY NZ none' for "
      "volume data whose ray is null, 'IOR INVERT none' for a sample without volume data) and writes 'R G "
      "B' for each.",
      {},
      nullptr,
      OnModule(Samples),
      "",
      StrayWord,
  };
  return command;
}

} // namespace orvane
