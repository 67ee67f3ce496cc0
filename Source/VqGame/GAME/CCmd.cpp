/*
 * Takes two streams of client messages: connection messages, which create, join, list and leave
 * games, and game messages, which go to the player's handler. A create or join is read from fixed
 * byte offsets, checked, then carried out under the game's lock; an outside host, when there is
 * one, decides on joins and may supply the character in chunks. Entering the act is a later step,
 * taken on message 0x6B once the client's state is SETTINGS_SENT and no character from the host is
 * awaited. Messages for a scheduled game are queued in the game and replayed in order. Delayed
 * closes wait in a separate list under its own mutex until SrvCloseDueConnections is called.
 */
#include "VqGame/GAME/CCmd.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Tessel/KStr.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/UNIT/SUnit.h"
#include <chrono>
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/Task.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "Corbel/Src/SysTime.h"
#include "net/SRC/Server.h"
#include "VqCommon/UNITS/Units.h"

namespace {
constexpr u8 kIdPlayerGone = 0x5C;
}

// Tells the other playing clients that this client's player is gone. The id comes from the
// client's player unit, so this has to run while the client still has one; a null client or one
// without a player sends nothing.
void SrvTellPlayerGone(KGAMEDATA* game, ClientRecord* client) {
  if (!game) ERROR_HALT(__LINE__);
  Unit* player = client ? ClientGetPlayerUnit(client, 0) : nullptr;
  if (!player) return;
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame)
    if (c != client && ClientGetState(c) == CLIENT_STATE_PLAYING) SCmdSendDword(c, kIdPlayerGone, player->dwUnitId);
}

namespace {

// Either bit is enough: flags 0x4 pass the test in CCmdCheckCreateGame, flags 0x100 alone do not.
constexpr u32 kFlagsNeedOne = 0x6;
constexpr u8 kMaxLanguage = 14;
constexpr u8 kClasses = 7;
constexpr u8 kTypeLocalDisk0 = 0;
constexpr u8 kTypeLocalDisk3 = 3;
constexpr u8 kIdGameCreated = 0x00;
constexpr u8 kIdJoinDone = 0x02;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsMark(char c) { return c == '\'' || c == '-' || c == '_'; }

// Reads low byte first, one byte at a time, so the offset need not be aligned and the machine's
// byte order does not matter: 01 02 00 00 gives 0x201.
u32 Load32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

// Copies all 16 bytes and adds no terminator, so a copied name is not yet a C string. The callers
// test it with StrIsTerminatedWithin or copy it into a zeroed 17-byte buffer first.
void CopyName(char* out, const u8* field) {
  std::memcpy(out, field, 16);
}

}  // namespace

// Accepts letters plus at most one mark, which may stand neither first nor last. "Al-Bo" passes;
// "-Al", "Al-B_o" and "Al2" fail. The terminator has to lie within the limit, so a limit of 16
// allows 15 characters.
BOOL SrvIsValidCharName(const char* name, u32 limit) {
  if (!name || limit == 0) return 0;
  u32 n = 0, marks = 0, letters = 0;
  for (; n < limit && name[n]; ++n) {
    if (IsLetter(name[n])) {
      ++letters;
    } else if (IsMark(name[n])) {
      // The three marks share one count, so two different marks refuse a name just as two equal
      // ones do.
      if (++marks > 1) return 0;
    } else {
      return 0;
    }
  }
  if (n >= limit || letters == 0) return 0;  // no end within the limit, or too long
  // At least one letter was counted, so n is 1 or more and name[n - 1] stays inside the name.
  return IsMark(name[0]) || IsMark(name[n - 1]) ? 0 : 1;
}

