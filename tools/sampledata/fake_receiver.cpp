/*
 * Fakes a serial NMEA receiver on a pseudo-terminal and builds the sentences it sends. Free
 * functions format epochs (checksum, coordinates, sentence order) and generate a square walk of
 * positions. FakeReceiver::Open creates the terminal and starts a reader thread; this thread fills
 * the transcript and dialogue under mutex_ and wakes the waits through changed_. Write and its
 * variants, and a Play thread, push bytes out through the non-blocking master. HangUp must stop
 * both threads before the descriptors close.
 */
#include "tools/sampledata/fake_receiver.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>


namespace sample {
namespace {

// Bounds the whole of one Write: every retry after a full buffer counts against the same deadline.
constexpr int kWriteWaitMs = 2000;

// XOR of the body bytes only, the '$' and '*' left out; for "AB" it is 0x41 ^ 0x42 = 0x03, giving
// "$AB*03\r\n".
unsigned char Sum(std::string_view body) {
  unsigned char s = 0;
  for (char c : body) s ^= static_cast<unsigned char>(c);
  return s;
}

std::string WithSum(std::string_view body, unsigned sum) {
  char tail[8];
  // The mask keeps two hex digits when the caller adds to the sum: 0xFF + 1 prints as "00", still
  // unlike the true "FF".
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum & 0xFF);
  return "$" + std::string(body) + tail;
}

// "ddmm.mmmm" or "dddmm.mmmm" and the hemisphere letter.
std::string Coordinate(double deg, int degreeDigits, char pos, char neg) {
  // For -33.5 with two degree digits: hemisphere 'S', whole 33, minutes 30.0, printed as
  // "3330.0000,S"; the %07.4f pads 5.25 minutes to "05.2500".
  const char hemi = deg >= 0 ? pos : neg;
  deg = std::fabs(deg);
  int whole = int(deg);
  double minutes = (deg - whole) * 60.0;
  // For 12.9999999 the minutes are 59.999994, which rounds up in print, so this carries into the
  // degree instead: "1300.0000".
  if (minutes >= 59.99995) {  // would print as 60.0000
    minutes = 0;
    ++whole;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*d%07.4f,%c", degreeDigits, whole, minutes, hemi);
  return buf;
}

}  // namespace

std::string NmeaLine(std::string_view body) { return WithSum(body, Sum(body)); }

std::string NmeaLineBadChecksum(std::string_view body) { return WithSum(body, Sum(body) + 1u); }

std::vector<std::string> EpochSentences(const WalkEpoch& e) {
  char time[16], date[16], body[160];
  std::snprintf(time, sizeof time, "%02d%02d%02d.00", e.hour, e.minute, e.second);
  std::snprintf(date, sizeof date, "%02d%02d%02d", e.day, e.month, e.year);
  const std::string lat = Coordinate(e.latDeg, 2, 'N', 'S');
  const std::string lon = Coordinate(e.lonDeg, 3, 'E', 'W');
  std::vector<std::string> out;
  std::snprintf(body, sizeof body, "GPRMC,%s,A,%s,%s,%05.1f,%05.1f,%s,,,A", time, lat.c_str(),
                lon.c_str(), e.speedKnots, e.courseDeg, date);
  out.push_back(NmeaLine(body));
  std::snprintf(body, sizeof body, "GPGGA,%s,%s,%s,1,08,0.9,152.3,M,14.1,M,,", time, lat.c_str(),
                lon.c_str());
  out.push_back(NmeaLine(body));
  out.push_back(NmeaLine("GPGSA,A,3,02,05,09,12,15,18,21,25,,,,,1.8,0.9,1.5"));
  // Ten satellites in view, eight of them with a signal.
  out.push_back(NmeaLine("GPGSV,3,1,10,02,45,120,42,05,30,060,38,09,70,300,45,12,12,200,31"));
  out.push_back(NmeaLine("GPGSV,3,2,10,15,55,010,44,18,25,250,35,21,40,170,40,25,08,090,29"));
  out.push_back(NmeaLine("GPGSV,3,3,10,27,05,330,,30,03,045,"));
  return out;
}

std::vector<std::string> EpochSentences(const WalkEpoch& e, EpochOrder order) {
  // The first two entries are RMC and GGA and the rest are satellite lines; the other orders
  // depend on that layout.
  std::vector<std::string> rmcFirst = EpochSentences(e);  // RMC, GGA, GSA, GSV x3
  const std::string rmc = rmcFirst[0], gga = rmcFirst[1];
  std::vector<std::string> satellites(rmcFirst.begin() + 2, rmcFirst.end());
  std::vector<std::string> out;
  switch (order) {
    case EpochOrder::kRmcFirst:
      return rmcFirst;
    case EpochOrder::kGgaFirst:
      out.push_back(gga);
      out.insert(out.end(), satellites.begin(), satellites.end());
      out.push_back(rmc);
      return out;
    case EpochOrder::kGnsOnly: {
      // GNS: time, position, mode letters (GPS, GLONASS), satellites, HDOP, height, separation.
      char time[16], body[160];
      std::snprintf(time, sizeof time, "%02d%02d%02d.00", e.hour, e.minute, e.second);
      std::snprintf(body, sizeof body, "GNGNS,%s,%s,%s,AN,08,0.9,152.3,14.1,,", time,
                    Coordinate(e.latDeg, 2, 'N', 'S').c_str(),
                    Coordinate(e.lonDeg, 3, 'E', 'W').c_str());
      out.push_back(rmc);
      out.insert(out.end(), satellites.begin(), satellites.end());
      out.push_back(NmeaLine(body));
      return out;
    }
  }
  // Reached only for a value outside the enumerators.
  return rmcFirst;
}

const char* EpochOrderName(EpochOrder order) {
  switch (order) {
    case EpochOrder::kRmcFirst: return "rmc-first";
    case EpochOrder::kGgaFirst: return "gga-first";
    case EpochOrder::kGnsOnly: return "gns-only";
  }
  return "";
}

// On an unknown name *order is left as it was.
bool EpochOrderFromName(std::string_view name, EpochOrder* order) {
  for (EpochOrder o : {EpochOrder::kRmcFirst, EpochOrder::kGgaFirst, EpochOrder::kGnsOnly})
    if (name == EpochOrderName(o)) {
      *order = o;
      return true;
    }
  return false;
}

int LineMs(std::string_view line, int baud) {
  // Rounds up: an 82-byte line at 4800 baud is 820 bits, so 820000 / 4800 = 170.8 becomes 171 ms.
  // A zero or negative baud gives 0.
  return baud > 0 ? int((line.size() * 10 * 1000 + size_t(baud) - 1) / size_t(baud)) : 0;
}

std::vector<WalkEpoch> DemoTownWalk(int epochs) {
  // A 4 km square round the middle of the demo town, walked clockwise from its south-west
  // corner at about 5 km/h (1.4 m a second). Metres become degrees on a sphere of the Earth's
  // mean radius, which is close enough for a walk.
  const double lat0 = 55.7600, lon0 = 37.4300;  // degrees, WGS 84
  const double side = 4000, step = 1.4, perimeter = 4 * side;
  const double metresPerDegLat = 6371000.0 * 3.14159265358979323846 / 180.0;
  const double metresPerDegLon = metresPerDegLat * std::cos(lat0 * 3.14159265358979323846 / 180.0);
  std::vector<WalkEpoch> out;
  // A zero or negative count gives an empty walk.
  out.reserve(epochs > 0 ? size_t(epochs) : 0);
  for (int i = 0; i < epochs; ++i) {
    // The walk wraps round the 16000 m perimeter. At i = 3000, d = 4200 falls on the second side,
    // so north is 4000, east is 200 and the course is 90.
    const double d = std::fmod(i * step, perimeter);
    double north, east, course;
    if (d < side) {
      north = d, east = 0, course = 0;
    } else if (d < 2 * side) {
      north = side, east = d - side, course = 90;
    } else if (d < 3 * side) {
      north = side - (d - 2 * side), east = side, course = 180;
    } else {
      north = 0, east = side - (d - 3 * side), course = 270;
    }
    WalkEpoch e{};
    e.latDeg = lat0 + north / metresPerDegLat;
    e.lonDeg = lon0 + east / metresPerDegLon;
    // 1.4 m/s is 5.04 km/h, which is about 2.72 knots.
    e.speedKnots = step * 3.6 / 1.852;
    e.courseDeg = course;
    // Epoch 3661 gives 39661 s, which is 11:01:01. The hour wraps at 24, but the date stays fixed.
    const int secs = 10 * 3600 + i;
    e.hour = secs / 3600 % 24;
    e.minute = secs / 60 % 60;
    e.second = secs % 60;
    e.day = 15;
    e.month = 6;
    e.year = 6;
    out.push_back(e);
  }
  return out;
}

// ---- the pseudo-terminal --------------------------------------------------------------------

FakeReceiver::~FakeReceiver() { HangUp(); }

bool FakeReceiver::Open() {
  // A second Open first releases the previous terminal and threads.
  HangUp();
  int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m < 0) return false;
  if (grantpt(m) != 0 || unlockpt(m) != 0) {
    ::close(m);
    return false;
  }
  char name[128];
  if (ptsname_r(m, name, sizeof name) != 0) {
    ::close(m);
    return false;
  }
  // Raw from the start: bytes written before the program opens the port must not be cooked
  // (CR turned into LF, echoed back into the transcript).
  int s = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s < 0) {
    ::close(m);
    return false;
  }
  termios t;
  if (tcgetattr(s, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(s, TCSANOW, &t);
  }
  // Non-blocking, so a full buffer makes write return EAGAIN, and Write can wait with a deadline
  // instead of blocking.
  fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
  master_ = m;
  slaveKeep_ = s;
  slavePath_ = name;
  stopReader_ = false;
  reader_ = std::thread([this] { ReaderLoop(); });
  return true;
}

