/*
 * Turns a save image with the 130-byte header into a live player unit, one section at a time, with
 * a single byte offset running from the header to the last section. The header, quests, waypoints,
 * introductions, stats and skills must all read, or the join ends with a load result and the
 * player unit is discarded. From the items on, a failure only sets the stop flag in Reading, which
 * skips the later sections and keeps the player. Version 71 has its own item records and mercenary
 * block, decoded here, while later versions use the shared item reader. Life and mana are taken
 * before skills and items are added and handed over at the very end.
 */
#include "VqGame/PLAYER/PlrSaveOld.h"

#include <cstring>
#include <string>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Hireling.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/PLAYER/PlrHire.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrIntro.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"

i32 PlrSaveReadOldNoOp(KGAMEDATA*, Unit*) { return 0; }

namespace {

constexpr u32 kLastOldVersion = 91;
constexpr u32 kHighestVersion = 96;
constexpr u32 kMaxOldStats = 16;
// Three bytes hold 24 bits, so the limit of 16 stats keeps every mask lookup inside them.
constexpr u32 kOldStatMaskBytes = 3;
// The longest layout read below takes 227 bits, 29 bytes, so a 64-byte window holds any record
// whole.
constexpr u32 kOldRecordMax = 64;
constexpr u32 kOldestRecordBytes = 25;
// The first two flags choose the record layout and the third tells an ear from other items, so all
// three are tested before any field behind the flags is read.
constexpr u32 kFlagRecord = 0x100000, kFlagCompact = 0x200000, kFlagEar = 0x10000;
// Packed with the first letter in the lowest byte, 0x20726165, the same order in which a 32-bit
// code comes out of a record.
constexpr u32 kEarCode = 'e' | 'a' << 8 | 'r' << 16 | ' ' << 24;

// Header offsets of the old layout.
enum : u32 {
  kAtVersion = 4,
  kAtName = 8,
  kAtCharFlags = 24,
  kAtSkillSlots = 28,
  kAtStatCount = 30,
  kAtHeaderSize = 32,
  kAtClass = 34,
  kAtHotKeys = 70,
  kAtLeftSkill = 86,
  kAtRightSkill = 87,
  kAtAct = 88,
  kAtHeaderWord = 89,
  kAtHeaderTag = 91,
  kAtHeaderText = 95,
  kAtHeaderBytes = 123,
  kAtMapSeed = 126,
};

// Bit 13 lies just above the progression bits 8 to 12. It is taken out of the character flags and
// handed to the client separately.
constexpr u32 kSwitchFlag = 1u << 13;

// The room is tested first, so a section that starts at the very end of the image is refused
// without a read past it.
bool Marker(const u8* in, u32 room, char a, char b) { return room >= 2 && in[0] == a && in[1] == b; }

// Where the reading stopped and why, for the log.
struct Reading {
  // Borrowed, not copied: the text must outlive this object.
  const char* name;
  u32 version;
  bool stopped = false;
  // Only the first stop is logged; later calls change nothing, so the message names the section
  // where reading really ended.
  void Stop(const char* section, const char* why) {
    if (stopped) return;
    stopped = true;
    LogPrintf("The old character save of %s (version %u) stops at its %s: %s; the character keeps what was read.",
              name, version, section, why);
  }
};

// The flag checks of the old header against the game: 0 or the load result.
u32 CheckOldFlags(KGAMEDATA* game, u32 flags) {
  // The order decides which result a save with several mismatches gets: expansion first, then a
  // dead hardcore character, then the hardcore mismatch, and progression last.
  const bool expansion = (flags & SAVE_CHAR_EXPANSION) != 0;
  if (expansion && !game->bExpansion) return 24;
  if (!expansion && game->bExpansion) return 23;
  const bool hardcoreGame = game->pArena && ArenaTestFlag(game, GAME_FLAG_HARDCORE);
  const bool hardcore = (flags & SAVE_CHAR_HARDCORE) != 0;
  if (hardcore && (flags & SAVE_CHAR_DIED)) return 21;
  if (hardcore && !hardcoreGame) return 20;
  if (!hardcore && hardcoreGame) return 19;
  // Flags of 0x0520 give progression 5 with the expansion bit set, which passes difficulty 1.
  // Without that bit 4 is enough. Difficulty 2 is tested first, so a shortfall there gives 18 and
  // not 17.
  const u32 progression = (flags & SAVE_PROGRESSION_MASK) >> SAVE_PROGRESSION_SHIFT;
  if (game->bDifficulty == 2 && progression < 8) return 18;
  if (game->bDifficulty >= 1 && progression < (expansion ? 5u : 4u)) return 17;
  return 0;
}

// One old item record (a bit stream) into an unplaced item; the record's
// place in *place and the socketed items that follow in *sockets. Null when
// it does not read or names no row.
Unit* ReadOldRecord(KGAMEDATA* game, const u8* in, u32 room, ItemStreamSummary* place, i32* sockets, u32* used) {
  *sockets = 0;
  // The bits are read from a zeroed copy, but the buffer is told only the bytes really present, so
  // a record cut short shows as an overflow instead of reading as zeros.
  const u32 span = room < kOldRecordMax ? room : kOldRecordMax;
  u8 copy[kOldRecordMax] = {};
  std::memcpy(copy, in, span);
  BitBuffer bits;
  BitBufferInit(&bits, copy, static_cast<i32>(span));
  ItemCreateParams p{};
  p.hGame = game;
  p.bRestore = 1;
  p.dwItemFlags = BitBufferReadBits(&bits, 32);
  const u32 f = p.dwItemFlags;
  u32 code = 0;
  // Stays -1 in the layouts that name their item by a four-letter code; the lookup below uses that
  // to choose between the two tables.
  i32 oldIndex = -1;
  u8 bodyLoc = 0, page = 0, x = 0, y = 0;
  // The small fields without a place of their own in the creation are read
  // and left aside.
  auto full = [&](bool withCode) {
    if (withCode) p.nItemLevel = static_cast<i32>(BitBufferReadBits(&bits, 10));
    if (withCode) code = BitBufferReadBits(&bits, 32);
    bodyLoc = static_cast<u8>(BitBufferReadBits(&bits, 5));
    *sockets = static_cast<i32>(BitBufferReadBits(&bits, 3));
    p.nQuality = static_cast<i32>(BitBufferReadBits(&bits, 12) & 0xFF);
    if (!withCode) oldIndex = BitBufferReadSigned(&bits, 10);
    p.nMode = static_cast<i32>(BitBufferReadBits(&bits, 3));
    (void)BitBufferReadBits(&bits, 4);
    p.nStoredQuantity = BitBufferReadSigned(&bits, 20);
    p.nDurability = BitBufferReadBits(&bits, 8);
    p.nMaxDurability = BitBufferReadBits(&bits, 8);
    x = static_cast<u8>(BitBufferReadBits(&bits, 5));
    y = static_cast<u8>(BitBufferReadBits(&bits, 3));
    p.nFileIndex = BitBufferReadSigned(&bits, 10);
    p.nUnitSeed = BitBufferReadBits(&bits, 32);
    p.nItemSeed = BitBufferReadBits(&bits, 32);
    page = static_cast<u8>(BitBufferReadBits(&bits, 8));
  };
  // Characters past the name field are still consumed but not stored, so the stream stays in step.
  // The zeroed creation parameters supply the end of the text.
  auto earName = [&](u32 most) {
    for (u32 i = 0; i < most; ++i) {
      const char c = static_cast<char>(BitBufferReadBits(&bits, 7));
      if (!c) break;
      if (i < sizeof(p.szName) - 1) p.szName[i] = c;
    }
  };
  u32 length = 0;
  // Four layouts: full with a code, compact (an ear or a plain item), and two without the record
  // flag, which have a fixed length.
  if ((f & kFlagRecord) && !(f & kFlagCompact)) {
    full(true);
  } else if (f & kFlagRecord) {
    p.nItemLevel = static_cast<i32>(BitBufferReadBits(&bits, 10));
    bodyLoc = static_cast<u8>(BitBufferReadBits(&bits, 5));
    p.nQuality = 1;
    p.nMode = static_cast<i32>(BitBufferReadBits(&bits, 3));
    x = static_cast<u8>(BitBufferReadBits(&bits, 5));
    y = static_cast<u8>(BitBufferReadBits(&bits, 3));
    page = static_cast<u8>(BitBufferReadBits(&bits, 8));
    if (f & kFlagEar) {
      code = kEarCode;
      (void)BitBufferReadBits(&bits, 3);  // the ear's class: its record keeps none
      p.nEarLevel = static_cast<u8>(BitBufferReadBits(&bits, 8));
      earName(16);
    } else {
      code = BitBufferReadBits(&bits, 32);
    }
  } else if (!(f & kFlagEar)) {
    full(false);
    // The fields add up to 195 bits, which fill 25 bytes. A zero length means the size is taken
    // from the bits used instead.
    length = kOldestRecordBytes;
  } else {
    bodyLoc = static_cast<u8>(BitBufferReadBits(&bits, 5));
    (void)BitBufferReadBits(&bits, 10);
    code = kEarCode;
    p.nMode = static_cast<i32>(BitBufferReadBits(&bits, 3));
    x = static_cast<u8>(BitBufferReadBits(&bits, 5));
    y = static_cast<u8>(BitBufferReadBits(&bits, 3));
    (void)BitBufferReadSigned(&bits, 10);
    page = static_cast<u8>(BitBufferReadBits(&bits, 8));
    p.nEarLevel = static_cast<u8>(BitBufferReadBits(&bits, 8));
    earName(16);
    // A short name ends the bit reading early, yet the record still fills 25 bytes: 84 bits of
    // fields and at most 16 letters of 7 bits make 196.
    length = kOldestRecordBytes;
  }
  // Checked before anything is created, so a broken record leaves no unit behind. The fixed length
  // also needs its own test against the room, since the bits read may end before it.
  if (bits.bOverflow) return nullptr;
  if (!length) length = static_cast<u32>(BitBufferGetBytesUsed(&bits));
  if (length > room) return nullptr;
  *used = length;
  if (oldIndex >= 0) {
    p.nClassId = DataTablesGetItemIndexFromOldIndex(oldIndex);
  } else {
    p.nClassId = DataTablesGetItemsIndexFromCode(code);
  }
  if (p.nClassId < 0) return nullptr;
  // The recorded byte may hold any value, and the fixed-length ear record sets no quality at all;
  // both end up as 2.
  if (p.nQuality < 1 || p.nQuality > 9) p.nQuality = 2;
  // A mode no image may hold is made stored and left out by the caller.
  const i32 mode = p.nMode;
  if (mode != ITEM_MODE_STORED && mode != ITEM_MODE_BODY && mode != ITEM_MODE_BELT && mode != ITEM_MODE_CURSOR &&
      mode != ITEM_MODE_SOCKETED)
    p.nMode = ITEM_MODE_STORED;
  Unit* item = ItemsCreateItem(game, &p, 1);
  if (!item) return nullptr;
  SUnitEnterStore(game, item);
  // The row from the record is put on the finished unit, and for set items Writable later tests
  // this same value.
  ITEMSSetFileIndex(item, p.nFileIndex);
  *place = ItemStreamSummary{};
  place->nItemIndex = p.nClassId;
  place->wX = x;
  place->wY = y;
  // The mode as recorded, not the one corrected for creation: the caller needs it to recognise an
  // item that must be left out.
  place->nMode = static_cast<u8>(mode);
  place->dwFlags = f;
  place->nPage = page;
  place->nBodyLocation = bodyLoc;
  return item;
}

// The current record names a set item by its row, so a set item whose file
// index names none would be written as a record no reader takes back.
bool Writable(Unit* item) {
  if (ITEMSGetQuality(item) != ITEM_QUALITY_SET) return true;
  const i32 row = ITEMSGetFileIndex(item);
  return row >= 0 && row < sgtDataTables.nNumSetItems;
}

// True when the item cannot be kept: it is logged and removed.
bool LeaveOutUnwritable(KGAMEDATA* game, Unit* item) {
  if (Writable(item)) return false;
  LogPrintf("An old save's set item of row %d names set item %d, which does not exist; it is left out.",
            static_cast<i32>(item->dwClassId), ITEMSGetFileIndex(item));
  // The removal comes last because the message still reads the item. The caller must not touch the
  // item after a true result.
  SUnitRemove(game, item);
  return true;
}

// A version-71 item list: "JM", the count, and per item "JM" and a record
// with its socketed items behind it, each again "JM" and a record. False
// when a record does not read; the items read so far stay placed.
bool ReadOldItemList(KGAMEDATA* game, Unit* holder, const u8* in, u32 room, BOOL direct, u32* used,
                     const char** why) {
  // Four bytes cover the marker and the count. As each record's length is checked against its
  // room, the offset can never pass the end and the remaining room never wraps below zero.
  if (!Marker(in, room, 'J', 'M') || room < 4) return (*why = "no item list marker"), false;
  const u32 count = KLoad16(in + 2);
  u32 at = 4;
  // Moves the offset past the marker and the record only as they are read, so the next call starts
  // at the following item.
  auto record = [&](ItemStreamSummary* place, i32* sockets) -> Unit* {
    if (!Marker(in + at, room - at, 'J', 'M')) return (*why = "an item without its marker"), nullptr;
    at += 2;
    u32 n = 0;
    Unit* item = ReadOldRecord(game, in + at, room - at, place, sockets, &n);
    if (!item) return (*why = "an item record that does not read or names no item"), nullptr;
    at += n;
    return item;
  };
  for (u32 i = 0; i < count; ++i) {
    ItemStreamSummary place{};
    i32 sockets = 0;
    Unit* item = record(&place, &sockets);
    if (!item) return false;
    // Socketed records come right behind their parent and are read even when the parent is dropped
    // later; otherwise the next top-level item would be looked for in the middle of them. A
    // socketed item's own socket count is ignored.
    for (i32 k = 0; k < sockets; ++k) {
      ItemStreamSummary inner{};
      i32 nested = 0;
      Unit* socketed = record(&inner, &nested);
      if (!socketed) {
        // The parent is not yet placed with the holder at this point, so it has to be removed here
        // or it would stay in the game without an owner.
        SUnitRemove(game, item);
        return false;
      }
      if (LeaveOutUnwritable(game, socketed)) continue;
      // The recorded mode is not consulted for an item inside another; its place behind the parent
      // decides.
      socketed->dwMode = ITEM_MODE_SOCKETED;
      PlrSavePlaceItem(game, nullptr, item, socketed, inner, 1);
    }
    if (LeaveOutUnwritable(game, item)) continue;
    const u32 mode = place.nMode;
    // A socketed mode is accepted by the record reader but not here, since a top-level item has no
    // parent to sit in.
    if (mode != ITEM_MODE_STORED && mode != ITEM_MODE_BODY && mode != ITEM_MODE_BELT && mode != ITEM_MODE_CURSOR) {
      LogPrintf("An old save's item of row %d in mode %u is left out.", place.nItemIndex, mode);
      SUnitRemove(game, item);
      continue;
    }
    PlrSavePlaceItem(game, holder, nullptr, item, place, direct);
  }
  *used = at;
  return true;
}

bool ReadItemList(KGAMEDATA* game, Unit* holder, const u8* in, u32 room, u32 version, BOOL direct, u32* used,
                  const char** why) {
  // Only version 71 has the bit records decoded above. On failure *used is not to be relied on,
  // and callers leave their offset where it was.
  if (version == SAVE_OLD_FIRST_VERSION) return ReadOldItemList(game, holder, in, room, direct, used, why);
  if (PlrSaveReadItems(game, holder, in, version, room, direct, used)) {
    *why = "an item list that does not read";
    return false;
  }
  return true;
}

// The old experience factor of a hireling id at a level.
i64 OldFactor(u32 id, i32 level) {
  // The factor belongs to the level being asked for and changes at fixed levels: id 0 gives 100 at
  // level 24, 200 at 25 and 400 at 49.
  switch (id) {
    case 0: case 1: return level < 25 ? 100 : level < 49 ? 200 : 400;
    case 2: case 3: return level < 49 ? 220 : 440;
    case 4: case 5: case 12: case 13: case 14: case 21: case 23: return 480;
    case 6: case 7: case 8: return level < 31 ? 105 : level < 55 ? 210 : 420;
    case 9: case 10: case 11: return level < 55 ? 230 : 460;
    case 15: case 17: return level < 37 ? 110 : level < 61 ? 220 : 440;
    case 16: return level < 37 ? 115 : level < 61 ? 230 : 260;
    case 18: case 20: return level < 61 ? 230 : 460;
    case 19: return level < 61 ? 240 : 480;
    case 22: return 500;
    case 24: case 25: return level < 42 ? 220 : level < 75 ? 440 : 880;
    case 26: case 27: return level < 75 ? 460 : 920;
    default: return 960;
  }
}

// The other weapon set's skills are whole words in the older layouts; the
// current one keeps 12 bits, so a word beyond them is no skill.
i32 SavedSkill(u32 word, const char* name) {
  // All bits set is the stored form of no skill and becomes -1 without a message; values up to
  // 4095 pass unchanged.
  if (word == 0xFFFFFFFFu || word <= 0x0FFF) return static_cast<i32>(word);
  LogPrintf("The old character save of %s names skill %u for its other weapon set; it keeps none.", name, word);
  return -1;
}

}  // namespace

