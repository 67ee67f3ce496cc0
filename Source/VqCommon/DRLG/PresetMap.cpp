#include "VqCommon/DRLG/PresetMap.h"

#include <atomic>
#include <cstdarg>
#include <new>
#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatLock.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DRLG/DrlgRoom.h"

namespace {

constexpr i32 kLastVersion = 18;
constexpr i32 kActs = 5;
constexpr i32 kOldObjectIds = 150;

// Object ids of files of version 6 on, by act: entry act x 150 + old id.
const i32 kPresetObjectIdTable[kActs][kOldObjectIds] = {
    {
     12, 37, 39, 35, 36, 5, 17, 18, 19, 20, 21, 22, 30, 70, 70, 69, 69, 29, 31, 33,
     34, 37, 61, 65, 66, 8, 26, 28, 82, 2, 81, 84, 83, 78, 61, 103, 108, 119, 580, 130,
     159, 163, 169, 160, 161, 162, 104, 105, 106, 107, 179, 180, 119, 157, 247, 248, 155, 174, 175, 139,
     140, 141, 144, 6, 240, 241, 242, 54, 55, 56, 57, 58, 171, 178, 239, 245, 250, 111, 138, 132,
     164, 165, 77, 85, 86, 262, 263, 264, 265, 50, 51, 79, 53, 1, 3, 7, 46, 38, 256, 257,
     258, 129, 267, 268, 269, 581, 351, 352, 353, 374, 385, 397, 321,
    },
    {
     74, 37, 192, 304, 305, 306, 101, 102, 78, 103, 156, 580, 132, 129, 357, 153, 121, 122, 229, 230,
     196, 267, 261, 149, 269, 4, 9, 52, 94, 95, 142, 143, 5, 6, 87, 88, 146, 146, 147, 148,
     240, 241, 242, 243, 176, 177, 198, 246, 29, 160, 161, 162, 273, 283, 85, 86, 109, 116, 134, 135,
     136, 150, 151, 172, 173, 279, 280, 281, 282, 166, 167, 113, 137, 89, 104, 105, 106, 107, 154, 171,
     178, 270, 271, 272, 266, 274, 244, 284, 288, 298, 289, 296, 297, 287, 286, 285, 290, 291, 292, 293,
     294, 295, 133, 303, 299, 300, 301, 302, 581, 354, 582, 314, 315, 316, 317, 323, 322, 110, 112, 114,
     355, 356, 357, 351, 352, 353, 152, 374, 387, 389, 390, 391, 388, 397, 402,
    },
    {
     117, 237, 580, 130, 102, 37, 160, 161, 162, 104, 105, 106, 107, 194, 195, 193, 207, 211, 210, 234,
     214, 215, 213, 228, 216, 227, 217, 235, 218, 219, 220, 221, 223, 224, 267, 269, 581, 170, 325, 184,
     190, 191, 197, 199, 200, 201, 202, 206, 278, 120, 130, 326, 158, 271, 272, 327, 328, 329, 330, 331,
     332, 333, 334, 335, 336, 5, 6, 176, 240, 241, 181, 183, 246, 185, 186, 187, 188, 203, 204, 205,
     208, 209, 169, 323, 324, 196, 212, 225, 244, 351, 352, 353, 360, 361, 362, 365, 251, 252, 208, 283,
     367, 366, 368, 341, 342, 343, 344, 374, 370, 378, 379, 386, 397, 405, 407, 406,
    },
    {
     238, 580, 267, 269, 581, 573, 573, 573, 345, 346, 347, 348, 349, 350, 351, 352, 353, 358, 359, 363,
     259, 373, 372, 374, 236, 249, 226, 231, 232, 93, 97, 123, 124, 96, 225, 233, 222, 125, 126, 127,
     128, 375, 376, 254, 253, 342, 255, 392, 393, 394, 395, 396, 398, 397, 399, 401, 400, 380, 383, 384,
     296, 297, 403, 102, 408, 409,
    },
    {
     452, 453, 338, 337, 267, 374, 482, 39, 35, 36, 33, 34, 38, 102, 411, 438, 412, 435, 436, 440,
     441, 441, 442, 429, 420, 431, 430, 413, 432, 433, 418, 419, 424, 425, 416, 414, 415, 427, 428, 421,
     422, 423, 426, 451, 267, 443, 444, 445, 446, 447, 448, 450, 451, 459, 460, 461, 462, 482, 473, 455,
     456, 457, 458, 463, 464, 465, 466, 467, 468, 469, 470, 471, 472, 477, 479, 480, 481, 483, 484, 485,
     486, 487, 454, 437, 508, 488, 493, 493, 495, 497, 499, 503, 509, 512, 489, 490, 514, 515, 493, 498,
     513, 494, 496, 511, 500, 501, 502, 504, 505, 506, 507, 510, 160, 161, 162, 269, 523, 434, 496, 496,
     496, 527, 528, 538, 539, 542, 543, 546, 547, 548, 549, 550, 551, 552, 555, 553, 554, 557, 541, 544,
     559, 560, 564, 567, 568, 536, 537, 563, 570, 397,
    },
};

// The item codes that item ids of the files index.
const char* const kPresetItemCodes[] = {"HDM"};

// Orientations of files before version 7, 0..25, to the current numbers.
const u32 kOrientationFromFile[26] = {0, 1,  2,  1,  2,  3,  3,  5,  5,  6,  6,  7,  7,
                                      8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 0};

// A bounded little-endian reader with a sticky failure: the first read past
// the end names the part of the file it was in, and later reads do nothing.
class MapReader {
 public:
  MapReader(const u8* data, u32 size) : m_data(data), m_size(size) {}
  bool Int(i32* v, const char* part) {
    if (m_failed || m_size - m_pos < 4) return Fail(part);
    *v = static_cast<i32>(KLoad32(m_data + m_pos));
    m_pos += 4;
    return true;
  }
  bool Skip(u64 bytes, const char* part) {
    if (m_failed || bytes > m_size - m_pos) return Fail(part);
    m_pos += static_cast<u32>(bytes);
    return true;
  }
  // A NUL-terminated name inside the bytes.
  bool Name(const char* part) {
    if (m_failed) return false;
    const void* nul = std::memchr(m_data + m_pos, 0, m_size - m_pos);
    if (!nul) return Fail(part);
    m_pos = static_cast<u32>(static_cast<const u8*>(nul) - m_data) + 1;
    return true;
  }
  bool Cells(u32* out, u64 count, const char* part) {
    if (m_failed || count > (m_size - m_pos) / 4) return Fail(part);
    for (u64 i = 0; i < count; ++i, m_pos += 4) out[i] = KLoad32(m_data + m_pos);
    return true;
  }
  // Bytes left: a count of records of this size must fit in them.
  bool Fits(i64 count, u64 recordBytes) const { return count >= 0 && static_cast<u64>(count) <= Left() / recordBytes; }
  u64 Left() const { return m_size - m_pos; }
  const char* Failure() const { return m_part; }

