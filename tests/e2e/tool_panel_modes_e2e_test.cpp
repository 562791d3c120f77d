// The tools and the modes around them: a mode left on before the tools open ends with them, and
// tools put away under the selected-objects panel leave that panel its map, its pick and its mark.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/winmain.h"
#include "base/ini_file.h"
#include "base/input_mode.h"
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
#include "view/point_lists.h"

namespace {

HWND g_main = nullptr;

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

void TapSoft(HWND owner, const TSoftButton& b) {
  POINT p{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  ClientToScreen(owner, &p);
  harness::Tap(p.x, p.y);
  harness::PumpUntilIdle();
}

class ToolPanelModes : public demo_window::DemoWindow {
 protected:
  void SetUp() override {
    DemoWindow::SetUp();
    g_main = w;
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
  uint16_t PointCode() {
    for (int i = 1; i < map->count; ++i)
      if ((map->GetObjectCode(uint16_t(i)) & 7) == 1) return map->GetObjectCode(uint16_t(i));
    return (1 << 3) | 1;
  }
  int32_t PointAt(POINT at) {
    int32_t x = 0, y = 0;
    map->ScreenToMap(at.x, at.y, &x, &y);
    return map->AddPointObject(PointCode(), x, y, 0);
  }
  int work = -1;
  TMdmMap* map = nullptr;
};

// Route by taps on (a mode no button shows), then the tools opened on a method that takes no
// taps at first: the mode is the normal one, so a tap moves the view, not lays a route end.
TEST_F(ToolPanelModes, TheToolsOpenInTheNormalModeWhateverModeWasOn) {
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
TEST_F(ToolPanelModes, ToolsWithPicksPutAwayUnderMoveKeepThePanelsMark) {
  g_MapView.SetScale(20000);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  const POINT at{120, 200}, other{60, 150};
  const int32_t point = PointAt(at);
  const int32_t picked = PointAt(other);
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

}  // namespace
