// Raster and vector maps of the demo device's project over the started program, as a user meets
// them: two calibrated pictures reordered in the project editor and then calibrated, a picture of
// the neighbouring zone calibrated, a picture cut short by an interrupted copy, and a map whose
// storage card is away for a moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/auto_actions.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "base/idle_clock.h"
#include "base/ini_file.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "edit/method_picker.h"
#include "edit/tool_panel.h"
#include "geodesy/gauss_kruger.h"
#include "maps/user_layer.h"
#include "platform/harness.h"
#include "platform/win.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/tool_panel_taps.h"
#include "tools/sampledata/demo_device.h"
#include "tools/sampledata/demo_town.h"
#include "tools/sampledata/image_writer.h"
#include "tools/sampledata/mdm_writer.h"
#include "tools/sampledata/render_fixture.h"
#include "view/map_view.h"
#include "view/picture_map.h"
#include "view/point_lists.h"
#include "view/project_maps_dlg.h"

namespace {

using tool_taps::TapButton;
using tool_taps::TapPanel;

std::string Host(const std::string& device) { return harness::HostPath(std::wstring(device.begin(), device.end())); }

// A 200 x 200 JPEG over the demo town, north up, its top-left corner `north` metres north of the
// town's north-west corner; the calibration through the program's own writer.
void WriteTownPicture(const std::string& device, double north) {
  double x1, y1, x2, y2;
  sample::DemoTownExtent(&x1, &y1, &x2, &y2);
  const double size = std::max(x2 - x1, y2 - y1) / 200;
  sample::JpegSpec plan;
  plan.width = plan.height = 200;
  ASSERT_TRUE(sample::WriteJpeg(Host(device), plan));
  TPointList points;
  points.Append(TListPoint{x2 + north, y1, 0, 0, 0});
  points.Append(TListPoint{x2 + north - 200 * size, y1 + 200 * size, 0, 200, 200});
  std::string calibration = device.substr(0, device.size() - 4) + ".@@@";
  ASSERT_EQ(WriteCalibrationFile(calibration.c_str(), points), 0);
}

// The demo project with extra lines after its corners (raster lines may stand anywhere).
void WriteProject(const std::string& extraLines) {
  std::string text = sample::DemoProjectText();
  const size_t second = text.find('\n', text.find('\n') + 1);
  text.insert(second, extraLines);
  startup_test::WriteHostFile(Host(sample::kDemoProjectPath), text);
}

// The points of a ".@@@" calibration: its lines after the two header lines.
std::vector<TListPoint> ReadPlaneCalibration(const std::string& device) {
  std::istringstream in(startup_test::ReadHostFile(Host(device)));
  std::vector<TListPoint> points;
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    TListPoint p;
    if (n >= 2 && std::istringstream(line) >> p.px >> p.py >> p.x >> p.y) points.push_back(p);
  }
  return points;
}

void TapControl(HWND dialog, int id) {
  RECT rc{};
  ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, id), &rc)) << id;
  harness::Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

class RasterMapsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::Start();
    ASSERT_EQ(sample::WriteDemoDevice(harness::Root()), "");
    startup_test::PlentyOfMemory();
  }
  void Start() {
    main = startup_test::MakeMainWindow("");
    ASSERT_NE(main, nullptr);
    harness::PumpUntilIdle();
  }
  void TearDown() override {
    g_ToolPanel.Show(0);
    g_UserLayer.Close();
    if (main) DestroyWindow(main);
    harness::Stop();
  }
  // The screen point of the map area's centre pixel.
  POINT Centre() const {
    const RECT& v = g_MapView.viewRect;
    POINT p{(v.left + v.right) / 2, (v.top + v.bottom) / 2};
    ClientToScreen(main, &p);
    return p;
  }
  // Opens the construction tools on the working map (vector map `work`) and picks method 5.
  void OpenCalibrationTool(int work) {
    ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(), work), 1);
    SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
    harness::PumpUntilIdle();
    harness::OnDialog(TMethodPicker::kTemplate, [](HWND dialog) {
      POINT p{4 + 44 * (5 % 5) + 21, 4 + 44 * (5 / 5) + 21};
      ClientToScreen(dialog, &p);
      harness::Tap(p.x, p.y);
    });
    TapPanel(20, 20);
    ASSERT_EQ(g_ToolPanel.method, 5);
  }
  // In the calibration tool with the both-maps view: Add point, then a stroke from 12 px beside
  // the pixel's place (its ground) to the pixel. The point as the tool holds it.
  TListPoint AddPointByStroke(TPictureMap& picture, int32_t px, int32_t py) {
    TapButton(TToolPanel::kAddPoint);
    double x, y;
    picture.PixelToPlane(px, py, &x, &y);
    g_MapView.CenterOn(x, y, 0);
    InvalidateMainView(1);
    harness::PumpUntilIdle();
    int32_t sx, sy;
    picture.PixelToScreen(px, py, &sx, &sy);
    POINT a{sx + 12, sy + 8}, b{sx, sy};
    ClientToScreen(main, &a);
    ClientToScreen(main, &b);
    harness::Drag(a.x, a.y, b.x, b.y);
    harness::PumpUntilIdle();
    const TPointList& list = ViewLists(g_MapView).calibrationPoints;
    return *list.At(list.Count() - 1);
  }
  HWND main = nullptr;
};

}  // namespace

// Moving a raster line in the project editor changes which picture lies on top; the one the view
// then draws through is the one the calibration tool edits, without a pan or zoom in between.
TEST_F(RasterMapsE2e, UpInTheProjectEditorThenTheCalibrationToolWorkOnOnePicture) {
  WriteTownPicture("\\Vorna\\Maps\\pa.jpg", 0);
  WriteTownPicture("\\Vorna\\Maps\\pb.jpg", 50);
  WriteProject("\n0\t0\tpa.jpg\n0\t0\tpb.jpg");
  Start();
  ASSERT_EQ(g_MapView.GetRasterMapCount(), 2);
  ASSERT_EQ(g_MapView.activeRaster, 1);  // pb, the last
  harness::OnDialog(TProjectMapsDlg::kTemplate, [](HWND d) {
    SendDlgItemMessageW(d, TProjectMapsDlg::kList, LB_SETCURSEL, 1, 0);  // pb
    TapControl(d, TProjectMapsDlg::kUp);
    TapControl(d, IDOK);
  });
  SendMessageW(main, WM_COMMAND, kCmdProjectEditor, 0);
  harness::PumpUntilIdle();
  ASSERT_STREQ(g_MapView.GetRasterMap(1)->path, "\\Vorna\\Maps\\pa.jpg");
  ASSERT_EQ(g_MapView.activeRaster, 1);
  auto* pa = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(1));
  ASSERT_NE(pa, nullptr);
  // The view draws and taps through pa.
  for (int32_t sx : {30, 120, 200}) {
    double x = 0, y = 0, ax = 0, ay = 0;
    g_MapView.ScreenToPlane(sx, 150, &x, &y, 1);
    pa->ScreenToPlane(sx, 150, &ax, &ay);
    EXPECT_EQ(x, ax) << sx;
    EXPECT_EQ(y, ay) << sx;
  }

  // The calibration tool (method 5 from the picker) takes pa's points.
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  const TPointList& list = ViewLists(g_MapView).calibrationPoints;
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0)->x, pa->points.At(0)->x);
  EXPECT_EQ(list.At(0)->y, pa->points.At(0)->y);
}

