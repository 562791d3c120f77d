// Heights of the running program with receivers as they send: line by line, in the three orders
// receivers use (RMC first; GGA, GSA, GSV, then RMC; RMC and GNS with GSA and GSV between). The
// GPS bar's altitude and a GPS point's height are of the second of the position shown or
// recorded, whatever the order and wherever between two lines the user looks or taps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/navigation.h"
#include "base/ini_file.h"
#include "demo_window_fixture.h"
#include "gps/gps_bar.h"
#include "gps/gps_port.h"
#include "gps/point_properties.h"
#include "maps/mdm_map.h"
#include "maps/object_library.h"
#include "maps/user_layer.h"
#include "tests/support/gps_lines.h"
#include "tools/sampledata/demo_device.h"
#include "tools/sampledata/fake_receiver.h"

namespace {

enum class Order { kRmcFirst, kGgaFirst, kGnsLast };

// The height the receiver measured in second s: a different one every second, so that a height
// paired with another second's position shows.
double HeightOf(int second) { return 150.0 + 1.5 * second; }

std::wstring Shown(double metres) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%.1f", metres);
  return text;
}

// Field k (from 0, the sentence name) of an NMEA line's body.
std::string Field(const std::string& line, int k) {
  size_t at = 1;
  for (int i = 0; i < k; ++i) at = line.find(',', at) + 1;
  return line.substr(at, line.find_first_of(",*", at) - at);
}

// One second of a receiver in `order`: the walk's RMC, GSA and GSV cycle, and a GGA or a GNS of
// the same time and place whose height is HeightOf(second).
std::vector<std::string> SecondLines(const sample::WalkEpoch& e, Order order) {
  const std::vector<std::string> walk = sample::EpochSentences(e);  // RMC GGA GSA GSV GSV GSV
  const std::string& rmc = walk[0];
  const std::string place = Field(rmc, 1) + "," + Field(rmc, 3) + "," + Field(rmc, 4) + "," +
                            Field(rmc, 5) + "," + Field(rmc, 6);
  char height[32];
  std::snprintf(height, sizeof height, "%.1f", HeightOf(e.second));
  const std::string gga = sample::NmeaLine("GPGGA," + place + ",1,08,0.9," + height + ",M,14.1,M,,");
  const std::string gns = sample::NmeaLine("GNGNS," + place + ",AA,08,0.9," + height + ",14.1,,");
  switch (order) {
    case Order::kRmcFirst: return {rmc, gga, walk[2], walk[3], walk[4], walk[5]};
    case Order::kGgaFirst: return {gga, walk[2], walk[3], walk[4], walk[5], rmc};
    case Order::kGnsLast: return {rmc, walk[2], walk[3], walk[4], walk[5], gns};
  }
  return {};
}

class GpsHeights : public demo_window::DemoWindow, public ::testing::WithParamInterface<Order> {
 protected:
  void SetUp() override {
    DemoWindow::SetUp();
    // The demo project with a fresh working map over the walk, as the point tests make it.
    startup_test::WriteHostFile(harness::HostPath(L"\\Vorna\\Maps\\Demo.mpj"),
                                sample::DemoProjectText() + "\nW");
    ASSERT_EQ(g_MapView.OpenProject("\\Vorna\\Maps\\Demo.mpj", &g_UserLayer, 0), 0);
    double cx, cy;
    PlaneAt(Centre(), &cx, &cy);
    ASSERT_EQ(g_UserLayer.CreateMap(10000, -2, cx, cy, g_MapView.zone), 1);
    map = g_UserLayer.map;
    TObjectLibrary* library = g_UserLayer.GetLibrary();
    ASSERT_NE(library, nullptr);
    for (int i = 0; i < library->styles.Count() && !pointCode; ++i)
      if ((library->styles.Entry(i)->code & 7) == 1) pointCode = library->styles.Entry(i)->code;
    ASSERT_NE(pointCode, 0);
    g_Ini.SetInt("GPSDefCodePoint", pointCode);
    g_Ini.SetInt("NaviSaveLog", 0);
    g_Ini.SetInt("NaviVector", 0);
    g_Ini.SetInt("NaviPtDelta", 0);
    g_Ini.SetInt("GPSGO", 0);
    ASSERT_TRUE(fake.Open());
    test_gps::UseFakeNmeaOnCom1(fake);
    Command(kCmdNavigation);
    harness::PumpUntilIdle();
    ASSERT_TRUE(g_GpsPort.IsOpen());
    g_GpsBar.mode = 2;  // the altitude, as two taps on the status text leave it
    walk = sample::DemoTownWalk(6);
  }
  void TearDown() override {
    if (g_GpsPort.IsOpen()) StopNavigationMode(1);
    fake.HangUp();
    DemoWindow::TearDown();
  }

