// The second monster table: what a monster class needs to be drawn, selected
// and animated (footprint, heights, weapon class, its body components and the
// variant codes each may wear, its modes and directions, light, hit-test box).
// A class reaches its row through the "MonStatsEx" column of monstats.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/MonStats.h"

struct Unit;

inline constexpr i32 NUM_MONSTER_COMPONENTS = 16;
inline constexpr i32 MAX_COMPONENT_VARIANTS = 12;
inline constexpr i32 NUM_MONSTER_MODES = 16;
// A variant code that the component code list lacks.
inline constexpr u8 COMPONENT_CODE_NONE = 255;

enum : u32 {
  MONSTATS2_NOGFXHITTEST = 1u << 0,
  MONSTATS2_NOMAP = 1u << 1,
  MONSTATS2_NOOVLY = 1u << 2,
  MONSTATS2_ISSEL = 1u << 3,
  MONSTATS2_ALSEL = 1u << 4,
  MONSTATS2_NOSEL = 1u << 5,
  MONSTATS2_SHIFTSEL = 1u << 6,
  MONSTATS2_CORPSESEL = 1u << 7,
  MONSTATS2_REVIVE = 1u << 8,
  MONSTATS2_ISATT = 1u << 9,
  MONSTATS2_SMALL = 1u << 10,
  MONSTATS2_LARGE = 1u << 11,
  MONSTATS2_SOFT = 1u << 12,
  MONSTATS2_CRITTER = 1u << 13,
  MONSTATS2_SHADOW = 1u << 14,
  MONSTATS2_NOUNIQUESHIFT = 1u << 15,
  MONSTATS2_COMPOSITEDEATH = 1u << 16,
  MONSTATS2_INERT = 1u << 17,
  MONSTATS2_OBJCOL = 1u << 18,
  MONSTATS2_DEADCOL = 1u << 19,
  MONSTATS2_UNFLATDEAD = 1u << 20,
};

// monstats2, 308 bytes a record.
struct MonStats2Record {
  u16 wId;
  u8 reserved2[2];
  u32 dwFlags;  // MONSTATS2_*
  u8 nSizeX;
  u8 nSizeY;
  u8 nSpawnCol;
  u8 nHeight;
  u8 nOverlayHeight;
  u8 nPixHeight;
  u8 nMeleeRng;
  u8 reserved15;
  u32 dwBaseW;  // weapon class code
  u8 nHitClass;
  // Written by the variant callback while the text is compiled.
  u8 anVariantCount[NUM_MONSTER_COMPONENTS];
  u8 nExtraVariants;
  u8 anVariantCodes[NUM_MONSTER_COMPONENTS][MAX_COMPONENT_VARIANTS];  // compcode rows, 255 none
  u8 reserved230[2];
  u32 dwComponents;  // bit c: component c exists
  u8 nTotalPieces;
  u8 reserved237[3];
  u32 dwModes;       // bit m: monster mode m exists
  u8 anModeDirs[NUM_MONSTER_MODES];
  u32 dwModeMoves;   // bit m: mode m moves the monster
  u8 nInfernoLen;
  u8 nInfernoAnim;
  u8 nInfernoRollback;
  u8 nResurrectMode;
  u16 wResurrectSkill;
  i16 nHtTop;
  i16 nHtLeft;
  i16 nHtWidth;
  i16 nHtHeight;
  u8 reserved278[2];
  i32 nAutomapCel;
  u8 nLocalBlood;
  u8 nBleed;
  u8 nLight;
  u8 nLightR;
  u8 nLightG;
  u8 nLightB;
  u8 anUtrans[3];
  u8 reserved293[3];
  u32 dwHeart;
  u32 dwBodyPart;
  u8 nRestore;
  u8 reserved305[3];
};
static_assert(sizeof(MonStats2Record) == 308);
static_assert(offsetof(MonStats2Record, dwFlags) == 4 && offsetof(MonStats2Record, nMeleeRng) == 14 &&
              offsetof(MonStats2Record, dwBaseW) == 16 && offsetof(MonStats2Record, nHitClass) == 20 &&
              offsetof(MonStats2Record, anVariantCount) == 21 && offsetof(MonStats2Record, nExtraVariants) == 37 &&
              offsetof(MonStats2Record, anVariantCodes) == 38 && offsetof(MonStats2Record, dwComponents) == 232 &&
              offsetof(MonStats2Record, nTotalPieces) == 236 && offsetof(MonStats2Record, dwModes) == 240 &&
              offsetof(MonStats2Record, anModeDirs) == 244 && offsetof(MonStats2Record, dwModeMoves) == 260 &&
              offsetof(MonStats2Record, nInfernoLen) == 264 && offsetof(MonStats2Record, nResurrectMode) == 267 &&
              offsetof(MonStats2Record, wResurrectSkill) == 268 && offsetof(MonStats2Record, nHtTop) == 270 &&
              offsetof(MonStats2Record, nAutomapCel) == 280 && offsetof(MonStats2Record, nLocalBlood) == 284 &&
              offsetof(MonStats2Record, anUtrans) == 290 && offsetof(MonStats2Record, dwHeart) == 296 &&
              offsetof(MonStats2Record, dwBodyPart) == 300 && offsetof(MonStats2Record, nRestore) == 304);

// Creates the "Id" index and loads monstats2; no post-load step.
void DataTablesLoadMonStats2(HKARCHIVE archive);
void DataTablesFreeMonStats2();

// The variant callback of "HDv" ... "S8v" (slot = component). Exposed for
// the tests and the fuzz target, which parse cells without a table.
i32 MonStats2VariantToken(const char* text, void* record, u32 offset, u32 slot, i32 row, i32 column);
// The sum of count - 1 over the components with more than one variant, at
// most 254.
u8 MonStats2ExtraVariants(const u8 counts[NUM_MONSTER_COMPONENTS]);

// The type token of a monstats class ("Code"), 0 outside the table.
u32 DataTablesGetMonClassCode(i32 monClass);

u8 DataTablesGetMonsterComponentCount(const Unit* unit, i32 component);
u8 DataTablesGetMonClassComponentCount(i32 monClass, i32 component);
u32 DataTablesGetMonClassComponentCode(i32 monClass, i32 component, i32 variant);
// As the class form for the unit's class; in the second act the families 0
// and 170 wear replacement codes.
u32 DataTablesGetMonsterComponentCode(const Unit* unit, i32 component, i32 variant);
BOOL DataTablesMonsterHasMode(i32 monClass, i32 mode);

// The second act's replacement of a component code: the code a monster of
// the family wears in the act (0 for the first act) for the component and
// variant, given its own code. Families other than 0 and 170, other acts,
// components without a list and variants past a list's end keep the code.
u32 MonStats2ActComponentCode(i32 family, i32 act, i32 component, i32 variant, u32 code);
