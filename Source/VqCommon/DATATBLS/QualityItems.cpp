/*
 * Loads the tables for high quality items, low quality items and item quality ratios, and looks up
 * their rows. Each table sits in its own static descriptor of rows and count, which small
 * templates load, free and index in the same way. The two item tables need a second step after
 * reading, which turns their text keys into string ids, so the string table must be ready by then.
 * Ratio rows are chosen by item kind and version as well as fetched through their descriptor.
 */
#include "VqCommon/DATATBLS/QualityItems.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"

namespace {

DataTables& T = sgtDataTables;
// The descriptors start with no rows and a count of 0, the state that Free brings back.
QualityDataTblDesc<QualityItemsRecord> sgtHiqualityItemModsDataTblDesc{};
QualityDataTblDesc<LowQualityItemsRecord> sgtLowQualityItemModsDataTblDesc{};
QualityDataTblDesc<ItemRatioRecord> sgtItemRatioDataTblDesc{};

// Both mod codes are names resolved through T.pPropertiesIndex. The string ids wEffect1Str and
// wEffect2Str have no column here; DataTablesBuildQualityItems fills them from the effect texts.
const DataTableColumn kQualityColumns[] = {
    {"armor", EXCEL_TYPE_BYTE, 0, offsetof(QualityItemsRecord, nArmor), nullptr},
    {"weapon", EXCEL_TYPE_BYTE, 0, offsetof(QualityItemsRecord, nWeapon), nullptr},
    {"shield", EXCEL_TYPE_BYTE, 0, offsetof(QualityItemsRecord, nShield), nullptr},
    {"scepter", EXCEL_TYPE_BYTE, 0, offsetof(QualityItemsRecord, nScepter), nullptr},
    {"wand", EXCEL_TYPE_BYTE, 0, offsetof(QualityItemsRecord, nWand), nullptr},
    {"staff", EXCEL_TYPE_BYTE, 0, offsetof(QualityItemsRecord, nStaff), nullptr},
    {"bow", EXCEL_TYPE_BYTE, 0, offsetof(QualityItemsRecord, nBow), nullptr},
    {"boots", EXCEL_TYPE_BYTE, 0, offsetof(QualityItemsRecord, nBoots), nullptr},
    {"gloves", EXCEL_TYPE_BYTE, 0, offsetof(QualityItemsRecord, nGloves), nullptr},
    {"belt", EXCEL_TYPE_BYTE, 0, offsetof(QualityItemsRecord, nBelt), nullptr},
    {"nummods", EXCEL_TYPE_BYTE, 0, offsetof(QualityItemsRecord, nNumMods), nullptr},
    {"mod1code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(QualityItemsRecord, aMods[0].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"mod1param", EXCEL_TYPE_INT, 0, offsetof(QualityItemsRecord, aMods[0].nParam), nullptr},
    {"mod1min", EXCEL_TYPE_INT, 0, offsetof(QualityItemsRecord, aMods[0].nMin), nullptr},
    {"mod1max", EXCEL_TYPE_INT, 0, offsetof(QualityItemsRecord, aMods[0].nMax), nullptr},
    {"mod2code", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(QualityItemsRecord, aMods[1].nProperty), ExcelLinkIndex(&T.pPropertiesIndex)},
    {"mod2param", EXCEL_TYPE_INT, 0, offsetof(QualityItemsRecord, aMods[1].nParam), nullptr},
    {"mod2min", EXCEL_TYPE_INT, 0, offsetof(QualityItemsRecord, aMods[1].nMin), nullptr},
    {"mod2max", EXCEL_TYPE_INT, 0, offsetof(QualityItemsRecord, aMods[1].nMax), nullptr},
    {"effect1", EXCEL_TYPE_ASCII, 31, offsetof(QualityItemsRecord, szEffect1), nullptr},
    {"effect2", EXCEL_TYPE_ASCII, 31, offsetof(QualityItemsRecord, szEffect2), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// Only the key text is read from the table; wNameStr is derived from it by
// DataTablesBuildLowQualityItems.
const DataTableColumn kLowQualityColumns[] = {
    {"Name", EXCEL_TYPE_ASCII, 31, offsetof(LowQualityItemsRecord, szName), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// Unique, Rare, Set and Magic have a value, a divisor and a minimum, while HiQuality and Normal
// have no minimum. Version, Uber and Class Specific are what DataTablesGetItemRatioRecord matches
// on.
const DataTableColumn kItemRatioColumns[] = {
    {"Unique", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nUnique), nullptr},
    {"UniqueDivisor", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nUniqueDivisor), nullptr},
    {"UniqueMin", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nUniqueMin), nullptr},
    {"Rare", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nRare), nullptr},
    {"RareDivisor", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nRareDivisor), nullptr},
    {"RareMin", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nRareMin), nullptr},
    {"Set", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nSet), nullptr},
    {"SetDivisor", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nSetDivisor), nullptr},
    {"SetMin", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nSetMin), nullptr},
    {"Magic", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nMagic), nullptr},
    {"MagicDivisor", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nMagicDivisor), nullptr},
    {"MagicMin", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nMagicMin), nullptr},
    {"HiQuality", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nHiQuality), nullptr},
    {"HiQualityDivisor", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nHiQualityDivisor), nullptr},
    {"Normal", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nNormal), nullptr},
    {"NormalDivisor", EXCEL_TYPE_INT, 0, offsetof(ItemRatioRecord, nNormalDivisor), nullptr},
    {"Version", EXCEL_TYPE_SHORT, 0, offsetof(ItemRatioRecord, nVersion), nullptr},
    {"Uber", EXCEL_TYPE_BYTE, 0, offsetof(ItemRatioRecord, nUber), nullptr},
    {"Class Specific", EXCEL_TYPE_BYTE, 0, offsetof(ItemRatioRecord, nClassSpecific), nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// Gives the string id of a key field, or 0 without a lookup when the field is empty.
u16 KeyId(const char* field) {
  // One byte longer than the copy and zeroed, so a key that fills all 32 bytes is still
  // terminated.
  char key[33] = {};
  // Always reads 32 bytes, however short the key is, so the field passed in must be at least that
  // long.
  std::memcpy(key, field, 32);
  return key[0] ? StringTableGetStringByKey(key, nullptr) : 0;
}

// The record type comes from the descriptor, which keeps the row size in step with it. Nothing
// ties the columns to that type, so the caller must pass the column table written for the same
// record.
template <typename Record>
void Load(HKARCHIVE archive, const char* name, const DataTableColumn* columns, QualityDataTblDesc<Record>* d) {
  d->ptItemMods = static_cast<Record*>(DataTablesLoadTable(archive, name, columns, &d->nSize, sizeof(Record)));
}

// Resets the pointer and count together, so Row() answers null afterwards. Row pointers taken
// before the call must not be used again.
template <typename Record>
void Free(QualityDataTblDesc<Record>* d) {
  DataTablesFreeRecords(d->ptItemMods);
  *d = QualityDataTblDesc<Record>{};
}

// A row number outside the table is an ordinary question and gives null, but a count above 0
// without rows is a broken state and halts. With 8 rows, 7 is the last that gives a record.
template <typename Record>
Record* Row(const QualityDataTblDesc<Record>& d, i32 row) {
  if (row < 0 || row >= d.nSize) return nullptr;
  if (!d.ptItemMods) ERROR_HALT(__LINE__);
  return &d.ptItemMods[row];
}

}  // namespace

