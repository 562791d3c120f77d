// The GPS marker's place in the view's plane now, as the frame draws it; NaN before a fix.
#pragma once

#include <cmath>

#include "view/map_view.h"

namespace marker {
inline double X(const TMapView& v) {
  double x = std::nan(""), y = 0;
  v.GpsPlane(&x, &y);
  return x;
}
inline double Y(const TMapView& v) {
  double x = 0, y = std::nan("");
  v.GpsPlane(&x, &y);
  return y;
}
}  // namespace marker
