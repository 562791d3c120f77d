// The input mode as state of its own: the range, who holds the map (an editing panel refuses
// every other mode with a beep; the one-tap modes borrow the map and give it back to the mode
// they took it from), and the watcher that hears every change and refusal.
#include "base/input_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sys/winsys.h"

namespace {

std::vector<int> g_heard;

void Hear(uint8_t mode) { g_heard.push_back(mode); }

TEST(InputModeState, StartsNormalAndKeepsToTheRange) {
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);
  EXPECT_FALSE(SetInputMode(0));
  EXPECT_FALSE(SetInputMode(17));
  EXPECT_FALSE(SetInputMode(200));
  EXPECT_EQ(GetInputMode(), 1);
  SetInputMode(input_mode::kRuler);
  EXPECT_EQ(GetInputMode(), 4);
}

TEST(InputModeState, APanelRefusesEveryOtherModeWithABeepAndLetsGoByEndingItsOwn) {
  const uint8_t others[] = {input_mode::kNormal,      input_mode::kZoomFrame,
                            input_mode::kRuler,       input_mode::kNavigationPoint,
                            input_mode::kGpsOffset,   input_mode::kRoute,
                            input_mode::kAlmanacBase};
  for (uint8_t panel : {input_mode::kToolPanel, input_mode::kVertexEdit, input_mode::kSelection}) {
    ASSERT_EQ(GetInputMode(), input_mode::kNormal);
    ASSERT_TRUE(SetInputMode(panel));
    vplat::ClearRecordedBeeps();
    for (uint8_t mode : others) {
      EXPECT_FALSE(CanSetInputMode(mode)) << int(panel) << " " << int(mode);
      EXPECT_FALSE(SetInputMode(mode)) << int(panel) << " " << int(mode);
      EXPECT_EQ(GetInputMode(), panel);
    }
    // Another panel's mode is refused as well.
    EXPECT_FALSE(SetInputMode(panel == input_mode::kToolPanel ? input_mode::kSelection
                                                               : input_mode::kToolPanel));
    EXPECT_EQ(vplat::RecordedBeeps().size(), std::size(others) + 1);
    EXPECT_TRUE(SetInputMode(panel));  // its own, again
    // Another panel letting go leaves this one's map; its own end gives the map to kNormal.
    EndInputMode(panel == input_mode::kToolPanel ? input_mode::kSelection : input_mode::kToolPanel);
    EXPECT_EQ(GetInputMode(), panel);
    EndInputMode(panel);
    EXPECT_EQ(GetInputMode(), input_mode::kNormal);
    EXPECT_EQ(vplat::RecordedBeeps().size(), std::size(others) + 1);
  }
}

TEST(InputModeState, TheDirectionTapBorrowsAPanelsMapAndGivesItBack) {
  ASSERT_TRUE(SetInputMode(input_mode::kToolPanel));
  EXPECT_TRUE(SetInputMode(input_mode::kMoveEditedPoint));
  EXPECT_EQ(GetInputMode(), input_mode::kMoveEditedPoint);
  EXPECT_EQ(GetHoldingInputMode(), input_mode::kToolPanel);
  // The panel still holds the map under the borrow: a button asking for another mode is refused.
  EXPECT_FALSE(SetInputMode(input_mode::kRoute));
  EXPECT_FALSE(SetInputMode(input_mode::kNavigationPoint));
  EXPECT_EQ(GetInputMode(), input_mode::kMoveEditedPoint);
  EndInputMode(input_mode::kMoveEditedPoint);
  EXPECT_EQ(GetInputMode(), input_mode::kToolPanel);
  // A panel that lets go under the borrow: the tap then gives the map to the normal mode.
  EXPECT_TRUE(SetInputMode(input_mode::kMoveEditedPoint));
  EndInputMode(input_mode::kToolPanel);
  EXPECT_EQ(GetInputMode(), input_mode::kMoveEditedPoint);
  EndInputMode(input_mode::kMoveEditedPoint);
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);
}

TEST(InputModeState, AOneTapModeGivesTheMapBackToTheModeItTookItFrom) {
  for (uint8_t lender : {input_mode::kNormal, input_mode::kZoomFrame, input_mode::kRuler,
                         input_mode::kRoute}) {
    for (uint8_t tap : {input_mode::kNavigationPoint, input_mode::kGpsOffset,
                        input_mode::kAlmanacBase, input_mode::kMoveEditedPoint}) {
      SetInputMode(input_mode::kNormal);
      ASSERT_TRUE(SetInputMode(lender));
      ASSERT_TRUE(SetInputMode(tap));
      EndInputMode(tap);
      EXPECT_EQ(GetInputMode(), lender) << int(lender) << " " << int(tap);
    }
  }
  // One one-tap mode over another: the map goes back to the first lender.
  SetInputMode(input_mode::kRoute);
  SetInputMode(input_mode::kNavigationPoint);
  SetInputMode(input_mode::kMoveEditedPoint);
  EndInputMode(input_mode::kMoveEditedPoint);
  EXPECT_EQ(GetInputMode(), input_mode::kRoute);
  // A mode asked for over a one-tap mode replaces it and owes nothing back.
  SetInputMode(input_mode::kNavigationPoint);
  SetInputMode(input_mode::kZoomFrame);
  EndInputMode(input_mode::kZoomFrame);
  EXPECT_EQ(GetInputMode(), input_mode::kNormal);
}

TEST(InputModeState, TheWatcherHearsTheModeInForceAfterEveryChangeAndRefusal) {
  g_heard.clear();
  SetInputModeWatcher([](uint8_t mode) {
    // The state is already the mode in force when the watcher runs.
    EXPECT_EQ(GetInputMode(), mode);
    Hear(mode);
  });
  EXPECT_TRUE(SetInputMode(input_mode::kZoomFrame));
  EndInputMode(input_mode::kZoomFrame);  // heard too: a mode that ends tells its buttons
  EXPECT_TRUE(SetInputMode(input_mode::kVertexEdit));
  // Refused by the panel: heard with the panel's mode, so the asking button goes back up.
  EXPECT_FALSE(SetInputMode(input_mode::kRuler));
  EXPECT_FALSE(SetInputMode(0));  // out of range: not heard
  // Letting go of a mode that is not in force changes nothing and tells nobody.
  EndInputMode(input_mode::kRuler);
  EXPECT_EQ(GetInputMode(), input_mode::kVertexEdit);
  EXPECT_TRUE(SetInputMode(input_mode::kMoveEditedPoint));
  EndInputMode(input_mode::kMoveEditedPoint);  // back to the panel, heard
  EndInputMode(input_mode::kVertexEdit);
  SetInputModeWatcher(nullptr);
  SetInputMode(input_mode::kRoute);
  EXPECT_EQ(g_heard, (std::vector<int>{2, 1, 13, 13, 16, 13, 1}));
}

}  // namespace