void FakeReceiver::ReaderLoop() {
  while (!stopReader_.load()) {
    pollfd p{master_, POLLIN, 0};
    // The 20 ms timeout lets the loop notice stopReader_ within about that long.
    if (::poll(&p, 1, 20) <= 0) continue;
    char buf[512];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      uint64_t marks = 0;
      const std::string data = TakeMarks(buf, size_t(n), &marks);
      {
        // The bytes before a mark are noted by the time the mark counts.
        std::lock_guard lock(mutex_);
        transcript_.append(data);
        // A read that held only mark bytes adds nothing to the dialogue.
        if (!data.empty()) NoteLocked(true, data);
        marksSeen_ += marks;
      }
      changed_.notify_all();
      // Called outside the lock, so the handler may call methods that take mutex_ without
      // deadlocking.
      if (inputHandler_ && !data.empty()) inputHandler_(data);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // no slave open: no spin
    }
  }
}

void FakeReceiver::StopThreads() {
  // A running Play finishes all its steps first, while the reader still records what the program
  // answers.
  if (player_.joinable()) player_.join();
  stopReader_ = true;
  if (reader_.joinable()) reader_.join();
}

void FakeReceiver::HangUp() {
  StopThreads();
  // The descriptors close only after the reader has been joined, so it never polls a closed
  // master.
  if (master_ >= 0) ::close(master_);
  if (slaveKeep_ >= 0) ::close(slaveKeep_);
  master_ = slaveKeep_ = -1;
}

