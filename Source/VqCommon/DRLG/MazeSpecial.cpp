// The rooms that give a maze its purpose: the start layouts of some level
// types, the special chambers that replace dead ends (or are attached as new
// ones) by level type, and the two levels joined to a neighbour by hand.
// Only the level seed (and once a room's) is drawn from.
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Maze.h"
#include "VqCommon/DRLG/Preset.h"

namespace {

using Table = MazeSpecialRow[4];

// Rows for rotation 0..3 (match -> new, direction); the file is chosen later.
constexpr MazeSpecialRow R(i32 match, i32 id, i32 direction) { return MazeSpecialRow{match, id, -1, direction}; }
// The four rows of a table follow one pattern. The match ids 60, 54, 56 and 53 lie 8, 2, 4 and 1
// above 52, as the exit bits in Maze.h do for directions 1, 2, 3 and 0, so each names a dead end
// with one exit. The attach direction is two steps round from that exit: a room put in direction 3
// of its parent faces back through direction 1. Place picks a row by rotation, so the row order
// decides which way successive specials face.
constexpr Table T3a = {R(60, 86, 3), R(54, 84, 0), R(56, 85, 1), R(53, 83, 2)};
constexpr Table T3b = {R(60, 98, 3), R(54, 96, 0), R(56, 97, 1), R(53, 95, 2)};
constexpr Table T3c = {R(60, 94, 3), R(54, 92, 0), R(56, 93, 1), R(53, 91, 2)};
constexpr Table T3d = {R(60, 102, 3), R(54, 100, 0), R(56, 101, 1), R(53, 99, 2)};
constexpr Table T3e = {R(60, 90, 3), R(54, 88, 0), R(56, 89, 1), R(53, 87, 2)};
constexpr Table T4a = {R(116, 142, 3), R(110, 140, 0), R(112, 141, 1), R(109, 139, 2)};
constexpr Table T4b = {R(116, 150, 3), R(110, 148, 0), R(112, 149, 1), R(109, 147, 2)};
constexpr Table T4c = {R(116, 154, 3), R(110, 152, 0), R(112, 153, 1), R(109, 151, 2)};
constexpr Table T4d = {R(116, 146, 3), R(110, 144, 0), R(112, 145, 1), R(109, 143, 2)};
constexpr Table T8a = {R(213, 239, 3), R(207, 237, 0), R(209, 238, 1), R(206, 236, 2)};
constexpr Table T8b = {R(213, 251, 3), R(207, 249, 0), R(209, 250, 1), R(206, 248, 2)};
constexpr Table T8c = {R(213, 255, 3), R(207, 253, 0), R(209, 254, 1), R(206, 252, 2)};
constexpr Table T8d = {R(213, 247, 3), R(207, 245, 0), R(209, 246, 1), R(206, 244, 2)};
constexpr Table T8e = {R(213, 243, 3), R(207, 241, 0), R(209, 242, 1), R(206, 240, 2)};
constexpr Table T10a = {R(265, 294, 3), R(259, 292, 0), R(261, 293, 1), R(258, 291, 2)};
constexpr Table T10b = {R(265, 298, 3), R(259, 296, 0), R(261, 297, 1), R(258, 295, 2)};
constexpr Table T13a = {R(309, 340, 3), R(303, 338, 0), R(305, 339, 1), R(302, 337, 2)};
constexpr Table T13b = {R(309, 335, 3), R(303, 333, 0), R(305, 334, 1), R(302, 332, 2)};
constexpr Table T13c = {R(309, 348, 3), R(303, 346, 0), R(305, 347, 1), R(302, 345, 2)};
constexpr Table T13d = {R(309, 344, 3), R(303, 342, 0), R(305, 343, 1), R(302, 341, 2)};
constexpr Table T13e = {R(309, 352, 3), R(303, 350, 0), R(305, 351, 1), R(302, 349, 2)};
constexpr Table T17a = {R(421, 451, 3), R(415, 449, 0), R(417, 450, 1), R(414, 448, 2)};
constexpr Table T17b = {R(421, 479, 3), R(415, 477, 0), R(417, 478, 1), R(414, 476, 2)};
constexpr Table T17c = {R(421, 475, 3), R(415, 473, 0), R(417, 474, 1), R(414, 472, 2)};
constexpr Table T17d = {R(421, 467, 3), R(415, 465, 0), R(417, 466, 1), R(414, 464, 2)};
constexpr Table T17e = {R(421, 459, 3), R(415, 457, 0), R(417, 458, 1), R(414, 456, 2)};
constexpr Table T17f = {R(421, 455, 3), R(415, 453, 0), R(417, 454, 1), R(414, 452, 2)};
constexpr Table T17g = {R(421, 463, 3), R(415, 461, 0), R(417, 462, 1), R(414, 460, 2)};
constexpr Table T17h = {R(421, 471, 3), R(415, 469, 0), R(417, 470, 1), R(414, 468, 2)};
constexpr Table T18a = {R(489, 504, 3), R(483, 502, 0), R(485, 503, 1), R(482, 501, 2)};
constexpr Table T18b = {R(489, 500, 3), R(483, 498, 0), R(485, 499, 1), R(482, 497, 2)};
constexpr Table T19a = {R(517, 528, 3), R(511, 526, 0), R(513, 527, 1), R(510, 525, 2)};
constexpr Table T24a = {R(672, 698, 3), R(666, 696, 0), R(668, 697, 1), R(665, 695, 2)};
constexpr Table T24b = {R(672, 702, 3), R(666, 700, 0), R(668, 701, 1), R(665, 699, 2)};
constexpr Table T25a = {R(712, 742, 3), R(706, 740, 0), R(708, 741, 1), R(705, 739, 2)};
constexpr Table T25b = {R(712, 746, 3), R(706, 744, 0), R(708, 745, 1), R(705, 743, 2)};
constexpr Table T22a = {R(761, 787, 3), R(755, 785, 0), R(757, 786, 1), R(754, 784, 2)};
constexpr Table T22b = {R(761, 795, 3), R(755, 793, 0), R(757, 794, 1), R(754, 792, 2)};
constexpr Table T22c = {R(761, 791, 3), R(755, 789, 0), R(757, 790, 1), R(754, 788, 2)};
// The type 32 tables order and pair their directions differently from the tables above, so a row
// must not be copied across by position.
constexpr Table T32a = {R(1042, 1046, 1), R(1043, 1047, 0), R(1045, 1048, 3), R(1042, 1049, 1)};
constexpr Table T32b = {R(1042, 1049, 1), R(1043, 1050, 0), R(1045, 1052, 3), R(1044, 1051, 2)};
constexpr Table T34a = {R(1066, 1078, 3), R(1060, 1080, 0), R(1062, 1079, 1), R(1059, 1081, 2)};
constexpr Table T34b = {R(1066, 1082, 3), R(1060, 1084, 0), R(1062, 1083, 1), R(1059, 1085, 2)};
constexpr Table L28a = {R(175, 201, 3), R(169, 199, 0), R(171, 200, 1), R(168, 198, 2)};
constexpr Table L28b = {R(175, 205, 3), R(169, 203, 0), R(171, 204, 1), R(168, 202, 2)};
constexpr Table T33a = {R(1010, 1021, 3), R(1004, 1019, 0), R(1006, 1020, 1), R(1003, 1018, 2)};
constexpr Table T33b = {R(1010, 1025, 3), R(1004, 1023, 0), R(1006, 1024, 1), R(1003, 1022, 2)};
constexpr Table T33c = {R(1010, 1029, 3), R(1004, 1027, 0), R(1006, 1028, 1), R(1003, 1026, 2)};
constexpr Table T33d = {R(1010, 1033, 3), R(1004, 1031, 0), R(1006, 1032, 1), R(1003, 1030, 2)};
constexpr Table T33e = {R(1010, 1034, 3), R(1004, 1036, 0), R(1006, 1035, 1), R(1003, 1037, 2)};
constexpr MazeSpecialRow R64a = R(485, 509, 1);
constexpr MazeSpecialRow R64b = R(482, 505, 2);
constexpr MazeSpecialRow R107a = R(837, 853, 2);
constexpr MazeSpecialRow R107b = R(838, 854, 0);

// Each call advances the seed before reading it. Adding, dropping or reordering a call therefore
// changes the later rolls drawn from that seed.
u32 StepLow(SeedRecord* seed) {
  SeedStep(seed);
  return SeedGetLow(seed);
}

// The result is 0..3, one for each row of a table. Callers roll once and then let Place advance
// the value, so the specials of one level take successive rows.
i32 RollRotation(DrlgLevel* level) { return static_cast<i32>(StepLow(&level->tSeed) & 3); }

// The special of the table's row for the rotation, the rotation advancing.
void Place(const Table& table, DrlgLevel* level, i32* rotation) { MazePlaceSpecial(table[*rotation & 3], level, rotation); }

bool Between(i32 id, i32 first, i32 last) { return id >= first && id <= last; }

// Finding the centre walks the entire list, and rooms attached later do not change the answer, as
// they come before it. A level without rooms is fatal.
DrlgRoom* Centre(DrlgLevel* level) {
  // The centre is the first room made: the last of the list.
  DrlgRoom* room = level->ptRoomFirst;
  if (!room) ERROR_HALT(__LINE__);
  while (room->ptNext) room = room->ptNext;
  return room;
}

// Shifts the rooms by one common offset, so their layout to each other stays, then sets the
// level's rectangle from the moved rooms. Call it once the last room is attached, as a later one
// would not be counted in the rectangle. With rooms spanning x 100 to 180 and dx 50, nTileX
// becomes 150 and the width stays 80.
void MoveRooms(DrlgLevel* level, i32 dx, i32 dy) {
  for (DrlgRoom* room = level->ptRoomFirst; room; room = room->ptNext) {
    room->nTileX += dx;
    room->nTileY += dy;
  }
  i32 minX = 0, minY = 0, maxX = 0, maxY = 0;
  DrlgLevelGetRoomBounds(level, &minX, &minY, &maxX, &maxY);
  level->nTileX = minX;
  level->nTileY = minY;
  level->nTileWidth = maxX - minX;
  level->nTileHeight = maxY - minY;
}

// Builds two arms for level 47: two rooms in direction 1 from the upper edge ending in 333, and
// two in direction 2 from the east edge ending in 336. e is 1 or 3, so 336 turns off at a right
// angle to its arm.
void Level47Layout(DrlgLevel* level, i32 e) {
  DrlgRoom* up = MazeFindEdgeRoomUp(level);
  DrlgRoom* first = MazeAttachMerged(1, up);
  DrlgRoom* second = MazeAttachMerged(1, first);
  MazeAttachFixedRoom(0, second, 333, 0, 1);
  // The east edge is looked up only after the first arm stands, so the rooms of that arm are
  // candidates too.
  DrlgRoom* east = MazeFindEdgeRoomEast(level);
  first = MazeAttachMerged(2, east);
  second = MazeAttachMerged(2, first);
  DrlgRoom* s = MazeAttachFixedRoom(e, second, 336, 0, 1);
  // The room behind 336 was attached with nothing chosen, so it needs a chamber here. It stays
  // free, which lets the T13a special placed next turn it into its own room.
  if (DrlgRoom* room = MazeAttachUnchosen(e, s)) sSetChamberPreset(room, 1);
}

}  // namespace

