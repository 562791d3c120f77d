// The point commands of navigation mode with the point dialog: a GPS point taken by a hardware
// key on a live fix, its attributes and its direction point, Cancel taking it back, a point set
// by a tap, and the point code written back when the program ends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "tests/support/wait_until.h"
#include "app/commands.h"
#include "app/input.h"
#include "app/navigation.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "base/ini_file.h"
#include "base/input_mode.h"
#include "demo_window_fixture.h"
#include "edit/object_form.h"
#include "gps/gps_bar.h"
#include "gps/gps_port.h"
#include "gps/point_properties.h"
#include "maps/mdm_map.h"
#include "maps/object_library.h"
#include "maps/user_layer.h"
#include "tools/sampledata/demo_device.h"
#include "tools/sampledata/fake_greis.h"
#include "tests/support/gps_lines.h"
#include "tools/sampledata/fake_receiver.h"
#include "tests/support/marker.h"
#include "tests/support/tool_panel_taps.h"
#include "edit/tool_panel.h"
#include "gps/goto_overlay.h"
#include "gps/nav_points_dialog.h"
#include "search/route.h"
#include "tools/sampledata/demo_town.h"

namespace {

using D = TPointPropertiesDialog;

// Screen points in the middle of the first segment of each street of the Streets map in view.
std::vector<POINT> StreetPixels() {
  std::vector<POINT> out;
  const TMdmMap* streets = g_MapView.FindVectorMapByPath("Streets");
  if (!streets) return out;
  const RECT& v = g_MapView.viewRect;
  for (int i = 0; i < streets->count; ++i) {
    const TMapObject& o = streets->objects[i];
    if ((o.code != sample::kTownMainStreet && o.code != sample::kTownStreet) || o.vertexCount < 2 ||
        !o.vertices)
      continue;
    double x, y;
    streets->MapToPlane((o.vertices[0].x + o.vertices[1].x) / 2,
                        (o.vertices[0].y + o.vertices[1].y) / 2, &x, &y);
    int32_t sx, sy;
    g_MapView.PlaneToScreen(x, y, &sx, &sy, 1);
    if (sx > v.left + 5 && sx < v.right - 5 && sy > v.top + 30 && sy < v.bottom - 5)
      out.push_back(POINT{sx, sy});
  }
  return out;
}

class NavigationPoints : public demo_window::DemoWindow {
 protected:
  void SetUp() override {
    DemoWindow::SetUp();
    // The demo project with its last map as the working map, made afresh over a whole zone
    // band in centimetres so that the walk stays inside it.
    startup_test::WriteHostFile(harness::HostPath(L"\\Vorna\\Maps\\Demo.mpj"),
                                sample::DemoProjectText() + "\nW");
    ASSERT_EQ(g_MapView.OpenProject("\\Vorna\\Maps\\Demo.mpj", &g_UserLayer, 0), 0);
    ASSERT_TRUE(g_UserLayer.open);
    double cx, cy;
    PlaneAt(Centre(), &cx, &cy);
    ASSERT_EQ(g_UserLayer.CreateMap(10000, -2, cx, cy, g_MapView.zone), 1);
    map = g_UserLayer.map;
    TObjectLibrary* library = g_UserLayer.GetLibrary();
    ASSERT_NE(library, nullptr);
    for (int i = 0; i < library->styles.Count(); ++i) {
      const uint16_t code = library->styles.Entry(i)->code;
      if ((code & 7) != 1) continue;
      (first ? second : first) = code;
      if (second) break;
    }
    ASSERT_NE(second, 0);
    g_Ini.SetInt("GPSDefCodePoint", first);
    g_Ini.SetInt("GPSDefCode", 1201);
    g_Ini.SetInt("NaviVector", 0);
    g_Ini.SetInt("NaviPtDelta", 0);
  }
  // Starts navigation on a fake receiver and waits for the first valid fix of the walk.
  void StartWithFix() {
    ASSERT_TRUE(fake.Open());
    test_gps::UseFakeNmeaOnCom1(fake);
    Command(kCmdNavigation);
    harness::PumpUntilIdle();
    ASSERT_TRUE(g_GpsPort.IsOpen());
    const auto walk = sample::DemoTownWalk(1);
    ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, sample::EpochSentences(walk[0])));
    harness::Advance(500);
    ASSERT_EQ(g_MapView.gpsState, 1);
  }
  void TearDown() override {
    if (g_GpsPort.IsOpen()) StopNavigationMode(1);
    fake.HangUp();
    DemoWindow::TearDown();
  }
  std::string Attr(uint16_t index, uint16_t tag) {
    char text[256] = "";
    return map->GetStrAttr(index, tag, text, sizeof text) ? text : "<none>";
  }

  TMdmMap* map = nullptr;
  uint16_t first = 0, second = 0;  // two point codes of the library
  sample::FakeReceiver fake;
};

