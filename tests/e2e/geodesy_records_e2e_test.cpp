// What a survey with the geodetic receiver records, walked on the demo device as a surveyor
// works: the fake GREIS receiver on a pseudo-terminal, the command bar and the geodesy bar tapped,
// the hardware keys pressed, the clock virtual. The antenna height goes in as typed, the Stop&Go
// keys step through the stretches of a log, a link lost leaves the receiver's log running to be
// resumed, a long file copy is not taken for silence, the geodesy button shows whether geodesy
// runs, and a stretch open when the working map changes keeps its record in its own map.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/input.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "base/button_table.h"
#include "base/ini_file.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "base/text_utils.h"
#include "geodesy/gauss_kruger.h"
#include "gps/echo_sounder.h"
#include "gps/geodesy_bar.h"
#include "gps/gps_bar.h"
#include "gps/gps_port.h"
#include "gps/greis_receiver.h"
#include "gps/receiver_files_dlg.h"
#include "gps/sky_plot.h"
#include "maps/mdm_map.h"
#include "maps/user_layer.h"
#include "platform/harness.h"
#include "tests/app/demo_window_fixture.h"
#include "tests/support/gps_lines.h"
#include "tests/support/project_editor_taps.h"
#include "tests/support/settings_taps.h"
#include "tests/support/wait_until.h"
#include "tools/sampledata/demo_device.h"
#include "tools/sampledata/demo_town.h"
#include "tools/sampledata/fake_greis.h"
#include "tools/sampledata/fake_receiver.h"
#include "settings/settings_dialog.h"
#include "view/map_view.h"
#include "tests/support/marker.h"

namespace {

using Fault = sample::FakeGreis::Fault;

// Buttons of the command bar, in their order on it.
constexpr int kNavigationButton = 1, kGeodesyButton = 2;
constexpr int kComboEdit = 1001;  // the edit inside a combo box with an edit

// A tap at a point of the geodesy bar (its client pixels).
void TapGeodesyBar(int x, int y) {
  POINT p{x, y};
  ClientToScreen(g_GeodesyBar.window, &p);
  harness::Tap(p.x, p.y);
}
void TapStatic() { TapGeodesyBar(216 + 10, 2 + 10); }
void TapKinematic() { TapGeodesyBar(152 + 10, 2 + 10); }

void TapWindow(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  harness::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::wstring Text(HWND window) {
  wchar_t text[64] = L"";
  GetWindowTextW(window, text, 64);
  return text;
}

// A question that takes no argument, whole as shown.
std::wstring Question(int id) { return g_Lang.GetText(id); }

// The switch-off question, whole as shown: it names the log being recorded.
std::wstring GeoOffQuestion() {
  return L"Выключить режим геодезии? (Файл: " + AnsiToWideString(g_GreisReceiver.session.logName) + L")";
}

// Waits (bounded, real time) while the program's windows are served, as the user's device would.
bool PumpUntil(const std::function<bool()>& ready) {
  return test_wait::Until([&] {
    harness::PumpUntilIdle();
    return ready();
  });
}

class GeodesyRecords : public demo_window::DemoWindow {
 protected:
  void SetUp() override {
    DemoWindow::SetUp();
    const int work = g_MapView.GetVectorMapCount() - 1;
    ASSERT_GE(work, 0);
    ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(), work), 1);
    map = g_MapView.GetVectorMap(work);
    ASSERT_TRUE(fake.Open());
    fake.SetCurrentLog("", 0);
    setenv("VORNA_COM1", fake.SlavePath().c_str(), 1);
    g_Ini.SetInt("GPSTYPE", 1);
    g_Ini.SetString("GPSCOMNUM_JAVAD", "COM1:");
    g_Ini.SetInt("GPSCOMBR_JAVAD", 115200);
    g_Ini.SetInt("ECHOACTIVE", 0);
    // On a loaded machine a poll of the geodesy bar may miss its reply: the link is taken again.
    harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDYES);
    vplat::ClearRecordedBeeps();
  }
  void TearDown() override {
    if (g_GpsPort.IsOpen()) StopNavigationMode(1);
    g_UserLayer.Close();
    fake.HangUp();
    DemoWindow::TearDown();
  }
  // Geodesy mode by its button, a new log agreed to.
  void StartGeodesy() {
    demo_window::TapCommandBarButton(kGeodesyButton);
    ASSERT_TRUE(g_GpsPort.IsOpen());
    ASSERT_TRUE(IsWindowVisible(g_GeodesyBar.window));
    ASSERT_TRUE(PumpUntil([&] { return fake.Logging() && !fake.CreatedLog().empty(); }));
  }
  // The receiver's fix measured and taken by a tick of the port (the view and the bar on it).
  void TakeFix() {
    ASSERT_TRUE(PumpUntil([] { return g_GpsPort.HasMeasuredFix(); }));
    harness::Advance(TGpsPort::kFixTimerMs);
    ASSERT_EQ(g_MapView.gpsState, 1);
  }
  // The same once the receiver's fix stands at (lat, lon), degrees: a loaded machine may still
  // bring a line sent before the position was set.
  void TakeFixAt(double lat, double lon) {
    ASSERT_TRUE(PumpUntil([&] {
      GpsFix fix{};
      g_GpsPort.GetFix(&fix);
      return fix.status == 'A' && g_GpsPort.HasMeasuredFix() && fix.latDegrees == int(lat) &&
             std::fabs(fix.latMinutes - (lat - int(lat)) * 60) < 1e-3 &&
             std::fabs(fix.lonMinutes - (lon - int(lon)) * 60) < 1e-3;
    }));
    harness::Advance(TGpsPort::kFixTimerMs);
    ASSERT_EQ(g_MapView.gpsState, 1);
  }
  // A log on the receiver whose copy takes some 4 s at the line's speed, and the folder the
  // copies go to.
  void AddBigLog() {
    fake.AddLog("big", 48 * 1024);
    sample::FakeGreis::Transfer transfer;
    transfer.baud = 115200;
    fake.SetTransfer(transfer);
    CreateDirectoryW(L"\\Logs", nullptr);
    g_Ini.SetString("JFMSaveFolder", "\\Logs\\");
  }
  // The receiver's file manager, when it comes up, copies the first log and closes.
  static void CopyFirstLogWhenAsked() {
    harness::OnDialog(TReceiverFilesDlg::kTemplate, [](HWND d) {
      const HWND list = GetDlgItem(d, TReceiverFilesDlg::kList);
      LVITEMW item{};
      item.stateMask = LVIS_SELECTED;
      item.state = LVIS_SELECTED;
      SendMessageW(list, LVM_SETITEMSTATE, 0, LPARAM(&item));
      SendMessageW(d, WM_COMMAND, TReceiverFilesDlg::kCopy, 0);
      SendMessageW(d, WM_COMMAND, TReceiverFilesDlg::kClose, 0);
    });
  }
  // The occupation object of the working map with site code `code` (attribute 9); 0 when none.
  uint16_t Occupation(const char* code) const {
    for (int32_t i = 1; i < map->count; ++i) {
      char text[256] = "";
      if (map->GetObjectCode(uint16_t(i)) && map->GetStrAttr(uint16_t(i), 9, text) &&
          std::strcmp(text, code) == 0)
        return uint16_t(i);
    }
    return 0;
  }

  TMdmMap* map = nullptr;
  sample::FakeGreis fake;
};

// The sky plot's satellites that the receiver reports as used in its fix (state 1 or 2).
int UsedInPlot() {
  int used = 0;
  for (int i = 0; i < g_SkyPlot.Count(); ++i) used += g_SkyPlot.At(i).state != 0;
  return used;
}

TEST_F(GeodesyRecords, TheFileManagersOwnConnectionTakesItsSatellitesAlongWhenItCloses) {
  CheckBarButton(kCmdAlmanacBar, 1);  // as its tap leaves it
  Command(kCmdAlmanacBar);
  ASSERT_TRUE(g_SkyPlot.IsEnabled());
  ASSERT_FALSE(g_GpsPort.IsOpen());
  int usedDuring = -1;
  harness::OnDialog(TReceiverFilesDlg::kTemplate, [&](HWND d) {
    // The file manager opened the port itself: the fix ticks bring the receiver's 8.
    EXPECT_TRUE(PumpUntil([&] {
      harness::Advance(TGpsPort::kFixTimerMs);
      return UsedInPlot() == 8;
    }));
    usedDuring = UsedInPlot();
    SendMessageW(d, WM_COMMAND, TReceiverFilesDlg::kClose, 0);
  });
  Command(kCmdReceiverFiles);
  ASSERT_EQ(usedDuring, 8);
  EXPECT_FALSE(g_GpsPort.IsOpen());
  // Dropped by the close itself: no fix tick comes any more, and a paint that is not a full
  // redraw does not refill the plot.
  EXPECT_EQ(UsedInPlot(), 0) << "no receiver is connected";
  harness::PumpUntilIdle();
  EXPECT_EQ(UsedInPlot(), 0);
}

// The lines of section WORKTIME of the working map's work log (none without the file).
std::vector<std::string> WorkTimeLines(const TMdmMap* map) {
  const std::string path(map->path, std::strlen(map->path) - 4);
  std::ifstream in(harness::HostPath(std::wstring(path.begin(), path.end()) + L".gtl"));
  std::vector<std::string> lines;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      inSection = line == "[WORKTIME]";
      continue;
    }
    if (inSection) lines.push_back(line);
  }
  return lines;
}

// Seconds since 2000-01-01 of "YYYY-MM-DD HH:MM:SS" at `text`, by the civil calendar; -1 when
// it does not read.
int64_t StampSeconds(const std::string& text) {
  int y, mo, d, h, mi, s;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return -1;
  static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int64_t days = int64_t(y - 2000) * 365 + (y - 2000 + 3) / 4 + kBefore[mo - 1] + d - 1;
  if (mo > 2 && y % 4 == 0) ++days;
  return ((days * 24 + h) * 60 + mi) * 60 + s;
}
int64_t StampSeconds(const SYSTEMTIME& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
  return StampSeconds(text);
}

bool HaveReceiverState() {
  return std::filesystem::exists(harness::HostPath(L"\\Vorna\\Vorna.gbackup"));
}

TEST_F(GeodesyRecords, ARecordingBrokenByALostLinkAndResumedIsOneWorkTimeLine) {
  SYSTEMTIME started{};
  GetSystemTime(&started);
  StartGeodesy();
  const std::string log = fake.CreatedLog();

  // The link is lost and the retry declined: the log is kept to be resumed, and no line yet.
  fake.SetFault("print,", Fault::kSilence);
  harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDNO);
  harness::Advance(TGeodesyBar::kPollMs);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_TRUE(WorkTimeLines(map).empty());
  EXPECT_TRUE(HaveReceiverState());

  // Resumed, then stopped by the user: one line, from the recording's first start to the stop.
  fake.ClearFaults();
  harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDYES);
  harness::OnDialog(kStartGpsDialog, [](HWND d) { SendMessageW(d, WM_COMMAND, kStartGpsHot, 0); });
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  ASSERT_STREQ(g_GreisReceiver.session.logName, log.c_str());
  harness::Advance(5000);
  SYSTEMTIME stopped{};
  GetSystemTime(&stopped);
  harness::AnswerMessageBox(GeoOffQuestion(), IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  const std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines[0];
  ASSERT_GE(line.size(), 40u) << line;
  // The start stamp is the first start's (its queries take a few seconds of the clock), long
  // before the resume.
  const int64_t start = StampSeconds(line.substr(0, 19)), end = StampSeconds(line.substr(20, 19));
  EXPECT_GE(start, StampSeconds(started)) << line;
  EXPECT_LT(start, StampSeconds(started) + TGeodesyBar::kPollMs / 1000) << line;
  EXPECT_GE(end, StampSeconds(stopped)) << line;
  EXPECT_EQ(line.substr(39), "\t" + log);
  EXPECT_FALSE(HaveReceiverState());
}

