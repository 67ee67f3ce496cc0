// The server's unit messages. A message that names a unit the client does
// not know is dropped; a message whose contents fail a check is dropped with
// a log line, never halting the client.
#include "VqClient/UNIT/Missile.h"
#include "VqClient/GAME/MsgUnits.h"

#include <cstring>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/ENGINE/GfxPreload.h"
#include "VqClient/ENGINE/PalShift.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/UI/Automap.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/Player.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "net/SRC/NetServerMsg.h"

namespace {

constexpr u32 kHoldAfterMoveMs = 3000;
// Tick time in ms, 0 until the controlled player's first jump. OnUnitSetPosition raises it, and
// ClientGetHoldUntil hands it out.
u32 gHoldUntil = 0;

// Reads the head shared by its callers' messages: the unit type in byte 1 and a 32-bit id from
// byte 2. The result is null for a unit the client does not know, so callers test it before any
// use.
Unit* Addressed(const u8* m) { return FindClientUnit(KLoad32(m + 2), m[1]); }

void Command(Unit* unit, u32 command, ClientModeParams& p) { ClientUnitModeFromMessage(unit, command, &p, 1); }

// Monster commands that carry no path parameters take path type 2, no P5 and
// largest distance 4.
void MonsterDefaults(ClientModeParams& p) {
  // Slots 0, 1, 2 and 6 are left alone, so a caller may fill them before this call.
  p.p[3] = 2;
  p.p[4] = 0;
  p.p[5] = 4;
}

}  // namespace

u32 ClientGetHoldUntil() { return gHoldUntil; }

// Only the low eight bits count, and the result runs from -127 to 128. For example 0x05 gives 5,
// 0xFF gives 255 - 256 = -1, and 0x80 gives 128 - 256 + 256 = 128.
i32 ClientSignedDelta(u32 byte) {
  byte &= 0xFF;
  return byte < 0x80 ? static_cast<i32>(byte) : static_cast<i32>(byte) - 256 + (byte == 0x80 ? 256 : 0);
}

// Object classes come from the server; the objects table's getter halts on
// one it lacks.
namespace {
// With a count of n the classes 0 to n - 1 pass. The argument is unsigned, so one upper bound is
// the whole test.
bool ObjectClassKnown(u32 cls) { return cls < static_cast<u32>(DataTablesGetObjectsCount()); }
}  // namespace

// The class travels in one byte here, so an object class above 255 can only arrive through
// OnObjectAppear, whose class field has 16 bits. The type is checked before anything is created,
// because it also decides how the value byte is read.
void OnUnitAppear(const u8* m) {
  const u32 type = m[NetMsgUnitAppear::kType];
  // Monsters come only through the monster creation.
  if (type == UNIT_MONSTER || type >= CLIENT_UNIT_TYPES) {
    LogPrintf("Server message 0x09 names unit type %u, which it cannot make; it is dropped.", type);
    return;
  }
  if (type == UNIT_OBJECT && !ObjectClassKnown(m[NetMsgUnitAppear::kValue])) {
    LogPrintf("Server message 0x09 names object class %u, which the table lacks; it is dropped.", m[6]);
    return;
  }
  ClientCreateUnit(KLoad32(m + NetMsgUnitAppear::kUnitId), m[NetMsgUnitAppear::kValue],
                   KLoad16(m + NetMsgUnitAppear::kX), KLoad16(m + NetMsgUnitAppear::kY), type, 0);
}

void OnUnitRemove(const u8* m) {
  // The type must be tested along with the id: a match with the hireling's id counts only when the
  // message names a monster.
  const u32 id = KLoad32(m + NetMsgUnitRef::kUnitId), type = m[NetMsgUnitRef::kType];
  // The controlled player's hireling stays.
  if (type == UNIT_MONSTER && RosterFindPetId(GetPlayerUnit(), ROSTER_PET_HIRELING, 1) == id) return;
  RemoveClientUnit(id, type);
}

