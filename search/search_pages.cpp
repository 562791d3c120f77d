/*
 * Runs the two pages of the search window as dialogs over the shared table set g_SearchTables. On
 * WM_INITDIALOG a page opens its five tables and fills its top lists. A selection (CBN_SELENDOK)
 * in one combo box calls FillDependentList for the next box: filters are built from the records of
 * the earlier boxes' chosen items, FillList is called, and the boxes after it are cleared. A list
 * that is still empty is filled when it drops down. ShowOnMap reads the chosen item of the last
 * focused list (address page) or of the name list (object page).
 */
#include "search/search_pages.h"

#include <string>
#include <vector>

#include "base/lang.h"
#include "base/lang_ids.h"
#include "base/program_host.h"
#include "base/text_utils.h"
#include "base/ui/shell_utils.h"
#include "platform/fresh_state.h"
#include "search/search_list.h"
#include "search/search_window.h"
#include "view/map_view.h"

TAddressPage g_AddressPage;
TObjectPage g_ObjectPage;
namespace {
const vplat::FreshStateHook kFresh(5, [] {
  vplat::Renew(g_ObjectPage);
  vplat::Renew(g_AddressPage);
});
}  // namespace

namespace {

using namespace search_ids;

const TSearchItem* Chosen(HWND page, int id) { return GetChosenItem(GetDlgItem(page, id)); }

void Clear(HWND page, std::initializer_list<int> ids) {
  for (int id : ids) ClearList(GetDlgItem(page, id));
}

// The default wide = 1 compares the whole id, not just its low byte.
void AddFilter(std::vector<TSearchFilter>& f, const char* column, int32_t value, uint8_t wide = 1) {
  f.push_back({value, wide, column});
}

// The place filters of a list below the city (streets) or the name list: from the city item,
// else the region item, else the state item.
void PlaceFilters(HWND page, std::vector<TSearchFilter>& f) {
  // The most specific choice wins, because a city item also carries its state and region ids. For
  // example, with a region chosen but no city, the filters are StateID and RegionID.
  if (const TSearchItem* c = Chosen(page, kCity)) {
    AddFilter(f, "StateID", c->StateID);
    AddFilter(f, "RegionID", c->RegionID);
    AddFilter(f, "CityID", c->CityID);
  } else if (const TSearchItem* r = Chosen(page, kRegion)) {
    AddFilter(f, "StateID", r->StateID);
    AddFilter(f, "RegionID", r->RegionID);
  } else if (const TSearchItem* s = Chosen(page, kState)) {
    AddFilter(f, "StateID", s->StateID);
  }
}

// Opens the five tables of a page in order under the wait cursor; on the first failure shows
// the open error with its path. True when all are open.
bool OpenPageTables(HWND page, std::initializer_list<const char*> tables) {
  // The loop stops at the first failure, so `path` still holds the path that failed, and the
  // tables after it stay unopened.
  SetWaitCursor(1);
  std::string path;
  bool ok = true;
  for (const char* table : tables)
    if (!OpenSearchTable(g_SearchTables, table, &path)) {
      ok = false;
      break;
    }
  SetWaitCursor(0);
  if (!ok) {
    // Only the first 255 characters of the path are shown in the message.
    if (path.size() > 255) path.resize(255);
    const std::wstring text = std::wstring(g_Lang.GetText(lang_id::kMsgOpenErr)) + PathToWide(path);
    MessageBoxW(page, text.c_str(), nullptr, MB_OK);
  }
  return ok;
}


// Focus, drop-down and typing notifications common to the lists of both pages.
bool ListNotification(HWND page, int id, UINT code, int* lastFocused) {
  HWND list = GetDlgItem(page, id);
  switch (code) {
    case CBN_SETFOCUS:
      // Selecting the whole edit text on focus means the next key replaces it. lastFocused tells
      // ShowOnMap which list to read.
      SendMessageW(list, CB_SETEDITSEL, 0, MAKELPARAM(0, GetWindowTextLengthW(list)));
      *lastFocused = id;
      SetSipState(page, 1);
      return true;
    case CBN_KILLFOCUS:
      SetSipState(page, 0);
      return true;
    case CBN_EDITCHANGE: {
      // A choice typed over is let go: "Показать" shows what the box reads or nothing.
      wchar_t typed[256] = L"";
      GetWindowTextW(list, typed, 256);
      if (!SelectionReads(list, typed)) ClearSelectionKeepText(list, typed);
      // Typing while the list is dropped down also fills a list that is still empty; a list that
      // already has items is left alone.
      if (SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0)) FillListOnDrop(page, id);
      return true;
    }
    case CBN_DROPDOWN:
      FillListOnDrop(page, id);
      return true;
  }
  return false;
}

