/*
 * Packs messages about a unit into bytes and sends them to one client at a time. A queue operation
 * writes its arguments into a small fixed node, copies the node onto the unit's list and marks the
 * unit changed. SUnitMsgSendQueued later reads each node back through the same offset constants
 * and calls the matching send routine. Sending leaves the list untouched, so it can be repeated
 * for several clients before SUnitMsgFreeQueue empties it. States and notices bypass the queue:
 * they are read from the unit at the moment of sending, and stats go out as a bit stream whose
 * total size must fit one byte.
 */
#include "VqGame/UNIT/SUnitMsg.h"

#include <algorithm>
#include <cstring>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "net/SRC/NetServerMsg.h"

namespace {

// In hex these are 0x23 and 0xAB, the lowest and highest node ids below. SUnitMsgSendQueued skips
// ids outside this range, so a new node id beyond either end needs the range widened too.
constexpr u8 kFirstQueuedId = 35, kLastQueuedId = 171;
constexpr i32 kStateSkillRunning = 18;
constexpr u32 kFlagHitPending = 0x8000;
constexpr u32 kListFlagOverlay = 0x80;
constexpr i32 kStatIdBits = 9;
// The largest value nine bits can hold, which leaves 0 to 510 for stat ids on the stream.
constexpr u32 kStatEndMark = 511;
constexpr i32 kStateIdBits = 8;
// The same scheme in eight bits: 255 ends the list, which leaves 0 to 254 for states.
constexpr u32 kStateEndMark = 255;
constexpr i32 kMaxFieldBits = 32;
constexpr u8 kChatKindOverhead = 5;
constexpr u32 kRelationShutOut = 4;     // the receiver ignores the speaker
constexpr u32 kRelationSquelched = 2;   // the speaker hides from the receiver

// The node content of each queued id, after the id byte.
struct QSkillSelect {
  // Offsets count from the id byte at 0. The item id fills bytes 1 to 4, the skill 5 and 6, the
  // side byte 7, so the node is 8 bytes. Writer and reader share these constants, so a field moved
  // here moves for both.
  static constexpr u8 kId = 0x23;
  static constexpr u32 kItemId = 1, kSkill = 5, kSide = 7, kSize = 8;
};
struct QSkillOnUnit {
  static constexpr u8 kId = 0x99;
  // The skill takes four bytes in the node although the message carries only its low 16 bits.
  static constexpr u32 kSkill = 1, kLevel = 5, kTargetType = 6, kTargetId = 7, kValue = 11, kSize = 12;
};
struct QSkillAtPoint {
  static constexpr u8 kId = 0x9A;
  static constexpr u32 kSkill = 1, kLevel = 5, kX = 6, kY = 8, kValue = 10, kSize = 11;
};
struct QStat {
  static constexpr u8 kId = 0x9E;
  static constexpr u32 kUnitId = 1, kStat = 5, kValue = 6, kSize = 10;
};
struct QSkillProgress {
  static constexpr u8 kId = 0xA3;
  // Skill and level are 16 bits wide here, while the point takes two 32-bit words, unlike the
  // 16-bit point of QSkillAtPoint.
  static constexpr u32 kSkill = 1, kLevel = 3, kValue = 5, kTargetType = 6, kTargetId = 7, kX = 11, kY = 15,
                       kSize = 19;
};
struct QMonsterPreload {
  static constexpr u8 kId = 0xA4;
  static constexpr u32 kClass = 1, kSize = 5;
};
struct QSkillEnd {
  static constexpr u8 kId = 0xA5;
  static constexpr u32 kSkill = 1, kSize = 5;
};
struct QUpdate {
  static constexpr u8 kId = 0xAB;
  static constexpr u32 kType = 1, kUnitId = 2, kLife = 6, kSize = 7;
};

// Builds one node on the stack. Bytes that no setter touches stay zero, and the setters do not
// check offsets, so each must be called with a constant of the same Q.
template <typename Q>
struct Node {
  u8 b[Q::kSize] = {};
  Node() { b[0] = Q::kId; }
  void U8(u32 at, u32 v) { b[at] = static_cast<u8>(v); }
  void U16(u32 at, u32 v) { KStore16(b + at, static_cast<u16>(v)); }
  void U32(u32 at, u32 v) { KStore32(b + at, v); }
  // The changed mark is set here and not in SUnitMsgQueue, so code that calls SUnitMsgQueue
  // directly has to mark the unit itself.
  void Queue(Unit* unit) const {
    SUnitMsgQueue(unit, b, Q::kSize);
    UnitMarkChanged(unit);
  }
};

u8 TypeOf(Unit* unit) { return static_cast<u8>(UnitGetType(unit)); }

// The group is a bit array of 32-bit words: state 40 is word 1, bit 8. Without a group nothing is
// held back.
bool StateIsSent(i32 state) {
  const u32* nosend = StatesGetGroup(STATE_FLAG_NOSEND);
  return !nosend || !((nosend[state >> 5] >> (state & 31)) & 1u);
}

// A value limited to what b bits carry; 32 bits or more go as they are.
u32 Clamped(i32 value, i32 bits, bool isSigned) {
  // A full-width field can carry the bit pattern of each i32, negative ones included, so there is
  // nothing to limit.
  if (bits >= kMaxFieldBits) return static_cast<u32>(value);
  const i64 v = value;
  if (isSigned) {
    // With 8 signed bits the range is -128 to 127, so 300 becomes 127. The 64-bit arithmetic keeps
    // the shifts from overflowing at widths close to 32.
    const i64 hi = (i64{1} << (bits - 1)) - 1, lo = -(i64{1} << (bits - 1));
    return static_cast<u32>(static_cast<i64>(std::clamp(v, lo, hi)));
  }
  // With 8 unsigned bits 300 becomes 255, and a negative value becomes 0 instead of wrapping to a
  // large one.
  return static_cast<u32>(std::clamp<i64>(v, 0, (i64{1} << bits) - 1));
}

// A unit's stat as 0x9E, 0x9F or 0xA0 by the size of the value.
void SendStatSized(ClientRecord* client, u8 stat, u32 unitId, u32 value) {
  using L = NetMsgStatValue;
  // Sized for the longest of the three forms and set up as the shortest; the branches below raise
  // id and size together.
  u8 m[L::kDwordSize] = {L::kByteId};
  u32 size = L::kByteSize;
  // The top value of each width already moves to the next form: 0xFE goes as a byte, 0xFF as a
  // word, 0xFFFE as a word and 0xFFFF as a dword.
  if (value >= 0xFFFF) {
    m[0] = L::kDwordId;
    size = L::kDwordSize;
    KStore32(m + L::kValue, value);
  } else if (value >= 0xFF) {
    m[0] = L::kWordId;
    size = L::kWordSize;
    KStore16(m + L::kValue, static_cast<u16>(value));
  } else {
    m[L::kValue] = static_cast<u8>(value);
  }
  m[L::kStat] = stat;
  KStore32(m + L::kUnitId, unitId);
  SCmdSendPrepared(client, m, size);
}

// Decodes one node and sends it. A node shorter than its layout is dropped silently, which keeps
// the loads within the bytes that were queued. Type and id come from the unit that carries the
// queue, except for QStat and QUpdate, whose nodes name a unit of their own.
void SendQueuedNode(Unit* unit, ClientRecord* client, const u8* n, u32 size) {
  const u8 type = TypeOf(unit);
  const u32 id = UnitGetId(unit);
  switch (n[0]) {
    case QSkillSelect::kId:
      if (size < QSkillSelect::kSize) return;
      SCmdSendActiveSkill(client, type, id, n[QSkillSelect::kSide], KLoad16(n + QSkillSelect::kSkill),
                          KLoad32(n + QSkillSelect::kItemId));
      return;
    case QSkillOnUnit::kId:
      if (size < QSkillOnUnit::kSize) return;
      SCmdSendSkillOnUnit(client, type, id, n[QSkillOnUnit::kTargetType], KLoad32(n + QSkillOnUnit::kTargetId),
                          static_cast<u16>(KLoad32(n + QSkillOnUnit::kSkill)), n[QSkillOnUnit::kLevel],
                          n[QSkillOnUnit::kValue], 1);
      return;
    case QSkillAtPoint::kId:
      if (size < QSkillAtPoint::kSize) return;
      SCmdSendUnitSkillMessage(client, type, id, KLoad32(n + QSkillAtPoint::kSkill), n[QSkillAtPoint::kLevel],
                               KLoad16(n + QSkillAtPoint::kX), KLoad16(n + QSkillAtPoint::kY),
                               n[QSkillAtPoint::kValue], 1);
      return;
    case QStat::kId:
      if (size < QStat::kSize) return;
      // The node keeps all 32 bits of the value; the message form is chosen only here.
      SendStatSized(client, n[QStat::kStat], KLoad32(n + QStat::kUnitId), KLoad32(n + QStat::kValue));
      return;
    case QSkillProgress::kId:
      if (size < QSkillProgress::kSize) return;
      SCmdSendUnitSkillState(client, n[QSkillProgress::kValue], KLoad16(n + QSkillProgress::kSkill),
                             KLoad16(n + QSkillProgress::kLevel), type, id, n[QSkillProgress::kTargetType],
                             KLoad32(n + QSkillProgress::kTargetId), KLoad32(n + QSkillProgress::kX),
                             KLoad32(n + QSkillProgress::kY));
      return;
    case QMonsterPreload::kId:
      if (size < QMonsterPreload::kSize) return;
      SCmdSendUnitState16(client, static_cast<u16>(KLoad32(n + QMonsterPreload::kClass)));
      return;
    case QSkillEnd::kId:
      if (size < QSkillEnd::kSize) return;
      SCmdSendUnitStateWord(client, type, id, static_cast<u16>(KLoad32(n + QSkillEnd::kSkill)));
      return;
    case QUpdate::kId: {
      // The pending flag is tested when the node is sent, not when it is queued, so a hit that
      // arrives in between still suppresses the message.
      if (size < QUpdate::kSize || (unit->dwFlags & kFlagHitPending)) return;
      Unit* viewer = ClientGetPlayerUnit(client, 0);
      // Hostility depends on the receiving player, so the same node can reach one client and be
      // withheld from another. A client without a player unit gets nothing.
      if (!viewer || !SUnitsAreHostile(client->pGame, viewer, unit)) return;
      SCmdSendUnitStateByte(client, NetMsgUnitStateByte::kExId, n[QUpdate::kType], KLoad32(n + QUpdate::kUnitId),
                            n[QUpdate::kLife]);
      return;
    }
    default:
      return;
  }
}

// A state message: type, id, total size, then (0xA8) the state and the
// stream. Not sent when the stream overflowed.
void SendStateStream(ClientRecord* client, Unit* unit, u8* m, u32 head, const BitBuffer& stream) {
  // An overflowed stream may lack its end mark, so a reader could not tell where it stops. The
  // whole message is dropped rather than cut short.
  if (stream.bOverflow) {
    LogPrintf("state message 0x%02X of unit %u dropped: its stats do not fit", m[0], UnitGetId(unit));
    return;
  }
  // The length covers the header as well as the stream. The buffers passed in hold
  // SUNIT_STATE_MSG_MAX (255) bytes, so the cast to a byte below loses nothing.
  const u32 size = head + static_cast<u32>(BitBufferGetBytesUsed(&stream));
  m[NetMsgStates::kType] = TypeOf(unit);
  KStore32(m + NetMsgStates::kUnitId, UnitGetId(unit));
  m[NetMsgStates::kLength] = static_cast<u8>(size);
  SCmdSendPrepared(client, m, size);
}

bool Bit(const u32* bits, i32 i) { return (bits[i >> 5] >> (i & 31)) & 1u; }

}  // namespace