// Keeps the requested name when it is free, otherwise tries "~1", "~2" and so on up to
// CCMD_NAME_TRIES. out needs room for GAME_NAME_SIZE bytes and is written only on success.
BOOL SrvMakeGameName(const char* requested, char* out) {
  if (!requested || !out) return 0;
  char base[GAME_NAME_SIZE] = {};
  std::memcpy(base, requested, strnlen(requested, GAME_NAME_SIZE - 1));
  if (SrvIsGameNameFree(base)) {
    std::memcpy(out, base, GAME_NAME_SIZE);
    return 1;
  }
  // Makes room for the suffix. A base of 13 or more characters is cut to 11, while one of 12 stays
  // whole: a 15-character name is first tried as 11 characters plus "~1", 13 in all.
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

// The exact length test comes before the fixed offsets are read. Bytes 37, 38, 43 and 44 are
// skipped, and out is left untouched when the message is refused.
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

// Decides only, and changes nothing. Without a host, types 1 and 2 are open to every client, types
// 0 and 3 to the local client alone, and higher ones to nobody. With a host only type 0 gets past
// the first test, which then leaves just the local client.
BOOL CCmdCheckCreateGame(u32 clientId, const u8* message, u32 length) {
  CCmdCreateRequest r;
  if (!CCmdReadCreate(message, length, &r)) return 0;
  const OutsideHostInterface* host = SrvGetOutsideHost();
  if (host && r.bGameType != 0) return 0;
  // A host that keeps the characters makes its games itself.
  if (host && host->pfnCharacterWanted) return 0;
  if ((r.bGameType == kTypeLocalDisk0 || r.bGameType == kTypeLocalDisk3) && clientId != NET_LOCAL_CLIENT) return 0;
  if (r.bGameType > kTypeLocalDisk3) return 0;
  // Has to come before the name is looked up or validated below, since the copied fields may lack
  // a terminator.
  if (!StrIsTerminatedWithin(r.szCharName, 16) || !StrIsTerminatedWithin(r.szGameName, 16)) return 0;
  if (r.nLanguage > kMaxLanguage) return 0;
  if (!(r.dwFlags & kFlagsNeedOne)) return 0;
  // Mind the sense of the two lookups: a result of 0 is the one that refuses the request.
  if (ClientGetNameById(clientId, nullptr) == 0) return 0;
  if (ClientGetNameByName(r.szCharName, nullptr) == 0) return 0;
  if (r.nClass >= kClasses) return 0;
  // The name becomes a save file's name: nothing but a valid one goes on.
  if (!SrvIsValidCharName(r.szCharName, 16)) return 0;
  return 1;
}

// Picks out the refusals that get a reply. It looks at the name alone, so a request with both a
// bad class and a bad name also counts as a refused name; a message of the wrong size or an
// unterminated name gives 0.
BOOL CCmdCreateRefusesName(const u8* message, u32 length) {
  CCmdCreateRequest r;
  if (!CCmdReadCreate(message, length, &r) || !StrIsTerminatedWithin(r.szCharName, 16)) return 0;
  return SrvIsValidCharName(r.szCharName, 16) ? 0 : 1;
}

// Expects a request that CCmdCheckCreateGame has passed. Builds the game, adds its creator as the
// first client and returns the game's handle, or 0 on failure. The game stays locked from its
// setup until the creator's last message is sent.
u32 SrvCreateGame(u32 clientId, const CCmdCreateRequest& r) {
  if (!SrvGetGameTable()) return 0;
  char name[GAME_NAME_SIZE];
  if (!SrvMakeGameName(r.szGameName, name)) return 0;
  const u32 handle = SrvCreateGameRecord(name, r.bGameType, r.dwFlags, r.bArenaByte);
  if (!handle) return 0;
  KGAMEDATA* game = SrvLockGame(handle);
  if (!game) return 0;
  game->bDifficulty = r.bDifficulty;
  SrvInitGameSeed(game);
  QuestsCreateAll(game);
  ClientRecord* client = ClientCreate(game, clientId, r.nClass, r.szCharName, "");
  if (!client) {
    // A game whose creator could not be added is closed again, so it does not stay behind empty.
    SrvUnlockGame(game);
    SrvCloseGame(handle);
    return 0;
  }
  NetServerSetClientData(clientId, handle);
  // The mark matters at the end of the game: when its host goes, SrvRemoveClient removes the other
  // clients too.
  if (r.bGameType == 1) ClientSetHostFlag(client);
  SCmdSendGameInfo(client, game);
  SCmdSendByte(client, kIdGameCreated);
  // Message 0x6B is accepted only in this state, so without it the creator could not enter its
  // act.
  ClientSetState(client, CLIENT_STATE_SETTINGS_SENT);
  ClientSetAct(client, SrvGetStartAct());
  const u32 seconds = SysGetTimeSeconds();
  // Stores at least 2: readings of 0 and 1 become 2, and 500 stays 500.
  game->dwActivitySeconds = seconds < 2 ? 2 : seconds;
  SCmdSendByte(client, kIdJoinDone);
  SrvUnlockGame(game);
  TaskOfferGame(handle);
  return handle;
}

// Makes a game with no client in it, with type 0 throughout. Null password and description count
// as empty, and gameId may be null; it is written only on success.
BOOL SrvCreateGameForHost(const char* name, const char* password, const char* description, u32 flags, u8 arenaByte,
                          u8 hostByte1, u8 hostByte2, u16* gameId) {
  if (!SrvGetGameTable() || !name) return 0;
  char kept[GAME_NAME_SIZE];
  if (!SrvMakeGameName(name, kept)) return 0;
  const u32 handle = SrvCreateGameRecord(kept, 0, flags, arenaByte);
  if (!handle) return 0;
  KGAMEDATA* game = SrvLockGame(handle);
  if (!game) return 0;
  KStrCopy(game->szGamePassword, password ? password : "", sizeof(game->szGamePassword));
  KStrCopy(game->szGameDescription, description ? description : "", sizeof(game->szGameDescription));
  // The difficulty travels in bits 12 to 14 of the flags: 0x2004 >> 12 is 2, so the difficulty is
  // 2.
  game->bDifficulty = static_cast<u8>((flags >> 12) & 7);
  game->bHostByte1 = hostByte1;
  game->bHostByte2 = hostByte2;
  SrvInitGameSeed(game);
  QuestsCreateAll(game);
  const u32 seconds = SysGetTimeSeconds();
  game->dwActivitySeconds = seconds < 2 ? 2 : seconds;
  // Copied while the lock is held, because the record is not touched again after the unlock.
  const u16 id = game->wGameId;
  SrvUnlockGame(game);
  TaskOfferGame(handle);
  if (gameId) *gameId = id;
  return 1;
}

// Drops a client for good: out of its game, told to disconnect, banned, then closed after a delay.
// It locks the client's game itself, and the callers here have let go of theirs first. file and
// line name the place that refused the client.
void SrvOnHackList(u32 clientId, const char* file, u32 line) {
  if (KGAMEDATA* game = SrvLockGameOfClient(clientId)) {
    if (ClientFindById(game, clientId)) ClientRemove(game, clientId, 1);
    SrvUnlockGame(game);
  }
  SCmdSendDisconnect(clientId);
  NetServerBanClient(clientId, file, static_cast<int>(line));
  // Closed with bans off too: nothing more of this client is taken.
  SrvCloseConnectionLater(clientId, CCMD_CLOSE_DELAY_MS);
}

// Takes one chunk of a character from the host. Returns 0 when it is refused or the client is
// gone, 1 when it is stored and more is to come, and the chunk's length when the image is
// complete.
u32 SrvRecvDatabaseCharacter(u32 clientId, const u8* data, u32 offset, u32 length, u32 total, u32 result, u32 value1,
                             u32 value2, u32 token) {
  SrvLog(6, "[JOIN 3] %d clientid, %d csresult - Recv'ed char from CS", static_cast<i32>(clientId),
         static_cast<i32>(result));
  if (result != SRV_CSDATA_SUCCESS) {
    SrvLog(6, "[JOIN]  SrvRecvDatabaseCharacter: Did not recv CSDATA_SUCCESS - CSResult(%d), ClientID(%d)",
           static_cast<i32>(result), static_cast<i32>(clientId));
    // Told first, so its user sees why the game ended.
    if (ClientGetNameById(clientId, nullptr) == 0) SCmdSendJoinFailure(clientId, CLIENT_JOIN_BAD_SAVE);
    SrvOnHackList(clientId, __FILE__, __LINE__);
    return 0;
  }
  // The answers are gathered under the lock and judged after it is released, since SrvOnHackList
  // takes the lock itself.
  bool found = false, asked = false, sameToken = false, inOrder = false;
  if (KGAMEDATA* game = SrvLockGameOfClient(clientId)) {
    if (ClientRecord* c = ClientFindById(game, clientId)) {
      found = true;
      asked = (c->dwClientFlags & CLIENT_FLAG_CHAR_REQUESTED) != 0;
      sameToken = c->dwHostToken == token;
      // Chunks have to join up exactly: with 600 bytes held only offset 600 is taken, and the
      // first chunk needs offset 0. A repeated or skipped chunk is refused.
      inOrder = offset == (c->pSaveImage ? c->nSaveImageSize : 0);
    }
    SrvUnlockGame(game);
  }
  if (!asked || !sameToken || !inOrder || !data || length == 0) {
    SrvLog(6, "[JOIN]  SrvRecvDatabaseCharacter: refused chunk (%s) - ClientID(%d)",
           !asked ? "not asked for" : !sameToken ? "another token" : !inOrder ? "out of order" : "no data",
           static_cast<i32>(clientId));
    // A client not found in a game is only refused; one that is found is dropped and banned, as
    // its image can no longer be completed.
    if (found) SrvOnHackList(clientId, __FILE__, __LINE__);
    return 0;
  }
  // Below 0 the chunk was refused, 0 means the image is still incomplete, and above 0 it is whole.
  const i32 taken = ClientAppendUpload(clientId, data, length, total, 0);
  if (taken < 0) {
    SrvLog(6, "[JOIN]  SrvRecvDatabaseCharacter: the image does not fit - ClientID(%d)", static_cast<i32>(clientId));
    SrvOnHackList(clientId, __FILE__, __LINE__);
    return 0;
  }
  if (taken == 0) {
    SrvLog(6, "[JOIN]  SrvRecvDatabaseCharacter: Didn't recv full char from db - CSResult(%d), ClientID(%d)",
           static_cast<i32>(result), static_cast<i32>(clientId));
    return 1;
  }
  // The lock was free during the append, so the client is looked up afresh and may have gone.
  KGAMEDATA* game = SrvLockGameOfClient(clientId);
  ClientRecord* c = game ? ClientFindById(game, clientId) : nullptr;
  if (c) {
    c->adwHostValues[0] = value1;
    c->adwHostValues[1] = value2;
    // Clearing the flag opens the way for SrvJoinAct and makes any further chunk count as not
    // asked for. The 0x02 that follows is the one SrvJoinGame held back.
    c->dwClientFlags &= ~CLIENT_FLAG_CHAR_REQUESTED;
    SCmdSendByte(c, kIdJoinDone);
  }
  if (game) SrvUnlockGame(game);
  return c ? length : 0;
}

// The fields follow each other without gaps up to the 16-byte name at offset 21. The game id is
// low byte first: 2C 01 is game 300.
bool CCmdReadJoin(const u8* message, u32 length, CCmdJoinRequest* out) {
  if (!message || !out || length != CCMD_JOIN_SIZE || message[0] != 0x68) return false;
  out->dwToken = Load32(message + 1);
  out->wGameId = static_cast<u16>(message[5] | message[6] << 8);
  out->nClass = message[7];
  out->dwVersion = Load32(message + 8);
  out->adwBeside[0] = Load32(message + 12);
  out->adwBeside[1] = Load32(message + 16);
  out->nLanguage = message[20];
  CopyName(out->szCharName, message + 21);
  return true;
}

// The local tests run first, so the host is asked only about a well-formed request for a game that
// exists. hostOut is filled only when a host has agreed; without a host it keeps what it held.
BOOL CCmdCheckJoinGame(u32 clientId, const CCmdJoinRequest& r, SrvHostJoin* hostOut) {
  if (!StrIsTerminatedWithin(r.szCharName, 16)) return 0;
  if (r.nLanguage >= kMaxLanguage) return 0;
  if (ClientGetNameById(clientId, nullptr) == 0) return 0;
  if (ClientGetNameByName(r.szCharName, nullptr) == 0) return 0;
  if (!SrvGetGameHandle(r.wGameId)) return 0;
  if (r.nClass >= kClasses) return 0;
  if (!SrvIsValidCharName(r.szCharName, 16)) return 0;
  const OutsideHostInterface* host = SrvGetOutsideHost();
  if (!host) return 1;
  // A host without a join check admits nobody: its games are its own.
  if (!host->pfnJoinCheck) return 0;
  // The first two values go in as the client sent them and may be replaced by the host; the last
  // two start at 0.
  SrvHostJoin answer{};
  answer.adwValues[0] = r.adwBeside[0];
  answer.adwValues[1] = r.adwBeside[1];
  char name[17] = {};
  std::memcpy(name, r.szCharName, 16);
  if (!host->pfnJoinCheck(name, r.dwToken, r.wGameId, answer.szAccount, &answer.dwClientToken, &answer.adwValues[0],
                          &answer.adwValues[1], &answer.adwValues[2], &answer.adwValues[3])) {
    SrvLog(6, "[JOIN]  CCmdCheckJoinGame: refused by the host - Game(%d), ClientID(%d), Player(%s)", r.wGameId,
           static_cast<i32>(clientId), name);
    return 0;
  }
  // Ends the account name whatever the host wrote into the buffer, as it is used as a string from
  // here on.
  answer.szAccount[sizeof(answer.szAccount) - 1] = 0;
  if (hostOut) *hostOut = answer;
  return 1;
}

// Adds a checked client to the game; hostJoin is null when no host took part. The game is looked
// up again by its id, since it may have closed after the check.
BOOL SrvJoinGame(u32 clientId, const CCmdJoinRequest& r, const SrvHostJoin* hostJoin) {
  const u32 handle = SrvGetGameHandle(r.wGameId);
  if (!handle) return 0;
  KGAMEDATA* game = SrvLockGame(handle);
  if (!game) {
    SrvLog(6, "[JOIN]  SrvJoinGame: ERROR cannot loc game - Game(%d), ClientID(%d), Player(%s)", r.wGameId,
           static_cast<i32>(clientId), r.szCharName);
    return 0;
  }
  const OutsideHostInterface* host = SrvGetOutsideHost();
  const char* account = hostJoin ? hostJoin->szAccount : "";
  NetServerSetClientData(clientId, handle);
  ClientRecord* client = ClientCreate(game, clientId, r.nClass, r.szCharName, account);
  if (!client) {
    if (host && host->pfnGameFull) {
      char name[17] = {};
      std::memcpy(name, r.szCharName, 16);
      // Called before the unlock because it reads the game's host value.
      host->pfnGameFull(game->dwHostValue, name, account);
    }
    SrvUnlockGame(game);
    SCmdSendDisconnect(clientId);
    NetServerCloseClient(clientId);
    SrvLog(6, "[JOIN]  SrvJoinGame: ERROR adding Client to game - Game(%d), ClientID(%d), Player(%s)", r.wGameId,
           static_cast<i32>(clientId), r.szCharName);
    return 0;
  }
  // Has to be in place before the host is asked for the character: SrvRecvDatabaseCharacter
  // compares each chunk's token with it.
  if (hostJoin) client->dwHostToken = hostJoin->dwClientToken;
  SCmdSendGameInfo(client, game);
  SCmdSendByte(client, kIdGameCreated);
  ClientSetState(client, CLIENT_STATE_SETTINGS_SENT);
  ClientSetAct(client, SrvGetStartAct());
  if (host && host->pfnCharacterWanted) {
    // The 0x02 waits for the character: the client enters its act once the
    // host has sent it.
    SrvLog(6, "[JOIN 2] %d clientid, %d game, Requesting char from db", static_cast<i32>(clientId), r.wGameId);
    // Set before the request goes out, so that a host answering at once is not refused as not
    // asked for.
    client->dwClientFlags |= CLIENT_FLAG_CHAR_REQUESTED;
    host->pfnCharacterWanted(client, client->szName, clientId, client->szAccount);
  } else {
    SCmdSendByte(client, kIdJoinDone);
  }
  SrvUnlockGame(game);
  return 1;
}

// Without a host the server's own join check runs first, and its nonzero code is sent as the
// reason before the client is banned. With a host the request goes straight to CCmdCheckJoinGame,
// whose answer is handed on to SrvJoinGame.
void CCmdProcessJoin(u32 clientId, const u8* message, u32 length) {
  CCmdJoinRequest r;
  if (!CCmdReadJoin(message, length, &r)) return;
  SrvLog(6, "[JOIN 1] %d clientid - Begin", static_cast<i32>(clientId));
  if (!SrvGetOutsideHost()) {
    char name[17] = {};
    std::memcpy(name, r.szCharName, 16);
    if (const u32 code = SrvCheckJoinRequest(r.wGameId, r.dwVersion, name)) {
      SCmdSendJoinFailure(clientId, code);
      NetServerBanClient(clientId, __FILE__, __LINE__);
      // Closed even with bans off: a refused join goes no further.
      SrvCloseConnectionLater(clientId, CCMD_CLOSE_DELAY_MS);
      return;
    }
    if (CCmdCheckJoinGame(clientId, r)) SrvJoinGame(clientId, r);
    return;
  }
  SrvHostJoin host{};
  if (!CCmdCheckJoinGame(clientId, r, &host)) {
    // A join the host refused is told so and closed, as a failed local
    // check is: its peer must not wait for a game.
    if (ClientGetNameById(clientId, nullptr) != 0) {
      SCmdSendJoinFailure(clientId, CCMD_JOIN_BAD_NAME);
      SrvCloseConnectionLater(clientId, CCMD_CLOSE_DELAY_MS);
    }
    return;
  }
  SrvJoinGame(clientId, r, &host);
}

// Routes on the first byte. Each case checks the message's length before using its fields, and
// unknown ids are ignored.
void CCmdProcessConnectionMessage(u32 clientId, const u8* message, u32 length) {
  if (!message || length == 0) return;
  switch (message[0]) {
    case 0x67:
      if (CCmdCheckCreateGame(clientId, message, length)) {
        CCmdCreateRequest r;
        // Cannot fail here: the check has just read the same bytes successfully.
        CCmdReadCreate(message, length, &r);
        SrvCreateGame(clientId, r);
      } else if (CCmdCreateRefusesName(message, length)) {
        // A creator refused for its character's name is told so, as a join
        // with that name would be, instead of waiting for a game.
        SCmdSendJoinFailure(clientId, CCMD_JOIN_BAD_NAME);
      }
      return;
    case 0x68:
      CCmdProcessJoin(clientId, message, length);
      return;
    case 0x6C: {
      // The transport's size (a byte follows the chunk); anything else is no chunk.
      if (length < 7 || length != 7u + message[1]) return;
      // The host keeps its characters: an upload is never taken from its clients.
      if (SrvGetOutsideHost()) {
        SrvLog(6, "[JOIN]  upload chunk from client(%d) refused: the host keeps the characters",
               static_cast<i32>(clientId));
        SrvOnHackList(clientId, __FILE__, __LINE__);
        return;
      }
      if (ClientAppendUpload(clientId, message + 6, message[1], Load32(message + 2), 0) >= 0) return;
      // A refused chunk drops the client.
      if (KGAMEDATA* game = SrvLockGameOfClient(clientId)) {
        if (ClientRecord* client = ClientFindById(game, clientId)) SrvKickClient(game, client, 0);
        SrvUnlockGame(game);
      }
      return;
    }
    case 0x6A:
      if (length == 1) SrvSendGameList(clientId);
      return;
    case 0x6D:
      // Two 32-bit values are passed on; the last four of the 13 bytes are not read.
      if (length == 13) ClientRecordPing(clientId, Load32(message + 1), Load32(message + 5));
      return;
    case 0x70: {
      if (length != 1) return;
      if (ClientRecord* c = ClientLockById(clientId)) {
        // Only leaves a mark on the record; the drop itself does not happen here.
        c->bDropRequested = 1;
        ClientUnlockTable();
      }
      return;
    }
    case 0x69:
      if (length == 1 && ClientHasState(clientId, CLIENT_STATE_PLAYING)) SrvRemoveClient(clientId, 1);
      return;
    case 0x6B:
      // SrvJoinPlaceInAct moves the state on, so a second 0x6B from a placed client is ignored.
      if (length == 1 && ClientHasState(clientId, CLIENT_STATE_SETTINGS_SENT)) SrvJoinAct(clientId);
      return;
    case 0x6E:
      if (length == 1 && ClientGetNameById(clientId, nullptr) != 0) SrvLeaveGame(clientId, 0);
      return;
    default:
      return;
  }
}

namespace {

// Room for a scheduled game's messages waiting for its turn.
constexpr size_t kDeferredBytesMax = 65536;

// The handler of one game message of the client, under the game's lock.
void DispatchToGame(KGAMEDATA* game, u32 clientId, const u8* message, u32 length) {
  // The game may have dropped the client since the connection was bound.
  if (ClientRecord* client = ClientFindById(game, clientId)) {
    // Counts as activity even when the client has no player yet and the message goes nowhere.
    client->dwLastActivity = SrvGetTickCount();
    Unit* unit = ClientGetPlayerUnit(client, 0);
    if (unit && unit->eType == UNIT_PLAYER) PlrMsgDispatch(game, unit, message, static_cast<i32>(length));
  }
}

}  // namespace

// Handles a game message at once, or queues it when the game is scheduled. The game's lock is held
// throughout, including while the player's handler runs.
void ProcessClientMessage(u32 clientId, const u8* message, u32 length) {
  KGAMEDATA* game = SrvLockGameOfClient(clientId);
  if (!game) {
    // Once for a run of messages from one client: the log goes to a file, and
    // a peer sending without a game must not fill it.
    static std::atomic<u32> lastLogged{0};
    // Compares with the last id logged, not with all earlier ones: messages from clients 5, 5, 7,
    // 5 write three lines.
    if (lastLogged.exchange(clientId) != clientId)
      SrvLog(6, "[ProcessClientMessage] Client %d is not in any game", static_cast<i32>(clientId));
    return;
  }
  // A scheduled game's messages wait for its worker's turn, so its state
  // stays with the thread that runs it; past the bound the pump catches up.
  if (game->bScheduled) {
    if (!game->pDeferred) game->pDeferred = new std::vector<u8>;
    std::vector<u8>& d = *game->pDeferred;
    // Each entry costs 8 bytes on top of the message, so a 20-byte message takes 28. The bound
    // also keeps a queued length at 65528 or less, which is why two bytes in the head are enough
    // for it.
    if (d.size() + length + 8 <= kDeferredBytesMax) {
      const u8 head[8] = {static_cast<u8>(clientId), static_cast<u8>(clientId >> 8), static_cast<u8>(clientId >> 16),
                          static_cast<u8>(clientId >> 24), static_cast<u8>(length), static_cast<u8>(length >> 8), 0, 0};
      d.insert(d.end(), head, head + 8);
      d.insert(d.end(), message, message + length);
      SrvUnlockGame(game);
      return;
    }
    // The queue is full, so the older messages are handled first and this one after them, which
    // keeps their order.
    SrvDispatchDeferredMessages(game);
  }
  DispatchToGame(game, clientId, message, length);
  SrvUnlockGame(game);
}

// Replays the queue in order of arrival; the caller holds the game's lock. Entries of clients that
// have since left are passed over by DispatchToGame.
void SrvDispatchDeferredMessages(KGAMEDATA* game) {
  if (!game->pDeferred || game->pDeferred->empty()) return;
  std::vector<u8> d;
  // The handlers run over a private buffer, so a message queued meanwhile cannot move the bytes
  // being read.
  d.swap(*game->pDeferred);
  for (size_t at = 0; at + 8 <= d.size();) {
    const u32 clientId = Load32(d.data() + at);
    const u32 length = static_cast<u32>(d[at + 4]) | static_cast<u32>(d[at + 5]) << 8;
    DispatchToGame(game, clientId, d.data() + at + 8, length);
    // The head written by ProcessClientMessage is 8 bytes: a 20-byte message at 0 puts the next
    // head at 28.
    at += 8 + length;
  }
}

namespace {
struct PendingClose {
  u32 clientId;
  // A 31-bit tick, already wrapped with kTickMask.
  u32 due;
};
constexpr u32 kTickMask = 0x7FFFFFFFu;
// Half of the tick range separates past from future, so a delay must not exceed 0x40000000 ms; a
// longer one would look due at once.
constexpr u32 kTickHalf = 0x40000000u;
// Guards gPendingCloses and is not recursive, so nothing that may queue a close should be called
// while it is held.
std::mutex gCloseLock;
std::vector<PendingClose> gPendingCloses;
}  // namespace

// Only queues the close. Even a delay of 0 waits for the next SrvCloseDueConnections, and an id
// queued twice stays in the list twice.
void SrvCloseConnectionLater(u32 clientId, u32 delayMs) {
  std::lock_guard<std::mutex> lock(gCloseLock);
  gPendingCloses.push_back({clientId, (SrvGetTickCount() + delayMs) & kTickMask});
}

// Due ids are collected under the lock and closed after its release, so closing a connection may
// itself queue another close without a deadlock.
void SrvCloseDueConnections(u32 now) {
  std::vector<u32> due;
  {
    std::lock_guard<std::mutex> lock(gCloseLock);
    for (size_t i = 0; i < gPendingCloses.size();) {
      // 31-bit ticks: due once now has reached it.
      if (((now - gPendingCloses[i].due) & kTickMask) < kTickHalf) {
        due.push_back(gPendingCloses[i].clientId);
        // The last entry fills the gap, so i stays put to test it next. The list does not keep its
        // order.
        gPendingCloses[i] = gPendingCloses.back();
        gPendingCloses.pop_back();
      } else {
        ++i;
      }
    }
  }
  for (u32 id : due) NetServerCloseClient(id);
}

// Forgets the waiting closes without carrying them out.
void SrvClearPendingCloses() {
  std::lock_guard<std::mutex> lock(gCloseLock);
  gPendingCloses.clear();
}

// Sends one entry for each game that can be locked, then an end entry. The slot is read before the
// game is locked, so a game may vanish in between and is then skipped.
void SrvSendGameList(u32 clientId) {
  for (u32 id = 1; id <= GAME_MAX_ID; ++id) {
    const u32 slot = SrvPeekGameSlot(id);
    if (slot == 0 || slot == GAME_ID_RESERVED) continue;
    KGAMEDATA* game = SrvLockGame(slot);
    if (!game) continue;
    char name[GAME_NAME_SIZE];
    // What the entry needs is copied under the lock, so no game stays locked during the send.
    std::memcpy(name, game->szGameName, GAME_NAME_SIZE);
    name[GAME_NAME_SIZE - 1] = 0;
    const u16 count = static_cast<u16>(game->nClients);
    const u16 number = game->wGameId;
    SrvUnlockGame(game);
    SCmdSendGameListEntry(clientId, count, number, name);
  }
  // Number 0xFFFF with no clients and no name ends the list; it is sent even when there are no
  // games.
  SCmdSendGameListEntry(clientId, 0, 0xFFFF, "");
}

namespace {
constexpr u32 kSeedStepMultiplier = 0x6AC690C5u;
constexpr u8 kIdLeaving = 0x05;
constexpr u8 kIdLeft = 0x06;
// A save image is at most 8192 bytes in chunks of 255, each after a delay of
// 5 calls: far fewer calls than this finish it.
constexpr u32 kSaveChunkCallsMax = 1024;

// Keeps the low 16 bits of a nanosecond count, so the value lies in 0 to 65535 and starts over
// every 65536 ns.
u32 PerformanceCounterLow() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<u32>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) & 0xFFFFu;
}

