// The street, city and object bars over tables in the program folder and a map of houses.
#include "search/street_search.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/search/search_fixture.h"

namespace {

using namespace bar_ids;
using sample::NdbCell;
using sample::NdbSpec;

using searchtest::D;
using searchtest::I;
using searchtest::kDeg;
using searchtest::Pick;
using searchtest::T;
using searchtest::Table;
using searchtest::Texts;

// Fixture for the search bars: a road map of three houses is loaded, Streets, Houses, Cities and
// Lists tables are written, and helpers find a bar window, tap its controls and read the map
// centre.
class StreetBar : public searchtest::SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    // The base SetUp runs first, so the harness and map view exist before the map is added and the
    // view is set.
    LoadLanguage();
    // Houses 1-3 of "Town": small squares at 1000 m steps north.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> houses;
    // Each house is three corner points. House h spans x 1000+1000h to 1020+1000h and y 1000 to
    // 1020. For h=0 that is 1000..1020, centred at (1010, 1010), which the Show tests expect; h=2
    // is centred at x 3010.
    for (int h = 0; h < 3; ++h)
      houses.push_back({{1000 + 1000 * h, 1000}, {1020 + 1000 * h, 1000}, {1020 + 1000 * h, 1020}});
    map = AddRoadMap("\\Vorna\\Maps\\Town.mdm", houses);
    g_MapView.LoadVectorMapObjects(map);
    // loadAll is set before LoadVisibleObjects is called, so that call runs with it set.
    g_MapView.GetVectorMap(map)->loadAll = 1;
    g_MapView.GetVectorMap(map)->LoadVisibleObjects();
    // The view starts 50000 units out at scale 25000, far from the houses, so any Show that moves
    // or rescales the map is visible against this centre and scale.
    ViewAt(kOriginX + 50000, kOriginY + 50000, 25000);
    // City 1 is current, so the street list holds only Mill Lane and Lake Road, not city 2's Far
    // Street.
    SearchCityID = 1;
    NdbSpec streets;
    streets.columns = {{"CityID", sample::kNdbShort}, {"StreetID", sample::kNdbShort}, {"Name", sample::kNdbText}};
    // StreetID 1 occurs in both cities, so a street is only told apart by its CityID and StreetID
    // together.
    streets.rows = {{I(1), I(1), T("Mill Lane")}, {I(1), I(2), T("Lake Road")}, {I(2), I(1), T("Far Street")}};
    Table("Streets", streets);
    NdbSpec houseTable;
    houseTable.columns = {{"CityID", sample::kNdbShort}, {"StreetID", sample::kNdbShort}, {"Name", sample::kNdbText},
                          {"ListID", sample::kNdbLong},  {"OFFS", sample::kNdbLong}};
    // House names are stored already padded to three characters, as PadHouseNumber produces them.
    // ListID 70000 names the list "Town" and OFFS 1..3 are the object indexes that get
    // highlighted. Lake Road's one house uses list 5, "NotInProject".
    houseTable.rows = {{I(1), I(1), T("  7"), I(70000), I(1)}, {I(1), I(1), T(" 12"), I(70000), I(2)},
                       {I(1), I(1), T("123"), I(70000), I(3)}, {I(1), I(2), T("  1"), I(5), I(1)},
                       {I(2), I(1), T("  2"), I(70000), I(3)}};
    Table("Houses", houseTable);
    NdbSpec cities;
    cities.columns = {{"CityID", sample::kNdbShort}, {"Name", sample::kNdbText}, {"X1", sample::kNdbDouble},
                      {"Y1", sample::kNdbDouble},    {"X2", sample::kNdbFloat}, {"Y2", sample::kNdbFloat}};
    // Corners are in radians via kDeg, with X2 and Y2 held as floats. Nowhere's X1 is the value
    // the city test expects the Show button to ignore, leaving the scale at 25000.
    cities.rows = {{I(1), T("Vorna"), D(55.74 * kDeg), D(37.60 * kDeg), D(55.76 * kDeg), D(37.62 * kDeg)},
                   {I(2), T("Nowhere"), D(9223372036854775808.0), D(37.60 * kDeg), D(55.76 * kDeg), D(37.62 * kDeg)}};
    Table("Cities", cities);
    NdbSpec lists;
    lists.columns = {{"ListID", sample::kNdbLong}, {"Name", sample::kNdbText}};
    // 70000 does not fit 16 bits, so these rows use the long ListID column in full.
    lists.rows = {{I(70000), T("Town")}, {I(5), T("NotInProject")}};
    Table("Lists", lists);
  }
  void TearDown() override {
    // Bars and their tables are closed before the base TearDown, so each test starts with none
    // open.
    CloseStreetSearch();
    SearchTest::TearDown();
  }
  // Finds an open bar by a combo it contains: kStreets for the street bar, kCities for the city
  // bar, and kTypes for any other id. Empty slots and windowless bars are skipped. It returns
  // nullptr when no bar has that control, which tests use to check that a bar closed.
  HWND Bar(int templateId) {
    for (TSearchBar* bar : g_SearchBars)
      if (bar && bar->window && GetDlgItem(bar->window, templateId == kStreetBar ? kStreets
                                                          : templateId == kCityBar ? kCities
                                                                                   : kTypes))
        return bar->window;
    return nullptr;
  }
  void Press(HWND bar, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(bar, id), &r);
    // The tap goes to the centre of the control's screen rectangle; for example left 10 and right
    // 50 give x 30. Pumping until idle lets the handlers finish before the caller checks results.
    harness::Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    harness::PumpUntilIdle();
  }
  void Centre(double* x, double* y) { g_MapView.GetCenter(x, y, 0); }

  // Map index returned by AddRoadMap; it stays -1 until SetUp runs.
  int map = -1;
};