// ---------------------------------------------------------------------------
// The queue

void SUnitMsgQueue(Unit* unit, const u8* data, u32 size) {
  // Checked before the copy because abData has a fixed capacity of SUNIT_QUEUED_MSG_MAX bytes.
  if (!unit || size > SUNIT_QUEUED_MSG_MAX) ERROR_HALT(__LINE__);
  auto* m = static_cast<SUnitQueuedMsg*>(MEM_POOL_ALLOC(unit->pMemPool, sizeof(SUnitQueuedMsg)));
  m->pNext = nullptr;
  m->nSize = size;
  if (size) std::memcpy(m->abData, data, size);
  // The tail pointer keeps messages in the order they were queued without walking the list. A null
  // tail means an empty queue, so head and tail must be set and cleared together.
  if (unit->pLastQueuedMsg) unit->pLastQueuedMsg->pNext = m;
  else unit->pFirstQueuedMsg = m;
  unit->pLastQueuedMsg = m;
}

void SUnitMsgQueueSkillSelect(Unit* unit, u32 itemId, u16 skill, u8 side) {
  Node<QSkillSelect> q;
  q.U32(QSkillSelect::kItemId, itemId);
  q.U16(QSkillSelect::kSkill, skill);
  q.U8(QSkillSelect::kSide, side);
  q.Queue(unit);
}

