// Positions the program holds across a change of the view's zone, walked as a user meets it on
// the demo device: the fake receiver standing still (a pole never moves more than the "no move"
// threshold), and the region's sheet drawn two zones east added in the project editor, which
// moves the view's zone from 7 to 8 (or to 9 when the sheet is moved first). Each position is
// checked against its ground worked out from the receiver's degrees or from the tap's own
// ground, not through the program's held numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/input.h"
#include "app/navigation.h"
#include "base/ini_file.h"
#include "base/input_mode.h"
#include "base/ui/file_browser.h"
#include "demo_window_fixture.h"
#include "geodesy/gauss_kruger.h"
#include "gps/echo_sounder.h"
#include "gps/goto_overlay.h"
#include "gps/gps_bar.h"
#include "gps/gps_port.h"
#include "gps/nav_points_dialog.h"
#include "gps/point_properties.h"
#include "maps/mdm_map.h"
#include "maps/user_layer.h"
#include "search/route.h"
#include "edit/measure_tool.h"
#include "settings/settings_dialog.h"
#include "tests/support/browser_taps.h"
#include "tests/support/project_editor_taps.h"
#include "tests/support/gps_lines.h"
#include "tests/support/marker.h"
#include "tests/support/wait_until.h"
#include "tools/sampledata/demo_device.h"
#include "tools/sampledata/demo_town.h"
#include "tools/sampledata/fake_receiver.h"
#include "tools/sampledata/mdm_writer.h"
#include "view/project_maps_dlg.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr uint16_t kDepthAttribute = 1007;

// The WGS 84 degrees' place in `zone`'s plane, as the program's chain puts a fix (S-42).
void GroundIn(uint8_t zone, double latDeg, double lonDeg, double* x, double* y) {
  ASSERT_TRUE(GeoToGk(latDeg * kDeg, lonDeg * kDeg, *x, *y, 6.0 * zone - 3.0));
}

// Metres between two points of one zone's plane.
double Apart(double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

// The numbers of a points-list row ("x:<X> y:<Y>").
void RowNumbers(const TOwnerDrawRow* row, double* x, double* y) {
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->texts.size(), 2u);
  ASSERT_EQ(ParseRowCoordinates(row->texts[1], x, y), 3) << "row text";
}

double EditNumber(HWND dialog, int id) {
  wchar_t text[64] = {};
  GetDlgItemTextW(dialog, id, text, 64);
  return std::wcstod(text, nullptr);
}

