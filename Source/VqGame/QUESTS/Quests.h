// The server's quest framework as the rest of the server calls it. Until the
// quest capability is built these are stand-ins: every hook does nothing,
// every question answers 0 (no warp is blocked).
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

void QuestsCreateAll(KGAMEDATA* game);
void QuestsFreeAll(KGAMEDATA* game);
void QuestsUpdate(KGAMEDATA* game);
void QuestsPlayerEntered(KGAMEDATA* game, Unit* player, BOOL newCharacter);
void QuestsTownEntered(KGAMEDATA* game, Unit* player, i32 act);
void QuestsLevelChanged(KGAMEDATA* game, i32 oldLevel, i32 newLevel, Unit* player);
void QuestsPlayerLeft(KGAMEDATA* game, Unit* player);
void QuestsActCreated(KGAMEDATA* game, i32 act);
i32 QuestsWarpIsBlocked(KGAMEDATA* game, Unit* player, i32 fromLevel, i32 toLevel);
i32 QuestsUseItem(KGAMEDATA* game, Unit* player, Unit* item);
void QuestsOnTokenUsed(KGAMEDATA* game, Unit* player);
void QuestsTriggerEvent4(KGAMEDATA* game, Unit* player, Unit* item);
// The quest kill event of a killed monster.
void QuestsOnMonsterKilled(KGAMEDATA* game, Unit* monster, Unit* killer);
void QuestsNotifyItemDropped(KGAMEDATA* game, Unit* item);
void QuestsNotifySpecialUnit(KGAMEDATA* game, Unit* unit, i32 kind);
void QuestsNotifyNpcMessage(KGAMEDATA* game, Unit* player, u32 unitId, i32 message);
void QuestsNotifyStoredMonster(KGAMEDATA* game, Unit* monster);
void QuestsSendQuestInfo(KGAMEDATA* game, Unit* player);
void QuestsSendSpecialEffect(Unit* player, i32 effect);
u32 QuestsGetQuestWord(KGAMEDATA* game);
// Frees a unit's chain of quest hook records.
void QuestsFreeUnitHooks(KGAMEDATA* game, void* hooks);
// The point a portal toward the level opens at, when a quest moves it: 1
// with (*x, *y) changed (stand-in: no quest moves one; 0).
i32 QuestsPortalTarget(KGAMEDATA* game, i32 level, i32* x, i32* y);