void SUnitMsgQueueSkillOnUnit(Unit* unit, u32 skill, u8 level, u8 targetType, u32 targetId, u8 value) {
  Node<QSkillOnUnit> q;
  q.U32(QSkillOnUnit::kSkill, skill);
  q.U8(QSkillOnUnit::kLevel, level);
  q.U8(QSkillOnUnit::kTargetType, targetType);
  q.U32(QSkillOnUnit::kTargetId, targetId);
  q.U8(QSkillOnUnit::kValue, value);
  q.Queue(unit);
}

void SUnitMsgQueueSkillAtPoint(Unit* unit, u32 skill, u8 level, u16 x, u16 y, u8 value) {
  Node<QSkillAtPoint> q;
  q.U32(QSkillAtPoint::kSkill, skill);
  q.U8(QSkillAtPoint::kLevel, level);
  q.U16(QSkillAtPoint::kX, x);
  q.U16(QSkillAtPoint::kY, y);
  q.U8(QSkillAtPoint::kValue, value);
  q.Queue(unit);
}

void SUnitMsgQueueStat(Unit* unit, u32 unitId, i32 stat, u32 value) {
  // The stat travels in a byte whose top value is no stat.
  if (stat < 0 || stat >= 255) ERROR_HALT(__LINE__);
  // After the check the stat lies in 0 to 254, so narrowing it to a byte keeps its value.
  Node<QStat> q;
  q.U32(QStat::kUnitId, unitId);
  q.U8(QStat::kStat, static_cast<u32>(stat));
  q.U32(QStat::kValue, value);
  q.Queue(unit);
}