class HeldGround : public demo_window::DemoWindow {
 protected:
  void SetUp() override {
    DemoWindow::SetUp();
    if (HasFatalFailure()) return;
    // The demo project with a fresh working map over a whole zone band (zone 7), as the field
    // crew's project stands.
    startup_test::WriteHostFile(harness::HostPath(L"\\Vorna\\Maps\\Demo.mpj"),
                                sample::DemoProjectText() + "\nW");
    ASSERT_EQ(g_MapView.OpenProject(sample::kDemoProjectPath, &g_UserLayer, 0), 0);
    double cx, cy;
    PlaneAt(Centre(), &cx, &cy);
    ASSERT_EQ(g_UserLayer.CreateMap(10000, -2, cx, cy, g_MapView.zone), 1);
    map = g_UserLayer.map;
    ASSERT_EQ(g_MapView.zone, 7);
    ASSERT_EQ(map->zone, 7);
    ASSERT_TRUE(editor_taps::WriteZone9Sheet(harness::HostPath(L"\\Vorna\\Maps\\East.mdm"),
                                             sample::kTownLibraryName));
    g_Ini.SetString("LastPathMap", "\\Vorna\\Maps\\");
    g_Ini.SetInt("GPSDefCodePoint", PointCode());
    g_Ini.SetInt("GPSDefCode", sample::kTownFootpath);
    g_Ini.SetInt("NaviVector", 0);
    g_Ini.SetInt("NaviPtDelta", 0);
    g_Ini.SetInt("GPSGO", 1);
    g_Ini.SetInt("NaviSaveLog", 1);
    g_Ini.SetInt("ECHOACTIVE", 0);
    walk = sample::DemoTownWalk(3);
    InvalidateMainView(1);
    harness::PumpUntilIdle();
  }
  void TearDown() override {
    if (g_GpsPort.IsOpen()) StopNavigationMode(1);
    gps.HangUp();
    echo.HangUp();
    DemoWindow::TearDown();
  }
  uint16_t PointCode() {
    TObjectLibrary* library = g_UserLayer.GetLibrary();
    for (int i = 0; library && i < library->styles.Count(); ++i)
      if ((library->styles.Entry(i)->code & 7) == 1) return library->styles.Entry(i)->code;
    return 0;
  }
  // The project editor as the user works it: Add, the sheet chosen in the browser, moved to the
  // top of the list with Up when `first`, OK.
  void AddSheet(bool first) {
    editor_taps::AddMapOnOpen(L"East.mdm", first);
    Command(kCmdProjectEditor);
    harness::PumpUntilIdle();
  }
  void StartNavigation() {
    ASSERT_TRUE(gps.Open());
    test_gps::UseFakeNmeaOnCom1(gps);
    Command(kCmdNavigation);
    harness::PumpUntilIdle();
    ASSERT_TRUE(g_GpsPort.IsOpen());
  }
  // The receiver on its pole: the walk's first epoch again, `second` seconds on, then a tick.
  void Still(int second) {
    sample::WalkEpoch e = walk[0];
    e.second += second;
    ASSERT_TRUE(test_gps::WriteAndWaitRead(gps, sample::EpochSentences(e)));
    harness::Advance(1000);
    ASSERT_EQ(g_MapView.gpsState, 1);
  }
  // Map units of the working map at the pole's ground, worked out in the map's own zone.
  TMapPoint PoleInMap() {
    double x = 0, y = 0;
    GroundIn(map->zone, walk[0].latDeg, walk[0].lonDeg, &x, &y);
    TMapPoint p{};
    map->PlaneToMap(x, y, &p.x, &p.y);
    return p;
  }
  // The GPS bar's go-to button tapped: the navigation points list opens.
  void TapGoto() {
    const TSoftButton& b = g_GpsBar.gotoButton;
    POINT p{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    ClientToScreen(g_GpsBar.window, &p);
    harness::Tap(p.x, p.y);
    harness::PumpUntilIdle();
  }
  // The working map's units are centimetres: 0.5 m is 50 of them.
  static constexpr double kHalfMetre = 50;

  TMdmMap* map = nullptr;
  sample::FakeReceiver gps, echo;
  std::vector<sample::WalkEpoch> walk;
};

// The GPS point key and the sounder's depth after the zone change store the pole's ground, and
// the marker is drawn over it. The marker kept its zone-7 numbers: the point went 620 km off.
TEST_F(HeldGround, AGpsPointAndADepthTakenStandingStillAfterAZoneChangeLieOnThePole) {
  ASSERT_TRUE(echo.Open());
  const uint16_t depthCode = PointCode();
  test_gps::UseFakeSounderOnCom3(echo, depthCode);
  StartNavigation();
  ASSERT_TRUE(g_EchoSounder.IsOpen());
  Still(0);
  Still(1);
  // The user brings the marker into view, a little off the centre.
  g_MapView.CenterOn(marker::X(g_MapView) + 60, marker::Y(g_MapView) - 40, 0);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  int32_t sx = 0, sy = 0, nx = 0, ny = 0;
  g_MapView.PlaneToScreen(marker::X(g_MapView), marker::Y(g_MapView), &sx, &sy, 1);
  AddSheet(false);
  ASSERT_EQ(g_MapView.zone, 8);
  Still(2);

  // The marker on the pole's ground in the view's new zone, drawn where it was drawn before
  // (the view stayed on its ground; the grid turns by a pixel at most across the screen).
  double gx = 0, gy = 0;
  GroundIn(8, walk[0].latDeg, walk[0].lonDeg, &gx, &gy);
  EXPECT_LT(Apart(marker::X(g_MapView), marker::Y(g_MapView), gx, gy), 0.5);
  g_MapView.PlaneToScreen(marker::X(g_MapView), marker::Y(g_MapView), &nx, &ny, 1);
  EXPECT_NEAR(nx, sx, 2);
  EXPECT_NEAR(ny, sy, 2);

  // The point key.
  harness::OnDialog(TPointPropertiesDialog::kTemplate,
                    [](HWND d) { SendMessageW(d, WM_COMMAND, TPointPropertiesDialog::kOk, 0); });
  const int32_t before = map->count;
  RunButtonAction(w, button_action::kGpsPoint, 0xC1);
  harness::PumpUntilIdle();
  ASSERT_EQ(map->count, before + 1);
  const TMapPoint pole = PoleInMap();
  TMapPoint corner{};
  map->GetObjectBounds(uint16_t(before), &corner, nullptr);
  EXPECT_NEAR(corner.x, pole.x, kHalfMetre);
  EXPECT_NEAR(corner.y, pole.y, kHalfMetre);

  // A depth at anchor.
  ASSERT_TRUE(echo.WriteSentence("SDDBT,12.3,f,3.7,M,2.0,F"));
  ASSERT_TRUE(test_wait::Until([] { return g_EchoSounder.GetDepthsRead() == 1; }));
  const int32_t beforeDepth = map->count;
  Still(3);
  ASSERT_EQ(map->count, beforeDepth + 1);
  float depth = 0;
  ASSERT_TRUE(map->GetIntAttr(uint16_t(beforeDepth), kDepthAttribute, &depth));
  EXPECT_EQ(depth, 3.7f);
  map->GetObjectBounds(uint16_t(beforeDepth), &corner, nullptr);
  EXPECT_NEAR(corner.x, pole.x, kHalfMetre);
  EXPECT_NEAR(corner.y, pole.y, kHalfMetre);
}

// Navigation with the track off, the zone change, then the track key: the track starts at the
// pole. The held fix stayed in zone-7 numbers: its first vertex lay 621 km off.
TEST_F(HeldGround, ATrackBegunFromTheHeldFixAfterAZoneChangeStartsAtThePole) {
  g_Ini.SetInt("NaviSaveLog", 0);
  StartNavigation();
  ASSERT_EQ(g_UserLayer.recording, 0u);
  Still(0);
  Still(1);
  AddSheet(false);
  ASSERT_EQ(g_MapView.zone, 8);
  RunButtonAction(w, button_action::kToggleTrackLog, 0xC2);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_UserLayer.recording, 1u);
  TPointBuf got;
  ASSERT_GT(map->GetObjectVertices(g_UserLayer.current, &got), 0);
  const TMapPoint pole = PoleInMap();
  EXPECT_NEAR(got.points[0].x, pole.x, kHalfMetre);
  EXPECT_NEAR(got.points[0].y, pole.y, kHalfMetre);
}

