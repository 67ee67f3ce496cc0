// The server-message dispatcher, the unit message queues and the messages
// that drive the session (game start and end, acts, rooms, the clock) and
// the transport's system messages. Server bytes never stop the program: a
// message that fails a check drops the rest of its buffer with a log line.
#include "VqClient/DRAW/dWeather.h"
#include "VqClient/GAME/Cinematic.h"
#include "VqClient/GAME/Msg.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/ENGINE/GfxCof.h"
#include "VqClient/ENGINE/GfxPreload.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqClient/GAME/MsgItems.h"
#include "VqClient/GAME/MsgStats.h"
#include "VqClient/GAME/MsgUnits.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/UNITS/Units.h"
#include "net/SRC/NetServerMsg.h"
#include "net/SRC/VqNet.h"

namespace {

// ---- what the messages keep ----

struct SaveFileBuffer {
  // Owned here and allocated at the full announced size by the first chunk; null means no transfer
  // is under way.
  u8* bytes;
  u32 count;
  u32 total;
};
SaveFileBuffer gSave{};
u32 gLatency[8] = {};
u32 gActNumber = 0;

// Works with no transfer under way too. It also zeroes the count, so ClientGetSaveFileReceived
// answers 0 after a drop and after a finished file alike.
void DropSaveTransfer() {
  if (gSave.bytes) MEM_FREE(gSave.bytes);
  gSave = SaveFileBuffer{};
}

// ---- session and world messages ----

void OnGameInfo(const u8* m) {
  ClientSetDifficulty(m[NetMsgGameInfo::kDifficulty]);
  GameFlagsSet(KLoad32(m + NetMsgGameInfo::kArenaFlags));
  ClientSetExpansionGame(m[NetMsgGameInfo::kExpansion]);
  ClientSetGameRulesFlag(m[NetMsgGameInfo::kLadder]);
  // Comes last, when the difficulty, flags and expansion setting of this game are already in
  // place.
  UIInitGameScreen();
}

void OnJoinDone(const u8*) { SendShortReply(); }

void OnActInfo(const u8* m) {
  const u32 act = m[NetMsgActInfo::kAct];
  const u32 seed = KLoad32(m + NetMsgActInfo::kMapSeed);
  if (act >= NUM_ACTS) {
    LogPrintf("Server message 0x03 names act %u, which is no act; it is dropped.", act);
    return;
  }
  ClientStartAct(act, seed, KLoad32(m + NetMsgActInfo::kObjectSeed), KLoad16(m + NetMsgActInfo::kTownLevel));
  // Room messages are checked against this number, so it changes only once the act has been
  // accepted and started.
  gActNumber = act;
  ClientLogEvent("recv 0x03 act %u seed 0x%x", act, seed);
  if (GfxIsStarted()) {
    // The old act's cache is freed before the new pack is loaded; without graphics started neither
    // step is needed.
    GfxFreeActCofCache();
    GfxLoadActCofPack(act);
  }
}

void OnStartAct(const u8*) {
  // Having a room also implies a controlled unit, which is read below without a null check of its
  // own.
  if (!GetPlayerRoom()) {
    LogPrintf("Server message 0x04 came while the controlled unit stands in no room; it is dropped.");
    return;
  }
  ClientSetStarted(1);
  ClientSetLoading(0);
  GfxPreloadForLoading();
  Unit* control = GetPlayerUnit();
  if (control->eType == UNIT_PLAYER && control->uTypeData) {
    PlayerData* d = UnitGetPlayerData(control);
    // Forgets an interaction begun before the act change, whose target may no longer exist.
    d->dwInteractPending = d->dwInteractKind = d->dwInteractUnitType = d->dwInteractUnitId = 0;
  }
}

void OnDropAct(const u8*) {
  // The counterpart of OnStartAct: it leaves the client loading and not started until message 0x04
  // arrives.
  EnvFreeImages();
  PoolSystemTrim(nullptr);
  ClientSetStarted(0);
  ClientSetLoading(1);
}

void OnGameEnds(const u8*) {
  const u32 type = ClientGetGameType();
  // Types 7 and 9 show code 8 unless the player asked to leave; types 2 and 3 show code 7 once the
  // game has started. In other cases the game ends without a message, which is why the ending is
  // also set below.
  if ((type == 7 || type == 9) && !ClientIsLeaveRequested())
    ClientEndGameWithCode(8);
  else if ((type == 2 || type == 3) && ClientIsStarted())
    ClientEndGameWithCode(7);
  ClientSetGameEnding();
}

// The level of a room message, when the client's act can hold it.
bool RoomLevelUsable(const u8* m, i32* level) {
  *level = m[NetMsgRoom::kLevel];
  if (!ClientGetCurrentAct()) {
    LogPrintf("Server message 0x%02x came before any act; it is dropped.", m[0]);
    return false;
  }
  // The record is looked up first, so the act is asked only for a level that exists. The act must
  // match the last one started, or a room would be activated in the wrong act.
  if (!DataTablesGetLevelsRecord(*level) || static_cast<u32>(DungeonGetActFromLevelId(*level)) != gActNumber) {
    LogPrintf("Server message 0x%02x names level %d, which the act does not hold; it is dropped.", m[0], *level);
    return false;
  }
  return true;
}

void OnRoomLoad(const u8* m) {
  i32 level;
  if (!RoomLevelUsable(m, &level)) return;
  DungeonClientActivateRoom(ClientGetCurrentAct(), level, KLoad16(m + NetMsgRoom::kTileX),
                            KLoad16(m + NetMsgRoom::kTileY), GetPlayerRoom());
}

void OnRoomUnload(const u8* m) {
  i32 level;
  if (!RoomLevelUsable(m, &level)) return;
  DungeonClientReleaseRoom(ClientGetCurrentAct(), level, KLoad16(m + NetMsgRoom::kTileX),
                           KLoad16(m + NetMsgRoom::kTileY), GetPlayerRoom());
}

void OnEnvironment(const u8* m) {
  Unit* control = GetPlayerUnit();
  WorldAct* act = ClientGetCurrentAct();
  // Ignored without a log line when the controlled unit is not in the current act.
  if (!control || !act || control->pAct != act) return;
  const i32 phase = static_cast<i32>(KLoad32(m + NetMsgEnvironment::kA));
  const i32 angle = static_cast<i32>(KLoad32(m + NetMsgEnvironment::kB));
  // Both values are read as signed, so 0x80000000 and above turn negative and are refused along
  // with phases past the cycle.
  if (phase < 0 || phase >= NUM_CYCLES || angle < 0) {
    LogPrintf("Server message 0x53 names phase %d at %d, which the cycle lacks; it is dropped.", phase, angle);
    return;
  }
  EnvSetTimeOfDay(act, GetPlayerRoom(), phase, angle, m[NetMsgEnvironment::kC]);
  ClientObjectsRefreshTimeOfDay();
  ItemRecheckUnit(control);
}

void OnCinematic(const u8* m) {
  // The number comes from the server: one past the table is dropped.
  if (m[1] >= CLIENT_CINEMATICS) {
    LogPrintf("Server message 0x61 names cinematic %u, which is none; it is dropped.", m[1]);
    return;
  }
  ClientPlayCinematic(m[1]);
  ClientReadResolution();
}

void OnAfterPlace(const u8*) {
  if (GfxIsStarted()) GfxLoadActCofPack(gActNumber);
}

void OnLatencyAnswer(const u8* m) {
  for (u32 i = 0; i < 8; ++i) gLatency[i] = KLoad32(m + 1 + 4 * i);
  // Slot 4 gets the local arrival tick in place of the value the server sent at offset 17.
  gLatency[4] = PlatGetTickCount();
  // The running round-trip average comes with the latency probe's sender.
}

// ---- units ----

// Rows of the unit messages that are not built yet: accepted, no effect.
void NotBuiltYet(const u8*) {}
// Does nothing, but being non-null it makes the dispatcher queue the message, and the replay
// accept it.
void NotBuiltYetUnit(Unit*, const u8*) {}

// ---- the table ----

constexpr bool IsUnitBound(u32 id) { return (id >= 0x0C && id <= 0x10) || id == 0x4C || id == 0x4D || (id >= 0x67 && id <= 0x72); }
// Ids the server sends that the client accepts without any effect.
constexpr bool WithoutEffect(u32 id) {
  return (id >= 0x12 && id <= 0x14) || id == 0x24 || id == 0x25 || id == 0x45 || id == 0x54 || id == 0x66;
}

// Built in layers, later ones overwriting earlier: sizes, placeholders, the handlers named here,
// then the stat and item rows. Ids without effect keep null handlers but have a size, so the
// dispatcher can step over them.
constexpr ServerMessageTableType MakeTable() {
  ServerMessageTableType t{};
  for (u32 id = 0; id < SERVER_MESSAGE_ROWS; ++id) {
    t[id].size = kNetServerMessageSizes[id];
    if (t[id].size == 0) continue;
    if (IsUnitBound(id))
      t[id].unitHandler = NotBuiltYetUnit;
    else if (!WithoutEffect(id) && id != 0x00)
      t[id].handler = NotBuiltYet;
  }
  t[0x01].handler = OnGameInfo;
  t[0x02].handler = OnJoinDone;
  t[0x03].handler = OnActInfo;
  t[0x04].handler = OnStartAct;
  t[0x05].handler = OnDropAct;
  t[0x06].handler = OnGameEnds;
  t[0x07].handler = OnRoomLoad;
  t[0x08].handler = OnRoomUnload;
  t[0x09].handler = OnUnitAppear;
  t[0x0A].handler = OnUnitRemove;
  t[0x0B].handler = OnOwnUnit;
  // These unit-bound ids share one handler; 0x6E to 0x72 are not named here and keep the
  // placeholder.
  for (u32 id : {0x0Cu, 0x0Du, 0x0Eu, 0x0Fu, 0x10u, 0x4Cu, 0x4Du, 0x67u, 0x68u, 0x69u, 0x6Au, 0x6Bu, 0x6Cu, 0x6Du})
    t[id].unitHandler = OnUnitModeMessage;
  t[0x11].handler = OnUnitOverlay;
  t[0x15].handler = OnUnitSetPosition;
  t[0x16].handler = OnUnitPositions;
  t[0x18].handler = OnPlayerVitals;
  t[0x2C].handler = OnUnitSound;
  t[0x51].handler = OnObjectAppear;
  t[0x73].handler = OnMissileAppear;
  t[0x95].handler = OnPlayerVitals;
  t[0x96].handler = OnPlayerVitals;
  t[0x98].handler = OnMonsterValue;
  t[0xA4].handler = OnMonsterClassPreload;
  t[0xAC].handler = OnMonsterAppear;
  t[0x53].handler = OnEnvironment;
  t[0x59].handler = OnPlayerAppear;
  t[0x61].handler = OnCinematic;
  t[0x7E].handler = OnAfterPlace;
  t[0x8F].handler = OnLatencyAnswer;
  ClientStatMessageRows(t);
  ClientItemMessageRows(t);
  return t;
}

}  // namespace