bool IsHosted(const KGAMEDATA* game) { return game->bGameType == 1 || game->bGameType == 2; }
}  // namespace

// Seeds the game, then creates its monster regions and NPC table, in that order on both paths. A
// fixed seed other than -1 goes into both the running seed and dwInitSeed, so the game starts from
// the same values each time.
void SrvInitGameSeed(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  const i32 fixed = SrvGetFixedSeed();
  if (fixed != -1) {
    game->bFixedSeed = 1;
    game->dwInitSeed = static_cast<u32>(fixed);
    SeedInit(&game->tSeed, static_cast<u32>(fixed));
    MonsterRegionsCreate(game);
    NpcProxyTableCreate(game);
    return;
  }
  game->bFixedSeed = 0;
  SeedInit(&game->tSeed, SeedMakeFromTime(PerformanceCounterLow()));
  u32 low = 0, high = 0;
  SeedGet(&game->tSeed, &low, &high);
  // One extra step on the low half, wrapping at 32 bits, with the high half kept: low 1 and high 5
  // give low 0x6AC690CA.
  SeedSet(&game->tSeed, low * kSeedStepMultiplier + high, high);
  // Made from a second clock reading, so unlike on the fixed path it need not match the start of
  // tSeed.
  game->dwInitSeed = SeedMakeFromTime(PerformanceCounterLow());
  MonsterRegionsCreate(game);
  NpcProxyTableCreate(game);
}

