/*
 * Turns a player in a running game into a save image and takes such images apart again.
 * PlrSaveWriteCharacter fills the header, then lays quests, waypoints, introductions, stats,
 * skills, items, the corpse and, in an expansion game, the mercenary and the golem behind it. Size
 * and checksum come last, because the checksum covers the finished bytes. On the way back
 * PlrSaveCheckHeader holds the header against the client and the game, and the section readers
 * fill the player's records or hand values to the caller's sinks. Failures travel as small number
 * codes, which PlrSaveResultOfCode maps to results.
 */
#include "VqGame/PLAYER/PlrSave2.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/SysTime.h"
#include "Platform/PlatFile.h"
#include "VqGame/GAME/Host.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "Tessel/KBytes.h"
#include "Tessel/KStr.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/PLAYER/PlrIntroFlags.h"

namespace {

// A whole word of ones marks a slot without a skill. A real skill cannot produce it, because bits
// 12 to 14 stay clear once kSkillMask is applied.
constexpr u16 kEmptySlot = 0xFFFF;
constexpr u16 kSideBit = 0x8000;
constexpr u16 kSkillMask = 0x0FFF;
constexpr u8 kMaxClass = 7;  // classes 0..6

}  // namespace

// Packs a slot into four bytes: the skill in the low 12 bits with the side in bit 15, then the
// 1-based item position. Skill 54 on side 1 becomes 0x8036. A position of 0x7FFF or more halts;
// ItemPosition stops counting before that value.
void SaveEncodeSkillSlot(const SaveSkillSlot& slot, u8* out) {
  if (slot.wItemPosition >= 0x7FFF) ERROR_HALT(__LINE__);
  u16 word = kEmptySlot;
  if (slot.nSkill >= 0) {
    word = static_cast<u16>((slot.nSkill & kSkillMask) | (slot.nSide ? kSideBit : 0));
  } else if (slot.nSkill != -1) {
    ERROR_HALT(__LINE__);  // 0x8000 and above
  }
  KStore16(out, word);
  // An empty slot stores position 0 whatever the struct held, so equal empty slots give equal
  // bytes.
  KStore16(out + 2, slot.nSkill >= 0 ? slot.wItemPosition : 0);
}

// The reverse of SaveEncodeSkillSlot: 0x8036 gives skill 54 and side 1. For an empty slot the
// stored position is ignored and 0 returned.
SaveSkillSlot SaveDecodeSkillSlot(const u8* in) {
  const u16 word = KLoad16(in);
  if (word == kEmptySlot) return {-1, 0, 0};
  return {static_cast<i16>(word & kSkillMask), static_cast<u8>(word & kSideBit ? 1 : 0), KLoad16(in + 2)};
}

// Writes the fields at their fixed offsets; image must have room for SAVE_HEADER_BYTES. Size and
// checksum are stored as they stand in h, so a caller that adds sections has to patch both
// afterwards.
void SaveHeaderWrite(const SaveHeader& h, u8* image) {
  // Cleared first so that the bytes no field covers, the reserved tail among them, are zero and
  // the checksum does not depend on what the buffer held before.
  std::memset(image, 0, SAVE_HEADER_BYTES);
  KStore32(image + SAVE_AT_MAGIC, h.dwMagic);
  KStore32(image + SAVE_AT_VERSION, h.dwVersion);
  KStore32(image + SAVE_AT_SIZE, h.dwSize);
  KStore32(image + SAVE_AT_CHECKSUM, h.dwChecksum);
  KStore32(image + SAVE_AT_FLAGS, h.dwFlags);
  std::memcpy(image + SAVE_AT_NAME, h.szName, sizeof(h.szName));
  KStore32(image + SAVE_AT_CHAR_FLAGS, h.dwCharFlags);
  image[SAVE_AT_CLASS] = h.nClass;
  image[SAVE_AT_STAT_MASK_WIDTH] = h.nStatMaskWidth;
  image[SAVE_AT_SKILL_SLOTS] = h.nSkillSlots;
  image[SAVE_AT_LEVEL] = h.nLevel;
  KStore32(image + SAVE_AT_ENTER_VALUE, h.dwEnterValue);
  KStore32(image + SAVE_AT_TIME, h.dwTime);
  KStore32(image + SAVE_AT_RESERVED, h.dwReserved);
  for (u32 i = 0; i < SAVE_HOT_KEYS; ++i) SaveEncodeSkillSlot(h.aHotKeys[i], image + SAVE_AT_HOT_KEYS + 4 * i);
  for (u32 i = 0; i < 4; ++i) SaveEncodeSkillSlot(h.aSkills[i], image + SAVE_AT_SKILLS + 4 * i);
  std::memcpy(image + SAVE_AT_APPEARANCE, h.abAppearance, SAVE_APPEARANCE);
  std::memcpy(image + SAVE_AT_COLOURS, h.abColours, SAVE_APPEARANCE);
  std::memcpy(image + SAVE_AT_LAST_ACT, h.abLastAct, 3);
  KStore32(image + SAVE_AT_MAP_SEED, h.dwMapSeed);
  KStore32(image + SAVE_AT_MERC_FLAGS, h.dwMercFlags);
  KStore32(image + SAVE_AT_MERC_SEED, h.dwMercSeed);
  KStore16(image + SAVE_AT_MERC_NAME, h.wMercNameIndex);
  KStore16(image + SAVE_AT_MERC_HIRELING, h.wHirelingId);
  KStore32(image + SAVE_AT_MERC_EXPERIENCE, h.dwMercExperience);
  image[SAVE_AT_HEADER_BYTE] = h.bHeaderByte;
}