// The unit must already exist when this message comes, since nothing is created here. Handlers
// that work on GetPlayerUnit, such as OnPlayerVitals, act on this unit from then on.
void OnOwnUnit(const u8* m) {
  const u32 id = KLoad32(m + NetMsgUnitRef::kUnitId);
  Unit* unit = FindClientUnit(id, m[NetMsgUnitRef::kType]);
  if (!unit) return;
  SetPlayerUnit(unit);
  ClientLogEvent("control %u", id);
}

void OnUnitOverlay(const u8* m) {
  Unit* unit = Addressed(m);
  if (!unit) return;
  ClientUnitAddTimedOverlay(unit, KLoad16(m + NetMsgUnitValue::kValue), 0);
}

void OnUnitSetPosition(const u8* m) {
  Unit* unit = Addressed(m);
  if (!unit) return;
  ClientUnitSetPosition(unit, KLoad16(m + NetMsgSetPosition::kX), KLoad16(m + NetMsgSetPosition::kY),
                        m[NetMsgSetPosition::kFlag]);
  // The room is looked up after the move, because the act below is derived from the place the unit
  // now stands in. Without a room there is no level to ask, so the act fields and the path flags
  // stay as they were.
  GameRoom* room = UnitGetRoom(unit);
  if (!room) {
    LogPrintf("Server message 0x15 left unit %u in no room; its act stays.", unit->dwUnitId);
    return;
  }
  // The act number is found by way of the room's level, while the act pointer is the client's
  // current act.
  unit->nAct = static_cast<u8>(DungeonGetActFromLevelId(DungeonGetLevelId(room)));
  unit->pAct = ClientGetCurrentAct();
  // Players get their footprint worked out again and then a new block mask; monsters only get a
  // footprint flag, and only while alive. A dead monster keeps the path settings it has.
  if (unit->eType == UNIT_PLAYER) {
    PathRecalcUnitFootprint(unit);
    PathSetBlockMask(static_cast<UnitPath*>(unit->hPath), 0x1C09);
  } else if (unit->eType == UNIT_MONSTER && !ClientUnitIsDead(unit)) {
    PathChangeFootprintFlag(static_cast<UnitPath*>(unit->hPath), 0x100);
  }
  if (unit == GetPlayerUnit()) {
    // The jump is no walk: the automap waits until the new place has settled.
    AutomapSkipUpdates();
    const u32 until = PlatGetTickCount() + kHoldAfterMoveMs;
    // The signed difference keeps the order right when the 32-bit tick count wraps: from
    // 0xFFFFFF00 to 0x00000500 the difference is 0x600, or 1536, so the later time still wins. The
    // hold time is never moved back by this test.
    if (static_cast<i32>(until - gHoldUntil) > 0) gHoldUntil = until;
  }
}

void OnUnitPositions(const u8* m) {
  const u32 length = KLoad16(m + 1);
  const u32 n = m[3];
  // The head takes four bytes (id, 16-bit length, count) and each record nine, so two records need
  // a length of exactly 22. A mismatch drops the whole message before any unit is moved.
  if (n == 0 || length != 4 + 9 * n) {
    LogPrintf("Server message 0x16 of %u bytes holds %u records; it is dropped.", length, n);
    return;
  }
  for (u32 i = 0; i < n; ++i) {
    const u8* r = m + 4 + 9 * i;
    // A record is a type byte, a 32-bit id, and 16-bit x and y. A record for an unknown unit is
    // skipped and the rest still apply.
    if (Unit* unit = FindClientUnit(KLoad32(r + 1), r[0]))
      ClientUnitSetModeFromServer(unit, KLoad16(r + 5), KLoad16(r + 7), CLIENT_REPORT_TOLERANT, 0, 0);
  }
}

