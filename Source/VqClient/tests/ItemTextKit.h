// Kit items for the description tests: an item of a kit row with a quality,
// flags and a property list, and the texts of string ids as the string
// tables hold them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "UIPanelKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/Stats/Stats.h"

namespace vqtest {

inline std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A text for failure messages: ASCII as it is, the rest as escapes.
inline std::string U8(const std::u16string& t) {
  std::string out;
  for (char16_t c : t) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof(buf), "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}

// The item types widened to the rules' numbers for one test: the kit's
// types keep their rows and relations, every further number up to kTypes is
// a type of its own without a class or body location, and IsA(a, b) makes
// type a one of type b. Put back as they were when the scope ends.
class WiderItemTypes {
 public:
  static constexpr i32 kTypes = 128;
  WiderItemTypes() : m_before{T().ptItemTypes, T().nNumItemTypes, T().nItemTypesIsAWords, T().pdwItemTypesIsA} {
    const i32 n = m_before.count, words = m_before.words;
    m_rows.assign(kTypes, ItemTypesRecord{});
    for (i32 t = 0; t < kTypes; ++t) {
      ItemTypesRecord& r = m_rows[static_cast<std::size_t>(t)];
      if (t < n) {
        r = m_before.rows[t];
        continue;
      }
      r.nEquiv1 = r.nEquiv2 = -1;
      r.nBodyLoc1 = r.nBodyLoc2 = 255;
      r.nShoots = r.nQuiver = -1;
      r.nStaffMods = r.nClass = 255;
    }
    m_matrix.assign(static_cast<std::size_t>(kTypes * kWords), 0);
    for (i32 a = 0; a < kTypes; ++a) {
      if (a < n)
        for (i32 b = 0; b < n; ++b)
          if ((m_before.matrix[a * words + b / 32] >> (b % 32)) & 1u) Set(a, b);
      Set(a, a);
    }
    T().ptItemTypes = m_rows.data();
    T().nNumItemTypes = kTypes;
    T().nItemTypesIsAWords = kWords;
    T().pdwItemTypesIsA = m_matrix.data();
  }
  ~WiderItemTypes() {
    T().ptItemTypes = m_before.rows;
    T().nNumItemTypes = m_before.count;
    T().nItemTypesIsAWords = m_before.words;
    T().pdwItemTypesIsA = m_before.matrix;
  }
  WiderItemTypes(const WiderItemTypes&) = delete;
  WiderItemTypes& operator=(const WiderItemTypes&) = delete;
  void IsA(i32 a, i32 b) { Set(a, b); }
  ItemTypesRecord& Row(i32 t) { return m_rows[static_cast<std::size_t>(t)]; }

 private:
  static constexpr i32 kWords = kTypes / 32;
  static DataTables& T() { return sgtDataTables; }
  void Set(i32 a, i32 b) { m_matrix[static_cast<std::size_t>(a * kWords + b / 32)] |= 1u << (b % 32); }
  struct {
    ItemTypesRecord* rows;
    i32 count;
    i32 words;
    u32* matrix;
  } m_before;
  std::vector<ItemTypesRecord> m_rows;
  std::vector<u32> m_matrix;
};

// A table widened to id `top` for one test (the skills, the states): the
// further rows are copies of the kit's first row, to be shaped by the test.
// A unit's state bits are sized by the state count: units made inside the
// scope only.
template <typename Record>
class WiderRows {
 public:
  WiderRows(Record** rows, i32* count, i32 top)
      : m_table(rows), m_count(count), m_before{*rows, *count}, m_rows(*rows, *rows + *count) {
    while (static_cast<i32>(m_rows.size()) <= top) m_rows.push_back(m_before.rows[0]);
    *m_table = m_rows.data();
    *m_count = static_cast<i32>(m_rows.size());
  }
  ~WiderRows() {
    *m_table = m_before.rows;
    *m_count = m_before.count;
  }
  WiderRows(const WiderRows&) = delete;
  WiderRows& operator=(const WiderRows&) = delete;
  Record& Row(i32 id) { return m_rows[static_cast<std::size_t>(id)]; }

 private:
  Record** m_table;
  i32* m_count;
  struct {
    Record* rows;
    i32 count;
  } m_before;
  std::vector<Record> m_rows;
};

class ItemTextKit : public UIPanelKit {
 protected:
  // A kit item of the row with that code, quality and item flags.
  Unit* Make(const char* code, i32 quality = ITEM_QUALITY_NORMAL, u32 flags = ITEMFLAG_IDENTIFIED) {
    Unit* it = NewItem(code, 0);
    ITEMSSetQuality(it, quality);
    ITEMSDataSetFlags(it, flags, 1);
    return it;
  }
  // The item's property list (state 0, flag 0x40), made on first use.
  static StatList* Props(Unit* item, i32 state = 0, u32 flags = ITEM_PROPERTY_LIST_FLAGS) {
    StatList* l = StatsGetListWithStateAndFlag(item, state, flags);
    if (l) return l;
    l = StatsAllocList(nullptr, flags, 0, UNIT_ITEM, item->dwUnitId, __FILE__, __LINE__);
    StatsListSetState(l, state);
    StatsListLinkToUnit(item, l, 1);
    return l;
  }
  static void Set(Unit* item, i32 stat, i32 value, i32 layer = 0) { StatsListSetStat(Props(item), stat, value, layer); }
  static std::u16string S(u16 id) { return StringTableGetString(id); }
  static std::u16string Sep() { return S(3995); }
  static std::u16string End() { return S(3998); }
  static std::u16string Code(u32 colour) { return S(3994) + static_cast<char16_t>(u'0' + colour); }
};

}  // namespace vqtest