bool FakeReceiver::Reopen() {
  HangUp();
  return Open();
}

bool FakeReceiver::Write(std::string_view bytes) {
  if (master_ < 0) return false;
  {
    // Noted before the bytes go out: the program's answer to them can only come after.
    std::lock_guard lock(mutex_);
    // The bytes are noted even if the write later fails part way.
    NoteLocked(false, bytes);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWriteWaitMs);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    // EAGAIN and EINTR fall through to the deadline check and a 20 ms poll for room; any other
    // error fails at once.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd p{master_, POLLOUT, 0};
    ::poll(&p, 1, 20);
  }
  return true;
}

bool FakeReceiver::WriteSplit(std::string_view bytes, const std::vector<size_t>& cuts,
                              int pauseMs) {
  size_t from = 0;
  for (size_t cut : cuts) {
    // Cuts that are not increasing or not inside the bytes are skipped. With 10 bytes and cuts {4,
    // 2, 12, 7}, the pieces are [0,4), [4,7) and [7,10).
    if (cut <= from || cut >= bytes.size()) continue;
    if (!Write(bytes.substr(from, cut - from))) return false;
    Pause(pauseMs);
    from = cut;
  }
  return Write(bytes.substr(from));
}

bool FakeReceiver::WriteBytewise(std::string_view bytes, int pauseMs) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!Write(bytes.substr(i, 1))) return false;
    // No pause after the last byte.
    if (i + 1 < bytes.size()) Pause(pauseMs);
  }
  return true;
}

bool FakeReceiver::WritePaced(std::string_view line, int baud) {
  if (!Write(line)) return false;
  Pause(LineMs(line, baud));
  return true;
}

void FakeReceiver::Pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool FakeReceiver::WriteTruncated(std::string_view body, size_t keep) {
  std::string line = NmeaLine(body);
  // With keep at or past the line's length, the whole line goes out followed by a second CR LF.
  if (keep < line.size()) line.resize(keep);
  return Write(line + "\r\n");
}

