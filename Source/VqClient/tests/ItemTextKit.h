// Kit items for the description tests: an item of a kit row with a quality,
// flags and a property list, and the texts of string ids as the string
// tables hold them.
#pragma once

#include <string>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "UIPanelKit.h"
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
