#include "base/lang.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string_view>
#include <unordered_map>

#include "base/lang_ids.h"
#include "base/language_path.h"
#include "base/text_utils.h"

namespace {

constexpr size_t kMaxText = 255;   // wide characters a language text keeps
const wchar_t kEmpty[] = L"";

struct Conversion {
  std::wstring length;  // length modifiers as written
  std::wstring flags;   // flags, width and precision as written
  wchar_t kind;         // 's', 'c', 'i' (signed), 'u' (unsigned), 'f', 'p'
  wchar_t conversion;   // the conversion character as written
  size_t start;         // index of the '%'
  size_t at;            // index of the conversion character in the text
};

// The conversions of a format, "%%" not counted. False for anything that could make formatting
// read arguments the caller did not pass or write without bound: '*', %n, an unknown
// conversion, a '%' at the end, a width or precision of more than three digits.
bool ParseConversions(const std::wstring& text, std::vector<Conversion>* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'%') continue;
    const size_t start = i;
    if (++i >= text.size()) return false;
    if (text[i] == L'%') continue;
    const size_t flagsFrom = i;
    while (i < text.size() && std::wcschr(L"-+ #0", text[i]) && text[i]) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') ++i, ++digits;
    if (digits > 3) return false;
    if (i < text.size() && text[i] == L'.') {
      ++i;
      digits = 0;
      while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') ++i, ++digits;
      if (digits > 3) return false;
    }
    Conversion c;
    c.flags = text.substr(flagsFrom, i - flagsFrom);
    while (i < text.size() && text[i] && std::wcschr(L"hlLqjzt", text[i])) c.length += text[i++];
    if (i >= text.size()) return false;
    switch (text[i]) {
      case L's': case L'S': c.kind = L's'; break;
      case L'c': case L'C': c.kind = L'c'; break;
      case L'd': case L'i': c.kind = L'i'; break;
      case L'u': case L'o': case L'x': case L'X': c.kind = L'u'; break;
      case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A':
        c.kind = L'f';
        break;
      case L'p': c.kind = L'p'; break;
      default: return false;  // '*', 'n' and everything unknown
    }
    c.conversion = text[i];
    c.start = start;
    c.at = i;
    out->push_back(c);
  }
  return true;
}

// Whether an argument fills a conversion: a text a string, an integer a signed or unsigned one.
// No message takes a character, a real number or a pointer.
bool Fills(const Conversion& c, const TLangArg& arg) {
  if (arg.kind() == TLangArg::kText) return c.kind == L's';
  return c.kind == L'i' || c.kind == L'u';
}

// One conversion with its one argument, whose type is known here: the host's own printf does
// the flags, width and precision (each at most three digits, so the result is bounded).
std::wstring FillOne(const Conversion& c, const TLangArg& arg) {
  std::wstring directive = L"%" + c.flags;
  wchar_t buffer[2048];
  int n = -1;
  if (arg.kind() == TLangArg::kText) {
    directive += L"ls";
    // Without a width or precision the whole text is taken, however long.
    if (c.flags.find_first_of(L".123456789") == std::wstring::npos) return arg.text();
    n = std::swprintf(buffer, 2048, directive.c_str(), arg.text());
    if (n < 0) return arg.text();  // longer than the buffer: the text without its padding
  } else if (c.kind == L'i') {
    directive += L"lld";
    n = std::swprintf(buffer, 2048, directive.c_str(), arg.integer());
  } else {
    directive += L"ll";
    directive += c.conversion;
    n = std::swprintf(buffer, 2048, directive.c_str(), static_cast<unsigned long long>(arg.integer()));
  }
  return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}

// The text with every directive dropped and "%%" as one '%', then the arguments after it: what is
// shown when no text of the id matches its arguments (a fault of the program, never of a file).
std::wstring WithoutDirectives(const std::wstring& text, std::initializer_list<TLangArg> args) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'%') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == L'%') {
      out += L'%';
      ++i;
      continue;
    }
    // Skips up to and including the conversion character (or to the end).
    while (++i < text.size() && !std::iswalpha(text[i])) {
    }
    while (i < text.size() && std::wcschr(L"hlLqjzt", text[i]) && text[i]) ++i;
  }
  for (const TLangArg& arg : args) {
    out += L' ';
    out += arg.kind() == TLangArg::kText ? std::wstring(arg.text()) : std::to_wstring(arg.integer());
  }
  return out;
}

// The built-in text of an id, from the key table (null when it has none).
const wchar_t* BuiltInText(int32_t id) {
  int count = 0;
  const TLangKey* keys = GetLangKeys(&count);
  for (int i = 0; i < count; ++i)
    if (keys[i].id == id) return keys[i].text;
  return nullptr;
}

// A code page text as the language file writes it: blanks, an optional sign, decimal digits;
// the rest is ignored and no digits give 0, the layer's system page. False for a value outside
// the 32-bit page range.
bool ParseCodePage(const wchar_t* s, UINT* page) {
  while (*s == L' ' || *s == L'\t') ++s;
  bool negative = false;
  if (*s == L'+' || *s == L'-') negative = *s++ == L'-';
  long long value = 0;
  for (; *s >= L'0' && *s <= L'9' && value < 0x100000000LL; ++s) value = value * 10 + (*s - L'0');
  if (negative) value = -value;
  if (value < 0 || value > 0xFFFFFFFFLL) return false;
  *page = static_cast<UINT>(value);
  return true;
}

// Takes `text` as the program code page; false (the page kept) when it is no page or one the
// layer cannot convert with.
bool TakeCodePage(const wchar_t* text) {
  UINT page = 0;
  if (!ParseCodePage(text, &page)) return false;
  return page == GetProgramCodePage() || SetProgramCodePage(page);
}

}  // namespace