// Walks the list from the newest room to the oldest and changes at most one. As the chosen room
// becomes fixed, a later special on the same level cannot take it again.
void MazePlaceSpecial(const MazeSpecialRow& row, DrlgLevel* level, i32* rotation) {
  if (!level) ERROR_HALT(__LINE__);
  bool replaced = false;
  for (DrlgRoom* room = level->ptRoomFirst; room && !replaced; room = room->ptNext) {
    if (!MazeRoomIsFree(room) || PresetGetRoomDefId(room) != row.nMatch) continue;
    MazeRoomSetChoice(room, row.nNewId, row.nFile, 0);
    replaced = true;
  }
  // Without a dead end to turn, a new one is attached where one fits;
  // nothing at all is not a fault.
  if (!replaced) MazeAttachFixedToAny(level, row.nDirection, row.nNewId, row.nFile);
  // The rotation advances even when nothing could be placed, so the next special uses the same row
  // either way. Null is allowed for a single special that needs no rotation.
  if (rotation) *rotation = (*rotation + 1) & 3;
}

// Level 9 with a roll of 2 takes row 2 of T3a (56 to 85), row 3 of T3c (53 to 91) and, wrapping
// round, row 0 of T3d (60 to 102).
void MazeSpecialsType3(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  i32 r = RollRotation(level);
  Place(T3a, level, &r);
  Place(id == 8 ? T3b : T3c, level, &r);
  if (id == 9) Place(T3d, level, &r);
  if (id == 10) Place(T3e, level, &r);
}

