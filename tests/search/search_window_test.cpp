// The search window's list query, its pages and the window itself, over tables written by the
// sample writer into the program folder's "DB\".
#include "search/search_window.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "search/search_list.h"
#include "search/search_pages.h"
#include "tests/search/search_fixture.h"

namespace {

using namespace search_ids;
using sample::NdbCell;
using sample::NdbSpec;

using searchtest::D;
using searchtest::I;
using searchtest::kDeg;
using searchtest::Pick;
using searchtest::T;
using searchtest::Table;
using searchtest::Texts;

// Fixture for the search window tests. Tests write sample tables with Table, open the window
// through the harness, and read lists with Texts and Item. Each test ends by clearing and
// destroying its combo box and closing every search table, so no table stays open into the next
// test.
class SearchWindow : public searchtest::SearchTest {
 protected:
  // LoadLanguage runs after the base set-up has prepared the host, so every test starts with the
  // language loaded.
  void SetUp() override {
    SearchTest::SetUp();
    LoadLanguage();
  }
  void TearDown() override {
    // The combo exists only if the test called Combo(). ClearList empties its list while the
    // window still exists, and only then is the window destroyed.
    if (combo) {
      ClearList(combo);
      DestroyWindow(combo);
    }
    // The tables are closed before the base tear-down, so a table opened here is not reused by a
    // later test that writes different files.
    g_SearchTables.CloseAll();
    SearchTest::TearDown();
  }
  // The box is created on first use, with CBS_SORT, as a child of the host's main window. Later
  // calls return the same handle, so each FillList in a test refills the same box.
  HWND Combo() {
    if (!combo)
      combo = CreateWindowExW(0, L"combobox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, 0,
                              0, 200, 22, host.main, nullptr, nullptr, nullptr);
    return combo;
  }
  // Reads the item data of entry i as a TSearchItem pointer. The tests expect null for the
  // not-selected entry at index 0.
  static const TSearchItem* Item(HWND list, int i) {
    return reinterpret_cast<const TSearchItem*>(SendMessageW(list, CB_GETITEMDATA, WPARAM(i), 0));
  }
  // Opens the window on `page`, runs `script` with the page and presses `button`.
  int Run(int page, std::function<void(HWND)> script, int button = kShow) {
    // The harness runs this once the kWindow dialog is up. It checks that the page sits inside the
    // tab control, runs the script, then posts the button. Posting queues the command behind the
    // script's own messages. It is also what ends the modal loop that RunSearchWindow returns
    // from.
    harness::OnDialog(kWindow, [=, this](HWND dialog) {
      HWND tab = GetDlgItem(dialog, kTab);
      // Page 0 means the address page. Any other number means the object page.
      HWND p = page == 0 ? g_AddressPage.window : g_ObjectPage.window;
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(GetParent(p), tab);
      if (script) script(p);
      PostMessageW(dialog, WM_COMMAND, button, 0);
    });
    // Returns once the posted command has closed the dialog. The value is the button id that
    // closed it, which the tests compare with kShow or kClose.
    return RunSearchWindow(host.main, GetModuleHandleW(nullptr), page);
  }
  // A town of three places: state 1 with regions 1 and 2; city 10 in region 1 with two
  // streets, city 20 in region 2. Houses carry geodetic centres.
  void WriteTown() {
    NdbSpec states;
    // Two states give the state list a choice besides the town's own. State 2 owns only region 3.
    states.columns = {{"StateID", sample::kNdbShort}, {"Name", sample::kNdbText}};
    states.rows = {{I(1), T("\xC7\xE5\xEC\xEB\xFF")}, {I(2), T("Berg")}};
    Table("States", states);
    NdbSpec regions;
    regions.columns = {{"RegionID", sample::kNdbShort}, {"StateID", sample::kNdbShort}, {"Name", sample::kNdbText}};
    // Region 3 belongs to state 2. Choosing state 1 therefore lists North and South plus the
    // not-selected entry, three in all.
    regions.rows = {{I(1), I(1), T("North")}, {I(2), I(1), T("South")}, {I(3), I(2), T("Hills")}};
    Table("Regions", regions);
    NdbSpec cities;
    cities.columns = {{"CityID", sample::kNdbShort}, {"StateID", sample::kNdbShort},
                      {"RegionID", sample::kNdbShort}, {"Name", sample::kNdbText},
                      {"X1", sample::kNdbDouble}, {"Y1", sample::kNdbDouble},
                      {"X2", sample::kNdbDouble}, {"Y2", sample::kNdbDouble}};
    // Each city has two corner points, X1,Y1 and X2,Y2, given as degrees times kDeg.
    cities.rows = {{I(10), I(1), I(1), T("Vorna"), D(55.74 * kDeg), D(37.60 * kDeg), D(55.76 * kDeg), D(37.62 * kDeg)},
                   {I(20), I(1), I(2), T("Dol"), D(55.80 * kDeg), D(37.60 * kDeg), D(55.81 * kDeg), D(37.61 * kDeg)}};
    Table("Cities", cities);
    NdbSpec streets;
    streets.columns = {{"StreetID", sample::kNdbShort}, {"CityID", sample::kNdbShort},
                       {"StateID", sample::kNdbShort}, {"RegionID", sample::kNdbShort}, {"Name", sample::kNdbText}};
    // StreetID 1 exists in both cities. A house query must therefore filter by CityID as well as
    // StreetID to keep Mill Lane's houses apart from Main Street's.
    streets.rows = {{I(1), I(10), I(1), I(1), T("Mill Lane")}, {I(2), I(10), I(1), I(1), T("Lake Road")},
                    {I(1), I(20), I(1), I(2), T("Main Street")}};
    Table("Streets", streets);
    NdbSpec houses;
    houses.columns = {{"StreetID", sample::kNdbShort}, {"CityID", sample::kNdbShort},
                      {"StateID", sample::kNdbShort}, {"RegionID", sample::kNdbShort},
                      {"Name", sample::kNdbText},     {"X1", sample::kNdbDouble}, {"Y1", sample::kNdbDouble}};
    // House names are padded with leading spaces, so a plain sort reads like a numeric one. "  7"
    // comes before " 12" because its second character is a space, not '1'.
    houses.rows = {{I(1), I(10), I(1), I(1), T("  7"), D(55.745 * kDeg), D(37.605 * kDeg)},
                   {I(1), I(10), I(1), I(1), T(" 12"), D(55.746 * kDeg), D(37.605 * kDeg)},
                   {I(2), I(10), I(1), I(1), T("  1"), D(55.75 * kDeg), D(37.61 * kDeg)},
                   {I(1), I(20), I(1), I(2), T("  3"), D(55.805 * kDeg), D(37.605 * kDeg)}};
    Table("Houses", houses);
  }
  // Objects around (55.75 N, 37.61 E): a school there, a shop 0.01 degrees of latitude north
  // (about 1.1 km), a fuel station far off in region 2.
  void WriteObjects(std::vector<sample::NdbColumn> drop = {}) {
    NdbSpec types;
    types.columns = {{"TypeID", sample::kNdbByte}, {"Name", sample::kNdbText}};
    // The type list's TypeID values are what the object query matches against Objects.TypeID.
    types.rows = {{I(1), T("School")}, {I(2), T("Shop")}, {I(3), T("Fuel")}};
    Table("ObjTypes", types);
    NdbSpec objects;
    objects.columns = {{"TypeID", sample::kNdbByte},   {"Name", sample::kNdbText},     {"StateID", sample::kNdbShort},
                       {"RegionID", sample::kNdbShort}, {"CityID", sample::kNdbShort},  {"Address", sample::kNdbText},
                       {"Phone", sample::kNdbText},     {"Info", sample::kNdbText},     {"X1", sample::kNdbDouble},
                       {"Y1", sample::kNdbDouble}};
    // The two Corner Shop rows share type, name, place and point. They differ only in Address,
    // Phone and Info, so the details shown must come from the row actually chosen. The fuel
    // station sits in region 2 at 56.5 N, far from the others.
    objects.rows = {
        {I(1), T("School No 1"), I(1), I(1), I(10), T("Mill Lane 7"), T("100-200"), T("Open 8-17"), D(55.75 * kDeg), D(37.61 * kDeg)},
        {I(2), T("Corner Shop"), I(1), I(1), I(10), T("Lake Road 1"), T(""), T("Fresh bread"), D(55.76 * kDeg), D(37.61 * kDeg)},
        {I(2), T("Corner Shop"), I(1), I(1), I(10), T("Second row"), T("2"), T("later"), D(55.76 * kDeg), D(37.61 * kDeg)},
        {I(3), T("Fuel North"), I(1), I(2), I(20), T("Main Street 3"), T("300"), T("24 h"), D(56.5 * kDeg), D(37.61 * kDeg)}};
    // For each entry in drop, the column of that name is erased from the spec together with the
    // cell at the same index in every row, which keeps rows aligned with columns. Only the entry's
    // name is used. A name the table lacks changes nothing.
    for (const auto& d : drop) {
      for (size_t c = 0; c < objects.columns.size(); ++c)
        if (objects.columns[c].name == d.name) {
          objects.columns.erase(objects.columns.begin() + long(c));
          for (auto& row : objects.rows) row.erase(row.begin() + long(c));
          break;
        }
    }
    Table("Objects", objects);
  }

