/*
 * A panel of six soft buttons and a list box that shows objects picked on the map, highlights the
 * current one and acts on it. SetSelection fills the list box and the `selection` vector side by
 * side, and every action turns the list's current index back into a `selection` entry, so delete,
 * retype and copy change both at the same position. While visible, the panel pins the view's
 * working layer and keeps the tool panel disabled. Delete, move, retype and vertex editing act
 * only on objects of a working map; Vertices first offers to copy an object from another map. Move
 * counts from a mark set by tap-and-hold (or set at once for a single-corner point) to the next
 * plain tap.
 */
#include "edit/selection_panel.h"

#include <cstdint>
#include <string>

#include "base/input_mode.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "base/program_host.h"
#include "base/ui/panel_window.h"
#include "base/ui/shell_utils.h"
#include "edit/button_strip.h"
#include "edit/dialog_common.h"
#include "edit/object_form.h"
#include "edit/object_refs.h"
#include "edit/object_type_dialog.h"
#include "edit/tool_panel.h"
#include "edit/vertex_edit_bar.h"
#include "maps/mdm_format.h"
#include "maps/mdm_map.h"
#include "maps/user_layer.h"
#include "view/map_pick.h"
#include "view/map_view.h"
#include "view/point_lists.h"

namespace {

// Position, bitmap and type of each button, in the order of TSelectionPanel::Button.
constexpr button_strip::ButtonDef kButtons[TSelectionPanel::kButtonCount] = {
    {196, 2, 230, TSoftButton::kPush},     // attributes
    {218, 2, 307, TSoftButton::kPush},     // close
    {218, 24, 231, TSoftButton::kPush},    // delete
    {196, 24, 239, TSoftButton::kToggle},  // vertices
    {174, 24, 311, TSoftButton::kToggle},  // move
    {174, 2, 310, TSoftButton::kPush},     // type
};

// Only x and y are compared; this tells a point whose two box corners coincide, and a ring already
// closed by a repeated first vertex.
bool SameCorners(const TMapPoint& a, const TMapPoint& b) { return a.x == b.x && a.y == b.y; }

// v + d in 64 bits, so that an offset past the 32-bit range lands outside every extent.
int32_t Offset(int32_t v, int64_t d) {
  const int64_t r = int64_t(v) + d;
  // Clamps instead of wrapping: v = 2147483000, d = 1000 gives r = 2147484000, above INT32_MAX, so
  // the result is INT32_MAX rather than a large negative value.
  return r < INT32_MIN ? INT32_MIN : r > INT32_MAX ? INT32_MAX : int32_t(r);
}

}  // namespace

// Releases the bitmaps that button_strip::SetUp loaded into `bitmaps` in Create.
TSelectionPanel::~TSelectionPanel() { button_strip::FreeBitmaps(bitmaps, kButtonCount); }

HWND TSelectionPanel::Create(HWND mainWindow, HINSTANCE inst) {
  parent = mainWindow;
  instance = inst;
  window = CreateDialogParamW(inst, MAKEINTRESOURCEW(kTemplate), mainWindow,
                              button_strip::Proc<TSelectionPanel, g_SelectionPanel>, 0);
  if (!window) return nullptr;
  // The dialog starts hidden; if creating it moved the focus into it, the focus goes back to the
  // main window.
  ShowWindow(window, SW_HIDE);
  if (IsChild(window, GetFocus())) SetFocus(mainWindow);
  button_strip::SetUp(window, inst, kButtons, kButtonCount, buttons, bitmaps, nullptr, 0);
  return window;
}

void TSelectionPanel::Paint(HDC dc) const {
  button_strip::Paint(window, dc, true, buttons, kButtonCount);
}

