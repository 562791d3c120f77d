// The project editor over the started program on the demo device: command 40179, two maps added
// through the file browser, one moved down, a new working map made through dialog 214, OK; the
// map window then shows them and the saved last project lists them with its working map. Each
// state is saved as a PNG under test-artifacts/e2e/ for a person to look at.
#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_window.h"
#include "app/winmain.h"
#include "base/ini_file.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "base/ui/file_browser.h"
#include "maps/mdm_map.h"
#include "maps/user_layer.h"
#include "platform/harness.h"
#include "platform/win.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/browser_taps.h"
#include "tools/sampledata/demo_device.h"
#include "tools/sampledata/mdm_writer.h"
#include "view/map_view.h"
#include "view/new_work_map_dlg.h"
#include "view/project_maps_dlg.h"

namespace {

void Shot(const char* name) {
  harness::PumpUntilIdle();  // the dialog paints first
  const std::string dir = std::string(VORNA_BINARY_DIR) + "/test-artifacts/e2e";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(harness::SaveScreen(dir + "/" + name + ".png")) << name;
}

using test_taps::ChooseInBrowser;
using test_taps::TapControl;

std::string ReadDevice(const std::wstring& path) {
  std::ifstream in(harness::HostPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProjectDialogsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::Start();
    ASSERT_EQ(sample::WriteDemoDevice(harness::Root()), "");
    std::filesystem::create_directories(harness::Root() + "/Other");
    // Two more maps of the town's library inside the town's frame.
    for (const char* name : {"north", "south"}) {
      sample::MdmSpec plan = sample::DemoMdm();
      plan.library = "Town";
      plan.x1 = name[0] == 'n' ? 6183000 : 6181000;
      plan.y1 = 7402000;
      plan.x2 = plan.x1 + 1500;
      plan.y2 = plan.y1 + 1500;
      ASSERT_TRUE(sample::WriteMdm(harness::Root() + "/Other/" + name + ".mdm", plan));
    }
    startup_test::PlentyOfMemory();
    main = startup_test::MakeMainWindow("");
    ASSERT_NE(main, nullptr);
    harness::PumpUntilIdle();
  }
  void TearDown() override {
    g_UserLayer.Close();
    DestroyWindow(main);
    harness::Stop();
  }
  HWND main = nullptr;
};

}  // namespace

