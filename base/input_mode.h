// The stylus input mode: one program-wide byte (1 to 16) that the view, the GPS, editing and
// search code read and set; what a tap on the map does depends on it. The state lives here so
// that every subsystem can reach it; app/ watches its changes (the command-bar buttons that go
// with a mode) and runs the pen strokes of each mode (app/input.h).
//
// SetInputMode is the one way in. It knows who holds the map:
// - Modes 12 to 14 belong to an editing panel. While a panel holds the map, a mode asked for
//   over it is refused with a beep, kNormal as well (only the panel's own mode is taken, and the
//   direction tap below); the asker's button is set back by the watcher. A panel lets go by
//   EndInputMode of its own mode, so one that hides never hands another panel's map to kNormal.
// - The one-tap modes (a navigation point, the GPS offset drag, the almanac base pick, the
//   direction tap) borrow the map for their tap and then give it back to the mode they took it
//   from, panel or not. Only the direction tap may borrow a panel's map: it finishes a point the
//   user has just placed and answered for, while the others are asked for by a button, which a
//   panel refuses as it refuses every other.
// Modes 6 to 9 have no use.
#pragma once

#include <cstdint>

namespace input_mode {

// A tap centres the view, a tap-and-hold selects the objects under the stylus.
constexpr uint8_t kNormal = 1;
constexpr uint8_t kZoomFrame = 2;
constexpr uint8_t kRulerOff = 3;  // asks the ruler to end; the mode becomes kNormal at once
constexpr uint8_t kRuler = 4;
constexpr uint8_t kNavigationPoint = 5;  // a tap sets the navigation point on the map
constexpr uint8_t kGpsOffset = 10;       // a drag sets the GPS offset
constexpr uint8_t kRoute = 11;           // a route by two taps
constexpr uint8_t kToolPanel = 12;
constexpr uint8_t kVertexEdit = 13;
constexpr uint8_t kSelection = 14;  // the selected-objects panel
constexpr uint8_t kAlmanacBase = 15;
constexpr uint8_t kMoveEditedPoint = 16;  // the next tap gives the edited point its direction

constexpr uint8_t kFirst = 1, kLast = 16;

// True for the modes of an editing panel (12 to 14).
constexpr bool IsPanelMode(uint8_t mode) { return mode >= kToolPanel && mode <= kSelection; }

// True for the modes that last one tap or drag and give the map back afterwards.
constexpr bool IsOneTapMode(uint8_t mode) {
  return mode == kNavigationPoint || mode == kGpsOffset || mode == kAlmanacBase ||
         mode == kMoveEditedPoint;
}

}  // namespace input_mode

uint8_t GetInputMode();
// The mode that holds the map: the mode in force, or the one a one-tap mode borrowed it from
// and gives it back to.
uint8_t GetHoldingInputMode();
// Whether SetInputMode would take `mode` now: a dialog that offers a pick on the map asks
// before it closes for the tap.
bool CanSetInputMode(uint8_t mode);
// The one way to change the mode (see above): false, with a beep, when the holder of the map
// refused it. Modes outside 1 to 16 change nothing and tell nobody. `flag` is always 0. The
// watcher is told either way, so a button toggled by the tap that asked is set back to the mode
// in force.
bool SetInputMode(uint8_t mode, int flag = 0);
// A mode that ends by itself (a point set, a frame drawn, a pick made), whose button is let go
// or whose panel lets go, and only that mode: in force, a one-tap mode gives the map back to the
// mode it took it from and any other mode gives it to kNormal; a panel's mode lent to a one-tap
// mode ends under it: the tap still comes, and then the map goes to kNormal. Letting a button
// go never hands another's map away.
void EndInputMode(uint8_t mode);

// Called after every change or refused request with the mode in force; null: none. The
// program's top installs it.
using InputModeWatcher = void (*)(uint8_t mode);
void SetInputModeWatcher(InputModeWatcher watcher);
