// Cube recipes: up to seven inputs, an operation and up to three outputs per
// recipe. The input and output cells are small texts of their own grammar,
// parsed by column callbacks while the text is compiled, so the twin holds
// the recipes already parsed.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

inline constexpr i32 NUM_CUBE_INPUTS = 7;
inline constexpr i32 NUM_CUBE_OUTPUTS = 3;
inline constexpr i32 NUM_CUBE_MODS = 5;
inline constexpr i32 NUM_CUBE_AFFIXES = 3;
// The index of an input of any item.
inline constexpr u16 CUBE_ANY_ITEM = 0xFFFF;

// Qualities, alike in inputs and outputs.
enum : u8 {
  CUBE_QUALITY_LOW = 1,
  CUBE_QUALITY_NORMAL = 2,
  CUBE_QUALITY_SUPERIOR = 3,
  CUBE_QUALITY_MAGIC = 4,
  CUBE_QUALITY_SET = 5,
  CUBE_QUALITY_RARE = 6,
  CUBE_QUALITY_UNIQUE = 7,
  CUBE_QUALITY_CRAFTED = 8,
  CUBE_QUALITY_TEMPERED = 9,
};

enum : u16 {
  CUBE_IN_ITEM = 0x0001,     // the index is an item ("any" too)
  CUBE_IN_TYPE = 0x0002,     // the index is an item type
  CUBE_IN_NOS = 0x0004,
  CUBE_IN_SOCK = 0x0008,
  CUBE_IN_ETH = 0x0010,
  CUBE_IN_NOE = 0x0020,
  CUBE_IN_NAMED = 0x0040,    // a unique or set item is named
  CUBE_IN_UPG = 0x0080,
  CUBE_IN_BAS = 0x0100,
  CUBE_IN_EXC = 0x0200,
  CUBE_IN_ELI = 0x0400,
  CUBE_IN_NRU = 0x0800,
};

enum : u16 {
  CUBE_OUT_MOD = 0x0001,
  CUBE_OUT_SOCK = 0x0002,
  CUBE_OUT_ETH = 0x0004,
  CUBE_OUT_NAMED = 0x0008,   // a unique or set item is named
  CUBE_OUT_UNS = 0x0010,
  CUBE_OUT_REM = 0x0020,
  CUBE_OUT_REG = 0x0040,
  CUBE_OUT_EXC = 0x0080,
  CUBE_OUT_ELI = 0x0100,
  CUBE_OUT_REP = 0x0200,
  CUBE_OUT_RCH = 0x0400,
};

// The kind of an output.
enum : i8 {
  CUBE_OUTPUT_NONE = 0,
  CUBE_OUTPUT_PORTAL = 1,
  CUBE_OUTPUT_UNDERWORLD_PORTAL = 2,
  CUBE_OUTPUT_UNDERWORLD_FINALE_PORTAL = 3,
  CUBE_OUTPUT_USETYPE = -1,
  CUBE_OUTPUT_USEITEM = -2,
  CUBE_OUTPUT_TYPE = -3,
  CUBE_OUTPUT_ITEM = -4,
};

struct CubeInput {
  u16 wFlags;     // CUBE_IN_*
  u16 wItem;      // item or item type; CUBE_ANY_ITEM
  u16 wItemId;    // unique or set item row + 1, else 0
  u8 nQuality;    // CUBE_QUALITY_*, 0 none
  u8 nQuantity;
};
static_assert(sizeof(CubeInput) == 8);

struct CubeMod {
  i32 nMod;  // property, -1 none
  i16 nModParam;
  i16 nModMin;
  i16 nModMax;
  u8 nModChance;
  u8 reserved11;
};
static_assert(sizeof(CubeMod) == 12);

struct CubeOutput {
  u16 wFlags;   // CUBE_OUT_*
  u16 wItem;    // item or item type
  u16 wItemId;  // unique or set item row + 1, else 0
  u8 nQuality;
  u8 nQuantity;  // "qty", or the socket count of "sock"
  i8 nType;      // CUBE_OUTPUT_*
  u8 nLvl;
  u8 nPLvl;
  u8 nILvl;      // also a named unique or set item's level
  u16 wPrefix[NUM_CUBE_AFFIXES];
  u16 wSuffix[NUM_CUBE_AFFIXES];
  CubeMod aMods[NUM_CUBE_MODS];
};
static_assert(sizeof(CubeOutput) == 84);
static_assert(offsetof(CubeOutput, nType) == 8 && offsetof(CubeOutput, nILvl) == 11 &&
              offsetof(CubeOutput, wPrefix) == 12 && offsetof(CubeOutput, wSuffix) == 18 &&
              offsetof(CubeOutput, aMods) == 24);

// cubemain, 328 bytes a record.
struct CubeMainRecord {
  u8 nEnabled;
  u8 nLadder;
  u8 nMinDiff;
  u8 nClass;  // player class, 0xFF none
  u8 nOp;
  u8 reserved5[3];
  i32 nParam;
  i32 nValue;
  u8 nNumInputs;
  u8 reserved17;
  i16 nVersion;
  CubeInput aInputs[NUM_CUBE_INPUTS];
  CubeOutput aOutputs[NUM_CUBE_OUTPUTS];
};
static_assert(sizeof(CubeMainRecord) == 328);
static_assert(offsetof(CubeMainRecord, nParam) == 8 && offsetof(CubeMainRecord, nValue) == 12 &&
              offsetof(CubeMainRecord, nNumInputs) == 16 && offsetof(CubeMainRecord, nVersion) == 18 &&
              offsetof(CubeMainRecord, aInputs) == 20 && offsetof(CubeMainRecord, aOutputs) == 76);

extern CubeMainRecord* sgptCubeMain;
extern i32 sgnCubeMain;

void DataTablesLoadCubeMain(HKARCHIVE archive);
void DataTablesFreeCubeMain();
// The recipe; ends the program when the table is not loaded or the index is
// outside it. Callers with an index from outside test the count first.
CubeMainRecord* DataTablesGetCubeMainRecord(i32 index);
i32 DataTablesGetCubeMainCount();
// Whether every item, item type and named row the recipe names is in the
// tables; a recipe that names one they lack is never used.
BOOL CubeRecipeNamesKnownRows(const CubeMainRecord* recipe);

// Column callbacks of the input cells (offset: input 0-6) and output cells
// (offset: output 0-2): 1 when the cell was taken, 0 when it names nothing.
i32 CubeInputColumn(const char* text, void* record, u32 offset, u32 sizeOrBit, i32 row, i32 column);
i32 CubeOutputColumn(const char* text, void* record, u32 offset, u32 sizeOrBit, i32 row, i32 column);
// The parsers behind them; the text is not changed.
i32 CubeParseInput(const char* text, CubeInput* input);
i32 CubeParseOutput(const char* text, CubeOutput* output);

// The first up to four characters, the missing places spaces.
u32 CubePackCode(const char* text);
// The text from *cursor up to the first delimiter, which becomes NUL; the
// cursor moves behind it, or becomes null when the text ended.
char* CubeNextToken(char** cursor, const char* delimiters);
// The same, read as a decimal number.
i32 CubeNextNumber(char** cursor, const char* delimiters);
