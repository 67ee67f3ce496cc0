// Layouts of the server-to-client game messages: the server's builders write
// and the client's readers read through these offsets (from the id byte) and
// sizes, little-endian, so both ends agree in one place. Each kSize equals
// the transport's size table for the id.
#pragma once

#include "Platform/PlatTypes.h"

// A unit on the wire: type byte, u32 id. A missing unit is type 6, id -1.
inline constexpr u8 NET_MSG_NO_UNIT_TYPE = 6;
inline constexpr u32 NET_MSG_NO_UNIT_ID = 0xFFFFFFFFu;
inline constexpr u32 NET_MSG_NAME_FIELD = 16;  // 15 characters and the end

// Messages that are the id alone.
enum : u8 {
  NET_SMSG_GAME_CREATED = 0x00,
  NET_SMSG_JOIN_DONE = 0x02,
  NET_SMSG_START_ACT = 0x04,
  NET_SMSG_DROP_ACT = 0x05,
  NET_SMSG_GAME_ENDS = 0x06,
  NET_SMSG_NPC_DONE = 0x4F,
  NET_SMSG_SWITCH_FLAG = 0x97,
};

struct NetMsgGameInfo {  // 0x01
  static constexpr u8 kId = 0x01;
  static constexpr u32 kDifficulty = 1, kArenaFlags = 2, kExpansion = 6, kLadder = 7, kSize = 8;
};
struct NetMsgActInfo {  // 0x03
  static constexpr u8 kId = 0x03;
  static constexpr u32 kAct = 1, kMapSeed = 2, kTownLevel = 6, kObjectSeed = 8, kSize = 12;
};
// 0x07 load and 0x08 unload share their layout.
struct NetMsgRoom {
  static constexpr u8 kLoadId = 0x07, kUnloadId = 0x08;
  static constexpr u32 kTileX = 1, kTileY = 3, kLevel = 5, kSize = 6;
};
struct NetMsgUnitAppear {  // 0x09
  static constexpr u8 kId = 0x09;
  static constexpr u32 kType = 1, kUnitId = 2, kValue = 6, kX = 7, kY = 9, kSize = 11;
};
// Type and id alone: 0x0A remove, 0x0B own unit, 0x42, 0x76, 0x7C.
struct NetMsgUnitRef {
  static constexpr u8 kRemoveId = 0x0A, kOwnUnitId = 0x0B, kStateRefId = 0x76;
  static constexpr u32 kType = 1, kUnitId = 2, kSize = 6;
};
struct NetMsgUnitEvent9 {  // 0x0C
  static constexpr u8 kId = 0x0C;
  static constexpr u32 kType = 1, kUnitId = 2, kA = 6, kB = 7, kC = 8, kSize = 9;
};
struct NetMsgUnitModeAt {  // 0x0D
  static constexpr u8 kId = 0x0D;
  static constexpr u32 kType = 1, kUnitId = 2, kMode = 6, kX = 7, kY = 9, kA = 11, kB = 12, kSize = 13;
};
struct NetMsgUnitEvent12 {  // 0x0E
  static constexpr u8 kId = 0x0E;
  static constexpr u32 kType = 1, kUnitId = 2, kA = 6, kB = 7, kValue = 8, kSize = 12;
};
struct NetMsgMoveToPoint {  // 0x0F
  static constexpr u8 kId = 0x0F;
  static constexpr u32 kType = 1, kUnitId = 2, kKind = 6, kTargetX = 7, kTargetY = 9, kValue = 11, kX = 12,
                       kY = 14, kSize = 16;
};
struct NetMsgMoveToUnit {  // 0x10
  static constexpr u8 kId = 0x10;
  static constexpr u32 kType = 1, kUnitId = 2, kKind = 6, kTargetType = 7, kTargetId = 8, kX = 12, kY = 14,
                       kSize = 16;
};
struct NetMsgUnitValue {  // 0x11
  static constexpr u8 kId = 0x11;
  static constexpr u32 kType = 1, kUnitId = 2, kValue = 6, kSize = 8;
};
struct NetMsgSetPosition {  // 0x15
  static constexpr u8 kId = 0x15;
  static constexpr u32 kType = 1, kUnitId = 2, kX = 6, kY = 8, kFlag = 10, kSize = 11;
};
struct NetMsgOwnStat {  // 0x1D, 0x1E, 0x1F: a byte, u16 or u32 value
  static constexpr u8 kByteId = 0x1D, kWordId = 0x1E, kDwordId = 0x1F;
  static constexpr u32 kStat = 1, kValue = 2, kByteSize = 3, kWordSize = 4, kDwordSize = 6;
};
struct NetMsgUnitStat {  // 0x20
  static constexpr u8 kId = 0x20;
  static constexpr u32 kUnitId = 1, kStat = 5, kValue = 6, kSize = 10;
};
struct NetMsgSkillLevel {  // 0x21
  static constexpr u8 kId = 0x21;
  static constexpr u32 kType = 1, kFlag = 2, kUnitId = 3, kSkill = 7, kBase = 9, kLevel = 10, kSize = 12;
};
struct NetMsgSkillItemInfo {  // 0x22
  static constexpr u8 kId = 0x22;
  static constexpr u32 kType = 1, kUnitId = 2, kWord = 6, kByte = 8, kState7 = 9, kSize = 12;
};
struct NetMsgActiveSkill {  // 0x23
  static constexpr u8 kId = 0x23;
  static constexpr u32 kType = 1, kUnitId = 2, kSide = 6, kSkill = 7, kItemId = 9, kSize = 13;
};
struct NetMsgUnitWord {  // 0x2C (type, id, u16) and 0xA5
  static constexpr u8 kRecord8Id = 0x2C, kStateWordId = 0xA5;
  static constexpr u32 kType = 1, kUnitId = 2, kValue = 6, kSize = 8;
};
struct NetMsgSkillOnUnit {  // 0x4C, 0x99
  static constexpr u8 kId = 0x4C, kAltId = 0x99;
  static constexpr u32 kType = 1, kUnitId = 2, kSkill = 6, kByte = 8, kTargetType = 9, kTargetId = 10, kWord = 14,
                       kSize = 16;
};
struct NetMsgSkillAtPoint {  // 0x4D, 0x9A
  static constexpr u8 kId = 0x4D, kAltId = 0x9A;
  static constexpr u32 kType = 1, kUnitId = 2, kSkill = 6, kByte = 10, kX = 11, kY = 13, kWord = 15, kSize = 17;
};
struct NetMsgObjectAppear {  // 0x51
  static constexpr u8 kId = 0x51;
  static constexpr u32 kType = 1, kUnitId = 2, kClass = 6, kX = 8, kY = 10, kA = 12, kB = 13, kSize = 14;
};
struct NetMsgEnvironment {  // 0x53
  static constexpr u8 kId = 0x53;
  static constexpr u32 kA = 1, kB = 5, kC = 9, kSize = 10;
};
struct NetMsgPlayerAppear {  // 0x59
  static constexpr u8 kId = 0x59;
  static constexpr u32 kPlayerId = 1, kClass = 5, kName = 6, kX = 22, kY = 24, kSize = 26;
};
struct NetMsgDword {  // 0x5F
  static constexpr u8 kLevelMaskId = 0x5F;
  static constexpr u32 kValue = 1, kSize = 5;
};
struct NetMsgObjectInteract {  // 0x60
  static constexpr u8 kId = 0x60;
  static constexpr u32 kKind = 1, kData = 2, kObjectId = 3, kSize = 7;
};
struct NetMsgMonsterMoveToPoint {  // 0x67
  static constexpr u8 kId = 0x67;
  static constexpr u32 kMonsterId = 1, kKind = 5, kTargetX = 6, kTargetY = 8, kByte = 10, kExtra = 11, kPathType = 12,
                       kVelocity = 13, kDistance = 15, kSize = 16;
};
struct NetMsgMonsterMoveToUnit {  // 0x68
  static constexpr u8 kId = 0x68;
  static constexpr u32 kMonsterId = 1, kKind = 5, kX = 6, kY = 8, kByte = 10, kTargetId = 11, kByte2 = 15,
                       kExtra = 16, kPathType = 17, kVelocity = 18, kDistance = 20, kSize = 21;
};
struct NetMsgMonsterAtPoint {  // 0x69; 0x6B adds two u16
  static constexpr u8 kId = 0x69, kExId = 0x6B;
  static constexpr u32 kMonsterId = 1, kByte = 5, kX = 6, kY = 8, kA = 10, kB = 11, kSize = 12;
  static constexpr u32 kExA = 12, kExB = 14, kExSize = 16;
};
struct NetMsgMonsterAtUnit {  // 0x6A; 0x6C adds two u16
  static constexpr u8 kId = 0x6A, kExId = 0x6C;
  static constexpr u32 kMonsterId = 1, kA = 5, kB = 6, kTargetId = 7, kC = 11, kSize = 12;
  static constexpr u32 kExA = 12, kExB = 14, kExSize = 16;
};
struct NetMsgMonsterPosition {  // 0x6D
  static constexpr u8 kId = 0x6D;
  static constexpr u32 kMonsterId = 1, kX = 5, kY = 7, kByte = 9, kSize = 10;
};
struct NetMsgUnitLink {  // 0x74
  static constexpr u8 kId = 0x74;
  static constexpr u32 kByte = 1, kFirstId = 2, kSecondId = 6, kSize = 10;
};
struct NetMsgHotKey {  // 0x7B
  static constexpr u8 kId = 0x7B;
  static constexpr u32 kSlot = 1, kSkill = 2, kItemId = 4, kSize = 8;
  static constexpr u16 kSide1Bit = 0x8000, kSkillMask = 0x0FFF;
};
struct NetMsgAfterPlace {  // 0x7E
  static constexpr u8 kId = 0x7E;
  static constexpr u32 kSize = 5;
};
struct NetMsgObjectOwner {  // 0x82
  static constexpr u8 kId = 0x82;
  static constexpr u32 kOwnerId = 1, kOwnerName = 5, kObjectId = 21, kLinkedId = 25, kSize = 29;
};
struct NetMsgSkillList {  // 0x94, variable: count, unit id, then (u16 skill, u8 level) each
  static constexpr u8 kId = 0x94;
  static constexpr u32 kCount = 1, kUnitId = 2, kEntries = 6, kEntrySize = 3;
};
struct NetMsgUnitIdWord {  // 0x98
  static constexpr u8 kId = 0x98;
  static constexpr u32 kUnitId = 1, kValue = 5, kSize = 7;
};
struct NetMsgUnitSkillState {  // 0xA3
  static constexpr u8 kId = 0xA3;
  static constexpr u32 kType = 1, kA = 2, kB = 4, kC = 6, kD = 7, kE = 11, kF = 12, kG = 16, kH = 20, kSize = 24;
};
struct NetMsgUnitState16 {  // 0xA4
  static constexpr u8 kId = 0xA4;
  static constexpr u32 kValue = 1, kSize = 3;
};
struct NetMsgUnitStateByte {  // 0xA7, 0xA9, 0xAB
  static constexpr u8 kAId = 0xA7, kBId = 0xA9, kExId = 0xAB;
  static constexpr u32 kType = 1, kUnitId = 2, kValue = 6, kSize = 7;
};
// 0x26, variable: kind, language, speaker, colour, a spare byte, then the
// speaker's name and the text, each zero-terminated.
struct NetMsgChat {
  static constexpr u8 kId = 0x26;
  static constexpr u32 kKind = 1, kLanguage = 2, kType = 3, kUnitId = 4, kColour = 8, kName = 10;
  static constexpr u32 kTextMax = 255;  // characters, without the end
};
struct NetMsgUnitFlag {  // 0x47 (check the equipment again), 0x48: type, a byte, id, four zero bytes
  static constexpr u8 kCheckId = 0x47, kRefreshId = 0x48;
  static constexpr u32 kType = 1, kValue = 2, kUnitId = 3, kSize = 11;
};
struct NetMsgStatValue {  // 0x9E, 0x9F, 0xA0: a unit's stat as a byte, u16 or u32
  static constexpr u8 kByteId = 0x9E, kWordId = 0x9F, kDwordId = 0xA0;
  static constexpr u32 kStat = 1, kUnitId = 2, kValue = 6, kByteSize = 7, kWordSize = 8, kDwordSize = 10;
};
// 0xAA (every state) and 0xA8 (one state), variable: type, id, total length,
// (0xA8) the state, then a bit stream of states and stat entries.
struct NetMsgStates {
  static constexpr u8 kAllId = 0xAA, kOneId = 0xA8;
  static constexpr u32 kType = 1, kUnitId = 2, kLength = 6, kState = 7, kAllStream = 7, kOneStream = 8;
  static constexpr u32 kMaxSize = 255;
};
struct NetMsgMonsterAppear {  // 0xAC, variable: header then a bit stream
  static constexpr u8 kId = 0xAC;
  static constexpr u32 kMonsterId = 1, kClass = 5, kX = 7, kY = 9, kLife = 11, kLength = 12, kStream = 13;
  static constexpr u32 kStreamMax = 244;
};