TEST_F(GeodesyRecords, AStartOnASilentReceiverLeavesNoWorkTimeAndNoState) {
  fake.SetFault("", Fault::kSilence);  // not a reply, not even to the log's creation
  harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDNO);
  demo_window::TapCommandBarButton(kGeodesyButton);
  // The bar's first poll heard nothing and the retry was declined: geodesy ended at once.
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_EQ(IsBarButtonChecked(kCmdGeodesy), 0);
  EXPECT_TRUE(WorkTimeLines(map).empty());
  EXPECT_FALSE(HaveReceiverState()) << "no resume is offered for a log nobody heard of";
  EXPECT_STREQ(g_GreisReceiver.session.logName, "");
}

// Whether a message box with the text was shown.
bool Told(int textId) {
  for (const auto& box : harness::MessageBoxes())
    if (box.text == g_Lang.GetText(textId)) return true;
  return false;
}

// The settings name the plain NMEA receiver type: geodesy is refused with a word to the user,
// before anything is opened or stopped; navigation with that receiver runs on untouched.
TEST_F(GeodesyRecords, GeodesyWithAPlainNmeaReceiverIsRefusedAndNavigationGoesOn) {
  g_Ini.SetInt("GPSTYPE", 0);
  g_Ini.SetString("GPSCOMNUM_NMEA", "COM1:");
  g_Ini.SetInt("GPSCOMBR_NMEA", 115200);
  const int32_t objects = map->count;
  harness::ClearMessageBoxes();
  demo_window::TapCommandBarButton(kGeodesyButton);
  EXPECT_TRUE(Told(lang_id::kMsgGeoNeedsReceiver));
  EXPECT_FALSE(g_GpsPort.IsOpen());
  EXPECT_EQ(IsBarButtonChecked(kCmdGeodesy), 0);
  EXPECT_FALSE(IsWindowVisible(g_GeodesyBar.window));
  EXPECT_STREQ(g_GreisReceiver.session.logName, "");
  EXPECT_EQ(map->count, objects) << "no occupation object";
  EXPECT_TRUE(WorkTimeLines(map).empty());
  EXPECT_FALSE(HaveReceiverState());
  EXPECT_EQ(fake.Transcript().find("print,"), std::string::npos) << fake.Transcript();

  // Navigation runs with it; the geodesy button is refused again and navigation goes on.
  demo_window::TapCommandBarButton(kNavigationButton);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  ASSERT_TRUE(IsWindowVisible(g_GpsBar.window));
  harness::ClearMessageBoxes();
  demo_window::TapCommandBarButton(kGeodesyButton);
  EXPECT_TRUE(Told(lang_id::kMsgGeoNeedsReceiver));
  EXPECT_TRUE(g_GpsPort.IsOpen());
  EXPECT_EQ(IsGeodesyConnection(), 0);
  EXPECT_EQ(IsBarButtonChecked(kCmdNavigation), 1);
  EXPECT_EQ(IsBarButtonChecked(kCmdGeodesy), 0);
  EXPECT_TRUE(IsWindowVisible(g_GpsBar.window));
  EXPECT_FALSE(IsWindowVisible(g_GeodesyBar.window));
  EXPECT_STREQ(g_GreisReceiver.session.logName, "");
}

// One step of the walk: the receiver's next position, taken by the next fix tick.
void WalkTo(sample::FakeGreis& fake, double lat, double lon) {
  fake.SetNmeaPosition(lat, lon);
  ASSERT_TRUE(test_wait::Until([&] {
    GpsFix fix{};
    g_GpsPort.GetFix(&fix);
    return fix.status == 'A' && std::fabs(fix.latDegrees + fix.latMinutes / 60 - lat) < 1e-6 &&
           std::fabs(fix.lonDegrees + fix.lonMinutes / 60 - lon) < 1e-6;
  }));
  harness::Advance(TGpsPort::kFixTimerMs);
}

// The track key in geodesy mode does to the track what the start did by "NaviSaveLog": off, the
// kinematic stretch's line stops growing; on, it grows again; its record is finished at its end
// all the same.
TEST_F(GeodesyRecords, TheTrackKeyStopsAndGoesOnWithTheStretchsLine) {
  g_ButtonTable.AddKey(0xC4);
  g_ButtonTable.SetEntry(0xC4, button_action::kToggleTrackLog, 0, 0);
  g_Ini.SetInt("NaviSaveLog", 1);
  g_Ini.SetInt("NJLCode", sample::kTownFootpath);
  ASSERT_EQ(g_UserLayer.Close(), 1);
  ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(),
                               g_MapView.FindVectorMapIndex("\\Vorna\\Maps\\Streets.mdm")),
            1);
  map = g_UserLayer.map;
  StartGeodesy();
  TapKinematic();
  const uint16_t line = Occupation("K000");
  ASSERT_NE(line, 0);
  double lat = 55.75, lon = 37.61;
  for (int step = 0; step < 2; ++step, lat += 0.0005) WalkTo(fake, lat, lon);
  ASSERT_EQ(map->GetVertexCount(line), 2);

  harness::HardwareButton(4);
  EXPECT_EQ(g_Ini.GetInt("NaviSaveLog"), 0);
  for (int step = 0; step < 2; ++step, lat += 0.0005) WalkTo(fake, lat, lon);
  EXPECT_EQ(map->GetVertexCount(line), 2) << "the track is off";
  EXPECT_EQ(g_GreisReceiver.GetOccupationObject(), line);

  harness::HardwareButton(4);
  EXPECT_EQ(g_Ini.GetInt("NaviSaveLog"), 1);
  for (int step = 0; step < 2; ++step, lat += 0.0005) WalkTo(fake, lat, lon);
  EXPECT_EQ(map->GetVertexCount(line), 4) << "the track is on again, in the same line";

  // Off once more, and the stretch ends: its line keeps its type, end time and vertices.
  harness::HardwareButton(4);
  TapStatic();
  EXPECT_EQ(map->GetObjectCode(line), sample::kTownFootpath);
  char end[256] = "";
  EXPECT_TRUE(map->GetStrAttr(line, 12, end) && end[0]) << "the end time";
  EXPECT_EQ(map->GetVertexCount(line), 4);
}

TEST_F(GeodesyRecords, TheAntennaHeightTypedWithACommaIsWhatTheOccupationGets) {
  g_Ini.SetInt("NJPCode", g_UserLayer.NewPointCode());  // the static points' type
  fake.SetNmeaPosition(55.75, 37.61);  // in the town: the static site is a point of the map
  StartGeodesy();
  const HWND bar = g_GeodesyBar.window;
  const HWND height = GetDlgItem(bar, TGeodesyBar::kHeightCombo);
  const HWND site = GetDlgItem(bar, TGeodesyBar::kSiteCombo);
  // Both boxes lie inside the bar, and the height's text is drawn there.
  RECT barRect, r;
  GetWindowRect(bar, &barRect);
  for (HWND box : {height, site}) {
    GetWindowRect(box, &r);
    EXPECT_GE(r.top, barRect.top);
    EXPECT_LE(r.bottom, barRect.bottom);
  }

  TapStatic();
  ASSERT_EQ(g_GeodesyBar.GetMode(), TGreisReceiver::kStatic);
  const HWND edit = GetDlgItem(height, kComboEdit);
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(Text(height), L"0");
  TapWindow(edit);
  harness::Type(L"\b1,5");
  EXPECT_EQ(Text(height), L"1,5");
  EXPECT_EQ(g_GeodesyBar.pointRecord.height, 1.5);
  harness::PumpUntilIdle();
  GetWindowRect(edit, &r);
  int ink = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ink += harness::ScreenPixel(x, y) == RGB(0, 0, 0);
  EXPECT_GT(ink, 10) << "the typed height is seen in the box";
  ASSERT_TRUE(harness::SaveScreen(std::string(VORNA_BINARY_DIR) + "/geodesy_bar_height.png"));

  // A text that is no number is refused: the height stays.
  harness::Type(L" м");
  EXPECT_EQ(g_GeodesyBar.pointRecord.height, 1.5);

  // The static stretch ends: its point carries 1.5 m of antenna, and the box's list keeps the
  // height as stored.
  TakeFixAt(55.75, 37.61);
  TapKinematic();
  const uint16_t point = Occupation("S000");
  ASSERT_NE(point, 0);
  float metres = 0;
  ASSERT_TRUE(map->GetIntAttr(point, 1, &metres));
  EXPECT_EQ(metres, 1.5f);
  EXPECT_EQ(Text(height), L"0") << "the line record's own height";
  EXPECT_NE(SendMessageW(height, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"1.5")), CB_ERR);
  EXPECT_EQ(SendMessageW(height, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(L"1,5 м")), CB_ERR);
  TapStatic();
  EXPECT_EQ(Text(height), L"1.5");

  harness::AnswerMessageBox(GeoOffQuestion(), IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_DOUBLE_EQ(g_Ini.GetFloat("NJPHeightNum"), 1.5);
}