// Evaluated at compile time, so it is ready before any code runs, and whatever MakeTable calls has
// to stay constexpr.
constexpr ServerMessageTableType ServerMessageTable = MakeTable();

namespace {

// One slot size serves every unit-bound message: the largest, 21 bytes, plus 5 gives 26. The
// assertion below stops the build when a changed message size moves it.
constexpr u32 ComputeSlotSize() {
  i32 largest = 0;
  for (u32 id = 0; id < SERVER_MESSAGE_ROWS; ++id)
    if (IsUnitBound(id) && ServerMessageTable[id].size > largest) largest = ServerMessageTable[id].size;
  return static_cast<u32>(largest) + 5;
}
constexpr u32 kSlotSize = ComputeSlotSize();
static_assert(kSlotSize == 26, "the largest unit-bound message is 21 bytes");

// The unit a unit-bound message is about; null when the client knows none.
Unit* AddressedUnit(const u8* m) {
  // Ids 0x67 to 0x6D carry only a unit id at byte 1 and mean a monster. The lower ids carry the
  // type at byte 1 and the id at bytes 2-5.
  if (m[0] >= 0x67 && m[0] <= 0x6D) return FindClientUnit(KLoad32(m + 1), UNIT_MONSTER);
  if (m[0] >= 0x6E) return nullptr;  // no unit reference
  return FindClientUnit(KLoad32(m + 2), m[1]);
}

}  // namespace

