// What the GPS bar's buttons, the view's GPS marker and the guidance show against what runs, on
// the demo device with the fake NMEA receiver: the follow button at a second start, the marker
// after a start abandoned at its question, the points list returning after navigation stopped,
// and a route the user laid surviving a stop.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/commands.h"
#include "app/input.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "base/ini_file.h"
#include "base/input_mode.h"
#include "demo_window_fixture.h"
#include "gps/goto_overlay.h"
#include "gps/gps_bar.h"
#include "gps/gps_port.h"
#include "gps/nav_points_dialog.h"
#include "maps/mdm_format.h"
#include "maps/user_layer.h"
#include "search/route.h"
#include "tests/support/gps_lines.h"
#include "tools/sampledata/demo_device.h"
#include "tools/sampledata/demo_town.h"
#include "tools/sampledata/fake_receiver.h"

namespace {

class ScreenStates : public demo_window::DemoWindow {
 protected:
  void SetUp() override {
    DemoWindow::SetUp();
    startup_test::WriteHostFile(harness::HostPath(L"\\Vorna\\Maps\\Demo.mpj"),
                                sample::DemoProjectText() + "\nW");
    ASSERT_EQ(g_MapView.OpenProject("\\Vorna\\Maps\\Demo.mpj", &g_UserLayer, 0), 0);
    ASSERT_TRUE(g_UserLayer.open);
    g_Ini.SetInt("NaviSaveLog", 0);
    g_Ini.SetInt("ECHOACTIVE", 0);
    ASSERT_TRUE(fake.Open());
  }
  void TearDown() override {
    if (g_GpsPort.IsOpen()) StopNavigationMode(1);
    fake.HangUp();
    DemoWindow::TearDown();
  }
  // Navigation on the fake receiver, up to its first valid fix.
  void StartWithFix() {
    test_gps::UseFakeNmeaOnCom1(fake);
    Command(kCmdNavigation);
    harness::PumpUntilIdle();
    ASSERT_TRUE(g_GpsPort.IsOpen());
    Fix();
  }
  void Fix() {
    const auto walk = sample::DemoTownWalk(1);
    ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, sample::EpochSentences(walk[0])));
    harness::Advance(500);
    ASSERT_EQ(g_MapView.gpsState, 1);
  }
  static void TapSoftButton(const TSoftButton& b) {
    POINT p{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    ClientToScreen(g_GpsBar.window, &p);
    harness::Tap(p.x, p.y);
    harness::PumpUntilIdle();
  }

  sample::FakeReceiver fake;
};

// The morning's start followed; the user tapped the map (following off), stopped and started
// again: the follow button shows what runs, and one tap on it switches following on.
TEST_F(ScreenStates, NavigationStartedAgainShowsTheFollowingInForce) {
  g_Ini.SetInt("GPSGO", 1);  // as the last exit stored it
  SetGpsFollow(1);
  ASSERT_NO_FATAL_FAILURE(StartWithFix());
  EXPECT_TRUE(g_GpsBar.followButton.IsDown());
  const POINT c = Centre();
  harness::Tap(c.x + 30, c.y + 30);
  harness::PumpUntilIdle();
  EXPECT_EQ(g_MapView.followGps, 0);
  EXPECT_FALSE(g_GpsBar.followButton.IsDown());
  ASSERT_EQ(StopNavigationMode(1), 1);
  Command(kCmdNavigation);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_GpsPort.IsOpen());
  EXPECT_EQ(g_MapView.followGps, 0);
  EXPECT_FALSE(g_GpsBar.followButton.IsDown()) << "the button shows following the map does not do";
  TapSoftButton(g_GpsBar.followButton);
  EXPECT_EQ(g_MapView.followGps, 1);
  EXPECT_TRUE(g_GpsBar.followButton.IsDown());
}

// A geodesy start whose receiver already gave a fix, answered Cancel at its question: the port is
// closed and the view keeps no GPS arrow, rings or marker.
TEST_F(ScreenStates, AGeodesyStartAnsweredCancelLeavesNoGpsMarker) {
  setenv("VORNA_COM1", fake.SlavePath().c_str(), 1);
  g_Ini.SetInt("GPSTYPE", 1);
  g_Ini.SetString("GPSCOMNUM_JAVAD", "COM1:");
  g_Ini.SetInt("GPSCOMBR_JAVAD", 115200);
  bool fixBeforeAnswer = false;
  harness::AnswerMessageBoxAfter(L"", [&] {
    Fix();
    fixBeforeAnswer = g_MapView.gpsState == 1;
  }, IDCANCEL);
  Command(kCmdGeodesy);
  harness::PumpUntilIdle();
  EXPECT_TRUE(fixBeforeAnswer);
  EXPECT_FALSE(g_GpsPort.IsOpen());
  EXPECT_EQ(g_MapView.gpsState, 0) << "the arrow stands on the map with no receiver";
  EXPECT_FALSE(HaveCurrentFix());
}

