/*
 * Runs the modal properties dialog for one point object of the working map.
 * ShowPointPropertiesDialog snapshots the point as found, runs PointProc over the main window, and
 * afterwards either commits the recorded edits or restores the snapshot. PointProc routes every
 * message to the single global dialog object: Init fills the edits and the two type lists, Store
 * writes the typed values into the map, and Commit adds the per-button bookkeeping (kept distance,
 * recent types, list view mode). The type list and the recent list mirror each other's selection,
 * with `guard` blocking the echo and `focus` recording which list the user touched last. A
 * subclassed list procedure turns a tap-and-hold into the same context-menu notification the
 * dialog already handles.
 */
#include "gps/point_properties.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "base/ini_file.h"
#include "base/lang.h"
#include "base/program_host.h"
#include "base/text_utils.h"
#include "base/typed_number.h"
#include "base/ui/shell_utils.h"
#include "edit/dialog_common.h"
#include "edit/object_form.h"
#include "edit/object_refs.h"
#include "edit/type_rows.h"
#include "geodesy/ground_point.h"
#include "maps/library_symbols.h"
#include "maps/mdm_map.h"
#include "maps/object_library.h"
#include "maps/user_layer.h"
#include "platform/fresh_state.h"

// The one object PointProc works on; every run reuses it, so fields such as `distance` carry over
// from one run to the next.
TPointPropertiesDialog g_PointPropertiesDialog;
int g_PointKey = 0;

