// Datum shift S-42 <-> WGS 84 and the Gauss-Kruger zone layer.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

#include "geodesy/ground_point.h"
#include "tests/geodesy/geodesy_test_util.h"

class GaussKruger : public ::testing::Test {
protected:
    void SetUp() override { StartGeodesy(); }
};

// A conversion called before any start-up call (a fresh process per test case) gives the
// answer it gives after start-up, to the bit. Once a table derived on demand was zero until the
// start-up call, and the conversion ran on a sphere 25 km off and still reported success.
TEST(GaussKrugerBeforeStartUp, ConversionsGiveTheAnswersOfAfterStartUp)
{
    const double points[][2] = {{55.0, 37.5}, {55.74, 37.60}, {30.0, 18.05}, {44.6, 132.0}};
    double first[4][4] = {};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(GeoToGk(points[i][0] * kDeg, points[i][1] * kDeg, first[i][0], first[i][1]));
        ASSERT_TRUE(GeoToGkSameDatum(points[i][0] * kDeg, points[i][1] * kDeg, first[i][2],
                                     first[i][3]));
    }
    // The goldens of FormulaGoldens below.
    EXPECT_NEAR(first[0][0], 6098361.9103, 1e-4);
    EXPECT_NEAR(first[0][1], 7404126.6479, 1e-4);
    StartGeodesy();
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0, xs = 0, ys = 0;
        ASSERT_TRUE(GeoToGk(points[i][0] * kDeg, points[i][1] * kDeg, x, y));
        ASSERT_TRUE(GeoToGkSameDatum(points[i][0] * kDeg, points[i][1] * kDeg, xs, ys));
        EXPECT_EQ(first[i][0], x) << i;
        EXPECT_EQ(first[i][1], y) << i;
        EXPECT_EQ(first[i][2], xs) << i;
        EXPECT_EQ(first[i][3], ys) << i;
    }
}

TEST_F(GaussKruger, FormulaGoldens)
{
    double x = 0, y = 0;
    ASSERT_TRUE(GeoToGk(55 * kDeg, 37.5 * kDeg, x, y));
    EXPECT_NEAR(x, 6098361.9103, 1e-4);
    EXPECT_NEAR(y, 7404126.6479, 1e-4);

    double lat = 0, lon = 0;
    ASSERT_TRUE(GkToGeo(6000000, 8500000, lat, lon));
    EXPECT_NEAR(lat / kDeg, 54.125721515, 1e-9);
    EXPECT_NEAR(lon / kDeg, 44.998364131, 1e-9);

    double h = 0;
    ASSERT_EQ(S42ToWgs84(55 * kDeg, 37.5 * kDeg, 0, lat, lon, h), 1);
    EXPECT_NEAR(lat / kDeg, 55.000019352, 1e-9);
    EXPECT_NEAR(lon / kDeg, 37.498191208, 1e-9);
    EXPECT_NEAR(h, 12.1985, 1e-4);
}