// A zone-8 picture of the ground at 55.7 N 42.3 E beside a zone-7 map of it: the view shows zone 7.
// The calibration tool shows the picture's points on their own pixels; applied unchanged it
// writes back the old coordinates; a point moved by a stroke (from the ground, to the pixel) is
// written in zone 8 at the ground where the stroke began.
TEST_F(RasterMapsE2e, TheCalibrationToolOnAPictureOfTheNeighbouringZoneKeepsItsZone) {
  constexpr double kDeg = 3.14159265358979323846 / 180.0, lat = 55.7 * kDeg, lon = 42.3 * kDeg;
  double x7, y7, x8, y8;  // the ground's centre in either zone
  ASSERT_TRUE(GeoToGkSameDatum(lat, lon, x7, y7, 39.0));
  ASSERT_TRUE(GeoToGkSameDatum(lat, lon, x8, y8, 45.0));
  // A small zone-7 map at the centre (the points lie outside it, on the picture alone).
  sample::MdmSpec ground = sample::RenderMap();
  ground.x1 = x7 - 50, ground.x2 = x7 + 50, ground.y1 = y7 - 40, ground.y2 = y7 + 40;
  ASSERT_TRUE(sample::WriteRenderFixture(harness::Root(), "\\Vorna\\Maps\\Ground.mdm", ground));
  // A 400 x 400 picture, a metre a pixel, north up, in zone 8, calibrated by two inner pixels.
  sample::JpegSpec plan;
  plan.width = plan.height = 400;
  plan.quality = 100;
  ASSERT_TRUE(sample::WriteJpeg(Host("\\Vorna\\Maps\\Ground.jpg"), plan));
  const double top = x8 + 200, left = y8 - 200;
  TPointList written;
  written.Append(TListPoint{top - 120, left + 110, 0, 110, 120});
  written.Append(TListPoint{top - 290, left + 300, 0, 300, 290});
  ASSERT_EQ(WriteCalibrationFile("\\Vorna\\Maps\\Ground.@@@", written), 0);
  char corners[160];
  std::snprintf(corners, sizeof corners, "%f\t%f\n%f\t%f", x7 - 200, y7 - 200, x7 + 200, y7 + 200);
  startup_test::WriteHostFile(Host(sample::kDemoProjectPath),
                              std::string(corners) + "\n0\t0\tGround.mdm\n0\t0\tGround.jpg");
  Start();
  ASSERT_EQ(g_MapView.zone, 7);
  ASSERT_EQ(g_MapView.activeRaster, 0);
  auto* picture = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0));
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->ownZone, 8);

  OpenCalibrationTool(0);
  harness::PumpUntilIdle();
  const TPointList& list = ViewLists(g_MapView).calibrationPoints;
  ASSERT_EQ(list.Count(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    // Drawn through the view where the picture shows its pixel, the red centre on the screen.
    const TListPoint& p = *list.At(i);
    EXPECT_EQ(GkZoneOfEasting(p.y), 7) << i;
    int32_t sx, sy, px, py;
    g_MapView.PlaneToScreen(p.x, p.y, &sx, &sy, 1);
    picture->PixelToScreen(p.px, p.py, &px, &py);
    EXPECT_NEAR(sx, px, 1) << i;
    EXPECT_NEAR(sy, py, 1) << i;
    POINT at{px, py};
    ClientToScreen(main, &at);
    ASSERT_TRUE(at.x > 0 && at.x < 240 && at.y > 0 && at.y < 320) << i;
    EXPECT_EQ(harness::ScreenPixel(at.x, at.y), RGB(255, 0, 0)) << i;
  }

  // Applied unchanged: the file holds the old coordinates, in zone 8.
  const std::string file = "\\Vorna\\Maps\\Ground.@@@";
  TapButton(TToolPanel::kFinish);
  std::vector<TListPoint> read = ReadPlaneCalibration(file);
  ASSERT_EQ(read.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(read[i].px, written.At(int32_t(i))->px);
    EXPECT_EQ(read[i].py, written.At(int32_t(i))->py);
    EXPECT_NEAR(read[i].x, written.At(int32_t(i))->x, 0.001) << i;
    EXPECT_NEAR(read[i].y, written.At(int32_t(i))->y, 0.001) << i;
  }
  ASSERT_EQ(picture->ownZone, 8);
  ASSERT_EQ(list.Count(), 2);

  // The first point moved: a stroke with both maps from a ground 24 px off to the point's own
  // pixel. Its plane point is the ground where the stroke began.
  TapButton(TToolPanel::kViewBoth);
  int32_t px, py;
  picture->PixelToScreen(list.At(0)->px, list.At(0)->py, &px, &py);
  const POINT from{px + 24, py + 16};
  double gx7, gy7;  // the ground there as the view reads it (zone 7)
  g_MapView.ScreenToPlane(from.x, from.y, &gx7, &gy7, 1);
  POINT a = from, b{px, py};
  ClientToScreen(main, &a);
  ClientToScreen(main, &b);
  harness::Drag(a.x, a.y, b.x, b.y);
  TapButton(TToolPanel::kFinish);
  read = ReadPlaneCalibration(file);
  ASSERT_EQ(read.size(), 2u);
  double glat, glon, gx8, gy8;
  ASSERT_TRUE(GkToGeoSameDatum(gx7, gy7, glat, glon));
  ASSERT_TRUE(GeoToGkSameDatum(glat, glon, gx8, gy8, 45.0));
  EXPECT_NEAR(read[0].x, gx8, 0.001);
  EXPECT_NEAR(read[0].y, gy8, 0.001);
  // The pixel where it ends, within a screen pixel (a metre a picture pixel).
  const double metres = 1.0 / g_MapView.pixelsPerMetre;
  EXPECT_NEAR(read[0].px, 110, 1 + metres);
  EXPECT_NEAR(read[0].py, 120, 1 + metres);
  // The ground the picture shows under the stroke's start: 24 and 16 screen pixels from the
  // point, at the view's metres per pixel (the zones' turn of about 5 degrees aside).
  EXPECT_NEAR(read[0].y - written.At(0)->y, 24 * metres, 0.15 * 30 * metres);
  EXPECT_NEAR(written.At(0)->x - read[0].x, 16 * metres, 0.15 * 30 * metres);
  EXPECT_NEAR(read[1].x, written.At(1)->x, 0.001);
  EXPECT_NEAR(read[1].y, written.At(1)->y, 0.001);
  EXPECT_EQ(picture->ownZone, 8);
}

