// The construction-tools panel over the started program on the demo device, driven by the pen
// and the keys: a method chosen in the picker, picks on the map, a length typed, the side tap
// and Finish; the map file and the work log read back afterwards. Each state is saved as a PNG
// under test-artifacts/edit/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <tuple>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <vector>
#include <thread>
#include <string>

#include "app/auto_actions.h"
#include "app/commands.h"
#include "app/input.h"
#include "base/button_table.h"
#include "edit/measure_tool.h"
#include "gps/gps_bar.h"
#include "tests/app/demo_window_fixture.h"
#include "app/main_window.h"
#include "app/winmain.h"
#include "base/ini_file.h"
#include "base/input_mode.h"
#include "base/text_utils.h"
#include "edit/method_picker.h"
#include "edit/object_form.h"
#include "view/project_maps_dlg.h"
#include "edit/tool_panel.h"
#include "maps/mdm_map.h"
#include "maps/user_layer.h"
#include "platform/harness.h"
#include "platform/win.h"
#include "platform/sys/winsys.h"
#include "settings/settings_dialog.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/tool_panel_taps.h"
#include "gps/gps_port.h"
#include "tools/sampledata/demo_device.h"
#include "tests/support/gps_lines.h"
#include "tools/sampledata/fake_receiver.h"
#include "view/map_view.h"
#include "view/point_lists.h"
#include "search/route.h"

namespace {

using tool_taps::TapButton;
using tool_taps::TapPanel;

std::string Shot(const std::string& name) {
  const std::string dir = std::string(VORNA_BINARY_DIR) + "/test-artifacts/edit";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/" + name + ".png";
  EXPECT_TRUE(harness::SaveScreen(path)) << path;
  return path;
}

class ToolPanelE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::Start();
    ASSERT_EQ(sample::WriteDemoDevice(harness::Root()), "");
    startup_test::PlentyOfMemory();
    harness::AnswerMessageBox(L"", IDOK);
    main = startup_test::MakeMainWindow("");
    ASSERT_NE(main, nullptr);
    harness::PumpUntilIdle();
    work = g_MapView.GetVectorMapCount() - 1;
    ASSERT_GE(work, 0);
    ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(), work), 1);
    map = g_MapView.GetVectorMap(work);
    for (int i = 1; i < map->count && pointCode == 0; ++i)
      if ((map->GetObjectCode(uint16_t(i)) & 7) == 1) pointCode = map->GetObjectCode(uint16_t(i));
    if (pointCode == 0) pointCode = (1 << 3) | 1;
    cx = (map->extXMin + map->extXMax) / 2;
    cy = (map->extYMin + map->extYMax) / 2;
    SYSTEMTIME t{};
    t.wYear = 2026, t.wMonth = 5, t.wDay = 6, t.wHour = 7, t.wMinute = 8, t.wSecond = 9;
    ASSERT_TRUE(SetSystemTime(&t));
  }
  void TearDown() override {
    g_UserLayer.Close();
    DestroyWindow(main);
    harness::Stop();
  }
  uint16_t AddPoint(int32_t x, int32_t y, const char* cls, const char* name) {
    const int32_t i = map->AddPointObject(pointCode, x, y, 0);
    EXPECT_GT(i, 0);
    map->SetStrAttr(uint16_t(i), 10, cls);
    map->SetStrAttr(uint16_t(i), 9, name);
    return uint16_t(i);
  }
  // Shows the map around (cx, cy) so that the constructions lie well inside the view.
  void ShowAround(double metres) {
    double x, y;
    map->MapToPlane(cx, cy, &x, &y);
    g_MapView.ShowRect(x - metres, y - metres, x + metres, y + metres);
    InvalidateMainView(1);
    harness::PumpUntilIdle();
  }
  POINT ScreenOf(int32_t x, int32_t y) const {
    int32_t sx, sy;
    map->MapToScreen(x, y, &sx, &sy);
    POINT p{sx, sy};
    ClientToScreen(main, &p);
    return p;
  }
  void TapMap(int32_t x, int32_t y) {
    const POINT p = ScreenOf(x, y);
    harness::Tap(p.x, p.y);
  }
  // Chooses `method` through the method tile and the picker.
  void PickMethod(int method, const char* shot = nullptr) {
    harness::OnDialog(TMethodPicker::kTemplate, [method, shot](HWND dialog) {
      harness::PumpUntilIdle();
      if (shot) Shot(shot);
      POINT p{4 + 44 * (method % 5) + 21, 4 + 44 * (method / 5) + 21};
      ClientToScreen(dialog, &p);
      harness::Tap(p.x, p.y);
    });
    TapPanel(20, 20);
  }
  static std::string Log(const char* mapPath) {
    return startup_test::ReadHostFile(harness::HostPath(
        std::wstring(mapPath, mapPath + std::strlen(mapPath) - 4) + L".gtl"));
  }

  HWND main = nullptr;
  int work = -1;
  TMdmMap* map = nullptr;
  uint16_t pointCode = 0;
  int32_t cx = 0, cy = 0;
};

TEST_F(ToolPanelE2e, PointAtADistanceFromThePickerToTheMapFileAndTheLog) {
  // The working map is in centimetres: A and B 40 m apart along the easting.
  const double unit = map->UnitMetres();
  ASSERT_GT(unit, 0);
  const int32_t d = int32_t(20 / unit), l = int32_t(10 / unit);
  AddPoint(cx, cy - d, "a", "A");
  AddPoint(cx, cy + d, "b", "B");
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_ToolPanel.IsShown());
  PickMethod(1, "tool_picker");
  ASSERT_EQ(g_ToolPanel.method, 1);
  TapMap(cx, cy - d);
  TapMap(cx, cy + d);
  ASSERT_EQ(g_ToolPanel.picks.size(), 2u);
  RECT edit{};
  GetWindowRect(GetDlgItem(g_ToolPanel.window, TToolPanel::kLength1), &edit);
  harness::Tap((edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2);
  harness::Type(L"10");
  // The side tap near the point 10 m north of B: the +90 candidate.
  TapMap(cx + l + l / 5, cy + d + l / 10);
  TMarker mark{};
  EXPECT_EQ(GetCurrentMark(g_MapView, &mark), 1);
  Shot("tool_method1_preview");
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);  // hide
  harness::PumpUntilIdle();
  EXPECT_FALSE(g_ToolPanel.IsShown());
  EXPECT_EQ(g_Ini.GetInt("GTMethod"), 1);
  std::string length;
  ASSERT_TRUE(g_Ini.GetString("GTMP2DALen", length));
  EXPECT_EQ(length, "10");

  const std::string path = map->path;
  TMdmMap reread;
  ASSERT_EQ(reread.OpenHeader(path.c_str()), kMdmOk);
  ASSERT_EQ(reread.Load(), kMdmOk);
  int found = 0;
  for (int i = 1; i < reread.count; ++i) {
    TMapPoint c{};
    reread.GetObjectBounds(uint16_t(i), &c, nullptr);
    found += reread.GetObjectCode(uint16_t(i)) != 0 && c.x == cx + l && c.y == cy + d;
  }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(Log(path.c_str()), "[TOOLS]\nPOINT_2DA\ttools_260506070809\ta_A\tb_B\t10.000000\t90\n");
}

