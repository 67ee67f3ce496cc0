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
struct GameRoom;
struct RoomLogicArea;
struct Skill;
struct WaypointRecord;
struct BitBuffer;
struct ObjectsRecord;
struct MonStatsRecord;
struct ClientRecord;
struct ArenaScore;
struct PlrIntroRecord;
struct PetRoster;
struct PendingHit;
struct EventHook;
struct PresetUnit;
struct TimedEventRecord;
struct SUnitQueuedMsg;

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
  u32 dwInteractId;        // server: the id of the unit it operates or talks to
  u32 dwInteractType;
  u8 bInteract;
  u16 wPendingEvent;
  u32 dwPendingEventArg;
  void* ptQuestHooks;      // server: the unit's quest hook records
  u8 nOperateByte;         // server: written by the object set-up
  void* pObjectServerData;
  KGAMEDATA* pGame;
  EventHook* ptEventHooks;  // server: item event functions registered on the unit
  u32 dwOwnerType;         // valid while flags-ex 0x400 is set
  u32 dwOwnerId;
  u32 dwLastAttackerType;  // valid while flags-ex 0x20000 is set
  u32 dwLastAttackerId;
  ChatMessage* pOverheadMsg;
  SkillList* pSkills;
  void* pLight;            // client: the unit's own light in the light map (a
                           // handle does not fit the id word the server uses)
  u32 adwReserved2[6];
  u32 dwFlags;
  u32 dwFlagsEx;
  u32 dwTargetList;        // server: the target-list slot, 11 in none
  u32 dwDropItemCode;      // four characters
  u32 dwLastMessageTick;
  u16 wLastHitWord;        // server: the hit effect of the last hit taken
  PendingHit* ptPendingHits;  // server: the hits it prepared, newest first
  TimedEventRecord* pTimedEvents;  // server: the unit's own event list
  Unit* ptChangedNext;
  Unit* pHashNext;
  Unit* ptRoomNext;
  SUnitQueuedMsg* pFirstQueuedMsg;  // server: update messages for the unit's next update
  SUnitQueuedMsg* pLastQueuedMsg;
  // Back links of the two room lists, so a unit leaves them without a walk;
  // kept by the room list code alone (UnitRoom).
  Unit* ptRoomPrev;
  GameRoom* pListedRoom;   // the room whose unit list holds the unit, or null
  Unit* ptChangedPrev;
  GameRoom* pChangedRoom;  // the room whose changed list holds it (flag 0x2000)
};

// Flag-word bits this library sets or tests.
enum : u32 {
  UNIT_FLAG_CHANGED = 0x1,         // mode or state changed this frame
  UNIT_FLAG_CLASS_A = 0x4,         // unit-class marks of the unit-find filter
  UNIT_FLAG_CLASS_B = 0x8,
  UNIT_FLAG_IN_CHANGED_LIST = 0x2000,
  UNIT_FLAG_SEQ_SWITCHED = 0x4000,
  UNIT_FLAG_NPC_LIKE = 0x80000000,
};

// Second flag-word bits this library sets or tests.
enum : u32 {
  UNIT_FLAGEX_UPDATE = 0x1,
  UNIT_FLAGEX_UPDATE_PLAYER = 0x2,
  UNIT_FLAGEX_SHAPESHIFTED = 0x8,  // the disguise flag of the unit states
  UNIT_FLAGEX_HAS_OWNER = 0x400,
  UNIT_FLAGEX_HAS_ATTACKER = 0x20000,
  UNIT_FLAGEX_EXPANSION = 0x2000000,
  UNIT_FLAGEX_SERVER_UNIT = 0x4000000,
};

inline constexpr i32 NUM_DIFFICULTIES = 3;
inline constexpr i32 PLAYER_NAME_SIZE = 16;
inline constexpr i32 NUM_COMPONENTS = 16;
inline constexpr i32 NUM_MONSTERCLASS = 410;
inline constexpr i32 UNIT_OWNER_STATE = 98;
inline constexpr i32 UNIT_ALIGNMENT_STATE = 105;