i32 PlrSaveOldSkillOfByte(u8 byte) {
  if (byte == 0xFF) return -1;
  // The upper bytes are shifted to make room for ids past 255: 0x9C (156) becomes 221 and 0xD8
  // (216) becomes 281. Bytes outside this range are the skill id itself.
  if (byte >= 0x9C && byte <= 0xD8) return byte + 0x41;
  return byte;
}

i32 PlrSaveOldMercLevel(u32 hirelingId, u32 experience) {
  // Climbs while the next level's threshold is met, to 98 at most. For id 0 level 2 needs
  // 100*2*3*3 = 1800 and level 3 needs 3600, so 2000 gives level 2. The product is 64-bit, so
  // large experience values compare correctly.
  i32 level = 1;
  while (level + 1 < 99 && OldFactor(hirelingId, level + 1) * (level + 1) * (level + 2) * 3 <= experience) ++level;
  return level;
}

u32 PlrSaveOldMercExperience(KGAMEDATA* game, u32 hirelingId, u32 experience) {
  // The level comes from the old curve and its least experience from the current row, so a
  // mercenary does not lose levels to the change of curve. Without a row, or when the least
  // exceeds 32 bits, the value stays as it is.
  const i32 level = PlrSaveOldMercLevel(hirelingId, experience);
  const HirelingRecord* row = DataTablesGetHirelingRecord(game->bExpansion, static_cast<i32>(hirelingId), level);
  if (!row) return experience;
  const i64 least = ExpCalcCubic(level, row->nExpPerLvl);
  return least > experience && least <= 0xFFFFFFFFll ? static_cast<u32>(least) : experience;
}

