/*
 * Builds a tree of folders and picture files from a recursive scan of the device root, then drops
 * folders with nothing listed below them, and answers lookups on that tree: the node a stored ini
 * line names, the path and ini line of a node, and the picture whose ".ides" first line holds the
 * point nearest a given one. Scan keeps a chain of the folders it is inside so that a link folder
 * leading back into that chain is listed but not entered. Build fills the tree; before it only the
 * root exists.
 */
#include "rasterlib/chooser_model.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/win.h"
#include "rasterlib/raster_files.h"

namespace tilvex {

namespace {
// The name's extension, lower case, with its dot; empty without one.
std::wstring LowerExtension(const std::wstring& n) {
  const size_t dot = n.find_last_of(L'.');
  if (dot == std::wstring::npos) return L"";
  std::wstring e = n.substr(dot);
  // Only A to Z are folded, so "Photo.JPG" gives ".jpg" while non-ASCII letters keep their case.
  for (wchar_t& c : e) c = (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
  return e;
}
}  // namespace

// Pictures are named as cameras and scanners write them: the extension in any case.
bool IsListedName(const std::wstring& n) {
  std::wstring lower = n;
  for (wchar_t& c : lower) c = (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
  // A substring test anywhere in the name: "x.jpg.txt" is listed too.
  return lower.find(L".bmp") != std::wstring::npos || lower.find(L".jpg") != std::wstring::npos ||
         lower.find(L".jpeg") != std::wstring::npos;
}

int TypeOfChoice(const std::wstring& t) {
  // Unlike IsListedName only the last extension counts: "x.jpg.txt" gives -1.
  const std::wstring e = LowerExtension(t);
  if (e == L".bmp") return 0;
  if (e == L".jpg" || e == L".jpeg") return 1;
  return -1;
}

int TypeOfPath(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  size_t dot = path.find_last_of('.');
  // A dot before the last backslash belongs to a folder name: "\a.b\pic" has no extension and
  // gives 0.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
  std::string e;
  for (char c : path.substr(dot)) e.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  return e == ".jpg" || e == ".jpeg" ? 1 : 0;
}

// Node ids are indices into nodes_; the root is id 0 with parent -1, which PathOf never prepends.
ChooserTree::ChooserTree() { nodes_.push_back(ChooserNode{L"\\", true, -1, {}}); }

int ChooserTree::Add(int parent, const std::wstring& text, bool folder) {
  int id = static_cast<int>(nodes_.size());
  nodes_.push_back(ChooserNode{text, folder, parent, {}});
  // `parent` must already exist; each call adds exactly one node and returns its index.
  nodes_[size_t(parent)].children.push_back(id);
  return id;
}

namespace {

bool ReadFolderId(const std::wstring& folder, std::tuple<uint32_t, uint32_t, uint32_t>* id) {
  // The backup-semantics flag lets CreateFileW open a folder; its volume serial and file index
  // identify it whatever path reached it.
  HANDLE h = CreateFileW(folder.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (known) *id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return known;
}

}  // namespace

void ChooserTree::Build() {
  chain_.clear();
  Scan(0, L"\\", 0);
  // Pruning waits for the whole scan, since whether a folder keeps anything is known only once
  // everything below it is added.
  Prune(0);
}

bool ChooserTree::LeadsBack(const std::wstring& folder) {
  FolderId id;
  if (!ReadFolderId(folder, &id)) return false;
  for (Ancestor& a : chain_) {
    // Ancestor ids are read lazily, only when a link is met, and at most once while the ancestor
    // stays in chain_.
    if (!a.read) {
      a.known = ReadFolderId(a.path, &a.id);
      a.read = true;
    }
    if (a.known && a.id == id) return true;
  }
  return false;
}

void ChooserTree::Scan(int parent, const std::wstring& folder, int depth) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"*.*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  // Names first, so the handle is closed before descending.
  struct Entry {
    std::wstring name;
    bool folder, link;
  };
  std::vector<Entry> entries;
  do {
    std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    ++seen_;
    std::string narrow;
    // Names with no exact 8-bit round trip are counted in seen_ but never listed.
    if (!Narrow(name, &narrow)) continue;  // 8-bit paths could never reach it
    entries.push_back({name, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  // Pushed after the find handle is closed and popped after the loop, so chain_ holds exactly the
  // folders enclosing each recursive Scan.
  chain_.push_back({folder});
  for (const Entry& e : entries) {
    if (e.folder) {
      std::wstring sub = folder + e.name + L"\\";
      if (sub.size() > kMaxPath) continue;
      int id = Add(parent, e.name, true);
      // The folder node is added even when not entered; Prune later drops it if nothing stays
      // below it.
      if (!e.link || !LeadsBack(sub)) Scan(id, sub, depth + 1);
    } else if (IsListedName(e.name)) {
      Add(parent, e.name, false);
    }
  }
  chain_.pop_back();
}

void ChooserTree::Prune(int node) {
  std::vector<int> keep;
  for (int c : nodes_[size_t(node)].children) {
    if (!nodes_[size_t(c)].children.empty()) Prune(c);
    // Children are pruned first, so emptiness is tested on the pruned list; a childless node
    // survives only when its own text is a listed name.
    if (nodes_[size_t(c)].children.empty() && !IsListedName(nodes_[size_t(c)].text)) continue;
    keep.push_back(c);
  }
  nodes_[size_t(node)].children = std::move(keep);
}

int ChooserTree::Reselect(const std::string& ini) const {
  // IniLine writes ";\n" for the root, so such a line selects nothing.
  if (ini.empty() || ini[0] == ';') return -1;
  // Components after the leading backslash, up to ';' or the end of the line.
  std::vector<std::string> parts;
  std::string cur;
  // Starting at 1 skips the leading backslash: "\a\b.bmp;" gives parts "a" and "b.bmp".
  size_t i = 1;
  bool ended = false;
  for (; i < ini.size(); ++i) {
    char c = ini[i];
    if (c == ';' || c == '\n' || c == '\r') {
      ended = true;
      break;
    }
    if (c == '\\') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  (void)ended;
  parts.push_back(cur);
  int level = 0;  // look among the children of this node
  int current = -1;
  // Each part must equal a child's text exactly; a trailing backslash adds an empty part that
  // matches nothing.
  for (const std::string& part : parts) {
    std::wstring want = Widen(part);
    int found = -1;
    for (int c : nodes_[size_t(level)].children)
      if (nodes_[size_t(c)].text == want) {
        found = c;
        break;
      }
    if (found < 0) return -1;
    current = found;
    // Parts after a childless match are ignored: "\a.bmp\x" still returns a.bmp.
    if (nodes_[size_t(found)].children.empty()) break;  // a picture stays the current item
    level = found;
  }
  return current;
}

std::wstring ChooserTree::PathOf(int node) const {
  std::wstring path;
  // Built upward from the node, each text prepended; node 0 gives an empty path.
  for (int n = node; n > 0; n = nodes_[size_t(n)].parent) path = L"\\" + nodes_[size_t(n)].text + path;
  return path;
}

bool ChooserTree::IniLine(int node, std::string* out) const {
  if (!Narrow(PathOf(node), out)) return false;
  *out += ";\n";
  return true;
}

int ChooserTree::Nearest(double x, double y) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return -1;
  int best = -1;
  double bestD = 0;
  // Depth first in tree order.
  std::vector<int> stack{0};
  while (!stack.empty()) {
    int n = stack.back();
    stack.pop_back();
    const ChooserNode& node = nodes_[size_t(n)];
    // Children pushed in reverse pop in tree order, and the strict < below keeps the first on a
    // tie.
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back(*it);
    if (n == 0 || !node.children.empty()) continue;
    const std::wstring path = PathOf(n);
    std::string ides8, poi8;
    if (!Narrow(CompanionPath(path, L".ides"), &ides8) ||
        !Narrow(CompanionPath(path, L".poi"), &poi8))
      continue;
    // The ".ides" is one of a pair: a save of the two cut short by a reset is settled first, as
    // the viewer settles it, or the picture would be passed over (its ".ides" aside) or placed
    // by a text the viewer no longer shows.
    FILE* f = OpenSettled({poi8, ides8}, 1);
    // Index 1 of the pair is the ".ides" file.
    if (!f) continue;
    char line[512] = {};
    bool got = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!got) continue;
    char* end = nullptr;
    // Only the first line, up to 511 bytes, is read: "12.5 -3" gives a = 12.5 and b = -3.
    double a = std::strtod(line, &end);
    if (end == line) continue;
    char* end2 = nullptr;
    double b = std::strtod(end, &end2);
    if (end2 == end || !std::isfinite(a) || !std::isfinite(b)) continue;
    double d = std::sqrt((a - x) * (a - x) + (b - y) * (b - y));
    if (best < 0 || d < bestD) {
      best = n;
      bestD = d;
    }
  }
  return best;
}

}  // namespace tilvex