TEST_F(StreetBar, HouseNumbersArePaddedToThreeCharacters) {
  EXPECT_EQ(PadHouseNumber(L"7"), L"  7");
  EXPECT_EQ(PadHouseNumber(L"12"), L" 12");
  EXPECT_EQ(PadHouseNumber(L"123"), L"123");
  // A leading space is trimmed before padding, so " 7" and "7" give the same result. An all-blank
  // entry becomes empty, and entries longer than three characters come back unchanged.
  EXPECT_EQ(PadHouseNumber(L" 7"), L"  7");
  EXPECT_EQ(PadHouseNumber(L"   "), L"");
  EXPECT_EQ(PadHouseNumber(L"12a4"), L"12a4");
}

TEST_F(StreetBar, TheStreetBarListsTheCitysStreetsAndFindsATypedHouse) {
  ASSERT_EQ(ToggleStreetBar(), 1);
  HWND bar = Bar(kStreetBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Texts(GetDlgItem(bar, kStreets)), (std::vector<std::wstring>{L"Mill Lane", L"Lake Road"}));
  Pick(bar, kStreets, L"Mill Lane");
  HWND houses = GetDlgItem(bar, kHouses);
  EXPECT_EQ(Texts(houses), (std::vector<std::wstring>{L"  7", L" 12", L"123"}));
  // The user types 7 into the open house list: "  7" is selected.
  SetFocus(houses);
  // The list is opened first because the typed-key search checked here runs in the open drop-down.
  SendMessageW(houses, CB_SHOWDROPDOWN, TRUE, 0);
  harness::Char(L'7');
  harness::PumpUntilIdle();
  // Index 0 is "  7", the first row of Mill Lane's houses.
  EXPECT_EQ(SendMessageW(houses, CB_GETCURSEL, 0, 0), 0);
  SendMessageW(houses, CB_SHOWDROPDOWN, FALSE, 0);
  harness::SaveScreen(harness::Root() + "/street_bar.png");
  // "Show" highlights house 1 of "Town" (list 70000) and centres on it.
  Press(bar, kShowStreet);
  ASSERT_EQ(g_MapView.GetHighlightCount(), 1);
  // Object 1 is the OFFS of house "  7" in list 70000.
  EXPECT_EQ(g_MapView.highlights[0].object, 1);
  double cx, cy;
  Centre(&cx, &cy);
  // The centre must land within 7 units of house 1's centre, 1010 on each axis.
  EXPECT_NEAR(cx, kOriginX + 1010, 7.0);
  EXPECT_NEAR(cy, kOriginY + 1010, 7.0);
  EXPECT_GE(host.fullRedraws, 2);
}