// While the panel takes the map's taps (mode 12) neither the navigation page's "Указать на карте"
// (the offset drag) nor the almanac page's "Указать" (the base point) is offered: the map could
// not take the tap they wait for. A press even so leaves the dialog open until the user's
// Cancel, and the panel keeps its mode.
TEST_F(ToolPanelE2e, ThePicksOnTheMapAreNotOfferedWhileThePanelDraws) {
  g_Ini.SetInt("AlmBase", 1);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  PickMethod(1);
  ASSERT_EQ(GetInputMode(), input_mode::kToolPanel);
  const struct {
    int tab, button;
  } picks[] = {{settings_tab::kNavigation, 2339}, {settings_tab::kAlmanac, 2386}};
  for (const auto& p : picks) {
    bool offered = true, stayed = false;
    harness::OnDialog(108, [&](HWND d) {
      const HWND page = TSettingsDialog::Page(p.tab);
      ASSERT_NE(page, nullptr);
      const HWND pick = GetDlgItem(page, p.button);
      offered = IsWindowEnabled(pick) != 0;
      RECT rc{};
      GetWindowRect(pick, &rc);
      harness::Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(p.button, BN_CLICKED), LPARAM(pick));  // even so
      harness::PumpUntilIdle();
      stayed = TSettingsDialog::Dialog() == d;
      SendMessageW(d, WM_COMMAND, 4, 0);  // Cancel
    });
    EXPECT_EQ(ShowSettingsDialog(main, p.tab), 4) << p.button;
    harness::PumpUntilIdle();
    EXPECT_FALSE(offered) << p.button;
    EXPECT_TRUE(stayed) << p.button;
    EXPECT_EQ(GetInputMode(), input_mode::kToolPanel) << p.button;
    EXPECT_TRUE(g_ToolPanel.IsShown()) << p.button;
  }
}

// The Russian keyboard types "10,5": the point is built 10.5 m from B and the log says 10.5, as
// the edit shows. A length the edit shows with a unit after it is no number: Finish beeps and
// builds nothing, the picks and the pending object stay for the user to mend the length.
TEST_F(ToolPanelE2e, ALengthTypedWithADecimalCommaIsBuiltAndLoggedAsShown) {
  const double unit = map->UnitMetres();
  ASSERT_GT(unit, 0);
  const int32_t d = int32_t(20 / unit), l = int32_t(std::lround(10.5 / unit));
  AddPoint(cx, cy - d, "a", "A");
  AddPoint(cx, cy + d, "b", "B");
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  PickMethod(1);
  TapMap(cx, cy - d);
  TapMap(cx, cy + d);
  ASSERT_EQ(g_ToolPanel.picks.size(), 2u);
  const HWND length = GetDlgItem(g_ToolPanel.window, TToolPanel::kLength1);
  RECT edit{};
  GetWindowRect(length, &edit);
  harness::Tap((edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2);
  SetWindowTextW(length, L"");
  harness::Type(L"10,5 m");
  TapMap(cx + l + l / 5, cy + d + l / 10);
  TMarker mark{};
  EXPECT_EQ(GetCurrentMark(g_MapView, &mark), 0) << "no preview at a length that is no number";
  vplat::ClearRecordedBeeps();
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  EXPECT_EQ(vplat::RecordedBeeps().size(), 1u);
  EXPECT_EQ(g_ToolPanel.picks.size(), 2u) << "the picks wait for the mended length";

  harness::Tap((edit.left + edit.right) / 2, (edit.top + edit.bottom) / 2);
  harness::Key(VK_END);
  harness::Key(VK_BACK);
  harness::Key(VK_BACK);
  harness::PumpUntilIdle();
  wchar_t shown[32] = {};
  GetWindowTextW(length, shown, 32);
  ASSERT_STREQ(shown, L"10,5");
  TapMap(cx + l + l / 5, cy + d + l / 10);
  EXPECT_EQ(GetCurrentMark(g_MapView, &mark), 1);
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);  // hide
  harness::PumpUntilIdle();

  const std::string path = map->path;
  TMdmMap reread;
  ASSERT_EQ(reread.OpenHeader(path.c_str()), kMdmOk);
  ASSERT_EQ(reread.Load(), kMdmOk);
  int found = 0;
  for (int i = 1; i < reread.count; ++i) {
    TMapPoint c{};
    reread.GetObjectBounds(uint16_t(i), &c, nullptr);
    found += reread.GetObjectCode(uint16_t(i)) != 0 && std::abs(c.x - (cx + l)) <= 1 && c.y == cy + d;
  }
  EXPECT_EQ(found, 1) << "at 10.5 m, not 10";
  EXPECT_EQ(Log(path.c_str()), "[TOOLS]\nPOINT_2DA\ttools_260506070809\ta_A\tb_B\t10.500000\t90\n");
}