void SUnitMsgQueueSkillProgress(Unit* unit, u16 skill, u16 level, u8 value, Unit* target, u32 x, u32 y) {
  Node<QSkillProgress> q;
  q.U16(QSkillProgress::kSkill, skill);
  q.U16(QSkillProgress::kLevel, level);
  q.U8(QSkillProgress::kValue, value);
  // Type and id are copied now and no pointer is kept, so the target may be gone by the time the
  // node is sent.
  q.U8(QSkillProgress::kTargetType, target ? UnitGetType(target) : NET_MSG_NO_UNIT_TYPE);
  q.U32(QSkillProgress::kTargetId, target ? UnitGetId(target) : NET_MSG_NO_UNIT_ID);
  q.U32(QSkillProgress::kX, x);
  q.U32(QSkillProgress::kY, y);
  q.Queue(unit);
}

void SUnitMsgQueueMonsterPreload(Unit* unit, u32 monsterClass) {
  Node<QMonsterPreload> q;
  q.U32(QMonsterPreload::kClass, monsterClass);
  q.Queue(unit);
}

void SUnitMsgQueueSkillEnd(Unit* unit, u32 skill) {
  Node<QSkillEnd> q;
  q.U32(QSkillEnd::kSkill, skill);
  q.Queue(unit);
  // The state goes off as soon as the message is queued, so server code sees the skill as ended
  // before a client hears of it.
  UnitSetState(unit, kStateSkillRunning, 0);
}

