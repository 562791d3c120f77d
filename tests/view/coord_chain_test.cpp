// Scale table, conversions, zooms and fits, the zone choice and following the GPS.
#include <climits>
#include <cmath>

#include "geodesy/gauss_kruger.h"
#include "view_test_util.h"
#include "tests/support/marker.h"

using namespace viewtest;

TEST(Scales, TableSteps) {
  EXPECT_EQ(NearestScale(175, 0), 250);  // a tie goes up
  EXPECT_EQ(NearestScale(174, 0), 100);
  EXPECT_EQ(NearestScale(100, 1), 100);
  EXPECT_EQ(NearestScale(99, 0), 100);
  EXPECT_EQ(NearestScale(20000000, 0), 10000000);
  EXPECT_EQ(NearestScale(7500, 0), 7500);
  EXPECT_EQ(NearestScale(7500, 1), 10000);
  EXPECT_EQ(NearestScale(INT32_MIN, 0), 100);
  EXPECT_EQ(NextScale(10000000), 10000000);
  EXPECT_EQ(PrevScale(100), 100);
  EXPECT_EQ(NextScale(3000), -1);
  EXPECT_EQ(PrevScale(7500), 5000);
}

class ChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    v.devicePixelsPerMetre = 4000.0;
    v.viewRect = {0, 0, 240, 294};
  }
  TMapView v;
};

TEST_F(ChainTest, ZoomStepsAndFreeScales) {
  v.SetScale(100);
  v.ZoomIn();
  EXPECT_EQ(v.scale, 100);
  v.SetScale(10000000);
  v.ZoomOut();
  EXPECT_EQ(v.scale, 10000000);
  v.SetScale(3000);
  v.ZoomIn();
  EXPECT_EQ(v.scale, 2000);
  v.SetScale(3000);
  v.ZoomOut();
  EXPECT_EQ(v.scale, 2000);  // the nearest step, not the next one
  EXPECT_DOUBLE_EQ(v.pixelsPerMetre, 2.0);
}

TEST_F(ChainTest, PixelScaleFloorAndSnap) {
  v.SetPixelScale(4000.0 / 37.5);  // denominator 37
  EXPECT_EQ(v.scale, 100);
  EXPECT_DOUBLE_EQ(v.pixelsPerMetre, 40.0);
  v.SnapPixelScale(4000.0 / 6000.0);
  EXPECT_EQ(v.scale, 5000);
  // k' = 0 and NaN give no undefined conversion.
  v.SetPixelScale(0.0);
  EXPECT_EQ(v.scale, INT32_MAX);
  v.SnapPixelScale(std::nan(""));
  EXPECT_EQ(v.scale, 100);
}

TEST_F(ChainTest, PlaneToScreenAndBack) {
  v.originX = 6170000;
  v.originY = 7407000;
  v.pixelsPerMetre = 3.9;
  int32_t x, y;
  v.PlaneToScreen(6170000, 7407000, &x, &y, 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 294);
  v.PlaneToScreen(6170001, 7407000, &x, &y, 1);
  EXPECT_EQ(y, 294 - 3);
  double X, Y;
  v.ScreenToPlane(0, 294, &X, &Y, 1);
  EXPECT_DOUBLE_EQ(X, 6170000);
  EXPECT_DOUBLE_EQ(Y, 7407000);
  // Far plane points saturate instead of wrapping.
  v.PlaneToScreen(6170000, 7407000 + 1e12, &x, &y, 1);
  EXPECT_EQ(x, INT32_MAX);
  v.PlaneToScreen(6170000 - 1e12, 7407000 - 1e12, &x, &y, 1);
  EXPECT_EQ(x, INT32_MIN);
  EXPECT_EQ(y, INT32_MAX);
  v.PlaneToScreen(std::nan(""), 7407000, &x, &y, 1);
  EXPECT_EQ(y, 294);
}

TEST_F(ChainTest, WithoutTransformNothingMovesOrDivides) {
  double X = 1, Y = 1;
  v.ScreenToPlane(10, 10, &X, &Y, 0);
  EXPECT_EQ(X, 0.0);
  EXPECT_EQ(Y, 0.0);
  v.originX = 5;
  v.MoveView(0, 0, 1);
  EXPECT_EQ(v.originX, 5.0);
  // Extent with X1 = X2: k stays 0 and the view uninitialised.
  v.extent[3] = v.extent[0];
  v.InitViewFromExtent();
  EXPECT_EQ(v.pixelsPerMetre, 0.0);
  EXPECT_EQ(v.viewInitialised, 0);
  // No map: all-zero extents, nothing to zoom to.
  v.ZoomToAll();
  EXPECT_EQ(v.scale, 0);
}