// PROJ 9.1.1, WGS 84 geographic to zone-prefixed tmerc on krass with the same seven parameters
// (in the position-vector sign convention); tolerance 1 mm.
TEST_F(GaussKruger, MatchesIndependentReferences)
{
    struct Case { double lat, lon; int zone; double x, y; };
    const Case cases[] = {
        {55.0, 37.5, 7, 6098361.9099, 7404126.6478},
        {55.75, 37.62, 7, 6181693.1432, 7413460.5677},
        {59.94, 30.31, 6, 6650559.5816, 6349775.6464},
        {43.1, 131.9, 22, 4777955.1542, 22736010.9503},
        {64.5, 177.5, 30, 7155802.0246, 30523879.0751},
        {-33.45, -70.66, 49, -3703952.3480, 49345649.7938},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        ASSERT_TRUE(GeoToGk(c.lat * kDeg, c.lon * kDeg, x, y)) << c.lat;
        EXPECT_NEAR(x, c.x, 1e-3) << c.lat << " " << c.lon;
        EXPECT_NEAR(y, c.y, 1e-3) << c.lat << " " << c.lon;
        EXPECT_EQ(GkZoneOfEasting(y), c.zone);
        double lat = 0, lon = 0;
        ASSERT_TRUE(GkToGeo(c.x, c.y, lat, lon));
        EXPECT_LT(GroundDistance(lat, lon, c.lat * kDeg, c.lon * kDeg), 1e-3) << c.lat;
        EXPECT_GE(lon, 0);
        EXPECT_LT(lon, g_TwoPi);
    }

    double lat = 0, lon = 0, h = 0;
    ASSERT_TRUE(GkToGeo(6000000, 8500000, lat, lon));
    EXPECT_LT(GroundDistance(lat, lon, 54.125721522 * kDeg, 44.998364130 * kDeg), 1e-3);

    // Datum only, east of 90E: geocentric X is negative there.
    ASSERT_EQ(S42ToWgs84(43.1 * kDeg, 131.9 * kDeg, 0, lat, lon, h), 1);
    EXPECT_LT(GroundDistance(lat, lon, 43.100357615 * kDeg, 131.901058398 * kDeg), 1e-3);

    double x = 0, y = 0;
    ASSERT_TRUE(GkReprojectToZone(6098361.9103, 7404126.6479, 7, 8, x, y));
    EXPECT_NEAR(x, 6123090.9866, 1e-3);
    EXPECT_NEAR(y, 8020622.5695, 1e-3);
}

TEST_F(GaussKruger, ZoneArithmetic)
{
    EXPECT_EQ(GkZoneOfEasting(7512345.6), 7);
    EXPECT_EQ(GkZoneOfEasting(60999999.9), 60);
    EXPECT_EQ(GkCentralMeridian(40.5 * kDeg), 39);
    EXPECT_EQ(GkCentralMeridian(0.0), 3);
    EXPECT_EQ(GkCentralMeridian(359.9 * kDeg), 357);
    // The west counts east from Greenwich: zones 31 to 60.
    EXPECT_EQ(GkCentralMeridian(-70 * kDeg), 291);
    EXPECT_EQ(GkCentralMeridian(-0.5 * kDeg), 357);
    EXPECT_EQ(GkCentralMeridian(-70 * kDeg - 4 * g_TwoPi), 291);

    // Bad eastings and angles give no zone rather than undefined conversions.
    for (double y : {-1.0, -7512345.6, 256e6, 1e300, double(NAN), double(INFINITY)})
        EXPECT_EQ(GkZoneOfEasting(y), 0) << y;
    EXPECT_EQ(GkCentralMeridian(NAN), 0);

    double x = 0, y = 0;
    ASSERT_TRUE(GeoToGk(55 * kDeg, 40.5 * kDeg, x, y));
    EXPECT_EQ(GkZoneOfPoint(x, y), 7);
    ASSERT_TRUE(GeoToGk(55 * kDeg, 37.5 * kDeg, x, y));
    EXPECT_GT(y, 7400000);
    EXPECT_LT(y, 7500000);
    EXPECT_EQ(GkZoneOfPoint(5e6, 500000), 0);
}

// The datum shift moves longitudes east by about 0.002 deg at 37E: a WGS 84 point just west of
// 36E lies in zone 7 on S-42, while the zone of the point goes by its WGS 84 longitude.
TEST_F(GaussKruger, ZoneEdgeFollowsTheDatumOfEachFunction)
{
    double x = 0, y = 0;
    ASSERT_TRUE(GeoToGk(55 * kDeg, 35.999 * kDeg, x, y));
    EXPECT_EQ(GkZoneOfEasting(y), 7);
    EXPECT_EQ(GkZoneOfPoint(x, y), 6);
}

