// The search window's hot paths and the route. Targets: FillList of 50,000 "Objects" rows with
// a distance limit into the name combo box <= 50 ms; ShowObjectDetails over 50,000 rows <= 5 ms;
// TRoute::Compute on a road grid of 188 x 188 intersections (about 64,700 roads, each a line
// object of a matching map, ids from 1) mean <= 10 ms over 50 seeded pairs, with the shares of
// its steps (the nearest roads, the path search, the assembly) timed apart; Draw of a route of
// 5,000 points <= 2 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "base/lang.h"
#include "platform/harness.h"
#include "platform/win.h"
#include "search/route.h"
#include "search/search_list.h"
#include "search/search_pages.h"
#include "search/search_window.h"
#include "tools/sampledata/mdm_writer.h"
#include "tools/sampledata/mol_writer.h"
#include "tools/sampledata/mvw_writer.h"
#include "tools/sampledata/ndb_writer.h"
#include "view/map_pick.h"
#include "view/map_view.h"

namespace {

// Degrees to radians: the X1 and Y1 columns hold latitude and longitude in radians, and GeoToPlane
// takes radians too.
constexpr double kDeg = 3.14159265358979323846 / 180.0;
// The value is 10; its low three bits equal 2, the kind that the nearest-road searches below pass
// to FindNearestObjectOfKind.
constexpr uint16_t kRoad = (1 << 3) | 2;
// Plane origin of both generated maps; every grid and route coordinate is an offset from it.
constexpr double kOriginX = 6000000, kOriginY = 7000000;

// Widens the device path one char at a time, so only plain ASCII paths map correctly. Missing
// folders on the host side are made before the bytes are saved.
void Put(const std::string& device, const sample::Bytes& bytes) {
  const std::filesystem::path host = harness::HostPath(std::wstring(device.begin(), device.end()));
  std::filesystem::create_directories(host.parent_path());
  sample::SaveBytes(host.string(), bytes);
}

// Creates the window and the harness once, on the first call, through a function-local static.
// Every fixture calls it before writing files, so harness::Start has run before harness::HostPath
// maps a device path. The view rectangle and devicePixelsPerMetre are set before any page or map
// exists.
HWND Main() {
  static HWND main = [] {
    harness::Start();
    LoadLanguage();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"BenchMain";
    RegisterClassW(&wc);
    g_MapView.viewRect = {0, 0, 240, 294};
    g_MapView.devicePixelsPerMetre = 4000.0;
    return CreateWindowExW(0, L"BenchMain", L"", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                           nullptr, nullptr);
  }();
  return main;
}

// ---- the object page over 50,000 objects ----

struct Objects {
  HWND page = nullptr, names = nullptr;
  double refX = 0, refY = 0;
  // Builds a 50,000-row Objects table from seed 7, so every run lists the same names and places.
  // It gives the four lookup tables one shared one-row table, points the INI keys at all five
  // files, and only then creates the page that reads them.
  Objects() {
    HWND main = Main();
    sample::NdbSpec objects;
    objects.columns = {{"TypeID", sample::kNdbByte},   {"Name", sample::kNdbText},    {"StateID", sample::kNdbShort},
                       {"RegionID", sample::kNdbShort}, {"CityID", sample::kNdbShort}, {"Address", sample::kNdbText},
                       {"Phone", sample::kNdbText},     {"Info", sample::kNdbText},    {"X1", sample::kNdbDouble},
                       {"Y1", sample::kNdbDouble}};
    std::mt19937 rng(7);
    static const char* const kSyllables[] = {"ka", "ro", "vi", "len", "sta", "mir", "no", "per"};
    for (int r = 0; r < 50000; ++r) {
      std::string name;
      while (name.size() < 6 + rng() % 10) name += kSyllables[rng() % 8];
      // Latitudes fall from 55.5 to just under 56.5 degrees and longitudes from 37.3 to just under
      // 38.3. The reference point at 56.0, 37.8 lies inside that spread.
      objects.rows.push_back({int64_t(1 + rng() % 20), name, int64_t(1), int64_t(1 + rng() % 5),
                              int64_t(1 + rng() % 50), std::string("Street ") + std::to_string(r % 300),
                              std::string("100-") + std::to_string(r), std::string("info"),
                              (55.5 + (rng() % 100000) * 1e-5) * kDeg, (37.3 + (rng() % 100000) * 1e-5) * kDeg});
    }
    Put("\\Vorna\\DB\\Objects.ndb", sample::BuildNdb(objects));
    sample::NdbSpec small;
    small.columns = {{"StateID", sample::kNdbShort}, {"TypeID", sample::kNdbByte}, {"Name", sample::kNdbText}};
    small.rows = {{int64_t(1), int64_t(1), std::string("one")}};
    for (const char* t : {"States", "Regions", "Cities", "ObjTypes"}) Put(std::string("\\Vorna\\DB\\") + t + ".ndb", sample::BuildNdb(small));
    for (const char* t : {"States", "Regions", "Cities", "Objects", "ObjTypes"})
      g_Ini.SetString((std::string("DB") + t).c_str(), (std::string("\\Vorna\\DB\\") + t + ".ndb").c_str());
    page = g_ObjectPage.Create(GetModuleHandleW(nullptr), main);
    names = GetDlgItem(page, search_ids::kName);
    g_MapView.GeoToPlane(56.0 * kDeg, 37.8 * kDeg, &refX, &refY);
  }
};

Objects& TheObjects() {
  // Allocated once and never freed, so the page and table outlive every benchmark that uses them.
  static Objects* o = new Objects();
  return *o;
}

void BM_FillListWithDistance(benchmark::State& state) {
  Objects& o = TheObjects();
  const TGroundPoint ref = g_MapView.Ground(o.refX, o.refY);
  // Each iteration refills the whole combo box from the 50,000 rows, keeping only those within the
  // limit of 20000 from ref.
  for (auto _ : state) FillList("Objects", nullptr, 0, o.names, ref, 20000);
  state.counters["listed"] = double(SendMessageW(o.names, CB_GETCOUNT, 0, 0) - 1);
}
BENCHMARK(BM_FillListWithDistance)->Unit(benchmark::kMillisecond);

void BM_ShowObjectDetails(benchmark::State& state) {
  Objects& o = TheObjects();
  FillList("Objects", nullptr, 0, o.names);
  // Selects row 25000, mid-table, before timing; ShowObjectDetails works from the current
  // selection.
  SendMessageW(o.names, CB_SETCURSEL, 25000, 0);
  for (auto _ : state) ShowObjectDetails(o.page);
  wchar_t text[256] = L"";
  GetDlgItemTextW(o.page, search_ids::kDetails, text, 256);
  // An empty details text means the lookup found nothing, so the measured time is flagged.
  if (!text[0]) state.SkipWithError("no details");
}
BENCHMARK(BM_ShowObjectDetails)->Unit(benchmark::kMicrosecond);

// ---- the route over a road grid and its map ----

struct RoadGrid {
  TRoute route;
  TMdmMap* map = nullptr;
  std::vector<std::pair<double, double>> starts, ends;  // plane points on random roads
  explicit RoadGrid(uint32_t side) {
    Main();
    std::vector<std::pair<uint32_t, uint32_t>> segments;
    sample::MvwSpec graph = sample::RoadGridMvw(side, side, 1, 8, 5, &segments);
    for (sample::MvwNode& n : graph.nodes) n.id += 1;  // object 0 is the map's placeholder
    Put("\\Vorna\\Maps\\Grid.mvw", sample::BuildMvw(graph));
    sample::MolLibrary lib = sample::DemoLibrary(2, 1);
    lib.styles = {{kRoad, sample::SimpleLineKind(0x40, 5, 1), "Road", 1, {}}};
    Put("\\Vorna\\Roads.mol", sample::WriteMol(lib));
    g_MapView.libraries.SetFolder("\\Vorna\\", &g_MapView.palette);
    // Intersections 100 m apart in 1-metre units.
    sample::MdmSpec plan;
    plan.library = "Roads";
    plan.x1 = kOriginX;
    plan.y1 = kOriginY;
    plan.x2 = kOriginX + 100.0 * side + 100;
    plan.y2 = kOriginY + 100.0 * side + 100;
    // Maps a grid index to its intersection. Column k % side and row k / side, 100 units apart,
    // offset 50. For side 188, k = 190 gives (250, 150). The extent, 100 * 188 + 100 = 18900,
    // holds every corner up to 18750.
    auto at = [side](uint32_t k) { return std::pair<int32_t, int32_t>(int32_t(k % side) * 100 + 50, int32_t(k / side) * 100 + 50); };
    // One two-vertex line object per segment, in the order RoadGridMvw listed the segments.
    for (auto [from, to] : segments) plan.objects.push_back(sample::MdmShape(kRoad, {at(from), at(to)}));
    Put("\\Vorna\\Maps\\Grid.mdm", sample::BuildMdm(plan));
    // The map must be loaded before Bind and FindVectorMapByPath, which look it up by the name
    // "Grid".
    g_MapView.AddVectorMap("\\Vorna\\Maps\\Grid.mdm", 0);
    route.SetOwner(&g_MapView, nullptr);
    route.Bind("Grid", "\\Vorna\\Maps\\Grid.mvw");
    map = g_MapView.FindVectorMapByPath("Grid");
    std::mt19937 rng(99);
    auto onRoad = [&] {
      const auto [from, to] = segments[rng() % segments.size()];
      const auto a = at(from), b = at(to);
      // A quarter along the road: its first corner is within 10000 units.
      return std::pair<double, double>(kOriginX + a.first + 0.25 * (b.first - a.first),
                                       kOriginY + a.second + 0.25 * (b.second - a.second));
    };
    // Fifty start and end pairs from seed 99, shared by all three route benchmarks so their times
    // compare.
    for (int i = 0; i < 50; ++i) {
      starts.push_back(onRoad());
      ends.push_back(onRoad());
    }
  }
};

RoadGrid& Grid() {
  static RoadGrid* g = new RoadGrid(188);
  return *g;
}

void BM_RouteCompute(benchmark::State& state) {
  RoadGrid& g = Grid();
  int laid = 0;
  size_t points = 0;
  // One iteration routes all 50 pairs, so the reported time covers 50 Compute calls. The counters
  // are reset each pass and end with the last pass's totals.
  for (auto _ : state) {
    laid = 0;
    points = 0;
    for (size_t i = 0; i < g.starts.size(); ++i) {
      laid += g.route.Compute(g.starts[i].first, g.starts[i].second, g.ends[i].first, g.ends[i].second, 0);
      points += g.route.Points().size();
    }
  }
  state.counters["roads"] = g.route.Graph().NodeCount();
  state.counters["laid"] = laid;
  // The mean number of route points per pair.
  state.counters["points"] = double(points) / double(g.starts.size());
  state.counters["pairs"] = double(g.starts.size());  // one iteration: the mean is Time / pairs
}
BENCHMARK(BM_RouteCompute)->Unit(benchmark::kMillisecond);

// The steps of Compute timed apart over the same pairs: the two nearest-road searches, and the
// path search (the assembly is what remains of the total).
void BM_RouteNearestRoads(benchmark::State& state) {
  RoadGrid& g = Grid();
  int64_t sum = 0;
  // Two searches per pair, 100 per iteration. The sum goes through DoNotOptimize so the calls are
  // not dropped.
  for (auto _ : state)
    for (size_t i = 0; i < g.starts.size(); ++i)
      sum += FindNearestObjectOfKind(*g.map, 2, g.starts[i].first, g.starts[i].second, TRoute::kRoadSearchRadius) +
             FindNearestObjectOfKind(*g.map, 2, g.ends[i].first, g.ends[i].second, TRoute::kRoadSearchRadius);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RouteNearestRoads)->Unit(benchmark::kMillisecond);

void BM_RoutePathSearch(benchmark::State& state) {
  RoadGrid& g = Grid();
  std::vector<std::pair<int32_t, int32_t>> nodes;
  // The road searches and node lookups run before timing, so the loop measures FindPath alone.
  for (size_t i = 0; i < g.starts.size(); ++i) {
    const int32_t a = FindNearestObjectOfKind(*g.map, 2, g.starts[i].first, g.starts[i].second, TRoute::kRoadSearchRadius);
    const int32_t b = FindNearestObjectOfKind(*g.map, 2, g.ends[i].first, g.ends[i].second, TRoute::kRoadSearchRadius);
    nodes.emplace_back(g.route.Graph().FindNode(a), g.route.Graph().FindNode(b));
  }
  // Graph() gives a const reference, while FindPath writes into the graph.
  TRouteGraph& graph = const_cast<TRouteGraph&>(g.route.Graph());
  std::vector<int32_t> path;
  for (auto _ : state)
    for (auto [a, b] : nodes) graph.FindPath(a, 1, b, 1, &path);
}
BENCHMARK(BM_RoutePathSearch)->Unit(benchmark::kMillisecond);

// ---- drawing a long route ----

void BM_DrawRoute5000(benchmark::State& state) {
  // Runs once. Grid() supplies the Roads library and the view set-up. The road has 5000 vertices,
  // x 1000 to 5999, and y = 1300 + 300 sin(k / 50), so y stays within 1000 to 1600, inside the
  // 10000 extent.
  static TRoute* route = [] {
    HWND main = Main();
    (void)main;
    Grid();  // the library and the view
    sample::MdmSpec plan;
    plan.library = "Roads";
    plan.x1 = kOriginX;
    plan.y1 = kOriginY;
    plan.x2 = kOriginX + 10000;
    plan.y2 = kOriginY + 10000;
    std::vector<std::pair<int32_t, int32_t>> v;
    for (int k = 0; k < 5000; ++k) v.push_back({1000 + k, 1000 + int32_t(300 * std::sin(k / 50.0)) + 300});
    plan.objects.push_back(sample::MdmShape(kRoad, v));
    Put("\\Vorna\\Maps\\Long.mdm", sample::BuildMdm(plan));
    g_MapView.AddVectorMap("\\Vorna\\Maps\\Long.mdm", 0);
    sample::MvwSpec graph;
    // One graph node with id 1, the single road of Long.mdm, object 0 being the map's placeholder.
    graph.nodes.push_back({});
    graph.nodes[0].id = 1;
    Put("\\Vorna\\Maps\\Long.mvw", sample::BuildMvw(graph));
    auto* r = new TRoute();
    r->SetOwner(&g_MapView, nullptr);
    r->Bind("Long", "\\Vorna\\Maps\\Long.mvw");
    // Both ends lie on y offset 1300, at x 1000 and 5000, on the one road. The check below expects
    // the route to carry all 5000 of its vertices.
    r->Compute(kOriginX + 1000, kOriginY + 1300, kOriginX + 5000, kOriginY + 1300, 0);
    g_MapView.SetScale(25000);
    // Centres the view at x offset 3500, the middle of the road's span.
    g_MapView.CenterOn(kOriginX + 3500, kOriginY + 1300, 1);
    return r;
  }();
  // Any other point count means the route was not built as intended, so the timing is flagged.
  if (route->Points().size() != 5000) state.SkipWithError("no route");
  HDC dc = GetDC(Main());
  const RECT view = g_MapView.viewRect;
  // Each iteration draws the whole route into the main window's DC over the current view.
  for (auto _ : state) route->Draw(view, dc);
  ReleaseDC(Main(), dc);
  state.counters["points"] = double(route->Points().size());
}
BENCHMARK(BM_DrawRoute5000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