TEST_F(ProjectDialogsE2e, MapsAddedMovedAndANewWorkingMapLandInTheSavedProject) {
  const int before = g_MapView.GetVectorMapCount();
  ASSERT_GT(before, 0);
  g_Ini.SetString("LastPathMap", "\\Other\\");
  g_Ini.SetString("NewWMapName", "\\Other\\");
  g_Ini.SetInt("NewWMapScale", 7);  // 1:10 000
  g_Ini.SetString("NewWMapObjLib", "Town");
  int browsed = 0;
  harness::OnDialog(TFileBrowser::kOpenTemplate, [&](HWND b) {
    ChooseInBrowser(b, browsed++ == 0 ? L"north.mdm" : L"south.mdm");
  });
  harness::OnDialog(TNewWorkMapDlg::kTemplate, [&](HWND n) {
    SetDlgItemTextW(n, TNewWorkMapDlg::kName, L"field");
    Shot("project_new_working_map");
    TapControl(n, IDOK);
  });
  harness::OnDialog(TProjectMapsDlg::kTemplate, [&](HWND d) {
    Shot("project_maps_open");
    TapControl(d, TProjectMapsDlg::kAdd);
    TapControl(d, TProjectMapsDlg::kAdd);
    // north is the next to last line: down below south.
    const int lines = int(SendDlgItemMessageW(d, TProjectMapsDlg::kList, LB_GETCOUNT, 0, 0));
    SendDlgItemMessageW(d, TProjectMapsDlg::kList, LB_SETCURSEL, WPARAM(lines - 2), 0);
    TapControl(d, TProjectMapsDlg::kDown);
    TapControl(d, TProjectMapsDlg::kNewWorkMap);
    Shot("project_maps_edited");
    TapControl(d, IDOK);
  });
  SendMessageW(main, WM_COMMAND, 40179, 0);
  harness::PumpUntilIdle();
  Shot("project_map_after");

  ASSERT_EQ(g_MapView.GetVectorMapCount(), before + 3);
  auto nameOf = [](int i) { return std::filesystem::path(g_MapView.GetVectorMap(i)->path).string(); };
  EXPECT_EQ(nameOf(before), "\\Other\\south.mdm");
  EXPECT_EQ(nameOf(before + 1), "\\Other\\north.mdm");
  EXPECT_EQ(nameOf(before + 2), "\\Other\\field.mdm");
  ASSERT_TRUE(g_UserLayer.open);
  EXPECT_EQ(g_UserLayer.map, g_MapView.GetVectorMap(before + 2));
  const std::string project = ReadDevice(L"\\Vorna\\Vorna.mpj");
  EXPECT_NE(project.find("\nW\n"), std::string::npos) << project;
  for (const char* name : {"\\Other\\south.mdm", "\\Other\\north.mdm", "\\Other\\field.mdm"})
    EXPECT_NE(project.find(name), std::string::npos) << name;
  EXPECT_FALSE(ReadDevice(L"\\Other\\field.mdm").empty());

  // The working map's properties: its path shown, the name and the chooser locked.
  bool locked = false;
  harness::OnDialog(TNewWorkMapDlg::kTemplate, [&](HWND n) {
    locked = !IsWindowEnabled(GetDlgItem(n, TNewWorkMapDlg::kName));
    Shot("project_properties");
    TapControl(n, 4);  // "Отмена"
  });
  harness::OnDialog(TProjectMapsDlg::kTemplate, [&](HWND d) {
    TapControl(d, TProjectMapsDlg::kProperties);
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  SendMessageW(main, WM_COMMAND, 40179, 0);
  harness::PumpUntilIdle();
  EXPECT_TRUE(locked);
}

namespace {

// The working map held now, by its path; empty when none.
std::string WorkingMapPath() {
  return g_UserLayer.open && g_UserLayer.map ? std::string(g_UserLayer.map->path) : std::string();
}

// The list of the editor as its lines read.
std::wstring ListText(HWND d) {
  const HWND list = GetDlgItem(d, TProjectMapsDlg::kList);
  std::wstring all;
  const int lines = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < lines; ++i) {
    wchar_t text[300] = {};
    SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
    all += std::wstring(text) + L"\n";
  }
  return all;
}

void SelectLine(HWND d, const std::wstring& part) {
  const HWND list = GetDlgItem(d, TProjectMapsDlg::kList);
  const int lines = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < lines; ++i) {
    wchar_t text[300] = {};
    SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
    if (std::wstring(text).find(part) != std::wstring::npos) SendMessageW(list, LB_SETCURSEL, WPARAM(i), 0);
  }
}

class ProjectEditorCancel : public ProjectDialogsE2e {
 protected:
  void SetUp() override {
    ProjectDialogsE2e::SetUp();
    if (!g_UserLayer.open) {
      ASSERT_EQ(g_UserLayer.Attach(g_MapView.WorkingMapHost(), g_MapView.GetVectorMapCount() - 1), 1);
    }
    found = WorkingMapPath();
    ASSERT_FALSE(found.empty());
    foundScale = g_UserLayer.map->HeaderScale();
    foundMaps = g_MapView.GetVectorMapCount();
  }
  // The editor opened by its command, `script` run in it, and the editor's list as it opened.
  void RunEditor(const std::function<void(HWND)>& script) {
    harness::OnDialog(TProjectMapsDlg::kTemplate, [&](HWND d) {
      listAtOpen = ListText(d);
      script(d);
    });
    SendMessageW(main, WM_COMMAND, 40179, 0);
    harness::PumpUntilIdle();
  }
  // The state Cancel must give back: the same working map, with its scale, and the same list.
  void ExpectAsFound() {
    EXPECT_EQ(WorkingMapPath(), found);
    EXPECT_EQ(g_MapView.GetVectorMapCount(), foundMaps);
    if (g_UserLayer.map) {
      EXPECT_EQ(g_UserLayer.map->HeaderScale(), foundScale);
    }
    std::wstring again;
    RunEditor([&](HWND d) {
      again = ListText(d);
      TapControl(d, TProjectMapsDlg::kCancel);
    });
    EXPECT_EQ(again, listAtOpen);
  }
  std::string found;
  uint32_t foundScale = 0;
  int foundMaps = 0;
  std::wstring listAtOpen;
};

}  // namespace