// What a player carries beside the unit record (the server and client use the
// fields marked as theirs).
struct PlayerData {
  char szName[PLAYER_NAME_SIZE];
  BitBuffer* pQuestData[NUM_DIFFICULTIES];
  WaypointRecord* pWaypointData[NUM_DIFFICULTIES];
  ClientRecord* pClient;  // server: the player's client
  u32 dwVisitedLevels;  // one bit per listed level
  PetRoster* pPets;
  u32 dwPortalId;
  ArenaScore* pArenaScore;
  i32 nBusy;
  void* pInteractionRecord;
  u32 dwInteractionNeighbour;  // zeroed at creation
  PlrIntroRecord* apNpcIntro[NUM_DIFFICULTIES];
  u32 dwNpcIntroWord;
  i32 nTeleportX;
  i32 nTeleportY;
  i32 nRightSkill;
  i32 nLeftSkill;
  u32 dwRightSkillOwner;
  u32 dwLeftSkillOwner;
  i32 nSavedRightSkill;
  i32 nSavedLeftSkill;
  u32 dwSavedRightOwner;
  u32 dwSavedLeftOwner;
  u32 dwItemReference;  // 0 none, -1 after a remembered skill was taken
  u32 dwCleared;
  u32 adwRecentPairs[20][2];
  u8 nRecentIndex;
  u32 dwRecentTick;
  u32 dwInteractPending;
  u32 dwInteractKind;
  u32 dwInteractUnitType;
  u32 dwInteractUnitId;
  i32 nLastMoveFrame;  // server: the game frame of the last accepted move
  u32 dwActTravelMark;  // server: 1 once 0x61 went out for the current act change
  // server: the relations toward the other players of the game, and the tick
  // of the last party-screen value set.
  struct PlayerListEntry* pRelations;
  u32 dwLastValueTick;
  // server: the trade with another player (state 0-16, notice throttle, the
  // end of the last trade, the open trade's record).
  u32 dwTradeState;
  u32 dwLastNoticeTick;
  u32 dwLastTradeEndTick;
  struct TradeRecord* pTradeRecord;
  // Kills and the seen mark per monster class (bits 0-27 and 28-31), kept in
  // memory only: the save formats do not carry it.
  u32 adwKillLog[NUM_MONSTERCLASS];
};

// Allocated zeroed with every monster.
struct MonsterData {
  const MonStatsRecord* pMonStatsTxt;
  u8 anComponents[NUM_COMPONENTS];  // HD TR LG RA LA RH LH SH S1..S8
  u32 dwTypeFlags;
  void* pModifiers;
  u16 wUniqueIndex;
  u16 wDataFlags;           // server: the monster code's flag word
  u32 dwAiParam;
  void* pAiControl;
  char16_t* wszName;  // global pool (MonsterSetName)
  void* pInteractingPlayers;
  u32 dwLinkedMonsterId;    // server: ended together with this one
  GameRoom* hSpawnRoom;
  u32 adwMonsterCode[6];
  void* pModeRecord;        // server: MonsterModeRecord
  i32 nLastMode;            // server: the mode last left, 1 until then
  i32 nLevelId;             // server: the level the monster was made in
  u8 anModifiers[9];        // server: the modifier list pModifiers points to
  i32 nModifierFrame;       // server: the frame a timed modifier last fired
  // The client's own fields.
  u16 wNameSeed;            // seed of the unique name (both sides)
  i32 nSpawnCounter;        // monsters spawned by a modifier
  u32 dwClientFlags;        // bit 0: does not move by itself
  i32 nCritterTimer;        // frames until a critter's next decision
  i32 nCritterState;
  i32 nOwnerId;             // the owning player, -1 none
  void* pLight;             // the monster's own light
  const PresetUnit* pPresetRecord;  // server: the room's record at the spawn point, null none
  RoomLogicArea* pHomeRoom;  // server: the generator room the monster belongs to
};

