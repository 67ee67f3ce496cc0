// Services of the client units and effects that the drawing uses, standing
// in until the client units and effects come: no particles, no environment
// draws, no palette shifts, no level light override.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct Unit;

// The client's unit-light option (initially 1).
u32 UnitLightOption();
// The per-level light override; 0 when none (the stand-in has none).
u32 LevelLightOverride(GameRoom* room, u8* red, u8* green, u8* blue);
// Displacement offsets of a unit's picture: 0 without a displacement record.
i32 ParticleUnitOffsetX(const Unit* unit);
i32 ParticleUnitOffsetY(const Unit* unit);
i32 ParticleUnitOffsetZ(const Unit* unit);

struct CelContext;
struct CelFile;
struct CelFrame;

// Fills the context for one component of a unit's composite at one of the
// composite's directions (or, without a unit, the overlay in the context;
// for an item, its picture at a variant): 0 when there is none. The stand-in
// takes the tokens from the composite's name (token, mode, weapon class);
// the out item row is -1.
u32 GfxSetupUnitCel(CelContext* context, Unit* unit, u32 zero, u32 direction, u32 frame, i32* weaponClassIndex,
                    u32 component, i32 mode);
// A unit's 64-step facing onto the COF's directions.
u32 GfxGetCofDirection(Unit* unit, u32 type, i32 classId, u32 mode, u32 facing, u32 directions, u32 flag);
// The worn items' colours (the given table).
const u8* GfxGetLayerColorTable(Unit* unit, u32 component, const u8* table);
// Keeps UnitFlag2Visible of each client unit, once a frame: visible while in
// one of the client's rooms (the active rooms around its player).
void ClientUnitUpdateVisibility();
// Draws one unit of the world view with the light map's value at its position.
void ClientDrawWorldUnit(Unit* unit, u32 light, u32 flag);
// The green-blood colour table of the palette shifts (none in the stand-in).
const u8* PalShiftGetGreenBloodTable();
// Test seam until the item graphics come: the picture of an item (null
// forgets it); an item without one has no picture.
void GfxStandInSetItemCel(const Unit* item, CelFile* cel);
