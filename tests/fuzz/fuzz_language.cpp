// The language file: loaded over the built-in keys as a user's file would be; every text then
// answers, and every message fills whole with the arguments its built-in text takes.
#include <string>

#include "base/ini_file.h"
#include "base/lang.h"
#include "fuzz_device.h"
#include "base/language_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzdev::Start();
  CreateDirectoryW(L"\\Vorna", nullptr);
  if (!fuzzdev::Put("\\Vorna\\Fuzz.lng", data, size)) return 0;
  static const bool named = [] {
    SetLanguageFolder("\\Vorna\\");
    return g_Ini.SetString("LangFile", "Fuzz") == TIniFile::kOk;
  }();
  (void)named;
  LoadLanguage();
  for (int i = 0; i < g_Lang.GetCount(); ++i) {
    const TLangEntry& e = g_Lang.GetEntry(i);
    const wchar_t* text = g_Lang.GetText(e.id);
    FUZZ_CHECK(text != nullptr);
    // Every message is filled whole with the arguments its built-in text takes, whatever the
    // file made of it: its argument is in it, never a hole where it should be.
    if (e.id < 100000) continue;
    int count = 0;
    const TLangKey* keys = GetLangKeys(&count);
    const wchar_t* builtIn = nullptr;
    for (int k = 0; k < count && !builtIn; ++k)
      if (keys[k].id == e.id) builtIn = keys[k].text;
    std::wstring kinds;
    if (!builtIn || !LangTextArguments(builtIn, &kinds)) continue;
    std::wstring s;
    if (kinds == L"s") s = FormatLangText(e.id, L"<a>");
    else if (kinds == L"ss") s = FormatLangText(e.id, L"<a>", L"<b>");
    else if (kinds == L"i") s = FormatLangText(e.id, 4242);
    else continue;
    FUZZ_CHECK(s.find(kinds == L"i" ? L"4242" : L"<a>") != std::wstring::npos);
  }
  return 0;
}