INT_PTR CALLBACK AddressPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  ProgramHost().ReportUserInput();
  switch (message) {
    case WM_INITDIALOG:
      g_AddressPage.window = page;
      g_Lang.TranslateDialog(page);
      // The state list is filled only when all five tables opened; after a failure every list
      // stays empty.
      if (OpenPageTables(page, {"States", "Regions", "Cities", "Streets", "Houses"}))
        FillList("States", nullptr, 0, GetDlgItem(page, kState));
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      // Other controls return FALSE, so the message counts as not handled.
      if (id != kState && id != kRegion && id != kCity && id != kStreet && id != kHouse) return FALSE;
      if (ListNotification(page, id, code, &g_AddressPage.lastFocused)) return TRUE;
      if (code == CBN_SELENDOK) {
        // Each selection refills only the next list. A house selection is reported as handled
        // without filling anything.
        if (id == kState) FillDependentList(page, kRegion);
        else if (id == kRegion) FillDependentList(page, kCity);
        else if (id == kCity) FillDependentList(page, kStreet);
        else if (id == kStreet) FillDependentList(page, kHouse);
        return TRUE;
      }
      return FALSE;
    }
  }
  return PageMessage(page, message) ? TRUE : FALSE;
}

INT_PTR CALLBACK ObjectPageProc(HWND page, UINT message, WPARAM wParam, LPARAM) {
  ProgramHost().ReportUserInput();
  switch (message) {
    case WM_INITDIALOG:
      g_ObjectPage.window = page;
      g_Lang.TranslateDialog(page);
      if (OpenPageTables(page, {"States", "Regions", "Cities", "Objects", "ObjTypes"})) {
        FillList("States", nullptr, 0, GetDlgItem(page, kState));
        FillList("ObjTypes", nullptr, 0, GetDlgItem(page, kType));
      }
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const UINT code = HIWORD(wParam);
      // Choosing a city here fills nothing. The name list is refilled only by a type selection,
      // the fill button, or a drop-down of an empty list.
      if (id == kState || id == kRegion || id == kCity || id == kName) {
        if (ListNotification(page, id, code, &g_ObjectPage.lastFocused)) return TRUE;
        if (code != CBN_SELENDOK) return FALSE;
        if (id == kState) {
          FillDependentList(page, kRegion);
        } else if (id == kRegion) {
          FillDependentList(page, kCity);
        } else if (id == kName) {
          SetSipState(page, 0);
          ShowObjectDetails(page);
        }
        return TRUE;
      }
      if (id == kType && code == CBN_SELENDOK) {
        FillDependentList(page, kName);
        return TRUE;
      }
      // Refills the names with the current type, place and distance, then opens the drop-down so
      // the result is visible.
      if (id == kFillNames) {
        FillDependentList(page, kName);
        SendDlgItemMessageW(page, kName, CB_SHOWDROPDOWN, TRUE, 0);
        return TRUE;
      }
      if (id == kDistance && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
        if (code == EN_SETFOCUS) g_ObjectPage.lastFocused = id;
        SetSipState(page, code == EN_SETFOCUS ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    }
  }
  return PageMessage(page, message) ? TRUE : FALSE;
}

HWND CreatePage(int templateId, HINSTANCE module, HWND parent, DLGPROC proc) {
  HWND page = CreateDialogParamW(module, MAKEINTRESOURCEW(templateId), parent, proc, 0);
  // Raises the page to the top of the z-order and keeps the size and position from its template.
  if (page) SetWindowPos(page, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return page;
}

}  // namespace

bool PageMessage(HWND window, UINT message) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT r;
    GetClientRect(window, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(window, &ps);
    return true;
  }
  // Taps are reported as handled, so the page procedures return TRUE and the taps do nothing.
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
}