void DataTablesLoadQualityItems(HKARCHIVE archive) {
  QualityDataTblDesc<QualityItemsRecord>& d = sgtHiqualityItemModsDataTblDesc;
  Load(archive, "qualityitems", kQualityColumns, &d);
  // Must follow the load, as it reads the effect texts of the rows just stored.
  DataTablesBuildQualityItems();
}

// Works on whatever rows the descriptor holds, so it can be run again to renew the ids. With no
// rows the loop does nothing.
void DataTablesBuildQualityItems() {
  QualityDataTblDesc<QualityItemsRecord>& d = sgtHiqualityItemModsDataTblDesc;
  for (i32 i = 0; i < d.nSize; ++i) {
    QualityItemsRecord& r = d.ptItemMods[i];
    // An effect without text gets the id 0. Both ids are written on each run, so no old value
    // stays behind.
    r.wEffect1Str = r.szEffect1[0] ? KeyId(r.szEffect1) : 0;
    r.wEffect2Str = r.szEffect2[0] ? KeyId(r.szEffect2) : 0;
  }
}

void DataTablesLoadLowQualityItems(HKARCHIVE archive) {
  QualityDataTblDesc<LowQualityItemsRecord>& d = sgtLowQualityItemModsDataTblDesc;
  Load(archive, "lowqualityitems", kLowQualityColumns, &d);
  DataTablesBuildLowQualityItems();
}