// Copies the fields out without judging them. The caller must already know that image holds
// SAVE_HEADER_BYTES; PlrSaveCheckHeader tests the length before it calls this.
void SaveHeaderRead(const u8* image, SaveHeader* h) {
  std::memset(h, 0, sizeof(*h));
  h->dwMagic = KLoad32(image + SAVE_AT_MAGIC);
  h->dwVersion = KLoad32(image + SAVE_AT_VERSION);
  h->dwSize = KLoad32(image + SAVE_AT_SIZE);
  h->dwChecksum = KLoad32(image + SAVE_AT_CHECKSUM);
  h->dwFlags = KLoad32(image + SAVE_AT_FLAGS);
  std::memcpy(h->szName, image + SAVE_AT_NAME, sizeof(h->szName));
  h->szName[sizeof(h->szName) - 1] = 0;  // a name without its end is cut
  h->dwCharFlags = KLoad32(image + SAVE_AT_CHAR_FLAGS);
  h->nClass = image[SAVE_AT_CLASS];
  h->nStatMaskWidth = image[SAVE_AT_STAT_MASK_WIDTH];
  h->nSkillSlots = image[SAVE_AT_SKILL_SLOTS];
  h->nLevel = image[SAVE_AT_LEVEL];
  h->dwEnterValue = KLoad32(image + SAVE_AT_ENTER_VALUE);
  h->dwTime = KLoad32(image + SAVE_AT_TIME);
  h->dwReserved = KLoad32(image + SAVE_AT_RESERVED);
  for (u32 i = 0; i < SAVE_HOT_KEYS; ++i) h->aHotKeys[i] = SaveDecodeSkillSlot(image + SAVE_AT_HOT_KEYS + 4 * i);
  for (u32 i = 0; i < 4; ++i) h->aSkills[i] = SaveDecodeSkillSlot(image + SAVE_AT_SKILLS + 4 * i);
  std::memcpy(h->abAppearance, image + SAVE_AT_APPEARANCE, SAVE_APPEARANCE);
  std::memcpy(h->abColours, image + SAVE_AT_COLOURS, SAVE_APPEARANCE);
  std::memcpy(h->abLastAct, image + SAVE_AT_LAST_ACT, 3);
  h->dwMapSeed = KLoad32(image + SAVE_AT_MAP_SEED);
  h->dwMercFlags = KLoad32(image + SAVE_AT_MERC_FLAGS);
  h->dwMercSeed = KLoad32(image + SAVE_AT_MERC_SEED);
  h->wMercNameIndex = KLoad16(image + SAVE_AT_MERC_NAME);
  h->wHirelingId = KLoad16(image + SAVE_AT_MERC_HIRELING);
  h->dwMercExperience = KLoad32(image + SAVE_AT_MERC_EXPERIENCE);
  h->bHeaderByte = image[SAVE_AT_HEADER_BYTE];
}

// Rotates the sum left by one bit and adds the next byte, so the order of the bytes counts too.
// Bytes 1, 2, 3 outside the checksum field give 1, then 2 + 2 = 4, then 8 + 3 = 11.
u32 PlrSaveChecksum(const u8* image, u32 size) {
  u32 h = 0;
  for (u32 i = 0; i < size; ++i) {
    // The checksum's own four bytes count as zero. The sum is therefore the same before and after
    // it is stored, and a reader can compute it over the image as it is.
    const u32 b = i >= SAVE_AT_CHECKSUM && i < SAVE_AT_CHECKSUM + 4 ? 0 : image[i];
    h = ((h << 1) | (h >> 31)) + b;
  }
  return h;
}

// Must be the last change to an image: a byte altered afterwards makes PlrSaveCheckHeader answer
// 6. An image too short to hold the field halts.
void PlrSaveStoreChecksum(u8* image, u32 size) {
  if (size < SAVE_AT_CHECKSUM + 4) ERROR_HALT(__LINE__);
  KStore32(image + SAVE_AT_CHECKSUM, PlrSaveChecksum(image, size));
}

// A CRC-32 of the image in which the fields listed below count as zeros, so two images that differ
// in those fields alone get the same value. For an older version, or an image too short to hold
// one, the plain CRC of the bytes is returned.
u32 PlrSaveFingerprint(const u8* image, u32 size) {
  static const u8 kZeros[4] = {};
  struct Range {
    u32 at, width;
  };
  // The fields that change with every write, in image order.
  static const Range kMasked[] = {
      {SAVE_AT_CHECKSUM, 4}, {SAVE_AT_TIME, 4}, {SAVE_AT_RESERVED, 4}, {SAVE_AT_MAP_SEED, 4}};
  const bool mask = size >= SAVE_AT_VERSION + 4 && KLoad32(image + SAVE_AT_VERSION) >= SAVE_MIN_VERSION;
  uLong crc = crc32(0L, Z_NULL, 0);
  u32 at = 0;
  if (mask) {
    for (const Range& r : kMasked) {
      // Fields past the end of a short image are left out; the last crc32 call then covers what
      // remains.
      if (r.at >= size) break;
      crc = crc32(crc, image + at, r.at - at);
      // A field cut by the end counts for just the bytes that are there: with two of its four
      // bytes present, two zeros go in.
      const u32 w = size - r.at < r.width ? size - r.at : r.width;
      crc = crc32(crc, kZeros, w);
      at = r.at + w;
    }
  }
  crc = crc32(crc, image + at, size - at);
  return static_cast<u32>(crc);
}

// Holds a character's flags against the game: 8 or 9 when one is expansion and the other is not,
// 10 to 12 for hardcore, 13 or 14 for too little progression, 0 when it may enter. The first
// mismatch decides the code.
u32 PlrSaveCheckCharFlags(KGAMEDATA* game, u32 flags) {
  const bool expansion = (flags & SAVE_CHAR_EXPANSION) != 0;
  if (expansion && !game->bExpansion) return 8;
  if (!expansion && game->bExpansion) return 9;
  // A game without an arena counts as not hardcore, so a hardcore character gets 11 there.
  const bool hardcoreGame = game->pArena && ArenaTestFlag(game, GAME_FLAG_HARDCORE);
  if (flags & SAVE_CHAR_HARDCORE) {
    // Tested before the game's own mode, so a dead hardcore character gets 10 in either kind of
    // game.
    if (flags & SAVE_CHAR_DIED) return 10;
    if (!hardcoreGame) return 11;
  } else if (hardcoreGame) {
    return 12;
  }
  // The expansion flag equals the game's by now, so it alone picks the threshold. An expansion
  // character with progression 7 passes at difficulty 1, which needs 5, and gets 14 at difficulty
  // 2, which needs 10.
  const u32 progression = (flags & SAVE_PROGRESSION_MASK) >> SAVE_PROGRESSION_SHIFT;
  if (game->bDifficulty == 2 && progression < (expansion ? 10u : 8u)) return 14;
  if (game->bDifficulty == 1 && progression < (expansion ? 5u : 4u)) return 13;
  return 0;
}

