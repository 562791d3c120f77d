/*
 * Records a test day as a text transcript and checks it against a stored golden file. Begin takes
 * a baseline: the files under the harness root, the count of message boxes shown, the recorded
 * beeps and any pending port dialogue. Each Step pumps messages until idle, then writes only what
 * changed since the last step: new message boxes, beeps, the input mode, the visible window tree
 * when it differs, port lines and exchanges, changed notes, and per-file line changes. Files
 * become lines first: a map gives one line per object, a text file gives its lines decoded from
 * code page 1251, and any other file gives its size and an FNV-1a hash. CompareWithGolden saves or
 * checks the finished text and reports an LCS line diff.
 */
#include "tests/e2e/days/day_transcript.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "base/input_mode.h"
#include "maps/attr_list.h"
#include "maps/map_object.h"
#include "maps/mdm_map.h"
#include "platform/harness.h"
#include "platform/sys/winsys.h"
#include "platform/win.h"

namespace days {
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened yields an empty string, because the stream iterator then reads
// nothing.
std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file of lines: no NUL and no control byte but the line ends and tabs.
bool IsText(const std::string& bytes) {
  // Bytes 0x80 and above are allowed, so 1251 text still counts as text, while a single 0x1B byte
  // makes the file binary.
  for (unsigned char c : bytes)
    if (c == 0 || (c < 0x20 && c != '\r' && c != '\n' && c != '\t') || c == 0x7F) return false;
  return true;
}

// Dropping one trailing '\r' makes CRLF and LF files give the same lines, and empty lines are
// kept; for example, "a\r\nb" gives "a" and "b<no line end>".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  // A last line without its end is told apart from a whole one.
  if (!line.empty()) lines.push_back(line + "<no line end>");
  return lines;
}

// 64-bit FNV-1a with its standard offset basis and prime, so a binary file's change shows as a
// different hash.
uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string Fixed(double v, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  // With two digits, a tiny negative value prints as "-0.00", so it is folded into "0.00" to match
  // the positive case.
  if (std::string(text) == "-0.00") return "0.00";
  return text;
}

// Two uppercase hex digits per byte, for example {0x0A, 0xFF} gives "0AFF".
std::string Hex(const uint8_t* bytes, size_t n) {
  std::string out;
  char two[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    out += two;
  }
  return out;
}

// The lines of `after` not in `before` ("+") and of `before` not in `after` ("-"), each in its
// own file's order; a line that moved is both.
void LineChanges(const std::vector<std::string>& before, const std::vector<std::string>& after,
                 std::vector<std::string>* out) {
  // Multisets make duplicates match one for one: before {x, x} and after {x} leave a single "- x".
  std::multiset<std::string> a(after.begin(), after.end()), b(before.begin(), before.end());
  std::multiset<std::string> left = b;
  for (const std::string& l : after) {
    auto it = left.find(l);
    if (it != left.end()) left.erase(it);
  }
  std::multiset<std::string> added = a;
  for (const std::string& l : before) {
    auto it = added.find(l);
    if (it != added.end()) added.erase(it);
  }
  // Walking the original vectors, rather than the multisets, keeps each file's own line order in
  // the output.
  for (const std::string& l : before) {
    auto it = left.find(l);
    if (it == left.end()) continue;
    left.erase(it);
    out->push_back("  - " + l);
  }
  for (const std::string& l : after) {
    auto it = added.find(l);
    if (it == added.end()) continue;
    added.erase(it);
    out->push_back("  + " + l);
  }
}

std::wstring ClassOf(HWND w) {
  wchar_t name[64] = L"";
  GetClassNameW(w, name, 64);
  return name;
}

std::wstring TextOf(HWND w) {
  wchar_t text[512] = L"";
  GetWindowTextW(w, text, 512);
  return text;
}

// The visible windows from the top: class, control id, text; check boxes and radio buttons with
// their state.
void DumpWindows(HWND w, int depth, std::string* out) {
  // Children are walked from the top of the z-order down, so the listing follows stacking order.
  for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // An ended dialog is gone for the user, though a script running in its loop still holds it.
    if (!IsWindowVisible(c) || harness::DialogEnded(c)) continue;
    const std::wstring cls = ClassOf(c), text = TextOf(c);
    std::string line(size_t(depth) * 2, ' ');
    line += Transcript::Utf8(cls);
    if (depth > 0) line += " #" + std::to_string(GetDlgCtrlID(c));
    if (!text.empty()) line += " \"" + Transcript::Utf8(text) + "\"";
    if (cls == L"Button") {
      const LRESULT check = SendMessageW(c, BM_GETCHECK, 0, 0);
      // Only BST_CHECKED is marked, so an indeterminate box shows the same as an unchecked one.
      if (check == BST_CHECKED) line += " [x]";
    }
    if (!IsWindowEnabled(c)) line += " (disabled)";
    // A control without a text of its own says nothing a person reads; its window does. The
    // windows of the top two levels (the program's bars and panels) are listed whatever.
    if (depth <= 1 || !text.empty() || cls == L"Button") *out += line + "\n";
    // Recursion stops below depth 4, which bounds the dump for deeply nested dialogs.
    if (depth < 4) DumpWindows(c, depth + 1, out);
  }
}

}  // namespace

