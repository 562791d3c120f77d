// The held positions read in the view's plane, as one frame reads them: the GPS marker, the
// guidance's start, target and last position, a ruler of 20 taps and a laid route of 1,000
// points. Target: under 50 us together per frame. Three states:
// - SameZone: everything was taken in the view's zone (the usual day): the numbers as taken.
// - OtherZone: everything was taken in zone 7 and the view has since gone to zone 8 (a map of
//   the next zone added): the single points are converted every frame, the ruler and the route
//   once (kept until their points or the zone change).
// - FirstFrameAfterChange: as OtherZone, but the view's zone changes before every frame, so the
//   ruler's and the route's conversion is paid each time: what the one frame after a change of
//   the view's zone costs, not a frame of an ordinary day.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "edit/measure_tool.h"
#include "geodesy/gauss_kruger.h"
#include "gps/goto_overlay.h"
#include "view/map_view.h"

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;

struct Held {
  TMapView view;
  TGotoOverlay overlay;
  TMeasureTool ruler;
  TGroundPath route;  // a laid route holds its points so; Points() is In(the view's zone)

  // Everything taken in `zone` around 55.75 N 37.61 E (the demo town, zone 7).
  explicit Held(uint8_t zone) {
    view.viewRect = {0, 0, 240, 294};
    view.pixelsPerMetre = 0.5;
    view.zone = zone;
    double x0 = 0, y0 = 0;
    GeoToGkSameDatum(55.75 * kDeg, 37.61 * kDeg, x0, y0, 6.0 * zone - 3.0);
    view.originX = x0;
    view.originY = y0;
    view.gps = view.Ground(x0 + 100, y0 + 100);
    overlay.Attach(&view, nullptr, nullptr);
    overlay.SetTarget(x0 + 600, y0 + 900);
    overlay.UpdatePosition(x0 + 100, y0 + 100, 4.5, 30);
    for (int i = 0; i < 20; ++i) ruler.points.Add(x0 + 30.0 * i, y0 + 17.0 * i, zone);
    std::vector<TPlanePoint> path;
    for (int i = 0; i < 1000; ++i) path.push_back({x0 + 3.0 * i, y0 + 2.0 * (i % 50)});
    route.Assign(std::move(path), zone);
  }

  // What one frame reads; the sum keeps the reads from being optimised away.
  double ReadFrame() {
    double sum = 0, x = 0, y = 0;
    if (view.GpsPlane(&x, &y)) sum += x + y;
    for (const TGroundPoint* p : {&overlay.start, &overlay.target, &overlay.current})
      if (view.Place(*p, &x, &y)) sum += x + y;
    for (const TPlanePoint& p : ruler.points.In(view.zone)) sum += p.x;
    for (const TPlanePoint& p : route.In(view.zone)) sum += p.x;
    return sum;
  }
};

void BM_HeldPositionsSameZone(benchmark::State& state) {
  Held held(7);
  for (auto _ : state) benchmark::DoNotOptimize(held.ReadFrame());
}
BENCHMARK(BM_HeldPositionsSameZone)->Unit(benchmark::kMicrosecond);

void BM_HeldPositionsOtherZone(benchmark::State& state) {
  Held held(7);
  held.view.zone = 8;
  for (auto _ : state) benchmark::DoNotOptimize(held.ReadFrame());
}
BENCHMARK(BM_HeldPositionsOtherZone)->Unit(benchmark::kMicrosecond);

void BM_HeldPositionsFirstFrameAfterChange(benchmark::State& state) {
  Held held(7);
  uint8_t zone = 8;
  for (auto _ : state) {
    held.view.zone = zone;
    benchmark::DoNotOptimize(held.ReadFrame());
    zone = zone == 8 ? 6 : 8;  // never the zone the points were taken in, never the last one
  }
}
BENCHMARK(BM_HeldPositionsFirstFrameAfterChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