// A picture of the demo town calibrated by a ".map" file as that format writes it: thirty "Point"
// lines, the unused ones with blank fields. The blank lines are no points: the picture opens on
// its ground from its three filled lines, in the town's zone, and the view stays in that zone,
// so the town's maps are drawn upright. The same file with the three lines only is the control.
namespace {
class MapFileE2e : public RasterMapsE2e {
 protected:
  void OpenTownPicture(bool full);
};
}  // namespace

void MapFileE2e::OpenTownPicture(bool full) {
  constexpr double kDeg = 3.14159265358979323846 / 180.0;
  double x1, y1, x2, y2;
  sample::DemoTownExtent(&x1, &y1, &x2, &y2);
  const int townZone = GkZoneOfEasting(y1);
  const double meridian = townZone * 6.0 - 3.0;
  // A 200 x 200 picture, north up, over the town; three corners given in degrees and minutes.
  const double size = std::max(x2 - x1, y2 - y1) / 200;
  sample::JpegSpec plan;
  plan.width = plan.height = 200;
  ASSERT_TRUE(sample::WriteJpeg(Host("\\Vorna\\Maps\\Town.jpg"), plan));
  struct Corner {
    int px, py;
    double x, y, lat, lon;  // plane in the town's zone; degrees
  };
  std::vector<Corner> corners = {{0, 0, x2, y1}, {200, 0, x2, y1 + 200 * size}, {0, 200, x2 - 200 * size, y1}};
  std::string filled;
  for (size_t i = 0; i < corners.size(); ++i) {
    Corner& c = corners[i];
    ASSERT_TRUE(GkToGeoSameDatum(c.x, c.y, c.lat, c.lon));
    c.lat /= kDeg, c.lon /= kDeg;
    const double latDeg = std::floor(c.lat), lonDeg = std::floor(c.lon);
    char line[200];
    std::snprintf(line, sizeof line, "Point%02zu,xy, %4d, %4d,in, deg, %3.0f, %.6f,N, %3.0f, %.6f,E, grid,   ,           ,           ,N\n",
                  i + 1, c.px, c.py, latDeg, (c.lat - latDeg) * 60, lonDeg, (c.lon - lonDeg) * 60);
    filled += line;
  }
  std::string blank;
  for (int i = 4; i <= 30; ++i) {
    char line[200];
    std::snprintf(line, sizeof line, "Point%02d,xy,     ,     ,in, deg,    ,        ,N,    ,        ,E, grid,   ,           ,           ,N\n", i);
    blank += line;
  }
  const std::string head = "Map Data File\nTown\nTown.jpg\n1 ,Map Code,\nPulkovo 1942,WGS 84,0.0000,0.0000,WGS 84\n"
                           "Reserved 1\nReserved 2\n";
  WriteProject("\n0\t0\tTown.jpg");

  startup_test::WriteHostFile(Host("\\Vorna\\Maps\\Town.map"), head + filled + (full ? blank : ""));
  {
    harness::ClearMessageBoxes();
    Start();
    EXPECT_TRUE(harness::MessageBoxes().empty());
    EXPECT_EQ(g_MapView.zone, townZone);
    auto* picture = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->open, 1);
    EXPECT_EQ(picture->ownZone, townZone);
    ASSERT_EQ(picture->points.Count(), 3);
    // Each pixel given lies on its ground: the degrees projected at the zone's meridian apart.
    for (const Corner& c : corners) {
      double gx = 0, gy = 0;
      ASSERT_TRUE(GeoToGkSameDatum(c.lat * kDeg, c.lon * kDeg, gx, gy, meridian));
      double px = 0, py = 0;
      picture->PixelToPlane(c.px, c.py, &px, &py);
      EXPECT_NEAR(px, gx, 1.0) << c.px << " " << c.py;
      EXPECT_NEAR(py, gy, 1.0) << c.px << " " << c.py;
      EXPECT_NEAR(gx, c.x, 0.01);  // the oracle's own check: the degrees were written finely
      EXPECT_NEAR(gy, c.y, 0.01);
    }
  }
}

TEST_F(MapFileE2e, AMapFileWithBlankPointLinesOpensOnItsGroundInTheTownsZone) { OpenTownPicture(true); }
TEST_F(MapFileE2e, AMapFileOfItsFilledPointLinesOnlyOpensTheSame) { OpenTownPicture(false); }

