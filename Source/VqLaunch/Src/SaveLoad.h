// The front end's touch on character save files: each header read as the
// character list's portrait, a new character's header written, a classic
// character made an expansion one, and every file of a character deleted.
#pragma once

#include "Platform/PlatTypes.h"

// The byte string describing one character, as a realm sends it and as a
// save header gives it (a local one is 34 bytes).
inline constexpr u32 CHARACTER_PORTRAIT_MAX = 64;
inline constexpr u32 CHARACTER_PORTRAIT_LOCAL = 34;
struct CharacterPortrait {
  u8 abBytes[CHARACTER_PORTRAIT_MAX];
  u32 nLength;
};

// A 14-bit value as two bytes, each with its high bit set.
void PortraitPutPair(u8* out, u32 value);
u32 PortraitGetPair(const u8* in);
// A portrait's fixed fields (its first 33 bytes): 11 components and 11
// colours (the rest 255), the class, level, flags, second word and three
// single bytes (255 read as 0).
inline constexpr u32 PORTRAIT_FIXED = 33;
struct PortraitFields {
  u8 components[16];
  u8 colours[16];
  u8 charClass;
  u16 level;
  u16 flags;
  u16 word2;
  u8 ladder, byte2, byte3;
};
void PortraitReadFields(const u8* portrait, PortraitFields* out);

// Why the header of these bytes is refused for the list: null when taken.
const char* SaveHeaderRefusal(const u8* bytes, u32 length);
// The portrait of an accepted header (see SaveHeaderRefusal).
void SaveHeaderPortrait(const u8* bytes, CharacterPortrait* out);

// The save of the name read and its portrait built; false, with a log line
// naming the file, when it cannot be read or its header is refused.
bool SaveHeaderReadPortrait(const char* name, CharacterPortrait* out);

// The new-character header filled (and its portrait): flags gain bit 0, and
// the expansion bit for classes 5 and 6.
void SaveFileNewHeader(const char* name, u8 nClass, CharacterPortrait* out, u32 flags);
// Nonzero sets flag bit 1 in the new-character header.
void SaveFileNewHeaderSetFlag1(int on);
// The new-character header written as the name's save (crash-safe).
bool SaveFileWriteNew(const char* name);
// The expansion bit set in an existing save: false for a missing, short or
// foreign file, or a failed write.
bool SaveFileSetExpansion(const char* name);
// Free bytes on the save folder's drive (its file system's count for an
// unprivileged user); 0 when it cannot be read. Tests set a hook in its place.
u64 SaveFolderFreeBytes();
void SaveFolderSetFreeBytesHook(u64 (*hook)());
// Every file "name.*" of the save folder (or of its realm sub-folder) is
// deleted, stopping at the first that cannot be. A name or realm that could
// reach outside the folder is refused with a log line.
void SaveFilesDelete(const char* name, const char* realm);
