// The navigation-target overlay: guidance to one chosen point. While a target is set it keeps the
// distance, the time to go and the bearing of the target relative to the course, draws a dashed
// line on the map from where guidance began to the target (unless a route over the road graph
// was laid to it) and writes a one-line caption into the GPS bar.
//
// Plane coordinates are metres, X northing, Y easting, in the view's zone at the call; the start
// and the target are held with their ground, so a change of the view's zone moves neither. One
// global instance, zero-filled and bound once at start-up.
#pragma once

#include <cstdint>

#include "geodesy/ground_point.h"
#include "platform/win.h"

class TMapView;
class TBackBuffer;

// What the overlay needs of the route between two points of the address search: app/ binds it to
// the program's route at start-up. A route that has no road graph loaded answers 0 to IsBound.
class IRouteService {
 public:
  virtual int IsBound() = 0;
  // Builds a route from (x1, y1) to (x2, y2) (plane metres): the number that names it, 0 when
  // none was built (the route in place, if any, stays).
  virtual uint32_t Compute(double x1, double y1, double x2, double y2) = 0;
  // Clears the route only while it is the one numbered `id`: one laid since by the user stays.
  virtual void Clear(uint32_t id) = 0;
  // The number of the route in place; 0 while there is none.
  virtual uint32_t InPlace() = 0;

 protected:
  ~IRouteService() = default;
};

class TGotoOverlay {
 public:
  // Start-up: the view, the back buffer (only kept) and the route; clears the active and route
  // flags.
  void Attach(TMapView* view, TBackBuffer* buffer, IRouteService* route);
  // Guidance to the target begins from the GPS position (valid fix) or else the view centre.
  void SetTarget(double x, double y);
  // A valid fix: position, speed in km/h, course in degrees. Nothing while inactive.
  void UpdatePosition(double x, double y, double speed, double course);
  // Ends guidance, and clears the route guidance laid while that very route is in place.
  void Clear();
  // The straight line over the map (not while the route guidance laid is in place).
  void Draw(HDC dc);
  // The caption row of the GPS bar: blue, with distance, minutes to go and bearing in yellow.
  void DrawCaption(HDC dc, const RECT& rect);
  // The caption's text, as DrawCaption writes it; empty while inactive.
  int FormatCaption(wchar_t* out, int capacity) const;

  TGroundPoint start;   // where guidance began
  TGroundPoint target;
  TGroundPoint current;  // the last position told
  double distance = 0;    // metres, current position to target
  double bearing = 0;     // whole degrees 0-359, the target's bearing less the course
  double timeToGo = 0;    // distance / speed in km/h (metres per km/h); -1 at speed 0
  TMapView* view = nullptr;
  TBackBuffer* buffer = nullptr;
  int active = 0;
  uint32_t routed = 0;  // the route built to the target, by its number; 0: none
  IRouteService* route = nullptr;
};

extern TGotoOverlay g_GotoOverlay;