TEST_F(ProjectEditorCancel, CancelAfterLoadingAnotherSitesProjectAttachesTheWorkingMapItFound) {
  // The crew's other site: its own project, whose working map is its own plan.
  std::ofstream(harness::Root() + "/Other/site.mpj")
      << "6181000.000000\t7402000.000000\n6184500.000000\t7403500.000000\nW\n0\t0\t\\Other\\north.mdm\n";
  g_Ini.SetString("LastPathPrj", "\\Other\\");
  harness::OnDialog(TFileBrowser::kOpenTemplate, [](HWND b) { ChooseInBrowser(b, L"site.mpj"); });
  std::string loaded;
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kLoad);
    loaded = WorkingMapPath();
    TapControl(d, TProjectMapsDlg::kCancel);  // the wrong list
  });
  ASSERT_EQ(loaded, "\\Other\\north.mdm") << "the other site's working map was in force";
  ExpectAsFound();
}

TEST_F(ProjectEditorCancel, CancelAfterAssigningAnotherMapAttachesTheWorkingMapItFound) {
  g_Ini.SetString("LastPathMap", "\\Other\\");
  harness::OnDialog(TFileBrowser::kOpenTemplate, [](HWND b) { ChooseInBrowser(b, L"north.mdm"); });
  // North added and assigned first, the editor closed by OK: the list has a reference map.
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kAdd);
    TapControl(d, IDOK);
  });
  foundMaps = g_MapView.GetVectorMapCount();
  std::string assigned;
  harness::AnswerMessageBox(L"", IDOK);  // a map not made here is taken only when confirmed
  RunEditor([&](HWND d) {
    SelectLine(d, L"north");
    TapControl(d, TProjectMapsDlg::kAssign);
    assigned = WorkingMapPath();
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  ASSERT_EQ(assigned, "\\Other\\north.mdm");
  ExpectAsFound();
}

// Add takes a project as Load does: the other site's list and its working map come in, and
// Cancel gives back the list and the working map the editor found.
TEST_F(ProjectEditorCancel, CancelAfterAddingAnotherSitesProjectAttachesTheWorkingMapItFound) {
  std::ofstream(harness::Root() + "/Other/site.mpj")
      << "6181000.000000\t7402000.000000\n6184500.000000\t7403500.000000\n"
         "0\t0\t\\Other\\south.mdm\nW\n0\t0\t\\Other\\north.mdm\n";
  g_Ini.SetString("LastPathMap", "\\Other\\");
  g_Ini.SetInt("LastFilterMap", 2);  // "All Documents": the project is listed
  harness::OnDialog(TFileBrowser::kOpenTemplate, [](HWND b) { ChooseInBrowser(b, L"site.mpj"); });
  std::string added;
  std::wstring listAdded;
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kAdd);
    added = WorkingMapPath();
    listAdded = ListText(d);
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  ASSERT_EQ(added, "\\Other\\north.mdm") << "the other site's working map was in force";
  ASSERT_NE(listAdded, listAtOpen) << "the other site's list was shown";
  ExpectAsFound();
}