TEST_F(GeodesyRecords, KeysStepThroughTheStretchesAndALostLinkLeavesTheLogToResume) {
  for (int k = 0; k < 3; ++k) {
    g_ButtonTable.AddKey(0xC4 + k);
    g_ButtonTable.SetEntry(0xC4 + k, button_action::kOccupyStatic + k, 0, 0);
  }
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  ASSERT_EQ(g_GeodesyBar.GetMode(), TGreisReceiver::kDynamic);
  // Each key from each stretch: 13 static / kinematic, 15 auto / kinematic, 14 auto / static.
  const struct {
    int button, mode;
    const char* site;
  } presses[] = {{4, TGreisReceiver::kStatic, "S000"},    {4, TGreisReceiver::kKinematic, "K000"},
                 {6, TGreisReceiver::kDynamic, "V001"},   {6, TGreisReceiver::kKinematic, "K001"},
                 {5, TGreisReceiver::kDynamic, "V002"},   {5, TGreisReceiver::kStatic, "S001"}};
  for (const auto& p : presses) {
    harness::HardwareButton(p.button);
    EXPECT_EQ(g_GeodesyBar.GetMode(), p.mode) << p.site;
    EXPECT_TRUE(fake.WaitTranscript("_SIT=" + log + "_" + p.site + "\"", test_wait::kDefaultMs))
        << p.site;
  }
  EXPECT_TRUE(vplat::RecordedBeeps().empty());

  // The receiver falls silent; the bar's next poll gets no answer, and the retry is declined.
  fake.SetFault("print,", Fault::kSilence);
  harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDNO);
  fake.ClearTranscript();
  harness::Advance(TGeodesyBar::kPollMs);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_FALSE(IsWindowVisible(g_GeodesyBar.window));
  // The log is not closed on a receiver that may still be recording: its state stays. What
  // the stop wrote has all come once the port's own closing "dm" follows the output set-up
  // that ended the stop's question for the log.
  ASSERT_TRUE(test_wait::Until([&] {
    const std::string t = fake.Transcript();
    const size_t asked = t.rfind("print,/cur/log\n");
    return asked != std::string::npos && t.find("em,,nmea/GSV:1\n", asked) != std::string::npos &&
           t.size() >= 3 && t.compare(t.size() - 3, 3, "dm\n") == 0;
  })) << fake.Transcript();
  EXPECT_EQ(fake.Transcript().find("dm,/cur/log"), std::string::npos) << fake.Transcript();
  EXPECT_TRUE(fake.Logging());
  EXPECT_TRUE(std::filesystem::exists(harness::HostPath(L"\\Vorna\\Vorna.gbackup")));

  // The receiver is back: the start offers the log it still writes, and resuming it goes on
  // with its counters (the third dynamic stretch), without a new log.
  fake.ClearFaults();
  fake.ClearTranscript();
  std::wstring offered;
  harness::OnDialog(kStartGpsDialog, [&](HWND d) {
    wchar_t text[256] = L"";
    GetDlgItemTextW(d, kStartGpsText, text, 256);
    offered = text;
    SendMessageW(d, WM_COMMAND, kStartGpsHot, 0);
  });
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  EXPECT_NE(offered.find(std::wstring(log.begin(), log.end())), std::wstring::npos);
  EXPECT_STREQ(g_GreisReceiver.session.logName, log.c_str());
  EXPECT_TRUE(fake.WaitTranscript("_SIT=" + log + "_V003\"", test_wait::kDefaultMs))
      << fake.Transcript();
  EXPECT_EQ(fake.Transcript().find("create,"), std::string::npos);
}

TEST_F(GeodesyRecords, AFileCopyLongerThanTheReconnectTimeIsNotBrokenOff) {
  // Navigation with the receiver: the GPS bar watches the link and asks after 2 s of silence.
  harness::OnDialog(313, [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, 2341, 0); });
  demo_window::TapCommandBarButton(kNavigationButton);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  ASSERT_TRUE(IsWindowVisible(g_GpsBar.window));
  g_GpsBar.SetValues(0, 2);
  ASSERT_TRUE(PumpUntil([] {
    GpsFix fix{};
    return g_GpsPort.GetFix(&fix)->status == 'A';
  }));
  harness::Advance(500);
  ASSERT_EQ(g_MapView.gpsState, 1);

  // A log whose copy takes some 4 s at the line's speed.
  AddBigLog();
  bool copying = false;
  int stateDuring = -1;
  harness::OnDialog(TReceiverFilesDlg::kProgressTemplate, [&](HWND) {
    ASSERT_TRUE(PumpUntil([&] { return fake.BlocksSent().size() >= 2; }));
    // 3 s of the clock pass while the blocks come: more than the reconnect time.
    harness::Advance(3000);
    copying = g_GreisReceiver.IsDownloading();
    stateDuring = g_MapView.gpsState;
  });
  CopyFirstLogWhenAsked();
  harness::ClearMessageBoxes();
  Command(kCmdReceiverFiles);
  harness::PumpUntilIdle();

  EXPECT_TRUE(copying) << "the clock moved while the copy ran";
  EXPECT_EQ(stateDuring, 1) << "a copy is no loss of the fix";
  for (const auto& box : harness::MessageBoxes())
    EXPECT_EQ(box.text.find(Question(lang_id::kMsgNoGPSLinkRetConf)), std::wstring::npos);
  std::ifstream in(harness::HostPath(L"\\Logs\\big.jps"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), fake.LogData("big"));
  EXPECT_TRUE(g_GpsPort.IsOpen());
  EXPECT_EQ(g_GpsBar.stale, 0);
}

// The receiver restarts during navigation and comes up silent. The link watchdog asks, "Yes"
// takes the link again, and the receiver is told to send its sentences: the fix comes back and
// the question is asked once.
TEST_F(GeodesyRecords, AReconnectedReceiverIsToldToSendItsFixAgain) {
  harness::OnDialog(313, [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, 2341, 0); });
  demo_window::TapCommandBarButton(kNavigationButton);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  g_GpsBar.SetValues(0, 2);
  auto haveFix = [] {
    GpsFix fix{};
    return g_GpsPort.GetFix(&fix)->status == 'A';
  };
  ASSERT_TRUE(PumpUntil(haveFix));

  fake.Restart();
  harness::ClearMessageBoxes();
  harness::Advance(2500);
  auto asked = [] {
    int n = 0;
    for (const auto& box : harness::MessageBoxes())
      n += box.text.find(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf)) != std::wstring::npos;
    return n;
  };
  ASSERT_EQ(asked(), 1);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  EXPECT_TRUE(PumpUntil([&] { return fake.NmeaOn(); })) << fake.Transcript();
  const uint64_t lines = g_GpsPort.GetLinesRead();
  EXPECT_TRUE(PumpUntil([&] { return g_GpsPort.GetLinesRead() > lines + 4; }));
  EXPECT_EQ(asked(), 1);
  EXPECT_TRUE(haveFix());
}

// A fresh device (no types chosen for the stretches) and a receiver without a fix at first. The
// occupation made before the first fix leaves nothing at the map's origin and no "00:00:00";
// once the fix comes the stretches get the working map's first line and point types, their
// measured times and place, and the save keeps them.
TEST_F(GeodesyRecords, RecordsComeOnlyFromFixesAndAFreshDeviceGivesThemLiveTypes) {
  ASSERT_EQ(g_Ini.FindKey("NJPCode"), nullptr);
  ASSERT_EQ(g_Ini.FindKey("NJLCode"), nullptr);
  fake.SetNmeaPosition(55.75, 37.61);  // in the town
  fake.SetNmeaFix(false, 0);
  StartGeodesy();
  const uint16_t dynamic = Occupation("V000");
  ASSERT_NE(dynamic, 0);
  char text[256] = "";
  EXPECT_FALSE(map->GetStrAttr(dynamic, 11, text)) << text;
  TapStatic();
  const int32_t before = map->count;
  for (int tick = 0; tick < 6; ++tick) harness::Advance(TGpsPort::kFixTimerMs);
  ASSERT_NE(g_MapView.gpsState, 1);
  TapKinematic();  // the occupation without a fix ends
  EXPECT_EQ(Occupation("S000"), 0) << "no point for a site never measured";
  for (int32_t i = 1; i < map->count; ++i) {
    if (!map->GetObjectCode(uint16_t(i))) continue;
    TMapPoint corner{};
    map->GetObjectBounds(uint16_t(i), &corner, nullptr);
    EXPECT_TRUE(map->GetVertexCount(uint16_t(i)) == 0 || corner.x != 0 || corner.y != 0)
        << "object " << i << " at the origin";
  }
  EXPECT_EQ(map->count, before + 1) << "only the kinematic stretch's record";

  // The fix comes: the kinematic line ends with its measured time and a line type.
  fake.SetNmeaFix(true, 1.5);
  TakeFix();
  const uint16_t line = Occupation("K000");
  ASSERT_NE(line, 0);
  EXPECT_FALSE(map->GetStrAttr(line, 11, text)) << "begun before the fix";
  // The walker moves on: the line takes a vertex at the tick that finds the view moved by a new
  // fix (how many epochs came before the first tick depends on the machine's load).
  for (int step = 1; step <= 20 && map->GetVertexCount(line) == 0; ++step) {
    const double latitude = 55.75 + 0.0001 * step;
    fake.SetNmeaPosition(latitude, 37.61);
    ASSERT_TRUE(PumpUntil([&] {
      GpsFix f{};
      return g_GpsPort.GetMeasuredFix(&f) && std::fabs(f.latitude * 180 / M_PI - latitude) < 1e-6;
    }));
    harness::Advance(TGpsPort::kFixTimerMs);
  }
  ASSERT_GT(map->GetVertexCount(line), 0) << "the line took no position";
  // The receiver's epochs go on in real time while the tap is handled: the end time is that of
  // a fix measured between the one before the tap and the one after it.
  const auto fixTime = [] {
    GpsFix fix{};
    EXPECT_TRUE(g_GpsPort.GetMeasuredFix(&fix));
    char t[32];
    std::snprintf(t, sizeof t, "%02i:%02i:%02i", fix.utc.wHour, fix.utc.wMinute, fix.utc.wSecond);
    return std::string(t);
  };
  const std::string fixBefore = fixTime();
  TapStatic();
  const std::string fixAfter = fixTime();
  const uint16_t lineType = map->GetObjectCode(line);
  EXPECT_EQ(lineType & 7, 2) << lineType;
  ASSERT_TRUE(map->GetStrAttr(line, 12, text));
  EXPECT_GE(std::string(text), fixBefore);
  EXPECT_LE(std::string(text), fixAfter);
  const uint16_t begun = Occupation("S001");
  ASSERT_NE(begun, 0);
  ASSERT_TRUE(map->GetStrAttr(begun, 11, text));
  EXPECT_STRNE(text, "00:00:00");
  TakeFix();
  TapKinematic();
  const uint16_t point = Occupation("S001");
  ASSERT_NE(point, 0);
  const uint16_t pointType = map->GetObjectCode(point);
  EXPECT_EQ(pointType, g_UserLayer.NewCodeOfKind(0, 1));
  EXPECT_EQ(pointType & 7, 1);
  TMapPoint corner{};
  map->GetObjectBounds(point, &corner, nullptr);
  int32_t gx = 0, gy = 0;
  map->PlaneToMap(marker::X(g_MapView), marker::Y(g_MapView), &gx, &gy);
  EXPECT_NEAR(corner.x, gx, 2);
  EXPECT_NEAR(corner.y, gy, 2);

  // Written and read back: both records are there with their types.
  ASSERT_EQ(g_UserLayer.Save(0), 0);
  TMdmMap disk;
  ASSERT_EQ(disk.OpenHeader(map->path), 0);
  ASSERT_EQ(disk.Load(), 0);
  disk.loadAll = 1;
  disk.LoadVisibleObjects();
  std::vector<uint16_t> kept;
  for (int32_t i = 1; i < disk.count; ++i) {
    if (disk.GetStrAttr(uint16_t(i), 9, text) &&
        (std::strcmp(text, "K000") == 0 || std::strcmp(text, "S001") == 0))
      kept.push_back(disk.GetObjectCode(uint16_t(i)));
  }
  EXPECT_EQ(kept, (std::vector<uint16_t>{lineType, pointType}));
}