u32 UnitMessageSlotSize() { return kSlotSize; }

// Walks the buffer message by message. Plain handlers run at once, while unit-bound messages are
// copied to their unit's queue and run at UnitMessageQueueReplay, so the two kinds do not keep
// their order relative to each other.
void DispatchServerMessages(const u8* buffer, i32 length) {
  if (!buffer || length <= 0) return;
  const u32 total = static_cast<u32>(length);
  for (u32 at = 0; at < total;) {
    const u8* m = buffer + at;
    const u32 left = total - at;
    const NetSize s = NetServerMessageSize(m, left);
    // No length, or more than is left: the rest of the buffer is dropped.
    if (s.kind != NetSizeKind::kSize || s.size == 0 || s.size > left) return;
    if (m[0] >= SERVER_MESSAGE_ROWS) {
      LogPrintf("Server message 0x%02x came in the game queue; the rest of its buffer is dropped.", m[0]);
      return;
    }
    const ServerMessageRow& row = ServerMessageTable[m[0]];
    // Handlers read at fixed offsets without knowing the length, so a message whose size differs
    // from its row must not reach them.
    if (row.size != SERVER_MESSAGE_VARIABLE && static_cast<u32>(row.size) != s.size) {
      LogPrintf("Server message 0x%02x is %u bytes where the table has %d; the rest of its buffer is dropped.", m[0],
                s.size, row.size);
      return;
    }
    if (row.unitHandler) {
      // A message for an unknown unit is skipped quietly and the walk goes on; only a failed
      // append drops the rest.
      if (Unit* unit = AddressedUnit(m)) {
        if (!UnitMessageQueueAppend(unit, m, s.size)) {
          LogPrintf("Server message 0x%02x does not fit a unit's queue; the rest of its buffer is dropped.", m[0]);
          return;
        }
      }
    }
    if (row.handler) row.handler(m);
    at += s.size;
  }
}

