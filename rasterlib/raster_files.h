// The raster library's text files beside each picture (".poi", ".ides") and its path rules.
// Everything here is plain code without globals, shared by the library and its tests.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tilvex {

inline constexpr int kSlots = 5;
inline constexpr size_t kMaxPath = 255;  // device paths and out buffers: 255 bytes + terminator

// Device path (wide) <-> the program's 8-bit code page. False when a character has no 8-bit form
// or the text does not come back unchanged (such a path could never be reopened).
bool Narrow(const std::wstring& wide, std::string* out);
std::wstring Widen(const std::string& narrow);

// The path with the extension of its last component (from its last '.') replaced by `ext`
// (".poi", ".ides"), or `ext` appended when that component has none.
std::string CompanionPath(const std::string& path, const char* ext);
std::wstring CompanionPath(const std::wstring& path, const wchar_t* ext);

// One point slot. X and Y keep their text as read so that they are written back unchanged;
// new and moved points get the decimal text of their value.
struct RasterPoint {
  bool set = false;
  int x = 0, y = 0;
  std::string xText, yText;
  std::string name;
  bool hasTexts = false;
  std::string s1, s2;

  void Place(int px, int py);
  void Clear(int slot);  // empty, named by its index as a never-read slot
};

struct IdesFile {
  std::string pair = "0 0";  // the first two tokens of line 1, joined by a blank
  RasterPoint slots[kSlots];
  std::vector<std::string> extra;  // point lines after the fifth, verbatim
  IdesFile();
};

struct PoiFile {
  std::string header = "NONAME 0 0";
  std::string pair = "0.0 0.0";
  bool realPair = false;  // line 2 was present and no point line: it is written back
  // The point lines "n X Y" after the header (and the pair), X and Y as read; the first five.
  std::vector<std::pair<std::string, std::string>> points;
  // Point lines past the fifth, X and Y as read: kept and written back after the slots' points,
  // numbered on from them, as the ".ides" keeps its lines past the fifth.
  std::vector<std::pair<std::string, std::string>> extra;
};

// The file's lines: split at LF or NUL, a CR before the LF dropped, a last line without LF kept.
std::vector<std::string> SplitLines(const std::string& bytes);

// False only when the file cannot be opened (the defaults stay).
bool ReadWholeFile(const std::string& path8, std::string* bytes);
IdesFile ParseIdes(const std::string& bytes);
PoiFile ParsePoi(const std::string& bytes);
// The points of a ".poi" that has no ".ides" beside it: set slots in file order, each named by
// its slot index (the ".poi" holds no names) and without texts; the pair stays "0 0".
IdesFile IdesFromPoi(const PoiFile& poi);
std::string FormatIdes(const IdesFile& f);
std::string FormatPoi(const PoiFile& poi, const IdesFile& points);

// Writes `bytes` to a temporary file and swaps it in for `path8`: the old file goes aside, the
// new one takes its name, the old one is removed; on any failure the old file is left in place.
bool ReplaceFile(const std::string& path8, const std::string& bytes);
// Files that belong together (a picture's ".poi" and ".ides"), replaced as one: every new text is
// written beside its file first, and only when all are on the card do they take the files'
// names; on any failure every file keeps its old bytes (or stays absent) and no stray file is
// left. -1 when all were replaced, else the index of the first file that could not be written.
int ReplaceFilesTogether(const std::vector<std::pair<std::string, std::string>>& files);
// Settles what a reset in the middle of ReplaceFilesTogether left beside `mains`, by renames
// alone: the last whole set (all new texts, else all old ones) takes the files' names and the
// leftovers go. False when a rename failed (nothing is removed then). Every reader of one of
// the files calls it first, or opens the file through OpenSettled.
bool SettleFilesTogether(const std::vector<std::string>& mains);
// Opens `mains[which]` for reading ("rb") as it stands once its set is settled; null when it is
// absent. The set is settled only when that could change the file (its name missing, or its
// ".new" text beside it): one more look on the card than a plain open, not a settle's six, for
// a reader that passes over many sets.
FILE* OpenSettled(const std::vector<std::string>& mains, size_t which);

// The export Link: 1 when a slot named `name` took the texts, 0 otherwise (also for an empty or
// overlong path, a missing ".ides", or texts that would break the line format).
int LinkTexts(const char* path, const char* name, const char* text1, const char* text2,
              bool* writeFailed);

}  // namespace tilvex