bool FakeReceiver::WriteLongLine(size_t length) {
  std::string line(length, 'x');
  // A length of 0 writes only the LF.
  if (!line.empty()) line[0] = '$';
  return Write(line + "\n");
}

bool FakeReceiver::WriteGarbage(size_t count, uint32_t seed) {
  std::string bytes(count, 0);
  // A linear congruential generator, so a seed always gives the same bytes. Seed 0 is treated as
  // 1.
  uint32_t s = seed ? seed : 1;
  for (char& c : bytes) {
    s = s * 1103515245u + 12345u;
    c = char((s >> 16) & 0xFF);
    if (c == '\n') c = 0;  // a line feed would end the fault early
  }
  return Write(bytes);
}

void FakeReceiver::Play(std::vector<Step> steps) {
  // Waits out an earlier Play, so only one player thread exists at a time.
  if (player_.joinable()) player_.join();
  // Set before the thread starts, so a WaitPlayed right after Play does not return at once.
  playing_ = true;
  player_ = std::thread([this, steps = std::move(steps)] {
    for (const Step& s : steps) {
      if (s.bytewise) {
        WriteBytewise(s.bytes, 1);
      } else if (!s.bytes.empty()) {
        Write(s.bytes);
      }
      Pause(s.pauseMsAfter);
    }
    {
      std::lock_guard lock(mutex_);
      // Cleared under the mutex so that WaitPlayed cannot check the flag and then miss the notify.
      playing_ = false;
    }
    changed_.notify_all();
  });
}

bool FakeReceiver::WaitPlayed(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return !playing_.load(); });
}

std::string FakeReceiver::Transcript() {
  std::lock_guard lock(mutex_);
  return transcript_;
}

void FakeReceiver::ClearTranscript() {
  std::lock_guard lock(mutex_);
  transcript_.clear();
}

namespace {
// Bytes no receiver's line and no program's command holds.
constexpr char kMark[] = "\x02\x7Fvorna-drained\x7F\x02";
constexpr size_t kMarkSize = sizeof kMark - 1;
}  // namespace

std::string FakeReceiver::TakeMarks(const char* bytes, size_t n, uint64_t* seen) {
  std::string data;
  for (size_t i = 0; i < n; ++i) {
    const char b = bytes[i];
    // markMatched_ persists across reads, so a mark split over two reads is still found.
    if (b == kMark[markMatched_]) {
      if (++markMatched_ == kMarkSize) {
        ++*seen;
        markMatched_ = 0;
      }
      continue;
    }
    // A false start of a mark was the program's bytes.
    data.append(kMark, markMatched_);
    markMatched_ = b == kMark[0] ? 1 : 0;
    if (!markMatched_) data.push_back(b);
  }
  return data;
}

bool FakeReceiver::WaitDrained(int timeoutMs) {
  if (slaveKeep_ < 0) return false;
  uint64_t before;
  {
    std::lock_guard lock(mutex_);
    // Taken before the mark goes out, so only a mark counted after this call satisfies the wait.
    before = marksSeen_;
  }
  // Written on the program's side, so the mark queues behind every byte the program wrote before
  // it.
  if (::write(slaveKeep_, kMark, kMarkSize) != ssize_t(kMarkSize)) return false;
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return marksSeen_ > before; });
}

void FakeReceiver::NoteLocked(bool fromProgram, std::string_view bytes) {
  dialogue_.push_back(Chunk{fromProgram, std::string(bytes)});
  dialogueBytes_ += bytes.size();
  size_t drop = 0;
  // The newest chunk is always kept, even when it alone is larger than kDialogueKeep.
  while (dialogueBytes_ > kDialogueKeep && drop + 1 < dialogue_.size())
    dialogueBytes_ -= dialogue_[drop++].bytes.size();
  if (drop) dialogue_.erase(dialogue_.begin(), dialogue_.begin() + long(drop));
}

std::vector<FakeReceiver::Chunk> FakeReceiver::TakeDialogue() {
  std::lock_guard lock(mutex_);
  std::vector<Chunk> out;
  out.swap(dialogue_);
  // The swap leaves dialogue_ empty, so the byte count restarts at zero with it.
  dialogueBytes_ = 0;
  return out;
}

bool FakeReceiver::WaitTranscript(std::string_view needle, int timeoutMs) {
  std::unique_lock lock(mutex_);
  // The predicate is checked first, so a needle already in the transcript returns true without
  // waiting.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    return transcript_.find(needle) != std::string::npos;
  });
}

}  // namespace sample