// Judges the header for the joining client and fills *out, which may hold data even when a later
// test refuses the image. Length comes first, because the header read relies on it, then the
// checksum, before the fields are used for a decision.
u32 PlrSaveCheckHeader(KGAMEDATA* game, ClientRecord* client, const u8* image, u32 length, SaveHeader* out) {
  if (!client) return 3;
  // Cleared before the first refusal can happen, so a client whose image is turned down keeps no
  // character flags from earlier.
  ClientSetCharFlags(client, 0);
  const char* name = ClientGetCharName(client);
  if (!name || !name[0]) return 3;
  if (!image || length < SAVE_HEADER_BYTES) return 4;
  SaveHeaderRead(image, out);
  if (PlrSaveChecksum(image, length) != out->dwChecksum) return 6;
  // The size written in the image has to equal the bytes received, so both trailing bytes and a
  // cut image are refused.
  if (out->dwSize != length) return 5;
  if (out->dwVersion < SAVE_MIN_VERSION || out->dwVersion > SAVE_VERSION) return 7;
  // The image must belong to the name the client joined with; upper and lower case count as equal.
  // The code is shared with a wrong version.
  if (KStrCompareNoCase(out->szName, name, CLIENT_NAME_SIZE) != 0) return 7;
  if (const u32 code = PlrSaveCheckCharFlags(game, out->dwCharFlags & 0xFFFF)) return code;
  // Classes run 0..6: a 7 would index past every class table.
  if (out->nClass >= kMaxClass) return 4;
  // The client takes the class only after the tests above have passed, among them the bound that
  // keeps it usable as a table index.
  ClientSetClass(client, out->nClass);
  // A new character's image is a bare header, as PlrSaveNewCharacterImage builds it; one that is
  // flagged new but carries sections is refused.
  if ((out->dwCharFlags & SAVE_CHAR_NEW) && length > SAVE_HEADER_BYTES) return 2;
  return 0;
}

// Looks the code up by its own number. Several codes share a result, so the mapping cannot be
// reversed, and a code outside 0 to 26 gives 1. A new code needs its entry at the matching index
// and the bound raised.
u32 PlrSaveResultOfCode(i32 code) {
  static const u8 kResults[27] = {0, 14, 9, 14, 9, 14, 14, 1, 24, 23, 21, 20, 19, 17,
                                  18, 2, 3, 11, 4, 5, 7, 8, 10, 10, 14, 26, 25};
  return code >= 0 && code <= 26 ? kResults[code] : 1;
}

static_assert(SAVE_AT_HEADER_BYTE + 1 + 127 == SAVE_HEADER_BYTES, "the header ends with 127 reserved bytes");
// Slots take four bytes, so the hot keys must end exactly where the four skills begin, and the
// three last-act bytes must reach up to the map seed. Changing SAVE_HOT_KEYS without moving the
// offsets stops the build here.
static_assert(SAVE_AT_SKILLS == SAVE_AT_HOT_KEYS + 4 * SAVE_HOT_KEYS && SAVE_AT_MAP_SEED == SAVE_AT_LAST_ACT + 3);

// ---------------------------------------------------------------------------
// The stat section

namespace {

constexpr u8 kStatMarker[2] = {'g', 'f'};
constexpr u32 kStatIdBits = 9;
// From this version on stats are a bit stream of id, parameter and value; before it they are a
// mask followed by 32-bit words.
constexpr u32 kStreamVersion = 95;

// Fits a value into the row's saved width, so that a large stat is held at the limit and does not
// wrap. In 8 signed bits -200 becomes -128, stored as 0x80; in 10 unsigned bits 2000 becomes 1023
// and -5 becomes 0. The width must not be 0, which the caller rules out.
u32 Clamp(const ItemStatCostRecord* row, i32 value) {
  const u32 bits = row->nCsvBits;
  if (bits >= 32) return static_cast<u32>(value);
  if ((row->dwFlags & STAT_FLAG_CSV_SIGNED)) {
    // Worked out in 64 bits, so the limits of a 31-bit field cannot overflow.
    const i64 top = (i64{1} << (bits - 1)) - 1, bottom = -(i64{1} << (bits - 1));
    const i64 v = value < bottom ? bottom : value > top ? top : value;
    return static_cast<u32>(v) & ((1u << bits) - 1);
  }
  if (value <= 0) return 0;
  const u64 top = (u64{1} << bits) - 1;
  return static_cast<u64>(value) > top ? static_cast<u32>(top) : static_cast<u32>(value);
}

}  // namespace

// Writes the marker and a bit stream closed by SAVE_STAT_END. Returns the bytes used, marker
// included, or 0 when there is no room for the marker and the end mark. With room 3 there are 8
// bits behind the marker, one short of the 9-bit end mark.
u32 PlrSaveWriteStats(const StatEntry* entries, i32 count, u8* out, u32 room) {
  if (room < 2) return 0;
  out[0] = kStatMarker[0];
  out[1] = kStatMarker[1];
  BitBuffer bits;
  BitBufferInit(&bits, out + 2, static_cast<i32>(room - 2));
  // The same limit the reader enforces; a longer list would be refused on load.
  if (count > SAVE_STAT_MAX_ENTRIES) count = SAVE_STAT_MAX_ENTRIES;
  // Room for the end mark is kept: an entry that would not leave it stops the list.
  const i64 capacity = i64{room - 2} * 8;
  if (capacity < kStatIdBits) return 0;
  for (i32 i = 0; i < count; ++i) {
    const i32 stat = entries[i].wStatId;
    const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
    // A stat without a saved width is left out, since the reader refuses it. An id equal to
    // SAVE_STAT_END would be read as the end of the list.
    if (!row || row->nCsvBits == 0 || stat >= static_cast<i32>(SAVE_STAT_END)) continue;
    const i32 paramBits = row->nCsvParam > 32 ? 32 : row->nCsvParam;
    const i32 valueBits = row->nCsvBits > 32 ? 32 : row->nCsvBits;
    const i64 at = i64{bits.nBytesDone} * 8 + bits.nBit;
    // Needs this entry and the end mark to fit. With room 34 the capacity is 256 bits: an entry of
    // 9 + 0 + 10 bits plus the 9 of the end mark fits at bit 228 (228 + 28 = 256) but not at 229.
    if (at + kStatIdBits + paramBits + valueBits + kStatIdBits > capacity) break;
    BitBufferWrite(&bits, static_cast<u32>(stat), kStatIdBits);
    if (paramBits) BitBufferWrite(&bits, entries[i].wLayer, paramBits);
    BitBufferWrite(&bits, Clamp(row, entries[i].nValue), valueBits);
  }
  BitBufferWrite(&bits, SAVE_STAT_END, kStatIdBits);
  return 2 + static_cast<u32>(BitBufferGetBytesUsed(&bits));
}

