/*
 * Keeps the loaded string tables in one shared state, gTables, and answers id and key lookups from
 * them. A load settles the language code, loads the font map, decodes the tables and then reads
 * the number suffixes out of them, so each step leans on the one before. Texts are handed out as
 * pointers into the tables or the untranslated list and die with the last StringTableUnload. The
 * language is cached apart from the tables and survives an unload. No lock guards this state, so
 * loads, unloads and lookups must not overlap between threads.
 */
#include "Corbel/Src/StringTable.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatRegistry.h"
#include "Tessel/KFile.h"

namespace {

const char16_t kEmpty[1] = {0};

// A node owns its text and its key as separate blocks; FreeTables releases both before the node.
struct Untranslated {
  char16_t* text;
  char* key;
  Untranslated* next;
};

// What follows a key that no table holds.
const char kUntranslatedMarker[] = " [untranslated]";

// The base pointer doubles as the loaded flag: load, unload and StringTableIsLoaded test it alone.
// The suffixes given here hold until ReadSuffixes replaces them.
struct Tables {
  StringTableHandle* base = nullptr;
  StringTableHandle* patch = nullptr;
  StringTableHandle* expansion = nullptr;
  u32 references = 0;
  Untranslated* untranslated = nullptr;
  char16_t suffixes[4] = {u'K', u'M', u'B', u'T'};
};
Tables gTables;

bool gLanguageRead = false;
int gLanguage = 0;

struct LanguageDef {
  const char* system;
  const char* folder;
  const char* purpose1;
  const char* purpose2;
  u32 tag;
  int id;
};
// Searched from the top, so the two rows with system code ENU resolve to the first, id 0, when an
// abbreviation is looked up. Id 12 can come only from the language file.
const LanguageDef kLanguages[13] = {
    {"ENU", "ENG", "ENG", "USA", 0x656E5553, 0},  {"ESP", "ESP", "ESP", "ESP", 0x65734553, 1},
    {"DEU", "DEU", "DEU", "DEU", 0x64654445, 2},  {"FRA", "FRA", "FRA", "FRA", 0x66724652, 3},
    {"POR", "POR", "POR", "BRA", 0x70744252, 4},  {"ITA", "ITA", "ITA", "ITA", 0x69744954, 5},
    {"JPN", "JPN", "ENG", "JPN", 0x6A614A41, 6},  {"KOR", "KOR", "ENG", "HAN", 0x6B6F4B52, 7},
    {"SIN", "SIN", "ENG", "SIN", 0x7A68434E, 8},  {"CHI", "CHI", "ENG", "CHI", 0x7A685457, 9},
    {"POL", "POL", "POL", "POL", 0x706C504C, 10}, {"RUS", "RUS", "RUS", "RUS", 0x72755255, 11},
    {"ENU", "ENG", "ENG", "HAN", 0x6B6F4B52, 12},
};

const LanguageDef& CurrentLanguage() {
  // Row 0 is the fallback for an id that no row holds, such as 13, which StringTableGetLanguage
  // lets through; this check keeps that row tied to language 0.
  if (kLanguages[0].id != 0) ERROR_HALT(__LINE__);
  int language = StringTableGetLanguage();
  for (const LanguageDef& row : kLanguages)
    if (row.id == language) return row;
  return kLanguages[0];
}

// The archives of StringTableOpenArchives, when they are open.
HKARCHIVE gArchives[3] = {};

// The file, from the first string-table archive while those are open, else
// through all archives; a MemAlloc block, null when missing (logged).
void* LoadFile(const char* path, u32* size) {
  if (!gArchives[0]) return ArchiveLoadFile(nullptr, path, size);
  void* loaded = nullptr;
  u32 length = 0;
  // An empty file counts as missing, but its buffer may exist and still has to go back.
  if (!KFileLoadFileEx(gArchives[0], path, &loaded, &length, 0, 0, nullptr) || length == 0) {
    if (loaded) KFileFreeFile(loaded);
    LogPrintf("Error opening file: %s", path);
    return nullptr;
  }
  // The archive library's buffer must be returned through KFileFreeFile, while the users of this
  // function release theirs with MEM_FREE, hence the copy.
  void* copy = MEM_ALLOC(length);
  std::memcpy(copy, loaded, length);
  KFileFreeFile(loaded);
  if (size) *size = length;
  return copy;
}

// Also serves a load that failed halfway: tables not yet reached are null, which StringTableFree
// accepts. Every text pointer handed out earlier is invalid afterwards.
void FreeTables() {
  StringTableFree(gTables.base);
  StringTableFree(gTables.patch);
  StringTableFree(gTables.expansion);
  while (Untranslated* u = gTables.untranslated) {
    gTables.untranslated = u->next;
    MEM_FREE(u->text);
    MEM_FREE(u->key);
    MEM_FREE(u);
  }
  Unicode::freeCodePageMap();
  char16_t suffixes[4] = {u'K', u'M', u'B', u'T'};
  gTables = Tables();
  std::memcpy(gTables.suffixes, suffixes, sizeof(suffixes));
}

// Missing and Damaged are kept apart because StringTableLoad halts on a missing patch or expansion
// table but only returns 0 for a damaged one.
enum class TableLoad { Loaded, Missing, Damaged };

TableLoad LoadTable(const char* format, const char* code, StringTableHandle** out) {
  char path[PLAT_MAX_PATH];
  std::snprintf(path, sizeof(path), format, code);
  u32 size = 0;
  void* image = LoadFile(path, &size);
  if (!image) return TableLoad::Missing;
  *out = StringTableDecode(image, size, path);
  // The image needs no release here even on failure, since the decoder took it over.
  return *out ? TableLoad::Loaded : TableLoad::Damaged;
}

// Ids 5328 to 5331 lie in the base range, so the base table must be in place before this runs. A
// text longer than one character leaves the default suffix; an empty one stores 0, which makes Put
// write no suffix.
void ReadSuffixes() {
  for (u32 i = 0; i < 4; ++i) {
    char text[5];
    Unicode::unicode2Win(text, StringTableGetString(static_cast<u16>(5328 + i)), sizeof(text));
    if (std::strlen(text) <= 1) gTables.suffixes[i] = static_cast<u8>(text[0]);
  }
}

// Each unknown key is converted once and kept, so asking again gives the same pointer and the list
// grows only with distinct keys.
const char16_t* Untranslate(const char* key) {
  for (Untranslated* u = gTables.untranslated; u; u = u->next)
    if (std::strcmp(u->key, key) == 0) return u->text;
  u32 keyLength = static_cast<u32>(std::strlen(key));
  // The marker's size includes its terminator: a key of 3 characters needs 3 + 16 = 19, which is
  // key, 15 marker characters and the NUL.
  u32 room = keyLength + static_cast<u32>(sizeof(kUntranslatedMarker));
  Untranslated* u = static_cast<Untranslated*>(MEM_ALLOC(sizeof(Untranslated)));
  u->key = static_cast<char*>(MEM_ALLOC(keyLength + 1));
  std::memcpy(u->key, key, keyLength + 1);
  u->text = static_cast<char16_t*>(MEM_ALLOC(room * sizeof(char16_t)));
  Unicode::toUnicode(u->text, key, room);
  // The marker goes where the converted text ends, which is measured rather than taken from the
  // key's byte count.
  u32 length = static_cast<u32>(Unicode::strlen(u->text));
  Unicode::win2Unicode(u->text + length, kUntranslatedMarker, room - length);
  u->next = gTables.untranslated;
  gTables.untranslated = u;
  return u->text;
}

}  // namespace

