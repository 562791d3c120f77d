#include "base/input_mode.h"
#include "platform/fresh_state.h"

namespace {
uint8_t g_inputMode = input_mode::kNormal;
InputModeWatcher g_watcher = nullptr;
// The watcher stays: the program installs it from a static constructor, before any case.
const vplat::FreshStateHook kFresh(2, [] { g_inputMode = input_mode::kNormal; });

// Every change, and every refused request, ends here: the watcher sets each button that stands
// for a mode from the mode in force, so none can show a mode the taps do not get.
void Tell() {
  if (g_watcher) g_watcher(g_inputMode);
}
}  // namespace

uint8_t GetInputMode() { return g_inputMode; }

void SetInputModeDirect(uint8_t mode) {
  if (mode >= input_mode::kFirst && mode <= input_mode::kLast) g_inputMode = mode;
  Tell();
}

bool SetInputMode(uint8_t mode, int) {
  if (mode < input_mode::kFirst || mode > input_mode::kLast) return false;
  const bool taken = !(input_mode::IsPanelMode(g_inputMode) && mode != input_mode::kNormal);
  if (taken) g_inputMode = mode;
  Tell();
  return taken;
}

void EndInputMode(uint8_t mode) {
  if (g_inputMode != mode) return;
  g_inputMode = input_mode::kNormal;
  Tell();
}

void SetInputModeWatcher(InputModeWatcher watcher) { g_watcher = watcher; }