// The calibration tool finished on a full card: the user is told the calibration was not saved,
// the points stay as set (the next object does not take the picture's old ones back), the old
// file stands, and Finish once there is room writes the points as set.
TEST_F(RasterMapsE2e, TheCalibrationToolOnAFullCardTellsAndKeepsThePointsForTheNextFinish) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  auto* picture = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0));
  ASSERT_NE(picture, nullptr);
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  const TPointList& list = ViewLists(g_MapView).calibrationPoints;
  ASSERT_EQ(list.Count(), 2);
  const std::string file = "\\Vorna\\Maps\\Town.@@@";
  const std::string before = startup_test::ReadHostFile(Host(file));

  // The first point moved by a stroke from a ground 24 px off to its own pixel (the picture's
  // corner, brought to the view's centre).
  TapButton(TToolPanel::kViewBoth);
  g_MapView.CenterOn(list.At(0)->x, list.At(0)->y, 0);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  int32_t px, py;
  picture->PixelToScreen(list.At(0)->px, list.At(0)->py, &px, &py);
  const TListPoint old = *list.At(0);
  POINT a{px + 24, py + 16}, b{px, py};
  ClientToScreen(main, &a);
  ClientToScreen(main, &b);
  harness::Drag(a.x, a.y, b.x, b.y);
  harness::PumpUntilIdle();
  const TListPoint moved = *list.At(0);
  ASSERT_GT(std::hypot(moved.x - old.x, moved.y - old.y), 1.0);

  harness::ClearMessageBoxes();
  harness::LimitFileWrites(0);
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  int told = 0;
  for (const auto& box : harness::MessageBoxes()) told += box.text.find(L"\\Vorna\\Maps\\Town.@@@") != std::wstring::npos;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(startup_test::ReadHostFile(Host(file)), before);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_NEAR(list.At(0)->x, moved.x, 1e-6);
  EXPECT_NEAR(list.At(0)->y, moved.y, 1e-6);

  harness::LimitFileWrites(-1);
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  const std::vector<TListPoint> read = ReadPlaneCalibration(file);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_NEAR(read[0].x, moved.x, 0.001);
  EXPECT_NEAR(read[0].y, moved.y, 0.001);
  EXPECT_EQ(read[0].px, moved.px);
  EXPECT_EQ(read[0].py, moved.py);

  // Failed again and the panel put away: opened anew, it shows the picture's points.
  harness::LimitFileWrites(0);
  TapButton(TToolPanel::kFinish);
  harness::LimitFileWrites(-1);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_FALSE(g_ToolPanel.IsShown());
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_ToolPanel.method, 5);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_NEAR(list.At(0)->x, moved.x, 0.001);
}

// Calibrating the town's picture in the tools: a third point set by a stroke from its ground to
// its pixel, then the project editor opened and left with Cancel: the tools go, and the
// picture's calibration holds the three points. A fourth set the same way, then File > Exit:
// the calibration holds four.
TEST_F(RasterMapsE2e, CalibrationPointsSetAreWrittenWhenTheEditorOrTheExitPutsTheToolsAway) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  auto* picture = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0));
  ASSERT_NE(picture, nullptr);
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  const TPointList& list = ViewLists(g_MapView).calibrationPoints;
  ASSERT_EQ(list.Count(), 2);
  const std::string file = "\\Vorna\\Maps\\Town.@@@";
  std::vector<TListPoint> want = ReadPlaneCalibration(file);
  ASSERT_EQ(want.size(), 2u);
  TapButton(TToolPanel::kViewBoth);
  auto setPoint = [&](int32_t px, int32_t py) { want.push_back(AddPointByStroke(*picture, px, py)); };
  auto expectWritten = [&](const char* when) {
    const std::vector<TListPoint> read = ReadPlaneCalibration(file);
    ASSERT_EQ(read.size(), want.size()) << when;
    for (size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].px, want[i].px) << when << " point " << i;
      EXPECT_EQ(read[i].py, want[i].py) << when << " point " << i;
      EXPECT_NEAR(read[i].x, want[i].x, 0.001) << when << " point " << i;
      EXPECT_NEAR(read[i].y, want[i].y, 0.001) << when << " point " << i;
    }
  };
  setPoint(150, 50);
  ASSERT_EQ(list.Count(), 3);
  ASSERT_NE(want[2].px, TListPoint::kPixelUnset);
  ASSERT_TRUE(want[2].x != 0 || want[2].y != 0);
  harness::ClearMessageBoxes();
  harness::OnDialog(TProjectMapsDlg::kTemplate, [](HWND d) { SendMessageW(d, WM_COMMAND, IDCANCEL, 0); });
  SendMessageW(main, WM_COMMAND, kCmdProjectEditor, 0);
  harness::PumpUntilIdle();
  EXPECT_FALSE(g_ToolPanel.IsShown());
  EXPECT_TRUE(harness::MessageBoxes().empty());
  expectWritten("the project editor");

  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_ToolPanel.method, 5);
  ASSERT_EQ(list.Count(), 3);
  TapButton(TToolPanel::kViewBoth);
  setPoint(40, 160);
  ASSERT_EQ(list.Count(), 4);
  SendMessageW(main, WM_COMMAND, kCmdExit, 0);
  harness::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(main));
  main = nullptr;
  EXPECT_TRUE(harness::MessageBoxes().empty());
  expectWritten("the exit");
}

// The tools put away on a full card cannot write the point set: the user is told (the file by
// name), the old calibration stands, and the tools brought back show the points as left; their
// Finish then writes them.
TEST_F(RasterMapsE2e, CalibrationPointsTheToolsCouldNotWriteWhenPutAwayComeBackWithThem) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  auto* picture = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0));
  ASSERT_NE(picture, nullptr);
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  const TPointList& list = ViewLists(g_MapView).calibrationPoints;
  const std::string file = "\\Vorna\\Maps\\Town.@@@";
  const std::string before = startup_test::ReadHostFile(Host(file));
  TapButton(TToolPanel::kViewBoth);
  const TListPoint set = AddPointByStroke(*picture, 150, 50);
  ASSERT_EQ(list.Count(), 3);

  harness::ClearMessageBoxes();
  harness::LimitFileWrites(0);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  harness::LimitFileWrites(-1);
  ASSERT_FALSE(g_ToolPanel.IsShown());
  int told = 0;
  for (const auto& box : harness::MessageBoxes()) told += box.text.find(L"\\Vorna\\Maps\\Town.@@@") != std::wstring::npos;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(startup_test::ReadHostFile(Host(file)), before);

  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_ToolPanel.method, 5);
  ASSERT_EQ(list.Count(), 3) << "the point set went with the tools";
  EXPECT_NEAR(list.At(2)->x, set.x, 0.001);
  EXPECT_NEAR(list.At(2)->y, set.y, 0.001);
  EXPECT_EQ(list.At(2)->px, set.px);
  EXPECT_EQ(list.At(2)->py, set.py);
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  const std::vector<TListPoint> read = ReadPlaneCalibration(file);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[2].px, set.px);
  EXPECT_EQ(read[2].py, set.py);
  EXPECT_NEAR(read[2].x, set.x, 0.001);
  EXPECT_NEAR(read[2].y, set.y, 0.001);
  harness::ClearMessageBoxes();
}