// Sends the stats to sink and gives the bytes used, or returns 18. The sink is called while
// reading goes on, so after an 18 it may already have received some stats and the caller must
// discard them.
u32 PlrSaveReadStats(const u8* in, u32 room, u32 version, SaveStatSink sink, void* context, u32* used) {
  if (room < 2 || in[0] != kStatMarker[0] || in[1] != kStatMarker[1]) return 18;
  if (version < kStreamVersion) {
    const u32 maskBytes = (SAVE_STAT_MASK_WIDTH + 7) / 8;
    if (room < 2 + maskBytes) return 18;
    const u8* mask = in + 2;
    // The values follow the mask directly, four bytes for each set bit, in ascending stat order.
    u32 at = 2 + maskBytes;
    for (u32 stat = 0; stat < SAVE_STAT_MASK_WIDTH; ++stat) {
      if (!BitArrayTest(mask, stat)) {
        // In this layout a stat without its bit is reported as 0, so the sink hears of each stat
        // of the mask. The bit stream below reports just the stats it contains.
        sink(context, static_cast<i32>(stat), 0, 0);
        continue;
      }
      // at is at most room here, so the unsigned difference cannot wrap.
      if (room - at < 4) return 18;
      sink(context, static_cast<i32>(stat), 0, static_cast<i32>(KLoad32(in + at)));
      at += 4;
    }
    if (used) *used = at;
    return 0;
  }
  BitBuffer bits;
  // The reader never writes; the stream type takes a mutable pointer.
  BitBufferInit(&bits, const_cast<u8*>(in + 2), static_cast<i32>(room - 2));
  for (i32 n = 0;; ++n) {
    const u32 stat = BitBufferReadBits(&bits, kStatIdBits);
    // Tested before the id is used: bits from beyond the end must not be taken for a stat or an
    // end mark.
    if (bits.bOverflow) return 18;
    if (stat == SAVE_STAT_END) break;
    const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(static_cast<i32>(stat));
    // A stat without a row or width cannot be skipped, because the start of the next entry depends
    // on its width, so the section is refused.
    if (!row || row->nCsvBits == 0 || n >= SAVE_STAT_MAX_ENTRIES) return 18;
    i32 parameter = 0;
    if (row->nCsvParam) {
      const i32 w = row->nCsvParam > 32 ? 32 : row->nCsvParam;
      parameter = w < 32 ? BitBufferReadSigned(&bits, w) : static_cast<i32>(BitBufferReadBits(&bits, w));
      // Keeps the parameter within 0 to 65535, even when the signed read gave a negative number.
      parameter &= 0xFFFF;
    }
    const i32 w = row->nCsvBits > 32 ? 32 : row->nCsvBits;
    // Undoes Clamp: 0x80 in a signed 8-bit field comes back as -128. A full 32-bit value needs no
    // sign extension, the cast alone gives the sign.
    const i32 value = (row->dwFlags & STAT_FLAG_CSV_SIGNED) && w < 32 ? BitBufferReadSigned(&bits, w)
                                                                      : static_cast<i32>(BitBufferReadUnsigned(&bits, w));
    if (bits.bOverflow) return 18;
    sink(context, static_cast<i32>(stat), parameter, value);
  }
  // Counted in whole bytes, so the section after the stats starts on a byte boundary.
  if (used) *used = 2 + static_cast<u32>(BitBufferGetBytesUsed(&bits));
  return 0;
}

// ---------------------------------------------------------------------------
// Quests, waypoints and NPC introductions

namespace {

constexpr u8 kQuestMarker[4] = {'W', 'o', 'o', '!'};
constexpr u8 kWaypointMarker[2] = {'W', 'S'};
constexpr u8 kIntroMarker[2] = {0x01, 0x77};
constexpr u32 kWaypointSlot = 24;
constexpr u32 kWaypointVersion = 1;

// Requires the quest, waypoint and introduction records of each difficulty together. A player
// lacking one of them is refused by the writers and readers of all three sections, not just by the
// one that would use it.
bool HasRecords(const PlayerData* data) {
  if (!data) return false;
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d)
    if (!data->pQuestData[d] || !data->pWaypointData[d] || !data->apNpcIntro[d]) return false;
  return true;
}

}  // namespace

// Lays out the marker at 0, the version at 4, the section length at 8 and the records from 10 on,
// one per difficulty. Returns 1 without room and 2 without records.
u32 PlrSaveWriteQuests(const PlayerData* data, u8* out, u32 room) {
  if (room < SAVE_QUEST_SECTION) return 1;
  if (!HasRecords(data)) return 2;
  std::memset(out, 0, SAVE_QUEST_SECTION);
  std::memcpy(out, kQuestMarker, 4);
  KStore32(out + 4, SAVE_QUEST_VERSION);
  KStore16(out + 8, SAVE_QUEST_SECTION);
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d)
    QUESTRECORDCopyToBuffer(data->pQuestData[d], out + 10 + QUEST_RECORD_BYTES * d, QUEST_RECORD_BYTES);
  return 0;
}

// Returns 15 on a refusal. The marker and version are tested before the first copy, so a refused
// section leaves the quest records as they were.
u32 PlrSaveReadQuests(PlayerData* data, const u8* in, u32 room) {
  if (!HasRecords(data) || room < SAVE_QUEST_SECTION) return 15;
  if (std::memcmp(in, kQuestMarker, 4) != 0 || KLoad32(in + 4) != SAVE_QUEST_VERSION) return 15;
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d)
    QUESTRECORDCopyFromBuffer(data->pQuestData[d], in + 10 + QUEST_RECORD_BYTES * d, QUEST_RECORD_BYTES, 0);
  return 0;
}

// Marker at 0, version at 2, length at 6, then slots of 24 bytes from 8 on: difficulty 1 starts at
// 32 and difficulty 2 at 56. The codes are those of the quest writer.
u32 PlrSaveWriteWaypoints(const PlayerData* data, u8* out, u32 room) {
  if (room < SAVE_WAYPOINT_SECTION) return 1;
  if (!HasRecords(data)) return 2;
  std::memset(out, 0, SAVE_WAYPOINT_SECTION);
  std::memcpy(out, kWaypointMarker, 2);
  KStore32(out + 2, kWaypointVersion);
  KStore16(out + 6, SAVE_WAYPOINT_SECTION);
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d) WaypointRecordWrite(data->pWaypointData[d], out + 8 + kWaypointSlot * d);
  return 0;
}

u32 PlrSaveReadWaypoints(PlayerData* data, const u8* in, u32 room) {
  if (!HasRecords(data) || room < SAVE_WAYPOINT_SECTION) return 16;
  if (std::memcmp(in, kWaypointMarker, 2) != 0) return 16;
  // Every slot's marker is checked before any record is changed.
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d) {
    const u16 word = KLoad16(in + 8 + kWaypointSlot * d);
    if (word != WAYPOINT_VERSION && word != WAYPOINT_VERSION_OLD && word != WAYPOINT_VERSION_NONE) return 16;
  }
  // A slot can still be refused here after the records of lower difficulties were filled, so on 16
  // the caller should treat the player's waypoints as partly read.
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d)
    if (!WaypointRecordRead(data->pWaypointData[d], in + 8 + kWaypointSlot * d)) return 16;
  return 0;
}

