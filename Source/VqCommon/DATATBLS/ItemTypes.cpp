/*
 * Loads the item type table and answers whether one type counts as another, directly or through a
 * chain of equivalences. Parents gives the direct steps, FindCycle rejects a table whose chains
 * loop or leave it, and the walk then fills a bit matrix with the answer for each pair of rows.
 * DataTablesItemTypeIsA reads one bit of that matrix instead of walking again. The walk, the check
 * and the matrix work on a TypeEquivTable, so another type table can use them with its own
 * accessor.
 */
#include "VqCommon/DATATBLS/ItemTypes.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

DataTables& T = sgtDataTables;

#define IT(name, type, size, field, link) {name, type, size, offsetof(ItemTypesRecord, field), link}
#define IT_BYTE(name, field) IT(name, EXCEL_TYPE_BYTE, 0, field, nullptr)
#define IT_TYPE(name, field) IT(name, EXCEL_TYPE_CODE_TO_WORD, 0, field, ExcelLinkIndex(&T.pItemTypesIndex))
// Link columns hold the address of an index pointer, so the list can be set up before the indexes
// exist. The equivalence columns point back at this table's own index.
const DataTableColumn kColumns[] = {
    IT("code", EXCEL_TYPE_CODE_KEY, 0, dwCode, ExcelLinkIndex(&T.pItemTypesIndex)),
    IT_TYPE("equiv1", nEquiv1),
    IT_TYPE("equiv2", nEquiv2),
    IT_BYTE("repair", nRepair),
    IT_BYTE("body", nBody),
    IT("bodyloc1", EXCEL_TYPE_CODE_TO_BYTE, 0, nBodyLoc1, ExcelLinkIndex(&T.pBodyLocsIndex)),
    IT("bodyloc2", EXCEL_TYPE_CODE_TO_BYTE, 0, nBodyLoc2, ExcelLinkIndex(&T.pBodyLocsIndex)),
    IT_TYPE("shoots", nShoots),
    IT_TYPE("quiver", nQuiver),
    IT_BYTE("throwable", nThrowable),
    IT_BYTE("reload", nReload),
    IT_BYTE("reequip", nReEquip),
    IT_BYTE("autostack", nAutoStack),
    IT_BYTE("magic", nMagic),
    IT_BYTE("rare", nRare),
    IT_BYTE("normal", nNormal),
    IT_BYTE("charm", nCharm),
    IT_BYTE("gem", nGem),
    IT_BYTE("beltable", nBeltable),
    IT_BYTE("maxsock1", nMaxSock1),
    IT_BYTE("maxsock25", nMaxSock25),
    IT_BYTE("maxsock40", nMaxSock40),
    IT_BYTE("treasureclass", nTreasureClass),
    IT_BYTE("rarity", nRarity),
    IT("staffmods", EXCEL_TYPE_CODE_TO_BYTE, 0, nStaffMods, ExcelLinkIndex(&T.pPlayerClassIndex)),
    IT_BYTE("costformula", nCostFormula),
    IT("class", EXCEL_TYPE_CODE_TO_BYTE, 0, nClass, ExcelLinkIndex(&T.pPlayerClassIndex)),
    IT("storepage", EXCEL_TYPE_CODE_TO_BYTE, 0, nStorePage, ExcelLinkIndex(&T.pStorePageIndex)),
    IT_BYTE("varinvgfx", nVarInvGfx),
    IT("invgfx1", EXCEL_TYPE_ASCII, 31, szInvGfx[0], nullptr),
    IT("invgfx2", EXCEL_TYPE_ASCII, 31, szInvGfx[1], nullptr),
    IT("invgfx3", EXCEL_TYPE_ASCII, 31, szInvGfx[2], nullptr),
    IT("invgfx4", EXCEL_TYPE_ASCII, 31, szInvGfx[3], nullptr),
    IT("invgfx5", EXCEL_TYPE_ASCII, 31, szInvGfx[4], nullptr),
    IT("invgfx6", EXCEL_TYPE_ASCII, 31, szInvGfx[5], nullptr),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef IT_TYPE
#undef IT_BYTE
#undef IT

// The types a row counts as directly: later equivalences only under a
// positive first one, and never a row of 0 or below.
i32 Parents(const TypeEquivTable& t, i32 row, i32 out[TYPE_EQUIV_MAX]) {
  i32 n = 0;
  // Equivalences 3 and 5 give both, 3 and -1 give only 3, and 0 and 5 give none.
  if (t.equiv(row, 0) <= 0) return 0;
  for (i32 k = 0; k < t.nEquivs && k < TYPE_EQUIV_MAX; ++k) {
    i32 e = t.equiv(row, k);
    if (e > 0) out[n++] = e;
  }
  return n;
}

// The first row met on a cycle of equivalences; -2 - row for a row whose
// equivalence names no row; -1 when neither.
i32 FindCycle(const TypeEquivTable& t) {
  const i32 n = t.nTypes;
  // 0 unseen, 1 on the current path, 2 done.
  std::vector<u8> state(static_cast<std::size_t>(n), 0);
  // One level of a depth-first search that keeps its own stack: the row and the position of the
  // parent to follow next, so a row resumes where it left off.
  struct Frame {
    i32 row;
    i32 next;
  };
  std::vector<Frame> path;
  for (i32 start = 0; start < n; ++start) {
    if (state[start]) continue;
    path.push_back({start, 0});
    state[start] = 1;
    while (!path.empty()) {
      Frame& f = path.back();
      i32 parents[TYPE_EQUIV_MAX];
      i32 count = Parents(t, f.row, parents);
      if (f.next < count) {
        i32 p = parents[f.next++];
        // The result stays clear of -1 and of cycle rows: row 0 gives -2, row 5 gives -7.
        if (p >= n) return -2 - f.row;  // names no row
        // The parent is still on the path, so the path has closed on itself; a row naming itself
        // ends here too.
        if (state[p] == 1) return p;
        if (state[p] == 0) {
          state[p] = 1;
          // The push may move the frames in memory, so f must not be used after it; its next was
          // already advanced.
          path.push_back({p, 0});
        }
        continue;
      }
      // A finished row met again through another path is a shared ancestor, not a cycle.
      state[f.row] = 2;
      path.pop_back();
    }
  }
  return -1;
}

i32 ItemTypeEquiv(i32 row, i32 k) { return k == 0 ? T.ptItemTypes[row].nEquiv1 : T.ptItemTypes[row].nEquiv2; }

TypeEquivTable ItemTypesTable() { return {T.nNumItemTypes, 2, ItemTypeEquiv, 1}; }

}  // namespace