bool UnitMessageQueueAppend(Unit* unit, const u8* message, u32 length) {
  if (length > kSlotSize) return false;
  UnitMessageQueue* q = ClientUnitGetQueuedMessage(unit);
  // Grows while one slot is still free, so count stays below capacity: the first message makes 5
  // slots, and the fifth finds count 4 and moves to 10.
  if (!q || q->count + 1 == q->capacity) {
    if (!q) {
      q = static_cast<UnitMessageQueue*>(MEM_ALLOC(sizeof(UnitMessageQueue)));
      *q = UnitMessageQueue{};
      ClientUnitSetQueuedMessage(unit, q);
    }
    const u32 capacity = q->capacity + 5;
    auto* slots = static_cast<u8*>(MEM_ALLOC(capacity * kSlotSize));
    std::memset(slots, 0, capacity * kSlotSize);
    if (q->slots) {
      std::memcpy(slots, q->slots, q->capacity * kSlotSize);
      MEM_FREE(q->slots);
    }
    q->slots = slots;
    q->capacity = capacity;
  }
  std::memcpy(q->slots + q->count * kSlotSize, message, length);
  ++q->count;
  return true;
}

void UnitMessageQueueReplay(Unit* unit) {
  UnitMessageQueue* q = ClientUnitGetQueuedMessage(unit);
  if (!q) return;
  // Read before any handler runs, because a handler may remove the unit and these are needed to
  // look it up again.
  const u32 id = unit->dwUnitId, type = unit->eType;
  const bool local = unit->dwFlags & UNIT_FLAG_LOCAL;
  if (q->count > q->capacity) {
    LogPrintf("A unit's message queue holds %u of %u slots; it is emptied.", q->count, q->capacity);
    // Brings the count back within the allocation, so the clearing below does not run past the
    // slots.
    q->count = q->capacity;
  } else {
    for (u32 i = 0; i < q->count; ++i) {
      const u8* slot = q->slots + i * kSlotSize;
      // The message's length is not stored with it, so it is worked out again from the slot, with
      // the whole slot as the limit.
      const NetSize s = NetServerMessageSize(slot, kSlotSize);
      if (s.kind != NetSizeKind::kSize) return;
      const ServerMessageRow* row = slot[0] < SERVER_MESSAGE_ROWS ? &ServerMessageTable[slot[0]] : nullptr;
      if (!row || !row->unitHandler || (row->size != SERVER_MESSAGE_VARIABLE && static_cast<u32>(row->size) != s.size)) {
        LogPrintf("A unit's queue holds message 0x%02x, which no unit takes; the queue is emptied.", slot[0]);
        break;
      }
      row->unitHandler(unit, slot);
      // A handler that removed its unit took the queue with it.
      if ((local ? FindLocalClientUnit(id, type) : FindClientUnit(id, type)) != unit) return;
    }
  }
  // The slots are kept for the next messages, zeroed so that a shorter one leaves no old bytes
  // behind it.
  std::memset(q->slots, 0, q->count * kSlotSize);
  q->count = 0;
}

