/*
 * Converts between WGS 84 geodetic coordinates and Gauss-Kruger plane numbers on S-42. The WGS 84
 * side goes through Wgs84ToS42 or S42ToWgs84. The plane side goes through ProjectGk and
 * UnprojectGk, which run the transverse Mercator projection on Krassovsky about a central meridian
 * and add or remove the zone offset on the easting. Without a given meridian, the forward
 * direction takes it from the S-42 longitude and the inverse from the easting's millions prefix.
 * Zone lookups and moves between zones go through S-42 geodetic coordinates and never through the
 * datum shift.
 */
#include "geodesy/gauss_kruger.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "geodesy/datum_shift.h"
#include "geodesy/ellipsoid.h"
#include "geodesy/tm_projection.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegToRad = std::numbers::pi / 180.0;

// The zone offset added to the meridian easting: for L0 = 6z - 3 this is z * 1000000 + 500000.
double ZoneOffset(double L0) { return (L0 / 6.0 + 1.0) * 1000000.0; }

bool ProjectGk(double lat, double lon, double L0, double& x, double& y) {
  double px = 0, py = 0;
  if (!ProjectForward(lat, lon, L0 * kDegToRad, 0, 0, kEllipsoidKrassovsky, kProjTransverseMercator,
                      px, py))
    return false;
  // For L0 = 21 the offset is (21 / 6 + 1) * 1e6 = 4500000: zone 4 in the millions plus the 500000
  // false easting.
  py += ZoneOffset(L0);
  // Tested before either output is written, so a failure leaves x and y as they were.
  if (!std::isfinite(py)) return false;
  x = px;
  y = py;
  return true;
}

bool UnprojectGk(double x, double y, double L0, double& lat, double& lon) {
  return ProjectInverse(x, y - ZoneOffset(L0), L0 * kDegToRad, 0, 0, kEllipsoidKrassovsky,
                        kProjTransverseMercator, lat, lon);
}

// Automatic meridian of an easting, 0 when its zone is not 1..60.
double MeridianOfEasting(double y) {
  const unsigned zone = GkZoneOfEasting(y);
  return IsGkZone(zone) ? 6.0 * zone - 3.0 : 0.0;
}

}  // namespace

double GkCentralMeridian(double lon) {
  if (!std::isfinite(lon)) return 0;
  // The degrees are wrapped into [0, 360): -70 deg gives fmod -70, then 290; 290 / 6 = 48, so the
  // meridian is 48 * 6 + 3 = 291.
  double d = std::fmod(lon * 180.0 / std::numbers::pi, 360.0);
  if (d < 0) d += 360.0;
  if (d >= 360.0)  // -tiny + 360 rounds to 360
    d = 0;
  const int deg = static_cast<int>(d);
  return (deg / 6) * 6 + 3;
}

uint8_t GkZoneOfEasting(double y) {
  // The negated test also rejects NaN, and the upper bound keeps the quotient within uint8_t.
  if (!(y >= 0 && y < 256e6)) return 0;
  // Subtracting the remainder below a million leaves whole millions: y = 4512345.6 gives
  // 4000000.6, divided gives 4.0000006, truncated to zone 4.
  const int64_t iy = static_cast<int64_t>(y);
  return static_cast<uint8_t>(
      static_cast<unsigned>((y - static_cast<double>(iy % 1000000)) / 1000000.0));
}

uint8_t GkZoneOfPoint(double x, double y) {
  double lat, lon;
  if (!GkToGeo(x, y, lat, lon, -1)) return 0;
  // A meridian of 21 gives (21 + 3) / 6 = zone 4; a meridian of 357 gives 60.
  return static_cast<uint8_t>((static_cast<int>(GkCentralMeridian(lon)) + 3) / 6);
}

uint8_t GkZoneOfPlane(double x, double y) {
  const uint8_t z = GkZoneOfEasting(y);
  return IsGkZone(z) ? z : GkZoneOfPoint(x, y);
}