// "Закрывать инструменты" after 5 s: the user ponders the method picker for 8 s. The panel stays
// under its own picker, the pick sets its method and mode with the panel there to take the taps;
// the time-out counts again from the picker's close.
TEST_F(ToolPanelE2e, TheToolsStayWhileTheirMethodPickerIsOpen) {
  g_Ini.SetInt("AutoGTools", 1);
  g_Ini.SetInt("AutoGTools_T", 5);
  g_AutoActions.LoadSettings();
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_ToolPanel.IsShown());
  bool shownUnderPicker = false;
  harness::OnDialog(TMethodPicker::kTemplate, [&](HWND dialog) {
    harness::Advance(8000);
    shownUnderPicker = g_ToolPanel.IsShown();
    POINT p{4 + 44 * 1 + 21, 4 + 21};  // method 1's tile
    ClientToScreen(dialog, &p);
    harness::Tap(p.x, p.y);
  });
  tool_taps::TapPanel(20, 20);
  harness::PumpUntilIdle();
  EXPECT_TRUE(shownUnderPicker);
  EXPECT_TRUE(g_ToolPanel.IsShown());
  EXPECT_EQ(g_ToolPanel.method, 1);
  EXPECT_EQ(GetInputMode(), input_mode::kToolPanel);
  // Left alone on the map, the panel goes as set.
  harness::Advance(8000);
  harness::PumpUntilIdle();
  EXPECT_FALSE(g_ToolPanel.IsShown());
}

TEST_F(ToolPanelE2e, RectangleAlongALineAndThePanelInEveryMethod) {
  const double unit = map->UnitMetres();
  const int32_t d = int32_t(20 / unit);
  const int32_t line = map->AddObject(uint16_t((1 << 3) | 2), 2);
  ASSERT_GT(line, 0);
  TPointBuf v;
  ASSERT_TRUE(v.Alloc(2));
  v.points[0] = {cx - d, cy - 2 * d};
  v.points[1] = {cx - d, cy + 2 * d};
  v.count = 2;
  ASSERT_TRUE(map->SetObjectVertices(uint16_t(line), &v));
  map->SetStrAttr(uint16_t(line), 10, "l");
  map->SetStrAttr(uint16_t(line), 9, "L");
  AddPoint(cx - d, cy - d, "p", "1");
  AddPoint(cx - d, cy + d, "p", "2");
  AddPoint(cx, cy, "w", "W");
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  for (int m = 0; m < TToolPanel::kMethods; ++m) {
    g_ToolPanel.SelectMethod(m);
    harness::PumpUntilIdle();
    Shot("tool_panel_method" + std::to_string(m));
  }
  PickMethod(8);
  ASSERT_EQ(g_ToolPanel.method, 8);
  TapMap(cx - d, cy - 3 * d / 2);  // the line, away from its points
  TapMap(cx - d, cy - d);
  TapMap(cx - d, cy + d);
  TapMap(cx, cy);
  ASSERT_EQ(g_ToolPanel.picks.size(), 4u);
  Shot("tool_method8_preview");
  const uint16_t area = g_ToolPanel.builder.PendingIndex();
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  ASSERT_EQ(map->GetVertexCount(area), 5);
  const TMapObject* o = map->GetObjectRecord(area);
  // The side between the points moved 20 m towards W.
  EXPECT_EQ(o->vertices[2].x, cx);
  EXPECT_EQ(o->vertices[2].y, cy + d);
  EXPECT_EQ(Log(map->path), "[TOOLS]\nRECT_CP3\ttools_260506070809\tl_L\tp_1\tp_2\tw_W\n");
  // Method 0 with the option: a square corner; Discard leaves nothing behind.
  g_ToolPanel.SelectMethod(0);
  TapButton(TToolPanel::kKindLine);
  TapButton(TToolPanel::kOption);
  const int before = map->count;
  TapMap(cx + d, cy - d);
  TapMap(cx + d, cy + d);
  TapMap(cx + 2 * d, cy + d + 3);
  ASSERT_EQ(g_ToolPanel.vertices.size(), 3u);
  // The taps are whole pixels; the third vertex stands square to the segment they give.
  const TMapPoint a = g_ToolPanel.vertices[0], b = g_ToolPanel.vertices[1], c = g_ToolPanel.vertices[2];
  const double dot = double(b.x - a.x) * (c.x - b.x) + double(b.y - a.y) * (c.y - b.y);
  EXPECT_LT(std::fabs(dot) / (std::hypot(b.x - a.x, b.y - a.y) * std::hypot(c.x - b.x, c.y - b.y)), 1e-3);
  Shot("tool_method0_option");
  const uint16_t drawn = g_ToolPanel.builder.PendingIndex();
  TapButton(TToolPanel::kDiscard);
  EXPECT_EQ(map->GetObjectCode(drawn), 0);
  EXPECT_GE(map->count, before);
}

// New objects carry the time of the receiver's latest fix (attribute 12) while the port is open,
// from the fake receiver on its pseudo-terminal; none once it is closed.
TEST_F(ToolPanelE2e, NewObjectsCarryTheFixTimeOnlyWhileThePortIsOpen) {
  sample::FakeReceiver fake;
  ASSERT_TRUE(fake.Open());
  test_gps::UseFakeNmeaOnCom1(fake);
  harness::OnDialog(313, [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, 2341, 0); });
  SendMessageW(main, WM_COMMAND, kCmdNavigation, 0);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_GpsPort.IsOpen());
  const auto walk = sample::DemoTownWalk(1);
  std::string expected;
  const std::vector<std::string> lines = sample::EpochSentences(walk[0]);
  for (const std::string& line : lines) {
    // The time field of the RMC sentence, hhmmss, as the attribute shows it.
    if (line.find("RMC,") != std::string::npos) {
      const std::string t = line.substr(line.find(',') + 1, 6);
      expected = t.substr(0, 2) + ":" + t.substr(2, 2) + ":" + t.substr(4, 2);
    }
  }
  ASSERT_EQ(expected.size(), 8u);
  ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, lines));
  GpsFix fix{};
  g_GpsPort.GetFix(&fix);
  ASSERT_EQ(fix.status, 'A');
  g_Ini.SetInt("GTMethod", 7);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_ToolPanel.builder.HasObject());
  char text[256] = {};
  ASSERT_TRUE(map->GetStrAttr(g_ToolPanel.builder.PendingIndex(), 12, text));
  EXPECT_EQ(std::string(text), expected);
  SendMessageW(main, WM_COMMAND, kCmdNavigation, 0);
  harness::PumpUntilIdle();
  ASSERT_FALSE(g_GpsPort.IsOpen());
  TapButton(TToolPanel::kDiscard);
  ASSERT_TRUE(g_ToolPanel.builder.HasObject());
  EXPECT_FALSE(map->GetStrAttr(g_ToolPanel.builder.PendingIndex(), 12, text));
  fake.HangUp();
  unsetenv("VORNA_COM1");
}

}  // namespace

