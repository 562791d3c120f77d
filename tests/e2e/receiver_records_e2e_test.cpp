// Records taken from a plain NMEA receiver, on the demo device with the fake receiver on a
// pseudo-terminal and the clock virtual: a GPS point gets a height only when one was measured
// with its position, and positions recorded off the working map's frame are told once, not once
// a second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/input.h"
#include "app/navigation.h"
#include "base/ini_file.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "gps/gps_bar.h"
#include "gps/gps_port.h"
#include "gps/point_properties.h"
#include "maps/mdm_map.h"
#include "maps/user_layer.h"
#include "platform/harness.h"
#include "tests/app/demo_window_fixture.h"
#include "tests/support/gps_lines.h"
#include "tools/sampledata/demo_device.h"
#include "tools/sampledata/fake_receiver.h"
#include "view/map_view.h"

namespace {

constexpr uint16_t kHeightAttribute = 4;

// "ddmm.mmmm" or "dddmm.mmmm" of `degrees`.
std::string Angle(double degrees, int width) {
  const int whole = int(degrees);
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%07.4f", width, whole, (degrees - whole) * 60);
  return text;
}

// One epoch as a receiver sends it: RMC, GSA, then GGA unless `gga` is null, whose altitude
// field is `gga` as it stands ("" for a 2D fix's empty one), and GSV.
std::vector<std::string> EpochLines(int seconds, double lat, double lon, const char* gga) {
  char time[16];
  std::snprintf(time, sizeof time, "10%02d%02d.00", seconds / 60 % 60, seconds % 60);
  const std::string place = Angle(lat, 2) + ",N," + Angle(lon, 3) + ",E";
  std::vector<std::string> lines = {
      sample::NmeaLine("GPRMC," + std::string(time) + ",A," + place + ",0.5,90.0,130526,,,A"),
      sample::NmeaLine("GPGSA,A,3,01,02,03,04,05,06,,,,,,,1.8,0.9,1.5")};
  if (gga)
    lines.push_back(sample::NmeaLine("GPGGA," + std::string(time) + "," + place + ",1,06,0.9," +
                                     gga + ",M,14.1,M,,"));
  // The satellites close the epoch: its fix is published whole.
  lines.push_back(sample::NmeaLine("GPGSV,1,1,04,01,40,083,46,02,17,308,41,03,07,344,39,04,22,228,45"));
  return lines;
}

class ReceiverRecords : public demo_window::DemoWindow {
 protected:
  void SetUp() override {
    DemoWindow::SetUp();
    startup_test::WriteHostFile(harness::HostPath(L"\\Vorna\\Maps\\Demo.mpj"),
                                sample::DemoProjectText() + "\nW");
    ASSERT_EQ(g_MapView.OpenProject("\\Vorna\\Maps\\Demo.mpj", &g_UserLayer, 0), 0);
    ASSERT_TRUE(g_UserLayer.open);
    map = g_UserLayer.map;
    ASSERT_TRUE(fake.Open());
    test_gps::UseFakeNmeaOnCom1(fake);
    g_Ini.SetInt("NaviSaveLog", 0);
    g_Ini.SetInt("ECHOACTIVE", 0);
    g_Ini.SetInt("NaviPtDelta", 0);
    Command(kCmdNavigation);
    harness::PumpUntilIdle();
    ASSERT_TRUE(g_GpsPort.IsOpen());
  }
  void TearDown() override {
    if (g_GpsPort.IsOpen()) StopNavigationMode(1);
    fake.HangUp();
    DemoWindow::TearDown();
  }
  void Epoch(int seconds, double lat, double lon, const char* gga) {
    ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, EpochLines(seconds, lat, lon, gga)));
    harness::Advance(TGpsPort::kFixTimerMs);
    ASSERT_EQ(g_MapView.gpsState, 1);
  }
  // A GPS point by the bar's button, its dialog accepted; its index.
  uint16_t GpsPoint() {
    harness::OnDialog(TPointPropertiesDialog::kTemplate,
                      [](HWND d) { SendMessageW(d, WM_COMMAND, TPointPropertiesDialog::kOk, 0); });
    const int32_t before = map->count;
    AddPointAtGpsPosition();
    EXPECT_EQ(map->count, before + 1);
    return uint16_t(before);
  }
  bool Height(uint16_t point, float* metres) const {
    return map->GetIntAttr(point, kHeightAttribute, metres) != 0;
  }
  static std::wstring AltitudeShown() {
    g_GpsBar.mode = 2;
    g_GpsBar.UpdateStatus();
    wchar_t text[32] = L"";
    GetDlgItemTextW(g_GpsBar.window, TGpsBar::kStatusText, text, 32);
    return text;
  }

  sample::FakeReceiver fake;
  TMdmMap* map = nullptr;
};

