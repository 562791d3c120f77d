/*
 * Holds plane numbers together with the zone they were taken in, so they can be given in any other
 * zone on request. GroundZone fixes that zone once, at construction or on assignment. Conversions
 * into other zones go through GkReprojectToZone, always starting from the numbers as taken.
 * TGroundPath keeps its points in one zone and caches a single conversion, which every change of
 * the points invalidates.
 */
#include "geodesy/ground_point.h"

#include <cmath>

#include "geodesy/gauss_kruger.h"

namespace {
// The zone a pair of numbers is written in: the one given, else the easting's prefix, else none.
uint8_t GroundZone(double y, uint8_t zone) {
  // A given zone wins over the prefix; a prefix outside 1..60 leaves the numbers with no ground
  // (0).
  if (IsGkZone(zone)) return zone;
  const uint8_t prefix = GkZoneOfEasting(y);
  return IsGkZone(prefix) ? prefix : 0;
}
}  // namespace

TGroundPoint::TGroundPoint(double x, double y, uint8_t zone)
    : x_(x), y_(y), zone_(GroundZone(y, zone)), set_(std::isfinite(x) && std::isfinite(y)) {}

bool TGroundPoint::In(uint8_t zone, double* x, double* y) const {
  if (!set_) return false;
  // The numbers are given unchanged in three cases: the same zone is wanted, the wanted zone is
  // none, or the point has no ground.
  if (zone == zone_ || !IsGkZone(zone) || zone_ == 0) {
    *x = x_;
    *y = y_;
    return true;
  }
  double cx = 0, cy = 0;
  if (!GkReprojectToZone(x_, y_, zone_, zone, cx, cy)) return false;
  *x = cx;
  *y = cy;
  return true;
}

bool TGroundPoint::InWritable(uint8_t zone, double* x, double* y, uint8_t* used) const {
  double wx = 0, wy = 0;
  if (!In(zone, &wx, &wy)) return false;
  uint8_t written = IsGkZone(zone) ? zone : zone_;
  // The numbers in the wanted zone carry another prefix, for example two zones from home. The
  // point is then rewritten in its home band; if that fails, the wanted zone's numbers stand.
  if (IsGkZone(written) && GkZoneOfEasting(wy) != written) {
    const uint8_t home = GkHomeZone(x_, y_, zone_);
    if (IsGkZone(home) && In(home, &wx, &wy)) written = home;
  }
  *x = wx;
  *y = wy;
  if (used) *used = written;
  return true;
}

TGroundPoint WrittenPoint(double x, double y, uint8_t zone) {
  const uint8_t prefix = GkZoneOfEasting(y);
  // Unlike the constructor, a prefix naming a zone wins over the zone passed in.
  return TGroundPoint(x, y, IsGkZone(prefix) ? prefix : zone);
}

uint8_t ShownNumbers(const TGroundPoint& p, uint8_t zone, double* x, double* y) {
  uint8_t used = 0;
  if (!p.InWritable(zone, x, y, &used)) return 0;
  return used;
}

void TGroundPath::Clear() {
  points_ = {};  // a long route's room goes too
  zone_ = 0;
  converted_ = {};
  convertedValid_ = false;
}

void TGroundPath::Assign(std::vector<TPlanePoint> points, uint8_t zone) {
  points_ = std::move(points);
  // An empty list takes GroundZone(0, zone): y = 0 has prefix 0, so only a given zone 1..60
  // counts.
  zone_ = points_.empty() ? GroundZone(0, zone) : GroundZone(points_[0].y, zone);
  convertedValid_ = false;
}

bool TGroundPath::Add(double x, double y, uint8_t zone) { return Add(TGroundPoint(x, y, zone)); }

bool TGroundPath::Add(const TGroundPoint& p) {
  if (!p.IsSet()) return false;
  // The first point added to an empty path sets the path's zone, even over one set by Assign;
  // later points are converted into it.
  if (points_.empty()) zone_ = p.Zone();
  TPlanePoint q{0, 0};
  if (!p.In(zone_, &q.x, &q.y)) return false;
  points_.push_back(q);
  convertedValid_ = false;
  return true;
}

TGroundPoint TGroundPath::At(size_t i) const {
  return i < points_.size() ? TGroundPoint(points_[i].x, points_[i].y, zone_) : TGroundPoint();
}

const std::vector<TPlanePoint>& TGroundPath::In(uint8_t zone) const {
  if (zone == zone_ || !IsGkZone(zone) || zone_ == 0) return points_;
  // The cache answers only for the zone it was built for, and only until Add, Assign or Clear
  // reset the flag.
  if (convertedValid_ && convertedZone_ == zone) return converted_;
  converted_.clear();
  converted_.reserve(points_.size());
  for (const TPlanePoint& p : points_) {
    TPlanePoint q{0, 0};
    // A point that fails to convert is dropped, so index i here need not match At(i).
    if (GkReprojectToZone(p.x, p.y, zone_, zone, q.x, q.y)) converted_.push_back(q);
  }
  convertedZone_ = zone;
  convertedValid_ = true;
  return converted_;
}