// "123" typed into the open house list finds house 123, not whatever its last key alone would
// find; after a pause of more than a second the next key starts a new search. "Show" then shows
// the house found.
TEST_F(StreetBar, KeysTypedInQuickSuccessionAddUpInTheOpenList) {
  ASSERT_EQ(ToggleStreetBar(), 1);
  HWND bar = Bar(kStreetBar);
  Pick(bar, kStreets, L"Mill Lane");
  HWND houses = GetDlgItem(bar, kHouses);
  SetFocus(houses);
  SendMessageW(houses, CB_SHOWDROPDOWN, TRUE, 0);
  harness::Type(L"123");
  // "123" typed without a pause selects index 2, the row "123", rather than a row found by "3"
  // alone.
  EXPECT_EQ(SendMessageW(houses, CB_GETCURSEL, 0, 0), 2);
  wchar_t text[16] = L"";
  GetWindowTextW(houses, text, 16);
  EXPECT_STREQ(text, L"123");
  // 1500 ms exceeds the one-second pause, so "7" starts a new search and selects index 0.
  harness::Advance(1500);
  harness::Type(L"7");
  EXPECT_EQ(SendMessageW(houses, CB_GETCURSEL, 0, 0), 0);
  harness::Advance(1500);
  harness::Type(L"1");
  // Only 300 ms pass, so "1" and "2" join into "12" and select index 1, " 12".
  harness::Advance(300);
  harness::Type(L"2");
  EXPECT_EQ(SendMessageW(houses, CB_GETCURSEL, 0, 0), 1);
  // A tap on the entry found, marked in the open list, takes it: the edit shows it whole.
  const HWND open = FindWindowW(L"ComboLBox", nullptr);
  ASSERT_NE(open, nullptr);
  RECT rows{};
  GetWindowRect(open, &rows);
  const int rowHeight = int(SendMessageW(houses, CB_GETITEMHEIGHT, 0, 0));
  // The y offset is one pixel in from the list's top edge, plus one row height, plus half a row,
  // which is the middle of the second row. With rows 20 high the tap lands 31 pixels below the
  // top, on " 12".
  harness::Tap(rows.left + 10, rows.top + 1 + rowHeight + rowHeight / 2);
  EXPECT_EQ(SendMessageW(houses, CB_GETDROPPEDSTATE, 0, 0), 0);
  GetWindowTextW(houses, text, 16);
  EXPECT_STREQ(text, L" 12");
  Press(bar, kShowStreet);
  ASSERT_EQ(g_MapView.GetHighlightCount(), 1);
  EXPECT_EQ(g_MapView.highlights[0].object, 2);
}

// A house number the street lacks: the house found before is let go, the box keeps what was
// typed and "show" shows nothing; so for a street typed over with the list closed, and its houses.
TEST_F(StreetBar, ATypedNumberNoEntryHasLeavesNothingChosenToShow) {
  ASSERT_EQ(ToggleStreetBar(), 1);
  HWND bar = Bar(kStreetBar);
  Pick(bar, kStreets, L"Mill Lane");
  HWND houses = GetDlgItem(bar, kHouses);
  SetFocus(houses);
  SendMessageW(houses, CB_SHOWDROPDOWN, TRUE, 0);
  harness::Type(L"7");
  ASSERT_EQ(SendMessageW(houses, CB_GETCURSEL, 0, 0), 0);
  harness::Advance(1500);
  // "99" comes after a pause, so it is a fresh search. No row matches, so the earlier choice of "
  // 7" is dropped.
  harness::Type(L"99");
  EXPECT_EQ(SendMessageW(houses, CB_GETCURSEL, 0, 0), CB_ERR);
  wchar_t text[16] = L"";
  GetWindowTextW(houses, text, 16);
  // What was typed is kept in the box, padded to three characters.
  EXPECT_STREQ(text, L" 99");
  SendMessageW(houses, CB_SHOWDROPDOWN, FALSE, 0);
  double cx, cy;
  Centre(&cx, &cy);
  // The redraw count and centre are saved so the checks below can show that Show changed nothing.
  const int redraws = host.fullRedraws;
  Press(bar, kShowStreet);
  EXPECT_EQ(g_MapView.GetHighlightCount(), 0);
  double nx, ny;
  Centre(&nx, &ny);
  EXPECT_EQ(nx, cx);
  EXPECT_EQ(ny, cy);
  EXPECT_EQ(host.fullRedraws, redraws);

  // The list closed: "12" chosen, then a key typed after it.
  Pick(bar, kHouses, L" 12");
  SetFocus(houses);
  // The caret is put at position 3, the end of " 12", so "4" is appended and gives " 124".
  SendMessageW(houses, CB_SETEDITSEL, 0, MAKELPARAM(3, 3));
  harness::Type(L"4");
  GetWindowTextW(houses, text, 16);
  EXPECT_STREQ(text, L" 124");
  EXPECT_EQ(SendMessageW(houses, CB_GETCURSEL, 0, 0), CB_ERR);
  Press(bar, kShowStreet);
  EXPECT_EQ(g_MapView.GetHighlightCount(), 0);

  // A street typed over: no street, no houses, nothing framed.
  HWND streets = GetDlgItem(bar, kStreets);
  SetFocus(streets);
  SendMessageW(streets, CB_SHOWDROPDOWN, TRUE, 0);
  harness::Type(L"Xy");
  EXPECT_EQ(SendMessageW(streets, CB_GETCURSEL, 0, 0), CB_ERR);
  // Losing the street empties the house list.
  EXPECT_EQ(SendMessageW(houses, CB_GETCOUNT, 0, 0), 0);
  SendMessageW(streets, CB_SHOWDROPDOWN, FALSE, 0);
  Press(bar, kShowStreet);
  Centre(&nx, &ny);
  EXPECT_EQ(nx, cx);
  EXPECT_EQ(host.fullRedraws, redraws);
  // A street typed that is there is found again.
  SetFocus(streets);  // all its text selected: the keys replace it
  SendMessageW(streets, CB_SHOWDROPDOWN, TRUE, 0);
  harness::Type(L"Lake");
  // The prefix "Lake" selects Lake Road, index 1.
  EXPECT_EQ(SendMessageW(streets, CB_GETCURSEL, 0, 0), 1);
}