// Each difficulty has two sets of 8 bytes, and the sets are grouped by kind: the first kind lies
// at 4, 12 and 20, the second at 28, 36 and 44. PlrSaveReadIntros uses the same offsets.
u32 PlrSaveWriteIntros(const PlayerData* data, u8* out, u32 room) {
  if (room < SAVE_INTRO_SECTION) return 1;
  if (!HasRecords(data)) return 2;
  std::memset(out, 0, SAVE_INTRO_SECTION);
  std::memcpy(out, kIntroMarker, 2);
  KStore16(out + 2, SAVE_INTRO_SECTION);
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d) {
    PlrIntroGetSets(data->apNpcIntro[d], out + 4 + 8 * d, out + 28 + 8 * d);
  }
  return 0;
}

u32 PlrSaveReadIntros(PlayerData* data, const u8* in, u32 room) {
  if (!HasRecords(data) || room < SAVE_INTRO_SECTION) return 17;
  if (std::memcmp(in, kIntroMarker, 2) != 0) return 17;
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d) {
    PlrIntroSetSets(data->apNpcIntro[d], in + 4 + 8 * d, in + 28 + 8 * d);
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Skills

namespace {
constexpr u8 kSkillMarker[2] = {'i', 'f'};
}

// Builds the image of a character that has not been played: a header alone, with SAVE_CHAR_NEW
// set. Its size has to stay SAVE_HEADER_BYTES, since PlrSaveCheckHeader refuses a new character
// with anything behind the header.
std::vector<u8> PlrSaveNewCharacterImage(u8 nClass, const char* name, u32 charFlags) {
  SaveHeader h{};
  h.dwMagic = SAVE_MAGIC;
  h.dwVersion = SAVE_VERSION;
  h.dwSize = SAVE_HEADER_BYTES;
  // Copies 15 bytes at most; the rest of the name field keeps the zeros from the initialisation.
  std::memcpy(h.szName, name, ::strnlen(name, 15));
  h.dwCharFlags = charFlags | SAVE_CHAR_NEW;
  h.nClass = nClass;
  h.nStatMaskWidth = SAVE_STAT_MASK_WIDTH;
  h.nSkillSlots = SAVE_NEW_SKILL_SLOTS;
  h.nLevel = 1;
  // Created and last played at the same second.
  h.dwEnterValue = SysGetTimeSeconds();
  h.dwTime = h.dwEnterValue;
  h.dwReserved = 0xFFFFFFFFu;
  // The slots must be emptied explicitly, because a zeroed slot would mean skill 0 and not an
  // empty slot.
  for (SaveSkillSlot& k : h.aHotKeys) k = {-1, 0, 0};
  for (SaveSkillSlot& k : h.aSkills) k = {-1, 0, 0};
  std::memset(h.abAppearance, 0xFF, sizeof(h.abAppearance));
  // Laid over the 0xFF fill, so components beyond the length of SAVE_NEW_COMPONENTS stay 0xFF.
  std::memcpy(h.abAppearance, SAVE_NEW_COMPONENTS, sizeof(SAVE_NEW_COMPONENTS));
  std::memset(h.abColours, 0xFF, sizeof(h.abColours));
  h.abLastAct[0] = SAVE_ACT_VISITED;
  std::vector<u8> image(SAVE_HEADER_BYTES);
  SaveHeaderWrite(h, image.data());
  PlrSaveStoreChecksum(image.data(), SAVE_HEADER_BYTES);
  return image;
}

// Makes the save file unless one exists. An existing file counts as success and is left untouched,
// so nClass and charFlags have no effect on it. False when there is no path or the write failed.
bool PlrSaveMakeNewCharacter(const char* name, u8 nClass, u32 charFlags) {
  const std::string path = PlrSaveFilePath(name);
  if (path.empty()) return false;
  if (PlatFileExists(path.c_str())) return true;
  const std::vector<u8> image = PlrSaveNewCharacterImage(nClass, name, charFlags);
  return PlrSaveWriteFile(name, image.data(), static_cast<u32>(image.size())) != 0;
}

bool PlrSaveMakeLocalCharacter(const char* name, u8 nClass) {
  return PlrSaveMakeNewCharacter(name, nClass, SAVE_CHAR_EXPANSION);
}

// Limits the table's size to 0 to 255, because the header keeps the count in one byte. The header
// and PlrSaveWriteSkills both take it from here, so the length of the section agrees with the
// count a reader finds.
u8 PlrSaveSkillSlots() {
  const i32 n = sgtDataTables.nClassSkillListSize;
  return static_cast<u8>(n < 0 ? 0 : n > 255 ? 255 : n);
}

// Writes one level byte per slot, placed by the skill's index within its class and not by its id.
// The section is 2 + slots bytes for each class; slots beyond the class's skills hold 0. Returns 1
// without room, 2 for a bad class.
u32 PlrSaveWriteSkills(u8 nClass, SaveSkillLevel level, void* context, u8* out, u32 room, u32* written) {
  const u32 slots = PlrSaveSkillSlots();
  if (room < 2 + slots) return 1;
  if (nClass >= kMaxClass) return 2;
  out[0] = kSkillMarker[0];
  out[1] = kSkillMarker[1];
  const i32 count = SkillsGetCountByClass(nClass);
  for (u32 i = 0; i < slots; ++i) {
    i32 v = 0;
    if (static_cast<i32>(i) < count) {
      const i32 skill = SkillsGetClassSkillByIndex(nClass, static_cast<i32>(i));
      if (skill >= 0) v = level(context, skill);
    }
    // Limited to a byte, so a level of 300 is saved as 255 and does not wrap to 44.
    out[2 + i] = static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  if (written) *written = 2 + slots;
  return 0;
}

// slots is the count stored in the image, not that of the current tables, so an image with another
// count is still stepped over correctly. Slots past the class's skills are ignored but counted in
// *used, and a level of 0 is not sent to the sink.
u32 PlrSaveReadSkills(u8 nClass, u8 slots, const u8* in, u32 room, SaveSkillSink sink, void* context, u32* used) {
  if (room < 2u + slots || in[0] != kSkillMarker[0] || in[1] != kSkillMarker[1]) return 19;
  const i32 count = nClass < kMaxClass ? SkillsGetCountByClass(nClass) : 0;
  for (u32 i = 0; i < slots && static_cast<i32>(i) < count; ++i) {
    if (!in[2 + i]) continue;
    const i32 skill = SkillsGetClassSkillByIndex(nClass, static_cast<i32>(i));
    if (skill >= 0) sink(context, skill, in[2 + i]);
  }
  if (used) *used = 2u + slots;
  return 0;
}

// ---------------------------------------------------------------------------
// Item lists, the corpse, the mercenary, the golem and the whole image

namespace {

constexpr u8 kListMarker[2] = {'J', 'M'};
constexpr u8 kMercMarker[2] = {'j', 'f'};
constexpr u8 kGolemMarker[2] = {'k', 'f'};
constexpr i32 kRightHand = 4, kLeftHand = 5;
constexpr i32 kGolemClass = 291;
constexpr i32 kGolemSkill = 90;
// Items of this type add nothing to a corpse's score in PlrSaveChooseCorpse.
constexpr i32 kUnpricedType = 4;

// False for null too, so empty hands and an empty cursor need no test of their own.
bool Saved(Unit* item) { return item && !(item->dwFlags & SAVE_ITEM_NOT_SAVED); }

// 1-based place of the item in the owner's item list; 0 when it is not there.
u16 ItemPosition(Inventory* inventory, u32 itemId) {
  // Both 0 and all ones stand for no item and give position 0.
  if (!inventory || itemId == 0 || itemId == 0xFFFFFFFFu) return 0;
  u16 at = 1;
  // The bound keeps the position below 0x7FFF, at which SaveEncodeSkillSlot halts; an item further
  // down the list gives 0.
  for (Unit* it = INVENTORYGetFirstItem(inventory); it && at < 0x7FFF; it = INVENTORYGetNextItem(it), ++at)
    if (it->dwUnitId == itemId) return at;
  return 0;
}

// Describes a selected skill for the header. A skill that comes from an item carries that item's
// place in the inventory; one without an owner gets position 0, and no skill gives the empty slot.
SaveSkillSlot SlotOfSkill(Inventory* inventory, Skill* skill) {
  if (!skill) return {-1, 0, 0};
  i32 owner = -1;
  SkillsGetItemSkillInfo(skill, &owner, nullptr, nullptr, nullptr);
  const i32 id = SkillsGetSkillId(skill, __FILE__, __LINE__);
  return {static_cast<i16>(id), 0, owner >= 0 ? ItemPosition(inventory, static_cast<u32>(owner)) : u16{0}};
}

i32 OwnLevel(void* context, i32 skillId) { return SkillsGetOwnBaseLevel(static_cast<Unit*>(context), skillId); }

// The list with its marker into out; false when it failed.
bool WriteList(Unit* owner, u8* out, u32 room, BOOL trade, u32* at) {
  // Counted apart, because PlrSaveWriteItemList sets its result to 0 first and would wipe the
  // caller's running offset. With less than two bytes of room the call succeeds and adds nothing.
  u32 n = 0;
  if (PlrSaveWriteItemList(owner, out, room, trade, &n)) return false;
  *at += n;
  return true;
}

// The corpse section: "JM", the count, the corpse's place and its list.
bool WriteCorpse(KGAMEDATA* game, Unit* player, u8* out, u32 room, u32* at) {
  if (room < 4) return false;
  // One corpse at most is saved, so the count is 0 or 1. Without a corpse the section is these
  // four bytes; with one, twelve bytes for a zero word and the position follow, then its item
  // list.
  Unit* corpse = PlrSaveChooseCorpse(game, player);
  out[0] = kListMarker[0];
  out[1] = kListMarker[1];
  KStore16(out + 2, corpse ? 1 : 0);
  u32 n = 4;
  if (corpse) {
    if (room < 16) return false;
    KStore32(out + 4, 0);
    KStore32(out + 8, corpse->hPath ? static_cast<u32>(UnitGetX(corpse)) : 0);
    KStore32(out + 12, corpse->hPath ? static_cast<u32>(UnitGetY(corpse)) : 0);
    n = 16;
    if (!WriteList(corpse, out + n, room - n, 0, &n)) return false;
  }
  *at += n;
  return true;
}

// The mercenary's items go with it only when the header names it: a reader
// reads the list of a named mercenary only.
bool WriteMercenary(KGAMEDATA* game, Unit* player, const SaveHeader& h, u8* out, u32 room, u32* at) {
  if (room < 2) return false;
  out[0] = kMercMarker[0];
  out[1] = kMercMarker[1];
  u32 n = 2;
  // The marker is written in any case, so a player without a mercenary still has a two-byte
  // section.
  if (Unit* merc = PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 1))
    if (SaveHeaderNamesMercenary(h) && !WriteList(merc, out + n, room - n, 0, &n)) return false;
  *at += n;
  return true;
}

// The item the golem holds, or null unless the pet has the expected class and an inventory and the
// player still has the golem skill.
Unit* GolemItem(KGAMEDATA* game, Unit* player) {
  Unit* golem = PlayerPetsGetMercenary(game, player, PET_KIND_GOLEM, 1);
  if (!golem || golem->dwClassId != static_cast<u32>(kGolemClass) || !golem->pInventory) return nullptr;
  if (!player->pSkills || !SkillsGetUnitSkill(player, kGolemSkill)) return nullptr;
  Unit* item = INVENTORYGetFirstItem(golem->pInventory);
  return item && item->eType == UNIT_ITEM ? item : nullptr;
}

// Marker "kf", the presence byte and the golem's item; without room the
// section is left out (a reader treats it as absent).
void WriteGolem(KGAMEDATA* game, Unit* player, u8* out, u32 room, u32* at) {
  if (room < 3) return;
  out[0] = kGolemMarker[0];
  out[1] = kGolemMarker[1];
  out[2] = 0;
  u32 n = 3;
  if (Unit* item = GolemItem(game, player)) {
    // The presence byte is raised only after the item has been written. A refused item therefore
    // leaves a complete three-byte section that says there is none, and the save goes on.
    const i32 w = ITEMSWriteToSave(item, out + n, static_cast<i32>(room - n), 1, 1, 0);
    if (w > 0) {
      out[2] = 1;
      n += static_cast<u32>(w);
    }
  }
  *at += n;
}

// Puts the mercenary into the header. Without a mercenary, its pet record or a hireling row for
// its level the fields stay zero as initialised, and WriteMercenary goes by the header when it
// decides about the items.
void FillMercenary(KGAMEDATA* game, Unit* player, SaveHeader* h) {
  Unit* merc = PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 1);
  const PetRecord* pet = merc ? PlayerPetsGetPetData(player, merc->dwUnitId) : nullptr;
  if (!pet) return;
  const i32 level = StatsGetUnitBaseStat(merc, 12, 0);
  const HirelingRecord* row =
      DataTablesGetHirelingRecord(game->bExpansion, static_cast<i32>(pet->dwHirelingId), level);
  if (!row) return;
  h->dwMercFlags = (merc->dwFlags & SUNIT_FLAG_DEAD) ? SAVE_MERC_DEAD : 0;
  h->dwMercSeed = pet->dwSeed;
  // Stored relative to the row's first name: with a first id of 3300, name 3307 is saved as 7.
  h->wMercNameIndex = static_cast<u16>(pet->dwNameId - row->wNameFirstId);
  h->wHirelingId = static_cast<u16>(pet->dwHirelingId);
  h->dwMercExperience = static_cast<u32>(StatsGetUnitBaseStat(merc, 13, 0));
}

}  // namespace

