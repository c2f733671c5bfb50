// What the validator's end-to-end tests share: orvane-host validate run
// with arguments, the lines of its output, its summary as a run that passed
// reads, and its two reports read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "support/sanitizers.h"
#include "test_support.h"

namespace orvane::test {

// The lines of text that start with prefix, a check's without its duration.
std::vector<std::string> LinesStartingWith(const std::string &text, const std::string &prefix);

// The last line of text that is not empty, without its line break.
std::string LastLine(const std::string &text);

// How a crash of the module reads. Under a sanitizer the sanitizer
// catches the fault in the check's process and ends it with its own exit
// status, which the validator reports as the module ending the process.
#if ORVANE_UNDER_SANITIZERS
inline const std::string kCrashed = "the module ended the process (exit status ";
#else
inline const std::string kCrashed = "the module crashed (SIG";
#endif

// orvane-host validate with arguments, run by a shell.
CommandResult Validate(const std::string &arguments);

// The checks a run skips because the system call filter cannot be had here
// (under ThreadSanitizer): the system call check, or none.
size_t SkippedForTheFilter();

// The SKIP lines of a run but the system call check's, where its filter
// cannot be had.
std::vector<std::string> SkippedButForTheFilter(const std::string &out);

// The summary of a run in which every one of checks passed, but the system
// call check where its filter cannot be had, which is skipped; at (" at
// strictness 5 (seed 1)") ends it.
std::string AllPassed(size_t checks, const std::string &at);

// Whether any process still carries mark in its environment.
bool AnyProcessMarked(const std::string &mark);

// What the line that runs again what failed starts with.
inline const std::string kRerunLead = "validate: to run only what failed: ";

// A word as a POSIX shell reads it back.
std::string ShellQuoted(const std::string &word);

// validate run in the background on a module that hangs in Output, the
// validator sent signal once a check's process is in Output (the fixture
// leaves a file there), and waited for: its lines, and its exit status.
CommandResult RunUntilTheCheckHangs(const std::string &arguments, const std::string &signal);

// A run's two reports, base.json and base.xml, removed again at the end of
// the test, and read back: the JSON whole, and JUnit's one test suite.
class Reports {
public:
  explicit Reports(const std::string &base) : json_path_(base + ".json"), junit_path_(base + ".xml") {}
  ~Reports() {
    std::error_code ignored;
    std::filesystem::remove(json_path_, ignored);
    std::filesystem::remove(junit_path_, ignored);
  }
  Reports(const Reports &) = delete;
  Reports &operator=(const Reports &) = delete;

  // What asks validate for both.
  std::string Arguments() const { return " --json " + json_path_ + " --junit " + junit_path_; }
  nlohmann::json Json() const { return nlohmann::json::parse(Slurp(json_path_)); }
  // The suite, as pugixml parses it with options; an empty node, and a
  // failure of the test, when the file does not parse.
  pugi::xml_node Suite(unsigned options = pugi::parse_default) {
    const pugi::xml_parse_result parsed = junit_.load_file(junit_path_.c_str(), options);
    if (!parsed) {
      ADD_FAILURE() << junit_path_ << ": " << parsed.description();
      return {};
    }
    return junit_.child("testsuites").child("testsuite");
  }
  const std::string &junit_path() const { return junit_path_; }

private:
  std::string json_path_, junit_path_;
  pugi::xml_document junit_;
};

} // namespace orvane::test