BOOL StringTableLoad(const char* languageCode, BOOL withExpansion) {
  // The arguments are ignored here: a second caller gets the tables already loaded, whatever
  // language or expansion setting it asks for. Each successful call needs its own
  // StringTableUnload.
  if (gTables.base) {
    ++gTables.references;
    return 1;
  }
  char code[8];
  if (languageCode) {
    std::snprintf(code, sizeof(code), "%s", languageCode);
  } else {
    StringTableGetLanguageCode(code, 0);
  }
  char mapPath[PLAT_MAX_PATH];
  std::snprintf(mapPath, sizeof(mapPath), "data\\local\\font\\%s\\default.map", StringTableCodePageName(code));
  // Comes before the tables because decoding them converts their texts through the code page
  // functions.
  Unicode::loadCodePageMap(nullptr, mapPath);  // the tables load without it

  TableLoad base = LoadTable("data\\local\\lng\\%s\\string.tbl", code, &gTables.base);
  if (base != TableLoad::Loaded) {
    FreeTables();
    return 0;
  }
  TableLoad patch = LoadTable("data\\local\\lng\\%s\\patchstring.tbl", code, &gTables.patch);
  if (patch == TableLoad::Missing) ERROR_HALT(__LINE__);
  if (patch == TableLoad::Damaged) {
    FreeTables();
    return 0;
  }
  if (withExpansion) {
    TableLoad expansion = LoadTable("data\\local\\lng\\%s\\expansionstring.tbl", code, &gTables.expansion);
    if (expansion == TableLoad::Missing) ERROR_HALT(__LINE__);
    if (expansion == TableLoad::Damaged) {
      FreeTables();
      return 0;
    }
  }
  gTables.references = 1;
  ReadSuffixes();
  return 1;
}

