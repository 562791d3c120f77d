// What the rest of the device layer may ask of the dialogs it runs.
#pragma once

#include "platform/win.h"

namespace vplat::ui {

// True once EndDialog was called for `dialog`: a modal dialog's window stays until its loop has
// returned, but the user can no longer see or reach it.
bool DialogEnded(HWND dialog);

}  // namespace vplat::ui