void TSelectionPanel::Show(int on) {
  if (!window) return;
  TUserLayer* layer = g_MapView.workingLayer;
  if (on) {
    // Pins only on the hidden-to-shown change, so repeated Show(1) pins once; the Unpin at the end
    // runs only when the panel was visible, keeping the pair balanced.
    if (!visible && layer) layer->Pin();
    visible = 1;
    ShowWindow(window, SW_SHOW);
    ClearMarks(g_MapView);
    ViewLists(g_MapView).calibrationPoints.Clear();
    markerIndex = -1;
    // The tool panel stays disabled while this panel is up and is enabled again on hide.
    g_ToolPanel.Enable(0);
    return;
  }
  const int was = visible;
  visible = 0;
  ShowWindow(window, SW_HIDE);
  if (!was) return;
  EndInputMode(input_mode::kSelection);
  g_MapView.ClearHighlights();
  ClearMarks(g_MapView);
  g_VertexEditBar.Show(0);
  // The toggles are released with notification off, so their button handlers do not run again
  // during the hide.
  buttons[kVertices].SetState(TSoftButton::kUp, false);
  buttons[kMove].SetState(TSoftButton::kUp, false);
  ProgramHost().InvalidateMainView(0);
  g_ToolPanel.Enable(1);
  if (layer) layer->Unpin();
}

void TSelectionPanel::SetTop(int top) { panel_window::MoveTop(window, top); }

int TSelectionPanel::GetHeight() const { return visible ? panel_window::Height(window) : 0; }

int TSelectionPanel::IsEditing() const {
  // Returns 1 only while no input mode is active, that is while Move is not taking map taps.
  return visible && GetInputMode() == input_mode::kNormal ? 1 : 0;
}

void TSelectionPanel::SetSelection(const TObjectRef* refs, int count) {
  // Nothing changes unless FillList reports 1; otherwise the old highlights stay.
  if (object_refs::FillList(List(), refs, count, &selection) != 1) return;
  g_MapView.ClearHighlights();
  g_MapView.AddHighlight(selection[0]);
  OnSelectionChange();
}

const TObjectRef* TSelectionPanel::GetSelected() const {
  const HWND list = List();
  if (!list) return nullptr;
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives a negative value when nothing is selected; that index, or one past the end
  // of `selection`, yields null.
  return index >= 0 && size_t(index) < selection.size() ? &selection[size_t(index)] : nullptr;
}

uint16_t TSelectionPanel::GetSelectedCode() const {
  const TObjectRef* ref = GetSelected();
  const TMdmMap* map = ref ? object_refs::MapOf(*ref) : nullptr;
  return map ? map->GetObjectCode(ref->object) : 0;
}

TMdmMap* TSelectionPanel::SelectedWorkingMap(const TObjectRef** out) const {
  const TObjectRef* ref = GetSelected();
  if (out) *out = ref;
  // `*out` is set even when null is returned, so callers can still see the reference of an object
  // outside the working map.
  if (!ref || !g_MapView.IsWorkingMap(ref->map)) return nullptr;
  return object_refs::MapOf(*ref);
}

void TSelectionPanel::OnSelectionChange() {
  const TObjectRef* ref = GetSelected();
  // Attributes, Close and Vertices stay usable for any object; only these three depend on the
  // object's map being a working map.
  const int editing[3] = {kDelete, kMove, kType};
  if (!ref) {
    for (int b : editing) buttons[b].SetState(TSoftButton::kDisabled, true);
    return;
  }
  g_MapView.ClearHighlights();
  g_MapView.AddHighlight(*ref);
  g_VertexEditBar.SetObject(*ref);
  ProgramHost().InvalidateMainView(0);
  const bool working = g_MapView.IsWorkingMap(ref->map) != 0;
  for (int b : editing)
    buttons[b].SetState(working ? TSoftButton::kEnable : TSoftButton::kDisabled, true);
  g_VertexEditBar.SetEnabled(working ? 1 : 0);
}

void TSelectionPanel::Select(int index) {
  if (const HWND list = List()) SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
  if (index >= 0 && size_t(index) < selection.size()) {
    g_MapView.ClearHighlights();
    g_MapView.AddHighlight(selection[size_t(index)]);
  }
  OnSelectionChange();
  ProgramHost().InvalidateMainView(0);
}

bool TSelectionPanel::OnCommand(WPARAM wParam) {
  // Only selection changes and double clicks in the list are handled; any other command returns
  // false for the caller to process.
  if (LOWORD(wParam) != kList || (HIWORD(wParam) != LBN_SELCHANGE && HIWORD(wParam) != LBN_DBLCLK))
    return false;
  OnSelectionChange();
  return true;
}

void TSelectionPanel::OnPenDown(int x, int y) {
  for (TSoftButton& b : buttons) b.OnPenDown(x, y);
}