// Like the build for quality items, this replaces each id from the row's own text and can be
// repeated; a row with an empty name gets 0.
void DataTablesBuildLowQualityItems() {
  QualityDataTblDesc<LowQualityItemsRecord>& d = sgtLowQualityItemModsDataTblDesc;
  for (i32 i = 0; i < d.nSize; ++i) d.ptItemMods[i].wNameStr = KeyId(d.ptItemMods[i].szName);
}

// No build step follows, since these rows hold numbers only and nothing is derived from them.
void DataTablesLoadItemRatio(HKARCHIVE archive) { Load(archive, "itemratio", kItemRatioColumns, &sgtItemRatioDataTblDesc); }

void DataTablesFreeQualityItems() { Free(&sgtHiqualityItemModsDataTblDesc); }
void DataTablesFreeLowQualityItems() { Free(&sgtLowQualityItemModsDataTblDesc); }
void DataTablesFreeItemRatio() { Free(&sgtItemRatioDataTblDesc); }

// The descriptor is a static, so its address stays good across loads and frees; the row pointer
// inside it does not. It is writable, and changes to it reach the row getters.
QualityDataTblDesc<QualityItemsRecord>* DataTablesGetQualityItemsTblDesc() { return &sgtHiqualityItemModsDataTblDesc; }
QualityDataTblDesc<LowQualityItemsRecord>* DataTablesGetLowQualityItemsTblDesc() {
  return &sgtLowQualityItemModsDataTblDesc;
}
QualityDataTblDesc<ItemRatioRecord>* DataTablesGetItemRatioTblDesc() { return &sgtItemRatioDataTblDesc; }

QualityItemsRecord* DataTablesGetQualityItemsRecord(i32 row) { return Row(sgtHiqualityItemModsDataTblDesc, row); }
LowQualityItemsRecord* DataTablesGetLowQualityItemsRecord(i32 row) { return Row(sgtLowQualityItemModsDataTblDesc, row); }

// Looks through all rows for those whose two flags equal the item's, and of these keeps the one
// with the highest version not above the one asked for. Gives null when no row fits, so the caller
// must test the result.
ItemRatioRecord* DataTablesGetItemRatioRecord(i32 item, u16 version) {
  const i32 classSpecific = ITEMSIsClassSpecificByIndex(item);
  const i32 uber = ITEMSIsUberByIndex(item);
  // Only 0 and 100 are accepted as versions; another value halts before the table is read.
  if (version != 0 && version != 100) ERROR_HALT(__LINE__);
  const QualityDataTblDesc<ItemRatioRecord>& d = sgtItemRatioDataTblDesc;
  ItemRatioRecord* best = nullptr;
  for (i32 i = 0; i < d.nSize; ++i) {
    ItemRatioRecord& r = d.ptItemMods[i];
    // The flags are compared for equality, not just as zero or nonzero. The version is compared
    // unsigned, so a stored -1 counts as 65535 and is never chosen.
    if (r.nClassSpecific != classSpecific || r.nUber != uber || static_cast<u16>(r.nVersion) > version) continue;
    // Among fitting rows of versions 0, 1 and 100, asking for 100 gives the last and asking for 0
    // gives the first. On equal versions the later row wins, so the order of rows in the table
    // matters.
    if (!best || static_cast<u16>(r.nVersion) >= static_cast<u16>(best->nVersion)) best = &r;
  }
  return best;
}