// Runs under the caller's game lock. The act is made ready before its data is sent, and the state
// passes through ACT_PREPARED to PLACED around the placing of the player.
void SrvJoinPlaceInAct(KGAMEDATA* game, ClientRecord* client) {
  if (!game || !client) ERROR_HALT(__LINE__);
  LevelEnsureAct(game, ClientGetAct(client));
  LevelSendActInfo(game, client);
  ClientSetState(client, CLIENT_STATE_ACT_PREPARED);
  ClientPlacePlayerInAct(client, ClientGetPlayerUnit(client, 1), game, nullptr, 0, 0);
  ClientSetState(client, CLIENT_STATE_PLACED);
}

void SrvJoinAct(u32 clientId) {
  KGAMEDATA* game = SrvLockGameOfClient(clientId);
  ClientRecord* client = game ? ClientFindById(game, clientId) : nullptr;
  if (!client) {
    if (game) SrvUnlockGame(game);
    SrvLog(6, "[JOIN]  SrvJoinAct: No game found for client(%d)", static_cast<i32>(clientId));
    return;
  }
  // Its character is still on the way from the host.
  if (client->dwClientFlags & CLIENT_FLAG_CHAR_REQUESTED) {
    SrvUnlockGame(game);
    return;
  }
  // A nonzero code is the reason for failure; it is sent to the client before its record is
  // removed.
  if (const u32 code = ClientAddPlayerToGame(client, game, 1)) {
    SCmdSendJoinFailure(clientId, code);
    ClientRemove(game, clientId, 1);
    NetServerBanClient(clientId, __FILE__, __LINE__);
    SrvCloseConnectionLater(clientId, CCMD_CLOSE_DELAY_MS);
    SrvUnlockGame(game);
    return;
  }
  SrvJoinPlaceInAct(game, client);
  SrvUnlockGame(game);
  SrvLog(6, "[JOIN 5] %d clientid, SrvJoinAct: Added to game.", static_cast<i32>(clientId));
}

