// The server side of a player unit: made by SUnitCreate for type 0 and
// released by SUnitRemove; a new character's start items; the busy test most
// client messages consult; interactions ending; corpses; the player's portal;
// gold limits, gold drops and the penalties of death; hot keys; the player
// count difficulty scales by; the weapon a skill uses; and sending a player's
// items to a client. Broken invariants end in the fatal-error routine; every
// other refusal answers 0 and changes nothing.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;
struct BitBuffer;

inline constexpr i32 PLAYER_STAT_LEVEL = 12;
inline constexpr i32 PLAYER_STAT_EXPERIENCE = 13;
inline constexpr i32 PLAYER_STAT_GOLD = 14;
inline constexpr i32 PLAYER_STAT_STASH_GOLD = 15;
inline constexpr i32 PLAYER_STAT_QUANTITY = 70;
inline constexpr i32 PLAYER_STAT_DURABILITY = 72;
inline constexpr i32 PLAYER_STAT_ITEM_SKILL = 107;
inline constexpr i32 PLAYER_STAT_DEATH_GOLD_LOSS = 175;
// The timed events a player gets on entering the world.
inline constexpr i32 PLAYER_EVENT_FIRST = 3;
inline constexpr i32 PLAYER_EVENT_PERIODIC = 11;
inline constexpr i32 PLAYER_EVENT_PERIODIC_DELAY = 250;
// Gold piles one drop makes at most, and the largest amount one drop takes.
inline constexpr i32 PLAYER_GOLD_DROP_PILES = 32;
inline constexpr i32 PLAYER_GOLD_DROP_MAX = 2000000000;
inline constexpr u32 PLAYER_ITEM_FLAG_START = 0x20000;
inline constexpr i32 PLAYER_PORTAL_CLASS = 59;

// A null unit is a broken invariant.
void PlayerInit(KGAMEDATA* game, Unit* unit, u32 id);
// Releases what the player holds: pets, party, player list, damage records,
// corpses, items and inventory, arena score, NPC introductions, player data,
// overhead message and timed events.
void PlayerFree(KGAMEDATA* game, Unit* unit);
// Removes every player unit of the game.
void PlayerRemoveAll(KGAMEDATA* game);
// The class's start items, each put into the belt, equipped or stored. An
// item nothing takes is logged and dropped.
void PlayerGiveStartItems(Unit* player, KGAMEDATA* game, i32 act);
// Mode 1 at (x, y), then the two periodic events.
void PlayerEnterWorld(KGAMEDATA* game, Unit* player, i32 x, i32 y);
// Equipped items to any client; stored and belt items only to the player's own.
void PlayerSendItemsToClient(Unit* player, ClientRecord* client);

// ---- busy and interactions ----
BOOL PlayerIsBusy(Unit* player);
void PlayerClearBusy(Unit* player);
BOOL PlayerItemActionAllowed(KGAMEDATA* game, Unit* player, Unit* item);
void PlayerEndInteraction(KGAMEDATA* game, Unit* player);
// The same ending, then message 0x62 (unit type, id) to the player's client.
void PlayerEndInteractionAndTell(KGAMEDATA* game, Unit* player);
void PlayerClearTargetIf(KGAMEDATA* game, Unit* unit, Unit* target);

// ---- corpses and the portal ----
// The corpse (a player unit of that id) laid down dead at a free square near
// (x, y).
void PlayerPlaceCorpse(KGAMEDATA* game, Unit* player, u32 corpseId, i32 x, i32 y);
void PlayerSetPortalId(Unit* player, u32 portalId);
u32 PlayerGetPortalId(Unit* player);
// Closes the player's portal and its partner.
void PlayerClosePortal(KGAMEDATA* game, Unit* player);

// ---- gold and death ----
// Negative values store 0; a player's gold and stash gold stop at their limits.
void PlayerSetGoldStat(Unit* unit, i32 stat, i32 value);
// 1 done (also for 0), 0 refused.
BOOL PlayerDropGold(KGAMEDATA* game, Unit* player, u32 playerId, i32 amount);
void PlayerApplyDeathPenalty(KGAMEDATA* game, Unit* player, Unit* killer);

// ---- hot keys, scaling, hostility, quests ----
// 1, or 0 without a client.
BOOL PlayerSetSkillKey(KGAMEDATA* game, Unit* player, u32 slot, i16 skill, u8 flag, u32 item);
// 0 to 8; larger values are ignored.
void PlayerSetPlayerCount(i32 count);
i32 PlayerCountForScaling(KGAMEDATA* game);
BOOL PlayerAnyHostile(KGAMEDATA* game, Unit* player);
// The quest flags of the game's difficulty.
BitBuffer* PlayerGetQuestFlags(KGAMEDATA* game, Unit* player);

// ---- the weapon of a skill ----
Unit* PlayerGetSkillWeapon(Unit* unit);
void PlayerSelectSkillWeaponStats(Unit* unit, BOOL reset);
void PlayerRestoreWeaponStats(Unit* unit, BOOL reset);