// The ruler: two taps 30 m apart, the zone change, the second spot's ground tapped again: the
// total stays 30 m (within the tap's pixel) and the line is drawn on the screen. The old taps
// were read in the new zone: 624.5 km.
TEST_F(HeldGround, TheRulerKeepsItsTapsOnTheirGroundAcrossAZoneChange) {
  g_MapView.SetScale(1000);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  const double pixel = 1 / g_MapView.pixelsPerMetre;
  const POINT c = Centre();
  const POINT a{c.x - 20, c.y}, b{a.x + LONG(std::lround(30 * g_MapView.pixelsPerMetre)), c.y};
  double bx = 0, by = 0;
  PlaneAt(b, &bx, &by);
  double blat = 0, blon = 0;
  ASSERT_TRUE(g_MapView.PlaneToGeo(bx, by, &blat, &blon));
  CheckBarButton(kCmdRuler, 1);
  Command(kCmdRuler);
  harness::Tap(a.x, a.y);
  harness::Tap(b.x, b.y);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_MeasureTool.count, 2);
  const double first = g_MeasureTool.total;
  EXPECT_NEAR(first, 30, 2 * pixel);

  AddSheet(false);
  ASSERT_EQ(g_MapView.zone, 8);
  double nx = 0, ny = 0;
  ASSERT_TRUE(GeoToGk(blat, blon, nx, ny, 45));
  int32_t sx = 0, sy = 0;
  g_MapView.PlaneToScreen(nx, ny, &sx, &sy, 1);
  ASSERT_TRUE(sx > 0 && sx < 240 && sy > 30 && sy < 290) << sx << "," << sy;
  harness::Tap(sx, sy);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_MeasureTool.count, 3);
  EXPECT_NEAR(g_MeasureTool.total, first, 2 * pixel);
  // The drawn line: the first tap's ground is on the screen, where the zone puts it.
  double alat = 0, alon = 0, ax = 0, ay = 0;
  {
    double px = 0, py = 0;
    // The first tap's ground, from its pixel in the old view through the old zone.
    const double dx = (b.x - a.x) * pixel;
    px = bx;
    py = by - dx;
    ASSERT_TRUE(GkToGeo(px, py, alat, alon, 39));
  }
  ASSERT_TRUE(GeoToGk(alat, alon, ax, ay, 45));
  g_MapView.PlaneToScreen(ax, ay, &sx, &sy, 1);
  EXPECT_TRUE(sx > 0 && sx < 240 && sy > 0 && sy < 320) << sx << "," << sy;
}