// 0x9C (an item as one client sees it) and 0x9D (with its owner), variable:
// action, total length, the item's component, item id, (0x9D) owner type and
// id, then the item record in message form.
struct NetMsgItemAction {
  static constexpr u8 kId = 0x9C, kOwnedId = 0x9D;
  static constexpr u32 kAction = 1, kLength = 2, kComponent = 3, kItemId = 4, kStream = 8;
  static constexpr u32 kOwnerType = 8, kOwnerId = 9, kOwnedStream = 13;
  static constexpr u32 kRecordMax = 244, kMaxSize = 252;
};
// 0x3E, variable: total length, then bit-packed unit id, flag, stat, value and
// parameter; the builder's buffer holds kMaxSize bytes.
struct NetMsgItemStat {
  static constexpr u8 kId = 0x3E;
  static constexpr u32 kLength = 1, kStream = 2, kMaxSize = 34;
};
struct NetMsgItemEvent {  // 0x3F: code (0xFF alternate), unit id (0 none), value
  static constexpr u8 kId = 0x3F;
  static constexpr u32 kCode = 1, kUnitId = 2, kValue = 6, kSize = 8;
};
struct NetMsgInventoryInfo {  // 0x57: a u32, a byte, four u16
  static constexpr u8 kId = 0x57;
  static constexpr u32 kWord = 1, kByte = 5, kValues = 6, kSize = 14;
};
struct NetMsgItemPair {  // 0x7D: type, id, the other unit's id (-1 none), two u32
  static constexpr u8 kId = 0x7D;
  static constexpr u32 kType = 1, kUnitId = 2, kOtherId = 6, kA = 10, kB = 14, kSize = 18;
};