// The calibration tool's view buttons show the view in force, whichever way it was set: the tool
// opens on both maps with their button down; the maps menu then shows vector maps only, and their
// button is down: a tap sets a point's ground alone, as that button says. Raster maps only from
// the menu: a tap sets the pixel alone. Both again: a stroke sets both.
TEST_F(RasterMapsE2e, TheCalibrationToolsViewButtonsShowTheViewTheMapsMenuSet) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  auto* picture = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0));
  ASSERT_NE(picture, nullptr);
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  const TPointList& list = ViewLists(g_MapView).calibrationPoints;
  ASSERT_EQ(list.Count(), 2);
  auto shown = [](TToolPanel::Button b) { return g_ToolPanel.ButtonAt(b).IsDown(); };
  auto expectView = [&](TToolPanel::Button down, const char* when) {
    for (TToolPanel::Button b : {TToolPanel::kViewBoth, TToolPanel::kViewVector, TToolPanel::kViewRaster})
      EXPECT_EQ(shown(b), b == down) << when << " button " << int(b);
  };
  EXPECT_TRUE(g_MapView.AreVectorMapsShown() && g_MapView.AreRasterMapsShown());
  for (TToolPanel::Button b : {TToolPanel::kViewBoth, TToolPanel::kViewVector, TToolPanel::kViewRaster})
    EXPECT_FALSE(shown(b)) << "opened with no view chosen, button " << int(b);
  SendMessageW(main, WM_COMMAND, kCmdVectorMaps, 0);  // no view chosen: none comes down
  harness::PumpUntilIdle();
  for (TToolPanel::Button b : {TToolPanel::kViewBoth, TToolPanel::kViewVector, TToolPanel::kViewRaster})
    EXPECT_FALSE(shown(b)) << "the menu before a view was chosen, button " << int(b);
  TapButton(TToolPanel::kViewBoth);
  EXPECT_TRUE(g_MapView.AreVectorMapsShown() && g_MapView.AreRasterMapsShown());
  expectView(TToolPanel::kViewBoth, "both tapped");
  TapButton(TToolPanel::kAddPoint);
  ASSERT_EQ(list.Count(), 3);
  int32_t px, py;
  picture->PixelToScreen(100, 100, &px, &py);
  const POINT there{px, py};

  SendMessageW(main, WM_COMMAND, kCmdVectorMaps, 0);
  harness::PumpUntilIdle();
  ASSERT_FALSE(g_MapView.AreRasterMapsShown());
  expectView(TToolPanel::kViewVector, "vector maps from the menu");
  double x, y;
  g_MapView.ScreenToPlane(there.x, there.y, &x, &y, 1);
  POINT s = there;
  ClientToScreen(main, &s);
  harness::Tap(s.x, s.y);
  harness::PumpUntilIdle();
  EXPECT_EQ(list.At(2)->x, x);
  EXPECT_EQ(list.At(2)->y, y);
  EXPECT_EQ(list.At(2)->px, TListPoint::kPixelUnset) << "a pixel of a picture not shown";
  EXPECT_EQ(list.At(2)->py, TListPoint::kPixelUnset);

  SendMessageW(main, WM_COMMAND, kCmdRasterMaps, 0);
  harness::PumpUntilIdle();
  ASSERT_FALSE(g_MapView.AreVectorMapsShown());
  expectView(TToolPanel::kViewRaster, "raster maps from the menu");
  int32_t wantX, wantY;
  picture->ScreenToPixel(there.x + 10, there.y + 10, &wantX, &wantY);
  s = POINT{there.x + 10, there.y + 10};
  ClientToScreen(main, &s);
  harness::Tap(s.x, s.y);
  harness::PumpUntilIdle();
  EXPECT_EQ(list.At(2)->px, wantX);
  EXPECT_EQ(list.At(2)->py, wantY);
  EXPECT_EQ(list.At(2)->x, x) << "the ground of a tap on the picture alone";
  EXPECT_EQ(list.At(2)->y, y);

  SendMessageW(main, WM_COMMAND, kCmdBothMaps, 0);
  harness::PumpUntilIdle();
  expectView(TToolPanel::kViewBoth, "both from the menu");
  TapButton(TToolPanel::kDiscard);
}

// The idle action that puts the tools away waits while calibration points are set and not
// written (a point added, its place still to be tapped); once the session is discarded it runs.
TEST_F(RasterMapsE2e, TheIdleActionLeavesTheToolsUpWhileCalibrationPointsAreUnwritten) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  const std::string file = "\\Vorna\\Maps\\Town.@@@";
  const std::string before = startup_test::ReadHostFile(Host(file));
  g_Ini.SetInt("AutoGTools", 1);
  g_Ini.SetInt("AutoGTools_T", 2);
  g_AutoActions.LoadSettings();
  TapButton(TToolPanel::kAddPoint);
  ASSERT_EQ(ViewLists(g_MapView).calibrationPoints.Count(), 3);
  g_IdleClock.ResetIdleClock();
  harness::Advance(3500);
  EXPECT_TRUE(g_ToolPanel.IsShown());
  EXPECT_EQ(ViewLists(g_MapView).calibrationPoints.Count(), 3);
  TapButton(TToolPanel::kDiscard);
  ASSERT_EQ(ViewLists(g_MapView).calibrationPoints.Count(), 2);
  g_IdleClock.ResetIdleClock();
  harness::Advance(3500);
  EXPECT_FALSE(g_ToolPanel.IsShown());
  EXPECT_EQ(startup_test::ReadHostFile(Host(file)), before);
}

// A third point added whose ground is set and whose pixel is not yet: Finish cannot calibrate
// with it, says why, writes nothing, and keeps every point the user set (not the picture's old
// ones back).
TEST_F(RasterMapsE2e, AFinishWithAPointNotFullySetSaysWhyAndKeepsThePoints) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  TPointList& list = ViewLists(g_MapView).calibrationPoints;
  ASSERT_EQ(list.Count(), 2);
  const std::string file = "\\Vorna\\Maps\\Town.@@@";
  const std::string before = startup_test::ReadHostFile(Host(file));
  TapButton(TToolPanel::kAddPoint);
  ASSERT_EQ(list.Count(), 3);
  // Its ground set (as a tap on the map sets it), its pixel not yet.
  TListPoint* third = const_cast<TListPoint*>(list.At(2));
  third->x = list.At(0)->x + 50;
  third->y = list.At(0)->y + 70;
  const TListPoint kept = *third;
  harness::ClearMessageBoxes();
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  ASSERT_EQ(harness::MessageBoxes().size(), 1u) << "nothing said";
  EXPECT_EQ(harness::MessageBoxes()[0].text, g_Lang.GetText(lang_id::kMsgCalibNotWritten));
  EXPECT_EQ(startup_test::ReadHostFile(Host(file)), before);
  ASSERT_EQ(list.Count(), 3) << "the session's points went";
  EXPECT_EQ(list.At(2)->x, kept.x);
  EXPECT_EQ(list.At(2)->y, kept.y);
  harness::ClearMessageBoxes();
}