TEST_F(ChainTest, FitCenterAndMove) {
  v.InitViewFromExtent();  // the default 2 km square: 240 px over 2000 m -> 1:33333 -> 1:30000
  ASSERT_EQ(v.viewInitialised, 1);
  EXPECT_EQ(v.scale, 30000);
  EXPECT_EQ(v.originX, 6170000.0);
  EXPECT_EQ(v.originY, 7407000.0);
  EXPECT_EQ(v.layersReset, 1);

  const double tol = 1.0 / v.pixelsPerMetre;  // one pixel
  v.CenterOn(6171234, 7408765, 1);
  double X, Y;
  v.GetCenter(&X, &Y, 1);
  EXPECT_NEAR(X, 6171234, tol);
  EXPECT_NEAR(Y, 7408765, tol);
  // A point far beyond the int32 screen range is still centred exactly.
  v.CenterOn(6171234 + 2e10, 7408765, 1);
  v.GetCenter(&X, &Y, 1);
  EXPECT_NEAR(X, 6171234 + 2e10, tol);

  v.CenterOn(6171000, 7408000, 1);
  double oy = v.originY;
  v.MoveView(120 + 12, 147, 0);  // 12 px east of the centre becomes the centre
  EXPECT_NEAR(v.originY - oy, 12 / v.pixelsPerMetre, 1e-6);

  // Zoom frame: half the view height gives twice the pixels per metre, a free scale.
  v.SetScale(30000);
  v.ZoomToScreenRect(60, 73, 180, 220);
  EXPECT_NEAR(v.scale, 15000, 1);
  // A zero-height frame floors at 1:100.
  v.ZoomToScreenRect(10, 10, 20, 10);
  EXPECT_EQ(v.scale, 100);
}

TEST_F(ChainTest, EnsureVisibleMovesOnlyForOutsidePoints) {
  v.InitViewFromExtent();
  double X, Y;
  v.GetCenter(&X, &Y, 1);
  EXPECT_EQ(v.EnsureVisible(X, Y), 0);
  EXPECT_EQ(v.EnsureVisible(X + 50000, Y), 1);
  double X2, Y2;
  v.GetCenter(&X2, &Y2, 1);
  EXPECT_NEAR(X2, X + 50000, 1.0 / v.pixelsPerMetre);
}

class GpsTest : public ChainTest {
 protected:
  void SetUp() override {
    ChainTest::SetUp();
    v.zone = 7;
    v.pixelsPerMetre = 1.0;
    v.scale = 4000;
    v.GeoToPlane(lat, lon, &X, &Y);
    v.followGps = 1;
  }
  // The marker at screen (px + 0.5, 147.5) before the fix arrives.
  void PlaceMarkerAt(int px) {
    v.originY = Y - (px + 0.5);
    v.originX = X - 147.5;
  }
  const double lat = 0.97, lon = 39.0 / 180.0 * M_PI;
  double X = 0, Y = 0;
};

TEST_F(GpsTest, MarkerInsideTheMarginKeepsTheView) {
  PlaceMarkerAt(50);
  double ox = v.originX;
  int changed = 0;
  RECT r{};
  double gx, gy;
  EXPECT_EQ(v.UpdateGpsPosition(lat, lon, 90.0, 120.0, &changed, &r, &gx, &gy), 1);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(v.originX, ox);
  EXPECT_EQ(r.right - r.left, 36);  // the box around the old marker
  EXPECT_DOUBLE_EQ(gx, X);
  EXPECT_EQ(v.gpsCourse, 90.0);
  // Moved less than the stillness angle: nothing changes, not even the course.
  EXPECT_EQ(v.UpdateGpsPosition(lat + 1e-7, lon - 1e-7, 180.0, 0, &changed, &r, &gx, &gy), 0);
  EXPECT_EQ(v.gpsCourse, 90.0);
}

