/*
 * Runs the effects of using three kinds of object: shrines, wells and the objects that take a gem
 * or a staff through an item panel. A shrine use claims the object, shows its text, then picks the
 * effect by the code in the shrine's data row, and a reset handler later makes it usable again. A
 * well spends a charge to restore the player and two kinds of pet, and a recharge handler gives
 * charges back one at a time. Panel objects go through a short exchange: operating opens the
 * panel, a later action cancels it or offers an item, and release functions undo a half-finished
 * use. The object's mode carries the state between these calls, so the order of mode changes
 * matters.
 */
#include <algorithm>
#include <cstdio>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/PlayerAttack.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/OBJECTS/ObjLocal.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Life, mana and stamina hold 8 fraction bits: 256 is one point, so a life of 10240 is 40 points.
// Code that needs whole points shifts right by 8 first.
constexpr i32 kLife = 6, kMaxLife = 7, kMana = 8, kMaxMana = 9, kStamina = 10, kMaxStamina = 11;
constexpr u32 kFlagOverheadChanged = 0x100;
constexpr i32 kOverheadFrames = 300;
constexpr i32 kShrineTextBase = 3683;
constexpr i32 kStatLevel = 12;
constexpr i32 kBlastMissile = 62, kPotionMissile = 45;
constexpr u16 kEventRefused = 19;
constexpr i32 kGemType = 20;
constexpr i32 kStaffClass = 152;

using ShrineFn = void (*)(ObjOperateParams* p, const ShrinesRecord* row, i32 stat, i32 state);
// One row of the effect table. The stat and state are handed to fn as they stand, and an effect
// that has no use for them ignores them; -1 marks a row without a stat.
struct ShrineEffect {
  ShrineFn fn;
  i32 stat;
  i32 state;
};

i32 Stat(Unit* u, i32 s) { return StatsGetUnitStat(u, s, 0); }
// Writes the stat and, for a player, also sends the new value. Monsters pass through here too,
// from the explosion, and get the write alone.
void Set(Unit* u, i32 s, i32 v) {
  StatsSetUnitStat(u, s, v, 0);
  if (u->eType == UNIT_PLAYER) PlrMsgSendStat(u, s, v, 0);
}
// Also asks for the type data, because the name effect dereferences it without a further test.
// Null units are refused here, so effects can pass the operating player straight in.
bool IsPlayer(Unit* u) { return u && u->eType == UNIT_PLAYER && u->uTypeData; }

void ShrineRefillLifeMana(ObjOperateParams* p, const ShrinesRecord*, i32, i32) {
  if (!IsPlayer(p->pPlayer)) return;
  Set(p->pPlayer, kLife, Stat(p->pPlayer, kMaxLife));
  Set(p->pPlayer, kMana, Stat(p->pPlayer, kMaxMana));
}
void ShrineRefillLife(ObjOperateParams* p, const ShrinesRecord*, i32, i32) {
  if (IsPlayer(p->pPlayer)) Set(p->pPlayer, kLife, Stat(p->pPlayer, kMaxLife));
}
void ShrineRefillMana(ObjOperateParams* p, const ShrinesRecord*, i32, i32) {
  if (IsPlayer(p->pPlayer)) Set(p->pPlayer, kMana, Stat(p->pPlayer, kMaxMana));
}
// Trades a percentage of life for mana. The share is taken from whole points: with nArg0 50 and
// life 25856 (101 points), 101 x 50 / 100 gives 50 points, so 12800 is taken. Mana then gains
// nArg1 percent of that, capped at its maximum; whatever exceeds the cap is lost.
void ShrineLifeToMana(ObjOperateParams* p, const ShrinesRecord* row, i32, i32) {
  Unit* u = p->pPlayer;
  if (!IsPlayer(u)) return;
  const i64 a = (static_cast<i64>(row->nArg0) * (Stat(u, kLife) >> 8) / 100) << 8;
  Set(u, kLife, static_cast<i32>(Stat(u, kLife) - a));
  Set(u, kMana, static_cast<i32>(std::min<i64>(Stat(u, kMana) + row->nArg1 * a / 100, Stat(u, kMaxMana))));
}
// The reverse trade, but the percentage works on the raw value and keeps the fraction: 50 percent
// of a mana of 25856 is 12928, not 12800.
void ShrineManaToLife(ObjOperateParams* p, const ShrinesRecord* row, i32, i32) {
  Unit* u = p->pPlayer;
  if (!IsPlayer(u)) return;
  const i64 a = static_cast<i64>(row->nArg0) * Stat(u, kMana) / 100;
  Set(u, kMana, static_cast<i32>(Stat(u, kMana) - a));
  Set(u, kLife, static_cast<i32>(std::min<i64>(Stat(u, kLife) + row->nArg1 * a / 100, Stat(u, kMaxLife))));
}