  // Created by Combo() on first use and destroyed in TearDown.
  HWND combo = nullptr;
};

TEST_F(SearchWindow, TheQuerySkipsAnyFiltersAndListsSortedNamesAfterTheNotSelectedItem) {
  WriteTown();
  std::string path;
  // With no project folder and no ini entry set, the table is found under the program folder's DB
  // folder, and the path opened is reported back.
  ASSERT_TRUE(OpenSearchTable(g_SearchTables, "Regions", &path));
  EXPECT_EQ(path, "\\Vorna\\DB\\Regions.ndb");
  FillList("Regions", nullptr, 0, Combo());
  // The box sorts its entries. The not-selected entry's two leading spaces place it ahead of every
  // name.
  EXPECT_EQ(Texts(combo), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"Hills", L"North", L"South"}));
  EXPECT_EQ(Item(combo, 0), nullptr);
  // Index 2 is North, region 1 of state 1. Regions has no CityID column, so that field holds
  // kAnyId. It has no coordinate columns either, so hasCoordinates is false.
  EXPECT_EQ(Item(combo, 2)->RegionID, 1);
  EXPECT_EQ(Item(combo, 2)->StateID, 1);
  EXPECT_EQ(Item(combo, 2)->CityID, kAnyId);
  EXPECT_FALSE(Item(combo, 2)->hasCoordinates);

  // Every filter here holds kAnyId. The expected result is no rows at all, only the not-selected
  // entry.
  TSearchFilter any[2] = {{kAnyId, 1, "StateID"}, {kAnyId, 1, "RegionID"}};
  FillList("Regions", any, 2, combo);
  EXPECT_EQ(Texts(combo).size(), 1u) << "filters that all mean any list nothing";
  TSearchFilter missing[1] = {{1, 1, "CityID"}};
  FillList("Regions", missing, 1, combo);
  EXPECT_EQ(Texts(combo).size(), 1u) << "a filter on a column the table lacks is skipped: none is left";
  // The CityID filter is dropped because Regions lacks that column. StateID 2 remains, so only
  // Hills, region 3 of state 2, is listed.
  TSearchFilter lacking[2] = {{1, 1, "CityID"}, {2, 1, "StateID"}};
  FillList("Regions", lacking, 2, combo);
  EXPECT_EQ(Texts(combo), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"Hills"}));
  // StateID 1 applies and the kAnyId region filter does not. North and South plus the not-selected
  // entry make three.
  TSearchFilter state[2] = {{1, 1, "StateID"}, {kAnyId, 1, "RegionID"}};
  FillList("Regions", state, 2, combo);
  EXPECT_EQ(Texts(combo).size(), 3u);
  // An unknown table gives only the not-selected entry; no row is read.
  FillList("Nowhere", nullptr, 0, combo);
  EXPECT_EQ(Texts(combo).size(), 1u);
}