HWND TAddressPage::Create(HINSTANCE module, HWND owner) {
  instance = module;
  parent = owner;
  // WM_INITDIALOG sets `window` while CreateDialogParamW is still running. Resetting it here means
  // a failed creation leaves it null, and ShowOnMap then does nothing.
  window = nullptr;
  return CreatePage(kAddressPage, module, owner, AddressPageProc);
}

HWND TObjectPage::Create(HINSTANCE module, HWND owner) {
  instance = module;
  parent = owner;
  window = nullptr;
  return CreatePage(kObjectPage, module, owner, ObjectPageProc);
}

void TAddressPage::ShowOnMap() const {
  // lastFocused stays -1 until some list takes the focus. Chosen returns null for no selection or
  // the first item, and then nothing is shown.
  if (!window || lastFocused < 0) return;
  if (const TSearchItem* item = Chosen(window, lastFocused)) ShowItemOnMap(item);
}

void TObjectPage::ShowOnMap() const {
  if (!window) return;
  if (const TSearchItem* item = Chosen(window, kName)) ShowItemOnMap(item);
}

void FillDependentList(HWND page, int id) {
  std::vector<TSearchFilter> f;
  HWND list = GetDlgItem(page, id);
  switch (id) {
    // The state list depends on nothing, so it is never refilled here; only the lists below it are
    // emptied.
    case kState:
      Clear(page, {kRegion, kCity, kStreet, kHouse});
      return;
    case kRegion:
      // With no state chosen, `f` is empty, and FillList with count 0 lists every region.
      if (const TSearchItem* s = Chosen(page, kState)) AddFilter(f, "StateID", s->StateID);
      FillList("Regions", f.data(), int(f.size()), list);
      Clear(page, {kCity, kStreet, kHouse});
      return;
    case kCity:
      if (const TSearchItem* r = Chosen(page, kRegion)) {
        AddFilter(f, "StateID", r->StateID);
        AddFilter(f, "RegionID", r->RegionID);
      } else if (const TSearchItem* s = Chosen(page, kState)) {
        AddFilter(f, "StateID", s->StateID);
      }
      FillList("Cities", f.data(), int(f.size()), list);
      Clear(page, {kStreet, kHouse});
      return;
    case kStreet:
      PlaceFilters(page, f);
      FillList("Streets", f.data(), int(f.size()), list);
      Clear(page, {kHouse});
      return;
    // The street item is tried first because it carries the city, region and state ids as well as
    // its own.
    case kHouse: {
      const TSearchItem* chosen = nullptr;
      if ((chosen = Chosen(page, kStreet))) {
        AddFilter(f, "StreetID", chosen->StreetID);
        AddFilter(f, "CityID", chosen->CityID);
        AddFilter(f, "RegionID", chosen->RegionID);
        AddFilter(f, "StateID", chosen->StateID);
      } else if ((chosen = Chosen(page, kCity))) {
        AddFilter(f, "CityID", chosen->CityID);
        AddFilter(f, "RegionID", chosen->RegionID);
        AddFilter(f, "StateID", chosen->StateID);
      } else if ((chosen = Chosen(page, kRegion))) {
        AddFilter(f, "RegionID", chosen->RegionID);
        AddFilter(f, "StateID", chosen->StateID);
      } else if ((chosen = Chosen(page, kState))) {
        AddFilter(f, "StateID", chosen->StateID);
      }
      // With no place chosen, the house list is neither filled nor cleared.
      if (!f.empty()) FillList("Houses", f.data(), int(f.size()), list);
      return;
    }
    // The distance is measured from the view centre, converted by Ground into the reference point.
    // For example, "1,5" limits the names to objects nearer than 1500 metres, and text that is not
    // a number lists them without a limit.
    case kName: {
      if (const TSearchItem* t = Chosen(page, kType)) AddFilter(f, "TypeID", t->TypeID);
      PlaceFilters(page, f);
      wchar_t text[256] = L"";
      GetDlgItemTextW(page, kDistance, text, 256);
      double cx = 0, cy = 0;
      g_MapView.GetCenter(&cx, &cy, 0);
      bool refused = false;
      const int32_t limit = DistanceLimitMetres(text, &refused);
      if (refused) MessageBeep(MB_ICONHAND);  // listed without a limit, and the user hears why
      int unmeasured = 0;
      FillList("Objects", f.data(), int(f.size()), list, g_MapView.Ground(cx, cy), limit,
               &unmeasured);
      // Objects that a limit left out for having no place are counted and reported, so a short
      // list is not taken as all there is.
      if (unmeasured > 0) {
        const std::wstring told = FormatLangText(lang_id::kMsgSearchUnmeasuredI, unmeasured);
        MessageBoxW(page, told.c_str(), g_Lang.GetText(lang_id::kMsgInfo),
                    MB_OK | MB_ICONINFORMATION);
      }
      return;
    }
  }
}