// Points that cannot be written when the program ends go with it: File > Exit with a third
// point whose pixel is not set tells why and that the points are not kept (not that they are),
// and on a full card whose failure was told at an earlier Finish the exit tells the file again.
TEST_F(RasterMapsE2e, CalibrationPointsThatCannotBeWrittenAtTheExitAreToldAsLost) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  TPointList& list = ViewLists(g_MapView).calibrationPoints;
  const std::string file = "\\Vorna\\Maps\\Town.@@@";
  const std::string before = startup_test::ReadHostFile(Host(file));
  TapButton(TToolPanel::kAddPoint);
  ASSERT_EQ(list.Count(), 3);
  TListPoint* third = const_cast<TListPoint*>(list.At(2));
  third->x = list.At(0)->x + 50;
  third->y = list.At(0)->y + 70;
  harness::ClearMessageBoxes();
  SendMessageW(main, WM_COMMAND, kCmdExit, 0);
  harness::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(main));
  main = nullptr;
  ASSERT_EQ(harness::MessageBoxes().size(), 1u);
  EXPECT_EQ(harness::MessageBoxes()[0].text,
            L"Привязка не записана: у каждой точки должно быть задано место на снимке и на местности, "
            L"точек не меньше двух, и они не на одной прямой. Программа закрывается: точки не сохранены.");
  EXPECT_EQ(startup_test::ReadHostFile(Host(file)), before);
}

TEST_F(RasterMapsE2e, CalibrationPointsAFullCardCannotTakeAtTheExitAreToldAgain) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  auto* picture = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0));
  ASSERT_NE(picture, nullptr);
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  const std::string file = "\\Vorna\\Maps\\Town.@@@";
  const std::string before = startup_test::ReadHostFile(Host(file));
  TapButton(TToolPanel::kViewBoth);
  AddPointByStroke(*picture, 150, 50);
  ASSERT_EQ(ViewLists(g_MapView).calibrationPoints.Count(), 3);
  const std::wstring told = L"Не удалось записать файл \\Vorna\\Maps\\Town.@@@.\nПрежний файл не изменён.";
  harness::LimitFileWrites(0);
  harness::ClearMessageBoxes();
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  auto count = [&] {
    int n = 0;
    for (const auto& box : harness::MessageBoxes()) n += box.text == told;
    return n;
  };
  ASSERT_EQ(count(), 1);
  harness::ClearMessageBoxes();
  SendMessageW(main, WM_COMMAND, kCmdExit, 0);
  harness::PumpUntilIdle();
  harness::LimitFileWrites(-1);
  EXPECT_FALSE(IsWindow(main));
  main = nullptr;
  EXPECT_EQ(count(), 1) << "the points went with the program untold";
  EXPECT_EQ(startup_test::ReadHostFile(Host(file)), before);
}

// Points the tools could not write when put away (a full card) are held for the picture; File >
// Exit with the tools hidden writes them once the card takes them.
TEST_F(RasterMapsE2e, CalibrationPointsHeldWithTheToolsHiddenAreWrittenAtTheExit) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  auto* picture = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0));
  ASSERT_NE(picture, nullptr);
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  const std::string file = "\\Vorna\\Maps\\Town.@@@";
  std::vector<TListPoint> want = ReadPlaneCalibration(file);
  TapButton(TToolPanel::kViewBoth);
  want.push_back(AddPointByStroke(*picture, 150, 50));
  harness::LimitFileWrites(0);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  harness::LimitFileWrites(-1);
  ASSERT_FALSE(g_ToolPanel.IsShown());
  ASSERT_EQ(ReadPlaneCalibration(file).size(), 2u);
  harness::ClearMessageBoxes();
  SendMessageW(main, WM_COMMAND, kCmdExit, 0);
  harness::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(main));
  main = nullptr;
  EXPECT_TRUE(harness::MessageBoxes().empty());
  const std::vector<TListPoint> read = ReadPlaneCalibration(file);
  ASSERT_EQ(read.size(), 3u) << "the held points went with the program untold";
  EXPECT_EQ(read[2].px, want[2].px);
  EXPECT_EQ(read[2].py, want[2].py);
  EXPECT_NEAR(read[2].x, want[2].x, 0.001);
  EXPECT_NEAR(read[2].y, want[2].y, 0.001);
}

// Held points the exit cannot write are told as lost with the program: on a card still full the
// file by name again, and points that cannot calibrate with the message the shown tools give.
static void ExpectHeldPointsToldAsLostAtTheExit(HWND* main, bool full) {
  auto* picture = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0));
  ASSERT_NE(picture, nullptr);
  TPointList& list = ViewLists(g_MapView).calibrationPoints;
  const std::string file = "\\Vorna\\Maps\\Town.@@@";
  const std::string before = startup_test::ReadHostFile(Host(file));
  if (full) {
    harness::LimitFileWrites(0);
  } else {
    // Its ground set (as a tap on the map sets it), its pixel not yet.
    TapButton(TToolPanel::kAddPoint);
    TListPoint* third = const_cast<TListPoint*>(list.At(2));
    third->x = list.At(0)->x + 50;
    third->y = list.At(0)->y + 70;
  }
  ASSERT_EQ(list.Count(), 3);
  harness::ClearMessageBoxes();
  SendMessageW(*main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_FALSE(g_ToolPanel.IsShown());
  // Told (with the settings the full card does not take either).
  std::wstring told = full ? L"Не удалось записать файл \\Vorna\\Maps\\Town.@@@.\nПрежний файл не изменён."
                           : g_Lang.GetText(lang_id::kMsgCalibNotWritten);
  auto count = [&] {
    int n = 0;
    for (const auto& box : harness::MessageBoxes()) n += box.text == told;
    return n;
  };
  ASSERT_EQ(count(), 1) << "the hide told nothing";
  harness::ClearMessageBoxes();
  SendMessageW(*main, WM_COMMAND, kCmdExit, 0);
  harness::PumpUntilIdle();
  harness::LimitFileWrites(-1);
  EXPECT_FALSE(IsWindow(*main));
  *main = nullptr;
  if (!full) told = g_Lang.GetText(lang_id::kMsgCalibNotKept);
  EXPECT_EQ(count(), 1) << "the held points went with the program untold";
  EXPECT_EQ(startup_test::ReadHostFile(Host(file)), before);
}

TEST_F(RasterMapsE2e, CalibrationPointsHeldWithTheToolsHiddenOnACardStillFullAreToldAtTheExit) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  TapButton(TToolPanel::kViewBoth);
  AddPointByStroke(*dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0)), 150, 50);
  ExpectHeldPointsToldAsLostAtTheExit(&main, true);
}