TEST_F(NavigationPoints, AKeyTakesAGpsPointWithItsAttributesAndTheChosenTypeGoesOn) {
  StartWithFix();
  g_DefaultPointName = "P9";
  const int32_t before = map->count;
  const uint16_t chosen = second;
  harness::OnDialog(D::kTemplate, [chosen](HWND d) {
    g_PointPropertiesDialog.types.FindRow(chosen);
    SendMessageW(d, WM_COMMAND, D::kOk, 0);
  });
  RunButtonAction(w, button_action::kGpsPoint, 0xC3);
  EXPECT_EQ(g_PointKey, 0xC3);
  ASSERT_EQ(map->count, before + 1);
  const uint16_t index = uint16_t(before);
  EXPECT_EQ(map->GetObjectCode(index), second);
  EXPECT_EQ(g_UserLayer.pointCode, second);
  EXPECT_EQ(Attr(index, 9), "P10");
  EXPECT_EQ(Attr(index, 99), "P10");
  EXPECT_EQ(Attr(index, 10), "15.06.06");
  EXPECT_EQ(Attr(index, 11), "10:00:00");
  TMapPoint corner{};
  map->GetObjectBounds(index, &corner, nullptr);
  int32_t gx = 0, gy = 0;
  map->PlaneToMap(marker::X(g_MapView), marker::Y(g_MapView), &gx, &gy);
  EXPECT_EQ(corner.x, gx);
  EXPECT_EQ(corner.y, gy);
  EXPECT_EQ(g_UserLayer.saved, 0u);

  // The program ends: the connection stops without asking, the map is saved and the code
  // written back.
  DestroyWindow(w);
  w = nullptr;
  harness::PumpUntilIdle();
  EXPECT_FALSE(g_GpsPort.IsOpen());
  EXPECT_EQ(g_UserLayer.saved, 1u);
  const std::string ini = startup_test::ReadHostFile(startup_test::IniHostPath());
  EXPECT_NE(ini.find("GPSDefCodePoint=" + std::to_string(second) + "\n"), std::string::npos);
}

TEST_F(NavigationPoints, CancelTakesThePointBackAndPutsTheNameBack) {
  StartWithFix();
  harness::OnDialog(D::kTemplate,
                    [](HWND d) { SendMessageW(d, WM_COMMAND, D::kCancel, 0); });
  for (const char* name : {"P", "", "P9"}) {
    g_DefaultPointName = name;
    const int32_t before = map->count;
    EXPECT_EQ(AddPointAtGpsPosition(), 0);
    EXPECT_EQ(g_DefaultPointName, name);
    ASSERT_EQ(map->count, before + 1);
    EXPECT_EQ(map->GetObjectCode(uint16_t(before)), 0);
  }
  EXPECT_EQ(g_UserLayer.pointCode, first);
}

TEST_F(NavigationPoints, TheDistanceOfOkLeftGivesTheDirectionPointAlongTheCourse) {
  StartWithFix();
  g_Ini.SetInt("NaviPtDelta", 1);
  harness::OnDialog(D::kTemplate, [](HWND d) {
    SetDlgItemTextW(d, D::kEditDistance, L"10");
    SendMessageW(d, WM_COMMAND, D::kOkLeft, 0);
  });
  GpsFix fix{};
  g_GpsPort.GetFix(&fix);
  const int32_t before = map->count;
  ASSERT_EQ(AddPointAtGpsPosition(), 1);
  const uint16_t index = uint16_t(before);
  TMapPoint a{}, b{};
  map->GetObjectBounds(index, &a, &b);
  // 10 m along the course turned a quarter left, in centimetres, computed here apart.
  const double angle = std::fmod(std::floor(fix.course) + 360.0, 360.0) * M_PI / 180.0 - M_PI / 2;
  EXPECT_NEAR(b.x - a.x, std::cos(angle) * 1000.0, 1.0);
  EXPECT_NEAR(b.y - a.y, std::sin(angle) * 1000.0, 1.0);
}