  // One line written and read, then 100 ms of the device's clock (the fix timer ticks every
  // fifth line) and the bar's own refresh.
  void Line(const std::string& line) {
    ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, {line}));
    harness::Advance(100);
    g_GpsBar.UpdateStatus();
  }

  std::wstring BarText() {
    wchar_t text[64] = L"";
    GetDlgItemTextW(g_GpsBar.window, TGpsBar::kStatusText, text, 64);
    return text;
  }

  // The bar shows the epoch it shows whole: the height of its position's own second.
  void ExpectBarPairsItsEpoch(const char* where) {
    GpsFix epoch{};
    g_GpsPort.GetEpochFix(&epoch);
    ASSERT_EQ(epoch.status, 'A') << where;
    const int second = epoch.utc.wSecond;
    ASSERT_LT(size_t(second), walk.size()) << where;
    EXPECT_NEAR(epoch.latitude, walk[size_t(second)].latDeg * M_PI / 180, 1e-7) << where;
    EXPECT_EQ(BarText(), Shown(HeightOf(second))) << where << ": the epoch of 10:00:0" << second;
  }

  // A GPS point taken now, through the point dialog's OK: its time and height, "<none>" and -1
  // when it has none.
  std::pair<std::string, float> TakePoint() {
    harness::OnDialog(TPointPropertiesDialog::kTemplate, [](HWND d) {
      SendMessageW(d, WM_COMMAND, TPointPropertiesDialog::kOk, 0);
    });
    const int32_t before = map->count;
    EXPECT_EQ(AddPointAtGpsPosition(), 1);
    EXPECT_EQ(map->count, before + 1);
    const uint16_t index = uint16_t(before);
    char time[64] = "";
    float height = -1;
    if (!map->GetStrAttr(index, 11, time, sizeof time)) std::snprintf(time, sizeof time, "<none>");
    if (!map->GetIntAttr(index, 4, &height)) height = -1;
    return {time, height};
  }

  TMdmMap* map = nullptr;
  uint16_t pointCode = 0;
  sample::FakeReceiver fake;
  std::vector<sample::WalkEpoch> walk;
};

// Every line of five seconds: once the bar has shown a height, it never shows "--" again and
// never a height of another second than its position's. (Until a receiver's first GNS the
// program cannot know that heights will come: the first second may show "--" once.)
TEST_P(GpsHeights, TheBarShowsTheHeightOfItsPositionsSecondAfterEveryLine) {
  bool shown = false;
  for (int s = 0; s < 5; ++s) {
    const std::vector<std::string> lines = SecondLines(walk[size_t(s)], GetParam());
    for (size_t i = 0; i < lines.size(); ++i) {
      Line(lines[i]);
      GpsFix epoch{};
      g_GpsPort.GetEpochFix(&epoch);
      shown = shown || (epoch.status == 'A' && BarText() != L"--");
      if (shown)
        ExpectBarPairsItsEpoch(("second " + std::to_string(s) + ", line " + std::to_string(i)).c_str());
    }
    if (s >= 1) {
      EXPECT_TRUE(shown) << "by the end of second " << s;
    }
  }
}

// A point taken between two lines of a second, where its height has not come or has come before
// its position: the point has the height of the second whose time it records.
TEST_P(GpsHeights, APointBetweenTwoLinesHasTheHeightOfItsOwnSecond) {
  for (int s = 0; s < 2; ++s)
    for (const std::string& line : SecondLines(walk[size_t(s)], GetParam())) Line(line);
  // The next second's first line (an RMC without its GGA or GNS yet, or a GGA without its RMC),
  // and the tick that moves the marker.
  Line(SecondLines(walk[2], GetParam())[0]);
  harness::Advance(500);
  const auto [time, height] = TakePoint();
  ASSERT_EQ(time.substr(0, 7), "10:00:0") << time;
  const int second = time[7] - '0';
  EXPECT_TRUE(second == 1 || second == 2) << time;
  EXPECT_FLOAT_EQ(height, float(HeightOf(second))) << "the point of " << time;
  // Its place is the marker's, which shows the same second.
  GpsFix fix{};
  g_GpsPort.GetFix(&fix);
  EXPECT_EQ(fix.utc.wSecond, second);

  // The rest of the second read, but no tick yet: the marker has not moved, and a point put
  // there is still of the marker's second, not of the one just read.
  const std::vector<std::string> rest = SecondLines(walk[2], GetParam());
  for (size_t i = 1; i < rest.size(); ++i)
    ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, {rest[i]}));
  g_GpsPort.GetFix(&fix);
  ASSERT_EQ(fix.utc.wSecond, 2);
  const auto [timeAfter, heightAfter] = TakePoint();
  EXPECT_EQ(timeAfter, time);
  EXPECT_FLOAT_EQ(heightAfter, float(HeightOf(second)));
}

INSTANTIATE_TEST_SUITE_P(ReceiverOrders, GpsHeights,
                         ::testing::Values(Order::kRmcFirst, Order::kGgaFirst, Order::kGnsLast),
                         [](const ::testing::TestParamInfo<Order>& info) {
                           switch (info.param) {
                             case Order::kRmcFirst: return std::string("RmcFirst");
                             case Order::kGgaFirst: return std::string("GgaGsaGsvThenRmc");
                             case Order::kGnsLast: return std::string("RmcGsaGsvThenGns");
                           }
                           return std::string();
                         });

}  // namespace
