// Positions that outlive the call they were taken in.
//
// Plane numbers alone name a place only in the zone they were written in: read in the next zone
// they lie about 600 km off. The view's zone changes when a map is added, removed or moved first,
// so a position held across calls (the GPS marker, a target, a route, a ruler's taps, a held fix)
// is held in these types, which give their numbers only for a zone the caller names. A bare pair
// of plane doubles kept in a member or a static is a fault in review.
//
// Accuracy: In() into the zone the point was taken in gives the numbers as taken, exactly; into
// another zone it goes through S-42 geodetic coordinates (GkReprojectToZone, 1 mm). Each
// conversion starts from the numbers as taken, so zone after zone adds no error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geodesy/gauss_kruger.h"

class TGroundPoint {
 public:
  // No position.
  TGroundPoint() = default;
  // Plane metres (X northing, Y easting with its zone prefix) of `zone`. A zone that is none
  // (a view no map has given one yet) is taken from the easting's prefix where it names one;
  // without either the numbers have no ground and are given as they stand.
  TGroundPoint(double x, double y, uint8_t zone);

  bool IsSet() const { return set_; }
  // The zone the numbers were taken in (0: none known).
  uint8_t Zone() const { return zone_; }
  // The point in `zone`'s plane. False, outputs untouched, when there is no position or it does
  // not convert. A point without a ground, or a wanted zone that is none, gives its numbers.
  bool In(uint8_t zone, double* x, double* y) const;

  // The numbers to write where they are read back by their easting's prefix (a project's
  // corners, a setting): in `zone` when the prefix of those numbers names it, else in the zone
  // whose band holds the point (two zones from home the prefix names the zone between). `used`
  // gets the zone written in. False as In.
  bool InWritable(uint8_t zone, double* x, double* y, uint8_t* used = nullptr) const;

  bool operator==(const TGroundPoint&) const = default;

 private:
  double x_ = 0, y_ = 0;
  uint8_t zone_ = 0;
  bool set_ = false;
};

// Plane numbers as a person writes them (a dialog's X and Y): the easting's zone prefix names the
// zone they are written in where it names one (1..60), as a catalogue's coordinates and the
// project file's corners do; else they are taken as `zone`'s (an easting typed without its zone).
TGroundPoint WrittenPoint(double x, double y, uint8_t zone);

// The numbers a person is shown for a point (the point dialog's X and Y, a points list's row, the
// navigation page's plane position), to read, copy and type back where a typed easting is read by
// its prefix (WrittenPoint): as InWritable writes them for `zone`, the view's. Two zones from home
// the view's numbers carry the prefix of the zone between, and typed back they would land 600 km
// off. Answers the zone the numbers are in (0: none known); with no position, 0 and the outputs
// untouched.
uint8_t ShownNumbers(const TGroundPoint& p, uint8_t zone, double* x, double* y);

// A plane point in the numbers of one zone; what TGroundPath hands out.
struct TPlanePoint {
  double x, y;
};

// Many points taken in one zone (a route, a ruler's taps). The numbers in another zone are
// converted once, on the first request for it, and kept until the points or the zone change, so
// a frame drawn in the view's zone pays only a comparison. A point added in another zone than
// the path's is taken into the path's zone.
class TGroundPath {
 public:
  void Clear();
  // Replaces the points by `points`, taken in `zone`.
  void Assign(std::vector<TPlanePoint> points, uint8_t zone);
  // Appends a point taken in `zone`; false (nothing added) when it does not convert.
  bool Add(double x, double y, uint8_t zone);
  // Appends a held point; false when it is none or does not convert.
  bool Add(const TGroundPoint& p);
  bool empty() const { return points_.empty(); }
  size_t size() const { return points_.size(); }
  uint8_t Zone() const { return zone_; }
  // Point i as taken, with its ground.
  TGroundPoint At(size_t i) const;
  // Every point in `zone`'s plane. A point that does not convert there is left out.
  const std::vector<TPlanePoint>& In(uint8_t zone) const;

 private:
  std::vector<TPlanePoint> points_;  // in zone_
  uint8_t zone_ = 0;
  mutable std::vector<TPlanePoint> converted_;
  mutable uint8_t convertedZone_ = 0;
  mutable bool convertedValid_ = false;
};
