// Item prices: what an NPC asks, pays, charges for a gamble and for a repair.
// Server and client run the same routine over the same records, so the price
// the client shows is the price the server charges. Totals are worked in 64
// bits and kept in the signed 32-bit range: a price saturates, it never wraps.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqCommon/QuestRecord/QuestRecord.h"

struct Unit;

// Transaction modes.
enum : i32 {
  ITEM_PRICE_BUY = 0,     // the NPC sells, the player buys
  ITEM_PRICE_SELL = 1,    // the NPC buys, the player sells
  ITEM_PRICE_GAMBLE = 2,  // gambling for an item of this base
  ITEM_PRICE_REPAIR = 3,  // durability, quantity and charges
};

// The answer for no price: null arguments, an NPC class without a row.
inline constexpr i32 ITEM_PRICE_NONE = 0x7FFFFFFF;
// Item flag: the item costs 1 in every mode.
inline constexpr u32 ITEMFLAG_COSTS_ONE = 0x20000;

using ItemRepairCallback = void (*)(void* context, Unit* item, Unit* unit);

// The price of the item for the trading unit and the NPC's monster class in
// the mode; the difficulty counts as the nearest of 0..2 and a null quest
// record as one without progress.
i32 ITEMSGetTransactionCost(Unit* unit, Unit* item, i32 difficulty, QuestRecord* questRecord, i32 npcClass,
                            i32 mode);
i32 ITEMSCalcTransactionCost(Unit* unit, Unit* item, i32 difficulty, QuestRecord* questRecord, i32 npcClass,
                             i32 mode);
// The repair prices of the items at body locations 0..12 that need repair,
// callback (when given) called after each; 0 without a unit or inventory.
i32 ITEMSGetRepairCost(void* context, Unit* unit, i32 npcClass, i32 difficulty, QuestRecord* questRecord,
                       ItemRepairCallback callback);
// The gamble formula at player level; 0x7FFFFFFF when neither the item's
// normcode nor its own code names a row.
i32 ITEMSGetGambleCost(Unit* item, i32 level);
// Add the item's stat, single-skill and socketed-item costs to the totals.
void ITEMSAddStatCosts(Unit* item, i32* buy, i32* sell, i32* repair, i32 divisor);
void ITEMSAddSkillBonusCosts(Unit* item, i32* buy, i32* sell, i32* repair, i32 divisor);
void ITEMSAddSocketedCosts(Unit* item, i32* buy, i32* sell, i32* repair);
// The cost of refilling the item's charged skills at the base price.
i32 ITEMSGetChargeRechargeCost(Unit* item, i32 base);