namespace {

const TColumnDesc kTypeColumns[1] = {{L"Тип", 200}};
constexpr size_t kTextMax = 255;  // characters of a name attribute

// An absent control gives an empty string. The buffer has one extra slot for the terminator, and
// the resize cuts the string at the first null so its length matches what was copied.
std::wstring ItemText(HWND dialog, int id) {
  const HWND item = GetDlgItem(dialog, id);
  if (!item) return std::wstring();
  const int n = GetWindowTextLengthW(item);
  std::wstring text(size_t(n > 0 ? n : 0) + 1, L'\0');
  GetWindowTextW(item, text.data(), int(text.size()));
  text.resize(std::char_traits<wchar_t>::length(text.c_str()));
  return text;
}

// Empty text also counts as blank, so an emptied edit means "leave unchanged" in Store.
bool Blank(const std::wstring& text) {
  for (wchar_t c : text)
    if (c != L' ' && c != L'\t') return false;
  return true;
}

// The input-panel button of the main window (the dialog lies over it).
void ShowSipButton(int show) {
  if (const HWND main = ProgramHost().MainWindow())
    SHFullScreen(main, show ? SHFS_SHOWSIPBUTTON : SHFS_HIDESIPBUTTON);
}

void ShowItem(HWND dialog, int id, bool show) {
  if (const HWND item = GetDlgItem(dialog, id)) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

// The control's screen rectangle, mapped through its two corner points into the dialog's client
// coordinates.
RECT ItemRect(HWND dialog, HWND item) {
  RECT rc{};
  GetWindowRect(item, &rc);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

// Fails Store on edit `id`: the user hears it and the cursor is where the fault is.
bool Refuse(HWND dialog, int id) {
  // Always returns false, so Store can return the call's result directly.
  MessageBeep(MB_ICONHAND);
  if (const HWND item = GetDlgItem(dialog, id)) SetFocus(item);
  return false;
}

// Each message first goes to ReportInput; all state lives in g_PointPropertiesDialog rather than
// in per-window data.
INT_PTR CALLBACK PointProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  edit_dialog::ReportInput(message);
  TPointPropertiesDialog& d = g_PointPropertiesDialog;
  switch (message) {
    case WM_INITDIALOG:
      edit_dialog::InitFrame(dialog, SHIDIF_DONEBUTTON, false);
      d.Init(dialog);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        GrabHardwareKeys(dialog);
        // WM_HOTKEY measures kHotKeyDelay from this tick count.
        d.activated = GetTickCount();
      }
      return FALSE;
    case WM_PAINT:
      d.Paint();
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // wParam carries the owner-drawn control's id; each list draws its own rows.
      if (wParam == UINT(TPointPropertiesDialog::kTypeList)) d.types.DrawItem(item);
      if (wParam == UINT(TPointPropertiesDialog::kRecentList)) d.recent.DrawItem(item);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header) break;
      const int id = int(header->idFrom);
      if (header->code == UINT(LVN_ITEMCHANGED)) {
        d.OnItemChanged(id);
        return TRUE;
      }
      if (header->code == UINT(GN_CONTEXTMENU)) {
        // This notification comes from the system or from TapAndHoldListProc, both with the point
        // in screen coordinates; it is converted to dialog client coordinates for the menus.
        POINT pt = reinterpret_cast<const NMRGINFO*>(lParam)->ptAction;
        ScreenToClient(dialog, &pt);
        if (id == TPointPropertiesDialog::kTypeList) d.ShowTypeMenu(pt.x, pt.y);
        if (id == TPointPropertiesDialog::kRecentList) d.recent.ShowContextMenu(pt.x, pt.y);
        return TRUE;
      }
      break;
    }
    case WM_LBUTTONDOWN:
      d.OnPenDown(short(LOWORD(lParam)), short(HIWORD(lParam)));
      return TRUE;
    case WM_HOTKEY: {
      const int key = int(wParam);
      // The tick subtraction is unsigned, so it stays correct across a tick-count wraparound. A
      // key confirms only when the delay has passed, its id is non-zero and g_PointKey is set. The
      // dialog then ends with the key id and leaves `distance` as Commit left it.
      if (GetTickCount() - d.activated > TPointPropertiesDialog::kHotKeyDelay && key != 0 &&
          g_PointKey != 0 && d.Commit())
        EndDialog(dialog, key);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      switch (id) {
        // The centre OK buttons zero the distance, so the point is taken with no offset.
        case TPointPropertiesDialog::kOk:
        case TPointPropertiesDialog::kOkMiddle:
        case TPointPropertiesDialog::kOkAlone:
          if (d.Commit()) {
            d.distance = 0;
            EndDialog(dialog, 1);
          }
          return TRUE;
        // These keep the distance Commit set, whether typed or remembered.
        case TPointPropertiesDialog::kOkLeft:
        case TPointPropertiesDialog::kOkSecond:
          if (d.Commit()) EndDialog(dialog, 1);
          return TRUE;
        case TPointPropertiesDialog::kOkRight:
          // Right negates the committed distance: 25 becomes -25.
          if (d.Commit()) {
            // -INT32_MIN does not exist; the far left stays the far right's neighbour.
            d.distance = d.distance == INT32_MIN ? INT32_MAX : -d.distance;
            EndDialog(dialog, 1);
          }
          return TRUE;
        case TPointPropertiesDialog::kCancel:
        // A result of 0 makes ShowPointPropertiesDialog put the found point back.
        case IDCANCEL:  // Escape
          EndDialog(dialog, 0);
          return TRUE;
        case TPointPropertiesDialog::kAttributes:
          // The typed values are stored first so the attribute form sees them. The snapshot is
          // recorded under "point" so a later Cancel can restore it. The edits are reloaded
          // afterwards because the form may have changed the object.
          if (d.Store()) {
            d.edits.Write("point", d.found, true);
            ShowObjectForm(dialog, d.instance, d.object, nullptr, nullptr);
            // A save reported by the form sets formSaved, so PutBackFoundPoint writes the file
            // again on Cancel.
            if (g_UserLayer.saved) d.formSaved = true;
            d.LoadValues();
          }
          return TRUE;
        case TPointPropertiesDialog::kCmdIcons:
          d.types.SetViewMode(1);
          return TRUE;
        case TPointPropertiesDialog::kCmdList:
          d.types.SetViewMode(0);
          return TRUE;
        case TPointPropertiesDialog::kEditX:
        case TPointPropertiesDialog::kEditY:
        case TPointPropertiesDialog::kEditH:
        case TPointPropertiesDialog::kEditId:
        case TPointPropertiesDialog::kEditName:
        case TPointPropertiesDialog::kEditDistance:
          // The edits pass their notification code (the high word) to SipCommand.
          SipCommand(dialog, id, HIWORD(wParam));
          return TRUE;
        default:
          break;
      }
      // Any other command goes to the recent list; the dialog is repainted only when the list
      // handled it.
      if (d.recent.OnCommand(id)) InvalidateRect(dialog, nullptr, TRUE);
      return TRUE;
    }
    default:
      break;
  }
  return FALSE;
}

