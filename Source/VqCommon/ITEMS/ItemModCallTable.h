// The legacy property calls of format-version-0 items: one {family, stat}
// entry per property row 0..243, the row's number its index.
#pragma once

#include "Platform/PlatTypes.h"

// Maps each legacy property row to the way its value is applied and the stat it concerns. A reader
// indexes the table with the row number, branches on the family, and takes wStat as that family's
// starting point. For simple families wStat is the target itself; others derive further stats or a
// layer from it or from the row. The table is constant data, so the order of its lines is what
// ties a property to its effect.
enum ItemModFamily : u8 {
  // Being 0, this is also what a zero-filled entry means. Test the family and not the stat to spot
  // an empty row: row 7 is a real entry with stat 0.
  IMF_NOTHING,
  IMF_ADD,             // rolled value added
  // Rows on both sides of the split can look alike, so the family has to be read from the table:
  // stat 75 restores, while its neighbours 73 and 74 are plain adds.
  IMF_ADD_RESTORE,     // as add, base stats restored first
  // In rows 141 to 180 the stat is the row number plus 73, so row 141 gives 214 and row 180 gives
  // 253. Row 178 is the gap in that run and does nothing.
  IMF_PARAM,           // the parameter added
  IMF_STAT127,         // added into stat 127
  // Three rows in a run share each stat: rows 55 to 57 all add to 93, and rows 76 to 87 cover 96,
  // 99, 102 and 105 the same way.
  IMF_SPEED,           // added, never a restore
  IMF_DAMAGE,          // into the weapon's damage stats
  // The entry names only stat 17; the second stat, 18, is implied by the family.
  IMF_PERCENT_DAMAGE,  // stats 17 and 18, each its own roll
  // Row 41 starts at 39 and covers 39, 41, 43 and 45; row 42 starts at 40 and covers 40, 42, 44
  // and 46. Rows 31 to 36, 39 and 40 add to the same eight stats one at a time.
  IMF_RESISTANCES,     // one roll into four stats two apart
  // Row 134 names 48, so its minimum goes to 48 and its maximum to 49.
  IMF_PAIR,            // min into the stat, max into the next
  // Rows 137 and 138 name 54 and 57, the first stats of the runs that rows 17 to 19 and 24 to 26
  // address singly.
  IMF_TRIPLE,          // min, max and parameter
  IMF_SINGLE_SKILL,    // layer = the skill of the parameter
  IMF_STAT126,         // layer 1
  // The rows come in two blocks, 67 to 71 and 121 to 122, so no single offset from the row number
  // gives consecutive layers: row minus 67 gives 0 to 4, then jumps to 54. The stats held in these
  // entries, 83 to 87, 179 and 180, differ from row to row as well.
  IMF_CLASS_SKILLS,    // stat 83, layer by the row's place
  // Stat 194 is the one ITEMSGetSocketCount reads.
  IMF_SOCKETS,
  // Rows 195 to 230 again follow row plus 73, giving stats 268 to 303.
  IMF_TIMED,
  IMF_NO_DURABILITY,
  // Stat 204 is the one ITEMSHasChargedSkills reads, with the current count in the low byte and
  // the full one in the next.
  IMF_CHARGED_SKILL,
};

// An entry holds no row number; its position in the table is the only key.
struct ItemModCall {
  ItemModFamily eFamily;
  // Needs 16 bits because stats run up to 303, beyond what a byte holds.
  u16 wStat;
};

// One more than the last row, 243, so a row number must be checked against it before indexing. Too
// many entries fail to compile, but too few do not: the tail is filled with zeros, which read as
// IMF_NOTHING. Deleting a line would therefore shift each later row silently, for instance moving
// sockets from row 133 to 132, so retire a row by making it {IMF_NOTHING, 0}.
inline constexpr i32 NUM_ITEM_MOD_CALLS = 244;