// A receiver file is copied in plain navigation while the sounder goes on measuring. The copy
// holds the line for seconds: the marker keeps its place, but no depth and no key point is
// recorded at the place the copy began once that fix is older than 3 s. After the copy the
// receiver's next fix records the next depth.
TEST_F(GeodesyRecords, AFileCopyRecordsNoPositionNobodyMeasured) {
  sample::FakeReceiver echo;
  ASSERT_TRUE(echo.Open());
  const uint16_t code = g_UserLayer.NewPointCode();
  test_gps::UseFakeSounderOnCom3(echo, code);
  fake.SetNmeaPosition(55.75, 37.61);  // in the town
  harness::OnDialog(313, [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, 2341, 0); });
  harness::OnDialog(122, [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
  demo_window::TapCommandBarButton(kNavigationButton);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  ASSERT_TRUE(g_EchoSounder.IsOpen());
  TakeFix();
  auto depthPoints = [&] {
    int n = 0;
    for (int32_t i = 1; i < map->count; ++i) n += map->GetObjectCode(uint16_t(i)) == code;
    return n;
  };
  auto sound = [&](uint64_t n) {
    ASSERT_TRUE(echo.WriteSentence("SDDBT,12.3,f,3.7,M,2.0,F"));
    ASSERT_TRUE(PumpUntil([&] { return g_EchoSounder.GetDepthsRead() == n; }));
  };
  const int before = depthPoints();

  AddBigLog();
  int duringCopy = -1, keyPoint = -1, marker = -1;
  bool copying = false, pointDialog = false;
  harness::OnDialog(TReceiverFilesDlg::kProgressTemplate, [&](HWND) {
    ASSERT_TRUE(PumpUntil([&] { return fake.BlocksSent().size() >= 2; }));
    harness::Advance(3000);
    for (uint64_t n = 1; n <= 3; ++n) {
      sound(n);
      harness::Advance(1000);  // the sounder's tick
    }
    copying = g_GreisReceiver.IsDownloading();
    marker = g_MapView.gpsState;
    duringCopy = depthPoints() - before;
    const size_t from = harness::DialogsOpened().size();
    keyPoint = AddPointAtGpsPosition();
    for (size_t i = from; i < harness::DialogsOpened().size(); ++i)
      pointDialog |= harness::DialogsOpened()[i] == 122;
  });
  CopyFirstLogWhenAsked();
  Command(kCmdReceiverFiles);
  harness::PumpUntilIdle();

  ASSERT_TRUE(copying) << "the clock moved while the copy ran";
  EXPECT_EQ(marker, 1) << "the marker keeps its place through a copy";
  EXPECT_EQ(duringCopy, 0);
  EXPECT_EQ(keyPoint, 0);
  EXPECT_FALSE(pointDialog);

  // The receiver's sentences again: the next depth is recorded.
  TakeFix();
  sound(4);
  harness::Advance(1000);
  EXPECT_EQ(depthPoints() - before, 1);
  echo.HangUp();
}

// Whether one box showed exactly `text` (all boxes are printed otherwise).
bool ToldExactly(const std::wstring& text) {
  int found = 0;
  for (const auto& box : harness::MessageBoxes()) found += box.text == text ? 1 : 0;
  if (found != 1)
    for (const auto& box : harness::MessageBoxes())
      std::printf("box: %s\n", WideToAnsiString(box.text).c_str());
  return found == 1;
}

// The refusal of a log as the surveyor reads it: the log, the receiver's answer, geodesy off.
std::wstring LogRefusedTold(const std::string& log) {
  return L"Приемник не начал запись файла " + AnsiToWideString(log) +
         L".\nОтвет приемника: {01,Error}\nРежим геодезии не включен.";
}

TEST_F(GeodesyRecords, TheGeodesyButtonShowsWhetherGeodesyRuns) {
  // A receiver that takes the new log's create and em but refuses every query: its log question
  // names no log, so the start fails before the bar is shown, and the log it made is closed.
  fake.SetFault("print,", Fault::kError);
  harness::ClearMessageBoxes();
  demo_window::TapCommandBarButton(kGeodesyButton);
  EXPECT_FALSE(g_GpsPort.IsOpen());
  EXPECT_EQ(IsBarButtonChecked(kCmdGeodesy), 0);
  EXPECT_FALSE(IsWindowVisible(g_GeodesyBar.window));
  EXPECT_EQ(g_GeodesyBar.GetHeight(), 0);
  ASSERT_FALSE(fake.CreatedLog().empty());
  // It took the create and the em: the answer told is its refusal of the log question.
  EXPECT_TRUE(ToldExactly(LogRefusedTold(fake.CreatedLog())));
  EXPECT_EQ(fake.CurrentLog(), "");
  EXPECT_FALSE(fake.Logging());
  harness::ClearMessageBoxes();

  // A receiver that answers. It records no log (the failed start's is closed): a new one is
  // begun, with no log offered to continue.
  fake.ClearFaults();
  const std::string refused = fake.CreatedLog();
  harness::Advance(1000);  // log names tell seconds apart
  int offers = 0;
  harness::OnDialog(kStartGpsDialog, [&](HWND) { ++offers; });
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  EXPECT_EQ(offers, 0);
  EXPECT_NE(fake.CreatedLog(), refused);
  EXPECT_EQ(IsBarButtonChecked(kCmdGeodesy), 1);
  // Cancel to the switch-off question: geodesy runs on, and its button stays down.
  harness::AnswerMessageBox(GeoOffQuestion(), IDCANCEL);
  demo_window::TapCommandBarButton(kGeodesyButton);
  EXPECT_TRUE(g_GpsPort.IsOpen());
  EXPECT_EQ(IsBarButtonChecked(kCmdGeodesy), 1);
  EXPECT_EQ(IsBarButtonChecked(kCmdNavigation), 0);
  EXPECT_TRUE(IsWindowVisible(g_GeodesyBar.window));
  // The same from the navigation button: geodesy is not left, and neither button lies.
  demo_window::TapCommandBarButton(kNavigationButton);
  EXPECT_TRUE(g_GpsPort.IsOpen());
  EXPECT_EQ(IsGeodesyConnection(), 1);
  EXPECT_EQ(IsBarButtonChecked(kCmdGeodesy), 1);
  EXPECT_EQ(IsBarButtonChecked(kCmdNavigation), 0);
}

// A static occupation on a pole: the surveyor adds the region's sheet of zone 9 in the project
// editor meanwhile, and the view's zone goes from 7 to 8. The receiver never moves, so the
// marker is not moved either; the occupation's point still lies on the pole, not on the old
// zone's numbers read in the new zone (620 km off, or refused as outside the map).
TEST_F(GeodesyRecords, AStaticOccupationAcrossAChangeOfTheViewsZoneLiesOnThePole) {
  g_Ini.SetInt("NJPCode", g_UserLayer.NewPointCode());
  ASSERT_TRUE(editor_taps::WriteZone9Sheet(harness::HostPath(L"\\Vorna\\Maps\\East.mdm"),
                                           sample::kTownLibraryName));
  g_Ini.SetString("LastPathMap", "\\Vorna\\Maps\\");
  const double lat = 55.75, lon = 37.61;
  fake.SetNmeaPosition(lat, lon);
  StartGeodesy();
  TakeFixAt(lat, lon);
  TapStatic();
  ASSERT_EQ(g_GeodesyBar.GetMode(), TGreisReceiver::kStatic);
  TakeFixAt(lat, lon);
  ASSERT_EQ(g_MapView.zone, 7);

  editor_taps::AddMapOnOpen(L"East.mdm", false);
  SendMessageW(w, WM_COMMAND, kCmdProjectEditor, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_MapView.zone, 8);
  TakeFixAt(lat, lon);
  TapKinematic();

  const uint16_t point = Occupation("S000");
  ASSERT_NE(point, 0) << "the static point is placed";
  TMapPoint corner{};
  map->GetObjectBounds(point, &corner, nullptr);
  double px = 0, py = 0, gx = 0, gy = 0;
  map->MapToPlane(corner.x, corner.y, &px, &py);
  const double degree = 3.14159265358979323846 / 180.0;
  ASSERT_TRUE(GeoToGk(lat * degree, lon * degree, gx, gy, 6.0 * map->zone - 3.0));
  EXPECT_LT(std::hypot(px - gx, py - gy), 0.5) << "metres from the pole";
}

// A kinematic stretch is open in the Streets map when the surveyor makes the Demo map the
// working map in the project editor. The stretch's record is closed in the map it began in, and
// written there; the stretch's end later (a static one begun) touches none of the Demo map's own
// objects, and the static point is the Demo map's own new object.
TEST_F(GeodesyRecords, AStretchOpenWhenTheWorkingMapChangesIsClosedInTheMapItBeganIn) {
  g_Ini.SetInt("NJLCode", sample::kTownFootpath);  // the kinematic lines' type
  g_Ini.SetInt("NJPCode", g_UserLayer.NewPointCode());
  TMdmMap* demo = map;
  ASSERT_EQ(g_UserLayer.Close(), 1);
  ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(),
                               g_MapView.FindVectorMapIndex("\\Vorna\\Maps\\Streets.mdm")),
            1);
  map = g_UserLayer.map;
  StartGeodesy();
  TapKinematic();
  ASSERT_EQ(g_GeodesyBar.GetMode(), TGreisReceiver::kKinematic);
  const uint16_t begun = Occupation("K000");
  ASSERT_NE(begun, 0);
  ASSERT_EQ(g_GreisReceiver.GetOccupationObject(), begun);
  // A few steps in the town: the stretch's line gets its vertices (one a tick of the port).
  for (int step = 0; step < 3; ++step) {
    const double lat = 55.75 + 0.0005 * step, lon = 37.61 + 0.0005 * step;
    fake.SetNmeaPosition(lat, lon);
    ASSERT_TRUE(test_wait::Until([&] {
      GpsFix fix{};
      g_GpsPort.GetFix(&fix);
      return fix.latDegrees == 55 && std::fabs(fix.latMinutes - (lat - 55) * 60) < 1e-3 &&
             std::fabs(fix.lonMinutes - (lon - 37) * 60) < 1e-3;
    }));
    harness::Advance(TGpsPort::kFixTimerMs);
  }
  ASSERT_EQ(map->GetVertexCount(begun), 3);

  harness::AnswerMessageBox(Question(lang_id::kMsgSetWMConf), IDOK);
  editor_taps::AssignWorkingMapOnOpen(L"Demo");
  SendMessageW(w, WM_COMMAND, kCmdProjectEditor, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_UserLayer.map, demo);
  EXPECT_EQ(g_GreisReceiver.GetOccupationObject(), 0);
  ASSERT_GT(demo->count, int32_t(begun)) << "the stretch's number names another object here";
  std::vector<uint16_t> codes;
  for (int32_t i = 1; i < demo->count; ++i) codes.push_back(demo->GetObjectCode(uint16_t(i)));

  TapStatic();
  ASSERT_EQ(g_GeodesyBar.GetMode(), TGreisReceiver::kStatic);
  for (size_t i = 0; i < codes.size(); ++i)
    ASSERT_EQ(demo->GetObjectCode(uint16_t(i + 1)), codes[i]) << "object " << i + 1;
  EXPECT_GT(g_GreisReceiver.GetOccupationObject(), int32_t(codes.size()))
      << "the static stretch's own object";

  // The Streets map's file: the kinematic record with its line type, end time and height.
  TMdmMap disk;
  ASSERT_EQ(disk.OpenHeader(map->path), 0);
  ASSERT_EQ(disk.Load(), 0);
  disk.loadAll = 1;
  disk.LoadVisibleObjects();
  int records = 0;
  for (int32_t i = 1; i < disk.count; ++i) {
    char text[256] = "";
    if (!disk.GetObjectCode(uint16_t(i)) || !disk.GetStrAttr(uint16_t(i), 9, text) ||
        std::strcmp(text, "K000") != 0)
      continue;
    ++records;
    EXPECT_EQ(disk.GetObjectCode(uint16_t(i)), sample::kTownFootpath);
    char end[256] = "";
    EXPECT_TRUE(disk.GetStrAttr(uint16_t(i), 12, end) && end[0]) << "the end time";
    float metres = -1;
    EXPECT_TRUE(disk.GetIntAttr(uint16_t(i), 1, &metres));
  }
  EXPECT_EQ(records, 1);
}

}  // namespace