// Three messages share one bit-packed layout with optional parts: 0x96 leaves out life and mana,
// and only 0x18 has the two 7-bit values. The reads below must keep their order, since each starts
// where the last one ended.
void OnPlayerVitals(const u8* m) {
  Unit* unit = GetPlayerUnit();
  if (!unit) return;
  const u8 id = m[0];
  // The sizes are the bit totals rounded up to bytes. 0x18 has 8 + 45 + 14 + 32 + 16 = 115 bits,
  // so 15 bytes; 0x95 has 101 bits, so 13; 0x96 has 71 bits, so 9.
  const i32 size = id == 0x18 ? 15 : id == 0x95 ? 13 : 9;
  u8 bytes[15];
  std::memcpy(bytes, m, static_cast<size_t>(size));
  BitBuffer b;
  BitBufferInit(&b, bytes, size);
  // Skips the message id, which is part of the copied bytes.
  BitBufferReadBits(&b, 8);
  u32 life = 0;
  if (id != 0x96) {
    life = BitBufferReadBits(&b, 15);
    const u32 mana = BitBufferReadBits(&b, 15);
    // These stats are kept in 256ths of a point while the message sends whole points, hence the
    // shift: 100 points are stored as 25600.
    StatsSetUnitStat(unit, 6, static_cast<i32>(life << 8), 0);
    StatsSetUnitStat(unit, 8, static_cast<i32>(mana << 8), 0);
  }
  StatsSetUnitStat(unit, 10, static_cast<i32>(BitBufferReadBits(&b, 15) << 8), 0);
  if (id == 0x18) {
    StatsSetUnitStat(unit, 74, static_cast<i32>(BitBufferReadBits(&b, 7)), 0);
    StatsSetUnitStat(unit, 26, static_cast<i32>(BitBufferReadBits(&b, 7)), 0);
  }
  const i32 x = static_cast<i32>(BitBufferReadBits(&b, 16));
  const i32 y = static_cast<i32>(BitBufferReadBits(&b, 16));
  const i32 dx = ClientSignedDelta(BitBufferReadBits(&b, 8));
  const i32 dy = ClientSignedDelta(BitBufferReadBits(&b, 8));
  // The two heading bytes are offsets from the position just read, so the last two arguments are a
  // point on the map: x 5000 with byte 0xFE gives 4998.
  ClientUnitSetModeFromServer(unit, x, y, CLIENT_REPORT_TOLERANT, x + dx, y + dy);
  // A living value for a player still in the dead mode brings the player back: the mode is changed
  // and the death flags are reset with it. 0x96 carries no life, so it can never do this.
  if (id != 0x96 && life != 0 && unit->dwMode == PLRMODE_DEAD) {
    ClientUnitSetMode(unit, PLRMODE_TOWNNEUTRAL);
    ClientUnitResetDeathFlags(unit);
  }
}

// The unit is not looked up here; its id and type go on to the sound code as they came.
void OnUnitSound(const u8* m) {
  UnitSndPlayEventSound(KLoad32(m + NetMsgUnitWord::kUnitId), m[NetMsgUnitWord::kType],
                        KLoad16(m + NetMsgUnitWord::kValue));
}

// Monsters are refused here as in OnUnitAppear, and the object class is checked before the create
// call because the objects table halts on a class it lacks.
void OnObjectAppear(const u8* m) {
  const u32 type = m[NetMsgObjectAppear::kType];
  const u32 cls = KLoad16(m + NetMsgObjectAppear::kClass);
  if (type >= CLIENT_UNIT_TYPES || type == UNIT_MONSTER || (type == UNIT_OBJECT && !ObjectClassKnown(cls))) {
    LogPrintf("Server message 0x51 names type %u class %u, which it cannot make; it is dropped.", type, cls);
    return;
  }
  ClientCreateObject(KLoad32(m + NetMsgObjectAppear::kUnitId), cls, KLoad16(m + NetMsgObjectAppear::kX),
                     KLoad16(m + NetMsgObjectAppear::kY), type, 0, m[NetMsgObjectAppear::kA], m[NetMsgObjectAppear::kB]);
}

void OnPlayerAppear(const u8* m) {
  // The buffer is one byte longer than the name field and starts as zeros, so a name that fills
  // the whole field still ends in a zero.
  char name[NET_MSG_NAME_FIELD + 1] = {};
  std::memcpy(name, m + NetMsgPlayerAppear::kName, NET_MSG_NAME_FIELD);
  ClientCreatePlayer(KLoad32(m + NetMsgPlayerAppear::kPlayerId), m[NetMsgPlayerAppear::kClass],
                     KLoad16(m + NetMsgPlayerAppear::kX), KLoad16(m + NetMsgPlayerAppear::kY), name);
}

