// Animation data: the frame count, speed and per-frame event marks of every
// player and monster animation (class, mode and weapon class), from the one
// file "AnimData.vq", found by name through a 256-way hash of the name's
// byte sum.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

struct Unit;

inline constexpr i32 ANIMDATA_BLOCKS = 256;
inline constexpr i32 ANIMDATA_NAME_SIZE = 8;
inline constexpr i32 ANIMDATA_EVENT_FRAMES = 144;
inline constexpr u32 ANIMDATA_DEFAULT_FRAMES = 2048;
inline constexpr u32 ANIMDATA_DEFAULT_SPEED = 256;
inline constexpr const char* ANIMDATA_PATH = "DATA\\GLOBAL\\AnimData.vq";

// A record of the file, 160 bytes, read in place.
struct AnimDataRecord {
  char szName[ANIMDATA_NAME_SIZE];  // upper case, NUL-padded
  u32 dwFrames;
  u32 dwSpeed;
  u8 abEvents[ANIMDATA_EVENT_FRAMES];  // nonzero: an event at that frame
};
static_assert(sizeof(AnimDataRecord) == 160);
static_assert(offsetof(AnimDataRecord, dwFrames) == 8 && offsetof(AnimDataRecord, abEvents) == 16);

// Memory only.
struct AnimDataTable {
  u8* pFile;
  u32 nFileSize;
  const u8* apBlocks[ANIMDATA_BLOCKS];  // each at its block's record count
  AnimDataRecord tDefault;              // no name, 2048 frames, speed 256, no events
};

// The block of a name: the sum of its bytes (up to 8, or its NUL) modulo 256.
u8 AnimDataBlockOfName(const char* name);

// Loads the file; a missing file, one without 256 complete blocks or with a
// name longer than 8 ends the load with the path and the block.
AnimDataTable* DataTablesLoadAnimData(HKARCHIVE archive);
// Checks the bytes as the file and builds the table over them (taken over
// on success); null with the block (-1 for the file) and the reason
// otherwise.
AnimDataTable* AnimDataBuild(u8* file, u32 size, i32* badBlock, char* why, u32 whySize);
void DataTablesFreeAnimData(AnimDataTable* table);
// The loaded table's step and its release.
void DataTablesLoadAnimDataStep(HKARCHIVE archive);
void DataTablesFreeAnimDataStep();

// Upper-cases the name's letters in place and finds its record; null when
// the file lacks it. A name longer than 8 is the caller's broken invariant.
AnimDataRecord* AnimDataFind(char* name);
// The record of a unit's animation (the name formed from the class, mode and
// weapon class); the default record when the file lacks it.
const AnimDataRecord* DataTablesGetUnitAnimInfo(const Unit* unit, i32 unitClass, i32 mode, u32 unitType,
                                                void* inventory);
// 1 and the record's values when the name is found, else 0 and the default
// ones (first event 2048).
BOOL DataTablesGetAnimInfoByName(char* name, u32* frames, u32* speed, u32* firstEvent);
// Overwrites the speed of the unit's current animation (a tuning tool).
void DataTablesUnitAnimInfoDebugSet(const Unit* unit, u32 speed);