TEST_F(SearchWindow, NamesSortCaseFreeByCodePointStableAmongEqualsAndCutAt255) {
  NdbSpec t;
  // CityID is a kNdbLong column here so that the value 70000 can be stored.
  t.columns = {{"Name", sample::kNdbText}, {"CityID", sample::kNdbLong}};
  // Code page 1251: "Ёж" "ель" "Яма" "абв" "ЕЛЬ".
  t.rows = {{T("\xA8\xE6"), I(1)}, {T("\xE5\xEB\xFC"), I(2)}, {T("\xDF\xEC\xE0"), I(3)},
            {T("\xE0\xE1\xE2"), I(4)}, {T("\xC5\xCB\xDC"), I(70000)}, {T(std::string(255, 'z')), I(6)}};
  Table("Cities", t);
  ASSERT_TRUE(OpenSearchTable(g_SearchTables, "Cities", nullptr));
  FillList("Cities", nullptr, 0, Combo());
  const auto texts = Texts(combo);
  ASSERT_EQ(texts.size(), 7u);
  // Seven entries: the not-selected entry plus six rows. The 255-character name comes first among
  // the names and arrives uncut.
  EXPECT_EQ(texts[1], std::wstring(255, L'z')) << "Latin before Cyrillic; a 255-byte name whole";
  EXPECT_EQ(texts[2], L"абв");
  EXPECT_EQ(texts[3], L"ель");
  EXPECT_EQ(texts[4], L"ЕЛЬ");
  // The two names equal apart from case keep their table order. The row with id 2 comes first and
  // the row with id 70000 second, at index 4.
  EXPECT_EQ(Item(combo, 4)->CityID, 70000) << "equal names keep table order; ids above 16 bits";
  EXPECT_EQ(texts[5], L"Яма");
  EXPECT_EQ(texts[6], L"Ёж") << "Ё folds to ё, after я by code point";
}

TEST_F(SearchWindow, DistanceLimitsAreStrictInMetresAndNeedCoordinates) {
  WriteObjects();
  ASSERT_TRUE(OpenSearchTable(g_SearchTables, "Objects", nullptr));
  double sx, sy, hx, hy;
  // GeoToPlane gives plane coordinates in metres, so the hypotenuse between school and shop is
  // their distance, expected between 1000 and 1200 m.
  ASSERT_TRUE(g_MapView.GeoToPlane(55.75 * kDeg, 37.61 * kDeg, &sx, &sy));
  ASSERT_TRUE(g_MapView.GeoToPlane(55.76 * kDeg, 37.61 * kDeg, &hx, &hy));
  const double shop = std::hypot(hx - sx, hy - sy);
  ASSERT_GT(shop, 1000);
  ASSERT_LT(shop, 1200);
  // Reference 500 m east of the school: exactly at the limit is not listed.
  const double rx = sx, ry = sy + 500.0;
  // The school lies exactly 500 m from the reference. A limit of 500 leaves it out because the
  // test is strict, and 501 lets it in. The shop, roughly 1.1 km off, is outside both limits.
  FillList("Objects", nullptr, 0, Combo(), g_MapView.Ground(rx, ry), 500);
  EXPECT_EQ(Texts(combo).size(), 1u);
  FillList("Objects", nullptr, 0, combo, g_MapView.Ground(rx, ry), 501);
  EXPECT_EQ(Texts(combo), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"School No 1"}));
  // A limit of 0 means no limit: the four objects plus the not-selected entry make five.
  FillList("Objects", nullptr, 0, combo, g_MapView.Ground(rx, ry), 0);
  EXPECT_EQ(Texts(combo).size(), 5u) << "no limit";
  FillList("Objects", nullptr, 0, combo, g_MapView.Ground(rx, ry), -1);
  EXPECT_EQ(Texts(combo).size(), 1u) << "a negative limit lists none";
  // Measured from the school, 1300 m takes the school and both shop rows but not the fuel station
  // at 56.5 N, so four entries.
  FillList("Objects", nullptr, 0, combo, g_MapView.Ground(sx, sy), 1300);
  EXPECT_EQ(Texts(combo).size(), 4u);

  // The text is kilometres and the result is metres: "0.5" becomes 500. Empty text, non-numbers,
  // "1e400" and "nan" all give 0, meaning no limit.
  EXPECT_EQ(DistanceLimitMetres(L"0.5"), 500);
  EXPECT_EQ(DistanceLimitMetres(L""), 0);
  EXPECT_EQ(DistanceLimitMetres(L"abc"), 0);
  EXPECT_EQ(DistanceLimitMetres(L"1e400"), 0);
  EXPECT_EQ(DistanceLimitMetres(L"nan"), 0);
  // A negative distance stays negative (-1000), which the list query treats as listing none.
  EXPECT_EQ(DistanceLimitMetres(L"-1"), -1000);
  // 0.0004 km is 0.4 m, and the result is 1. A tiny positive limit thus does not fall to 0, which
  // would mean no limit.
  EXPECT_EQ(DistanceLimitMetres(L"0.0004"), 1);
  // A value beyond the int range is clamped to 2147483647.
  EXPECT_EQ(DistanceLimitMetres(L"99999999999"), 2147483647);
  EXPECT_EQ(DistanceLimitMetres(L"0"), 0);
  // The Russian keyboard's decimal comma: "0,6" is 600 m, not "no limit"; "1,5" is not 1 km.
  EXPECT_EQ(DistanceLimitMetres(L"0,6"), 600);
  EXPECT_EQ(DistanceLimitMetres(L" 1,5 "), 1500);
  // Text with a number in it is no distance: no limit, and refused for the beep, never 1 km.
  bool refused = false;
  // The refused flag is set for text that is not a plain number, even when it starts with one, and
  // for "1e300". Blank text and a valid comma decimal leave it false.
  EXPECT_EQ(DistanceLimitMetres(L"1,5 km", &refused), 0);
  EXPECT_TRUE(refused);
  EXPECT_EQ(DistanceLimitMetres(L"1e300", &refused), 0);
  EXPECT_TRUE(refused);
  EXPECT_EQ(DistanceLimitMetres(L"  ", &refused), 0);
  EXPECT_FALSE(refused);
  EXPECT_EQ(DistanceLimitMetres(L"0,6", &refused), 600);
  EXPECT_FALSE(refused);
}

