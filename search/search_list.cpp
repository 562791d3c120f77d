#include "search/search_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "base/ini_file.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "base/program_host.h"
#include "base/text_utils.h"
#include "base/typed_number.h"
#include "base/ui/shell_utils.h"
#include "view/map_view.h"

namespace {

// The tables' mark of a missing coordinate: the double 2^63 (bits 0x43E0000000000000).
constexpr double kMissingMark = 9223372036854775808.0;
constexpr int32_t kPointScale = 5000;

bool UsableCoordinate(double v) { return std::isfinite(v) && v != kMissingMark; }

// The cell as a double; false when the column is missing or the cell holds no number.
bool ReadNumber(const TDbTable& t, TDbRowRef row, uint8_t column, double* v) {
  return column != kDbNoColumn && t.GetNumber(row, column, v);
}

struct Row {
  std::wstring name;
  std::unique_ptr<TSearchItem> item;
};

// The name of the map that "Lists" gives for a ListID; null when none.
const char* ListedMapName(int32_t listId) {
  std::string path;
  if (listId == kAnyId || !OpenSearchTable(g_SearchTables, "Lists", &path)) return nullptr;
  const TDbTable* lists = g_SearchTables.GetTable("Lists");
  if (!lists) return nullptr;
  uint32_t n = 0;
  const TDbSelection rows = lists->Select("ListID", kDbEqual, TDbValue(int64_t(listId)), &n);
  const char* map = rows.empty() ? nullptr : lists->GetText(rows[0], lists->GetColumnIndex("Name"));
  return map && map[0] ? map : nullptr;
}

// Where a row lies on the view's plane now: its own coordinates, else the centre of the map
// object it names (a catalogue's rows give their place only so). False when neither gives one.
// `maps` keeps the names looked up for one list (empty: "Lists" names no map by that id), so the
// table is asked once per ListID.
bool RowPlace(const TSearchItem& item, std::map<int32_t, std::string>* maps, double* x, double* y) {
  if (item.hasCoordinates) return g_MapView.GeoToPlane(item.X1, item.Y1, x, y);
  if (item.ListID == kAnyId || item.OFFS < 0 || item.OFFS > 0xFFFF) return false;
  auto known = maps->find(item.ListID);
  if (known == maps->end()) {
    const char* name = ListedMapName(item.ListID);
    known = maps->emplace(item.ListID, name ? name : "").first;
  }
  const char* map = known->second.c_str();
  if (!map[0]) return false;
  // Looking the map up moves the view's "found map"; whoever found one before keeps it.
  const int32_t found = g_MapView.foundMap;
  const bool placed = g_MapView.GetObjectCenterInMap(map, uint16_t(item.OFFS), x, y) != 0;
  g_MapView.foundMap = found;
  return placed;
}

}  // namespace

int32_t ReadId(const TDbTable& table, TDbRowRef row, uint8_t column) {
  double v;
  if (!ReadNumber(table, row, column, &v)) return kAnyId;
  if (!(v >= -2147483648.0 && v <= 2147483647.0) || v != std::trunc(v)) return kAnyId;
  return int32_t(v);
}

const TDbTable* ItemRow(const TSearchItem* item, TDbRowRef* row) {
  if (!item || !item->table) return nullptr;
  // The table must still be one of the set's: a closed one is gone, and its address may hold
  // another by now (whose stamp differs).
  for (const auto& t : g_SearchTables.tables)
    if (t.get() == item->table && t->stamp == item->stamp && item->row < t->rows) {
      *row = item->row;
      return t.get();
    }
  return nullptr;
}

std::string SearchTablePath(const char* table, bool* fromProgramFolder) {
  if (fromProgramFolder) *fromProgramFolder = false;
  const std::string name = table ? table : "";
  if (g_MapView.projectFolder[0]) {
    std::string path = std::string(g_MapView.projectFolder) + name + ".ndb";
    if (FileExists(path.c_str())) return path;
  }
  std::string value;
  if (g_Ini.GetString(("DB" + name).c_str(), value) && !value.empty()) return value;
  if (fromProgramFolder) *fromProgramFolder = true;
  return std::string(ProgramHost().ProgramFolder()) + "DB\\" + name + ".ndb";
}

bool OpenSearchTable(TDbSet& set, const char* table, std::string* path) {
  // The path is worked out again at every opening: another project, or another setting, names
  // another file, and the set reads it in place of the one it holds.
  const std::string p = SearchTablePath(table);
  if (path) *path = p;
  return set.OpenTable(table, p.c_str()) == kDbOk;
}

void ClearList(HWND combo) {
  if (!combo) return;
  const int n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0);
    if (data != CB_ERR) delete reinterpret_cast<TSearchItem*>(data);
    SendMessageW(combo, CB_SETITEMDATA, WPARAM(i), 0);
  }
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
}