bool GeoToGk(double lat, double lon, double& x, double& y, double L0) {
  if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(L0) || std::fabs(lat) > std::numbers::pi / 2)
    return false;
  double slat, slon, sh;
  if (!Wgs84ToS42(lat, lon, 0, slat, slon, sh)) return false;
  // The meridian comes from the shifted S-42 longitude, not from the WGS 84 one passed in.
  if (!(L0 > 0)) L0 = GkCentralMeridian(slon);
  return ProjectGk(slat, slon, L0, x, y);
}

bool GkToGeo(double x, double y, double& lat, double& lon, double L0) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(L0)) return false;
  if (!(L0 > 0)) {
    L0 = MeridianOfEasting(y);
    // Zero is the sign that the prefix names no zone 1..60.
    if (L0 == 0) return false;
  }
  double slat, slon, wlat, wlon, wh;
  if (!UnprojectGk(x, y, L0, slat, slon)) return false;
  if (!S42ToWgs84(slat, slon, 0, wlat, wlon, wh)) return false;
  // A west longitude is lifted into [0, 2pi) by one turn.
  if (wlon < 0) wlon += kTwoPi;
  lat = wlat;
  lon = wlon;
  return true;
}

bool GeoToGkSameDatum(double lat, double lon, double& x, double& y, double L0) {
  if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(L0) || std::fabs(lat) > std::numbers::pi / 2)
    return false;
  if (!(L0 > 0)) L0 = GkCentralMeridian(lon);
  return ProjectGk(lat, lon, L0, x, y);
}

bool GkToGeoSameDatum(double x, double y, double& lat, double& lon) {
  const double L0 = MeridianOfEasting(y);
  if (L0 == 0) return false;
  return UnprojectGk(x, y, L0, lat, lon);
}

bool GkReprojectToZone(double x, double y, uint8_t fromZone, uint8_t toZone, double& x2,
                       double& y2) {
  if (!IsGkZone(fromZone) || !IsGkZone(toZone)) return false;
  double lat, lon;
  // One datum throughout: the point is unprojected from the source meridian and projected again
  // about the target meridian.
  if (!UnprojectGk(x, y, 6.0 * fromZone - 3.0, lat, lon)) return false;
  return ProjectGk(lat, lon, 6.0 * toZone - 3.0, x2, y2);
}

uint8_t GkHomeZone(double x, double y, uint8_t zone) {
  double lat = 0, lon = 0;
  if (!IsGkZone(zone) || !UnprojectGk(x, y, 6.0 * zone - 3.0, lat, lon)) return 0;
  const double meridian = GkCentralMeridian(lon);
  // GkCentralMeridian is 0 only for a non-finite longitude; otherwise (meridian + 3) / 6 gives the
  // zone 1..60.
  return meridian > 0 ? uint8_t((meridian + 3) / 6) : 0;
}

bool GkReprojectBox(const double box[6], uint8_t fromZone, uint8_t toZone, double out[6]) {
  const double xs[2] = {box[0], box[3]}, ys[2] = {box[1], box[4]};
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // i >> 1 picks the x bound (0, 0, 1, 1) and i & 1 the y bound (0, 1, 0, 1), so the loop visits
  // all four corners.
  for (int i = 0; i < 4; i++) {
    double cx = 0, cy = 0;
    if (!GkReprojectToZone(xs[i >> 1], ys[i & 1], fromZone, toZone, cx, cy)) return false;
    // The first corner seeds all four extremes.
    if (i == 0 || cx < minX) minX = cx;
    if (i == 0 || cx > maxX) maxX = cx;
    if (i == 0 || cy < minY) minY = cy;
    if (i == 0 || cy > maxY) maxY = cy;
  }
  out[0] = minX;
  out[1] = minY;
  // The unused slots 2 and 5 of the output box are set to 0.
  out[2] = 0;
  out[3] = maxX;
  out[4] = maxY;
  out[5] = 0;
  return true;
}