TEST_F(SearchWindow, CoordinatesFromXYNaNAndTheMissingMark) {
  NdbSpec t;
  // The coordinate columns here are named X and Y, not X1 and Y1, and Y is a float column. The
  // rows are a valid point, a NaN X, and a huge X.
  t.columns = {{"Name", sample::kNdbText}, {"X", sample::kNdbDouble}, {"Y", sample::kNdbFloat}};
  t.rows = {{T("a"), D(55.75 * kDeg), D(37.61 * kDeg)},
            {T("b"), D(std::nan("")), D(0.6)},
            {T("c"), D(9223372036854775808.0), D(0.6)}};
  Table("Cities", t);
  ASSERT_TRUE(OpenSearchTable(g_SearchTables, "Cities", nullptr));
  FillList("Cities", nullptr, 0, Combo());
  const TSearchItem* a = Item(combo, 1);
  ASSERT_TRUE(a->hasCoordinates);
  // With a single point in the row, the second corner is set equal to the first.
  EXPECT_EQ(a->X2, a->X1);
  EXPECT_EQ(a->Y2, a->Y1);
  // Rows b and c, with NaN and out-of-range X, get no coordinates.
  EXPECT_FALSE(Item(combo, 2)->hasCoordinates);
  EXPECT_FALSE(Item(combo, 3)->hasCoordinates);
  // A point item centres the view at 1:5000; one without coordinates moves nothing.
  g_MapView.SetScale(25000);
  // An item without coordinates leaves the scale at 25000 and triggers no full redraw.
  ShowItemOnMap(Item(combo, 3));
  EXPECT_EQ(g_MapView.GetScale(), 25000);
  EXPECT_EQ(host.fullRedraws, 0);
  // A point item sets the scale to 5000 and causes exactly one full redraw.
  ShowItemOnMap(a);
  EXPECT_EQ(g_MapView.GetScale(), 5000);
  double cx, cy, px, py;
  g_MapView.GetCenter(&cx, &cy, 0);
  ASSERT_TRUE(g_MapView.GeoToPlane(a->X1, a->Y1, &px, &py));
  // Centred, then scaled about the centre pixel: within a pixel of the old scale (6.25 m).
  EXPECT_NEAR(cx, px, 6.25);
  EXPECT_NEAR(cy, py, 6.25);
  EXPECT_EQ(host.fullRedraws, 1);
  // Nothing is selected yet, and index 0 is the not-selected entry: both give null. Only index 1
  // yields the stored item.
  EXPECT_EQ(GetChosenItem(combo), nullptr);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  EXPECT_EQ(GetChosenItem(combo), nullptr);
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(GetChosenItem(combo), a);
}

TEST_F(SearchWindow, AddressPageCascadesFromStateToHouseAndShowsTheHouse) {
  WriteTown();
  g_MapView.SetScale(25000);
  int result = Run(0, [&](HWND page) {
    // The state list is filled when the page opens. Berg sorts before the other state's name.
    EXPECT_EQ(Texts(GetDlgItem(page, kState)), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"Berg", L"Земля"}));
    Pick(page, kState, L"Земля");
    // Two regions of the chosen state plus the not-selected entry.
    EXPECT_EQ(Texts(GetDlgItem(page, kRegion)).size(), 3u);
    Pick(page, kRegion, L"North");
    // North is region 1, and Vorna is its only city.
    EXPECT_EQ(Texts(GetDlgItem(page, kCity)), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"Vorna"}));
    Pick(page, kCity, L"Vorna");
    // Vorna's two streets plus the not-selected entry. Main Street belongs to Dol and stays out.
    EXPECT_EQ(Texts(GetDlgItem(page, kStreet)).size(), 3u);
    Pick(page, kStreet, L"Mill Lane");
    // Houses of Mill Lane in Vorna only: "  1" is on Lake Road, and "  3" is on Main Street in
    // Dol.
    EXPECT_EQ(Texts(GetDlgItem(page, kHouse)), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"  7", L" 12"}));
    SetFocus(GetDlgItem(page, kHouse));
    // The page records the last box that took focus. The tests focus the box whose choice kShow is
    // expected to show.
    EXPECT_EQ(g_AddressPage.lastFocused, kHouse);
    Pick(page, kHouse, L" 12");
    // Choosing another state empties the lists below.
  });
  EXPECT_EQ(result, kShow);
  // The chosen house at (55.746, 37.605) is shown, centred at 1:5000.
  EXPECT_EQ(g_MapView.GetScale(), 5000);
  double cx, cy, px, py;
  g_MapView.GetCenter(&cx, &cy, 0);
  ASSERT_TRUE(g_MapView.GeoToPlane(55.746 * kDeg, 37.605 * kDeg, &px, &py));
  EXPECT_NEAR(cx, px, 6.25);
  EXPECT_NEAR(cy, py, 6.25);
  // Only the window's own partial redraw counts here.
  EXPECT_EQ(host.partRedraws, 1) << "the window's own redraw at closing";
}

