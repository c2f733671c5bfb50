// orvane-host validate on a terminal: the check under way is shown as a
// status line that the check's own line takes the place of, at any width,
// with colour or without, and when the run is interrupted by Ctrl-C; piped,
// redirected or in a report there is none.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "test_support.h"

extern char **environ;

namespace orvane::test {
namespace {

// What a run on a terminal gave: its exit status, every byte the terminal
// was sent, and where in them the terminal was narrowed, to how many
// columns.
struct TerminalRun {
  int status = -1;
  std::string bytes;
  std::vector<std::pair<size_t, unsigned short>> narrowed;
};

// What a test does to the terminal while the run goes on: type as a user
// types ("\x03" is Ctrl-C), or narrow it as a user drags its window
// narrower.
class TerminalHand {
public:
  TerminalHand(int master, TerminalRun &run) : master_(master), run_(run) {}
  void Type(const std::string &typed) {
    if (write(master_, typed.data(), typed.size()) < 0)
      ADD_FAILURE() << "cannot type: " << std::strerror(errno);
  }
  void Narrow(unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) ADD_FAILURE() << "cannot resize: " << std::strerror(errno);
    run_.narrowed.emplace_back(run_.bytes.size(), columns);
  }

private:
  int master_;
  TerminalRun &run_;
};

// The environment with name set to value, or left out for a value of null.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, const char *>> &changes) {
  std::vector<std::string> environment;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool changed = false;
    for (const auto &change : changes) changed |= text.rfind(change.first + "=", 0) == 0;
    if (!changed) environment.push_back(text);
  }
  for (const auto &change : changes)
    if (change.second != nullptr) environment.push_back(change.first + "=" + change.second);
  return environment;
}