// The object bar's box goes the same way: a name no object has chooses none.
TEST_F(StreetBar, AnObjectNameNoEntryHasShowsNoObject) {
  NdbSpec types;
  types.columns = {{"TypeID", sample::kNdbShort}, {"Name", sample::kNdbText}};
  types.rows = {{I(1), T("School")}};
  Table("ObjTypes", types);
  NdbSpec objects;
  objects.columns = {{"TypeID", sample::kNdbShort}, {"Name", sample::kNdbText}, {"ListID", sample::kNdbLong},
                     {"OFFS", sample::kNdbLong}};
  objects.rows = {{I(1), T("School No 1"), I(70000), I(3)}};
  Table("Objects", objects);
  ASSERT_EQ(ToggleObjectBar(), 1);
  HWND bar = Bar(kObjectBar);
  Pick(bar, kTypes, L"School");
  // An object is picked first, so there is an earlier choice that the unmatched name must clear.
  Pick(bar, kObjects, L"School No 1");
  HWND names = GetDlgItem(bar, kObjects);
  SetFocus(names);
  SendMessageW(names, CB_SHOWDROPDOWN, TRUE, 0);
  harness::Type(L"Zoo");
  EXPECT_EQ(SendMessageW(names, CB_GETCURSEL, 0, 0), CB_ERR);
  SendMessageW(names, CB_SHOWDROPDOWN, FALSE, 0);
  Press(bar, kShowObject);
  EXPECT_EQ(g_MapView.GetHighlightCount(), 0);
}

TEST_F(StreetBar, AStreetIsFramedByItsHousesAndAStreetWithoutCentresMovesNothing) {
  ToggleStreetBar();
  HWND bar = Bar(kStreetBar);
  Pick(bar, kStreets, L"Mill Lane");
  // With focus on the street box, Show frames the whole street; with focus on the house box, later
  // in this test, it shows the chosen house.
  SetFocus(GetDlgItem(bar, kStreets));
  Press(bar, kShowStreet);
  double cx, cy;
  Centre(&cx, &cy);
  // House centres run from 1010 to 3010, and their midpoint is 2010.
  EXPECT_NEAR(cx, kOriginX + 2010, 50.0);  // between the first and the last house
  // Lake Road's one house names a map that is not in the project.
  ViewAt(kOriginX + 50000, kOriginY + 50000, 25000);
  Pick(bar, kStreets, L"Lake Road");
  SetFocus(GetDlgItem(bar, kStreets));
  const int redraws = host.fullRedraws;
  Press(bar, kShowStreet);
  Centre(&cx, &cy);
  EXPECT_NEAR(cx, kOriginX + 50000, 7.0);
  // Lake Road's only house names list 5, which is not a map of this project, so neither the centre
  // nor the redraw count changes.
  EXPECT_EQ(host.fullRedraws, redraws);
  SetFocus(GetDlgItem(bar, kHouses));
  Pick(bar, kHouses, L"  1");
  Press(bar, kShowStreet);
  EXPECT_EQ(g_MapView.GetHighlightCount(), 0);
}