// The unit named in the node may differ from the unit that carries it. The hostility and
// pending-hit tests in SendQueuedNode look at the carrier.
void SUnitMsgQueueUpdate(Unit* unit, u8 unitType, u32 unitId, u8 lifePercent) {
  Node<QUpdate> q;
  q.U8(QUpdate::kType, unitType);
  q.U32(QUpdate::kUnitId, unitId);
  q.U8(QUpdate::kLife, lifePercent);
  q.Queue(unit);
}

void SUnitMsgSendQueued(Unit* unit, ClientRecord* client) {
  if (!unit || !client) ERROR_HALT(__LINE__);
  for (const SUnitQueuedMsg* m = unit->pFirstQueuedMsg; m; m = m->pNext) {
    // The size is tested first because the first byte of an empty node was never written.
    if (!m->nSize || m->abData[0] < kFirstQueuedId || m->abData[0] > kLastQueuedId) continue;
    SendQueuedNode(unit, client, m->abData, m->nSize);
  }
}

void SUnitMsgFreeQueue(Unit* unit) {
  if (!unit) ERROR_HALT(__LINE__);
  for (SUnitQueuedMsg* m = unit->pFirstQueuedMsg; m;) {
    // The link is read before the node goes back to the pool, since it lies inside the node.
    SUnitQueuedMsg* next = m->pNext;
    MEM_POOL_FREE(unit->pMemPool, m);
    m = next;
  }
  unit->pFirstQueuedMsg = nullptr;
  // A tail left behind would make the next SUnitMsgQueue write through a freed node.
  unit->pLastQueuedMsg = nullptr;
}

// ---------------------------------------------------------------------------
// States

bool SUnitMsgWriteStateStats(BitBuffer* stream, StatList* list) {
  if (!stream) ERROR_HALT(__LINE__);
  StatEntry entries[SUNIT_STATE_STAT_ENTRIES];
  // A null list yields no entries, so the stream gets only the end mark.
  const i32 n = list ? StatsListCopyEntries(list, entries, SUNIT_STATE_STAT_ENTRIES) : 0;
  for (i32 i = 0; i < n; ++i) {
    const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(entries[i].wStatId);
    // A skipped stat leaves no trace on the stream, so the reader needs no rule for it.
    if (!row || !row->nSendBits) continue;
    // No reader takes a field wider than 32 bits.
    if (row->nSendBits > kMaxFieldBits || row->nSendParamBits > kMaxFieldBits) continue;
    // Field widths are not written to the stream. The reader has to take them from the same table
    // row, so both ends must agree on nSendBits and nSendParamBits.
    BitBufferWrite(stream, entries[i].wStatId, kStatIdBits);
    if (row->nSendParamBits) BitBufferWrite(stream, entries[i].wLayer, row->nSendParamBits);
    // Limiting the value first makes one that is too large arrive as the field's maximum rather
    // than as its low bits.
    BitBufferWrite(stream, Clamped(entries[i].nValue, row->nSendBits, row->dwFlags & STAT_FLAG_SIGNED),
                   row->nSendBits);
  }
  BitBufferWrite(stream, kStatEndMark, kStatIdBits);
  return !stream->bOverflow;
}

