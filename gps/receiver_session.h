// The record of one recording on the geodetic receiver: which log, whether the receiver said it
// records it, since when, when it last said so, which map's work log its line belongs in, how far
// that line has been written, which stretch and site are open, and the counters a resume takes
// up. Everything the program writes or shows about a recording (work-time lines, occupation
// records, the Stop&Go keys' leave to act) is read from here; the receiver code owns it and
// writes it to the state file at each change.
//
// Invariants:
//   - `confirmed` is set only from an answer of the receiver about this log (the start's create
//     and em, a resume's em, a poll or a log query naming it); `confirmedDate` is the time of
//     the last such answer (or of the stop's dm, acknowledged right after an answer naming the
//     log). A line never ends after it.
//   - `lineWrittenTo`, when not 0, is the end of the line already in the work log: a later line
//     of the same recording starts there, so no time is counted twice.
//   - Dates are OLE dates (days since 1899-12-30), UTC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TIniFile;

struct ReceiverSession {
  char logName[256] = {};      // "CLN": 8-bit name of the log; empty when none
  bool confirmed = false;      // the receiver said it records the log
  double startDate = 0;        // "OTD": the log's start
  double confirmedDate = 0;    // "LHD": the receiver's last word that it records the log
  double lineWrittenTo = 0;    // "LWT": the work-time line is written up to here; 0: not yet
  std::string workLogPath;     // "WLG": the ".gtl" of the map the recording was made in
  int kind = 2;                // "KND": the open stretch (0 kinematic, 1 static, 2 dynamic)
  char siteName[256] = {};     // "SIT": the open stretch's site as sent to the receiver
  char siteCode[256] = {};     // "SCD": its code ("S000")
  // The open stretch's record left the working map with it; the next map attached gets the
  // same stretch's record, under `carriedSite` (the site the record named: typed on the bar, or
  // the code), and nothing is sent to the receiver. Neither is in the state file: a restart never
  // takes the open stretch up again (a resume begins a stretch of its own), so they matter only
  // until the next tick with a map.
  bool stretchCarried = false;
  std::string carriedSite;
  bool endedByReceiver = false;  // the receiver answered that it records no log, or another
  // The receiver's latest answer to a log question named this log (a silence since: it may have
  // restarted unheard). Only then does its acknowledged dm say it closed this log.
  bool lastAnswerNamedIt = false;
  int staticCount = 0, kinematicCount = 0, dynamicCount = 0;  // "SOC", "KOC", "VOC"
  int lossCount = 0;                                          // "EC"
  uint64_t trackingStart = 0;  // epoch; "SWT" holds the epochs since

  bool Active() const { return logName[0] != 0; }
  // Recording as far as anybody knows: a log the receiver confirmed and has not since said it
  // no longer records.
  bool Recording() const { return Active() && confirmed && !endedByReceiver; }
  // An OLE date in whole seconds: the file keeps dates to about 0.1 s and lines show seconds,
  // so dates are compared at that grain.
  static int64_t Seconds(double ole);
  // Where the line's next stretch of time begins.
  double LineStart() const { return lineWrittenTo > startDate ? lineWrittenTo : startDate; }
  // Whether a line ending at `end` adds time: after what is written, or from the start on.
  bool LineGrowsTo(double end) const;

  // The keys above into `ini`; the older keys keep their meaning, so an older reader takes the
  // log, counters and start as before and skips the rest.
  void WriteTo(TIniFile& ini, uint64_t epochNow) const;
  // From a state file: false (nothing changed) when it names no log. A file of an older version
  // lacks the newer keys: no confirmation date (the caller falls back on the tracking time), no
  // line written, no map (the line goes to the working map), no open stretch.
  bool ReadFrom(const TIniFile& ini, uint64_t epochNow);

  // The lines of earlier recordings that a full card refused, oldest first, each ending at its
  // `confirmedDate`: kept in the state file beside the recording (or alone) until written, under
  // keys of their own that an older reader never asks for ("OL1CLN", "OL1OTD", "OL1LWT",
  // "OL1LHD", "OL1WLG", then "OL2..."). Reading stops at the first number without a log name;
  // an entry without a start or an end is damage, skipped.
  static void WriteOwed(TIniFile& ini, const std::vector<ReceiverSession>& owed);
  static std::vector<ReceiverSession> ReadOwed(const TIniFile& ini);
  // The same recording: its log and its start.
  bool SameRecording(const ReceiverSession& other) const;
};