 private:
  bool Fail(const char* part) {
    if (!m_failed) m_part = part;
    m_failed = true;
    return false;
  }
  const u8* m_data;
  u32 m_size;
  u32 m_pos = 0;
  bool m_failed = false;
  const char* m_part = "";
};

bool Refuse(char* why, u32 whySize, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool Refuse(char* why, u32 whySize, const char* format, ...) {
  if (why && whySize) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, whySize, format, args);
    va_end(args);
  }
  return false;
}

i32 NumMonStats() { return sgptDataTables ? sgptDataTables->nNumMonStats : 0; }
i32 NumSuperUniques() { return sgptDataTables ? sgptDataTables->nNumSuperUniques : 0; }

// The id and mode an object of the file becomes; false when it is dropped.
bool ConvertObject(i32 version, i32 act, i32* type, i32* id, i32* mode) {
  *mode = 0;
  if (*id < 0) return false;  // before any table lookup
  switch (*type) {
    case 1: {
      *mode = 1;
      if (version < 5) return false;
      i32 count = 0;
      const MonPresetRecord* presets = DataTablesGetMonPresetsForAct(act, &count);
      if (presets && *id < count) {
        const MonPresetRecord& p = presets[*id];
        if (p.nKind == MONPRESET_MONSTER)
          *id = p.wRow;
        else if (p.nKind == MONPRESET_SUPERUNIQUE)
          *id = p.wRow + NumMonStats();
        else if (p.nKind == MONPRESET_PLACE)
          *id = p.wRow + NumSuperUniques() + NumMonStats();
        else
          return false;
      }
      i32 object = -1;
      if (act == 2 && *id < NumMonStats()) {
        if (*id == 297) object = 382;
        if (*id == 366) object = 404;
      } else if (act == 4 && *id >= 0 && *id < NumMonStats()) {
        if (*id == 514) object = 461;
        if (*id >= 537 && *id <= 539) object = 1013 - *id;
      }
      if (object >= 0) {
        *type = 2;
        *id = object;
        *mode = 0;
      }
      return true;
    }
    case 2:
      if (version >= 6)
        *id = *id < kOldObjectIds ? kPresetObjectIdTable[act][*id] : *id - kOldObjectIds;
      else if (*id == 573)
        return false;
      return true;
    case 4:
      *mode = 3;
      if (version >= 5) {
        // Only index 0 names a code; others lie outside the code table.
        if (*id >= static_cast<i32>(sizeof(kPresetItemCodes) / sizeof(kPresetItemCodes[0]))) return false;
        const char* code = kPresetItemCodes[*id];
        char lowered[5] = {' ', ' ', ' ', ' ', 0};
        for (i32 i = 0; i < 3 && code[i]; ++i)
          lowered[i] = static_cast<char>(code[i] >= 'A' && code[i] <= 'Z' ? code[i] - 'A' + 'a' : code[i]);
        *id = DataTablesGetItemsIndexFromCode(DataTablesMakeCode(lowered));
      }
      return *id >= 0;
    default:
      return true;
  }
}