// The calculated attack rating raised by stat 119 as a percentage: 200 with 50 gives 300. A player
// without skill 0 counts as 0, so the shrine's rating bonus becomes 0 as well.
i32 AttackRatingOf(Unit* player) {
  Skill* skill0 = SkillsGetSkillByIdAndOwner(player, 0, -1);
  if (!skill0) {
    ObjLogOnce(kObjLogSkill0, 0, "a player without skill 0: the attack rating counts 0");
    return 0;
  }
  i64 ar = PlayerCalcAttackRating(player);
  const i32 pct = Stat(player, 119);
  ar += ar * pct / 100;
  return static_cast<i32>(ar);
}

// Turns a shrine argument into the amount to add. The listed stats take it as a flat number, stat
// 19 takes it as a percentage of the attack rating (50 with a rating of 300 gives 150), and other
// stats take it as a percentage of their present value. The i64 product keeps large values from
// overflowing before the division.
i32 ShrineStatValue(i32 stat, Unit* player, i32 p) {
  switch (stat) {
    case 11: case 27: case 39: case 41: case 43: case 45: case 85: case 171:
      return p;
    case 19:
      return static_cast<i32>(static_cast<i64>(p) * AttackRatingOf(player) / 100);
    default:
      return static_cast<i32>(static_cast<i64>(p) * Stat(player, stat) / 100);
  }
}

// Gives the player a state, with one stat value, for the duration in the shrine's row. The shrine
// object is passed along with the player.
void TimedState(ObjOperateParams* p, const ShrinesRecord* row, i32 stat, i32 state, i32 value) {
  TimedStateParams t{p->pObject, p->pPlayer, 0, 0, row->nDurationInFrames, stat, value, state, nullptr};
  SkillsSetUnitStateStats(&t);
}

// A negative stat must not reach ShrineStatValue, which would look it up on the player, so it
// passes a value of 0 instead.
void ShrineTimedStat(ObjOperateParams* p, const ShrinesRecord* row, i32 stat, i32 state) {
  if (!IsPlayer(p->pPlayer)) return;
  TimedState(p, row, stat, state, stat < 0 ? 0 : ShrineStatValue(stat, p->pPlayer, row->nArg0));
}

// Two stats share one timed state: stat 25 comes in with the state itself, and stat 19 is then
// added to the list that call returned. Both therefore end together. Without a list there is
// nothing to add to.
void ShrineAttackRating(ObjOperateParams* p, const ShrinesRecord* row, i32, i32 state) {
  if (!IsPlayer(p->pPlayer)) return;
  StatList* list = nullptr;
  TimedStateParams t{p->pObject, p->pPlayer, 0, 0, row->nDurationInFrames, 25, row->nArg1, state, nullptr};
  list = SkillsSetUnitStateStats(&t);
  if (list) StatsListSetStat(list, 19, ShrineStatValue(19, p->pPlayer, row->nArg0), 0);
}

// Passes stat -1 and value 0 whatever the table row holds, so the 11 in row 12 has no effect; only
// the state and its duration count.
void ShrineSkillState(ObjOperateParams* p, const ShrinesRecord* row, i32, i32 state) {
  if (IsPlayer(p->pPlayer)) TimedState(p, row, -1, state, 0);
}

// Fills stamina at once, then starts a timed state whose list carries three stats. The base amount
// is nArg0 percent of the table's stat: with nArg0 100 and a stat of 20 it is 20, and the stamina
// entry gets twice that, 40.
void ShrineStamina(ObjOperateParams* p, const ShrinesRecord* row, i32 stat, i32 state) {
  Unit* u = p->pPlayer;
  if (!IsPlayer(u)) return;
  Set(u, kStamina, Stat(u, kMaxStamina));
  const i32 v = static_cast<i32>(static_cast<i64>(row->nArg0) * Stat(u, stat) / 100);
  TimedStateParams t{p->pObject, u, 0, 0, row->nDurationInFrames, stat, v, state, nullptr};
  if (StatList* list = SkillsSetUnitStateStats(&t)) {
    StatsListSetStat(list, kStamina, v * 2, 0);
    StatsListSetStat(list, 28, 1000, 0);
  }
}