TEST_F(NavigationPoints, ATapInPointModeSetsAPointThereWithoutHeightOrTime) {
  g_UserLayer.pointCode = first;
  harness::OnDialog(D::kTemplate, [](HWND d) { SendMessageW(d, WM_COMMAND, D::kOk, 0); });
  const int32_t before = map->count;
  const POINT c = Centre();
  double px, py;
  PlaneAt(c, &px, &py);
  SetInputMode(input_mode::kNavigationPoint);
  EXPECT_EQ(SetNavigationPointAt(c.x, c.y), 1);
  ASSERT_EQ(map->count, before + 1);
  const uint16_t index = uint16_t(before);
  TMapPoint corner{};
  map->GetObjectBounds(index, &corner, nullptr);
  int32_t mx = 0, my = 0;
  map->PlaneToMap(px, py, &mx, &my);
  EXPECT_EQ(corner.x, mx);
  EXPECT_EQ(corner.y, my);
  float h = 0;
  EXPECT_EQ(map->GetIntAttr(index, 4, &h), 0);
  EXPECT_EQ(Attr(index, 11), "<none>");
}

// The bar's point-on-map button, a point set by a tap (the button goes up with the mode), the
// button again, then navigation off: the button goes up and the next tap on the map centres it, as in
// the normal mode; it does not set another point.
TEST_F(NavigationPoints, AfterAPointOnTheMapNavigationOffLeavesTheNormalMode) {
  ASSERT_NO_FATAL_FAILURE(StartWithFix());
  g_UserLayer.pointCode = first;
  harness::OnDialog(D::kTemplate, [](HWND d) { SendMessageW(d, WM_COMMAND, D::kOk, 0); });
  const TSoftButton& button = g_GpsBar.pointOnMapButton;
  POINT p{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  ClientToScreen(g_GpsBar.window, &p);
  harness::Tap(p.x, p.y);
  ASSERT_EQ(GetInputMode(), input_mode::kNavigationPoint);
  const int32_t before = map->count;
  const POINT c = Centre();
  harness::Tap(c.x + 20, c.y + 20);
  ASSERT_EQ(map->count, before + 1);
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);
  EXPECT_FALSE(g_GpsBar.pointOnMapButton.IsDown()) << "the button stays down after its point";
  // The next point is one tap on the button away, and navigation off ends that mode too.
  harness::Tap(p.x, p.y);
  EXPECT_EQ(GetInputMode(), input_mode::kNavigationPoint);
  EXPECT_TRUE(g_GpsBar.pointOnMapButton.IsDown());
  ASSERT_EQ(StopNavigationMode(1), 1);
  harness::PumpUntilIdle();  // the map takes the room of the bar
  EXPECT_FALSE(g_GpsBar.pointOnMapButton.IsDown());
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);
  const size_t dialogs = harness::DialogsOpened().size();
  double wantX, wantY;
  PlaneAt(POINT{c.x + 20, c.y + 20}, &wantX, &wantY);
  harness::Tap(c.x + 20, c.y + 20);
  EXPECT_EQ(harness::DialogsOpened().size(), dialogs) << "a tap set another point";
  double x, y;
  PlaneAt(Centre(), &x, &y);
  EXPECT_NEAR(x, wantX, 1.0 / g_MapView.pixelsPerMetre);
  EXPECT_NEAR(y, wantY, 1.0 / g_MapView.pixelsPerMetre);
}

