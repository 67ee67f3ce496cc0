// The client's two sound tables: sounds.txt, one row per playable sound, and
// soundenviron.txt, one row per sound environment. Also the groups of variant
// rows, the variant pick, file paths, falloff distances and the controlled
// unit's level and environment.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"

struct AsyncData;
struct DataTableColumn;

inline constexpr u32 SOUND_FILENAME_SIZE = 59;
inline constexpr u32 SOUND_PATH_SIZE = 80;
inline constexpr i32 SOUND_FIRST_SPEECH = 2934;
inline constexpr i32 SOUND_LAST_SPEECH = 4656;
inline constexpr i32 SOUND_FIRST_MUSIC = 4657;
inline constexpr i32 SOUND_LAST_MUSIC = 4698;

// Columns in the file's descriptor order, then the fields the system derives.
struct SoundEntry {
  char szFilename[SOUND_FILENAME_SIZE];
  u8 nVolume;
  u8 nGroupSize;
  u8 nLoop;
  u8 nFadeIn;
  u8 nFadeOut;
  u8 nDeferInst;
  u8 nStopInst;
  i16 nDuration;
  i16 nCompound;
  i32 nFalloff;
  u8 nReverb;
  u8 nCache;
  u8 nAsyncOnly;
  u8 nPriority;
  u8 nStream;
  u8 nStereo;
  u8 nTracking;
  u8 nSolo;
  u8 nMusicVol;
  i32 nBlock[3];
  // derived
  i32 nGroupBase;
  i32 nLastChoice;
  i32 nPrevChoice;
  void* pFileBuffer;
  u32 nFileSize;
  const u8* pSampleData;
  u32 nSampleSize;
  u32 nLastUse;
  u8 nBlockCount;
  u8 bBad;
  AsyncData* pAsync;
  i32 nLoadState;  // 0 not loaded, 1 loading, 2 loaded
  i32 nRefCount;
  // The cache's use list, least recently used first (rows; 0 ends).
  i32 nUsePrev;
  i32 nUseNext;
};

struct SoundEnvironEntry {
  i32 nSong;
  i32 nDayAmbience;
  i32 nNightAmbience;
  i32 nDayEvent;
  i32 nNightEvent;
  i32 nEventDelay;
  u8 nIndoors;
  i32 nMaterial1;
  i32 nMaterial2;
  i32 nEaxEnviron;
  i32 nEaxEnvSize;
  i32 nEaxEnvDiff;
  i32 nEaxRoomVol;
  i32 nEaxRoomHF;
  i32 nEaxDecayTime;
  i32 nEaxDecayHF;
  i32 nEaxReflect;
  i32 nEaxReflectDelay;
  i32 nEaxReverb;
  i32 nEaxRevDelay;
  i32 nEaxRoomRoll;
  i32 nEaxAirAbsorb;
};

extern const DataTableColumn gSoundColumns[];
extern const DataTableColumn gSoundEnvironColumns[];

// Loading twice is fatal. A table that cannot be read or parsed leaves no
// rows, with a log line.
void SoundTablesLoad();
// The same from the two tables' texts (taken over, freed by the parse; null
// for one that could not be read).
void SoundTablesLoadFrom(void* sounds, u32 soundsSize, void* environs, u32 environSize);
// Both tables and every row's loaded data (rows from 1).
void SoundTablesFree();
BOOL SoundTablesLoaded();
SoundEntry* SoundGetEntry(i32 row);
SoundEnvironEntry* SoundGetEnvironEntry(i32 index);
i32 SoundGetGroupBase(i32 row);
i32 SoundGetGroupSize(i32 row);
i32 SoundGetLoop(i32 row);
i32 SoundGetCount();
i32 SoundGetEnvironCount();
// Empty (first above last, no positions) when no environment names a song.
i32 SoundGetFirstSong();
i32 SoundGetLastSong();
i32* SoundGetSongPositions();
i32 SoundPickVariant(i32 row);
// Records the chosen row in the requested row's history.
void SoundRecordChoice(i32 row, i32 chosen);
// The path of the row's file into an 80-byte buffer; false (and the row bad,
// with a log line) when it would not fit.
BOOL SoundBuildPath(i32 row, char* buffer);
float SoundGetMinDistance(i32 row);
float SoundGetMaxDistance(i32 row);
i32 SoundGetPlayerLevelId();
i32 SoundGetPlayerEnvironIndex();
