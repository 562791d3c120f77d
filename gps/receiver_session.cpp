/*
 * Converts a recording record to and from the state file and compares recordings, checking dates
 * on the way in. WriteTo and ReadFrom store the current recording under fixed short keys; the
 * tracking start is kept as epochs elapsed and rebuilt against the caller's current epoch.
 * WriteOwed and ReadOwed keep a numbered list of earlier recordings under keys prefixed "OL<n>".
 * Values read back are clamped or zeroed when out of range, and the flags that only a receiver
 * answer may set are cleared on every successful ReadFrom.
 */
#include "gps/receiver_session.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/ini_file.h"

namespace {

// OLE dates of 1980-01-01 and 2100-01-01: a stored date outside them is damage.
constexpr double kOleDate1980 = 29221.0, kOleDate2100 = 73051.0;

// Rejects NaN, infinities and anything outside the two bounds, so 0 (unset) never passes as a
// date.
bool IsDate(double d) { return std::isfinite(d) && d >= kOleDate1980 && d <= kOleDate2100; }

// Copies at most capacity - 1 bytes and always terminates the result; capacity must be at least 1.
void CopyText(char* dst, size_t capacity, const char* src) {
  const size_t n = std::min(std::strlen(src), capacity - 1);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

}  // namespace

int64_t ReceiverSession::Seconds(double ole) {
  // Days to seconds, rounded: 0.5 days → 43200. A non-finite date becomes 0.
  return std::isfinite(ole) ? std::llround(ole * 86400.0) : 0;
}

bool ReceiverSession::LineGrowsTo(double end) const {
  // Once a line is written, only a later whole second adds time: written to second 100 and an end
  // rounding to 100 → false.
  if (lineWrittenTo > 0) return Seconds(end) > Seconds(lineWrittenTo);
  // The start may come from the file, rounded, and the end from the clock: a second of slack.
  return Seconds(end) + 1 >= Seconds(startDate);
}

void ReceiverSession::WriteTo(TIniFile& ini, uint64_t epochNow) const {
  ini.SetString("CLN", logName);
  ini.SetInt("SOC", staticCount);
  ini.SetInt("KOC", kinematicCount);
  ini.SetInt("VOC", dynamicCount);
  ini.SetInt("EC", lossCount);
  // Epochs elapsed since tracking started. A start after now counts as 0, and a count above
  // INT32_MAX is stored as INT32_MAX.
  const uint64_t swt = epochNow - std::min(trackingStart, epochNow);
  ini.SetInt("SWT", swt > uint64_t(INT32_MAX) ? INT32_MAX : int(swt));
  ini.SetFloat("OTD", startDate);
  // Written only when set, so a zero stays absent from the file.
  if (confirmedDate > 0) ini.SetFloat("LHD", confirmedDate);
  if (lineWrittenTo > 0) ini.SetFloat("LWT", lineWrittenTo);
  if (!workLogPath.empty()) ini.SetString("WLG", workLogPath.c_str());
  ini.SetInt("KND", kind);
  ini.SetString("SIT", siteName);
  ini.SetString("SCD", siteCode);
}

bool ReceiverSession::ReadFrom(const TIniFile& ini, uint64_t epochNow) {
  const char* cln = ini.FindKey("CLN");
  if (!cln || !cln[0]) return false;
  CopyText(logName, sizeof logName, cln);
  // Negative counters are read as 0.
  staticCount = std::max(0, ini.GetInt("SOC"));
  kinematicCount = std::max(0, ini.GetInt("KOC"));
  dynamicCount = std::max(0, ini.GetInt("VOC"));
  lossCount = std::max(0, ini.GetInt("EC"));
  const uint64_t swt = uint64_t(std::max(0, ini.GetInt("SWT")));
  // Rebuilt as a start that many epochs before now, never before epoch 0.
  trackingStart = epochNow - std::min(swt, epochNow);
  const double otd = ini.GetFloat("OTD");
  startDate = IsDate(otd) ? otd : 0;
  const double lhd = ini.GetFloat("LHD");
  // A date earlier than the start, in whole seconds, is dropped to 0. When the start itself was
  // rejected (0), any valid date passes this check.
  confirmedDate = IsDate(lhd) && Seconds(lhd) >= Seconds(startDate) ? lhd : 0;
  const double lwt = ini.GetFloat("LWT");
  lineWrittenTo = IsDate(lwt) && Seconds(lwt) >= Seconds(startDate) ? lwt : 0;
  std::string wlg;
  workLogPath = ini.GetString("WLG", wlg) ? wlg : std::string();
  // A missing or out-of-range kind becomes 2.
  const int k = ini.HasKey("KND") ? ini.GetInt("KND") : 2;
  kind = k >= 0 && k <= 2 ? k : 2;
  std::string text;
  CopyText(siteName, sizeof siteName, ini.GetString("SIT", text) ? text.c_str() : "");
  text.clear();
  CopyText(siteCode, sizeof siteCode, ini.GetString("SCD", text) ? text.c_str() : "");
  confirmed = false;  // a file is no answer of the receiver
  // Flags that only a live answer may set: the loaded record waits for fresh receiver answers.
  lastAnswerNamedIt = false;
  stretchCarried = false;
  carriedSite.clear();
  endedByReceiver = false;
  return true;
}

bool ReceiverSession::SameRecording(const ReceiverSession& other) const {
  // The starts are compared in whole seconds, so a date rounded in the file still matches the live
  // one.
  return std::strcmp(logName, other.logName) == 0 &&
         Seconds(startDate) == Seconds(other.startDate);
}

namespace {

// Example: OwedKey(2, "LHD") → "OL2LHD".
std::string OwedKey(size_t n, const char* key) { return "OL" + std::to_string(n) + key; }

}  // namespace

void ReceiverSession::WriteOwed(TIniFile& ini, const std::vector<ReceiverSession>& owed) {
  // Numbered from 1 in list order, so ReadOwed returns them oldest first.
  for (size_t i = 0; i < owed.size(); ++i) {
    const ReceiverSession& s = owed[i];
    ini.SetString(OwedKey(i + 1, "CLN").c_str(), s.logName);
    ini.SetFloat(OwedKey(i + 1, "OTD").c_str(), s.startDate);
    if (s.lineWrittenTo > 0) ini.SetFloat(OwedKey(i + 1, "LWT").c_str(), s.lineWrittenTo);
    // Always written, unlike in WriteTo, because ReadOwed skips an entry without a valid end.
    ini.SetFloat(OwedKey(i + 1, "LHD").c_str(), s.confirmedDate);
    if (!s.workLogPath.empty()) ini.SetString(OwedKey(i + 1, "WLG").c_str(), s.workLogPath.c_str());
  }
}

std::vector<ReceiverSession> ReceiverSession::ReadOwed(const TIniFile& ini) {
  std::vector<ReceiverSession> owed;
  for (size_t n = 1;; ++n) {
    const char* cln = ini.FindKey(OwedKey(n, "CLN").c_str());
    if (!cln || !cln[0]) break;
    ReceiverSession s;
    CopyText(s.logName, sizeof s.logName, cln);
    const double otd = ini.GetFloat(OwedKey(n, "OTD").c_str());
    const double lhd = ini.GetFloat(OwedKey(n, "LHD").c_str());
    // An entry that fails the checks is skipped, but reading goes on with the next number.
    if (!IsDate(otd) || !IsDate(lhd) || Seconds(lhd) < Seconds(otd)) continue;
    s.startDate = otd;
    s.confirmedDate = lhd;
    const double lwt = ini.GetFloat(OwedKey(n, "LWT").c_str());
    s.lineWrittenTo = IsDate(lwt) && Seconds(lwt) >= Seconds(otd) ? lwt : 0;
    std::string wlg;
    if (ini.GetString(OwedKey(n, "WLG").c_str(), wlg)) s.workLogPath = wlg;
    owed.push_back(std::move(s));
  }
  return owed;
}