TEST_F(GpsTest, MarkerBeyondTheMarginJumpsAhead) {
  PlaceMarkerAt(49);
  int changed = 0;
  RECT r{};
  double gx, gy;
  ASSERT_EQ(v.UpdateGpsPosition(lat, lon, 90.0, 0, &changed, &r, &gx, &gy), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(r.right, 240);
  double cx, cy;
  v.GetCenter(&cx, &cy, 1);
  EXPECT_NEAR(cx, X, 1.0);
  EXPECT_NEAR(cy, Y + 50.0, 1.0);  // 50 px ahead along the course (east)
}

TEST_F(GpsTest, OffsetAndZeroScale) {
  v.gpsOffsetX = 10;
  v.gpsOffsetY = -20;
  PlaceMarkerAt(0);
  v.pixelsPerMetre = 0.0;  // no transform: the look-ahead has no length, the view stays
  int changed = 0;
  RECT r{};
  double gx, gy;
  ASSERT_EQ(v.UpdateGpsPosition(lat, lon, 45.0, 0, &changed, &r, &gx, &gy), 1);
  EXPECT_EQ(changed, 0);
  EXPECT_DOUBLE_EQ(gx, X + 10);
  EXPECT_DOUBLE_EQ(gy, Y - 20);
}

TEST_F(GpsTest, FixTheGeodesyCannotPlaceKeepsThePreviousPosition) {
  PlaceMarkerAt(50);
  int changed = 0;
  RECT r{};
  double gx = 0, gy = 0;
  ASSERT_EQ(v.UpdateGpsPosition(lat, lon, 90.0, 120.0, &changed, &r, &gx, &gy), 1);
  const double ox = v.originX, oy = v.originY;
  // 95 degrees north, a NaN and an infinite longitude: no move, nothing changes.
  const double bad[][2] = {{95.0 / 180.0 * M_PI, lon}, {NAN, lon}, {lat, INFINITY}};
  for (const auto& p : bad) {
    double bx = -1, by = -1;
    changed = 0;
    EXPECT_EQ(v.UpdateGpsPosition(p[0], p[1], 180.0, 7.0, &changed, &r, &bx, &by), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(bx, -1.0);
    EXPECT_EQ(marker::X(v), X);
    EXPECT_EQ(marker::Y(v), Y);
    EXPECT_EQ(v.originX, ox);
    EXPECT_EQ(v.originY, oy);
    EXPECT_EQ(v.gpsCourse, 90.0);
    EXPECT_EQ(v.lastFixLatitude, lat);
  }
  // The next good fix moves from where the marker was.
  EXPECT_EQ(v.UpdateGpsPosition(lat + 1e-5, lon, 0.0, 0, &changed, &r, &gx, &gy), 1);
  EXPECT_GT(gx, X + 50.0);
}

TEST(GeoZone, FailedConversionLeavesTheZoneUnset) {
  TMapView v;
  double X = 1, Y = 2;
  EXPECT_FALSE(v.GeoToPlane(95.0 / 180.0 * M_PI, 0.6, &X, &Y));
  EXPECT_FALSE(v.GeoToPlane(0.97, NAN, &X, &Y));
  EXPECT_EQ(v.zone, 255);
  EXPECT_EQ(X, 1.0);
  EXPECT_EQ(Y, 2.0);
  EXPECT_TRUE(v.GeoToPlane(0.97, 45.5 / 180.0 * M_PI, &X, &Y));
  EXPECT_EQ(v.zone, 8);
}

TEST(GeoZone, FirstConversionSetsTheZone) {
  TMapView v;
  double X, Y;
  v.GeoToPlane(0.97, 45.5 / 180.0 * M_PI, &X, &Y);
  EXPECT_EQ(v.zone, 8);
  EXPECT_EQ(GkZoneOfEasting(Y), 8);
  double lat, lon;
  v.PlaneToGeo(X, Y, &lat, &lon);
  EXPECT_NEAR(lat, 0.97, 1e-9);
}

// Held positions across the view's zone changes 6 -> 7 -> 8 -> 6 and back: random points (one a
// few metres from the 6/7 zone edge), a path of them, and the view's centre, each read in the
// view's zone after every change, stay on their ground within 0.01 m. The ground is worked out
// apart from the held types: each point's S-42 degrees from the numbers it was taken with, then
// projected into the zone the view counts in.
TEST(HeldGround, EveryHeldPositionKeepsItsGroundThroughZoneChanges) {
  TMapView v;
  v.viewRect = {0, 0, 240, 294};
  v.SetZone(6);
  v.pixelsPerMetre = 0.2;
  double x0 = 0, y0 = 0;
  ASSERT_TRUE(GeoToGkSameDatum(56.0 * M_PI / 180, 36.2 * M_PI / 180, x0, y0, 33));
  v.CenterOn(x0, y0, 0);
  uint32_t seed = 12345;
  auto random = [&seed](double lo, double hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (seed >> 8) / double(1u << 24);
  };
  struct Held {
    TGroundPoint point;
    double lat, lon;  // S-42 radians, the oracle
  };
  std::vector<Held> held;
  TGroundPath path;
  std::vector<std::pair<double, double>> pathGround;
  for (int i = 0; i < 40; ++i) {
    // 54-58 N, 34.5-36 E: zone 6, its eastern edge at 36 E included.
    const double lat = random(54, 58) * M_PI / 180;
    const double lon = (i == 0 ? 35.99995 : random(34.5, 36.0)) * M_PI / 180;
    double x = 0, y = 0;
    ASSERT_TRUE(GeoToGkSameDatum(lat, lon, x, y, 33));
    held.push_back({v.Ground(x, y), lat, lon});
    ASSERT_TRUE(path.Add(x, y, v.zone));
    pathGround.push_back({lat, lon});
    // The calibration points being set, which the view carries itself (their pixel kept).
    if (i < 5) {
      ASSERT_EQ(ViewLists(v).calibrationPoints.Append(TListPoint{x, y, 0, i, -i}), i);
    }
  }
  // The frame the next paint fits to, as a project file's corners give it (zone 6 by their
  // easting): 2 km square round a point 50 km inside zone 6's eastern edge.
  double fx = 0, fy = 0;
  ASSERT_TRUE(GeoToGkSameDatum(56.0 * M_PI / 180, 35.2 * M_PI / 180, fx, fy, 33));
  const double frame[6] = {fx - 1000, fy - 1000, 0, fx + 1000, fy + 1000, 0};
  v.SetFitFrame(frame, 0);
  double clat = 0, clon = 0;
  {
    double cx = 0, cy = 0;
    v.GetCenter(&cx, &cy, 0);
    ASSERT_TRUE(GkToGeo(cx, cy, clat, clon, 33));
  }
  const double metre = 1.0 / 6371000;  // radians of a metre on the sphere, near enough
  for (const uint8_t z : {7, 8, 6, 8, 7, 6}) {
    v.SetZone(z);
    ASSERT_EQ(v.zone, z);
    for (size_t i = 0; i < held.size(); ++i) {
      double x = 0, y = 0, wx = 0, wy = 0;
      ASSERT_TRUE(v.Place(held[i].point, &x, &y));
      ASSERT_TRUE(GeoToGkSameDatum(held[i].lat, held[i].lon, wx, wy, 6.0 * z - 3));
      EXPECT_LT(std::hypot(x - wx, y - wy), 0.01) << "point " << i << " zone " << int(z);
    }
    const std::vector<TPlanePoint>& p = path.In(v.zone);
    ASSERT_EQ(p.size(), pathGround.size());
    for (size_t i = 0; i < p.size(); ++i) {
      double wx = 0, wy = 0;
      ASSERT_TRUE(GeoToGkSameDatum(pathGround[i].first, pathGround[i].second, wx, wy, 6.0 * z - 3));
      EXPECT_LT(std::hypot(p[i].x - wx, p[i].y - wy), 0.01) << "path " << i << " zone " << int(z);
    }
    const TPointList& calibration = ViewLists(v).calibrationPoints;
    ASSERT_EQ(calibration.Count(), 5);
    for (int32_t i = 0; i < calibration.Count(); ++i) {
      const TListPoint* c = calibration.At(i);
      double wx = 0, wy = 0;
      ASSERT_TRUE(GeoToGkSameDatum(held[size_t(i)].lat, held[size_t(i)].lon, wx, wy, 6.0 * z - 3));
      EXPECT_LT(std::hypot(c->x - wx, c->y - wy), 0.01) << "calibration " << i << " zone " << int(z);
      EXPECT_EQ(c->px, i);
      EXPECT_EQ(c->py, -i);
    }
    // The frame's middle stays on its ground; two zones from home its easting's prefix names the
    // zone between, which must not be taken for the numbers' zone.
    double wx = 0, wy = 0;
    ASSERT_TRUE(GeoToGkSameDatum(56.0 * M_PI / 180, 35.2 * M_PI / 180, wx, wy, 6.0 * z - 3));
    EXPECT_LT(std::hypot((v.extent[0] + v.extent[3]) / 2 - wx, (v.extent[1] + v.extent[4]) / 2 - wy), 0.5)
        << "frame, zone " << int(z);
    // The box of the turned square, from the frame as taken each time: it does not grow on.
    EXPECT_LT(v.extent[3] - v.extent[0], 2400) << "zone " << int(z);
    if (z == 6) {
      EXPECT_NEAR(v.extent[3] - v.extent[0], 2000, 1e-6) << "home again";
    }
    // The view's centre, exactly on its ground (no whole-pixel grid is kept across a zone).
    double cx = 0, cy = 0, lat = 0, lon = 0;
    v.GetCenter(&cx, &cy, 1);
    // Its degrees through the zone's own meridian: the easting's prefix may name the
    // neighbour, the town lying far west of zone 8's meridian.
    ASSERT_TRUE(GkToGeo(cx, cy, lat, lon, 6.0 * z - 3));
    EXPECT_LT(std::hypot(lat - clat, (lon - clon) * std::cos(clat)) / metre, 0.01)
        << "zone " << int(z);
  }
  // A point taken in the numbers its easting names, and none: no position.
  EXPECT_EQ(WrittenPoint(6100000, 7400000, 6).Zone(), 7);
  EXPECT_EQ(WrittenPoint(6100000, 400000, 6).Zone(), 6);
  double untouched = -1;
  EXPECT_FALSE(TGroundPoint().In(6, &untouched, &untouched));
  EXPECT_EQ(untouched, -1);
}