void FillListOnDrop(HWND page, int id) {
  HWND list = GetDlgItem(page, id);
  // A list that already has entries keeps them and its selection. The house list is skipped
  // because its filters may be empty.
  if (!list || id == kHouse || SendMessageW(list, CB_GETCOUNT, 0, 0) != 0) return;
  wchar_t text[256] = L"";
  // The edit text is saved and put back so that what was typed before the drop survives the
  // refill.
  GetWindowTextW(list, text, 256);
  FillDependentList(page, id);
  SetWindowTextW(list, text);
}

void ShowObjectDetails(HWND page) {
  const TSearchItem* item = Chosen(page, kName);
  if (!item) return;
  SetWaitCursor(1);
  // The row the chosen entry was listed from, not the first row sharing its ids and name: two
  // shops of one chain in one town have the same type, place and name, and "Показать" goes to
  // the chosen one, so the details must be that one's too.
  TDbRowRef row = 0;
  const TDbTable* t = ItemRow(item, &row);
  // The details come only from a row of the current "Objects" table; ItemRow has already returned
  // null for a table read again since the item was listed.
  if (t && t != g_SearchTables.GetTable("Objects")) t = nullptr;
  std::wstring details;
  if (t) {
    const uint8_t info = t->GetColumnIndex("Info"), phone = t->GetColumnIndex("Phone"),
                  address = t->GetColumnIndex("Address");
    // All three columns are required; otherwise `details` stays empty and the details box is
    // cleared.
    if (info != kDbNoColumn && phone != kDbNoColumn && address != kDbNoColumn) {
      auto cell = [&](uint8_t column) {
        const char* text = t->GetText(row, column);
        if (!text) return std::wstring();
        wchar_t buffer[256] = L"";
        // Each cell is converted from ANSI text, at most 255 characters of it.
        AnsiToWide(buffer, text, int(std::min<size_t>(strlen(text), 255)), 256);
        return std::wstring(buffer);
      };
      details = cell(info) + L"\r\n" + cell(phone) + L"\r\n" + cell(address);
    }
  }
  SetDlgItemTextW(page, kDetails, details.c_str());
  SetWaitCursor(0);
}