PresetUnit* NewUnit(i32 type, i32 id, i32 mode, i32 x, i32 y, u32 flags) {
  auto* u = static_cast<PresetUnit*>(MEM_ALLOC(sizeof(PresetUnit)));
  std::memset(u, 0, sizeof(PresetUnit));
  u->nUnitType = type;
  u->nClassId = id;
  u->nMode = mode;
  u->nX = x;
  u->nY = y;
  u->dwFlags = flags;
  return u;
}

}  // namespace

void PresetConvertOrientations(u32* cells, i32 count) {
  if (!cells) return;
  for (i32 i = 0; i < count; ++i)
    if (cells[i] < 26) cells[i] = kOrientationFromFile[cells[i]];
}

i32 PresetGetDefCount() { return sgptDataTables ? sgptDataTables->nNumLvlPrest : 0; }

void PresetFreeMapContents(PresetMapFile* record) {
  if (!record) return;
  if (record->pFileData) MEM_FREE(record->pFileData);
  if (record->pCellBlock) MEM_FREE(record->pCellBlock);
  if (record->pClusters) MEM_FREE(record->pClusters);
  for (PresetUnit* u = record->ptPresetUnits; u;) {
    PresetUnit* next = u->ptNext;
    if (u->ptPath) MEM_FREE(u->ptPath);
    MEM_FREE(u);
    u = next;
  }
  std::memset(record, 0, sizeof(PresetMapFile));
}

void PresetFreeMapFile(PresetMapFile* record) {
  if (!record) return;
  PresetFreeMapContents(record);
  MEM_FREE(record);
}

