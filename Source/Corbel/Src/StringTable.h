// String tables and languages: compiled ".tbl" files map string ids and text
// keys to 16-bit strings. Three tables are loaded together: ids 0..9999 are
// base strings, 10000..19999 patch strings and 20000 up expansion strings.
// Also the language table, the untranslated-key fallback and the number
// texts of gold and experience.
//
// Tables come from data, so every header field, index entry, hash node and
// text offset is checked against the file before use: a damaged table fails
// its load with a logged reason, and lookups afterwards never leave it.
#pragma once

#include "Platform/PlatTypes.h"

// String id 500 stands in for an id beyond a table's count.
inline constexpr u16 STRING_TABLE_FALLBACK_ID = 500;
// Key lookups that find nothing.
inline constexpr u16 STRING_TABLE_NO_ID = 0xFFFF;

// ---- the tables of the game ------------------------------------------------------

// Loads the code-page map of the language's font, then "string.tbl",
// "patchstring.tbl" and, with the expansion, "expansionstring.tbl" of the
// language folder (null: the current language's). Already loaded: only the
// reference count rises. False when the base table is missing or any table is
// damaged (nothing stays loaded then); a missing patch or expansion table is a
// broken invariant.
BOOL StringTableLoad(const char* languageCode, BOOL withExpansion);
// Drops one reference; the last frees the tables, the untranslated texts and
// the code-page map.
void StringTableUnload();
BOOL StringTableIsLoaded();

// The text of a string id (never null).
const char16_t* StringTableGetString(u16 id);
// Tests and fuzz targets: a text that stands in for an id's until cleared.
void StringTableSetTestText(u16 id, const char16_t* text);
void StringTableClearTestTexts();

// The id of a key: patch (id + 10000), then expansion (+ 20000), then base;
// *out gets its text. An empty key gives id 0 and the empty string; a key no
// table holds gives id 0 and the key's untranslated text.
u16 StringTableGetStringByKey(const char* key, const char16_t** out);
// The text of a key (never null).
const char16_t* StringTableGetTextByKey(const char* key);

// Opens "vqdata.yaq", "patch_vq.yaq" and "vqexp.yaq" (all or none); while
// they are open the tables are read from the first of them.
BOOL StringTableOpenArchives();
void StringTableCloseArchives();

// ---- languages ----------------------------------------------------------------------

// The language id from the first byte of "data\local\use" (read once; 0 when
// missing, values of 14 and more read as 0).
int StringTableGetLanguage();
// The language once it has been read (nothing is read here); false before.
bool StringTableLanguageKnown(int* language);
// The codes of the current language: purpose 1 and 2 their codes, 3 the four
// bytes of the locale tag (no terminator), anything else the folder code.
void StringTableGetLanguageCode(char* out, int purpose);
// The language of the user's regional setting, 0 when unknown.
int StringTableGetSystemLanguage();
// The id of the row with this system abbreviation (0 when none).
int StringTableFindLanguage(const char* abbreviation);
// Replaces the abbreviation in the buffer by its row's folder code.
void StringTableMapSystemLanguage(char* buffer);
// The code page name of a folder code's font map ("LATIN" for most).
const char* StringTableCodePageName(const char* folderCode);
// The language is read again at the next StringTableGetLanguage (tests).
void StringTableForgetLanguage();

// ---- number texts (size in characters, above 2) ------------------------------------------------

// Digits with a comma every three; "*" when the text does not fit.
void StringTableFormatNumber(char16_t* dest, u32 value, u32 size);
void StringTableFormatInt(char16_t* dest, i32 value, u32 size);
void StringTableFormatSignedNumber(char16_t* dest, i64 value, u32 size);
// Large values drop groups of three digits for the suffixes K, M, B and T
// (1234567 reads 1,234K).
void StringTableFormatLargeNumber(char16_t* dest, u64 value, u32 size);

// ---- one table ----------------------------------------------------------------------------

struct StringTableHandle;

// Decodes a table image that was allocated with MemAlloc; the handle owns it
// from here (on failure it is freed). Null with a logged reason when the
// image is damaged; `what` names it.
StringTableHandle* StringTableDecode(void* image, u32 size, const char* what);
void StringTableFree(StringTableHandle* table);
u32 StringTableCount(const StringTableHandle* table);
// The string of an id (500 for an id beyond the count; the empty string when
// the table has no string 500 either).
const char16_t* StringTableLookupId(const StringTableHandle* table, u16 id);
// The stored id of a key (STRING_TABLE_NO_ID when absent); *out gets its text.
u16 StringTableLookupKey(const StringTableHandle* table, const char* key, const char16_t** out);

// The CRC-16 of the tables (polynomial 0x1021, initial 0xFFFF).
u16 StringTableCrc16(const void* data, u32 size);
// The hash of a key as the tables file it.
u32 StringTableHashKey(const char* key);