// Players, parties, trade, pets, NPCs and quests.
struct NetMsgNpcResult {  // 0x2A: kind, result, four zero bytes, item or unit id, carried gold
  static constexpr u8 kId = 0x2A;
  static constexpr u32 kKind = 1, kResult = 2, kUnitId = 7, kGold = 11, kSize = 15;
};
struct NetMsgQuestInfo {  // 0x28: a byte, a u32, a byte, the 96-byte quest-flag record
  static constexpr u8 kId = 0x28;
  static constexpr u32 kA = 1, kB = 2, kC = 6, kRecord = 7, kRecordSize = 96, kSize = 103;
};
struct NetMsgRoster {  // 0x75
  static constexpr u8 kId = 0x75;
  static constexpr u32 kPlayerId = 1, kPartyId = 5, kLevel = 7, kRelationA = 9, kRelationB = 11, kSize = 13;
};
// 0x5B, variable: total length, then the player and its client's header texts.
struct NetMsgPlayerInfo {
  static constexpr u8 kId = 0x5B;
  static constexpr u32 kLength = 1, kPlayerId = 3, kClass = 7, kName = 8, kLevel = 24, kPartyId = 26, kZeroA = 28,
                       kZeroB = 30, kHeaderWord = 32, kTag = 34, kBaseSize = 36;
  static constexpr u32 kTagMax = 3, kTextMax = 27;  // characters, without the end
};
struct NetMsgPlayerGone {  // 0x5C
  static constexpr u8 kId = 0x5C;
  static constexpr u32 kPlayerId = 1, kSize = 5;
};
struct NetMsgPartyMember {  // 0x7F
  static constexpr u8 kId = 0x7F;
  static constexpr u32 kIsPlayer = 1, kLife = 2, kMemberId = 4, kLevel = 8, kSize = 10;
};
struct NetMsgPartyMemberPos {  // 0x90
  static constexpr u8 kId = 0x90;
  static constexpr u32 kMemberId = 1, kX = 5, kY = 9, kSize = 13;
};
struct NetMsgTradeAction {  // 0x77
  static constexpr u8 kId = 0x77;
  static constexpr u32 kCode = 1, kSize = 2;
};
struct NetMsgTradeValue {  // 0x79
  static constexpr u8 kId = 0x79;
  static constexpr u32 kCode = 1, kValue = 2, kSize = 6;
};
struct NetMsgPetInfo {  // 0x7A
  static constexpr u8 kId = 0x7A;
  static constexpr u32 kKind = 1, kA = 2, kD = 3, kC = 5, kB = 9, kSize = 13;
};
struct NetMsgPetDetails {  // 0x81
  static constexpr u8 kId = 0x81;
  static constexpr u32 kA = 1, kD = 2, kC = 4, kB = 8, kE = 12, kF = 16, kSize = 20;
};
struct NetMsgPetEvent {  // 0x9B
  static constexpr u8 kId = 0x9B;
  static constexpr u32 kWord = 1, kValue = 3, kSize = 7;
};
struct NetMsgPlayerByte {  // 0x8B
  static constexpr u8 kId = 0x8B;
  static constexpr u32 kValue = 1, kByte = 5, kSize = 6;
};
struct NetMsgRelation {  // 0x8C
  static constexpr u8 kId = 0x8C;
  static constexpr u32 kA = 1, kB = 5, kWord = 9, kSize = 11;
};
struct NetMsgPartyId {  // 0x8D: player id (-1 none), party id
  static constexpr u8 kId = 0x8D;
  static constexpr u32 kPlayerId = 1, kPartyId = 5, kSize = 7;
};
struct NetMsgQuestByte {  // 0x61
  static constexpr u8 kId = 0x61;
  static constexpr u32 kValue = 1, kSize = 2;
};

