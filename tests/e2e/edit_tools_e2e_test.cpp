// The map editing tools over the started program on the demo device, driven by the pen: a line
// drawn into the working map is picked by a hold, the selected-objects panel docks the
// vertex-editing bar, and a move, an insertion, a stretch redraw and an extension reach the map
// file; the panel's own buttons; the ruler by its command-bar button. Screens are saved under
// test-artifacts/edit/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/auto_actions.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/winmain.h"
#include "base/idle_clock.h"
#include "base/ini_file.h"
#include "base/input_mode.h"
#include "edit/measure_tool.h"
#include "edit/selection_panel.h"
#include "edit/tool_panel.h"
#include "edit/vertex_edit_bar.h"
#include "gps/gps_port.h"
#include "maps/mdm_map.h"
#include "maps/user_layer.h"
#include "platform/harness.h"
#include "platform/win.h"
#include "tests/app/demo_window_fixture.h"
#include "tests/support/gps_lines.h"
#include "tests/support/tool_panel_taps.h"
#include "tools/sampledata/fake_receiver.h"
#include "view/map_view.h"
#include "view/project_maps_dlg.h"
#include "view/point_lists.h"

namespace {

void Shot(const char* name) {
  const std::string dir = std::string(VORNA_BINARY_DIR) + "/test-artifacts/edit";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(harness::SaveScreen(dir + "/" + name + ".png")) << name;
}

HWND g_main = nullptr;

// Pen strokes at client points of the main window.
void Hold(POINT p) {
  ClientToScreen(g_main, &p);
  harness::PenDown(p.x, p.y);
  harness::PenUp(p.x, p.y);
  harness::PumpUntilIdle();
}

void Tap(POINT p) {
  ClientToScreen(g_main, &p);
  harness::Tap(p.x, p.y);
  harness::PumpUntilIdle();
}

COLORREF Pixel(int x, int y) {
  POINT p{x, y};
  ClientToScreen(g_main, &p);
  return harness::ScreenPixel(p.x, p.y);
}

class EditToolsE2e : public demo_window::DemoWindow {
 protected:
  void SetUp() override {
    DemoWindow::SetUp();
    main = w;
    g_main = main;
    work = g_MapView.GetVectorMapCount() - 1;
    ASSERT_GE(work, 0);
    ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(), work), 1);
    map = g_MapView.GetVectorMap(work);
    InvalidateMainView(1);
    harness::PumpUntilIdle();
  }
  void TearDown() override {
    g_UserLayer.Close();
    DemoWindow::TearDown();
  }
  // Picks `object` of the working map in the panel's list, as a tap on its line does; false
  // when the list does not hold it.
  bool PickInPanel(int32_t object) {
    const std::vector<TObjectRef>& picked = g_SelectionPanel.selection;
    for (size_t i = 0; i < picked.size(); ++i) {
      if (picked[i].map != work || picked[i].object != object) continue;
      const HWND list = GetDlgItem(g_SelectionPanel.window, TSelectionPanel::kList);
      SendMessageW(list, LB_SETCURSEL, WPARAM(i), 0);
      SendMessageW(g_SelectionPanel.window, WM_COMMAND,
                   MAKEWPARAM(TSelectionPanel::kList, LBN_SELCHANGE), LPARAM(list));
      harness::PumpUntilIdle();
      return true;
    }
    return false;
  }
  // A tap at `button` opens dialog `templateId`, which is shot and cancelled; whether it came.
  static bool OpensAndCancels(POINT button, int templateId, const char* shot) {
    bool shown = false;
    harness::OnDialog(templateId, [&](HWND d) {
      shown = true;
      Shot(shot);
      PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
    });
    Tap(button);
    return shown;
  }
  // A line of `n` vertices drawn into the working map from screen point `p0`, `step` pixels
  // apart to the right; its object index.
  int32_t AddLine(uint16_t code, POINT p0, int n, int step) {
    const int32_t line = map->AddObject(code, 2);
    if (line <= 0) return line;
    TPointBuf points;
    points.Alloc(n);
    for (int k = 0; k < n; ++k) map->ScreenToMap(p0.x + step * k, p0.y, &points.points[k].x, &points.points[k].y);
    points.count = n;
    if (!map->ReplaceObjectVertices(uint16_t(line), &points)) return -1;
    g_UserLayer.SetModified();
    return line;
  }
  // The screen point of a map point of the working map.
  POINT ScreenOf(TMapPoint p) const {
    int32_t sx = 0, sy = 0;
    map->MapToScreen(p.x, p.y, &sx, &sy);
    return POINT{sx, sy};
  }
  HWND main = nullptr;
  int work = -1;
  TMdmMap* map = nullptr;
};