const TSearchItem* GetChosenItem(HWND combo) {
  if (!combo) return nullptr;
  const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR) return nullptr;
  const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, WPARAM(sel), 0);
  return data == CB_ERR ? nullptr : reinterpret_cast<const TSearchItem*>(data);
}

bool SelectionReads(HWND combo, const std::wstring& text) {
  const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (sel == CB_ERR || text.empty()) return false;
  // The first entry from the selection on that begins with the text is the selection itself.
  return SendMessageW(combo, CB_FINDSTRING, WPARAM(sel - 1), LPARAM(text.c_str())) == sel;
}

bool ClearSelectionKeepText(HWND combo, const std::wstring& text) {
  if (SendMessageW(combo, CB_GETCURSEL, 0, 0) == CB_ERR) return false;
  SendMessageW(combo, CB_SETCURSEL, WPARAM(-1), 0);  // empties the edit as well
  SetWindowTextW(combo, text.c_str());
  SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(text.size(), text.size()));
  return true;
}

void FillList(const char* table, const TSearchFilter* filters, int count, HWND combo,
              const TGroundPoint& ref, int32_t limit, int* unmeasured) {
  if (unmeasured) *unmeasured = 0;
  if (!combo) return;
  ClearList(combo);
  const std::wstring first = std::wstring(L"  ") + g_Lang.GetText(lang_id::kMsgNoSelected);
  SendMessageW(combo, CB_INSERTSTRING, WPARAM(-1), LPARAM(first.c_str()));
  SetWaitCursor(1);

  const TDbTable* t = g_SearchTables.GetTable(table);
  TDbSelection rows;
  uint32_t n = 0;
  if (!filters || count <= 0) {
    rows = g_SearchTables.Select(table, nullptr, kDbAll, TDbValue(0), &n);
  } else {
    bool any = false;
    for (int i = 0; i < count; ++i) {
      const TSearchFilter& f = filters[i];
      if (f.value == kAnyId) continue;
      // A column the table lacks cannot narrow it: the filter is skipped as "not chosen" is,
      // so streets and houses of tables without state and region ids are still listed by city.
      if (t && t->GetColumnIndex(f.column.c_str()) == kDbNoColumn) continue;
      const TDbValue value(f.wide ? int64_t(f.value) : int64_t(f.value & 0xFF));
      TDbSelection next = g_SearchTables.Select(table, f.column.c_str(), kDbEqual, value, &n,
                                                any ? &rows : nullptr);
      any = true;
      rows = std::move(next);
      if (rows.empty()) break;
    }
    if (!any) rows.clear();
  }

  if (t && !rows.empty()) {
    const uint8_t cName = t->GetColumnIndex("Name");
    const uint8_t cState = t->GetColumnIndex("StateID"), cRegion = t->GetColumnIndex("RegionID");
    const uint8_t cCity = t->GetColumnIndex("CityID"), cStreet = t->GetColumnIndex("StreetID");
    const uint8_t cType = t->GetColumnIndex("TypeID");
    const uint8_t cList = t->GetColumnIndex("ListID"), cOffs = t->GetColumnIndex("OFFS");
    uint8_t cX1 = t->GetColumnIndex("X1"), cY1 = t->GetColumnIndex("Y1");
    uint8_t cX2 = kDbNoColumn, cY2 = kDbNoColumn;
    if (cX1 == kDbNoColumn && cY1 == kDbNoColumn) {
      cX1 = t->GetColumnIndex("X");
      cY1 = t->GetColumnIndex("Y");
    } else {
      cX2 = t->GetColumnIndex("X2");
      cY2 = t->GetColumnIndex("Y2");
    }
    // The reference point and the rows are measured on the view's plane as it is now.
    double refX = 0, refY = 0;
    const bool refPlaced = limit > 0 && g_MapView.Place(ref, &refX, &refY);
    std::map<int32_t, std::string> maps;
    std::vector<Row> listed;
    if (cName != kDbNoColumn) listed.reserve(rows.size());
    for (size_t r = 0; r < rows.size() && cName != kDbNoColumn; ++r) {
      const TDbRowRef row = rows[r];
      auto item = std::make_unique<TSearchItem>();
      item->table = t;
      item->stamp = t->stamp;
      item->row = row;
      item->StateID = ReadId(*t, row, cState);
      item->RegionID = ReadId(*t, row, cRegion);
      item->CityID = ReadId(*t, row, cCity);
      item->StreetID = ReadId(*t, row, cStreet);
      item->TypeID = ReadId(*t, row, cType);
      item->ListID = ReadId(*t, row, cList);
      item->OFFS = ReadId(*t, row, cOffs);
      if (item->OFFS == kAnyId) item->OFFS = -1;
      double x1, y1;
      if (ReadNumber(*t, row, cX1, &x1) && ReadNumber(*t, row, cY1, &y1)) {
        double x2 = x1, y2 = y1;
        if (cX2 != kDbNoColumn && !ReadNumber(*t, row, cX2, &x2)) x2 = kMissingMark;
        if (cY2 != kDbNoColumn && !ReadNumber(*t, row, cY2, &y2)) y2 = kMissingMark;
        item->X1 = x1, item->Y1 = y1, item->X2 = x2, item->Y2 = y2;
        item->hasCoordinates = UsableCoordinate(x1) && UsableCoordinate(y1) &&
                               UsableCoordinate(x2) && UsableCoordinate(y2);
      }
      if (limit != 0) {
        double px, py;
        const bool measured = refPlaced && RowPlace(*item, &maps, &px, &py);
        // A row that cannot be measured is left out, but counted: a list emptied by a limit the
        // rows cannot meet must not read as "nothing near".
        if (limit > 0 && !measured && unmeasured) ++*unmeasured;
        if (!measured || !(std::hypot(px - refX, py - refY) < double(limit))) continue;
      }
      const char* text = t->GetText(row, cName);
      wchar_t wide[256] = L"";
      if (text) AnsiToWide(wide, text, int(std::min<size_t>(std::strlen(text), 255)), 256);
      listed.push_back({wide, std::move(item)});
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Row& a, const Row& b) {
      return lstrcmpiW(a.name.c_str(), b.name.c_str()) < 0;
    });
    for (Row& row : listed) {
      const LRESULT at = SendMessageW(combo, CB_INSERTSTRING, WPARAM(-1), LPARAM(row.name.c_str()));
      if (at < 0) continue;  // the record goes with the row
      SendMessageW(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(row.item.release()));
    }
  }
  SetWaitCursor(0);
}

