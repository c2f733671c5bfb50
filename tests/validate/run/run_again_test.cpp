// What a failing run says to do next: the samples line that reproduces a
// failure, and the command that runs again only what failed, which runs as
// pasted from a shell whatever the names of the plug-in folder and module,
// and asks what the reports say the run was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <utility>

#include "test_support.h"
#include "validate/validate_runs.h"

namespace orvane::test {
namespace {

// A failing sample is quoted as the line `samples` reproduces it from, with
// the invert switch the check used; and the run ends with the command that
// runs only what failed, which runs as printed from a shell, even from a
// folder whose name a shell would otherwise take apart.
TEST(Validate, AFailureSaysHowToReproduceItAndRunItAgain) {
  const std::string root = TempFile("it's a $(folder) `x`");
  const std::string folder = root + "/ignore invert";
  std::filesystem::create_directories(root);
  std::filesystem::copy(Fixture("ignore_invert"), folder, std::filesystem::copy_options::recursive);
  const std::string plugin = " --plugin " + ShellQuoted(folder);
  const CommandResult result = Validate("--only loads,fresnel-invert --strictness 3 --seed 9" + plugin);
  EXPECT_EQ(1, result.status) << result.out << result.err;
  const std::vector<std::string> fails = LinesStartingWith(result.out, "FAIL fresnel-invert: ");
  ASSERT_EQ(1u, fails.size()) << result.out;
  const std::string &fail = fails.front();
  const std::string before = "for the samples line '", after = "', saw ";
  const size_t start = fail.find(before), end = fail.find(after);
  ASSERT_NE(std::string::npos, start) << fail;
  ASSERT_NE(std::string::npos, end) << fail;
  const std::string line = fail.substr(start + before.size(), end - start - before.size());
  const std::string seen = fail.substr(end + after.size());
  EXPECT_EQ("1", line.substr(line.find(' ') + 1, 1))
      << "the line carries the invert the check used: " << line;
  const CommandResult samples = RunCommand(Host("samples" + plugin), line + "\n");
  EXPECT_EQ(0, samples.status) << samples.err;
  EXPECT_EQ(seen + " " + seen + " " + seen + "\n", samples.out) << line;

  const std::vector<std::string> rerun = LinesStartingWith(result.out, kRerunLead);
  ASSERT_EQ(1u, rerun.size()) << result.out;
  const std::string prefix = kRerunLead + HostCommand() + " validate ";
  ASSERT_EQ(0u, rerun.front().find(prefix)) << rerun.front();
  EXPECT_NE(std::string::npos, rerun.front().find("--only fresnel-invert --plugin ")) << rerun.front();
  EXPECT_NE(std::string::npos, rerun.front().find(" --module ignore_invert")) << rerun.front();
  EXPECT_NE(std::string::npos, rerun.front().find(" --strictness 3 --seed 9")) << rerun.front();
  const CommandResult again = RunCommand(rerun.front().substr(kRerunLead.size()));
  EXPECT_EQ(1, again.status) << again.out << again.err;
  EXPECT_EQ(fails, LinesStartingWith(again.out, "FAIL ")) << again.out;
  EXPECT_TRUE(LinesStartingWith(again.out, "PASS ").empty()) << again.out;
  std::filesystem::remove_all(root);
}

// A module file named like an option is given to --module as one word with
// its value, which the rerun command reads back as the module.
TEST(Validate, TheRunAgainLineTakesAModuleNamedLikeAnOption) {
  const std::string folder = TempFile("dashed");
  std::filesystem::copy(Fixture("ignore_invert"), folder, std::filesystem::copy_options::recursive);
  std::filesystem::rename(folder + "/ignore_invert.so", folder + "/-x.so");
  const CommandResult result =
      Validate("--only loads,fresnel-invert --strictness 3 --plugin " + folder + " --module=-x.so");
  EXPECT_EQ(1, result.status) << result.out << result.err;
  const std::vector<std::string> rerun = LinesStartingWith(result.out, kRerunLead);
  ASSERT_EQ(1u, rerun.size()) << result.out;
  EXPECT_NE(std::string::npos, rerun.front().find(" --module=-x.so ")) << rerun.front();
  const CommandResult again = RunCommand(rerun.front().substr(kRerunLead.size()));
  EXPECT_EQ(1, again.status) << rerun.front() << "\n" << again.err;
  EXPECT_EQ(LinesStartingWith(result.out, "FAIL "), LinesStartingWith(again.out, "FAIL ")) << again.out;
  std::filesystem::remove_all(folder);
}

// A plug-in folder and a module file named name (the module's with '_' for
// a backslash, which the host takes for a folder's separator), holding the
// module that ignores the invert switch: the folder, and the module's file
// name.
std::pair<std::string, std::string> IgnoreInvertNamed(const std::string &root, const std::string &name) {
  std::string module = name + ".so";
  std::replace(module.begin(), module.end(), '\\', '_');
  const std::string folder = root + "/" + name;
  std::filesystem::create_directories(folder);
  std::filesystem::copy(Fixture("ignore_invert"), folder, std::filesystem::copy_options::recursive);
  std::filesystem::rename(folder + "/ignore_invert.so", folder + "/" + module);
  return {folder, module};
}

// The command that runs again what failed runs as pasted into dash (the sh
// of Debian) and bash, from a plug-in folder and a module file named with
// what a shell would otherwise take apart: the same check fails, and
// nothing else runs. A name no pasted line carries safely (a line break,
// a tab, ESC, bytes that are not UTF-8) is said, and no command is printed.
// The JSON report holds the command as printed, and its words.
TEST(Validate, TheRunAgainLineRunsAsPastedWhateverTheNames) {
  for (const char *shell : {"dash", "bash"})
    if (RunCommand(std::string("command -v ") + shell).status != 0)
      GTEST_SKIP() << shell << " is not installed";
  const std::string root = TempFile("names");
  const struct {
    std::string name;
    std::string unpasteable; // why no line is shown, or ""
  } cases[] = {
      {"it's \"quoted\"", ""},
      {"two  spaces", ""},
      {"$(touch ran)", ""},
      {"`touch ran`", ""},
      {"caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5", ""},
      {"-x", ""},
      {"a;b&c|d>e<f", ""},
      {"*?[a] ~ #!{a,b} = x=y", ""},
      {"back\\slash $HOME %PATH% \\'", ""},
      {"line\nbreak", "a control character"},
      {"tab\there", "a control character"},
      {"esc\x1B[31mred", "a control character"},
      {"c1 \xC2\x9B", "a control character"},
      {"not utf-8 \xFF", "bytes that are not UTF-8"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(ShellQuoted(c.name));
    std::filesystem::remove_all(root);
    const auto [folder, module] = IgnoreInvertNamed(root, c.name);
    const std::string json_path = root + "/report.json";
    const std::string in_root = "cd " + ShellQuoted(root) + " && ";
    const CommandResult result =
        RunCommand(in_root + Host("validate --only fresnel-invert --plugin " + ShellQuoted(folder) +
                                  " --module=" + ShellQuoted(module) + " --json " + json_path));
    ASSERT_EQ(1, result.status) << result.out << result.err;
    const std::vector<std::string> fails = LinesStartingWith(result.out, "FAIL ");
    ASSERT_EQ(1u, fails.size()) << result.out;
    const std::vector<std::string> rerun = LinesStartingWith(result.out, kRerunLead);
    ASSERT_EQ(1u, rerun.size()) << result.out;
    const nlohmann::json json = nlohmann::json::parse(Slurp(json_path));
    ASSERT_TRUE(json["rerun_arguments"].is_array());
    EXPECT_EQ("--plugin", json["rerun_arguments"][4]);
    if (!c.unpasteable.empty()) {
      EXPECT_EQ(kRerunLead + "no command line can be shown, since the value of --plugin holds " +
                    c.unpasteable + "; run validate --only fresnel-invert with this run's other options",
                rerun.front());
      EXPECT_TRUE(json["rerun"].is_null());
      EXPECT_EQ(std::string::npos, result.out.find('\x1B')) << result.out;
      EXPECT_EQ(std::string::npos, result.out.find('\t')) << result.out;
      continue;
    }
    EXPECT_EQ(folder, json["rerun_arguments"][5]);
    const std::string command = rerun.front().substr(kRerunLead.size());
    EXPECT_EQ(command, json["rerun"]);
    Spill(root + "/rerun", command + "\n");
    for (const char *shell : {"dash", "bash"}) {
      SCOPED_TRACE(shell);
      const CommandResult again = RunCommand(in_root + shell + " ./rerun");
      EXPECT_EQ(1, again.status) << command << "\n" << again.out << again.err;
      EXPECT_EQ(fails, LinesStartingWith(again.out, "FAIL ")) << command << "\n" << again.out;
      EXPECT_FALSE(std::filesystem::exists(root + "/ran")) << command;
    }
  }
  std::filesystem::remove_all(root);
}

// The command names the program as it was run where the shell finds this
// program so (on PATH, or by a path), and by its absolute path where it
// would not (a name PATH does not lead to, a path that names another
// program): every way, it runs as pasted.
TEST(Validate, TheRunAgainLineNamesTheProgramAsItWasRun) {
  if (RunCommand("command -v bash").status != 0) GTEST_SKIP() << "bash is not installed";
  const std::filesystem::path host(HostCommand());
  const std::string folder = host.parent_path().string(), name = host.filename().string();
  const std::string absolute = std::filesystem::canonical(host).string();
  const struct {
    std::string where; // the working folder and PATH bash runs it with
    std::string how;   // how bash starts the program, its arguments after it
    std::string named;
  } cases[] = {
      {"PATH=" + folder + ":$PATH; ", name, name},
      {"cd " + folder + " && ", "./" + name, "./" + name},
      {"PATH=/nonexistent; ", "exec -a " + name + " " + HostCommand(), absolute},
      {"", "exec -a /bin/true " + HostCommand(), absolute},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.where + c.how);
    const std::string arguments = " validate --only fresnel-invert --plugin " + Fixture("ignore_invert");
    const CommandResult result = RunCommand("bash -c " + ShellQuoted(c.where + c.how + arguments));
    EXPECT_EQ(1, result.status) << result.out << result.err;
    const std::vector<std::string> rerun = LinesStartingWith(result.out, kRerunLead);
    ASSERT_EQ(1u, rerun.size()) << result.out;
    EXPECT_EQ(0u, rerun.front().find(kRerunLead + c.named + " validate ")) << rerun.front();
    // Pasted where the program ran, with the same PATH.
    const std::string command = rerun.front().substr(kRerunLead.size());
    const CommandResult again = RunCommand("bash -c " + ShellQuoted(c.where + command));
    EXPECT_EQ(1, again.status) << c.where + command << "\n" << again.err;
    EXPECT_EQ(LinesStartingWith(result.out, "FAIL "), LinesStartingWith(again.out, "FAIL ")) << again.out;
  }
}

// The options that shape a verdict are what the reports record and what the
// command that runs again what failed gives, alike: JSON with its values,
// JUnit with the same as properties (a flag true or false, an option
// without a value left out), the command those given or always named.
TEST(Validate, TheReportsAndTheRunAgainLineGiveTheSameOptions) {
  Reports reports(TempFile("options"));
  const struct {
    std::string arguments;
    nlohmann::json recorded; // what JSON records
    std::string rerun;       // the rerun's words after the module's
  } cases[] = {
      {"--strictness 2 --seed 4 --threads 3 --timeout 300 --host-version 11500",
       {{"host_version", 11500},
        {"strictness", 2},
        {"seed", 4},
        {"threads", 3},
        {"timeout", 300.0},
        {"in_process", false}},
       " --host-version 11500 --strictness 2 --seed 4 --threads 3 --timeout 300"},
      {"",
       {{"host_version", 11500},
        {"strictness", 5},
        {"seed", 1},
        {"threads", nullptr},
        {"timeout", 30.0},
        {"in_process", false}},
       " --strictness 5 --seed 1"},
      {"--in-process --seed 7",
       {{"host_version", 11500},
        {"strictness", 5},
        {"seed", 7},
        {"threads", nullptr},
        {"timeout", 30.0},
        {"in_process", true}},
       " --strictness 5 --seed 7 --in-process"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult result = Validate("--only loads,fresnel-invert --plugin " + Fixture("ignore_invert") +
                                          " " + c.arguments + reports.Arguments());
    EXPECT_EQ(1, result.status) << result.out << result.err;
    const nlohmann::json json = reports.Json();
    const pugi::xml_node suite = reports.Suite();
    ASSERT_TRUE(suite);
    const pugi::xml_node properties = suite.child("properties");
    for (const auto &[key, value] : c.recorded.items()) {
      SCOPED_TRACE(key);
      EXPECT_EQ(value, json[key]);
      const pugi::xml_node property = properties.find_child_by_attribute("property", "name", key.c_str());
      if (value.is_null()) {
        EXPECT_FALSE(property);
      } else {
        ASSERT_TRUE(property);
        // A number as the command line takes it: 20, not 20.0.
        const std::string text = value.is_number_float() ? std::to_string(value.get<int>()) : value.dump();
        EXPECT_EQ(text, property.attribute("value").value());
      }
    }
    const std::string module_words = " --plugin " + Fixture("ignore_invert") + " --module ignore_invert.so";
    const std::string command =
        kRerunLead + HostCommand() + " validate --only fresnel-invert" + module_words + c.rerun;
    EXPECT_EQ(std::vector<std::string>{command}, LinesStartingWith(result.out, kRerunLead));
    EXPECT_EQ(command.substr(kRerunLead.size()), json["rerun"]);
    EXPECT_EQ(command.substr(kRerunLead.size()),
              properties.find_child_by_attribute("property", "name", "rerun").attribute("value").value());
  }
}

} // namespace
} // namespace orvane::test