struct ObjectData {
  const ObjectsRecord* pObjectTxt;
  u8 nObjectCode1;  // the parameter byte: shrine row, trap kind and lock, destination level, fill level
  u8 nInteractType;
  const struct ShrinesRecord* pShrineTxt;  // server: the chosen shrine; null for the rest
  u32 dwUser;  // server: unit id + 1 of the player who used a shrine
  u8 anObjectCode2[2];
  u32 dwParam;
  i32 nPartnerTileX;  // a portal's partner: its room's tile point and its square
  i32 nPartnerTileY;
  i32 nPartnerX;
  i32 nPartnerY;
  char szOwnerName[16];  // client: a portal's owner, terminated
  // The client's own words: the ClientFn timer or counter, its started mark
  // and the object's light.
  u32 dwClientTimer;
  u8 bClientStarted;
  void* pClientLight;
};

// The position of a unit that does not move.
struct StaticPath {
  GameRoom* pRoom;
  i32 nPixelX;  // (x - y) * 16
  i32 nPixelY;  // (x + y) * 8
  i32 nX;
  i32 nY;
  i32 anReserved[2];
  u8 nDirection;  // 0..63
  u8 nCollisionFlag;
};

// ---- creation and release ----
// A zeroed unit of the type (with a zeroed MonsterData for a monster).
Unit* UnitAlloc(PoolSystem* pool, u32 type, const char* file, int line);
// Releases the stat list, the skill list and a monster's data; null is ignored.
void UnitFree(Unit* unit, const char* file, int line);
void PlayerDataAlloc(Unit* unit, const char* file, int line);
void PlayerDataFree(PoolSystem* pool, Unit* unit, const char* file, int line);
void UnitAllocStaticPath(Unit* unit, const char* file, int line);
void UnitFreeStaticPath(Unit* unit, const char* file, int line);

// ---- core accessors (null-safe as stated) ----
u32 UnitGetType(const Unit* unit);           // 6 for null
u32 UnitGetId(const Unit* unit);             // -1 for null
i32 UnitGetClassId(const Unit* unit);        // -1 for null
u32 UnitGetMode(const Unit* unit);           // 0 for null
PoolSystem* UnitGetMemoryPool(const Unit* unit);
i32 UnitTestFlag(const Unit* unit, u32 mask);
i32 UnitTestFlagEx(const Unit* unit, u32 mask);
void UnitSetFlagEx(Unit* unit, u32 mask, i32 set);
void UnitSetUpdateFlags(Unit* unit, i32 set);
PlayerData* UnitGetPlayerData(Unit* unit);   // fatal for null or a non-player
void* UnitDetachLight(Unit* unit);  // the client unit's light, cleared; fatal for null
void ObjectSetServerData(Unit* unit, void* data);
void* ObjectGetServerData(Unit* unit);
i32 UnitGetInventoryRecordIndex(Unit* unit, u8 page, i32 expansion);

// ---- player data ----
void PlayerSetName(Unit* unit, const char* name);
void PlayerAssertData(Unit* unit);
void PlayerSetVisitedLevels(Unit* unit, u32 mask);
u32 PlayerGetVisitedLevels(Unit* unit);
void PlayerRememberRightSkill(Unit* unit);
void PlayerRememberLeftSkill(Unit* unit);
void PlayerRememberRightSkillEx(Unit* unit);
void PlayerRememberLeftSkillEx(Unit* unit);
void PlayerGetRememberedRightSkill(Unit* unit, i32* skill, u32* owner);
void PlayerGetRememberedLeftSkill(Unit* unit, i32* skill, u32* owner);
void PlayerGetSavedRightSkill(Unit* unit, i32* skill, u32* owner);
void PlayerGetSavedLeftSkill(Unit* unit, i32* skill, u32* owner);
void PlayerSetSavedRightSkill(Unit* unit, i32 skill, u32 owner);
void PlayerSetSavedLeftSkill(Unit* unit, i32 skill, u32 owner);
void PlayerTakeSavedRightSkill(Unit* unit, i32* skill, u32* owner);
void PlayerTakeSavedLeftSkill(Unit* unit, i32* skill, u32* owner);
void PlayerSetItemReference(Unit* unit, Unit* item);
u32 PlayerGetItemReference(Unit* unit);
void PlayerSetInteraction(Unit* unit, u32 kind, u32 type, u32 id);
void PlayerClearInteraction(Unit* unit);
// The names the server calls these by.
u32 PlayerGetLevelListMask(Unit* unit);                  // PlayerGetVisitedLevels
void PlayerSetLevelListMask(Unit* unit, u32 mask);       // PlayerSetVisitedLevels
void PlayerGetOtherRightSkill(Unit* unit, i32* skill, u32* owner);  // the saved ones
void PlayerGetOtherLeftSkill(Unit* unit, i32* skill, u32* owner);
void PlayerSetOtherRightSkill(Unit* unit, i32 skill, u32 owner);
void PlayerSetOtherLeftSkill(Unit* unit, i32 skill, u32 owner);
void PlayerStoreSetRightSkill(Unit* unit);  // PlayerRememberRightSkillEx
void PlayerStoreSetLeftSkill(Unit* unit);
void PlayerTakeSetRightSkill(Unit* unit, i32* skill, u32* owner);  // PlayerTakeSavedRightSkill
void PlayerTakeSetLeftSkill(Unit* unit, i32* skill, u32* owner);
void PlayerRememberWieldItem(Unit* unit, Unit* item);  // PlayerSetItemReference
// PlayerSetInteraction with the pending flag given.
void PlayerSetPendingInteraction(Unit* unit, u32 flag, u32 kind, u32 type, u32 id);