TEST_F(EditToolsE2e, EditsThroughTheDockedBarReachTheMapFile) {
  // The demo's working map is shown from 1:25 000 on.
  g_MapView.SetScale(20000);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  const POINT p0{60, 180};
  // A five-vertex line, 30 px between vertices, drawn into the working map.
  uint16_t lineCode = 0;
  for (int i = 1; i < map->count && !lineCode; ++i)
    if ((map->GetObjectCode(uint16_t(i)) & 7) == 2) lineCode = map->GetObjectCode(uint16_t(i));
  if (!lineCode) lineCode = (1 << 3) | 2;
  const int32_t line = AddLine(lineCode, p0, 5, 30);
  ASSERT_GT(line, 0);
  InvalidateMainView(1);
  harness::PumpUntilIdle();

  // A hold on the middle vertex: the panel lists what lies there, the line among them; the
  // user picks its line.
  Hold(POINT{p0.x + 60, p0.y});
  ASSERT_TRUE(PickInPanel(line));
  EXPECT_EQ(g_SelectionPanel.GetSelected()->object, line);
  Shot("vertex_panel");
  Tap(POINT{206, 34});  // the vertices toggle
  ASSERT_EQ(g_VertexEditBar.GetHeight(), 24);
  RECT bar{};
  GetWindowRect(g_VertexEditBar.window, &bar);
  POINT barTop{bar.left, bar.top};
  ScreenToClient(main, &barTop);
  EXPECT_EQ(barTop.y, g_SelectionPanel.GetHeight());
  const int barY = barTop.y + 12;
  const int modeX[5] = {0, 34, 12, 56, 78};
  const char* shots[5] = {nullptr, "vertex_bar_delete", "vertex_bar_move", "vertex_bar_redraw",
                          "vertex_bar_extend"};
  for (int m = 1; m <= 4; ++m) {
    Tap(POINT{modeX[m], barY});
    EXPECT_EQ(g_VertexEditBar.mode, m);
    Shot(shots[m]);
  }
  Tap(POINT{modeX[4], barY});
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);

  // Expected screen points of the line, edited alongside.
  std::vector<POINT> want;
  for (int k = 0; k < 5; ++k) want.push_back(POINT{p0.x + 30 * k, p0.y});

  // Move or insert: a hold on the first edge inserts, a tap moves the new vertex.
  Tap(POINT{modeX[2], barY});
  Hold(POINT{p0.x + 15, p0.y});
  EXPECT_EQ(g_MapView.currentVertex, 1);
  Tap(POINT{p0.x + 15, p0.y - 20});
  want.insert(want.begin() + 1, POINT{p0.x + 15, p0.y - 20});
  Shot("vertex_moved");

  // Redraw the stretch from vertex 2 to vertex 4 through two taps above it.
  Tap(POINT{modeX[3], barY});
  Hold(want[2]);
  Tap(POINT{p0.x + 40, p0.y - 25});
  Tap(POINT{p0.x + 80, p0.y - 25});
  Hold(want[4]);
  want = {want[0], want[1], want[2], POINT{p0.x + 40, p0.y - 25}, POINT{p0.x + 80, p0.y - 25},
          want[4], want[4], want[5]};
  Shot("vertex_redrawn");

  // Extend from the last vertex.
  Tap(POINT{modeX[4], barY});
  Hold(want.back());
  Tap(POINT{p0.x + 120, p0.y + 20});
  Hold(POINT{p0.x + 120, p0.y + 20});
  want.push_back(POINT{p0.x + 120, p0.y + 20});
  Shot("vertex_extended");

  // Releasing the vertices toggle hides the bar, which saves the working map.
  Tap(POINT{206, 34});
  EXPECT_EQ(g_VertexEditBar.GetHeight(), 0);
  EXPECT_EQ(g_UserLayer.saved, 1u);
  TMdmMap reread;
  ASSERT_EQ(reread.OpenHeader(map->path), kMdmOk);
  ASSERT_EQ(reread.Load(), kMdmOk);
  reread.loadAll = 1;
  reread.LoadVisibleObjects();
  ASSERT_LT(line, reread.count);
  const TMapObject& o = reread.objects[line];
  ASSERT_EQ(o.vertexCount, int32_t(want.size()));
  for (size_t k = 0; k < want.size(); ++k) {
    const POINT s = ScreenOf(o.vertices[k]);
    EXPECT_NEAR(s.x, want[k].x, 1) << k;
    EXPECT_NEAR(s.y, want[k].y, 1) << k;
  }
}