void StringTableUnload() {
  if (!gTables.base) return;
  if (--gTables.references > 0) return;
  FreeTables();
}

BOOL StringTableIsLoaded() { return gTables.base != nullptr; }

namespace {
std::map<u16, std::u16string>* gTestTexts = nullptr;
}  // namespace

void StringTableSetTestText(u16 id, const char16_t* text) {
  // Created on first use, so lookups pay only a null test while no test text is set.
  if (!gTestTexts) gTestTexts = new std::map<u16, std::u16string>();
  (*gTestTexts)[id] = text ? text : u"";
}

void StringTableClearTestTexts() {
  delete gTestTexts;
  gTestTexts = nullptr;
}

const char16_t* StringTableGetString(u16 id) {
  if (gTestTexts) {
    const auto found = gTestTexts->find(id);
    if (found != gTestTexts->end()) return found->second.c_str();
  }
  u32 i = id;
  if (i >= 20000) {
    // Expansion ids lose their offset: 20005 is string 5 of that table. Without the expansion the
    // id is replaced by 11078, which is string 1078 of the patch table.
    if (gTables.expansion) return StringTableLookupId(gTables.expansion, static_cast<u16>(i - 20000));
    i = 11078;
  }
  // With no patch table the id goes on to the base table unchanged, where one beyond the count
  // ends at the fallback string.
  if (i >= 10000 && gTables.patch) return StringTableLookupId(gTables.patch, static_cast<u16>(i - 10000));
  if (!gTables.base) ERROR_HALT(__LINE__);
  return StringTableLookupId(gTables.base, static_cast<u16>(i));
}

u16 StringTableGetStringByKey(const char* key, const char16_t** out) {
  if (!gTables.base || !gTables.patch) ERROR_HALT(__LINE__);
  if (!key) ERROR_HALT(__LINE__);
  const char16_t* text = kEmpty;
  u16 result = 0;
  if (*key) {
    // A miss leaves text untouched, so the next table can be tried with the same variable. Patch
    // comes first so that its entries override the other two tables.
    u16 id = StringTableLookupKey(gTables.patch, key, &text);
    if (id != STRING_TABLE_NO_ID) {
      result = static_cast<u16>(id + 10000);
    } else if (gTables.expansion &&
               (id = StringTableLookupKey(gTables.expansion, key, &text)) != STRING_TABLE_NO_ID) {
      result = static_cast<u16>(id + 20000);
    } else if ((id = StringTableLookupKey(gTables.base, key, &text)) != STRING_TABLE_NO_ID) {
      result = id;
    } else {
      // Id 0 is also a valid base id, so a caller cannot tell an unknown key from the result
      // alone.
      text = Untranslate(key);
      result = 0;
    }
  }
  if (out) *out = text;
  return result;
}

const char16_t* StringTableGetTextByKey(const char* key) {
  const char16_t* text = nullptr;
  StringTableGetStringByKey(key, &text);
  return text ? text : kEmpty;
}

BOOL StringTableOpenArchives() {
  const char* const names[3] = {"vqdata.yaq", "patch_vq.yaq", "vqexp.yaq"};
  if (gArchives[0]) return 1;
  for (int i = 0; i < 3; ++i) {
    if (!KFileOpenArchive(names[i], 1000, 0, &gArchives[i])) {
      // Closes the archives opened before the failing one, so that gArchives[0] is set only while
      // all three are open.
      StringTableCloseArchives();
      return 0;
    }
  }
  return 1;
}

void StringTableCloseArchives() {
  for (HKARCHIVE& a : gArchives) {
    if (a) KFileCloseArchive(a);
    a = nullptr;
  }
}

// ---- languages ----------------------------------------------------------------------------------

int StringTableGetLanguage() {
  if (!gLanguageRead) {
    // Set before the read, so a missing file is not searched for on every call.
    gLanguageRead = true;
    gLanguage = 0;
    u32 size = 0;
    u8* use = static_cast<u8*>(LoadFile("data\\local\\use", &size));
    if (use) {
      if (size >= 1) gLanguage = use[0] < 14 ? use[0] : 0;
      MEM_FREE(use);
    }
  }
  return gLanguage;
}

bool StringTableLanguageKnown(int* language) {
  if (!gLanguageRead) return false;
  if (language) *language = gLanguage;
  return true;
}

void StringTableForgetLanguage() { gLanguageRead = false; }