// Reverses the stored name in place, so "Axel" becomes "lexA" and a second use restores it. The
// count stops at 16 or at the terminator, which stays where it was.
void ShrineReverseName(ObjOperateParams* p, const ShrinesRecord*, i32, i32) {
  if (!IsPlayer(p->pPlayer)) return;
  char* name = static_cast<PlayerData*>(p->pPlayer->uTypeData)->szName;
  std::size_t n = 0;
  while (n < 16 && name[n]) ++n;
  std::reverse(name, name + n);
}

// Opens a portal near the player to the town of the act that the current level belongs to. The act
// is clamped to 0..4 before the town lookup. The effect does nothing when the player has no room
// or no free spot is found.
void ShrinePortal(ObjOperateParams* p, const ShrinesRecord*, i32, i32) {
  Unit* u = p->pPlayer;
  GameRoom* room = IsPlayer(u) ? UnitGetRoom(u) : nullptr;
  if (!room) return;
  WorldPoint at{UnitGetX(u), UnitGetY(u)};
  GameRoom* spot = CollisionFindFreeCoord(room, &at, 3, 0x1C09, 0);
  if (!spot) return;
  Unit* portal = nullptr;
  const i32 town = DungeonGetTownLevelId(std::clamp(DungeonGetActFromLevelId(DungeonGetLevelId(room)), 0, 4));
  SkillsCreatePortalObject(p->pGame, u, spot, at.nX + 5, at.nY + 5, town, &portal, 59, 0);
}

// An item of the code on the ground at the player's feet, quantity 1.
Unit* DropAtPlayer(KGAMEDATA* game, Unit* player, u32 code) {
  const i32 row = DataTablesGetItemsIndexFromCode(code);
  GameRoom* home = UnitGetRoom(player);
  if (row < 0 || !home) return nullptr;
  WorldPoint at{UnitGetX(player), UnitGetY(player)};
  // The point is passed twice, so from here on it may hold the spot found instead of the player's
  // own position.
  GameRoom* room = ItemsFindDropCoord(home, &at, &at, 1, 0);
  if (!room) return nullptr;
  Unit* item = ObjCreateItemAt(game, room, row, at.nX, at.nY, player, ItemsGetSourceLevel(player, 0));
  if (!item) return nullptr;
  StatsSetUnitStat(item, 70, 1, 0);
  UnitMarkChanged(item);
  return item;
}

// Upgrades the first gem in the inventory that has a better one, or drops one of six chipped gems
// at random when none can be upgraded. At most one gem is replaced in a use.
void ShrineGem(ObjOperateParams* p, const ShrinesRecord*, i32, i32) {
  Unit* u = p->pPlayer;
  if (!IsPlayer(u)) return;
  for (Unit* it = u->pInventory ? INVENTORYGetFirstItem(u->pInventory) : nullptr; it; it = INVENTORYGetNextItem(it)) {
    if (ITEMSGetType(it) != kGemType) continue;
    const ItemsRecord* row = ITEMSGetItemsRecord(it);
    // The code "non " or a blank one means that this gem has no better form, so the search goes
    // on.
    if (!row || row->dwBetterGem == ItemCode("non ") || ItemCodeIsBlank(row->dwBetterGem)) continue;
    if (DataTablesGetItemsIndexFromCode(row->dwBetterGem) < 0) {
      ObjLogOnce(kObjLogGemCode, 0, "a gem names a better gem the items table lacks: skipped");
      continue;
    }
    // The better gem is dropped before the old one is taken away. If the drop fails, the player
    // keeps the old gem and the next one is tried.
    if (!DropAtPlayer(p->pGame, u, row->dwBetterGem)) continue;
    if (ClientRecord* client = ObjClientOf(u)) SCmdSendItemUpdate(client, u, it, 0x20);
    ItemModeRemoveItem(p->pGame, u, it, 0);
    // Leaving at once matters: the gem just removed is the one the loop would step on from.
    return;
  }
  static constexpr char kChipped[6][5] = {"gcw ", "gcr ", "gcg ", "gcb ", "gcy ", "gcv "};
  const i32 r = static_cast<i32>(SeedRoll(&u->tSeed, 6));
  const u32 code = ItemCode(kChipped[r]);
  if (DataTablesGetItemsIndexFromCode(code) < 0) {
    ObjLogOnce(kObjLogGemCode, 1, "no chipped gem of that colour in the items table: none drops");
    return;
  }
  DropAtPlayer(p->pGame, u, code);
}

// The shrine's missiles grow with the player: a fifth of the level, 1 to 8.
i32 ShrineMissileLevel(Unit* player) { return std::clamp(Stat(player, kStatLevel) / 5, 1, 8); }

