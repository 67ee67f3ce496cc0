// The character image: a 335-byte header and the sections behind it, all
// little-endian and packed. Every writer and reader of images (the server,
// the tools) goes through the accessors here.
#pragma once

#include <vector>

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct ClientRecord;

inline constexpr u32 SAVE_MAGIC = 0xAA55AA55u;
inline constexpr u32 SAVE_VERSION = 96;
inline constexpr u32 SAVE_MIN_VERSION = 92;
inline constexpr u32 SAVE_HEADER_BYTES = 335;
inline constexpr u32 SAVE_IMAGE_MAX = 8192;
inline constexpr u32 SAVE_HOT_KEYS = 16;
inline constexpr u32 SAVE_APPEARANCE = 16;
inline constexpr u8 SAVE_STAT_MASK_WIDTH = 16;
inline constexpr u8 SAVE_ACT_VISITED = 0x80;

// Header offsets.
enum : u32 {
  SAVE_AT_MAGIC = 0,
  SAVE_AT_VERSION = 4,
  SAVE_AT_SIZE = 8,
  SAVE_AT_CHECKSUM = 12,
  SAVE_AT_FLAGS = 16,
  SAVE_AT_NAME = 20,
  SAVE_AT_CHAR_FLAGS = 36,
  SAVE_AT_CLASS = 40,
  SAVE_AT_STAT_MASK_WIDTH = 41,
  SAVE_AT_SKILL_SLOTS = 42,
  SAVE_AT_LEVEL = 43,
  SAVE_AT_ENTER_VALUE = 44,
  SAVE_AT_TIME = 48,
  SAVE_AT_RESERVED = 52,
  SAVE_AT_HOT_KEYS = 56,
  SAVE_AT_SKILLS = 120,
  SAVE_AT_APPEARANCE = 136,
  SAVE_AT_COLOURS = 152,
  SAVE_AT_LAST_ACT = 168,
  SAVE_AT_MAP_SEED = 171,
  SAVE_AT_MERC_FLAGS = 175,
  SAVE_AT_MERC_SEED = 179,
  SAVE_AT_MERC_NAME = 183,
  SAVE_AT_MERC_HIRELING = 185,
  SAVE_AT_MERC_EXPERIENCE = 187,
  SAVE_AT_HEADER_BYTE = 207,
};

// wCharFlags as the header keeps them.
enum : u32 {
  SAVE_CHAR_NEW = 0x01,
  SAVE_CHAR_HARDCORE = 0x04,
  SAVE_CHAR_DIED = 0x08,
  SAVE_CHAR_EXPANSION = 0x20,
  SAVE_CHAR_LADDER = 0x40,
  SAVE_PROGRESSION_SHIFT = 8,
  SAVE_PROGRESSION_MASK = 0x1F00,
};
inline constexpr u32 SAVE_MERC_DEAD = 1u << 16;
inline constexpr u32 GAME_FLAG_HARDCORE = 0x800;

// A skill slot: the skill (-1 none), its side flag, the 1-based position of
// the granting item in the owner's item list (0: the character's own).
struct SaveSkillSlot {
  i16 nSkill;
  u8 nSide;
  u16 wItemPosition;
};

// The header's fields, decoded.
struct SaveHeader {
  u32 dwMagic;
  u32 dwVersion;
  u32 dwSize;
  u32 dwChecksum;
  u32 dwFlags;
  char szName[16];
  u32 dwCharFlags;
  u8 nClass;
  u8 nStatMaskWidth;
  u8 nSkillSlots;
  u8 nLevel;
  u32 dwEnterValue;
  u32 dwTime;
  u32 dwReserved;
  SaveSkillSlot aHotKeys[SAVE_HOT_KEYS];
  SaveSkillSlot aSkills[4];  // left, right, other set's left and right
  u8 abAppearance[SAVE_APPEARANCE];
  u8 abColours[SAVE_APPEARANCE];
  u8 abLastAct[3];
  u32 dwMapSeed;
  u32 dwMercFlags;
  u32 dwMercSeed;
  u16 wMercNameIndex;
  u16 wHirelingId;
  u32 dwMercExperience;
  u8 bHeaderByte;
};