i32 DataTablesTypeWalk(const TypeEquivTable& table, i32 a, i32 b) {
  // Tested before a, so even a type outside the table gets this answer.
  if (b <= 0) return table.nBelowOneAnswer;
  if (a <= 0 || a >= table.nTypes || !table.equiv) return 0;
  // A type met before is not followed again: two paths to one type answer
  // alike, and shared ancestors would otherwise be walked once per path.
  std::vector<u8> seen(static_cast<std::size_t>(table.nTypes), 0);
  i32 stack[ITEMTYPES_WALK_STACK];
  i32 top = 0;
  stack[top++] = a;
  seen[a] = 1;
  while (top > 0) {
    i32 t = stack[--top];
    if (t == b) return 1;
    if (t >= table.nTypes) return 0;
    // At most 124 entries stay pending past this point and one type adds up to 3, which makes 127
    // and fits the stack of 128.
    if (top > ITEMTYPES_WALK_LIMIT) return 0;
    i32 parents[TYPE_EQUIV_MAX];
    i32 count = Parents(table, t, parents);
    for (i32 i = 0; i < count; ++i) {
      i32 p = parents[i];
      // A type beyond the table has no seen entry. It is pushed all the same, and once popped it
      // either equals b or ends the walk with 0.
      if (p < table.nTypes) {
        if (seen[p]) continue;
        seen[p] = 1;
      }
      stack[top++] = p;
    }
  }
  return 0;
}

