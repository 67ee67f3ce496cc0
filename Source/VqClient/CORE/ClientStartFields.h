// The client's fields among the module fields of the start options: what the
// front end fills before the client module runs (join token, game flags,
// difficulty, the game-creation options, password, description and the
// character's status flags).
#pragma once

#include "Corbel/Src/StartOptions.h"
#include "Tessel/KBytes.h"

namespace startfields {

// Places in moduleData1.
inline constexpr u32 kJoinToken = 0, kGameFlags = 4, kDifficulty = 8, kCreateOptions = 9;
static_assert(kCreateOptions + 3 <= sizeof(StartOptions::moduleData1));

inline u32 JoinToken(const StartOptions* o) { return KLoad32(o->moduleData1 + kJoinToken); }
inline void SetJoinToken(StartOptions* o, u32 v) { KStore32(o->moduleData1 + kJoinToken, v); }
inline u32 GameFlags(const StartOptions* o) { return KLoad32(o->moduleData1 + kGameFlags); }
inline void SetGameFlags(StartOptions* o, u32 v) { KStore32(o->moduleData1 + kGameFlags, v); }
inline u8 Difficulty(const StartOptions* o) { return o->moduleData1[kDifficulty]; }
inline void SetDifficulty(StartOptions* o, u8 v) { o->moduleData1[kDifficulty] = v; }
// i = 0, 1, 2.
inline u8 CreateOption(const StartOptions* o, u32 i) { return o->moduleData1[kCreateOptions + i]; }
inline void SetCreateOption(StartOptions* o, u32 i, u8 v) { o->moduleData1[kCreateOptions + i] = v; }
inline char* Password(StartOptions* o) { return o->moduleText1; }
inline char* Description(StartOptions* o) { return o->moduleText2; }
// The online-service account the front end logged on with (empty without one).
inline char* Account(StartOptions* o) { return o->moduleText3; }
// Bit 2 hardcore, bit 3 died, bit 5 expansion character.
inline u16 CharacterStatus(const StartOptions* o) { return o->charFlags; }
inline void SetCharacterStatus(StartOptions* o, u16 v) { o->charFlags = v; }
inline constexpr u16 kStatusHardcore = 1u << 2, kStatusDied = 1u << 3, kStatusExpansion = 1u << 5;
// The sixth and seventh class flags.
inline u8 ExtraClassFlag(const StartOptions* o, u32 i) { return o->classFlags[i]; }

}  // namespace startfields
