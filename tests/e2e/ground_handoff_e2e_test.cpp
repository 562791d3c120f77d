// Positions the program hands to other code while its project spans two or three zones, walked
// on the demo device: the demo town (zone 7) with the region's sheet of zone 9 added in the
// project editor, which puts the view in zone 8, and a sheet near 36.6 E (zone 7) whose numbers in
// zone 8 carry the prefix 7; and a scan of the town calibrated turned, which the view is drawn
// through. Each place is checked on its ground, worked out from the maps' own numbers, not
// through the program's numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/commands.h"
#include "app/main_window.h"
#include "base/ini_file.h"
#include "edit/method_picker.h"
#include "edit/tool_panel.h"
#include "geodesy/gauss_kruger.h"
#include "maps/user_layer.h"
#include "tests/app/demo_window_fixture.h"
#include "tests/support/browser_taps.h"
#include "tests/support/project_editor_taps.h"
#include "tests/support/tool_panel_taps.h"
#include "tools/sampledata/demo_device.h"
#include "tools/sampledata/demo_town.h"
#include "tools/sampledata/image_writer.h"
#include "tools/sampledata/mdm_writer.h"
#include "view/image_lib.h"
#include "view/map_view.h"
#include "view/picture_map.h"
#include "view/point_lists.h"
#include "view/project_maps_dlg.h"
#include "view/raster_holder.h"

namespace {

// The ground of a point of `zone`'s plane, in radians.
void GeoOf(double x, double y, uint8_t zone, double* lat, double* lon) {
  ASSERT_TRUE(GkToGeo(x, y, *lat, *lon, 6.0 * zone - 3.0));
}

// Metres between two grounds, measured in `zone`'s plane.
double Apart(double lat1, double lon1, double lat2, double lon2, uint8_t zone) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  EXPECT_TRUE(GeoToGk(lat1, lon1, x1, y1, 6.0 * zone - 3.0));
  EXPECT_TRUE(GeoToGk(lat2, lon2, x2, y2, 6.0 * zone - 3.0));
  return std::hypot(x1 - x2, y1 - y2);
}

// The sheet of zone 7 west of the town, near 36.6 E: 10 km square, centimetres, from another
// tool (its zone counts in the view's).
constexpr double kWestX1 = 6175000, kWestY1 = 7345000, kWestX2 = 6185000, kWestY2 = 7355000;

class GroundHandoff : public demo_window::DemoWindow {
 protected:
  void SetUp() override {
    DemoWindow::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(editor_taps::WriteZone9Sheet(harness::HostPath(L"\\Vorna\\Maps\\East.mdm"),
                                             sample::kTownLibraryName));
    sample::MdmSpec west;
    west.library = sample::kTownLibraryName;
    west.unitExponent = 1;
    west.writtenFlag = false;
    west.x1 = kWestX1;
    west.y1 = kWestY1;
    west.x2 = kWestX2;
    west.y2 = kWestY2;
    ASSERT_TRUE(sample::WriteMdm(harness::HostPath(L"\\Vorna\\Maps\\West.mdm"), west));
    g_Ini.SetString("LastPathMap", "\\Vorna\\Maps\\");
    g_Ini.SetInt("LastFilterMap", 0);
    InvalidateMainView(1);
    harness::PumpUntilIdle();
  }
  void TearDown() override {
    g_UserLayer.Close();
    DemoWindow::TearDown();
  }
  // The project editor as the user works it: Add, `file` chosen, moved first when `first`, OK.
  void AddInEditor(const std::wstring& file, bool first = false) {
    editor_taps::AddMapOnOpen(file, first);
    Command(kCmdProjectEditor);
    harness::PumpUntilIdle();
  }
  // The view centred on a point of `zone`'s plane, as the user scrolls there.
  void LookAt(double x, double y, uint8_t zone) {
    double vx = 0, vy = 0;
    ASSERT_TRUE(GkReprojectToZone(x, y, zone, g_MapView.zone, vx, vy));
    g_MapView.CenterOn(vx, vy, 0);
    InvalidateMainView(1);
    harness::PumpUntilIdle();
  }
  // The ground at the view's centre.
  void CentreGround(double* lat, double* lon) {
    double cx = 0, cy = 0;
    g_MapView.GetCenter(&cx, &cy, 0);
    GeoOf(cx, cy, g_MapView.zone, lat, lon);
  }
};

