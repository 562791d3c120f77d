/*
 * Implements the vertex-editing bar's buttons, show and hide, and its map taps. Create builds the
 * hidden dialog and its four toggles, OnPenUp turns a button release into the mode, and OnMapMouse
 * sends each map pen-down to that mode's handler together with whether it was a tap-and-hold. The
 * handlers share the picked vertex index in g_MapView.currentVertex, its map point in `picked`,
 * and the sketch line with the vertex it began at. Each edit reads the object's whole vertex list,
 * changes it through vertex_edits and writes it back with ReplaceObjectVertices. Point objects are
 * edited through their two bounding corners instead of a vertex list.
 */
#include "edit/vertex_edit_bar.h"

#include <algorithm>

#include "base/input_mode.h"
#include "base/program_host.h"
#include "base/ui/panel_window.h"
#include "base/ui/shell_utils.h"
#include "edit/button_strip.h"
#include "edit/dialog_common.h"
#include "edit/object_refs.h"
#include "edit/vertex_edits.h"
#include "maps/mdm_format.h"
#include "maps/mdm_map.h"
#include "maps/user_layer.h"
#include "view/map_pick.h"
#include "view/map_view.h"

namespace {

// Place and bitmap of each button, in mode order 1 to 4: radio toggles of one group.
constexpr button_strip::ButtonDef kButtons[4] = {
    {24, 2, TVertexEditBar::kBitmapDelete, TSoftButton::kGroupToggle},
    {2, 2, TVertexEditBar::kBitmapMove, TSoftButton::kGroupToggle},
    {46, 2, TVertexEditBar::kBitmapRedraw, TSoftButton::kGroupToggle},
    {68, 2, TVertexEditBar::kBitmapExtend, TSoftButton::kGroupToggle}};

// The kind is the low three bits of the object code, compared with the mdm kinds such as point and
// line.
uint8_t KindOf(const TMdmMap* map, uint16_t object) {
  return uint8_t(map->GetObjectCode(object) & 7);
}

// Returns a copy of the object's vertices. An invalid index, or an object without a vertex array,
// gives an empty list.
vertex_edits::Vertices ReadVertices(const TMdmMap* map, uint16_t object) {
  vertex_edits::Vertices list;
  if (!map->IsValidObjectIndex(object)) return list;
  const TMapObject& o = map->objects[object];
  if (o.vertices && o.vertexCount > 0) list.assign(o.vertices, o.vertices + o.vertexCount);
  return list;
}

void Centre(int x, int y) { ProgramHost().CenterViewAt(x, y); }

}  // namespace

// Frees the bitmaps that SetUp loaded into `bitmaps` in Create.
TVertexEditBar::~TVertexEditBar() { button_strip::FreeBitmaps(bitmaps, 4); }

HWND TVertexEditBar::Create(HWND mainWindow, HINSTANCE inst) {
  instance = inst;
  window = CreateDialogParamW(inst, MAKEINTRESOURCEW(kTemplate), mainWindow,
                              button_strip::Proc<TVertexEditBar, g_VertexEditBar>, 0);
  if (!window) return nullptr;
  ShowWindow(window, SW_HIDE);
  TSoftButton* group[4] = {&buttons[0], &buttons[1], &buttons[2], &buttons[3]};
  button_strip::SetUp(window, inst, kButtons, 4, buttons, bitmaps, group, 4);
  return window;
}

void TVertexEditBar::Paint(HDC dc) const { button_strip::Paint(window, dc, false, buttons, 4); }