// With navigation on the fake receiver and the tools drawing a line, a GPS point taken with
// "OK, 2" borrows the map for its direction tap alone: the tap gives the point its direction,
// and the map is the line's again, its button still pressed. The next tap adds the line's first
// vertex; the view stays where it was and GPS following goes on.
TEST_F(NavigationPoints, TheDirectionTapOverADrawingGivesTheMapBackToTheLine) {
  ASSERT_NO_FATAL_FAILURE(StartWithFix());
  Command(kCmdToolsPanel);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_ToolPanel.IsShown());
  g_ToolPanel.SelectMethod(0);
  tool_taps::TapButton(TToolPanel::kKindLine);
  ASSERT_EQ(GetInputMode(), input_mode::kToolPanel);
  SetGpsFollow(1);
  g_Ini.SetInt("NaviVector", 1);
  harness::OnDialog(D::kTemplate, [](HWND d) {
    // The distance this dialog keeps from the last one that asked for it.
    g_PointPropertiesDialog.distance = 10;
    SendMessageW(d, WM_COMMAND, D::kOkSecond, 0);
  });
  RunButtonAction(w, button_action::kGpsPoint, 0xC3);
  harness::PumpUntilIdle();
  const uint16_t point = uint16_t(map->count - 1);
  ASSERT_EQ(map->GetObjectCode(point) & 7, mdm::kKindPoint);
  EXPECT_EQ(GetInputMode(), input_mode::kMoveEditedPoint);
  EXPECT_TRUE(g_ToolPanel.ButtonAt(TToolPanel::kKindLine).IsDown());

  // The direction tap.
  const POINT c = Centre();
  const POINT aim{c.x + 30, c.y - 30};
  double ax, ay;
  PlaneAt(aim, &ax, &ay);
  int32_t mx = 0, my = 0;
  map->ViewPlaneToMap(ax, ay, &mx, &my);
  harness::Tap(aim.x, aim.y);
  harness::PumpUntilIdle();
  TMapPoint corner{}, direction{};
  map->GetObjectBounds(point, &corner, &direction);
  EXPECT_EQ(direction.x, mx);
  EXPECT_EQ(direction.y, my);
  EXPECT_EQ(GetInputMode(), input_mode::kToolPanel);
  EXPECT_TRUE(g_ToolPanel.ButtonAt(TToolPanel::kKindLine).IsDown());
  // No part of that tap went to the panel: it counts no work begun.
  EXPECT_TRUE(g_ToolPanel.IsIdle());

  // The next tap is the line's.
  double x0, y0;
  g_MapView.GetCenter(&x0, &y0, 0);
  ASSERT_TRUE(g_ToolPanel.vertices.empty());
  harness::Tap(c.x - 30, c.y + 30);
  harness::PumpUntilIdle();
  EXPECT_EQ(g_ToolPanel.vertices.size(), 1u);
  double x1, y1;
  g_MapView.GetCenter(&x1, &y1, 0);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);
  EXPECT_EQ(g_MapView.followGps, 1);
  EXPECT_EQ(g_GpsBar.followButton.GetState(), TSoftButton::kDown);
}

// With navigation on the fake receiver and the tools holding the map, a GPS point taken with
// "OK, 2" waits for its direction tap. The tools let go of the map meanwhile (Finish, their Pick
// let up, the tools put away): the tap still gives the point its direction, and the map is then
// in the normal mode, no tools button pressed.
TEST_F(NavigationPoints, TheDirectionTapStaysWhenTheToolsLetGoBeforeIt) {
  ASSERT_NO_FATAL_FAILURE(StartWithFix());
  SetGpsFollow(0);
  g_Ini.SetInt("NaviVector", 1);
  const POINT c = Centre();
  enum Way { kFinish, kPickUp, kPutAway };
  int step = 0;
  for (Way way : {kFinish, kPickUp, kPutAway}) {
    if (!g_ToolPanel.IsShown()) Command(kCmdToolsPanel);
    harness::PumpUntilIdle();
    ASSERT_TRUE(g_ToolPanel.IsShown()) << way;
    g_ToolPanel.SelectMethod(way == kPickUp ? 1 : 0);
    if (way != kPickUp) tool_taps::TapButton(TToolPanel::kKindLine);
    ASSERT_EQ(GetInputMode(), input_mode::kToolPanel) << way;
    harness::OnDialog(D::kTemplate, [](HWND d) {
      g_PointPropertiesDialog.distance = 10;
      SendMessageW(d, WM_COMMAND, D::kOkSecond, 0);
    });
    RunButtonAction(w, button_action::kGpsPoint, 0xC3);
    harness::PumpUntilIdle();
    const uint16_t point = uint16_t(map->count - 1);
    ASSERT_EQ(map->GetObjectCode(point) & 7, mdm::kKindPoint) << way;
    ASSERT_EQ(GetInputMode(), input_mode::kMoveEditedPoint) << way;

    if (way == kFinish) tool_taps::TapButton(TToolPanel::kFinish);
    if (way == kPickUp) tool_taps::TapButton(TToolPanel::kPick);
    if (way == kPutAway) Command(kCmdToolsPanel);
    harness::PumpUntilIdle();
    EXPECT_EQ(GetInputMode(), input_mode::kMoveEditedPoint) << way;

    const POINT aim{c.x + 30, c.y - 20 - 10 * step++};
    double ax, ay;
    PlaneAt(aim, &ax, &ay);
    int32_t mx = 0, my = 0;
    map->ViewPlaneToMap(ax, ay, &mx, &my);
    double x0, y0;
    g_MapView.GetCenter(&x0, &y0, 0);
    harness::Tap(aim.x, aim.y);
    harness::PumpUntilIdle();
    TMapPoint corner{}, direction{};
    map->GetObjectBounds(point, &corner, &direction);
    EXPECT_EQ(direction.x, mx) << way;
    EXPECT_EQ(direction.y, my) << way;
    double x1, y1;
    g_MapView.GetCenter(&x1, &y1, 0);
    EXPECT_EQ(x1, x0) << way;
    EXPECT_EQ(y1, y0) << way;
    EXPECT_EQ(GetInputMode(), input_mode::kNormal) << way;
    if (g_ToolPanel.IsShown()) {
      EXPECT_FALSE(g_ToolPanel.ButtonAt(TToolPanel::kKindLine).IsDown()) << way;
      EXPECT_FALSE(g_ToolPanel.ButtonAt(TToolPanel::kPick).IsDown()) << way;
    }
  }
}