namespace {

// The pixels of command-bar button `index` as drawn on the screen.
std::vector<COLORREF> BarButtonPixels(int index) {
  RECT r{};
  EXPECT_TRUE(SendMessageW(g_MenuBar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)));
  POINT tl{r.left, r.top};
  ClientToScreen(g_MenuBar, &tl);
  std::vector<COLORREF> out;
  for (int y = tl.y; y < tl.y + (r.bottom - r.top); ++y)
    for (int x = tl.x; x < tl.x + (r.right - r.left); ++x) out.push_back(harness::ScreenPixel(x, y));
  return out;
}

constexpr int kZoomFrameButton = 7, kRulerButton = 9;  // places in the command bar

}  // namespace

// While a line is drawn, the ruler, the zoom frame and the point-on-map key cannot take the map:
// each button stays up (as drawn) with a beep, however often it is tapped, and the taps on the
// map go on adding the line's vertices; the view does not move.
TEST_F(ToolPanelE2e, ModeButtonsOverADrawingStayUpWithABeepAndTheMapStaysTheDrawings) {
  const int32_t d = int32_t(20 / map->UnitMetres());
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  g_ToolPanel.SelectMethod(0);
  TapButton(TToolPanel::kKindLine);
  TapMap(cx - d, cy - d);
  TapMap(cx + d, cy - d);
  ASSERT_EQ(g_ToolPanel.vertices.size(), 2u);
  ASSERT_EQ(GetInputMode(), input_mode::kToolPanel);
  const std::vector<COLORREF> rulerUp = BarButtonPixels(kRulerButton);
  const std::vector<COLORREF> frameUp = BarButtonPixels(kZoomFrameButton);
  double x0, y0;
  g_MapView.GetCenter(&x0, &y0, 0);
  vplat::ClearRecordedBeeps();
  size_t beeps = 0;
  for (int tap = 0; tap < 2; ++tap) {  // the second tap once asked for the normal mode
    for (int button : {kRulerButton, kZoomFrameButton}) {
      demo_window::TapCommandBarButton(button);
      harness::PumpUntilIdle();
      EXPECT_EQ(GetInputMode(), input_mode::kToolPanel) << button << " " << tap;
      EXPECT_FALSE(IsBarButtonChecked(button == kRulerButton ? kCmdRuler : kCmdZoomFrame));
      EXPECT_EQ(BarButtonPixels(button), button == kRulerButton ? rulerUp : frameUp)
          << "button " << button << " drawn pressed after tap " << tap;
      EXPECT_EQ(vplat::RecordedBeeps().size(), ++beeps);
    }
    RunButtonAction(main, button_action::kPointOnMap, 0);
    harness::PumpUntilIdle();
    EXPECT_EQ(GetInputMode(), input_mode::kToolPanel);
    EXPECT_FALSE(g_GpsBar.pointOnMapButton.IsDown());
    EXPECT_EQ(vplat::RecordedBeeps().size(), ++beeps);
  }
  EXPECT_EQ(g_MeasureTool.active, 0);
  // The next taps are the line's, and the map stands where it stood.
  TapMap(cx + d, cy + d);
  TapMap(cx - d, cy + d);
  EXPECT_EQ(g_ToolPanel.vertices.size(), 4u);
  double x1, y1;
  g_MapView.GetCenter(&x1, &y1, 0);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);
  EXPECT_EQ(g_MeasureTool.count, 0);
  // With the panel closed the ruler takes the map, and letting it go gives the normal mode.
  TapButton(TToolPanel::kDiscard);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  demo_window::TapCommandBarButton(kRulerButton);
  harness::PumpUntilIdle();
  EXPECT_EQ(GetInputMode(), input_mode::kRuler);
  EXPECT_NE(BarButtonPixels(kRulerButton), rulerUp);
  demo_window::TapCommandBarButton(kRulerButton);
  harness::PumpUntilIdle();
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);
  EXPECT_EQ(BarButtonPixels(kRulerButton), rulerUp);
}

// The route by two taps, asked for from the search menu while a line is drawn: the panel keeps
// the map, with a beep, as for the ruler; the line's button stays pressed and the next taps are
// the line's vertices, laying no route. Once the line is finished the command takes the map.
TEST_F(ToolPanelE2e, TheRouteCommandOverADrawingIsRefusedWithABeepAndTheTapsStayTheLines) {
  g_Route.Bind("Streets", sample::kDemoGraphPath);
  const int32_t d = int32_t(20 / map->UnitMetres());
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  g_ToolPanel.SelectMethod(0);
  TapButton(TToolPanel::kKindLine);
  TapMap(cx - d, cy - d);
  ASSERT_EQ(g_ToolPanel.vertices.size(), 1u);
  ASSERT_EQ(GetInputMode(), input_mode::kToolPanel);
  double x0, y0;
  g_MapView.GetCenter(&x0, &y0, 0);
  vplat::ClearRecordedBeeps();
  SendMessageW(main, WM_COMMAND, kCmdRouteByTaps, 0);
  harness::PumpUntilIdle();
  EXPECT_EQ(GetInputMode(), input_mode::kToolPanel);
  EXPECT_EQ(vplat::RecordedBeeps(), (std::vector<UINT>{MB_OK}));
  EXPECT_TRUE(g_ToolPanel.ButtonAt(TToolPanel::kKindLine).IsDown());
  TapMap(cx + d, cy - d);
  TapMap(cx + d, cy + d);
  EXPECT_EQ(g_ToolPanel.vertices.size(), 3u);
  EXPECT_TRUE(g_Route.Points().empty());
  double x1, y1;
  g_MapView.GetCenter(&x1, &y1, 0);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);
  TapButton(TToolPanel::kFinish);
  ASSERT_EQ(GetInputMode(), input_mode::kNormal);
  SendMessageW(main, WM_COMMAND, kCmdRouteByTaps, 0);
  EXPECT_EQ(GetInputMode(), input_mode::kRoute);
  EXPECT_EQ(vplat::RecordedBeeps().size(), 1u);
}