// Launches one missile from the shrine with the player as its owner. The meaning of tx and ty
// depends on the flags: the explosion passes small offsets, the potions pass map coordinates. The
// player must not be null, since the level is read from it; both callers test that first.
void ShrineMissile(ObjOperateParams* p, i32 missile, u32 flags, i32 tx, i32 ty) {
  MissileCreateParams m{};
  m.dwFlags = flags;
  m.hOwner = p->pPlayer;
  m.hOrigin = p->pObject;
  m.nMissile = missile;
  m.nX = UnitGetX(p->pObject);
  m.nY = UnitGetY(p->pObject);
  m.nTargetX = tx;
  m.nTargetY = ty;
  m.nSkillLevel = ShrineMissileLevel(p->pPlayer);
  MissilesCreateMissile(p->pGame, &m);
}

// Hurts the living players and monsters in the shrine's own room within nArg1 of it, including the
// one who used it. Neighbouring rooms are not searched.
void ShrineExplosion(ObjOperateParams* p, const ShrinesRecord* row, i32, i32) {
  Unit* o = p->pObject;
  GameRoom* room = UnitGetRoom(o);
  if (!room) return;
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) {
    if (u->eType != UNIT_PLAYER && u->eType != UNIT_MONSTER) continue;
    if (SUnitIsDead(u) || (u->eType == UNIT_PLAYER && (u->dwMode == 0 || u->dwMode == 17))) continue;
    if (UnitGetDistance(u, o) > row->nArg1) continue;
    const i32 life = Stat(u, kLife);
    // A percentage of the whole life points: 10240 (40 points) with nArg0 50 loses 5120. Below one
    // point the loss is 0 and the unit is left alone. The floor of 256 leaves at least one point,
    // so this step by itself kills nobody.
    const i32 loss = static_cast<i32>(static_cast<i64>(life >> 8) * row->nArg0 / 100) << 8;
    if (loss > 0) Set(u, kLife, std::max(life - loss, 256));
  }
  // The life loss above needs no player, but the missiles do, as owner and for their level. The
  // two nested loops send out 16 of them.
  if (!IsPlayer(p->pPlayer)) return;
  constexpr i32 kSpread[] = {5, -10, 15, -20};
  for (i32 dx : kSpread)
    for (i32 dy : kSpread)
      ShrineMissile(p, kBlastMissile, MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET, dx, dy);
}

// Drops a number of potions at the player's feet and throws six missiles around the shrine. A code
// without an items row ends the effect before the missiles; a single drop that finds no spot is
// skipped and the rest goes on.
void ShrinePotions(ObjOperateParams* p, const ShrinesRecord* row, const char (&code)[5]) {
  Unit* u = p->pPlayer;
  if (!IsPlayer(u)) return;
  const u32 c = ItemCode(code);
  if (DataTablesGetItemsIndexFromCode(c) < 0) {
    ObjLogOnce(kObjLogPotionCode, static_cast<i32>(p->pObject->dwClassId), "its potions lack an items row: none drop");
    return;
  }
  i32 count = row->nArg0;
  if (row->nArg1 > row->nArg0) count += static_cast<i32>(SeedRoll(&p->pObject->tSeed, row->nArg1 - row->nArg0 - 1));
  // The cap of 64 bounds the drops whatever the data row asks for.
  for (i32 i = 0; i < count && i < 64; ++i) DropAtPlayer(p->pGame, u, c);
  constexpr i32 kAims[6][2] = {{-6, 6}, {-6, -6}, {0, 6}, {0, -6}, {6, 6}, {6, -6}};
  const i32 x = UnitGetX(p->pObject), y = UnitGetY(p->pObject);
  for (const auto& a : kAims)
    ShrineMissile(p, kPotionMissile, MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_TIME_TO_TARGET, x + a[0], y + a[1]);
}
void ShrinePotionsOpm(ObjOperateParams* p, const ShrinesRecord* row, i32, i32) { ShrinePotions(p, row, "opm "); }
void ShrinePotionsGpm(ObjOperateParams* p, const ShrinesRecord* row, i32, i32) { ShrinePotions(p, row, "gpm "); }

}  // namespace