void SUnitMsgSendAllStates(Unit* unit, ClientRecord* client) {
  if (!unit || !client) ERROR_HALT(__LINE__);
  const u32* live = UnitGetStateBits(unit);
  if (!live) return;
  const i32 words = StatesGetBlockCount();
  u32 bits[MAX_STATES / 32] = {};
  // The copy takes the smaller of the two sizes: a shorter state table leaves the remaining words
  // zero, and a longer one cannot run past the array.
  std::memcpy(bits, live, sizeof(u32) * static_cast<size_t>(std::min(words, MAX_STATES / 32)));
  constexpr u32 kHead = NetMsgStates::kAllStream;
  u8 m[SUNIT_STATE_MSG_MAX] = {NetMsgStates::kAllId};
  BitBuffer stream;
  BitBufferInit(&stream, m + kHead, static_cast<i32>(SUNIT_STATE_MSG_MAX - kHead));
  for (i32 s = 0; s < StatesGetNumStates() && s < MAX_STATES; ++s) {
    if (!Bit(bits, s) || !StateIsSent(s)) continue;
    // Tested before each state, so a state that has begun is written whole, and the bytes above
    // the limit are left for its stats and the end mark. States that come later by number are left
    // out of this message.
    if (static_cast<u32>(BitBufferGetBytesUsed(&stream)) >= SUNIT_ALL_STATES_BEGIN_LIMIT) break;
    BitBufferWrite(&stream, static_cast<u32>(s), kStateIdBits);
    StatList* list = StatsGetListWithState(unit, s);
    if (list && StatsListGetStatCount(list) > 0) {
      // One bit tells the reader whether a stat list follows. A state without stats thus costs 9
      // bits: 8 for its number and this one.
      BitBufferWrite(&stream, 1, 1);
      SUnitMsgWriteStateStats(&stream, list);
    } else {
      BitBufferWrite(&stream, 0, 1);
    }
  }
  // Also written after the loop stopped at the limit, so the shortened list still ends properly.
  BitBufferWrite(&stream, kStateEndMark, kStateIdBits);
  SendStateStream(client, unit, m, kHead, stream);
}

// Sends one message per state, so a stream that overflows loses only its own state. The change
// bits are copied and not cleared here, so the same changes can go to further clients.
void SUnitMsgSendChangedStates(Unit* unit, ClientRecord* client) {
  if (!unit || !client) ERROR_HALT(__LINE__);
  const u32* changed = StatsGetUnitStateChangeBits(unit);
  if (!changed) return;
  const i32 words = StatesGetBlockCount();
  u32 bits[MAX_STATES / 32] = {};
  std::memcpy(bits, changed, sizeof(u32) * static_cast<size_t>(std::min(words, MAX_STATES / 32)));
  for (i32 s = 0; s < StatesGetNumStates() && s < MAX_STATES; ++s) {
    if (!Bit(bits, s) || !StateIsSent(s)) continue;
    // A change bit says only that the state changed, not which way, so the current value decides
    // between the off message and the two on forms.
    if (!StatsTestStateBit(unit, s)) {
      SCmdSendUnitStateByte(client, NetMsgUnitStateByte::kBId, TypeOf(unit), UnitGetId(unit), static_cast<u8>(s));
      continue;
    }
    StatList* list = StatsGetListWithState(unit, s);
    // A state that is on but has no stats needs no stream; the short form with its number is
    // enough.
    if (!list || StatsListGetStatCount(list) <= 0) {
      SCmdSendUnitStateByte(client, NetMsgUnitStateByte::kAId, TypeOf(unit), UnitGetId(unit), static_cast<u8>(s));
      continue;
    }
    constexpr u32 kHead = NetMsgStates::kOneStream;
    u8 m[SUNIT_STATE_MSG_MAX] = {NetMsgStates::kOneId};
    m[NetMsgStates::kState] = static_cast<u8>(s);
    BitBuffer stream;
    BitBufferInit(&stream, m + kHead, static_cast<i32>(SUNIT_STATE_MSG_MAX - kHead));
    SUnitMsgWriteStateStats(&stream, list);
    SendStateStream(client, unit, m, kHead, stream);
  }
}