// ---- monster and object data ----
void MonsterSetName(Unit* unit, const char16_t* name);
const char16_t* MonsterGetName(Unit* unit);
u8* MonsterGetComponents(Unit* unit);
const ObjectsRecord* ObjectGetTxt(Unit* unit);
u32 ObjectGetParam(Unit* unit);
void ObjectSetParam(Unit* unit, u32 param);
// A shrine's row, kept in the parameter word.
void ObjectSetData8(Unit* unit, u32 shrineRow);
u8 ObjectGetInteractType(Unit* unit);
void ObjectSetInteractType(Unit* unit, u8 type);
i32 ObjectTestInteractType(Unit* unit, u8 mask);
// The objects row's IsDoor for an object, 0 for other types; fatal for null.
i32 UnitIsDoor(Unit* unit);
// 1 when the objects row's Orientation is 1; fatal for null or a non-object.
i32 ObjectTestOrientation(Unit* unit);
// Bit 0 of the objects row's SubClass for an object, else 0 (also for null).
i32 ObjectTestRowFlag(Unit* unit);
// The objects row's NameOffset for an object, 0 for other types; fatal for null.
i32 ObjectGetNameOffset(Unit* unit);

// ---- owner and last attacker ----
void UnitSetOwner(Unit* unit, Unit* owner);
void UnitSetOwnerRef(Unit* unit, Unit* owner);  // the same
void UnitSetOwnerTypeAndId(Unit* unit, u32 type, u32 id);
void UnitSetLastAttacker(Unit* unit, Unit* attacker);

// ---- skill shortcuts (fatal for a null unit) ----
Skill* UnitGetFirstSkill(Unit* unit);
Skill* UnitGetLeftSkill(Unit* unit);
Skill* UnitGetRightSkill(Unit* unit);
void UnitSetUsedSkill(Unit* unit, Skill* skill);
Skill* UnitGetUsedSkill(Unit* unit);
// Null for an id without a skills row (ids come from requests).
Skill* UnitFindSkillByRow(Unit* unit, i32 skillId);

// ---- overlay ----
void UnitSetOverlay(Unit* unit, i32 overlay, i32 unused);

// Rows of the tables the unit rules read; null for an index outside the table.
struct StatesRecord;
struct SetsRecord;
struct SetItemsRecord;
struct UniqueItemsRecord;
StatesRecord* DataTablesGetStatesRecord(i32 state);
SetsRecord* DataTablesGetSetsRecord(i32 set);
SetItemsRecord* DataTablesGetSetItemsRecord(i32 setItem);
UniqueItemsRecord* DataTablesGetUniqueItemsRecord(i32 uniqueItem);

// The character-class ratios of a player's class (mana per energy point,
// life and stamina per vitality point); 0 for a class without a row or
// before the class table is read.
void UnitsGetClassRatios(const Unit* unit, i32* manaPerMagic, i32* lifePerVitality, i32* staminaPerVitality);