// The program ended in the middle of a stretch redraw: the sketch line, an object of the working
// map while it is drawn, does not reach the map file; the vertex moved before it does.
TEST_F(EditToolsE2e, ExitDuringAStretchRedrawLeavesNoSketchInTheMapFile) {
  g_MapView.SetScale(20000);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  const POINT p0{60, 180};
  const uint16_t lineCode = (2 << 3) | 2;
  const int32_t line = AddLine(lineCode, p0, 3, 40);
  ASSERT_GT(line, 0);
  g_UserLayer.Save(0);  // without regrouping: the line keeps its index
  const std::string path = map->path;
  auto onDisk = [&path](TMdmMap& m) {
    return m.OpenHeader(path.c_str()) == kMdmOk && m.Load() == kMdmOk;
  };
  // Objects on disk, and among them lines of code 2, the code a sketch line is made with.
  auto count = [&](int32_t* objects, int* sketchCoded) {
    TMdmMap disk;
    ASSERT_TRUE(onDisk(disk));
    *objects = disk.count;
    *sketchCoded = 0;
    for (int32_t i = 1; i < disk.count; ++i) *sketchCoded += disk.GetObjectCode(uint16_t(i)) == 2;
  };
  int32_t before = 0, after = 0;
  int codedBefore = 0, codedAfter = 0;
  count(&before, &codedBefore);
  InvalidateMainView(1);
  harness::PumpUntilIdle();

  Hold(POINT{p0.x + 40, p0.y});
  ASSERT_TRUE(PickInPanel(line));
  Tap(POINT{206, 34});  // the vertices toggle
  ASSERT_EQ(g_VertexEditBar.GetHeight(), 24);
  const int barY = g_SelectionPanel.GetHeight() + 12;
  // First an edit the user keeps: the last vertex moved 20 px down.
  Tap(POINT{12, barY});  // the move button
  Hold(POINT{p0.x + 80, p0.y});
  Tap(POINT{p0.x + 80, p0.y + 20});
  TMapPoint moved{};
  map->ScreenToMap(p0.x + 80, p0.y + 20, &moved.x, &moved.y);
  // Then a stretch redraw, left unfinished.
  Tap(POINT{56, barY});  // the redraw button
  ASSERT_EQ(g_VertexEditBar.mode, TVertexEditBar::kRedraw);
  Hold(POINT{p0.x + 40, p0.y});
  Tap(POINT{p0.x + 60, p0.y - 30});
  Tap(POINT{p0.x + 70, p0.y - 30});
  ASSERT_NE(g_VertexEditBar.sketch, 0);

  Command(kCmdExit);
  harness::PumpUntilIdle();
  ASSERT_FALSE(IsWindow(main));
  count(&after, &codedAfter);
  EXPECT_EQ(after, before);
  EXPECT_EQ(codedAfter, codedBefore);
  TMdmMap disk;
  ASSERT_TRUE(onDisk(disk));
  disk.loadAll = 1;
  disk.LoadVisibleObjects();
  int kept = 0;  // the moved vertex reached the file (the exit save regroups, so look it up)
  for (int32_t i = 1; i < disk.count; ++i) {
    const TMapObject& o = disk.objects[i];
    if (o.code == lineCode && o.vertexCount == 3 && o.vertices && o.vertices[2].x == moved.x &&
        o.vertices[2].y == moved.y)
      ++kept;
  }
  EXPECT_EQ(kept, 1);
}

