// What the quest module offers its scripts beside the framework (free spots,
// monsters near a point, quest items, rewards for a list, object and NPC
// texts, notices, client events, greetings), the act-travel handlers, and
// the hooks through which other subsystems reach one quest's script.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct GameRoom;
struct ClientRecord;
struct Inventory;
struct QuestControl;
struct QuestEvent;
struct QuestPlayerList;
struct ObjInitParams;

// Act-completed quest-flag indexes of acts 1 to 4.
inline constexpr i32 QUESTS_ACT1_DONE = 7, QUESTS_ACT2_DONE = 15, QUESTS_ACT3_DONE = 23, QUESTS_ACT4_DONE = 28;
inline constexpr i32 QUESTS_RING_LIMIT = 100;

// ---- services ----
// Rings around (x, y) shifted back by size / 2; *outRoom null when nothing is
// free (the point is left as given).
void QuestsFindFreeSpot(GameRoom* room, i32* x, i32* y, i32 size, u16 mask, GameRoom** outRoom, i32 ringLimit);
// At most 23 spawn attempts; marked monsters get unit flags 0x01000000 and
// 0x02000000.
Unit* QuestsSpawnMonsterNear(KGAMEDATA* game, i32 x, i32 y, GameRoom* room, BOOL mark, i32 monsterClass);
// Kind 2: a super-unique's pack, kind 0: a placeholder's, other kinds the
// index as it is.
i32 QuestsGetPackId(i32 kind, i32 index);
Unit* QuestsSpawnPackAt(KGAMEDATA* game, Unit* unit, i32 x, i32 y, i32 kind, i32 index);
// Null when the code has no row, the item cannot be made, or it found no
// place and drop is clear (nothing is left behind then).
Unit* QuestsGiveItem(KGAMEDATA* game, Unit* player, u32 code, i32 level, i32 quality, BOOL drop);
void QuestsRemoveItem(KGAMEDATA* game, Unit* player, Unit* item, Inventory* inventory);
void QuestsRemoveItemByCode(KGAMEDATA* game, Unit* player, u32 code);
// Players of the list without bit 0 or 1 of the index get bits 13 and 1
// (and the unit event when one is given).
void QuestsGrantToPlayers(KGAMEDATA* game, const QuestPlayerList* list, i32 flagIndex, i32 unitEvent);
void QuestsRemovePlayerIfDone(QuestControl* quest, QuestEvent* event);
void QuestsSendObjectText(ClientRecord* client, Unit* object, u16 textId);
void QuestsRefreshNpc(KGAMEDATA* game, Unit* player, Unit* npc);
void QuestsSetClientEvent(KGAMEDATA* game, u8 eventNumber);
void QuestsSendNotice(Unit* player, i32 questId);
void QuestsSendClosed(Unit* player, i32 questId, i32 lowestAct);
// 1 when the object was opened, 0 when it was not in mode 0.
i32 QuestsOpenObject(ObjInitParams* params);
void QuestsMarkActIntros(KGAMEDATA* game, Unit* player, i32 actIndex);
void QuestsSendActIntros(KGAMEDATA* game, Unit* player, i32 actIndex);

// ---- act travel ----
void QuestsNpcTravel(KGAMEDATA* game, Unit* player, Unit* npc, i32 levelLeft, i32 levelEntered);
void QuestsActTravelObject(KGAMEDATA* game, Unit* player, i32 levelId, Unit* object);

// ---- hooks ----
// Object-init rows 7, 15, 18, 19, 20 and 23.
void ObjInitQuest4(ObjInitParams* params);
void ObjInitQuest3(ObjInitParams* params);
void ObjInitQuest11(ObjInitParams* params);
void ObjInitQuest11B(ObjInitParams* params);
void ObjInitQuest10(ObjInitParams* params);
void ObjInitQuest15(ObjInitParams* params);
// Object timed event 7.
void QuestsObjectEventHook(KGAMEDATA* game, Unit* object);
void QuestsPresetObjectHook(KGAMEDATA* game, Unit* object, i32 value);
void QuestsUniqueSpawnHook(KGAMEDATA* game, Unit* monster);
void QuestsUniqueMonsterHook(KGAMEDATA* game, Unit* monster);
void QuestsInactiveMonsterHook(KGAMEDATA* game, Unit* monster);
// Nonzero refuses the warp.
i32 QuestsCanWarp(KGAMEDATA* game, Unit* player, i32 levelLeft, i32 levelEntered);
// 1 when a script moved the portal's point (and set *outRoom).
i32 QuestsPortalTarget(KGAMEDATA* game, i32* x, i32* y, i32 levelId, GameRoom** outRoom);
void QuestsUseQuestItem(KGAMEDATA* game, Unit* player, u32 itemId);
// Client message 0x3E (5 bytes: id, 32-bit item id); 3 for a wrong size.
i32 QuestsOnUseQuestItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