// Each wchar_t is encoded on its own in at most three bytes; for example, L'к' (0x43A) gives 0xD0
// 0xBA. Line breaks and tabs are escaped so the text stays on one transcript line.
std::string Transcript::Utf8(const std::wstring& text) {
  std::string out;
  for (wchar_t wc : text) {
    const uint32_t c = uint32_t(wc);
    if (c < 0x80) {
      if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\t') out += "\\t";
      else out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string Transcript::FromCodePage(const std::string& bytes) {
  if (bytes.empty()) return bytes;
  // A single-byte page yields at most one wide char per byte, so the byte count is enough room; if
  // the conversion fails, the bytes are returned unchanged.
  std::wstring wide(bytes.size(), L'\0');
  const int n = MultiByteToWideChar(1251, 0, bytes.data(), int(bytes.size()), wide.data(),
                                    int(wide.size()));
  if (n <= 0) return bytes;
  wide.resize(size_t(n));
  std::string out;
  // Tabs stay tabs in a file's line: they separate its fields.
  for (wchar_t c : wide) out += c == L'\t' ? std::string("\t") : Utf8(std::wstring(1, c));
  return out;
}

std::vector<std::string> MapObjectLines(const std::string& devicePath) {
  std::vector<std::string> lines;
  TMdmMap disk;
  // A map that fails either its header or its load is reported as one line, so a broken save still
  // shows in the transcript.
  if (disk.OpenHeader(devicePath.c_str()) != kMdmOk || disk.Load() != kMdmOk) {
    lines.push_back("unreadable map");
    return lines;
  }
  disk.loadAll = 1;
  disk.LoadVisibleObjects();
  // Index 0 is not listed, and objects whose code is 0 are skipped.
  for (int32_t i = 1; i < disk.count; ++i) {
    const TMapObject& o = disk.objects[i];
    if (!o.code) continue;
    std::string line = "kind " + std::to_string(int(o.kind)) + " type " + std::to_string(o.code);
    auto point = [&](int32_t x, int32_t y) {
      double px = 0, py = 0;
      disk.MapToPlane(x, y, &px, &py);
      return " " + Fixed(px, 2) + "," + Fixed(py, 2);
    };
    // A shape lists every vertex in plane units; an object without vertices is placed at the first
    // corner of its box.
    if (o.vertexCount > 0) {
      line += " at";
      for (int32_t v = 0; v < o.vertexCount; ++v) line += point(o.vertices[v].x, o.vertices[v].y);
    } else {
      line += " at" + point(o.box[0], o.box[1]);
    }
    uint32_t pos = 0;
    TAttrItem item;
    // Attributes are walked from position 0 until NextAttr reports type 255 or returns kAttrNone.
    // A next position equal to the current one also stops the walk, which would otherwise loop
    // forever.
    while (pos != kAttrNone) {
      const uint32_t next = disk.NextAttr(uint16_t(i), pos, &item);
      if (item.type == 255) break;
      line += " | " + std::to_string(item.tag) + ":";
      char text[300] = "";
      // Text values are decoded from 1251; types up to kAttrDouble use FormatAttr; anything else,
      // or a failed format, is shown as its type number and raw hex.
      if (item.type == mdm::kAttrText) {
        line += "\"" + Transcript::FromCodePage(std::string(reinterpret_cast<const char*>(item.value), item.size)) + "\"";
      } else if (item.type <= mdm::kAttrDouble &&
                 disk.FormatAttr(item.type, item.value, text, sizeof text, item.size, 0)) {
        line += text;
      } else {
        line += "t" + std::to_string(int(item.type)) + "=" + Hex(item.value, item.size);
      }
      if (next == pos) break;
      pos = next;
    }
    lines.push_back(line);
  }
  return lines;
}

// The map key is the device-style path with backslashes, so ReadFiles and Step see files in sorted
// path order. A directory error ends the walk quietly with whatever was read so far.
std::map<std::string, Transcript::FileState> Transcript::ReadFiles() const {
  std::map<std::string, FileState> files;
  const fs::path root = harness::Root();
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::string rel = fs::relative(it->path(), root).generic_string();
    std::string device = "\\";
    for (char c : rel) device.push_back(c == '/' ? '\\' : c);
    FileState f;
    const std::string bytes = ReadBytes(it->path());
    std::string lower = device;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The extension is matched on a lowercased copy, so ".MDM" counts as a map too.
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".mdm") == 0) {
      f.map = true;
      f.lines = MapObjectLines(device);
      // The bytes too: a save that changes no object still shows.
      f.lines.push_back("file size " + std::to_string(bytes.size()));
    } else if (IsText(bytes)) {
      for (const std::string& l : SplitLines(bytes)) f.lines.push_back(FromCodePage(l));
    } else {
      char h[32];
      std::snprintf(h, sizeof h, "%016" PRIx64, Fnv1a(bytes));
      f.lines.push_back("size " + std::to_string(bytes.size()) + " hash " + h);
    }
    files[device] = std::move(f);
  }
  return files;
}