TEST_F(SearchWindow, AChoiceTypedOverIsNotShown) {
  WriteTown();
  g_MapView.SetScale(25000);
  std::wstring typed;
  int chosenAfter = 0;
  Run(0, [&](HWND page) {
    Pick(page, kState, L"Земля");
    Pick(page, kRegion, L"North");
    Pick(page, kCity, L"Vorna");
    Pick(page, kStreet, L"Mill Lane");
    Pick(page, kHouse, L" 12");
    HWND house = GetDlgItem(page, kHouse);
    SetFocus(house);  // its text all selected: the key replaces it
    // Typing "9" replaces the house text. No house reads "9", so the box no longer has a chosen
    // item.
    harness::Type(L"9");
    wchar_t text[16] = L"";
    GetWindowTextW(house, text, 16);
    typed = text;
    chosenAfter = GetChosenItem(house) != nullptr;
  });
  EXPECT_EQ(typed, L"9");
  EXPECT_EQ(chosenAfter, 0);
  // The box has no choice left, so kShow changes neither the scale nor the redraw count.
  EXPECT_EQ(g_MapView.GetScale(), 25000) << "no house 9: the map stays";
  EXPECT_EQ(host.fullRedraws, 0);
  // A key that keeps the box reading the choice keeps it.
  Run(0, [&](HWND page) {
    Pick(page, kState, L"Земля");
    Pick(page, kRegion, L"North");
    HWND city = GetDlgItem(page, kCity);
    Pick(page, kCity, L"Vorna");
    SetFocus(city);
    // The selection covers characters 2 to 5, "rna" of "Vorna", which the typed "r" replaces. The
    // choice is expected to survive this edit.
    SendMessageW(city, CB_SETEDITSEL, 0, MAKELPARAM(2, 5));
    harness::Type(L"r");  // "Vor"
    chosenAfter = GetChosenItem(city) != nullptr;
  }, kClose);
  EXPECT_EQ(chosenAfter, 1);
}

TEST_F(SearchWindow, AddressPageRulesForMissingColumnsAndDropDowns) {
  WriteTown();
  Run(0, [&](HWND page) {
    // An empty region list dropped down before a state is chosen holds every region.
    SendDlgItemMessageW(page, kRegion, CB_SHOWDROPDOWN, TRUE, 0);
    SendDlgItemMessageW(page, kRegion, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(Texts(GetDlgItem(page, kRegion)).size(), 4u);
    // The house list is never filled by dropping it down.
    SendDlgItemMessageW(page, kHouse, CB_SHOWDROPDOWN, TRUE, 0);
    SendDlgItemMessageW(page, kHouse, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(Texts(GetDlgItem(page, kHouse)).size(), 0u);
    // A city but no street: houses by city, region and state.
    Pick(page, kRegion, L"South");
    Pick(page, kCity, L"Dol");
    // With a city and no street, the houses come from the city, region and state alone: Dol's
    // single house "  3".
    FillDependentList(page, kHouse);
    EXPECT_EQ(Texts(GetDlgItem(page, kHouse)), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"  3"}));
  }, kClose);

  // Streets without StateID and RegionID: the house query filters by StreetID and CityID only;
  // houses without RegionID are listed for a city by its CityID and StateID.
  NdbSpec streets;
  // These tables are rewritten without the StateID and RegionID columns, and CloseAll before the
  // next run makes the window read the new files.
  streets.columns = {{"StreetID", sample::kNdbShort}, {"CityID", sample::kNdbShort}, {"Name", sample::kNdbText}};
  streets.rows = {{I(1), I(10), T("Mill Lane")}};
  Table("Streets", streets);
  NdbSpec houses;
  houses.columns = {{"StreetID", sample::kNdbShort}, {"CityID", sample::kNdbShort}, {"StateID", sample::kNdbShort},
                    {"Name", sample::kNdbText}};
  houses.rows = {{I(1), I(10), I(1), T("  7")}, {I(1), I(11), I(1), T("  9")}};
  Table("Houses", houses);
  g_SearchTables.CloseAll();
  Run(0, [&](HWND page) {
    // Street items read from a table lacking StateID and RegionID carry kAnyId in both fields.
    FillList("Streets", nullptr, 0, GetDlgItem(page, kStreet));
    Pick(page, kStreet, L"Mill Lane");
    const TSearchItem* street = GetChosenItem(GetDlgItem(page, kStreet));
    ASSERT_NE(street, nullptr);
    EXPECT_EQ(street->StateID, kAnyId);
    EXPECT_EQ(street->RegionID, kAnyId);
    // Picking the street fills the houses by StreetID and CityID. The house with CityID 11 shares
    // StreetID 1 but is left out.
    EXPECT_EQ(Texts(GetDlgItem(page, kHouse)), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"  7"}));
    Pick(page, kState, L"Земля");
    Pick(page, kRegion, L"North");
    Pick(page, kCity, L"Vorna");
    // Houses has no RegionID column, so the city is matched by CityID and StateID. The result is
    // still the single house "  7".
    FillDependentList(page, kHouse);
    EXPECT_EQ(Texts(GetDlgItem(page, kHouse)), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"  7"}));
    // "Показать" with the first item chosen leaves the map alone.
    SendDlgItemMessageW(page, kCity, CB_SETCURSEL, 0, 0);
    SetFocus(GetDlgItem(page, kCity));
  });
  EXPECT_EQ(host.fullRedraws, 0);
}