// Guidance laid its route, so the straight line to the target is not drawn. The route cleared by
// its command, the line is drawn again; guidance's next route replaced by the user's own (two
// taps), the line is drawn too: it is hidden only while the route guidance laid is there.
TEST_F(NavigationPoints, TheStraightLineToTheTargetShowsOnceGuidancesRouteIsGone) {
  g_Route.Bind("Streets", sample::kDemoGraphPath);
  ASSERT_TRUE(g_Route.IsBound());
  ASSERT_NO_FATAL_FAILURE(StartWithFix());
  SetGpsFollow(0);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  const std::vector<POINT> on = StreetPixels();
  ASSERT_GE(on.size(), 4u);
  double sx, sy, lat, lon;
  PlaneAt(on[0], &sx, &sy);
  ASSERT_TRUE(g_MapView.PlaneToGeo(sx, sy, &lat, &lon));
  sample::WalkEpoch here = sample::DemoTownWalk(2)[1];
  here.latDeg = lat * 180 / M_PI;
  here.lonDeg = lon * 180 / M_PI;
  here.speedKnots = 0;
  ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, sample::EpochSentences(here)));
  harness::Advance(500);
  ASSERT_EQ(g_MapView.gpsState, 1);
  double tx, ty;
  PlaneAt(on[1], &tx, &ty);
  const int32_t target = g_UserLayer.AddObject(first, tx, ty, nullptr);
  ASSERT_GT(target, 0);
  auto guide = [&] {
    g_GpsBar.gotoButton.SetState(TSoftButton::kDown, true);
    g_GpsBar.ApplyPointsChoice(TNavPointsDialog::kNavigateTo, target);
    harness::PumpUntilIdle();
    ASSERT_EQ(g_GotoOverlay.active, 1);
    ASSERT_NE(g_GotoOverlay.routed, 0u) << "guidance laid no route " << int(g_Route.LastFailure());
    ASSERT_EQ(g_GotoOverlay.routed, g_Route.Id());
  };
  // Of 60 places along the line from where guidance began to the target, those with the line's
  // yellow within a pixel.
  auto yellowAlong = [&] {
    double ax, ay, bx, by;
    g_MapView.Place(g_GotoOverlay.start, &ax, &ay);
    g_MapView.Place(g_GotoOverlay.target, &bx, &by);
    int32_t x1, y1, x2, y2;
    g_MapView.PlaneToScreen(ax, ay, &x1, &y1, 1);
    g_MapView.PlaneToScreen(bx, by, &x2, &y2, 1);
    int yellow = 0;
    for (int i = 5; i < 55; ++i) {
      POINT p{x1 + (x2 - x1) * i / 60, y1 + (y2 - y1) * i / 60};
      ClientToScreen(w, &p);
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
          found = harness::ScreenPixel(p.x + dx, p.y + dy) == RGB(255, 255, 0);
      yellow += found;
    }
    return yellow;
  };
  ASSERT_NO_FATAL_FAILURE(guide());
  ASSERT_LT(yellowAlong(), 5) << "the line drawn beside guidance's route";
  Command(kCmdClearRoute);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_Route.Points().empty());
  EXPECT_GT(yellowAlong(), 25) << "no line once the route was cleared";

  ASSERT_NO_FATAL_FAILURE(guide());
  ASSERT_LT(yellowAlong(), 5);
  Command(kCmdRouteByTaps);
  ASSERT_EQ(GetInputMode(), input_mode::kRoute);
  harness::Tap(on[2].x, on[2].y);
  harness::Tap(on[3].x, on[3].y);
  harness::PumpUntilIdle();
  ASSERT_NE(g_Route.Id(), 0u);
  ASSERT_NE(g_Route.Id(), g_GotoOverlay.routed) << "the taps laid no route of their own";
  EXPECT_GT(yellowAlong(), 25) << "no line once the user's route replaced guidance's";
}