// Takes a client out of its game with the closing messages and a delayed close. When the client is
// the host, the loop goes on until the game's list is empty.
void SrvRemoveClient(u32 clientId, BOOL notify) {
  KGAMEDATA* game = SrvLockGameOfClient(clientId);
  if (!game) return;
  ClientRecord* client = ClientFindById(game, clientId);
  if (!client) {
    SrvUnlockGame(game);
    return;
  }
  // Read once up front, because the host's own record is removed in the first round.
  const bool host = ClientIsHost(client);
  const bool hosted = IsHosted(game);
  // Saves before anyone is removed, while the characters are still in the game. A type 0 game is
  // saved only when its host leaves.
  if (host || game->bGameType != 0) SrvSaveAllCharacters(game);
  std::vector<u32> removed;
  while (client) {
    const u32 id = client->nClientId;
    SCmdSendByte(client, kIdLeaving);
    // The count bounds the loop while the game is locked: 8192 bytes in chunks of 255 make 33
    // chunks, far below the limit even with the delay between them.
    for (u32 n = 0; hosted && ClientIsSavePending(client) && n < kSaveChunkCallsMax; ++n) SrvSendSaveChunk(client, game);
    SCmdSendByte(client, kIdLeft);
    SrvSendClientBlocks(client, game, 0);
    SCmdSendDisconnect(id);
    u8 left[PLRMSG_EVENT_SIZE];
    // Built before the removal, as it needs the client's name and account, and broadcast after it,
    // so the one leaving is no longer among the receivers.
    PlrMsgBuildClientEvent(left, PLRMSG_EVENT_LEFT, client->szName, client->szAccount);
    ClientRemove(game, id, host ? 0 : 1);
    if (notify) PlrMsgBroadcastEvent(game, left);
    removed.push_back(id);
    // After a host each round takes the new head of the list; for anyone else the loop ends here.
    client = host ? game->pClientList : nullptr;
  }
  SrvUnlockGame(game);
  // Every removed client is closed, not just the last: none of them has a
  // game any more. The replies leave first.
  for (u32 id : removed) SrvCloseConnectionLater(id, hosted ? CCMD_CLOSE_DELAY_MS : 0);
}