u32 PlrSaveReadOldCharacter(KGAMEDATA* game, ClientRecord* client, const u8* image, u32 length, Unit** out) {
  *out = nullptr;
  // With 130 bytes guaranteed, every header read below is in bounds, the last being the map seed
  // at 126 to 129, and the remaining length starts at zero or more.
  if (!game || !client || !image || length < SAVE_OLD_HEADER_BYTES) return 9;
  const bool host = SrvGetOutsideHost() != nullptr;
  const u32 version = KLoad32(image + kAtVersion);
  // With an outside host, a header of another size gives a fresh character instead of a refusal.
  if (KLoad16(image + kAtHeaderSize) != SAVE_OLD_HEADER_BYTES)
    return host ? PlrSaveNewCharacter(game, client, out) : 14;
  if (version < SAVE_OLD_FIRST_VERSION || version > kHighestVersion) return host ? 9 : 1;
  char name[16];
  // Only 15 bytes are taken and a zero is added, so an unterminated name field cannot run on. The
  // comparison with the client's own name ignores case.
  std::memcpy(name, image + kAtName, 15);
  name[15] = 0;
  const char* own = ClientGetCharName(client);
  if (!own || strcasecmp(own, name) != 0) return 1;
  const u32 rawFlags = KLoad16(image + kAtCharFlags);
  const u32 flags = rawFlags & ~kSwitchFlag;
  if (u32 r = CheckOldFlags(game, flags)) return r;

  // These header fields go to the client before the new-character branch, so a character not
  // played yet gets them too.
  ClientSetHeaderWord(client, KLoad16(image + kAtHeaderWord));
  char tag[4] = {};
  std::memcpy(tag, image + kAtHeaderTag, 3);
  ClientSetHeaderTag(client, tag);
  char text[28];
  std::memcpy(text, image + kAtHeaderText, 27);
  text[27] = 0;
  ClientSetHeaderText(client, text);
  ClientSetHeaderBytes(client, image + kAtHeaderBytes);
  if (flags & SAVE_CHAR_NEW) {
    // The new flag is dropped before the player is made, and nothing behind the header is read for
    // such a character.
    ClientSetCharFlags(client, static_cast<u16>(flags & ~SAVE_CHAR_NEW));
    return PlrSaveNewCharacter(game, client, out);
  }
  const u8 nClass = image[kAtClass];
  ClientSetSwitchFlag(client, (rawFlags & kSwitchFlag) ? 1 : 0);
  ClientSetCharFlags(client, static_cast<u16>(flags));
  client->nClass = nClass;
  const u8 actByte = image[kAtAct];
  // The low half is the act, counted from 0, and the high half the difficulty: 0x12 is act 2 in
  // difficulty 1.
  const u8 act = actByte & 0x0F, difficulty = actByte >> 4;
  if (act >= 5 || difficulty >= 3) return 9;
  if (game->bGameType == 3 && !game->bFixedSeed && difficulty == game->bDifficulty)
    game->dwInitSeed = KLoad32(image + kAtMapSeed);
  // The saved act counts only in the difficulty it was saved in; in another one the character
  // starts in act 0.
  ClientSetAct(client, difficulty == game->bDifficulty ? act : 0);

  const u32 statCount = KLoad16(image + kAtStatCount);
  const u32 skillSlots = KLoad16(image + kAtSkillSlots);
  // The stat count bounds the mask loop below. The skill count serves only this check, as the
  // width of the skill section comes from the class.
  if (statCount > kMaxOldStats || skillSlots > static_cast<u32>(sgtDataTables.nNumSkills))
    return host ? PlrSaveNewCharacter(game, client, out) : 1;
  Unit* p = PlrSaveMakePlayer(game, client, nClass);
  if (!p) return 14;
  ClientSetPlayerUnit(client, p);
  SUnitSendToClient(game, p, client);
  // Once the player unit exists, every refusal must go through here so that the unit is discarded;
  // the returns above have nothing to undo.
  auto refuse = [&](u32 result) {
    PlrSaveDiscardPlayer(game, client, p);
    return result;
  };
  PlayerData* data = UnitGetPlayerData(p);
  for (u32 i = 0; i < 8; ++i)
    ClientSetHotKey(client, i, static_cast<i16>(PlrSaveOldSkillOfByte(image[kAtHotKeys + 2 * i])),
                    image[kAtHotKeys + 2 * i + 1], 0xFFFFFFFFu);
  // Only noted here; the skills become active after the skill section has given the player its
  // list.
  data->nLeftSkill = PlrSaveOldSkillOfByte(image[kAtLeftSkill]);
  data->nRightSkill = PlrSaveOldSkillOfByte(image[kAtRightSkill]);

  // Three sections of fixed size follow, so the stats start at 130 + 298 + 80 + 52 = 560. Each
  // size is added only after its reader has accepted the section.
  u32 at = SAVE_OLD_HEADER_BYTES;
  if (PlrSaveReadQuests(data, image + at, length - at)) return refuse(2);
  at += SAVE_QUEST_SECTION;
  if (PlrSaveReadWaypoints(data, image + at, length - at)) return refuse(3);
  at += SAVE_WAYPOINT_SECTION;
  if (PlrSaveReadIntros(data, image + at, length - at)) return refuse(11);
  at += SAVE_INTRO_SECTION;

  // Stats: a 3-byte mask and a u32 per set bit; a clear bit sets 0.
  if (!Marker(image + at, length - at, 'g', 'f') || length - at < 2 + kOldStatMaskBytes) return refuse(4);
  const u8* mask = image + at + 2;
  at += 2 + kOldStatMaskBytes;
  for (u32 stat = 0; stat < statCount; ++stat) {
    // Stat 10 is bit 2 of mask byte 1. A clear bit takes no bytes in the image, so the offset
    // moves only for stats that are present.
    if (!(mask[stat / 8] & (1u << (stat % 8)))) {
      StatsSetUnitStat(p, static_cast<i32>(stat), 0, 0);
      continue;
    }
    if (length - at < 4) return refuse(4);
    StatsSetUnitStat(p, static_cast<i32>(stat), static_cast<i32>(KLoad32(image + at)), 0);
    at += 4;
  }
  // This has to come before life and mana are taken below, so that the copied values are the ones
  // restored at the end.
  if (game->pArena && ArenaTestFlag2(game)) {
    StatsSetUnitStat(p, 6, StatsGetUnitStat(p, 7, 0), 0);
    StatsSetUnitStat(p, 8, StatsGetUnitStat(p, 9, 0), 0);
  }
  StatsSetUnitStat(p, 10, StatsGetUnitStat(p, STATS_MAXSTAMINA, 0), 0);
  // Taken now, before skills and items can alter the unit, and kept for the last step.
  const i32 life = StatsGetUnitBaseStat(p, 6, 0), mana = StatsGetUnitBaseStat(p, 8, 0);
  const i32 gold = StatsGetUnitBaseStat(p, 14, 0);
  // An amount out of range is set to zero, not cut down to the limit.
  if (gold < 0 || gold > UnitGetGoldLimit(p)) StatsSetUnitStat(p, 14, 0, 0);
  const i32 stash = StatsGetUnitBaseStat(p, 15, 0);
  if (stash < 0 || stash > UnitGetStashGoldLimit(p)) StatsSetUnitStat(p, 15, 0, 0);

  const i32 classSkills = SkillsGetCountByClass(nClass);
  u32 n = 0;
  // The count is passed on as one byte, so anything outside 0 to 255 is refused before the cast.
  if (classSkills < 0 || classSkills > 255 ||
      PlrSaveReadSkills(nClass, static_cast<u8>(classSkills), image + at, length - at,
                        [](void* c, i32 skill, i32 level) { SkillsAddSkillToUnit(static_cast<Unit*>(c), skill, level, 1); },
                        p, &n))
    return refuse(5);
  at += n;
  SkillsRefreshUnitSkills(p);
  PlrSaveReadOldNoOp(game, p);
  if (p->pSkills) {
    // An id of 0 or -1 selects nothing, and the unit keeps the active skill it already has.
    if (data->nLeftSkill > 0) SkillsSetActiveSkill(p, 1, data->nLeftSkill, 0xFFFFFFFFu);
    if (data->nRightSkill > 0) SkillsSetActiveSkill(p, 0, data->nRightSkill, 0xFFFFFFFFu);
  }
  data->dwLeftSkillOwner = data->dwRightSkillOwner = 0xFFFFFFFFu;

  // From here a section that does not read ends the reading, not the load.
  Reading reading{name, version};
  const char* why = nullptr;
  // On failure the offset stays put, and the stop flag keeps the later sections from reading at a
  // wrong place.
  if (!ReadItemList(game, p, image + at, length - at, version, 0, &n, &why)) reading.Stop("items", why);
  else at += n;

  if (!reading.stopped) {
    if (!Marker(image + at, length - at, 'J', 'M') || length - at < 4) {
      reading.Stop("corpses", "no corpse list marker");
    } else {
      const u32 corpses = KLoad16(image + at + 2);
      at += 4;
      for (u32 i = 0; i < corpses && !reading.stopped; ++i) {
        if (length - at < 12) {
          reading.Stop("corpses", "a corpse cut short");
          break;
        }
        // The 12 bytes in front of each corpse's item list are passed over without being used.
        at += 12;
        Unit* corpse = PlrSaveMakeCorpse(game, client, p);
        if (!corpse) {
          reading.Stop("corpses", "a corpse that cannot be made");
          break;
        }
        if (!ReadItemList(game, corpse, image + at, length - at, version, 1, &n, &why)) {
          // The corpse is attached to the player only after its whole list has read, so a failed
          // one is removed here; corpses attached earlier stay.
          SUnitRemove(game, corpse);
          reading.Stop("corpses", why);
          break;
        }
        at += n;
        PlrSaveAddCorpse(p, corpse);
      }
    }
  }

  if (!reading.stopped && version == SAVE_OLD_FIRST_VERSION) {
    if (!Marker(image + at, length - at, 'J', 'M') || length - at < 8) {
      reading.Stop("mercenary", "no mercenary marker");
    } else {
      const u32 seed = KLoad32(image + at + 2);
      const u32 nameId = KLoad16(image + at + 6);
      at += 8;
      // Version 71 stores just a seed and a name, and a zero in either means no mercenary. The
      // block has no item list, so a failed creation needs no stop.
      if (seed && nameId && !NpcCreateMercenary(game, p, nameId, seed, 0xFFFF, 0, 0))
        LogPrintf("The old character save of %s keeps no mercenary: it cannot be made.", name);
    }
  } else if (!reading.stopped) {
    if (length - at < 1) {
      // A single zero byte stands for no mercenary; any other first byte starts a block of 18
      // bytes with an item list behind it.
      reading.Stop("mercenary", "Premature end of save data.");
    } else if (image[at] == 0) {
      at += 1;
    } else if (length - at < 18) {
      LogPrintf("Premature end of save data.");
      reading.Stop("mercenary", "its block is cut short");
    } else {
      const u8* m = image + at;
      const u32 mercFlags = KLoad32(m + 2), seed = KLoad32(m + 6);
      const u16 nameIndex = KLoad16(m + 10), hireling = KLoad16(m + 12);
      u32 experience = KLoad32(m + 14);
      at += 18;
      const BOOL dead = (mercFlags & SAVE_MERC_DEAD) ? 1 : 0;
      // Checked at level 1 only to learn whether the id exists. Without a row the reading stops
      // here and the item list is not passed over.
      if (!DataTablesGetHirelingRecord(game->bExpansion, hireling, 1)) {
        LogPrintf("Unable to load merc.");
        reading.Stop("mercenary", "its hireling id has no row");
      } else {
        // Must come before the restore, which is given the experience.
        if (version < 90) experience = PlrSaveOldMercExperience(game, hireling, experience);
        bool ranOut = false;
        Unit* merc = PlrSaveRestoreMercenary(game, p, hireling, nameIndex, seed, dead, experience, &ranOut);
        if (ranOut) {
          LogPrintf("The old character save of %s keeps no mercenary: its hireling rows end before its level.", name);
          reading.Stop("mercenary", "its hireling rows end before its level");
        } else if (merc) {
          if (!ReadItemList(game, merc, image + at, length - at, version, 0, &n, &why)) reading.Stop("mercenary", why);
          else at += n;
          // Runs even when the item list failed, since the mercenary already exists and keeps the
          // items read so far.
          PlrSaveFinishMercenary(game, p, merc, dead);
        } else if (PlrSaveSkipItems(game, image + at, version, length - at, &n)) {
          reading.Stop("mercenary", "the mercenary cannot be made and its item list does not read");
        } else {
          // Its items are passed over so the sections behind them still read.
          LogPrintf("The old character save of %s keeps no mercenary: it cannot be made; its items are left out.",
                    name);
          at += n;
        }
      }
    }
  }

  if (!reading.stopped && version > 72) {
    if (length - at < 8 * 6) {
      reading.Stop("hot keys", "they are cut short");
    } else {
      // These fill keys 8 to 15, behind the eight from the header. Each takes 6 bytes, of which
      // the first two, skill and side, are used.
      for (u32 i = 0; i < 8; ++i)
        ClientSetHotKey(client, 8 + i, static_cast<i16>(PlrSaveOldSkillOfByte(image[at + 6 * i])),
                        image[at + 6 * i + 1], 0xFFFFFFFFu);
      at += 8 * 6;
      if (version > 81) {
        if (length - at < 8) {
          reading.Stop("hot keys", "the other weapon set's skills are cut short");
        } else {
          data->nSavedLeftSkill = SavedSkill(KLoad32(image + at), name);
          data->nSavedRightSkill = SavedSkill(KLoad32(image + at + 4), name);
          at += 8;
        }
      }
    }
  }

  // Reached after a stopped reading as well, so a partly read character still gets its saved life
  // and mana. *out is set only after this step.
  PlrSaveFinishVitals(p, life, mana);
  *out = p;
  return 0;
}