// Writes "JM", the count and the records: ordinary items first, then the hands, then the cursor
// item. Returns 1 on failure. With room below 2 it returns 0 and *written stays 0, so a caller
// that needs the list must check for that.
u32 PlrSaveWriteItemList(Unit* owner, u8* out, u32 room, BOOL trade, u32* written) {
  *written = 0;
  if (room < 2) return 0;
  if (room < 4 || !owner) return 1;
  // During a trade the snapshot of the player's items is written in place of the live inventory.
  // When there is none, or it does not fit, the live items are used.
  if (trade && owner->eType == UNIT_PLAYER) {
    std::vector<u8> copy(SAVE_IMAGE_MAX);
    const u32 n = PlrTradeCopySnapshot(owner, copy.data(), SAVE_IMAGE_MAX);
    if (n >= 4 && n <= room) {
      std::memcpy(out, copy.data(), n);
      *written = n;
      return 0;
    }
  }
  Inventory* inv = owner->pInventory;
  Unit* cursor = inv ? INVENTORYGetCursorItem(inv) : nullptr;
  Unit* hands[2] = {nullptr, nullptr};
  if (inv) {
    Unit* right = INVENTORYGetItemFromBodyLoc(inv, kRightHand);
    Unit* left = INVENTORYGetItemFromBodyLoc(inv, kLeftHand);
    Unit* wield = INVENTORYGetWieldItem(inv);
    // The wielded hand goes first, so whoever reads the records in order meets it before the other
    // one. Without a wielded item, or with it in the right hand, the right one leads.
    if (wield && wield == left) {
      hands[0] = left;
      hands[1] = right;
    } else {
      hands[0] = right;
      hands[1] = left;
    }
  }
  // The hand and cursor items are tried first: a refusal fails the list
  // before a record is written.
  static thread_local u8 scratch[SAVE_IMAGE_MAX];
  for (Unit* it : {hands[0], hands[1], cursor})
    if (Saved(it) && ITEMSWriteToSave(it, scratch, SAVE_IMAGE_MAX, 1, 1, 0) < 0) return 1;
  out[0] = kListMarker[0];
  out[1] = kListMarker[1];
  // Four bytes are left for the marker and the count. The count is stored at the end, since items
  // flagged as not saved are passed over and do not enter it.
  u32 at = 4, count = 0;
  auto put = [&](Unit* it) {
    if (!Saved(it)) return true;
    const i32 n = ITEMSWriteToSave(it, out + at, static_cast<i32>(room - at), 1, 1, 0);
    // A record that does not fit fails the list: the caller keeps the old image.
    if (n <= 0) {
      SrvLog(9, "Item %u does not fit the character image", it->dwUnitId);
      return false;
    }
    at += static_cast<u32>(n);
    ++count;
    return true;
  };
  for (Unit* it = inv ? INVENTORYGetFirstItem(inv) : nullptr; it; it = INVENTORYGetNextItem(it))
    if (it != hands[0] && it != hands[1] && it != cursor && !put(it)) return 1;
  for (Unit* it : {hands[0], hands[1]})
    if (!put(it)) return 1;
  if (cursor && cursor->eType == UNIT_ITEM && !put(cursor)) return 1;
  KStore16(out + 2, static_cast<u16>(count));
  *written = at;
  return 0;
}

