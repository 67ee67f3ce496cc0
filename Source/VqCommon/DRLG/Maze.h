// The maze builder (DrlgType 1): a grid of equally sized rooms grown at
// random from a centre room, each bound to the chamber whose exits match its
// neighbours, then handed to the preset builder as real preset rooms. Only
// the level's own seed drives it, so server and client build the same maze.
// "Fatal" is ErrorHalt.
#pragma once

#include "Platform/PlatTypes.h"

struct DrlgLevel;
struct DrlgRoom;
struct LvlMazeRecord;
struct PresetRegion;

inline constexpr i32 MAZE_DRLG_TYPE = 1;
inline constexpr u32 MAZE_ROOM_FIXED = 0x2;  // PresetRoomData::dwFixed: keeps its choice, never grown from
inline constexpr i32 MAZE_FILLER_DEF = 836;  // the chamber that pads a maze's grid

// Installs the DrlgType-1 builder; later calls do nothing.
void MazeInstall();

// ---- levels -------------------------------------------------------------------------
void MazeLevelInit(DrlgLevel* level);
void MazeLevelGenerate(DrlgLevel* level);
void MazeLevelFree(DrlgLevel* level, u32 keep);
const LvlMazeRecord* MazeGetLevelRecord(const DrlgLevel* level);

// The lvlprest id of the chamber whose exits form the mask (bit 1 direction
// 0, 2 direction 2, 4 direction 3, 8 direction 1) for the level; 0 for none.
i32 MazeChamberId(const DrlgLevel* level, i32 mask);

// ---- steps --------------------------------------------------------------------------
u32 MazePlaceRoom(i32 direction, DrlgRoom* parent, DrlgRoom* room);
u32 MazeCanAttach(i32 direction, DrlgRoom* room);
void MazeMergeNeighbours(DrlgRoom* room);
DrlgRoom* MazePickRandomRoom(DrlgLevel* level);
void MazeGrow(DrlgLevel* level);
void MazeBuildRing(DrlgLevel* level, i32 n);
DrlgRoom* MazeAttachFixedRoom(i32 direction, DrlgRoom* parent, i32 defId, i32 fileIndex, u32 recompute);
DrlgRoom* MazeAttachFixedToAny(DrlgLevel* level, i32 direction, i32 defId, i32 fileIndex);
void MazeSurroundWithFillers(DrlgLevel* level, i32 defId, DrlgRoom* except);
DrlgRoom* MazeFindEdgeRoomUp(DrlgLevel* level);
DrlgRoom* MazeFindEdgeRoomWest(DrlgLevel* level);
DrlgRoom* MazeFindEdgeRoomEast(DrlgLevel* level);
DrlgRoom* MazeFindEdgeRoomDown(DrlgLevel* level);
DrlgRoom* MazeReplaceChoice(DrlgLevel* level, i32 matchId, i32 newId, i32 fileIndex, u32 leaveFree);
void MazeRoomSetChoice(DrlgRoom* room, i32 defId, i32 fileIndex, u32 leaveFree);
void MazeRoomSetFile(DrlgRoom* room, i32 fileIndex);
u32 MazeRoomIsFree(const DrlgRoom* room);
void MazeRoomSetSize(DrlgRoom* room);
u32 MazeHasSingleRoom(const DrlgLevel* level);
void MazePlaceChamberVariants(DrlgLevel* level);
// The file the region of a chamber uses: the rotation of the level for
// -1 on a chamber id, else fileIndex (the region keeps its own for -1).
void MazePickPresetFile(DrlgLevel* level, i32 fileIndex, PresetRegion* region);
void MazeRoomToPreset(DrlgLevel* level, DrlgRoom* room);
// The chamber of the room's exits (its level's own file for it); leave-free
// 0 fixes the choice.
void sSetChamberPreset(DrlgRoom* room, u32 leaveFree);
// A new room beside the parent in the direction, linked and added to the
// level, null when it does not fit (or without a parent): merged with its
// neighbours and both chambers chosen, or plain (nothing chosen).
DrlgRoom* MazeAttachMerged(i32 direction, DrlgRoom* parent);
DrlgRoom* MazeAttachUnchosen(i32 direction, DrlgRoom* parent);

// ---- special rooms and fixed layouts ------------------------------------------------
// {match, new id, file, direction}: the dead end to turn into the special,
// or the direction to attach the special in when there is none.
struct MazeSpecialRow {
  i32 nMatch;
  i32 nNewId;
  i32 nFile;
  i32 nDirection;
};
// The first free room of the match gets the special (fixed); without one the
// special is attached to the first free room that takes it. A rotation given
// advances by one (mod 4).
void MazePlaceSpecial(const MazeSpecialRow& row, DrlgLevel* level, i32* rotation);
// The special step of the level's type (none for types without one).
void MazeSpecialsByType(DrlgLevel* level);
void MazeSpecialsType3(DrlgLevel* level);
void MazeSpecialsType4(DrlgLevel* level);
void MazeSpecialsType8(DrlgLevel* level);
void MazeSpecialsType10(DrlgLevel* level);
void MazeSpecialsType13(DrlgLevel* level);
void MazeSpecialsType18(DrlgLevel* level);
void MazeSpecialsType19(DrlgLevel* level);
void MazeSpecialsType22(DrlgLevel* level);
void MazeSpecialsType24(DrlgLevel* level);
void MazeSpecialsType25(DrlgLevel* level);
void MazeSpecialsType32(DrlgLevel* level);
void MazeSpecialsType33(DrlgLevel* level);
void MazeSpecialsType34(DrlgLevel* level);
// The tomb step (type 17): the rotation from the entrance chamber; fatal
// without one of 444..447.
void sPlaceTombStuff(DrlgLevel* level);
// Start layouts around the centre room.
void MazeLayoutTombEntrance(DrlgLevel* level);
void MazeLayoutType10(DrlgLevel* level, u32 fourSide);
void MazeLayoutArms(DrlgLevel* level);
void MazeLayoutType35(DrlgLevel* level);
// Levels 28 and 107: joined to levels 27 and 108 and moved beside them, the
// level's rectangle the box of its rooms.
void MazeLinkLevel28(DrlgLevel* level);
void MazeLinkLevel107(DrlgLevel* level);