// A scanned plan without a calibration, added while the view (zone 8) shows the western sheet, is
// laid over what the view shows, and its placement written beside it opens there at the next
// start. Its zone was taken from the prefix of the view's numbers (7): it lay 623 km east.
TEST_F(GroundHandoff, APlanWithoutCalibrationAddedTwoZonesFromHomeLiesWhereTheViewLooked) {
  AddInEditor(L"East.mdm");
  AddInEditor(L"West.mdm");
  ASSERT_EQ(g_MapView.zone, 8);
  LookAt((kWestX1 + kWestX2) / 2, (kWestY1 + kWestY2) / 2, 7);
  double cx = 0, cy = 0;
  g_MapView.GetCenter(&cx, &cy, 0);
  ASSERT_EQ(GkZoneOfEasting(cy), 7) << "the view's numbers here carry another zone's prefix";
  // The plan fills the view from its top-left corner, at the view's metres a pixel.
  const RECT& v = g_MapView.viewRect;
  const int32_t w = 160, h = 120;
  const double metres = double(v.bottom - v.top) / g_MapView.pixelsPerMetre / h;
  double corner[2][2];  // the ground under the plan's top-left and bottom-right pixels
  {
    double x = 0, y = 0;
    g_MapView.ScreenToPlane(v.left, v.top, &x, &y, 1);
    GeoOf(x, y, g_MapView.zone, &corner[0][0], &corner[0][1]);
    GeoOf(x - h * metres, y + w * metres, g_MapView.zone, &corner[1][0], &corner[1][1]);
  }

  sample::JpegSpec plan;
  plan.width = w;
  plan.height = h;
  ASSERT_TRUE(sample::WriteJpeg(harness::HostPath(L"\\Vorna\\Maps\\Plan.jpg"), plan));
  g_Ini.SetInt("LastFilterMap", 1);  // the raster maps
  AddInEditor(L"Plan.jpg");
  // Metres between the ground under the plan's corners and where the view had them.
  auto offCorners = [&](double* off) {
    off[0] = off[1] = 1e9;
    const int r = g_MapView.FindRasterMapIndex("\\Vorna\\Maps\\Plan.jpg");
    ASSERT_GE(r, 0);
    auto* map = dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(r));
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->open);
    for (int k = 0; k < 2; ++k) {
      double x = 0, y = 0, lat = 0, lon = 0;
      map->PixelToPlane(k * w, k * h, &x, &y);
      GeoOf(x, y, g_MapView.zone, &lat, &lon);
      off[k] = Apart(lat, lon, corner[k][0], corner[k][1], 7);
    }
  };
  double off[2];
  offCorners(off);
  EXPECT_LT(off[0], 1.0);
  EXPECT_LT(off[1], 1.0);
  // Its placement, in numbers that name their zone: the project opened again lays it there.
  ASSERT_TRUE(std::filesystem::exists(harness::HostPath(L"\\Vorna\\Maps\\Plan.@@@")));
  ASSERT_EQ(g_MapView.SaveProject(sample::kDemoProjectPath), 0);
  ASSERT_EQ(g_MapView.OpenProject(sample::kDemoProjectPath, &g_UserLayer, 0), 0);
  ASSERT_EQ(g_MapView.zone, 8);
  offCorners(off);
  EXPECT_LT(off[0], 1.0);
  EXPECT_LT(off[1], 1.0);
}

