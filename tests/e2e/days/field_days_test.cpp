// Recorded field days: short scripted days of a user's work through the whole program on the
// demo device, each written down as a transcript (day_transcript.h) and compared with the one
// committed beside it. A change of what the program writes, shows or sends shows as changed
// lines; VORNA_UPDATE_GOLDEN=1 writes the transcripts anew, and their diff is read as part of
// the change (scripts/compare-days.sh runs them all).
//
// Each day is a few lines of script over the step helpers below. The clock is the virtual one,
// set to a fixed date; the receivers are the fakes on pseudo-terminals, and every step waits
// (bounded) for the exact state it then records: the lines written read by the port, the
// program's commands read by the fake, every command answered.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "base/ini_file.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "edit/method_picker.h"
#include "edit/tool_panel.h"
#include "gps/echo_sounder.h"
#include "gps/geodesy_bar.h"
#include "gps/gps_bar.h"
#include "gps/gps_port.h"
#include "gps/greis_receiver.h"
#include "gps/point_properties.h"
#include "maps/mdm_map.h"
#include "maps/user_layer.h"
#include "platform/harness.h"
#include "platform/sys/winsys.h"
#include "settings/settings_dialog.h"
#include "tests/app/demo_window_fixture.h"
#include "tests/e2e/days/day_transcript.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/browser_taps.h"
#include "tests/support/project_editor_taps.h"
#include "tests/support/settings_taps.h"
#include "tests/support/tool_panel_taps.h"
#include "tests/support/wait_until.h"
#include "tools/sampledata/demo_device.h"
#include "tools/sampledata/demo_town.h"
#include "tools/sampledata/fake_greis.h"
#include "tools/sampledata/fake_receiver.h"
#include "tools/sampledata/image_writer.h"
#include "view/image_lib.h"
#include "view/map_view.h"
#include "view/picture_map.h"
#include "view/point_lists.h"
#include "view/project_maps_dlg.h"

namespace sample {
// The order's name in the test's name and its failures.
void PrintTo(EpochOrder order, std::ostream* out) { *out << EpochOrderName(order); }
}  // namespace sample