// A reference map taken as the working map, the list's order changed as well: Cancel gives
// back the order and the working map the editor found.
TEST_F(ProjectEditorCancel, CancelAfterAssigningAReferenceMapAndMovesGivesBackTheListAndTheWorkingMap) {
  g_Ini.SetString("LastPathMap", "\\Other\\");
  int browsed = 0;
  harness::OnDialog(TFileBrowser::kOpenTemplate, [&](HWND b) {
    ChooseInBrowser(b, browsed++ == 0 ? L"north.mdm" : L"south.mdm");
  });
  // North and south added as reference maps, the editor closed by OK.
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kAdd);
    TapControl(d, TProjectMapsDlg::kAdd);
    TapControl(d, IDOK);
  });
  foundMaps = g_MapView.GetVectorMapCount();
  harness::AnswerMessageBox(L"", IDOK);  // north, not made here, is taken when confirmed
  std::string assigned;
  std::wstring afterAssign, afterMoves;
  RunEditor([&](HWND d) {
    SelectLine(d, L"north");
    TapControl(d, TProjectMapsDlg::kAssign);
    assigned = WorkingMapPath();
    afterAssign = ListText(d);
    // South down below the found map, then up again past it and one more.
    SelectLine(d, L"south");
    TapControl(d, TProjectMapsDlg::kDown);
    SelectLine(d, L"south");
    TapControl(d, TProjectMapsDlg::kUp);
    TapControl(d, TProjectMapsDlg::kUp);
    afterMoves = ListText(d);
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  ASSERT_EQ(assigned, "\\Other\\north.mdm");
  ASSERT_NE(afterMoves, afterAssign) << "the moves changed the list's order";
  ExpectAsFound();
}

TEST_F(ProjectEditorCancel, CancelAfterANewWorkingMapAttachesTheWorkingMapItFound) {
  g_Ini.SetString("NewWMapName", "\\Other\\");
  g_Ini.SetInt("NewWMapScale", 7);
  g_Ini.SetString("NewWMapObjLib", "Town");
  harness::OnDialog(TNewWorkMapDlg::kTemplate, [](HWND n) {
    SetDlgItemTextW(n, TNewWorkMapDlg::kName, L"wrong");
    TapControl(n, IDOK);
  });
  std::string made;
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kNewWorkMap);
    made = WorkingMapPath();
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  ASSERT_EQ(made, "\\Other\\wrong.mdm");
  ExpectAsFound();
}