// Picks the corpse with the highest worth: 1 plus the transaction cost of its items. Corpses
// without items are passed over. Items costing 300 and 200 give a score of 501.
Unit* PlrSaveChooseCorpse(KGAMEDATA* game, Unit* player) {
  if (!game || !player || !player->pInventory) return nullptr;
  // The remainder keeps the index inside the three difficulties; without player data the prices
  // are asked for without quests.
  QuestRecord* quests = player->uTypeData ? UnitGetPlayerData(player)->pQuestData[game->bDifficulty % 3] : nullptr;
  Unit* best = nullptr;
  i64 bestScore = 0;
  for (InvLinkNode* n = INVENTORYGetLinkedUnitList(player->pInventory); n; n = LinkedUnitNodeGetNext(n)) {
    if (INVENTORYGetLinkValue(n) != 1) continue;
    Unit* corpse = SUnitFindUnit(game, UNIT_PLAYER, LinkedUnitNodeGetUnitId(n));
    if (!corpse || !corpse->pInventory || !INVENTORYGetFirstItem(corpse->pInventory)) continue;
    // Starting at 1 puts a corpse that holds nothing but unpriced items above the initial best of
    // 0.
    i64 score = 1;
    for (Unit* it = INVENTORYGetFirstItem(corpse->pInventory); it; it = INVENTORYGetNextItem(it))
      if (ITEMSGetType(it) != kUnpricedType)
        score += ITEMSGetTransactionCost(corpse, it, game->bDifficulty, quests, 0x201, 3);
    // On a tie the corpse later in the list replaces the earlier one.
    if (score >= bestScore) {
      best = corpse;
      bestScore = score;
    }
  }
  return best;
}

// Reads no further than limit and returns -1 when no zero lies within it. "abc" gives 3 with limit
// 4, but -1 with limit 3.
i32 PlrSaveBoundedStrLen(const char* text, u32 limit) {
  for (u32 i = 0; i < limit; ++i)
    if (text[i] == 0) return static_cast<i32>(i);
  return -1;
}

