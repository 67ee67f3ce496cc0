#include "VqGame/PLAYER/Player.h"

#include "VqCommon/Chat/Chat.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Arena.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitTarget.h"

// stand-in (player units): what the units, events and arena need of a player.
void PlayerInit(KGAMEDATA* game, Unit* unit, u32 id) {
  unit->dwUnitId = id;
  PlayerDataAlloc(unit, __FILE__, __LINE__);
  StatsAllocUnitList(unit, 0, nullptr, nullptr, __FILE__, __LINE__);
  ArenaCreateScore(game, unit);
  SUnitSetAlignment(unit, 2, 0);
}

void PlayerFree(KGAMEDATA* game, Unit* unit) {
  PlayerPetsFree(game, unit);
  PartyLeave(game, unit);
  PlayerDamageFree(game, unit);
  if (unit->pInventory) {
    SUnitRemoveInventoryItems(game, unit);
    INVENTORYFree(unit->pInventory);
    unit->pInventory = nullptr;
  }
  if (unit->uTypeData) {
    ArenaFreeScore(game, unit);
    PlayerData* d = UnitGetPlayerData(unit);
    for (NpcIntroRecord*& r : d->apNpcIntro) {
      NpcIntroFree(r);
      r = nullptr;
    }
    d->dwNpcIntroWord = 0;
    PlayerDataFree(unit->pMemPool, unit, __FILE__, __LINE__);
  }
  if (unit->pOverheadMsg) {
    ChatFreeMessage(unit->pMemPool, unit->pOverheadMsg);
    unit->pOverheadMsg = nullptr;
  }
  EventRemoveAllUnitEvents(game, unit);
}

void PlayerRemoveAll(KGAMEDATA* game) { SUnitRemoveAllOfType(game, UNIT_PLAYER); }

// stand-in (player units).
void PlayerEnterWorld(KGAMEDATA*, Unit*, i32, i32) {}
void PlayerClosePortal(KGAMEDATA*, Unit*) {}