// The layer is pinned only on the change from hidden to shown. The hide path saves and unpins only
// when the bar was shown, so each Pin is matched by one Unpin.
void TVertexEditBar::Show(int on) {
  if (!window) return;
  TUserLayer* layer = g_MapView.workingLayer;
  if (on) {
    // The indexes held here must survive a regrouping save while the bar is up.
    if (!shown && layer) layer->Pin();
    shown = 1;
    ShowWindow(window, SW_SHOW);
    // Showing again while already shown drops any sketch without appending it, which is unlike a
    // hide.
    DeleteSketch();
    for (TSoftButton& b : buttons) b.SetState(TSoftButton::kUp, true);
    mode = kNone;
    EndInputMode(input_mode::kVertexEdit);
    g_MapView.showVertices = 1;
    g_MapView.currentVertex = -1;
    ProgramHost().InvalidateMainView(0);
    return;
  }
  const int was = shown;
  shown = 0;
  ShowWindow(window, SW_HIDE);
  if (!was) return;
  // This must run before `mode` is cleared, because FinishSketch appends an extension only while
  // the mode is still kExtend.
  FinishSketch();
  mode = kNone;
  g_MapView.showVertices = 0;
  g_MapView.currentVertex = -1;
  ProgramHost().InvalidateMainView(0);
  EndInputMode(input_mode::kVertexEdit);
  DeleteSketch();
  if (layer) {
    layer->Save(0);
    layer->Unpin();
  }
}

void TVertexEditBar::SetObject(const TObjectRef& ref) {
  if (!TObjectRef::IsSameObject(ref, object)) {
    // The sketch and the pick belong to the object they were made on.
    FinishSketch();
    g_MapView.currentVertex = -1;
  }
  object = ref;
}

void TVertexEditBar::SetEnabled(int flag) {
  if (!shown) return;
  // Releasing the mode first ends the sketch and the input mode, so neither outlives the disabled
  // buttons.
  if (!flag) ReleaseMode();
  for (TSoftButton& b : buttons)
    b.SetState(flag ? TSoftButton::kEnable : TSoftButton::kDisabled, true);
  g_MapView.showVertices = flag ? 1 : 0;
}

void TVertexEditBar::MoveTo(int y) { panel_window::MoveTop(window, y); }

int TVertexEditBar::GetHeight() const { return shown ? panel_window::Height(window) : 0; }

// Place turns the last tap's ground back into plane coordinates. Either output pointer may be
// null.
int TVertexEditBar::GetCurrentPoint(double* x, double* y) const {
  double px = 0, py = 0;
  if (!g_MapView.Place(point, &px, &py)) return 0;
  if (x) *x = px;
  if (y) *y = py;
  return 1;
}

void TVertexEditBar::OnPenDown(int x, int y) {
  for (TSoftButton& b : buttons) b.OnPenDown(x, y);
}

void TVertexEditBar::OnPenUp(int x, int y) {
  // Only the first button that reports a release is handled. A button left down gives mode i + 1
  // (button 2 gives kRedraw, 3); a button let up gives kNone. The sketch is finished only when the
  // mode really changes.
  for (int i = 0; i < 4; ++i) {
    if (!buttons[i].OnPenUp(x, y)) continue;
    const int next = buttons[i].IsDown() ? i + 1 : kNone;
    if (next != mode) FinishSketch();
    mode = next;
    g_MapView.currentVertex = -1;
    break;
  }
  // The input mode is set or ended to match `mode` on every pen-up, even one that hit no button.
  if (mode != kNone) {
    SetInputMode(input_mode::kVertexEdit);
  } else {
    ProgramHost().InvalidateMainView(0);
    EndInputMode(input_mode::kVertexEdit);
  }
}

void TVertexEditBar::ReleaseMode() {
  FinishSketch();
  for (TSoftButton& b : buttons)
    if (b.IsDown()) b.SetState(TSoftButton::kUp, true);
  g_MapView.currentVertex = -1;
  if (mode != kNone) EndInputMode(input_mode::kVertexEdit);
  mode = kNone;
}

TMdmMap* TVertexEditBar::ObjectMap() const { return object_refs::MapOf(object); }