bool PresetParseMapFile(PresetMapFile* record, u8* data, u32 size, char* why, u32 whySize) {
  if (!record) ERROR_HALT(__LINE__);
  std::memset(record, 0, sizeof(PresetMapFile));
  record->pFileData = data;
  record->nFileSize = size;
  auto refuse = [&](const char* reason) {
    PresetFreeMapContents(record);
    return Refuse(why, whySize, "%s", reason);
  };
  auto refuseN = [&](const char* format, i64 value) {
    PresetFreeMapContents(record);
    return Refuse(why, whySize, format, static_cast<long long>(value));
  };
  MapReader in(data, data ? size : 0);
  i32 version = 0, sizeX = 0, sizeY = 0, act = 0, tagType = 0;
  if (!in.Int(&version, "the header") || !in.Int(&sizeX, "the header") || !in.Int(&sizeY, "the header"))
    return refuse("cut in the header");
  if (version < 1 || version > kLastVersion) return refuseN("version %lld is not one of 1..18", version);
  if (sizeX < 0 || sizeY < 0) return refuseN("a negative size (%lld)", sizeX < 0 ? sizeX : sizeY);
  if (version >= 8 && !in.Int(&act, "the header")) return refuse("cut in the header");
  if (act < 0) return refuseN("act %lld", act);
  if (act > 4) act = 4;
  if (version >= 10 && !in.Int(&tagType, "the header")) return refuse("cut in the header");
  if (version >= 3) {
    i32 names = 0;
    if (!in.Int(&names, "the file list")) return refuse("cut in the file list");
    if (!in.Fits(names, 1)) return refuseN("cut in the file list (%lld names)", names);
    for (i32 i = 0; i < names; ++i)
      if (!in.Name("the file list")) return refuse("cut in the file list");
  }
  if (version >= 9 && version <= 13 && !in.Skip(8, "the header")) return refuse("cut in the header");
  i32 walls = 1, floors = 1;
  if (version >= 4 && !in.Int(&walls, "the header")) return refuse("cut in the header");
  if (version >= 16 && !in.Int(&floors, "the header")) return refuse("cut in the header");
  if (walls < 0 || walls > PRESETMAP_MAX_WALL_LAYERS) return refuseN("%lld wall layers (at most 4)", walls);
  if (floors < 0 || floors > PRESETMAP_MAX_FLOOR_LAYERS) return refuseN("%lld floor layers (at most 2)", floors);

  const u64 cells = (static_cast<u64>(sizeX) + 1) * (static_cast<u64>(sizeY) + 1);
  const bool tagLayer = tagType == 1 || tagType == 2;
  // Before version 4: wall, floor, orientation and an unused tag layer.
  const u64 layers = (version < 4 ? 4 : static_cast<u64>(walls) * 2 + floors) + 1 + (tagLayer ? 1 : 0);
  if (cells > in.Left() / 4 || layers * cells > in.Left() / 4) return refuse("cut in the layers");
  record->pCellBlock = static_cast<u32*>(MEM_ALLOC(static_cast<u32>(layers * cells * 4)));
  in.Cells(record->pCellBlock, layers * cells, "the layers");
  u32* layer = record->pCellBlock;
  auto next = [&]() {
    u32* l = layer;
    layer += cells;
    return l;
  };
  if (version < 4) {
    record->pWallLayers[0] = next();
    record->pFloorLayers[0] = next();
    record->pOrientationLayers[0] = next();
    next();
  } else {
    for (i32 i = 0; i < walls; ++i) {
      record->pWallLayers[i] = next();
      record->pOrientationLayers[i] = next();
    }
    for (i32 i = 0; i < floors; ++i) record->pFloorLayers[i] = next();
  }
  if (version < 7)
    for (i32 i = 0; i < walls; ++i) PresetConvertOrientations(record->pOrientationLayers[i], static_cast<i32>(cells));
  record->pShadowLayer = next();
  if (tagLayer) record->pTagLayer = next();
  record->dwTagType = tagType;
  record->nSizeX = sizeX;
  record->nSizeY = sizeY;
  record->nWallLayers = walls;
  record->nFloorLayers = floors;
  record->nVersion = version;
  record->nAct = act;

  if (version >= 2) {
    i32 count = 0;
    const u64 bytes = version >= 6 ? 20 : 16;
    if (!in.Int(&count, "the objects")) return refuse("cut in the objects");
    if (!in.Fits(count, bytes)) return refuseN("cut in the objects (%lld objects)", count);
    for (i32 i = 0; i < count; ++i) {
      i32 type = 0, id = 0, x = 0, y = 0, flags = 0, mode = 0;
      in.Int(&type, "the objects");
      in.Int(&id, "the objects");
      in.Int(&x, "the objects");
      in.Int(&y, "the objects");
      if (version >= 6) in.Int(&flags, "the objects");
      if (!ConvertObject(version, act, &type, &id, &mode)) continue;
      PresetUnit* u = NewUnit(type, id, mode, x, y, static_cast<u32>(flags));
      u->ptNext = record->ptPresetUnits;
      record->ptPresetUnits = u;
    }
  }

  if (version >= 12 && tagLayer) {
    i32 count = 0, skipped = 0;
    if (version >= 18 && !in.Int(&skipped, "the groups")) return refuse("cut in the groups");
    const u64 bytes = version >= 13 ? 20 : 16;
    if (!in.Int(&count, "the groups")) return refuse("cut in the groups");
    if (!in.Fits(count, bytes)) return refuseN("cut in the groups (%lld groups)", count);
    if (count > 0) {
      const u32 block = static_cast<u32>(count) * PRESETMAP_CLUSTER_VALUES * 4;
      record->pClusters = static_cast<i32*>(MEM_ALLOC(block));
      std::memset(record->pClusters, 0, block);
      for (i32 i = 0; i < count; ++i) {
        i32* g = record->pClusters + i * PRESETMAP_CLUSTER_VALUES;
        for (i32 k = 0; k < 4; ++k) in.Int(&g[k], "the groups");
        if (version >= 13) in.Int(&g[5], "the groups");
      }
    }
    record->nClusters = count;
  }

  if (version >= 14) {
    i32 count = 0;
    if (!in.Int(&count, "the paths")) return refuse("cut in the paths");
    if (!in.Fits(count, 12)) return refuseN("cut in the paths (%lld paths)", count);
    const u64 pointBytes = version >= 15 ? 12 : 8;
    for (i32 i = 0; i < count; ++i) {
      i32 n = 0, x = 0, y = 0;
      if (!in.Int(&n, "the paths") || !in.Int(&x, "the paths") || !in.Int(&y, "the paths"))
        return refuse("cut in the paths");
      if (!in.Fits(n, pointBytes)) return refuseN("cut in the paths (a path of %lld points)", n);
      PresetUnit* owner = nullptr;
      for (PresetUnit* u = record->ptPresetUnits; u && n > 0; u = u->ptNext)
        if (u->nX == x && u->nY == y) {
          owner = u;
          break;
        }
      PresetUnitPath* path = nullptr;
      if (owner) {
        const u32 block = static_cast<u32>(sizeof(PresetUnitPath) + static_cast<u64>(n) * sizeof(PresetUnitPathPoint));
        path = static_cast<PresetUnitPath*>(MEM_ALLOC(block));
        std::memset(path, 0, block);
        path->nPoints = n;
        path->pPoints = reinterpret_cast<PresetUnitPathPoint*>(path + 1);
      }
      for (i32 k = 0; k < n; ++k) {
        i32 px = 0, py = 0, action = 1;
        in.Int(&px, "the paths");
        in.Int(&py, "the paths");
        if (version >= 15) in.Int(&action, "the paths");
        if (path) {
          path->pPoints[k] = PresetUnitPathPoint{action, px, py};
        }
      }
      if (owner) {
        if (owner->ptPath) MEM_FREE(owner->ptPath);  // a later path of the unit replaces it
        owner->ptPath = path;
      }
    }
  }
  return true;
}

