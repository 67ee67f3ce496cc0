/*
 * Reads two text tables into zeroed record arrays, works out group bases, block counts and the
 * song range, and answers lookups by row. All of it lives in one shared state, gTables, which a
 * load fills and a free resets to zero. A load parses both texts first and derives afterwards,
 * because the derived fields need the final row counts. Lookups by row are bounds-checked, and the
 * getters built on them fall back to a neutral value when the row does not exist.
 */
#include "VqClient/Sound/SoundHdr.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundSystem.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitRoom.h"

// The offset ties a column to its field, so the column type has to match the field's width: BYTE
// goes with u8, SHORT with i16 and INT with i32.
#define SOUND_COLUMN(name, type, size, field) \
  { name, type, size, static_cast<u32>(offsetof(SoundEntry, field)), nullptr }
#define ENVIRON_COLUMN(name, type, field) \
  { name, type, 0, static_cast<u32>(offsetof(SoundEnvironEntry, field)), nullptr }

// Filename is given one byte less than the field holds, which leaves room for a closing zero in
// the zeroed record.
const DataTableColumn gSoundColumns[] = {
    SOUND_COLUMN("Filename", EXCEL_TYPE_ASCII, SOUND_FILENAME_SIZE - 1, szFilename),
    SOUND_COLUMN("Volume", EXCEL_TYPE_BYTE, 0, nVolume),
    SOUND_COLUMN("Group Size", EXCEL_TYPE_BYTE, 0, nGroupSize),
    SOUND_COLUMN("Loop", EXCEL_TYPE_BYTE, 0, nLoop),
    SOUND_COLUMN("Fade In", EXCEL_TYPE_BYTE, 0, nFadeIn),
    SOUND_COLUMN("Fade Out", EXCEL_TYPE_BYTE, 0, nFadeOut),
    SOUND_COLUMN("Defer Inst", EXCEL_TYPE_BYTE, 0, nDeferInst),
    SOUND_COLUMN("Stop Inst", EXCEL_TYPE_BYTE, 0, nStopInst),
    SOUND_COLUMN("Duration", EXCEL_TYPE_SHORT, 0, nDuration),
    SOUND_COLUMN("Compound", EXCEL_TYPE_SHORT, 0, nCompound),
    SOUND_COLUMN("Falloff", EXCEL_TYPE_INT, 0, nFalloff),
    SOUND_COLUMN("Reverb", EXCEL_TYPE_BYTE, 0, nReverb),
    SOUND_COLUMN("Cache", EXCEL_TYPE_BYTE, 0, nCache),
    SOUND_COLUMN("Async Only", EXCEL_TYPE_BYTE, 0, nAsyncOnly),
    SOUND_COLUMN("Priority", EXCEL_TYPE_BYTE, 0, nPriority),
    SOUND_COLUMN("Stream", EXCEL_TYPE_BYTE, 0, nStream),
    SOUND_COLUMN("Stereo", EXCEL_TYPE_BYTE, 0, nStereo),
    SOUND_COLUMN("Tracking", EXCEL_TYPE_BYTE, 0, nTracking),
    SOUND_COLUMN("Solo", EXCEL_TYPE_BYTE, 0, nSolo),
    SOUND_COLUMN("Music Vol", EXCEL_TYPE_BYTE, 0, nMusicVol),
    SOUND_COLUMN("Block 1", EXCEL_TYPE_INT, 0, nBlock[0]),
    SOUND_COLUMN("Block 2", EXCEL_TYPE_INT, 0, nBlock[1]),
    SOUND_COLUMN("Block 3", EXCEL_TYPE_INT, 0, nBlock[2]),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

const DataTableColumn gSoundEnvironColumns[] = {
    ENVIRON_COLUMN("Song", EXCEL_TYPE_INT, nSong),
    ENVIRON_COLUMN("Day Ambience", EXCEL_TYPE_INT, nDayAmbience),
    ENVIRON_COLUMN("Night Ambience", EXCEL_TYPE_INT, nNightAmbience),
    ENVIRON_COLUMN("Day Event", EXCEL_TYPE_INT, nDayEvent),
    ENVIRON_COLUMN("Night Event", EXCEL_TYPE_INT, nNightEvent),
    ENVIRON_COLUMN("Event Delay", EXCEL_TYPE_INT, nEventDelay),
    ENVIRON_COLUMN("Indoors", EXCEL_TYPE_BYTE, nIndoors),
    ENVIRON_COLUMN("Material 1", EXCEL_TYPE_INT, nMaterial1),
    ENVIRON_COLUMN("Material 2", EXCEL_TYPE_INT, nMaterial2),
    ENVIRON_COLUMN("EAX Environ", EXCEL_TYPE_INT, nEaxEnviron),
    ENVIRON_COLUMN("EAX Env Size", EXCEL_TYPE_INT, nEaxEnvSize),
    ENVIRON_COLUMN("EAX Env Diff", EXCEL_TYPE_INT, nEaxEnvDiff),
    ENVIRON_COLUMN("EAX Room Vol", EXCEL_TYPE_INT, nEaxRoomVol),
    ENVIRON_COLUMN("EAX Room HF", EXCEL_TYPE_INT, nEaxRoomHF),
    ENVIRON_COLUMN("EAX Decay Time", EXCEL_TYPE_INT, nEaxDecayTime),
    ENVIRON_COLUMN("EAX Decay HF", EXCEL_TYPE_INT, nEaxDecayHF),
    ENVIRON_COLUMN("EAX Reflect", EXCEL_TYPE_INT, nEaxReflect),
    ENVIRON_COLUMN("EAX Reflect Delay", EXCEL_TYPE_INT, nEaxReflectDelay),
    ENVIRON_COLUMN("EAX Reverb", EXCEL_TYPE_INT, nEaxReverb),
    ENVIRON_COLUMN("EAX Rev Delay", EXCEL_TYPE_INT, nEaxRevDelay),
    ENVIRON_COLUMN("EAX Room Roll", EXCEL_TYPE_INT, nEaxRoomRoll),
    ENVIRON_COLUMN("EAX Air Absorb", EXCEL_TYPE_INT, nEaxAirAbsorb),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

namespace {

// All zero means not loaded. songPositions has one entry for each row from firstSong to lastSong
// inclusive, so a song's index is its row minus firstSong; it is null while the range is empty.
struct Tables {
  SoundEntry* sounds;
  i32 soundCount;
  SoundEnvironEntry* environs;
  i32 environCount;
  i32 firstSong, lastSong;
  i32* songPositions;
  BOOL loaded;
};
Tables gTables;

// The rows of one table from its text (taken over; zeroed records), or null
// with *rows 0 and a log line when the text is missing or does not parse.
void* ParseTable(const char* name, void* text, u32 size, const DataTableColumn* columns, u32 recordSize,
                 i32* rows) {
  *rows = 0;
  if (!text) {
    LogPrintf("The sound table %s cannot be read; it has no rows.", name);
    return nullptr;
  }
  // The parse takes the text over, so no path below frees it, not even the one where parsing
  // fails.
  ExcelTable* table = ExcelTableParse(text, size);
  if (!table) {
    LogPrintf("The sound table %s has no header or no rows; it has no rows.", name);
    return nullptr;
  }
  const i32 count = ExcelTableGetRowCount(table);
  // The extra byte keeps the size above zero for a table of no rows.
  void* records = MEM_ALLOC(static_cast<u32>(count) * recordSize + 1);
  std::memset(records, 0, static_cast<std::size_t>(count) * recordSize + 1);
  // All or nothing: a single malformed row discards the records already filled, so callers see
  // either a complete table or none.
  if (!ExcelTableFillRecords(table, columns, records, count, static_cast<i32>(recordSize))) {
    LogPrintf("The sound table %s has a malformed row; it has no rows.", name);
    ExcelTableFree(table);
    MEM_FREE(records);
    return nullptr;
  }
  ExcelTableFree(table);
  *rows = count;
  return records;
}

void* ReadTable(const char* name, u32* size) {
  char path[PLAT_MAX_PATH];
  std::snprintf(path, sizeof(path), "%s\\%s", DATATBLS_FOLDER, name);
  *size = 0;
  return ArchiveLoadFile(nullptr, path, size);
}

// Fills the derived fields of rows 1 and up, then the song range. With group size 3 on row 10,
// rows 10, 11 and 12 get base 10, and row 13 is its own base again.
void DeriveRows() {
  i32 spanStart = 0, spanSize = 0;
  for (i32 row = 1; row < gTables.soundCount; ++row) {
    SoundEntry& e = gTables.sounds[row];
    // Uses the span opened by an earlier row; the row's own group size is looked at only
    // afterwards.
    e.nGroupBase = spanSize > 0 && spanStart <= row && row < spanStart + spanSize ? spanStart : row;
    if (e.nGroupSize != 0) {
      spanStart = row;
      spanSize = e.nGroupSize;
      // A group that runs past the table is cut to it.
      if (row + spanSize > gTables.soundCount) {
        LogPrintf("Sound row %d's group of %d runs past the table's end; it keeps %d rows.", row, spanSize,
                  gTables.soundCount - row);
        // In a table of 100 rows, a group of 5 at row 98 would reach 103, so it keeps 2 rows, 98
        // and 99. The variant pick adds up to size - 1 to the row and relies on this to stay
        // inside the table.
        spanSize = gTables.soundCount - row;
        e.nGroupSize = static_cast<u8>(spanSize);
      }
    } else {
      // Rows without a group of their own, members of another row's group included, count as a
      // group of one, so a pick on them returns the row itself.
      e.nGroupSize = 1;
    }
    // Counts the blocks before the first -1: 5, -1, 7 gives 1, and the 7 is ignored.
    e.nBlockCount = 0;
    while (e.nBlockCount < 3 && e.nBlock[e.nBlockCount] != -1) ++e.nBlockCount;
  }
  // These start values put first above last, so the range is empty until a song narrows it.
  gTables.firstSong = gTables.soundCount;
  gTables.lastSong = 0;
  for (i32 i = 0; i < gTables.environCount; ++i) {
    const i32 song = gTables.environs[i].nSong;
    // A song that is no row of the sounds table stays out of the range (it
    // could not play, and its resume positions would be unbounded).
    if (song >= gTables.soundCount) {
      LogPrintf("Sound environment %d names song %d, which is no sound row; it has no song.", i, song);
      continue;
    }
    // Zero or a negative value means no song and must not pull the start of the range down.
    if (song > 0 && song < gTables.firstSong) gTables.firstSong = song;
    if (song > gTables.lastSong) gTables.lastSong = song;
  }
  gTables.songPositions = nullptr;
  // Without any song the range stays empty, even for a table of no rows.
  if (gTables.lastSong <= 0 && gTables.firstSong <= 0) gTables.firstSong = 1;
  if (gTables.firstSong <= gTables.lastSong) {
    // The range also covers rows between songs that no environment names: songs 4660 and 4665 give
    // six positions.
    const u32 n = static_cast<u32>(gTables.lastSong - gTables.firstSong + 1);
    gTables.songPositions = static_cast<i32*>(MEM_ALLOC(n * sizeof(i32)));
    std::memset(gTables.songPositions, 0, n * sizeof(i32));
  }
}

}  // namespace

void SoundTablesLoad() {
  u32 soundsSize = 0, environSize = 0;
  void* sounds = ReadTable("sounds.txt", &soundsSize);
  void* environs = ReadTable("soundenviron.txt", &environSize);
  SoundTablesLoadFrom(sounds, soundsSize, environs, environSize);
}

void SoundTablesLoadFrom(void* sounds, u32 soundsSize, void* environs, u32 environSize) {
  if (gTables.loaded) ERROR_HALT(__LINE__);
  gTables = Tables{};
  gTables.sounds = static_cast<SoundEntry*>(
      ParseTable("sounds.txt", sounds, soundsSize, gSoundColumns, sizeof(SoundEntry), &gTables.soundCount));
  gTables.environs = static_cast<SoundEnvironEntry*>(ParseTable(
      "soundenviron.txt", environs, environSize, gSoundEnvironColumns, sizeof(SoundEnvironEntry), &gTables.environCount));
  // Set even when a table came out empty, so the free still runs; the lookups test the array
  // pointers separately.
  gTables.loaded = 1;
  // Row 0 stands for no sound, so whatever the file had there is wiped.
  if (gTables.soundCount > 0) std::memset(&gTables.sounds[0], 0, sizeof(SoundEntry));
  DeriveRows();
}

void SoundTablesFree() {
  if (!gTables.loaded) return;
  if (gTables.environs) MEM_FREE(gTables.environs);
  gTables.environs = nullptr;
  gTables.environCount = 0;
  // Unloading goes by row number and the loaded data hangs off the entries, so this has to come
  // before the array is freed.
  for (i32 row = 1; row < gTables.soundCount; ++row) SoundDataUnload(row);
  if (gTables.sounds) MEM_FREE(gTables.sounds);
  if (gTables.songPositions) MEM_FREE(gTables.songPositions);
  // Back to the unloaded state: a second free returns at once and a new load is allowed.
  gTables = Tables{};
}

BOOL SoundTablesLoaded() { return gTables.loaded; }

// The pointer leads into the table itself and is valid until SoundTablesFree. Row 0 passes the
// check and yields the blank entry.
SoundEntry* SoundGetEntry(i32 row) {
  if (!gTables.loaded || !gTables.sounds || row < 0 || row >= gTables.soundCount) return nullptr;
  return &gTables.sounds[row];
}

SoundEnvironEntry* SoundGetEnvironEntry(i32 index) {
  if (!gTables.loaded || !gTables.environs || index < 0 || index >= gTables.environCount) return nullptr;
  return &gTables.environs[index];
}

i32 SoundGetGroupBase(i32 row) {
  const SoundEntry* e = SoundGetEntry(row);
  return e ? e->nGroupBase : 0;
}
i32 SoundGetGroupSize(i32 row) {
  const SoundEntry* e = SoundGetEntry(row);
  return e ? e->nGroupSize : 0;
}
i32 SoundGetLoop(i32 row) {
  const SoundEntry* e = SoundGetEntry(row);
  return e ? e->nLoop : 0;
}
i32 SoundGetCount() { return gTables.soundCount; }
i32 SoundGetEnvironCount() { return gTables.environCount; }
i32 SoundGetFirstSong() { return gTables.firstSong; }
i32 SoundGetLastSong() { return gTables.lastSong; }
i32* SoundGetSongPositions() { return gTables.songPositions; }

// Draws a row of the group while avoiding the last one or two choices recorded on the requested
// row. It only reads that history; SoundRecordChoice has to be called to update it.
i32 SoundPickVariant(i32 row) {
  const SoundEntry* e = SoundGetEntry(row);
  if (!e) return row;
  const i32 n = e->nGroupSize;
  if (n <= 1) return row;
  // At most two choices are avoided, and never the whole group: size 2 avoids one, size 3 or more
  // avoids two.
  i32 avoid = n - 1 < 2 ? n - 1 : 2;
  // Without a controlled unit nothing is drawn: the first candidate stands.
  if (!GetPlayerUnit()) return row;
  // Without this relaxation a group of two would strictly alternate and a group of three would
  // repeat one fixed cycle.
  if (n <= 3 && ClientRandom(n + 1) == 0) --avoid;
  // Bounded, so a seed stuck on one value cannot hold the client.
  i32 candidate = row;
  // If all 64 draws are rejected, the last candidate is returned even though it was heard
  // recently.
  for (int draw = 0; draw < 64; ++draw) {
    candidate = row + static_cast<i32>(ClientRandom(n));
    if (avoid >= 1 && candidate == e->nLastChoice) continue;
    if (avoid == 2 && candidate == e->nPrevChoice) continue;
    break;
  }
  return candidate;
}

void SoundRecordChoice(i32 row, i32 chosen) {
  SoundEntry* e = SoundGetEntry(row);
  if (!e) return;
  // The older choice has to move first; in the other order both fields would hold the new row.
  e->nPrevChoice = e->nLastChoice;
  e->nLastChoice = chosen;
}

BOOL SoundBuildPath(i32 row, char* buffer) {
  SoundEntry* e = SoundGetEntry(row);
  buffer[0] = 0;
  if (!e) return 0;
  // Row 3000 gives DATA\LOCAL\SFX\, row 4660 gives DATA\GLOBAL\MUSIC\, and rows outside both
  // ranges give DATA\GLOBAL\SFX\.
  const char* root = row >= SOUND_FIRST_SPEECH && row <= SOUND_LAST_SPEECH ? "DATA\\LOCAL" : "DATA\\GLOBAL";
  const char* folder = row >= SOUND_FIRST_MUSIC && row <= SOUND_LAST_MUSIC ? "\\MUSIC\\" : "\\SFX\\";
  // One byte longer than the field and zeroed, so a name that fills all of the field still ends in
  // a zero.
  char name[SOUND_FILENAME_SIZE + 1] = {};
  std::memcpy(name, e->szFilename, SOUND_FILENAME_SIZE);
  const int n = std::snprintf(buffer, SOUND_PATH_SIZE, "%s%s%s", root, folder, name);
  // snprintf returns the length it wanted to write; 79 characters and the closing zero just fill
  // the buffer.
  if (n < 0 || n > 79) {
    buffer[0] = 0;
    if (!e->bBad) LogPrintf("Sound row %d's path is longer than 79 characters; it is never played.", row);
    e->bBad = 1;
    return 0;
  }
  return 1;
}

namespace {
struct Falloff {
  float minimum, maximum;
};
constexpr Falloff kFalloffs[5] = {{60, 400}, {60, 700}, {200, 1000}, {400, 1500}, {2000, 2000}};

// A row that does not exist falls off as class 0, while a class outside the table becomes 1. The
// log line appears once per run, for the first such row only.
const Falloff& FalloffOf(i32 row) {
  const SoundEntry* e = SoundGetEntry(row);
  const i32 f = e ? e->nFalloff : 0;
  if (f < 0 || f > 4) {
    static bool logged = false;
    if (!logged) {
      logged = true;
      LogPrintf("Sound row %d has falloff %d outside 0-4; it falls off as class 1.", row, f);
    }
    return kFalloffs[1];
  }
  return kFalloffs[f];
}
}  // namespace

float SoundGetMinDistance(i32 row) { return FalloffOf(row).minimum; }
float SoundGetMaxDistance(i32 row) { return FalloffOf(row).maximum; }

i32 SoundGetPlayerLevelId() {
  Unit* player = GetPlayerUnit();
  if (!player) return 0;
  GameRoom* room = UnitGetRoom(player);
  return room ? DungeonGetLevelId(room) : 0;
}

// Without a unit, room, level or record the result is 0, which is also a usable index into the
// environment table.
i32 SoundGetPlayerEnvironIndex() {
  const i32 level = SoundGetPlayerLevelId();
  if (!level) return 0;
  const LevelsRecord* record = DataTablesGetLevelsRecord(level);
  return record ? record->nSoundEnv : 0;
}