namespace {

// One object of a map file as the next start reads it.
struct FileObject {
  uint16_t code = 0;
  int32_t x = 0, y = 0;  // the first corner of its box
  int32_t vertices = 0;
  std::string name;  // attribute 99 or 9
  bool operator==(const FileObject& o) const {
    return code == o.code && x == o.x && y == o.y && vertices == o.vertices && name == o.name;
  }
  bool operator<(const FileObject& o) const {
    return std::tie(code, x, y, vertices, name) < std::tie(o.code, o.x, o.y, o.vertices, o.name);
  }
};
void PrintTo(const FileObject& o, std::ostream* out) {
  *out << "{" << o.code << " " << o.x << "," << o.y << " v" << o.vertices << " '" << o.name << "'}";
}

std::vector<FileObject> FileObjects(const char* path) {
  std::vector<FileObject> out;
  TMdmMap disk;
  if (disk.OpenHeader(path) != kMdmOk || disk.Load() != kMdmOk) return out;
  disk.loadAll = 1;
  disk.LoadVisibleObjects();
  for (int32_t i = 1; i < disk.count; ++i) {
    const TMapObject& o = disk.objects[i];
    if (!o.code) continue;
    FileObject f;
    f.code = o.code;
    f.x = o.box[0];
    f.y = o.box[1];
    f.vertices = o.vertexCount;
    char text[256] = "";
    // The tools' name (99), else the object name (9).
    if (disk.GetStrAttr(uint16_t(i), 99, text) || disk.GetStrAttr(uint16_t(i), 9, text)) f.name = text;
    out.push_back(f);
  }
  // As a set: a regrouping save writes the same objects in another order.
  std::sort(out.begin(), out.end());
  return out;
}

int OfKind(const std::vector<FileObject>& objects, uint8_t kind) {
  int n = 0;
  for (const FileObject& o : objects) n += (o.code & 7) == kind;
  return n;
}

}  // namespace

// A fresh device never chose a type for areas or texts: an area of three taps and a text of two
// are kept at Finish, with the library's first type of the kind, in memory and in the file.
TEST_F(ToolPanelE2e, AnAreaAndATextDrawnWithNoTypeEverChosenAreKept) {
  for (int k = 0; k < 5; ++k) g_Ini.SetInt(("GTCode_" + std::to_string(k)).c_str(), 0);
  const int32_t d = int32_t(20 / map->UnitMetres());
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  g_ToolPanel.SelectMethod(0);
  const std::vector<FileObject> before = FileObjects(map->path);
  TapButton(TToolPanel::kKindArea);
  TapMap(cx - d, cy - d);
  TapMap(cx + d, cy - d);
  TapMap(cx + d, cy + d);
  const uint16_t area = g_ToolPanel.builder.PendingIndex();
  TapButton(TToolPanel::kFinish);
  EXPECT_EQ(map->GetObjectCode(area), g_UserLayer.NewCodeOfKind(0, mdm::kKindArea));
  TapButton(TToolPanel::kKindText);
  TapMap(cx - d, cy + 2 * d);
  TapMap(cx + d, cy + 2 * d);
  const uint16_t text = g_ToolPanel.builder.PendingIndex();
  TapButton(TToolPanel::kFinish);
  EXPECT_EQ(map->GetObjectCode(text), g_UserLayer.NewCodeOfKind(0, mdm::kKindText));
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  const std::vector<FileObject> after = FileObjects(map->path);
  EXPECT_EQ(OfKind(after, mdm::kKindArea), OfKind(before, mdm::kKindArea) + 1);
  EXPECT_EQ(OfKind(after, mdm::kKindText), OfKind(before, mdm::kKindText) + 1);
}

// A fresh device never chose an area type: the panel's type cell and the type's name beside it
// show the library's first area type, the very type Finish gives the area; before, the cell
// stood empty while the area was saved with that type.
TEST_F(ToolPanelE2e, TheTypeCellShowsTheTypeFinishGivesAnAreaNoTypeWasChosenFor) {
  for (int k = 0; k < 5; ++k) g_Ini.SetInt(("GTCode_" + std::to_string(k)).c_str(), 0);
  const uint16_t first = g_UserLayer.NewCodeOfKind(0, mdm::kKindArea);
  ASSERT_NE(first, mdm::kKindArea) << "the demo library has an area type";
  const char* typeName = g_UserLayer.GetLibrary()->styles.GetTypeName(first);
  ASSERT_NE(typeName, nullptr);
  std::string name = typeName;
  if (name.find('_', 1) != std::string::npos) name.resize(name.find('_', 1));
  ASSERT_FALSE(name.empty());
  const int32_t d = int32_t(20 / map->UnitMetres());
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  g_ToolPanel.SelectMethod(0);
  TapButton(TToolPanel::kKindArea);
  harness::PumpUntilIdle();
  ASSERT_EQ(GetInputMode(), input_mode::kToolPanel);
  ASSERT_TRUE(g_ToolPanel.ButtonAt(TToolPanel::kKindArea).IsDown());
  auto shownName = [] {
    wchar_t text[256] = {};
    GetDlgItemTextW(g_ToolPanel.window, TToolPanel::kName, text, 256);
    return std::wstring(text);
  };
  EXPECT_TRUE(g_ToolPanel.typeCell.visible);
  EXPECT_EQ(uint16_t(g_ToolPanel.typeCell.code), first);
  EXPECT_EQ(shownName(), AnsiToWideString(name));
  TapMap(cx - d, cy - d);
  TapMap(cx + d, cy - d);
  TapMap(cx + d, cy + d);
  const uint16_t area = g_ToolPanel.builder.PendingIndex();
  TapButton(TToolPanel::kFinish);
  EXPECT_EQ(map->GetObjectCode(area), first);
  // The next area starts with the same type, shown as before.
  TapButton(TToolPanel::kKindArea);
  EXPECT_EQ(uint16_t(g_ToolPanel.typeCell.code), first);
  EXPECT_EQ(shownName(), AnsiToWideString(name));
}

