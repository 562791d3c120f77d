// The construction-tools panel: a strip (dialog 187) at the top of the map through which the
// user builds new objects in the working map with one of ten methods. While it is active the
// main window hands it the map's pen events (input mode 12, and tap-and-hold in method 5); the
// panel turns them into picked objects, vertices or a side point, previews the method after
// every change, and on Finish applies it into the builder's pending object, logs its record and
// starts the next pending object.
//
// Methods: 0 vertices by taps, 1 point at a distance square to a line, 2 point at two
// distances, 3 parallel line, 4 line through points, 5 calibration points of the current
// raster map, 6 foot of a perpendicular, 7 midpoint, 8 rectangles, 9 perpendicular from three
// base points (reached only through a stored "GTMethod").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ui/soft_button.h"
#include "edit/attr_field.h"
#include "edit/new_object_builder.h"
#include "edit/number_list_edit.h"
#include "geodesy/ground_point.h"
#include "maps/map_object.h"
#include "platform/win.h"
#include "view/highlight.h"
#include "view/point_lists.h"

class TLibrarySymbols;
class TMdmMap;
class TPictureMap;

class TToolPanel {
 public:
  static constexpr int kTemplate = 187;
  enum : int {
    kName = 2118,
    kAttrCombo = 2125,
    kLabel1 = 2141,
    kLabel2 = 2142,
    kLength1 = 2143,
    kLength2 = 2144,
    kValueEdit = 1028,
  };
  static constexpr int kMethods = 10;
  static constexpr int kMaxPicks = 256;
  static constexpr int kMaxVertices = 256;
  static constexpr double kPickPixels = 10;
  // The panel's soft buttons, by their bitmap.
  enum Button : int {
    kFinish, kDiscard, kAttributes, kKindPoint, kKindLine, kKindArea, kKindText, kPick, kUndo,
    kOption, kRectOption, kChain, kSlot1, kSlot2, kSlot3, kPrev, kNext, kAddPoint, kDeletePoint,
    kViewBoth, kViewVector, kViewRaster, kHidden, kButtonCount
  };

  TToolPanel();
  ~TToolPanel();
  TToolPanel(const TToolPanel&) = delete;
  TToolPanel& operator=(const TToolPanel&) = delete;

  HWND Create(HWND mainWindow, HINSTANCE instance);
  // 1: shown and enabled, then activated (the method stored in "GTMethod", the working map's
  // log and codes, a pending object). 0: hidden; a shown panel is deactivated (codes and method
  // stored, the unfinished pending object deleted).
  void Show(int on);
  // Show(0) as the program ends, and the calibration points held from earlier sessions written to
  // their pictures: points that cannot be written then are lost with the program, and the user
  // is told so, not that they are kept.
  void PutAwayAtExit();
  // After the view prepared a frame: when it made another picture current (a pan brought it into
  // view), the calibration tool moves to it once the message loop is back (FollowPicture).
  void AfterFramePrepared();
  void MoveTo(int top);
  int GetHeight() const;
  int IsShown() const { return shown; }
  // Shown, and no construction under way since the last Finish or Discard.
  int IsIdle() const { return shown && !busy && !HasUnfinished(); }
  // What the user has set and not finished: a drawing's vertices, picks or base points, or
  // calibration points that are not the picture's as written. The panel finishes it before its
  // kind or method changes and before it hides (see FinishDrawing).
  bool HasUnfinished() const;
  // Non-zero, with both written, when the last tap's plane point is set (neither coordinate 0).
  int GetCurrentPoint(double* x, double* y) const;
  int IsVertexEditActive() const { return shown && method == 5; }
  // Enables (non-zero) or disables the panel's buttons; Finish and Discard are drawn so.
  void Enable(int on);
  // The calibration method's view buttons set from the view in force (both maps, vector maps
  // only, raster maps only), whoever set it: the main window's maps menu calls it too.
  void ShowViewInForce();
  // WM_LBUTTONDOWN, WM_MOUSEMOVE and WM_LBUTTONUP on the map (main-window client pixels).
  int OnMapMouse(HWND mainWindow, int x, int y, UINT message);

  // ---- the parts the dialog procedure and tests reach ----
  void SelectMethod(int newMethod);
  // Applies the pending object and starts the next; false, with everything kept, when the
  // apply was refused (a length that is no number).
  bool StartNewObject();
  // Before the kind or the method changes and before the panel hides: StartNewObject when
  // something is unfinished (HasUnfinished), so a drawing is kept as drawn and calibration
  // points are written. False when the finish was refused, or the calibration could not be
  // written (the user is told; the points stay as set).
  bool FinishDrawing();
  void Reset();
  // The method's geometry: a preview (0) or the apply (1). False when a length edit holds no
  // number: nothing was built.
  bool RunMethod(int final);
  // The calibration session's points are finished for their own picture, as a hide finishes
  // them (written, or told and held for that picture), and the tool takes up the current one.
  void FollowPicture();
  void OnPanelPenDown(int x, int y);
  void OnPanelPenUp(int x, int y);
  void OnCommand(int id, int code);
  void Paint(HDC dc);
  TSoftButton& ButtonAt(Button b) { return buttons[b]; }
  TMdmMap* WorkingMap() const;
  int WorkingMapIndex() const;