// A receiver whose memory is full (or that has no medium) answers "ER" to the new log's create,
// or to its em: the user is told what it answered, geodesy does not start, and nothing names a
// log: no occupation, no work-time line, no state to resume.
TEST_F(GeodesyRecords, AReceiverThatRefusesTheNewLogIsToldAndGeodesyDoesNotStart) {
  for (const char* refused : {"create,", "em,/cur/log"}) {
    fake.ClearFaults();
    fake.SetFault(refused, Fault::kError);
    harness::ClearMessageBoxes();
    const int32_t objects = map->count;
    demo_window::TapCommandBarButton(kGeodesyButton);
    harness::PumpUntilIdle();
    EXPECT_FALSE(g_GpsPort.IsOpen()) << refused;
    EXPECT_EQ(IsBarButtonChecked(kCmdGeodesy), 0) << refused;
    EXPECT_STREQ(g_GreisReceiver.session.logName, "") << refused;
    // Told whole: the log it tried and what the receiver answered, no "%s" left.
    ASSERT_FALSE(g_GreisReceiver.attemptedLog.empty()) << refused;
    const std::wstring told = L"Приемник не начал запись файла " +
                              AnsiToWideString(g_GreisReceiver.attemptedLog) +
                              L".\nОтвет приемника: {01,Error}\nРежим геодезии не включен.";
    EXPECT_TRUE(ToldExactly(told)) << refused;
    EXPECT_EQ(map->count, objects) << "an occupation of a log that records nothing";
    EXPECT_TRUE(WorkTimeLines(map).empty()) << refused;
    EXPECT_FALSE(HaveReceiverState()) << refused;
    // A Stop&Go key has nothing to do.
    vplat::ClearRecordedBeeps();
    RunButtonAction(w, button_action::kOccupyStatic, 0xC4);
    EXPECT_EQ(map->count, objects);
  }
  harness::ClearMessageBoxes();
}

// The receiver restarts mid-survey (a battery change): its log is closed and its output off.
// The next poll finds no log: the user is told at once, geodesy ends, the work-time line runs to
// the last poll that found the log, and nothing is kept to resume.
TEST_F(GeodesyRecords, AReceiverThatRestartedIsToldAndItsLogsLineEndsWhereItWasLastSeen) {
  fake.SetNmeaPosition(55.75, 37.61);
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  harness::Advance(TGeodesyBar::kPollMs);  // a poll that finds the log
  SYSTEMTIME seen{};
  GetSystemTime(&seen);
  fake.Restart();
  harness::ClearMessageBoxes();
  harness::Advance(TGeodesyBar::kPollMs);
  ASSERT_TRUE(PumpUntil([] { return !g_GpsPort.IsOpen(); }));
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(ToldExactly(L"Приемник больше не записывает файл " + AnsiToWideString(log) +
                          L" (перезапуск или нет места).\nРежим геодезии выключен."));
  EXPECT_EQ(IsBarButtonChecked(kCmdGeodesy), 0);
  const std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 1u);
  const int64_t end = StampSeconds(lines[0].substr(20, 19));
  EXPECT_LE(end, StampSeconds(seen) + 1) << lines[0];
  EXPECT_GE(end, StampSeconds(seen) - TGeodesyBar::kPollMs / 1000) << lines[0];
  EXPECT_EQ(lines[0].substr(39), "\t" + log);
  EXPECT_FALSE(HaveReceiverState());
  harness::ClearMessageBoxes();
}

// A surveyor's day: a log started, occupations, the link lost and the retry declined; the
// receiver restarted meanwhile, so the next start makes a new log (no resume to offer); then the
// exit. The work log has one line per recording, the first ending where its link was lost.
TEST_F(GeodesyRecords, ADayOfTwoRecordingsBrokenByALostLinkGivesEachItsWorkTimeLine) {
  g_Ini.SetInt("NJPCode", g_UserLayer.NewPointCode());
  fake.SetNmeaPosition(55.75, 37.61);
  SYSTEMTIME started{};
  GetSystemTime(&started);
  StartGeodesy();
  const std::string first = fake.CreatedLog();
  TakeFix();
  TapStatic();
  harness::Advance(5000);
  TakeFix();
  TapKinematic();
  harness::Advance(TGeodesyBar::kPollMs);
  SYSTEMTIME seen{};
  GetSystemTime(&seen);
  fake.SetFault("print,", Fault::kSilence);
  harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDNO);
  harness::Advance(TGeodesyBar::kPollMs);
  ASSERT_TRUE(PumpUntil([] { return !g_GpsPort.IsOpen(); }));
  EXPECT_TRUE(WorkTimeLines(map).empty()) << "kept for a resume";
  ASSERT_TRUE(HaveReceiverState());

  // An hour later the receiver is back, restarted: it writes no log, so a new one begins.
  fake.ClearFaults();
  fake.Restart();
  harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDYES);
  harness::Advance(3600 * 1000);
  SYSTEMTIME secondStart{};
  GetSystemTime(&secondStart);
  StartGeodesy();
  const std::string second = fake.CreatedLog();
  ASSERT_NE(second, first);
  std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 1u) << "the broken recording's line, once no resume took it up";
  EXPECT_EQ(lines[0].substr(39), "\t" + first);
  EXPECT_GE(StampSeconds(lines[0].substr(0, 19)), StampSeconds(started));
  const int64_t firstEnd = StampSeconds(lines[0].substr(20, 19));
  EXPECT_LE(firstEnd, StampSeconds(seen) + 1) << lines[0];
  EXPECT_LT(firstEnd, StampSeconds(secondStart) - 3000) << "not up to the new start";

  // The exit stops the second recording: its own line.
  harness::Advance(60 * 1000);
  DestroyWindow(w);
  w = nullptr;
  harness::PumpUntilIdle();
  lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(39), "\t" + second);
  EXPECT_GE(StampSeconds(lines[1].substr(0, 19)), StampSeconds(secondStart));
  EXPECT_FALSE(HaveReceiverState());
}

// A kinematic stretch under way when another map is made the working map: it ends in its own
// map with its record, and goes on in the new one as the same site with a record of its own
// (site code, log name); its end gives it its type. The receiver hears nothing of the change,
// and the walk the layer carried into the new map leaves no line of its own there.
TEST_F(GeodesyRecords, AStretchCarriedIntoANewWorkingMapGoesOnThereAsTheSameSiteWithNoStrayLine) {
  g_Ini.SetInt("NJLCode", sample::kTownFootpath);
  g_Ini.SetInt("NJPCode", g_UserLayer.NewPointCode());
  TMdmMap* demo = map;
  ASSERT_EQ(g_UserLayer.Close(), 1);
  ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(),
                               g_MapView.FindVectorMapIndex("\\Vorna\\Maps\\Streets.mdm")),
            1);
  map = g_UserLayer.map;
  const uint16_t trackCode = g_UserLayer.trackCode;
  fake.SetNmeaPosition(55.75, 37.61);
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  TakeFix();
  TapKinematic();
  ASSERT_NE(Occupation("K000"), 0);
  ASSERT_TRUE(fake.WaitTranscript("_SIT=" + log + "_K000\"", test_wait::kDefaultMs));
  harness::AnswerMessageBox(Question(lang_id::kMsgSetWMConf), IDOK);
  editor_taps::AssignWorkingMapOnOpen(L"Demo");
  SendMessageW(w, WM_COMMAND, kCmdProjectEditor, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_UserLayer.map, demo);
  map = demo;
  const int32_t before = demo->count;
  // The next tick takes the stretch up in the new map (the walk is in its frame now).
  WalkTo(fake, 55.7445, 37.6010);
  // Every object the change brought into the new map is, here and at the end, a stretch's record.
  const auto onlyRecords = [&] {
    for (int32_t i = before; i < demo->count; ++i) {
      if (!demo->GetObjectCode(uint16_t(i))) continue;
      char site[256] = "";
      EXPECT_TRUE(demo->GetStrAttr(uint16_t(i), 9, site) && site[0])
          << "object " << i << " of " << demo->GetVertexCount(uint16_t(i)) << " vertices";
    }
  };
  onlyRecords();
  const uint16_t carried = Occupation("K000");
  ASSERT_NE(carried, 0) << "the walk went on as a line with no record";
  EXPECT_EQ(g_GreisReceiver.GetOccupationObject(), carried);
  char text[256] = "";
  ASSERT_TRUE(map->GetStrAttr(carried, 10, text));
  EXPECT_STREQ(text, g_GreisReceiver.session.logName);
  EXPECT_EQ(map->GetVertexCount(carried), 1) << "the tick's position is the record's first";
  WalkTo(fake, 55.7447, 37.6012);  // a step on: the line's vertex
  EXPECT_EQ(map->GetVertexCount(carried), 2);
  TapStatic();
  EXPECT_EQ(map->GetObjectCode(carried), sample::kTownFootpath);
  onlyRecords();
  // The receiver's log: one kinematic site, then the static one the tap began.
  EXPECT_TRUE(fake.WaitTranscript("_SIT=" + log + "_S000\"", test_wait::kDefaultMs));
  EXPECT_EQ(fake.Transcript().find("_K001"), std::string::npos) << fake.Transcript();
  harness::AnswerMessageBox(GeoOffQuestion(), IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_EQ(g_UserLayer.trackCode, trackCode) << "the stretch's code stayed the layer's";
}

TEST_F(GeodesyRecords, TheHeightTheBarStoresWhileABrowserOfTheSettingsIsOpenOutlivesTheirCancel) {
  g_Ini.SetFloat("NJPHeightNum", 0);
  StartGeodesy();
  TapStatic();
  const HWND edit = GetDlgItem(GetDlgItem(g_GeodesyBar.window, TGeodesyBar::kHeightCombo), kComboEdit);
  TapWindow(edit);
  harness::Type(L"\b1,85");
  ASSERT_DOUBLE_EQ(g_GeodesyBar.pointRecord.height, 1.85);

  // Settings, the almanac tab, "...": while the browser is up the cable comes loose and the user
  // declines to try again; the bar, going, stores its heights. The browser closed, Cancel with
  // nothing changed.
  bool stored = false;
  harness::OnDialog(TFileBrowser::kOpenTemplate, [&](HWND browser) {
    fake.SetFault("print,", Fault::kSilence);
    harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDNO);
    harness::Advance(TGeodesyBar::kPollMs);
    stored = !g_GpsPort.IsOpen() && g_Ini.GetFloat("NJPHeightNum") == 1.85;
    SendMessageW(browser, WM_COMMAND, IDCANCEL, 0);
  });
  harness::OnDialog(108, [&](HWND d) {
    settings_taps::TapTab(d, settings_tab::kAlmanac);
    test_taps::TapControl(TSettingsDialog::Page(settings_tab::kAlmanac), 2146);  // "..."
    test_taps::TapControl(d, 4);  // Cancel
  });
  SendMessageW(w, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  ASSERT_TRUE(stored);
  EXPECT_DOUBLE_EQ(g_Ini.GetFloat("NJPHeightNum"), 1.85) << "the bar's, not the dialog's";
}

