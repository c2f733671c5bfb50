// A check's process ended from outside, by any signal the signal table holds
// for an end from outside, is the host's error naming that signal and its
// sender, not a crash of the module.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/sanitizers.h"
#include "support/signal_names.h"
#include "test_support.h"

namespace orvane::test {
namespace {

TEST(OutsideSignals, EachEndFromOutsideIsNamedWithItsSender) {
#if ORVANE_UNDER_THREAD_SANITIZER
  GTEST_SKIP() << "under ThreadSanitizer a signal from outside keeps its default";
#endif
  for (const int signal : SignalsMeaning(SignalMeaning::EndFromOutside)) {
    const std::string name = SignalText(signal);
    SCOPED_TRACE(name);
    ASSERT_EQ(0u, name.find("SIG"));
    // Once the check's process is in Output, where the fixture leaves its id
    // in a file, a shell started for it prints its own id and becomes kill,
    // which sends the signal. The validator runs in the foreground, since a
    // shell starts a command in the background with INT and QUIT ignored;
    // and QUIT leaves no core file.
    const std::string out = TempFile("signal.out"), mark = TempFile("signal.mark");
    std::filesystem::remove(mark);
    const CommandResult killed = RunCommand(
        "{ ulimit -c 0; { " + WaitForFile(mark) + "sh -c 'echo \"sender $$\"; exec kill -" + name.substr(3) +
        " \"$1\"' sh \"$mark\"; } & env ORVANE_HOSTILE_MARK='" + mark + "' " + HostCommand() +
        " validate --only finite-output --timeout " + kEndingTimeout + " --plugin " + Fixture("marked_hang") +
        " >" + out + "; s=$?; wait; cat " + out + "; exit $s; }");
    std::filesystem::remove(out);
    std::filesystem::remove(mark);
    EXPECT_EQ(1, killed.status) << killed.out << killed.err;
    const size_t sender_at = killed.out.find("sender ");
    ASSERT_NE(std::string::npos, sender_at) << killed.out;
    const size_t sender_end = killed.out.find('\n', sender_at);
    const std::string sender = killed.out.substr(sender_at + 7, sender_end - sender_at - 7);
    const std::string run = killed.out.substr(sender_end + 1);
    EXPECT_EQ(0u, run.find("ERROR finite-output: Output gives finite components for every sample: "
                           "the host cannot run the check: its process was ended by " +
                           name + " from process " + sender + ", outside the check (during Output of "))
        << killed.out;
  }
}

} // namespace
} // namespace orvane::test