TEST_F(StreetBar, TheCityBarSitsBelowAndChangesTheCity) {
  ToggleStreetBar();
  HWND bar = Bar(kStreetBar);
  // The city button on the street bar opens the city bar.
  Press(bar, kCityButton);
  HWND city = Bar(kCityBar);
  ASSERT_NE(city, nullptr);
  RECT a, b;
  GetWindowRect(bar, &a);
  GetWindowRect(city, &b);
  // The city bar's top edge meets the street bar's bottom edge exactly.
  EXPECT_EQ(b.top, a.bottom);
  EXPECT_EQ(Texts(GetDlgItem(city, kCities)), (std::vector<std::wstring>{L"Vorna", L"Nowhere"}));
  // The missing-value mark: not shown.
  Pick(city, kCities, L"Nowhere");
  // Picking a city sets SearchCityID and refills the street list with that city's streets only.
  EXPECT_EQ(SearchCityID, 2);
  EXPECT_EQ(Texts(GetDlgItem(bar, kStreets)), (std::vector<std::wstring>{L"Far Street"}));
  SetFocus(GetDlgItem(city, kCities));
  Press(bar, kShowStreet);
  // Nowhere's corner is not used, so the scale stays at the fixture's 25000.
  EXPECT_EQ(g_MapView.GetScale(), 25000);
  // Float corners are numbers as well: shown, two steps out.
  Pick(city, kCities, L"Vorna");
  SetFocus(GetDlgItem(city, kCities));
  Press(bar, kShowStreet);
  // Vorna's corners span 55.74..55.76 and 37.60..37.62 degrees, so the map is rescaled and centred
  // near their midpoint, 55.75 and 37.61.
  EXPECT_NE(g_MapView.GetScale(), 25000);
  double cx, cy, px, py;
  Centre(&cx, &cy);
  ASSERT_TRUE(g_MapView.GeoToPlane(55.75 * kDeg, 37.61 * kDeg, &px, &py));
  EXPECT_NEAR(cx, px, 200.0);
  // Closing the street bar closes the city bar.
  ToggleStreetBar();
  // The city bar closes together with the street bar.
  EXPECT_EQ(Bar(kCityBar), nullptr);
  EXPECT_EQ(IsStreetBarOpen(), 0);
}

TEST_F(StreetBar, EachBarClosesTheOtherAndTheObjectBarShowsObjects) {
  NdbSpec types;
  types.columns = {{"TypeID", sample::kNdbShort}, {"Name", sample::kNdbText}};
  // Types 255 and 300 must be left out of the list; only School is expected.
  types.rows = {{I(1), T("School")}, {I(255), T("Hidden")}, {I(300), T("Wide")}};
  Table("ObjTypes", types);
  NdbSpec objects;
  objects.columns = {{"TypeID", sample::kNdbShort}, {"Name", sample::kNdbText}, {"ListID", sample::kNdbLong},
                     {"OFFS", sample::kNdbLong}};
  // "No map" has OFFS 70000, which does not fit 16 bits, so showing it highlights nothing.
  objects.rows = {{I(1), T("School No 1"), I(70000), I(3)}, {I(1), T("No map"), I(70000), I(70000)}};
  Table("Objects", objects);
  ToggleStreetBar();
  // Opening the object bar closes the street bar.
  EXPECT_EQ(ToggleObjectBar(), 1);
  EXPECT_EQ(IsStreetBarOpen(), 0);
  HWND bar = Bar(kObjectBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Texts(GetDlgItem(bar, kTypes)), (std::vector<std::wstring>{L"School"})) << "TypeID below 255";
  Pick(bar, kTypes, L"School");
  EXPECT_EQ(Texts(GetDlgItem(bar, kObjects)).size(), 2u);
  Pick(bar, kObjects, L"No map");
  Press(bar, kShowObject);
  EXPECT_EQ(g_MapView.GetHighlightCount(), 0) << "an index beyond 16 bits names no object";
  Pick(bar, kObjects, L"School No 1");
  Press(bar, kShowObject);
  ASSERT_EQ(g_MapView.GetHighlightCount(), 1);
  EXPECT_EQ(g_MapView.highlights[0].object, 3);
  EXPECT_EQ(ToggleStreetBar(), 1);
  EXPECT_EQ(IsObjectBarOpen(), 0);
  CloseStreetSearch();
  // CloseStreetSearch must release every bar table and clear every g_SearchBars slot.
  EXPECT_EQ(g_BarTables.Count(), 0u);
  for (TSearchBar* b : g_SearchBars) EXPECT_EQ(b, nullptr);
}