void SrvLeaveGame(u32 clientId, u32 reason) {
  KGAMEDATA* game = SrvLockGameOfClient(clientId);
  if (!game) return;
  if (ClientRecord* client = ClientFindById(game, clientId)) SrvKickClient(game, client, reason);
  SrvUnlockGame(game);
}

void SrvForEachInGameClient(KGAMEDATA* game, SrvClientFunction function, void* argument) {
  if (!game || !function) ERROR_HALT(__LINE__);
  ClientRecord* c = game->pClientList;
  while (c) {
    // Read before the call, so the function may remove the client it is given. Removing the
    // following one would leave this pointer stale.
    ClientRecord* next = c->pNextInGame;
    if (ClientGetState(c) == CLIENT_STATE_PLAYING) function(c, argument);
    c = next;
  }
}

// Chooses in this order: a playing host, the client passed in, the first playing client. With none
// of them nothing happens. Choosing the host empties the whole game, and no leaving event is
// broadcast.
void SrvRemoveOneClientOfGame(KGAMEDATA* game, ClientRecord* client) {
  if (!game) ERROR_HALT(__LINE__);
  ClientRecord* first = nullptr;
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame) {
    if (ClientGetState(c) != CLIENT_STATE_PLAYING) continue;
    if (ClientIsHost(c)) {
      client = c;
      break;
    }
    if (!first) first = c;
  }
  if (!client) client = first;
  if (client) SrvRemoveClient(client->nClientId, 0);
}

// The clients are told first, since the message and the visibility test both need the unit, which
// SUnitRemove then takes out of the game.
void SrvRemoveUnitNotifyClients(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit) ERROR_HALT(__LINE__);
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame)
    if (ClientGetState(c) == CLIENT_STATE_PLAYING && ClientSeesUnit(unit, c))
      SCmdSendRemoveUnit(c, unit->eType, unit->dwUnitId);
  SUnitRemove(game, unit);
}
