// The settings dialog over the started program on the demo device, by pen and keys: every tab
// changed once through its control (each page saved as a PNG under test-artifacts/settings/),
// Apply and Cancel against the file on disk, a new language that reopens the dialog in its own
// texts, the almanac base picked on the map, the hardware keys taken back by the main window,
// and the live values from a fake receiver.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/auto_actions.h"
#include "app/commands.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/winmain.h"
#include "base/button_table.h"
#include "base/ini_file.h"
#include "base/input_mode.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "edit/measure_tool.h"
#include "geodesy/gauss_kruger.h"
#include "gps/almanac.h"
#include "gps/gps_port.h"
#include "maps/mdm_map.h"
#include "maps/user_layer.h"
#include "gps/greis_receiver.h"
#include "platform/harness.h"
#include "platform/win.h"
#include "settings/settings_dialog.h"
#include "tests/app/startup_fixture.h"
#include "tests/settings/settings_fixture.h"
#include "tools/sampledata/demo_device.h"
#include "tests/support/gps_lines.h"
#include "tools/sampledata/fake_receiver.h"
#include "tools/sampledata/jps_writer.h"
#include "view/map_view.h"
#include "tests/support/marker.h"
#include "tests/support/settings_taps.h"

namespace {

void Shot(const std::string& name) {
  harness::PumpUntilIdle();  // every pending paint first
  const std::string dir = std::string(VORNA_BINARY_DIR) + "/test-artifacts/settings";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(harness::SaveScreen(dir + "/" + name + ".png")) << name;
}

void TapControl(HWND window, int id) {
  RECT rc{};
  GetWindowRect(GetDlgItem(window, id), &rc);
  harness::Tap((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

void Pick(HWND page, int id, int index) {
  settingstest::PickItem(page, id, index);
  harness::PumpUntilIdle();
}

using settings_taps::TapCheck;
using settings_taps::TapTab;
using settingstest::CurrentTab;
using settingstest::TabText;

std::string Value(const char* key) {
  std::string v;
  return g_Ini.GetString(key, v) ? v : "<none>";
}

bool BackupExists() {
  return std::filesystem::exists(harness::HostPath(L"\\Vorna\\Vorna.ini") + ".bak");
}

class SettingsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::Start();
    ASSERT_EQ(sample::WriteDemoDevice(harness::Root()), "");
    startup_test::WriteHostFile(harness::Root() + "/Vorna/English.lng",
                                "[Lang]\nDlgSet_Navi=Navi\nDlgSet_Lang=Language\nDlgSet_Alm=Almanac\n"
                                "DlgSet_Ports=Ports\n");
    startup_test::PlentyOfMemory();
    harness::AnswerMessageBox(L"", IDOK);
    main = startup_test::MakeMainWindow("");
    ASSERT_NE(main, nullptr);
    harness::PumpUntilIdle();
  }
  void TearDown() override {
    DestroyWindow(main);
    harness::Stop();
  }
  // Every page window made by the last dialog, to check they are gone after it.
  void NotePages() {
    for (int t = 0; t < kSettingsPageCount; ++t)
      if (HWND p = TSettingsDialog::Page(t)) pages.push_back(p);
  }
  void ExpectClosedClean() {
    EXPECT_EQ(TSettingsDialog::Dialog(), nullptr);
    for (HWND p : pages) EXPECT_FALSE(IsWindow(p));
    EXPECT_FALSE(BackupExists());
  }
  // Navigation mode on a plain NMEA receiver at COM5:, the fake one.
  static void StartNavigationOn(sample::FakeReceiver& fake) {
    ASSERT_TRUE(fake.Open());
    setenv("VORNA_COM5", fake.SlavePath().c_str(), 1);
    g_Ini.SetInt("GPSTYPE", 0);
    g_Ini.SetString("GPSCOMNUM_NMEA", "COM5:");
    g_Ini.SetInt("GPSCOMBR_NMEA", 4800);
    StartNavigationMode(0, 0);
    ASSERT_TRUE(g_GpsPort.IsOpen());
  }
  HWND main = nullptr;
  std::vector<HWND> pages;
};

TEST_F(SettingsE2e, EveryTabChangedOnceThenApplyAndCancelAgainstTheFile) {
  const char* shots[kSettingsPageCount] = {"0_navigation", "1_geodesy", "2_ports",
                                           "3_buttons",    "4_map",     "5_general",
                                           "6_almanac",    "7_language", "8_auto"};
  int openings = 0, firstTab = -1, reopenedTab = -1;
  std::wstring reopenedText;
  std::string fileAtApply;
  harness::OnDialog(108, [&](HWND d) {
    ++openings;
    if (openings == 1) {
      firstTab = CurrentTab(d);
      // The language last: the Apply on its tab reopens the dialog there.
      for (int tab : {0, 1, 2, 3, 4, 5, 6, 8, 7}) {
        if (tab) TapTab(d, tab);
        EXPECT_EQ(CurrentTab(d), tab);
        HWND page = TSettingsDialog::Page(tab);
        ASSERT_NE(page, nullptr);
        switch (tab) {
          case 0: TapCheck(page, 2342); break;  // turn point signs
          case 1: Pick(page, 2322, 3); break;   // antenna
          case 2: Pick(page, 1040, 5); break;   // GPS port COM6:
          case 3:
            TapControl(page, 2084);
            harness::HardwareButton(5);  // captured: key 0xC5
            Pick(page, 2092, 1);         // zoom in
            break;
          case 4: TapCheck(page, 2330); break;  // marking
          case 5: TapCheck(page, 2103); break;  // save the project
          case 6: TapCheck(page, 2147); break;  // no almanac at start
          case 7: Pick(page, 1213, 1); break;   // English, after the built-in language
          case 8: TapCheck(page, 1337); break;  // close the tools
        }
        harness::PumpUntilIdle();
        Shot(shots[tab]);
      }
      NotePages();
      TapControl(d, 8);  // Apply: a new language reopens the dialog
      return;
    }
    reopenedTab = CurrentTab(d);
    reopenedText = TabText(d, 7);
    fileAtApply = startup_test::ReadHostFile(startup_test::IniHostPath());
    Shot("reopened_language");
    TapTab(d, 4);
    TapCheck(TSettingsDialog::Page(4), 2431);  // grid, not applied
    NotePages();
    TapControl(d, 4);  // Cancel
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  EXPECT_EQ(openings, 2);
  EXPECT_EQ(firstTab, 0);
  EXPECT_EQ(reopenedTab, 7);
  EXPECT_EQ(reopenedText, L"Language");
  for (const char* line : {"NaviRotPt=1\n", "GeoAntType=JPSREGANT_DD_E\n", "GPSCOMNUM_NMEA=COM6:\n",
                           "ButtCode", "MapViewMarking=1\n", "AlmAutoLoad=0\n", "LangFile=English\n",
                           "AutoGTools=1\n"})
    EXPECT_NE(fileAtApply.find(line), std::string::npos) << line;
  // Cancel: the file and the store are back at the Apply.
  EXPECT_EQ(startup_test::ReadHostFile(startup_test::IniHostPath()), fileAtApply);
  EXPECT_NE(Value("MapViewGrid"), "1");
  EXPECT_EQ(Value("MapViewMarking"), "1");
  ExpectClosedClean();

  // The main window took the hardware keys back: the captured key zooms the map.
  SendMessageW(main, WM_ACTIVATE, WA_ACTIVE, 0);
  const int32_t before = g_MapView.GetScale();
  harness::HardwareButton(5);
  EXPECT_NE(g_MapView.GetScale(), before);
}

TEST_F(SettingsE2e, AModeFifteenTapOpensTheAlmanacTabAndPickSetsTheModeAgain) {
  SetInputMode(input_mode::kAlmanacBase);
  int tab = -1;
  std::wstring x;
  harness::OnDialog(108, [&](HWND d) {
    tab = CurrentTab(d);
    HWND page = TSettingsDialog::Page(6);
    wchar_t text[64] = {};
    GetDlgItemTextW(page, 2149, text, 64);
    x = text;
    Shot("almanac_from_map");
    TapCheck(page, 2148);  // the base on: its buttons come alive
    NotePages();
    TapControl(page, 2386);
  });
  harness::Tap(120, 150);
  EXPECT_EQ(tab, 6);
  const std::string stored = Value("AlmBaseX");
  EXPECT_NE(stored, "<none>");
  EXPECT_EQ(x, std::wstring(stored.begin(), stored.end()));
  EXPECT_EQ(GetInputMode(), input_mode::kAlmanacBase);
  EXPECT_EQ(Value("AlmBase"), "1");
  EXPECT_NE(startup_test::ReadHostFile(startup_test::IniHostPath()).find("AlmBase=1\n"), std::string::npos);
  ExpectClosedClean();
}

// The ruler on, the almanac tab's "on the map": the pick's mode borrows the ruler's map, and the
// ruler's button goes up with it; the tap gives the map back to the ruler, button and all.
TEST_F(SettingsE2e, APickOnTheMapFromTheAlmanacTabGivesTheMapBackToTheRuler) {
  CheckBarButton(kCmdRuler, 1);
  SendMessageW(main, WM_COMMAND, kCmdRuler, 0);
  ASSERT_EQ(GetInputMode(), input_mode::kRuler);
  int opened = 0;
  harness::OnDialog(108, [&](HWND d) {
    if (++opened > 1) {  // the dialog the tap opens again
      TapControl(d, 4);
      return;
    }
    TapTab(d, 6);
    HWND page = TSettingsDialog::Page(6);
    TapCheck(page, 2148);
    TapControl(page, 2386);
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(GetInputMode(), input_mode::kAlmanacBase);
  EXPECT_FALSE(IsBarButtonChecked(kCmdRuler));
  EXPECT_EQ(g_MeasureTool.active, 0);
  harness::Tap(120, 150);
  harness::PumpUntilIdle();
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(GetInputMode(), input_mode::kRuler);
  EXPECT_TRUE(IsBarButtonChecked(kCmdRuler));
  EXPECT_EQ(g_MeasureTool.active, 1);
  // The next tap is the ruler's first point.
  harness::Tap(100, 170);
  harness::PumpUntilIdle();
  EXPECT_EQ(g_MeasureTool.count, 1);
}

TEST_F(SettingsE2e, TheNavigationTabShowsTheLiveFixOfTheRunningPort) {
  sample::FakeReceiver fake;
  ASSERT_NO_FATAL_FAILURE(StartNavigationOn(fake));
  ASSERT_TRUE(test_gps::WriteAndWaitRead(
      fake, {sample::NmeaLine("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")}));
  GpsFix fix{};
  g_GpsPort.GetFix(&fix);
  ASSERT_EQ(fix.status, 'A');
  std::wstring before, after;
  harness::OnDialog(108, [&](HWND d) {
    HWND page = TSettingsDialog::Page(0);
    SetDlgItemTextW(page, 2112, L"");
    wchar_t text[32] = {};
    GetDlgItemTextW(page, 2112, text, 32);
    before = text;
    harness::Advance(600);  // the 500 ms GPS timer refreshes the current tab
    GetDlgItemTextW(page, 2112, text, 32);
    after = text;
    Shot("navigation_live");
    TapControl(d, IDOK);
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  StopNavigationMode(1);
  EXPECT_EQ(before, L"");
  EXPECT_EQ(after, L"41.5");
}

// Navigation on a fake receiver that stands still. An offset typed on the navigation page takes
// effect at the next fix, though the receiver has not moved; and "Запретить выключение КПК",
// unchecked on the general page (which stops the keep-awake at once), comes back with Cancel.
TEST_F(SettingsE2e, OffsetAndKeepAwakeReachTheRunningNavigationAsTheDialogEnds) {
  sample::FakeReceiver fake;
  g_Ini.SetInt("GPSDISABLEAUTOSUSPEND", 1);
  g_Ini.SetInt("GPSOffsActive", 0);
  ASSERT_NO_FATAL_FAILURE(StartNavigationOn(fake));
  ASSERT_NE(g_GpsPort.GetKeepAwakeTimerId(), 0u);
  const std::vector<std::string> still = {
      sample::NmeaLine("GPRMC,123519,A,4807.038,N,01131.000,E,000.0,084.4,230394,003.1,W")};
  ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, still));
  harness::Advance(500);
  ASSERT_EQ(g_MapView.gpsState, 1);
  const double x0 = marker::X(g_MapView), y0 = marker::Y(g_MapView);

  harness::OnDialog(108, [&](HWND d) {
    HWND page = TSettingsDialog::Page(0);
    TapCheck(page, 2100);  // the offset on
    TapControl(page, 2045);
    SendDlgItemMessageW(page, 2045, EM_SETSEL, 0, -1);
    harness::Type(L"100");
    TapControl(d, IDOK);
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(Value("GPSOffsX"), "100");
  ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, still));
  harness::Advance(500);
  EXPECT_DOUBLE_EQ(marker::X(g_MapView), x0 + 100);
  EXPECT_DOUBLE_EQ(marker::Y(g_MapView), y0);

  bool stoppedAtTheTap = false;
  harness::OnDialog(108, [&](HWND d) {
    TapTab(d, 5);
    TapCheck(TSettingsDialog::Page(5), 2104);
    stoppedAtTheTap = g_GpsPort.GetKeepAwakeTimerId() == 0;
    NotePages();
    TapControl(d, 4);  // Cancel
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  EXPECT_TRUE(stoppedAtTheTap);
  EXPECT_EQ(Value("GPSDISABLEAUTOSUSPEND"), "1");
  EXPECT_NE(g_GpsPort.GetKeepAwakeTimerId(), 0u);
  ExpectClosedClean();
  StopNavigationMode(1);
  EXPECT_EQ(g_GpsPort.GetKeepAwakeTimerId(), 0u);
  fake.HangUp();
}

// Types a text into an edit of a page as the pen and the input panel do: a tap gives it the
// focus, the text replaces what it held.
void TypeInto(HWND page, int id, const wchar_t* text) {
  TapControl(page, id);
  SetWindowTextW(GetDlgItem(page, id), text);
  harness::PumpUntilIdle();
}

std::wstring EditText(HWND page, int id) {
  wchar_t text[300] = {};
  GetDlgItemTextW(page, id, text, 300);
  return text;
}

TEST_F(SettingsE2e, AFileWithoutAnAlmanacLoadsNothingAndTheDemoAlmanacStays) {
  ASSERT_TRUE(g_Almanac.IsLoaded());  // the demo almanac, loaded at start
  startup_test::WriteHostFile(harness::Root() + "/Vorna/GPS/Empty.jps", "");
  std::wstring periodBefore, periods[2], files[2];
  harness::ClearMessageBoxes();
  harness::OnDialog(108, [&](HWND d) {
    TapTab(d, 6);
    HWND page = TSettingsDialog::Page(6);
    periodBefore = EditText(page, 2152);
    const wchar_t* names[2] = {L"\\Vorna\\GPS\\Empty.jps", L"\\Vorna\\Maps\\Streets.mvw"};
    for (int k = 0; k < 2; ++k) {
      TypeInto(page, 1032, names[k]);
      TapControl(page, 2336);
      periods[k] = EditText(page, 2152);
      files[k] = EditText(page, 1032);
    }
    NotePages();
    TapControl(d, IDOK);
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  EXPECT_EQ(periodBefore, L"2013.12.26 - 2013.12.27");
  ASSERT_EQ(harness::MessageBoxes().size(), 2u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(harness::MessageBoxes()[size_t(k)].text, L"Альманах не загружен.") << k;
    EXPECT_EQ(periods[k], periodBefore) << k;
    EXPECT_EQ(files[k], L"\\Vorna\\GPS\\Demo.jps") << k;
  }
  // The demo almanac still predicts, and is still the one for the next start.
  ASSERT_TRUE(g_Almanac.IsLoaded());
  SYSTEMTIME noon{};
  noon.wYear = 2013, noon.wMonth = 12, noon.wDay = 26, noon.wHour = 12;
  g_Almanac.SetObserver(noon, 55.75, 37.61, 0);
  int above = 0;
  for (int prn = 1; prn <= 32; ++prn) {
    uint8_t el;
    int16_t az;
    above += g_Almanac.GetSatellite(prn, &el, &az);
  }
  EXPECT_GE(above, 6);
  EXPECT_EQ(Value("AlmFile"), "\\Vorna\\GPS\\Demo.jps");
  EXPECT_NE(startup_test::ReadHostFile(startup_test::IniHostPath()).find("AlmFile=\\Vorna\\GPS\\Demo.jps\n"),
            std::string::npos);
  ExpectClosedClean();
}

TEST_F(SettingsE2e, CurrentPositionWithoutAFixKeepsTheTypedBaseAndSaysSo) {
  g_Ini.SetInt("AlmBase", 1);
  sample::FakeReceiver fake;
  ASSERT_NO_FATAL_FAILURE(StartNavigationOn(fake));
  ASSERT_TRUE(test_gps::WriteAndWaitRead(fake, {sample::NmeaLine("GPRMC,123519,V,,,,,,,230394,,,N")}));
  harness::Advance(600);  // the GPS timer takes the fix: none
  ASSERT_NE(g_MapView.gpsState, 1);
  harness::ClearMessageBoxes();
  std::wstring typed[3], withFix[3];
  const int ids[3] = {2149, 1036, 1041};
  harness::OnDialog(108, [&](HWND d) {
    TapTab(d, 6);
    HWND page = TSettingsDialog::Page(6);
    const wchar_t* values[3] = {L"6180123", L"7400456", L"150"};
    for (int k = 0; k < 3; ++k) TypeInto(page, ids[k], values[k]);
    TapControl(page, 2150);
    for (int k = 0; k < 3; ++k) typed[k] = EditText(page, ids[k]);
    // A valid fix taken by the timer: the button now takes the position.
    test_gps::WriteAndWaitRead(
        fake, {sample::NmeaLine("GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W")});
    harness::Advance(600);
    TapControl(page, 2150);
    for (int k = 0; k < 3; ++k) withFix[k] = EditText(page, ids[k]);
    NotePages();
    TapControl(d, 4);
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  StopNavigationMode(1);
  EXPECT_EQ(typed[0], L"6180123");
  EXPECT_EQ(typed[1], L"7400456");
  EXPECT_EQ(typed[2], L"150");
  ASSERT_GE(harness::MessageBoxes().size(), 1u);
  EXPECT_EQ(harness::MessageBoxes()[0].text, L"Нет текущих координат GPS.");
  // The fix's place in the zone whose band holds it (zone 2): the base point is read back by its
  // easting's prefix, which for the view's zone-7 numbers of a place 27 degrees west names no
  // zone of it.
  double x = 0, y = 0;
  const double degree = 3.14159265358979323846 / 180;
  ASSERT_TRUE(GeoToGk((48 + 7.038 / 60) * degree, (11 + 31.0 / 60) * degree, x, y));
  EXPECT_EQ(withFix[0], std::to_wstring(int(x)));
  EXPECT_EQ(withFix[1], std::to_wstring(int(y)));
  ExpectClosedClean();
}

// The Almanac tab's first edit takes the focus and raises the input panel over the pages; when
// the next tab takes it down, OK, Cancel and Apply are there again, pixel for pixel as at the
// opening, on whichever tab.
TEST_F(SettingsE2e, TheButtonRowIsDrawnAgainWhenTheInputPanelGoesDown) {
  auto row = [] {
    std::vector<COLORREF> pixels;
    for (int y = 296; y < 318; ++y)
      for (int x = 0; x < 240; ++x) pixels.push_back(harness::ScreenPixel(x, y));
    return pixels;
  };
  std::vector<COLORREF> opening, afterAlmanac[2];
  bool raised = false;
  harness::OnDialog(108, [&](HWND d) {
    harness::PumpUntilIdle();
    opening = row();
    TapTab(d, 6);
    harness::PumpUntilIdle();
    raised = SipIsShown();
    const int tabs[2] = {5, 0};
    for (int k = 0; k < 2; ++k) {
      TapTab(d, tabs[k]);
      harness::PumpUntilIdle();
      afterAlmanac[k] = row();
      if (k == 0) Shot("buttons_after_almanac");
      if (k == 0) TapTab(d, 6);
    }
    NotePages();
    TapControl(d, 4);
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  EXPECT_TRUE(raised);
  ASSERT_EQ(opening.size(), 240u * 22u);
  int dark = 0;
  for (COLORREF c : opening) dark += c == RGB(0, 0, 0);
  EXPECT_GT(dark, 200) << "OK and Cancel are written in black";
  for (int k = 0; k < 2; ++k) EXPECT_TRUE(afterAlmanac[k] == opening) << k;
  ExpectClosedClean();
}

}  // namespace

namespace {

// The objects of a map file as the next start reads them: type code, first corner of the box,
// vertex count; sorted, as a regrouping save may write them in another order.
std::vector<std::tuple<uint16_t, int32_t, int32_t, int32_t>> MapFileObjects(const char* path) {
  std::vector<std::tuple<uint16_t, int32_t, int32_t, int32_t>> out;
  TMdmMap disk;
  if (disk.OpenHeader(path) != kMdmOk || disk.Load() != kMdmOk) return out;
  disk.loadAll = 1;
  disk.LoadVisibleObjects();
  for (int32_t i = 1; i < disk.count; ++i) {
    const TMapObject& o = disk.objects[i];
    if (o.code) out.emplace_back(o.code, o.box[0], o.box[1], o.vertexCount);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// The autosave falls due while the settings are open; there the user changes its interval from
// 5 to 15 minutes and taps OK: the save owed runs at the dialog's close, so the point added
// before is in the working map's file at once, and the next autosave comes 15 minutes later.
TEST_F(SettingsE2e, AnAutosaveOwedUnderTheSettingsRunsAtTheirCloseWhenTheyChangeItsInterval) {
  const int work = g_MapView.GetVectorMapCount() - 1;
  ASSERT_GE(work, 0);
  ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(), work), 1);
  TMdmMap* map = g_MapView.GetVectorMap(work);
  const std::string path = map->path;
  g_Ini.SetInt("WMAutoSave", 1);
  g_Ini.SetInt("WMAutoSaveTime", 5);
  ApplyAutoSaveSettings();
  ASSERT_EQ(AutoSaveIntervalMs(), 5u * 60000u);
  const auto before = MapFileObjects(path.c_str());
  const int32_t cx = (map->extXMin + map->extXMax) / 2, cy = (map->extYMin + map->extYMax) / 2;
  const uint16_t code = (1 << 3) | 1;
  ASSERT_GT(map->AddPointObject(code, cx, cy, 0), 0);
  g_UserLayer.SetModified();
  auto want = before;
  want.emplace_back(code, cx, cy, 0);
  std::sort(want.begin(), want.end());

  bool writtenInside = true;
  harness::OnDialog(108, [&](HWND d) {
    harness::Advance(5 * 60000 + 1000);  // due under the dialog: owed
    writtenInside = MapFileObjects(path.c_str()) != before;
    TapTab(d, settings_tab::kGeneral);
    TypeInto(TSettingsDialog::Page(settings_tab::kGeneral), 1047, L"15");
    TapControl(d, IDOK);
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  EXPECT_FALSE(writtenInside);
  ASSERT_EQ(Value("WMAutoSaveTime"), "15");
  EXPECT_EQ(AutoSaveIntervalMs(), 15u * 60000u);
  harness::Advance(1000);  // the first idle tick after the close
  EXPECT_EQ(MapFileObjects(path.c_str()), want);
  g_UserLayer.Close();
}

// The track switched off on the navigation tab and another antenna chosen on the geodesy tab:
// two pages that act on the running program when their values are put in force.
void ChangeTrackAndAntenna(HWND d) {
  TapCheck(TSettingsDialog::Page(settings_tab::kNavigation), 2399);  // record the track
  TapTab(d, settings_tab::kGeodesy);
  Pick(TSettingsDialog::Page(settings_tab::kGeodesy), 2322, 3);  // JPSREGANT_DD_E
}

class SettingsAllOrNothing : public SettingsE2e {
 protected:
  void SetUp() override {
    SettingsE2e::SetUp();
    g_Ini.SetInt("NaviSaveLog", 1);
    g_NaviSaveLog = 1;
    g_Ini.SetString("GeoAntType", "UNKNOWN");
    g_GreisReceiver.SetAntennaType("UNKNOWN");
  }
  // The program as the settings were before the dialog.
  void ExpectProgramUntouched() {
    EXPECT_EQ(g_NaviSaveLog, 1) << "the track still recorded";
    EXPECT_EQ(g_GreisReceiver.antennaType, "UNKNOWN");
  }
};

TEST_F(SettingsAllOrNothing, AValueRefusedOnALaterPageLeavesTheProgramAsItWasAndCancelKeepsIt) {
  const std::wstring refused = g_Lang.GetText(lang_id::kMsgValueRefused);
  harness::AnswerMessageBox(refused, IDOK);
  bool stayed = false;
  harness::OnDialog(108, [&](HWND d) {
    ChangeTrackAndAntenna(d);
    TapTab(d, settings_tab::kGeneral);
    HWND general = TSettingsDialog::Page(settings_tab::kGeneral);
    if (IsDlgButtonChecked(general, 3001) != BST_CHECKED) TapCheck(general, 3001);  // autosave
    TypeInto(general, 1047, L"x");  // minutes that are no number
    TapControl(d, IDOK);
    stayed = TSettingsDialog::Dialog() == d;
    // Refused: nothing of the save reached the program, not even the pages saved before it.
    ExpectProgramUntouched();
    EXPECT_EQ(Value("NaviSaveLog"), "1");
    EXPECT_EQ(Value("GeoAntType"), "UNKNOWN");
    TapControl(d, 4);  // Cancel
  });
  const size_t boxes = harness::MessageBoxes().size();
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  EXPECT_TRUE(stayed);
  ASSERT_EQ(harness::MessageBoxes().size(), boxes + 1);
  EXPECT_EQ(harness::MessageBoxes()[boxes].text, refused);
  ExpectProgramUntouched();
  EXPECT_EQ(Value("NaviSaveLog"), "1");
  EXPECT_EQ(Value("GeoAntType"), "UNKNOWN");
}

TEST_F(SettingsAllOrNothing, ASaveTheCardCouldNotTakeActsOnNothingAndCancelLeavesTheReceiverAsItWas) {
  const std::string fileBefore = startup_test::ReadHostFile(startup_test::IniHostPath());
  harness::AnswerMessageBox(L"", IDOK);
  bool stayed = false;
  harness::OnDialog(108, [&](HWND d) {
    ChangeTrackAndAntenna(d);
    harness::LimitFileWrites(0);  // the card is full
    TapControl(d, IDOK);
    harness::LimitFileWrites(-1);
    stayed = TSettingsDialog::Dialog() == d;
    ExpectProgramUntouched();
    TapControl(d, 4);  // Cancel
  });
  const size_t boxes = harness::MessageBoxes().size();
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  EXPECT_TRUE(stayed);
  ASSERT_EQ(harness::MessageBoxes().size(), boxes + 1);
  EXPECT_EQ(harness::MessageBoxes()[boxes].text,
            std::wstring(g_Lang.GetText(lang_id::kMsgOpenFileErr)) + L"\n\\Vorna\\Vorna.ini");
  ExpectProgramUntouched();
  EXPECT_EQ(Value("GeoAntType"), "UNKNOWN");
  EXPECT_EQ(startup_test::ReadHostFile(startup_test::IniHostPath()), fileBefore);
}

TEST_F(SettingsE2e, CancelAfterLoadingAnotherAlmanacPutsTheOneInForceBack) {
  ASSERT_TRUE(g_Almanac.IsLoaded());  // the demo almanac of 2013-12-26, loaded at start
  sample::Bytes other;
  sample::Append(other, sample::JpsDate(2014, 3, 1));
  for (const sample::YumaAlmanac& a : sample::DemoConstellation()) sample::Append(other, sample::JpsAlmanac(a));
  ASSERT_TRUE(sample::WriteJps(harness::Root() + "/Vorna/GPS/Other.jps", other));
  std::wstring periodLoaded;
  harness::OnDialog(108, [&](HWND d) {
    TapTab(d, settings_tab::kAlmanac);
    HWND page = TSettingsDialog::Page(settings_tab::kAlmanac);
    TypeInto(page, 1032, L"\\Vorna\\GPS\\Other.jps");
    TapControl(page, 2336);  // "Загрузить": in force at once
    periodLoaded = EditText(page, 2152);
    TapControl(d, 4);  // Cancel
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  EXPECT_EQ(periodLoaded, L"2014.03.01 - 2014.03.02");
  ASSERT_TRUE(g_Almanac.IsLoaded());
  EXPECT_EQ(g_Almanac.GetDate().wYear, 2013);
  EXPECT_EQ(g_Almanac.GetDate().wMonth, 12);
  EXPECT_EQ(g_Almanac.GetDate().wDay, 26);
  EXPECT_EQ(Value("AlmFile"), "\\Vorna\\GPS\\Demo.jps");
}

TEST_F(SettingsE2e, CancelAfterAFileThatDidNotLoadPutsTheAlmanacInForceBack) {
  ASSERT_TRUE(g_Almanac.IsLoaded());  // the demo almanac of 2013-12-26, loaded at start
  std::wstring periodAfterFailure;
  harness::OnDialog(108, [&](HWND d) {
    TapTab(d, settings_tab::kAlmanac);
    HWND page = TSettingsDialog::Page(settings_tab::kAlmanac);
    TypeInto(page, 1032, L"\\Vorna\\GPS\\Missing.jps");
    TapControl(page, 2336);  // "Загрузить": the file is not there, the almanac goes
    periodAfterFailure = EditText(page, 2152);
    TapControl(d, 4);  // Cancel
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  EXPECT_EQ(periodAfterFailure, L"не загружен");
  ASSERT_TRUE(g_Almanac.IsLoaded());
  EXPECT_EQ(g_Almanac.GetDate().wYear, 2013);
  EXPECT_EQ(g_Almanac.GetDate().wMonth, 12);
  EXPECT_EQ(g_Almanac.GetDate().wDay, 26);
}

TEST_F(SettingsE2e, CancelPutsBackTheAlmanacInForceNotTheFileTheSettingsNameSinceAnOk) {
  ASSERT_TRUE(g_Almanac.IsLoaded());  // the demo almanac of 2013-12-26, loaded at start
  for (auto [name, month] : {std::pair{"Named", 2}, std::pair{"Other", 3}}) {
    sample::Bytes jps;
    sample::Append(jps, sample::JpsDate(2014, month, 1));
    for (const sample::YumaAlmanac& a : sample::DemoConstellation()) sample::Append(jps, sample::JpsAlmanac(a));
    ASSERT_TRUE(sample::WriteJps(harness::Root() + "/Vorna/GPS/" + name + ".jps", jps));
  }
  // The file is named for the next start, not loaded: the demo almanac stays in force.
  harness::OnDialog(108, [&](HWND d) {
    TapTab(d, settings_tab::kAlmanac);
    TypeInto(TSettingsDialog::Page(settings_tab::kAlmanac), 1032, L"\\Vorna\\GPS\\Named.jps");
    TapControl(d, IDOK);
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  ASSERT_EQ(Value("AlmFile"), "\\Vorna\\GPS\\Named.jps");
  ASSERT_EQ(g_Almanac.GetDate().wMonth, 12);
  // Another is tried and cancelled: the one in force comes back, not the named one.
  harness::OnDialog(108, [&](HWND d) {
    TapTab(d, settings_tab::kAlmanac);
    HWND page = TSettingsDialog::Page(settings_tab::kAlmanac);
    TypeInto(page, 1032, L"\\Vorna\\GPS\\Other.jps");
    TapControl(page, 2336);
    TapControl(d, 4);
  });
  SendMessageW(main, WM_COMMAND, kCmdSettings, 0);
  harness::PumpUntilIdle();
  ASSERT_TRUE(g_Almanac.IsLoaded());
  EXPECT_EQ(g_Almanac.GetDate().wYear, 2013);
  EXPECT_EQ(g_Almanac.GetDate().wMonth, 12);
  EXPECT_EQ(g_Almanac.GetDate().wDay, 26);
  EXPECT_EQ(Value("AlmFile"), "\\Vorna\\GPS\\Named.jps");
}