// The level tests exclude each other, so a level gets T4a and at most one more special.
void MazeSpecialsType4(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  i32 r = RollRotation(level);
  Place(T4a, level, &r);
  if (id == 18) Place(T4b, level, &r);
  if (id == 19 || id == 133) Place(T4c, level, &r);
  if (Between(id, 21, 24)) Place(T4d, level, &r);
}

void MazeSpecialsType8(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  i32 r = RollRotation(level);
  Place(T8a, level, &r);
  if (id == 29) Place(T8b, level, &r);
  if (id == 30) Place(T8c, level, &r);
  // Level 31 gets T8d in place of T8e; the other levels of the type end with T8e, after T8b on 29
  // or T8c on 30.
  Place(id == 31 ? T8d : T8e, level, &r);
}

void MazeSpecialsType10(DrlgLevel* level) {
  i32 r = RollRotation(level);
  Place(T10a, level, &r);
  if (level->eLevelId == 35) Place(T10b, level, &r);
}

void MazeSpecialsType13(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  // Maps the low bit to direction 1 or 3. It is drawn for each level of the type, though only 47
  // uses it, so the rotation is always the second draw.
  const i32 e = static_cast<i32>(StepLow(&level->tSeed) & 1) * 2 + 1;
  i32 r = RollRotation(level);
  if (id == 47) {
    // The layout comes before the special so that its free end room can serve as the dead end.
    Level47Layout(level, e);
    Place(T13a, level, &r);
  } else if (id == 48) {
    Place(T13b, level, &r);
    Place(T13c, level, &r);
    Place(T13a, level, &r);
  } else if (id == 49) {
    Place(T13b, level, &r);
    Place(T13d, level, &r);
  } else if (id == 65) {
    Place(T13b, level, &r);
    Place(T13e, level, &r);
  }
}

