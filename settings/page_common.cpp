// What every settings page shares: the idle-clock report, the translation, the edit watch and
// the path messages.
#include <cstring>
#include <string>

#include "base/idle_clock.h"
#include "base/lang.h"
#include "base/text_utils.h"
#include "base/typed_number.h"
#include "base/ui/shell_utils.h"
#include "settings/settings_dialog.h"
#include "settings/settings_pages.h"

namespace settings_page {

// Each page procedure calls this first with every message it gets, whether or not it handles it.
void ReportInput(UINT message) { g_IdleClock.OnUserInput(message); }

void Translate(HWND page) { g_Lang.TranslateDialog(page); }

// Text counts as the user's only after the control took focus: the code filling an edit in
// WM_INITDIALOG (with touched reset to 0) marks nothing, and after one mark another change needs a
// new focus before it marks again.
void TEditWatch::OnEdit(HWND page, int id, UINT code) {
  if (code == EN_SETFOCUS) {
    touched = 1;
  } else if (code == EN_CHANGE && touched) {
    touched = 0;
    SetSettingsModified(1);
  }
  SipCommand(page, id, code);
}

// The message shows the translated text, then the path on its own line; a null path shows as an
// empty line.
void ShowPathMessage(HWND owner, int textId, const char* path) {
  std::wstring text = g_Lang.GetText(textId);
  text += L"\n";
  text += PathToWide(path ? path : "");
  MessageBoxW(owner, text.c_str(), nullptr, MB_OK | MB_ICONERROR);
}

namespace {

// A control's whole text; false without the control.
bool WholeText(HWND page, int id, std::wstring* out) {
  HWND control = GetDlgItem(page, id);
  if (!control) return false;
  const int length = GetWindowTextLengthW(control);
  // One extra character for the terminator GetWindowTextW writes; a negative length counts as
  // zero.
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  const int n = GetWindowTextW(control, wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(n > 0 ? n : 0));
  *out = std::move(wide);
  return true;
}

}  // namespace

// On every failure after the size check, out holds an empty string. A text that fills the buffer
// with no room for its terminator is refused: "abcd" into size 4 gives false.
bool GetControlText(HWND page, int id, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = 0;
  std::wstring wide;
  if (!WholeText(page, id, &wide)) return false;
  const std::string text = WideToAnsiString(wide);
  if (text.size() >= size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

void SetControlText(HWND page, int id, const char* text) {
  SetDlgItemTextW(page, id, AnsiToWideString(text ? text : "").c_str());
}

// False also when the text holds a character the path page cannot hold.
bool GetControlPath(HWND page, int id, std::string* out) {
  std::wstring wide;
  return WholeText(page, id, &wide) && WideToPathExact(wide, out);
}

void SetControlPath(HWND page, int id, const char* path) {
  SetDlgItemTextW(page, id, PathToWide(path ? path : "").c_str());
}

// Returns the id of the first enabled, non-blank control whose text does not read as a number (an
// int32 when whole), or 0; the Save functions return this id to refuse the save.
int RefusedNumber(HWND page, std::initializer_list<int> ids, bool whole) {
  for (int id : ids) {
    // A field the user cannot edit now cannot be put right: it holds no value to refuse.
    HWND control = GetDlgItem(page, id);
    if (!control || !IsWindowEnabled(control)) continue;
    wchar_t text[256] = {};
    const UINT n = GetDlgItemTextW(page, id, text, 255);
    const std::wstring_view typed(text, n);
    if (typed.find_first_not_of(L" \t") == std::wstring_view::npos) continue;  // blank: no value
    double value = 0;
    int32_t integer = 0;
    if (whole ? !ReadTypedInt(typed, &integer) : !ReadTypedNumber(typed, &value)) return id;
  }
  return 0;
}

}  // namespace settings_page
