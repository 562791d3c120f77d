// The parts the recorded days stand on: the diff a failing day prints, the receiver orders the
// fake sends, and the wait that every step's receiver lines rely on.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/days/day_transcript.h"
#include "tools/sampledata/fake_receiver.h"

namespace {

TEST(DayTranscript, TheDiffNamesEachChangedLineByItsNumberOnEitherSide) {
  EXPECT_EQ(days::DiffLines("a\nb\nc\n", "a\nb\nc\n"), "");
  EXPECT_EQ(days::DiffLines("a\nb\nc\n", "a\nx\nc\n"), "-2 b\n+2 x\n");
  // A line added early shifts the numbers of the day's lines, not the transcript's.
  EXPECT_EQ(days::DiffLines("a\nb\n", "new\na\nb\nend\n"), "+1 new\n+4 end\n");
  EXPECT_EQ(days::DiffLines("a\nb\n", "a\n"), "-2 b\n");
  // A long difference is cut, and says how much was left out.
  std::string golden, day;
  for (int i = 0; i < 50; ++i) day += std::to_string(i) + "\n";
  const std::string shown = days::DiffLines(golden, day, 3);
  EXPECT_EQ(shown, "+1 0\n+2 1\n+3 2\n... 47 more\n");
}

sample::WalkEpoch Epoch() {
  sample::WalkEpoch e{};
  e.latDeg = 55.7445, e.lonDeg = 37.6010, e.speedKnots = 2.7, e.courseDeg = 0;
  e.hour = 10, e.minute = 0, e.second = 7, e.day = 15, e.month = 6, e.year = 6;
  return e;
}

std::vector<std::string> Names(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& l : lines) names.push_back(l.substr(1, 5));
  return names;
}

TEST(ReceiverOrders, EachOrderSendsTheSameEpochAsARealReceiverOfItsKindDoes) {
  const sample::WalkEpoch e = Epoch();
  using O = sample::EpochOrder;
  EXPECT_EQ(Names(sample::EpochSentences(e, O::kRmcFirst)),
            (std::vector<std::string>{"GPRMC", "GPGGA", "GPGSA", "GPGSV", "GPGSV", "GPGSV"}));
  EXPECT_EQ(Names(sample::EpochSentences(e, O::kGgaFirst)),
            (std::vector<std::string>{"GPGGA", "GPGSA", "GPGSV", "GPGSV", "GPGSV", "GPRMC"}));
  const std::vector<std::string> gns = sample::EpochSentences(e, O::kGnsOnly);
  EXPECT_EQ(Names(gns),
            (std::vector<std::string>{"GPRMC", "GPGSA", "GPGSV", "GPGSV", "GPGSV", "GNGNS"}));
  // The GNS line carries the time, the position and the height where GGA does (fields 1 to 5
  // and 9), with its own checksum.
  EXPECT_EQ(gns.back().rfind("$GNGNS,100007.00,5544.6700,N,03736.0600,E,AN,08,0.9,152.3,14.1,,*", 0), 0u)
      << gns.back();
  const std::string body = gns.back().substr(1, gns.back().find('*') - 1);
  EXPECT_EQ(gns.back(), sample::NmeaLine(body));
  // The orders are named as the days' transcripts are.
  for (O o : {O::kRmcFirst, O::kGgaFirst, O::kGnsOnly}) {
    O back{};
    ASSERT_TRUE(sample::EpochOrderFromName(sample::EpochOrderName(o), &back));
    EXPECT_EQ(back, o);
  }
  O none{};
  EXPECT_FALSE(sample::EpochOrderFromName("gsv-first", &none));
  // 80 bytes at 4800 baud, 10 bits a byte: 166.7 ms, rounded up.
  EXPECT_EQ(sample::LineMs(std::string(80, 'x'), 4800), 167);
  EXPECT_EQ(sample::LineMs("x", 0), 0);
}

// The program's end writes bytes that hold a false start of the mark; the wait returns once
// every one of them is in the transcript and the dialogue, the mark itself in neither.
TEST(ReceiverOrders, AWaitForTheLineEndsWithEverythingTheProgramWroteAndNoMark) {
  sample::FakeReceiver fake;
  ASSERT_TRUE(fake.Open());
  const int program = ::open(fake.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(program, 0);
  const std::string sent = std::string("dm\n\x02") + "\x7Fvorna-dr\nem,,nmea/GSV:1\n";
  ASSERT_EQ(::write(program, sent.data(), sent.size()), ssize_t(sent.size()));
  ASSERT_TRUE(fake.WaitDrained(20000));
  EXPECT_EQ(fake.Transcript(), sent);
  std::string dialogue;
  for (const auto& chunk : fake.TakeDialogue()) {
    EXPECT_TRUE(chunk.fromProgram);
    dialogue += chunk.bytes;
  }
  EXPECT_EQ(dialogue, sent);
  // The fake's own writes are in the dialogue too, in their turn.
  ASSERT_TRUE(fake.Write("RE000\r\n"));
  ASSERT_TRUE(fake.WaitDrained(20000));
  const auto after = fake.TakeDialogue();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_FALSE(after[0].fromProgram);
  EXPECT_EQ(after[0].bytes, "RE000\r\n");
  ::close(program);
}

}  // namespace