void MazeSpecialsType18(DrlgLevel* level) {
  i32 r = RollRotation(level);
  if (level->eLevelId == 64) {
    MazePlaceSpecial(R64a, level, &r);
    // The two single rows ignore the rotation but still advance it. Setting 3 here makes it 0
    // after R64b, so T18b uses row 0 (489 to 500), a different dead end from the 485 and 482 just
    // asked for. The roll above thus changes only the seed on level 64.
    r = 3;
    MazePlaceSpecial(R64b, level, &r);
    Place(T18b, level, &r);
  } else {
    Place(T18a, level, &r);
    Place(T18b, level, &r);
  }
}

void MazeSpecialsType19(DrlgLevel* level) {
  i32 r = RollRotation(level);
  Place(T19a, level, &r);
}

void MazeSpecialsType22(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  i32 r = RollRotation(level);
  Place(T22a, level, &r);
  // Level 101 gets three specials in successive rows, level 100 only T22a and T22c.
  if (id == 101) {
    Place(T22b, level, &r);
    Place(T22c, level, &r);
  }
  if (id == 100) Place(T22c, level, &r);
}

void MazeSpecialsType24(DrlgLevel* level) {
  i32 r = RollRotation(level);
  Place(T24a, level, &r);
  Place(T24b, level, &r);
}

void MazeSpecialsType25(DrlgLevel* level) {
  i32 r = RollRotation(level);
  Place(T25a, level, &r);
  Place(T25b, level, &r);
}

void MazeSpecialsType32(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  // The roll is 0..2, so T32a is read at rows 0..2 and T32b, one step on, at rows 1..3. It is
  // drawn before the return for level 124, which therefore uses up one draw as well.
  i32 r = static_cast<i32>(StepLow(&level->tSeed) % 3);
  if (id == 124) return;
  Place(T32a, level, &r);
  if (id == 123) Place(T32b, level, &r);
}

void MazeSpecialsType33(DrlgLevel* level) {
  const i32 id = level->eLevelId;
  i32 r = RollRotation(level);
  Place(T33a, level, &r);
  Place(T33b, level, &r);
  Place(T33c, level, &r);
  if (id == 113) Place(T33e, level, &r);
  // Level 115 places five specials from four rows, so the fifth wraps to the row of the first.
  // With a roll of 1 the rows are 1, 2, 3, 0, 1, and T33a and T33e both look for a free 1004; if
  // only one exists, the second is attached as a new room.
  if (id == 115) {
    Place(T33d, level, &r);
    Place(T33e, level, &r);
  }
  if (id == 118) Place(T33e, level, &r);
}

void MazeSpecialsType34(DrlgLevel* level) {
  i32 r = RollRotation(level);
  Place(T34a, level, &r);
  if (level->eLevelId == 129) Place(T34b, level, &r);
}