TEST_F(EditToolsE2e, RulerByItsButtonMeasuresAndClears) {
  CheckBarButton(kCmdRuler, 1);
  Command(kCmdRuler);
  EXPECT_EQ(GetInputMode(), input_mode::kRuler);
  EXPECT_EQ(g_MeasureTool.active, 1);
  const POINT taps[4] = {{40, 120}, {160, 120}, {160, 220}, {60, 240}};
  for (const POINT& t : taps) Tap(t);
  ASSERT_EQ(g_MeasureTool.count, 4);
  // The path in plane metres, from the view's own scale: 120 + 100 + hypot(100, 20) pixels.
  const double pixels = 120 + 100 + std::hypot(100.0, 20.0);
  EXPECT_NEAR(g_MeasureTool.total, pixels / g_MapView.pixelsPerMetre, 2 / g_MapView.pixelsPerMetre);
  const RECT label = g_MeasureTool.label;
  EXPECT_EQ(label.left, 1);
  EXPECT_EQ(label.top, g_MapView.viewRect.bottom - 19);
  int yellow = 0;
  for (int x = label.left + 1; x < label.right - 1; ++x)
    yellow += Pixel(x, label.top + 2) == RGB(255, 255, 0);
  EXPECT_GT(yellow, (label.right - label.left) / 2);
  Shot("ruler");
  CheckBarButton(kCmdRuler, 0);
  Command(kCmdRuler);
  harness::PumpUntilIdle();
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);
  EXPECT_EQ(g_MeasureTool.active, 0);
  EXPECT_EQ(g_MeasureTool.count, 0);
  yellow = 0;
  for (int x = label.left + 1; x < label.right - 1; ++x)
    yellow += Pixel(x, label.top + 2) == RGB(255, 255, 0);
  EXPECT_LT(yellow, (label.right - label.left) / 2);
  Shot("ruler_cleared");
  // Into the ruler and out by another mode: the flag follows.
  CheckBarButton(kCmdRuler, 1);
  Command(kCmdRuler);
  EXPECT_EQ(g_MeasureTool.active, 1);
  SetInputMode(input_mode::kNormal);
  EXPECT_EQ(g_MeasureTool.active, 0);
}

}  // namespace

namespace {

// The selected-objects panel over the program: a hold opens it, its buttons run the form, the
// type dialog and the delete; the project-maps command finds it and the bar hidden.
TEST_F(EditToolsE2e, SelectionPanelButtonsOverTheProgram) {
  g_MapView.SetScale(20000);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  // A point of our own in the working map, where the hold will find it.
  const POINT at{120, 200};
  int32_t x = 0, y = 0;
  map->ScreenToMap(at.x, at.y, &x, &y);
  uint16_t code = 0;
  for (int i = 1; i < map->count && !code; ++i)
    if ((map->GetObjectCode(uint16_t(i)) & 7) == 1) code = map->GetObjectCode(uint16_t(i));
  if (!code) code = (1 << 3) | 1;
  const int32_t point = map->AddPointObject(code, x, y, 0);
  ASSERT_GT(point, 0);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  Hold(at);
  ASSERT_GT(g_SelectionPanel.GetHeight(), 0);
  const std::vector<TObjectRef>& picked = g_SelectionPanel.selection;
  if (picked.size() > 1) {
    Tap(POINT{30, 8});  // the first line by the pen
    EXPECT_EQ(g_MapView.GetHighlightCount(), 1);
    EXPECT_EQ(g_MapView.highlights[0].object, picked[0].object);
  }
  ASSERT_TRUE(PickInPanel(point));
  Shot("selection_panel");
  EXPECT_TRUE(OpensAndCancels(POINT{206, 12}, 179, "selection_form"));
  EXPECT_TRUE(OpensAndCancels(POINT{184, 12}, 178, "selection_type"));
  EXPECT_EQ(map->GetObjectCode(uint16_t(point)), code);

  // The bar shown under the panel, then the project's maps: both go first.
  Tap(POINT{206, 34});
  ASSERT_GT(g_VertexEditBar.GetHeight(), 0);
  Command(kCmdProjectEditor);
  harness::PumpUntilIdle();
  EXPECT_EQ(g_SelectionPanel.GetHeight(), 0);
  EXPECT_EQ(g_VertexEditBar.GetHeight(), 0);
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);

