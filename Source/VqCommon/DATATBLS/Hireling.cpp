/*
 * Maps the hireling and npc tables onto records through column lists, loads them into the shared
 * sgtDataTables and answers lookups on them. A hireling load reads the rows, then a build step
 * resolves both names to string ids, checks the row order and fills a first-row index by version
 * slot and id. The lookup by id and level starts from that index and relies on the checked order,
 * while the next-row lookups share one linear scan and hand it their own test. The pointers
 * returned lead into the loaded arrays, so they hold only between load and free.
 */
#include "VqCommon/DATATBLS/Hireling.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/IndexStandIn.h"

namespace {

DataTables& T = sgtDataTables;

// Ties a column name to a field's byte offset. The type has to match the field's width: an int
// column on a one-byte field would spill into its neighbours.
#define HR(name, type, size, field, link) {name, type, size, offsetof(HirelingRecord, field), link}
#define HR_INT(name, field) HR(name, EXCEL_TYPE_INT, 0, field, nullptr)
#define HR_BYTE(name, field) HR(name, EXCEL_TYPE_BYTE, 0, field, nullptr)
#define HR_SKILL(name, field) HR(name, EXCEL_TYPE_NAME_TO_INT, 0, field, ExcelLinkIndex(&T.pSkillsIndex))
// wNameFirstId and wNameLastId have no column, since the build step computes them. The name
// columns give 31, one less than their fields hold.
const DataTableColumn kHirelingColumns[] = {
    HR("version", EXCEL_TYPE_SHORT, 0, nVersion, nullptr),
    HR_INT("id", nId),
    HR_INT("class", nClass),
    HR_INT("act", nAct),
    HR_INT("difficulty", nDifficulty),
    HR_INT("seller", nSeller),
    HR_INT("gold", nGold),
    HR_INT("level", nLevel),
    HR_INT("exp/lvl", nExpPerLvl),
    HR_INT("hp", nHp),
    HR_INT("hp/lvl", nHpPerLvl),
    HR_INT("defense", nDefense),
    HR_INT("def/lvl", nDefPerLvl),
    HR_INT("str", nStr),
    HR_INT("str/lvl", nStrPerLvl),
    HR_INT("dex", nDex),
    HR_INT("dex/lvl", nDexPerLvl),
    HR_INT("ar", nAr),
    HR_INT("ar/lvl", nArPerLvl),
    HR_INT("share", nShare),
    HR_INT("dmg-min", nDmgMin),
    HR_INT("dmg-max", nDmgMax),
    HR_INT("dmg/lvl", nDmgPerLvl),
    HR_INT("resist", nResist),
    HR_INT("resist/lvl", nResistPerLvl),
    HR_INT("defaultchance", nDefaultChance),
    HR_INT("head", nHead),
    HR_INT("torso", nTorso),
    HR_INT("weapon", nWeapon),
    HR_INT("shield", nShield),
    HR_SKILL("skill1", nSkill[0]),
    HR_SKILL("skill2", nSkill[1]),
    HR_SKILL("skill3", nSkill[2]),
    HR_SKILL("skill4", nSkill[3]),
    HR_SKILL("skill5", nSkill[4]),
    HR_SKILL("skill6", nSkill[5]),
    HR_INT("chance1", nChance[0]),
    HR_INT("chance2", nChance[1]),
    HR_INT("chance3", nChance[2]),
    HR_INT("chance4", nChance[3]),
    HR_INT("chance5", nChance[4]),
    HR_INT("chance6", nChance[5]),
    HR_INT("chanceperlvl1", nChancePerLvl[0]),
    HR_INT("chanceperlvl2", nChancePerLvl[1]),
    HR_INT("chanceperlvl3", nChancePerLvl[2]),
    HR_INT("chanceperlvl4", nChancePerLvl[3]),
    HR_INT("chanceperlvl5", nChancePerLvl[4]),
    HR_INT("chanceperlvl6", nChancePerLvl[5]),
    HR_BYTE("mode1", nMode[0]),
    HR_BYTE("mode2", nMode[1]),
    HR_BYTE("mode3", nMode[2]),
    HR_BYTE("mode4", nMode[3]),
    HR_BYTE("mode5", nMode[4]),
    HR_BYTE("mode6", nMode[5]),
    HR_BYTE("level1", nSkillLevel[0]),
    HR_BYTE("level2", nSkillLevel[1]),
    HR_BYTE("level3", nSkillLevel[2]),
    HR_BYTE("level4", nSkillLevel[3]),
    HR_BYTE("level5", nSkillLevel[4]),
    HR_BYTE("level6", nSkillLevel[5]),
    HR_BYTE("lvlperlvl1", nLvlPerLvl[0]),
    HR_BYTE("lvlperlvl2", nLvlPerLvl[1]),
    HR_BYTE("lvlperlvl3", nLvlPerLvl[2]),
    HR_BYTE("lvlperlvl4", nLvlPerLvl[3]),
    HR_BYTE("lvlperlvl5", nLvlPerLvl[4]),
    HR_BYTE("lvlperlvl6", nLvlPerLvl[5]),
    HR("hiredesc", EXCEL_TYPE_CODE_TO_BYTE, 0, nHireDesc, ExcelLinkIndex(&T.pHireDescIndex)),
    HR("namefirst", EXCEL_TYPE_ASCII, 31, szNameFirst, nullptr),
    HR("namelast", EXCEL_TYPE_ASCII, 31, szNameLast, nullptr),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef HR_SKILL
#undef HR_BYTE
#undef HR_INT
#undef HR

#define NP(name, field) {name, EXCEL_TYPE_INT, 0, offsetof(NpcRecord, field), nullptr}
const DataTableColumn kNpcColumns[] = {
    {"npc", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(NpcRecord, nNpc), ExcelLinkIndex(&T.pMonStatsIndex)},
    NP("sell mult", nSellMult),
    NP("buy mult", nBuyMult),
    NP("rep mult", nRepMult),
    NP("questflag A", nQuestFlag[0]),
    NP("questflag B", nQuestFlag[1]),
    NP("questflag C", nQuestFlag[2]),
    NP("questsellmult A", nQuestSellMult[0]),
    NP("questsellmult B", nQuestSellMult[1]),
    NP("questsellmult C", nQuestSellMult[2]),
    NP("questbuymult A", nQuestBuyMult[0]),
    NP("questbuymult B", nQuestBuyMult[1]),
    NP("questbuymult C", nQuestBuyMult[2]),
    NP("questrepmult A", nQuestRepMult[0]),
    NP("questrepmult B", nQuestRepMult[1]),
    NP("questrepmult C", nQuestRepMult[2]),
    NP("max buy", nMaxBuy[0]),
    NP("max buy (N)", nMaxBuy[1]),
    NP("max buy (H)", nMaxBuy[2]),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef NP

// The slot of the first-row index a version's rows go to.
i32 VersionSlot(i16 version) { return version >= HIRELING_EXPANSION_VERSION ? 1 : 0; }

// Guards the arrays indexed by id, so -1 and 256 both fail.
bool ValidId(i32 id) { return id >= 0 && id < NUM_HIRELING_IDS; }

// The key text of a name field, which the twin may leave unterminated.
std::string NameKey(const char (&field)[32]) { return std::string(field, strnlen(field, sizeof(field))); }

// The row after previous (row 0 for null); the row count when previous is not
// a row of the table.
i32 NextRow(const HirelingRecord* previous) {
  if (!previous) return 0;
  // A pointer outside the array gives the row count, so the scan in NextMatch runs zero times and
  // ends in null.
  if (previous < T.ptHireling || previous >= T.ptHireling + T.nNumHireling) return T.nNumHireling;
  // The pointer difference counts records: row 4 gives 5, and the last row gives the row count,
  // which ends the walk.
  return static_cast<i32>(previous - T.ptHireling) + 1;
}

// Callers walk the matches by passing each result back as previous. They must stop at null,
// because a null previous starts again from row 0.
template <typename Match>
HirelingRecord* NextMatch(BOOL expansion, const HirelingRecord* previous, Match match) {
  if (!T.ptHireling) return nullptr;
  // Matches the version exactly, unlike VersionSlot, which puts all versions below 100 into slot
  // 0.
  const i16 version = expansion ? HIRELING_EXPANSION_VERSION : 0;
  for (i32 r = NextRow(previous); r < T.nNumHireling; ++r) {
    HirelingRecord* h = &T.ptHireling[r];
    if (h->nVersion == version && match(*h)) return h;
  }
  return nullptr;
}

}  // namespace

// Needs the rows and their count in T, and string tables that can already resolve the name keys.
// The reason is written only on failure, and the index then covers just the rows before the bad
// one.
bool DataTablesBuildHireling(bool expansion, char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  // Row 0 is a real row, so -1 marks an id without rows.
  for (auto& slot : T.aHirelingFirstRow)
    for (i32& first : slot) first = -1;
  // The last row seen of each id and version, for the check that they stand
  // together in level order.
  i32 last[2][NUM_HIRELING_IDS];
  for (auto& slot : last)
    for (i32& row : slot) row = -1;
  for (i32 r = 0; r < T.nNumHireling; ++r) {
    HirelingRecord& h = T.ptHireling[r];
    h.wNameFirstId = StringTableGetStringByKey(NameKey(h.szNameFirst).c_str(), nullptr);
    h.wNameLastId = StringTableGetStringByKey(NameKey(h.szNameLast).c_str(), nullptr);
    if (expansion) {
      const char* fault = nullptr;
      // The first test that hits is the one reported. A last name that resolves to 0 is caught by
      // the second test, as with ids 500 and 0.
      if (h.wNameFirstId == 0)
        fault = "column namefirst: the first name is empty or no string key";
      else if (h.wNameLastId <= h.wNameFirstId)
        fault = "column namelast: the last name's string id is not above the first name's";
      else if (!ValidId(h.nId))
        fault = "column id: the id lies outside 0..255";
      if (fault) {
        *badRow = r;
        std::snprintf(why, whySize, "%s", fault);
        return false;
      }
    }
    // An id outside the index stands in no entry (a negative one would be
    // written before the array).
    if (!ValidId(h.nId)) continue;
    const i32 v = VersionSlot(h.nVersion);
    i32& previous = last[v][h.nId];
    if (previous >= 0) {
      // The lookups walk an id's rows from its first and stop at another id.
      for (i32 between = previous + 1; between < r; ++between) {
        // Rows of the same id but the other version may stand between. For id 3, versions 0, 100,
        // 0 pass; ids 3, 4, 3, all of version 0, fail at the third row.
        if (T.ptHireling[between].nId == h.nId) continue;
        *badRow = r;
        std::snprintf(why, whySize, "column id: its rows of id %d and version %d stand apart (row %d of id %d "
                      "between); the rows of one id and version stand together", h.nId, h.nVersion, between,
                      T.ptHireling[between].nId);
        return false;
      }
      // Equal levels pass: 10, 10, 20 is accepted, while 10, 20, 15 fails at the third row. The
      // lookup by level stops at the first level above the wanted one, so it would miss a lower
      // row placed later.
      if (h.nLevel < T.ptHireling[previous].nLevel) {
        *badRow = r;
        std::snprintf(why, whySize, "column level: its level %d is below the level %d of the row before of its id "
                      "and version", h.nLevel, T.ptHireling[previous].nLevel);
        return false;
      }
    }
    // This writes through the reference into last, and must follow the checks, which need the
    // older row.
    previous = r;
    if (T.aHirelingFirstRow[v][h.nId] < 0) T.aHirelingFirstRow[v][h.nId] = r;
  }
  return true;
}

void DataTablesLoadHireling(HKARCHIVE archive) {
  i32 rows = 0;
  T.ptHireling = static_cast<HirelingRecord*>(
      DataTablesLoadTable(archive, "hireling", kHirelingColumns, &rows, sizeof(HirelingRecord)));
  T.nNumHireling = rows;
  char why[200];
  i32 bad = -1;
  // The pointer and count must be set before this call. The order checks can end a classic load
  // too; only the name and id range checks depend on the expansion.
  if (!DataTablesBuildHireling(SysIsExpansionInstalled(), why, sizeof(why), &bad))
    DataTablesFatal("hireling", bad, why, __LINE__);
}

void DataTablesFreeHireling() {
  DataTablesFreeRecords(T.ptHireling);
  T.ptHireling = nullptr;
  T.nNumHireling = 0;
  // Clears the index along with the rows, so no entry refers to a row that is gone.
  for (auto& slot : T.aHirelingFirstRow)
    for (i32& first : slot) first = -1;
}

HirelingRecord* DataTablesGetHirelingRecord(BOOL expansion, i32 id, i32 level) {
  if (!ValidId(id) || !T.ptHireling) return nullptr;
  const i32 first = T.aHirelingFirstRow[expansion ? 1 : 0][id];
  if (first < 0 || first >= T.nNumHireling) return nullptr;
  const i16 version = expansion ? HIRELING_EXPANSION_VERSION : 0;
  HirelingRecord* best = nullptr;
  for (i32 r = first; r < T.nNumHireling; ++r) {
    HirelingRecord* h = &T.ptHireling[r];
    if (h->nId != id) {
      // Rows are passed over while their id is lower and the scan ends at a higher one.
      if (h->nId > id) break;
      continue;
    }
    if (h->nVersion != version) continue;
    // The first row is taken whatever its level, later ones only up to the wanted level. With
    // levels 10, 20, 30, asking for 25 gives 20 and asking for 5 gives 10. Among equal levels the
    // last row wins.
    if (!best || h->nLevel <= level)
      best = h;
    else
      break;
  }
  return best;
}

HirelingRecord* DataTablesGetNextHirelingByName(BOOL expansion, u16 stringId, const HirelingRecord* previous) {
  return NextMatch(expansion, previous, [stringId](const HirelingRecord& h) {
    // Both ends count: a row with ids 500 and 520 matches 500, 520 and those between.
    return h.wNameFirstId <= stringId && stringId <= h.wNameLastId;
  });
}

HirelingRecord* DataTablesGetNextHirelingByClass(BOOL expansion, i32 monsterClass, const HirelingRecord* previous) {
  return NextMatch(expansion, previous, [monsterClass](const HirelingRecord& h) { return h.nClass == monsterClass; });
}

HirelingRecord* DataTablesGetNextHirelingBySeller(BOOL expansion, i32 seller, i32 difficulty,
                                                  const HirelingRecord* previous) {
  return NextMatch(expansion, previous, [seller, difficulty](const HirelingRecord& h) {
    // The table counts difficulties from 1 and the caller from 0, so 0 finds rows holding 1.
    return h.nSeller == seller && h.nDifficulty == difficulty + 1;
  });
}

HirelingRecord* DataTablesGetNextHirelingByAct(BOOL expansion, i32 act, i32 difficulty,
                                               const HirelingRecord* previous) {
  // Checked before previous is read, so a foreign pointer is never dereferenced; NextRow then ends
  // that search with null.
  const bool inTable = previous && previous >= T.ptHireling && previous < T.ptHireling + T.nNumHireling;
  const i32 level = inTable ? previous->nLevel : 0;
  // The first call, with level 0, accepts any level, and its result sets the level for the calls
  // after it. If the first match has level 3, the walk goes on through level 3 rows only.
  return NextMatch(expansion, previous, [act, difficulty, level](const HirelingRecord& h) {
    return h.nAct == act + 1 && h.nDifficulty == difficulty + 1 && (level == 0 || h.nLevel == level);
  });
}

void DataTablesLoadNpc(HKARCHIVE archive) {
  i32 rows = 0;
  // A named local, so that it lives until the load below is done; the npc column links through
  // this same index field.
  IndexStandIn classes(&T.pMonStatsIndex, sgfCompileTxt);
  T.ptNpc = static_cast<NpcRecord*>(DataTablesLoadTable(archive, "npc", kNpcColumns, &rows, sizeof(NpcRecord)));
  T.nNumNpc = rows;
}

void DataTablesFreeNpc() {
  DataTablesFreeRecords(T.ptNpc);
  T.ptNpc = nullptr;
  T.nNumNpc = 0;
}

NpcRecord* DataTablesGetNpcRecord(i32 monsterClass) {
  if (!T.ptNpc) return nullptr;
  // Among rows with the same class the earliest wins, and later ones are not reached.
  for (i32 r = 0; r < T.nNumNpc; ++r)
    if (T.ptNpc[r].nNpc == monsterClass) return &T.ptNpc[r];
  return nullptr;
}
