/*
 * Loads monstats and monlvl into the shared sgtDataTables, derives values that the text does not
 * hold, and answers questions by class id, which is the monstats row. Loading runs in a fixed
 * order: check the header when compiling, create the name index, read the rows, store the count,
 * then work out family places and the walk and run speeds. Level statistics join the two tables,
 * with monlvl giving percentages for the numbers of a monster's row. The lookups into monstats2
 * and monsounds go through row numbers kept in the monstats record.
 */
#include "VqCommon/DATATBLS/MonStats.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/Units.h"

namespace {

DataTables& T = sgtDataTables;

#define M(name, type, field, link) {name, type, 0, offsetof(MonStatsRecord, field), link}
// The flag columns share the offset of dwFlags and differ only in the bit number, which is the
// number DataTablesMonStatsHasFlag takes.
#define M_BIT(name, bit) {name, EXCEL_TYPE_BIT, bit, offsetof(MonStatsRecord, dwFlags), nullptr}
#define M_BYTE(name, field) M(name, EXCEL_TYPE_BYTE, field, nullptr)
#define M_SHORT(name, field) M(name, EXCEL_TYPE_SHORT, field, nullptr)
// These cells name rows of monstats itself, so they link to the index that this table's own Id
// column uses.
#define M_MON(name, field) M(name, EXCEL_TYPE_NAME_TO_WORD, field, ExcelLinkIndex(&T.pMonStatsIndex))
#define M_MISSILE(name, field) M(name, EXCEL_TYPE_NAME_TO_WORD, field, ExcelLinkIndex(&T.pMissilesIndex))
#define M_SKILL(name, field) M(name, EXCEL_TYPE_NAME_TO_WORD, field, ExcelLinkIndex(&T.pSkillsIndex))
#define M_TC(name, field) M(name, EXCEL_TYPE_NAME_TO_WORD, field, ExcelLinkIndex(&T.pTreasureClassIndex))
#define M_MODE(name, field) M(name, EXCEL_TYPE_CODE_TO_BYTE, field, ExcelLinkIndex(&T.pMonModeIndex))
#define M_ELEM(name, field) M(name, EXCEL_TYPE_CODE_TO_BYTE, field, ExcelLinkIndex(&T.pElemTypesIndex))
#define M_STRING(name, field) M(name, EXCEL_TYPE_STRING_KEY, field, ExcelLinkStringKey(DataTablesGetStringIndex))
// One use makes three columns: the plain name, then the (N) and (H) names, stored at [0], [1] and
// [2]. DataTablesCalcMonsterLevelStats picks among them with its difficulty argument.
#define M_BYTE3(name, field) M_BYTE(name, field[0]), M_BYTE(name "(N)", field[1]), M_BYTE(name "(H)", field[2])
#define M_SHORT3(name, field) M_SHORT(name, field[0]), M_SHORT(name "(N)", field[1]), M_SHORT(name "(H)", field[2])
// Here the suffix selects the first array index and k the second, the reverse of nAiParam:
// "TreasureClass2(N)" lands in wTreasureClass[1][1], while "aip3(N)" lands in nAiParam[2][1].
#define M_TC3(name, k) M_TC(name, wTreasureClass[0][k]), M_TC(name "(N)", wTreasureClass[1][k]), \
                       M_TC(name "(H)", wTreasureClass[2][k])
// The skill slot k travels in the field that M_BIT uses for its bit number. The offset is the same
// for all eight columns, because the callback gets the whole record and indexes nSkillMode and
// wSkillSequence itself.
#define M_SKILLMODE(name, k) \
  {name, EXCEL_TYPE_CALLBACK, k, offsetof(MonStatsRecord, nSkillMode), ExcelLinkColumn(MonStatsSkillModeToken)}
const DataTableColumn kMonStatsColumns[] = {
    M("Id", EXCEL_TYPE_NAME_KEY_WORD, wId, ExcelLinkIndex(&T.pMonStatsIndex)),
    M_MON("BaseId", wBaseId),
    M_MON("NextInClass", wNextInClass),
    M_STRING("NameStr", wNameStr),
    M_STRING("DescStr", wDescStr),
    M_BIT("isSpawn", 0),
    M_BIT("isMelee", 1),
    M_BIT("noRatio", 2),
    M_BIT("opendoors", 3),
    M_BIT("SetBoss", 4),
    M_BIT("BossXfer", 5),
    M_BIT("boss", 6),
    M_BIT("primeevil", 7),
    M_BIT("npc", 8),
    M_BIT("interact", 9),
    M_BIT("inTown", 10),
    M_BIT("lUndead", 11),
    M_BIT("hUndead", 12),
    M_BIT("demon", 13),
    M_BIT("flying", 14),
    M_BIT("killable", 15),
    M_BIT("switchai", 16),
    M_BIT("nomultishot", 17),
    M_BIT("neverCount", 18),
    M_BIT("petIgnore", 19),
    M_BIT("deathDmg", 20),
    M_BIT("genericSpawn", 21),
    M_BIT("zoo", 22),
    M_BIT("placespawn", 23),
    M_BIT("inventory", 24),
    M_BIT("enabled", 25),
    M_BIT("NoShldBlock", 26),
    M_BIT("noaura", 27),
    M_BIT("rangedtype", 28),
    M("Code", EXCEL_TYPE_CODE, dwCode, nullptr),
    M("MonSound", EXCEL_TYPE_NAME_TO_WORD, wMonSound, ExcelLinkIndex(&T.pMonSoundsIndex)),
    M("UMonSound", EXCEL_TYPE_NAME_TO_WORD, wUMonSound, ExcelLinkIndex(&T.pMonSoundsIndex)),
    M("MonStatsEx", EXCEL_TYPE_NAME_TO_WORD, wMonStatsEx, ExcelLinkIndex(&T.pMonStats2Index)),
    M("MonProp", EXCEL_TYPE_NAME_TO_WORD, wMonProp, ExcelLinkIndex(&T.pMonPropIndex)),
    M("MonType", EXCEL_TYPE_NAME_TO_WORD, wMonType, ExcelLinkIndex(&T.pMonTypeIndex)),
    M("AI", EXCEL_TYPE_NAME_TO_WORD, wAI, ExcelLinkIndex(&T.pMonAiIndex)),
    M_MON("spawn", wSpawn),
    M_BYTE("spawnx", nSpawnX),
    M_BYTE("spawny", nSpawnY),
    M_MODE("spawnmode", nSpawnMode),
    M_MON("minion1", wMinion[0]),
    M_MON("minion2", wMinion[1]),
    M_BYTE("PartyMin", nPartyMin),
    M_BYTE("PartyMax", nPartyMax),
    M_BYTE("Rarity", nRarity),
    M_BYTE("MinGrp", nMinGrp),
    M_BYTE("MaxGrp", nMaxGrp),
    M_BYTE("sparsePopulate", nSparsePopulate),
    M_SHORT("Velocity", nVelocity),
    M_SHORT("Run", nRun),
    M_MISSILE("MissA1", awMissiles[MONSTATS_MISS_A1]),
    M_MISSILE("MissA2", awMissiles[MONSTATS_MISS_A2]),
    M_MISSILE("MissS1", awMissiles[MONSTATS_MISS_S1]),
    M_MISSILE("MissS2", awMissiles[MONSTATS_MISS_S2]),
    M_MISSILE("MissS3", awMissiles[MONSTATS_MISS_S3]),
    M_MISSILE("MissS4", awMissiles[MONSTATS_MISS_S4]),
    M_MISSILE("MissC", awMissiles[MONSTATS_MISS_C]),
    M_MISSILE("MissSQ", awMissiles[MONSTATS_MISS_SQ]),
    M_BYTE("Align", nAlign),
    M_BYTE("TransLvl", nTransLvl),
    M_BYTE("threat", nThreat),
    M_BYTE3("aidel", nAiDel),
    M_BYTE3("aidist", nAiDist),
    M_SHORT3("aip1", nAiParam[0]),
    M_SHORT3("aip2", nAiParam[1]),
    M_SHORT3("aip3", nAiParam[2]),
    M_SHORT3("aip4", nAiParam[3]),
    M_SHORT3("aip5", nAiParam[4]),
    M_SHORT3("aip6", nAiParam[5]),
    M_SHORT3("aip7", nAiParam[6]),
    M_SHORT3("aip8", nAiParam[7]),
    M_TC3("TreasureClass1", 0),
    M_TC3("TreasureClass2", 1),
    M_TC3("TreasureClass3", 2),
    M_TC3("TreasureClass4", 3),
    M_BYTE("TCQuestId", nTCQuestId),
    M_BYTE("TCQuestCP", nTCQuestCP),
    M_BYTE3("Drain", nDrain),
    M_BYTE3("ToBlock", nToBlock),
    M_BYTE("Crit", nCrit),
    M_SKILL("SkillDamage", wSkillDamage),
    M_SHORT3("Level", nLevel),
    M_SHORT3("MinHP", nMinHP),
    M_SHORT3("MaxHP", nMaxHP),
    M_SHORT3("AC", nAC),
    M_SHORT3("A1TH", nA1TH),
    M_SHORT3("A2TH", nA2TH),
    M_SHORT3("S1TH", nS1TH),
    M_SHORT3("Exp", nExp),
    M_SHORT3("A1MinD", nA1MinD),
    M_SHORT3("A1MaxD", nA1MaxD),
    M_SHORT3("A2MinD", nA2MinD),
    M_SHORT3("A2MaxD", nA2MaxD),
    M_SHORT3("S1MinD", nS1MinD),
    M_SHORT3("S1MaxD", nS1MaxD),
    M_MODE("El1Mode", nElMode[0]),
    M_MODE("El2Mode", nElMode[1]),
    M_MODE("El3Mode", nElMode[2]),
    M_ELEM("El1Type", nElType[0]),
    M_ELEM("El2Type", nElType[1]),
    M_ELEM("El3Type", nElType[2]),
    M_BYTE3("El1Pct", nElPct[0]),
    M_BYTE3("El2Pct", nElPct[1]),
    M_BYTE3("El3Pct", nElPct[2]),
    M_SHORT3("El1MinD", nElMinD[0]),
    M_SHORT3("El2MinD", nElMinD[1]),
    M_SHORT3("El3MinD", nElMinD[2]),
    M_SHORT3("El1MaxD", nElMaxD[0]),
    M_SHORT3("El2MaxD", nElMaxD[1]),
    M_SHORT3("El3MaxD", nElMaxD[2]),
    M_SHORT3("El1Dur", nElDur[0]),
    M_SHORT3("El2Dur", nElDur[1]),
    M_SHORT3("El3Dur", nElDur[2]),
    M_SHORT3("ResDm", nResDm),
    M_SHORT3("ResMa", nResMa),
    M_SHORT3("ResFi", nResFi),
    M_SHORT3("ResLi", nResLi),
    M_SHORT3("ResCo", nResCo),
    M_SHORT3("ResPo", nResPo),
    M_BYTE3("ColdEffect", nColdEffect),
    M("SendSkills", EXCEL_TYPE_UINT, nSendSkills, nullptr),
    M_SKILL("Skill1", wSkill[0]),
    M_SKILL("Skill2", wSkill[1]),
    M_SKILL("Skill3", wSkill[2]),
    M_SKILL("Skill4", wSkill[3]),
    M_SKILL("Skill5", wSkill[4]),
    M_SKILL("Skill6", wSkill[5]),
    M_SKILL("Skill7", wSkill[6]),
    M_SKILL("Skill8", wSkill[7]),
    M_SKILLMODE("Sk1mode", 0),
    M_SKILLMODE("Sk2mode", 1),
    M_SKILLMODE("Sk3mode", 2),
    M_SKILLMODE("Sk4mode", 3),
    M_SKILLMODE("Sk5mode", 4),
    M_SKILLMODE("Sk6mode", 5),
    M_SKILLMODE("Sk7mode", 6),
    M_SKILLMODE("Sk8mode", 7),
    M_BYTE("Sk1lvl", nSkillLevel[0]),
    M_BYTE("Sk2lvl", nSkillLevel[1]),
    M_BYTE("Sk3lvl", nSkillLevel[2]),
    M_BYTE("Sk4lvl", nSkillLevel[3]),
    M_BYTE("Sk5lvl", nSkillLevel[4]),
    M_BYTE("Sk6lvl", nSkillLevel[5]),
    M_BYTE("Sk7lvl", nSkillLevel[6]),
    M_BYTE("Sk8lvl", nSkillLevel[7]),
    M("DamageRegen", EXCEL_TYPE_INT, nDamageRegen, nullptr),
    M_BYTE("SplEndDeath", nSplEndDeath),
    M_BYTE("SplGetModeChart", nSplGetModeChart),
    M_BYTE("SplEndGeneric", nSplEndGeneric),
    M_BYTE("SplClientEnd", nSplClientEnd),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef M_SKILLMODE
#undef M_TC3
#undef M_SHORT3
#undef M_BYTE3
#undef M_STRING
#undef M_ELEM
#undef M_MODE
#undef M_TC
#undef M_SKILL
#undef M_MISSILE
#undef M_MON
#undef M_SHORT
#undef M_BYTE
#undef M_BIT
#undef M

#define L(name, field) {name, EXCEL_TYPE_INT, 0, offsetof(MonLvlRecord, field), nullptr}
#define L3(name, field) L(name, field[0]), L(name "(N)", field[1]), L(name "(H)", field[2])
// The first array index tells the plain columns (0) from the L- columns (1), the second is the
// difficulty. There is no key column and so no index: a row's position is the level it describes.
const DataTableColumn kMonLvlColumns[] = {
    L3("AC", nAC[0]), L3("L-AC", nAC[1]), L3("TH", nTH[0]), L3("L-TH", nTH[1]), L3("HP", nHP[0]),
    L3("L-HP", nHP[1]), L3("DM", nDM[0]), L3("L-DM", nDM[1]), L3("XP", nXP[0]), L3("L-XP", nXP[1]),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef L3
#undef L

// (b * w) / base as the unsigned 32-bit numbers the speeds are kept in.
u32 Scale(i16 value, u32 speed, i16 base) {
  // Multiplying before dividing keeps the fraction: value 3, speed 200 and base 4 give 600 / 4 =
  // 150, where 3 / 4 first would give 0. The base must not be zero, which the callers see to by
  // testing that it is above zero.
  return static_cast<u32>(static_cast<i32>(value)) * speed / static_cast<u32>(static_cast<i32>(base));
}

// The comparison is made on the full 32 bits, since narrowing first would turn 65536 into 0 and
// slip under the limit.
u16 CapSpeed(u32 speed) { return static_cast<u16>(speed >= MONSTATS_SPEED_LIMIT ? MONSTATS_SPEED_LIMIT : speed); }

// The header row of a text: its cells in order, up to its line end.
std::vector<std::string> HeaderCells(const char* text, u32 size) {
  // Starting with one cell makes a row with n tabs yield n + 1 cells, empty ones included, so a
  // cell's position in the vector is its column number. An empty text gives a single empty cell.
  std::vector<std::string> cells(1);
  for (u32 i = 0; i < size && text[i] != '\r' && text[i] != '\n'; ++i) {
    if (text[i] == '\t')
      cells.emplace_back();
    else
      cells.back() += text[i];
  }
  return cells;
}

// The tables the columns link to that load earlier in the full set; a table
// that is not built gives an empty index for the compile, so that its names
// convert as unknown (0xFFFF).
class LinkedIndexes {
 public:
  LinkedIndexes() {
    // Only links that are null get an index, and each one made here is noted in m_made. An index
    // that a loaded table already owns is used as it is and left alone by the destructor.
    for (ExcelIndex** link : kLinks)
      if (!*link) m_made[m_count++] = link, *link = ExcelIndexCreate(__FILE__, __LINE__);
  }
  // Sets the links back to null after freeing, so that the shared tables again show these tables
  // as not built.
  ~LinkedIndexes() {
    for (i32 i = 0; i < m_count; ++i) ExcelIndexFree(*m_made[i]), *m_made[i] = nullptr;
  }
  // A copy would hold the same list and free the same indexes a second time.
  LinkedIndexes(const LinkedIndexes&) = delete;
  LinkedIndexes& operator=(const LinkedIndexes&) = delete;

 private:
  // The monseq index is not in this list, because MonStatsSkillModeToken tests that pointer for
  // null itself.
  static constexpr ExcelIndex** kLinks[] = {&T.pMonSoundsIndex, &T.pMonStats2Index,     &T.pMonPropIndex,
                                            &T.pMonTypeIndex,   &T.pMonAiIndex,         &T.pMissilesIndex,
                                            &T.pSkillsIndex,    &T.pTreasureClassIndex, &T.pMonModeIndex,
                                            &T.pElemTypesIndex};
  ExcelIndex** m_made[std::size(kLinks)] = {};
  i32 m_count = 0;
};

}  // namespace

// Converts one SkNmode cell by writing two fields of the record directly. A text of at most three
// characters is first tried as a monster mode code; any other text, or a code that is unknown or
// means MONMODE_SEQUENCE, is looked up as a monseq sequence name. An unknown name still sets
// MONMODE_SEQUENCE, but with 0xFFFF as the sequence. Sequence names can be found only if monseq
// was loaded before.
i32 MonStatsSkillModeToken(const char* text, void* record, u32, u32 slot, i32, i32) {
  if (!record || slot >= static_cast<u32>(NUM_MONSTAT_SKILLS)) return 0;
  MonStatsRecord* r = static_cast<MonStatsRecord*>(record);
  // The defaults are written before any test, so a cell that is skipped below leaves mode 0 and no
  // sequence.
  r->nSkillMode[slot] = 0;
  r->wSkillSequence[slot] = 0xFFFF;
  // An empty skill slot holds 0xFFFF, which reads as -1 in 16 signed bits; its mode text is then
  // ignored. This test is why the skill cell has to be converted before the mode cell.
  if (static_cast<i16>(r->wSkill[slot]) < 0 || !text || !*text) return 0;
  if (std::strlen(text) <= 3) {
    i32 mode = T.pMonModeIndex ? ExcelIndexGetIndexFromCode(T.pMonModeIndex, DataTablesMakeCode(text), 0) : -1;
    if (mode >= 0 && mode != MONMODE_SEQUENCE) {
      r->nSkillMode[slot] = static_cast<u8>(mode);
      return 0;
    }
  }
  r->nSkillMode[slot] = MONMODE_SEQUENCE;
  i32 sequence = T.pMonSeqIndex ? ExcelIndexGetIndexFromStr(T.pMonSeqIndex, text, 0) : -1;
  // 0xFFFF is kept for "no sequence", and the upper bound also stops a larger number from wrapping
  // to a valid one, as 65536 would to 0.
  r->wSkillSequence[slot] = static_cast<u16>(sequence >= 0 && sequence < 0xFFFF ? sequence : 0xFFFF);
  return 0;
}

// Guards the column order that MonStatsSkillModeToken depends on. A header "Skill1, Sk1mode"
// passes; "Sk1mode, Skill1" gives m = 0 and s = 1 and fails. Without a text there is nothing to
// check and the answer is true. The reason is written to why only on failure.
bool DataTablesCheckMonStatsHeader(const char* text, u32 size, char* why, u32 whySize) {
  if (!text) return true;
  std::vector<std::string> cells = HeaderCells(text, size);
  auto find = [&cells](const std::string& name) -> i32 {
    // Names compare without regard to case, and the first match counts when a name is repeated.
    for (std::size_t c = 0; c < cells.size(); ++c)
      if (strcasecmp(cells[c].c_str(), name.c_str()) == 0) return static_cast<i32>(c);
    return -1;
  };
  for (i32 k = 1; k <= NUM_MONSTAT_SKILLS; ++k) {
    const std::string skill = "Skill" + std::to_string(k), mode = "Sk" + std::to_string(k) + "mode";
    const i32 m = find(mode);
    // A mode column that is absent reads no skill, so its skill column may stand anywhere or be
    // missing.
    if (m < 0) continue;
    const i32 s = find(skill);
    // The mode cell reads its row's skill as converted so far; a missing
    // skill column is converted after every cell of the file.
    if (s < 0 || s > m) {
      std::snprintf(why, whySize, "column %s: it stands %s %s, whose skill it reads", cells[m].c_str(),
                    s < 0 ? "without" : "before", skill.c_str());
      return false;
    }
  }
  return true;
}

// Works out the derived fields of the loaded rows in place: base ids first, then families, then
// walk speeds, then run speeds, each stage relying on those before it. It needs ptMonStats and
// nNumMonStats to be set. On failure, badRow stays -1 when the fault is the table's size and
// otherwise names the row.
bool DataTablesBuildMonStats(MonStatsAnimSpeedFn animSpeed, char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  const i32 n = T.nNumMonStats;
  if (n >= MAX_MONSTATS_ROWS) {
    std::snprintf(why, whySize, "it holds %d rows, fewer than %d are allowed", n, MAX_MONSTATS_ROWS);
    return false;
  }
  MonStatsRecord* rows = T.ptMonStats;
  // A base id outside the table, such as 0xFFFF for an unknown name, becomes the row itself. From
  // here on wBaseId is a valid index, and the loops below use rows[b] without a further test.
  for (i32 i = 0; i < n; ++i)
    if (rows[i].wBaseId >= n) rows[i].wBaseId = static_cast<u16>(i);

  for (i32 i = 0; i < n; ++i) {
    MonStatsRecord& r = rows[i];
    i32 count = 0;
    i32 b = r.wBaseId;
    r.nFamilyPosition = 0;
    // Walks the NextInClass chain from the base, counting members and noting where row i comes.
    // With the chain 5, 6, 7 and then 0xFFFF, row 6 with base 5 gets position 1 and size 3. A row
    // that its base's chain does not reach keeps position 0.
    for (;;) {
      if (b == i) r.nFamilyPosition = static_cast<u8>(count);
      const i32 next = rows[b].wNextInClass;
      ++count;
      // A row that names itself as next closes the chain, as does a number outside the table
      // below.
      if (next == b) break;
      b = next;
      if (b < 0 || b >= n) break;
      // Catches rings such as 5, 6, 5, which meet neither end condition. Standing after both of
      // them, the test still lets through a chain of exactly MONSTATS_FAMILY_WALK_LIMIT members.
      if (count >= MONSTATS_FAMILY_WALK_LIMIT) {
        *badRow = i;
        std::snprintf(why, whySize, "column NextInClass: its family walk from row %u meets no end in %d steps",
                      r.wBaseId, MONSTATS_FAMILY_WALK_LIMIT);
        return false;
      }
    }
    r.nFamilySize = static_cast<u8>(count);
  }

  // Walk speeds first: a run speed below the run animation rows reads its
  // base's walk speed, and a base may stand later in the table.
  for (i32 i = 0; i < n; ++i) {
    MonStatsRecord& r = rows[i];
    const i32 b = r.wBaseId;
    const MonStatsRecord& base = rows[b];
    // The animation speed is asked for the base's class, not the row's own, so a family shares one
    // figure that is then scaled per member.
    u32 w = animSpeed(b, MONMODE_WALK);
    // With animation speed 256, base velocity 4 and own velocity 6 the result is 384. A base
    // velocity of zero or less leaves the speed unscaled and keeps Scale from dividing by zero.
    if (b != i && base.nVelocity > 0) w = Scale(r.nVelocity, w, base.nVelocity);
    r.wWalkSpeed = CapSpeed(w);
  }
  for (i32 i = 0; i < n; ++i) {
    MonStatsRecord& r = rows[i];
    const i32 b = r.wBaseId;
    const MonStatsRecord& base = rows[b];
    // The row's own number, not its base's, decides the source. Earlier rows take half of the
    // base's walk speed, already capped and rounded down: 301 gives 150.
    u32 speed = i >= MONSTATS_FIRST_RUN_ANIM_ROW ? animSpeed(b, MONMODE_RUN) : base.wWalkSpeed / 2u;
    if (b != i && base.nRun > 0) speed = Scale(r.nRun, speed, base.nRun);
    r.wRunSpeed = CapSpeed(speed);
  }
  return true;
}

// Has the shape DataTablesBuildMonStats expects of its speed function. It asks by class and mode
// with no unit, and relies on getting a record back, whose speed it reads directly.
u32 DataTablesGetMonsterAnimSpeed(i32 classId, i32 mode) {
  return DataTablesGetUnitAnimInfo(nullptr, classId, mode, UNIT_MONSTER, nullptr)->dwSpeed;
}

void DataTablesLoadMonStats(HKARCHIVE archive) {
  // The header can be checked only while compiling, when the text is the source of the rows; the
  // text is read here just for that.
  if (sgfCompileTxt) {
    u32 size = 0;
    void* text = DataTablesReadTxt(archive, "monstats", ".txt", &size, __FILE__, __LINE__);
    char why[160];
    bool ok = DataTablesCheckMonStatsHeader(static_cast<const char*>(text), size, why, sizeof(why));
    // The text can go before the result is acted on, because the message in why is a copy of its
    // own.
    if (text) MEM_FREE(text);
    if (!ok) DataTablesFatal("monstats", -1, why, __LINE__);
  }
  T.pMonStatsIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  {
    // The block ends right after the load, so the empty indexes made for missing tables vanish
    // before anything else looks at the shared tables. The monstats index is created outside it,
    // as it has to outlive the load.
    LinkedIndexes links;
    T.ptMonStats = static_cast<MonStatsRecord*>(
        DataTablesLoadTable(archive, "monstats", kMonStatsColumns, &rows, sizeof(MonStatsRecord)));
  }
  // Stored before the build step, which takes its row count from here.
  T.nNumMonStats = rows;
  DataTablesLogKeyRepeat("monstats", "Id", T.ptMonStats, rows, sizeof(MonStatsRecord), 0, 2);
  char why[160];
  i32 bad = -1;
  if (!DataTablesBuildMonStats(DataTablesGetMonsterAnimSpeed, why, sizeof(why), &bad))
    DataTablesFatal("monstats", bad, why, __LINE__);
}

void DataTablesFreeMonStats() {
  DataTablesFreeRecords(T.ptMonStats);
  T.ptMonStats = nullptr;
  T.nNumMonStats = 0;
  ExcelIndexFree(T.pMonStatsIndex);
  T.pMonStatsIndex = nullptr;
}

void DataTablesLoadMonLvl(HKARCHIVE archive) {
  i32 rows = 0;
  T.ptMonLvl =
      static_cast<MonLvlRecord*>(DataTablesLoadTable(archive, "monlvl", kMonLvlColumns, &rows, sizeof(MonLvlRecord)));
  T.nNumMonLvl = rows;
}

void DataTablesFreeMonLvl() {
  DataTablesFreeRecords(T.ptMonLvl);
  T.ptMonLvl = nullptr;
  T.nNumMonLvl = 0;
}

MonStatsRecord* DataTablesGetMonStatsRecord(i32 classId) {
  if (!T.ptMonStats || classId < 0 || classId >= T.nNumMonStats) return nullptr;
  return &T.ptMonStats[classId];
}

// Returns the id itself or -1. It looks only at the count, which DataTablesFreeMonStats sets back
// to 0, so after that no id is valid.
i32 DataTablesValidateMonStatsId(i32 classId) { return classId >= 0 && classId < T.nNumMonStats ? classId : -1; }

i32 DataTablesGetMonStatsCount() { return T.ptMonStats ? T.nNumMonStats : 0; }

// Hands the position back both as the result and through familyPosition; either pointer may be
// null. An unknown class gives 0 for both, while a built row has a size of at least 1, so the size
// tells it apart from a family's first member.
i32 DataTablesGetMonStatsPair(i32 classId, i32* familySize, i32* familyPosition) {
  const MonStatsRecord* r = DataTablesGetMonStatsRecord(classId);
  const i32 size = r ? r->nFamilySize : 0, position = r ? r->nFamilyPosition : 0;
  if (familySize) *familySize = size;
  if (familyPosition) *familyPosition = position;
  return position;
}

// Needs the table to be loaded, but ignores a class id outside it. Only nVelocity changes:
// wWalkSpeed was worked out during the load and keeps its value.
void DataTablesSetMonStatsVelocity(i32 classId, i32 velocity) {
  if (!T.ptMonStats) ERROR_HALT(__LINE__);
  if (MonStatsRecord* r = DataTablesGetMonStatsRecord(classId)) r->nVelocity = static_cast<i16>(velocity);
}

// Returns the masked bit, not 1: for bit 3 a set flag gives 8, so test the result against zero.
// The range test comes first because shifting a 32-bit number by 32 or more is undefined.
u32 DataTablesMonStatsHasFlag(i32 classId, i32 bit) {
  const MonStatsRecord* r = DataTablesGetMonStatsRecord(classId);
  if (!r || bit < 0 || bit >= 32) return 0;
  return r->dwFlags & (1u << bit);
}

// Fills only the fields whose bits are in mask and leaves the rest of out as it was. Returns 0
// without writing anything when the class, out or the monlvl table is missing, or when no row fits
// the level.
i32 DataTablesCalcMonsterLevelStats(i32 classId, BOOL lFlag, i32 difficulty, i32 level, u32 mask,
                                    MonsterLevelStats* out) {
  const MonStatsRecord* m = DataTablesGetMonStatsRecord(classId);
  if (!m || !out || !T.ptMonLvl) return 0;
  // Levels past the end use the last row: with 100 rows, level 120 reads row 99. An empty table
  // gives -1 here, which the next test refuses along with negative levels.
  const i32 row = level < T.nNumMonLvl - 1 ? level : T.nNumMonLvl - 1;
  if (row < 0) return 0;
  const MonLvlRecord& lvl = T.ptMonLvl[row];
  const i32 d = difficulty < 0 ? 0 : difficulty > 2 ? 2 : difficulty;
  const i32 l = lFlag ? 1 : 0;
  const bool raw = (m->dwFlags >> MONSTATS_FLAG_NORATIO) & 1u;
  // The monlvl figure is a percentage of the monster's own number, so 150 applied to 20 gives 30.
  // With the noRatio flag the monster's number is taken unchanged.
  auto scale = [raw](i32 percent, i32 value) { return raw ? value : MathMulDiv(percent, value, 100); };
  if (mask & MONLVL_LIFE) {
    out->nMinHP = scale(lvl.nHP[l][d], m->nMinHP[d]);
    out->nMaxHP = scale(lvl.nHP[l][d], m->nMaxHP[d]);
  }
  if (mask & MONLVL_DEFENSE) out->nAC = scale(lvl.nAC[l][d], m->nAC[d]);
  if (mask & MONLVL_EXPERIENCE) out->nExp = scale(lvl.nXP[l][d], m->nExp[d]);
  // The two attacks and the skill share the one field nTH. If mask asks for more than one of them,
  // the last block to run decides it, so ask for one at a time when nTH matters.
  if (mask & MONLVL_ATTACK1) {
    out->nTH = scale(lvl.nTH[l][d], m->nA1TH[d]);
    out->nA1MinD = scale(lvl.nDM[l][d], m->nA1MinD[d]);
    out->nA1MaxD = scale(lvl.nDM[l][d], m->nA1MaxD[d]);
  }
  if (mask & MONLVL_ATTACK2) {
    out->nTH = scale(lvl.nTH[l][d], m->nA2TH[d]);
    out->nA2MinD = scale(lvl.nDM[l][d], m->nA2MinD[d]);
    out->nA2MaxD = scale(lvl.nDM[l][d], m->nA2MaxD[d]);
  }
  if (mask & MONLVL_SKILL1) {
    out->nTH = scale(lvl.nTH[l][d], m->nS1TH[d]);
    out->nS1MinD = scale(lvl.nDM[l][d], m->nS1MinD[d]);
    out->nS1MaxD = scale(lvl.nDM[l][d], m->nS1MaxD[d]);
  }
  const u32 elements[3] = {MONLVL_ELEMENT1, MONLVL_ELEMENT2, MONLVL_ELEMENT3};
  // The elements also share their output fields, so with several bits set the highest element
  // remains. The duration is copied as it stands, as monlvl has no percentage for it.
  for (i32 e = 0; e < 3; ++e) {
    if (!(mask & elements[e])) continue;
    out->nElMinD = scale(lvl.nDM[l][d], m->nElMinD[e][d]);
    out->nElMaxD = scale(lvl.nDM[l][d], m->nElMaxD[e][d]);
    out->nElDur = m->nElDur[e][d];
  }
  return 1;
}

// Goes from class id to monstats row to the row number in wMonStatsEx. The number is checked
// against the monstats2 count, because a name that was not found is stored as 0xFFFF.
MonStats2Record* DataTablesGetMonStats2Record(i32 classId) {
  const MonStatsRecord* m = DataTablesGetMonStatsRecord(classId);
  if (!m || !T.ptMonStats2 || m->wMonStatsEx >= T.nNumMonStats2) return nullptr;
  return &T.ptMonStats2[m->wMonStatsEx];
}

// Takes a class id, unlike DataTablesGetMonSoundsRecord, which takes a monsounds row; a class
// without a sound row gives null.
MonSoundsRecord* DataTablesGetMonSoundsRecordForClass(i32 classId) {
  const MonStatsRecord* m = DataTablesGetMonStatsRecord(classId);
  if (!m || !T.ptMonSounds || m->wMonSound >= T.nNumMonSounds) return nullptr;
  return &T.ptMonSounds[m->wMonSound];
}