namespace {

// A row without coordinates of its own is shown through the map object it names; false when it
// names none, or one no open map has.
bool ShowItemObject(const TSearchItem& item) {
  if (item.ListID == kAnyId || item.OFFS < 0 || item.OFFS > 0xFFFF) return false;
  const char* map = ListedMapName(item.ListID);
  if (!map || !g_MapView.SelectObjectInMap(map, uint16_t(item.OFFS))) return false;
  ProgramHost().InvalidateMainView(1);
  return true;
}

}  // namespace

void ShowItemOnMap(const TSearchItem* item) {
  if (!item) return;
  if (!item->hasCoordinates) {
    // "Show" that moves nothing and says nothing looks broken: the user is told the table gives
    // this entry no place.
    if (!ShowItemObject(*item))
      MessageBoxW(ProgramHost().MainWindow(), g_Lang.GetText(lang_id::kMsgSearchNoPlace),
                  g_Lang.GetText(lang_id::kMsgInfo), MB_OK | MB_ICONINFORMATION);
    return;
  }
  double x1, y1, x2, y2;
  if (!g_MapView.GeoToPlane(item->X1, item->Y1, &x1, &y1) ||
      !g_MapView.GeoToPlane(item->X2, item->Y2, &x2, &y2))
    return;
  // The place asked for is the view's centre once the scale is set: the scale is set round it,
  // not round the point the view's position hook would give (a drawing tool's last tap, the GPS).
  if (x1 == x2 && y1 == y2) {
    g_MapView.CenterOn(x1, y1, 0);
    g_MapView.SetScaleAt(kPointScale, x1, y1);
  } else {
    // The view fits a rectangle by its east-west extent: one without is centred on instead.
    if (y1 == y2) g_MapView.CenterOn((x1 + x2) / 2, y1, 0);
    else g_MapView.ShowRect(x1, y1, x2, y2);
    int32_t s = g_MapView.GetScale();
    for (int step = 0; step < 2; ++step) {
      const int32_t up = NextScale(s);
      if (up > 0) s = up;
    }
    if (s > 0) g_MapView.SetScaleAt(s, (x1 + x2) / 2, (y1 + y2) / 2);
  }
  ProgramHost().InvalidateMainView(1);
}

int32_t DistanceLimitMetres(const wchar_t* text, bool* refused) {
  if (refused) *refused = false;
  if (!text) return 0;
  double km = 0;
  if (!ReadTypedNumber(std::wstring_view(text), &km)) {
    if (refused) *refused = std::wstring_view(text).find_first_not_of(L" \t") != std::wstring_view::npos;
    return 0;
  }
  const double metres = km * 1000.0;
  if (metres >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (metres <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  if (metres > 0 && metres < 1.0) return 1;
  if (metres < 0 && metres > -1.0) return -1;
  return int32_t(metres);
}