// clang-format off
constexpr i32 SHRINE_EFFECT_ROWS = 24;
// Indexed by nCode of the shrine's row, so the position of an entry is its meaning and entries
// must not be reordered. A null function makes ObjOperateShrine refill life and mana instead.
constexpr ShrineEffect ShrineEffectTable[SHRINE_EFFECT_ROWS] = {
    {nullptr, -1, 0},                  // 0
    {ShrineRefillLifeMana, -1, 0},     // 1
    {ShrineRefillLife, -1, 0},         // 2
    {ShrineRefillMana, -1, 0},         // 3
    {ShrineLifeToMana, -1, 0},         // 4
    {ShrineManaToLife, -1, 0},         // 5
    {ShrineTimedStat, 171, 128},       // 6
    {ShrineAttackRating, -1, 129},     // 7
    {ShrineTimedStat, 39, 131},        // 8
    {ShrineTimedStat, 43, 132},        // 9
    {ShrineTimedStat, 41, 130},        // 10
    {ShrineTimedStat, 45, 133},        // 11
    {ShrineSkillState, 11, 134},       // 12
    {ShrineTimedStat, 27, 135},        // 13
    {ShrineStamina, 162, 136},         // 14
    {ShrineTimedStat, 85, 137},        // 15
    {ShrineReverseName, -1, 0},        // 16
    {ShrinePortal, -1, 0},             // 17
    {ShrineGem, -1, 0},                // 18
    {ShrineExplosion, -1, 0},          // 19
    {nullptr, -1, 0},                  // 20 ShrineMonster
    {ShrinePotionsOpm, -1, 0},         // 21
    {ShrinePotionsGpm, -1, 0},         // 22
    {nullptr, -1, 0},                  // 23
};
// clang-format on

i32 ObjOperateShrine(ObjOperateParams* p) {
  // Returns 0 when the shrine is already claimed or not in mode 0, and 1 once it has been used.
  Unit* o = p->pObject;
  ObjectData* d = ObjData(o);
  if (d->dwUser != 0 || o->dwMode != 0) return 0;
  // The id is stored plus one, so a player whose id is 0 still marks the shrine as claimed.
  d->dwUser = p->pPlayer ? p->pPlayer->dwUnitId + 1 : 0;
  ObjSetMode(o, 1);
  // Used, it takes no clicks until it resets, as the clients draw it.
  ObjSetSelectable(o, false);
  KGAMEDATA* game = p->pGame;
  // The old message must be freed before its pointer is overwritten, or its memory would be lost
  // to the pool.
  if (o->pOverheadMsg) ChatFreeMessage(game->pMemPool, o->pOverheadMsg);
  char text[16];
  // The text is a number in decimal, not words: an nObjectCode1 of 4 gives "3687".
  std::snprintf(text, sizeof text, "%d", kShrineTextBase + d->nObjectCode1);
  o->pOverheadMsg = ChatAllocMessage(game->pMemPool, text, static_cast<u32>(game->nFrame));
  o->dwFlags |= kFlagOverheadChanged;
  ObjectsScheduleEvent(game, o, 6, kOverheadFrames);
  const ShrinesRecord* row = d->pShrineTxt;
  // A shrine without a data row gets -1 and so the default refill. Effects from the table can
  // therefore rely on a row being there.
  const i32 code = row ? row->nCode : -1;
  if (code >= 0 && code < SHRINE_EFFECT_ROWS && ShrineEffectTable[code].fn) {
    const ShrineEffect& e = ShrineEffectTable[code];
    e.fn(p, row, e.stat, e.state);
  } else {
    ShrineRefillLifeMana(p, row, -1, 0);
  }
  // Minutes become frames at 1200 a minute, plus one: 2 minutes gives 2401. With 0 minutes no
  // reset is scheduled here.
  if (row && row->nResetTimeInMinutes) ObjectsScheduleEvent(game, o, 5, row->nResetTimeInMinutes * 1200 + 1);
  const ObjectsRecord* orow = ObjectGetTxt(o);
  // Mode 1 is tested again because the calls since it was set may have changed it. The end is
  // scheduled only when the mode 1 animation does not loop and the object has a mode 2 to go to.
  if (o->dwMode == 1 && !orow->nCycleAnim[1] && orow->nMode[2]) ObjScheduleModeOneEnd(game, o);
  return 1;
}

// Makes the shrine usable again. Both the mode and dwUser must return to 0, because
// ObjOperateShrine refuses if either is set. Objects without bit 0 of nSubClass are left as they
// are.
void ObjEventShrineReset(KGAMEDATA*, Unit* o) {
  if (!(ObjectGetTxt(o)->nSubClass & 1)) return;
  ObjSetMode(o, 0);
  ObjSetSelectable(o, ObjectGetTxt(o)->nSelectable[0] != 0);
  ObjData(o)->dwUser = 0;
}

// ---- wells ----