// A receiver set up without GGA (RMC, GSA only, as plotters and loggers often are): its points
// get no height at all, and the bar shows none, not 0 m.
TEST_F(ReceiverRecords, AReceiverWithoutGgaGivesItsPointsNoHeight) {
  Epoch(0, 55.7445, 37.6010, nullptr);
  const uint16_t point = GpsPoint();
  float metres = -1;
  EXPECT_FALSE(Height(point, &metres)) << "a height nobody measured: " << metres;
  EXPECT_EQ(AltitudeShown(), L"--");
}

// A 3D fix with its height, then 29 s and 40 m on a 2D fix whose GGA leaves the altitude empty:
// the point there gets no height (not the old fix's 152.3 m); the next 3D fix's point gets its
// own.
TEST_F(ReceiverRecords, OnlyAHeightMeasuredWithThePositionGoesIntoThePoint) {
  Epoch(0, 55.7445, 37.6010, "152.3");
  EXPECT_EQ(AltitudeShown(), L"152.3");
  Epoch(29, 55.7445, 37.60165, "");
  const uint16_t flat = GpsPoint();
  float metres = -1;
  EXPECT_FALSE(Height(flat, &metres)) << "the height of a fix 29 s earlier: " << metres;
  EXPECT_EQ(AltitudeShown(), L"--");
  Epoch(30, 55.7446, 37.6017, "153.8");
  const uint16_t measured = GpsPoint();
  ASSERT_TRUE(Height(measured, &metres));
  EXPECT_FLOAT_EQ(metres, 153.8f);
}

// The walk leaves the working map's frame with the track on: one box says so, not one a
// second; back inside the track goes on, and leaving again is told again.
TEST_F(ReceiverRecords, LeavingTheWorkingMapsFrameIsToldOnceUntilARecordLandsInside) {
  ApplyTrackRecording(1);
  g_Ini.SetInt("NaviSaveLog", 1);
  const uint16_t track = map->recordedObject;
  ASSERT_NE(track, 0);
  auto told = [] {
    int n = 0;
    for (const auto& box : harness::MessageBoxes())
      n += box.text == g_Lang.GetText(lang_id::kMsgPointOutOfBoundErr);
    return n;
  };
  harness::ClearMessageBoxes();
  Epoch(0, 55.7445, 37.6010, "150");
  const int32_t inside = map->GetVertexCount(track);
  EXPECT_GE(inside, 1);
  // Ten seconds south of the town, off the map.
  for (int s = 1; s <= 10; ++s) Epoch(s, 55.60 - 0.0005 * s, 37.6010, "150");
  EXPECT_EQ(told(), 1) << "a box every second";
  EXPECT_EQ(map->GetVertexCount(track), inside);
  Epoch(11, 55.7446, 37.6011, "150");
  EXPECT_EQ(map->GetVertexCount(track), inside + 1);
  Epoch(12, 55.60, 37.6010, "150");
  Epoch(13, 55.5995, 37.6010, "150");
  EXPECT_EQ(told(), 2);
  harness::ClearMessageBoxes();
}

}  // namespace