void TSelectionPanel::OnPenUp(int x, int y) {
  int clicked = -1;
  // The loop stops at the first button that reports a release, so one pen-up triggers one action.
  for (int i = 0; i < kButtonCount && clicked < 0; ++i)
    if (buttons[i].OnPenUp(x, y)) clicked = i;
  switch (clicked) {
    case kAttributes:
      if (const TObjectRef* ref = GetSelected()) {
        const TObjectRef chosen = *ref;  // the form may change the list under it
        ShowObjectForm(parent, instance, chosen, nullptr, nullptr);
      }
      break;
    case kClose:
      Show(0);
      ProgramHost().InvalidateMainView(1);
      break;
    case kDelete:
      OnDeleteButton();
      break;
    case kVertices:
      OnVerticesButton();
      break;
    case kMove:
      OnMoveButton();
      break;
    case kType:
      OnTypeButton();
      break;
    default:
      break;
  }
}

void TSelectionPanel::OnDeleteButton() {
  const TObjectRef* ref = nullptr;
  TMdmMap* map = SelectedWorkingMap(&ref);
  if (!map) return;
  // The index is read before the message box, because the box pumps messages that may change the
  // list.
  const LRESULT index = SendMessageW(List(), LB_GETCURSEL, 0, 0);
  if (MessageBoxW(window, g_Lang.GetText(lang_id::kMsgDelConf), g_Lang.GetText(lang_id::kMsgConf),
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The box pumped messages: the entry must still be the one asked about.
  if (index < 0 || size_t(index) >= selection.size() ||
      !TObjectRef::IsSameObject(selection[size_t(index)], *ref))
    return;
  // The object is removed from the map, the list box and `selection` at the same index, which
  // keeps the list positions aligned with the vector.
  map->DeleteObject(selection[size_t(index)].object);
  SendMessageW(List(), LB_DELETESTRING, WPARAM(index), 0);
  selection.erase(selection.begin() + index);
  g_MapView.ClearHighlights();
  if (g_MapView.workingLayer) g_MapView.workingLayer->SetModified();
  ProgramHost().InvalidateMainView(1);
}

void TSelectionPanel::OnVerticesButton() {
  if (!buttons[kVertices].IsDown()) {
    g_VertexEditBar.Show(0);
    ProgramHost().InvalidateMainView(1);
    return;
  }
  // Leaving selection input mode stops Move from consuming the taps made while vertices are
  // edited.
  EndInputMode(input_mode::kSelection);
  const TObjectRef* selected = GetSelected();
  bool ok = selected && object_refs::MapOf(*selected);
  if (ok && !g_MapView.IsWorkingMap(selected->map)) {
    const TObjectRef source = *selected;
    ok = CopyToWorkMap(source);
    // CopyToWorkMap appends the copy and selects it, so the selection is read again to get the
    // working-map copy.
    selected = GetSelected();
  }
  if (!ok || !selected) {
    // The toggle pops back up when there is no object, its map cannot be resolved, or the copy was
    // refused.
    buttons[kVertices].SetState(TSoftButton::kUp, true);
    return;
  }
  // Vertices and Move exclude each other; pressing one releases the other.
  if (buttons[kMove].IsDown()) buttons[kMove].SetState(TSoftButton::kUp, true);
  g_VertexEditBar.SetObject(*selected);
  g_VertexEditBar.Show(1);
  RECT rc{};
  GetWindowRect(window, &rc);
  POINT bottom{rc.left, rc.bottom};
  // The bar is placed under the panel's bottom edge, converted from screen coordinates to the
  // parent's client coordinates.
  ScreenToClient(parent, &bottom);
  g_VertexEditBar.MoveTo(bottom.y);
  ProgramHost().InvalidateMainView(1);  // the map area starts below the bar now
}

void TSelectionPanel::OnMoveButton() {
  if (!buttons[kMove].IsDown()) {
    EndInputMode(input_mode::kSelection);
    return;
  }
  g_VertexEditBar.Show(0);
  if (buttons[kVertices].IsDown()) buttons[kVertices].SetState(TSoftButton::kUp, true);
  SetInputMode(input_mode::kSelection);
  const TObjectRef* ref = nullptr;
  TMdmMap* map = SelectedWorkingMap(&ref);
  // The low three bits of the code give the kind; only a point whose corners coincide gets an
  // automatic mark, and other objects wait for a tap-and-hold.
  if (!map || (map->GetObjectCode(ref->object) & 7) != mdm::kKindPoint) return;
  TMapPoint first{}, second{};
  map->GetObjectBounds(ref->object, &first, &second);
  if (!SameCorners(first, second)) return;
  SetMarkAt(map, first);
}

void TSelectionPanel::OnTypeButton() {
  const TObjectRef* ref = nullptr;
  TMdmMap* map = SelectedWorkingMap(&ref);
  if (!map) return;
  const TObjectRef chosen = *ref;
  const uint16_t current = map->GetObjectCode(chosen.object);
  const uint16_t code = ChooseObjectType(window, instance, current, 0);
  // A retype keeps the object's kind: a point given a line code would be lost at the save.
  if (code == current || code == 0 || (code & 7) != (current & 7) || !object_refs::MapOf(chosen))
    return;
  TUserLayer* layer = g_MapView.workingLayer;
  // The new code is written through the working layer, and only when that layer holds this same
  // map.
  if (!layer || layer->GetMap() != map || !layer->SetObjectCode(chosen.object, code)) return;
  // The line names the type: it is written again with the new one.
  const HWND list = List();
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  std::wstring line;
  if (index >= 0 && object_refs::Describe(chosen, &line)) {
    // A delete followed by an insert at the same index leaves every other entry's position, and so
    // its `selection` entry, unchanged.
    SendMessageW(list, LB_DELETESTRING, WPARAM(index), 0);
    SendMessageW(list, LB_INSERTSTRING, WPARAM(index), LPARAM(line.c_str()));
    SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
  }
  ProgramHost().InvalidateMainView(1);
}

bool TSelectionPanel::CopyToWorkMap(const TObjectRef& ref) {
  if (MessageBoxW(window, g_Lang.GetText(lang_id::kMsgCopyToWMConf),
                  g_Lang.GetText(lang_id::kMsgConf), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return false;
  TMdmMap* source = object_refs::MapOf(ref);
  std::vector<const TMdmMap*> maps;
  // The map pointers are recorded before EnsureWorkingMap so that any reordering it causes can be
  // detected afterwards.
  for (int i = 0; i < g_MapView.GetVectorMapCount(); ++i) maps.push_back(g_MapView.GetVectorMap(i));
  if (!source || !ProgramHost().EnsureWorkingMap()) return false;
  // Choosing a working map may have reordered or removed the project's maps under the list's
  // indexes (a new map may only have joined at the end): the panel then closes.
  for (size_t i = 0; i < maps.size(); ++i) {
    if (g_MapView.GetVectorMap(int(i)) != maps[i]) {
      Show(0);
      return false;
    }
  }
  // The panel may have been hidden while the working map was being chosen; in that case there is
  // no list to add to.
  if (!visible) return false;
  // The working map is taken to be the last vector map of the view.
  const int workIndex = g_MapView.GetVectorMapCount() - 1;
  TMdmMap* work = g_MapView.GetVectorMap(workIndex);
  if (!work || !g_MapView.IsWorkingMap(workIndex) || work == source) return false;
  const int32_t copied = work->CopyObjectFrom(source, ref.object);
  // A result of zero or less means nothing was copied.
  if (copied <= 0) return false;
  // The copy keeps only what lies inside the working map; nobody edits a truncated object. An
  // open ring gains its closing vertex, so it must come out one longer than its source.
  const TMapObject& s = source->objects[ref.object];
  const TMapObject& c = work->objects[copied];
  bool whole;
  if ((s.code & 7) == mdm::kKindPoint) {
    whole = work->IsInside(c.box[0], c.box[1]) && work->IsInside(c.box[2], c.box[3]);
  } else {
    int32_t expected = s.vertexCount > 0 && s.vertices ? s.vertexCount : 0;
    if ((s.code & 7) == mdm::kKindArea && expected > 1 &&
        !SameCorners(s.vertices[0], s.vertices[expected - 1]))
      ++expected;
    whole = c.vertexCount == expected;
  }
  if (!whole) {
    // A truncated copy is removed again, so the working map never keeps a partial object.
    work->DeleteObject(uint16_t(copied));
    return false;
  }
  if (g_MapView.workingLayer) g_MapView.workingLayer->SetModified();
  TObjectRef copy;
  copy.map = workIndex;
  copy.object = uint16_t(copied);
  std::wstring line;
  object_refs::Describe(copy, &line);
  SendMessageW(List(), LB_ADDSTRING, 0, LPARAM(line.c_str()));
  selection.push_back(copy);
  // Select moves the list cursor to the copy, highlights it and runs OnSelectionChange.
  Select(int(selection.size()) - 1);
  return true;
}

void TSelectionPanel::SetMarkAt(TMdmMap* map, TMapPoint point) {
  // `reference` is kept in map units; the next Move tap measures its offset from it.
  reference = point;
  double x = 0, y = 0;
  map->MapToViewPlane(point.x, point.y, &x, &y);
  TMarker mark;
  mark.at = g_MapView.Ground(x, y);
  SetMark(g_MapView, mark);
  // markerIndex is 0 while a mark stands and -1 after a Move consumes it or the panel clears it.
  markerIndex = 0;
  ProgramHost().InvalidateMainView(0);
}

int TSelectionPanel::OnMapMouse(HWND mainWindow, int x, int y, UINT message) {
  if (message != WM_LBUTTONDOWN) return 0;
  const bool hold = IsTapAndHold(mainWindow, x, y);
  const TObjectRef* ref = nullptr;
  TMdmMap* map = SelectedWorkingMap(&ref);
  TMarker current;
  const bool marked = GetCurrentMark(g_MapView, &current) != 0;
  if (hold) {
    if (!map) return 0;
    const TMapObject& o = map->objects[ref->object];
    // For a point, hit 0 is the first box corner and any other hit the second; for other kinds,
    // the hit is a vertex index.
    const int hit = HitPointObject(*map, x, y, ref->object, kTolerance);
    if (hit >= 0) {
      if ((o.code & 7) == mdm::kKindPoint)
        SetMarkAt(map, hit == 0 ? TMapPoint{o.box[0], o.box[1]} : TMapPoint{o.box[2], o.box[3]});
      else if (hit < o.vertexCount && o.vertices)
        SetMarkAt(map, o.vertices[hit]);
      return 1;
    }
    TMapPoint foot{};
    // When nothing lies within tolerance, the nearest vertex is used if one is found; the hold is
    // consumed either way.
    if (FindNearestVertex(*map, x, y, ref->object, kTolerance, &foot) >= 0) SetMarkAt(map, foot);
    return 1;
  }
  if (!marked || !map) {
    // With no mark or no working-map object, a plain tap only centres the view.
    ProgramHost().CenterViewAt(x, y);
    return 1;
  }
  ClearMarks(g_MapView);
  // The mark is consumed, so each further move needs a new tap-and-hold.
  markerIndex = -1;
  int32_t tx = 0, ty = 0;
  map->ScreenToMap(x, y, &tx, &ty);
  // Example: reference (100,200) and a tap at (150,180) give dx 50 and dy -20, and every corner or
  // vertex is shifted by that; the 64-bit subtraction cannot overflow.
  const int64_t dx = int64_t(tx) - reference.x, dy = int64_t(ty) - reference.y;
  const uint16_t index = ref->object;
  const TMapObject& o = map->objects[index];
  int moved = 0;
  if ((o.code & 7) == mdm::kKindPoint) {
    moved = map->MovePointCorners(index, Offset(o.box[0], dx), Offset(o.box[1], dy),
                                  Offset(o.box[2], dx), Offset(o.box[3], dy));
  } else if (o.vertices && o.vertexCount > 0) {
    TPointBuf points;
    // If the buffer cannot be allocated, nothing moves and `moved` stays 0.
    if (points.Alloc(o.vertexCount)) {
      for (int32_t i = 0; i < o.vertexCount; ++i)
        points.points[i] = {Offset(o.vertices[i].x, dx), Offset(o.vertices[i].y, dy)};
      points.count = o.vertexCount;
      moved = map->ReplaceObjectVertices(index, &points);
    }
  }
  // The layer is marked modified only when the map reports that the object actually moved.
  if (moved && g_MapView.workingLayer) g_MapView.workingLayer->SetModified();
  ProgramHost().InvalidateMainView(0);
  return 1;
}