namespace {

// Adds frac 256ths of the maximum, at least one raw unit, without passing the maximum. With frac
// 128, a maximum of 10240 and 2000 left, it adds 5120 and sets 7120. Returns false when already
// full, which tells the well that nothing was needed.
bool Restore(Unit* u, i32 now, i32 max, i32 frac) {
  const i32 have = Stat(u, now), most = Stat(u, max);
  if (have >= most) return false;
  const i32 add = static_cast<i32>(static_cast<i64>(frac) * most / 256);
  Set(u, now, std::min(most, have + std::max(add, 1)));
  return true;
}

// Takes the state's stat list off the unit before freeing it, so the unit is not left holding
// freed memory. The state flag is then tested separately, as it can be set without a list.
void RemoveState(Unit* u, i32 state, bool* changed) {
  if (StatList* l = StatsGetListWithState(u, state)) {
    StatsRemoveListFromUnit(u, l);
    StatsFreeNonUnitList(l);
    *changed = true;
  }
  if (UnitHasState(u, state)) {
    UnitSetState(u, state, 0);
    *changed = true;
  }
}

// Returns 1 only if life, mana or stamina rose, or a pet was healed. Bits 2 and 1 of the mask
// allow life and mana; stamina needs no bit. The |= form matters: a short-circuiting || would skip
// the later restores.
i32 WellRestore(KGAMEDATA* game, Unit* player, const ObjectsRecord* row) {
  if (!IsPlayer(player)) return 0;
  const i32 m = row->nParm[1], mask = row->nParm[3];
  bool changed = false;
  if (mask & 2) changed |= Restore(player, kLife, kMaxLife, m);
  if (mask & 1) changed |= Restore(player, kMana, kMaxMana, m);
  changed |= Restore(player, kStamina, kMaxStamina, m);
  // Removed states are deliberately not counted: a player who is full but has state 1 or 2 loses
  // the state, and the well spends no charge.
  bool ignored = false;
  RemoveState(player, 2, &ignored);
  RemoveState(player, 1, &ignored);
  NpcRemoveCurses(player);
  for (Unit* pet : {PlayerPetsGetMercenary(game, player, PET_KIND_MERCENARY, 0), PlayerPetsGetMercenary(game, player, PET_KIND_GOLEM, 0)}) {
    if (!pet) continue;
    // Pets are filled to the maximum at once, regardless of the fraction and mask that limit the
    // player.
    if (Stat(pet, kLife) < Stat(pet, kMaxLife)) {
      StatsSetUnitStat(pet, kLife, Stat(pet, kMaxLife), 0);
      changed = true;
    }
    RemoveState(pet, 2, &ignored);
    RemoveState(pet, 1, &ignored);
    NpcRemoveCurses(pet);
  }
  return changed ? 1 : 0;
}

}  // namespace

// Spends a charge only if the restore changed something. It returns 0 on success too, so the
// result does not tell whether the well worked.
i32 ObjOperateWell(ObjOperateParams* p) {
  Unit* o = p->pObject;
  const ObjectsRecord* row = ObjectGetTxt(o);
  u8& charges = ObjData(o)->nObjectCode1;
  const i32 step = row->nParm[2];
  if (charges == 0 || step <= 0) return 0;
  if (!WellRestore(p->pGame, p->pPlayer, row)) return 0;
  --charges;
  // The mode shows the fill level and changes only at multiples of the step. With a step of 3 and
  // 6 charges, the well goes to mode 1 at 3 charges and to mode 2 at 0.
  if (charges % step == 0) ObjSetMode(o, static_cast<u32>(std::clamp(2 - charges / step, 0, 2)));
  ObjectsScheduleEvent(p->pGame, o, 2, row->nParm[0] + 1);
  return 0;
}

// Gives back one charge, up to twice the step, and schedules nothing further itself. With a step
// of 3, going from 2 to 3 sets mode 1 and from 5 to 6 sets mode 0. A well already at the limit is
// logged and left alone, as is one with no positive step, which also avoids dividing by zero.
void ObjEventWellRecharge(KGAMEDATA*, Unit* o) {
  const ObjectsRecord* row = ObjectGetTxt(o);
  u8& charges = ObjData(o)->nObjectCode1;
  const i32 step = row->nParm[2];
  if (step <= 0 || charges / step >= 2) {
    ObjLogOnce(kObjLogWellCharges, static_cast<i32>(o->dwClassId), "a well's charges went past its limit: no recharge");
    return;
  }
  charges = static_cast<u8>(std::min(charges + 1, step * 2));
  if (charges % step == 0) ObjSetMode(o, static_cast<u32>(std::clamp(2 - charges / step, 0, 2)));
}