// Guidance to a point on a street lays its route over the road graph; the user then lays another
// by two taps on the streets. Navigation stops and guidance ends with it: the user's route
// stays as laid, and the route mode with it.
TEST_F(NavigationPoints, TheUsersRouteStaysWhenGuidanceThatLaidAnotherEnds) {
  g_Route.Bind("Streets", sample::kDemoGraphPath);
  ASSERT_TRUE(g_Route.IsBound());
  ASSERT_NO_FATAL_FAILURE(StartWithFix());
  SetGpsFollow(0);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  const std::vector<POINT> on = StreetPixels();
  ASSERT_GE(on.size(), 4u);
  // The receiver stands on a street now.
  double sx, sy, lat, lon;
  PlaneAt(on[0], &sx, &sy);
  ASSERT_TRUE(g_MapView.PlaneToGeo(sx, sy, &lat, &lon));
  sample::WalkEpoch here = sample::DemoTownWalk(2)[1];
  here.latDeg = lat * 180 / M_PI;
  here.lonDeg = lon * 180 / M_PI;
  here.speedKnots = 0;
  ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, sample::EpochSentences(here)));
  harness::Advance(500);
  ASSERT_EQ(g_MapView.gpsState, 1);
  // The target: a point of the working map on another street, chosen in the bar's points dialog.
  double tx, ty;
  PlaneAt(on[1], &tx, &ty);
  const int32_t target = g_UserLayer.AddObject(first, tx, ty, nullptr);
  ASSERT_GT(target, 0);
  g_GpsBar.gotoButton.SetState(TSoftButton::kDown, true);
  g_GpsBar.ApplyPointsChoice(TNavPointsDialog::kNavigateTo, target);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_GotoOverlay.active, 1);
  ASSERT_TRUE(g_GotoOverlay.routed) << "guidance laid no route " << int(g_Route.LastFailure());
  const std::vector<TRoutePoint> guidance = g_Route.Points();
  ASSERT_FALSE(guidance.empty());

  // The user's own route, two taps on two streets.
  Command(kCmdRouteByTaps);
  ASSERT_EQ(GetInputMode(), input_mode::kRoute);
  harness::Tap(on[2].x, on[2].y);
  harness::Tap(on[3].x, on[3].y);
  harness::PumpUntilIdle();
  const std::vector<TRoutePoint> users = g_Route.Points();
  ASSERT_FALSE(users.empty());
  ASSERT_TRUE(users.size() != guidance.size() || users.front().x != guidance.front().x ||
              users.front().y != guidance.front().y)
      << "the taps laid no route of their own";

  Command(kCmdNavigation);
  harness::PumpUntilIdle();
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_EQ(g_GotoOverlay.active, 0);
  EXPECT_FALSE(g_GpsBar.gotoButton.IsDown());
  ASSERT_EQ(g_Route.Points().size(), users.size()) << "the user's route was cleared";
  for (size_t i = 0; i < users.size(); ++i) {
    EXPECT_EQ(g_Route.Points()[i].x, users[i].x) << i;
    EXPECT_EQ(g_Route.Points()[i].y, users[i].y) << i;
  }
  EXPECT_EQ(GetInputMode(), input_mode::kRoute);
}