  // Picked again and deleted, after a "No" first.
  Hold(at);
  ASSERT_GT(g_SelectionPanel.GetHeight(), 0);
  ASSERT_TRUE(PickInPanel(point));
  harness::AnswerMessageBox(L"Удалить?", IDNO);
  Tap(POINT{228, 34});
  EXPECT_NE(map->GetObjectCode(uint16_t(point)), 0);
  harness::AnswerMessageBox(L"Удалить?", IDYES);
  Tap(POINT{228, 34});
  EXPECT_EQ(map->GetObjectCode(uint16_t(point)), 0);
  Shot("selection_deleted");
  Tap(POINT{228, 12});  // close
  EXPECT_EQ(g_SelectionPanel.GetHeight(), 0);
}

}  // namespace

// An extension drawn from a line's last vertex, then the project editor opened (it puts the
// selected-objects panel and the bar away) and left with Cancel: the line in the map's file
// ends with the point drawn, as the closing hold would have made it.
TEST_F(EditToolsE2e, AnExtensionUnderWayWhenTheEditorPutsTheBarAwayIsAppended) {
  g_MapView.SetScale(20000);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  const POINT p0{60, 180};
  const uint16_t lineCode = (2 << 3) | 2;
  const int32_t line = AddLine(lineCode, p0, 3, 40);
  ASSERT_GT(line, 0);
  g_UserLayer.Save(0);
  std::vector<TMapPoint> want(map->objects[line].vertices,
                              map->objects[line].vertices + map->objects[line].vertexCount);
  Hold(POINT{p0.x + 40, p0.y});
  ASSERT_TRUE(PickInPanel(line));
  Tap(POINT{206, 34});  // the vertices toggle
  ASSERT_EQ(g_VertexEditBar.GetHeight(), 24);
  const int barY = g_SelectionPanel.GetHeight() + 12;
  Tap(POINT{78, barY});  // the extend button
  ASSERT_EQ(g_VertexEditBar.mode, TVertexEditBar::kExtend);
  Hold(POINT{p0.x + 80, p0.y});  // the last vertex
  Tap(POINT{p0.x + 110, p0.y + 20});
  ASSERT_NE(g_VertexEditBar.sketch, 0);
  TMapPoint drawn{};
  map->ScreenToMap(p0.x + 110, p0.y + 20, &drawn.x, &drawn.y);
  want.push_back(drawn);

  harness::OnDialog(TProjectMapsDlg::kTemplate, [](HWND d) { SendMessageW(d, WM_COMMAND, IDCANCEL, 0); });
  SendMessageW(main, WM_COMMAND, kCmdProjectEditor, 0);
  harness::PumpUntilIdle();
  EXPECT_EQ(g_VertexEditBar.GetHeight(), 0);
  TMdmMap disk;
  ASSERT_EQ(disk.OpenHeader(map->path), kMdmOk);
  ASSERT_EQ(disk.Load(), kMdmOk);
  disk.loadAll = 1;
  disk.LoadVisibleObjects();
  int lines = 0, sketches = 0;
  for (int32_t i = 1; i < disk.count; ++i) {
    const TMapObject& o = disk.objects[i];
    sketches += o.code == 2;
    if (o.code != lineCode || o.vertexCount != int32_t(want.size()) || !o.vertices) continue;
    bool same = true;
    for (size_t k = 0; k < want.size(); ++k)
      same &= o.vertices[k].x == want[k].x && o.vertices[k].y == want[k].y;
    lines += same;
  }
  EXPECT_EQ(lines, 1) << "the extension drawn is not in the file";
  EXPECT_EQ(sketches, 0);
}