// Hit tests use ObjectMap, so a vertex can be picked on a map that is not the working one. Changes
// need this map and do nothing when it is null.
TMdmMap* TVertexEditBar::EditableMap() const {
  TMdmMap* map = ObjectMap();
  return map && g_MapView.IsWorkingMap(object.map) ? map : nullptr;
}

void TVertexEditBar::MarkModified() {
  if (g_MapView.workingLayer) g_MapView.workingLayer->SetModified();
  ProgramHost().InvalidateMainView(0);
}

// An empty list is refused and nothing is written. The layer is marked modified only when the map
// takes the list.
int TVertexEditBar::WriteVertices(TMdmMap* map, const std::vector<TMapPoint>& list) {
  if (list.empty()) return 0;
  TPointBuf points;
  if (!points.Alloc(int32_t(list.size()))) return 0;
  std::copy(list.begin(), list.end(), points.points);
  points.count = int32_t(list.size());
  if (!map->ReplaceObjectVertices(object.object, &points)) return 0;
  MarkModified();
  return 1;
}

void TVertexEditBar::FinishSketch() {
  // An extension drawn from an end is the user's line as far as drawn: appended, as the closing
  // hold would append it. A stretch redraw has no end vertex yet to be finished with: it goes.
  TMdmMap* map = sketch && mode == kExtend && g_MapView.currentVertex >= 0 ? EditableMap() : nullptr;
  if (map) {
    vertex_edits::Vertices list = ReadVertices(map, object.object);
    const vertex_edits::Vertices drawn = ReadVertices(map, sketch);
    // A current vertex of 0 makes ExtendLine extend from the line's start; any other value extends
    // from its end.
    if (vertex_edits::ExtendLine(list, KindOf(map, object.object), g_MapView.currentVertex == 0, drawn))
      WriteVertices(map, list);
  }
  DeleteSketch();
}

// The sketch object is removed only while its map is still the working map. The sketch index and
// start are reset in every case.
void TVertexEditBar::DeleteSketch() {
  if (sketch) {
    TMdmMap* map = g_MapView.GetVectorMap(object.map);
    if (map && g_MapView.IsWorkingMap(object.map)) {
      map->SetUnfinished(sketch, false);
      map->DeleteObject(sketch);
    }
    ProgramHost().InvalidateMainView(0);
  }
  sketch = 0;
  startVertex = -1;
}

// For a point object, hit 0 is its first corner (box[0], box[1]) and hit 1 its second (box[2],
// box[3]). A miss leaves `picked` unchanged.
int32_t TVertexEditBar::VertexUnderStylus(TMdmMap* map, int x, int y) {
  if (!map) return -1;
  const int i = HitPointObject(*map, x, y, object.object, kTolerance);
  if (i < 0) return -1;
  const TMapObject& o = map->objects[object.object];
  if ((o.code & 7) == mdm::kKindPoint)
    picked = i == 0 ? TMapPoint{o.box[0], o.box[1]} : TMapPoint{o.box[2], o.box[3]};
  else if (i < o.vertexCount && o.vertices)
    picked = o.vertices[i];
  return i;
}

// FindNearestVertex gives the segment and the foot of the tap on it, and the new vertex is written
// at once. A hit on segment 2, between vertices 2 and 3, returns the new vertex 3.
int32_t TVertexEditBar::InsertUnderStylus(TMdmMap* map, int x, int y) {
  if (!map || KindOf(map, object.object) == mdm::kKindPoint) return -1;
  TMapPoint foot{0, 0};
  const int segment = FindNearestVertex(*map, x, y, object.object, kTolerance, &foot);
  if (segment < 0) return -1;
  vertex_edits::Vertices list = ReadVertices(map, object.object);
  if (!vertex_edits::InsertVertex(list, KindOf(map, object.object), segment, foot)) return -1;
  if (!WriteVertices(map, list)) return -1;
  picked = foot;
  return segment + 1;
}