// What the tools never finished is in no save, whoever makes one: a point method open while the
// navigation's end saves; a named pending point whose form saved; a line of three taps, its form
// accepted, then every tap undone. Closed, the tools leave the file as it was.
TEST_F(ToolPanelE2e, ObjectsTheToolsNeverFinishedAreInNoSave) {
  const int32_t d = int32_t(20 / map->UnitMetres());
  AddPoint(cx, cy - d, "a", "A");
  AddPoint(cx, cy + d, "b", "B");
  g_UserLayer.SetModified();
  ASSERT_EQ(g_UserLayer.Save(0), kMdmOk);
  const std::vector<FileObject> before = FileObjects(map->path);
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  // (a) The midpoint method waits for its picks; the navigation's end saves the map.
  PickMethod(7);
  g_UserLayer.SetModified();
  ASSERT_EQ(g_UserLayer.Save(0), kMdmOk);
  EXPECT_EQ(FileObjects(map->path), before) << "a point at the map's origin";
  // (b) A name typed, the attributes' form accepted, and the form's save.
  SetFocus(GetDlgItem(g_ToolPanel.window, TToolPanel::kAttrCombo));
  harness::Type(L"Spring");
  harness::OnDialog(TObjectForm::kTemplate, [](HWND form) {
    g_UserLayer.SetModified();
    g_UserLayer.Save(0);
    SendMessageW(form, WM_COMMAND, IDOK, 0);
  });
  TapButton(TToolPanel::kAttributes);
  EXPECT_EQ(FileObjects(map->path), before) << "the named point at the origin";
  // (c) Three taps of a line, the form, then three Undo.
  g_ToolPanel.SelectMethod(0);
  TapButton(TToolPanel::kKindLine);
  TapMap(cx - d, cy);
  TapMap(cx, cy + d / 2);
  TapMap(cx + d, cy);
  TapButton(TToolPanel::kAttributes);
  for (int i = 0; i < 3; ++i) TapButton(TToolPanel::kUndo);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  g_UserLayer.SetModified();
  ASSERT_EQ(g_UserLayer.Flush(), kMdmOk);  // the exit
  EXPECT_EQ(FileObjects(map->path), before);
}

// "Ditch" typed in the panel's box, the autosave, then two taps and Finish: the line is named.
TEST_F(ToolPanelE2e, ANameTypedBeforeASaveGoesWithTheLine) {
  const int32_t d = int32_t(20 / map->UnitMetres());
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  g_ToolPanel.SelectMethod(0);
  TapButton(TToolPanel::kKindLine);
  SetFocus(GetDlgItem(g_ToolPanel.window, TToolPanel::kAttrCombo));
  harness::Type(L"Ditch");
  g_UserLayer.SetModified();
  AutoSaveNow();
  ASSERT_EQ(g_UserLayer.saved, 1u);
  TapMap(cx - d, cy);
  TapMap(cx + d, cy);
  TapButton(TToolPanel::kFinish);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  int named = 0;
  for (const FileObject& o : FileObjects(map->path)) named += o.name == "Ditch" && o.vertices == 2;
  EXPECT_EQ(named, 1);
}

// The point at a distance and the parallel line take their distance from the edit alone: empty
// (a fresh device) it is no number, as "10x" is: no preview, Finish refused with a beep, and
// nothing logged; a distance that stops being a number takes the last preview away.
TEST_F(ToolPanelE2e, AnEmptyOrRefusedDistanceBuildsNothingAndLeavesNoPreview) {
  const int32_t d = int32_t(20 / map->UnitMetres()), l = int32_t(10 / map->UnitMetres());
  AddPoint(cx, cy - d, "a", "A");
  AddPoint(cx, cy + d, "b", "B");
  g_Ini.SetString("GTMP2DALen", "");
  g_Ini.SetString("GTMLPLen", "");
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  const std::vector<FileObject> before = FileObjects(map->path);
  PickMethod(1);
  SetDlgItemTextW(g_ToolPanel.window, TToolPanel::kLength1, L"");
  TapMap(cx, cy - d);
  TapMap(cx, cy + d);
  TapMap(cx + l, cy + d);  // the side
  const uint16_t point = g_ToolPanel.builder.PendingIndex();
  TMapPoint at{};
  map->GetObjectBounds(point, &at, nullptr);
  EXPECT_TRUE(at.x == 0 && at.y == 0) << "a preview on B";
  vplat::ClearRecordedBeeps();
  TapButton(TToolPanel::kFinish);
  EXPECT_EQ(vplat::RecordedBeeps().size(), 1u);
  EXPECT_EQ(Log(map->path), "");
  // The parallel line: "10" draws it, "10x" takes it away.
  TapButton(TToolPanel::kDiscard);
  PickMethod(3);
  ASSERT_EQ(g_ToolPanel.method, 3);
  const int32_t line = map->AddObject(uint16_t((1 << 3) | 2), 2);
  TPointBuf v;
  ASSERT_TRUE(v.Alloc(2));
  v.points[0] = {cx - 2 * d, cy - 2 * d};
  v.points[1] = {cx - 2 * d, cy + 2 * d};
  v.count = 2;
  ASSERT_TRUE(map->SetObjectVertices(uint16_t(line), &v));
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  SetDlgItemTextW(g_ToolPanel.window, TToolPanel::kLength1, L"10");
  TapMap(cx - 2 * d, cy);
  ASSERT_FALSE(g_ToolPanel.picks.empty());
  const uint16_t parallel = g_ToolPanel.builder.PendingIndex();
  ASSERT_EQ(map->GetVertexCount(parallel), 2);
  SetDlgItemTextW(g_ToolPanel.window, TToolPanel::kLength1, L"10x");
  EXPECT_EQ(map->GetVertexCount(parallel), 0) << "the line at 10 m stays drawn";
  TapButton(TToolPanel::kDiscard);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  std::vector<FileObject> after = FileObjects(map->path);
  EXPECT_EQ(after.size(), before.size() + 1) << "only the base line was added";
}

// The parallel line's base picked with a distance that is no number, then the tools put away
// (their button, the project editor, the exit): nothing can be built, and the user is told that
// and that the picks are gone, not left with a beep; nothing reaches the map's file.
TEST_F(ToolPanelE2e, AConstructionPutAwayWithADistanceThatIsNoNumberIsToldAsDropped) {
  const int32_t d = int32_t(20 / map->UnitMetres());
  const int32_t line = map->AddObject(uint16_t((1 << 3) | 2), 2);
  TPointBuf v;
  ASSERT_TRUE(v.Alloc(2));
  v.points[0] = {cx - d, cy - d};
  v.points[1] = {cx - d, cy + d};
  v.count = 2;
  ASSERT_TRUE(map->SetObjectVertices(uint16_t(line), &v));
  g_UserLayer.SetModified();
  ASSERT_EQ(g_UserLayer.Save(0), kMdmOk);
  const std::vector<FileObject> before = FileObjects(map->path);
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  PickMethod(3);
  ASSERT_EQ(g_ToolPanel.method, 3);
  SetDlgItemTextW(g_ToolPanel.window, TToolPanel::kLength1, L"10x");
  TapMap(cx - d, cy);
  ASSERT_EQ(g_ToolPanel.picks.size(), 1u);
  harness::ClearMessageBoxes();
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_FALSE(g_ToolPanel.IsShown());
  ASSERT_EQ(harness::MessageBoxes().size(), 1u) << "the picks went with a beep";
  EXPECT_EQ(harness::MessageBoxes()[0].text,
            L"Объект не построен: длина не задана числом. Выбранные для построения объекты сброшены.");
  EXPECT_EQ(FileObjects(map->path), before);
  harness::ClearMessageBoxes();
}