TEST_F(NavigationPoints, OutsideTheMapNothingIsAddedAndAClosedMapIsLeftAlone) {
  // A tap outside the working map's extent: no object, the header list as it was, no dialog.
  const std::vector<uint8_t> header(map->headerList, map->headerList + map->HeaderListLength());
  const int32_t before = map->count;
  g_DefaultPointName = "P1";
  double px, py;
  PlaneAt(Centre(), &px, &py);
  g_UserLayer.pointCode = first;
  // West of the frame: map units are never negative, the point lands on the origin's edge.
  const int32_t outside = g_UserLayer.AddObject(first, px, py - 3.0e6, nullptr);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(map->count, before);
  EXPECT_EQ(std::vector<uint8_t>(map->headerList, map->headerList + map->HeaderListLength()),
            header);
  EXPECT_EQ(g_DefaultPointName, "P1");

  // The working map closed while the dialog is up: Cancel then deletes nothing of it.
  harness::OnDialog(D::kTemplate, [](HWND d) {
    g_UserLayer.Close();
    SendMessageW(d, WM_COMMAND, D::kCancel, 0);
  });
  const POINT c = Centre();
  EXPECT_EQ(SetNavigationPointAt(c.x, c.y), 0);
  ASSERT_EQ(map->count, before + 1);
  EXPECT_NE(map->GetObjectCode(uint16_t(before)), 0);
}

TEST_F(NavigationPoints, TheNavigationButtonInGeodesyModeAsksAndRestartsInNavigationMode) {
  sample::FakeGreis receiver;
  ASSERT_TRUE(receiver.Open());
  receiver.SetElevationMask("12.5");
  // A log left recording from a break: the start offers to resume it or begin a new one. (On a
  // loaded machine the log query can time out, and the plain start question comes instead;
  // either way the start goes on.)
  receiver.SetCurrentLog("rover01", 4096);
  harness::OnDialog(kStartGpsDialog, [&](HWND d) { SendMessageW(d, WM_COMMAND, kStartGpsNew, 0); });
  setenv("VORNA_COM1", receiver.SlavePath().c_str(), 1);
  g_Ini.SetInt("GPSTYPE", 1);
  g_Ini.SetString("GPSCOMNUM_JAVAD", "COM1:");
  g_Ini.SetInt("GPSCOMBR_JAVAD", 115200);
  harness::AnswerMessageBox(L"", IDOK);
  // On a loaded machine a poll of the geodesy bar may miss its reply: the link is taken again.
  harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDYES);
  Command(kCmdGeodesy);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_GpsPort.IsOpen());
  ASSERT_EQ(IsGeodesyConnection(), 1);
  EXPECT_TRUE(receiver.WaitTranscript("print,/par/pos/elm\n", test_wait::kDefaultMs));
  harness::ClearMessageBoxes();
  // Cancel keeps geodesy mode running.
  harness::AnswerMessageBox(L"", IDCANCEL);
  Command(kCmdNavigation);
  EXPECT_TRUE(g_GpsPort.IsOpen());
  EXPECT_EQ(IsGeodesyConnection(), 1);
  harness::AnswerMessageBox(L"", IDOK);
  Command(kCmdNavigation);
  harness::PumpUntilIdle();
  ASSERT_GE(harness::MessageBoxes().size(), 1u);
  // The question names the receiver's log in place of its "%s".
  const std::wstring asked = harness::MessageBoxes().back().text;
  EXPECT_EQ(asked.rfind(L"Выключить режим геодезии? (Файл: ", 0), 0u) << asked.size();
  EXPECT_EQ(asked.find(L"%s"), std::wstring::npos);
  EXPECT_TRUE(g_GpsPort.IsOpen());
  EXPECT_EQ(IsGeodesyConnection(), 0);
  EXPECT_EQ(IsBarButtonChecked(kCmdNavigation), 1);
  EXPECT_EQ(IsBarButtonChecked(kCmdGeodesy), 0);
}

}  // namespace

