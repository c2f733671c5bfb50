/*
 * Reads a whole file of sample lines, or standard input, into memory. The path becomes a
 * descriptor that stays open while lines are pulled from it one at a time; each is parsed and
 * gathered. A parse error knows nothing of its place, so the reading loop rethrows it with the
 * file's name and line number.
 */
#include "cli/sample_file.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "cli/usage_error.h"

namespace orvane {

namespace {

// What "-" stands for: standard input.
constexpr const char *kStandardInputPath = "-";

// The descriptor the file at path is read through, closed when it goes
// unless it is standard input.
class InputFile {
public:
  explicit InputFile(const std::string &path) {
    // Leaves descriptor_ at 0, standard input, which the destructor does not close.
    if (path == kStandardInputPath) return;
#ifdef _WIN32
    descriptor_ = _open(path.c_str(), _O_RDONLY | _O_BINARY);
#else
    descriptor_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (descriptor_ < 0) throw InputError("cannot read " + path + ": " + std::strerror(errno));
  }
  ~InputFile() {
    if (descriptor_ == 0) return;
#ifdef _WIN32
    _close(descriptor_);
#else
    close(descriptor_);
#endif
  }
  int descriptor() const { return descriptor_; }
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

private:
  int descriptor_ = 0;
};

} // namespace

bool NextSample(InputLines &input, std::string &line, std::optional<SampleLine> &sample) {
  const LineRead read = input.Next(line, kMaxSampleLineBytes);
  if (read == LineRead::End) return false;
  if (read == LineRead::TooLong)
    throw SampleLineError("longer than " + std::to_string(kMaxSampleLineBytes) + " bytes");
  sample = ParseSampleLine(line);
  return true;
}

std::vector<SampleLine> ReadSampleFile(const std::string &path, size_t most) {
  const std::string name = path == kStandardInputPath ? "standard input" : path;
  const InputFile file(path);
  InputLines input([] {}, file.descriptor());
  std::vector<SampleLine> samples;
  std::string line;
  for (size_t number = 1;; ++number) {
    std::optional<SampleLine> sample;
    try {
      if (!NextSample(input, line, sample)) break;
    } catch (const SampleLineError &error) {
      throw InputError(name + ":" + std::to_string(number) + ": " + error.what());
    }
    if (!sample) continue;
    // Tested before the push, so exactly most samples pass, and so do comments after them.
    if (samples.size() == most)
      throw InputError(name + " holds more than " + std::to_string(most) + " samples");
    samples.push_back(*sample);
  }
  // The loop also stops when reading fails; without this a file cut short would pass as a shorter
  // one.
  if (input.error() != 0) throw InputError("cannot read " + name + ": " + std::strerror(input.error()));
  return samples;
}

} // namespace orvane