bool PresetReadMapFile(PresetMapFile* record, void* archive, const char* name, char* why, u32 whySize) {
  if (!record || !name) ERROR_HALT(__LINE__);
  std::memset(record, 0, sizeof(PresetMapFile));
  u32 size = 0;
  u8* bytes = static_cast<u8*>(ArchiveLoadFile(static_cast<HKARCHIVE>(archive), name, &size));
  if (!bytes) return Refuse(why, whySize, "it cannot be read");
  return PresetParseMapFile(record, bytes, size, why, whySize);
}

// ---- the cache ----------------------------------------------------------------------

struct PresetFileCacheEntry {
  char szName[PRESETMAP_NAME_SIZE];
  std::atomic<i32> nReferences;
  PresetMapFile* ptFile;
  PresetFileCacheEntry* ptNext;
};

namespace {

PlatCritSect& CacheLock() {
  static PlatCritSect lock;
  return lock;
}
PresetFileCacheEntry* gCache = nullptr;
std::atomic<i32> gReads{0};

}  // namespace

void PresetLockCache() { CacheLock().Enter(); }
void PresetUnlockCache() { CacheLock().Leave(); }

PresetFileCacheEntry* PresetFindCacheEntry(const char* name) {
  if (!name) return nullptr;
  PlatCritSectLock hold(CacheLock());
  for (PresetFileCacheEntry* e = gCache; e; e = e->ptNext)
    if (std::strcmp(e->szName, name) == 0) return e;
  return nullptr;
}