// Runs argv on a new pseudo-terminal of columns, its standard input, output
// and error, and its controlling terminal. Each time more comes, or every
// tenth of a second, act is given every byte so far and the terminal's hand.
// Waits until the program and everything holding the terminal have ended,
// three minutes at most.
TerminalRun RunOnTerminal(const std::vector<std::string> &argv, unsigned short columns,
                          const std::vector<std::pair<std::string, const char *>> &environment_changes = {},
                          const std::function<void(const std::string &, TerminalHand &)> &act = {}) {
  TerminalRun run;
  const std::vector<std::string> environment = EnvironmentWith(environment_changes);
  std::vector<char *> args, env;
  for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  for (const std::string &entry : environment) env.push_back(const_cast<char *>(entry.c_str()));
  env.push_back(nullptr);
  int master = -1, slave = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return run;
  }
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0), dup2(slave, 1), dup2(slave, 2);
    if (slave > 2) close(slave);
    close(master);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  close(slave);
  TerminalHand hand(master, run);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd reading{master, POLLIN, 0};
    const int ready = poll(&reading, 1, 100);
    if (ready > 0) {
      char buffer[4096];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break; // EIO: nothing holds the terminal any more
      run.bytes.append(buffer, static_cast<size_t>(got));
    }
    if (act) act(run.bytes, hand);
  }
  if (std::chrono::steady_clock::now() >= deadline) {
    ADD_FAILURE() << "the run on the terminal did not end";
    kill(child, SIGKILL);
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A terminal as it draws what it is sent: rows of its width, each a line of
// its own or the continuation of the row above, where a line ran past the
// row's end. A carriage return goes back to the start of the cursor's row,
// a line feed to the next row, CSI J erases from the cursor to the end of
// the screen, and every other escape (colour) draws nothing. Narrowed, it
// either reflows every line onto rows of the new width, keeping the cursor at
// its place in its line, as most terminals do, or cuts every row to the new
// width, as xterm does.
class Screen {
public:
  explicit Screen(size_t columns) : columns_(columns) {}

  void Write(const std::string &bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\033' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        for (i += 2; i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E); ++i) {}
        if (i < bytes.size() && bytes[i] == 'J') EraseBelow();
        continue;
      }
      if (c == '\r') {
        column_ = 0;
        continue;
      }
      if (c == '\n' || column_ == columns_) NextRow(c != '\n');
      if (c == '\n') continue;
      std::string &text = rows_[row_].text;
      if (text.size() <= column_) text.resize(column_ + 1, ' ');
      text[column_++] = c;
    }
  }

  void Narrow(size_t columns, bool reflow) {
    if (!reflow) {
      for (Row &row : rows_)
        if (row.text.size() > columns) row.text.resize(columns);
      columns_ = columns;
      column_ = std::min(column_, columns - 1);
      return;
    }
    // Each line whole, and the cursor's place in its line.
    std::vector<std::string> lines;
    size_t cursor_line = 0, cursor_offset = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (i == 0 || !rows_[i].continues) lines.emplace_back();
      if (i == row_) cursor_line = lines.size() - 1, cursor_offset = lines.back().size() + column_;
      std::string text = rows_[i].text;
      // A row that a line continues from is full.
      if (i + 1 < rows_.size() && rows_[i + 1].continues) text.resize(columns_, ' ');
      lines.back() += text;
    }
    rows_.clear();
    for (size_t line = 0; line < lines.size(); ++line) {
      const size_t first = rows_.size();
      for (size_t at = 0; at == 0 || at < lines[line].size(); at += columns)
        rows_.push_back(Row{lines[line].substr(at, columns), at > 0});
      if (line != cursor_line) continue;
      size_t row = cursor_offset / columns, column = cursor_offset % columns;
      if (row > 0 && column == 0 && first + row == rows_.size()) --row, column = columns;
      while (first + row >= rows_.size()) rows_.push_back(Row{"", true});
      row_ = first + row, column_ = column;
    }
    columns_ = columns;
  }

  // The lines the screen shows: rows that continue one another joined into
  // the line they show, its trailing blanks left out; each check's duration
  // is left out too.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i].continues && !lines.empty())
        lines.back() += rows_[i].text;
      else
        lines.push_back(rows_[i].text);
    }
    for (std::string &line : lines) {
      line.erase(line.find_last_not_of(' ') + 1);
      line = WithoutDuration(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

private:
  struct Row {
    std::string text;
    bool continues = false;
  };

  void NextRow(bool continues) {
    ++row_, column_ = 0;
    if (row_ == rows_.size()) rows_.push_back(Row{"", continues});
  }

  void EraseBelow() {
    if (rows_[row_].text.size() > column_) rows_[row_].text.resize(column_);
    rows_.resize(row_ + 1);
  }

  size_t columns_;
  std::vector<Row> rows_{1};
  size_t row_ = 0, column_ = 0;
};

// The lines a terminal of columns shows for bytes (Screen::Lines).
std::vector<std::string> Shown(const std::string &bytes, size_t columns) {
  Screen screen(columns);
  screen.Write(bytes);
  return screen.Lines();
}

// The lines the terminal of a run shows, drawn from the first byte at
// columns, narrowed as the run narrowed it, reflowing or cutting its rows.
std::vector<std::string> Shown(const TerminalRun &run, size_t columns, bool reflow) {
  Screen screen(columns);
  size_t at = 0;
  for (const auto &[where, narrowed] : run.narrowed) {
    screen.Write(run.bytes.substr(at, where - at));
    screen.Narrow(narrowed, reflow);
    at = where;
  }
  screen.Write(run.bytes.substr(at));
  return screen.Lines();
}

// The lines of piped text, as Shown leaves them.
std::vector<std::string> PipedLines(const std::string &text) { return Shown(text, SIZE_MAX); }

// Every status line in bytes: from "RUN " to the carriage return after it.
std::vector<std::string> StatusLines(const std::string &bytes) {
  std::vector<std::string> lines;
  for (size_t at = bytes.find("RUN "); at != std::string::npos; at = bytes.find("RUN ", at + 1))
    lines.push_back(bytes.substr(at, bytes.find('\r', at) - at));
  return lines;
}

std::vector<std::string> HostArguments(const std::string &arguments) {
  std::vector<std::string> words = {HostCommand(), "validate"};
  std::istringstream in(arguments);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

const std::string kLeakRun = "--only loads,registration,release --plugin " + Fixture("leak");

// At every width and with colour on or off, the terminal ends up showing
// what a pipe gets: each status line is wholly replaced, none wraps.
TEST(ValidateTerminal, EachStatusLineGivesWayToItsChecksLine) {
  const struct {
    unsigned short columns;
    const char *no_colour;
    std::string arguments;
    size_t status_lines;
  } cases[] = {
      {200, "1", kLeakRun, 3},
      {200, nullptr, kLeakRun, 3},
      {30, nullptr, kLeakRun, 3},
      {12, "1", kLeakRun, 3},
      // Too narrow for a status line to say anything.
      {11, nullptr, kLeakRun, 0},
      // A pass leaves no line behind.
      {30, "1", kLeakRun + " --failures-only", 3},
      // The module prints into this process's terminal: no status line.
      {80, "1", "--only loads,registration --in-process", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns, NO_COLOR " + (c.no_colour ? c.no_colour : "unset") +
                 ": " + c.arguments);
    const TerminalRun terminal =
        RunOnTerminal(HostArguments(c.arguments), c.columns, {{"NO_COLOR", c.no_colour}});
    const CommandResult piped = RunCommand(Host("validate " + c.arguments));
    EXPECT_EQ(piped.status, terminal.status) << terminal.bytes;
    EXPECT_EQ(PipedLines(piped.out), Shown(terminal.bytes, c.columns)) << terminal.bytes;
    const std::vector<std::string> status_lines = StatusLines(terminal.bytes);
    EXPECT_EQ(c.status_lines, status_lines.size()) << terminal.bytes;
    // Room for an echoed "^C" and one column more.
    for (const std::string &line : status_lines) {
      EXPECT_LE(line.size() + 4, c.columns) << line;
    }
    if (c.no_colour) {
      EXPECT_EQ(std::string::npos, terminal.bytes.find('\033')) << terminal.bytes;
    }
  }
  // What the status lines say: the check's number, id and title, cut to fit.
  const std::vector<std::string> wide = StatusLines(RunOnTerminal(HostArguments(kLeakRun), 200).bytes);
  ASSERT_EQ(3u, wide.size());
  EXPECT_EQ("RUN 1/3 loads: the module loads and exports c4d_main", wide[0]);
  EXPECT_EQ("RUN 3/3 release: nothing is left allocated and every String is destroyed when the module ends",
            wide[2]);
  const std::vector<std::string> narrow = StatusLines(RunOnTerminal(HostArguments(kLeakRun), 30).bytes);
  ASSERT_EQ(3u, narrow.size());
  EXPECT_EQ("RUN 1/3 loads: the modu...", narrow[0]);
}

// Piped, redirected, written as a report or in the background, no status
// line is there.
TEST(ValidateTerminal, NoStatusLineOffATerminal) {
  const CommandResult piped = RunCommand(Host("validate " + kLeakRun));
  EXPECT_EQ(1, piped.status);
  for (const std::string *text : {&piped.out, &piped.err}) {
    EXPECT_EQ(std::string::npos, text->find("RUN ")) << *text;
    EXPECT_EQ(std::string::npos, text->find('\r')) << *text;
  }
  // A report on standard output sends the lines, and so the status lines,
  // to standard error, the terminal here: the report is whole JSON.
  const std::string json_path = TempFile("terminal.json");
  const TerminalRun terminal =
      RunOnTerminal({"/bin/sh", "-c", "exec \"$0\" validate " + kLeakRun + " --json - > '" + json_path + "'",
                     HostCommand()},
                    80);
  EXPECT_EQ(1, terminal.status) << terminal.bytes;
  EXPECT_EQ(3u, StatusLines(terminal.bytes).size()) << terminal.bytes;
  const std::string report = Slurp(json_path);
  EXPECT_EQ(std::string::npos, report.find("RUN ")) << report;
  EXPECT_EQ(3u, nlohmann::json::parse(report)["checks"].size());
  std::filesystem::remove(json_path);
  // A job in the background of a shell (job control on, as an interactive
  // shell has it) keeps to its lines on the terminal.
  const TerminalRun background = RunOnTerminal(
      {"/bin/sh", "-c", "set -m; \"$0\" validate " + kLeakRun + " & wait $!", HostCommand()}, 80);
  EXPECT_EQ(1, background.status) << background.bytes;
  EXPECT_EQ(PipedLines(piped.out), Shown(background.bytes, 80)) << background.bytes;
  EXPECT_TRUE(StatusLines(background.bytes).empty()) << background.bytes;
}

// The run of loads and finite-output on marked_hang that Ctrl-C stops
// while finite-output hangs, and the lines it shows.
const std::string kStoppedRun = std::string("--only loads,finite-output --timeout ") + kEndingTimeout +
                                " --plugin " + Fixture("marked_hang");
std::vector<std::string> StoppedRunLines() {
  return {
      "PASS loads: the module loads and exports c4d_main",
      "STOP finite-output: Output gives finite components for every sample: the validator was stopped",
      "validate: to run what did not finish: " + HostCommand() + " validate --only finite-output --plugin " +
          Fixture("marked_hang") + " --module marked_hang.so --strictness 5 --seed 1 --timeout " +
          kEndingTimeout,
      "validate: stopped during finite-output, after 1 of 2 checks had finished (seed 1)",
  };
}

// Ctrl-C while a check hangs: the terminal echoes "^C" over the status
// line, and the stopped check's line still takes the whole row.
TEST(ValidateTerminal, CtrlCLeavesNoHalfLine) {
  const std::string mark = TempFile("terminal-in-output");
  std::filesystem::remove(mark);
  bool typed = false;
  const TerminalRun terminal = RunOnTerminal(HostArguments(kStoppedRun), 60,
                                             {{"NO_COLOR", "1"}, {"ORVANE_HOSTILE_MARK", mark.c_str()}},
                                             [&](const std::string &, TerminalHand &hand) {
                                               // Once the check's process is in Output, where it hangs.
                                               if (typed || Slurp(mark).empty()) return;
                                               typed = true;
                                               hand.Type("\x03");
                                             });
  std::filesystem::remove(mark);
  EXPECT_TRUE(typed);
  EXPECT_EQ(130, terminal.status) << terminal.bytes;
  EXPECT_NE(std::string::npos, terminal.bytes.find("^C")) << terminal.bytes;
  EXPECT_EQ(StoppedRunLines(), Shown(terminal.bytes, 60)) << terminal.bytes;
}

// The lines with blank rows left out: each line's leading blanks, and the
// lines that are blank.
std::vector<std::string> WithoutBlankRows(std::vector<std::string> lines) {
  for (std::string &line : lines) line.erase(0, line.find_first_not_of(' '));
  lines.erase(std::remove(lines.begin(), lines.end(), ""), lines.end());
  return lines;
}

// A terminal narrowed below the status line's width while a check hangs,
// then Ctrl-C: no row of the status line is left, whether the terminal
// reflows its rows onto the new width or cuts them. A dumb terminal, which
// takes no escape, is left blank rows at most.
TEST(ValidateTerminal, ANarrowedTerminalKeepsNoRowOfTheStatusLine) {
  for (const char *term : {"xterm", "dumb"}) {
    SCOPED_TRACE(std::string("TERM=") + term);
    const std::string mark = TempFile("narrowed-in-output");
    std::filesystem::remove(mark);
    int step = 0;
    // Drawn at 100 columns, the status line (71) fits; at 64 it does not,
    // while the line before it (59) still does.
    const TerminalRun terminal = RunOnTerminal(
        HostArguments(kStoppedRun), 100,
        {{"NO_COLOR", "1"}, {"TERM", term}, {"ORVANE_HOSTILE_MARK", mark.c_str()}},
        [&](const std::string &bytes, TerminalHand &hand) {
          // Once the check's process is in Output, where it hangs, and its
          // status line is drawn.
          if (step == 0 && !Slurp(mark).empty() && bytes.find("RUN 2/2 finite-output") != std::string::npos) {
            hand.Narrow(64);
            step = 1;
          } else if (step == 1) {
            hand.Type("\x03");
            step = 2;
          }
        });
    std::filesystem::remove(mark);
    EXPECT_EQ(2, step);
    EXPECT_EQ(130, terminal.status) << terminal.bytes;
    const bool dumb = std::string(term) == "dumb";
    if (dumb) {
      EXPECT_EQ(std::string::npos, terminal.bytes.find('\033')) << terminal.bytes;
    }
    for (const bool reflow : {true, false}) {
      SCOPED_TRACE(reflow ? "reflowing" : "cutting");
      const std::vector<std::string> shown = Shown(terminal, 100, reflow);
      EXPECT_EQ(StoppedRunLines(), dumb ? WithoutBlankRows(shown) : shown) << terminal.bytes;
    }
  }
}

} // namespace
} // namespace orvane::test