TEST_F(RasterMapsE2e, CalibrationPointsHeldWithTheToolsHiddenThatCannotCalibrateAreToldAtTheExit) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  ExpectHeldPointsToldAsLostAtTheExit(&main, false);
}

// Points held for a picture that has left the project by the exit (the project editor removed
// it) have no picture to be written to: they are told as lost, not as a file the card refused.
TEST_F(RasterMapsE2e, CalibrationPointsHeldForAPictureNoLongerInTheProjectAreToldAsLostAtTheExit) {
  WriteTownPicture("\\Vorna\\Maps\\Town.jpg", 0);
  WriteProject("\n0\t0\tTown.jpg");
  Start();
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  TapButton(TToolPanel::kViewBoth);
  AddPointByStroke(*dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0)), 150, 50);
  const std::string file = "\\Vorna\\Maps\\Town.@@@";
  const std::string before = startup_test::ReadHostFile(Host(file));
  harness::LimitFileWrites(0);
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  harness::LimitFileWrites(-1);
  ASSERT_FALSE(g_ToolPanel.IsShown());
  ASSERT_EQ(g_MapView.RemoveRasterMap(0), 1);
  harness::ClearMessageBoxes();
  SendMessageW(main, WM_COMMAND, kCmdExit, 0);
  harness::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(main));
  main = nullptr;
  int lost = 0, refused = 0;
  for (const auto& box : harness::MessageBoxes()) {
    lost += box.text == g_Lang.GetText(lang_id::kMsgCalibNotKept);
    refused += box.text.find(L"Town.@@@") != std::wstring::npos;
  }
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(startup_test::ReadHostFile(Host(file)), before);
}

// Two calibrated pictures of the town side by side, the second a little to the north, out of the
// first view. Points set in the tools on the first, then the view panned onto the second, which
// becomes the current picture: the first picture's points are written to its own calibration
// then, as a hide writes them; the second's calibration is not touched when the tools are put
// away, and the tools brought back show the second picture's points.
TEST_F(RasterMapsE2e, APanOntoAnotherPictureWritesTheCalibrationPointsToTheirOwnPicture) {
  WriteTownPicture("\\Vorna\\Maps\\pa.jpg", 0);
  double x1, y1, x2, y2;
  sample::DemoTownExtent(&x1, &y1, &x2, &y2);
  const double span = std::max(x2 - x1, y2 - y1);
  WriteTownPicture("\\Vorna\\Maps\\pb.jpg", 3 * span);
  WriteProject("\n0\t0\tpa.jpg\n0\t0\tpb.jpg");
  Start();
  ASSERT_EQ(g_MapView.activeRaster, 0);
  auto* pa = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0));
  auto* pb = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(1));
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  const std::string fileA = "\\Vorna\\Maps\\pa.@@@", fileB = "\\Vorna\\Maps\\pb.@@@";
  const std::string beforeB = startup_test::ReadHostFile(Host(fileB));
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  const TPointList& list = ViewLists(g_MapView).calibrationPoints;
  TapButton(TToolPanel::kViewBoth);
  const TListPoint set = AddPointByStroke(*pa, 150, 50);
  ASSERT_EQ(list.Count(), 3);

  harness::ClearMessageBoxes();
  double x, y;
  pb->PixelToPlane(100, 100, &x, &y);
  g_MapView.CenterOn(x, y, 0);
  InvalidateMainView(1);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_MapView.activeRaster, 1);
  EXPECT_TRUE(harness::MessageBoxes().empty());
  EXPECT_EQ(ReadPlaneCalibration(fileA).size(), 3u) << "not written when the second picture became current";
  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_FALSE(g_ToolPanel.IsShown());
  EXPECT_EQ(startup_test::ReadHostFile(Host(fileB)), beforeB) << "the first picture's points were written to the second";
  const std::vector<TListPoint> read = ReadPlaneCalibration(fileA);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[2].px, set.px);
  EXPECT_EQ(read[2].py, set.py);
  EXPECT_NEAR(read[2].x, set.x, 0.001);
  EXPECT_NEAR(read[2].y, set.y, 0.001);
  EXPECT_TRUE(harness::MessageBoxes().empty());

  SendMessageW(main, WM_COMMAND, kCmdToolsPanel, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_ToolPanel.method, 5);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.At(0)->px, pb->points.At(0)->px);
  EXPECT_EQ(list.At(0)->x, pb->points.At(0)->x);
}

// The same pan on a full card: the first picture's points cannot be written; the user is told
// (its file by name), neither calibration changes, and the tools show the second picture's
// points; Finish there leaves the first picture's file alone. Panned back, the tools show the
// first picture's points as left, and Finish writes them to its own file.
TEST_F(RasterMapsE2e, CalibrationPointsAPanCannotWriteComeBackWithTheirPicture) {
  WriteTownPicture("\\Vorna\\Maps\\pa.jpg", 0);
  double x1, y1, x2, y2;
  sample::DemoTownExtent(&x1, &y1, &x2, &y2);
  const double span = std::max(x2 - x1, y2 - y1);
  WriteTownPicture("\\Vorna\\Maps\\pb.jpg", 3 * span);
  WriteProject("\n0\t0\tpa.jpg\n0\t0\tpb.jpg");
  Start();
  ASSERT_EQ(g_MapView.activeRaster, 0);
  auto* pa = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(0));
  auto* pb = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(1));
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  const std::string fileA = "\\Vorna\\Maps\\pa.@@@", fileB = "\\Vorna\\Maps\\pb.@@@";
  const std::string beforeA = startup_test::ReadHostFile(Host(fileA));
  const std::vector<TListPoint> pointsB = ReadPlaneCalibration(fileB);
  OpenCalibrationTool(g_MapView.GetVectorMapCount() - 1);
  harness::PumpUntilIdle();
  const TPointList& list = ViewLists(g_MapView).calibrationPoints;
  TapButton(TToolPanel::kViewBoth);
  const TListPoint set = AddPointByStroke(*pa, 150, 50);
  ASSERT_EQ(list.Count(), 3);
  auto centreOn = [&](TPictureMap* picture) {
    double x, y;
    picture->PixelToPlane(100, 100, &x, &y);
    g_MapView.CenterOn(x, y, 0);
    InvalidateMainView(1);
    harness::PumpUntilIdle();
  };

  harness::ClearMessageBoxes();
  harness::LimitFileWrites(0);
  centreOn(pb);
  harness::LimitFileWrites(-1);
  ASSERT_EQ(g_MapView.activeRaster, 1);
  int told = 0;
  for (const auto& box : harness::MessageBoxes()) told += box.text.find(L"\\Vorna\\Maps\\pa.@@@") != std::wstring::npos;
  EXPECT_EQ(told, 1);
  EXPECT_EQ(startup_test::ReadHostFile(Host(fileA)), beforeA);
  ASSERT_EQ(list.Count(), 2) << "the tools do not show the current picture's points";
  EXPECT_EQ(list.At(0)->px, pb->points.At(0)->px);
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  EXPECT_EQ(startup_test::ReadHostFile(Host(fileA)), beforeA);
  std::vector<TListPoint> read = ReadPlaneCalibration(fileB);
  ASSERT_EQ(read.size(), pointsB.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].px, pointsB[i].px) << i;
    EXPECT_NEAR(read[i].x, pointsB[i].x, 0.001) << i;
  }

  harness::ClearMessageBoxes();
  centreOn(pa);
  ASSERT_EQ(g_MapView.activeRaster, 0);
  EXPECT_TRUE(harness::MessageBoxes().empty());
  ASSERT_EQ(list.Count(), 3) << "the points set on the first picture went";
  EXPECT_NEAR(list.At(2)->x, set.x, 0.001);
  EXPECT_EQ(list.At(2)->px, set.px);
  TapButton(TToolPanel::kFinish);
  harness::PumpUntilIdle();
  read = ReadPlaneCalibration(fileA);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[2].px, set.px);
  EXPECT_EQ(read[2].py, set.py);
  EXPECT_NEAR(read[2].x, set.x, 0.001);
  EXPECT_NEAR(read[2].y, set.y, 0.001);
}

