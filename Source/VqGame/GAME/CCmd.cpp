#include "VqGame/GAME/CCmd.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/Task.h"
#include "Corbel/Src/SysTime.h"
#include "net/SRC/Server.h"
#include "VqCommon/UNITS/Units.h"

namespace {
constexpr u8 kIdPlayerGone = 0x5C;
}

void SrvTellPlayerGone(KGAMEDATA* game, ClientRecord* client) {
  if (!game) ERROR_HALT(__LINE__);
  Unit* player = client ? ClientGetPlayerUnit(client, 0) : nullptr;
  if (!player) return;
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame)
    if (c != client && ClientGetState(c) == CLIENT_STATE_PLAYING) SCmdSendDword(c, kIdPlayerGone, player->dwUnitId);
}

namespace {

constexpr u32 kFlagsNeedOne = 0x6;
constexpr u8 kMaxLanguage = 14;
constexpr u8 kClasses = 7;
constexpr u8 kTypeLocalDisk0 = 0;
constexpr u8 kTypeLocalDisk3 = 3;
constexpr u8 kIdGameCreated = 0x00;
constexpr u8 kIdJoinDone = 0x02;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsMark(char c) { return c == '\'' || c == '-' || c == '_'; }

u32 Load32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

void CopyName(char* out, const u8* field) {
  std::memcpy(out, field, 16);
}

}  // namespace

BOOL SrvIsValidCharName(const char* name, u32 limit) {
  if (!name || limit == 0) return 0;
  u32 n = 0, marks = 0, letters = 0;
  for (; n < limit && name[n]; ++n) {
    if (IsLetter(name[n])) {
      ++letters;
    } else if (IsMark(name[n])) {
      if (++marks > 1) return 0;
    } else {
      return 0;
    }
  }
  if (n >= limit || letters == 0) return 0;  // no end within the limit, or too long
  return IsMark(name[0]) || IsMark(name[n - 1]) ? 0 : 1;
}

BOOL SrvMakeGameName(const char* requested, char* out) {
  if (!requested || !out) return 0;
  char base[GAME_NAME_SIZE] = {};
  std::memcpy(base, requested, strnlen(requested, GAME_NAME_SIZE - 1));
  if (SrvIsGameNameFree(base)) {
    std::memcpy(out, base, GAME_NAME_SIZE);
    return 1;
  }
  if (std::strlen(base) > 12) base[11] = 0;
  for (u32 n = 1; n <= CCMD_NAME_TRIES; ++n) {
    char name[GAME_NAME_SIZE + 8] = {};
    std::snprintf(name, sizeof(name), "%s~%u", base, n);
    if (SrvIsGameNameFree(name)) {
      std::memcpy(out, name, GAME_NAME_SIZE);
      out[GAME_NAME_SIZE - 1] = 0;
      return 1;
    }
  }
  return 0;
}

bool CCmdReadCreate(const u8* message, u32 length, CCmdCreateRequest* out) {
  if (!message || !out || length != CCMD_CREATE_SIZE || message[0] != 0x67) return false;
  CopyName(out->szGameName, message + 1);
  out->bGameType = message[17];
  out->nClass = message[18];
  out->bArenaByte = message[19];
  out->bDifficulty = message[20];
  CopyName(out->szCharName, message + 21);
  out->dwFlags = Load32(message + 39);
  out->nLanguage = message[45];
  return true;
}

BOOL CCmdCheckCreateGame(u32 clientId, const u8* message, u32 length) {
  CCmdCreateRequest r;
  if (!CCmdReadCreate(message, length, &r)) return 0;
  if (SrvGetOutsideHost() && r.bGameType != 0) return 0;
  if ((r.bGameType == kTypeLocalDisk0 || r.bGameType == kTypeLocalDisk3) && clientId != NET_LOCAL_CLIENT) return 0;
  if (r.bGameType > kTypeLocalDisk3) return 0;
  if (!StrIsTerminatedWithin(r.szCharName, 16) || !StrIsTerminatedWithin(r.szGameName, 16)) return 0;
  if (r.nLanguage > kMaxLanguage) return 0;
  if (!(r.dwFlags & kFlagsNeedOne)) return 0;
  if (ClientGetNameById(clientId, nullptr) == 0) return 0;
  if (ClientGetNameByName(r.szCharName, nullptr) == 0) return 0;
  if (r.nClass >= kClasses) return 0;
  // The name becomes a save file's name: nothing but a valid one goes on.
  if (!SrvIsValidCharName(r.szCharName, 16)) return 0;
  return 1;
}

u32 SrvCreateGame(u32 clientId, const CCmdCreateRequest& r) {
  if (!SrvGetGameTable()) return 0;
  char name[GAME_NAME_SIZE];
  if (!SrvMakeGameName(r.szGameName, name)) return 0;
  const u32 handle = SrvCreateGameRecord(name, r.bGameType, r.dwFlags, r.bArenaByte);
  if (!handle) return 0;
  KGAMEDATA* game = SrvLockGame(handle);
  if (!game) return 0;
  game->bDifficulty = r.bDifficulty;
  ClientRecord* client = ClientCreate(game, clientId, r.nClass, r.szCharName, "");
  if (!client) {
    SrvUnlockGame(game);
    SrvCloseGame(handle);
    return 0;
  }
  NetServerSetClientData(clientId, handle);
  if (r.bGameType == 1) ClientSetHostFlag(client);
  SCmdSendGameInfo(client, game);
  SCmdSendByte(client, kIdGameCreated);
  ClientSetState(client, CLIENT_STATE_SETTINGS_SENT);
  ClientSetAct(client, SrvGetStartAct());
  const u32 seconds = SysGetTimeSeconds();
  game->dwActivitySeconds = seconds < 2 ? 2 : seconds;
  SCmdSendByte(client, kIdJoinDone);
  SrvUnlockGame(game);
  TaskOfferGame(handle);
  return handle;
}