TEST_F(SearchWindow, StreetsAndHousesOfTheCataloguesColumnsAreListedBelowAChosenCity) {
  // Streets and Houses with only the columns the catalogue names: no StateID, no RegionID.
  WriteTown();
  NdbSpec streets;
  // Streets here have only CityID, Name and StreetID. Houses also carry ListID and OFFS columns
  // that the lists do not use.
  streets.columns = {{"CityID", sample::kNdbShort}, {"Name", sample::kNdbText}, {"StreetID", sample::kNdbShort}};
  streets.rows = {{I(10), T("Mill Lane"), I(1)}, {I(10), T("Lake Road"), I(2)}, {I(20), T("Main Street"), I(1)}};
  Table("Streets", streets);
  NdbSpec houses;
  houses.columns = {{"CityID", sample::kNdbShort}, {"StreetID", sample::kNdbShort}, {"Name", sample::kNdbText},
                    {"ListID", sample::kNdbShort}, {"OFFS", sample::kNdbShort}};
  houses.rows = {{I(10), I(1), T("  7"), I(1), I(4)}, {I(10), I(1), T(" 12"), I(1), I(5)},
                 {I(10), I(2), T("  1"), I(1), I(6)}, {I(20), I(1), T("  3"), I(1), I(7)}};
  Table("Houses", houses);
  Run(0, [&](HWND page) {
    Pick(page, kState, L"Земля");
    Pick(page, kRegion, L"North");
    Pick(page, kCity, L"Vorna");
    EXPECT_EQ(Texts(GetDlgItem(page, kStreet)),
              (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"Lake Road", L"Mill Lane"}));
    // The city alone: its houses of every street.
    FillDependentList(page, kHouse);
    EXPECT_EQ(Texts(GetDlgItem(page, kHouse)), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"  1", L"  7", L" 12"}));
    Pick(page, kStreet, L"Mill Lane");
    EXPECT_EQ(Texts(GetDlgItem(page, kHouse)), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"  7", L" 12"}));
    // The other city's street of the same StreetID keeps its own house.
    Pick(page, kRegion, L"South");
    Pick(page, kCity, L"Dol");
    Pick(page, kStreet, L"Main Street");
    EXPECT_EQ(Texts(GetDlgItem(page, kHouse)), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"  3"}));
  }, kClose);
}

TEST_F(SearchWindow, ObjectPageNarrowsByTypePlaceAndDistanceAndShowsDetails) {
  WriteTown();
  WriteObjects();
  double sx, sy;
  ASSERT_TRUE(g_MapView.GeoToPlane(55.75 * kDeg, 37.61 * kDeg, &sx, &sy));
  // The view centre is put 500 m from the school at 1:25000. The object page measures distances
  // from that centre.
  ViewAt(sx, sy + 500.0, 25000);
  std::wstring details, firstDetails;
  Run(1, [&](HWND page) {
    // Three types plus the not-selected entry.
    EXPECT_EQ(Texts(GetDlgItem(page, kType)).size(), 4u);
    // No type, no place: every object, duplicates included.
    SendMessageW(page, WM_COMMAND, kFillNames, 0);
    EXPECT_EQ(Texts(GetDlgItem(page, kName)).size(), 5u);
    SendDlgItemMessageW(page, kName, CB_SHOWDROPDOWN, FALSE, 0);
    // 0.6 km from a view centre 500 m from the school.
    SetDlgItemTextW(page, kDistance, L"0.6");
    Pick(page, kType, L"School");
    EXPECT_EQ(Texts(GetDlgItem(page, kName)), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"School No 1"}));
    SetDlgItemTextW(page, kDistance, L"0.45");
    FillDependentList(page, kName);
    EXPECT_EQ(Texts(GetDlgItem(page, kName)).size(), 1u);
    // Clearing the distance removes the limit before the shop filters are set.
    SetDlgItemTextW(page, kDistance, L"");
    Pick(page, kType, L"Shop");
    Pick(page, kState, L"Земля");
    Pick(page, kRegion, L"North");
    Pick(page, kCity, L"Vorna");
    FillDependentList(page, kName);
    // Both Corner Shop rows of Vorna plus the not-selected entry.
    EXPECT_EQ(Texts(GetDlgItem(page, kName)).size(), 3u);
    Pick(page, kName, L"Corner Shop");
    wchar_t text[256] = L"";
    GetDlgItemTextW(page, kDetails, text, 256);
    firstDetails = text;
    // Selecting index 2 and sending CBN_SELENDOK does what the combo's own notification would do,
    // so the details follow the second row.
    SendDlgItemMessageW(page, kName, CB_SETCURSEL, 2, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kName, CBN_SELENDOK), LPARAM(GetDlgItem(page, kName)));
    GetDlgItemTextW(page, kDetails, text, 256);
    details = text;
  });
  // The details read Info, Phone and Address, one per line. The first row's empty Phone leaves an
  // empty middle line.
  EXPECT_EQ(firstDetails, L"Fresh bread\r\n\r\nLake Road 1");
  EXPECT_EQ(details, L"later\r\n2\r\nSecond row") << "two rows alike: each its own details";
  // The last chosen name is shown when kShow closes the window.
  EXPECT_EQ(g_MapView.GetScale(), 5000) << "the chosen name is shown";
}