// Three taps of a line, then the navigation button on a receiver that is not there (the port
// does not open): the panel stays with its line. Then the project editor, left with Cancel:
// the line is finished as drawn before the panel goes, and is in the file.
TEST_F(ToolPanelE2e, ADrawingUnderWayIsKeptWhenTheNavigationOrTheEditorHidesThePanel) {
  const int32_t d = int32_t(20 / map->UnitMetres());
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  g_ToolPanel.SelectMethod(0);
  TapButton(TToolPanel::kKindLine);
  TapMap(cx - d, cy);
  TapMap(cx, cy + d / 2);
  TapMap(cx + d, cy);
  const uint16_t line = g_ToolPanel.builder.PendingIndex();
  g_Ini.SetInt("GPSTYPE", 0);
  g_Ini.SetString("GPSCOMNUM_NMEA", "COM9:");  // nothing there
  harness::AnswerMessageBox(L"", IDOK);
  SendMessageW(main, WM_COMMAND, kCmdNavigation, 0);
  harness::PumpUntilIdle();
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_TRUE(g_ToolPanel.IsShown());
  EXPECT_EQ(g_ToolPanel.vertices.size(), 3u);
  harness::OnDialog(TProjectMapsDlg::kTemplate,
                    [](HWND d) { SendMessageW(d, WM_COMMAND, IDCANCEL, 0); });
  SendMessageW(main, WM_COMMAND, kCmdProjectEditor, 0);
  harness::PumpUntilIdle();
  EXPECT_FALSE(g_ToolPanel.IsShown());
  EXPECT_EQ(map->GetVertexCount(line), 3) << "the drawing went with the panel";
  int lines = 0;
  for (const FileObject& o : FileObjects(map->path)) lines += (o.code & 7) == 2 && o.vertices == 3;
  EXPECT_GE(lines, 1);
  harness::ClearMessageBoxes();
}

namespace {

// The objects of `after` that `before` does not hold (both sorted, as FileObjects gives them).
std::vector<FileObject> Added(const std::vector<FileObject>& before, const std::vector<FileObject>& after) {
  std::vector<FileObject> out;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(out));
  return out;
}

}  // namespace

// The parallel line through a picked point takes its distance from the point: the length box
// left empty (a fresh device) is not read, the line is built and logged with the point. The
// same form with the base line alone still refuses the empty box.
TEST_F(ToolPanelE2e, AParallelLineThroughAPickedPointIsBuiltWithTheDistanceBoxEmpty) {
  const int32_t d = int32_t(20 / map->UnitMetres()), l = int32_t(10 / map->UnitMetres());
  const int32_t line = map->AddObject(uint16_t((1 << 3) | 2), 2);
  TPointBuf v;
  ASSERT_TRUE(v.Alloc(2));
  v.points[0] = {cx - d, cy - d};
  v.points[1] = {cx - d, cy + d};
  v.count = 2;
  ASSERT_TRUE(map->SetObjectVertices(uint16_t(line), &v));
  map->SetStrAttr(uint16_t(line), 10, "l");
  map->SetStrAttr(uint16_t(line), 9, "L");
  AddPoint(cx - d + l, cy, "p", "P");
  g_UserLayer.SetModified();
  ASSERT_EQ(g_UserLayer.Save(0), kMdmOk);
  const std::vector<FileObject> before = FileObjects(map->path);
  g_Ini.SetString("GTMLPLen", "");
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  PickMethod(3);
  ASSERT_EQ(g_ToolPanel.method, 3);
  SetDlgItemTextW(g_ToolPanel.window, TToolPanel::kLength1, L"");
  // The base line alone reads the box: empty, it builds nothing.
  TapMap(cx - d, cy + d / 2);
  ASSERT_EQ(g_ToolPanel.picks.size(), 1u);
  const uint16_t parallel = g_ToolPanel.builder.PendingIndex();
  EXPECT_EQ(map->GetVertexCount(parallel), 0);
  // Through the point: built, in the preview and at Finish.
  TapMap(cx - d + l, cy);
  ASSERT_EQ(g_ToolPanel.picks.size(), 2u);
  EXPECT_EQ(map->GetVertexCount(parallel), 2) << "no preview through the point";
  const uint16_t code = map->GetObjectCode(parallel);
  vplat::ClearRecordedBeeps();
  TapButton(TToolPanel::kFinish);
  EXPECT_EQ(vplat::RecordedBeeps().size(), 0u);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  FileObject want;
  want.code = code;
  want.x = cx - d + l;
  want.y = cy - d;
  want.vertices = 2;
  want.name = "260506070809";  // the tag's stamp, as the log names it
  EXPECT_EQ(Added(before, FileObjects(map->path)), std::vector<FileObject>{want});
  EXPECT_EQ(Log(map->path), "[TOOLS]\nLINE_P\ttools_260506070809\tl_L\tp_P\n");
}

