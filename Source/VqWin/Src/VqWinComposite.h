// Composite figures of the menus: a class in a mode, assembled from the unit
// graphics its COF file lists, drawn in three passes of the window frame
// (shadows, figures, name plates and information boxes).
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;

inline constexpr u32 VQWIN_COMPOSITE_CODES = 16;

// COF files: which layers a figure of a class, mode and weapon class draws,
// in which order for each direction and frame, and how fast.
inline constexpr u32 COF_VERSION = 20;
inline constexpr u32 COF_HEADER_SIZE = 28;
inline constexpr u32 COF_LAYER_SIZE = 9;
inline constexpr u32 COMPOSITE_COMPONENTS = 16;
inline constexpr u32 NUM_COMPONENTS = COMPOSITE_COMPONENTS;
inline constexpr u32 COMPOSITE_CLASSES = 25;
inline constexpr u32 COMPOSITE_MODES = 20;
inline constexpr u32 COMPOSITE_WEAPON_CLASSES = 15;
inline constexpr u32 MAXIMUM_NUMBER_OF_EXTRA_DATA_STRINGS = 7;

// Unit flags.
enum : u32 {
  COMPOSITE_SHOWN = 1u << 0,
  COMPOSITE_NAME = 1u << 1,
  COMPOSITE_SHADOW = 1u << 2,
  COMPOSITE_INFO = 1u << 3,
  COMPOSITE_DEAD = 1u << 4,  // with COMPOSITE_HARDCORE: translucent
  COMPOSITE_HARDCORE = 1u << 5,
  COMPOSITE_TITLE_LOW = 1u << 6,
  COMPOSITE_TITLE_HIGH = 1u << 7,
  COMPOSITE_NAME_LOWER = 1u << 8,
  COMPOSITE_SQUELCHED = 1u << 9,
  COMPOSITE_SELECTED = 1u << 10,
  COMPOSITE_EXPANSION = 1u << 12,
  COMPOSITE_TRANSLUCENT = 1u << 13,
};

struct CofView {
  u32 layers, frames, directions;
  u32 speed;              // added to the frame position (1/256 frames) at every draw
  const u8* layerRecords;  // COF_LAYER_SIZE bytes each
  const u8* drawOrder;    // directions x frames x layers component indices
};

// One loaded COF, shared by every unit that links it.
struct CofNode {
  u32 refs;
  u32 mode, unitClass;
  u32 weaponCode;  // blank-padded token
  u32 size;
  u8* image;
  CofView view;
  CofNode* next;
  CofNode* prev;
};

struct UnitCofNode {
  CofNode* node;
  UnitCofNode* next;
};

struct UnitCofList {
  UnitCofNode* first;
};

struct VqWinComposite {
  u32 flags;
  u8 direction;
  u8 directions;
  i32 framePosition;  // frame x 256 plus a fraction
  u32 frames;
  u32 speed;
  i32 x, y;
  u32 unitClass;
  u32 mode;
  u32 weaponClass;
  u8 colours[NUM_COMPONENTS];
  u32 styles[NUM_COMPONENTS];
  u32 itemTypes[NUM_COMPONENTS];
  UnitCofList* links;
  CelFile* emblem;
  u8 emblemColours[2];
  VqWinComposite* next;
  VqWinComposite* prev;
  char16_t accountName[64];
  char16_t characterName[64];
  char16_t tag[16];
  char16_t realm[32];
  i32 level;
  u32 product;
  // What the owner asked for, kept for the owner's checks.
  u32 createdMode;
  u8 appearance[NUM_COMPONENTS];
  u8 colourBytes[NUM_COMPONENTS];
};

// Null when the figure cannot be made (hands that cannot be shown, a COF
// that is broken or missing with its replacement), with a log line.
VqWinComposite* VqWinCompositeCreate(u32 unitClass, u32 mode, const u8* appearance, const u8* colours);
// The same filling on a record the caller owns; not linked. 0 when no COF
// could be had at all.
u32 VqWinCompositeInit(VqWinComposite* unit, u32 unitClass, u32 mode, const u8* appearance, const u8* colours);
// Releases the COF links and the emblem; with unlink, unlinks and frees the unit.
void VqWinCompositeFree(VqWinComposite* unit, u32 unlink = 1);
void VqWinCompositeFreeAll();
VqWinComposite* VqWinCompositeGetFirst();
VqWinComposite* VqWinCompositeGetNext(VqWinComposite* unit);
// 0 when the unit links no COF of that mode.
u32 VqWinCompositeSetMode(VqWinComposite* unit, u32 mode);
void VqWinCompositeSetDirection(VqWinComposite* unit, u32 direction);
u32 VqWinCompositeGetDirections(const VqWinComposite* unit);
u32 VqWinCompositeGetFrameCount(const VqWinComposite* unit);
// Position in 1/256 frames: negative as 0, at most frames x 256 - 1.
void VqWinCompositeSetFrame(VqWinComposite* unit, i32 position);
void VqWinCompositeSetX(VqWinComposite* unit, i32 x);
void VqWinCompositeSetY(VqWinComposite* unit, i32 y);
u32 VqWinCompositeGetFlags(const VqWinComposite* unit);
void VqWinCompositeSetFlags(VqWinComposite* unit, u32 flags);
void VqWinCompositeSetStrings(VqWinComposite* unit, const char16_t* account, const char16_t* character,
                              const char16_t* tag, const char16_t* realm, i32 level, u32 product);
// Emblem 1-32, colours 1-10 (others give palette index 0).
void VqWinCompositeSetEmblem(VqWinComposite* unit, u32 emblem, u32 first, u32 second);
// The caller keeps both cels; null uninstalls.
void VqWinCompositeSetMarkerCels(CelFile* squelch, CelFile* selected);
void VqWinCompositeDrawShadow(VqWinComposite* unit);
u32 VqWinCompositeDraw(VqWinComposite* unit, u32 light);
void VqWinCompositeDrawName(VqWinComposite* unit);
void VqWinCompositeDrawInfo(VqWinComposite* unit);
void VqWinInitEmblemColors();
// Shortens the text in place to the pixel width, ending it in "..."; the
// characters kept.
u32 VqWinFitText(char16_t* text, i32 width);
// Product codes: the first character in the most significant byte.
inline constexpr u32 VqWinProductCode(const char (&code)[5]) {
  return static_cast<u32>(static_cast<u8>(code[0])) << 24 | static_cast<u32>(static_cast<u8>(code[1])) << 16 |
         static_cast<u32>(static_cast<u8>(code[2])) << 8 | static_cast<u8>(code[3]);
}

// Units in the list (tests).
u32 VqWinCompositeCount();
// Shared COF nodes alive (tests).
u32 VqWinCompositeCofNodeCount();
// The COF the unit draws from now, or null.
const CofView* VqWinCompositeCurrentCof(const VqWinComposite* unit);
// The context of one layer as the figure pass fills it (tests and the
// benchmark's direct road); false for a component of 16 or more.
struct CelContext;
bool VqWinCompositeLayerContext(const VqWinComposite* unit, u32 component, CelContext* context);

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

// The owner's view of what a unit was made of and is set to.
struct VqWinCompositeState {
  u32 token, set, mode, direction, frame, flags;
  i32 x, y;
  u8 components[VQWIN_COMPOSITE_CODES];
  u8 colours[VQWIN_COMPOSITE_CODES];
};
// Filled afresh at each call (the record is the caller's until the next).
const VqWinCompositeState* VqWinCompositeGetState(const VqWinComposite* unit);
