/*
 * Map helpers: whether the "WMBackUp" setting turns backups on, and message boxes that show texts
 * from the language table with only an OK button.
 */
#include "maps/mdm_settings.h"

#include <string>

#include "base/ini_file.h"
#include "base/lang.h"
#include "base/lang_ids.h"
#include "platform/win.h"

bool MapBackupsOn() { return g_Ini.GetInt("WMBackUp") != 0; }

void ShowLibraryMissing(int loaderError) {
  // The loader's error number is put into the language table's legend-read error text.
  const std::wstring text = FormatLangText(lang_id::kMsgLegendReadErrI, loaderError);
  MessageBoxW(nullptr, text.c_str(), L"", MB_OK);
}

void ShowMapMessage(HWND owner, int id) {
  MessageBoxW(owner, g_Lang.GetText(id), L"", MB_OK);
}