bool PresetTryGetMapFile(PresetMapFile** out, void* archive, const char* name, char* why, u32 whySize) {
  if (!out || !name) ERROR_HALT(__LINE__);
  *out = nullptr;
  if (std::strlen(name) >= PRESETMAP_NAME_SIZE) return Refuse(why, whySize, "%.64s...: the name is too long", name);
  PlatCritSectLock hold(CacheLock());
  if (PresetFileCacheEntry* e = PresetFindCacheEntry(name)) {
    e->nReferences.fetch_add(1);
    *out = e->ptFile;
    return true;
  }
  // Read under the lock: a second thread asking for the name waits and then
  // shares this parse.
  auto* file = static_cast<PresetMapFile*>(MEM_ALLOC(sizeof(PresetMapFile)));
  char reason[160] = "";
  gReads.fetch_add(1);
  if (!PresetReadMapFile(file, archive, name, reason, sizeof(reason))) {
    MEM_FREE(file);
    return Refuse(why, whySize, "%s: %s", name, reason);
  }
  auto* e = static_cast<PresetFileCacheEntry*>(MEM_ALLOC(sizeof(PresetFileCacheEntry)));
  std::memset(e->szName, 0, sizeof(e->szName));
  std::strcpy(e->szName, name);
  new (&e->nReferences) std::atomic<i32>(1);
  e->ptFile = file;
  e->ptNext = gCache;
  gCache = e;
  *out = file;
  return true;
}

void PresetGetMapFile(PresetMapFile** out, void* archive, const char* name) {
  char why[256];
  if (PresetTryGetMapFile(out, archive, name, why, sizeof(why))) return;
  LogPrintf("Preset map %s", why);
  DataTablesFatal("lvlprest", -1, why, __LINE__);
}

void PresetReleaseMapFile(PresetMapFile** file) {
  if (!file || !*file) return;
  PresetFileCacheEntry* freed = nullptr;
  {
    PlatCritSectLock hold(CacheLock());
    PresetFileCacheEntry** link = &gCache;
    while (*link && (*link)->ptFile != *file) link = &(*link)->ptNext;
    if (!*link) ERROR_HALT(__LINE__);  // not a cached file
    if ((*link)->nReferences.fetch_sub(1) - 1 <= 0) {
      freed = *link;
      *link = freed->ptNext;
    }
  }
  // Freed outside the lock: nobody else can reach the entry any more.
  if (freed) {
    PresetFreeMapFile(freed->ptFile);
    freed->nReferences.~atomic();
    MEM_FREE(freed);
  }
  *file = nullptr;
}

i32 PresetMapCacheCount(i32* references) {
  PlatCritSectLock hold(CacheLock());
  i32 files = 0, refs = 0;
  for (PresetFileCacheEntry* e = gCache; e; e = e->ptNext, ++files) refs += e->nReferences.load();
  if (references) *references = refs;
  return files;
}

i32 PresetMapReadCount() { return gReads.load(); }