// Type 17 is the one case that takes its rotation from a room already placed instead of a roll, so
// its start layout must have run before.
void MazeSpecialsByType(DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  switch (level->nLevelType) {
    case 3: MazeSpecialsType3(level); break;
    case 4: MazeSpecialsType4(level); break;
    case 8: MazeSpecialsType8(level); break;
    case 10: MazeSpecialsType10(level); break;
    case 13: MazeSpecialsType13(level); break;
    case 17: sPlaceTombStuff(level); break;
    case 18: MazeSpecialsType18(level); break;
    case 19: MazeSpecialsType19(level); break;
    case 22: MazeSpecialsType22(level); break;
    case 24: MazeSpecialsType24(level); break;
    case 25: MazeSpecialsType25(level); break;
    case 32: MazeSpecialsType32(level); break;
    case 33: MazeSpecialsType33(level); break;
    case 34: MazeSpecialsType34(level); break;
    default: break;  // the other types place no specials
  }
}

void sPlaceTombStuff(DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  // The first room with an id above 428 is taken for the entrance. The T17 specials have ids from
  // 448 up and would also pass this test, so none may be placed before this search.
  DrlgRoom* entrance = level->ptRoomFirst;
  while (entrance && PresetGetRoomDefId(entrance) <= 428) entrance = entrance->ptNext;
  i32 r = -1;
  // The rotation follows from the side MazeLayoutTombEntrance left without a room: the first
  // special's direction is one step past it. With side 0 left out the entrance is 447, the
  // rotation 2, and row 2 of T17a has direction 1. A level without an entrance gives 0 and ends in
  // the fatal default.
  switch (entrance ? PresetGetRoomDefId(entrance) : 0) {
    case 446: r = 0; break;
    case 445: r = 1; break;
    case 447: r = 2; break;
    case 444: r = 3; break;
    default:
      LogPrintf("Maze level %d: no tomb entrance (444..447) among its rooms", level->eLevelId);
      ERROR_HALT(__LINE__);
  }
  const i32 id = level->eLevelId;
  // The two tomb levels are set per game in ptDrlg. The first gets T17g instead of T17c; the
  // second gets T17h, in addition to T17c when it lies in 66..72.
  const i32 first = level->ptDrlg->eTombLevelId, second = level->ptDrlg->eTombLevelId2;
  if (Between(id, 55, 58)) Place(T17a, level, &r);
  if (id == 57) Place(T17b, level, &r);
  if (id == 59 || id == 61) Place(T17c, level, &r);
  if (Between(id, 66, 72) && id != first) Place(T17c, level, &r);
  if (id == 59) Place(T17d, level, &r);
  if (id == 60) Place(T17e, level, &r);
  if (id == 59 || id == 61) Place(T17f, level, &r);
  if (id == first) Place(T17g, level, &r);
  if (id == second) Place(T17h, level, &r);
}

// Attaches rooms on three sides of the centre from a rolled direction on. The loop leaves r at the
// fourth side, which indexes the entrance tables: a roll of 2 attaches 2, 3 and 0 and leaves 1,
// giving 444 or 1077.
void MazeLayoutTombEntrance(DrlgLevel* level) {
  DrlgRoom* centre = Centre(level);
  i32 r = static_cast<i32>(StepLow(&level->tSeed) & 3);
  for (i32 k = 0; k < 3; ++k) {
    MazeAttachMerged(r, centre);
    r = (r + 1) & 3;
  }
  static constexpr i32 kTomb17[4] = {447, 444, 446, 445};
  static constexpr i32 kTomb34[4] = {1075, 1077, 1076, 1074};
  // The choice comes after the attaching, because each merge picks the centre's chamber from its
  // exits. It is fixed here, so sPlaceTombStuff can find it later.
  if (level->nLevelType == 17) MazeRoomSetChoice(centre, kTomb17[r], -1, 0);
  if (level->nLevelType == 34) MazeRoomSetChoice(centre, kTomb34[r], -1, 0);
}

