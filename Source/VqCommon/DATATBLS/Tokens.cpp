/*
 * Loads the animation token files into five tables kept in this file and finds records in them by
 * number. Player and object tokens each come from two files, which are copied into one block with
 * the types in front of the modes; monster tokens use a single list for both roles. Components and
 * armour are plain arrays with a row count. The block of a joined table is allocated here while
 * the others come straight from the table loader, so the two sorts are freed in different ways.
 */
#include "VqCommon/DATATBLS/Tokens.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

TokenDataTblDesc sgtPlayerTokenDataTblDesc{};
TokenDataTblDesc sgtMonsterTokenDataTblDesc{};
TokenDataTblDesc sgtObjectTokenDataTblDesc{};
TokenRecord* sgptComponentTokenStats = nullptr;
i32 sgnComponentTokens = 0;
TokenRecord* sgptArmorTokenStats = nullptr;
i32 sgnArmorTokens = 0;

// The text size of 31 leaves room for the closing NUL in the 32 bytes of szName.
#define TK(name, type, size, field) {name, type, size, offsetof(TokenRecord, field), nullptr}
#define TK_DIR(name, i) {name, EXCEL_TYPE_UBYTE, 0, offsetof(TokenRecord, abDirs) + i, nullptr}
const DataTableColumn kColumns[] = {
    TK("name", EXCEL_TYPE_ASCII, 31, szName),
    TK("token", EXCEL_TYPE_CODE, 0, dwToken),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
// The number given to TK_DIR is the byte within abDirs, so DT_Dir fills byte 0 and RN_Dir byte 15.
const DataTableColumn kMonsterColumns[] = {
    TK("name", EXCEL_TYPE_ASCII, 31, szName),
    TK("token", EXCEL_TYPE_CODE, 0, dwToken),
    TK_DIR("DT_Dir", 0), TK_DIR("NU_Dir", 1), TK_DIR("WL_Dir", 2), TK_DIR("GH_Dir", 3),
    TK_DIR("A1_Dir", 4), TK_DIR("A2_Dir", 5), TK_DIR("BL_Dir", 6), TK_DIR("SC_Dir", 7),
    TK_DIR("S1_Dir", 8), TK_DIR("S2_Dir", 9), TK_DIR("S3_Dir", 10), TK_DIR("S4_Dir", 11),
    TK_DIR("DD_Dir", 12), TK_DIR("KB_Dir", 13), TK_DIR("SQ_Dir", 14), TK_DIR("RN_Dir", 15),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef TK_DIR
#undef TK

// Types then modes in one block of their own.
void LoadJoined(HKARCHIVE archive, const char* typeFile, const char* modeFile, TokenDataTblDesc* desc) {
  i32 types = 0, modes = 0;
  TokenRecord* t = static_cast<TokenRecord*>(DataTablesLoadTable(archive, typeFile, kColumns, &types, sizeof(TokenRecord)));
  TokenRecord* m = static_cast<TokenRecord*>(DataTablesLoadTable(archive, modeFile, kColumns, &modes, sizeof(TokenRecord)));
  std::size_t bytes = static_cast<std::size_t>(types + modes) * sizeof(TokenRecord);
  // Asks for at least one byte, so that two empty files still get a block; Lookup takes a null
  // block for a table that was never loaded and halts.
  TokenRecord* all = static_cast<TokenRecord*>(MEM_ALLOC(static_cast<u32>(bytes ? bytes : 1)));
  // The guards keep memcpy away from a source pointer that may be null when a file has no rows.
  if (types) std::memcpy(all, t, static_cast<std::size_t>(types) * sizeof(TokenRecord));
  // With 7 types and 16 modes, the modes start at record 7 of 23.
  if (modes) std::memcpy(all + types, m, static_cast<std::size_t>(modes) * sizeof(TokenRecord));
  // Both parts have been copied by now, so the joined block is the one left to free.
  DataTablesFreeRecords(t);
  DataTablesFreeRecords(m);
  *desc = {types + modes, all, all, all + types, types, modes};
}

// The number is unsigned, so a caller's -1 turns into a huge value and fails the bound instead of
// reaching in front of the list.
TokenRecord* Lookup(const TokenDataTblDesc& d, u32 number, i32 kind) {
  // A missing table halts here, whereas a bad number or kind gives null.
  if (!d.ptTokenStats) ERROR_HALT(__LINE__);
  // Each kind is bounded by its own list, so a type never reaches a mode.
  if (kind == TOKEN_KIND_TYPE) return number < static_cast<u32>(d.nTypes) ? d.ptTypeStats + number : nullptr;
  if (kind == TOKEN_KIND_MODE) return number < static_cast<u32>(d.nModes) ? d.ptModeStats + number : nullptr;
  return nullptr;
}

}  // namespace

void DataTablesLoadPlayerTokens(HKARCHIVE archive) {
  LoadJoined(archive, "plrtype", "plrmode", &sgtPlayerTokenDataTblDesc);
}

void DataTablesLoadObjectTokens(HKARCHIVE archive) {
  LoadJoined(archive, "objtype", "objmode", &sgtObjectTokenDataTblDesc);
}

void DataTablesLoadMonsterTokens(HKARCHIVE archive) {
  i32 rows = 0;
  // The loader's block is kept as it is, without a copy, so it has to go back through
  // DataTablesFreeRecords and not MEM_FREE.
  TokenRecord* m =
      static_cast<TokenRecord*>(DataTablesLoadTable(archive, "monmode", kMonsterColumns, &rows, sizeof(TokenRecord)));
  // The one list serves as types and as modes.
  sgtMonsterTokenDataTblDesc = {rows, m, m, m, rows, rows};
}

void DataTablesLoadComponentTokens(HKARCHIVE archive) {
  sgptComponentTokenStats = static_cast<TokenRecord*>(
      DataTablesLoadTable(archive, "composit", kColumns, &sgnComponentTokens, sizeof(TokenRecord)));
}

void DataTablesLoadArmorTokens(HKARCHIVE archive) {
  sgptArmorTokenStats = static_cast<TokenRecord*>(
      DataTablesLoadTable(archive, "armtype", kColumns, &sgnArmorTokens, sizeof(TokenRecord)));
}

// The token columns link to no index, so none of these loads depends on another.
void DataTablesLoadTokens(HKARCHIVE archive) {
  DataTablesLoadPlayerTokens(archive);
  DataTablesLoadMonsterTokens(archive);
  DataTablesLoadObjectTokens(archive);
  DataTablesLoadComponentTokens(archive);
  DataTablesLoadArmorTokens(archive);
}

void DataTablesFreeTokens() {
  // Each joined table is one block: the type and mode pointers lead into it and must not be freed
  // themselves.
  for (TokenDataTblDesc* d : {&sgtPlayerTokenDataTblDesc, &sgtObjectTokenDataTblDesc}) {
    if (d->ptTokenStats) MEM_FREE(d->ptTokenStats);
    *d = TokenDataTblDesc{};
  }
  // All three pointers of the monster table hold the same address, so it is freed once.
  DataTablesFreeRecords(sgtMonsterTokenDataTblDesc.ptTokenStats);
  sgtMonsterTokenDataTblDesc = TokenDataTblDesc{};
  DataTablesFreeRecords(sgptComponentTokenStats);
  sgptComponentTokenStats = nullptr;
  sgnComponentTokens = 0;
  DataTablesFreeRecords(sgptArmorTokenStats);
  sgptArmorTokenStats = nullptr;
  sgnArmorTokens = 0;
}

TokenRecord* DataTablesGetPlayerTokenRecord(u32 number, i32 kind) {
  return Lookup(sgtPlayerTokenDataTblDesc, number, kind);
}
TokenRecord* DataTablesGetMonsterTokenRecord(u32 number, i32 kind) {
  return Lookup(sgtMonsterTokenDataTblDesc, number, kind);
}
TokenRecord* DataTablesGetObjectTokenRecord(u32 number, i32 kind) {
  return Lookup(sgtObjectTokenDataTblDesc, number, kind);
}

// Unlike Lookup, a table that isn't loaded gives null here and doesn't halt; the armour getter
// does the same.
TokenRecord* DataTablesGetComponentTokenRecord(i32 component) {
  if (!sgptComponentTokenStats || component < 0 || component >= sgnComponentTokens) return nullptr;
  return sgptComponentTokenStats + component;
}

TokenRecord* DataTablesGetArmorTokenRecord(i32 armorClass) {
  if (!sgptArmorTokenStats || armorClass < 0 || armorClass >= sgnArmorTokens) return nullptr;
  return sgptArmorTokenStats + armorClass;
}

// The descriptors are static, so the pointer stays valid after a free and then shows null pointers
// and zero counts.
const TokenDataTblDesc* DataTablesGetTokenTable(i32 which) {
  switch (which) {
    case 0: return &sgtPlayerTokenDataTblDesc;
    case 1: return &sgtMonsterTokenDataTblDesc;
    case 2: return &sgtObjectTokenDataTblDesc;
    default: return nullptr;
  }
}

const TokenRecord* DataTablesGetComponentTokens(i32* rows) {
  if (rows) *rows = sgnComponentTokens;
  return sgptComponentTokenStats;
}

const TokenRecord* DataTablesGetArmorTokens(i32* rows) {
  if (rows) *rows = sgnArmorTokens;
  return sgptArmorTokenStats;
}