TEST_F(ProjectEditorCancel, CancelAfterTheWorkingMapsPropertiesPutsItsScaleBack) {
  uint32_t changed = 0;
  harness::OnDialog(TNewWorkMapDlg::kTemplate, [&](HWND n) {
    const HWND scales = GetDlgItem(n, TNewWorkMapDlg::kScale);
    const int count = int(SendMessageW(scales, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {  // the first scale that is not the map's
      wchar_t text[16] = {};
      SendMessageW(scales, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
      if (uint32_t(std::wcstol(text, nullptr, 10)) != foundScale) {
        SendMessageW(scales, CB_SETCURSEL, WPARAM(i), 0);
        break;
      }
    }
    TapControl(n, IDOK);
  });
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kProperties);
    changed = g_UserLayer.map->HeaderScale();
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  ASSERT_NE(changed, foundScale);
  ExpectAsFound();
}

TEST_F(ProjectEditorCancel, CancelAfterAnAssignedMapsPropertiesLeavesThatMapsFileAsItWas) {
  g_Ini.SetString("LastPathMap", "\\Other\\");
  harness::OnDialog(TFileBrowser::kOpenTemplate, [](HWND b) { ChooseInBrowser(b, L"north.mdm"); });
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kAdd);
    TapControl(d, IDOK);
  });
  foundMaps = g_MapView.GetVectorMapCount();
  const TMdmMap* north = g_MapView.FindVectorMapByPath("north");
  ASSERT_NE(north, nullptr);
  const uint32_t northScale = north->HeaderScale();
  const std::string northFile = ReadDevice(L"\\Other\\north.mdm");
  // North taken as the working map by mistake, its scale changed, then the whole Cancelled.
  harness::AnswerMessageBox(L"", IDOK);
  harness::OnDialog(TNewWorkMapDlg::kTemplate, [&](HWND n) {
    const HWND scales = GetDlgItem(n, TNewWorkMapDlg::kScale);
    const int count = int(SendMessageW(scales, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[16] = {};
      SendMessageW(scales, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
      if (uint32_t(std::wcstol(text, nullptr, 10)) != northScale) {
        SendMessageW(scales, CB_SETCURSEL, WPARAM(i), 0);
        break;
      }
    }
    TapControl(n, IDOK);
  });
  uint32_t changed = 0;
  RunEditor([&](HWND d) {
    SelectLine(d, L"north");
    TapControl(d, TProjectMapsDlg::kAssign);
    TapControl(d, TProjectMapsDlg::kProperties);
    changed = g_UserLayer.map ? g_UserLayer.map->HeaderScale() : 0;
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  ASSERT_NE(changed, northScale) << "the properties changed the assigned map";
  ExpectAsFound();
  north = g_MapView.FindVectorMapByPath("north");
  ASSERT_NE(north, nullptr);
  EXPECT_EQ(north->HeaderScale(), northScale);
  EXPECT_EQ(ReadDevice(L"\\Other\\north.mdm") == northFile, true);
}

namespace {

// Picks in the new-map dialog's scale list the first scale that is neither `a` nor `b`, then OK.
void ChooseOtherScale(HWND n, uint32_t a, uint32_t b) {
  const HWND scales = GetDlgItem(n, TNewWorkMapDlg::kScale);
  const int count = int(SendMessageW(scales, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[16] = {};
    SendMessageW(scales, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
    const uint32_t scale = uint32_t(std::wcstol(text, nullptr, 10));
    if (scale != a && scale != b) {
      SendMessageW(scales, CB_SETCURSEL, WPARAM(i), 0);
      break;
    }
  }
  TapControl(n, IDOK);
}

}  // namespace

TEST_F(ProjectEditorCancel, CancelAfterAMapWithChangedPropertiesWasLetGoPutsItsFileBack) {
  g_Ini.SetString("LastPathMap", "\\Other\\");
  harness::OnDialog(TFileBrowser::kOpenTemplate, [](HWND b) { ChooseInBrowser(b, L"north.mdm"); });
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kAdd);
    TapControl(d, IDOK);
  });
  foundMaps = g_MapView.GetVectorMapCount();
  const TMdmMap* north = g_MapView.FindVectorMapByPath("north");
  ASSERT_NE(north, nullptr);
  const uint32_t northScale = north->HeaderScale();
  const std::string northFile = ReadDevice(L"\\Other\\north.mdm");
  // North assigned, its scale changed, then the found map assigned again: north is saved as it
  // is let go, with the changed scale; the whole is then Cancelled.
  harness::AnswerMessageBox(L"", IDOK);
  harness::OnDialog(TNewWorkMapDlg::kTemplate, [&](HWND n) { ChooseOtherScale(n, northScale, northScale); });
  const std::string foundFile = found.substr(found.rfind('\\') + 1);
  const std::wstring foundName(foundFile.begin(), foundFile.begin() + long(foundFile.rfind('.')));
  std::string changedFile;
  RunEditor([&](HWND d) {
    SelectLine(d, L"north");
    TapControl(d, TProjectMapsDlg::kAssign);
    TapControl(d, TProjectMapsDlg::kProperties);
    SelectLine(d, foundName);
    TapControl(d, TProjectMapsDlg::kAssign);
    changedFile = ReadDevice(L"\\Other\\north.mdm");
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  ASSERT_NE(changedFile, northFile) << "north was saved with the changed scale as it was let go";
  ExpectAsFound();
  north = g_MapView.FindVectorMapByPath("north");
  ASSERT_NE(north, nullptr);
  EXPECT_EQ(north->HeaderScale(), northScale);
  TMdmMap onCard;
  ASSERT_EQ(onCard.OpenHeader("\\Other\\north.mdm"), 0);
  EXPECT_EQ(onCard.HeaderScale(), northScale);
}

// A new working map made over an existing file, the replace confirmed: the old file is kept
// aside until the editor's OK, and Cancel gives it its name back.
class ProjectEditorReplace : public ProjectEditorCancel {
 protected:
  // Scripts the new-map dialog: `folder` and `name` typed, the replace question answered Yes.
  void NewMapAt(const std::wstring& folder, const std::wstring& name) {
    g_Ini.SetInt("NewWMapScale", 7);
    g_Ini.SetString("NewWMapObjLib", "Town");
    harness::AnswerMessageBox(L"", IDYES);
    harness::OnDialog(TNewWorkMapDlg::kTemplate, [folder, name](HWND n) {
      SetDlgItemTextW(n, TNewWorkMapDlg::kFolder, folder.c_str());
      SetDlgItemTextW(n, TNewWorkMapDlg::kName, name.c_str());
      TapControl(n, IDOK);
    });
  }
  static bool OnCard(const std::wstring& path) { return std::filesystem::exists(harness::HostPath(path)); }
};

TEST_F(ProjectEditorReplace, CancelAfterANewMapOverTheWorkingMapsOwnFileGivesItsFileBack) {
  const std::wstring path(found.begin(), found.end());
  const std::string before = ReadDevice(path);
  ASSERT_FALSE(before.empty());
  const size_t slash = path.rfind(L'\\');
  NewMapAt(path.substr(0, slash + 1), path.substr(slash + 1));
  std::string whileOpen;
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kNewWorkMap);
    whileOpen = ReadDevice(path);
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  ASSERT_NE(whileOpen, before) << "the new map was written over the working map's name";
  EXPECT_TRUE(ReadDevice(path) == before) << "the working map's file is as it was";
  EXPECT_FALSE(OnCard(path + L".replaced"));
  ExpectAsFound();
}

TEST_F(ProjectEditorReplace, CancelAfterANewMapOverAReferenceMapGivesItsFileBackAndOkReplacesIt) {
  g_Ini.SetString("LastPathMap", "\\Other\\");
  harness::OnDialog(TFileBrowser::kOpenTemplate, [](HWND b) { ChooseInBrowser(b, L"north.mdm"); });
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kAdd);
    TapControl(d, IDOK);
  });
  foundMaps = g_MapView.GetVectorMapCount();
  const std::string before = ReadDevice(L"\\Other\\north.mdm");
  NewMapAt(L"\\Other\\", L"north");
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kNewWorkMap);
    EXPECT_EQ(WorkingMapPath(), "\\Other\\north.mdm");
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  EXPECT_TRUE(ReadDevice(L"\\Other\\north.mdm") == before) << "north's file is as it was";
  EXPECT_FALSE(OnCard(L"\\Other\\north.mdm.replaced"));
  ExpectAsFound();
  // The same confirmed by OK: the new map stands under the name, and nothing is left beside it.
  NewMapAt(L"\\Other\\", L"north");
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kNewWorkMap);
    TapControl(d, IDOK);
  });
  EXPECT_EQ(WorkingMapPath(), "\\Other\\north.mdm");
  EXPECT_FALSE(ReadDevice(L"\\Other\\north.mdm") == before);
  EXPECT_FALSE(OnCard(L"\\Other\\north.mdm.replaced"));
}