TEST_F(GaussKruger, RoundTripsOverZonesAndLatitudes)
{
    std::mt19937 rng(20240607);
    std::uniform_real_distribution<double> latD(30, 80), offD(-2.99, 2.99);
    double worstGeo = 0, worstZone = 0;
    for (int zone = 4; zone <= 32; ++zone) {
        for (int i = 0; i < 60; ++i) {
            const double lat = latD(rng) * kDeg;
            const double lon = (6 * zone - 3 + offD(rng)) * kDeg;
            double x = 0, y = 0;
            ASSERT_TRUE(GeoToGk(lat, lon, x, y));
            double lat2 = 0, lon2 = 0;
            ASSERT_TRUE(GkToGeo(x, y, lat2, lon2));
            EXPECT_GE(lon2, 0);
            EXPECT_LT(lon2, g_TwoPi);
            worstGeo = std::max(worstGeo, GroundDistance(lat, lon, lat2, lon2));

            const uint8_t z = GkZoneOfEasting(y);
            double x3 = 0, y3 = 0;
            ASSERT_TRUE(GkReprojectToZone(x, y, z, z, x3, y3));
            worstZone = std::max(worstZone, std::hypot(x3 - x, y3 - y));
        }
    }
    // Three errors add up here: the third-order inverse series, the reverse datum shift that
    // negates the parameters, and the height dropped on the S-42 side. The worst case known,
    // 1.78 mm at 30 N 18.05 E, is checked on its own.
    double x = 0, y = 0, lat2 = 0, lon2 = 0;
    ASSERT_TRUE(GeoToGk(30 * kDeg, 18.05 * kDeg, x, y));
    ASSERT_TRUE(GkToGeo(x, y, lat2, lon2));
    const double corner = GroundDistance(30 * kDeg, 18.05 * kDeg, lat2, lon2);
    EXPECT_GT(corner, 1.5e-3);
    EXPECT_LT(corner, 2e-3);
    EXPECT_LT(worstGeo, 2e-3);
    EXPECT_LT(worstZone, 1e-3);
}

TEST_F(GaussKruger, WesternPointsWrapAboveTwoPi)
{
    double x = 0, y = 0;
    ASSERT_TRUE(GeoToGk(-33.45 * kDeg, -70.66 * kDeg, x, y));
    EXPECT_EQ(GkZoneOfEasting(y), 49);
    double lat = 0, lon = 0;
    ASSERT_TRUE(GkToGeo(x, y, lat, lon));
    EXPECT_NEAR(lon, g_TwoPi - 70.66 * kDeg, 1e-9);
    EXPECT_EQ(GkZoneOfPoint(x, y), 49);
}

TEST_F(GaussKruger, SameDatumFunctionsSkipTheShift)
{
    double xs = 0, ys = 0, xw = 0, yw = 0;
    ASSERT_TRUE(GeoToGkSameDatum(55 * kDeg, 37.5 * kDeg, xs, ys));
    double slat = 0, slon = 0, h = 0;
    ASSERT_EQ(Wgs84ToS42(55 * kDeg, 37.5 * kDeg, 0, slat, slon, h), 1);
    ASSERT_TRUE(GeoToGkSameDatum(slat, slon, xw, yw));
    double xg = 0, yg = 0;
    ASSERT_TRUE(GeoToGk(55 * kDeg, 37.5 * kDeg, xg, yg));
    EXPECT_NEAR(xw, xg, 1e-6);
    EXPECT_NEAR(yw, yg, 1e-6);
    EXPECT_GT(std::hypot(xs - xg, ys - yg), 50.0);  // the shift is ~100 m here

    double lat = 0, lon = 0;
    ASSERT_TRUE(GkToGeoSameDatum(xs, ys, lat, lon));
    EXPECT_LT(GroundDistance(lat, lon, 55 * kDeg, 37.5 * kDeg), 1e-3);
    // An explicit meridian is used as given.
    ASSERT_TRUE(GeoToGkSameDatum(55 * kDeg, 37.5 * kDeg, xs, ys, 33));
    EXPECT_EQ(GkZoneOfEasting(ys), 6);
    // Reprojecting a point on zone 7's meridian into zone 8 puts it ~6 deg west of 45E.
    ASSERT_TRUE(GeoToGkSameDatum(55 * kDeg, 39 * kDeg, xs, ys));
    double x8 = 0, y8 = 0;
    ASSERT_TRUE(GkReprojectToZone(xs, ys, 7, 8, x8, y8));
    EXPECT_NEAR(y8, 8500000 - 6 * kDeg * 6378245 * std::cos(55 * kDeg), 2000);
    EXPECT_LT(y8, 8500000 - 300000);
}