WNDPROC g_listProc = nullptr;  // the list-view class's own procedure
// When fresh state is requested, this renews the global dialog and clears the key and the saved
// list procedure, so the next subclassing starts from scratch.
const vplat::FreshStateHook kFresh(5, [] {
  vplat::Renew(g_PointPropertiesDialog);
  g_PointKey = 0;
  g_listProc = nullptr;
});

LRESULT CALLBACK TapAndHoldListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  // The list's own procedure runs first, so the tap has been fully handled by the list before any
  // notification is built.
  const LRESULT r = CallWindowProcW(g_listProc, list, message, wParam, lParam);
  if (message == WM_LBUTTONDOWN) {
    // The casts through short sign-extend the coordinates, so points left of or above the list
    // stay negative.
    const int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
    if (IsTapAndHold(list, x, y)) {
      NMRGINFO info{};
      info.hdr.hwndFrom = list;
      info.hdr.idFrom = UINT_PTR(GetDlgCtrlID(list));
      info.hdr.code = GN_CONTEXTMENU;
      info.ptAction = POINT{x, y};
      // The point goes out in screen coordinates, like the system's own GN_CONTEXTMENU, so
      // PointProc's ScreenToClient serves both.
      ClientToScreen(list, &info.ptAction);
      SendMessageW(GetParent(list), WM_NOTIFY, info.hdr.idFrom, LPARAM(&info));
    }
  }
  return r;
}

}  // namespace

// A list already running TapAndHoldListProc is left alone; otherwise g_listProc would point at
// TapAndHoldListProc itself and calls would recurse. One g_listProc serves every subclassed list,
// so it holds the procedure of the list subclassed last.
void ReportListTapAndHold(HWND list) {
  if (!list) return;
  const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongW(list, GWL_WNDPROC));
  if (proc == TapAndHoldListProc) return;
  g_listProc = proc;
  SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(TapAndHoldListProc));
}

// With a null library, library_ stays empty: HasBitmaps returns false and the draw calls do
// nothing.
TRowSymbols::TRowSymbols(TObjectLibrary* library)
    : library_(library ? std::make_unique<TLibrarySymbols>(*library) : nullptr) {}
TRowSymbols::~TRowSymbols() = default;
bool TRowSymbols::HasBitmaps() const { return library_ && library_->HasBitmaps(); }
void TRowSymbols::DrawRowSymbol(HDC dc, uint16_t code, const RECT& rc) {
  if (library_) library_->DrawRowSymbol(dc, code, rc);
}
void TRowSymbols::DrawCellSymbol(HDC dc, uint16_t code, int x, int y, int cell, int frame) {
  if (library_) library_->DrawCellSymbol(dc, code, x, y, cell, frame);
}

TPointPropertiesDialog::TPointPropertiesDialog() = default;
TPointPropertiesDialog::~TPointPropertiesDialog() = default;

// Callers treat null as "nothing to do", both when the reference finds no map and when the indexed
// object is not a point.
TMdmMap* TPointPropertiesDialog::PointMap() const {
  TMdmMap* map = object_refs::MapOf(object);
  if (!map || map->objects[object.object].kind != mdm::kKindPoint) return nullptr;
  return map;
}

