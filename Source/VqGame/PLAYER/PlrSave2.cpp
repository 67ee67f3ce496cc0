#include "VqGame/PLAYER/PlrSave2.h"

#include <zlib.h>

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Tessel/KBytes.h"
#include "Tessel/KStr.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"

namespace {

constexpr u16 kEmptySlot = 0xFFFF;
constexpr u16 kSideBit = 0x8000;
constexpr u16 kSkillMask = 0x0FFF;
constexpr u8 kMaxClass = 7;  // classes 0..6

}  // namespace

void SaveEncodeSkillSlot(const SaveSkillSlot& slot, u8* out) {
  if (slot.wItemPosition >= 0x7FFF) ERROR_HALT(__LINE__);
  u16 word = kEmptySlot;
  if (slot.nSkill >= 0) {
    word = static_cast<u16>((slot.nSkill & kSkillMask) | (slot.nSide ? kSideBit : 0));
  } else if (slot.nSkill != -1) {
    ERROR_HALT(__LINE__);  // 0x8000 and above
  }
  KStore16(out, word);
  KStore16(out + 2, slot.nSkill >= 0 ? slot.wItemPosition : 0);
}

SaveSkillSlot SaveDecodeSkillSlot(const u8* in) {
  const u16 word = KLoad16(in);
  if (word == kEmptySlot) return {-1, 0, 0};
  return {static_cast<i16>(word & kSkillMask), static_cast<u8>(word & kSideBit ? 1 : 0), KLoad16(in + 2)};
}

void SaveHeaderWrite(const SaveHeader& h, u8* image) {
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

u32 PlrSaveChecksum(const u8* image, u32 size) {
  u32 h = 0;
  for (u32 i = 0; i < size; ++i) {
    const u32 b = i >= SAVE_AT_CHECKSUM && i < SAVE_AT_CHECKSUM + 4 ? 0 : image[i];
    h = ((h << 1) | (h >> 31)) + b;
  }
  return h;
}

void PlrSaveStoreChecksum(u8* image, u32 size) {
  if (size < SAVE_AT_CHECKSUM + 4) ERROR_HALT(__LINE__);
  KStore32(image + SAVE_AT_CHECKSUM, PlrSaveChecksum(image, size));
}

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
      if (r.at >= size) break;
      crc = crc32(crc, image + at, r.at - at);
      const u32 w = size - r.at < r.width ? size - r.at : r.width;
      crc = crc32(crc, kZeros, w);
      at = r.at + w;
    }
  }
  crc = crc32(crc, image + at, size - at);
  return static_cast<u32>(crc);
}

u32 PlrSaveCheckCharFlags(KGAMEDATA* game, u32 flags) {
  const bool expansion = (flags & SAVE_CHAR_EXPANSION) != 0;
  if (expansion && !game->bExpansion) return 8;
  if (!expansion && game->bExpansion) return 9;
  const bool hardcoreGame = game->pArena && ArenaTestFlag(game, GAME_FLAG_HARDCORE);
  if (flags & SAVE_CHAR_HARDCORE) {
    if (flags & SAVE_CHAR_DIED) return 10;
    if (!hardcoreGame) return 11;
  } else if (hardcoreGame) {
    return 12;
  }
  const u32 progression = (flags & SAVE_PROGRESSION_MASK) >> SAVE_PROGRESSION_SHIFT;
  if (game->bDifficulty == 2 && progression < (expansion ? 10u : 8u)) return 14;
  if (game->bDifficulty == 1 && progression < (expansion ? 5u : 4u)) return 13;
  return 0;
}

u32 PlrSaveCheckHeader(KGAMEDATA* game, ClientRecord* client, const u8* image, u32 length, SaveHeader* out) {
  if (!client) return 3;
  ClientSetCharFlags(client, 0);
  const char* name = ClientGetCharName(client);
  if (!name || !name[0]) return 3;
  if (!image || length < SAVE_HEADER_BYTES) return 4;
  SaveHeaderRead(image, out);
  if (PlrSaveChecksum(image, length) != out->dwChecksum) return 6;
  if (out->dwSize != length) return 5;
  if (out->dwVersion < SAVE_MIN_VERSION || out->dwVersion > SAVE_VERSION) return 7;
  if (KStrCompareNoCase(out->szName, name, CLIENT_NAME_SIZE) != 0) return 7;
  if (const u32 code = PlrSaveCheckCharFlags(game, out->dwCharFlags & 0xFFFF)) return code;
  // Classes run 0..6: a 7 would index past every class table.
  if (out->nClass >= kMaxClass) return 4;
  ClientSetClass(client, out->nClass);
  if ((out->dwCharFlags & SAVE_CHAR_NEW) && length > SAVE_HEADER_BYTES) return 2;
  return 0;
}

u32 PlrSaveResultOfCode(i32 code) {
  static const u8 kResults[27] = {0, 14, 9, 14, 9, 14, 14, 1, 24, 23, 21, 20, 19, 17,
                                  18, 2, 3, 11, 4, 5, 7, 8, 10, 10, 14, 26, 25};
  return code >= 0 && code <= 26 ? kResults[code] : 1;
}

static_assert(SAVE_AT_HEADER_BYTE + 1 + 127 == SAVE_HEADER_BYTES, "the header ends with 127 reserved bytes");
static_assert(SAVE_AT_SKILLS == SAVE_AT_HOT_KEYS + 4 * SAVE_HOT_KEYS && SAVE_AT_MAP_SEED == SAVE_AT_LAST_ACT + 3);
