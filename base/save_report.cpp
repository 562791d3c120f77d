/*
 * Keeps one shown flag per save kind, so ReportSaveFailure opens the error box once per kind until
 * the fresh-state hook clears the flags, while ShowSaveFailure always builds the message and shows
 * it.
 */
#include "base/save_report.h"

#include <string>

#include "base/lang.h"
#include "base/lang_ids.h"
#include "base/text_utils.h"
#include "platform/fresh_state.h"
#include "platform/win.h"

namespace {
// Indexed by the value of TSaveKind, sized by kCount.
bool g_shown[static_cast<int>(TSaveKind::kCount)] = {};
// Clears every flag, so the once-a-run rule starts over.
const vplat::FreshStateHook kFresh(2, [] {
  for (bool& shown : g_shown) shown = false;
});
}  // namespace

bool ReportSaveFailure(TSaveKind kind, const char* path, HWND owner) {
  const int k = static_cast<int>(kind);
  // An out-of-range kind, kCount included, shows nothing and returns false.
  if (k < 0 || k >= static_cast<int>(TSaveKind::kCount) || g_shown[k]) return false;
  g_shown[k] = true;
  ShowSaveFailure(path, owner);
  return true;
}

void ShowSaveFailure(const char* path, HWND owner) {
  // With no window of class "Vorna" the owner stays null.
  if (!owner) owner = FindWindowW(L"Vorna", nullptr);
  // A null path shows as an empty name.
  const std::wstring name = PathToWide(path ? path : "");
  const std::wstring text = FormatLangText(lang_id::kMsgSaveFileErrS, name.c_str());
  MessageBoxW(owner, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}