TEST_F(GaussKruger, BadInputIsRefusedWithOutputsUntouched)
{
    double x = 1, y = 2;
    EXPECT_FALSE(GeoToGk(NAN, 37 * kDeg, x, y));
    EXPECT_FALSE(GeoToGk(55 * kDeg, INFINITY, x, y));
    EXPECT_FALSE(GeoToGk(95 * kDeg, 37 * kDeg, x, y));
    EXPECT_FALSE(GeoToGk(55 * kDeg, 37 * kDeg, x, y, NAN));
    // A fix converted into a far project zone: 90 deg from its meridian.
    EXPECT_FALSE(GeoToGk(10 * kDeg, 130 * kDeg, x, y, 39));
    EXPECT_FALSE(GeoToGkSameDatum(NAN, 0, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);

    double lat = 3, lon = 4;
    EXPECT_FALSE(GkToGeo(6e6, 500000, lat, lon));      // zone 0
    EXPECT_FALSE(GkToGeo(6e6, 61500000, lat, lon));    // zone 61
    EXPECT_FALSE(GkToGeo(6e6, -7500000, lat, lon));    // negative easting
    EXPECT_FALSE(GkToGeo(NAN, 7500000, lat, lon));
    EXPECT_FALSE(GkToGeo(6e6, INFINITY, lat, lon));
    EXPECT_FALSE(GkToGeo(3e7, 7500000, lat, lon));     // past the pole
    EXPECT_FALSE(GkToGeo(6e6, 7.5e15, lat, lon, 39));  // overflows the series
    EXPECT_FALSE(GkToGeoSameDatum(6e6, 255500000, lat, lon));
    EXPECT_EQ(lat, 3);
    EXPECT_EQ(lon, 4);

    double x2 = 5, y2 = 6;
    EXPECT_FALSE(GkReprojectToZone(6e6, 7500000, 0, 7, x2, y2));
    EXPECT_FALSE(GkReprojectToZone(6e6, 7500000, 7, 61, x2, y2));
    EXPECT_FALSE(GkReprojectToZone(NAN, 7500000, 7, 8, x2, y2));
    EXPECT_EQ(x2, 5);
    EXPECT_EQ(y2, 6);
    EXPECT_EQ(GkZoneOfPoint(NAN, 7500000), 0);
}

TEST(DatumShift, GeocentricEdgesAndTheSideEffectOnTheCurrentEllipsoid)
{
    StartGeodesy();
    double lat = 7, lon = 8, h = 9;
    EXPECT_EQ(GeocentricToGeodetic(0, 0, 0, 9, lat, lon, h), 0);
    EXPECT_EQ(lat, 0);
    EXPECT_EQ(lon, 0);
    EXPECT_EQ(h, 0);
    const double a = 6378137.0;
    for (double r : {a / std::sqrt(2.0) * 0.999, a * std::sqrt(1.5) * 1.001, double(NAN), double(INFINITY)}) {
        lat = 7;
        EXPECT_EQ(GeocentricToGeodetic(r, 0, 0, 9, lat, lon, h), 0) << r;
        EXPECT_EQ(lat, 0);
    }
    // The pole.
    ASSERT_EQ(GeocentricToGeodetic(0, 0, EllipsoidRow(9).b, 9, lat, lon, h), 1);
    EXPECT_DOUBLE_EQ(lat, g_HalfPi);
    EXPECT_EQ(lon, 0);
    EXPECT_NEAR(h, 0, 1e-6);
    // Southern, western, high: geodetic -> geocentric -> geodetic is exact to 0.1 mm.
    for (const auto& [la, lo, hh] : {std::tuple{-62.5, -120.25, 1500.0}, {12.0, 179.5, -30.0}, {89.9, 10.0, 0.0}}) {
        double X, Y, Z;
        GeodeticToGeocentric(la * kDeg, lo * kDeg, hh, 1, X, Y, Z);
        ASSERT_EQ(GeocentricToGeodetic(X, Y, Z, 1, lat, lon, h), 1);
        EXPECT_LT(GroundDistance(lat, lon, la * kDeg, lo * kDeg), 1e-4) << la;
        EXPECT_NEAR(h, hh, 1e-4);
    }

    ASSERT_EQ(S42ToWgs84(55 * kDeg, 37.5 * kDeg, 0, lat, lon, h), 1);
    EXPECT_EQ(g_CurrentEllipsoid.a, 6378137.0);
    ASSERT_EQ(Wgs84ToS42(55 * kDeg, 37.5 * kDeg, 0, lat, lon, h), 1);
    EXPECT_EQ(g_CurrentEllipsoid.a, 6378245.0);
    SelectEllipsoid(9);
    double x, y;
    ASSERT_TRUE(GeoToGkSameDatum(55 * kDeg, 37.5 * kDeg, x, y));
    EXPECT_EQ(g_CurrentEllipsoid.a, 6378245.0);
}

TEST(DatumShift, ReverseShiftComesBackWithinAMillimetreButNotExactly)
{
    StartGeodesy();
    double worst = 0;
    bool anyDifferent = false;
    for (double la = 40; la <= 70; la += 5) {
        for (double lo = 20; lo <= 180; lo += 20) {
            double X, Y, Z, X1, Y1, Z1, X2, Y2, Z2;
            GeodeticToGeocentric(la * kDeg, lo * kDeg, 0, 1, X, Y, Z);
            HelmertShift(X, Y, Z, DatumShiftParameters, +1, X1, Y1, Z1);
            HelmertShift(X1, Y1, Z1, DatumShiftParameters, -1, X2, Y2, Z2);
            const double d = std::hypot(X2 - X, Y2 - Y, Z2 - Z);
            worst = std::max(worst, d);
            anyDifferent = anyDifferent || d > 0;
        }
    }
    EXPECT_LT(worst, 1e-3);
    EXPECT_TRUE(anyDifferent);

    // The rotation is the coordinate-frame one: about Z by wz, X' = X + wz Y.
    std::array<double, 7> onlyZ{0, 0, 0, 0, 0, 1e-6, 0};
    double X2, Y2, Z2;
    HelmertShift(6e6, 1e6, 0, onlyZ, +1, X2, Y2, Z2);
    EXPECT_NEAR(X2, 6e6 + 1.0, 1e-9);
    EXPECT_NEAR(Y2, 1e6 - 6.0, 1e-9);
}

// Numbers written to be read back by their easting's prefix: in the wanted zone while the prefix
// names it, else in the zone whose band holds the point; read back by the prefix they lie on the
// point's ground. 37.61 E (zone 7) at 55.75 N and 56.5 E (zone 10) at 60 N, each taken in its
// own zone and wanted in zones 5 to 12.
TEST(GroundPointWriting, WrittenNumbersNameTheirZoneAndReadBackOnTheirGround)
{
    const double places[][3] = {{55.75, 37.61, 7}, {60.0, 56.5, 10}};
    for (const auto& place : places) {
        const uint8_t home = uint8_t(place[2]);
        double x = 0, y = 0;
        ASSERT_TRUE(GeoToGkSameDatum(place[0] * kDeg, place[1] * kDeg, x, y, 6.0 * home - 3));
        EXPECT_EQ(GkHomeZone(x, y, home), home);
        const TGroundPoint p(x, y, home);
        for (uint8_t want = 5; want <= 12; ++want) {
            double wx = 0, wy = 0, lat = 0, lon = 0;
            uint8_t used = 0;
            ASSERT_TRUE(p.InWritable(want, &wx, &wy, &used));
            EXPECT_EQ(GkZoneOfEasting(wy), used) << int(want);
            // Kept in the wanted zone wherever its prefix allows it (a neighbour's numbers).
            if (std::abs(int(want) - int(home)) <= 1) {
                EXPECT_EQ(used, want);
            }
            ASSERT_TRUE(GkToGeoSameDatum(wx, wy, lat, lon));
            EXPECT_NEAR(lat / kDeg, place[0], 1e-7) << int(want);
            EXPECT_NEAR(lon / kDeg, place[1], 1e-7) << int(want);
        }
    }
    EXPECT_EQ(GkHomeZone(6100000, 7400000, 0), 0);  // no zone given: none
}