void TPointPropertiesDialog::Init(HWND dialog) {
  window = dialog;
  library = nullptr;  // the lists come below, when the working map has a library
  // Variant 1 falls back to 0 when NaviPtDelta is 0, and any out-of-range variant becomes 0.
  // Exactly one set of OK buttons is then shown.
  if (variant == 1 && g_Ini.GetInt("NaviPtDelta") == 0) variant = 0;
  if (variant < 0 || variant > 2) variant = 0;
  ShowItem(dialog, kOk, variant == 0);
  ShowItem(dialog, kOkLeft, variant == 1);
  ShowItem(dialog, kOkMiddle, variant == 1);
  ShowItem(dialog, kOkRight, variant == 1);
  ShowItem(dialog, kOkAlone, variant == 2);
  ShowItem(dialog, kOkSecond, variant == 2);

  ShowSipButton(1);
  RECT rc{};
  ProgramHost().FitDialogToMainWindow(&rc, dialog);
  g_Lang.TranslateDialog(dialog);
  // LoadValues runs before the lists are built because it sets typeCode, which FindRow and
  // SelectId select below.
  LoadValues();

  if (variant == 1) {
    LoadDistance();
  } else {
    // No distance: the ID edit takes its room as well.
    const HWND id = GetDlgItem(dialog, kEditId), dist = GetDlgItem(dialog, kEditDistance);
    if (id && dist) {
      ShowWindow(dist, SW_HIDE);
      // For example, an ID edit 100 wide and a distance edit 60 wide give the ID edit a width of
      // 100 + 60 + 2 = 162, placed one pixel left and up.
      const RECT a = ItemRect(dialog, id), b = ItemRect(dialog, dist);
      MoveWindow(id, a.left - 1, a.top - 1, (a.right - a.left) + (b.right - b.left) + 2,
                 a.bottom - a.top, TRUE);
    }
  }

  library = g_UserLayer.GetLibrary();
  focus = 0;
  types.Clear();
  // Without a library both lists stay empty, SelectedCode returns 0, and Store keeps the point's
  // type.
  if (!library) return;
  symbols_ = std::make_unique<TRowSymbols>(library);
  guard = true;  // the selections made here are not the user's touch
  SetWaitCursor(1);
  types.Create(instance, dialog, kTypeColumns, 1, kTypeList, symbols_.get());
  AddKindRows(types, library->styles, mdm::kKindPoint);
  SetWaitCursor(0);
  // focus is reset after setup, so a run begins with the recent list counting as last touched.
  types.FindRow(typeCode);
  recent.SetGeometry(instance, dialog, kRecentList, kTypeColumns, -1, -1, library);
  recent.LoadState(mdm::kKindPoint, 0);
  InvalidateRect(dialog, nullptr, TRUE);
  recent.SelectId(typeCode);
  types.SetViewMode(g_Ini.GetInt("TypeLVMode2") ? 1 : 0);
  guard = false;
  focus = 0;
  ReportListTapAndHold(GetDlgItem(dialog, kTypeList));
  ReportListTapAndHold(GetDlgItem(dialog, kRecentList));
}

void TPointPropertiesDialog::LoadValues() {
  TMdmMap* map = PointMap();
  // Does nothing until Init has set the window.
  if (!map || !window) return;
  const uint16_t index = object.object;
  TMapPoint corner{};
  map->GetObjectBounds(index, &corner, nullptr);
  double x = 0, y = 0;
  // The edits are read back by the easting's prefix: shown as the points lists show them.
  map->ShownPlane(corner.x, corner.y, &x, &y);
  wchar_t text[400];
  // %.0f rounds to whole units (5432109.6 shows as 5432110). The shown text is kept so Store can
  // tell an untouched edit from a typed one.
  std::swprintf(text, 400, L"%.0f", x);
  shownX = text;
  std::swprintf(text, 400, L"%.0f", y);
  shownY = text;
  SetDlgItemTextW(window, kEditX, shownX.c_str());
  SetDlgItemTextW(window, kEditY, shownY.c_str());

  // One extra byte for the terminator. An absent attribute leaves the edit's text as it was.
  char value[kTextMax + 1];
  if (map->GetStrAttr(index, kAttrName, value, sizeof value))
    SetDlgItemTextW(window, kEditId, AnsiToWideString(value).c_str());
  if (map->GetStrAttr(index, kAttrName2, value, sizeof value))
    SetDlgItemTextW(window, kEditName, AnsiToWideString(value).c_str());

  uint8_t raw[4];
  uint16_t size = 0;
  char height[64] = "0";
  // The height text stays "0" when the attribute is absent, and is reset to "0" when it reads but
  // cannot be formatted.
  if (map->GetAttr(index, kAttrHeight, mdm::kAttrFloat, raw, &size, sizeof raw) &&
      !map->FormatAttr(mdm::kAttrFloat, raw, height, sizeof height, size, 0))
    std::snprintf(height, sizeof height, "0");
  shownH = AnsiToWideString(height);
  SetDlgItemTextW(window, kEditH, shownH.c_str());
  // Taken from the object, so Init's lists start on the point's current type.
  typeCode = map->GetObjectCode(index);
}