// Replacing the harness root with "<root>" and pseudo-terminal names with "<pty>" keeps
// transcripts the same across machines and runs.
std::string Transcript::Normalise(std::string line) const {
  const std::string root = harness::Root();
  for (size_t at; !root.empty() && (at = line.find(root)) != std::string::npos;)
    line.replace(at, root.size(), "<root>");
  static const std::regex pty("/dev/pts/[0-9]+");
  return std::regex_replace(line, pty, "<pty>");
}

void Transcript::Line(const std::string& line) { text_ += Normalise(line) + "\n"; }

// Clearing windows_ makes the next Step print the whole window tree; taking the dialogue discards
// bytes sent before the baseline.
void Transcript::Begin() {
  files_ = ReadFiles();
  boxes_ = harness::MessageBoxes().size();
  vplat::ClearRecordedBeeps();
  for (Port& p : ports_) p.link->TakeDialogue();
  windows_.clear();
}

void Transcript::Watch(const std::string& port, sample::FakeReceiver* link, bool keepNmea) {
  // Dialogue sent before watching began is dropped, so the transcript starts clean for this port.
  link->TakeDialogue();
  ports_.push_back(Port{port, link, keepNmea, {}, {}});
}

void Transcript::Unwatch(sample::FakeReceiver* link) {
  // Pending lines are written before the port is dropped, so nothing already received is lost.
  for (Port& p : ports_)
    if (p.link == link) TakeDialogue(p);
  ports_.erase(std::remove_if(ports_.begin(), ports_.end(), [&](const Port& p) { return p.link == link; }),
               ports_.end());
}

void Transcript::WatchExchanges(const std::string& port, Exchanges take) {
  // The first call discards exchanges made before watching began.
  take();
  exchanges_.emplace_back(port, std::move(take));
}

namespace {
std::string Printable(const std::string& bytes) {
  std::string shown;
  for (unsigned char b : bytes) {
    // Printable ASCII is kept; any other byte becomes \xHH, for example a lone 0x0D shows as
    // "\x0D".
    if (b >= 0x20 && b < 0x7F) {
      shown.push_back(char(b));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      shown += hex;
    }
  }
  return shown;
}
}  // namespace

void Transcript::Note(const std::string& key, const std::string& value) {
  notes_.emplace_back(key, value);
}

void Transcript::TakeDialogue(Port& port) {
  for (const sample::FakeReceiver::Chunk& c : port.link->TakeDialogue()) {
    // Each direction keeps its own partial line, so a line split across chunks waits for its '\n'
    // in a later chunk.
    std::string& partial = c.fromProgram ? port.fromProgram : port.fromReceiver;
    for (char ch : c.bytes) {
      if (ch != '\n') {
        partial.push_back(ch);
        continue;
      }
      if (!partial.empty() && partial.back() == '\r') partial.pop_back();
      // Receiver lines starting with '$' are NMEA and are written only when the port was watched
      // with keepNmea.
      const bool nmea = !c.fromProgram && !partial.empty() && partial[0] == '$';
      if (!nmea || port.keepNmea) Line(port.name + (c.fromProgram ? " > " : " < ") + Printable(partial));
      partial.clear();
    }
  }
}