// Every server-to-client id's size, 0x00-0xB4 (later ids have none): the
// fixed length with the id byte, -1 for a length the transport's rule reads
// from the message, 0 for an unused id. The client's message table and the
// transport's length rule both come from this one list.
inline constexpr i16 NET_SMSG_VARIABLE = -1;
inline constexpr u32 NET_SMSG_LIST_SIZE = 0xB5;
inline constexpr i16 kNetServerMessageSizes[NET_SMSG_LIST_SIZE] = {
    1,  8,  1,  12, 1,  1,  1,  6,  6,   11, 6,  6,  9,  13, 12, 16,  // 0x00
    16, 8,  26, 14, 18, 11, -1, -1, 15,  2,  2,  3,  5,  3,  4,  6,   // 0x10
    10, 12, 12, 13, 90, 90, -1, 40, 103, 97, 15, 0,  8,  0,  0,  0,   // 0x20
    0,  0,  0,  0,  0,  0,  0,  0,  0,   0,  0,  0,  0,  0,  -1, 8,   // 0x30
    13, 0,  6,  0,  0,  13, 0,  11, 11,  0,  0,  0,  16, 17, 7,  1,   // 0x40
    15, 14, 42, 10, 3,  0,  0,  14, 7,   26, 40, -1, 5,  6,  38, 5,   // 0x50
    7,  2,  7,  21, 0,  7,  7,  16, 21,  12, 12, 16, 16, 10, 1,  1,   // 0x60
    1,  1,  1,  32, 10, 13, 6,  2,  21,  6,  13, 8,  6,  18, 5,  10,  // 0x70
    4,  20, 29, 0,  0,  0,  0,  0,  0,   2,  6,  6,  11, 7,  10, 33,  // 0x80
    13, 26, 6,  8,  -1, 13, 9,  1,  7,   16, 17, 7,  -1, -1, 7,  8,   // 0x90
    10, 7,  8,  24, 3,  8,  -1, 7,  -1,  7,  -1, 7,  -1, 0,  0,  -1,  // 0xA0
    1,  0,  53, -1, 5,                                                  // 0xB0
};
// The server never sends these two; the transport's rule gives them no
// length, so a buffer that holds one is dropped from there on.
inline constexpr bool NetServerMessageUnsent(u8 id) { return id == 0x17 || id == 0x80; }
// The transport's size entry of an id: the list's, none for the unsent ids.
inline constexpr i32 NetServerRuleSize(u8 id) {
  return id < NET_SMSG_LIST_SIZE && !NetServerMessageUnsent(id) ? kNetServerMessageSizes[id] : 0;
}