uint16_t TPointPropertiesDialog::SelectedCode() const {
  // Without a library no list exists, so no code is selected.
  if (!library) return 0;
  if (focus == 1) {
    const TOwnerDrawRow* row = types.GetSelectedRow();
    return row ? uint16_t(row->data) : 0;
  }
  return recent.GetSelectedId();
}

bool TPointPropertiesDialog::Store() {
  TMdmMap* map = PointMap();
  if (!map || !window) return false;
  const uint16_t index = object.object;

  // Every typed number is read before anything is written.
  const std::wstring textX = ItemText(window, kEditX), textY = ItemText(window, kEditY),
                     textH = ItemText(window, kEditH);
  TMapPoint corner{};
  map->GetObjectBounds(index, &corner, nullptr);
  double x = 0, y = 0;
  const uint8_t shownZone = map->ShownPlane(corner.x, corner.y, &x, &y);
  // A coordinate is written only when its text is non-blank and differs from the shown text;
  // typing the shown "5432110" back writes nothing.
  const bool moveX = !Blank(textX) && textX != shownX;
  const bool moveY = !Blank(textY) && textY != shownY;
  const bool setH = !Blank(textH) && textH != shownH;
  if (moveX && !ReadTypedNumber(textX, &x)) return Refuse(window, kEditX);
  if (moveY && !ReadTypedNumber(textY, &y)) return Refuse(window, kEditY);
  double h = 0;
  // The height is stored in single precision; a number beyond it is no height.
  if (setH && (!ReadTypedNumber(textH, &h) || !std::isfinite(float(h)))) return Refuse(window, kEditH);
  // Starts at the kept distance, so a blank distance edit keeps it.
  int32_t typed = distance;
  const std::wstring textD = ItemText(window, kEditDistance);
  const bool setD = variant == 1 && !Blank(textD);
  if (setD && !ReadTypedInt(textD, &typed)) return Refuse(window, kEditDistance);

  if (moveX || moveY) {
    // A typed Y is read in the zone its easting names (a catalogue point of the map's zone typed
    // into a view of the next one); a Y left as shown is in the zone it was shown in, which its
    // prefix names. Then into the view's plane.
    const TGroundPoint typed =
        moveY ? WrittenPoint(x, y, shownZone) : TGroundPoint(x, y, shownZone);
    // The focus goes to the Y edit when Y was typed, since the zone came from it.
    if (!typed.In(map->outputZone, &x, &y)) return Refuse(window, moveY ? kEditY : kEditX);
    int32_t mx = 0, my = 0;
    map->ViewPlaneToMap(x, y, &mx, &my);
    // Outside the extent: the map tells the main window (message 1690), nothing changes.
    if (!map->SetPointPosition(index, mx, my, 0)) return false;
  }
  const std::wstring id = ItemText(window, kEditId), name = ItemText(window, kEditName);
  // An empty edit leaves its name as it is; a longer one is cut to kTextMax characters before
  // conversion.
  if (!id.empty())
    map->SetStrAttr(index, kAttrName, WideToAnsiString(id.substr(0, kTextMax)).c_str());
  if (!name.empty())
    map->SetStrAttr(index, kAttrName2, WideToAnsiString(name.substr(0, kTextMax)).c_str());
  // The layer is marked modified whenever Store gets this far, even if no value changed.
  g_UserLayer.SetModified();
  if (setH) map->SetIntAttr(index, kAttrHeight, float(h));
  // With no type selected in either list the point keeps its type: code 0 would delete it.
  const uint16_t chosen = SelectedCode();
  if (chosen != 0) {
    typeCode = chosen;
    map->SetObjectCode(index, chosen);
  }
  // The distance is the dialog's only until OK: "..." stores the point for the attribute form,
  // and a Cancel after it must not leave the typed distance offered for the next point.
  typedDistance = setD ? typed : distance;
  return true;
}