void Transcript::Step(const std::string& what) {
  // Pumping first lets every posted message take effect before the step's state is read.
  harness::PumpUntilIdle();
  Line("== " + std::to_string(++step_) + " " + what);
  const auto& boxes = harness::MessageBoxes();
  for (size_t i = boxes_; i < boxes.size(); ++i)
    Line("box \"" + Utf8(boxes[i].text) + "\" \"" + Utf8(boxes[i].caption) + "\" -> " +
         std::to_string(boxes[i].answer));
  boxes_ = boxes.size();
  for (UINT beep : vplat::RecordedBeeps()) Line("beep " + std::to_string(beep));
  vplat::ClearRecordedBeeps();
  Line("mode " + std::to_string(int(GetInputMode())));
  std::string windows;
  DumpWindows(GetDesktopWindow(), 0, &windows);
  // The tree is written only when it differs from the last one written, so a step that changes no
  // window adds no lines.
  if (windows != windows_) {
    Line("windows");
    std::istringstream in(windows);
    for (std::string l; std::getline(in, l);) Line("  " + l);
    windows_ = windows;
  }
  for (Port& p : ports_) TakeDialogue(p);
  for (auto& [port, take] : exchanges_)
    for (const auto& [command, answer] : take()) {
      Line(port + " > " + Printable(command));
      Line(port + " < " + Printable(answer));
    }
  // A fact is written when it changes: the day's first step writes them all.
  for (const auto& [key, value] : notes_) {
    auto it = noted_.find(key);
    if (it != noted_.end() && it->second == value) continue;
    Line(key + " " + value);
    noted_[key] = value;
  }
  notes_.clear();
  std::map<std::string, FileState> now = ReadFiles();
  for (const auto& [path, state] : now) {
    auto old = files_.find(path);
    // Files are compared by their lines, not their bytes, so a rewrite with equal content writes
    // nothing.
    if (old != files_.end() && old->second.lines == state.lines) continue;
    std::vector<std::string> changes;
    LineChanges(old == files_.end() ? std::vector<std::string>{} : old->second.lines, state.lines,
                &changes);
    Line("file " + path + (old == files_.end() ? " (new)" : ""));
    for (const std::string& c : changes) Line(c);
  }
  for (const auto& [path, state] : files_)
    if (!now.count(path)) Line("file " + path + " (removed)");
  files_ = std::move(now);
}

// ---- goldens ------------------------------------------------------------------------------

std::string DiffLines(const std::string& golden, const std::string& day, size_t maxLines) {
  const std::vector<std::string> a = SplitLines(golden), b = SplitLines(day);
  // Longest common subsequence over lines; the days are a few thousand lines at most.
  const size_t n = a.size(), m = b.size();
  // The table holds (n+1)*(m+1) counts filled from the ends backwards; at(i, j) is the LCS length
  // of a[i..] and b[j..].
  std::vector<uint32_t> lcs((n + 1) * (m + 1), 0);
  auto at = [&](size_t i, size_t j) -> uint32_t& { return lcs[i * (m + 1) + j]; };
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  std::vector<std::string> out;
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      ++i, ++j;
    } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
      // The transcript's line before the day's that replaces it, as a unified diff has them.
      out.push_back("-" + std::to_string(i + 1) + " " + a[i]);
      ++i;
    } else {
      out.push_back("+" + std::to_string(j + 1) + " " + b[j]);
      ++j;
    }
  }
  std::string text;
  for (size_t k = 0; k < out.size() && k < maxLines; ++k) text += out[k] + "\n";
  // Past maxLines only a count is given; for example, 50 changes with maxLines 40 end with "... 10
  // more".
  if (out.size() > maxLines) text += "... " + std::to_string(out.size() - maxLines) + " more\n";
  return text;
}

std::string CompareWithGolden(const std::string& name, const std::string& text) {
  const fs::path golden = fs::path(VORNA_SOURCE_DIR) / "tests" / "e2e" / "days" / (name + ".txt");
  // scripts/compare-days.sh collects every day's transcript to diff them whole.
  if (const char* out = std::getenv("VORNA_DAYS_OUT"); out && *out)
    std::ofstream(fs::path(out) / (name + ".txt"), std::ios::binary) << text;
  const char* update = std::getenv("VORNA_UPDATE_GOLDEN");
  // With VORNA_UPDATE_GOLDEN=1 the golden is overwritten and the day passes without any
  // comparison.
  if (update && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << text;
    return "";
  }
  if (!fs::exists(golden)) return "no transcript " + golden.string() + " (VORNA_UPDATE_GOLDEN=1 writes it)\n";
  const std::string want = ReadBytes(golden);
  if (want == text) return "";
  return "the day differs from " + golden.string() + " (- transcript, + this run):\n" +
         DiffLines(want, text);
}

}  // namespace days
