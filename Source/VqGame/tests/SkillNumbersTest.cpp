// The class skills' numbers the server works out (mana, parameters by level,
// to-hit, elemental damage and length, required level) against the same
// numbers worked out here straight from the kit's skills text table, so a
// column read into the wrong field or a level band off by one shows.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MissileKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqTest.h"

namespace {

using namespace missiletest;

using Cells = std::vector<std::string>;

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, '\t')) out.push_back(cell);
  if (!line.empty() && line.back() == '\t') out.emplace_back();
  return out;
}

// The table's rows by id, as the kit builder lays them out: "@fill N" pads
// to N rows, "@set ROW COLUMN VALUE" changes a cell of the last row named ROW.
struct TextTable {
  std::map<std::string, size_t> column;
  std::vector<Cells> rows;

  explicit TextTable(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      Cells c = Split(line);
      if (header) {
        for (size_t i = 0; i < c.size(); ++i) column.emplace(c[i], i);
        header = false;
      } else if (c[0] == "@fill") {
        const size_t n = std::strtoul(c.at(1).c_str(), nullptr, 10);
        while (rows.size() < n) rows.push_back({"@filler"});
      } else if (c[0] == "@set") {
        for (size_t r = rows.size(); r-- > 0;)
          if (rows[r][0] == c.at(1)) {
            const size_t col = column.at(c.at(2));
            if (rows[r].size() <= col) rows[r].resize(col + 1);
            rows[r][col] = c.size() > 3 ? c[3] : "";
            break;
          }
      } else {
        rows.push_back(std::move(c));
      }
    }
  }
  std::string Text(const Cells& row, const std::string& name) const {
    const size_t col = column.at(name);
    return col < row.size() ? row[col] : std::string();
  }
  i64 Num(const Cells& row, const std::string& name) const {
    return std::strtoll(Text(row, name).c_str(), nullptr, 10);
  }
};

// The plain formulas of the skills table (numbers, lvl, par1-par8, ln12,
// ln34, ln56, + - * /, min, max, parentheses), worked out here on their own.
// Any other word leaves the formula out: false.
class PlainFormula {
 public:
  PlainFormula(const std::string& text, const TextTable& t, const Cells& row, i32 level)
      : s_(text), t_(t), row_(row), level_(level) {}
  bool Eval(i64* out) {
    ok_ = true;
    pos_ = 0;
    *out = Sum();
    return ok_ && pos_ == s_.size();
  }