// A route laid over the streets stays on them after the zone change: as many red pixels on the
// screen (within a tenth: the grid turns a little), none of them off the streets' ground. The
// route's points were read in the new zone and vanished from the screen.
TEST_F(HeldGround, ALaidRouteStaysOnItsStreetsAcrossAZoneChange) {
  harness::OnDialog(TFileBrowser::kOpenTemplate,
                    [](HWND b) { test_taps::ChooseInBrowser(b, L"Streets.mvw"); });
  Command(kCmdRoadGraph);
  ASSERT_EQ(g_Route.IsBound(), 1);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  auto red = [] {
    int n = 0;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) n += harness::ScreenPixel(x, y) == RGB(255, 0, 0);
    return n;
  };
  const int redBefore = red();
  double x1, y1, x2, y2;
  sample::TownToPlane(0.5, 0.6, &x1, &y1);
  sample::TownToPlane(2.5, 2.6, &x2, &y2);
  int32_t s1x, s1y, s2x, s2y;
  g_MapView.PlaneToScreen(x1, y1, &s1x, &s1y, 1);
  g_MapView.PlaneToScreen(x2, y2, &s2x, &s2y, 1);
  Command(kCmdRouteByTaps);
  harness::Tap(s1x, s1y);
  harness::PumpUntilIdle();
  harness::Tap(s2x, s2y);
  harness::PumpUntilIdle();
  ASSERT_GE(g_Route.Points().size(), 4u);
  const int laid = red() - redBefore;
  ASSERT_GT(laid, 300);
  // A route vertex's ground, from the zone-7 numbers it was laid with.
  const TRoutePoint v = g_Route.Points()[1];
  double vlat = 0, vlon = 0;
  ASSERT_TRUE(GkToGeo(v.x, v.y, vlat, vlon, 39));

  AddSheet(false);
  ASSERT_EQ(g_MapView.zone, 8);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  const int after = red() - redBefore;
  EXPECT_GT(after, laid * 9 / 10);
  EXPECT_LT(after, laid * 11 / 10);
  double wx = 0, wy = 0;
  ASSERT_TRUE(GeoToGk(vlat, vlon, wx, wy, 45));
  EXPECT_LT(Apart(g_Route.Points()[1].x, g_Route.Points()[1].y, wx, wy), 0.01);
}

// Guidance to a point 424 m from the pole; the sheet moved first takes the view's zone from 7
// to 9; the next fix's caption tells the same distance (within the plane's scale, under 1 %).
// The target's zone-7 numbers read in zone 9 gave "Dist:1251.5 км".
TEST_F(HeldGround, TheNavigationTargetKeepsItsGroundAcrossAZoneChange) {
  StartNavigation();
  Still(0);
  double px = 0, py = 0;
  GroundIn(7, walk[0].latDeg, walk[0].lonDeg, &px, &py);
  // The target 300 m north and 300 m east of the pole.
  const double tx = px + 300, ty = py + 300;
  double tlat = 0, tlon = 0;
  ASSERT_TRUE(GkToGeo(tx, ty, tlat, tlon, 39));
  g_GotoOverlay.SetTarget(tx, ty);
  ASSERT_EQ(g_GotoOverlay.active, 1);
  EXPECT_NEAR(g_GotoOverlay.distance, 424.26, 0.5);

  AddSheet(true);
  ASSERT_EQ(g_MapView.zone, 9);
  // The receiver steps off its pole to the walk's second epoch.
  ASSERT_TRUE(test_gps::WriteAndWaitRead(gps, sample::EpochSentences(walk[1])));
  harness::Advance(1000);
  double fx = 0, fy = 0, gx = 0, gy = 0;
  GroundIn(7, walk[1].latDeg, walk[1].lonDeg, &fx, &fy);
  const double want = Apart(fx, fy, tx, ty);
  EXPECT_NEAR(g_GotoOverlay.distance, want, want / 100);
  wchar_t caption[160];
  g_GotoOverlay.FormatCaption(caption, 160);
  EXPECT_EQ(std::wstring(caption).find(L"км"), std::wstring::npos) << caption;
  // The dashed line's target end is drawn on the target's ground in zone 9.
  ASSERT_TRUE(GeoToGk(tlat, tlon, gx, gy, 51));
  double hx = 0, hy = 0;
  ASSERT_TRUE(g_MapView.Place(g_GotoOverlay.target, &hx, &hy));
  EXPECT_LT(Apart(hx, hy, gx, gy), 0.01);
}