TEST_F(SearchWindow, DetailsWithoutStateIdAndWithoutInfo) {
  WriteTown();
  // Only the drop entry's name is used: Objects is written without StateID.
  WriteObjects({{"StateID", 0}});
  std::wstring details = L"x";
  Run(1, [&](HWND page) {
    SendMessageW(page, WM_COMMAND, kFillNames, 0);
    SendDlgItemMessageW(page, kName, CB_SHOWDROPDOWN, FALSE, 0);
    Pick(page, kName, L"Fuel North");
    wchar_t text[256] = L"";
    GetDlgItemTextW(page, kDetails, text, 256);
    details = text;
  }, kClose);
  // The details are still built from Info, Phone and Address with the StateID column missing.
  EXPECT_EQ(details, L"24 h\r\n300\r\nMain Street 3");

  g_SearchTables.CloseAll();
  WriteObjects({{"Info", 0}});
  Run(1, [&](HWND page) {
    // Text placed in the box beforehand is replaced. With no Info column the details come out
    // empty, not left as "old".
    SetDlgItemTextW(page, kDetails, L"old");
    SendMessageW(page, WM_COMMAND, kFillNames, 0);
    SendDlgItemMessageW(page, kName, CB_SHOWDROPDOWN, FALSE, 0);
    Pick(page, kName, L"Fuel North");
    wchar_t text[256] = L"";
    GetDlgItemTextW(page, kDetails, text, 256);
    details = text;
  }, IDOK);
  EXPECT_EQ(details, L"");
}