bool TPointPropertiesDialog::Commit() {
  // The list view mode is saved before Store, so it is kept even when Store refuses.
  if (types.list) g_Ini.SetInt("TypeLVMode2", types.GetViewMode());
  ShowSipButton(0);
  if (!Store()) return false;
  // Only variant 1 makes the typed distance the kept one and saves it for the point's type.
  if (variant == 1) {
    distance = typedDistance;
    SaveDistance();
  }
  // A type goes into the recent list only when it was chosen from the full type list.
  if (focus == 1) {
    if (const TOwnerDrawRow* row = types.GetSelectedRow()) {
      typeCode = uint16_t(row->data);
      recent.AddRecent(typeCode);
    }
  } else if (const uint16_t code = recent.GetSelectedId()) {
    typeCode = code;
  }
  if (library) recent.SaveState();
  return true;
}

void TPointPropertiesDialog::LoadDistance() {
  // Uses the selected type, else the point's own. An entry of 25 kept for that code shows as 25; a
  // value of 0 falls back to NaviPtDeltaDef.
  const uint16_t code = SelectedCode() ? SelectedCode() : typeCode;
  if (code == 0 || !window) return;
  std::string list, rest;
  g_Ini.GetString("LastDistList", list);
  int value = TakeValueFromList(code, list.c_str(), rest);
  if (value == 0) value = g_Ini.GetInt("NaviPtDeltaDef");
  wchar_t text[16];
  std::swprintf(text, 16, L"%i", value);
  SetDlgItemTextW(window, kEditDistance, text);
}

void TPointPropertiesDialog::SaveDistance() {
  // Rebuilds LastDistList from `rest`, the list as TakeValueFromList leaves it for typeCode, with
  // the current distance pushed for typeCode.
  if (typeCode == 0) return;
  std::string list, rest;
  g_Ini.GetString("LastDistList", list);
  TakeValueFromList(typeCode, list.c_str(), rest);
  PushValueList(typeCode, distance, rest);
  g_Ini.SetString("LastDistList", rest.c_str());
}

void TPointPropertiesDialog::OnItemChanged(int controlId) {
  // A change made by the other list's echo is not the user's touch and leaves the focus.
  if (guard) return;
  // Touching the type list sets focus 1 and mirrors its row onto the recent list; touching the
  // recent list sets focus 0 and finds its type in the type list. Either way the distance edit
  // reloads for the new type.
  if (controlId == kTypeList) {
    focus = 1;
    if (const TOwnerDrawRow* row = types.GetSelectedRow()) {
      guard = true;
      recent.SelectId(uint16_t(row->data));
      LoadDistance();
      guard = false;
    }
  } else if (controlId == kRecentList) {
    focus = 0;
    guard = true;
    types.FindRow(recent.GetSelectedId());
    LoadDistance();
    guard = false;
  }
}

void TPointPropertiesDialog::OnPenDown(int x, int y) {
  // A tap handled by the recent list's own drawing selects there; any other tap on the type list
  // opens the view-mode menu.
  if (recent.OnClick(x, y)) {
    guard = true;
    types.FindRow(recent.GetSelectedId());
    guard = false;
    focus = 0;
    LoadDistance();
    return;
  }
  if (types.HitTest(x, y)) ShowTypeMenu(x, y);
}