// The first 335 bytes of image (which must hold them): every byte not named
// is zero.
void SaveHeaderWrite(const SaveHeader& header, u8* image);
void SaveHeaderRead(const u8* image, SaveHeader* out);
// A header whose mercenary seed, name and experience are all 0 names none,
// and its image carries no mercenary items.
inline bool SaveHeaderNamesMercenary(const SaveHeader& h) {
  return h.dwMercExperience != 0 || h.dwMercSeed != 0 || h.wMercNameIndex != 0;
}

// Four bytes: u16 word (0xFFFF empty; bits 0-11 skill, bit 15 side), u16
// item position. A skill id of 0x8000 or more, or a position of 0x7FFF or
// more, is a broken invariant.
void SaveEncodeSkillSlot(const SaveSkillSlot& slot, u8* out);
SaveSkillSlot SaveDecodeSkillSlot(const u8* in);

// A new character's look: its 11 component codes (the rest 255), and the
// skill-slot count its header states.
inline constexpr u8 SAVE_NEW_COMPONENTS[11] = {1, 1, 1, 1, 1, 255, 255, 255, 1, 1, 255};
inline constexpr u8 SAVE_NEW_SKILL_SLOTS = 30;

// The file of a character not played yet, as the front end's creation
// writes it: its header alone, flagged new (the first join makes the
// player); the name is cut to 15 characters.
std::vector<u8> PlrSaveNewCharacterImage(u8 nClass, const char* name, u32 charFlags);
// Writes that file for the name unless the save folder has one already:
// true when the character's file is there afterwards.
bool PlrSaveMakeNewCharacter(const char* name, u8 nClass, u32 charFlags);

// The rotate-and-add sum of the image with its checksum field read as zero.
u32 PlrSaveChecksum(const u8* image, u32 size);
// Stores the sum in the image's checksum field (size at least 16).
void PlrSaveStoreChecksum(u8* image, u32 size);
// CRC-32 of the image with its checksum, time, reserved word and map seed
// read as zero (version 92 on); tells whether a character changed.
u32 PlrSaveFingerprint(const u8* image, u32 size);

// The reader's header stage for a client joining the game: 0 and the
// decoded header, or the reader's code (2 to 14). The client's character
// flags are cleared first; its class is stored on success.
u32 PlrSaveCheckHeader(KGAMEDATA* game, ClientRecord* client, const u8* image, u32 length, SaveHeader* out);
// The character flags against the game: 0 or code 8 to 14.
u32 PlrSaveCheckCharFlags(KGAMEDATA* game, u32 charFlags);
// A reader code turned into the load result the client is told.
u32 PlrSaveResultOfCode(i32 code);

// ---- the stat section ----
struct StatEntry;
inline constexpr u32 SAVE_STAT_END = 0x1FF;
inline constexpr i32 SAVE_STAT_MAX_ENTRIES = 512;
// Marker "gf" and the base stats (stat id, parameter in wLayer, value) as a
// bit stream bounded by room: entries without "csvbits" are left out, values
// clamped to their width; what does not fit is not written. The bytes
// written (0 without room for the marker and the end mark).
u32 PlrSaveWriteStats(const StatEntry* entries, i32 count, u8* out, u32 room);
// Reads the section of an image of the version (92..94: a mask and u32
// values; 95, 96: the bit stream) from at most room bytes, each stat handed
// to the sink. 0 and the bytes used, or code 18.
using SaveStatSink = void (*)(void* context, i32 stat, i32 parameter, i32 value);
u32 PlrSaveReadStats(const u8* in, u32 room, u32 version, SaveStatSink sink, void* context, u32* used);