void UnitMessageQueueFree(Unit* unit) {
  UnitMessageQueue* q = ClientUnitGetQueuedMessage(unit);
  if (!q) return;
  if (q->slots) MEM_FREE(q->slots);
  MEM_FREE(q);
  // Without this the unit would keep a pointer to freed memory; with it a later append starts a
  // new queue.
  ClientUnitSetQueuedMessage(unit, nullptr);
}

// ---- system messages ----

void ClientHandleSystemMessage(const u8* message, i32 length) {
  if (!message || length < 1) return;
  switch (message[0]) {
    case NET_S2C_CONNECTION:
      ClientSetConnected(1);
      break;
    case NET_S2C_DISCONNECTED:
      ClientSetConnected(0);
      break;
    case NET_S2C_SAVE_CHUNK:
      ClientAddSaveFileChunk(message, static_cast<u32>(length));
      break;
    case NET_S2C_JOIN_FAILED:
      // One byte of id and four of failure code; a shorter message is ignored.
      if (length >= 5) ClientHandleJoinFailure(KLoad32(message + 1));
      break;
    default:
      break;
  }
}

// Gathers a save file from chunks: byte 1 is the data length, byte 2 marks a fresh start, bytes
// 3-6 give the whole size and the data begins at 7. A file of 600 bytes may come as 255, 255 and
// 90.
void ClientAddSaveFileChunk(const u8* m, u32 length) {
  if (length < 7) return;
  const u32 n = m[1];
  const u32 total = KLoad32(m + 3);
  if (n + 7 > length) {
    LogPrintf("A save-file chunk of %u bytes came in a message of %u; the transfer is dropped.", n, length);
    DropSaveTransfer();
    return;
  }
  // A start mark while bytes are held gives up the old transfer; without one the chunk continues
  // it.
  if (gSave.bytes && m[2]) DropSaveTransfer();
  // Checked before the allocation below, whose size comes straight from the message.
  if (total == 0 || total > CLIENT_SAVE_FILE_MAX) {
    LogPrintf("A save file of %u bytes was announced; the transfer is dropped.", total);
    DropSaveTransfer();
    return;
  }
  if (!gSave.bytes) {
    gSave.bytes = static_cast<u8*>(MEM_ALLOC(total));
    gSave.count = 0;
    gSave.total = total;
  }
  // Each chunk has to repeat the size of the first, and its data must fit in what is left of the
  // buffer.
  if (total != gSave.total || gSave.count + n > gSave.total) {
    LogPrintf("A save-file chunk runs past the %u bytes announced; the transfer is dropped.", gSave.total);
    DropSaveTransfer();
    return;
  }
  if (n) std::memcpy(gSave.bytes + gSave.count, m + 7, n);
  gSave.count += n;
  // Written once, when the last byte is in. The buffer is then dropped whether or not the write
  // succeeded.
  if (gSave.count == gSave.total) {
    ClientWriteSaveFile(gSave.bytes, gSave.count);
    DropSaveTransfer();
  }
}