TEST_F(SearchWindow, AMissingTableIsReportedAtEachOpeningWithItsPathUntilItIsBack) {
  WriteTown();
  const std::filesystem::path cities = harness::HostPath(L"\\Vorna\\DB\\Cities.ndb");
  const std::filesystem::path aside = cities.string() + ".aside";
  // Cities is moved aside so that opening the window cannot find it.
  std::filesystem::rename(cities, aside);
  // With Cities missing, even the state list stays empty, without the not-selected entry. A single
  // message box names the path that failed.
  Run(0, [&](HWND page) { EXPECT_EQ(Texts(GetDlgItem(page, kState)).size(), 0u); }, IDCANCEL);
  ASSERT_EQ(harness::MessageBoxes().size(), 1u);
  EXPECT_EQ(harness::MessageBoxes()[0].text, L"Ошибка при открытии \\Vorna\\DB\\Cities.ndb");
  // Still missing: told again, the lists empty.
  Run(1, [&](HWND page) { EXPECT_EQ(Texts(GetDlgItem(page, kState)).size(), 0u); }, IDCANCEL);
  ASSERT_EQ(harness::MessageBoxes().size(), 2u);
  EXPECT_EQ(harness::MessageBoxes()[1].text, L"Ошибка при открытии \\Vorna\\DB\\Cities.ndb");
  // The card put back: the table is read, the lists filled, nothing said.
  std::filesystem::rename(aside, cities);
  Run(0, [&](HWND page) {
    EXPECT_EQ(Texts(GetDlgItem(page, kState)).size(), 3u);
    Pick(page, kState, L"Земля");
    Pick(page, kRegion, L"North");
    EXPECT_EQ(Texts(GetDlgItem(page, kCity)), (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", L"Vorna"}));
  }, IDCANCEL);
  // Once the file is back, no new message box appears.
  EXPECT_EQ(harness::MessageBoxes().size(), 2u);
  // A project folder with its own table wins over the program's folder.
  g_SearchTables.CloseAll();
  std::strcpy(g_MapView.projectFolder, "\\Proj\\");
  NdbSpec states;
  states.columns = {{"StateID", sample::kNdbShort}, {"Name", sample::kNdbText}};
  states.rows = {{I(5), T("Own")}};
  searchtest::PutFile("\\Proj\\States.ndb", sample::BuildNdb(states));
  EXPECT_EQ(SearchTablePath("States"), "\\Proj\\States.ndb");
  // An ini entry named DB plus the table name gives the path for that table. Houses has neither a
  // project file nor an ini entry and falls back to the program folder.
  g_Ini.SetString("DBRegions", "\\Elsewhere\\R.ndb");
  EXPECT_EQ(SearchTablePath("Regions"), "\\Elsewhere\\R.ndb");
  EXPECT_EQ(SearchTablePath("Houses"), "\\Vorna\\DB\\Houses.ndb");
}

// Two project folders, each with its own address tables: the window lists the places of the
// project open now and shows them, and comes back to the first one's when it is opened again.
TEST_F(SearchWindow, EachProjectOpenedListsAndShowsThePlacesOfItsOwnTables) {
  WriteTown();  // the program folder's tables, which the projects' own ones stand in front of
  struct Place {
    const char* folder;
    const char* state;
    const char* city;
    // Places of the two projects, each written into its own folder.
    double lat, lon;  // degrees, the city's one corner
  };
  const Place places[2] = {{"\\ProjA\\", "Alpha", "Alpha Town", 55.70, 37.50},
                           {"\\ProjB\\", "Beta", "Beta Town", 56.20, 38.10}};
  for (const Place& p : places) {
    const std::string folder = p.folder;
    // Writes one table into the current place's folder under the table's name.
    auto put = [&](const char* table, const NdbSpec& plan) { searchtest::PutFile(folder + table + ".ndb", sample::BuildNdb(plan)); };
    NdbSpec states;
    states.columns = {{"StateID", sample::kNdbShort}, {"Name", sample::kNdbText}};
    states.rows = {{I(1), T(p.state)}};
    put("States", states);
    NdbSpec regions;
    regions.columns = {{"RegionID", sample::kNdbShort}, {"StateID", sample::kNdbShort}, {"Name", sample::kNdbText}};
    regions.rows = {{I(1), I(1), T("Shire")}};
    put("Regions", regions);
    NdbSpec cities;
    cities.columns = {{"CityID", sample::kNdbShort}, {"StateID", sample::kNdbShort}, {"RegionID", sample::kNdbShort},
                      {"Name", sample::kNdbText}, {"X1", sample::kNdbDouble}, {"Y1", sample::kNdbDouble}};
    cities.rows = {{I(10), I(1), I(1), T(p.city), D(p.lat * kDeg), D(p.lon * kDeg)}};
    put("Cities", cities);
    // Both folders get the same project file text. Only the tables in each folder tell the
    // projects apart.
    const std::string corners = "6180000.0\t7400000.0\n6190000.0\t7410000.0";
    searchtest::PutFile(folder + "P.mpj", sample::Bytes(corners.begin(), corners.end()));
  }
  auto openProject = [](const char* folder) {
    // OpenProject must return 0 for the project to count as opened.
    ASSERT_EQ(g_MapView.OpenProject((std::string(folder) + "P.mpj").c_str(), nullptr, 0), 0);
  };
  // Resets the scale, opens the address page, picks state, region and city, and focuses the city
  // box. The default kShow then shows the city.
  auto visit = [&](const Place& p) {
    g_MapView.SetScale(25000);
    std::vector<std::wstring> states, cities;
    Run(0, [&](HWND page) {
      states = Texts(GetDlgItem(page, kState));
      Pick(page, kState, std::wstring(p.state, p.state + std::strlen(p.state)));
      Pick(page, kRegion, L"Shire");
      cities = Texts(GetDlgItem(page, kCity));
      SetFocus(GetDlgItem(page, kCity));
      Pick(page, kCity, std::wstring(p.city, p.city + std::strlen(p.city)));
    });
    // Only the open project's state is listed. The program folder's states behind it do not
    // appear.
    EXPECT_EQ(states, (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", std::wstring(p.state, p.state + std::strlen(p.state))}));
    EXPECT_EQ(cities, (std::vector<std::wstring>{L"  (НЕ ВЫБРАНО)", std::wstring(p.city, p.city + std::strlen(p.city))}));
    double cx, cy, px, py;
    g_MapView.GetCenter(&cx, &cy, 0);
    ASSERT_TRUE(g_MapView.GeoToPlane(p.lat * kDeg, p.lon * kDeg, &px, &py));
    // The view must be centred within 6.25 m of the city's first corner.
    EXPECT_NEAR(cx, px, 6.25) << p.folder;
    EXPECT_NEAR(cy, py, 6.25) << p.folder;
  };
  openProject(places[0].folder);
  visit(places[0]);
  openProject(places[1].folder);
  visit(places[1]);
  // Going back to the first project after the second must list the first one's tables again, not
  // the tables last opened.
  openProject(places[0].folder);
  visit(places[0]);
  // Every table was found, so no error was reported.
  EXPECT_TRUE(harness::MessageBoxes().empty());
}

TEST_F(SearchWindow, TheTabsSwitchPagesByPenAndClosingFreesEveryRecord) {
  WriteTown();
  WriteObjects();
  HWND pages[2] = {};
  bool hiddenAfterSwitch = false;
  harness::OnDialog(kWindow, [&](HWND dialog) {
    pages[0] = g_AddressPage.window;
    // Only the address page exists when the window opens.
    EXPECT_EQ(g_ObjectPage.window, nullptr) << "a page is made the first time it is shown";
    // The object tab, tapped with the pen.
    HWND tab = GetDlgItem(dialog, kTab);
    RECT item{};
    // The centre of tab item 1, converted to screen coordinates, is where the harness taps.
    SendMessageW(tab, TCM_GETITEMRECT, 1, LPARAM(&item));
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(tab, &p);
    harness::Tap(p.x, p.y);
    // Pumping lets the tab control's change notification reach the window before the pages are
    // checked.
    harness::PumpUntilIdle();
    pages[1] = g_ObjectPage.window;
    hiddenAfterSwitch = pages[0] && !IsWindowVisible(pages[0]) && pages[1] && IsWindowVisible(pages[1]);
    // The name list is filled so the saved screen shows it, and so closing has records to free.
    SendMessageW(pages[1], WM_COMMAND, kFillNames, 0);
    SendDlgItemMessageW(pages[1], kName, CB_SHOWDROPDOWN, FALSE, 0);
    harness::SaveScreen(harness::Root() + "/search_window.png");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  // Closing with IDOK makes RunSearchWindow return kClose.
  EXPECT_EQ(RunSearchWindow(host.main, GetModuleHandleW(nullptr), 0), kClose);
  EXPECT_TRUE(hiddenAfterSwitch);
  ASSERT_NE(pages[1], nullptr);
  // Leak checkers see the records: closing deleted them all.
}

}  // namespace