// ---- gem objects ----

namespace {

bool HasGem(Unit* player) {
  for (Unit* it = player->pInventory ? INVENTORYGetFirstItem(player->pInventory) : nullptr; it;
       it = INVENTORYGetNextItem(it))
    if (ITEMSGetType(it) == kGemType) return true;
  return false;
}

// Sends a 7-byte message: 0x58, the object id with its low byte first, the action and a value.
// Actions used here are 0 to open, 1 to close, 4 to refuse an item and 5 for the result.
void SendPanel(Unit* player, u32 objectId, u8 action, u8 value) {
  ClientRecord* client = ObjClientOf(player);
  if (!client) return;
  u8 m[7] = {0x58, static_cast<u8>(objectId), static_cast<u8>(objectId >> 8), static_cast<u8>(objectId >> 16),
             static_cast<u8>(objectId >> 24), action, value};
  SCmdSendPrepared(client, m, sizeof m);
}

using GemFn = i32 (*)(Unit* player, i32 value);
// Adds to the base value, not to the total that Stat reads, so bonuses on top of the base are not
// written into it. The 1 returned reports success to the panel.
i32 GemAddStat(Unit* u, i32 stat, i32 value) {
  StatsSetUnitStat(u, stat, StatsGetUnitBaseStat(u, stat, 0) + value, 0);
  return 1;
}
// The new total is worked out before the maximum is raised, then given to current mana, so the
// player ends up full. The value is in points, hence the 256.
i32 GemEffectMaxMana(Unit* u, i32 v) {
  const i32 most = Stat(u, kMaxMana) + v * 256;
  StatsSetUnitStat(u, kMaxMana, StatsGetUnitBaseStat(u, kMaxMana, 0) + v * 256, 0);
  StatsSetUnitStat(u, kMana, most, 0);
  return 1;
}
i32 GemEffectMaxLife(Unit* u, i32 v) {
  const i32 most = Stat(u, kMaxLife) + v * 256;
  StatsSetUnitStat(u, kMaxLife, StatsGetUnitBaseStat(u, kMaxLife, 0) + v * 256, 0);
  StatsSetUnitStat(u, kLife, most, 0);
  return 1;
}
i32 GemEffectStat0(Unit* u, i32 v) { return GemAddStat(u, 0, v); }
i32 GemEffectStat1(Unit* u, i32 v) { return GemAddStat(u, 1, v); }
i32 GemEffectStat2(Unit* u, i32 v) { return GemAddStat(u, 2, v); }
i32 GemEffectStat3(Unit* u, i32 v) { return GemAddStat(u, 3, v); }
i32 GemEffectStat5(Unit* u, i32 v) { return GemAddStat(u, 5, v); }

struct GemEffect {
  GemFn fn;
  i32 chance;
  i32 value;
};

}  // namespace

// clang-format off
constexpr i32 GEM_EFFECT_ROWS = 21;
// Indexed by the gem's nSubtype, so the order is fixed. A roll from 0 to 99 must be below the
// chance: 5 succeeds on 0 to 4, and 100 cannot fail.
constexpr GemEffect GemEffectTable[GEM_EFFECT_ROWS] = {
    {GemEffectMaxMana, 100, 1}, {GemEffectMaxMana, 100, 1}, {GemEffectMaxMana, 100, 2},
    {GemEffectStat1, 5, 1},     {GemEffectStat1, 10, 1},    {GemEffectStat1, 15, 1},
    {GemEffectStat2, 5, 1},     {GemEffectStat2, 10, 1},    {GemEffectStat2, 15, 1},
    {GemEffectStat3, 5, 1},     {GemEffectStat3, 10, 1},    {GemEffectStat3, 15, 1},
    {GemEffectStat0, 5, 1},     {GemEffectStat0, 10, 1},    {GemEffectStat0, 15, 1},
    {GemEffectMaxLife, 100, 1}, {GemEffectMaxLife, 100, 1}, {GemEffectMaxLife, 100, 2},
    {GemEffectStat5, 3, 1},     {GemEffectStat5, 6, 1},     {GemEffectStat5, 10, 1},
};
// clang-format on

