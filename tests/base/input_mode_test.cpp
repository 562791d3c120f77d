// The input mode as state of its own: the range, the rule of the editing panels' modes, and the
// watcher that hears SetInputMode but not SetInputModeDirect.
#include "base/input_mode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> g_heard;

void Hear(uint8_t mode) { g_heard.push_back(mode); }

TEST(InputModeState, StartsNormalAndKeepsToTheRange) {
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);
  SetInputMode(0);
  SetInputMode(17);
  SetInputModeDirect(0);
  SetInputModeDirect(200);
  EXPECT_EQ(GetInputMode(), 1);
  SetInputMode(input_mode::kRuler);
  EXPECT_EQ(GetInputMode(), 4);
  SetInputModeDirect(input_mode::kMoveEditedPoint);
  EXPECT_EQ(GetInputMode(), 16);
}

TEST(InputModeState, APanelModeGivesWayOnlyToNormal) {
  for (uint8_t panel : {input_mode::kToolPanel, input_mode::kVertexEdit, input_mode::kSelection}) {
    SetInputModeDirect(input_mode::kNormal);
    SetInputMode(panel);
    SetInputMode(input_mode::kZoomFrame);
    SetInputMode(input_mode::kSelection == panel ? input_mode::kToolPanel : input_mode::kSelection);
    EXPECT_EQ(GetInputMode(), panel);
    // The direct setter knows no rule: a mode that ends by itself may leave a panel's mode.
    SetInputModeDirect(input_mode::kRoute);
    EXPECT_EQ(GetInputMode(), input_mode::kRoute);
    SetInputModeDirect(panel);
    SetInputMode(input_mode::kNormal);
    EXPECT_EQ(GetInputMode(), input_mode::kNormal);
  }
}

TEST(InputModeState, TheWatcherHearsTheModeInForceAfterEveryChangeAndRefusal) {
  g_heard.clear();
  SetInputModeWatcher([](uint8_t mode) {
    // The state is already the mode in force when the watcher runs.
    EXPECT_EQ(GetInputMode(), mode);
    Hear(mode);
  });
  EXPECT_TRUE(SetInputMode(input_mode::kZoomFrame));
  SetInputModeDirect(input_mode::kNormal);  // heard too: a mode that ends tells its buttons
  EXPECT_TRUE(SetInputMode(input_mode::kVertexEdit));
  // Refused by the panel rule: heard with the panel's mode, so the asking button goes back up.
  EXPECT_FALSE(SetInputMode(input_mode::kRuler));
  EXPECT_FALSE(SetInputMode(0));  // out of range: not heard
  // Letting go of a mode that is not in force changes nothing and tells nobody.
  EndInputMode(input_mode::kRuler);
  EXPECT_EQ(GetInputMode(), input_mode::kVertexEdit);
  EXPECT_TRUE(SetInputMode(input_mode::kNormal));
  EXPECT_TRUE(SetInputMode(input_mode::kNavigationPoint));
  EndInputMode(input_mode::kNavigationPoint);
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);
  SetInputModeWatcher(nullptr);
  SetInputMode(input_mode::kRoute);
  EXPECT_EQ(g_heard, (std::vector<int>{2, 1, 13, 13, 1, 5, 1}));
}

}  // namespace
