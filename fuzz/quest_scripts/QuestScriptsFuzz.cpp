// Any act's quest scripts but the last four of the fifth (the first byte
// chooses; the fourth and fifth acts' games with or without the expansion) on a
// fresh game, driven by the fuzzer's bytes: players new or with any record, the town's NPCs talked to and
// their speeches ended with any unit and text, level changes, kills of the
// monsters bound to the quests with any region counts, the quest objects
// operated by players of any strength, the stones, the scroll source and the
// captive's object operated and their timed events run, the scrolls given and
// used, the all-states request and quest updates; in the second act its
// townspeople, bosses, quest chests and darkness object, parts carried off
// and the joined staff; in the third its townspeople, the arrival NPC's
// spots, the tome container, the part chests, lever and gate, the altar and
// the boss's spot, the carrier, the items carried off and the joined parts,
// the way's guardians, the way object and its striker's spot, the act
// boss with its exit objects and NPC 297's spot, and the walker's spot,
// walk and arrival;
// in the fourth the seals, the boss spot, the forge
// with its stone and hammer and the way on; in the fifth the camps with
// their prisoners, guards and doors and the second NPC's spot.
// Nothing may halt or leak.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "QuestScript.h"
#include "SrvScript.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Text/Text.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/A4Scripts.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"
#include "fuzz/FuzzSampleHost.h"

