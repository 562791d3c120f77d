// The project editor as the user works it: a map line chosen by its name, made the working map;
// a map added from the file browser, moved to the top of the list when asked.
#pragma once

#include <string>

#include "base/ui/file_browser.h"
#include "platform/harness.h"
#include "platform/win.h"
#include "tests/support/browser_taps.h"
#include "tools/sampledata/mdm_writer.h"
#include "view/project_maps_dlg.h"

namespace editor_taps {

// Scripts the next project editor: the line whose text holds `name` chosen, "working map", OK.
inline void AssignWorkingMapOnOpen(const std::wstring& name) {
  harness::OnDialog(TProjectMapsDlg::kTemplate, [name](HWND d) {
    const HWND list = GetDlgItem(d, TProjectMapsDlg::kList);
    const int lines = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < lines; ++i) {
      wchar_t text[300] = {};
      SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
      if (std::wstring(text).find(name) != std::wstring::npos)
        SendMessageW(list, LB_SETCURSEL, WPARAM(i), 0);
    }
    SendMessageW(d, WM_COMMAND, TProjectMapsDlg::kAssign, 0);
    SendMessageW(d, WM_COMMAND, IDOK, 0);
  });
}

// Scripts the next project editor: Add, `file` chosen in the browser (opened where
// "LastPathMap" says), its line moved to the top with Up when `first`, OK.
inline void AddMapOnOpen(const std::wstring& file, bool first) {
  harness::OnDialog(TFileBrowser::kOpenTemplate,
                    [file](HWND b) { test_taps::ChooseInBrowser(b, file); });
  harness::OnDialog(TProjectMapsDlg::kTemplate, [file, first](HWND d) {
    test_taps::TapControl(d, TProjectMapsDlg::kAdd);
    const HWND list = GetDlgItem(d, TProjectMapsDlg::kList);
    const int lines = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    const std::wstring name = file.substr(0, file.rfind(L'.'));
    int at = -1;
    for (int i = 0; i < lines; ++i) {
      wchar_t text[300] = {};
      SendMessageW(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
      if (std::wstring(text).find(name) != std::wstring::npos) at = i;
    }
    ASSERT_GE(at, 0);
    SendMessageW(list, LB_SETCURSEL, WPARAM(at), 0);
    for (int k = 0; first && k < lines; ++k) test_taps::TapControl(d, TProjectMapsDlg::kUp);
    test_taps::TapControl(d, IDOK);
  });
}

// The region's sheet drawn in zone 9, from another tool (not written by this program, so its
// zone counts in the view's): 10 km square, centimetres. Beside the demo town of zone 7 it moves
// the view's zone to 8; moved first, to 9.
inline bool WriteZone9Sheet(const std::string& hostPath, const char* library) {
  sample::MdmSpec sheet;
  sheet.library = library;
  sheet.unitExponent = 1;
  sheet.writtenFlag = false;
  sheet.x1 = 6180000;
  sheet.y1 = 9400000;
  sheet.x2 = 6190000;
  sheet.y2 = 9410000;
  return sample::WriteMdm(hostPath, sheet);
}

}  // namespace editor_taps
