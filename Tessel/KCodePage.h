// Three single-byte code pages and their 256-entry tables of UTF-16 characters.
// Unassigned bytes read as 0xFFFF.
#pragma once

#include "Platform/PlatTypes.h"

enum KCodePage : u32 {
  KCODEPAGE_WINDOWS_1252 = 0,  // Windows Latin 1 (0x81, 0x8D, 0x8F, 0x90, 0x9D unassigned)
  KCODEPAGE_MAC_ROMAN = 1,     // Mac OS Roman, older form: 0xBD Ohm sign, 0xDB currency sign, 0xF0 unassigned
  KCODEPAGE_IBM437 = 2,        // IBM PC code page 437 (0x00..0x7F as in ASCII)
};

inline constexpr u16 KCODEPAGE_UNASSIGNED = 0xFFFF;

// The table of a code page (null for an unknown one).
const u16* KCodePageTable(KCodePage page);

// UTF-16 to the code page: a character below 256 whose entry is itself keeps
// its byte; otherwise the table is searched from entry 255 down to 1; no entry
// gives '?'. Writes at most count bytes, the terminator when there is room;
// returns the bytes written (terminator included when written).
u32 KCodePageFromUnicode(KCodePage page, char* dest, const char16_t* src, u32 count);

// The code page to UTF-16: each byte becomes its table entry. The same limits
// and result, in 16-bit units.
u32 KCodePageToUnicode(KCodePage page, char16_t* dest, const char* src, u32 count);
