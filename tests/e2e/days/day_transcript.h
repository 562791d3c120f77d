// The transcript of a recorded field day: plain text, one fact a line, in a fixed order, so that
// two runs of a day give the same bytes and a change of the program shows as changed lines.
//
// After each step of a day it holds, in this order:
//   == <n> <step>                        the step as the day's script names it
//   box "<text>" "<caption>" -> <answer> every message box shown during the step, whole
//   beep <type>                          every MessageBeep
//   mode <n>                             the input mode in force after the step
//   windows ...                          the visible windows and their texts, when changed
//   <port> > <line> / <port> < <line>    what the program sent a receiver and its answer: a
//                                        command followed by the answer to it
//   <key> <value>                        what the day's script notes of the running program,
//                                        written when it changes
//   file <device path> ...               every file under the device root that the step
//                                        created, changed or removed (see below)
//
// Files: a map (".mdm") read back through the map reader, one line an object (kind, type,
// vertices in metres, attributes); a text file (settings, project, work log, state file, points,
// calibration) by its lines, as the lines removed ("-") and added ("+") since the last step; any
// other file by its size and a hash of its bytes.
//
// What is not the program's to decide is normalised: the temporary device root reads "<root>",
// a pseudo-terminal path "<pty>". Real time never enters: the device clock is the virtual one
// the day sets, and a receiver's own timed NMEA output (the GREIS receiver sends its fix every
// 200 ms of real time) is left out of the dialogue; the fixes it gives show in what they record.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/sampledata/fake_receiver.h"

namespace days {

class Transcript {
 public:
  // Takes the device root as it stands (the demo device written, the program started) as the
  // ground every later step's files are compared with.
  void Begin();
  // A receiver's line, named as the transcript names its port ("COM1"). Lines starting with
  // '$' that the fake sent are its NMEA output: `keepNmea` keeps them (a scripted NMEA
  // receiver, whose lines the day writes itself), else they are left out (a timed one).
  void Watch(const std::string& port, sample::FakeReceiver* link, bool keepNmea);
  void Unwatch(sample::FakeReceiver* link);
  // A receiver that answers commands: each command and its answer as the fake paired them
  // (the line's two directions cross at the pace of threads; the pairs do not).
  using Exchanges = std::function<std::vector<std::pair<std::string, std::string>>()>;
  void WatchExchanges(const std::string& port, Exchanges take);
  // A fact of the running program, noted in the current step in the order given; written in
  // the step only when it differs from what the transcript last said of it.
  void Note(const std::string& key, const std::string& value);
  // Closes the step just done: everything it showed, sent and wrote.
  void Step(const std::string& what);
  const std::string& Text() const { return text_; }

  // Text of the program's 8-bit code page (1251) as UTF-8; wide text as UTF-8.
  static std::string FromCodePage(const std::string& bytes);
  static std::string Utf8(const std::wstring& text);

 private:
  struct Port {
    std::string name;
    sample::FakeReceiver* link;
    bool keepNmea;
    std::string fromProgram, fromReceiver;  // partial lines
  };
  struct FileState {
    bool map = false;
    std::vector<std::string> lines;  // object lines of a map, text lines, or one summary line
  };
  std::map<std::string, FileState> ReadFiles() const;
  void Line(const std::string& line);
  std::string Normalise(std::string line) const;
  void TakeDialogue(Port& port);

  std::string text_;
  int step_ = 0;
  size_t boxes_ = 0;
  std::string windows_;
  std::vector<Port> ports_;
  std::vector<std::pair<std::string, Exchanges>> exchanges_;
  std::vector<std::pair<std::string, std::string>> notes_;
  std::map<std::string, std::string> noted_;  // the last value written of each fact
  std::map<std::string, FileState> files_;
};

// One map read back from its file: a line an object, objects in file order.
std::vector<std::string> MapObjectLines(const std::string& devicePath);

// Compares a day's transcript with tests/e2e/days/<name>.txt; with VORNA_UPDATE_GOLDEN=1
// writes it there instead. Returns "" when they agree, else the differing lines with their line
// numbers (the first 40 or so). With VORNA_DAYS_OUT=<folder> the transcript is also written
// there as <name>.txt.
std::string CompareWithGolden(const std::string& name, const std::string& text);
// The differing lines of two texts as a unified-ish diff: "-<n> line" for the golden's line n,
// "+<n> line" for the day's line n; at most `maxLines` lines, then how many more.
std::string DiffLines(const std::string& golden, const std::string& day, size_t maxLines = 40);

}  // namespace days