// Only a pen-down is handled. The tap's ground is stored even when no mode is active.
int TVertexEditBar::OnMapMouse(HWND mainWindow, int x, int y, UINT message) {
  if (message != WM_LBUTTONDOWN) return 0;
  double px = 0, py = 0;
  g_MapView.ScreenToPlane(x, y, &px, &py, 1);
  point = g_MapView.Ground(px, py);
  const bool hold = IsTapAndHold(mainWindow, x, y);
  switch (mode) {
    case kDelete:
      OnDelete(mainWindow, x, y, hold);
      break;
    case kMove:
      OnMove(mainWindow, x, y, hold);
      break;
    case kRedraw:
      OnRedraw(mainWindow, x, y, hold);
      break;
    case kExtend:
      OnExtend(mainWindow, x, y, hold);
      break;
    default:
      if (!hold) Centre(x, y);
      return 0;
  }
  ProgramHost().InvalidateMainView(0);
  return 1;
}

// Deleting takes two steps: a hold picks a vertex, then a tap on that same vertex deletes it. A
// tap on a different vertex does nothing, and a tap that misses every vertex centres the view.
void TVertexEditBar::OnDelete(HWND, int x, int y, bool hold) {
  const int32_t i = VertexUnderStylus(ObjectMap(), x, y);
  if (i < 0) {
    Centre(x, y);
    return;
  }
  if (hold) {
    g_MapView.currentVertex = i;
    return;
  }
  TMdmMap* map = EditableMap();
  if (i != g_MapView.currentVertex || !map) return;
  const uint16_t index = object.object;
  if (KindOf(map, index) == mdm::kKindPoint) {
    TMapPoint corners[2];
    map->GetObjectBounds(index, &corners[0], &corners[1]);
    if (vertex_edits::DeletePointCorner(corners, i) &&
        map->MovePointCorners(index, corners[0].x, corners[0].y, corners[1].x, corners[1].y))
      MarkModified();
  } else {
    vertex_edits::Vertices list = ReadVertices(map, index);
    if (vertex_edits::DeleteVertex(list, KindOf(map, index), i)) WriteVertices(map, list);
  }
  // The pick is cleared even when the delete was refused.
  g_MapView.currentVertex = -1;
}