void OnMissileAppear(const u8* m) { ClientCreateMissileFromMessage(m); }

void OnMonsterValue(const u8* m) { MonsterClientSetOwnerFromMessage(m); }

void OnMonsterClassPreload(const u8* m) {
  // The class comes from 16 bits and cannot be negative, so only the upper bound is tested. A
  // class past the table is ignored without a log line.
  const i32 cls = KLoad16(m + 1);
  if (cls < DataTablesGetMonStatsCount()) GfxPreloadMonsterClass(cls, 0);
}

// The first 13 bytes are fixed: id, class, position, life and the length of the whole message. A
// bit stream follows, holding the mode and then optional groups, each behind a one-bit flag. The
// groups up to the modifiers are read before the monster is created, as they are arguments of its
// creation; the owner and the stats are set on the finished unit.
void OnMonsterAppear(const u8* m) {
  const u32 length = m[12];
  if (length < 13) {
    LogPrintf("Server message 0xAC says it is %u bytes; it is dropped.", length);
    return;
  }
  const i32 cls = KLoad16(m + 5);
  if (!DataTablesGetMonStatsRecord(cls)) {
    LogPrintf("Server message 0xAC names monster class %d, which the table lacks; it is dropped.", cls);
    return;
  }
  // The length is one byte and at least 13 here, so at most 255 - 13 = 242 bytes are copied.
  u8 bytes[256];
  std::memcpy(bytes, m + 13, length - 13);
  BitBuffer b;
  BitBufferInit(&b, bytes, static_cast<i32>(length - 13));
  ClientMonsterRecord r{KLoad32(m + 1), static_cast<u32>(cls), KLoad16(m + 7), KLoad16(m + 9), 0, 0xFFFFFFFFu, 0};
  r.mode = BitBufferReadBits(&b, 4);
  u8 components[16] = {};
  bool hasComponents = false;
  if (BitBufferReadBits(&b, 1)) {
    const MonStats2Record* row2 = DataTablesGetMonStats2Record(cls);
    // The width of each component depends on this row. Without it the rest of the stream cannot be
    // read, so the monster is not created.
    if (!row2) return;
    hasComponents = true;
    for (u32 i = 0; i < 16; ++i) {
      const u32 c = row2->anVariantCount[i];
      // A slot takes one bit for up to two variants, otherwise the bits needed for the highest
      // index. Three variants make 2 the highest, which takes 2 bits; five make it 4, which takes
      // 3.
      i32 bits = 1;
      if (c >= 3)
        for (bits = 0; (c - 1) >> bits; ++bits) {
        }
      components[i] = static_cast<u8>(BitBufferReadBits(&b, bits));
    }
  }
  // Holds eight modifiers and a closing zero, which stays in place because the loop below never
  // writes the ninth entry.
  u8 modifiers[9] = {};
  bool hasModifiers = false;
  u32 seedWord = 0;
  i32 superUnique = 0;
  if (BitBufferReadBits(&b, 1)) {
    // The list gives the flags in stream order, one bit each, which is not the order of their
    // values; sorting it would assign the bits to the wrong flags. The super unique number follows
    // only if flag 2 was set.
    for (u32 flag : {4u, 8u, 2u, 16u, 64u})
      if (BitBufferReadBits(&b, 1)) r.typeFlags |= flag;
    if (r.typeFlags & 2) superUnique = BitBufferReadSigned(&b, 16);
    u32 n = 0;
    for (;;) {
      const u8 mod = static_cast<u8>(BitBufferReadBits(&b, 8));
      if (mod == 0) break;
      // A zero byte ends the list, so this test is reached only by a further modifier. Eight are
      // accepted, and a ninth or a stream that has run out drops the message before a monster is
      // made.
      if (n == 8 || b.bOverflow) {
        LogPrintf("Server message 0xAC holds more than eight modifiers; it is dropped.");
        return;
      }
      modifiers[n++] = mod;
    }
    hasModifiers = true;
    // Sixteen bits are taken from the stream but only the low eight are kept; reading fewer would
    // shift everything after them.
    seedWord = BitBufferReadBits(&b, 16) & 0xFF;
    if (BitBufferReadBits(&b, 1)) r.value = BitBufferReadBits(&b, 32);
  }
  // The component and modifier arrays are handed over only if their group was in the message; null
  // tells the two cases apart.
  PalShiftLoadClass(static_cast<i32>(r.classId));
  Unit* monster = ClientCreateMonster(&r, hasComponents ? components : nullptr, hasModifiers ? modifiers : nullptr,
                                      seedWord, superUnique, 0);
  if (!monster) return;
  // Both values are in 256ths, and 0x8000 is 128 points, so the life byte works as a fraction of
  // 128. A byte of 64 gives 0x4000, half of the full value.
  StatsSetUnitStat(monster, 7, 0x8000, 0);
  StatsSetUnitStat(monster, 6, m[11] << 8, 0);
  // The start value is made from the position alone, cut to 16 bits; message 0x6D later adds one
  // to it for each move.
  StatsSetUnitStat(monster, STATS_ACTION_SEED, (r.x + r.y) & 0xFFFF, 0);
  if (BitBufferReadBits(&b, 1)) {
    monster->dwFlagsEx |= UNIT_FLAGEX_HAS_OWNER;
    monster->dwOwnerType = UNIT_PLAYER;
    monster->dwOwnerId = BitBufferReadBits(&b, 31);
  }
  if (BitBufferReadBits(&b, 1)) {
    for (;;) {
      const u32 stat = BitBufferReadBits(&b, 9);
      if (stat == 511 || b.bOverflow) break;
      const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(static_cast<i32>(stat));
      // The width of a value comes from its row, so after a stat without a row or width the next
      // entry cannot be found and reading ends. Stats already set stay, and so does the monster.
      if (!row || row->nSendBits == 0) break;
      const i32 param = row->nSendParamBits > 0 ? BitBufferReadSigned(&b, row->nSendParamBits) : 0;
      // A value of fewer than 32 bits needs its sign extended if the stat is signed. At the full
      // 32 bits the cast alone gives the same result.
      const bool signedSend = row->nSendBits < 32 && (row->dwFlags & STAT_FLAG_SIGNED);
      const i32 value = signedSend ? BitBufferReadSigned(&b, row->nSendBits)
                                   : static_cast<i32>(BitBufferReadBits(&b, row->nSendBits));
      StatsSetUnitStat(monster, static_cast<i32>(stat), value, param);
    }
  }
  GfxPreloadNewMonster(monster);
}

