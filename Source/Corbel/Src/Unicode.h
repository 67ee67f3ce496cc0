// 16-bit text: the character of every displayed string is a char16_t, and
// strings are NUL-terminated arrays of them. Unicode holds the functions that
// convert, compare, copy, search and format such text, and the language rules
// of the text layer (line breaks, direction, possessives).
//
// Sizes are in characters of the destination (bytes for byte destinations)
// and include the terminator. Conversions never fail: they cut the text and
// always terminate it (Unicode::strncpy excepted, as in the C library).
#pragma once

#include "Platform/PlatTypes.h"

struct ARCHIVEREC;

struct Unicode {
  char16_t ch;
  Unicode() : ch(0) {}

  // ---- conversion --------------------------------------------------------------

  // Decodes UTF-8 (shortest forms only; values cut to 16 bits); stops before
  // an invalid sequence. At most size - 1 characters.
  static char16_t* toUnicode(char16_t* dest, const char* utf8, u32 size);
  // Encodes as UTF-8; a character is written only when all its bytes and the
  // terminator fit.
  static char* toUtf(char* dest, const char16_t* src, u32 size);
  // UTF-8 bytes of the first n characters.
  static u32 utfLength(const char16_t* src, u32 n);
  // Characters in at most nbytes bytes of UTF-8 (stops at a NUL); a byte that
  // starts no valid sequence is skipped and not counted.
  static int utf8CharCount(const char* utf8, u32 nbytes);
  // UTF-8 through the core library's converter (at most 1023 characters).
  static char16_t* utf8ToUnicode(char16_t* dest, const char* utf8, u32 size);
  // Widens bytes / keeps the low byte of each character.
  static char16_t* win2Unicode(char16_t* dest, const char* src, u32 size);
  static char* unicode2Win(char* dest, const char16_t* src, u32 size);

  // ---- comparison and search ------------------------------------------------------

  static int strlen(const char16_t* s);
  // -1, 0 or 1 by the first differing character.
  static int strcmp(const char16_t* a, const char16_t* b);
  // Up to n characters; when either string ends first the result is 0, so a
  // prefix compares equal.
  static int strncmp(const char16_t* a, const char16_t* b, u32 n);
  // Without case (characters below 256 through the upper-case table); an
  // empty a gives -1 when b is not empty.
  static int stricmp(const char16_t* a, const char16_t* b);
  static int strnicmp(const char16_t* a, const char16_t* b, u32 n);
  static BOOL compareCharNoCase(char16_t a, char16_t b);
  static char16_t toUpper(char16_t c);
  // First occurrence, or null (the terminator is never found).
  static const char16_t* strchr(const char16_t* s, char16_t c);
  // Null for null arguments and an empty needle.
  static const char16_t* strstr(const char16_t* haystack, const char16_t* needle);
  static const char16_t* stristr(const char16_t* haystack, const char16_t* needle);

  // ---- copying ----------------------------------------------------------------------

  static char16_t* strcpy(char16_t* dest, const char16_t* src);
  static char16_t* strcat(char16_t* dest, const char16_t* src);
  // At most n characters, the rest of the n filled with zeros (no terminator
  // when src has n or more).
  static char16_t* strncpy(char16_t* dest, const char16_t* src, u32 n);
  // Appends at most n characters and terminates.
  static char16_t* strncat(char16_t* dest, const char16_t* src, u32 n);

  // ---- formatting ----------------------------------------------------------------------

  // Formats with %d (int), %u (unsigned), %s (a 16-bit string) and %%; every
  // conversion, %% included, takes one argument; no flags or widths. A null
  // format leaves dest alone. Any other conversion is a broken invariant, so
  // formats that come from data go through sprintfChecked.
  static void sprintf(u32 size, char16_t* dest, const char16_t* format, ...);
  // As sprintf when the format's conversions are exactly `expected` (their
  // letters in order, for example "ds" for %d then %s); otherwise the format
  // is copied as plain text and false is returned.
  static bool sprintfChecked(u32 size, char16_t* dest, const char16_t* format, const char* expected, ...);
  // True when the format's conversions are exactly `expected`.
  static bool formatMatches(const char16_t* format, const char* expected);

  // ---- language rules --------------------------------------------------------------------

  // Whether a line may break before text[position], for the current language
  // or the one given.
  static BOOL isLineBreak(const char16_t* text, u32 position);
  static BOOL isLineBreak(const char16_t* text, u32 position, int language);
  static BOOL isLeftToRight(char16_t c);
  // 240 left to right, 241 right to left, 242 neutral.
  static int directionClass(char16_t c);
  // Whether the word's first (last) character is one of the set's (at most 20 bytes).
  static bool startsWithOneOf(const char* set, const char16_t* word);
  static bool endsWithOneOf(const char* set, const char16_t* word);
  // "The owner's thing" in the given language.
  static void composePossessive(char16_t* dest, const char16_t* owner, const char16_t* thing, u32 size,
                                int language);

  // ---- the code-page map of the font ----------------------------------------------------------

  // Loads a map file through the archives (the archive argument is passed on
  // to the loader); false leaves the previous map.
  static BOOL loadCodePageMap(ARCHIVEREC* archive, const char* path);
  // The same from a file image in memory; `what` names it in error lines.
  static BOOL loadCodePageMapFromMemory(const void* data, u32 size, const char* what);
  static void freeCodePageMap();
  // The name of the loaded map ("" when none).
  static const char* codePageMapName();
  // Codes below 32 are themselves; -1 when there is no mapping.
  static int codeToChar(int code);
  static int charToCode(int c);
  // Without a map these behave as win2Unicode, unicode2Win, the string's
  // length and the byte length.
  static char16_t* codePageToUnicode(char16_t* dest, const char* src, u32 size);
  static char* unicodeToCodePage(char* dest, const char16_t* src, u32 size);
  static int codePageLength(const char16_t* src, u32 n);
  static int codePageCharCount(const char* src, u32 nbytes);

  static const u16 _toUpperTable[256];
};
static_assert(sizeof(Unicode) == 2, "a Unicode character is 16 bits");

// Direction classes of Unicode::directionClass.
enum : int {
  UNICODE_DIR_LTR = 240,
  UNICODE_DIR_RTL = 241,
  UNICODE_DIR_NEUTRAL = 242,
};