// A calibrated picture cut short by an interrupted copy, in the project opened at start: it is
// not made active and the user is told once; the vector maps show and a tap reads the view's own
// chain, before any pan and after.
TEST_F(RasterMapsE2e, APictureCutShortIsToldOnceAndTheMapsShowWithoutIt) {
  WriteTownPicture("\\Vorna\\Maps\\cut.jpg", 0);
  const std::string host = Host("\\Vorna\\Maps\\cut.jpg");
  std::filesystem::resize_file(host, std::filesystem::file_size(host) / 2);
  WriteProject("\n0\t0\tcut.jpg");
  harness::AnswerMessageBox(L"", IDOK);
  Start();
  ASSERT_EQ(g_MapView.GetRasterMapCount(), 1);
  EXPECT_EQ(g_MapView.GetRasterMap(0)->active, 0);
  EXPECT_EQ(g_MapView.activeRaster, -1);
  EXPECT_EQ(g_MapView.planeToScreenOverride, nullptr);
  int objects = 0;
  for (int i = 0; i < g_MapView.GetVectorMapCount(); ++i) {
    TVectorMapSlot* slot = g_MapView.GetVectorSlot(i);
    if (!slot->inScale) continue;
    for (int k = 1; k < slot->map->count; ++k) objects += (slot->map->objects[k].flags & 0x0C) == 0x0C;
  }
  EXPECT_GT(objects, 0);
  const POINT c = Centre();
  int nonWhite = 0;
  for (int dy = -60; dy <= 60; dy += 5)
    for (int dx = -100; dx <= 100; dx += 5) nonWhite += harness::ScreenPixel(c.x + dx, c.y + dy) != RGB(255, 255, 255);
  EXPECT_GT(nonWhite, 50) << "the town is drawn";
  double x = 0, y = 0, px = 0, py = 0;
  g_MapView.ScreenToPlane(120, 150, &x, &y, 1);
  g_MapView.ScreenToPlane(120, 150, &px, &py, 0);
  EXPECT_EQ(x, px);
  EXPECT_EQ(y, py);
  EXPECT_GT(x, 6000000.0);
  harness::Key(VK_RIGHT);
  harness::PumpUntilIdle();
  harness::Key(VK_LEFT);
  harness::PumpUntilIdle();
  size_t told = 0;
  for (const auto& box : harness::MessageBoxes()) told += box.text.find(L"cut.jpg") != std::wstring::npos;
  EXPECT_EQ(told, 1u);
}

// A map out of view at start whose file is away (a storage card out) when the user pans onto it:
// told once however long it stays in view, and drawn on the next pan once the file is back.
TEST_F(RasterMapsE2e, AMapAwayWhenPannedOntoIsToldOnceAndReadOnceBack) {
  double x1, y1, x2, y2;
  sample::DemoTownExtent(&x1, &y1, &x2, &y2);
  sample::MdmSpec east = sample::DemoMdm();
  east.library = "Town";
  east.x1 = x1;
  east.x2 = x1 + 10000;
  east.y1 = y2 + 3000;
  east.y2 = east.y1 + 10000;
  ASSERT_TRUE(sample::WriteMdm(Host("\\Vorna\\Maps\\east.mdm"), east));
  std::string text = sample::DemoProjectText();
  startup_test::WriteHostFile(Host(sample::kDemoProjectPath), text + "\n0\t0\teast.mdm");
  Start();
  const int index = g_MapView.FindVectorMapIndex("\\Vorna\\Maps\\east.mdm");
  ASSERT_GE(index, 0);
  TVectorMapSlot* slot = g_MapView.GetVectorSlot(index);
  ASSERT_EQ(slot->inScale, 0);
  const std::string host = Host("\\Vorna\\Maps\\east.mdm");
  ASSERT_EQ(std::rename(host.c_str(), (host + ".away").c_str()), 0);
  harness::ClearMessageBoxes();
  int presses = 0;
  while (!slot->inScale && presses < 60) {
    harness::Key(VK_RIGHT);
    harness::PumpUntilIdle();
    ++presses;
  }
  ASSERT_EQ(slot->inScale, 1) << presses;
  EXPECT_EQ(slot->map->loaded, 0u);
  harness::Key(VK_RIGHT);  // still in view, still away
  harness::PumpUntilIdle();
  ASSERT_EQ(slot->inScale, 1);
  ASSERT_EQ(harness::MessageBoxes().size(), 1u);
  EXPECT_NE(harness::MessageBoxes()[0].text.find(L"east.mdm"), std::wstring::npos);
  ASSERT_EQ(std::rename((host + ".away").c_str(), host.c_str()), 0);
  harness::Key(VK_DOWN);
  harness::PumpUntilIdle();
  EXPECT_NE(slot->map->loaded, 0u);
  EXPECT_EQ(harness::MessageBoxes().size(), 1u);
}