namespace {

using sample::EpochOrder;
using settings_taps::TapCheck;
using settings_taps::TapControl;
using settings_taps::TapTab;

constexpr int kNavigationButton = 1, kGeodesyButton = 2;  // places on the command bar
constexpr int kSettingsTemplate = 108;
constexpr int kSettingsCancel = 4, kSettingsApply = 8;
// Settings pages and their controls the days use.
constexpr int kNaviPage = 0, kGeoPage = 1, kPortsPage = 2, kMapPage = 4, kGeneralPage = 5;
constexpr int kMapFill = 2429, kMapGrid = 2431;
constexpr int kTrackSwitch = 2399, kAntenna = 2322, kSounderOn = 2498;
constexpr int kAutoSave = 3001, kAutoSaveMinutes = 1047;
constexpr int kChokeRing = 12;  // "TPS_CR4" in the antenna list
constexpr int kNmeaBaud = 4800;

void TapWindow(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  harness::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Waits (bounded, real time) while the program's windows are served.
bool PumpUntil(const std::function<bool()>& ready) {
  return test_wait::Until([&] {
    harness::PumpUntilIdle();
    return ready();
  });
}

// The text of a message up to its first "%": a question answered by script whatever it names.
std::wstring Head(int id) {
  const std::wstring text = g_Lang.GetText(id);
  return text.substr(0, text.find(L'%'));
}

// Commands in the lines a GREIS receiver got: "&&" joins several in one line.
int CommandsIn(const std::string& sent) {
  int n = 0;
  for (size_t i = 0; i < sent.size(); ++i) {
    n += sent[i] == '\n';
    if (sent.compare(i, 2, "&&") == 0) ++n, ++i;
  }
  return n;
}

std::string OnOff(bool on) { return on ? "on" : "off"; }

class FieldDays : public demo_window::DemoWindow {
 protected:
  void SetUp() override {
    DemoWindow::SetUp();
    SYSTEMTIME t{};
    t.wYear = 2006, t.wMonth = 6, t.wDay = 15, t.wHour = 9, t.wMinute = 58;
    ASSERT_TRUE(SetSystemTime(&t));
    g_Ini.SetInt("ECHOACTIVE", 0);
    vplat::ClearRecordedBeeps();
  }
  void TearDown() override {
    if (g_GpsPort.IsOpen()) StopNavigationMode(1);
    g_UserLayer.Close();
    DemoWindow::TearDown();
  }

  // ---- steps ----
  // Closes a step once the receivers have read and answered everything the program sent.
  void Step(const std::string& what) {
    harness::PumpUntilIdle();
    for (sample::FakeReceiver* link : drained) ASSERT_TRUE(link->WaitDrained(test_wait::kDefaultMs)) << what;
    if (greis) {
      ASSERT_TRUE(test_wait::Until([&] { return greis->Answered() >= CommandsIn(greis->Transcript()); }))
          << what;
    }
    NoteState();
    day.Step(what);
  }
  // What the day keeps an eye on in the running program besides its windows and files.
  void NoteState() {
    day.Note("navigation", OnOff(IsBarButtonChecked(kCmdNavigation)));
    day.Note("geodesy", OnOff(IsBarButtonChecked(kCmdGeodesy)));
    day.Note("port", g_GpsPort.IsOpen() ? "open" : "closed");
    day.Note("sounder", std::string(g_EchoSounder.IsOpen() ? "open" : "closed") + ", " +
                            "depths read " + std::to_string(g_EchoSounder.GetDepthsRead()));
    day.Note("track", g_UserLayer.open && g_UserLayer.map && g_UserLayer.recording
                          ? "recording, " + std::to_string(g_UserLayer.map->GetVertexCount(
                                                uint16_t(g_UserLayer.map->recordedObject))) +
                                " vertices"
                          : "not recording");
    day.Note("antenna type", "\"" + g_GreisReceiver.antennaType + "\"");
    day.Note("log", "\"" + std::string(g_GreisReceiver.session.logName) + "\"");
    if (g_UserLayer.open && g_UserLayer.map)
      day.Note("working map", g_UserLayer.map->path);
  }
  void Finish(const std::string& name) {
    const std::string differs = days::CompareWithGolden(name, day.Text());
    if (!differs.empty()) ADD_FAILURE() << differs;
  }

  // The map's objects written through the program's save, by the exit: the window closed.
  void Exit() {
    DestroyWindow(w);
    w = nullptr;
    Step("exit");
  }

  // Settings opened from the program: on the navigation page the track switch turned, on the
  // ports page the sounder turned on, on the geodesy page an antenna type chosen; on the general
  // page the autosave turned on with "5x" minutes, which is no number. OK is refused on it;
  // then Cancel.
  void SettingsRefusedThenCancelled() {
    harness::OnDialog(kSettingsTemplate, [&](HWND d) {
      TapCheck(TSettingsDialog::Page(kNaviPage), kTrackSwitch);
      TapTab(d, kPortsPage);
      TapCheck(TSettingsDialog::Page(kPortsPage), kSounderOn);
      TapTab(d, kGeoPage);
      settingstest::PickItem(TSettingsDialog::Page(kGeoPage), kAntenna, kChokeRing);
      harness::PumpUntilIdle();
      TapTab(d, kGeneralPage);
      const HWND general = TSettingsDialog::Page(kGeneralPage);
      if (IsDlgButtonChecked(general, kAutoSave) != BST_CHECKED) TapCheck(general, kAutoSave);
      TapControl(general, kAutoSaveMinutes);
      SetWindowTextW(GetDlgItem(general, kAutoSaveMinutes), L"5x");
      TapControl(d, IDOK);
      Step("settings: OK with \"5x\" minutes of autosave");
      TapControl(d, kSettingsCancel);
    });
    SendMessageW(w, WM_COMMAND, kCmdSettings, 0);
    Step("settings: Cancel");
  }

  days::Transcript day;
  std::vector<sample::FakeReceiver*> drained;
  sample::FakeGreis* greis = nullptr;
};

// ---- a walk with a plain NMEA receiver, in each order receivers send an epoch ---------------

class NmeaWalkDay : public FieldDays, public ::testing::WithParamInterface<EpochOrder> {
 protected:
  void SetUp() override {
    FieldDays::SetUp();
    startup_test::WriteHostFile(harness::HostPath(L"\\Vorna\\Maps\\Demo.mpj"),
                                sample::DemoProjectText() + "\nW");
    ASSERT_EQ(g_MapView.OpenProject("\\Vorna\\Maps\\Demo.mpj", &g_UserLayer, 0), 0);
    ASSERT_TRUE(g_UserLayer.open);
    ASSERT_TRUE(gps.Open());
    ASSERT_TRUE(sounder.Open());
    setenv("VORNA_COM1", gps.SlavePath().c_str(), 1);
    setenv("VORNA_COM3", sounder.SlavePath().c_str(), 1);
    g_Ini.SetInt("GPSTYPE", 0);
    g_Ini.SetString("GPSCOMNUM_NMEA", "COM1:");
    g_Ini.SetInt("GPSCOMBR_NMEA", kNmeaBaud);
    g_Ini.SetInt("ECHOCOMNUM", 3);
    g_Ini.SetInt("ECHODefCodePoint", g_UserLayer.NewPointCode());
    g_Ini.SetInt("NaviSaveLog", 1);
    g_Ini.SetInt("NaviPtDelta", 0);
    // A walk north through the working map's frame, 1.4 m a second from 10:00:00 UTC.
    for (int i = 0; i < 8; ++i) {
      sample::WalkEpoch e{};
      e.latDeg = 55.7445 + i * 1.4 / 111195.0;
      e.lonDeg = 37.6010;
      e.speedKnots = 1.4 * 3.6 / 1.852;
      e.courseDeg = 0;
      e.hour = 10, e.minute = 0, e.second = i;
      e.day = 15, e.month = 6, e.year = 6;
      walk.push_back(e);
    }
    day.Watch("COM1", &gps, true);
    day.Watch("COM3", &sounder, true);
    drained = {&gps, &sounder};
    day.Begin();
  }
  void TearDown() override {
    if (g_GpsPort.IsOpen()) StopNavigationMode(1);
    gps.HangUp();
    sounder.HangUp();
    FieldDays::TearDown();
  }
  // Lines `from` to `to` of epoch `i` in this receiver's order, each at the line's pace and
  // read by the port before the next.
  void Lines(int i, size_t from, size_t to) {
    const std::vector<std::string> lines = sample::EpochSentences(walk[size_t(i)], GetParam());
    for (size_t k = from; k < to && k < lines.size(); ++k) {
      const uint64_t before = g_GpsPort.GetLinesRead();
      ASSERT_TRUE(gps.WritePaced(lines[k], kNmeaBaud));
      ASSERT_TRUE(test_wait::Until([&] { return g_GpsPort.GetLinesRead() >= before + 1; }));
    }
  }
  size_t EpochLines() const { return sample::EpochSentences(walk[0], GetParam()).size(); }
  // A whole epoch, then the port's fix tick.
  void Epoch(int i) {
    Lines(i, 0, EpochLines());
    harness::Advance(TGpsPort::kFixTimerMs);
    Step("epoch " + std::to_string(i));
  }
  // A GPS point by the bar's point button, its dialog accepted.
  void GpsPoint(const std::string& when) {
    harness::OnDialog(TPointPropertiesDialog::kTemplate,
                      [](HWND d) { SendMessageW(d, WM_COMMAND, TPointPropertiesDialog::kOk, 0); });
    AddPointAtGpsPosition();
    Step("GPS point " + when);
  }

  sample::FakeReceiver gps, sounder;
  std::vector<sample::WalkEpoch> walk;
};

TEST_P(NmeaWalkDay, WalkWithPointsTrackAndSettings) {
  demo_window::TapCommandBarButton(kNavigationButton);
  ASSERT_TRUE(g_GpsPort.IsOpen());
  Step("navigation on");
  // The bar's status text shows the satellites, a tap the PDOP, another the height.
  const HWND status = GetDlgItem(g_GpsBar.window, TGpsBar::kStatusText);
  TapWindow(status);
  TapWindow(status);
  Step("the GPS bar's status tapped twice: the height");
  Epoch(0);
  Epoch(1);
  // Epoch 2's first line only: for one receiver its position, for another its height.
  Lines(2, 0, 1);
  harness::Advance(TGpsPort::kFixTimerMs);
  Step("epoch 2, its first line");
  GpsPoint("after epoch 2's first line");
  Lines(2, 1, EpochLines());
  harness::Advance(TGpsPort::kFixTimerMs);
  Step("epoch 2, the rest");
  GpsPoint("after epoch 2 whole");
  Epoch(3);
  SettingsRefusedThenCancelled();
  // The sounder gives a depth: read, while its port is open, by the sounder's reader.
  ASSERT_TRUE(sounder.WritePaced(sample::NmeaLine("SDDBT,12.3,f,3.7,M,2.0,F"), kNmeaBaud));
  if (g_EchoSounder.IsOpen()) {
    ASSERT_TRUE(test_wait::Until([] { return g_EchoSounder.GetDepthsRead() == 1; }));
  }
  Step("the sounder sends a depth");
  Epoch(4);
  Epoch(5);
  demo_window::TapCommandBarButton(kNavigationButton);
  Step("navigation off");
  Exit();
  Finish(std::string("nmea_walk_") + sample::EpochOrderName(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Orders, NmeaWalkDay,
                         ::testing::Values(EpochOrder::kRmcFirst, EpochOrder::kGgaFirst,
                                           EpochOrder::kGnsOnly),
                         [](const ::testing::TestParamInfo<EpochOrder>& info) {
                           std::string name = sample::EpochOrderName(info.param);
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// ---- a survey with the geodetic receiver ----------------------------------------------------

class GreisSurveyDay : public FieldDays {
 protected:
  void SetUp() override {
    FieldDays::SetUp();
    ASSERT_TRUE(fake.Open());
    fake.SetCurrentLog("", 0);
    fake.SetNmeaPosition(55.75, 37.61);
    setenv("VORNA_COM1", fake.SlavePath().c_str(), 1);
    g_Ini.SetInt("GPSTYPE", 1);
    g_Ini.SetString("GPSCOMNUM_JAVAD", "COM1:");
    g_Ini.SetInt("GPSCOMBR_JAVAD", 115200);
    g_Ini.SetInt("NJLCode", sample::kTownFootpath);
    // The survey begins with the streets as the working map.
    ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(),
                                 g_MapView.FindVectorMapIndex("\\Vorna\\Maps\\Streets.mdm")),
              1);
    g_Ini.SetInt("NJPCode", g_UserLayer.NewPointCode());
    greis = &fake;
    // The receiver sends its NMEA every 200 ms of real time: left out, its fixes show in the
    // records they make. Its commands are told with their answers.
    day.WatchExchanges("COM1", [this] {
      std::vector<std::pair<std::string, std::string>> out;
      for (const auto& e : fake.TakeExchanges()) out.emplace_back(e.command, e.answer);
      return out;
    });
    drained = {fake.Link()};
    day.Begin();
  }
  void TearDown() override {
    if (g_GpsPort.IsOpen()) StopNavigationMode(1);
    fake.HangUp();
    FieldDays::TearDown();
  }
  void TapGeodesyBar(int x, int y) {
    POINT p{x, y};
    ClientToScreen(g_GeodesyBar.window, &p);
    harness::Tap(p.x, p.y);
  }
  // The receiver's fix at the position it sends, taken by a tick of the port: two whole epochs
  // of its output (four lines each) read since the call, so the tick takes a fix sent after it.
  void TakeFix() {
    const uint64_t before = g_GpsPort.GetLinesRead();
    ASSERT_TRUE(PumpUntil([&] {
      return g_GpsPort.GetLinesRead() >= before + 8 && g_GpsPort.HasMeasuredFix();
    }));
    harness::Advance(TGpsPort::kFixTimerMs);
  }

  sample::FakeGreis fake;
};

TEST_F(GreisSurveyDay, RefusalStaticAcrossAMapChangeLostLinkResumeAndRestart) {
  // The receiver's memory is full: it refuses the new log.
  fake.SetFault("create,", sample::FakeGreis::Fault::kError);
  demo_window::TapCommandBarButton(kGeodesyButton);
  Step("geodesy on, the new log refused");
  fake.ClearFaults();
  harness::AnswerMessageBox(Head(lang_id::kMsgNoGPSLinkRetConf), IDYES);
  demo_window::TapCommandBarButton(kGeodesyButton);
  ASSERT_TRUE(PumpUntil([&] { return fake.Logging() && !fake.CreatedLog().empty(); }));
  Step("geodesy on, a new log");
  TakeFix();
  Step("a fix");
  SettingsRefusedThenCancelled();
  TapGeodesyBar(216 + 10, 2 + 10);
  Step("static");
  harness::Advance(5000);
  TakeFix();
  Step("five seconds on the point");
  // The working map changes while the static occupation goes on.
  harness::AnswerMessageBox(Head(lang_id::kMsgSetWMConf), IDOK);
  editor_taps::AssignWorkingMapOnOpen(L"Demo");
  SendMessageW(w, WM_COMMAND, kCmdProjectEditor, 0);
  Step("the project editor: Demo made the working map");
  harness::Advance(5000);
  TakeFix();
  Step("five seconds more");
  TapGeodesyBar(152 + 10, 2 + 10);
  Step("kinematic");
  // The receiver falls silent; the bar's next poll gets no answer and the retry is declined.
  fake.SetFault("print,", sample::FakeGreis::Fault::kSilence);
  harness::AnswerMessageBox(Head(lang_id::kMsgNoGPSLinkRetConf), IDNO);
  harness::Advance(TGeodesyBar::kPollMs);
  ASSERT_TRUE(PumpUntil([] { return !g_GpsPort.IsOpen(); }));
  // The port's own closing "dm" ends what the lost link's stop sends.
  ASSERT_TRUE(test_wait::Until([&] {
    const std::string t = fake.Transcript();
    return t.size() >= 3 && t.compare(t.size() - 3, 3, "dm\n") == 0;
  }));
  Step("the link lost, the retry declined");
  // The receiver is back: the start offers the log it still writes, and it is resumed.
  fake.ClearFaults();
  harness::AnswerMessageBox(Head(lang_id::kMsgNoGPSLinkRetConf), IDYES);
  harness::OnDialog(kStartGpsDialog, [](HWND d) { SendMessageW(d, WM_COMMAND, kStartGpsHot, 0); });
  demo_window::TapCommandBarButton(kGeodesyButton);
  Step("geodesy on, the log resumed");
  TakeFix();
  Step("a fix");
  // A battery change: the receiver restarts, its log closed and its output off.
  fake.Restart();
  harness::Advance(TGeodesyBar::kPollMs);
  ASSERT_TRUE(PumpUntil([] { return !g_GpsPort.IsOpen(); }));
  Step("the receiver restarted");
  Exit();
#if defined(__SANITIZE_ADDRESS__)
  // The receiver's answers are waited for in real time (a reply comes within tens of
  // milliseconds): under the sanitizers' pace a poll may take its reply for silence and ask for
  // the link again, lines no user's device shows. The day runs; its transcript is compared in
  // the optimised build.
  return;
#endif
  Finish("greis_survey");
}


// ---- each construction method, with its inputs full and empty ------------------------------

class ConstructionsDay : public FieldDays {
 protected:
  void SetUp() override {
    FieldDays::SetUp();
    const int work = g_MapView.GetVectorMapCount() - 1;
    ASSERT_GE(work, 0);
    ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(), work), 1);
    map = g_MapView.GetVectorMap(work);
    for (int i = 1; i < map->count && pointCode == 0; ++i)
      if ((map->GetObjectCode(uint16_t(i)) & 7) == 1) pointCode = map->GetObjectCode(uint16_t(i));
    if (pointCode == 0) pointCode = (1 << 3) | 1;
    cx = (map->extXMin + map->extXMax) / 2;
    cy = (map->extYMin + map->extYMax) / 2;
    d = int32_t(20 / map->UnitMetres());
    g_Ini.SetString("GTMP2DALen", "");
    g_Ini.SetString("GTMP2DLen1", "");
    g_Ini.SetString("GTMP2DLen2", "");
    g_Ini.SetString("GTMLPLen", "");
    // The browser of the project editor opens in the maps' folder.
    g_Ini.SetString("LastPathMap", "\\Vorna\\Maps\\");
    WriteTownPicture();
    day.Begin();
  }
  // A picture of the demo town beside its maps, not in the project: a 200 x 200 JPEG, north up,
  // its calibration by the two corners at its pixels (0, 0) and (200, 200), written by the
  // program's own writer.
  static void WriteTownPicture() {
    double x1, y1, x2, y2;
    sample::DemoTownExtent(&x1, &y1, &x2, &y2);
    const double size = std::max(x2 - x1, y2 - y1) / 200;  // metres a pixel
    sample::JpegSpec plan;
    plan.width = plan.height = 200;
    ASSERT_TRUE(sample::WriteJpeg(harness::HostPath(L"\\Vorna\\Maps\\Town.jpg"), plan));
    TPointList corners;
    corners.Append(TListPoint{x2, y1, 0, 0, 0});
    corners.Append(TListPoint{x2 - 200 * size, y1 + 200 * size, 0, 200, 200});
    ASSERT_EQ(WriteCalibrationFile("\\Vorna\\Maps\\Town.@@@", corners), 0);
  }
  // A surveyed point of the map, as a field book gives it: its class and name.
  void AddPoint(int32_t x, int32_t y, const char* cls, const char* name) {
    const int32_t i = map->AddPointObject(pointCode, x, y, 0);
    ASSERT_GT(i, 0);
    map->SetStrAttr(uint16_t(i), 10, cls);
    map->SetStrAttr(uint16_t(i), 9, name);
  }
  void AddLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* name) {
    const int32_t line = map->AddObject(uint16_t((1 << 3) | 2), 2);
    ASSERT_GT(line, 0);
    TPointBuf v;
    ASSERT_TRUE(v.Alloc(2));
    v.points[0] = {x0, y0};
    v.points[1] = {x1, y1};
    v.count = 2;
    ASSERT_TRUE(map->SetObjectVertices(uint16_t(line), &v));
    map->SetStrAttr(uint16_t(line), 10, "l");
    map->SetStrAttr(uint16_t(line), 9, name);
  }
  void TapMap(int32_t x, int32_t y) {
    int32_t sx, sy;
    map->MapToScreen(x, y, &sx, &sy);
    POINT p{sx, sy};
    ClientToScreen(w, &p);
    harness::Tap(p.x, p.y);
  }
  // The method from the panel's method tile and its picker.
  void Method(int method) {
    harness::OnDialog(TMethodPicker::kTemplate, [method](HWND dialog) {
      harness::PumpUntilIdle();
      POINT p{4 + 44 * (method % 5) + 21, 4 + 44 * (method / 5) + 21};
      ClientToScreen(dialog, &p);
      harness::Tap(p.x, p.y);
      // A tap beside every tile leaves the picker open: its Cancel, so the day goes on.
      if (!g_MethodPicker.chosen) SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    tool_taps::TapPanel(20, 20);
    day.Note("method", std::to_string(g_ToolPanel.method));
  }
  // A length typed into the panel's edit, as the input panel gives it.
  static void Length(int id, const wchar_t* text) {
    SetDlgItemTextW(g_ToolPanel.window, id, text);
    harness::PumpUntilIdle();
  }
  void Finish(const std::string& what) {
    tool_taps::TapButton(TToolPanel::kFinish);
    Step(what);
  }
  void Discard() {
    tool_taps::TapButton(TToolPanel::kDiscard);
    harness::PumpUntilIdle();
  }

  // ---- method 9: the perpendicular from three base points ----
  // The slot button of base point `slot` (0..2), then a tap on the object it takes.
  void BasePoint(int slot, int32_t x, int32_t y) {
    tool_taps::TapButton(TToolPanel::Button(TToolPanel::kSlot1 + slot));
    TapMap(x, y);
  }
  // The base points that stand, by the names of their objects.
  void NoteBasePoints() {
    std::string text;
    for (int s = 0; s < 3; ++s) {
      char name[256] = "-";
      if (g_ToolPanel.slotSet[s])
        map->GetStrAttr(g_ToolPanel.slots[s].object, 9, name, sizeof name);
      text += (s ? ", " : "") + std::to_string(s + 1) + " " + name;
    }
    day.Note("base points", text);
  }
  void PerpendicularStep(const std::string& what) {
    NoteBasePoints();
    Step("perpendicular: " + what);
  }

  // ---- method 5: the calibration points of the town's picture ----
  TPictureMap* Picture() const {
    return dynamic_cast<TPictureMap*>(g_MapView.GetRasterMap(g_MapView.activeRaster));
  }
  // The points as the tools hold them: each with its picture pixel and its ground in the view's
  // plane ("-" where not set).
  void NoteCalibration() {
    const TPointList& list = ViewLists(g_MapView).calibrationPoints;
    std::string text;
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TListPoint& p = *list.At(i);
      char pixel[48] = "-", ground[64] = "-";
      if (p.px != TListPoint::kPixelUnset && p.py != TListPoint::kPixelUnset)
        std::snprintf(pixel, sizeof pixel, "%d,%d", int(p.px), int(p.py));
      if (p.x != 0 || p.y != 0) std::snprintf(ground, sizeof ground, "%.2f,%.2f", p.x, p.y);
      text += std::string(i ? "; " : "") + std::to_string(i + 1) + " pixel " + pixel + " ground " +
              ground;
    }
    day.Note("calibration points", text.empty() ? "none" : text);
  }
  void CalibrationStep(const std::string& what) {
    NoteCalibration();
    Step("calibration: " + what);
  }
  // With both maps shown (the view button down), a stroke from `dx`, `dy` screen pixels beside
  // the picture's pixel (px, py), where the ground is, to the pixel: the current point takes both.
  void Stroke(int32_t px, int32_t py, int dx, int dy) {
    TPictureMap* picture = Picture();
    ASSERT_NE(picture, nullptr);
    int32_t sx, sy;
    picture->PixelToScreen(px, py, &sx, &sy);
    POINT a{sx + dx, sy + dy}, b{sx, sy};
    ClientToScreen(w, &a);
    ClientToScreen(w, &b);
    harness::Drag(a.x, a.y, b.x, b.y);
  }

  TMdmMap* map = nullptr;
  uint16_t pointCode = 0;
  int32_t cx = 0, cy = 0, d = 0;
};

TEST_F(ConstructionsDay, EveryMethodFullAndEmpty) {
  // Three points, a line and two points on it from the field book, 20 m apart round the map's
  // middle.
  AddPoint(cx, cy - d, "a", "A");
  AddPoint(cx, cy + d, "b", "B");
  AddPoint(cx + d, cy, "c", "C");
  AddLine(cx - 2 * d, cy - 2 * d, cx - 2 * d, cy + 2 * d, "L");
  AddPoint(cx - 2 * d, cy - d, "p", "1");
  AddPoint(cx - 2 * d, cy + d, "p", "2");
  double x, y;
  map->MapToPlane(cx, cy, &x, &y);
  g_MapView.ShowRect(x - 60, y - 60, x + 60, y + 60);
  InvalidateMainView(1);
  SendMessageW(w, WM_COMMAND, kCmdToolsPanel, 0);
  ASSERT_TRUE(g_ToolPanel.IsShown());
  Step("the tools panel");

  // By taps: a point, a line of three vertices, and a line finished with no vertex.
  Method(0);
  tool_taps::TapButton(TToolPanel::kKindPoint);
  TapMap(cx - d, cy - d);
  Finish("by taps: a point");
  tool_taps::TapButton(TToolPanel::kKindLine);
  TapMap(cx - d, cy - d);
  TapMap(cx + d / 2, cy + d);
  TapMap(cx + d, cy + 2 * d);
  Finish("by taps: a line of three vertices");
  tool_taps::TapButton(TToolPanel::kKindLine);
  Finish("by taps: a line with no vertex");
  Discard();

  // A point at 10 m from the line AB, on C's side; then with no distance.
  Method(1);
  Length(TToolPanel::kLength1, L"10");
  TapMap(cx, cy - d);
  TapMap(cx, cy + d);
  TapMap(cx + d / 2, cy + d);
  Finish("at a distance: 10 m");
  Method(1);
  Length(TToolPanel::kLength1, L"");
  TapMap(cx, cy - d);
  TapMap(cx, cy + d);
  TapMap(cx + d / 2, cy + d);
  Finish("at a distance: no distance");
  Discard();

  // A point 30 m from A and 30 m from B; then with the second distance empty.
  Method(2);
  Length(TToolPanel::kLength1, L"30");
  Length(TToolPanel::kLength2, L"30");
  TapMap(cx, cy - d);
  TapMap(cx, cy + d);
  TapMap(cx + d, cy);
  Finish("by two distances: 30 m and 30 m");
  Method(2);
  Length(TToolPanel::kLength1, L"30");
  Length(TToolPanel::kLength2, L"");
  TapMap(cx, cy - d);
  TapMap(cx, cy + d);
  TapMap(cx + d, cy);
  Finish("by two distances: the second empty");
  Discard();

  // A line parallel to L at 10 m; then through the picked point C, which takes no distance.
  Method(3);
  Length(TToolPanel::kLength1, L"10");
  TapMap(cx - 2 * d, cy);
  TapMap(cx - d, cy);
  Finish("parallel: 10 m");
  Method(3);
  Length(TToolPanel::kLength1, L"");
  TapMap(cx - 2 * d, cy);
  TapMap(cx + d, cy);
  Finish("parallel: through the point C, the distance empty");
  Discard();

  // A line through the points A, C and B; then with no point picked.
  Method(4);
  tool_taps::TapButton(TToolPanel::kKindLine);
  TapMap(cx, cy - d);
  TapMap(cx + d, cy);
  TapMap(cx, cy + d);
  Finish("through points: A, C, B");
  Method(4);
  tool_taps::TapButton(TToolPanel::kKindLine);
  Finish("through points: none picked");
  Discard();

  // A point square to AB through C; then with two picks of three.
  Method(6);
  TapMap(cx, cy - d);
  TapMap(cx, cy + d);
  TapMap(cx + d, cy);
  Finish("square: A, B and C");
  Method(6);
  TapMap(cx, cy - d);
  TapMap(cx, cy + d);
  Finish("square: A and B only");
  Discard();

  // The midpoint of A and B; then with one pick.
  Method(7);
  TapMap(cx, cy - d);
  TapMap(cx, cy + d);
  Finish("midpoint: A and B");
  Method(7);
  TapMap(cx, cy - d);
  Finish("midpoint: A only");
  Discard();

  // A rectangle on L between its points 1 and 2, as wide as C stands off; then without C and
  // with no width.
  Method(8);
  Length(TToolPanel::kLength1, L"");
  TapMap(cx - 2 * d, cy - 3 * d / 2);
  TapMap(cx - 2 * d, cy - d);
  TapMap(cx - 2 * d, cy + d);
  TapMap(cx + d, cy);
  Finish("rectangle: L, 1, 2 and C");
  Method(8);
  Length(TToolPanel::kLength1, L"");
  TapMap(cx - 2 * d, cy - 3 * d / 2);
  TapMap(cx - 2 * d, cy - d);
  TapMap(cx - 2 * d, cy + d);
  Finish("rectangle: L, 1 and 2, no width");
  Discard();

  SendMessageW(w, WM_COMMAND, kCmdToolsPanel, 0);
  Step("the tools panel closed");

  // The perpendicular from C onto AB. Its method has no tile in the picker: the panel opens on
  // it when the settings store it.
  g_Ini.SetInt("GTMethod", 9);
  SendMessageW(w, WM_COMMAND, kCmdToolsPanel, 0);
  ASSERT_EQ(g_ToolPanel.method, 9);
  day.Note("method", "9");
  PerpendicularStep("the tools panel on its stored method");
  // The panel opens with no slot pressed: the user taps slot 1, then A. Then slot 2 and B,
  // slot 1 and A again, slot 3 and C.
  BasePoint(0, cx, cy - d);
  PerpendicularStep("slot 1 tapped, then A");
  BasePoint(1, cx, cy + d);
  BasePoint(0, cx, cy - d);
  BasePoint(2, cx + d, cy);
  PerpendicularStep("A, B and C as base points 1, 2 and 3");
  SetWindowTextW(g_ToolPanel.valueEdit, L"5");
  tool_taps::TapButton(TToolPanel::kNext);
  PerpendicularStep("5 typed in the number list, Next");
  tool_taps::TapButton(TToolPanel::kFinish);
  PerpendicularStep("Finish with A, B and C");
  // Empty: the third base point never set; then set and taken back by a hold on it.
  BasePoint(0, cx, cy - d);
  BasePoint(1, cx, cy + d);
  PerpendicularStep("A and B as base points 1 and 2");
  tool_taps::TapButton(TToolPanel::kFinish);
  PerpendicularStep("Finish with no third base point");
  BasePoint(0, cx, cy - d);
  BasePoint(1, cx, cy + d);
  BasePoint(2, cx + d, cy);
  {
    int32_t sx, sy;
    map->MapToScreen(cx + d, cy, &sx, &sy);
    POINT p{sx, sy};
    ClientToScreen(w, &p);
    harness::PenDown(p.x, p.y);
    harness::PenUp(p.x, p.y);
  }
  PerpendicularStep("A, B and C, then C taken back by a hold");
  tool_taps::TapButton(TToolPanel::kFinish);
  PerpendicularStep("Finish with C taken back");
  SendMessageW(w, WM_COMMAND, kCmdToolsPanel, 0);
  Step("the tools panel closed");

  // The town's picture added to the project from the project editor's browser, its filter on
  // the raster maps.
  harness::OnDialog(TFileBrowser::kOpenTemplate, [](HWND b) {
    constexpr int kBrowserFilter = 6;  // the browser's list of file types
    settingstest::PickItem(b, kBrowserFilter, 1);
    test_taps::ChooseInBrowser(b, L"Town.jpg");
  });
  harness::OnDialog(TProjectMapsDlg::kTemplate, [](HWND d) {
    test_taps::TapControl(d, TProjectMapsDlg::kAdd);
    test_taps::TapControl(d, IDOK);
  });
  SendMessageW(w, WM_COMMAND, kCmdProjectEditor, 0);
  ASSERT_NE(Picture(), nullptr);
  Step("the project editor: the town's picture added");

  // Its calibration points in the tools: point 1 moved and a third set, each by a stroke from
  // its ground to its pixel, and Finish; then Finish with nothing changed, with a point added
  // and never placed, and with one point left.
  SendMessageW(w, WM_COMMAND, kCmdToolsPanel, 0);
  Method(5);
  ASSERT_EQ(g_ToolPanel.method, 5);
  CalibrationStep("the town's picture, its two corners");
  // Next and Prev: the view centred on point 1.
  tool_taps::TapButton(TToolPanel::kNext);
  tool_taps::TapButton(TToolPanel::kPrev);
  tool_taps::TapButton(TToolPanel::kViewBoth);
  Stroke(0, 0, 24, 16);
  CalibrationStep("point 1 moved by a stroke");
  tool_taps::TapButton(TToolPanel::kAddPoint);
  {
    // The user pans to the picture's pixel (150, 50).
    double x, y;
    Picture()->PixelToPlane(150, 50, &x, &y);
    g_MapView.CenterOn(x, y, 0);
    InvalidateMainView(1);
    harness::PumpUntilIdle();
  }
  Stroke(150, 50, 12, 8);
  CalibrationStep("a third point set by a stroke");
  tool_taps::TapButton(TToolPanel::kFinish);
  CalibrationStep("Finish with three points");
  tool_taps::TapButton(TToolPanel::kFinish);
  CalibrationStep("Finish with nothing changed");
  tool_taps::TapButton(TToolPanel::kAddPoint);
  tool_taps::TapButton(TToolPanel::kFinish);
  CalibrationStep("a point added and not placed, Finish");
  Discard();
  CalibrationStep("Discard");
  harness::AnswerMessageBox(g_Lang.GetText(lang_id::kMsgDelConf), IDOK);
  tool_taps::TapButton(TToolPanel::kDeletePoint);
  tool_taps::TapButton(TToolPanel::kDeletePoint);
  tool_taps::TapButton(TToolPanel::kFinish);
  CalibrationStep("two points deleted, one left, Finish");
  Discard();
  CalibrationStep("Discard");

  SendMessageW(w, WM_COMMAND, kCmdToolsPanel, 0);
  Step("the tools panel closed");
  Exit();
  FieldDays::Finish("constructions");
}

// ---- pictures, the project and the card ---------------------------------------------------

constexpr UINT kCmdPicture = 40180;
constexpr int kChooserTemplate = 103, kChooserNearest = 1004, kChooserOk = 1005;
constexpr int kViewerTemplate = 138, kViewerClose = 1006;

class CardAndProjectDay : public FieldDays {
 protected:
  void SetUp() override {
    FieldDays::SetUp();
    ASSERT_TRUE(editor_taps::WriteZone9Sheet(harness::HostPath(L"\\Vorna\\Maps\\East.mdm"),
                                             sample::kTownLibraryName));
    g_Ini.SetString("LastPathMap", "\\Vorna\\Maps\\");
    day.Begin();
  }
};

TEST_F(CardAndProjectDay, PictureViewerOnAFullCardProjectEditorZoneChangeSettingsAndExit) {
  day.Note("view zone", std::to_string(g_MapView.zone));
  // The nearest picture from the raster library's chooser, each time; in its viewer a point
  // added by two holds, and the viewer left on a full card by "X", then by the Cancel key, then
  // by the window's close; room again, by "X".
  harness::OnDialog(kChooserTemplate, [](HWND d) {
    SendMessageW(d, WM_COMMAND, kChooserNearest, 0);
    SendMessageW(d, WM_COMMAND, kChooserOk, 0);
  });
  // At "1:1" the bitmap's first rows fill the viewer from its bottom-left corner: two holds
  // on an empty spot, the first adds a point, the second picks it.
  auto addPoint = [](HWND d) {
    harness::PumpUntilIdle();
    RECT rc;
    GetClientRect(d, &rc);
    POINT p{55, rc.bottom - 40};
    ClientToScreen(d, &p);
    for (int hold = 0; hold < 2; ++hold) {
      // The pen stays down until the viewer has taken it as a hold.
      harness::PenDown(p.x, p.y);
      harness::PenUp(p.x, p.y);
    }
  };
  std::function<void(HWND)> inViewer = [&](HWND d) {
    addPoint(d);
    Step("the viewer: a point added");
    harness::LimitFileWrites(0);
    SendMessageW(d, WM_COMMAND, kViewerClose, 0);
    ASSERT_TRUE(harness::DialogEnded(d));
    Step("the viewer: X on a full card");
    harness::LimitFileWrites(-1);
  };
  harness::OnDialog(kViewerTemplate, [&](HWND d) { inViewer(d); });
  // The town's picture is the nearest to the view's centre: its ".ides" names its centre.
  double centreX = 0, centreY = 0;
  std::istringstream(startup_test::ReadHostFile(harness::HostPath(L"\\Maps\\town.ides"))) >>
      centreX >> centreY;
  g_MapView.CenterOn(centreX + 40, centreY - 25, 0);
  auto openPicture = [&](const std::string& what) {
    SendMessageW(w, WM_COMMAND, kCmdPicture, 0);
    day.Note("picked", std::string(g_RasterLib.path) + " \"" + g_RasterLib.name + "\" " +
                           std::to_string(g_RasterLib.result));
    Step(what);
  };
  openPicture("the picture chosen and its viewer left");
  // Opened again, a point added and the viewer left on a full card by each of the other ways:
  // what was added is not saved, and the old files stand.
  inViewer = [&](HWND d) {
    addPoint(d);
    Step("the viewer again: a point added");
    harness::LimitFileWrites(0);
    harness::Key(VK_ESCAPE);
    ASSERT_TRUE(harness::DialogEnded(d));
  };
  openPicture("the viewer left by the Cancel key on a full card");
  harness::LimitFileWrites(-1);
  inViewer = [&](HWND d) {
    addPoint(d);
    Step("the viewer again: a point added");
    harness::LimitFileWrites(0);
    SendMessageW(d, WM_CLOSE, 0, 0);
    ASSERT_TRUE(harness::DialogEnded(d));
  };
  openPicture("the viewer closed on a full card");
  harness::LimitFileWrites(-1);
  // Room on the card: "X" saves the point.
  inViewer = [&](HWND d) {
    addPoint(d);
    SendMessageW(d, WM_COMMAND, kViewerClose, 0);
    ASSERT_TRUE(harness::DialogEnded(d));
  };
  openPicture("the viewer: a point added, X with room on the card");

  // The project editor: another map made the working map, then Cancel; then OK.
  harness::OnDialog(TProjectMapsDlg::kTemplate, [](HWND d) {
    const HWND list = GetDlgItem(d, TProjectMapsDlg::kList);
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    SendMessageW(d, WM_COMMAND, TProjectMapsDlg::kAssign, 0);
    SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
  });
  SendMessageW(w, WM_COMMAND, kCmdProjectEditor, 0);
  Step("the project editor: a working map chosen, Cancel");
  editor_taps::AssignWorkingMapOnOpen(L"Demo");
  SendMessageW(w, WM_COMMAND, kCmdProjectEditor, 0);
  Step("the project editor: Demo made the working map, OK");
  // A sheet of zone 9 added: the view's zone changes.
  editor_taps::AddMapOnOpen(L"East.mdm", false);
  SendMessageW(w, WM_COMMAND, kCmdProjectEditor, 0);
  day.Note("view zone", std::to_string(g_MapView.zone));
  Step("the project editor: the zone 9 sheet added");
  // Settings: the map's fill turned off and applied, then Cancel; the grid turned on, OK.
  harness::OnDialog(kSettingsTemplate, [&](HWND d) {
    TapTab(d, kMapPage);
    TapCheck(TSettingsDialog::Page(kMapPage), kMapFill);
    TapControl(d, kSettingsApply);
    Step("settings: the fill off, Apply");
    TapControl(d, kSettingsCancel);
  });
  SendMessageW(w, WM_COMMAND, kCmdSettings, 0);
  Step("settings: Cancel after Apply");
  harness::OnDialog(kSettingsTemplate, [&](HWND d) {
    TapTab(d, kMapPage);
    TapCheck(TSettingsDialog::Page(kMapPage), kMapGrid);
    TapControl(d, IDOK);
  });
  SendMessageW(w, WM_COMMAND, kCmdSettings, 0);
  Step("settings: the grid on, OK");
  // The card full at the exit: nothing more can be written.
  harness::LimitFileWrites(0);
  Exit();
  harness::LimitFileWrites(-1);
  FieldDays::Finish("card_and_project");
}

}  // namespace