// An extension under way on the vertex bar, then the tools' button: the tools do not take the
// map from under the bar while its extend button stays down. The bar and the selected-objects
// panel go first, as for the project editor, and the extension drawn is in the line; the map's
// taps are then the tools', whose pressed button says so.
TEST_F(EditToolsE2e, TheToolsOpenedOverTheVertexBarFinishItsExtensionFirst) {
  g_MapView.SetScale(20000);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  const POINT p0{60, 180};
  const uint16_t lineCode = (2 << 3) | 2;
  const int32_t line = AddLine(lineCode, p0, 3, 40);
  ASSERT_GT(line, 0);
  g_UserLayer.Save(0);
  Hold(POINT{p0.x + 40, p0.y});
  ASSERT_TRUE(PickInPanel(line));
  Tap(POINT{206, 34});  // the vertices toggle
  ASSERT_EQ(g_VertexEditBar.GetHeight(), 24);
  Tap(POINT{78, g_SelectionPanel.GetHeight() + 12});  // the extend button
  ASSERT_EQ(g_VertexEditBar.mode, TVertexEditBar::kExtend);
  Hold(POINT{p0.x + 80, p0.y});  // the last vertex
  Tap(POINT{p0.x + 110, p0.y + 20});
  ASSERT_NE(g_VertexEditBar.sketch, 0);
  ASSERT_EQ(GetInputMode(), input_mode::kVertexEdit);

  g_Ini.SetInt("GTMethod", 0);
  g_Ini.SetInt("GTMNewType", 2);  // the tools come with their line button down
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  EXPECT_EQ(g_VertexEditBar.GetHeight(), 0) << "the bar stays with its button down";
  EXPECT_EQ(g_SelectionPanel.GetHeight(), 0);
  EXPECT_EQ(map->GetVertexCount(uint16_t(line)), 4) << "the extension drawn went";
  ASSERT_TRUE(g_ToolPanel.IsShown());
  EXPECT_TRUE(g_ToolPanel.ButtonAt(TToolPanel::kKindLine).IsDown());
  EXPECT_EQ(GetInputMode(), input_mode::kToolPanel);
  EXPECT_TRUE(g_ToolPanel.enabled);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
}

namespace {

// A tap at the centre of a soft button of `owner`.
void TapSoft(HWND owner, const TSoftButton& b) {
  POINT p{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  ClientToScreen(owner, &p);
  harness::Tap(p.x, p.y);
  harness::PumpUntilIdle();
}

}  // namespace

// The tools shown without a kind (a tap moves the view), a point picked by a hold: the tools wait,
// disabled, under the selected-objects panel. With its Move button down the tools' idle action
// puts them away: the map stays the panel's, Move stays down, the point is still shown picked,
// and the next tap moves the point, not the view. Picked again with a vertex-bar button down, a navigation start puts the tools
// away: the bar keeps the map and its button.
TEST_F(EditToolsE2e, ToolsPutAwayUnderTheSelectedObjectsPanelLeaveItTheMap) {
  g_MapView.SetScale(20000);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  const POINT at{120, 200};
  int32_t x = 0, y = 0;
  map->ScreenToMap(at.x, at.y, &x, &y);
  uint16_t code = 0;
  for (int i = 1; i < map->count && !code; ++i)
    if ((map->GetObjectCode(uint16_t(i)) & 7) == 1) code = map->GetObjectCode(uint16_t(i));
  if (!code) code = (1 << 3) | 1;
  const int32_t point = map->AddPointObject(code, x, y, 0);
  ASSERT_GT(point, 0);
  g_Ini.SetInt("AutoGTools", 1);
  g_Ini.SetInt("AutoGTools_T", 2);
  g_Ini.SetInt("AutoInfo", 0);
  g_AutoActions.LoadSettings();
  g_Ini.SetInt("GTMethod", 0);
  g_Ini.SetInt("GTMNewType", 0);
  auto pickUnderTheTools = [&] {
    Command(kCmdToolsPanel);
    harness::PumpUntilIdle();
    ASSERT_TRUE(g_ToolPanel.IsShown());
    ASSERT_EQ(GetInputMode(), input_mode::kNormal);
    Hold(at);
    ASSERT_GT(g_SelectionPanel.GetHeight(), 0);
    ASSERT_TRUE(PickInPanel(point));
    ASSERT_FALSE(g_ToolPanel.enabled);
  };
  ASSERT_NO_FATAL_FAILURE(pickUnderTheTools());
  TapSoft(g_SelectionPanel.window, g_SelectionPanel.buttons[TSelectionPanel::kMove]);
  ASSERT_EQ(GetInputMode(), input_mode::kSelection);
  g_IdleClock.ResetIdleClock();
  harness::Advance(3500);
  harness::PumpUntilIdle();
  ASSERT_FALSE(g_ToolPanel.IsShown());
  EXPECT_EQ(GetInputMode(), input_mode::kSelection);
  EXPECT_TRUE(g_SelectionPanel.buttons[TSelectionPanel::kMove].IsDown());
  EXPECT_EQ(g_MapView.GetHighlightCount(), 1) << "the picked point no longer shown picked";
  double x0, y0;
  g_MapView.GetCenter(&x0, &y0, 0);
  const POINT to{150, 230};
  int32_t tx = 0, ty = 0;
  map->ScreenToMap(to.x, to.y, &tx, &ty);
  Tap(to);
  TMapPoint moved{};
  map->GetObjectBounds(uint16_t(point), &moved, nullptr);
  EXPECT_EQ(moved.x, tx);
  EXPECT_EQ(moved.y, ty);
  double x1, y1;
  g_MapView.GetCenter(&x1, &y1, 0);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);
  Tap(POINT{228, 12});  // close
  ASSERT_EQ(g_SelectionPanel.GetHeight(), 0);