// "Ближний" in the project of two zones chooses the town's own picture, not a scan of the same
// zone 140 km east. The position went in the view's zone (8), whose numbers lie nearer that
// scan's pair than the town's.
TEST_F(GroundHandoff, NearestInAProjectOfTwoZonesChoosesTheTownsPicture) {
  AddInEditor(L"East.mdm");
  ASSERT_EQ(g_MapView.zone, 8);
  // The scan: the town's bitmap again, its pair 140 km east in zone 7's numbers.
  std::ifstream in(harness::HostPath(L"\\Maps\\town.ides"), std::ios::binary);
  double tx = 0, ty = 0;
  ASSERT_TRUE(in >> tx >> ty);
  std::filesystem::copy_file(harness::HostPath(L"\\Maps\\town.bmp"),
                             harness::HostPath(L"\\Maps\\scan.bmp"));
  std::ofstream(harness::HostPath(L"\\Maps\\scan.ides"), std::ios::binary)
      << std::fixed << tx << " " << ty + 140000 << "\n";
  ASSERT_EQ(GkZoneOfEasting(ty + 140000), 7);
  LookAt(tx, ty, 7);
  harness::OnDialog(103, [](HWND dlg) {
    SendMessageW(dlg, WM_COMMAND, 1004, 0);  // "Ближний"
    SendMessageW(dlg, WM_COMMAND, 1005, 0);  // OK
  });
  harness::OnDialog(138, [](HWND dlg) { SendMessageW(dlg, WM_COMMAND, 1006, 0); });  // "X"
  Command(kCmdPicture);
  harness::PumpUntilIdle();
  EXPECT_STREQ(g_RasterLib.path, "\\Maps\\town.bmp");
}

}  // namespace

namespace {

// Scripts the next project editor: the line whose text holds `name` chosen, Up until it is
// first, OK.
void MoveFirstOnOpen(const std::wstring& name) {
  harness::OnDialog(TProjectMapsDlg::kTemplate, [name](HWND d) {
    const HWND list = GetDlgItem(d, TProjectMapsDlg::kList);
    const int lines = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    int at = -1;
    for (int i = 0; i < lines; ++i) {
      wchar_t text[300] = {};
      SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
      if (std::wstring(text).find(name) != std::wstring::npos) at = i;
    }
    ASSERT_GE(at, 0);
    SendMessageW(list, LB_SETCURSEL, WPARAM(at), 0);
    for (int k = 0; k < lines; ++k) test_taps::TapControl(d, TProjectMapsDlg::kUp);
    test_taps::TapControl(d, IDOK);
  });
}

// A scan of the town calibrated a little turned (as the calibration tool leaves a picture laid
// by hand) is what the view is drawn through. Moving the region's sheet of zone 9 (written by
// this program, so only first does its zone count) to the top of the list moves the view's zone
// from 7 to 8: the ground at the centre stays, within half a metre. The centre was taken through
// the plain chain, another point than the turned picture shows there: the view moved 300 m.
TEST_F(GroundHandoff, MovingASheetOfAZoneTwoAwayFirstOverATurnedPictureKeepsTheCentresGround) {
  sample::MdmSpec sheet;
  sheet.library = sample::kTownLibraryName;
  sheet.unitExponent = 1;
  sheet.writtenFlag = true;
  sheet.x1 = 6180000;
  sheet.y1 = 9400000;
  sheet.x2 = 6190000;
  sheet.y2 = 9410000;
  ASSERT_TRUE(sample::WriteMdm(harness::HostPath(L"\\Vorna\\Maps\\Sheet9.mdm"), sheet));
  // The scan: 200 x 200 pixels over the town, its calibration turned 10 degrees about its top-left
  // corner.
  double x1, y1, x2, y2;
  sample::DemoTownExtent(&x1, &y1, &x2, &y2);
  const double size = std::max(x2 - x1, y2 - y1) / 200, turn = 10 * 3.14159265358979323846 / 180;
  const double dx = -200 * size, dy = 200 * size;
  sample::JpegSpec scan;
  scan.width = scan.height = 200;
  ASSERT_TRUE(sample::WriteJpeg(harness::HostPath(L"\\Vorna\\Maps\\Scan.jpg"), scan));
  TPointList points;
  points.Append(TListPoint{x2, y1, 0, 0, 0});
  points.Append(TListPoint{x2 + dx * std::cos(turn) - dy * std::sin(turn),
                           y1 + dx * std::sin(turn) + dy * std::cos(turn), 0, 200, 200});
  ASSERT_EQ(WriteCalibrationFile("\\Vorna\\Maps\\Scan.@@@", points), 0);
  g_Ini.SetInt("LastFilterMap", 1);
  AddInEditor(L"Scan.jpg");
  g_Ini.SetInt("LastFilterMap", 0);
  AddInEditor(L"Sheet9.mdm");
  ASSERT_EQ(g_MapView.zone, 7);
  ASSERT_NE(g_MapView.planeToScreenOverride, nullptr) << "the view is drawn through the scan";
  double lat = 0, lon = 0;
  CentreGround(&lat, &lon);

  MoveFirstOnOpen(L"Sheet9");
  Command(kCmdProjectEditor);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_MapView.zone, 8);
  double nlat = 0, nlon = 0;
  CentreGround(&nlat, &nlon);
  EXPECT_LT(Apart(lat, lon, nlat, nlon, 7), 0.5);
  // And back: the town's map first again, the view's zone 7, the scan drawn as it stands.
  MoveFirstOnOpen(L"Land");
  Command(kCmdProjectEditor);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_MapView.zone, 7);
  CentreGround(&nlat, &nlon);
  EXPECT_LT(Apart(lat, lon, nlat, nlon, 7), 0.5);
}

}  // namespace