// With fourSide set the centre gets a room on each side and nothing is drawn here. Otherwise one
// bit picks the axis: 0 gives directions 1 and 3 with chamber 289, 1 gives 0 and 2 with 288.
void MazeLayoutType10(DrlgLevel* level, u32 fourSide) {
  DrlgRoom* centre = Centre(level);
  if (fourSide) {
    for (i32 d : {1, 2, 3, 0}) MazeAttachMerged(d, centre);
    MazeRoomSetChoice(centre, 290, -1, 0);
    return;
  }
  if ((StepLow(&level->tSeed) & 1) == 0) {
    MazeAttachMerged(1, centre);
    MazeAttachMerged(3, centre);
    MazeRoomSetChoice(centre, 289, -1, 0);
  } else {
    MazeAttachMerged(0, centre);
    MazeAttachMerged(2, centre);
    MazeRoomSetChoice(centre, 288, -1, 0);
  }
}

// Lays the same path four times, turned by one direction for each arm. It goes two rooms out, one
// aside to dA, four out, two across to dB and four back, ending beside s[1], with two side
// branches. A failed attach gives null, and a null parent gives null again, so the rest of that
// path drops out.
void MazeLayoutArms(DrlgLevel* level) {
  DrlgRoom* centre = Centre(level);
  const u32 r0 = StepLow(&level->tSeed) & 3;
  DrlgRoom* slots[60] = {};
  for (i32 i = 0; i < 4; ++i) {
    const i32 d = i, dA = (i + 3) & 3, dB = (i + 1) & 3, dC = (i + 2) & 3;
    DrlgRoom** s = &slots[15 * i];
    s[0] = MazeAttachMerged(d, centre);
    s[1] = MazeAttachMerged(d, s[0]);
    s[2] = MazeAttachMerged(dA, s[1]);
    for (i32 k = 3; k <= 6; ++k) s[k] = MazeAttachMerged(d, s[k - 1]);
    s[7] = MazeAttachMerged(dB, s[6]);
    // The two branch rooms are not stored, so slots 8 and 12 of each arm stay null and the file
    // loop below passes them over.
    MazeAttachMerged(d, s[7]);
    s[9] = MazeAttachMerged(dB, s[7]);
    s[10] = MazeAttachMerged(dC, s[9]);
    s[11] = MazeAttachMerged(dC, s[10]);
    MazeAttachMerged(dA, s[11]);
    s[13] = MazeAttachMerged(dC, s[11]);
    s[14] = MazeAttachMerged(dC, s[13]);
  }
  // Slot index / 15 is the arm, so the rooms stored for an arm share one file and the four arms
  // get four different ones. With r0 at 3, arms 0 to 3 use files 3, 0, 1 and 2; the centre gets
  // file 4.
  for (i32 s = 0; s < 60; ++s)
    if (slots[s]) MazeRoomSetFile(slots[s], static_cast<i32>((static_cast<u32>(s / 15) + r0) & 3));
  MazeRoomSetFile(centre, 4);
}

void MazeLayoutType35(DrlgLevel* level) {
  struct Row {
    i32 id, direction, file;
  };
  static constexpr Row kRows[8] = {{1054, 1, 0}, {1053, 3, 1}, {1054, 1, 1}, {1053, 3, 0},
                                   {1055, 0, 1}, {1056, 2, 0}, {1055, 0, 0}, {1056, 2, 1}};
  DrlgRoom* centre = Centre(level);
  // The draw comes from the centre room's seed, not the level's. Doubling it gives the start of a
  // pair of rows, and each pair lies on opposite sides of the centre: a roll of 2 gives k = 4,
  // with 1055 in direction 0 and 1056 in direction 2.
  const i32 k = static_cast<i32>(StepLow(&centre->tSeed) & 3) * 2;
  for (i32 i = k; i <= k + 1; ++i) MazeAttachFixedRoom(kRows[i].direction, centre, kRows[i].id, kRows[i].file, 1);
  MazeSurroundWithFillers(level, MAZE_FILLER_DEF, nullptr);
}

