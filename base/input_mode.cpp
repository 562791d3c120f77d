#include "base/input_mode.h"

#include "platform/fresh_state.h"
#include "platform/win.h"

namespace {
uint8_t g_inputMode = input_mode::kNormal;
// While a one-tap mode is in force: the mode it borrowed the map from.
uint8_t g_lender = input_mode::kNormal;
InputModeWatcher g_watcher = nullptr;
// The watcher stays: the program installs it from a static constructor, before any case.
const vplat::FreshStateHook kFresh(2, [] {
  g_inputMode = input_mode::kNormal;
  g_lender = input_mode::kNormal;
});

// Every change, and every refused request, ends here: the watcher sets each button that stands
// for a mode from the mode in force, so none can show a mode the taps do not get.
void Tell() {
  if (g_watcher) g_watcher(g_inputMode);
}

bool InRange(uint8_t mode) { return mode >= input_mode::kFirst && mode <= input_mode::kLast; }

}  // namespace

uint8_t GetInputMode() { return g_inputMode; }

uint8_t GetHoldingInputMode() {
  return input_mode::IsOneTapMode(g_inputMode) ? g_lender : g_inputMode;
}

bool CanSetInputMode(uint8_t mode) {
  if (!InRange(mode)) return false;
  const uint8_t holder = GetHoldingInputMode();
  if (!input_mode::IsPanelMode(holder)) return true;
  // kNormal too: a panel lets go by ending its own mode, so no other can take its map away.
  return mode == holder || mode == input_mode::kMoveEditedPoint;
}

bool SetInputMode(uint8_t mode, int) {
  if (!InRange(mode)) return false;
  if (!CanSetInputMode(mode)) {
    MessageBeep(MB_OK);  // the panel's drawing keeps the map
    Tell();
    return false;
  }
  if (input_mode::IsOneTapMode(mode)) {
    // A one-tap mode over another takes over its loan: the map goes back to the first lender.
    if (!input_mode::IsOneTapMode(g_inputMode)) g_lender = g_inputMode;
  } else {
    g_lender = input_mode::kNormal;
  }
  g_inputMode = mode;
  Tell();
  return true;
}

void EndInputMode(uint8_t mode) {
  if (g_inputMode != mode) {
    // A panel's mode that ends while a one-tap mode has its map: the loan comes back to normal.
    if (input_mode::IsOneTapMode(g_inputMode) && g_lender == mode) g_lender = input_mode::kNormal;
    return;
  }
  g_inputMode = input_mode::IsOneTapMode(mode) ? g_lender : input_mode::kNormal;
  g_lender = input_mode::kNormal;
  Tell();
}

void SetInputModeWatcher(InputModeWatcher watcher) { g_watcher = watcher; }