void TPointPropertiesDialog::ShowTypeMenu(int x, int y) {
  const HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(kTypeMenu));
  if (!menu) return;
  if (const HMENU popup = GetSubMenu(menu, 0)) {
    // The radio mark shows the current view mode; the choice returns as WM_COMMAND kCmdIcons or
    // kCmdList. DestroyMenu also frees the popup, which belongs to the loaded menu.
    CheckMenuRadioItem(popup, kCmdIcons, kCmdList, types.GetViewMode() ? kCmdIcons : kCmdList,
                       MF_BYCOMMAND);
    g_Lang.TranslateMenu(popup);
    POINT pt{x, y};
    ClientToScreen(window, &pt);
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN, pt.x, pt.y, 0, window, nullptr);
  }
  DestroyMenu(menu);
}

void TPointPropertiesDialog::Paint() {
  PAINTSTRUCT ps;
  const HDC dc = BeginPaint(window, &ps);
  RECT rc;
  GetClientRect(window, &rc);
  // The recent list and the icon grid are drawn straight onto the dialog, so the white fill comes
  // first.
  FillRect(dc, &rc, HBRUSH(GetStockObject(WHITE_BRUSH)));
  recent.Paint(dc);
  types.DrawIconGrid(dc);
  EndPaint(window, &ps);
}

// Snapshot taken before the dialog opens: code, both bounds corners and the raw attribute bytes.
// `taken` stays false when the object is not a point, and PutBackFoundPoint then restores nothing.
void TPointPropertiesDialog::TakeFoundPoint() {
  found = FoundPoint{};
  edits.Begin();
  formSaved = false;
  TMdmMap* map = PointMap();
  if (!map) return;
  const uint16_t index = object.object;
  found.code = map->GetObjectCode(index);
  map->GetObjectBounds(index, &found.corner1, &found.corner2);
  found.attrs = map->GetAttrBytes(index);
  found.taken = true;
}

void TPointPropertiesDialog::PutBackFoundPoint() {
  TMdmMap* map = PointMap();
  std::optional<FoundPoint> back;
  // The last record TakeBack returns is used. There is none unless "..." stored values, so a
  // Cancel without "..." has nothing to restore, as only Store writes to the map.
  for (auto& [key, value] : edits.TakeBack()) back = value;
  if (!back || !back->taken || !map) return;
  const FoundPoint& was = *back;
  const uint16_t index = object.object;
  // The found corners lay inside the map: putting them back cannot be refused.
  map->MovePointObject(index, was.corner1.x, was.corner1.y, was.corner2.x, was.corner2.y);
  // A zero code is not written back, as in Store.
  if (was.code != 0) map->SetObjectCode(index, was.code);
  map->SetAttrBytes(index, was.attrs);
  typeCode = was.code;
  g_UserLayer.SetModified();
  // The form's OK wrote the tried values into the file: the file takes the point back too.
  if (formSaved) g_UserLayer.Save(0);
}

int ShowPointPropertiesDialog(const TObjectRef& object, int vectorMode, double* distance) {
  TPointPropertiesDialog& d = g_PointPropertiesDialog;
  // Set before the dialog is created, because Init reads object, variant and instance.
  d.object = object;
  d.variant = vectorMode;
  d.instance = GetModuleHandleW(nullptr);
  d.TakeFoundPoint();
  const INT_PTR r = DialogBoxParamW(d.instance, MAKEINTRESOURCEW(TPointPropertiesDialog::kTemplate),
                                    ProgramHost().MainWindow(), PointProc, 0);
  // r is -1 when the dialog could not be created; that is treated like Cancel.
  if (r <= 0)
    d.PutBackFoundPoint();
  else
    d.edits.Commit();
  ShowSipButton(0);  // also after Cancel: the dialog that wanted it is gone
  // The handles are cleared so nothing keeps using windows that no longer exist.
  d.window = nullptr;
  d.recent.dialog = nullptr;
  d.types.dialog = nullptr;
  d.types.list = nullptr;
  if (distance) *distance = double(d.distance);
  // 1 for the OK buttons, the key id for a hardware key, 0 for Cancel or failure.
  return r > 0 ? int(r) : 0;
}