i32 ObjOperateItemPanel(ObjOperateParams* p) {
  Unit* o = p->pObject;
  Unit* u = p->pPlayer;
  if (!IsPlayer(u)) return 1;
  // Mode 0 is idle and mode 3 means the panel is open. Opening needs a player who is not busy and
  // carries a gem, and it records the object as the interaction target.
  if (o->dwMode == 0) {
    if (PlayerIsBusy(u)) return 1;
    if (!HasGem(u)) {
      SUnitSetEventId(u, kEventRefused, 0);
      return 1;
    }
    SUnitSetInteractTarget(u, UNIT_OBJECT, o->dwUnitId);
    ObjSetMode(o, 3);
    SendPanel(u, o->dwUnitId, 0, 0);
  } else if (o->dwMode == 3) {
    u32 type = 0, id = 0;
    // Only the player whose interaction target is this object can move it on; a click by someone
    // else during mode 3 changes nothing.
    if (SUnitGetInteractTarget(u, &type, &id) && type == UNIT_OBJECT && id == o->dwUnitId) {
      SUnitClearInteractTarget(u);
      ObjSetMode(o, 1);
    }
  }
  return 1;
}

// Handles the panel's reply: 2 cancels and returns the object to mode 0, 3 offers an item, and
// other actions are ignored.
void ObjectsItemPanelAction(KGAMEDATA* game, u32 playerId, u32 objectId, u32 itemId, i32 action) {
  if (!game) return;
  Unit* player = SUnitFindUnit(game, UNIT_PLAYER, playerId);
  Unit* object = SUnitFindUnit(game, UNIT_OBJECT, objectId);
  if (!player || !object || !object->uTypeData) return;
  if (action == 2) {
    SendPanel(player, objectId, 1, 0);
    ObjSetMode(object, 0);
    SUnitClearInteractTarget(player);
    return;
  }
  if (action != 3) return;
  Unit* item = SUnitFindUnit(game, UNIT_ITEM, itemId);
  if (!item) {
    SendPanel(player, objectId, 4, 0);
    return;
  }
  const bool staff = static_cast<i32>(object->dwClassId) == kStaffClass;
  // Read before the drop: giving the cursor item up frees it.
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  // A missing items row gives an index just past the table, which fails the bounds test below and
  // counts as no effect.
  const i32 sub = row ? row->nSubtype : GEM_EFFECT_ROWS;
  // The staff object only checks the item's code and leaves the item where it is. The others must
  // first take the gem off the cursor, so the gem is spent even when the roll then fails.
  if (staff ? row == nullptr || row->dwCode != ItemCode("hst ") : !ItemModeDropCursorItem(game, player, item)) {
    SendPanel(player, objectId, 4, 0);
    return;
  }
  SUnitClearInteractTarget(player);
  i32 value = 1;
  if (!staff) {
    value = 0;
    if (sub < GEM_EFFECT_ROWS && static_cast<i32>(SeedRoll(&player->tSeed, 100)) < GemEffectTable[sub].chance)
      value = GemEffectTable[sub].fn(player, GemEffectTable[sub].value);
  }
  SendPanel(player, objectId, 5, static_cast<u8>(value));
  // Success moves the object on; a failed roll puts it back to mode 0, ready for another gem.
  if (value == 1) {
    ObjSetMode(object, 1);
    if (staff) {
      ObjSetMode(object, 2);
      A2Q6OnStaffPlaced(game, player, object);
    } else {
      ObjScheduleModeOneEnd(game, object);
    }
  } else {
    ObjSetMode(object, 0);
  }
}

// Undoes a player's hold on an object. Classes 80 and 90 go through the panel's cancel, which also
// tells the client; class 337 gives up its owner only if it is this player. The interaction target
// is cleared even when the object is null.
void ObjectsReleaseInteraction(KGAMEDATA* game, Unit* player, Unit* object) {
  if (object && object->eType == UNIT_OBJECT && object->uTypeData && player) {
    const i32 cls = static_cast<i32>(object->dwClassId);
    if (cls == 80 || cls == 90) {
      ObjectsItemPanelAction(game, player->dwUnitId, object->dwUnitId, 0, 2);
    } else if (cls == 337) {
      if (ObjectsGetOwnerId(object) == static_cast<i32>(player->dwUnitId)) ObjectsSetOwnerId(object, -1);
    } else if (cls == kStaffClass) {
      ObjSetMode(object, 0);
    }
  }
  if (player) SUnitClearInteractTarget(player);
}

// Has no player to compare with, so class 337 loses its owner unconditionally; other objects go
// back to mode 0.
void ObjectsResetOnUserGone(KGAMEDATA*, Unit* object) {
  if (!object || object->eType != UNIT_OBJECT || !object->uTypeData) return;
  if (object->dwClassId == 337)
    ObjectsSetOwnerId(object, -1);
  else
    ObjSetMode(object, 0);
}