// Turns each message into a command number and parameters for Command; the caller supplies the
// unit. The command byte is at 6 in 0x0C-0x10 and at 5 in 0x67-0x6C, while 0x4C, 0x4D and 0x6D
// have fixed commands. Parameters not set stay zero.
void OnUnitModeMessage(Unit* unit, const u8* m) {
  ClientModeParams p{};
  switch (m[0]) {
    case 0x0C:
      p.p[0] = m[7];
      p.p[1] = m[8];
      Command(unit, m[6], p);
      return;
    case 0x0D:
      p.p[0] = KLoad16(m + 7);
      p.p[1] = KLoad16(m + 9);
      p.p[2] = m[11];
      // A player's life byte also goes to the roster, before the command is run.
      if (unit->eType == UNIT_PLAYER) RosterSetLife(unit->dwUnitId, m[12]);
      Command(unit, m[6], p);
      return;
    case 0x0E:
      p.p[0] = m[7];
      p.p[1] = static_cast<i32>(KLoad32(m + 8));
      Command(unit, m[6], p);
      return;
    case 0x0F:
      p.p[0] = KLoad16(m + 7);
      p.p[1] = KLoad16(m + 9);
      p.p[2] = m[11];
      // The position given by the message is applied before the command, so the command starts
      // from where the server has the unit. The other cases that carry a position keep the same
      // order.
      ClientUnitSetModeFromServer(unit, KLoad16(m + 12), KLoad16(m + 14), CLIENT_REPORT_TOLERANT, 0, 0);
      Command(unit, m[6], p);
      return;
    case 0x10:
      p.p[0] = m[7];
      p.p[1] = static_cast<i32>(KLoad32(m + 8));
      ClientUnitSetModeFromServer(unit, KLoad16(m + 12), KLoad16(m + 14), CLIENT_REPORT_TOLERANT, 0, 0);
      Command(unit, m[6], p);
      return;
    case 0x4C:
      // Slot 3 holds a 32-bit value here, whereas in 0x4D slots 2 and 3 hold two 16-bit values;
      // the two cases therefore run different commands, 22 and 21.
      p.p[0] = KLoad16(m + 6);
      p.p[1] = -1;
      p.p[4] = m[8];
      p.p[2] = m[9];
      p.p[3] = static_cast<i32>(KLoad32(m + 10));
      Command(unit, 22, p);
      return;
    case 0x4D:
      p.p[0] = static_cast<i32>(KLoad32(m + 6));
      p.p[1] = -1;
      p.p[4] = m[10];
      p.p[2] = KLoad16(m + 11);
      p.p[3] = KLoad16(m + 13);
      Command(unit, 21, p);
      return;
    case 0x67:
      p.p[0] = KLoad16(m + 6);
      p.p[1] = KLoad16(m + 8);
      p.p[2] = m[10];
      p.p[6] = m[11];
      p.p[3] = m[12];
      // This field is signed: the bytes FF FF become -1, not 65535.
      p.p[4] = static_cast<i16>(KLoad16(m + 13));
      p.p[5] = m[15];
      Command(unit, m[5], p);
      return;
    case 0x68:
      p.p[0] = m[10];
      p.p[1] = static_cast<i32>(KLoad32(m + 11));
      p.p[2] = m[15];
      p.p[6] = m[16];
      p.p[3] = m[17];
      p.p[4] = static_cast<i16>(KLoad16(m + 18));
      p.p[5] = m[20];
      ClientUnitSetModeFromServer(unit, KLoad16(m + 6), KLoad16(m + 8), CLIENT_REPORT_TOLERANT, 0, 0);
      Command(unit, m[5], p);
      return;
    case 0x69:
    case 0x6B:
      p.p[0] = KLoad16(m + 6);
      p.p[1] = KLoad16(m + 8);
      p.p[2] = m[10];
      p.p[6] = m[11];
      MonsterDefaults(p);
      // Both ids have the same fields up to byte 11; 0x6B adds a position at bytes 12 and 14,
      // which must not be read for the shorter 0x69.
      if (m[0] == 0x6B) ClientUnitSetModeFromServer(unit, KLoad16(m + 12), KLoad16(m + 14), CLIENT_REPORT_TOLERANT, 0, 0);
      Command(unit, m[5], p);
      return;
    case 0x6A:
    case 0x6C:
      p.p[0] = m[6];
      p.p[1] = static_cast<i32>(KLoad32(m + 7));
      p.p[2] = m[11];
      MonsterDefaults(p);
      // As with 0x69 and 0x6B, only the second id of the pair has a position behind the common
      // fields.
      if (m[0] == 0x6C) ClientUnitSetModeFromServer(unit, KLoad16(m + 12), KLoad16(m + 14), CLIENT_REPORT_TOLERANT, 0, 0);
      Command(unit, m[5], p);
      return;
    case 0x6D: {
      const i32 x = KLoad16(m + 5), y = KLoad16(m + 7);
      ClientUnitSetModeFromServer(unit, x, y, CLIENT_REPORT_TOLERANT, 0, 0);
      // The stored seed advances by one with each such message, so it depends on how many have
      // been handled; skipping or repeating one would change it.
      StatsSetUnitStat(unit, STATS_ACTION_SEED, StatsGetUnitBaseStat(unit, STATS_ACTION_SEED, 0) + 1, 0);
      p.p[0] = x;
      p.p[1] = y;
      p.p[2] = m[9];
      MonsterDefaults(p);
      Command(unit, 7, p);
      return;
    }
    default:
      return;
  }
}
