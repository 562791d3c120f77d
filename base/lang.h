// The language table: every text the user sees is looked up here by a numeric id. The program
// registers each id with a language key and a built-in text; a language file then replaces the
// texts of the keys it names. Dialogs and menus are translated by matching their control and
// command ids against the table. Loading a language also sets the program code page.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "platform/win_types.h"

// One row of the built-in key table.
struct TLangKey {
  int32_t id;
  const char* key;
  const wchar_t* text;  // null: no built-in text
};

// The built-in key table in registration order.
const TLangKey* GetLangKeys(int* count);

struct TLangEntry {
  int32_t id;          // control id, menu command id or message id; -1 for the code page
  std::string key;     // as written in a language file
  std::wstring text;   // empty when none was given
};

class TLang {
 public:
  TLang();
  virtual ~TLang();
  TLang(const TLang&) = delete;
  TLang& operator=(const TLang&) = delete;

  void Clear();
  // Appends an entry with copies of the key and the text (empty when null).
  void Add(int32_t id, const char* key, const wchar_t* text);
  // Loads a language file and replaces the text of every entry whose key has a non-empty value;
  // then empties the store. The texts are converted with the file's own "CodePageID", which
  // becomes the program code page first (a file without one: the code page entry's text; a
  // page the layer cannot use: the page in force is kept). Returns the store's load result
  // (0, 2, 3).
  int Load(const char* path);
  // The text of the first entry with the id; the shared empty text when there is none.
  const wchar_t* GetText(int32_t id) const;
  // Sets the text of every child window whose id has a non-empty text (ids 0 and -1, the ids of
  // static labels, are left alone).
  void TranslateDialog(HWND dialog) const;
  // Sets the window's text to the id's text when that is not empty; the result of setting it,
  // else 0.
  BOOL SetWindowText(HWND hwnd, int32_t id) const;
  // Replaces the text of every menu item, submenus included, whose command id has a non-empty
  // text; type and id are kept.
  void TranslateMenu(HMENU menu) const;

  int GetCount() const { return static_cast<int>(entries_.size()); }
  const TLangEntry& GetEntry(int index) const { return entries_[static_cast<size_t>(index)]; }

  // Used only while a language file loads.
  TIniFile store;

 private:
  std::vector<TLangEntry> entries_;
};

// The program's one language table.
extern TLang g_Lang;

// The full reload: clears the table, registers the built-in keys, loads the language file named
// by the setting "LangFile" (its texts read in its own "CodePageID") and keeps that page as the
// program code page for every later conversion; without a file the page is the built-in 1251.
// A page the layer cannot convert with is not taken.
void LoadLanguage();

// One argument of a message: a wide text (for %s) or an integer (for %i, %d, %u, %x). 8-bit
// text is converted at its boundary before it gets here, so it has no constructor.
class TLangArg {
 public:
  enum Kind { kText, kInteger };
  TLangArg(const wchar_t* text) : kind_(kText), text_(text ? text : L"") {}
  TLangArg(const std::wstring& text) : kind_(kText), text_(text.c_str()) {}
  TLangArg(int value) : kind_(kInteger), integer_(value) {}
  TLangArg(long value) : kind_(kInteger), integer_(value) {}
  TLangArg(long long value) : kind_(kInteger), integer_(value) {}
  TLangArg(unsigned value) : kind_(kInteger), integer_(value) {}
  TLangArg(unsigned long value) : kind_(kInteger), integer_(static_cast<long long>(value)) {}
  TLangArg(unsigned long long value) : kind_(kInteger), integer_(static_cast<long long>(value)) {}
  TLangArg(const char*) = delete;
  Kind kind() const { return kind_; }
  const wchar_t* text() const { return text_; }
  long long integer() const { return integer_; }

 private:
  Kind kind_;
  const wchar_t* text_ = L"";
  long long integer_ = 0;
};

// Formats a message: the text of `id` with its directives filled from `args`, in order. Which
// arguments a text takes is read from the text itself ("%s" a text, "%i", "%d", "%u", "%x" an
// integer, "%%" a percent sign). A text whose directives do not match the arguments (a language
// file's text is untrusted input) is not used: the built-in text of the id is, and should that
// not match either, the text with its directives dropped and the arguments after it, so that
// nothing is ever shown with a hole. A text without directives given no arguments is returned as
// it stands.
std::wstring FormatLangTextOf(int32_t id, std::initializer_list<TLangArg> args);
template <class... Args>
std::wstring FormatLangText(int32_t id, const Args&... args) {
  return FormatLangTextOf(id, {TLangArg(args)...});
}
// Formats `text` itself the same way; false, `out` untouched, when its directives do not match
// `args` (or are ones a message never takes: '*', %n, a width of more than three digits).
bool FormatLangString(const std::wstring& text, std::initializer_list<TLangArg> args,
                      std::wstring* out);
// The argument kinds a text takes, in order ('s' a text, 'i' an integer); false for a text with
// a directive no message takes.
bool LangTextArguments(const std::wstring& text, std::wstring* kinds);
// True for the ids whose built-in text takes arguments.
bool IsLangFormatId(int32_t id);
// True when `candidate` has the same conversions as `reference` (number, kind and order; "%%"
// not counted) and no width or precision that could run away.
bool LangFormatsMatch(const std::wstring& reference, const std::wstring& candidate);