// Builds the whole image in buffer. Returns 0, 1 for too little room, 2 for an unusable unit,
// client, name, class or missing records, 3 for the items, 4 for the corpse and 5 for the
// mercenary. *size and *layout receive their values on success alone, so after a failure the
// buffer's contents must not be used.
u32 PlrSaveWriteCharacter(KGAMEDATA* game, Unit* player, u8* buffer, u32 capacity, BOOL trade, u32* size,
                          SaveLayout* layout) {
  *size = 0;
  SaveLayout starts{};
  auto mark = [&](u32 section, u32 at) { starts.at[section] = at; };
  if (!game || !player || player->eType != UNIT_PLAYER || !player->uTypeData) return 2;
  ClientRecord* client = SUnitGetClient(player);
  if (!client) return 2;
  // An empty name and one without its zero are both refused.
  const i32 nameLength = PlrSaveBoundedStrLen(client->szName, SAVE_NAME_LIMIT);
  if (nameLength < 1) return 2;
  if (capacity < SAVE_HEADER_BYTES) return 1;
  if (capacity > SAVE_IMAGE_MAX) capacity = SAVE_IMAGE_MAX;
  PlayerData* data = UnitGetPlayerData(player);
  Inventory* inv = player->pInventory;

  SaveHeader h{};
  h.dwMagic = SAVE_MAGIC;
  h.dwVersion = SAVE_VERSION;
  h.dwFlags = client->nSwitchFlag & 1;
  std::memcpy(h.szName, client->szName, static_cast<std::size_t>(nameLength));
  h.dwCharFlags = client->wCharFlags.load();
  if (game->bExpansion) h.dwCharFlags |= SAVE_CHAR_EXPANSION;
  if (game->bLadder) h.dwCharFlags |= SAVE_CHAR_LADDER;
  h.nClass = client->nClass;
  h.nStatMaskWidth = SAVE_STAT_MASK_WIDTH;
  h.nSkillSlots = PlrSaveSkillSlots();
  h.nLevel = static_cast<u8>(StatsGetUnitBaseStat(player, 12, 0));
  h.dwEnterValue = client->dwEnterValue;
  h.dwTime = SysGetTimeSeconds();
  h.dwReserved = 0xFFFFFFFFu;
  for (u32 i = 0; i < SAVE_HOT_KEYS; ++i) {
    const ClientHotKey& k = client->aHotKeys[i];
    h.aHotKeys[i] = {k.nSkill, k.nSide, ItemPosition(inv, k.dwItemId)};
  }
  h.aSkills[0] = player->pSkills ? SlotOfSkill(inv, SkillsGetLeftSkillOfList(player->pSkills)) : SaveSkillSlot{-1, 0, 0};
  h.aSkills[1] = player->pSkills ? SlotOfSkill(inv, SkillsGetRightSkillOfList(player->pSkills)) : SaveSkillSlot{-1, 0, 0};
  h.aSkills[2] = {static_cast<i16>(data->nSavedLeftSkill), 0, ItemPosition(inv, data->dwSavedLeftOwner)};
  h.aSkills[3] = {static_cast<i16>(data->nSavedRightSkill), 0, ItemPosition(inv, data->dwSavedRightOwner)};
  std::memset(h.abAppearance, 0xFF, sizeof(h.abAppearance));
  std::memset(h.abColours, 0xFF, sizeof(h.abColours));
  INVENTORYGetAppearance(player, h.abAppearance, h.abColours);
  // Only the difficulty being played is marked; the entries of the other two stay 0.
  h.abLastAct[game->bDifficulty % 3] = static_cast<u8>(client->nAct | SAVE_ACT_VISITED);
  h.dwMapSeed = game->dwInitSeed;
  FillMercenary(game, player, &h);
  if (!SaveHeaderNamesMercenary(h) && game->bExpansion && PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 1))
    LogPrintf("The mercenary of %s has no row, seed, name or experience a save can name; it is left out.",
              client->szName);
  h.bHeaderByte = client->anHeaderBytes[0];
  // The header goes in with size and checksum still 0; both are filled in once the length is
  // known.
  SaveHeaderWrite(h, buffer);
  u32 at = SAVE_HEADER_BYTES;

  if (capacity - at < SAVE_QUEST_SECTION + SAVE_WAYPOINT_SECTION + SAVE_INTRO_SECTION) return 1;
  // Missing introduction records are created here, because HasRecords would otherwise make the
  // three section writers refuse the player.
  for (i32 d = 0; d < NUM_DIFFICULTIES; ++d)
    if (!data->apNpcIntro[d]) data->apNpcIntro[d] = PlrIntroCreate(game);
  mark(0, at);
  if (u32 c = PlrSaveWriteQuests(data, buffer + at, capacity - at)) return c;
  at += SAVE_QUEST_SECTION;
  mark(1, at);
  if (u32 c = PlrSaveWriteWaypoints(data, buffer + at, capacity - at)) return c;
  at += SAVE_WAYPOINT_SECTION;
  mark(2, at);
  if (u32 c = PlrSaveWriteIntros(data, buffer + at, capacity - at)) return c;
  at += SAVE_INTRO_SECTION;

  if (capacity - at < 2) return 1;
  mark(3, at);
  static thread_local StatEntry stats[SAVE_STAT_MAX_ENTRIES];
  const i32 nStats = player->pStatList ? StatsListCopyEntries(player->pStatList, stats, SAVE_STAT_MAX_ENTRIES) : 0;
  at += PlrSaveWriteStats(stats, nStats, buffer + at, capacity - at);

  if (client->nClass >= kMaxClass) return 2;
  u32 skillBytes = 0;
  mark(4, at);
  // A player without a skill list gets level 0 in each slot, so the section keeps its length.
  if (u32 c = PlrSaveWriteSkills(client->nClass, player->pSkills ? OwnLevel : [](void*, i32) { return 0; }, player,
                                 buffer + at, capacity - at, &skillBytes))
    return c;
  at += skillBytes;

  // The lists are planned in a scratch area first: the player's items give
  // up room so that the corpse, mercenary and golem keep theirs.
  static thread_local u8 scratch[SAVE_SCRATCH_BYTES];
  u32 planned = 0, items = 0;
  // This first pass only measures. The arguments are evaluated before the call advances the
  // offset, so each section lands right behind the one before.
  if (!WriteList(player, scratch, SAVE_SCRATCH_BYTES, trade, &items)) return 3;
  planned = items;
  if (!WriteCorpse(game, player, scratch + planned, SAVE_SCRATCH_BYTES - planned, &planned)) return 4;
  if (game->bExpansion) {
    if (!WriteMercenary(game, player, h, scratch + planned, SAVE_SCRATCH_BYTES - planned, &planned)) return 5;
    WriteGolem(game, player, scratch + planned, SAVE_SCRATCH_BYTES - planned, &planned);
  }
  const u32 left = capacity - at;
  // What the plan exceeds the space by is taken from the items. With 4000 bytes left, 3000 of
  // items and 4500 planned, the excess is 500 and the items get 2500. If the excess is as large as
  // the items themselves, they get 0.
  const u32 itemRoom = planned > left ? (items > planned - left ? items - (planned - left) : 0) : left;
  const u32 before = at;
  mark(5, at);
  // A list given less than two bytes reports success without writing, so an offset that has not
  // moved counts as a failure too.
  if (!WriteList(player, buffer + at, itemRoom, trade, &at) || at == before) return 3;
  mark(6, at);
  if (!WriteCorpse(game, player, buffer + at, capacity - at, &at)) return 4;
  mark(7, at);
  // Without the expansion both sections are absent and their marks point at the end of the image.
  // Otherwise mark 8 is set again once the mercenary has been written.
  mark(8, at);
  if (game->bExpansion) {
    if (!WriteMercenary(game, player, h, buffer + at, capacity - at, &at)) return 5;
    mark(8, at);
    WriteGolem(game, player, buffer + at, capacity - at, &at);
  }
  // The size has to be in place before the checksum is taken, because the checksum covers it.
  KStore32(buffer + SAVE_AT_SIZE, at);
  if (layout) *layout = starts;
  PlrSaveStoreChecksum(buffer, at);
  *size = at;
  return 0;
}