  // The vertex bar's move button down, then navigation on the fake receiver.
  map->ScreenToMap(at.x, at.y, &x, &y);
  ASSERT_TRUE(map->MovePointCorners(uint16_t(point), x, y, x, y));
  ASSERT_NO_FATAL_FAILURE(pickUnderTheTools());
  TapSoft(g_SelectionPanel.window, g_SelectionPanel.buttons[TSelectionPanel::kVertices]);
  ASSERT_GT(g_VertexEditBar.GetHeight(), 0);
  TapSoft(g_VertexEditBar.window, g_VertexEditBar.buttons[TVertexEditBar::kMove - 1]);
  ASSERT_EQ(GetInputMode(), input_mode::kVertexEdit);
  sample::FakeReceiver fake;
  ASSERT_TRUE(fake.Open());
  test_gps::UseFakeNmeaOnCom1(fake);
  Command(kCmdNavigation);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_GpsPort.IsOpen());
  EXPECT_FALSE(g_ToolPanel.IsShown());
  EXPECT_EQ(GetInputMode(), input_mode::kVertexEdit);
  EXPECT_TRUE(g_VertexEditBar.buttons[TVertexEditBar::kMove - 1].IsDown());
  EXPECT_EQ(g_VertexEditBar.mode, TVertexEditBar::kMove);
  StopNavigationMode(1);
  fake.HangUp();
  unsetenv("VORNA_COM1");
}

namespace {

// A point object of the working map's first point type (or type 1) at client point `at`.
int32_t PointObjectAt(TMdmMap* map, POINT at) {
  uint16_t code = 0;
  for (int i = 1; i < map->count && !code; ++i)
    if ((map->GetObjectCode(uint16_t(i)) & 7) == 1) code = map->GetObjectCode(uint16_t(i));
  if (!code) code = (1 << 3) | 1;
  int32_t x = 0, y = 0;
  map->ScreenToMap(at.x, at.y, &x, &y);
  return map->AddPointObject(code, x, y, 0);
}

}  // namespace