TEST_F(NavigationPoints, ADirectionPointIsLaidFromThePositionTypedInTheDialog) {
  StartWithFix();
  g_Ini.SetInt("NaviPtDelta", 1);
  g_DefaultPointName = "P1";
  // The point corrected 20 m north (X is the northing, whole metres) and given 10 m to the left.
  harness::OnDialog(D::kTemplate, [](HWND d) {
    wchar_t shown[64] = {};
    GetDlgItemTextW(d, D::kEditX, shown, 64);
    SetDlgItemTextW(d, D::kEditX, std::to_wstring(std::wcstol(shown, nullptr, 10) + 20).c_str());
    SetDlgItemTextW(d, D::kEditDistance, L"10");
    SendMessageW(d, WM_COMMAND, D::kOkLeft, 0);
  });
  GpsFix fix{};
  g_GpsPort.GetFix(&fix);
  int32_t gx = 0, gy = 0;
  map->PlaneToMap(marker::X(g_MapView), marker::Y(g_MapView), &gx, &gy);
  const int32_t before = map->count;
  ASSERT_EQ(AddPointAtGpsPosition(), 1);
  const uint16_t index = uint16_t(before);
  TMapPoint a{}, b{};
  map->GetObjectBounds(index, &a, &b);
  // Centimetres: 20 m north of the fix, within the half metre the shown X was rounded by.
  EXPECT_NEAR(a.x - gx, 2000, 50);
  EXPECT_NEAR(a.y - gy, 0, 1);
  const double angle = std::fmod(std::floor(fix.course) + 360.0, 360.0) * M_PI / 180.0 - M_PI / 2;
  EXPECT_NEAR(b.x - a.x, std::cos(angle) * 1000.0, 1.0);
  EXPECT_NEAR(b.y - a.y, std::sin(angle) * 1000.0, 1.0);
  EXPECT_EQ(Attr(index, 9), "P2");
}

TEST_F(NavigationPoints, CancelAfterTheAttributeFormLeavesTheOfferedDistanceAsItWas) {
  StartWithFix();
  g_Ini.SetInt("NaviPtDelta", 1);
  g_Ini.SetInt("NaviPtDeltaDef", 5);
  // 40 typed, "..." to the attribute form and back, then Cancel: the point is not taken.
  harness::OnDialog(TObjectForm::kTemplate, [](HWND f) { SendMessageW(f, WM_COMMAND, IDCANCEL, 0); });
  harness::OnDialog(D::kTemplate, [](HWND d) {
    SetDlgItemTextW(d, D::kEditDistance, L"40");
    SendMessageW(d, WM_COMMAND, D::kAttributes, 0);
    SendMessageW(d, WM_COMMAND, D::kCancel, 0);
  });
  ASSERT_EQ(AddPointAtGpsPosition(), 0);
  std::wstring offered;
  harness::OnDialog(D::kTemplate, [&](HWND d) {
    wchar_t text[16] = {};
    GetDlgItemTextW(d, D::kEditDistance, text, 16);
    offered = text;
    SendMessageW(d, WM_COMMAND, D::kCancel, 0);
  });
  ASSERT_EQ(AddPointAtGpsPosition(), 0);
  EXPECT_EQ(offered, L"5");
}

TEST_F(NavigationPoints, TheDirectionPointKeepsTheCourseThePointWasTakenWith) {
  StartWithFix();
  g_Ini.SetInt("NaviPtDelta", 1);
  GpsFix taken{};
  g_GpsPort.GetFix(&taken);
  // While the user types, the receiver goes on: the next second reports the opposite course at
  // the same place, and the GPS timer runs in the dialog's loop.
  sample::WalkEpoch next = sample::DemoTownWalk(1)[0];
  next.courseDeg = std::fmod(taken.course + 180.0, 360.0);
  next.second += 1;
  double seen = taken.course;
  harness::OnDialog(D::kTemplate, [&](HWND d) {
    ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, sample::EpochSentences(next)));
    harness::Advance(500);
    GpsFix now{};
    g_GpsPort.GetFix(&now);
    seen = now.course;
    SetDlgItemTextW(d, D::kEditDistance, L"10");
    SendMessageW(d, WM_COMMAND, D::kOkLeft, 0);
  });
  const int32_t before = map->count;
  ASSERT_EQ(AddPointAtGpsPosition(), 1);
  ASSERT_NEAR(seen, next.courseDeg, 0.5);  // the second fix was read while the dialog was open
  TMapPoint a{}, b{};
  map->GetObjectBounds(uint16_t(before), &a, &b);
  // 10 m along the course of the fix the point was taken with, turned a quarter left.
  const double angle = std::fmod(std::floor(taken.course) + 360.0, 360.0) * M_PI / 180.0 - M_PI / 2;
  EXPECT_NEAR(b.x - a.x, std::cos(angle) * 1000.0, 1.0);
  EXPECT_NEAR(b.y - a.y, std::sin(angle) * 1000.0, 1.0);
}