TEST_F(ProjectEditorReplace, OkOnAFullCardWhereTheNewMapWasNotWrittenKeepsTheOldFile) {
  g_Ini.SetString("LastPathMap", "\\Other\\");
  harness::OnDialog(TFileBrowser::kOpenTemplate, [](HWND b) { ChooseInBrowser(b, L"north.mdm"); });
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kAdd);
    TapControl(d, IDOK);
  });
  const std::string before = ReadDevice(L"\\Other\\north.mdm");
  NewMapAt(L"\\Other\\", L"north");
  RunEditor([&](HWND d) {
    harness::LimitFileWrites(0);  // the card fills up once the editor is open
    TapControl(d, TProjectMapsDlg::kNewWorkMap);
    TapControl(d, IDOK);
  });
  harness::LimitFileWrites(-1);
  EXPECT_TRUE(ReadDevice(L"\\Other\\north.mdm") == before) << "north's file keeps its name";
  EXPECT_FALSE(OnCard(L"\\Other\\north.mdm.replaced"));
}

TEST_F(ProjectEditorReplace, CancelAfterANewMapOverTheWorkingMapsFileWasGivenPropertiesAndLetGo) {
  g_Ini.SetString("LastPathMap", "\\Other\\");
  harness::OnDialog(TFileBrowser::kOpenTemplate, [](HWND b) { ChooseInBrowser(b, L"north.mdm"); });
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kAdd);
    TapControl(d, IDOK);
  });
  foundMaps = g_MapView.GetVectorMapCount();
  const std::wstring path(found.begin(), found.end());
  const std::string before = ReadDevice(path);
  const size_t slash = path.rfind(L'\\');
  NewMapAt(path.substr(0, slash + 1), path.substr(slash + 1));
  // North, not made here, is taken when confirmed; the replace question keeps its Yes.
  harness::AnswerMessageBox(std::wstring(g_Lang.GetText(lang_id::kMsgSetWMConf)).substr(0, 12), IDOK);
  uint32_t madeScale = 0, changedScale = 0;
  std::string made, assigned;
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kNewWorkMap);
    made = WorkingMapPath();
    madeScale = g_UserLayer.map ? g_UserLayer.map->HeaderScale() : 0;
    // The new map's properties: the first scale that is neither the found map's nor its own.
    harness::OnDialog(TNewWorkMapDlg::kTemplate, [&](HWND n) { ChooseOtherScale(n, foundScale, madeScale); });
    TapControl(d, TProjectMapsDlg::kProperties);
    changedScale = g_UserLayer.map ? g_UserLayer.map->HeaderScale() : 0;
    SelectLine(d, L"north");
    TapControl(d, TProjectMapsDlg::kAssign);
    assigned = WorkingMapPath();
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  ASSERT_EQ(made, found) << "the new map was made over the working map's own file";
  ASSERT_NE(madeScale, foundScale) << "the new map's scale tells it from the found one";
  ASSERT_NE(changedScale, madeScale) << "the new map was given another scale";
  ASSERT_EQ(assigned, "\\Other\\north.mdm");
  EXPECT_TRUE(ReadDevice(path) == before) << "the working map's file is as it was";
  ExpectAsFound();
}

