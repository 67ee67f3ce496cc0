#include "VqGame/QUESTS/Quests.h"

// stand-in (quests).
void QuestsCreateAll(KGAMEDATA*) {}
void QuestsFreeAll(KGAMEDATA*) {}
void QuestsUpdate(KGAMEDATA*) {}
void QuestsPlayerEntered(KGAMEDATA*, Unit*, BOOL) {}
void QuestsTownEntered(KGAMEDATA*, Unit*, i32) {}
void QuestsLevelChanged(KGAMEDATA*, i32, i32, Unit*) {}
void QuestsPlayerLeft(KGAMEDATA*, Unit*) {}
void QuestsActCreated(KGAMEDATA*, i32) {}
i32 QuestsWarpIsBlocked(KGAMEDATA*, Unit*, i32, i32) { return 0; }
i32 QuestsUseItem(KGAMEDATA*, Unit*, Unit*) { return 0; }
void QuestsOnTokenUsed(KGAMEDATA*, Unit*) {}
void QuestsTriggerEvent4(KGAMEDATA*, Unit*, Unit*) {}
void QuestsOnMonsterKilled(KGAMEDATA*, Unit*, Unit*) {}
void QuestsNotifyItemDropped(KGAMEDATA*, Unit*) {}
void QuestsNotifySpecialUnit(KGAMEDATA*, Unit*, i32) {}
void QuestsNotifyNpcMessage(KGAMEDATA*, Unit*, u32, i32) {}
void QuestsNotifyStoredMonster(KGAMEDATA*, Unit*) {}
void QuestsSendQuestInfo(KGAMEDATA*, Unit*) {}
void QuestsSendSpecialEffect(Unit*, i32) {}
u32 QuestsGetQuestWord(KGAMEDATA*) { return 0; }
void QuestsFreeUnitHooks(KGAMEDATA*, void*) {}
// stand-in (quest services): no quest moves a portal.
i32 QuestsPortalTarget(KGAMEDATA*, i32, i32*, i32*) { return 0; }
