// Saving and loading characters: where a player's image goes and comes from.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// Saves one character: 0 when no unit is given, else 1. The last word has no
// effect.
// stand-in (the image writer): saves nothing yet.
u32 PlrSaveSaveCharacter(KGAMEDATA* game, Unit* player, const char* name, u32 word);

// The save switch: on at start, off with the start option "nosave"; while off
// no save file is written.
void PlrSaveSetSaveSwitch(BOOL on);
BOOL PlrSaveGetSaveSwitch();

// The save file of a character: the save folder's "%s%s.vqs" as a host path
// (empty when the folder cannot be had). A folder given here is used instead
// (empty restores the save folder); the tools point it at their own.
std::string PlrSaveFilePath(const char* name);
void PlrSaveSetFolder(const std::string& hostFolder);
// Writes the image crash-safe: a temporary file beside it, flushed to disk,
// renamed over the old file, the folder flushed. Any failed step keeps the
// old file and logs why. 1 written.
BOOL PlrSaveWriteFile(const char* name, const u8* image, u32 size);
// Up to 8192 bytes of the character's file into buffer: the bytes read, 0
// for a missing or empty file.
u32 PlrSaveReadFile(const char* name, u8* buffer, u32 capacity);