// The same plan, calibrated at once with the construction tools (method 5) by three of its
// pixels on the ground it shows: the calibration is written in numbers that name their zone, and
// the plan stays on that ground, now and after the project is opened again. It was written in the
// view's numbers, whose prefix names zone 7, and read back there: the plan lay 623 km away.
TEST_F(GroundHandoff, APlanCalibratedTwoZonesFromHomeStaysOnItsGround) {
  AddInEditor(L"East.mdm");
  AddInEditor(L"West.mdm");
  ASSERT_EQ(g_MapView.zone, 8);
  LookAt((kWestX1 + kWestX2) / 2, (kWestY1 + kWestY2) / 2, 7);
  sample::JpegSpec plan;
  plan.width = 160;
  plan.height = 120;
  ASSERT_TRUE(sample::WriteJpeg(harness::HostPath(L"\\Vorna\\Maps\\Plan.jpg"), plan));
  g_Ini.SetInt("LastFilterMap", 1);
  AddInEditor(L"Plan.jpg");
  const int r = g_MapView.FindRasterMapIndex("\\Vorna\\Maps\\Plan.jpg");
  ASSERT_GE(r, 0);
  auto picture = [&] { return dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(r)); };
  ASSERT_NE(picture(), nullptr);
  ASSERT_TRUE(picture()->open);
  const int32_t pixels[3][2] = {{10, 10}, {150, 20}, {70, 110}};
  double ground[3][2];  // the ground under each pixel as the plan lies now
  TPointList set;
  for (int k = 0; k < 3; ++k) {
    double x = 0, y = 0;
    picture()->PixelToPlane(pixels[k][0], pixels[k][1], &x, &y);
    GeoOf(x, y, g_MapView.zone, &ground[k][0], &ground[k][1]);
    set.Append(TListPoint{x, y, 0, pixels[k][0], pixels[k][1]});
  }

  // The tools on the working map, method 5 from the picker, the three points set, Finish.
  ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(), g_MapView.GetVectorMapCount() - 1), 1);
  Command(kCmdToolsPanel);
  harness::OnDialog(TMethodPicker::kTemplate, [](HWND dialog) {
    POINT p{4 + 44 * (5 % 5) + 21, 4 + 44 * (5 / 5) + 21};
    ClientToScreen(dialog, &p);
    harness::Tap(p.x, p.y);
  });
  tool_taps::TapPanel(20, 20);
  ASSERT_EQ(g_ToolPanel.method, 5);
  ViewLists(g_MapView).calibrationPoints = set;
  tool_taps::TapButton(TToolPanel::kFinish);
  g_ToolPanel.Show(0);  // nothing left unwritten to finish or tell
  EXPECT_TRUE(harness::MessageBoxes().empty());

  auto farthest = [&] {
    double worst = 0;
    for (int k = 0; k < 3; ++k) {
      double x = 0, y = 0, lat = 0, lon = 0;
      picture()->PixelToPlane(pixels[k][0], pixels[k][1], &x, &y);
      GeoOf(x, y, g_MapView.zone, &lat, &lon);
      worst = std::max(worst, Apart(lat, lon, ground[k][0], ground[k][1], 7));
    }
    return worst;
  };
  EXPECT_LT(farthest(), 1.0);
  ASSERT_EQ(g_MapView.SaveProject(sample::kDemoProjectPath), 0);
  ASSERT_EQ(g_MapView.OpenProject(sample::kDemoProjectPath, &g_UserLayer, 0), 0);
  ASSERT_EQ(g_MapView.zone, 8);
  ASSERT_NE(picture(), nullptr);
  EXPECT_LT(farthest(), 1.0);
}