bool DataTablesBuildTypeMatrix(const TypeEquivTable& table, u32** matrix, i32* words, char* why, u32 whySize,
                               i32* badRow) {
  *badRow = -1;
  const i32 n = table.nTypes;
  // Checked before anything is allocated, so a failure leaves *matrix and *words as they were.
  i32 cycle = FindCycle(table);
  if (cycle >= 0) {
    *badRow = cycle;
    std::snprintf(why, whySize, "its equivalences lead back to itself");
    return false;
  }
  if (cycle < -1) {
    *badRow = -2 - cycle;
    std::snprintf(why, whySize, "an equivalence names no row of the table's %d", n);
    return false;
  }
  *words = (n + 31) / 32;
  u32 count = static_cast<u32>(*words) * static_cast<u32>(n);
  *matrix = static_cast<u32*>(MEM_ALLOC(count ? count * 4 : 4));
  std::memset(*matrix, 0, count ? count * 4 : 4);
  // Row a starts at word a * *words. With 40 types and 2 words a row, the pair (3, 37) is word 3 *
  // 2 + 1 = 7, bit 5. A walk to type 0 gives nBelowOneAnswer, so for item types column 0 is set in
  // each row.
  for (i32 a = 0; a < n; ++a)
    for (i32 b = 0; b < n; ++b)
      if (DataTablesTypeWalk(table, a, b)) (*matrix)[a * *words + b / 32] |= 1u << (b % 32);
  return true;
}

bool DataTablesTypeMatrixBit(const u32* matrix, i32 words, i32 types, i32 a, i32 b) {
  if (!matrix || a < 0 || b < 0 || a >= types || b >= types) return false;
  return (matrix[a * words + b / 32] >> (b % 32)) & 1u;
}

i32 ItemTypesIsAWalk(i32 a, i32 b) {
  // Without a table, types of 0 or below still get the same 1 that ItemTypesTable gives the walk.
  if (!T.ptItemTypes) return b <= 0 ? 1 : 0;
  return DataTablesTypeWalk(ItemTypesTable(), a, b);
}

bool DataTablesBuildItemTypesIsA(char* why, u32 whySize, i32* badRow) {
  return DataTablesBuildTypeMatrix(ItemTypesTable(), &T.pdwItemTypesIsA, &T.nItemTypesIsAWords, why, whySize,
                                   badRow);
}

void DataTablesLoadItemTypes(HKARCHIVE archive) {
  T.pItemTypesIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptItemTypes = static_cast<ItemTypesRecord*>(
      DataTablesLoadTable(archive, "itemtypes", kColumns, &rows, sizeof(ItemTypesRecord)));
  T.nNumItemTypes = rows;
  // Later tables convert item type codes while they compile, and the item
  // rules look codes up at run time: the index is needed from the twin too.
  if (!sgfCompileTxt) {
    ExcelCodeBatch batch(T.pItemTypesIndex, static_cast<u32>(rows));
    for (i32 r = 0; r < rows; ++r) batch.Add(T.ptItemTypes[r].dwCode);
  }
  char why[128];
  i32 bad = -1;
  if (!DataTablesBuildItemTypesIsA(why, sizeof(why), &bad)) DataTablesFatal("itemtypes", bad, why, __LINE__);
}

void DataTablesFreeItemTypes() {
  if (T.pdwItemTypesIsA) MEM_FREE(T.pdwItemTypesIsA);
  T.pdwItemTypesIsA = nullptr;
  T.nItemTypesIsAWords = 0;
  DataTablesFreeRecords(T.ptItemTypes);
  T.ptItemTypes = nullptr;
  T.nNumItemTypes = 0;
  ExcelIndexFree(T.pItemTypesIndex);
  T.pItemTypesIndex = nullptr;
}

ItemTypesRecord* DataTablesGetItemTypeStatsByIndex(i32 index) {
  if (!T.ptItemTypes || index < 0 || index >= T.nNumItemTypes) return nullptr;
  return &T.ptItemTypes[index];
}

// Unlike the walk, the matrix answers false for a negative b; only b = 0 gets the answer for no
// type. After a free it answers false throughout.
bool DataTablesItemTypeIsA(i32 a, i32 b) {
  return DataTablesTypeMatrixBit(T.pdwItemTypesIsA, T.nItemTypesIsAWords, T.nNumItemTypes, a, b);
}