namespace {

// Geodesy days that run over a restart of the program on the same device: the card as it stood
// (after an exit, or at the moment the handheld died) is the next run's device root.
class GeodesySessions : public GeodesyRecords {
 protected:
  void TearDown() override {
    GeodesyRecords::TearDown();
    std::error_code ec;
    for (const std::string& root : roots_) std::filesystem::remove_all(root, ec);
  }
  // The program starts again on a copy of the card as it stands now, with the receiver's
  // settings and the working map `workingMap` (a device path) as the day had them.
  void RestartOnTheSameCard(const char* workingMap = nullptr) {
    char pattern[] = "/tmp/vorna-card-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    roots_.push_back(pattern);
    std::filesystem::copy(harness::Root(), pattern, std::filesystem::copy_options::recursive);
    w = nullptr;  // gone with the device
    harness::Stop();
    harness::Options options;
    options.root = pattern;
    harness::Start(options);
    startup_test::PlentyOfMemory();
    harness::AnswerMessageBox(L"", IDOK);
    w = startup_test::MakeMainWindow("");
    ASSERT_NE(w, nullptr);
    const int work = workingMap ? g_MapView.FindVectorMapIndex(workingMap)
                                : g_MapView.GetVectorMapCount() - 1;
    ASSERT_GE(work, 0);
    ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(), work), 1);
    map = g_MapView.GetVectorMap(work);
    g_Ini.SetInt("GPSTYPE", 1);
    g_Ini.SetString("GPSCOMNUM_JAVAD", "COM1:");
    g_Ini.SetInt("GPSCOMBR_JAVAD", 115200);
    g_Ini.SetInt("ECHOACTIVE", 0);
    harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDYES);
  }
  // The link lost and the retry declined at the next poll: geodesy ends, the log kept.
  void LoseTheLink() {
    fake.SetFault("print,", Fault::kSilence);
    harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDNO);
    harness::Advance(TGeodesyBar::kPollMs);
    ASSERT_TRUE(PumpUntil([] { return !g_GpsPort.IsOpen(); }));
    fake.ClearFaults();
    harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgNoGPSLinkRetConf), IDYES);
  }
  // The work-time line's start and end, seconds.
  static int64_t LineStart(const std::string& line) { return StampSeconds(line.substr(0, 19)); }
  static int64_t LineEnd(const std::string& line) { return StampSeconds(line.substr(20, 19)); }
  static int64_t Now() {
    SYSTEMTIME t{};
    GetSystemTime(&t);
    return StampSeconds(t);
  }

  std::vector<std::string> roots_;
};

// The receiver takes the create and refuses the em: it names the new log but records nothing.
// The refused start closes that log again, so the next start offers nothing to continue; and a
// log the receiver names without recording it, offered and taken up, is refused at its em as
// well: geodesy stays off, with no occupation, no work-time line and no state.
TEST_F(GeodesySessions, ALogTheReceiverDoesNotRecordIsNeitherOfferedNorTakenUp) {
  fake.SetFault("em,/cur/log", Fault::kError);
  const int32_t objects = map->count;
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  ASSERT_TRUE(ToldExactly(LogRefusedTold(g_GreisReceiver.attemptedLog)));
  EXPECT_EQ(fake.CurrentLog(), "") << "the log the start made is closed again";
  EXPECT_FALSE(fake.Logging());

  int offers = 0;
  harness::OnDialog(kStartGpsDialog, [&](HWND d) {
    ++offers;
    SendMessageW(d, WM_COMMAND, kStartGpsHot, 0);
  });
  harness::ClearMessageBoxes();
  demo_window::TapCommandBarButton(kGeodesyButton);
  EXPECT_EQ(offers, 0) << "a log nobody records is no recording to continue";
  EXPECT_FALSE(g_GpsPort.IsOpen());
  EXPECT_TRUE(ToldExactly(LogRefusedTold(g_GreisReceiver.attemptedLog)));

  // A log the receiver names (left by another tool) but does not record: offered, taken up,
  // and told to record; it refuses, and nothing runs.
  fake.SetCurrentLog("old0101_080000", 4000);
  harness::ClearMessageBoxes();
  demo_window::TapCommandBarButton(kGeodesyButton);
  EXPECT_EQ(offers, 1);
  EXPECT_FALSE(g_GpsPort.IsOpen());
  EXPECT_EQ(IsBarButtonChecked(kCmdGeodesy), 0);
  EXPECT_TRUE(ToldExactly(LogRefusedTold("old0101_080000")));
  EXPECT_STREQ(g_GreisReceiver.session.logName, "");
  EXPECT_EQ(map->count, objects) << "no occupation of a log that records nothing";
  EXPECT_TRUE(WorkTimeLines(map).empty());
  EXPECT_FALSE(HaveReceiverState());
  EXPECT_TRUE(fake.Events().empty()) << "no site was sent";
  harness::ClearMessageBoxes();
}

// The link lost, the retry declined, the program closed: the work log has the recording's line
// up to the last poll that found the log. The next run resumes the log (the receiver still
// records it) and its stop adds a line for what follows, from where the first one ended.
TEST_F(GeodesySessions, ARecordingWhoseLinkWasLostGetsItsLineAtTheExitAndItsResumeTheRest) {
  const int64_t started = Now();
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  harness::Advance(TGeodesyBar::kPollMs);  // a poll that finds the log
  const int64_t seen = Now();
  LoseTheLink();
  EXPECT_TRUE(WorkTimeLines(map).empty()) << "kept for a resume";

  DestroyWindow(w);
  w = nullptr;
  harness::PumpUntilIdle();
  std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 1u) << "the exit writes the broken recording's line";
  EXPECT_GE(LineStart(lines[0]), started);
  EXPECT_LE(LineStart(lines[0]), started + 5);
  EXPECT_LE(LineEnd(lines[0]), seen + 1) << lines[0];
  EXPECT_GE(LineEnd(lines[0]), seen - TGeodesyBar::kPollMs / 1000) << lines[0];
  EXPECT_EQ(lines[0].substr(39), "\t" + log);
  ASSERT_TRUE(HaveReceiverState()) << "still offered for a resume";

  RestartOnTheSameCard();
  harness::Advance(600 * 1000);
  harness::OnDialog(kStartGpsDialog, [](HWND d) { SendMessageW(d, WM_COMMAND, kStartGpsHot, 0); });
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  ASSERT_STREQ(g_GreisReceiver.session.logName, log.c_str());
  harness::Advance(TGeodesyBar::kPollMs);
  harness::AnswerMessageBox(GeoOffQuestion(), IDOK);
  const int64_t stopped = Now();
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  const std::vector<std::string> first = lines;
  lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], first[0]);
  EXPECT_EQ(lines[1].substr(0, 19), first[0].substr(20, 19)) << "no time counted twice";
  EXPECT_GE(LineEnd(lines[1]), stopped);
  EXPECT_EQ(lines[1].substr(39), "\t" + log);
  EXPECT_FALSE(HaveReceiverState());
}

// Recorded with Streets working, the link lost and the retry declined; Demo made the working
// map, and a new log started on the restarted receiver: the broken recording's line goes to
// Streets, where it was recorded, and Demo's work log has none of it.
TEST_F(GeodesySessions, TheLineOfABrokenRecordingGoesToTheMapItWasRecordedIn) {
  TMdmMap* demo = map;
  ASSERT_EQ(g_UserLayer.Close(), 1);
  ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(),
                               g_MapView.FindVectorMapIndex("\\Vorna\\Maps\\Streets.mdm")),
            1);
  TMdmMap* streets = g_UserLayer.map;
  map = streets;
  StartGeodesy();
  const std::string first = fake.CreatedLog();
  harness::Advance(TGeodesyBar::kPollMs);
  LoseTheLink();
  fake.Restart();
  harness::AnswerMessageBox(Question(lang_id::kMsgSetWMConf), IDOK);
  editor_taps::AssignWorkingMapOnOpen(L"Demo");
  SendMessageW(w, WM_COMMAND, kCmdProjectEditor, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_UserLayer.map, demo);
  harness::Advance(60 * 1000);
  StartGeodesy();
  ASSERT_NE(fake.CreatedLog(), first);
  const std::vector<std::string> lines = WorkTimeLines(streets);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(39), "\t" + first);
  EXPECT_TRUE(WorkTimeLines(demo).empty()) << WorkTimeLines(demo)[0];
}

// Ten minutes of kinematic recording, then the handheld dies (the port gone without a stop, the
// program with it). The receiver is restarted overnight; the next morning's start makes a new
// log, and the old one's line runs to the last poll that found it, not to its last stretch.
TEST_F(GeodesySessions, ARecordingOnAHandheldThatDiedGetsItsLineUpToTheLastPoll) {
  const int64_t started = Now();
  StartGeodesy();
  const std::string first = fake.CreatedLog();
  TapKinematic();
  harness::Advance(600 * 1000);
  const int64_t seen = Now();
  g_GpsPort.Close();  // the battery is flat
  RestartOnTheSameCard();
  fake.Restart();
  harness::Advance(3600 * 1000);
  StartGeodesy();
  ASSERT_NE(fake.CreatedLog(), first);
  const std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(39), "\t" + first);
  EXPECT_GE(LineStart(lines[0]), started);
  EXPECT_LE(LineEnd(lines[0]), seen + 1) << lines[0];
  EXPECT_GE(LineEnd(lines[0]), seen - TGeodesyBar::kPollMs / 1000) << lines[0];
}

// The link lost for an hour while the receiver went on recording; the start then finds it still
// recording the old log, and the surveyor chooses a new one. The old line runs to that answer.
TEST_F(GeodesySessions, ANewLogChosenWhileTheOldStillRecordsEndsTheOldLineAtTheStartsAnswer) {
  StartGeodesy();
  const std::string first = fake.CreatedLog();
  harness::Advance(TGeodesyBar::kPollMs);
  LoseTheLink();
  harness::Advance(3600 * 1000);
  int offers = 0;
  harness::OnDialog(kStartGpsDialog, [&](HWND d) {
    ++offers;
    SendMessageW(d, WM_COMMAND, kStartGpsNew, 0);
  });
  const int64_t asked = Now();
  StartGeodesy();
  ASSERT_EQ(offers, 1);
  ASSERT_NE(fake.CreatedLog(), first);
  const std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(39), "\t" + first);
  EXPECT_GE(LineEnd(lines[0]), asked) << lines[0];
  EXPECT_LE(LineEnd(lines[0]), Now()) << lines[0];
}

// The receiver restarts between two polls; the surveyor stops geodesy before the next one. The
// stop's own question finds no log: the line ends at the last poll that found it.
TEST_F(GeodesySessions, AStopThatHearsNoLogEndsTheLineAtTheLastPoll) {
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  harness::Advance(TGeodesyBar::kPollMs);
  const int64_t seen = Now();
  harness::Advance(TGeodesyBar::kPollMs / 2);
  fake.Restart();
  harness::AnswerMessageBox(GeoOffQuestion(), IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  const std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(39), "\t" + log);
  EXPECT_LE(LineEnd(lines[0]), seen + 1) << lines[0];
  EXPECT_FALSE(HaveReceiverState());
}

