// The journal of a check's steps: each thread's call leaves its step on the
// board of the sink the journal keeps to; a crash names the step of the
// thread it came on, or else the first thread's in a call; and the step's
// text, written where a crash handler writes it, stays within its buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "validate/journal/step_journal.h"

namespace orvane::test {
namespace {

class BoardSink : public StepSink {
public:
  StepBoard &board() override { return board_; }

private:
  StepBoard board_;
};

SampleLine ASample() { return VolumeSample(1.6f, 0, {0, 0, 1}, {0, 0, -1}); }

TEST(StepJournal, ACrashNamesTheStepOfTheThreadItCameOn) {
  BoardSink sink;
  const KeptSteps kept(sink);
  const SampleLine sample = ASample();
  LeaveStep("InitRender", false);
  std::thread([&] {
    const ThreadSteps steps(0);
    LeaveStep("Output of", true, &sample);
    // No crash yet: the first thread in a call is the one named.
    EXPECT_EQ("Output of the samples line '1.6 0 0 0 1 0 0 -1'", StepText(sink.board()));
    LeaveStep("Output of", false, &sample);
  }).join();
  // The thread's slot is empty once it has gone; the check's own thread's
  // step, after its call, is what is left.
  EXPECT_EQ("the check's own calls after InitRender", StepText(sink.board()));
  std::thread([&] {
    const ThreadSteps steps(3);
    LeaveStep("Output of", false, &sample);
    StepsCrashed();
    EXPECT_EQ("the check's own calls after Output of the samples line '1.6 0 0 0 1 0 0 -1'",
              StepText(sink.board()));
  }).join();
}

TEST(StepJournal, WithoutASinkStepsGoNowhere) {
  LeaveStep("Output of", true);
  StepsCrashed();
  char note[16] = "unchanged";
  EXPECT_EQ(0u, WriteCheckUnderWay(note, sizeof note));
  EXPECT_STREQ("", note);
  BoardSink sink;
  EXPECT_EQ("", StepText(sink.board()));
  {
    const KeptSteps kept(sink);
    LeaveStep("InitRender", true);
  }
  // Once the journal has let the sink go, a step leaves nothing on its board.
  LeaveStep("Output of", true);
  EXPECT_EQ("InitRender", StepText(sink.board()));
}

// Every size of buffer, down to none, holds a '\0' and what fits of the text
// before it, a number of the samples line whole or not at all, and nothing
// is written beyond it.
TEST(StepJournal, TheStepsTextStaysWithinItsBuffer) {
  BoardSink sink;
  const KeptSteps kept(sink);
  const SampleLine sample = ASample();
  LeaveStep(std::string(400, 'w').c_str(), false, &sample);
  const std::string whole = StepText(sink.board());
  // The words are cut to what a slot holds; the samples line follows whole.
  EXPECT_EQ(0u, whole.find("the check's own calls after www"));
  EXPECT_NE(std::string::npos, whole.find("w the samples line '1.6 0 0 0 1 0 0 -1'"));
  for (size_t size = 0; size <= whole.size() + 1; ++size) {
    SCOPED_TRACE(size);
    char buffer[1024];
    std::memset(buffer, '#', sizeof buffer);
    const size_t written = WriteStep(sink.board(), buffer, size);
    EXPECT_EQ('#', buffer[size]);
    if (size == 0) {
      EXPECT_EQ(0u, written);
      continue;
    }
    EXPECT_EQ(std::strlen(buffer), written);
    EXPECT_LT(written, size);
    const std::string text(buffer, written);
    const size_t words = std::min(written, whole.find(" the samples line"));
    EXPECT_EQ(whole.substr(0, words), text.substr(0, words));
    if (size > whole.size()) {
      EXPECT_EQ(whole, text);
    }
  }
}

} // namespace
} // namespace orvane::test
