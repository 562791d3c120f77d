// The settings dialog as a user works it: a tab tapped in its strip (scrolled to with the strip's
// arrow when it is off the side), a check box tapped on its box.
#pragma once

#include "platform/harness.h"
#include "platform/win.h"

namespace settings_taps {

// Taps the tab in the strip, scrolling the strip with its right arrow until the tab shows.
inline void TapTab(HWND dialog, int tab) {
  HWND tabs = GetDlgItem(dialog, 2093);
  RECT client{};
  GetClientRect(tabs, &client);
  for (int i = 0; i < 12; ++i) {
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (r.left >= 0 && r.right <= client.right - 28) {
      ClientToScreen(tabs, &p);
      harness::Tap(p.x, p.y);
      return;
    }
    POINT arrow{r.left < 0 ? client.right - 21 : client.right - 7, 10};
    ClientToScreen(tabs, &arrow);
    harness::Tap(arrow.x, arrow.y);
  }
}

// Taps a check box on its box, at its left end.
inline void TapCheck(HWND page, int id) {
  RECT rc{};
  GetWindowRect(GetDlgItem(page, id), &rc);
  harness::Tap(rc.left + 6, (rc.top + rc.bottom) / 2);
}

}  // namespace settings_taps