// ---- quests, waypoints and NPC introductions ----
struct PlayerData;
inline constexpr u32 SAVE_QUEST_SECTION = 298;
inline constexpr u32 SAVE_WAYPOINT_SECTION = 80;
inline constexpr u32 SAVE_INTRO_SECTION = 52;
inline constexpr u32 SAVE_QUEST_VERSION = 6;
// Writers: 0 and the section at out, 1 without room for it, 2 when the
// player data or one of its records is missing.
u32 PlrSaveWriteQuests(const PlayerData* data, u8* out, u32 room);
u32 PlrSaveWriteWaypoints(const PlayerData* data, u8* out, u32 room);
u32 PlrSaveWriteIntros(const PlayerData* data, u8* out, u32 room);
// Readers: 0 (the section's size is fixed), or codes 15, 16 and 17.
u32 PlrSaveReadQuests(PlayerData* data, const u8* in, u32 room);
u32 PlrSaveReadWaypoints(PlayerData* data, const u8* in, u32 room);
u32 PlrSaveReadIntros(PlayerData* data, const u8* in, u32 room);

// ---- skills ----
// The header's skill-slot count: the width of a class-skill row.
u8 PlrSaveSkillSlots();
// Marker "if" and one byte per slot: the base level (0..255) of the class's
// i-th skill, zero past the class's count. 0 and the bytes written at
// *written, 1 without room, 2 for a class of 7 or more.
using SaveSkillLevel = i32 (*)(void* context, i32 skillId);
u32 PlrSaveWriteSkills(u8 nClass, SaveSkillLevel level, void* context, u8* out, u32 room, u32* written);
// Every non-zero slot below the class's count handed to the sink; 0 and the
// bytes used, or code 19.
using SaveSkillSink = void (*)(void* context, i32 skillId, i32 level);
u32 PlrSaveReadSkills(u8 nClass, u8 slots, const u8* in, u32 room, SaveSkillSink sink, void* context, u32* used);

// ---- item lists, the corpse, the mercenary and the golem ----
struct Unit;
// An item unit with this flag is left out of every image.
inline constexpr u32 SAVE_ITEM_NOT_SAVED = 0x8000;
inline constexpr u32 SAVE_SCRATCH_BYTES = 32768;
// Marker "JM", the count of top-level items and their records (socketed items
// follow their parent): the stored items, the two hand items (the wielded one
// first) and the cursor item. With the trade flag a pre-trade copy that fits
// is written instead. 0 and the bytes at *written (none with under 2 bytes of
// room), or 1: a hand or cursor item refused, or a record that did not fit
// (nothing usable was written).
u32 PlrSaveWriteItemList(Unit* owner, u8* out, u32 room, BOOL trade, u32* written);
// The corpse worth most (1 plus the trade value of its items but type 4; the
// later one on a tie), of those holding items; null for none.
Unit* PlrSaveChooseCorpse(KGAMEDATA* game, Unit* player);
// The whole image of the player into buffer: 0 and its size, or the writer's
// code (1 no room, 2 no player, client, data or name, or a bad class, 3 to 5
// the player's, corpse's or mercenary's item list) with size 0.
// Where each section starts (quests, waypoints, NPC introductions, stats,
// skills, items, corpse, mercenary, golem; the size for one not written).
// The bytes before the first zero among the text's first limit bytes; -1
// when none of them is zero (a limit of 0 reads nothing). Only those bytes
// are read.
i32 PlrSaveBoundedStrLen(const char* text, u32 limit);
// The longest a name may run in its field, its zero included.
inline constexpr u32 SAVE_NAME_LIMIT = 16;

inline constexpr u32 SAVE_SECTIONS = 9;
struct SaveLayout {
  u32 at[SAVE_SECTIONS];
};
u32 PlrSaveWriteCharacter(KGAMEDATA* game, Unit* player, u8* buffer, u32 capacity, BOOL trade, u32* size,
                          SaveLayout* layout = nullptr);