// The sheet of zone 9 moved to the top of the list: the view's zone goes 7 -> 9 and the view
// stays on the ground it showed (its centre within half a metre).
TEST_F(HeldGround, MovingASheetOfAZoneTwoAwayFirstKeepsTheViewOnItsGround) {
  double cx = 0, cy = 0, lat = 0, lon = 0;
  g_MapView.GetCenter(&cx, &cy, 0);
  ASSERT_TRUE(g_MapView.PlaneToGeo(cx, cy, &lat, &lon));
  AddSheet(true);
  ASSERT_EQ(g_MapView.zone, 9);
  ASSERT_TRUE(IsGkZone(g_MapView.zone));
  double nx = 0, ny = 0, wx = 0, wy = 0;
  g_MapView.GetCenter(&nx, &ny, 0);
  ASSERT_TRUE(GeoToGk(lat, lon, wx, wy, 51));
  EXPECT_LT(Apart(nx, ny, wx, wy), 0.5);
}

}  // namespace

namespace {

// A catalogue point of the working map's zone (its easting 7xxxxxx) typed into the point dialog
// while the view counts in zone 8: the point lands on the catalogue's ground. Read in the view's
// zone it went about 600 km off, outside the working map, and was refused.
TEST_F(HeldGround, CoordinatesTypedInThePointDialogAreReadInTheZoneTheirEastingNames) {
  AddSheet(false);
  ASSERT_EQ(g_MapView.zone, 8);
  double px = 0, py = 0;
  GroundIn(7, walk[0].latDeg, walk[0].lonDeg, &px, &py);
  int32_t mx = 0, my = 0;
  map->PlaneToMap(px, py, &mx, &my);
  const int32_t added = map->AddPointObject(PointCode(), mx + 1000, my + 1000, 0);
  ASSERT_GT(added, 0);
  TObjectRef ref{};
  ref.map = g_MapView.GetVectorMapCount() - 1;
  ref.object = uint16_t(added);
  auto typeAndOk = [](double x, double y) {
    harness::OnDialog(TPointPropertiesDialog::kTemplate, [x, y](HWND d) {
      wchar_t text[64];
      std::swprintf(text, 64, L"%.2f", x);
      SetDlgItemTextW(d, TPointPropertiesDialog::kEditX, text);
      std::swprintf(text, 64, L"%.2f", y);
      SetDlgItemTextW(d, TPointPropertiesDialog::kEditY, text);
      SendMessageW(d, WM_COMMAND, TPointPropertiesDialog::kOk, 0);
      // A refused value keeps the dialog open: Cancel then ends it (after an OK taken it
      // changes nothing, the first answer counts), and the dialog answers 0.
      SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
    });
  };
  typeAndOk(px, py);
  ASSERT_EQ(ShowPointPropertiesDialog(ref, 0, nullptr), 1);
  TMapPoint corner{};
  map->GetObjectBounds(ref.object, &corner, nullptr);
  EXPECT_NEAR(corner.x, mx, 2);
  EXPECT_NEAR(corner.y, my, 2);

  // Ten metres north of that ground typed in the view's zone 8: read as the view's.
  double vx = 0, vy = 0;
  GroundIn(8, walk[0].latDeg, walk[0].lonDeg, &vx, &vy);
  typeAndOk(vx + 10, vy);
  ASSERT_EQ(ShowPointPropertiesDialog(ref, 0, nullptr), 1);
  map->GetObjectBounds(ref.object, &corner, nullptr);
  double gx = 0, gy = 0;
  map->MapToViewPlane(corner.x, corner.y, &gx, &gy);
  EXPECT_LT(Apart(gx, gy, vx + 10, vy), 0.05);
}

// Two zones from home (the zone-9 sheet moved first, the view in zone 9) the view's eastings
// over the town read 86xxxxx: their prefix names zone 8. What the program shows or writes in the
// view's numbers must not be read back by that prefix.

// The point dialog's X edited alone: the Y left as shown is read in the zone it was shown in,
// and the point moves by what was typed. Read by the shown Y's prefix while the dialog showed
// the view's numbers it went hundreds of kilometres off.
TEST_F(HeldGround, AnXEditedAloneTwoZonesFromHomeMovesThePointByWhatWasTyped) {
  AddSheet(true);
  ASSERT_EQ(g_MapView.zone, 9);
  const TMapPoint pole = PoleInMap();
  const int32_t added = map->AddPointObject(PointCode(), pole.x, pole.y, 0);
  ASSERT_GT(added, 0);
  TObjectRef ref{};
  ref.map = g_MapView.GetVectorMapCount() - 1;
  ref.object = uint16_t(added);
  double shownX = 0, shownY = 0;
  harness::OnDialog(TPointPropertiesDialog::kTemplate, [&](HWND d) {
    wchar_t text[64] = {};
    GetDlgItemTextW(d, TPointPropertiesDialog::kEditX, text, 64);
    shownX = std::wcstod(text, nullptr);
    GetDlgItemTextW(d, TPointPropertiesDialog::kEditY, text, 64);
    shownY = std::wcstod(text, nullptr);
    std::swprintf(text, 64, L"%.0f", shownX + 10);
    SetDlgItemTextW(d, TPointPropertiesDialog::kEditX, text);
    SendMessageW(d, WM_COMMAND, TPointPropertiesDialog::kOk, 0);
    SendMessageW(d, WM_COMMAND, IDCANCEL, 0);  // ends a dialog that refused its OK
  });
  ASSERT_EQ(ShowPointPropertiesDialog(ref, 0, nullptr), 1);
  // Shown in the numbers of the zone whose band holds the point, which their prefix names.
  ASSERT_EQ(GkZoneOfEasting(shownY), 7);
  double tx = 0, ty = 0;  // what was typed, in the view's zone
  ASSERT_TRUE(GkReprojectToZone(shownX + 10, shownY, 7, g_MapView.zone, tx, ty));
  TMapPoint corner{};
  map->GetObjectBounds(ref.object, &corner, nullptr);
  double gx = 0, gy = 0;
  map->MapToViewPlane(corner.x, corner.y, &gx, &gy);
  EXPECT_LT(Apart(gx, gy, tx, ty), 1.0);
}

// The point dialog's Y corrected by ten metres two zones from home: the point moves ten metres.
// The dialog showed the view's numbers, whose easting's prefix names the zone between, and read
// the typed Y by that prefix: the point went hundreds of kilometres off and was refused.
TEST_F(HeldGround, AYCorrectedTwoZonesFromHomeMovesThePointByWhatWasTyped) {
  AddSheet(true);
  ASSERT_EQ(g_MapView.zone, 9);
  const TMapPoint pole = PoleInMap();
  const int32_t added = map->AddPointObject(PointCode(), pole.x, pole.y, 0);
  ASSERT_GT(added, 0);
  TObjectRef ref{};
  ref.map = g_MapView.GetVectorMapCount() - 1;
  ref.object = uint16_t(added);
  harness::OnDialog(TPointPropertiesDialog::kTemplate, [&](HWND d) {
    wchar_t text[64] = {};
    GetDlgItemTextW(d, TPointPropertiesDialog::kEditY, text, 64);
    std::swprintf(text, 64, L"%.0f", std::wcstod(text, nullptr) + 10);
    SetDlgItemTextW(d, TPointPropertiesDialog::kEditY, text);
    SendMessageW(d, WM_COMMAND, TPointPropertiesDialog::kOk, 0);
    SendMessageW(d, WM_COMMAND, IDCANCEL, 0);  // ends a dialog that refused its OK
  });
  ASSERT_EQ(ShowPointPropertiesDialog(ref, 0, nullptr), 1);
  TMapPoint corner{};
  map->GetObjectBounds(ref.object, &corner, nullptr);
  double gx = 0, gy = 0, px = 0, py = 0;
  map->MapToViewPlane(corner.x, corner.y, &gx, &gy);
  map->MapToViewPlane(pole.x, pole.y, &px, &py);
  // Ten metres on the ground; the view's plane, 14 degrees off its meridian, stretches them 1 %.
  EXPECT_NEAR(Apart(gx, gy, px, py), 10.0, 0.3);
}

// The navigation points list two zones from home shows each point's numbers as the point dialog
// shows and reads them, in the zone whose band holds the point, which their prefix names: a row's
// Y typed into the point dialog 10 m on moves the point 10 m, and the rows of an edited point and
// of one added at the view's centre say where they are. The list showed the view's numbers, whose
// prefix names the zone between: typed back they lay 600 km off, and the point dialog refused them.
TEST_F(HeldGround, ThePointsListTwoZonesFromHomeShowsNumbersThatTypedBackNameTheirGround) {
  AddSheet(true);
  ASSERT_EQ(g_MapView.zone, 9);
  const TMapPoint pole = PoleInMap();
  const int32_t added = map->AddPointObject(PointCode(), pole.x, pole.y, 0);
  ASSERT_GT(added, 0);
  ASSERT_TRUE(map->SetStrAttr(uint16_t(added), TPointPropertiesDialog::kAttrName, "Pole"));
  StartNavigation();
  double listedX = 0, listedY = 0, dialogX = 0, dialogY = 0, editedX = 0, editedY = 0;
  double newX = 0, newY = 0;
  int rowsBefore = 0, rowsAfter = 0;
  harness::OnDialog(TNavPointsDialog::kTemplate, [&](HWND d) {
    TOwnerDrawList& list = g_NavPointsDialog.list;
    const int at = list.FindRow(uint32_t(added));
    RowNumbers(list.Row(at), &listedX, &listedY);
    harness::OnDialog(TPointPropertiesDialog::kTemplate, [&](HWND p) {
      dialogX = EditNumber(p, TPointPropertiesDialog::kEditX);
      dialogY = EditNumber(p, TPointPropertiesDialog::kEditY);
      wchar_t text[64] = {};
      std::swprintf(text, 64, L"%.0f", listedY + 10);
      SetDlgItemTextW(p, TPointPropertiesDialog::kEditY, text);
      SendMessageW(p, WM_COMMAND, TPointPropertiesDialog::kOk, 0);
      SendMessageW(p, WM_COMMAND, IDCANCEL, 0);  // ends a dialog that refused its OK
    });
    SendMessageW(d, WM_COMMAND, TNavPointsDialog::kCmdEdit, 0);
    RowNumbers(list.Row(at), &editedX, &editedY);
    // A point added at the view's centre, its row appended.
    harness::OnDialog(TPointPropertiesDialog::kTemplate, [](HWND p) {
      SendMessageW(p, WM_COMMAND, TPointPropertiesDialog::kOk, 0);
    });
    rowsBefore = list.RowCount();
    SendMessageW(d, WM_COMMAND, TNavPointsDialog::kAdd, 0);
    rowsAfter = list.RowCount();
    if (rowsAfter > rowsBefore) RowNumbers(list.Row(rowsAfter - 1), &newX, &newY);
    SendMessageW(d, WM_COMMAND, TNavPointsDialog::kClose, 0);
  });
  TapGoto();
  ASSERT_FALSE(HasFailure());

  double x7 = 0, y7 = 0;
  GroundIn(7, walk[0].latDeg, walk[0].lonDeg, &x7, &y7);
  EXPECT_EQ(GkZoneOfEasting(listedY), 7);
  EXPECT_LT(Apart(listedX, listedY, x7, y7), 1.0) << "the row names the pole's ground";
  EXPECT_EQ(dialogX, listedX);
  EXPECT_EQ(dialogY, listedY);
  // The pole's point 10 m east on the ground, and its row says so.
  TMapPoint corner{};
  map->GetObjectBounds(uint16_t(added), &corner, nullptr);
  double mx = 0, my = 0;
  map->MapToPlane(corner.x, corner.y, &mx, &my);  // the working map's own zone, 7
  EXPECT_LT(Apart(mx, my, listedX, listedY + 10), 1.0);
  EXPECT_EQ(GkZoneOfEasting(editedY), 7);
  EXPECT_LT(Apart(editedX, editedY, mx, my), 1.0);
  // The added point's row: the view's centre on its ground.
  ASSERT_EQ(rowsAfter, rowsBefore + 1);
  double cx = 0, cy = 0, c7x = 0, c7y = 0;
  g_MapView.GetCenter(&cx, &cy, 0);
  ASSERT_TRUE(GkReprojectToZone(cx, cy, 9, 7, c7x, c7y));
  EXPECT_EQ(GkZoneOfEasting(newY), 7);
  EXPECT_LT(Apart(newX, newY, c7x, c7y), 1.0);
}

// The navigation page's S-42 position of the fix two zones from home: in the numbers whose prefix
// names their zone, the pole's in zone 7. It showed the view's numbers, prefixed 8.
TEST_F(HeldGround, TheNavigationPageTwoZonesFromHomeShowsTheFixInNumbersTheirPrefixNames) {
  AddSheet(true);
  ASSERT_EQ(g_MapView.zone, 9);
  g_Ini.SetInt("NaviDatum", 1);  // S-42 plane numbers
  StartNavigation();
  Still(0);
  double shownX = 0, shownY = 0;
  harness::OnDialog(108, [&](HWND d) {
    const HWND page = TSettingsDialog::Page(settings_tab::kNavigation);
    shownX = EditNumber(page, 2314);
    shownY = EditNumber(page, 2315);
    SendMessageW(d, WM_COMMAND, 4, 0);  // Cancel
  });
  Command(kCmdSettings);
  harness::PumpUntilIdle();
  double x7 = 0, y7 = 0;
  GroundIn(7, walk[0].latDeg, walk[0].lonDeg, &x7, &y7);
  EXPECT_EQ(GkZoneOfEasting(shownY), 7);
  EXPECT_LT(Apart(shownX, shownY, x7, y7), 0.5);
}

// The project saved with the view two zones from home opens on the ground it showed: its corners
// are written in numbers whose prefix names their zone.
TEST_F(HeldGround, AProjectSavedTwoZonesFromHomeOpensOnItsGround) {
  AddSheet(true);
  ASSERT_EQ(g_MapView.zone, 9);
  double cx = 0, cy = 0;
  g_MapView.GetCenter(&cx, &cy, 1);
  const TGroundPoint centre = g_MapView.Ground(cx, cy);
  double wx = 0, wy = 0, ex = 0, ey = 0;
  g_MapView.ScreenToPlane(0, 0, &wx, &wy, 1);
  g_MapView.ScreenToPlane(240, 0, &ex, &ey, 1);
  const double halfWidth = Apart(wx, wy, ex, ey) / 2;
  ASSERT_EQ(g_MapView.SaveProject("\\Vorna\\Maps\\Far.mpj"), 0);
  g_MapView.CenterOn(cx + 50000, cy, 0);  // elsewhere meanwhile
  ASSERT_EQ(g_MapView.OpenProject("\\Vorna\\Maps\\Far.mpj", &g_UserLayer, 1), 0);
  InvalidateMainView(1);
  harness::PumpUntilIdle();  // the paint fits the view to the corners
  ASSERT_EQ(g_MapView.zone, 9);
  double nx = 0, ny = 0, tx = 0, ty = 0;
  g_MapView.GetCenter(&nx, &ny, 1);
  ASSERT_TRUE(centre.In(9, &tx, &ty));
  EXPECT_LT(Apart(nx, ny, tx, ty), halfWidth) << "metres from the centre saved";
}

// The almanac's base point picked on the map two zones from home is stored on the tapped ground:
// the settings read it back by its easting's prefix.
TEST_F(HeldGround, AnAlmanacBasePickedTwoZonesFromHomeIsStoredOnTheTappedGround) {
  AddSheet(true);
  ASSERT_EQ(g_MapView.zone, 9);
  const POINT tap = Centre();
  double tx = 0, ty = 0, lat = 0, lon = 0;
  PlaneAt(tap, &tx, &ty);
  ASSERT_TRUE(GkToGeo(tx, ty, lat, lon, 51));  // the tapped ground, from zone 9's meridian
  SetInputMode(input_mode::kAlmanacBase);
  harness::OnDialog(108, [](HWND d) { SendMessageW(d, WM_COMMAND, 4, 0); });  // Cancel
  harness::Tap(tap.x, tap.y);
  harness::PumpUntilIdle();
  double slat = 0, slon = 0;
  ASSERT_TRUE(GkToGeo(g_Ini.GetFloat("AlmBaseX"), g_Ini.GetFloat("AlmBaseY"), slat, slon, -1));
  const double metre = 1.0 / 6371000;
  EXPECT_LT(std::hypot(slat - lat, (slon - lon) * std::cos(lat)) / metre, 2.0)
      << "whole metres as stored";
}

}  // namespace
