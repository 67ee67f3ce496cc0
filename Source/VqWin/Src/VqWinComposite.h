// Composite character images of the menus: a class or special image (the
// token) of a set, with its component and colour codes, a mode, direction,
// frame, place and draw flags.
#pragma once

#include "Platform/PlatTypes.h"

struct VqWinComposite;

inline constexpr u32 VQWIN_COMPOSITE_CODES = 16;

// Null on failure. Components of 0 or 255 are absent; colours are stored
// plus one (255 absent).
VqWinComposite* VqWinCompositeCreate(u32 token, u32 set, const u8* components, const u8* colours);
void VqWinCompositeFree(VqWinComposite* image);
void VqWinCompositeFreeAll();
void VqWinCompositeSetMode(VqWinComposite* image, u32 mode);
void VqWinCompositeSetDirection(VqWinComposite* image, u32 direction);
void VqWinCompositeSetFrame(VqWinComposite* image, u32 frame);
u32 VqWinCompositeGetFrameCount(const VqWinComposite* image);
void VqWinCompositeSetX(VqWinComposite* image, i32 x);
void VqWinCompositeSetY(VqWinComposite* image, i32 y);
u32 VqWinCompositeGetFlags(const VqWinComposite* image);
void VqWinCompositeSetFlags(VqWinComposite* image, u32 flags);

// What an image was made of and is set to (tests and the preview drawer).
struct VqWinCompositeState {
  u32 token, set, mode, direction, frame, flags;
  i32 x, y;
  u8 components[VQWIN_COMPOSITE_CODES];
  u8 colours[VQWIN_COMPOSITE_CODES];
};
const VqWinCompositeState* VqWinCompositeGetState(const VqWinComposite* image);
// Images live at once (tests).
u32 VqWinCompositeCount();
// Tests: creation fails for the tokens whose bits are set (0: never).
void VqWinCompositeFailTokens(u32 mask);

// COF files: which layers a figure of a class, mode and weapon class draws,
// in which order for each direction and frame, and how fast.
inline constexpr u32 COF_VERSION = 20;
inline constexpr u32 COF_HEADER_SIZE = 28;
inline constexpr u32 COF_LAYER_SIZE = 9;
inline constexpr u32 COMPOSITE_COMPONENTS = 16;
inline constexpr u32 COMPOSITE_CLASSES = 25;
inline constexpr u32 COMPOSITE_MODES = 20;
inline constexpr u32 COMPOSITE_WEAPON_CLASSES = 15;

struct CofView {
  u32 layers, frames, directions;
  u32 speed;              // added to the frame position (1/256 frames) at every draw
  const u8* layerRecords;  // COF_LAYER_SIZE bytes each
  const u8* drawOrder;    // directions x frames x layers component indices
};

// Checks the whole image (length, version, direction count, every component
// index) and points the view into it; false with a log line naming the file.
bool VqWinCofRead(const u8* image, u32 size, const char* name, CofView* view);
// Component drawn at position i of direction d and frame f.
u32 VqWinCofDrawComponent(const CofView& view, u32 direction, u32 frame, u32 i);
// Layer record of a component, or -1 when the COF has none.
i32 VqWinCofLayerOf(const CofView& view, u32 component);
// The layer's weapon-class code, up to three characters.
void VqWinCofLayerWeaponClass(const CofView& view, u32 layer, char out[4]);
// "ROOT\CL\COF\CLMDwc.COF"; false for a class, mode or weapon class out of
// the tables or a path that does not fit.
bool VqWinCofPath(char* out, size_t size, u32 unitClass, u32 mode, u32 weaponClass);
// Game direction (0-64) of a COF direction.
u32 VqWinCofDirectionToGame(u32 direction, u32 directions);
// Tokens of the tables (blanks removed); "" out of range.
const char* VqWinClassToken(u32 unitClass);
const char* VqWinModeToken(u32 mode);
const char* VqWinComponentToken(u32 component);
const char* VqWinWeaponClassToken(u32 weaponClass);