void SUnitMsgSendStates(Unit* unit, ClientRecord* client, BOOL all) {
  if (all) SUnitMsgSendAllStates(unit, client);
  else SUnitMsgSendChangedStates(unit, client);
}

// ---------------------------------------------------------------------------
// Notices

void SUnitMsgSendOverlay(Unit* unit, ClientRecord* client) {
  if (!unit || !client) ERROR_HALT(__LINE__);
  StatList* list = StatsGetListWithFlag(unit, kListFlagOverlay);
  if (!list) return;
  const i32 overlay = StatsListGetStat(list, STATS_OVERLAY, 0);
  // A value without a row in the overlay table is dropped here instead of being sent.
  if (overlay < 0 || overlay >= sgtDataTables.nNumOverlay) return;
  SCmdSendUnitValue(client, TypeOf(unit), UnitGetId(unit), static_cast<u16>(overlay));
}

void SUnitMsgSendEventId(Unit* unit, ClientRecord* client) {
  if (!unit || !client) ERROR_HALT(__LINE__);
  // The argument names the player the event is meant for (0: everyone).
  if (unit->dwPendingEventArg) {
    Unit* viewer = ClientGetPlayerUnit(client, 0);
    // For an aimed event a client without a player unit counts as not meant.
    if (!viewer || UnitGetId(viewer) != unit->dwPendingEventArg) return;
  }
  u8 m[NetMsgUnitWord::kSize] = {NetMsgUnitWord::kRecord8Id};
  m[NetMsgUnitWord::kType] = TypeOf(unit);
  KStore32(m + NetMsgUnitWord::kUnitId, UnitGetId(unit));
  KStore16(m + NetMsgUnitWord::kValue, unit->wPendingEvent);
  SCmdSendPrepared(client, m, sizeof(m));
}

void SUnitMsgSendOverheadMessage(Unit* unit, ClientRecord* client) {
  if (!unit || !client) ERROR_HALT(__LINE__);
  const ChatMessage* text = unit->pOverheadMsg;
  // Without a text the client gets a plain reference to the unit in place of a chat message.
  if (!text) {
    SCmdSendUnitRef(client, NetMsgUnitRef::kStateRefId, unit);
    return;
  }
  Unit* viewer = ClientGetPlayerUnit(client, 0);
  // Relations matter only between two different players. Text of other units, a player's own text
  // and text for a client without a player unit pass without this test, and either relation alone
  // is enough to withhold it.
  if (UnitGetType(unit) == UNIT_PLAYER && viewer && viewer != unit &&
      (PlayerListGetRelation(viewer, unit, kRelationShutOut) || PlayerListGetRelation(unit, viewer, kRelationSquelched)))
    return;
  // Kind, language, the speaker, colour (the overhead record keeps none: 0),
  // an empty name, the text.
  using L = NetMsgChat;
  // Room for the fixed fields, the terminator of the empty name, the longest text and its
  // terminator. Both terminators come from the zeroed array.
  u8 m[L::kName + 1 + L::kTextMax + 1] = {L::kId};
  m[L::kKind] = kChatKindOverhead;
  m[L::kLanguage] = ChatGetLanguage(text);
  m[L::kType] = TypeOf(unit);
  KStore32(m + L::kUnitId, UnitGetId(unit));
  const u32 at = L::kName + 1;
  const size_t length = strnlen(text->szText, L::kTextMax);
  std::memcpy(m + at, text->szText, length);
  // The last byte counted is the text's terminator: for a text of 5 characters the size is at + 6.
  SCmdSendPrepared(client, m, static_cast<u32>(at + length + 1));
}

void SUnitRemoveFromClient(Unit* unit, ClientRecord* client) {
  if (!unit || !client) ERROR_HALT(__LINE__);
  SCmdSendRemoveUnit(client, unit->eType, unit->dwUnitId);
}