u32 ClientGetSaveFileReceived() { return gSave.count; }

bool ClientWriteSaveFile(const u8* bytes, u32 count) {
  const char* name = ClientGetSettings().userName;
  // A name is a file name, never a path.
  if (!name[0] || std::strstr(name, "..") || std::strpbrk(name, "/\\")) {
    LogPrintf("The character name \"%s\" is no save name; the save file is not written.", name);
    return false;
  }
  if (count < 8 || KLoad32(bytes) != CLIENT_SAVE_SIGNATURE) return false;
  const u32 version = KLoad32(bytes + 4);
  // This minimum also covers the status word read below, at offset 24 up to version 91 and at 36
  // after it.
  const u32 need = version <= 91 ? 130 : 335;
  if (count < need) return false;
  // Updated before the file is written, so the start options have the new status even if writing
  // fails.
  if (StartOptions* o = ClientGetStartOptions())
    startfields::SetCharacterStatus(o, KLoad16(bytes + (version <= 91 ? 24 : 36)));
  char folder[1024];
  if (!SysGetSavePath(folder, sizeof(folder))) return false;
  char path[1024 + 32];
  std::snprintf(path, sizeof(path), "%s%s.vqs", folder, name);
  const std::string host = PlatPathToHost(path);
  const std::string hostFolder = PlatPathToHost(folder);
  if (!hostFolder.empty()) PlatMakeDirs(hostFolder.c_str());
  if (host.empty() || !PlatFileWriteAtomic(host.c_str(), bytes, count)) {
    LogPrintf("The save file %s could not be written.", path);
    return false;
  }
  return true;
}

// Maps 1-6 to 0-5, 7-21 to 10-24 and 23-26 to 25-28; the others, such as 0 and 22, become 9. No
// result exceeds CLIENT_END_CODE_MAX.
u32 ClientJoinFailureEndCode(u32 failure) {
  if (failure >= 1 && failure <= 6) return failure - 1;
  if (failure >= 7 && failure <= 21) return failure + 3;
  if (failure >= 23 && failure <= 26) return failure + 2;
  return 9;
}

void ClientHandleJoinFailure(u32 failure) {
  const u32 code = ClientJoinFailureEndCode(failure);
  LogPrintf("The server refused the game with failure code %u; the game ends with end code %u.", failure, code);
  // Has no effect when an ending is already under way, although the refusal is still logged.
  ClientEndGameWithCode(code);
}

// The parameter is a reference to an array, so sizeof covers all eight values and not a pointer.
void ClientGetLatencyValues(u32 (&out)[8]) { std::memcpy(out, gLatency, sizeof(out)); }
u32 ClientGetActNumber() { return gActNumber; }

// Drops a half-received save file so that its bytes cannot mix with the next transfer. The latency
// values are kept.
void ClientMessagesReset() {
  DropSaveTransfer();
  gActNumber = 0;
}
