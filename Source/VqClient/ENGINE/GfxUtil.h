// Unit graphics helpers: a client unit (or an overlay) as the description of
// one image the cel codec loads, the animation code tables behind it, the
// layer blend and on-screen rules, and a short full-screen flash.
#pragma once

#include "Platform/PlatTypes.h"

struct CelContext;
struct CelFrame;
struct Unit;

inline constexpr i32 GFX_CODE_COMPONENTS = 16;
inline constexpr i32 GFX_CODE_PLAYER_MODES = 20;
inline constexpr i32 GFX_CODE_MONSTER_MODES = 16;
inline constexpr i32 GFX_CODE_OBJECT_MODES = 8;
inline constexpr i32 GFX_CODE_ARMOR_TYPES = 3;

// Fills the code tables from the token tables; a missing row leaves its code
// empty (units needing it are not drawn), one log line per code. Before the
// token tables load it does nothing: the first lookup after fills them.
void GfxUtilInit();
// The four-character codes; 0 for an empty or unknown one.
u32 GfxGetComponentCode(i32 component);
u32 GfxGetMonsterModeCode(i32 mode);

// Fills the context for one component of a unit's image at a 64-step
// direction and a frame (the cel file is normally null): kind, class, mode,
// the codes a layered animation's file name is built from, or the file name
// of a missile, an item or, without a unit, of the overlay already in the
// context. mode -1 is the unit's own. Nonzero when the context is complete;
// the out item row (layered kinds) is the items row whose code equals the
// armor code, else -1.
u32 GfxSetupUnitCel(CelContext* context, Unit* unit, struct CelFile* cel, u32 direction, u32 frame,
                    i32* itemRow, u32 component, i32 mode);
// The same for a monster class without a unit: its composite, its 16-bit
// class, its token and its variant bytes (variant sets of 16). A missing
// composite, layer or code answers 0 with a log line.
u32 GfxSetupMonsterCel(CelContext* context, u32 direction, u32 frame, u32 component, u32 mode,
                       const char* weaponClass, const u8* cof, i32 classId, u32 token, const u8* variants,
                       u32 variantSet);
// The directions a unit is drawn in for a mode.
u32 GfxGetDirectionCount(u32 kind, i32 classId, i32 mode, Unit* unit);
// A 64-step direction onto a file of fileDirections: the file direction and
// the unit's direction count; with adjust, a unit of 8 (16) directions drawn
// from a file of 4 (8) snaps to the file's steps, and a dying unit so turned
// faces that way.
void GfxResolveDirection(Unit* unit, u32* direction, u32* fileDirection, u32* count, u32 fileDirections,
                         u32 adjust);
// The colour table of the item worn in a component of a player (its colour
// map, the player's colour states first); the default without one or for an
// uncoloured item, 0 for an item coded "lit ".
const u8* GfxGetComponentPalette(Unit* unit, u32 component, const u8* defaultTable);

// A forced blend for a component: 1 with the blend, else 0.
u32 GfxGetUnitTranslucency(Unit* unit, u32 component, u32* blend, i32 itemRow);
// Whether a frame drawn at (x, y) overlaps the screen; wide reaches its
// height further left.
u32 GfxIsFrameOnScreen(const CelFrame* frame, i32 x, i32 y, u32 wide);

// ---- layered animations ------------------------------------------------------------
// 1 for players, monsters and objects (their images are a composite's layers).
u32 GfxUnitHasLayeredAnim(const Unit* unit);
// Whether the unit's kind draws a component: a player components 0-4, 8
// and 9; a monster those its second table row marks; an object those its
// row's layer columns mark 1; an item only component 1. 0 for 16 or more.
u32 GfxUnitHasComponent(Unit* unit, u32 component);
// Bytes of the component's layer entry in a composite record: translucency
// (3), shadow (1), selectable (2); 0 without the record, for a component of
// 16 or more or one without a layer. The draw effect (4) is 5 then.
u32 GfxGetLayerTranslucency(const u8* cof, u32 component);
u32 GfxGetLayerShadow(const u8* cof, u32 component);
u32 GfxGetLayerSelectable(const u8* cof, u32 component);
u32 GfxGetLayerDrawEffect(const u8* cof, u32 component);
// The layer drawing order of a direction's frame; null past the record's.
const u8* GfxGetLayerOrder(const u8* cof, u32 direction, u32 frame);
// The selectable byte of the component's layer in the unit's current
// composite while the unit stands on the screen; else 0.
u32 GfxIsComponentSelectable(Unit* unit, u32 component);
// The byte pair of a component in the unit's drawing record: its first
// byte (the one the mode set-up marks); 0 (nothing written) without a
// record or for a component of 16 or more.
u32 GfxGetComponentByte(Unit* unit, u32 component);
void GfxSetComponentByte(Unit* unit, u32 component, u32 value);

// ---- images of a unit ---------------------------------------------------------------
// Loads each listed component's image at the direction and frame and keeps
// in *top the largest of (frame's y offset - view origin y + the unit's
// pixel y) over them (untouched when none loads); how many loaded. A
// component of 16 or more in the list is a broken invariant.
u32 GfxGetUnitTop(Unit* unit, u32 count, const u8* components, i32* top, u32 direction, u32 frame);
// The width and height of the frame a filled context names, loaded at
// once; 0 (nothing written) when it cannot be loaded.
u32 GfxGetCelSize(CelContext* request, i32* width, i32* height);
// Whether the unit's current image, drawn at the screen point, overlaps the
// screen: a composite's box, else its one picture's frame.
u32 GfxIsUnitOnScreen(Unit* unit, i32 x, i32 y);

// A 500 ms fade of the world view from black.
void GfxFlashStart();
void GfxFlashDraw();
void GfxFlashStop();
// The flash's alpha now, 0 without one.
u32 GfxFlashGetAlpha();