// A construction's preview is what the picks that stand build: the parallel line's base taken
// back with a hold, or the rectangle's two corners, take the preview away, and Finish then
// leaves nothing in the map's file and nothing in the log.
TEST_F(ToolPanelE2e, APreviewGoesWithItsPicksAndAFinishOfNothingWritesNothing) {
  const int32_t d = int32_t(20 / map->UnitMetres());
  const int32_t line = map->AddObject(uint16_t((1 << 3) | 2), 2);
  TPointBuf v;
  ASSERT_TRUE(v.Alloc(2));
  v.points[0] = {cx - d, cy - d};
  v.points[1] = {cx - d, cy + d};
  v.count = 2;
  ASSERT_TRUE(map->SetObjectVertices(uint16_t(line), &v));
  AddPoint(cx + d, cy - d, "a", "A");
  AddPoint(cx + d, cy + d, "b", "B");
  g_UserLayer.SetModified();
  ASSERT_EQ(g_UserLayer.Save(0), kMdmOk);
  const std::vector<FileObject> before = FileObjects(map->path);
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  auto hold = [&](int32_t x, int32_t y) {
    const POINT p = ScreenOf(x, y);
    harness::PenDown(p.x, p.y);
    harness::PenUp(p.x, p.y);
    harness::PumpUntilIdle();
  };

  PickMethod(3);
  SetDlgItemTextW(g_ToolPanel.window, TToolPanel::kLength1, L"10");
  TapMap(cx - d, cy);
  ASSERT_EQ(g_ToolPanel.picks.size(), 1u);
  const uint16_t parallel = g_ToolPanel.builder.PendingIndex();
  ASSERT_EQ(map->GetVertexCount(parallel), 2);
  hold(cx - d, cy);
  ASSERT_EQ(g_ToolPanel.picks.size(), 0u);
  EXPECT_EQ(map->GetVertexCount(parallel), 0) << "the line of a base taken back stays drawn";
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  EXPECT_EQ(FileObjects(map->path), before);

  PickMethod(8);
  SetDlgItemTextW(g_ToolPanel.window, TToolPanel::kLength1, L"10");
  TapMap(cx + d, cy - d);
  TapMap(cx + d, cy + d);
  ASSERT_EQ(g_ToolPanel.picks.size(), 2u);
  const uint16_t rect = g_ToolPanel.builder.PendingIndex();
  ASSERT_GT(map->GetVertexCount(rect), 0);
  hold(cx + d, cy + d);
  EXPECT_EQ(map->GetVertexCount(rect), 0) << "one corner left";
  hold(cx + d, cy - d);
  ASSERT_EQ(g_ToolPanel.picks.size(), 0u);
  EXPECT_EQ(map->GetVertexCount(rect), 0) << "no corner left";
  TapButton(TToolPanel::kFinish);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  EXPECT_EQ(FileObjects(map->path), before);
  EXPECT_EQ(Log(map->path), "");
}

// A name typed in the tools' box before anything is drawn is the next object's: changing the
// kind keeps it in the box and the object drawn under the new kind carries it (a text takes it
// as its own text); so does putting the tools away and bringing them back.
TEST_F(ToolPanelE2e, ANameTypedBeforeTheKindChangesGoesWithTheObjectOfTheNewKind) {
  const int32_t d = int32_t(20 / map->UnitMetres());
  const std::vector<FileObject> before = FileObjects(map->path);
  ShowAround(60);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  PickMethod(0);
  const HWND box = GetDlgItem(g_ToolPanel.window, TToolPanel::kAttrCombo);
  auto boxText = [box] {
    wchar_t text[64] = {};
    GetWindowTextW(box, text, 64);
    return std::wstring(text);
  };
  TapButton(TToolPanel::kKindLine);
  SetFocus(box);
  harness::Type(L"Ditch");
  TapButton(TToolPanel::kKindArea);
  EXPECT_EQ(boxText(), L"Ditch");
  TapMap(cx - d, cy - d);
  TapMap(cx + d, cy - d);
  TapMap(cx, cy + d);
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();

  TapButton(TToolPanel::kKindLine);
  SetFocus(box);
  harness::Type(L"Gate");
  TapButton(TToolPanel::kKindText);
  EXPECT_EQ(boxText(), L"Gate");
  TapMap(cx - d, cy + 2 * d);
  TapMap(cx + d, cy + 2 * d);
  TapButton(TToolPanel::kFinish);

  // Typed, then the tools put away and brought back: the name is in the box again.
  TapButton(TToolPanel::kKindLine);
  SetFocus(box);
  harness::Type(L"Well");
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_ToolPanel.IsShown());
  EXPECT_EQ(boxText(), L"Well");
  TapMap(cx - d, cy - 2 * d);
  TapMap(cx + d, cy - 2 * d);
  TapButton(TToolPanel::kFinish);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();

  const std::vector<FileObject> added = Added(before, FileObjects(map->path));
  ASSERT_EQ(added.size(), 3u);
  std::map<uint8_t, std::string> names;
  for (const FileObject& o : added) names[uint8_t(o.code & 7)] = o.name;
  EXPECT_EQ(names[mdm::kKindArea], "Ditch");
  EXPECT_EQ(names[mdm::kKindText], "Gate");
  EXPECT_EQ(names[mdm::kKindLine], "Well");
}

// The perpendicular's base points (a stored method 9): the slot buttons say which base point the
// next tap fills. Opened, no slot is pressed and a tap is the view's; the second slot's button
// pressed, a tap fills it; Discard starts over from the first, whose button is then the one down,
// and the next tap fills it.
TEST_F(ToolPanelE2e, TheSlotButtonDownIsTheBasePointTheNextTapFills) {
  const int32_t d = int32_t(20 / map->UnitMetres());
  const uint16_t a = AddPoint(cx - d, cy, "a", "A");
  const uint16_t b = AddPoint(cx + d, cy, "b", "B");
  ShowAround(60);
  g_Ini.SetInt("GTMethod", 9);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_ToolPanel.method, 9);
  auto slotDown = [] {
    int down = -1;
    for (int s = 0; s < 3; ++s)
      if (g_ToolPanel.ButtonAt(TToolPanel::Button(TToolPanel::kSlot1 + s)).IsDown()) down = s;
    return down;
  };
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);
  EXPECT_EQ(slotDown(), -1) << "a slot shown for a tap that moves the view";
  TapButton(TToolPanel::kSlot2);
  ASSERT_EQ(slotDown(), 1);
  ASSERT_EQ(GetInputMode(), input_mode::kToolPanel);
  TapMap(cx - d, cy);
  ASSERT_TRUE(g_ToolPanel.slotSet[1]);
  EXPECT_EQ(g_ToolPanel.slots[1].object, a);
  TapButton(TToolPanel::kDiscard);
  harness::PumpUntilIdle();
  EXPECT_EQ(slotDown(), 0);
  EXPECT_EQ(GetInputMode(), input_mode::kToolPanel);
  TapMap(cx + d, cy);
  EXPECT_TRUE(g_ToolPanel.slotSet[0]);
  EXPECT_EQ(g_ToolPanel.slots[0].object, b);
  EXPECT_FALSE(g_ToolPanel.slotSet[1]);
  EXPECT_EQ(slotDown(), 0);
  TapButton(TToolPanel::kDiscard);
}