// The bars' tables follow the project: its own Streets in front of the program folder's, read
// again when another project is opened, also while the street bar stays open.
TEST_F(StreetBar, AnotherProjectsOwnStreetsReplaceTheFirstOnesEvenInAnOpenBar) {
  for (const char* name : {"A", "B", "C"}) {
    const std::string folder = std::string("\\Proj") + name + "\\";
    // Both project files hold the same two corner lines; only the tables beside them differ
    // between projects.
    const std::string corners = "6180000.0\t7400000.0\n6190000.0\t7410000.0";
    searchtest::PutFile(folder + "P.mpj", sample::Bytes(corners.begin(), corners.end()));
    // Project C gets only its P.mpj, so its street bar falls back to the program folder's Streets.
    if (*name == 'C') continue;  // no tables of its own
    NdbSpec streets;
    streets.columns = {{"CityID", sample::kNdbShort}, {"StreetID", sample::kNdbShort}, {"Name", sample::kNdbText}};
    streets.rows = {{I(1), I(9), T(std::string(name) + " Lane")}};
    searchtest::PutFile(folder + "Streets.ndb", sample::BuildNdb(streets));
  }
  auto open = [](const char* name) {
    ASSERT_EQ(g_MapView.OpenProject((std::string("\\Proj") + name + "\\P.mpj").c_str(), nullptr, 0), 0);
  };
  open("A");
  ASSERT_EQ(ToggleStreetBar(), 1);
  HWND streets = GetDlgItem(Bar(kStreetBar), kStreets);
  EXPECT_EQ(Texts(streets), (std::vector<std::wstring>{L"A Lane"}));
  open("B");
  // Opening the drop-down is the first touch after the project change, and it makes the open bar
  // reread its tables.
  SendMessageW(streets, CB_SHOWDROPDOWN, TRUE, 0);  // the first touch after the project changed
  SendMessageW(streets, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_EQ(Texts(streets), (std::vector<std::wstring>{L"B Lane"}));
  ToggleStreetBar();
  open("C");
  ASSERT_EQ(ToggleStreetBar(), 1);
  // Project C has no Streets of its own, so the fixture's two streets appear.
  EXPECT_EQ(Texts(GetDlgItem(Bar(kStreetBar), kStreets)), (std::vector<std::wstring>{L"Mill Lane", L"Lake Road"}));
  ToggleStreetBar();
  open("A");
  ASSERT_EQ(ToggleStreetBar(), 1);
  EXPECT_EQ(Texts(GetDlgItem(Bar(kStreetBar), kStreets)), (std::vector<std::wstring>{L"A Lane"}));
  // Switching between projects, with and without their own tables, must raise no message box.
  EXPECT_TRUE(harness::MessageBoxes().empty());
}

// The town chosen in the city bar narrows the streets to its region while the tables it was
// chosen from are the bar's; another project's tables know only its id, as after a start.
TEST_F(StreetBar, TheChosenTownsRegionNarrowsItsOwnProjectsStreetsOnly) {
  NdbSpec cities;
  cities.columns = {
      {"CityID", sample::kNdbShort}, {"Name", sample::kNdbText}, {"RegionID", sample::kNdbShort}};
  // Both towns share CityID 1 and differ only in RegionID, so the region alone decides which
  // streets are listed.
  cities.rows = {{I(1), T("Vorna"), I(1)}, {I(1), T("Hillby"), I(2)}};
  Table("Cities", cities);
  NdbSpec streets;
  streets.columns = {{"CityID", sample::kNdbShort},
                     {"StreetID", sample::kNdbShort},
                     {"Name", sample::kNdbText},
                     {"RegionID", sample::kNdbShort}};
  streets.rows = {{I(1), I(1), T("Mill Lane"), I(1)}, {I(1), I(2), T("Hill Road"), I(2)}};
  Table("Streets", streets);
  ToggleStreetBar();
  HWND bar = Bar(kStreetBar);
  Press(bar, kCityButton);
  HWND city = Bar(kCityBar);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(Texts(GetDlgItem(bar, kStreets)),
            (std::vector<std::wstring>{L"Mill Lane", L"Hill Road"}));
  // Hillby has region 2, so only Hill Road, also region 2, is listed.
  Pick(city, kCities, L"Hillby");
  EXPECT_EQ(Texts(GetDlgItem(bar, kStreets)), (std::vector<std::wstring>{L"Hill Road"}));
  Pick(city, kCities, L"Vorna");
  EXPECT_EQ(Texts(GetDlgItem(bar, kStreets)), (std::vector<std::wstring>{L"Mill Lane"}));
  ToggleStreetBar();

  // A project of its own streets, none in region 1.
  const std::string corners = "6180000.0\t7400000.0\n6190000.0\t7410000.0";
  searchtest::PutFile("\\ProjA\\P.mpj", sample::Bytes(corners.begin(), corners.end()));
  // Project A's only street is in region 5. It is still listed after Vorna (region 1) was chosen,
  // because the chosen region narrows only the tables it was chosen from.
  streets.rows = {{I(1), I(9), T("A Lane"), I(5)}};
  searchtest::PutFile("\\ProjA\\Streets.ndb", sample::BuildNdb(streets));
  ASSERT_EQ(g_MapView.OpenProject("\\ProjA\\P.mpj", nullptr, 0), 0);
  ASSERT_EQ(ToggleStreetBar(), 1);
  EXPECT_EQ(Texts(GetDlgItem(Bar(kStreetBar), kStreets)), (std::vector<std::wstring>{L"A Lane"}));
}

TEST_F(StreetBar, AFailedTableIsReportedAtEachOpeningAndMissingTablesAreNoError) {
  // The valid Houses table is read before it is overwritten, so it can be restored later in the
  // test.
  const sample::Bytes good = [] {
    std::ifstream in(harness::HostPath(L"\\Vorna\\DB\\Houses.ndb"), std::ios::binary);
    return sample::Bytes(std::istreambuf_iterator<char>(in), {});
  }();
  searchtest::PutFile("\\Vorna\\DB\\Houses.ndb", sample::Bytes{'N', 'O', 'T', 'A', 'D', 'B'});
  std::filesystem::remove(harness::HostPath(L"\\Vorna\\DB\\Cities.ndb"));
  ToggleStreetBar();
  // Exactly one box appears: the unreadable Houses is reported, and the missing Cities file raises
  // nothing.
  ASSERT_EQ(harness::MessageBoxes().size(), 1u);
  EXPECT_EQ(harness::MessageBoxes()[0].text, L"Ошибка при открытии \\Vorna\\DB\\Houses.ndb");
  // The street list is expected to be empty while Houses fails to open.
  EXPECT_EQ(Texts(GetDlgItem(Bar(kStreetBar), kStreets)).size(), 0u);
  ToggleStreetBar();
  ToggleStreetBar();
  // Closing and reopening the bar reads the failed table again, so the report repeats.
  ASSERT_EQ(harness::MessageBoxes().size(), 2u) << "the failed table is read again, and fails again";
  EXPECT_EQ(harness::MessageBoxes()[1].text, L"Ошибка при открытии \\Vorna\\DB\\Houses.ndb");
  EXPECT_EQ(Texts(GetDlgItem(Bar(kStreetBar), kStreets)).size(), 0u);
  searchtest::PutFile("\\Vorna\\DB\\Houses.ndb", good);
  ToggleStreetBar();
  ToggleStreetBar();
  // With Houses restored, reopening adds no box and both of city 1's streets come back.
  EXPECT_EQ(harness::MessageBoxes().size(), 2u);
  EXPECT_EQ(Texts(GetDlgItem(Bar(kStreetBar), kStreets)).size(), 2u);
  Pick(Bar(kStreetBar), kStreets, L"Mill Lane");
  EXPECT_EQ(Texts(GetDlgItem(Bar(kStreetBar), kHouses)).size(), 3u);
  // FindTable answers -1 for a table that was never opened.
  EXPECT_EQ(g_BarTables.FindTable("Cities"), -1) << "no file, no setting: nothing opened";
}

}  // namespace