void MazeLinkLevel28(DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  DrlgLevel* neighbour = DrlgGetLevel(level->ptDrlg, 27);
  const PresetLevelData* data = PresetGetLevelData(neighbour);
  // o is the preset file of level 27 and decides which side of this maze meets it, so that file
  // must be chosen before this runs. Without preset data, or with a value outside 0..2, it is 0.
  i32 o = data ? data->nFileIndex : 0;
  if (o < 0 || o > 2) o = 0;
  DrlgRoom* edge = o == 0 ? MazeFindEdgeRoomEast(level) : o == 1 ? MazeFindEdgeRoomDown(level) : MazeFindEdgeRoomWest(level);
  static constexpr i32 kDirections[3] = {2, 3, 0};
  const i32 d = kDirections[o];
  DrlgRoom* joint = MazeAttachFixedRoom(d, edge, 167, o, 1);
  // On this path no exit is added, no special is placed and nothing is drawn from the level seed
  // here.
  if (!joint) {
    LogPrintf("Maze level %d: no room takes the joint to level 27; the level stays where it is", level->eLevelId);
    DrlgLevelAlignRooms(level);
    return;
  }
  DrlgRoomAddLevelExit(joint, neighbour, d, 0);
  const LvlMazeRecord* maze = MazeGetLevelRecord(level);
  const i32 sizeX = maze ? maze->nSizeX : joint->nTileWidth, sizeY = maze ? maze->nSizeY : joint->nTileHeight;
  const DrlgRect l = DrlgLevelGetRect(neighbour);
  // The offset brings the joint to the neighbour's border, near the middle of that side. For o = 0
  // the joint's far edge meets the neighbour's left edge: with the joint at x 40, size 24 and the
  // neighbour at x 1000, dx is 936 and the joint spans 976 to 1000.
  i32 dx = 0, dy = 0;
  if (o == 0) {
    dx = l.nX - (joint->nTileX + sizeX);
    dy = l.nY + l.nHeight / 2 - joint->nTileY;
  } else if (o == 1) {
    dx = l.nX + l.nWidth / 2 - joint->nTileX - 6;
    dy = l.nY - (joint->nTileY + sizeY);
  } else {
    dx = l.nX + l.nWidth - joint->nTileX;
    dy = l.nY + l.nHeight / 2 - joint->nTileY + 1;
  }
  // The rotation starts from o instead of a roll, so neither special's direction is that of the
  // joint: o = 0 has the joint in direction 2 and the specials in 3 and 0. The drawn bit only
  // swaps which of the two comes first.
  i32 rotation = o;
  if (StepLow(&level->tSeed) & 1) {
    Place(L28a, level, &rotation);
    Place(L28b, level, &rotation);
  } else {
    Place(L28b, level, &rotation);
    Place(L28a, level, &rotation);
  }
  // Moving comes last so that rooms attached for the specials move along and count in the level's
  // rectangle.
  MoveRooms(level, dx, dy);
}

void MazeLinkLevel107(DrlgLevel* level) {
  if (!level || !level->ptDrlg) ERROR_HALT(__LINE__);
  // When bActNo is 4 the level is left as it is: no rooms, no exit and no draw.
  if (level->ptDrlg->bActNo == 4) return;
  DrlgLevel* neighbour = DrlgGetLevel(level->ptDrlg, 108);
  MazeAttachFixedRoom(3, MazeFindEdgeRoomDown(level), 852, -1, 1);
  DrlgRoom* r1 = MazeAttachFixedRoom(1, MazeFindEdgeRoomUp(level), 855, -1, 1);
  DrlgRoom* r2 = MazeAttachUnchosen(1, r1);
  if (r2) MazeRoomSetChoice(r2, 856, -1, 0);
  DrlgRoom* r3 = MazeAttachUnchosen(1, r2);
  // This one test covers the chain above, as a missing r1 or r2 leaves r3 null too.
  if (!r3) {
    LogPrintf("Maze level %d: no room takes the joint to level 108; the level stays where it is", level->eLevelId);
    DrlgLevelAlignRooms(level);
    return;
  }
  MazeRoomSetChoice(r3, 856, -1, 0);
  DrlgRoomAddLevelExit(r3, neighbour, 1, 0);
  const DrlgRect l = DrlgLevelGetRect(neighbour);
  // Places r3 two room widths right of the neighbour's left edge, with its top at the neighbour's
  // bottom edge. With the neighbour at x 1000, a width of 20 and r3 at x 60, dx is 980 and r3
  // lands at 1040.
  const i32 dx = l.nX + 2 * r3->nTileWidth - r3->nTileX;
  const i32 dy = l.nY + l.nHeight - r3->nTileY;
  MazePlaceSpecial((StepLow(&level->tSeed) & 1) == 0 ? R107a : R107b, level, nullptr);
  // The fillers follow the special, which may still need a free place to attach. r3 is excepted
  // because its direction 1 side belongs to level 108.
  MazeSurroundWithFillers(level, MAZE_FILLER_DEF, r3);
  MoveRooms(level, dx, dy);
}
