// The launcher's fields among the module fields of the start options: where
// the player came from, the logo flag, the online account and its password
// with their hash and length, the connected realm and the lobby's channels.
// The game password, the game flags and the character's flags are the
// client's fields (ClientStartFields.h).
#pragma once

#include "Corbel/Src/StartOptions.h"
#include "Tessel/KBytes.h"

namespace launchfields {

// LastPlayPath: where the last game came from.
enum : u8 { kPathSinglePlayer = 1, kPathRealm = 2, kPathTcpIp = 3, kPathOpenOnline = 4 };

// Places in moduleData2.
inline constexpr u32 kLastPlayPath = 0, kShownLogo = 1, kPasswordHash = 4, kPasswordLength = 8;
static_assert(kPasswordLength + 4 <= sizeof(StartOptions::moduleData2));
// Texts of 24 bytes in moduleData3.
inline constexpr u32 kTextSize = 24;
inline constexpr u32 kAccount = 0, kPassword = 24, kConnectedRealm = 48, kCurrentChannel = 72, kReturnChannel = 96;
static_assert(kReturnChannel + kTextSize <= sizeof(StartOptions::moduleData3));

inline u8 LastPlayPath(const StartOptions* o) { return o->moduleData2[kLastPlayPath]; }
inline void SetLastPlayPath(StartOptions* o, u8 v) { o->moduleData2[kLastPlayPath] = v; }
inline u8 ShownLogo(const StartOptions* o) { return o->moduleData2[kShownLogo]; }
inline void SetShownLogo(StartOptions* o, u8 v) { o->moduleData2[kShownLogo] = v; }
inline u32 PasswordHash(const StartOptions* o) { return KLoad32(o->moduleData2 + kPasswordHash); }
inline void SetPasswordHash(StartOptions* o, u32 v) { KStore32(o->moduleData2 + kPasswordHash, v); }
inline u32 PasswordLength(const StartOptions* o) { return KLoad32(o->moduleData2 + kPasswordLength); }
inline void SetPasswordLength(StartOptions* o, u32 v) { KStore32(o->moduleData2 + kPasswordLength, v); }

inline char* Account(StartOptions* o) { return reinterpret_cast<char*>(o->moduleData3 + kAccount); }
inline char* AccountPassword(StartOptions* o) { return reinterpret_cast<char*>(o->moduleData3 + kPassword); }
inline char* ConnectedRealm(StartOptions* o) { return reinterpret_cast<char*>(o->moduleData3 + kConnectedRealm); }
inline char* CurrentChannel(StartOptions* o) { return reinterpret_cast<char*>(o->moduleData3 + kCurrentChannel); }
inline char* ReturnChannel(StartOptions* o) { return reinterpret_cast<char*>(o->moduleData3 + kReturnChannel); }

}  // namespace launchfields

namespace launchfields {
// The chosen character's looks for the lobby (realm and open online play), in
// moduleData4: 16 component and 16 colour bytes, level, ladder byte, flags.
inline constexpr u32 kLookComponents = 0, kLookColours = 16, kLookLevel = 32, kLookLadder = 33, kLookFlags = 34;
static_assert(kLookFlags + 2 <= sizeof(StartOptions::moduleData4));
inline u8* LookComponents(StartOptions* o) { return o->moduleData4 + kLookComponents; }
inline u8* LookColours(StartOptions* o) { return o->moduleData4 + kLookColours; }
inline u8 LookLevel(const StartOptions* o) { return o->moduleData4[kLookLevel]; }
inline u8 LookLadder(const StartOptions* o) { return o->moduleData4[kLookLadder]; }
inline u16 LookFlags(const StartOptions* o) { return static_cast<u16>(KLoad16(o->moduleData4 + kLookFlags)); }
inline void SetLook(StartOptions* o, u8 level, u8 ladder, u16 flags) {
  o->moduleData4[kLookLevel] = level;
  o->moduleData4[kLookLadder] = ladder;
  KStore16(o->moduleData4 + kLookFlags, flags);
}
}  // namespace launchfields