// The points list open while the link check stops navigation: "Навигация" chosen afterwards
// begins no guidance, leaves no caption row, and the go-to button is up.
TEST_F(ScreenStates, APointChosenAfterNavigationStoppedUnderTheListSetsNoTarget) {
  ASSERT_NO_FATAL_FAILURE(StartWithFix());
  double cx, cy;
  PlaneAt(Centre(), &cx, &cy);
  const int32_t point = g_UserLayer.AddObject(g_UserLayer.NewPointCode(), cx + 400, cy, "Spring");
  ASSERT_GT(point, 0);
  g_UserLayer.map->SetStrAttr(uint16_t(point), 99, "Spring");
  bool listed = false;
  harness::OnDialog(TNavPointsDialog::kTemplate, [&](HWND d) {
    StopNavigationMode(1);  // the link check's stop, while the list is open
    listed = g_NavPointsDialog.list.FindRow(point) >= 0;
    SendMessageW(d, WM_COMMAND, TNavPointsDialog::kNavigate, 0);
  });
  TapSoftButton(g_GpsBar.gotoButton);
  EXPECT_TRUE(listed);
  EXPECT_FALSE(g_GpsPort.IsOpen());
  EXPECT_EQ(g_GotoOverlay.active, 0);
  EXPECT_EQ(g_GpsBar.captionRow, 0);
  EXPECT_FALSE(g_GpsBar.gotoButton.IsDown());
  // The next start shows no caption row either.
  Command(kCmdNavigation);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_GpsPort.IsOpen());
  EXPECT_EQ(g_GpsBar.captionRow, 0);
}

// A route laid by two taps stays through a stop of navigation; a route that guidance laid to its
// target goes with the guidance.
TEST_F(ScreenStates, AStopKeepsTheRouteTheUserLaidAndClearsOnlyGuidancesOwn) {
  g_Route.Bind("Streets", sample::kDemoGraphPath);
  const TMdmMap* streets = g_MapView.FindVectorMapByPath("Streets");
  ASSERT_NE(streets, nullptr);
  std::vector<POINT> on;
  for (int i = 0; i < streets->count && on.size() < 2; ++i) {
    const TMapObject& o = streets->objects[i];
    if ((o.code != sample::kTownMainStreet && o.code != sample::kTownStreet) || o.vertexCount < 2)
      continue;
    double x, y;
    streets->MapToPlane((o.vertices[0].x + o.vertices[1].x) / 2,
                        (o.vertices[0].y + o.vertices[1].y) / 2, &x, &y);
    int32_t sx, sy;
    g_MapView.PlaneToScreen(x, y, &sx, &sy, 1);
    const RECT& v = g_MapView.viewRect;
    if (sx > v.left + 5 && sx < v.right - 5 && sy > v.top + 30 && sy < v.bottom - 5)
      on.push_back(POINT{sx, sy});
  }
  ASSERT_EQ(on.size(), 2u);
  Command(kCmdRouteByTaps);
  harness::Tap(on[0].x, on[0].y);
  harness::Tap(on[1].x, on[1].y);
  harness::PumpUntilIdle();
  const std::vector<TRoutePoint> laid = g_Route.Points();
  ASSERT_GE(laid.size(), 2u);
  double sx, sy, ex, ey;  // the two taps' ground, before the fix moves the view
  g_MapView.ScreenToPlane(on[0].x, on[0].y, &sx, &sy, 1);
  g_MapView.ScreenToPlane(on[1].x, on[1].y, &ex, &ey, 1);
  SetInputMode(input_mode::kNormal);
  ASSERT_NO_FATAL_FAILURE(StartWithFix());
  ASSERT_EQ(StopNavigationMode(1), 1);
  EXPECT_EQ(g_Route.Points().size(), laid.size()) << "the user's route went with the stop";
  // Guidance to a target lays its own route; the end of guidance takes it away.
  g_MapView.CenterOn(sx, sy, 0);
  g_GotoOverlay.SetTarget(ex, ey);
  ASSERT_NE(g_GotoOverlay.routed, 0u);
  ASSERT_EQ(g_GotoOverlay.routed, g_Route.Id());
  g_GotoOverlay.Clear();
  EXPECT_TRUE(g_Route.Points().empty());
}

}  // namespace