bool LangTextArguments(const std::wstring& text, std::wstring* kinds) {
  std::vector<Conversion> conv;
  if (!ParseConversions(text, &conv)) return false;
  kinds->clear();
  for (const Conversion& c : conv) kinds->push_back(c.kind == L'u' ? L'i' : c.kind);
  return true;
}

bool IsLangFormatId(int32_t id) {
  const wchar_t* text = BuiltInText(id);
  std::wstring kinds;
  return text && LangTextArguments(text, &kinds) && !kinds.empty();
}

bool FormatLangString(const std::wstring& text, std::initializer_list<TLangArg> args,
                      std::wstring* out) {
  std::vector<Conversion> conv;
  if (!ParseConversions(text, &conv) || conv.size() != args.size()) return false;
  const TLangArg* arg = args.begin();
  for (const Conversion& c : conv)
    if (!Fills(c, *arg++)) return false;
  // "%%" in the text's own runs is one percent sign; an argument is taken as it is.
  std::wstring result;
  auto literal = [&](size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) {
      result += text[i];
      if (text[i] == L'%' && i + 1 < last && text[i + 1] == L'%') ++i;
    }
  };
  size_t from = 0;
  arg = args.begin();
  for (const Conversion& c : conv) {
    literal(from, c.start);
    result += FillOne(c, *arg++);
    from = c.at + 1;
  }
  literal(from, text.size());
  *out = std::move(result);
  return true;
}

bool LangFormatsMatch(const std::wstring& reference, const std::wstring& candidate) {
  std::vector<Conversion> a, b;
  if (!ParseConversions(reference, &a) || !ParseConversions(candidate, &b)) return false;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].length != b[i].length) return false;
  return true;
}

TLang::TLang() { store.SetHeader("[Lang]"); }

TLang::~TLang() = default;

void TLang::Clear() { std::vector<TLangEntry>().swap(entries_); }

void TLang::Add(int32_t id, const char* key, const wchar_t* text) {
  entries_.push_back(TLangEntry{id, key ? key : "", text ? text : L""});
}

int TLang::Load(const char* path) {
  int rc = store.Load(path);
  if (rc == TIniFile::kOk) {
    // The file's own code page comes first: its texts are written in it. A file that names none
    // is in the page of the code page's entry (the built-in 1251 after a fresh registration),
    // not in whatever page the language before it left behind. The page is a number, so its
    // digits read the same in every page.
    const char* own = store.FindKey("CodePageID");
    if (own && own[0]) TakeCodePage(AnsiToWideString(own).c_str());
    else TakeCodePage(GetText(-1));
    // The first pair of each key, found once: a file may carry thousands of unknown keys.
    std::unordered_map<std::string_view, const char*> values;
    values.reserve(static_cast<size_t>(store.GetCount()));
    for (int i = 0; i < store.GetCount(); ++i) values.emplace(store.GetKeyAt(i), store.GetValueAt(i));
    for (TLangEntry& e : entries_) {
      auto it = values.find(e.key);
      if (it == values.end() || !it->second[0]) continue;
      // Converted whole and then cut, so the cut never falls inside a multi-byte character.
      std::wstring text = AnsiToWideString(it->second);
      if (text.size() > kMaxText) text.resize(kMaxText);
      if (text.empty()) continue;
      // A text takes the arguments its built-in text takes: a file's "%s" in a text shown as it
      // stands would be a hole, and one missing from a message would lose its argument. A text
      // that takes none may keep a lone '%' of its own ("100%"), which nothing reads.
      const wchar_t* builtIn = BuiltInText(e.id);
      std::wstring want, given;
      const bool takesArguments = builtIn && LangTextArguments(builtIn, &want) && !want.empty();
      if (takesArguments ? !LangFormatsMatch(builtIn, text)
                         : builtIn && LangTextArguments(text, &given) && !given.empty()) {
        std::fprintf(stderr, "language file %s: text of %s does not match its format, ignored\n",
                     path, e.key.c_str());
        continue;
      }
      e.text = std::move(text);
    }
  }
  store.Clear();
  return rc;
}

const wchar_t* TLang::GetText(int32_t id) const {
  for (const TLangEntry& e : entries_)
    if (e.id == id) return e.text.c_str();
  return kEmpty;
}

void LoadLanguage() {
  g_Lang.Clear();
  int count = 0;
  const TLangKey* keys = GetLangKeys(&count);
  for (int i = 0; i < count; ++i) g_Lang.Add(keys[i].id, keys[i].key, keys[i].text);

  char path[256];
  GetLanguageFilePath(path, sizeof path);
  g_Lang.Load(path);

  // The page the file's texts were read in stays for every later conversion. Without a file
  // (or with one whose page is unusable) this takes the code page entry's text.
  if (!TakeCodePage(g_Lang.GetText(-1))) {
    std::fprintf(stderr, "language file %s: code page %ls cannot be used, keeping %u\n", path,
                 g_Lang.GetText(-1), GetProgramCodePage());
  }
}

std::wstring FormatLangTextOf(int32_t id, std::initializer_list<TLangArg> args) {
  const std::wstring text = g_Lang.GetText(id);
  std::wstring out;
  if (FormatLangString(text, args, &out)) return out;
  // The table's text (a language file's) does not take these arguments: the built-in one.
  const wchar_t* builtIn = BuiltInText(id);
  if (builtIn && FormatLangString(builtIn, args, &out)) return out;
  std::fprintf(stderr, "language text %d does not take the %zu arguments given\n", id, args.size());
  return WithoutDirectives(builtIn ? builtIn : text, args);
}