// A static occupation under way when another map is made the working map: the receiver gets
// nothing (one site for one occupation), and the occupation goes on in the new map under its
// own site code, where its end puts its point.
TEST_F(GeodesySessions, AStaticOccupationAcrossAChangeOfWorkingMapIsOneSiteOnTheReceiver) {
  g_Ini.SetInt("NJPCode", g_UserLayer.NewPointCode());
  TMdmMap* demo = map;
  ASSERT_EQ(g_UserLayer.Close(), 1);
  ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(),
                               g_MapView.FindVectorMapIndex("\\Vorna\\Maps\\Streets.mdm")),
            1);
  map = g_UserLayer.map;
  fake.SetNmeaPosition(55.75, 37.61);
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  TakeFix();
  TapStatic();
  ASSERT_TRUE(fake.WaitTranscript("_SIT=" + log + "_S000\"", test_wait::kDefaultMs));
  // The surveyor names the site on the bar.
  const HWND site = GetDlgItem(g_GeodesyBar.window, TGeodesyBar::kSiteCombo);
  SetWindowTextW(site, L"Pole 7");
  SendMessageW(g_GeodesyBar.window, WM_COMMAND, MAKEWPARAM(TGeodesyBar::kSiteCombo, CBN_EDITCHANGE),
               LPARAM(site));
  harness::AnswerMessageBox(Question(lang_id::kMsgSetWMConf), IDOK);
  editor_taps::AssignWorkingMapOnOpen(L"Demo");
  SendMessageW(w, WM_COMMAND, kCmdProjectEditor, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_UserLayer.map, demo);
  map = demo;
  WalkTo(fake, 55.7445, 37.6010);
  EXPECT_EQ(Text(site), L"Pole 7") << "the bar edits the occupation's record in the new map";
  WalkTo(fake, 55.7445, 37.6010);
  fake.ClearTranscript();
  TapKinematic();
  // The receiver takes the line's events one by one after the line has come.
  ASSERT_TRUE(test_wait::Until([&] {
    const std::vector<std::string> events = fake.Events();
    return !events.empty() && events.back().find("_ANT=") != std::string::npos &&
           std::count_if(events.begin(), events.end(), [&](const std::string& e) {
             return e.find("_SIT=" + log + "_K000") != std::string::npos;
           }) == 1;
  }));
  std::vector<std::string> sites;
  for (const std::string& e : fake.Events())
    if (e.find("_SIT=") != std::string::npos) sites.push_back(e);
  ASSERT_EQ(sites.size(), 3u);  // V000, S000, K000
  EXPECT_NE(sites[1].find("_S000"), std::string::npos);
  EXPECT_NE(sites[2].find("_K000"), std::string::npos);
  int statics = 0;
  for (const std::string& e : fake.Events()) statics += e.find("_DYM=STATIC") != std::string::npos;
  EXPECT_EQ(statics, 1);
  const uint16_t point = Occupation("Pole 7");
  ASSERT_NE(point, 0) << "the occupation's point in the new map, under the site's name";
  EXPECT_EQ(map->GetObjectCode(point) & 7, 1) << "a point";
  EXPECT_EQ(Occupation("S001"), 0);
}

// The track key stopped the kinematic stretch's line before another map was made the working
// map: the stretch goes on in the new map as its record, still stopped, until the key starts it.
TEST_F(GeodesySessions, AStretchStoppedByTheTrackKeyStaysStoppedInTheNewWorkingMap) {
  g_ButtonTable.AddKey(0xC4);
  g_ButtonTable.SetEntry(0xC4, button_action::kToggleTrackLog, 0, 0);
  g_Ini.SetInt("NaviSaveLog", 1);
  g_Ini.SetInt("NJLCode", sample::kTownFootpath);
  TMdmMap* demo = map;
  ASSERT_EQ(g_UserLayer.Close(), 1);
  ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(),
                               g_MapView.FindVectorMapIndex("\\Vorna\\Maps\\Streets.mdm")),
            1);
  map = g_UserLayer.map;
  StartGeodesy();
  TapKinematic();
  WalkTo(fake, 55.75, 37.61);
  harness::HardwareButton(4);
  ASSERT_EQ(g_Ini.GetInt("NaviSaveLog"), 0);
  harness::AnswerMessageBox(Question(lang_id::kMsgSetWMConf), IDOK);
  editor_taps::AssignWorkingMapOnOpen(L"Demo");
  SendMessageW(w, WM_COMMAND, kCmdProjectEditor, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(g_UserLayer.map, demo);
  map = demo;
  WalkTo(fake, 55.7445, 37.6010);
  WalkTo(fake, 55.7447, 37.6012);
  const uint16_t carried = Occupation("K000");
  ASSERT_NE(carried, 0);
  EXPECT_EQ(map->GetVertexCount(carried), 0) << "the track is off";
  harness::HardwareButton(4);
  EXPECT_EQ(g_Ini.GetInt("NaviSaveLog"), 1);
  WalkTo(fake, 55.7449, 37.6014);
  WalkTo(fake, 55.7451, 37.6016);
  EXPECT_EQ(map->GetVertexCount(carried), 2) << "on again, in the same record";
}

// The card full when the surveyor stops geodesy: the work log cannot take the recording's line,
// and the surveyor is told. The stop keeps the recording in the state file, so the exit, with
// room on the card again, writes the line up to the receiver's last word.
TEST_F(GeodesySessions, ALineTheFullCardRefusedAtTheStopIsWrittenAtTheExit) {
  const int64_t started = Now();
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  harness::Advance(TGeodesyBar::kPollMs);  // a poll that finds the log, saved with room
  const int64_t seen = Now();
  harness::Advance(TGeodesyBar::kPollMs / 2);
  harness::ClearMessageBoxes();
  harness::LimitFileWrites(0);
  harness::AnswerMessageBox(GeoOffQuestion(), IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_TRUE(PumpUntil([&] { return !fake.Logging(); })) << "the receiver closed the log";
  EXPECT_TRUE(WorkTimeLines(map).empty());
  const std::string path(map->path, std::strlen(map->path) - 4);
  EXPECT_TRUE(ToldExactly(L"Не удалось записать файл " + AnsiToWideString(path.c_str()) +
                          L".gtl.\nПрежний файл не изменён."));
  EXPECT_TRUE(HaveReceiverState()) << "the recording whose line is owed is kept";

  harness::LimitFileWrites(-1);
  DestroyWindow(w);  // the exit, with room on the card
  w = nullptr;
  harness::PumpUntilIdle();
  const std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 1u) << "the line refused at the stop";
  EXPECT_EQ(lines[0].substr(39), "\t" + log);
  EXPECT_GE(LineStart(lines[0]), started);
  EXPECT_LE(LineStart(lines[0]), started + 5);
  EXPECT_GE(LineEnd(lines[0]), seen - 1) << lines[0];
  EXPECT_LE(LineEnd(lines[0]), Now()) << lines[0];

  // The next day's new log counts none of that time again.
  RestartOnTheSameCard();
  harness::Advance(3600 * 1000);
  StartGeodesy();
  ASSERT_NE(fake.CreatedLog(), log);
  EXPECT_EQ(WorkTimeLines(map), lines);
}

// The link lost, the retry declined; the card full when the surveyor starts a new log: the work
// log cannot take the broken recording's line, and the surveyor is told. The new recording's
// state takes the state file's place, but the old line is not lost with it: the new log's stop,
// with room on the card again, writes it before its own.
TEST_F(GeodesySessions, ALineTheFullCardRefusedAtANewLogsStartIsWrittenAtItsStop) {
  StartGeodesy();
  const std::string first = fake.CreatedLog();
  harness::Advance(TGeodesyBar::kPollMs);
  const int64_t seen = Now();
  LoseTheLink();
  harness::Advance(600 * 1000);
  harness::OnDialog(kStartGpsDialog, [](HWND d) { SendMessageW(d, WM_COMMAND, kStartGpsNew, 0); });
  harness::ClearMessageBoxes();
  harness::LimitFileWrites(0);
  const int64_t asked = Now();
  StartGeodesy();
  const std::string second = fake.CreatedLog();
  ASSERT_NE(second, first);
  const std::string path(map->path, std::strlen(map->path) - 4);
  EXPECT_TRUE(ToldExactly(L"Не удалось записать файл " + AnsiToWideString(path.c_str()) +
                          L".gtl.\nПрежний файл не изменён."));
  EXPECT_TRUE(WorkTimeLines(map).empty());

  harness::LimitFileWrites(-1);
  harness::Advance(TGeodesyBar::kPollMs);  // the new recording's state written with room
  harness::AnswerMessageBox(GeoOffQuestion(), IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  const std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 2u) << "the broken recording's line and the new log's";
  EXPECT_EQ(lines[0].substr(39), "\t" + first);
  EXPECT_GE(LineEnd(lines[0]), seen - 1) << lines[0];
  EXPECT_LE(LineEnd(lines[0]), asked + 1) << lines[0];
  EXPECT_EQ(lines[1].substr(39), "\t" + second);
  EXPECT_GE(LineStart(lines[1]), asked) << lines[1];
}

// Two broken recordings in one run, the card full from each new log's start until the next
// recording is broken: the work log takes neither line. Both are owed, the first no less than
// the second: the last stop, with room on the card again, writes both before its own.
TEST_F(GeodesySessions, TwoLinesTheFullCardRefusedAtNewLogsStartsAreBothWrittenAtTheStop) {
  harness::OnDialog(kStartGpsDialog, [](HWND d) { SendMessageW(d, WM_COMMAND, kStartGpsNew, 0); });
  StartGeodesy();
  const std::string first = fake.CreatedLog();
  harness::Advance(TGeodesyBar::kPollMs);
  LoseTheLink();
  harness::Advance(600 * 1000);
  harness::LimitFileWrites(0);
  StartGeodesy();
  const std::string second = fake.CreatedLog();
  ASSERT_NE(second, first);
  harness::LimitFileWrites(-1);
  harness::Advance(TGeodesyBar::kPollMs);  // the second recording's state written with room
  harness::LimitFileWrites(0);              // full again before its link is lost
  LoseTheLink();
  harness::Advance(600 * 1000);
  StartGeodesy();
  const std::string third = fake.CreatedLog();
  ASSERT_NE(third, second);
  EXPECT_TRUE(WorkTimeLines(map).empty());

  harness::LimitFileWrites(-1);
  harness::Advance(TGeodesyBar::kPollMs);
  harness::AnswerMessageBox(GeoOffQuestion(), IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  const std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 3u) << "both broken recordings' lines and the last log's";
  EXPECT_EQ(lines[0].substr(39), "\t" + first);
  EXPECT_EQ(lines[1].substr(39), "\t" + second);
  EXPECT_EQ(lines[2].substr(39), "\t" + third);
}

