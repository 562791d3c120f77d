// A dialog's own writes against everyone else's: random days of edits, Apply, OK, Cancel and
// outside writes on the settings store, checked against a model kept as a plain history of who
// wrote what; and a write made inside a message box opened from the dialog's handler, which is
// not the dialog's.
#include "base/dialog_edits.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "platform/harness.h"
#include "platform/win.h"

namespace {

using Store = std::map<std::string, std::string>;

Store Contents(const TIniFile& ini) {
  Store s;
  for (int i = 0; i < ini.GetCount(); ++i) s[ini.GetKeyAt(i)] = ini.GetValueAt(i);
  return s;
}

// The model: every write since the last commit, in order, with its writer. Cancel gives each key
// whose last write was the dialog's the value it had before the dialog's run of writes that ends
// the history (a write by anyone else ends the dialog's claim on the key).
struct Model {
  struct Write {
    std::string key;
    std::optional<std::string> before;
    bool own;
  };
  Store store;
  std::vector<Write> since;  // since the opening or the last commit

  void Set(const std::string& key, const std::string& value, bool own) {
    std::optional<std::string> before;
    if (auto it = store.find(key); it != store.end()) before = it->second;
    since.push_back({key, before, own});
    store[key] = value;
  }
  void Commit() { since.clear(); }
  void Cancel() {
    std::map<std::string, std::optional<std::string>> back;
    std::map<std::string, bool> decided;
    // From the newest write back: the key's last writer decides; a run of the dialog's own
    // writes reaches back to the first of the run.
    for (auto it = since.rbegin(); it != since.rend(); ++it) {
      if (decided[it->key]) continue;
      if (!it->own) {
        decided[it->key] = true;  // what stood when the dialog's run began, or theirs if last
        continue;
      }
      back[it->key] = it->before;
    }
    for (const auto& [key, value] : back) {
      if (value)
        store[key] = *value;
      else
        store.erase(key);
    }
    since.clear();
  }
};

class DialogEdits : public ::testing::Test {
 protected:
  void SetUp() override { harness::Start(); }
  void TearDown() override { harness::Stop(); }
};

TEST_F(DialogEdits, RandomDaysOfEditsApplyOkCancelAndOutsideWritesEndAsTheModelSays) {
  std::mt19937 random(20261213);
  const char* keys[] = {"NaviSaveLog", "GeoAntType", "NJPHeightNum", "ECHOACTIVE", "LangFile"};
  for (int day = 0; day < 200; ++day) {
    TIniFile ini;
    Model model;
    for (int k = 0; k < 3; ++k) {  // a store with some keys already set, others missing
      const std::string value = "v" + std::to_string(random() % 5);
      ini.SetString(keys[k], value.c_str());
      model.store[keys[k]] = value;
    }
    TStoreEdits edits(ini);
    edits.Begin();
    bool open = true;
    for (int step = 0; step < 30 && open; ++step) {
      const std::string key = keys[random() % 5];
      const std::string value = "w" + std::to_string(random() % 7);
      switch (random() % 8) {
        case 0: case 1: case 2: {  // the dialog's own write, in its handler
          TOwnWrites::TScope own(edits.own);
          ini.SetString(key.c_str(), value.c_str());
          model.Set(key, value, true);
          break;
        }
        case 3: case 4:  // the program's: a timer, the receiver
          ini.SetString(key.c_str(), value.c_str());
          model.Set(key, value, false);
          break;
        case 5:  // Apply
          edits.Commit();
          model.Commit();
          break;
        case 6:  // OK: the dialog closes keeping all
          edits.Commit();
          model.Commit();
          edits.End();
          open = false;
          break;
        case 7:  // Cancel
          edits.Cancel();
          model.Cancel();
          edits.End();
          open = false;
          break;
      }
      ASSERT_EQ(Contents(ini), model.store) << "day " << day << " step " << step;
    }
    // A write after the dialog closed is nobody's to put back.
    ini.SetString("NaviSaveLog", "after");
    edits.Cancel();
    EXPECT_EQ(ini.FindKey("NaviSaveLog"), std::string("after"));
  }
}

INT_PTR CALLBACK BoxProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

TEST_F(DialogEdits, AWriteInsideABoxOpenedFromTheDialogsHandlerIsNotTheDialogs) {
  TIniFile ini;
  ini.SetString("NJPHeightNum", "1.850000");
  TStoreEdits edits(ini);
  edits.Begin();
  // A browser opened from the dialog's handler: its loop runs another window's timer, which
  // stores its value (as the geodesy bar does when its link drops meanwhile).
  constexpr int kBox = 7601;
  const DLGTEMPLATEW box{DLGTEMPLATE_MAGIC, kBox, WS_POPUP, 0, L"", nullptr, 0, 0, 0, 240, 320,
                         nullptr, 0};
  harness::OnDialog(kBox, [&](HWND d) {
    ini.SetString("NJPHeightNum", "2.000000");
    EndDialog(d, IDCANCEL);
  });
  {
    TOwnWrites::TScope own(edits.own);
    ini.SetString("GeoAntType", "Other");
    DialogBoxIndirectParamW(nullptr, &box, nullptr, BoxProc, 0);
    ini.SetString("AlmBaseLastPath", "\\Almanac\\");  // back in the handler: the dialog's
  }
  EXPECT_TRUE(edits.Owns("GeoAntType"));
  EXPECT_TRUE(edits.Owns("AlmBaseLastPath"));
  EXPECT_FALSE(edits.Owns("NJPHeightNum"));
  edits.Cancel();
  EXPECT_EQ(ini.FindKey("GeoAntType"), nullptr);
  EXPECT_EQ(ini.FindKey("AlmBaseLastPath"), nullptr);
  EXPECT_STREQ(ini.FindKey("NJPHeightNum"), "2.000000");
}

}  // namespace