// The buffer needs 4 bytes for every purpose: three letters and a NUL, or the bare tag, which must
// not be read as a string.
void StringTableGetLanguageCode(char* out, int purpose) {
  if (!out) return;
  const LanguageDef& row = CurrentLanguage();
  switch (purpose) {
    case 1: std::strcpy(out, row.purpose1); break;
    case 2: std::strcpy(out, row.purpose2); break;
    case 3: std::memcpy(out, &row.tag, 4); break;  // as it lies in memory, no terminator
    default: std::strcpy(out, row.folder); break;
  }
}

int StringTableGetSystemLanguage() {
  PlatRegKey* key = nullptr;
  if (PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, "Control Panel\\International", PLAT_KEY_READ, &key) != 0) return 0;
  char value[16] = {};
  // One byte is held back for the terminator, as the stored value may come without one.
  u32 size = sizeof(value) - 1, type = 0;
  u32 err = PlatRegQueryValue(key, "sLanguage", &type, value, &size);
  PlatRegCloseKey(key);
  if (err != 0 || type != PLAT_REG_SZ) return 0;
  value[size < sizeof(value) - 1 ? size : sizeof(value) - 1] = 0;
  std::size_t n = std::strlen(value);
  if (n < 1 || n > 3) return 0;
  return StringTableFindLanguage(value);
}

int StringTableFindLanguage(const char* abbreviation) {
  if (!abbreviation) return 0;
  for (const LanguageDef& row : kLanguages)
    if (strcasecmp(row.system, abbreviation) == 0) return row.id;
  return 0;
}

// The buffer is both input and output and needs room for three letters and a NUL. An unknown
// abbreviation becomes the folder code of row 0.
void StringTableMapSystemLanguage(char* buffer) {
  if (!buffer) return;
  const LanguageDef* found = &kLanguages[0];
  for (const LanguageDef& row : kLanguages) {
    if (strcasecmp(row.system, buffer) == 0) {
      found = &row;
      break;
    }
  }
  std::strcpy(buffer, found->folder);
}

const char* StringTableCodePageName(const char* folderCode) {
  if (!folderCode) return "LATIN";
  if (std::strcmp(folderCode, "JPN") == 0) return "JPN";
  if (std::strcmp(folderCode, "KOR") == 0) return "KOR";
  if (std::strcmp(folderCode, "POL") == 0) return "LATIN2";
  if (std::strcmp(folderCode, "RUS") == 0) return "CYR";
  return "LATIN";
}

// ---- number texts ------------------------------------------------------------------------------

namespace {

std::string Grouped(u64 value) {
  std::string digits = std::to_string(value);
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    // A comma goes in where the digits left are a multiple of three: for 1234567 that is before
    // index 1 (6 left) and index 4 (3 left), giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[static_cast<std::size_t>(i)];
  }
  return out;
}

// The text must be shorter than limit, so callers lower limit to keep room for the suffix and
// terminator. A cut number would read as a smaller one, hence the lone star.
void Put(char16_t* dest, u32 size, const std::string& text, u32 limit, char16_t suffix) {
  if (!dest || size <= 2) ERROR_HALT(__LINE__);
  if (text.size() >= limit) {
    dest[0] = u'*';
    dest[1] = 0;
    return;
  }
  u32 w = 0;
  for (char c : text) dest[w++] = static_cast<char16_t>(c);
  if (suffix) dest[w++] = suffix;
  dest[w] = 0;
}

}  // namespace

void StringTableFormatNumber(char16_t* dest, u32 value, u32 size) { Put(dest, size, Grouped(value), size - 1, 0); }

void StringTableFormatInt(char16_t* dest, i32 value, u32 size) {
  StringTableFormatSignedNumber(dest, value, size);
}

void StringTableFormatSignedNumber(char16_t* dest, i64 value, u32 size) {
  // Negating in unsigned arithmetic keeps the smallest i64 defined: its magnitude, 2^63, does not
  // fit an i64.
  u64 magnitude = value < 0 ? 0 - static_cast<u64>(value) : static_cast<u64>(value);
  Put(dest, size, (value < 0 ? "-" : "") + Grouped(magnitude), size - 1, 0);
}

void StringTableFormatLargeNumber(char16_t* dest, u64 value, u32 size) {
  int digits = static_cast<int>(std::to_string(value).size());
  // Up to 6 digits are shown whole. 1234567 has 7, so s = 6 / 3 - 1 = 1: one division gives 1234
  // and the suffix is suffixes[0]. Ten digits give s = 2, and from 16 digits on s stays 4, the
  // last suffix.
  int s = (digits - 1) / 3 - 1;
  if (s < 0) s = 0;
  if (s > 4) s = 4;
  u64 shown = value;
  for (int i = 0; i < s; ++i) shown /= 1000;
  Put(dest, size, Grouped(shown), size - 2, s ? gTables.suffixes[s - 1] : 0);
}