// clang-format off
inline constexpr ItemModCall sgtItemModCall[NUM_ITEM_MOD_CALLS] = {
    {IMF_ADD, 31},  // 0
    {IMF_ADD, 32},  // 1
    {IMF_ADD, 33},  // 2
    {IMF_ADD, 34},  // 3
    {IMF_ADD, 36},  // 4
    {IMF_ADD_RESTORE, 16},  // 5
    {IMF_ADD, 35},  // 6
    {IMF_ADD, 0},  // 7
    {IMF_ADD, 2},  // 8
    {IMF_ADD, 3},  // 9
    {IMF_ADD, 1},  // 10
    {IMF_ADD, 9},  // 11
    {IMF_ADD_RESTORE, 77},  // 12
    {IMF_ADD, 7},  // 13
    {IMF_ADD_RESTORE, 76},  // 14
    {IMF_ADD, 19},  // 15
    {IMF_ADD, 20},  // 16
    {IMF_ADD, 54},  // 17
    {IMF_ADD, 55},  // 18
    {IMF_ADD, 56},  // 19
    {IMF_ADD, 48},  // 20
    {IMF_ADD, 49},  // 21
    {IMF_ADD, 50},  // 22
    {IMF_ADD, 51},  // 23
    {IMF_ADD, 57},  // 24
    {IMF_ADD, 58},  // 25
    {IMF_ADD, 59},  // 26
    {IMF_DAMAGE, 21},  // 27
    {IMF_DAMAGE, 22},  // 28
    {IMF_PERCENT_DAMAGE, 17},  // 29
    {IMF_ADD_RESTORE, 114},  // 30
    {IMF_ADD, 39},  // 31
    {IMF_ADD, 40},  // 32
    {IMF_ADD, 41},  // 33
    {IMF_ADD, 42},  // 34
    {IMF_ADD, 43},  // 35
    {IMF_ADD, 44},  // 36
    {IMF_ADD, 37},  // 37
    {IMF_ADD, 38},  // 38
    {IMF_ADD, 45},  // 39
    {IMF_ADD, 46},  // 40
    {IMF_RESISTANCES, 39},  // 41
    {IMF_RESISTANCES, 40},  // 42
    {IMF_ADD, 142},  // 43
    {IMF_ADD, 143},  // 44
    {IMF_ADD, 144},  // 45
    {IMF_ADD, 145},  // 46
    {IMF_ADD, 146},  // 47
    {IMF_ADD, 147},  // 48
    {IMF_ADD, 148},  // 49
    {IMF_ADD, 149},  // 50
    {IMF_ADD, 73},  // 51
    {IMF_ADD_RESTORE, 75},  // 52
    {IMF_ADD, 74},  // 53
    {IMF_ADD, 78},  // 54
    {IMF_SPEED, 93},  // 55
    {IMF_SPEED, 93},  // 56
    {IMF_SPEED, 93},  // 57
    {IMF_ADD, 79},  // 58
    {IMF_ADD, 80},  // 59
    {IMF_ADD, 81},  // 60
    {IMF_ADD_RESTORE, 28},  // 61
    {IMF_ADD_RESTORE, 27},  // 62
    {IMF_ADD, 11},  // 63
    {IMF_ADD, 82},  // 64
    {IMF_ADD, 62},  // 65
    {IMF_ADD, 60},  // 66
    {IMF_CLASS_SKILLS, 83},  // 67
    {IMF_CLASS_SKILLS, 84},  // 68
    {IMF_CLASS_SKILLS, 85},  // 69
    {IMF_CLASS_SKILLS, 86},  // 70
    {IMF_CLASS_SKILLS, 87},  // 71
    {IMF_ADD, 88},  // 72
    {IMF_ADD, 89},  // 73
    {IMF_ADD, 90},  // 74
    {IMF_ADD, 91},  // 75
    {IMF_SPEED, 96},  // 76
    {IMF_SPEED, 96},  // 77
    {IMF_SPEED, 96},  // 78
    {IMF_SPEED, 99},  // 79
    {IMF_SPEED, 99},  // 80
    {IMF_SPEED, 99},  // 81
    {IMF_SPEED, 102},  // 82
    {IMF_SPEED, 102},  // 83
    {IMF_SPEED, 102},  // 84
    {IMF_SPEED, 105},  // 85
    {IMF_SPEED, 105},  // 86
    {IMF_SPEED, 105},  // 87
    {IMF_ADD, 110},  // 88
    {IMF_ADD, 111},  // 89
    {IMF_ADD, 112},  // 90
    {IMF_ADD, 113},  // 91
    {IMF_ADD, 115},  // 92
    {IMF_ADD, 116},  // 93
    {IMF_ADD, 117},  // 94
    {IMF_ADD, 118},  // 95
    {IMF_ADD_RESTORE, 119},  // 96
    {IMF_ADD, 120},  // 97
    {IMF_ADD_RESTORE, 121},  // 98
    {IMF_ADD_RESTORE, 122},  // 99
    {IMF_ADD, 123},  // 100
    {IMF_ADD, 124},  // 101
    {IMF_ADD, 125},  // 102
    {IMF_STAT126, 126},  // 103
    {IMF_STAT127, 127},  // 104
    {IMF_ADD, 128},  // 105
    {IMF_ADD, 134},  // 106
    {IMF_ADD, 135},  // 107
    {IMF_ADD, 136},  // 108
    {IMF_ADD, 137},  // 109
    {IMF_ADD, 138},  // 110
    {IMF_ADD, 139},  // 111
    {IMF_ADD, 140},  // 112
    {IMF_ADD, 141},  // 113
    {IMF_ADD, 150},  // 114
    {IMF_ADD, 153},  // 115
    {IMF_ADD, 154},  // 116
    {IMF_ADD, 155},  // 117
    {IMF_ADD, 156},  // 118
    {IMF_ADD, 157},  // 119
    {IMF_ADD, 158},  // 120
    {IMF_CLASS_SKILLS, 179},  // 121
    {IMF_CLASS_SKILLS, 180},  // 122
    {IMF_SINGLE_SKILL, 107},  // 123
    {IMF_NOTHING, 0},  // 124
    {IMF_NOTHING, 0},  // 125
    {IMF_NOTHING, 0},  // 126
    {IMF_NOTHING, 0},  // 127
    {IMF_NOTHING, 0},  // 128
    {IMF_NOTHING, 0},  // 129
    {IMF_NOTHING, 0},  // 130
    {IMF_NOTHING, 0},  // 131
    {IMF_NOTHING, 0},  // 132
    {IMF_SOCKETS, 194},  // 133
    {IMF_PAIR, 48},  // 134
    {IMF_PAIR, 50},  // 135
    {IMF_PAIR, 52},  // 136
    {IMF_TRIPLE, 54},  // 137
    {IMF_TRIPLE, 57},  // 138
    {IMF_PAIR, 159},  // 139
    {IMF_PAIR, 21},  // 140
    {IMF_PARAM, 214},  // 141
    {IMF_PARAM, 215},  // 142
    {IMF_PARAM, 216},  // 143
    {IMF_PARAM, 217},  // 144
    {IMF_PARAM, 218},  // 145
    {IMF_PARAM, 219},  // 146
    {IMF_PARAM, 220},  // 147
    {IMF_PARAM, 221},  // 148
    {IMF_PARAM, 222},  // 149
    {IMF_PARAM, 223},  // 150
    {IMF_PARAM, 224},  // 151
    {IMF_PARAM, 225},  // 152
    {IMF_PARAM, 226},  // 153
    {IMF_PARAM, 227},  // 154
    {IMF_PARAM, 228},  // 155
    {IMF_PARAM, 229},  // 156
    {IMF_PARAM, 230},  // 157
    {IMF_PARAM, 231},  // 158
    {IMF_PARAM, 232},  // 159
    {IMF_PARAM, 233},  // 160
    {IMF_PARAM, 234},  // 161
    {IMF_PARAM, 235},  // 162
    {IMF_PARAM, 236},  // 163
    {IMF_PARAM, 237},  // 164
    {IMF_PARAM, 238},  // 165
    {IMF_PARAM, 239},  // 166
    {IMF_PARAM, 240},  // 167
    {IMF_PARAM, 241},  // 168
    {IMF_PARAM, 242},  // 169
    {IMF_PARAM, 243},  // 170
    {IMF_PARAM, 244},  // 171
    {IMF_PARAM, 245},  // 172
    {IMF_PARAM, 246},  // 173
    {IMF_PARAM, 247},  // 174
    {IMF_PARAM, 248},  // 175
    {IMF_PARAM, 249},  // 176
    {IMF_PARAM, 250},  // 177
    {IMF_NOTHING, 0},  // 178
    {IMF_PARAM, 252},  // 179
    {IMF_PARAM, 253},  // 180
    {IMF_ADD, 254},  // 181
    {IMF_NOTHING, 0},  // 182
    {IMF_NOTHING, 0},  // 183
    {IMF_NOTHING, 0},  // 184
    {IMF_NOTHING, 0},  // 185
    {IMF_NOTHING, 0},  // 186
    {IMF_NOTHING, 0},  // 187
    {IMF_NOTHING, 0},  // 188
    {IMF_NOTHING, 0},  // 189
    {IMF_NOTHING, 0},  // 190
    {IMF_NOTHING, 0},  // 191
    {IMF_NOTHING, 0},  // 192
    {IMF_NOTHING, 0},  // 193
    {IMF_NOTHING, 0},  // 194
    {IMF_TIMED, 268},  // 195
    {IMF_TIMED, 269},  // 196
    {IMF_TIMED, 270},  // 197
    {IMF_TIMED, 271},  // 198
    {IMF_TIMED, 272},  // 199
    {IMF_TIMED, 273},  // 200
    {IMF_TIMED, 274},  // 201
    {IMF_TIMED, 275},  // 202
    {IMF_TIMED, 276},  // 203
    {IMF_TIMED, 277},  // 204
    {IMF_TIMED, 278},  // 205
    {IMF_TIMED, 279},  // 206
    {IMF_TIMED, 280},  // 207
    {IMF_TIMED, 281},  // 208
    {IMF_TIMED, 282},  // 209
    {IMF_TIMED, 283},  // 210
    {IMF_TIMED, 284},  // 211
    {IMF_TIMED, 285},  // 212
    {IMF_TIMED, 286},  // 213
    {IMF_TIMED, 287},  // 214
    {IMF_TIMED, 288},  // 215
    {IMF_TIMED, 289},  // 216
    {IMF_TIMED, 290},  // 217
    {IMF_TIMED, 291},  // 218
    {IMF_TIMED, 292},  // 219
    {IMF_TIMED, 293},  // 220
    {IMF_TIMED, 294},  // 221
    {IMF_TIMED, 295},  // 222
    {IMF_TIMED, 296},  // 223
    {IMF_TIMED, 297},  // 224
    {IMF_TIMED, 298},  // 225
    {IMF_TIMED, 299},  // 226
    {IMF_TIMED, 300},  // 227
    {IMF_TIMED, 301},  // 228
    {IMF_TIMED, 302},  // 229
    {IMF_TIMED, 303},  // 230
    {IMF_NOTHING, 0},  // 231
    {IMF_NOTHING, 0},  // 232
    {IMF_NOTHING, 0},  // 233
    {IMF_NOTHING, 0},  // 234
    {IMF_NOTHING, 0},  // 235
    {IMF_NOTHING, 0},  // 236
    {IMF_NOTHING, 0},  // 237
    {IMF_NOTHING, 0},  // 238
    {IMF_NOTHING, 0},  // 239
    {IMF_NOTHING, 0},  // 240
    {IMF_NOTHING, 0},  // 241
    {IMF_NO_DURABILITY, 73},  // 242
    {IMF_CHARGED_SKILL, 204},  // 243
};
// clang-format on
