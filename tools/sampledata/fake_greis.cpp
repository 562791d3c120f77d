/*
 * Emulates a GREIS receiver on a pseudo-terminal link. The link's input handler (OnInput) splits
 * incoming bytes into lines and transfer control bytes under stateMutex_ and wakes the responder
 * thread, which passes lines to Handle and controls to OnControl. Handle strips an "%id%" prefix
 * and splits on "&&". Answer combines TakeFault, PayloadFor and any raw reply into a framed reply,
 * records it as an Exchange, then delays, fragments, surrounds with noise or holds it back before
 * Send. A "get" arms a block transfer in which each NAK or ACK makes SendBlock write one 518-byte
 * block. Emitter sends NMEA epochs while nmeaOn_ is set, every write goes through Send under
 * writeMutex_, and Open must run to start both threads.
 */
#include "tools/sampledata/fake_greis.h"

#include <cstdio>

namespace sample {
namespace {

std::string Framed(const char* head, const std::string& payload) {
  char digits[8];
  // The length is masked to three hex digits, e.g. the 10-byte "{01,Error}" gives
  // "ER00A{01,Error}\r\n" and a 3500-byte payload gives "REDAC".
  std::snprintf(digits, sizeof digits, "%03X", unsigned(payload.size() & 0xFFF));
  return head + std::string(digits) + payload + "\r\n";
}

// An epoch at `lat`, `lon` (degrees north and east).
std::string NmeaEpoch(bool valid, double pdop, double lat, double lon) {
  char body[160];
  const int latDeg = int(lat), lonDeg = int(lon);
  // Degrees become NMEA ddmm.mmmm, e.g. 55.76 gives 55 and 0.76*60 = 45.6, so "5545.6000", and
  // 37.43 gives "03725.8000"; the hemisphere letters are fixed N and E, and status is 'A' when
  // valid and 'V' otherwise.
  std::snprintf(body, sizeof body, "GPRMC,101500.00,%c,%02d%07.4f,N,%03d%07.4f,E,000.5,090.0,100426,,,A",
                valid ? 'A' : 'V', latDeg, (lat - latDeg) * 60, lonDeg, (lon - lonDeg) * 60);
  std::string out = NmeaLine(body);
  // Fix mode is '3' for a valid fix and '1' otherwise; PDOP is printed with one decimal, e.g. 1.8
  // gives "1.8".
  std::snprintf(body, sizeof body, "GPGSA,A,%c,02,05,09,12,15,18,21,25,,,,,%.1f,0.9,1.5",
                valid ? '3' : '1', pdop);
  out += NmeaLine(body);
  out += NmeaLine("GPGSV,2,1,08,02,45,120,42,05,30,060,38,09,70,300,45,12,12,200,31");
  out += NmeaLine("GPGSV,2,2,08,15,55,010,44,18,25,250,35,21,40,170,40,25,08,090,29");
  return out;
}

// rfind starting at position 0 can only match at position 0, so this is a plain prefix test.
bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A counted pattern, so that a byte out of place shows in a comparison.
std::string Pattern(int64_t size) {
  std::string out(size_t(size), 0);
  // Byte i is (7i + i/251) mod 256, e.g. i=1 gives 7 and i=251 gives 1758 & 255 = 222; without the
  // slow i/251 term the sequence would repeat every 256 bytes and consecutive 512-byte blocks
  // would be identical.
  for (size_t i = 0; i < out.size(); ++i) out[i] = char((i * 7 + i / 251) & 0xFF);
  return out;
}

// CRC-16, polynomial 0x1021, bit by bit (the program uses a table).
uint16_t Crc(uint16_t crc, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // MSB first: the byte enters the high half, then eight shifts; the caller's starting value
    // lets SendBlock chain one block's CRC into the next.
    crc = uint16_t(crc ^ (p[i] << 8));
    for (int b = 0; b < 8; ++b) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// The name of a "get" or "remove" line: what stands between "/log/ and the next quote.
std::string QuotedLogName(const std::string& command) {
  // The 6 skips the quote and "/log/", e.g. remove,"/log/abc" yields "abc"; a missing opening or
  // closing quote yields an empty name.
  const size_t from = command.find("\"/log/");
  if (from == std::string::npos) return "";
  const size_t to = command.find('"', from + 6);
  return to == std::string::npos ? "" : command.substr(from + 6, to - from - 6);
}

}  // namespace

FakeGreis::FakeGreis() {
  // OnInput only queues and notifies, so the link's callback does not wait while an answer is
  // built or delayed.
  link_.SetInputHandler([this](std::string_view bytes) { OnInput(bytes); });
}

FakeGreis::~FakeGreis() {
  // stop_ is set before the notify so the responder's wait predicate sees it, and both threads are
  // joined before the link is hung up.
  stop_ = true;
  wake_.notify_all();
  if (responder_.joinable()) responder_.join();
  if (emitter_.joinable()) emitter_.join();
  link_.HangUp();
}

bool FakeGreis::Open() {
  if (!link_.Open()) return false;
  // Open may follow a HangUp: it clears dead_ and starts only the threads that are not already
  // running.
  dead_ = false;
  stop_ = false;
  if (!responder_.joinable()) responder_ = std::thread([this] { Responder(); });
  if (!emitter_.joinable()) emitter_ = std::thread([this] { Emitter(); });
  return true;
}

void FakeGreis::HangUp() {
  // Holding writeMutex_ keeps a hang-up from landing inside a Send; after it, Send returns false
  // without writing.
  std::lock_guard write(writeMutex_);
  dead_ = true;
  link_.HangUp();
}

// ---- state ------------------------------------------------------------------------------------

void FakeGreis::SetMemory(int64_t size, int64_t freeBytes) {
  std::lock_guard lock(stateMutex_);
  size_ = size, free_ = freeBytes;
}
void FakeGreis::SetPower(const std::string& volts) {
  std::lock_guard lock(stateMutex_);
  power_ = volts;
}
void FakeGreis::SetIdentity(const std::string& model, const std::string& id) {
  std::lock_guard lock(stateMutex_);
  model_ = model, id_ = id;
}
void FakeGreis::SetPrefix(const std::string& prefix) {
  std::lock_guard lock(stateMutex_);
  prefix_ = prefix;
}
void FakeGreis::SetPeriod(const std::string& period) {
  std::lock_guard lock(stateMutex_);
  period_ = period;
}
void FakeGreis::SetElevationMask(const std::string& degrees) {
  std::lock_guard lock(stateMutex_);
  mask_ = degrees;
}
void FakeGreis::SetCurrentLog(const std::string& name, int64_t size, double bytesPerSecond) {
  std::lock_guard lock(stateMutex_);
  current_ = name, currentBase_ = size, growth_ = bytesPerSecond;
  currentSince_ = std::chrono::steady_clock::now();
}
void FakeGreis::SetNewLogGrowth(double bytesPerSecond) {
  std::lock_guard lock(stateMutex_);
  newLogGrowth_ = bytesPerSecond;
}
void FakeGreis::AddLog(const std::string& name, int64_t size) {
  std::lock_guard lock(stateMutex_);
  logs_.emplace_back(name, size);
  // Only sizes from 0 to 64 MiB get pattern bytes; a larger or negative size is listed without
  // data, so a get of it is answered "ER".
  if (size >= 0 && size <= (int64_t(64) << 20)) data_[name] = Pattern(size);
}
void FakeGreis::SetLogData(const std::string& name, const std::string& bytes) {
  std::lock_guard lock(stateMutex_);
  data_[name] = bytes;
  // Every listed entry of that name takes the new length; a name that is not listed only gets
  // data.
  for (auto& [n, size] : logs_)
    if (n == name) size = int64_t(bytes.size());
}
void FakeGreis::GrowLog(const std::string& name, const std::string& bytes) {
  std::lock_guard lock(stateMutex_);
  data_[name] += bytes;
  for (auto& [n, size] : logs_)
    if (n == name) size = int64_t(data_[name].size());
}
std::string FakeGreis::LogData(const std::string& name) {
  std::lock_guard lock(stateMutex_);
  auto it = data_.find(name);
  return it == data_.end() ? "" : it->second;
}
std::vector<std::string> FakeGreis::Removed() {
  std::lock_guard lock(stateMutex_);
  return removed_;
}
void FakeGreis::SetTransfer(const Transfer& transfer) {
  std::lock_guard lock(stateMutex_);
  transfer_ = transfer;
}
double FakeGreis::BlockPhaseSeconds() {
  std::lock_guard lock(stateMutex_);
  // Both time points start at the clock's epoch, so before any transfer this is 0.
  return std::chrono::duration<double>(lastBlock_ - firstNak_).count();
}
std::vector<int> FakeGreis::BlocksSent() {
  std::lock_guard lock(stateMutex_);
  return blocksSent_;
}
void FakeGreis::ClearLogs() {
  std::lock_guard lock(stateMutex_);
  logs_.clear();
}
void FakeGreis::SetFileCountText(const std::string& text) {
  std::lock_guard lock(stateMutex_);
  fileCount_ = text;
}
void FakeGreis::SetReply(const std::string& command, const std::string& payload) {
  std::lock_guard lock(stateMutex_);
  replies_[command] = payload;
}
void FakeGreis::SetRawReply(const std::string& command, const std::string& bytes) {
  std::lock_guard lock(stateMutex_);
  rawReplies_[command] = bytes;
}
void FakeGreis::SetFault(const std::string& prefix, Fault fault, int times) {
  std::lock_guard lock(stateMutex_);
  faults_.push_back({prefix, {fault, times}});
}
void FakeGreis::ClearFaults() {
  std::lock_guard lock(stateMutex_);
  faults_.clear();
}
void FakeGreis::SetNoise(const Noise& noise) {
  std::lock_guard lock(stateMutex_);
  noise_ = noise;
  // A xorshift state of 0 stays 0 forever, so seed 0 is replaced by 1.
  noiseState_ = noise.seed ? noise.seed : 1;
  // Held answers are dropped on new settings; heldCount_ keeps counting.
  held_.clear();
}
int FakeGreis::HeldAnswers() {
  std::lock_guard lock(stateMutex_);
  return heldCount_;
}
void FakeGreis::SetNmeaFix(bool valid, double pdop, int periodMs) {
  std::lock_guard lock(stateMutex_);
  // A period of zero or less falls back to 200 ms.
  fixValid_ = valid, pdop_ = pdop, nmeaPeriodMs_ = periodMs > 0 ? periodMs : 200;
}
void FakeGreis::SetNmeaPosition(double latitude, double longitude) {
  std::lock_guard lock(stateMutex_);
  lat_ = latitude, lon_ = longitude;
}
std::vector<FakeGreis::Exchange> FakeGreis::TakeExchanges() {
  std::lock_guard lock(stateMutex_);
  std::vector<Exchange> out;
  // The swap hands out the list and leaves it empty in one locked step.
  out.swap(exchanges_);
  return out;
}

std::vector<std::string> FakeGreis::Events() {
  std::lock_guard lock(stateMutex_);
  return events_;
}
std::string FakeGreis::CreatedLog() {
  std::lock_guard lock(stateMutex_);
  return created_;
}
bool FakeGreis::Logging() {
  std::lock_guard lock(stateMutex_);
  return logging_;
}
std::string FakeGreis::CurrentLog() {
  std::lock_guard lock(stateMutex_);
  return current_;
}

int64_t FakeGreis::CurrentLogSize() {
  // No lock is taken here; PayloadFor and Restart call it while holding stateMutex_.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - currentSince_).count();
  // Linear growth, truncated, e.g. base 1000 at 512 B/s after 2.5 s gives 1000 + 1280 = 2280.
  return currentBase_ + int64_t(growth_ * seconds);
}

// ---- the dialogue -----------------------------------------------------------------------------

void FakeGreis::OnInput(std::string_view bytes) {
  {
    std::lock_guard lock(stateMutex_);
    for (char c : bytes) {
      // During a transfer, a NAK (0x15) or ACK (0x06) counts as a control only at a line start, so
      // such bytes inside a command line stay part of it.
      if (transferring_ && (c == 0x15 || c == 0x06) && partial_.empty()) {
        controls_.push_back(c);
        continue;
      }
      if (c == '\n') {
        // "abc\r\n" becomes the line "abc".
        if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
        lines_.push_back(std::move(partial_));
        partial_.clear();
      } else if (partial_.size() < 65536) {
        partial_ += c;
      }
    }
  }
  wake_.notify_all();
}

void FakeGreis::Responder() {
  while (!stop_) {
    std::string line;
    {
      std::unique_lock lock(stateMutex_);
      // The 50 ms timeout rechecks stop_ even when no notify comes.
      wake_.wait_for(lock, std::chrono::milliseconds(50),
                     [this] { return stop_ || !lines_.empty() || !controls_.empty(); });
      // Controls are served before lines, one per pass; the lock is released first because
      // SendBlock retakes stateMutex_ and may pace for a long time.
      if (!controls_.empty()) {
        const char c = controls_.front();
        controls_.pop_front();
        lock.unlock();
        OnControl(c);
        continue;
      }
      if (lines_.empty()) continue;
      line = std::move(lines_.front());
      lines_.pop_front();
    }
    // Handle runs unlocked, so OnInput keeps queuing while an answer is delayed.
    Handle(line);
  }
}

void FakeGreis::Emitter() {
  auto next = std::chrono::steady_clock::now();
  while (!stop_) {
    int period;
    bool valid;
    double pdop, lat, lon;
    {
      std::lock_guard lock(stateMutex_);
      period = nmeaPeriodMs_, valid = fixValid_, pdop = pdop_, lat = lat_, lon = lon_;
    }
    // The schedule is absolute: next advances one period per round, so the 5 ms sleeps do not add
    // drift, and a new period applies from the next epoch.
    next += std::chrono::milliseconds(period);
    while (!stop_ && std::chrono::steady_clock::now() < next)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // While output is off or the line is dead, epochs are skipped but the schedule keeps running.
    if (nmeaOn_ && !dead_) Send(NmeaEpoch(valid, pdop, lat, lon));
  }
}

bool FakeGreis::Send(const std::string& bytes) {
  std::lock_guard write(writeMutex_);
  // dead_ is read under the same mutex HangUp sets it under.
  return !dead_ && link_.Write(bytes);
}

void FakeGreis::Handle(const std::string& raw) {
  std::string line = raw, id;
  // "%7%print,x" gives id "%7%" and command "print,x"; "%%" alone gives id "%%" and an empty
  // command, which PayloadFor takes as the end of a transfer; a '%' with no second '%' leaves the
  // line whole and the id empty.
  if (!line.empty() && line[0] == '%') {
    const size_t close = line.find('%', 1);
    if (close != std::string::npos) {
      id = line.substr(0, close + 1);
      line.erase(0, close + 1);
    }
  }
  size_t from = 0;
  for (;;) {
    // "a&&b" gives Answer(id, "a") then Answer(id, "b"), both echoing the same id.
    const size_t joint = line.find("&&", from);
    // "&&" inside a quoted event text would not split; the program's texts hold none.
    Answer(id, line.substr(from, joint == std::string::npos ? std::string::npos : joint - from));
    if (joint == std::string::npos) break;
    from = joint + 2;
  }
}

FakeGreis::Fault FakeGreis::TakeFault(const std::string& command) {
  std::lock_guard lock(stateMutex_);
  // Rules are checked in SetFault order; a rule at 0 is skipped so a later rule for the same
  // prefix can take over, and -1 never reaches 0.
  for (auto& [prefix, rule] : faults_) {
    if (!Starts(command, prefix.c_str()) || rule.times == 0) continue;
    if (rule.times > 0) --rule.times;
    return rule.fault;
  }
  return Fault::kNone;
}

void FakeGreis::Restart() {
  // The listed entry gets the size the current log has grown to by now.
  nmeaOn_ = false;
  std::lock_guard lock(stateMutex_);
  logging_ = false;
  if (!current_.empty()) logs_.emplace_back(current_, CurrentLogSize());
  current_.clear();
}

std::string FakeGreis::PayloadFor(const std::string& c, bool* known) {
  std::lock_guard lock(stateMutex_);
  *known = true;
  // A fixed reply set with SetReply wins over every built-in answer and changes no state.
  if (auto it = replies_.find(c); it != replies_.end()) return it->second;
  auto value = [](const std::string& v) { return " " + v; };
  auto number = [](int64_t v) { return " " + std::to_string(v); };
  if (c == "print,/par/dev/blk/a/size") return number(size_);
  if (c == "print,/par/dev/blk/a/free") return number(free_);
  if (c == "print,/par/pwr/board") return value(power_);
  if (c == "print,/par/rcv/id") return value(id_);
  if (c == "print,/par/rcv/model") return value(model_);
  if (c == "print,/par/pos/elm") return value(mask_);
  // An empty prefix or period falls through to the end and is answered "ER".
  if (c == "print,/par/cmd/create/prefix" && !prefix_.empty()) return value(prefix_);
  if (c == "print,/par/log/sc/period" && !period_.empty()) return value(period_);
  if (c == "print,/cur/log" && !current_.empty()) return value("/log/" + current_);
  if (c == "print,/cur/log&size" && !current_.empty()) return number(CurrentLogSize());
  if (c == "print,/par/dev/blk/a/files")
    return fileCount_.empty() ? number(int64_t(logs_.size())) : value(fileCount_);
  if (c == "list,/log") {
    std::string list = "{";
    for (size_t i = 0; i < logs_.size(); ++i) list += (i ? "," : "") + logs_[i].first;
    return list + "}";
  }
  // "print,/log/" is 11 characters and "&size" 5, so more than 16 means a name of at least one
  // character, e.g. "print,/log/ab&size" gives "ab"; listed logs are searched before the current
  // one.
  if (Starts(c, "print,/log/") && c.size() > 16 && c.compare(c.size() - 5, 5, "&size") == 0) {
    const std::string name = c.substr(11, c.size() - 16);
    for (const auto& [n, size] : logs_)
      if (n == name) return number(size);
    if (name == current_) return number(CurrentLogSize());
    *known = false;
    return "";
  }
  if (Starts(c, "create,")) {
    // A new log closes the one being written, which stays listed with its size.
    if (!current_.empty()) logs_.emplace_back(current_, CurrentLogSize());
    // The name is all text after "create,", as sent; the new log starts empty and grows at
    // newLogGrowth_.
    created_ = c.substr(7);
    current_ = created_, currentBase_ = 0, growth_ = newLogGrowth_;
    currentSince_ = std::chrono::steady_clock::now();
    return "";
  }
  if (Starts(c, "em,/cur/log")) {
    // No log open: nothing to record into.
    if (current_.empty()) {
      *known = false;
      return "";
    }
    logging_ = true;
    return "";
  }
  if (c == "dm,/cur/log") {
    logging_ = false;
    if (!current_.empty()) logs_.emplace_back(current_, CurrentLogSize());
    current_.clear();
    return "";
  }
  if (Starts(c, "get,")) {
    const std::string name = QuotedLogName(c);
    auto it = data_.find(name);
    if (it == data_.end()) {
      *known = false;
      return "";
    }
    // The receiver waits for the first NAK: a block sent now would be swallowed by the reply.
    transferData_ = it->second;
    transferName_ = name;
    // The Transfer faults apply when onlyFor is empty or names this file.
    transferFaulty_ = transfer_.onlyFor.empty() || transfer_.onlyFor == name;
    const int64_t n = int64_t(transferData_.size());
    // One block per 512 bytes plus a final one, e.g. 1000 bytes make 2 blocks (512 and 488); 1024
    // make 2, or 3 with zeroLastAfterFull, the last of length 0; an empty file is one block of
    // length 0.
    transferBlocks_ = int(n / 512) + 1;
    if (n > 0 && n % 512 == 0 && !transfer_.zeroLastAfterFull) transferBlocks_ = int(n / 512);
    transferBlock_ = 0;
    // seeds_[i] is the chaining seed of block i, starting at 0; sending block i stores its CRC in
    // seeds_[i+1], hence one entry more than blocks.
    seeds_.assign(size_t(transferBlocks_) + 1, 0);
    blocksSent_.clear();
    nakIgnored_ = badCrcSent_ = sawNak_ = false;
    // From here OnInput routes lone NAK and ACK bytes to OnControl.
    transferring_ = true;
    return "";
  }
  if (c.empty()) {  // "%%": the end of a transfer
    // growAfter is applied when a faulty transfer ends, and the listed size follows it.
    if (transferring_ && transferFaulty_ && !transfer_.growAfter.empty()) {
      data_[transferName_] += transfer_.growAfter;
      for (auto& [n, size] : logs_)
        if (n == transferName_) size = int64_t(data_[transferName_].size());
    }
    transferring_ = false;
    return "";
  }
  if (Starts(c, "remove,")) {
    const std::string name = QuotedLogName(c);
    // Only the first listed entry of that name is removed, and the name is recorded for Removed().
    for (size_t i = 0; i < logs_.size(); ++i)
      if (logs_[i].first == name) {
        logs_.erase(logs_.begin() + long(i));
        data_.erase(name);
        removed_.push_back(name);
        return "";
      }
    *known = false;
    return "";
  }
  if (Starts(c, "event,")) {
    events_.push_back(c.substr(6));
    return "";
  }
  if (Starts(c, "em,,nmea/")) {
    nmeaOn_ = true;
    return "";
  }
  if (c == "dm") {
    nmeaOn_ = false;
    return "";
  }
  *known = false;
  return "";
}

void FakeGreis::Answer(const std::string& id, const std::string& command) {
  // The fault is taken even when the command later proves unknown, so it uses up one of its times.
  const Fault fault = TakeFault(command);
  if (fault == Fault::kHangUp) {
    {
      std::lock_guard lock(stateMutex_);
      exchanges_.push_back(Exchange{id + command, "(hung up)"});
    }
    HangUp();
    return;
  }
  bool known = false;
  // A refused command changes nothing on the receiver (a create on a full medium makes no log).
  std::string payload = fault == Fault::kError ? std::string() : PayloadFor(command, &known);
  std::string raw;
  {
    std::lock_guard lock(stateMutex_);
    // A raw reply replaces any framing, error or payload fault, but the timing faults below still
    // apply to it.
    if (auto it = rawReplies_.find(command); it != rawReplies_.end()) raw = it->second;
  }
  std::string reply;
  if (!raw.empty()) {
    reply = raw;
  } else if (!known || fault == Fault::kError) {
    reply = Framed("ER", "{01,Error}");
  } else if (fault == Fault::kNmea) {
    reply = NmeaLine("GPRMC,101500.00,V,,,,,,,100426,,,N");
  } else {
    // " " plus 299 'L' is 300 bytes, framed "RE12C"; the 3500-byte one is framed "REDAC".
    if (fault == Fault::kLong300) payload = " " + std::string(299, 'L');
    if (fault == Fault::kOver3000) payload = " " + std::string(3499, 'O');
    if ((fault == Fault::kListSplitComma || fault == Fault::kListSplitName) && payload.size() > 2 &&
        payload[0] == '{') {
      // Two messages: the first closed after about half the names.
      const std::string inner = payload.substr(1, payload.size() - 2);
      // Cut at the first comma from the middle on, e.g. "{a,b,c,d}" gives "{a,b," and "{c,d}" for
      // kListSplitComma, "{a,b" and "{c,d}" for kListSplitName; only the first message carries the
      // id, and a list without a comma stays one message.
      size_t cut = inner.find(',', inner.size() / 2);
      if (cut == std::string::npos) cut = inner.find(',');
      if (cut != std::string::npos) {
        const std::string first = "{" + inner.substr(0, fault == Fault::kListSplitComma ? cut + 1 : cut);
        const std::string second = "{" + inner.substr(cut + 1) + "}";
        reply = Framed("RE", id + first) + Framed("RE", second);
      }
    }
    if (reply.empty()) reply = Framed("RE", id + payload);
  }
  {
    std::lock_guard lock(stateMutex_);
    // A silent answer is noted as "(no answer)", and the noted reply loses its trailing CR LF.
    std::string shown = fault == Fault::kSilence ? "(no answer)" : reply;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    exchanges_.push_back(Exchange{id + command, shown});
    // A fake left running untaken (vorna-fakegreis) keeps only the newest.
    if (exchanges_.size() > kExchangesKept) exchanges_.erase(exchanges_.begin());
  }
  // Counted only after the Exchange is stored, so a caller seeing the count also finds the
  // exchange.
  ++answered_;
  if (Starts(command, "get,") && fault != Fault::kNone) {
    std::lock_guard lock(stateMutex_);
    transferring_ = false;  // a refused or unanswered get starts nothing
  }
  switch (fault) {
    case Fault::kSilence:
      return;
    case Fault::kLate1500:
      // The sleep runs on the responder thread, so later lines and controls wait behind it.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      break;
    case Fault::kLate2500:
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      break;
    case Fault::kFragmentsFast:
    case Fault::kFragmentsSlow: {
      const int pause = fault == Fault::kFragmentsFast ? 5 : 30;
      // Four bytes a write, e.g. a 17-byte reply takes 5 writes; fragmented and silent answers
      // return before the noise step, so held answers stay held.
      for (size_t i = 0; i < reply.size(); i += 4) {
        if (!Send(reply.substr(i, 4))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      }
      return;
    }
    default:
      break;
  }
  std::string before;
  {
    std::lock_guard lock(stateMutex_);
    // xorshift32: the same seed, the same noise.
    auto chance = [this](int percent) {
      // Each chance() call takes one step in a fixed order, so a seed repeats a run only for the
      // same command sequence; 0 percent never fires and 100 always does.
      noiseState_ ^= noiseState_ << 13;
      noiseState_ ^= noiseState_ >> 17;
      noiseState_ ^= noiseState_ << 5;
      return int(noiseState_ % 100) < percent;
    };
    // Answers held earlier go out first, ahead of any noise and of this answer.
    before = std::move(held_);
    held_.clear();
    if (chance(noise_.sentencePercent)) {
      // An epoch of sentences, or its tail from inside a sentence (what a drain cut into).
      const std::string epoch = NmeaEpoch(fixValid_, pdop_, lat_, lon_);
      // The low bit after the draw picks the whole epoch or its last two thirds, which begins
      // inside a sentence.
      before += (noiseState_ & 1) ? epoch : epoch.substr(epoch.size() / 3);
    }
    if (chance(noise_.ackPercent)) before += Framed("RE", "");
    if (!noise_.holdPrefix.empty() && Starts(command, noise_.holdPrefix.c_str()) &&
        chance(noise_.holdPercent)) {
      // held_ was emptied above, so at most one answer is held at a time.
      held_ = std::move(reply);
      reply.clear();
      ++heldCount_;
    }
  }
  if (!before.empty()) Send(before);
  if (!reply.empty()) Send(reply);
}

void FakeGreis::OnControl(char c) {
  int block;
  {
    std::lock_guard lock(stateMutex_);
    // Controls arriving after the transfer ended are ignored.
    if (!transferring_) return;
    // The first NAK or ACK of a transfer starts the BlockPhaseSeconds timing.
    if (!sawNak_) {
      sawNak_ = true;
      firstNak_ = std::chrono::steady_clock::now();
    }
    // ignoreFirstNak drops one NAK per transfer.
    if (c == 0x15 && transferFaulty_ && transfer_.ignoreFirstNak && !nakIgnored_) {
      nakIgnored_ = true;
      return;
    }
    if (transferFaulty_ && transfer_.silentAfterGet) return;
    // An ACK advances to the next block and a NAK resends the current one, e.g. NAK sends 0, ACK
    // sends 1, NAK sends 1 again.
    if (c == 0x06 && transferBlock_ + 1 < transferBlocks_) {
      ++transferBlock_;
    } else if (c == 0x06) {
      return;  // an ACK after the last block: nothing more to send
    }
    block = transferBlock_;
  }
  SendBlock(block);
}

void FakeGreis::SendBlock(int index) {
  // Layout: byte 0 is 2 (4 for the last block), bytes 1-2 the length field low byte first, 3-514
  // data zero-padded, 515-516 the CRC low byte first, 517 the trailer.
  std::string bytes(518, 0);
  int baud;
  {
    std::lock_guard lock(stateMutex_);
    Transfer t = transfer_;
    // A file outside onlyFor gets default faults but keeps the block shape and pacing.
    if (!transferFaulty_) {
      Transfer plain;
      plain.zeroLastAfterFull = t.zeroLastAfterFull;
      plain.baud = t.baud;
      t = plain;
    }
    baud = t.baud;
    const bool last = index == transferBlocks_ - 1;
    const size_t from = size_t(index) * 512;
    // A start past the data gives length 0, e.g. block 2 of a 1024-byte file with
    // zeroLastAfterFull.
    const size_t length = std::min<size_t>(512, transferData_.size() - std::min(from, transferData_.size()));
    bytes[0] = char(last ? 4 : 2);
    // Blocks before the last carry length 0 in the field; lastLength overrides the last block's
    // field only.
    int lengthField = last ? int(length) : 0;
    if (last && t.lastLength != INT32_MIN) lengthField = t.lastLength;
    bytes[1] = char(lengthField & 0xFF);
    bytes[2] = char((lengthField >> 8) & 0xFF);
    std::copy_n(transferData_.begin() + long(std::min(from, transferData_.size())), length,
                bytes.begin() + 3);
    // The CRC covers the first 515 bytes from the previous block's CRC, so resending block i
    // reuses seeds_[i] and gives the same CRC.
    const uint16_t seed = t.seedZero ? 0 : seeds_[size_t(index)];
    uint16_t crc = Crc(seed, reinterpret_cast<const uint8_t*>(bytes.data()), 515);
    seeds_[size_t(index) + 1] = crc;
    // badCrcBlock is wrong only on its first sending; XOR with 0x0101 flips one bit in each CRC
    // byte.
    if (t.alwaysBadCrc || (index == t.badCrcBlock && !badCrcSent_)) {
      if (index == t.badCrcBlock) badCrcSent_ = true;
      crc = uint16_t(crc ^ 0x0101);
    }
    bytes[515] = char(crc & 0xFF);
    bytes[516] = char(crc >> 8);
    bytes[517] = index == t.noEtxBlock ? 0x02 : 0x03;
    blocksSent_.push_back(index);
    // 259 bytes, about half the block, go out for the hang-up or stop block.
    if (index == t.hangUpInBlock || index == t.stopInBlock) bytes.resize(259);
  }
  int hangUp, stop;
  {
    std::lock_guard lock(stateMutex_);
    hangUp = transferFaulty_ ? transfer_.hangUpInBlock : -1;
    stop = transferFaulty_ ? transfer_.stopInBlock : -1;
  }
  // Pacing runs without the lock so input can still be queued.
  SendPaced(bytes, baud);
  {
    std::lock_guard lock(stateMutex_);
    // Stamped after each write of the last block, including resends.
    if (index == transferBlocks_ - 1) lastBlock_ = std::chrono::steady_clock::now();
  }
  if (index == hangUp) HangUp();
  if (index == stop) {
    std::lock_guard lock(stateMutex_);
    // This is set in transfer_ itself, so later transfers of a faulty file stay silent until
    // SetTransfer.
    transfer_.silentAfterGet = true;  // nothing more comes
  }
}

bool FakeGreis::SendPaced(const std::string& bytes, int baud) {
  // A baud of 0 or less writes everything at once.
  if (baud <= 0) return Send(bytes);
  // 10 bits a byte; written in slices of 2 ms so that the line's rate holds on average.
  const double bytesPerMs = baud / 10.0 / 1000.0;
  const auto start = std::chrono::steady_clock::now();
  size_t done = 0;
  while (done < bytes.size()) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The +1 lets the first byte go at once; when nothing new is due, the loop sleeps 0.5 ms.
    const size_t due = std::min(bytes.size(), size_t(ms * bytesPerMs) + 1);
    if (due > done) {
      if (!Send(bytes.substr(done, due - done))) return false;
      done = due;
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  return true;
}

}  // namespace sample
