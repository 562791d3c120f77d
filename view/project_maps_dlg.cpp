#include "view/project_maps_dlg.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/idle_clock.h"
#include "base/ini_file.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "base/program_host.h"
#include "base/text_utils.h"
#include "base/ui/file_browser.h"
#include "geodesy/gauss_kruger.h"
#include "maps/mdm_settings.h"
#include "maps/object_library.h"
#include "maps/user_layer.h"
#include "platform/fresh_state.h"
#include "view/map_view.h"
#include "view/project_dialog_host.h"

TProjectMapsDlg g_ProjectMapsDlg;
namespace {
const vplat::FreshStateHook kFresh(4, [] { vplat::Renew(g_ProjectMapsDlg); });
}  // namespace

namespace {

constexpr size_t kMaxPath = 255;  // bytes of a device path

const wchar_t kMapFilters[] =
    L"MDM Maps (*.mdm)\0*.mdm\0Raster Maps (*.jpg, *.tif)\0*.jpg,*.tif\0All Documents (*.*)\0*.*\0";
// The project filter list, its description in the current language.
std::wstring ProjectFilters() {
  using namespace std::string_literals;
  return g_Lang.GetText(lang_id::kDlgPEPrjFilter) + L"\0*.mpj\0All Documents (*.*)\0*.*\0"s;
}

// Whether the path's extension is `known` (lower case, with its dot), letter case aside.
bool ExtensionIs(const char* path, const char* known) {
  char ext[256];
  GetExtension(ext, path, sizeof ext);
  const char* a = ext;
  const char* b = known;
  while (*a && *b && (*a | 0x20) == *b) ++a, ++b;
  return !*a && !*b;
}

// Whether OpenFile takes files of this extension; another one (picked under "*.*") opens nothing.
bool OpensExtension(const char* path) {
  for (const char* known : {".mdm", ".jpg", ".tif", ".mpj"})
    if (ExtensionIs(path, known)) return true;
  return false;
}

// The browser's folder plus one chosen name as an 8-bit device path; empty when it passes 255
// bytes or holds a character the path page cannot hold (it would name another file).
std::string ChosenPath(const TFileBrowser& browser, const std::wstring& name) {
  std::string path;
  if (!WideToPathExact(browser.folder + name, &path) || path.size() > kMaxPath) return "";
  return path;
}

std::string FirstChosenPath(const TFileBrowser& browser) {
  return browser.fileNames.empty() ? std::string() : ChosenPath(browser, browser.fileNames[0]);
}

// The browser's icons and filters, started in the folder that the settings key remembers.
void PrepareBrowser(TFileBrowser& browser, const wchar_t* filters, const char* folderKey) {
  browser.AddIcons(nullptr, TFileBrowser::kFolderIcon, TFileBrowser::kFileIcon,
                   TFileBrowser::kProgramIcon);
  browser.SetFilters(filters);
  std::string folder;
  if (g_Ini.GetString(folderKey, folder)) browser.folder = PathToWide(folder);
}

// The browsers take the whole screen: over the project dialog alone their buttons would fall
// below its bottom edge.
RECT ScreenArea() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

int Ask(HWND owner, int32_t textId, UINT buttons) {
  return MessageBoxW(owner, g_Lang.GetText(textId), g_Lang.GetText(lang_id::kMsgConf),
                     buttons | MB_ICONQUESTION);
}

INT_PTR CALLBACK ProjectMapsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  g_IdleClock.OnUserInput(message);
  TProjectMapsDlg& d = g_ProjectMapsDlg;
  d.dialog = dialog;
  switch (message) {
    case WM_INITDIALOG:
      d.Open(dialog);
      return TRUE;
    case WM_COMMAND:
      // List notifications carry the list's id; only buttons act.
      if (LOWORD(wParam) != TProjectMapsDlg::kList) d.OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK WaitProc(HWND box, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  g_Lang.TranslateDialog(box);
  return TRUE;
}

}  // namespace

int TProjectMapsDlg::Run(HWND owner, HINSTANCE inst, TMapView* mapView) {
  instance = inst;
  view = mapView;
  if (!view) return 0;
  const INT_PTR result =
      DialogBoxParamW(inst, MAKEINTRESOURCEW(kTemplate), owner, ProjectMapsProc, 0);
  CloseWaitBox();
  dialog = nullptr;
  ProgramHost().InvalidateMainView(1);
  return result == 1 || result == 4 ? int(result) : 0;
}

std::string TProjectMapsDlg::BackupPath() {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::string path = WideToPath(module);
  if (path.size() > kMaxPath) path.resize(kMaxPath);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
  StripExtension(buffer);
  return std::string(buffer) + ".prj.bak";
}

void TProjectMapsDlg::ShowOpenFailure(int result) {
  int32_t id;
  switch (result) {
    case 0:
    case TMapView::kProjectNotAProject:  // the view named the file in its own message
      return;
    case 1:
      id = lang_id::kMsgBadFileFormat;
      break;
    case 2:
      id = lang_id::kMsgFileNotFound;
      break;
    case 3:
      id = lang_id::kMsgNoMemory;
      break;
    case 5:
      id = lang_id::kMsgObjLib;
      break;
    default:
      id = lang_id::kMsgOpenFileErr;
      break;
  }
  MessageBoxW(nullptr, g_Lang.GetText(id), nullptr, MB_OK);
}

TUserLayer* TProjectMapsDlg::Layer() const { return view ? view->workingLayer : nullptr; }

bool TProjectMapsDlg::LayerHasWorkingMap() const {
  TUserLayer* layer = Layer();
  return layer && layer->open && layer->map;
}

bool TProjectMapsDlg::MustKeepWorkingMap() const {
  TProjectDialogHost& host = ProjectDialogHost();
  return host.IsGpsPortOpen() || host.IsToolPanelShown() || host.IsVertexBarShown();
}

int TProjectMapsDlg::Selection() const {
  const LRESULT sel = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
  return sel == LB_ERR ? -1 : int(sel);
}

void TProjectMapsDlg::Open(HWND dlg) {
  dialog = dlg;
  SHINITDLGINFO info{};
  info.dwMask = SHIDIM_FLAGS;
  info.hDlg = dlg;
  info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIPDOWN | SHIDIF_FULLSCREENNOMENUBAR;
  SHInitDialog(&info);
  RECT area{};
  ProgramHost().FitDialogToMainWindow(&area, dlg);
  g_Lang.TranslateDialog(dlg);
  if (HWND main = ProgramHost().MainWindow()) SHFullScreen(main, SHFS_SHOWSIPBUTTON);
  FillList(-1);
  const std::string backup = BackupPath();
  backupWritten = view->SaveProject(backup.c_str()) == 0 && FileExists(backup.c_str());
  modified = 0;
  workingMap.Begin();
}

void TProjectMapsDlg::NoteWorkingMap() {
  const TMdmMap* map = LayerHasWorkingMap() ? Layer()->map : nullptr;
  workingMap.Write("path", map ? std::optional<std::string>(map->path) : std::nullopt, true);
}

void TProjectMapsDlg::FillList(int select) {
  const HWND list = GetDlgItem(dialog, kList);
  int raster = 0, vector = 0;
  view->FillMapListBox(list, &raster, &vector);
  rasterRows = raster;
  vectorRows = vector;
  if (select >= 0 && select < raster + vector) SendMessageW(list, LB_SETCURSEL, WPARAM(select), 0);
  char name[256] = {};
  if (LayerHasWorkingMap()) GetFileNamePart(name, Layer()->map->path, sizeof name);
  SetDlgItemTextW(dialog, kWorkMapName, PathToWide(name).c_str());
}

void TProjectMapsDlg::OnCommand(int id) {
  switch (id) {
    case kUp:
      MoveUp();
      break;
    case kDown:
      MoveDown();
      break;
    case kDelete:
      Delete();
      break;
    case kDeleteAll:
      DeleteAll();
      break;
    case kAdd:
      AddMaps();
      break;
    case kLoad:
      LoadProject();
      break;
    case kSave:
      SaveProjectAs();
      break;
    case kNewWorkMap:
      NewWorkingMap();
      break;
    case kAssign:
      AssignWorkingMap();
      break;
    case kProperties:
      EditProperties();
      break;
    case IDOK:
      Finish(1);
      break;
    case kCancel:
    case IDCANCEL:  // Escape
      Finish(4);
      break;
    default:
      break;
  }
}

void TProjectMapsDlg::MoveUp() {
  const int sel = Selection();
  // A map not found has no place among the open ones to move to.
  if (sel <= 0 || sel >= rasterRows + vectorRows) return;
  int moved = sel;
  if (sel < rasterRows) {
    if (view->MoveRasterMap(sel, sel - 1)) moved = sel - 1;
  } else {
    const int v = sel - rasterRows;
    const bool isWorking = LayerHasWorkingMap() && v == vectorRows - 1;
    if (v > 0 && !isWorking && view->MoveVectorMap(v, v - 1)) moved = sel - 1;
  }
  FillList(moved);
  modified = 1;
}

void TProjectMapsDlg::MoveDown() {
  const int sel = Selection();
  if (sel < 0 || sel >= rasterRows + vectorRows) return;
  bool moved = false;
  if (sel < rasterRows) {
    if (sel < rasterRows - 1) moved = view->MoveRasterMap(sel, sel + 1) != 0;
  } else {
    const int v = sel - rasterRows;
    const int last = LayerHasWorkingMap() ? vectorRows - 2 : vectorRows - 1;
    if (v < last) moved = view->MoveVectorMap(v, v + 1) != 0;
  }
  if (!moved) return;
  FillList(sel + 1);
  modified = 1;
}

void TProjectMapsDlg::Delete() {
  const int sel = Selection();
  if (sel < 0) return;
  const int rows = int(SendDlgItemMessageW(dialog, kList, LB_GETCOUNT, 0, 0));
  if (sel >= rasterRows + vectorRows) {
    // A map not found: its kept line goes, and the project stops naming it.
    view->RemoveUnopenedLine(sel - rasterRows - vectorRows);
    FillList(sel < rows - 1 ? sel : sel - 1);
    modified = 1;
    return;
  }
  if (sel < rasterRows) {
    view->RemoveRasterMap(sel);
  } else {
    const int v = sel - rasterRows;
    if (v == vectorRows - 1 && LayerHasWorkingMap() && ProjectDialogHost().IsGpsPortOpen()) return;
    // The view closes the layer first when this is the map it holds; another map's removal
    // leaves the working map attached.
    view->RemoveVectorMap(v);
  }
  FillList(sel < rasterRows + vectorRows - 1 ? sel : sel - 1);
  modified = 1;
}

void TProjectMapsDlg::DeleteAll() {
  if (Ask(dialog, lang_id::kMsgDelAllConf, MB_YESNO) != IDYES) return;
  TUserLayer* layer = Layer();
  // A working map whose save failed stays (its layer said so).
  if (MustKeepWorkingMap() || (layer && layer->open && !layer->Close())) {
    view->KeepWorkingMapOnly();
  } else {
    view->CloseAllMaps();
  }
  FillList(-1);
  modified = 1;
}

void TProjectMapsDlg::OpenWaitBox() {
  CloseWaitBox();
  waitBox = CreateDialogParamW(instance, MAKEINTRESOURCEW(kWaitTemplate), dialog, WaitProc, 0);
  if (!waitBox) return;
  SetWindowPos(waitBox, HWND_TOP, 0, 0, 240, 100, SWP_SHOWWINDOW);
  UpdateWindow(waitBox);
}

void TProjectMapsDlg::CloseWaitBox() {
  if (waitBox && IsWindow(waitBox)) DestroyWindow(waitBox);
  waitBox = nullptr;
}

void TProjectMapsDlg::AddMaps() {
  NoteWorkingMap();  // a project added may bring its own
  OpenWaitBox();
  TFileBrowser browser(dialog, instance);
  const RECT area = ScreenArea();
  PrepareBrowser(browser, kMapFilters, "LastPathMap");
  browser.filterIndex = g_Ini.GetInt("LastFilterMap");
  if (browser.RunOpen(TFileBrowser::kOpenTemplate, &area)) {
    g_Ini.SetString("LastPathMap", WideToPath(browser.folder).c_str());
    g_Ini.SetInt("LastFilterMap", browser.filterIndex);
    for (const std::wstring& name : browser.fileNames) {
      const std::string path = ChosenPath(browser, name);
      if (path.empty()) {
        ShowOpenFailure(2);  // no device path: cutting it would open another file
        continue;
      }
      // An extension the project does not take (picked under "*.*") opens nothing. A project
      // added keeps the working map where Load keeps it (a walk recording into it, a drawing).
      const bool project = ExtensionIs(path.c_str(), ".mpj");
      const int rc = !OpensExtension(path.c_str()) ? 1
                     : project ? view->OpenProject(path.c_str(), Layer(), MustKeepWorkingMap() ? 1 : 0)
                               : view->OpenFile(path.c_str(), Layer(), 1);
      ShowOpenFailure(rc);
    }
    modified = 1;
    FillList(-1);
  }
  CloseWaitBox();
}

void TProjectMapsDlg::LoadProject() {
  NoteWorkingMap();
  OpenWaitBox();
  TFileBrowser browser(dialog, instance);
  const RECT area = ScreenArea();
  PrepareBrowser(browser, ProjectFilters().c_str(), "LastPathPrj");
  if (browser.RunOpen(TFileBrowser::kOpenTemplate, &area)) {
    g_Ini.SetString("LastPathPrj", WideToPath(browser.folder).c_str());
    const std::string path = FirstChosenPath(browser);
    if (path.empty()) {
      ShowOpenFailure(2);
    } else {
      ShowOpenFailure(view->OpenProject(path.c_str(), Layer(), MustKeepWorkingMap() ? 1 : 0));
    }
  }
  modified = 1;
  FillList(-1);
  CloseWaitBox();
}

void TProjectMapsDlg::SaveProjectAs() {
  OpenWaitBox();
  TFileBrowser browser(dialog, instance);
  const RECT area = ScreenArea();
  PrepareBrowser(browser, ProjectFilters().c_str(), "LastPathPrj");
  browser.defaultExtension = L".mpj";
  if (browser.RunSave(TFileBrowser::kSaveTemplate, &area)) {
    g_Ini.SetString("LastPathPrj", WideToPath(browser.folder).c_str());
    const std::string path = FirstChosenPath(browser);
    // A project that was not written is said so, not passed over as saved.
    if (path.empty() || view->SaveProject(path.c_str()) != 0)
      ShowOpenFailure(9);
  }
  modified = 1;
  FillList(-1);
  CloseWaitBox();
}

void TProjectMapsDlg::NewWorkingMap() {
  TWorkMapParams params;
  if (g_NewWorkMapDlg.Run(dialog, instance, &params) != 1) return;
  NoteWorkingMap();
  modified = 1;  // even a map not made may have let the old one go
  if (CreateWorkingMap(params)) FillList(-1);
}

int TProjectMapsDlg::CreateWorkingMap(const TWorkMapParams& params) {
  // A working map whose library does not read could type and draw nothing it records, and the
  // project would bring the library error back at every start: it is not made.
  if (!view->libraries.FindByName(params.library)) {
    ShowLibraryMissing(view->libraries.result);
    return 0;
  }
  double extents[6] = {};
  view->GetExtents(extents);
  double cx, cy;
  if (extents[0] != 0 || extents[1] != 0 || extents[3] != 0 || extents[4] != 0) {
    cx = (extents[0] + extents[3]) / 2;
    cy = (extents[1] + extents[4]) / 2;
  } else {
    // The marker's position counts only while it holds a fix; before the first one the view
    // holds (0, 0) in no zone, where no map can be made.
    TProjectDialogHost& host = ProjectDialogHost();
    if (host.IsGpsPortOpen() && host.HasValidFix() && view->gpsState == 1 &&
        view->GpsPlane(&cx, &cy)) {
    } else {
      if (Ask(dialog, lang_id::kMsgCreateWMConf, MB_OKCANCEL) != IDOK) return 0;
      view->GetCenter(&cx, &cy, 0);
    }
    // The view's zone becomes the zone the centre is written in: the view's own while the
    // easting's prefix names it (in the overlap near a zone edge the maps' zone is kept), else
    // (a fix in another region, two zones from home) the zone whose band holds the centre's
    // ground, the centre taken into it; the view's numbers read in the zone their prefix names
    // would lie hundreds of kilometres off.
    uint8_t written = 0;
    if (!view->Ground(cx, cy).InWritable(view->zone, &cx, &cy, &written) || !IsGkZone(written))
      written = GkZoneOfPlane(cx, cy);
    view->SetZone(written);
  }
  TUserLayer* layer = Layer();
  auto refuse = [&] {
    const std::wstring text = FormatLangText(lang_id::kMsgSaveFileErrS, PathToWide(params.path).c_str());
    MessageBoxW(dialog, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
    return 0;
  };
  // A file whose aside name is taken (left by a reset in an earlier run) is refused before the
  // working map is let go: the refusal changes nothing.
  if (FileExists(params.path) && !CanSetAside(params.path)) return refuse();
  // The old working map is saved and let go first; when its save failed it stays the working
  // map (the layer told the user) and no new one is made over it.
  if (layer && layer->open && !layer->Close()) return 0;
  // A file of that name (the working map's own, just saved, included) steps aside until OK, so
  // that Cancel can put it back; a file that cannot step aside is not replaced.
  if (FileExists(params.path) && !SetAside(params.path)) return refuse();
  const int same = view->FindVectorMapIndex(params.path);
  if (same >= 0 && !view->RemoveVectorMap(same)) return 0;
  if (!view->CreateVectorMap(params.path, params.library)) return 0;
  if (!layer) return 0;
  if (layer->Attach(view->WorkingMapHost(), view->GetVectorMapCount() - 1))
    layer->CreateMap(uint32_t(params.scale), -2, cx, cy, view->zone);
  view->UpdateLayers(0);
  return 1;
}

bool TProjectMapsDlg::CanSetAside(const std::string& path) const {
  // Made in this run over a file already aside: the file there now is this run's own map.
  for (const std::string& p : setAside)
    if (TMapView::SamePath(p.c_str(), path.c_str())) return true;
  const std::string aside = path + ".replaced";
  return aside.size() <= kMaxPath && !FileExists(aside.c_str());
}

bool TProjectMapsDlg::SetAside(const std::string& path) {
  for (const std::string& p : setAside)
    if (TMapView::SamePath(p.c_str(), path.c_str())) return true;
  if (!CanSetAside(path)) return false;
  const std::string aside = path + ".replaced";
  if (!MoveFileW(PathToWide(path).c_str(), PathToWide(aside).c_str())) return false;
  setAside.push_back(path);
  // Properties noted under this name so far are the old file's; the new map's are not noted.
  if (!workingMap.Owns(kScaleOf + path) && !workingMap.Owns(kLibraryOf + path)) madeOver.push_back(path);
  return true;
}

void TProjectMapsDlg::PutAsideFilesBack() {
  // A new map made over a file set aside is let go first (saved under that name), then the file
  // takes its name again. A map whose save failed stays working and the layer told the user: its
  // next save would write over the name, so the old file then stays beside it, under its aside
  // name.
  for (const std::string& path : setAside) {
    const bool held =
        LayerHasWorkingMap() && view->GetVectorMap(view->FindVectorMapIndex(path.c_str())) == Layer()->map;
    if (held && !Layer()->Close()) continue;
    const std::wstring name = PathToWide(path), aside = PathToWide(path + ".replaced");
    MoveFileExW(aside.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  setAside.clear();
  madeOver.clear();
}

void TProjectMapsDlg::DropAsideFiles() {
  // A new map that never reached the card (a full one) leaves the name to the old file until
  // its own save writes it.
  for (const std::string& path : setAside) {
    const std::wstring aside = PathToWide(path + ".replaced");
    if (FileExists(path.c_str()))
      DeleteFileW(aside.c_str());
    else
      MoveFileW(aside.c_str(), PathToWide(path).c_str());
  }
  madeOver.clear();
  setAside.clear();
}

void TProjectMapsDlg::AssignWorkingMap() {
  const int sel = Selection();
  if (sel < 0) return;
  const int v = sel - rasterRows;
  if (v < 0 || v >= vectorRows) return;  // a raster map, or a map not found
  // Only a map made for a working map (written by this program) is taken without asking.
  if (!view->IsVectorMapSaved(v) && Ask(dialog, lang_id::kMsgSetWMConf, MB_OKCANCEL) != IDOK) return;
  TUserLayer* layer = Layer();
  NoteWorkingMap();
  // The old working map goes first; when its save failed it stays working (the user was told).
  if (layer && layer->open && !layer->Close()) return;
  modified = 1;
  view->MoveVectorMapToEnd(v);
  if (layer) layer->Attach(view->WorkingMapHost(), view->GetVectorMapCount() - 1);
  // Refilled also when the map could not be attached: the old working map is closed by then.
  FillList(-1);
}

void TProjectMapsDlg::EditProperties() {
  if (!LayerHasWorkingMap()) return;
  TMdmMap* map = Layer()->map;
  TWorkMapParams params;
  params.propertiesMode = 1;
  std::snprintf(params.path, sizeof params.path, "%s", map->path);
  std::snprintf(params.library, sizeof params.library, "%s", map->libraryName);
  params.scale = int32_t(map->HeaderScale());
  if (g_NewWorkMapDlg.Run(dialog, instance, &params) != 1) return;
  NoteWorkingMap();
  // Kept by the map they belong to: a map assigned or made in this run has properties of its own.
  const std::string of = map->path;
  // A map made over a file set aside: Cancel gives that file back whole, and what the new map
  // had would be put on the map the file holds.
  bool overAside = false;
  for (const std::string& p : madeOver) overAside = overAside || TMapView::SamePath(p.c_str(), of.c_str());
  if (!overAside) {
    workingMap.Write(kScaleOf + of, std::to_string(map->HeaderScale()), true);
    workingMap.Write(kLibraryOf + of, std::string(map->libraryName), true);
  }
  if (params.scale > 0) map->SetNominalScale(uint32_t(params.scale));
  const int last = view->GetVectorMapCount() - 1;
  if (params.library[0] && view->GetVectorMap(last) == map) view->SetMapLibrary(last, params.library);
  Layer()->SetModified();
  modified = 1;
}

void TProjectMapsDlg::PutBackWorkingMap(const std::string& backup) {
  struct TProperties {
    std::optional<std::string> scale, library;
  };
  std::optional<std::string> path;
  bool changed = false;
  std::vector<std::pair<std::string, TProperties>> properties;  // by the path of their map
  auto of = [&](const std::string& map) -> TProperties& {
    for (auto& [p, v] : properties)
      if (p == map) return v;
    return properties.emplace_back(map, TProperties{}).second;
  };
  for (const auto& [key, value] : workingMap.TakeBack()) {
    if (key == "path") path = value, changed = true;
    if (key.rfind(kScaleOf, 0) == 0) of(key.substr(kScaleOf.size())).scale = value;
    if (key.rfind(kLibraryOf, 0) == 0) of(key.substr(kLibraryOf.size())).library = value;
  }
  // The view finds a map by its path as the card does, letter case aside.
  auto isWorking = [&](const std::optional<std::string>& p) {
    return p && LayerHasWorkingMap() &&
           view->GetVectorMap(view->FindVectorMapIndex(p->c_str())) == Layer()->map;
  };
  // The properties go back on the map they were changed on while it is the working map: the one
  // held now before it is let go (its save then writes them), the found one once attached again.
  // A path whose file is set aside holds a new map now: what was noted there is the set-aside
  // file's, which takes it once it has its name back.
  auto isAside = [&](const std::string& p) {
    for (const std::string& a : setAside)
      if (TMapView::SamePath(a.c_str(), p.c_str())) return true;
    return false;
  };
  auto putBackProperties = [&]() -> std::optional<std::string> {
    for (const auto& [p, v] : properties) {
      if (!isWorking(p) || isAside(p) || (!v.scale && !v.library)) continue;
      TMdmMap* map = Layer()->map;
      if (v.scale) map->SetNominalScale(uint32_t(std::stoul(*v.scale)));
      const int last = view->GetVectorMapCount() - 1;
      if (v.library && !v.library->empty() && view->GetVectorMap(last) == map)
        view->SetMapLibrary(last, v.library->c_str());
      Layer()->SetModified();
      return p;
    }
    return std::nullopt;
  };
  const std::optional<std::string> first = putBackProperties();
  // Before the backup reads the maps again: a replaced file is the one the project names.
  PutAsideFilesBack();
  const bool held = LayerHasWorkingMap();
  const bool same = !changed || isWorking(path) || (!held && !path);
  if (same && held) {
    // Keeping the working map keeps raster maps as well, and a raster map already held is not
    // added again: remove them so the backup's raster order and ranges return.
    while (view->GetRasterMapCount() > 0) view->RemoveRasterMap(view->GetRasterMapCount() - 1);
    view->OpenProject(backup.c_str(), Layer(), 1, false);
  } else {
    // Another working map held (a project loaded, one assigned or made), or none: it is saved
    // and let go, and the backup's "W" attaches the one the editor found. One whose save failed
    // stays attached (the layer told the user).
    view->OpenProject(backup.c_str(), Layer(), 0, false);
  }
  if (const std::optional<std::string> second = !isWorking(first) ? putBackProperties() : first) {
    for (auto& [p, v] : properties)
      if (p == *second) v = TProperties{};
  }
  if (first) {
    for (auto& [p, v] : properties)
      if (p == *first) v = TProperties{};
  }
  // A map whose properties were changed and that was let go in the editor's run was saved with
  // them then; it is no working map now, so its own file takes them back here.
  for (const auto& [p, v] : properties) {
    if (!v.scale && !v.library) continue;
    const uint32_t scale = v.scale ? uint32_t(std::stoul(*v.scale)) : 0;
    const char* library = v.library && !v.library->empty() ? v.library->c_str() : nullptr;
    if (!RewriteMapProperties(p.c_str(), scale, library)) {
      const std::wstring text = FormatLangText(lang_id::kMsgSaveFileErrS, PathToWide(p).c_str());
      MessageBoxW(dialog, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
      continue;
    }
    // The view read the file again from the backup before it was put back.
    const int i = view->FindVectorMapIndex(p.c_str());
    if (TMdmMap* held = view->GetVectorMap(i)) {
      if (scale) held->SetNominalScale(scale);
      if (library) view->SetMapLibrary(i, library);
    }
  }
}

bool TProjectMapsDlg::RewriteMapProperties(const char* path, uint32_t scale, const char* library) {
  TMdmMap map;
  if (map.OpenHeader(path) != kMdmOk || map.Load() != kMdmOk) return false;
  if (scale) map.SetNominalScale(scale);
  if (library) {
    std::snprintf(map.libraryName, sizeof map.libraryName, "%s", library);
    if (!map.SetStrAttr(0, mdm::kLibraryNameTag, map.libraryName)) return false;
  }
  map.working = 1;  // written as the working map's save writes it
  return map.Save(path, 0) == kMdmOk;
}

void TProjectMapsDlg::Finish(int result) {
  const std::string backup = BackupPath();
  if (result == 4 && modified && !(backupWritten && FileExists(backup.c_str()))) {
    // The copy the Cancel gives back could not be written when the editor opened (a full
    // card): the changes stay, and the user hears that Cancel did not undo them.
    MessageBoxW(dialog, g_Lang.GetText(lang_id::kMsgPrjCancelNotRestored), nullptr, MB_OK | MB_ICONEXCLAMATION);
  } else if (result == 4 && modified) {
    PutBackWorkingMap(backup);
  }
  // Kept: the replaced files are the user's choice (OK, or a Cancel that could not undo).
  DropAsideFiles();
  workingMap.Commit();
  DeleteFileW(PathToWide(backup).c_str());
  backupWritten = false;
  if (modified) ProgramHost().InvalidateMainView(1);
  EndDialog(dialog, result);
}