// Route by taps on (a mode no button shows), then the tools opened on a method that takes no
// taps at first: the mode is the normal one, so a tap moves the view, not lays a route end.
TEST_F(EditToolsE2e, TheToolsOpenInTheNormalModeWhateverModeWasOn) {
  struct Case {
    int method, kind;
  };
  for (Case c : {Case{5, 0}, Case{0, 0}, Case{4, 0}, Case{9, 0}}) {
    g_Ini.SetInt("GTMethod", c.method);
    g_Ini.SetInt("GTMNewType", c.kind);
    Command(kCmdRouteByTaps);
    ASSERT_EQ(GetInputMode(), input_mode::kRoute);
    Command(kCmdToolsPanel);
    harness::PumpUntilIdle();
    ASSERT_TRUE(g_ToolPanel.IsShown()) << c.method;
    ASSERT_EQ(g_ToolPanel.method, c.method);
    EXPECT_EQ(GetInputMode(), input_mode::kNormal) << "method " << c.method;
    // The tap moves the view, and says nothing of a road graph.
    harness::ClearMessageBoxes();
    double x0, y0, x1, y1;
    g_MapView.GetCenter(&x0, &y0, 0);
    Tap(POINT{150, 220});
    g_MapView.GetCenter(&x1, &y1, 0);
    EXPECT_TRUE(x1 != x0 || y1 != y0) << "method " << c.method << ": the tap did not move the view";
    EXPECT_TRUE(harness::MessageBoxes().empty())
        << "method " << c.method << ": "
        << (harness::MessageBoxes().empty() ? std::string()
                                            : std::string(harness::MessageBoxes()[0].text.begin(),
                                                          harness::MessageBoxes()[0].text.end()));
    Command(kCmdToolsPanel);
    harness::PumpUntilIdle();
    ASSERT_FALSE(g_ToolPanel.IsShown());
    // Whatever the case left, the next one starts from the normal mode.
    CheckBarButton(kCmdRuler, 1);
    Command(kCmdRuler);
    CheckBarButton(kCmdRuler, 0);
    Command(kCmdRuler);
    ASSERT_EQ(GetInputMode(), input_mode::kNormal);
  }
}

// Method 1 with a point picked and its Pick let go (a tap moves the view); a point picked by a
// hold: the tools wait, disabled, under the selected-objects panel, whose Move is pressed (the
// mark on the point). A navigation start puts the tools away: the panel keeps the map, and
// keeps its highlight and the mark its Move counts from.
TEST_F(EditToolsE2e, ToolsWithPicksPutAwayUnderMoveKeepThePanelsMark) {
  g_MapView.SetScale(20000);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  const POINT at{120, 200}, other{60, 150};
  const int32_t point = PointObjectAt(map, at);
  const int32_t picked = PointObjectAt(map, other);
  ASSERT_GT(point, 0);
  ASSERT_GT(picked, 0);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  g_Ini.SetInt("GTMethod", 1);
  Command(kCmdToolsPanel);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_ToolPanel.method, 1);
  ASSERT_EQ(GetInputMode(), input_mode::kToolPanel);
  Tap(other);
  ASSERT_EQ(g_ToolPanel.picks.size(), 1u);
  tool_taps::TapButton(TToolPanel::kPick);
  harness::PumpUntilIdle();
  ASSERT_EQ(GetInputMode(), input_mode::kNormal);
  Hold(at);
  ASSERT_GT(g_SelectionPanel.GetHeight(), 0);
  ASSERT_TRUE(PickInPanel(point));
  ASSERT_FALSE(g_ToolPanel.enabled);
  TapSoft(g_SelectionPanel.window, g_SelectionPanel.buttons[TSelectionPanel::kMove]);
  ASSERT_EQ(GetInputMode(), input_mode::kSelection);
  TMarker mark;
  ASSERT_TRUE(GetCurrentMark(g_MapView, &mark));
  ASSERT_EQ(g_MapView.GetHighlightCount(), 1);

  sample::FakeReceiver fake;
  ASSERT_TRUE(fake.Open());
  test_gps::UseFakeNmeaOnCom1(fake);
  Command(kCmdNavigation);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_GpsPort.IsOpen());
  EXPECT_FALSE(g_ToolPanel.IsShown());
  EXPECT_EQ(GetInputMode(), input_mode::kSelection);
  EXPECT_TRUE(g_SelectionPanel.buttons[TSelectionPanel::kMove].IsDown());
  EXPECT_EQ(g_MapView.GetHighlightCount(), 1) << "the picked point no longer shown picked";
  EXPECT_TRUE(GetCurrentMark(g_MapView, &mark)) << "Move's mark is gone: a tap moves the view";
  SetGpsFollow(0);
  const POINT to{150, 230};
  int32_t tx = 0, ty = 0;
  map->ScreenToMap(to.x, to.y, &tx, &ty);
  Tap(to);
  TMapPoint moved{};
  map->GetObjectBounds(uint16_t(point), &moved, nullptr);
  EXPECT_EQ(moved.x, tx) << "the point did not move";
  EXPECT_EQ(moved.y, ty);
  StopNavigationMode(1);
  fake.HangUp();
  unsetenv("VORNA_COM1");
}
