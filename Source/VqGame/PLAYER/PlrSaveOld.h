// The reader of character saves written by older versions (71 to 91): a
// 130-byte header, the same sections behind it, version-71 items in their
// own record and the mercenary behind the corpses. Nothing writes these; the
// next save of the character is in the current layout.
#pragma once

#include <vector>

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;

inline constexpr u32 SAVE_OLD_HEADER_BYTES = 130;
inline constexpr u32 SAVE_OLD_FIRST_VERSION = 71;

// The player unit at *out and 0, or the load result the join ends with
// (nothing of a refused character stays in the game). A section of items,
// corpses, the mercenary or the extra hot keys that does not read ends the
// reading there, logged; the character keeps what was read.
u32 PlrSaveReadOldCharacter(KGAMEDATA* game, ClientRecord* client, const u8* image, u32 length, Unit** out);

// The skill id an old key or skill byte stands for (-1: none).
i32 PlrSaveOldSkillOfByte(u8 byte);
// The old level of a mercenary's stored experience and the experience it
// keeps: raised to the current least of that level when that is higher.
i32 PlrSaveOldMercLevel(u32 hirelingId, u32 experience);
u32 PlrSaveOldMercExperience(KGAMEDATA* game, u32 hirelingId, u32 experience);

// The step between the old skills section and the active skills: it reads
// nothing and changes nothing. Always 0.
i32 PlrSaveReadOldNoOp(KGAMEDATA* game, Unit* player);