TEST_F(ProjectEditorReplace, CancelAfterTheWorkingMapsPropertiesThenANewMapOverItsFilePutsItsScaleBack) {
  const std::wstring path(found.begin(), found.end());
  const size_t slash = path.rfind(L'\\');
  // The found map's scale changed first; the new map made over its file lets it go, saved with
  // that scale, and sets its file aside.
  uint32_t changed = 0;
  std::string made;
  RunEditor([&](HWND d) {
    harness::OnDialog(TNewWorkMapDlg::kTemplate, [&](HWND n) { ChooseOtherScale(n, foundScale, foundScale); });
    TapControl(d, TProjectMapsDlg::kProperties);
    changed = g_UserLayer.map ? g_UserLayer.map->HeaderScale() : 0;
    NewMapAt(path.substr(0, slash + 1), path.substr(slash + 1));
    TapControl(d, TProjectMapsDlg::kNewWorkMap);
    made = WorkingMapPath();
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  ASSERT_NE(changed, foundScale);
  ASSERT_EQ(made, found) << "the new map was made over the working map's own file";
  EXPECT_FALSE(OnCard(path + L".replaced"));
  ExpectAsFound();
  // The scale Cancel put back is the one the working map's next save writes.
  ASSERT_TRUE(g_UserLayer.open);
  ASSERT_TRUE(g_UserLayer.Close());
  TMdmMap onCard;
  ASSERT_EQ(onCard.OpenHeader(found.c_str()), 0);
  EXPECT_EQ(onCard.HeaderScale(), foundScale);
}

TEST_F(ProjectEditorReplace, CancelAfterTheWorkingMapsPropertiesThenANewMapOverItsFileTypedInCapitals) {
  // The card finds a file by its name in any letter case: the name typed in capitals is the
  // working map's own file all the same.
  const std::wstring path(found.begin(), found.end());
  const size_t slash = path.rfind(L'\\');
  std::wstring name = path.substr(slash + 1);
  for (wchar_t& c : name) c = wchar_t(std::towupper(c));
  ASSERT_NE(name, path.substr(slash + 1));
  uint32_t changed = 0;
  RunEditor([&](HWND d) {
    harness::OnDialog(TNewWorkMapDlg::kTemplate, [&](HWND n) { ChooseOtherScale(n, foundScale, foundScale); });
    TapControl(d, TProjectMapsDlg::kProperties);
    changed = g_UserLayer.map ? g_UserLayer.map->HeaderScale() : 0;
    NewMapAt(path.substr(0, slash + 1), name);
    TapControl(d, TProjectMapsDlg::kNewWorkMap);
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  ASSERT_NE(changed, foundScale);
  ExpectAsFound();
  ASSERT_TRUE(g_UserLayer.open);
  ASSERT_TRUE(g_UserLayer.Close());
  TMdmMap onCard;
  ASSERT_EQ(onCard.OpenHeader(found.c_str()), 0);
  EXPECT_EQ(onCard.HeaderScale(), foundScale);
}

TEST_F(ProjectEditorReplace, ANewMapRefusedForAnAsideNameLeftOnTheCardKeepsTheWorkingMap) {
  // A reset in an earlier run left the name the working map's file would step aside to: the new
  // map is refused before anything is let go, and the file left there is no one's to remove.
  const std::wstring path(found.begin(), found.end());
  const size_t slash = path.rfind(L'\\');
  std::ofstream(harness::HostPath(path + L".replaced"), std::ios::binary) << "an earlier map";
  const std::string before = ReadDevice(path);
  NewMapAt(path.substr(0, slash + 1), path.substr(slash + 1));
  std::string whileOpen;
  RunEditor([&](HWND d) {
    harness::ClearMessageBoxes();
    TapControl(d, TProjectMapsDlg::kNewWorkMap);
    whileOpen = WorkingMapPath();
    TapControl(d, IDOK);
  });
  std::vector<std::wstring> shown;
  for (const harness::ShownMessageBox& box : harness::MessageBoxes()) shown.push_back(box.text);
  const std::wstring refused = FormatLangText(lang_id::kMsgSaveFileErrS, path.c_str());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), refused) << "after the replace question, the refusal";
  EXPECT_EQ(whileOpen, found) << "the working map stays attached while the editor is open";
  EXPECT_EQ(WorkingMapPath(), found);
  EXPECT_TRUE(ReadDevice(path) == before);
  EXPECT_EQ(ReadDevice(path + L".replaced"), "an earlier map");
}

TEST_F(ProjectEditorReplace, CancelAfterAReferenceMapsPropertiesThenANewMapOverItsFileWritesItsScaleBack) {
  g_Ini.SetString("LastPathMap", "\\Other\\");
  harness::OnDialog(TFileBrowser::kOpenTemplate, [](HWND b) { ChooseInBrowser(b, L"north.mdm"); });
  RunEditor([&](HWND d) {
    TapControl(d, TProjectMapsDlg::kAdd);
    TapControl(d, IDOK);
  });
  foundMaps = g_MapView.GetVectorMapCount();
  const TMdmMap* north = g_MapView.FindVectorMapByPath("north");
  ASSERT_NE(north, nullptr);
  const uint32_t northScale = north->HeaderScale();
  const std::string foundFile = found.substr(found.rfind('\\') + 1);
  const std::wstring foundName(foundFile.begin(), foundFile.begin() + long(foundFile.rfind('.')));
  // North assigned and given another scale, the found map assigned again (north saved with that
  // scale as it is let go), then a new working map made over north's file.
  harness::AnswerMessageBox(L"", IDOK);
  RunEditor([&](HWND d) {
    SelectLine(d, L"north");
    TapControl(d, TProjectMapsDlg::kAssign);
    harness::OnDialog(TNewWorkMapDlg::kTemplate, [&](HWND n) { ChooseOtherScale(n, northScale, northScale); });
    TapControl(d, TProjectMapsDlg::kProperties);
    SelectLine(d, foundName);
    TapControl(d, TProjectMapsDlg::kAssign);
    NewMapAt(L"\\Other\\", L"north.mdm");
    TapControl(d, TProjectMapsDlg::kNewWorkMap);
    TapControl(d, TProjectMapsDlg::kCancel);
  });
  EXPECT_FALSE(OnCard(L"\\Other\\north.mdm.replaced"));
  ExpectAsFound();
  TMdmMap onCard;
  ASSERT_EQ(onCard.OpenHeader("\\Other\\north.mdm"), 0);
  EXPECT_EQ(onCard.HeaderScale(), northScale);
  north = g_MapView.FindVectorMapByPath("north");
  ASSERT_NE(north, nullptr);
  EXPECT_EQ(north->HeaderScale(), northScale);
}