 private:
  void Skip() { while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_; }
  bool Take(char c) {
    Skip();
    if (pos_ < s_.size() && s_[pos_] == c) return ++pos_, true;
    return false;
  }
  i64 Sum() {
    i64 v = Product();
    for (;;) {
      if (Take('+')) v += Product();
      else if (Take('-')) v -= Product();
      else return v;
    }
  }
  i64 Product() {
    i64 v = Atom();
    for (;;) {
      if (Take('*')) {
        v *= Atom();
      } else if (Take('/')) {
        const i64 d = Atom();
        if (d == 0) return ok_ = false, 0;
        v /= d;
      } else {
        return v;
      }
    }
  }
  i64 Par(i32 n) const { return t_.Num(row_, "Param" + std::to_string(n)); }
  i64 Atom() {
    Skip();
    if (Take('-')) return -Atom();
    if (Take('(')) {
      const i64 v = Sum();
      if (!Take(')')) ok_ = false;
      return v;
    }
    size_t end = pos_;
    while (end < s_.size() && std::isalnum(static_cast<unsigned char>(s_[end]))) ++end;
    const std::string word = s_.substr(pos_, end - pos_);
    pos_ = end;
    if (word.empty()) return ok_ = false, 0;
    if (std::isdigit(static_cast<unsigned char>(word[0]))) return std::strtoll(word.c_str(), nullptr, 10);
    if (word == "lvl") return level_;
    if (word.size() == 4 && word.compare(0, 3, "par") == 0 && word[3] >= '1' && word[3] <= '8') return Par(word[3] - '0');
    if (word == "ln12" || word == "ln34" || word == "ln56") {
      const i32 a = word[2] - '0';
      return Par(a) + (level_ - 1) * Par(a + 1);
    }
    if (word == "min" || word == "max") {
      if (!Take('(')) return ok_ = false, 0;
      const i64 a = Sum();
      if (!Take(',')) return ok_ = false, 0;
      const i64 b = Sum();
      if (!Take(')')) ok_ = false;
      return word == "min" ? std::min(a, b) : std::max(a, b);
    }
    return ok_ = false, 0;
  }
  std::string s_;
  const TextTable& t_;
  const Cells& row_;
  i32 level_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// The per-level steps summed over levels 2..level: the first band holds
// levels 2-8, then 9-16, 17-22, 23-28 and the rest.
i64 Banded(const std::vector<i64>& perLevel, const std::vector<i32>& lastLevelOfBand, i32 level) {
  i64 sum = 0;
  for (i32 l = 2; l <= level; ++l) {
    size_t band = 0;
    while (band < lastLevelOfBand.size() && l > lastLevelOfBand[band]) ++band;
    sum += perLevel[band];
  }
  return sum;
}

class SkillNumbers : public MissileKit {
 protected:
  // One skill row at one level: each plain number the server gives against
  // the one worked out from the row's cells, and a line of the printed table.
  void Check(const TextTable& t, i32 skill, i32 level, std::ostream& table) {
    const Cells& row = t.rows.at(static_cast<size_t>(skill));
    SCOPED_TRACE(row[0] + " at level " + std::to_string(level));
    Unit* p = U("P");
    EXPECT_EQ(SkillsGetRequiredLevel(skill), t.Num(row, "reqlevel"));
    const i64 mana = (t.Num(row, "mana") + (level - 1) * t.Num(row, "lvlmana")) * (i64{1} << t.Num(row, "manashift"));
    EXPECT_EQ(SkillsGetManaCost(skill, level), mana);
    const i64 par[3] = {t.Num(row, "Param1") + (level - 1) * t.Num(row, "Param2"),
                        t.Num(row, "Param3") + (level - 1) * t.Num(row, "Param4"),
                        t.Num(row, "Param5") + (level - 1) * t.Num(row, "Param6")};
    EXPECT_EQ(SkillsGetParam12ByLevel(skill, level), par[0]);
    EXPECT_EQ(SkillsGetParam34ByLevel(skill, level), par[1]);
    EXPECT_EQ(SkillsGetParam56ByLevel(skill, level), par[2]);
    table << row[0] << '\t' << level << '\t' << mana << '\t' << par[0] << '\t' << par[1] << '\t' << par[2];
    // A formula in a column stands in for the plain numbers: those rows are
    // the formula tests' business.
    if (t.Text(row, "ToHitCalc").empty()) {
      const i64 toHit = t.Num(row, "ToHit") + (level - 1) * t.Num(row, "LevToHit");
      EXPECT_EQ(SkillsGetToHit(p, skill, level), toHit);
      table << '\t' << toHit;
    } else {
      table << "\t(" << t.Text(row, "ToHitCalc") << ')';
    }
    const i64 shift = i64{1} << t.Num(row, "HitShift");
    const auto lev = [&](const char* prefix, i32 n) {
      std::vector<i64> v;
      for (i32 k = 1; k <= n; ++k) v.push_back(t.Num(row, prefix + std::to_string(k)));
      return v;
    };
    if (t.Text(row, "EDmgSymPerCalc").empty()) {
      const i64 emin = (t.Num(row, "EMin") + Banded(lev("EMinLev", 5), kDamageBands, level)) * shift;
      const i64 emax = (t.Num(row, "EMax") + Banded(lev("EMaxLev", 5), kDamageBands, level)) * shift;
      EXPECT_EQ(SkillsGetElementalMinDamage(p, skill, level, 0), emin);
      EXPECT_EQ(SkillsGetElementalMaxDamage(p, skill, level, 0), emax);
      table << '\t' << emin << '\t' << emax;
    } else {
      table << "\t(%)\t(%)";
    }
    if (t.Text(row, "ELenSymPerCalc").empty()) {
      const i64 elen = t.Num(row, "ELen") + Banded(lev("ELevLen", 3), kLengthBands, level);
      EXPECT_EQ(SkillsGetElementalLength(p, skill, level, 0), elen);
      table << '\t' << elen;
    } else {
      table << "\t(%)";
    }
    table << '\t' << t.Num(row, "reqlevel") << '\n';
    // The formula columns the class skills' functions read, where the
    // formula is a plain one.
    const SkillsRecord* rec = DataTablesGetSkillsRecord(skill);
    ASSERT_NE(rec, nullptr);
    const std::pair<const char*, i32> kFormulas[] = {
        {"petmax", rec->nPetmax},           {"calc1", rec->nCalc1},
        {"calc2", rec->nCalc2},             {"calc3", rec->nCalc3},
        {"auralencalc", rec->nAuralencalc}, {"aurarangecalc", rec->nAurarangecalc},
        {"aurastatcalc1", rec->nAurastatcalc1}};
    for (const auto& [name, offset] : kFormulas) {
      const std::string text = t.Text(row, name);
      i64 want = 0;
      if (text.empty() || !PlainFormula(text, t, row, level).Eval(&want)) continue;
      EXPECT_EQ(SkillsEvalCalc(p, offset, skill, level), want) << name << " = " << text;
      table << "\t\t" << name << ' ' << text << " = " << want << '\n';
    }
  }
  static constexpr const char* kHeader = "skill\tlevel\tmana/256\tpar12\tpar34\tpar56\ttohit\temin\temax\telen\treqlevel\n";
  static inline const std::vector<i32> kDamageBands = {8, 16, 22, 28};
  static inline const std::vector<i32> kLengthBands = {8, 16};
};

TextTable Skills() { return TextTable(vqtest::ReadText(vqtest::SourceDir() + "/data/excel/skills.txt")); }

TEST_F(SkillNumbers, TheServersNumbersAreTheTables) {
  const TextTable t = Skills();
  ASSERT_EQ(static_cast<i32>(t.rows.size()), sgptDataTables->nNumSkills);
  const std::vector<std::string> kClasses = {"ama", "sor", "nec", "pal", "bar"};
  std::map<std::string, i32> perClass;
  std::ostringstream table;
  table << kHeader;
  for (size_t id = 0; id < t.rows.size(); ++id) {
    const Cells& row = t.rows[id];
    const std::string cls = t.Text(row, "charclass");
    if (row[0] == "@filler" || std::find(kClasses.begin(), kClasses.end(), cls) == kClasses.end()) continue;
    ++perClass[cls];
    for (i32 level : {1, 10, 20}) Check(t, static_cast<i32>(id), level, table);
  }
  // Every class the checks name has rows in the kit.
  for (const std::string& cls : kClasses) EXPECT_GT(perClass[cls], 0) << cls;
  // Each monster row's skills at the levels the row gives them.
  const TextTable mon(vqtest::ReadText(vqtest::SourceDir() + "/data/excel/monstats.txt"));
  std::map<std::string, i32> idOf;
  for (size_t id = t.rows.size(); id-- > 0;) idOf[t.rows[id][0]] = static_cast<i32>(id);
  std::map<std::pair<i32, i32>, bool> seen;
  for (const Cells& row : mon.rows) {
    if (row[0] == "@filler") continue;
    for (i32 k = 1; k <= 8; ++k) {
      const std::string name = mon.Text(row, "Skill" + std::to_string(k));
      const i64 level = mon.Num(row, "Sk" + std::to_string(k) + "lvl");
      if (name.empty() || level < 1) continue;
      const auto it = idOf.find(name);
      // A name the skills table lacks: some monster rows name a skill by number.
      const i32 skill = it != idOf.end() ? it->second : static_cast<i32>(std::strtol(name.c_str(), nullptr, 10));
      if (skill < 0 || skill >= static_cast<i32>(t.rows.size()) || t.rows[skill][0] == "@filler") continue;
      if (seen.emplace(std::make_pair(skill, static_cast<i32>(level)), true).second)
        Check(t, skill, static_cast<i32>(level), table);
    }
  }
  EXPECT_FALSE(seen.empty());
  std::cout << table.str();
}

// The shared level bands step at levels 8, 16, 22 and 28, each band with its
// own per-level amount.
TEST(SkillNumbersBands, EachBandAddsItsOwnStepUpToItsLastLevel) {
  const std::vector<i64> steps = {1, 10, 100, 1000, 10000};
  for (i32 level = 0; level <= 40; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(SkillsCalcLevelBands(level, 1, 10, 100, 1000, 10000), Banded(steps, {8, 16, 22, 28}, level));
  }
}

}  // namespace
