// The unit record: everything that lives in a game world (players, monsters,
// objects, missiles, items, room tiles) is one of these, shared by server and
// client. It lives only in memory, so its pointers and types are native; the
// field order is the record's documented order, which the rest of the rules
// rely on when they walk it.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/RANDOM/Seed.h"

struct PoolSystem;
struct WorldAct;
struct StatList;
struct Inventory;
struct SkillList;
struct ChatMessage;
struct AnimDataRecord;
struct KGAMEDATA;

enum : u32 {
  UNIT_PLAYER = 0,
  UNIT_MONSTER = 1,
  UNIT_OBJECT = 2,
  UNIT_MISSILE = 3,
  UNIT_ITEM = 4,
  UNIT_ROOMTILE = 5,
  UNIT_NONE = 6,  // a null unit's type, and a freed record's
};

struct Unit {
  u32 eType;
  i32 dwClassId;           // row of the type's table; room tiles keep the tile kind
  PoolSystem* pMemPool;    // null on the client
  u32 dwUnitId;            // -1 once freed
  u32 dwMode;
  void* uTypeData;         // PlayerData, MonsterData, ObjectData, MissileData or ItemData
  u8 nAct;
  WorldAct* pAct;
  SeedRecord tSeed;
  u32 dwInitSeed;
  void* hPath;             // UnitPath for movers, StaticPath for the rest
  void* hAnimSequence;
  i32 nSeqLength;          // 8.8
  i32 nSeqFrame;           // 8.8
  i32 nSeqRate;            // 8.8
  u32 dwSeqMode;
  i32 nAnimFrame;          // 8.8
  i32 nFrameCount;         // 8.8
  i16 nAnimRate;           // 8.8, 0..0x7FFF
  u8 nAnimEvent;
  const AnimDataRecord* pAnimData;
  void* pGfxData;          // client only
  u32 dwClientValue;       // client only
  StatList* pStatList;
  Inventory* pInventory;
  u32 dwInteractId;        // server: target id; client: the unit's light
  u32 dwInteractType;
  u8 bInteract;
  u16 wPendingEvent;
  u32 dwPendingEventArg;
  void* pQuestData;
  u8 nObjectState;
  void* pObjectServerData;
  KGAMEDATA* pGame;
  u32 adwReserved1[4];
  u32 dwOwnerType;         // valid while flags-ex 0x400 is set
  u32 dwOwnerId;
  u32 dwLastAttackerType;  // valid while flags-ex 0x20000 is set
  u32 dwLastAttackerId;
  ChatMessage* pOverheadMsg;
  SkillList* pSkills;
  u32 adwReserved2[6];
  u32 dwFlags;
  u32 dwFlagsEx;
  u32 dwReserved3;
  u32 dwServerValue;
  u32 dwLastMessageTick;
  u32 dwReserved4;
  void* pTimedEvents;
  Unit* ptChangedNext;
  Unit* pHashNext;
  Unit* ptRoomNext;
  void* pFirstQueuedMsg;
  void* pLastQueuedMsg;
};