// Geodesy started with no working map; Streets is made the working map and a static occupation
// begun there, so the recording belongs to Streets. The handheld dies before the next poll; the
// next day, with Demo working, a new log's start writes the old line into Streets' work log.
TEST_F(GeodesySessions, TheMapARecordingIsBoundToAtItsFirstStretchIsOnTheCardAtOnce) {
  ASSERT_EQ(g_UserLayer.Close(), 1);
  harness::OnDialog(kNeedWorkMapDialog,
                    [](HWND d) { SendMessageW(d, WM_COMMAND, kNeedWorkMapGoOn, 0); });
  StartGeodesy();
  const std::string first = fake.CreatedLog();
  ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(),
                               g_MapView.FindVectorMapIndex("\\Vorna\\Maps\\Streets.mdm")),
            1);
  TapStatic();
  ASSERT_NE(g_GreisReceiver.GetOccupationObject(), 0) << "the occupation's record in Streets";
  g_GpsPort.Close();  // the battery is flat
  RestartOnTheSameCard();
  fake.Restart();
  harness::Advance(3600 * 1000);
  StartGeodesy();
  ASSERT_NE(fake.CreatedLog(), first);
  const TMdmMap* streets =
      g_MapView.GetVectorMap(g_MapView.FindVectorMapIndex("\\Vorna\\Maps\\Streets.mdm"));
  ASSERT_NE(streets, map);
  const std::vector<std::string> lines = WorkTimeLines(streets);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(39), "\t" + first);
  EXPECT_TRUE(WorkTimeLines(map).empty()) << WorkTimeLines(map)[0];
}

// The link lost; the card full when the surveyor starts a new log, so the broken recording's
// line is owed. Room again by the next poll; then the handheld dies. The line owed is on the
// card with the new recording's state: the next run's start writes both lines, oldest first.
TEST_F(GeodesySessions, ALineTheFullCardRefusedIsWrittenAfterTheHandheldDied) {
  StartGeodesy();
  const std::string first = fake.CreatedLog();
  harness::Advance(TGeodesyBar::kPollMs);
  LoseTheLink();
  harness::Advance(600 * 1000);
  harness::OnDialog(kStartGpsDialog, [](HWND d) { SendMessageW(d, WM_COMMAND, kStartGpsNew, 0); });
  harness::LimitFileWrites(0);
  StartGeodesy();
  const std::string second = fake.CreatedLog();
  ASSERT_NE(second, first);
  harness::LimitFileWrites(-1);
  harness::Advance(TGeodesyBar::kPollMs);  // the new recording's state written with room
  EXPECT_TRUE(WorkTimeLines(map).empty());
  g_GpsPort.Close();  // the battery is flat

  RestartOnTheSameCard();
  fake.Restart();
  harness::Advance(3600 * 1000);
  StartGeodesy();
  ASSERT_NE(fake.CreatedLog(), second);
  const std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 2u) << "the line owed and the dead run's own";
  EXPECT_EQ(lines[0].substr(39), "\t" + first);
  EXPECT_EQ(lines[1].substr(39), "\t" + second);
}

// The same line owed, and the card full again when the surveyor stops and leaves the program:
// neither the owed line nor the stop's own is written, and both stay on the card. The next run,
// with room, writes them at its start, oldest first, and no line twice.
TEST_F(GeodesySessions, LinesTheCardStillRefusesAtTheExitAreWrittenByTheNextRun) {
  StartGeodesy();
  const std::string first = fake.CreatedLog();
  harness::Advance(TGeodesyBar::kPollMs);
  LoseTheLink();
  harness::Advance(600 * 1000);
  harness::OnDialog(kStartGpsDialog, [](HWND d) { SendMessageW(d, WM_COMMAND, kStartGpsNew, 0); });
  harness::LimitFileWrites(0);
  StartGeodesy();
  const std::string second = fake.CreatedLog();
  harness::LimitFileWrites(-1);
  harness::Advance(TGeodesyBar::kPollMs);
  harness::LimitFileWrites(0);  // full again
  harness::AnswerMessageBox(GeoOffQuestion(), IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  DestroyWindow(w);
  w = nullptr;
  harness::PumpUntilIdle();
  EXPECT_TRUE(WorkTimeLines(map).empty());

  RestartOnTheSameCard();
  fake.Restart();
  harness::Advance(3600 * 1000);
  StartGeodesy();
  std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(39), "\t" + first);
  EXPECT_EQ(lines[1].substr(39), "\t" + second);
  harness::AnswerMessageBox(GeoOffQuestion(), IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[2].find(fake.CreatedLog()), std::string::npos) << lines[2];
  EXPECT_FALSE(HaveReceiverState());
}

// The surveyor leaves the switch-off question up for a while, the receiver recording on (its
// polls find the log): the line ends at the receiver's answer to the stop's dm, the moment it
// said it closed the log, not at the poll or the question before it.
TEST_F(GeodesySessions, TheStopsLineEndsWhenTheReceiverClosesTheLog) {
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  int64_t answered = 0;
  harness::AnswerMessageBoxAfter(
      GeoOffQuestion(),
      [&] {
        harness::Advance(TGeodesyBar::kPollMs * 2 + TGeodesyBar::kPollMs / 2);
        answered = Now();
      },
      IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_FALSE(fake.Logging());
  const std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(39), "\t" + log);
  EXPECT_GE(LineEnd(lines[0]), answered) << lines[0];
  EXPECT_LE(LineEnd(lines[0]), Now()) << lines[0];
}

// The receiver restarts; the stop's own question finds no log, and the surveyor answers Cancel
// to the switch-off question. Until geodesy ends (the next poll tells of the log's end), neither
// a Stop&Go key nor the bar's button opens an occupation of the log the receiver no longer
// records, in the map or on the receiver.
TEST_F(GeodesySessions, NoOccupationIsBegunAfterTheReceiverSaidItRecordsNoLog) {
  g_ButtonTable.AddKey(0xC4);
  g_ButtonTable.SetEntry(0xC4, button_action::kOccupyStatic, 0, 0);
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  ASSERT_TRUE(fake.WaitTranscript("_SIT=" + log + "_V000\"", test_wait::kDefaultMs));
  fake.Restart();
  harness::AnswerMessageBox(GeoOffQuestion(), IDCANCEL);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  const size_t events = fake.Events().size();
  vplat::ClearRecordedBeeps();
  harness::HardwareButton(4);
  TapStatic();
  EXPECT_EQ(Occupation("S000"), 0);
  EXPECT_EQ(g_GeodesyBar.GetMode(), TGreisReceiver::kDynamic);
  EXPECT_EQ(vplat::RecordedBeeps().size(), 2u) << "each has nothing to do";

  harness::ClearMessageBoxes();
  harness::Advance(TGeodesyBar::kPollMs);
  ASSERT_TRUE(PumpUntil([] { return !g_GpsPort.IsOpen(); }));
  EXPECT_TRUE(ToldExactly(L"Приемник больше не записывает файл " + AnsiToWideString(log) +
                          L" (перезапуск или нет места).\nРежим геодезии выключен."));
  // The poll's answers came after anything sent before them.
  EXPECT_EQ(fake.Events().size(), events) << fake.Events().back();
  EXPECT_EQ(Occupation("S000"), 0);
  EXPECT_EQ(WorkTimeLines(map).size(), 1u);
  harness::ClearMessageBoxes();
}

}  // namespace

// The stop's question asked while the receiver is silent names the log the stop ends, the one
// this run records, not the receiver's empty answer.
TEST_F(GeodesySessions, TheStopQuestionOnASilentReceiverNamesTheLogBeingStopped) {
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  fake.SetFault("print,/cur/log", Fault::kSilence);
  harness::ClearMessageBoxes();
  harness::AnswerMessageBox(L"Выключить режим геодезии?", IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_TRUE(ToldExactly(L"Выключить режим геодезии? (Файл: " + AnsiToWideString(log) + L")"));
  harness::ClearMessageBoxes();
}

// The stop hears nothing to its log question, and the receiver refuses its "dm" (it goes on
// recording): the session is kept, so the next start takes the log up and its sites go on from
// where they stood, with no second V000 in the same log and no time counted twice.
TEST_F(GeodesySessions, AStopWhoseLogTheReceiverDidNotCloseIsKeptForItsResume) {
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  ASSERT_TRUE(fake.WaitTranscript("_SIT=" + log + "_V000\"", test_wait::kDefaultMs));
  fake.SetFault("print,/cur/log", Fault::kSilence);
  fake.SetFault("dm,/cur/log", Fault::kError);
  harness::AnswerMessageBox(L"Выключить режим геодезии?", IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_TRUE(fake.Logging()) << "the receiver records on";
  EXPECT_TRUE(HaveReceiverState()) << "the session is kept while its log may be recorded";
  std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 1u);

  fake.ClearFaults();
  harness::Advance(60 * 1000);
  int offers = 0;
  harness::OnDialog(kStartGpsDialog, [&](HWND d) {
    ++offers;
    SendMessageW(d, WM_COMMAND, kStartGpsHot, 0);
  });
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_EQ(offers, 1);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  ASSERT_STREQ(g_GreisReceiver.session.logName, log.c_str());
  ASSERT_TRUE(fake.WaitTranscript("_SIT=" + log + "_V001\"", test_wait::kDefaultMs));
  int firsts = 0;
  for (const std::string& e : fake.Events()) firsts += e.find("_V000\"") != std::string::npos;
  EXPECT_EQ(firsts, 1) << "one site V000 in one log";

  harness::Advance(TGeodesyBar::kPollMs);
  harness::AnswerMessageBox(GeoOffQuestion(), IDOK);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  EXPECT_FALSE(fake.Logging());
  EXPECT_FALSE(HaveReceiverState());
  const std::vector<std::string> first = lines;
  lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], first[0]);
  EXPECT_EQ(lines[1].substr(0, 19), first[0].substr(20, 19)) << "no time counted twice";
  EXPECT_EQ(lines[1].substr(39), "\t" + log);
}

// The receiver takes the new log's create and em, then its log question goes silent: the start
// is refused as told, and the log it made is closed, so the receiver records nothing the
// surveyor was told did not start.
TEST_F(GeodesySessions, ARefusedStartClosesTheLogItMadeWhenTheLogQuestionWentSilent) {
  fake.SetFault("print,/cur/log", Fault::kSilence);
  harness::ClearMessageBoxes();
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_FALSE(g_GpsPort.IsOpen());
  const std::string log = fake.CreatedLog();
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(ToldExactly(L"Приемник не начал запись файла " + AnsiToWideString(log) +
                          L".\nОтвет приемника: нет ответа\nРежим геодезии не включен."));
  EXPECT_FALSE(fake.Logging()) << "the log the refused start made is closed";
  EXPECT_EQ(fake.CurrentLog(), "");
  EXPECT_TRUE(WorkTimeLines(map).empty());
  EXPECT_FALSE(HaveReceiverState());
  harness::ClearMessageBoxes();
}

// The same at the exit: the program closes while the receiver is silent to the log question
// and refuses the dm. The line is written up to the last confirmation, and the session stays on
// the card for the next run to take up or end.
TEST_F(GeodesySessions, TheExitsStopWhoseLogTheReceiverDidNotCloseKeepsTheSession) {
  StartGeodesy();
  const std::string log = fake.CreatedLog();
  harness::Advance(TGeodesyBar::kPollMs);  // a poll that finds the log
  fake.SetFault("print,/cur/log", Fault::kSilence);
  fake.SetFault("dm,/cur/log", Fault::kError);
  DestroyWindow(w);
  w = nullptr;
  harness::PumpUntilIdle();
  EXPECT_TRUE(fake.Logging());
  EXPECT_TRUE(HaveReceiverState());
  const std::vector<std::string> lines = WorkTimeLines(map);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(39), "\t" + log);
}