  HWND window = nullptr;
  HWND mainWindow = nullptr;
  HINSTANCE instance = nullptr;
  HBRUSH brush = nullptr;
  HWND valueEdit = nullptr;
  int shown = 0;
  int enabled = 1;
  int busy = 0;
  int method = 0;
  // Method 5: the calibration's write failed; the next new object keeps the points as set.
  bool keepCalibrationPoints = false;
  std::vector<TObjectRef> picks;
  int slot = 0;  // method 9: which base point the next tap sets
  TObjectRef slots[3] = {};
  bool slotSet[3] = {false, false, false};
  std::vector<TMapPoint> vertices;  // method 0, working-map units
  TMapPoint sidePoint{};
  bool sideSet = false;
  POINT lastTap{};
  TGroundPoint point;  // the last tap with its ground; none before the first
  POINT rubberDown{}, rubberLast{};
  bool rubber = false;
  int blankAutoShowNew = 0;  // "BlankAutoShowNew", copied in by the main window while shown
  TNewObjectBuilder builder;
  TNumberListEdit numbers;
  TAttrField attrField;
  TIconCell typeCell;
  TStripImage methodTile;
  TSoftButton buttons[kButtonCount];

 private:
  void CreateButtons();
  void Activate();
  void Deactivate();
  void Setup();
  void UpdateKindControls();
  void RefreshTypeLabel();
  void RefreshMethod5(int keepView);
  void Retag();
  void AfterChange();
  void PlaceButton(Button b, int x, int y = 2);
  void ShowControl(int id, bool on, int x = -1, int y = -1, int w = 0, int h = 0);
  void PressPickOrKind();
  void ReleaseMethodButtons();
  void ShowSlot();
  void LetGo();
  void StoreLength(const char* key, int id);
  // The length edit's text as a typed number (metres); false, with 0, when it is text that is
  // no number, or empty unless blankIsZero.
  bool ReadLength(int id, double* metres, bool blankIsZero = false) const;
  // Whether the current method with the picks that stand reads the length edits.
  bool UsesLengths() const;
  void OnButton(Button b);
  void OnMethodButton(Button b);
  bool FindOne(int x, int y, int filter, TObjectRef* out) const;
  int FindPick(const TObjectRef& ref) const;
  void RemovePick(const TObjectRef& ref);
  void AddPick(const TObjectRef& ref);
  void TapMethod0(int x, int y, bool hold);
  void TapMethod5(int x, int y, UINT message);
  void TapPicks(int x, int y, bool hold);
  void RememberTap(int x, int y);
  // The view's current picture: the one a new calibration session takes its points from.
  TPictureMap* CurrentPicture() const;
  // The picture the calibration points in the list were loaded from; null when it is not in
  // the project.
  TPictureMap* SessionPicture() const;
  void StepPoint(int step);
  void CentreOnCurrentPoint();
  void DrawRubber(HDC dc) const;
  void MainCommand(int id);

  // The pending object's attributes (the name typed in the box, what the form set) when it goes
  // without having been built: a change of kind or method before drawing, an apply that built
  // nothing, the panel hidden. The next pending object gets them.
  struct TCarriedAttr {
    uint16_t tag;
    uint8_t type;
    std::vector<uint8_t> value;  // with a closing NUL, as SetAttr takes a text
  };
  std::vector<TCarriedAttr> PendingAttributes();
  void GiveAttributes();
  std::vector<TCarriedAttr> carried_;
  int32_t carriedBox_ = 0;  // the box's attribute they were typed under

  // Calibration points the panel could not write when their session ended (a full card, points
  // that cannot calibrate; the user was told): held with their ground, by the picture's path,
  // for that picture's next session, or written at the exit.
  struct THeldPoint {
    TGroundPoint at;  // none for a point whose ground was not set
    double z;
    int32_t px, py;
  };
  enum class TCalibrationWrite { kWritten, kFailed, kUnusable };
  // Writes `list` (points in the view's zone) as the picture's ".@@@" beside it, and reads it
  // back; `companion` gets that file's path.
  TCalibrationWrite WriteCalibration(TPictureMap& picture, const TPointList& list, std::string* companion);
  bool CalibrationChanged() const;
  void HoldCalibration();
  bool TakeHeldCalibration(const TPictureMap& picture, TPointList* list);
  // Held points as the view's list holds them, in the view's zone now.
  static TPointList HeldList(const std::vector<THeldPoint>& held);
  void WriteHeldCalibrationsAtExit();
  std::map<std::string, std::vector<THeldPoint>> heldCalibration_;
  std::string sessionPicture_;  // the path of the picture the calibration list is of
  bool exiting_ = false;  // inside PutAwayAtExit

  std::unique_ptr<TLibrarySymbols> symbols_;
  int downTarget_ = -1;  // pen-down on 0 the method tile, 1 the type cell
};

extern TToolPanel g_ToolPanel;