// A hold picks a vertex, or inserts one on the edge under the stylus. The pick stays afterwards,
// so each further tap moves the same vertex again.
void TVertexEditBar::OnMove(HWND, int x, int y, bool hold) {
  if (hold) {
    int32_t i = VertexUnderStylus(ObjectMap(), x, y);
    if (i < 0) i = InsertUnderStylus(EditableMap(), x, y);
    g_MapView.currentVertex = i;
    return;
  }
  const int32_t current = g_MapView.currentVertex;
  if (current < 0) {
    Centre(x, y);
    return;
  }
  TMdmMap* map = EditableMap();
  if (!map) return;
  const uint16_t index = object.object;
  int32_t mx = 0, my = 0;
  map->ScreenToMap(x, y, &mx, &my);
  if (KindOf(map, index) == mdm::kKindPoint) {
    TMapPoint corners[2];
    map->GetObjectBounds(index, &corners[0], &corners[1]);
    int done = 0;
    // A point whose two corners coincide moves as a whole. Otherwise only corner 0 or corner 1
    // moves.
    if (corners[0].x == corners[1].x && corners[0].y == corners[1].y) {
      done = map->SetPointPosition(index, mx, my, 0);
    } else if (current == 0 || current == 1) {
      corners[current] = {mx, my};
      done = map->MovePointCorners(index, corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    }
    if (done) MarkModified();
    return;
  }
  vertex_edits::Vertices list = ReadVertices(map, index);
  if (vertex_edits::MoveVertex(list, KindOf(map, index), current, {mx, my})) WriteVertices(map, list);
}

// The first tap creates the line and starts it at the picked vertex's point, so the sketch joins
// the object, and startVertex records that vertex. An AddObject result of 0 or less means nothing
// was added.
void TVertexEditBar::SketchTap(int x, int y) {
  TMdmMap* map = EditableMap();
  if (!map) return;
  int32_t mx = 0, my = 0;
  map->ScreenToMap(x, y, &mx, &my);
  if (!sketch) {
    const int32_t line = map->AddObject(mdm::kKindLine, mdm::kKindLine);
    if (line <= 0) return;
    sketch = uint16_t(line);
    // A sketch is never an object of the file, whichever save runs while it is drawn.
    map->SetUnfinished(sketch, true);
    startVertex = g_MapView.currentVertex;
    map->AppendVertex(sketch, picked.x, picked.y);
  }
  map->AppendVertex(sketch, mx, my);
}

// Returns true when the tap was handled here.
bool TVertexEditBar::SketchModeTap(int x, int y, bool hold) {
  TMdmMap* seen = ObjectMap();
  // A point has no outline to redraw or extend: its taps are the ordinary ones.
  if (seen && KindOf(seen, object.object) == mdm::kKindPoint) {
    if (!hold) Centre(x, y);
    return true;
  }
  if (hold) return false;
  if (g_MapView.currentVertex >= 0)
    SketchTap(x, y);
  else
    Centre(x, y);
  return true;
}

// The first hold only picks the start, since there is no sketch yet. Once there is a sketch, a
// hold on a vertex or an edge is its end: the sketch is closed at that point and ReplaceStretch
// replaces the vertices from startVertex to the end.
void TVertexEditBar::OnRedraw(HWND, int x, int y, bool hold) {
  if (SketchModeTap(x, y, hold)) return;
  TMdmMap* seen = ObjectMap();
  TMdmMap* map = EditableMap();
  int32_t i = VertexUnderStylus(seen, x, y);
  if (i < 0) {
    i = InsertUnderStylus(map, x, y);
    // The insertion shifts the vertices from i on, the sketch's start among them.
    if (i >= 0 && sketch && i <= startVertex) ++startVertex;
  }
  g_MapView.currentVertex = i;
  if (i < 0 || !sketch || !map) return;  // no end found: the sketch waits for the next hold
  const uint16_t index = object.object;
  vertex_edits::Vertices list = ReadVertices(map, index);
  // Both indexes are checked against the list as it is now, after any insertion.
  if (startVertex < 0 || startVertex >= int32_t(list.size()) || i >= int32_t(list.size())) return;
  map->AppendVertex(sketch, picked.x, picked.y);
  const vertex_edits::Vertices drawn = ReadVertices(map, sketch);
  if (vertex_edits::ReplaceStretch(list, KindOf(map, index), startVertex, i, drawn))
    WriteVertices(map, list);
  DeleteSketch();
  g_MapView.currentVertex = -1;
}

// Without a sketch, a hold picks only an end. On a line of 5 vertices, a hold on 0 or 4 picks it
// and a hold on 2 clears the pick. With a sketch, any hold appends it.
void TVertexEditBar::OnExtend(HWND, int x, int y, bool hold) {
  if (SketchModeTap(x, y, hold)) return;
  TMdmMap* seen = ObjectMap();
  if (!sketch) {
    const int32_t i = VertexUnderStylus(seen, x, y);
    if (i < 0) return;
    // `seen` is non-null here, because VertexUnderStylus returns -1 for a null map.
    const int32_t last = seen->GetVertexCount(object.object) - 1;
    g_MapView.currentVertex = i == 0 || i == last ? i : -1;
    return;
  }
  TMdmMap* map = EditableMap();
  if (!map) return;
  const uint16_t index = object.object;
  vertex_edits::Vertices list = ReadVertices(map, index);
  const vertex_edits::Vertices drawn = ReadVertices(map, sketch);
  if (vertex_edits::ExtendLine(list, KindOf(map, index), g_MapView.currentVertex == 0, drawn))
    WriteVertices(map, list);
  DeleteSketch();
  g_MapView.currentVertex = -1;
}