namespace {

constexpr u32 kSteps = 48;
constexpr i32 kNpcs[] = {146, 147, 148, 149, 150, 154, 155, 265, 266};
constexpr u16 kTexts[] = {0, 1, 11, 12, 24, 25, 36, 37, 45, 46, 59, 64, 76, 81, 92, 0xFFFF};
constexpr i32 kLevels[] = {1, 2, 7, 8, 16, 17, 20, 25, 37, 40};
constexpr i32 kPlainObject = 4;  // a sample row the quest objects' operations are run on
// The kit's stones, captive's object, scroll source, marker, gold and visit objects.
constexpr i32 kQuestObjects[] = {17, 18, 19, 20, 21, 26, 30, 61, 189, 268};
constexpr u32 kScrolls[] = {0x20736B62, 0x20646B62};  // "bks ", "bkd "

// The second act's townspeople, texts, levels, bound quests and parts.
constexpr i32 kNpcs2[] = {175, 176, 177, 178, 198, 199, 200, 201, 202, 210, 244};
constexpr u16 kTexts2[] = {125, 190, 203, 204, 215, 253, 304, 310, 334, 335, 336, 337, 338, 339, 413, 419, 424, 429};
constexpr i32 kLevels2[] = {40, 41, 44, 45, 46, 49, 73, 74};
constexpr u32 kParts[] = {0x20317274, 0x20786F62, 0x20706976, 0x2066736D, 0x20747368, 0x20737361};
// "tr1 " "box " "vip " "msf " "hst " "ass "

// The third act's townspeople, texts, levels and items.
constexpr i32 kNpcs3[] = {245, 252, 253, 254, 255, 264, 297};
constexpr u16 kTexts3[] = {453, 458, 465, 466, 478, 490, 491, 501, 514, 527, 529, 531, 534, 538,
                           543, 544, 545, 546, 547, 548, 549, 564, 571, 587, 589, 593,
                           594, 605, 626, 628, 657, 660, 663};
constexpr i32 kLevels3[] = {75, 76, 77, 78, 79, 82, 98, 100, 101, 102};
constexpr u32 kItems3[] = {0x20626262, 0x20796571, 0x20726271, 0x20726871, 0x20316671, 0x20326671,
                           0x20333367, 0x2034336A, 0x20343367, 0x20786F62, 0x2073736D};
// "bbb " "qey " "qbr " "qhr " "qf1 " "qf2 " "g33 " "j34 " "g34 " "box " "mss "

// The fourth and fifth acts' people, texts, levels and items.
constexpr i32 kNpcs4[] = {246, 367, 406, 408};
constexpr u16 kTexts4[] = {664, 670, 671, 675, 676, 678, 679, 680, 681, 684, 685, 686, 20000, 20001};
constexpr i32 kLevels4[] = {103, 104, 105, 107, 108, 109};
constexpr i32 kNpcs5[] = {511, 512, 513, 515, 534};
constexpr u16 kTexts5[] = {20077, 20078, 20090, 20096, 20104, 20110};
constexpr i32 kLevels5[] = {109, 110, 111, 112, 113};
constexpr u32 kItems4[] = {0x2073736D, 0x20686668};  // "mss ", "hfh "
// The seals, the forge, the way on, the guardian marker and a door.
constexpr i32 kQuestObjects4[] = {392, 393, 394, 395, 396, 376, 566, 131};
constexpr i32 kQuestObjects5[] = {189, 543};

// The fixture's level and town count as the chosen act's while an input runs.
struct ActOfLevels {
  explicit ActOfLevels(u8 act) {
    for (u32 i = 0; i < 2; ++i) {
      row[i] = DataTablesGetLevelsRecord(kLevelsMoved[i]);
      if (row[i]) saved[i] = row[i]->nAct, row[i]->nAct = act;
    }
  }
  ~ActOfLevels() {
    for (u32 i = 0; i < 2; ++i)
      if (row[i]) row[i]->nAct = saved[i];
  }
  static constexpr i32 kLevelsMoved[2] = {21, 1};
  LevelsRecord* row[2] = {};
  u8 saved[2] = {};
};

template <typename T, std::size_t N1, std::size_t N2, std::size_t N3, std::size_t N4, std::size_t N5>
T Pick(vqsrv::ByteChooser& c, u32 act, const T (&a1)[N1], const T (&a2)[N2], const T (&a3)[N3], const T (&a4)[N4],
       const T (&a5)[N5]) {
  switch (act) {
    case 0: return a1[c.Next(N1)];
    case 1: return a2[c.Next(N2)];
    case 2: return a3[c.Next(N3)];
    case 3: return a4[c.Next(N4)];
    default: return a5[c.Next(N5)];
  }
}

template <typename T, std::size_t N>
std::vector<T> List(const T (&a)[N]) {
  return std::vector<T>(std::begin(a), std::end(a));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("quest_scripts");
  PlrSaveSetSaveSwitch(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  vqsrv::ByteChooser c(data, size);
  const u32 act = c.Next(5);
  const bool second = act == 1, third = act == 2;
  ActOfLevels acts(static_cast<u8>(act));
  vqsrv::DamageOptions options;
  options.difficulty = c.Next(3);
  if (act >= 3) options.expansion = c.Next(2) == 1;
  vqsrv::QuestSession session(options);
  vqsrv::DamageWorld& world = session.World();
  KGAMEDATA* game = world.Game();
  std::vector<Unit*> players;
  const u32 count = 1 + c.Next(3);
  for (u32 i = 0; i < count; ++i) {
    const bool fresh = c.Next(2) == 0;
    u8 record[QUEST_RECORD_BYTES] = {};
    if (!fresh)
      for (u8& b : record) b = static_cast<u8>(c.Next(256));
    std::string why;
    if (Unit* p = session.LoadPlayer("P" + std::to_string(i), fresh, fresh ? nullptr : record, &why))
      players.push_back(p);
  }
  if (players.empty()) return 0;
  std::vector<Unit*> npcs;
  const std::vector<i32> npcClasses[5] = {List(kNpcs), List(kNpcs2), List(kNpcs3), List(kNpcs4), List(kNpcs5)};
  for (i32 cls : npcClasses[act]) {
    std::string why;
    if (Unit* n = world.NewMonster("N" + std::to_string(cls), cls, true, &why)) npcs.push_back(n);
  }
  std::vector<Unit*> bound;
  const std::vector<i32> boundQuests[5] = {{1, 2, 4, 5, 6}, {8, 12}, {18, 19, 19, 20}, {22, 23, 23, 24}, {31, 32, 32}};
  // The act boss, the camps' guard and the camps' prisoner come by their classes.
  const std::vector<i32> boundClasses[5] = {{0, 0, 0, 0, 0}, {0, 0}, {0, 0, 366, 0}, {0, 243, 0, 0}, {0, 434, 534}};
  for (u32 b = 0; b < boundQuests[act].size(); ++b) {
    const i32 quest = boundQuests[act][b];
    std::string why;
    if (Unit* m = world.NewMonster("B" + std::to_string(b), boundClasses[act][b], false, &why)) {
      // The third act's carrier is chosen the way the monster layer reports a special
      // monster; its guardians come through their super-unique hooks.
      if (third && quest == 18) {
        QuestsUniqueMonsterHook(game, m);
      } else if (third && quest == 19) {
        QuestsSpecialUnitHook(game, m, quest);
        QuestsTimerHook(game, m);
      } else {
        QuestsNotifySpecialUnit(game, m, quest);
      }
      bound.push_back(m);
    }
  }
  MonsterRegion* region = MonsterRegionGetByIndex(MonsterRegionsOf(game), 8);
  std::vector<Unit*> objects;
  for (u32 i = 0; i < 2; ++i) {
    Unit* near = players[0];
    if (Unit* o = SUnitCreate(game, UNIT_OBJECT, kPlainObject, UnitGetX(near) + 2 + static_cast<i32>(i),
                              UnitGetY(near) + 2, UnitGetRoom(near), SUNIT_CREATE_PLACE, 0, 0))
      objects.push_back(o);
  }
  std::vector<Unit*> questObjects;
  const std::vector<i32> objectClasses[5] = {List(kQuestObjects), {}, {}, List(kQuestObjects4), List(kQuestObjects5)};
  for (i32 cls : objectClasses[act]) {
    Unit* near = players[0];
    const i32 dx = 4 + 2 * static_cast<i32>(questObjects.size());
    if (Unit* o = SUnitCreate(game, UNIT_OBJECT, cls, UnitGetX(near) + dx, UnitGetY(near) - 3, UnitGetRoom(near),
                              SUNIT_CREATE_PLACE, 0, 0))
      questObjects.push_back(o);
  }
  for (u32 step = 0; step < kSteps && !c.Done(); ++step) {
    Unit* p = players[c.Next(static_cast<u32>(players.size()))];
    Unit* npc = npcs.empty() ? nullptr : npcs[c.Next(static_cast<u32>(npcs.size()))];
    switch (c.Next(10)) {
      case 0: {
        TextList* list = TextAllocList(game->pMemPool);
        QuestsTriggerEvent0(game, p, npc, list);
        TextFreeList(list);
        break;
      }
      case 1: {
        u8 m[9] = {0x31};
        u32 id = c.Next(4) == 0 ? c.Next(1u << 16) : npc ? npc->dwUnitId : 0xFFFFFFFFu;
        const u16 text = c.Next(3) == 0 ? static_cast<u16>(c.Next(65536)) : Pick(c, act, kTexts, kTexts2, kTexts3, kTexts4, kTexts5);
        std::memcpy(m + 1, &id, 4);
        std::memcpy(m + 5, &text, 2);
        QuestsOnNpcMessage(game, p, m, c.Next(8) == 0 ? static_cast<i32>(c.Next(10)) : 9);
        break;
      }
      case 2: QuestsTriggerEvent2(game, p, npc); break;
      case 3:
        QuestsTriggerEvent3(game, Pick(c, act, kLevels, kLevels2, kLevels3, kLevels4, kLevels5),
                            Pick(c, act, kLevels, kLevels2, kLevels3, kLevels4, kLevels5), p);
        break;
      case 4:
        if (region) {
          region->nLiving = static_cast<i32>(c.Next(8));
          region->nKilled = static_cast<i32>(c.Next(8));
          region->nPopulatedRooms = static_cast<i32>(c.Next(4)) - 1;
        }
        if (!bound.empty()) QuestsTriggerEvent8(game, bound[c.Next(static_cast<u32>(bound.size()))], c.Next(2) ? p : nullptr);
        break;
      case 5: {
        const u8 request[1] = {0x40};
        QuestsOnRequestStates(game, p, request, 1);
        break;
      }
      case 6: QuestsNotifyNpcService(game, p, npc); break;
      case 7:
        if (act >= 3 && !questObjects.empty()) {
          Unit* o = questObjects[c.Next(static_cast<u32>(questObjects.size()))];
          if (c.Next(3) == 0) UnitSetMode(o, c.Next(5));
          ObjOperateParams params{game, o, p, QuestsGetSeed(game), static_cast<i32>(o->dwClassId)};
          ObjInitParams init{game, o, UnitGetRoom(o), QuestsGetSeed(game), nullptr, UnitGetX(o), UnitGetY(o)};
          if (act == 3) {
            switch (c.Next(9)) {
              case 0: A4Q2OnOperateSeal(&params); break;
              case 1: A4Q2OnOperateSealSpawn1(&params); break;
              case 2: A4Q2OnOperateSealSpawn2(&params); break;
              case 3: A4Q2OnOperateSealSpawn3(&params); break;
              case 4: A4Q2OnOperateActFivePortal(&params); break;
              case 5: A4Q3OnOperateForge(&params); break;
              case 6: ObjInitA4Q2BossSpot(&init); break;
              case 7: c.Next(2) ? ObjInitA4Q3Forge(&init) : ObjInitA4Q2Toggle(&init); break;
              default: QuestsObjectEventHook(game, o); break;
            }
          } else {
            switch (c.Next(4)) {
              case 0: ObjInitPrisonerCamp(&init); break;
              case 1: c.Next(2) ? ObjInitQuestNpcSpot(&init) : ObjInitQuestNpcSpotEmpty(&init); break;
              case 2: QuestsPresetObjectHook(game, o, static_cast<i32>(c.Next(3))); break;
              default: QuestsObjectEventHook(game, o); break;
            }
          }
        } else if (third && !objects.empty()) {
          Unit* o = objects[c.Next(static_cast<u32>(objects.size()))];
          if (c.Next(3) == 0) UnitSetMode(o, c.Next(3));
          ObjOperateParams params{game, o, p, QuestsGetSeed(game), kPlainObject};
          ObjInitParams init{game, o, UnitGetRoom(o), QuestsGetSeed(game), nullptr,
                             UnitGetX(o) - static_cast<i32>(c.Next(8)), UnitGetY(o)};
          switch (c.Next(22)) {
            case 12: ObjOperateWayObject(&params); break;
            case 13: ObjInitWayObject(&init); break;
            case 14: ObjInitWayGuardian(&init); break;
            case 15: ObjInitA3Q6First(&init); break;
            case 16: ObjInitA3Q6Second(&init); break;
            case 17: ObjInitNpc297Spot(&init); break;
            case 18: A3Q6OnExitObjectEvent(QuestsGetQuest(game, 20), o); break;
            case 19: QuestsActTravelObject(game, p, c.Next(2) ? 102 : 101, o); break;
            case 20: ObjInitWalkerSpot(&init); break;
            case 21: QuestsCanWarp(game, p, Pick(c, act, kLevels, kLevels2, kLevels3, kLevels4, kLevels5), 100); break;
            case 0: ObjOperateTomeContainer(&params); break;
            case 1: ObjOperatePartChestHeart(&params); break;
            case 2: ObjOperatePartChestEye(&params); break;
            case 3: ObjOperatePartChestBrain(&params); break;
            case 4: ObjOperateGateLever(&params); break;
            case 5: ObjOperateBossAltar(&params); break;
            case 6: ObjInitGate(&init); break;
            case 7: ObjInitA3Q3Gate(&init); break;
            case 8: ObjInitBossSpot(&init); break;
            case 9: ObjInitQuest15(&init); break;
            case 10: ObjInitIntroNpcFirstSpot(&init); break;
            default: ObjInitIntroNpcSecondSpot(&init); break;
          }
        } else if (second && !objects.empty()) {
          Unit* o = objects[c.Next(static_cast<u32>(objects.size()))];
          if (c.Next(3) == 0) UnitSetMode(o, c.Next(3));
          ObjOperateParams params{game, o, p, QuestsGetSeed(game), kPlainObject};
          switch (c.Next(5)) {
            case 0: ObjOperateQuestBoxChest(&params); break;
            case 1: ObjOperateQuestScrollChest(&params); break;
            case 2: ObjOperateQuestStaffChest(&params); break;
            case 3: ObjOperateAmuletQuestObject(&params); break;
            default: QuestsTownEntered(game, p, 1); break;
          }
        } else if (!objects.empty()) {
          Unit* o = objects[c.Next(static_cast<u32>(objects.size()))];
          StatsSetUnitStat(p, 12, static_cast<i32>(c.Next(16)), 0);
          if (c.Next(3) == 0) UnitSetMode(o, c.Next(3));
          ObjOperateParams params{game, o, p, nullptr, kPlainObject};
          c.Next(2) ? ObjOperateA1Q3Object(&params) : ObjOperateA1Q5Object(&params);
        }
        break;
      case 8:
        if (third) {
          Unit* m = !bound.empty() && c.Next(2) ? bound[c.Next(static_cast<u32>(bound.size()))] : npc;
          i32 x = 0, y = 0;
          switch (c.Next(10)) {
            case 6: A3Q5OnGuardianCreated(game, m); break;
            case 7: A3Q7GetWalkTarget(game, m, &x, &y); break;
            case 8: A3Q7OnArrival(game, c.Next(4) ? m : nullptr); break;
            case 9:
              if (Unit* item = QuestsGiveItem(game, p, 0x20326671, 1, 2, 0))  // "qf2 "
                QuestsTriggerEvent4(game, p, item);
              break;
            case 0: QuestsGiveItem(game, p, kItems3[c.Next(std::size(kItems3))], 1, 2, 0); break;
            case 1: QuestsTriggerEvent10(game, p); break;
            case 2: QuestsOnCubeMadeQuestItem16(game, p); break;
            case 3: A3Q3OpenGate(game); break;
            case 4:
              if (!bound.empty()) QuestsInactiveMonsterHook(game, bound[0]);
              break;
            default:
              if (!bound.empty()) QuestsUniqueMonsterHook(game, bound[0]);
              break;
          }
        } else if (act == 3) {
          switch (c.Next(5)) {
            case 0: QuestsGiveItem(game, p, kItems4[c.Next(2)], 1, 2, 0); break;
            case 1: A4Q1OnBossNoticed(game); break;
            case 2:
              if (!npcs.empty() && A4Q1NoPlayerNear(game, npcs[c.Next(static_cast<u32>(npcs.size()))])) A4Q1NotifyAll(game);
              break;
            case 3: QuestsTriggerEvent10(game, p); break;
            default: A4Q2IsBossDefeated(game); break;
          }
        } else if (act == 4) {
          // The prisoners' AI asks of any monster near, bound or not.
          Unit* m = c.Next(2) && !bound.empty() ? bound[c.Next(static_cast<u32>(bound.size()))] : npc;
          Unit* door = nullptr;
          switch (c.Next(8)) {
            case 0: A5Q2RequestDoor(game, m, c.Next(4) ? p : nullptr); break;
            case 1: A5Q2CountPrisonerGone(game, m); break;
            case 2: A5Q2PrisonerHasLeft(game, m); break;
            case 3: A5Q2FindDoor(game, m, &door); break;
            case 4: A5Q2MarkFirstSight(game, m); break;
            case 5: A5Q2GuardDeadNear(game, c.Next(2) ? p : nullptr, m); break;
            case 6: A5Q1OnBossAiTick(game, m); break;
            default:
              if (m) UnitSetMode(m, c.Next(2) ? 12 : 0);
              break;
          }
        } else if (second) {
          switch (c.Next(5)) {
            case 0: QuestsGiveItem(game, p, kParts[c.Next(std::size(kParts))], 1, 2, 0); break;
            case 1: QuestsTriggerEvent10(game, p); break;
            case 2: QuestsOnCubeMadeQuestItem9(game, p); break;
            case 3: if (!bound.empty()) A2Q1OnBossAiTick(game, bound[0]); break;
            default: A2Q5OnBossAiTick(game); break;
          }
        } else if (!questObjects.empty()) {
          Unit* o = questObjects[c.Next(static_cast<u32>(questObjects.size()))];
          ObjOperateParams params{game, o, p, nullptr, static_cast<i32>(o->dwClassId)};
          switch (c.Next(5)) {
            case 0: ObjOperateA1Q4Stone(&params); break;
            case 1: ObjOperateA1Q4Release(&params); break;
            case 2: ObjOperateA1Q4ScrollSource(&params); break;
            case 3: QuestsObjectEventHook(game, o); break;
            default:
              if (Unit* scroll = QuestsGiveItem(game, p, kScrolls[c.Next(2)], 1, 2, 0))
                QuestsUseQuestItem(game, p, c.Next(2) ? scroll->dwUnitId : c.Next(1u << 16));
              break;
          }
        }
        break;
      default:
        for (u32 i = 0, n = c.Next(12); i < n; ++i) QuestsUpdate(game);
        break;
    }
  }
  return 0;
}
