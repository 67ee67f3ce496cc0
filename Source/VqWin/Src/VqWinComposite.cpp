/*
 * Builds, keeps and draws animated figures put together from layered cel images. A creation turns
 * appearance and colour bytes into a style and colour per component, picks a weapon class and
 * links a COF, which gives layers, frame count, speed and draw order. Created figures stand in one
 * list and loaded COFs in another, where figures of equal class, mode and weapon class share a
 * counted node. VqWinDrawPreviews walks the figures once per pass: shadows, then bodies, then
 * names and info boxes. Drawing a body also moves its animation on. VqWinInitEmblemColors has to
 * run before an emblem is set, because its colours are copied then.
 */
#include "VqWin/Src/VqWinComposite.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinCompositeData.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinPalette.h"
#include "VqWin/Src/VqWinTitle.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqGfx.h"

namespace {

// Indexed by unit class. Classes 8 and 9 share a token and so a file on disk, yet each loads its
// own node, because nodes are matched by class number and not by token.
constexpr const char* kClassTokens[COMPOSITE_CLASSES] = {"AM", "SO", "NE", "PA", "BA", "DZ", "AI", "RO", "RH",
                                                         "RH", "O1", "O2", "O3", "O4", "MD", "O9", "OY", "OY",
                                                         "O5", "O7", "O8", "O6", "O0", "TC", "RO"};
constexpr const char* kModeTokens[COMPOSITE_MODES] = {"DT", "NU", "WL", "RN", "GH", "TN", "TW", "A1", "A2", "BL",
                                                      "SC", "TH", "KK", "S1", "S2", "S3", "S4", "DD", "GH", "GH"};
constexpr const char* kComponentTokens[COMPOSITE_COMPONENTS] = {"HD", "TR", "LG", "RA", "LA", "RH", "LH", "SH",
                                                                "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};
// Index 0 is no usable weapon class: Validate replaces it, and for a player class a result of 0
// refuses the figure.
constexpr const char* kWeaponClassTokens[COMPOSITE_WEAPON_CLASSES] = {
    "", "hth", "1ht", "2ht", "1hs", "2hs", "bow", "xbw", "stf", "1js", "1jt", "1ss", "1st", "ht1", "ht2"};
constexpr u32 kFirstMonsterClass = 7;
constexpr u32 kGameDirections = 64;
// The figure shown in place of one whose numbers are out of range or whose COF is missing. The
// three belong together and are set together.
constexpr u32 kFallbackClass = 7, kFallbackMode = 5, kFallbackWeaponClass = 1;
constexpr u32 kMarkerStepMs = 66;
constexpr u32 kLastPlayerClass = 6;

constexpr u32 kEditions[3] = {VqWinProductCode("VqDV"), VqWinProductCode("DeZO"), VqWinProductCode("VqXP")};
constexpr u32 kExpansionEdition = VqWinProductCode("VqXP");

struct Rgb {
  u8 r, g, b;
};
constexpr Rgb kEmblemColours[2][10] = {
    {{188, 0, 0}, {224, 112, 32}, {252, 212, 92}, {252, 228, 164}, {244, 244, 244}, {184, 184, 184},
     {116, 116, 116}, {76, 108, 172}, {88, 144, 76}, {178, 124, 88}},
    {{92, 0, 0}, {144, 0, 0}, {48, 28, 16}, {92, 36, 8}, {4, 36, 16}, {36, 92, 36}, {0, 0, 88}, {40, 40, 120},
     {64, 64, 64}, {0, 0, 0}},
};

// State shared by the figures. The unit and node lists own their entries; the two marker cels are
// only borrowed and are not freed here.
struct Module {
  VqWinComposite* units = nullptr;
  CofNode* nodes = nullptr;
  CelFile* squelchCel = nullptr;
  CelFile* selectedCel = nullptr;
  u32 squelchFrames = 0, selectedFrames = 0;
  u32 squelchFrame = 0, selectedFrame = 0;
  u32 nextMarkerTick = 0;
  u8 emblemColours[2][10] = {};
  bool loggedMarkers = false;
};
Module gM;

template <size_t N>
const char* TokenOf(const char* const (&table)[N], u32 index) {
  return index < N ? table[index] : "";
}

// Halts with the caller's line number, so the report names the function that was given null.
void Need(const void* unit, int line) {
  if (!unit) ERROR_HALT(line);
}

bool IsEdition(u32 product) {
  for (u32 e : kEditions)
    if (product == e) return true;
  return false;
}

// ---- COF nodes and links --------------------------------------------------------------------

void ReleaseLink(CofNode* node, bool freeImage) {
  // The node leaves the shared list only with its last reference. Its view points into the image,
  // so both have to go at the same moment.
  if (--node->refs) return;
  if (node->prev) node->prev->next = node->next;
  else gM.nodes = node->next;
  if (node->next) node->next->prev = node->prev;
  if (freeImage && node->image) MEM_FREE(node->image);
  MEM_FREE(node);
}

void ReleaseLinks(UnitCofList* list) {
  if (!list) return;
  while (UnitCofNode* link = list->first) {
    // The head moves on before the link is freed, so the loop reads nothing from freed memory.
    list->first = link->next;
    ReleaseLink(link->node, true);
    MEM_FREE(link);
  }
}

// Missing and broken are kept apart because Validate tries the replacement figure for a missing
// COF but gives up on a broken one.
enum class CofGot { kFound, kMissing, kBroken };

// The unit's COF for the class, mode and weapon class: its own link, a node
// another unit loaded, or the file.
CofGot UnitCofGet(UnitCofList* list, u32 unitClass, u32 mode, u32 weaponClass) {
  const u32 code = VqWinMakeToken(kWeaponClassTokens[weaponClass]);
  for (UnitCofNode* l = list->first; l; l = l->next)
    if (l->node->mode == mode && l->node->weaponCode == code) return CofGot::kFound;
  CofNode* node = nullptr;
  for (CofNode* n = gM.nodes; n; n = n->next)
    if (n->mode == mode && n->unitClass == unitClass && n->weaponCode == code) {
      node = n;
      break;
    }
  if (node) {
    // The new link made below is the reference counted here; the file is not read a second time.
    ++node->refs;
  } else {
    char path[PLAT_MAX_PATH];
    if (!VqWinCofPath(path, sizeof(path), unitClass, mode, weaponClass)) return CofGot::kMissing;
    u32 size = 0;
    u8* image = static_cast<u8*>(ArchiveLoadOptionalFile(VqWinGetDataArchive(0), path, &size));
    if (!image) return CofGot::kMissing;
    CofView view;
    if (!VqWinCofRead(image, size, path, &view)) {
      // No node has taken the image yet, so it has to be freed here. After a good read the node
      // owns it.
      MEM_FREE(image);
      return CofGot::kBroken;
    }
    node = static_cast<CofNode*>(MEM_ALLOC(sizeof(CofNode)));
    *node = CofNode{1, mode, unitClass, code, size, image, view, gM.nodes, nullptr};
    if (gM.nodes) gM.nodes->prev = node;
    gM.nodes = node;
  }
  auto* link = static_cast<UnitCofNode*>(MEM_ALLOC(sizeof(UnitCofNode)));
  *link = UnitCofNode{node, list->first};
  list->first = link;
  return CofGot::kFound;
}

// With a null weapon code the first link of the mode is taken, whatever its weapon class.
const CofNode* LinkOf(const VqWinComposite* unit, u32 mode, const u32* weaponCode) {
  if (!unit->links) return nullptr;
  for (const UnitCofNode* l = unit->links->first; l; l = l->next)
    if (l->node->mode == mode && (!weaponCode || l->node->weaponCode == *weaponCode)) return l->node;
  return nullptr;
}

// Class, mode and weapon class checked and the COF linked; false when none
// could be had.
bool Validate(VqWinComposite* unit) {
  // One number out of range replaces all three, since a mix of given and replacement values might
  // name a file that does not exist.
  if (unit->unitClass >= COMPOSITE_CLASSES || unit->mode >= COMPOSITE_MODES ||
      unit->weaponClass >= COMPOSITE_WEAPON_CLASSES || unit->weaponClass == 0) {
    unit->unitClass = kFallbackClass;
    unit->mode = kFallbackMode;
    unit->weaponClass = kFallbackWeaponClass;
  }
  CofGot got = UnitCofGet(unit->links, unit->unitClass, unit->mode, unit->weaponClass);
  if (got == CofGot::kBroken) return false;
  if (got == CofGot::kMissing) {
    unit->unitClass = kFallbackClass;
    unit->mode = kFallbackMode;
    unit->weaponClass = kFallbackWeaponClass;
    got = UnitCofGet(unit->links, unit->unitClass, unit->mode, unit->weaponClass);
    if (got != CofGot::kFound) {
      LogPrintf("Figure: the replacement COF %s%s%s is %s", kClassTokens[kFallbackClass], kModeTokens[kFallbackMode],
                kWeaponClassTokens[kFallbackWeaponClass], got == CofGot::kMissing ? "missing" : "broken");
      return false;
    }
  }
  return true;
}

// Steps 3 to 7 of a creation; false when the figure cannot be made.
bool Fill(VqWinComposite* unit, u32 unitClass, u32 mode, const u8* appearance, const u8* colours, bool checkRows,
          bool* noMode) {
  *noMode = false;
  u8 bytes[NUM_COMPONENTS], colourBytes[NUM_COMPONENTS];
  std::memset(bytes, 0, sizeof(bytes));
  // Without colour bytes each component starts at 0xFF, which means no recolouring, while missing
  // appearance bytes count as 0, no item.
  std::memset(colourBytes, 0xFF, sizeof(colourBytes));
  if (appearance) std::memcpy(bytes, appearance, sizeof(bytes));
  if (colours) std::memcpy(colourBytes, colours, sizeof(colourBytes));
  std::memcpy(unit->appearance, bytes, sizeof(bytes));
  std::memcpy(unit->colourBytes, colourBytes, sizeof(colourBytes));
  // Kept for VqWinCompositeGetState: the mode field may be replaced below, this one stays as asked
  // for.
  unit->createdMode = mode;
  unit->unitClass = unitClass;
  // The first seven classes derive their weapon class from the items shown, the others use the
  // fallback one. A result of 0 means the items cannot be shown together, and the figure is
  // refused.
  if (unitClass <= kLastPlayerClass) {
    unit->weaponClass = VqWinCompositeWeaponClass(bytes, unitClass);
    if (unit->weaponClass == 0) {
      LogPrintf("Figure: class %u cannot show its hands' items together", unitClass);
      return false;
    }
  } else {
    unit->weaponClass = kFallbackWeaponClass;
  }
  unit->mode = mode;
  unit->flags |= COMPOSITE_SHOWN | COMPOSITE_NAME | COMPOSITE_SHADOW;
  const u32 rows = VqWinAppearanceRowCount();
  for (u32 c = 0; c < NUM_COMPONENTS; ++c) {
    u8 a = bytes[c];
    // 0 and 255 stand for no item and get style 0, which FillCelContext turns into "lit". With
    // checkRows set, a byte past the end of the appearance table is treated the same way instead
    // of being looked up.
    if (a > 0 && a < 255 && (!checkRows || a < rows)) {
      VqWinNormalizeAppearance(c, &a);
      const CompositeItemEntry* row = VqWinAppearanceRow(a);
      unit->styles[c] = row ? row->style : 0;
      unit->itemTypes[c] = row ? row->itemType : 1;
    } else {
      unit->styles[c] = 0;
      unit->itemTypes[c] = 1;
    }
    // Colour bytes are one higher than the table selector: 5 becomes 4. A 0 wraps to 0xFF, so both
    // 0 and 0xFF leave the component uncoloured.
    unit->colours[c] = colourBytes[c] == 0xFF ? 0xFF : static_cast<u8>(colourBytes[c] - 1);
  }
  if (!Validate(unit)) return false;
  // Validate may have linked the replacement COF, which has mode 5 only. Setting the requested
  // mode then finds no link, and that is reported apart from failure so the caller can decide.
  if (!VqWinCompositeSetMode(unit, mode)) *noMode = true;
  return true;
}

// Gives back what the figure owns but not the record itself. The pointers are cleared, so a second
// call finds nothing to free.
void Release(VqWinComposite* unit) {
  ReleaseLinks(unit->links);
  if (unit->links) MEM_FREE(unit->links);
  unit->links = nullptr;
  if (unit->emblem) VqWinFreeCelFile(unit->emblem);
  unit->emblem = nullptr;
}

void Unlink(VqWinComposite* unit) {
  // A figure set up by VqWinCompositeInit is not in the list and has no previous one either.
  // Without the head test, unlinking it would overwrite the head and lose the listed figures.
  if (unit->prev) unit->prev->next = unit->next;
  else if (gM.units == unit) gM.units = unit->next;
  if (unit->next) unit->next->prev = unit->prev;
  unit->next = unit->prev = nullptr;
}

u32 Token(const char* text) { return VqWinMakeToken(text); }

// The layer's weapon-class code as a token: an empty one is four blanks.
u32 CopyToken(const CofView& view, u32 layer) {
  char code[4];
  VqWinCofLayerWeaponClass(view, layer, code);
  return VqWinMakeToken(code);
}

void FillCelContext(const VqWinComposite* unit, const CofView* cof, u32 component, CelContext* context) {
  if (component >= NUM_COMPONENTS) ERROR_HALT(__LINE__);
  CelUnitInfo& info = context->tUnitInfo;
  info.nComponent = static_cast<u8>(component);
  info.nClassId = unit->unitClass;
  info.nMode = unit->mode;
  info.dwUnitToken = Token(TokenOf(kClassTokens, unit->unitClass));
  info.dwComponentToken = Token(kComponentTokens[component]);
  // These are defaults. When the COF has a layer for the component, the layer's own weapon class
  // code replaces the figure's, so parts of one figure can come from files of different weapon
  // classes.
  info.dwStyleToken = unit->styles[component] ? unit->styles[component] : Token("lit");
  info.dwWClassToken = Token(TokenOf(kWeaponClassTokens, unit->weaponClass));
  const i32 layer = cof ? VqWinCofLayerOf(*cof, component) : -1;
  if (layer >= 0) {
    info.eUnitType = unit->unitClass >= kFirstMonsterClass ? 1 : 0;
    info.dwModeToken = Token(TokenOf(kModeTokens, unit->mode));
    info.dwWClassToken = CopyToken(*cof, static_cast<u32>(layer));
  }
  // The mode token is still 0 here when no COF was given or it has no layer for the component.
  if (!info.dwModeToken) info.dwModeToken = Token("xxx");
}

// The layers' contexts of the current direction and frame; the count.
u32 LayerContexts(const VqWinComposite* unit, const CofView& cof, CelContext* out) {
  // Positions count 1/256 of a frame: 600 is frame 2. Direction and frame are clamped before they
  // index the draw order.
  const u32 frame = static_cast<u32>(unit->framePosition) / 256;
  const u32 direction = unit->direction < cof.directions ? unit->direction : cof.directions - 1;
  const u32 f = frame < cof.frames ? frame : cof.frames - 1;
  // The output needs room for every layer. The count comes from a single byte of the file, so the
  // callers' arrays of 255 are enough.
  for (u32 i = 0; i < cof.layers; ++i) {
    CelContext& c = out[i];
    c = CelContext{};
    // The draw order names components back to front for this direction and frame; i is a drawing
    // position and not a layer number.
    const u32 component = VqWinCofDrawComponent(cof, direction, f, i);
    c.nFrame = frame;
    c.nDirection = VqWinCofDirectionToGame(direction, cof.directions);
    FillCelContext(unit, &cof, component, &c);
    c.dwCelFlags |= 2;
  }
  return cof.layers;
}

void AdvanceMarkers() {
  const u32 now = PlatGetTickCount();
  // The signed difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it is
  // 32. This runs at every figure drawn, and the test keeps the markers at one step per 66 ms
  // however many figures there are.
  if (static_cast<i32>(now - gM.nextMarkerTick) <= 0) return;
  gM.nextMarkerTick = now + kMarkerStepMs;
  if (gM.squelchFrames) gM.squelchFrame = (gM.squelchFrame + 1) % gM.squelchFrames;
  if (gM.selectedFrames) gM.selectedFrame = (gM.selectedFrame + 1) % gM.selectedFrames;
}

// A marker cel drawn, or a log line once when its flag is set without one.
void DrawMarker(CelFile* cel, u32 frame, i32 x, i32 y, const char* what) {
  if (!cel) {
    // Both markers share one flag, so the first missing cel silences the other too until new cels
    // are set.
    if (!gM.loggedMarkers) LogPrintf("Figure: the %s marker is set but no marker cel is installed", what);
    gM.loggedMarkers = true;
    return;
  }
  CelContext c{};
  c.hCel = cel;
  c.nFrame = frame;
  DrawImage(&c, x, y, 0xFFFFFFFFu, 3, nullptr);
}

// Menus may draw before the strings are loaded.
const char16_t* Str(u16 id) { return StringTableIsLoaded() ? StringTableGetString(id) : u""; }

// The size is that of the whole buffer; what is already in it and the terminator are taken off to
// get the room left.
void Append(char16_t* out, u32 size, const char16_t* text) { Unicode::strncat(out, text, size - 1 - Unicode::strlen(out)); }

void AppendUtf(char16_t* out, u32 size, const char* text) {
  char16_t wide[128];
  Unicode::toUnicode(wide, text, 128);
  Append(out, size, wide);
}

}  // namespace

// ---- units ------------------------------------------------------------------------------------

VqWinComposite* VqWinCompositeCreate(u32 unitClass, u32 mode, const u8* appearance, const u8* colours) {
  auto* unit = static_cast<VqWinComposite*>(MEM_ALLOC(sizeof(VqWinComposite)));
  // Zeroing matters: Fill ORs into the flags, SetMode reads the direction, and Release tests the
  // emblem pointer.
  std::memset(unit, 0, sizeof(*unit));
  unit->links = static_cast<UnitCofList*>(MEM_ALLOC(sizeof(UnitCofList)));
  unit->links->first = nullptr;
  // Loaded before Fill, which looks up the appearance rows and their count.
  VqWinCompositeLoadData();
  bool noMode = false;
  // A figure that could only be had in another mode is refused as well. It is not in the list yet,
  // so it is released and freed without unlinking.
  if (!Fill(unit, unitClass, mode, appearance, colours, true, &noMode) || noMode) {
    if (noMode)
      LogPrintf("Figure: class %u has no COF of mode %u; its replacement stands in mode %u only", unitClass, mode,
                kFallbackMode);
    Release(unit);
    MEM_FREE(unit);
    return nullptr;
  }
  // New figures go to the front, so in each pass they are drawn before older ones and lie under
  // them where they overlap.
  unit->next = gM.units;
  if (gM.units) gM.units->prev = unit;
  gM.units = unit;
  return unit;
}

// Sets up a record the caller owns and has zeroed, and does not list it, so VqWinDrawPreviews
// skips it. Unlike a creation it accepts a figure whose replacement lacks the asked mode, does not
// load the appearance data, and looks bytes up without comparing them with the row count.
u32 VqWinCompositeInit(VqWinComposite* unit, u32 unitClass, u32 mode, const u8* appearance, const u8* colours) {
  Need(unit, __LINE__);
  unit->links = static_cast<UnitCofList*>(MEM_ALLOC(sizeof(UnitCofList)));
  unit->links->first = nullptr;
  bool noMode = false;
  return Fill(unit, unitClass, mode, appearance, colours, false, &noMode) ? 1 : 0;
}

// With unlink 0 only the links and the emblem go and the record stays with its owner, which suits
// a record set up by VqWinCompositeInit. Nonzero also frees the record, so it must come from
// VqWinCompositeCreate.
void VqWinCompositeFree(VqWinComposite* unit, u32 unlink) {
  Need(unit, __LINE__);
  Release(unit);
  if (!unlink) return;
  Unlink(unit);
  MEM_FREE(unit);
}

void VqWinCompositeFreeAll() {
  while (gM.units) VqWinCompositeFree(gM.units, 1);
}

VqWinComposite* VqWinCompositeGetFirst() { return gM.units; }
VqWinComposite* VqWinCompositeGetNext(VqWinComposite* unit) {
  Need(unit, __LINE__);
  return unit->next;
}

u32 VqWinCompositeSetMode(VqWinComposite* unit, u32 mode) {
  Need(unit, __LINE__);
  // Only modes already linked can be chosen; no file is loaded. On 0 the figure keeps its mode,
  // frame and direction.
  const CofNode* node = LinkOf(unit, mode, nullptr);
  if (!node) return 0;
  unit->mode = mode;
  unit->frames = node->view.frames;
  unit->framePosition = 0;
  unit->speed = node->view.speed;
  unit->directions = static_cast<u8>(node->view.directions);
  // The new COF may have fewer directions than the old one. It has at least 1, as VqWinCofRead
  // refuses 0, so the subtraction cannot go below zero.
  if (unit->direction >= unit->directions) unit->direction = static_cast<u8>(unit->directions - 1);
  return 1;
}

void VqWinCompositeSetDirection(VqWinComposite* unit, u32 direction) {
  Need(unit, __LINE__);
  // A figure without a mode has 0 directions and gets direction 0.
  const u32 last = unit->directions ? unit->directions - 1u : 0u;
  unit->direction = static_cast<u8>(direction < unit->directions ? direction : last);
}

u32 VqWinCompositeGetDirections(const VqWinComposite* unit) {
  Need(unit, __LINE__);
  return unit->directions;
}

u32 VqWinCompositeGetFrameCount(const VqWinComposite* unit) {
  Need(unit, __LINE__);
  return unit->frames;
}

void VqWinCompositeSetFrame(VqWinComposite* unit, i32 position) {
  Need(unit, __LINE__);
  // With 8 frames the highest position is 2047, the end of frame 7. With 0 frames the limit is -1
  // and the position becomes 0. The 64-bit product cannot overflow.
  const i64 most = static_cast<i64>(unit->frames) * 256 - 1;
  i64 p = position < 0 ? 0 : position;
  if (p > most) p = most < 0 ? 0 : most;
  unit->framePosition = static_cast<i32>(p);
}

void VqWinCompositeSetX(VqWinComposite* unit, i32 x) {
  Need(unit, __LINE__);
  unit->x = x;
}
void VqWinCompositeSetY(VqWinComposite* unit, i32 y) {
  Need(unit, __LINE__);
  unit->y = y;
}
u32 VqWinCompositeGetFlags(const VqWinComposite* unit) {
  Need(unit, __LINE__);
  return unit->flags;
}
void VqWinCompositeSetFlags(VqWinComposite* unit, u32 flags) {
  Need(unit, __LINE__);
  unit->flags = flags;
}

void VqWinCompositeSetStrings(VqWinComposite* unit, const char16_t* account, const char16_t* character,
                              const char16_t* tag, const char16_t* realm, i32 level, u32 product) {
  Need(unit, __LINE__);
  auto copy = [](char16_t* out, u32 size, const char16_t* text) {
    out[0] = 0;
    // Appending to an emptied buffer cuts long text and still ends it; null leaves the string
    // empty.
    if (text) Unicode::strncat(out, text, size - 1);
  };
  copy(unit->accountName, 64, account);
  copy(unit->characterName, 64, character);
  copy(unit->tag, 16, tag);
  copy(unit->realm, 32, realm);
  unit->level = level;
  unit->product = product;
}

void VqWinCompositeSetEmblem(VqWinComposite* unit, u32 emblem, u32 first, u32 second) {
  Need(unit, __LINE__);
  // Emblems 1 to 32 map to files icon00c to icon31c. Any other number leaves the present emblem as
  // it is.
  if (emblem < 1 || emblem > 32) return;
  char path[PLAT_MAX_PATH];
  std::snprintf(path, sizeof(path), "%s\\ui\\emblems\\icon%02uc", "DATA\\GLOBAL", emblem - 1);
  if (unit->emblem) VqWinFreeCelFile(unit->emblem);
  unit->emblem = VqWinLoadCelFile(path, 0);
  // Colours count from 1 to 10; a number outside that gives palette index 0. The index is copied,
  // so a later VqWinInitEmblemColors does not change this figure.
  unit->emblemColours[0] = first >= 1 && first <= 10 ? gM.emblemColours[0][first - 1] : 0;
  unit->emblemColours[1] = second >= 1 && second <= 10 ? gM.emblemColours[1][second - 1] : 0;
}

void VqWinCompositeSetMarkerCels(CelFile* squelch, CelFile* selected) {
  gM.squelchCel = squelch;
  gM.selectedCel = selected;
  // Frame counts are kept with the cels, and null gives 0, which AdvanceMarkers tests before it
  // divides.
  gM.squelchFrames = squelch ? VqCMPCelFileGetFramesPerDir(squelch) : 0;
  gM.selectedFrames = selected ? VqCMPCelFileGetFramesPerDir(selected) : 0;
  gM.squelchFrame = gM.selectedFrame = 0;
  gM.loggedMarkers = false;
}

void VqWinInitEmblemColors() {
  for (u32 k = 0; k < 2; ++k)
    for (u32 i = 0; i < 10; ++i)
      gM.emblemColours[k][i] = VqWinGetNearestPaletteIndex(kEmblemColours[k][i].r, kEmblemColours[k][i].g,
                                                           kEmblemColours[k][i].b);
}

// ---- drawing --------------------------------------------------------------------------------

const CofView* VqWinCompositeCurrentCof(const VqWinComposite* unit) {
  Need(unit, __LINE__);
  // The result points into a shared node and is valid only while this figure or another still
  // holds a link to it.
  const CofNode* node = LinkOf(unit, unit->mode, nullptr);
  return node ? &node->view : nullptr;
}

bool VqWinCompositeLayerContext(const VqWinComposite* unit, u32 component, CelContext* context) {
  Need(unit, __LINE__);
  if (component >= NUM_COMPONENTS) return false;
  *context = CelContext{};
  FillCelContext(unit, VqWinCompositeCurrentCof(unit), component, context);
  return true;
}

void VqWinCompositeDrawShadow(VqWinComposite* unit) {
  Need(unit, __LINE__);
  if ((unit->flags & (COMPOSITE_SHOWN | COMPOSITE_SHADOW)) != (COMPOSITE_SHOWN | COMPOSITE_SHADOW)) return;
  // The shadow asks for the current weapon class as well as the mode, where the body takes any
  // link of the mode.
  const u32 code = Token(TokenOf(kWeaponClassTokens, unit->weaponClass));
  const CofNode* node = LinkOf(unit, unit->mode, &code);
  if (!node) return;
  CelContext layers[255];
  const u32 n = LayerContexts(unit, node->view, layers);
  bool any = false;
  for (u32 i = 0; i < n; ++i) {
    // The probe is a copy, so the contexts handed to DrawShadow stay as they were built. One layer
    // with a picture is enough to draw the shadow of the whole figure.
    CelContext probe = layers[i];
    if (VqCMPLoadCelContext(&probe, 0, 0) && probe.pFrame) any = true;
  }
  if (!any) return;
  for (u32 i = 0; i < n; ++i) DrawShadow(&layers[i], unit->x - 2, unit->y);
}

u32 VqWinCompositeDraw(VqWinComposite* unit, u32 light) {
  Need(unit, __LINE__);
  if (!(unit->flags & COMPOSITE_SHOWN)) return 0;
  // Selection marker and emblem are drawn first and lie under the body; the squelch marker comes
  // last and lies over it.
  if (unit->flags & COMPOSITE_SELECTED)
    DrawMarker(gM.selectedCel, gM.selectedFrame, unit->x + 5, unit->y - 5, "selection");
  if (unit->emblem) {
    u8 remap[256];
    // The table maps each colour to itself except 1 and 2, the two the emblem cel uses for its
    // chosen colours.
    for (u32 i = 0; i < 256; ++i) remap[i] = static_cast<u8>(i);
    remap[1] = unit->emblemColours[0];
    remap[2] = unit->emblemColours[1];
    CelContext c{};
    c.hCel = unit->emblem;
    DrawImage(&c, unit->x - 20, unit->y - 60, 0xFFFFFFFFu, 5, remap);
  }
  const CofView* cof = VqWinCompositeCurrentCof(unit);
  if (!cof) return 0;
  // Dead alone is drawn solid: it takes dead and hardcore together, or the translucent flag by
  // itself.
  const bool translucent = (unit->flags & (COMPOSITE_DEAD | COMPOSITE_HARDCORE)) == (COMPOSITE_DEAD | COMPOSITE_HARDCORE) ||
                           (unit->flags & COMPOSITE_TRANSLUCENT);
  const u32 blend = translucent ? 1 : 5;
  CelContext layers[255];
  const u32 n = LayerContexts(unit, *cof, layers);
  for (u32 i = 0; i < n; ++i) {
    const u8 selector = unit->colours[layers[i].tUnitInfo.nComponent];
    const u8* remap = selector != 0xFF ? VqWinGetItemColorTable(selector) : nullptr;
    DrawImage(&layers[i], unit->x, unit->y, light, blend, remap);
  }
  // The step follows the drawing, so speed counts 1/256 frames per draw: 128 changes the picture
  // at every second draw. With 8 frames the position returns to 0 on reaching 1792. The test for 0
  // frames comes first because frames - 1 would wrap to a huge number.
  unit->framePosition += static_cast<i32>(unit->speed);
  if (unit->frames == 0 || static_cast<u32>(unit->framePosition) / 256 >= unit->frames - 1) unit->framePosition = 0;
  AdvanceMarkers();
  if (unit->flags & COMPOSITE_SQUELCHED) DrawMarker(gM.squelchCel, gM.squelchFrame, unit->x, unit->y + 10, "squelch");
  return 1;
}

// Shortens the text in place and returns how many of its own characters are left. If the first 5
// reach the width, 4 stay, followed by three dots that are not measured. The buffer needs room for
// the dots beyond the text: at 299 characters that can take 302 units.
u32 VqWinFitText(char16_t* text, i32 width) {
  u32 length = static_cast<u32>(Unicode::strlen(text));
  if (length > 299) {
    text[299] = 0;
    length = 299;
  }
  for (u32 n = 1; n <= length; ++n)
    if (VqWinGetTextWidthN(text, n) >= width) {
      text[n - 1] = 0;
      Unicode::strcat(text, u"...");
      return n - 1;
    }
  return length;
}

void VqWinCompositeDrawName(VqWinComposite* unit) {
  Need(unit, __LINE__);
  if (!(unit->flags & COMPOSITE_NAME)) return;
  const i32 x = unit->x, y = unit->y + 6 + (unit->flags & COMPOSITE_NAME_LOWER ? 15 : 0);
  char16_t text[320] = {};
  // The two flags form a tier from 0 to 3, and hardcore adds 3, so titles are asked for by 1 to 6.
  // Tier 0 has no title and shows the character name for a known edition, else the account name.
  const u32 tier = (unit->flags & COMPOSITE_TITLE_LOW ? 1 : 0) + (unit->flags & COMPOSITE_TITLE_HIGH ? 2 : 0);
  if (!tier) {
    Append(text, 300, IsEdition(unit->product) ? unit->characterName : unit->accountName);
  } else {
    AppendUtf(text, 300,
              VqWinGetTitleString(unit->unitClass, tier + (unit->flags & COMPOSITE_HARDCORE ? 3 : 0),
                                  unit->flags & COMPOSITE_EXPANSION ? 1 : 0));
    Append(text, 300, unit->characterName);
  }
  if (unit->tag[0]) {
    Append(text, 300, u" {");
    Append(text, 300, unit->tag);
    Append(text, 300, u"}");
  }
  // The font is set before fitting, because the widths are measured in the current font, and
  // restored for the caller at the end.
  const FontId before = VqWinSetFont(12);
  VqWinFitText(text, 120);
  const i32 left = x - VqWinGetTextWidth(text) / 2;
  if (unit->unitClass == 18 || unit->unitClass == 20) {
    // Two draws one pixel apart give these two classes an edge in colour 6 up and left of the
    // text.
    VqWinDrawText(text, left - 1, y - 1, 6, 0);
    VqWinDrawText(text, left, y, 3, 0);
  } else {
    VqWinDrawText(text, left, y, unit->flags & COMPOSITE_HARDCORE ? 1 : 0, 0);
  }
  VqWinSetFont(before);
}

void VqWinCompositeDrawInfo(VqWinComposite* unit) {
  Need(unit, __LINE__);
  if (!(unit->flags & COMPOSITE_INFO)) return;
  // The box shows only while the mouse is near the figure: at 400, 300 that is x 370 to 430 and y
  // 220 to 320.
  const PlatRect area{unit->x - 30, unit->y - 80, unit->x + 30, unit->y + 20};
  if (!VqWinIsMouseInRect(&area)) return;
  const FontId before = VqWinSetFont(1);
  char16_t lines[MAXIMUM_NUMBER_OF_EXTRA_DATA_STRINGS][160];
  u32 count = 0;
  auto add = [&](const char16_t* first, const char16_t* second) {
    // Halts before a line would be written past the array, so a new line of text needs a look at
    // the maximum.
    if (count >= MAXIMUM_NUMBER_OF_EXTRA_DATA_STRINGS) ERROR_HALT(__LINE__);
    lines[count][0] = 0;
    Append(lines[count], 160, first);
    if (second) Append(lines[count], 160, second);
    ++count;
  };
  auto characterLines = [&] {
    if (unit->level > 0) {
      char16_t text[160];
      Unicode::sprintfChecked(160, text, Str(5017), "d", unit->level);
      add(text, nullptr);
    }
    if (unit->flags & COMPOSITE_HARDCORE) add(Str(5016), nullptr);
    add(u"Realm: ", unit->realm);
  };
  bool firstSpecial = false;
  if (unit->product == kExpansionEdition) add(u"Expansion", nullptr);
  switch (unit->unitClass) {
    case 19:
      add(u"Moderator", nullptr);
      characterLines();
      break;
    case 20:
      add(u"Sysop", nullptr);
      firstSpecial = true;
      break;
    case 18:
      add(u"Quarrow Rep", nullptr);
      firstSpecial = true;
      break;
    case 23: add(u"Speaker", nullptr); break;
    case 21: add(u"Referee", nullptr); break;
    case 22: add(u"Chat", nullptr); break;
    case 24: add(u"Open Character", nullptr); break;
    default:
      if (IsEdition(unit->product)) characterLines();
      else add(u"Unknown", nullptr);
  }
  add(u"Account Name: ", unit->accountName);
  i32 width = 0, height = 0, firstHeight = 0;
  i32 heights[MAXIMUM_NUMBER_OF_EXTRA_DATA_STRINGS];
  for (u32 i = 0; i < count; ++i) {
    i32 w = 0, h = 0;
    VqWinGetTextSize(lines[i], &w, &h);
    heights[i] = h;
    if (w > width) width = w;
    height += h;
    if (i == 0) firstHeight = h;
  }
  width += 6;
  height += 6;
  i32 left = unit->x - width / 2;
  // Keeps the box within a screen 800 wide. At x 10 and width 106 the left edge would be -43 and
  // becomes 0.
  if (left < 0) left = 0;
  if (left + width > 800) left = 800 - width;
  const i32 bottom = unit->y - 80, top = bottom - height;
  DrawFilledRect(left, top, left + width, bottom, 0, 2);
  i32 baseline = top + 3 + firstHeight;
  for (u32 i = 0; i < count; ++i) {
    const i32 w = VqWinGetTextWidth(lines[i]);
    VqWinDrawText(lines[i], left + (width - w) / 2, baseline, i == 0 && firstSpecial ? 3 : 0, 0);
    // Text is placed by its lower edge, so the step down is the height of the next line, not of
    // the one just drawn. Past the last line no height has been set.
    if (i + 1 < count) baseline += heights[i + 1];
  }
  VqWinSetFont(before);
}

// The caller runs passes 0, 1 and 2 in that order, so no shadow falls on a body and names lie on
// top. The hook runs in addition to the figures, not in their place. Pass 1 moves the animation,
// so it belongs once in a frame.
void VqWinDrawPreviews(u32 pass) {
  const WinControlHooks& hooks = VqWinGetControlHooks();
  if (hooks.drawPreviews) hooks.drawPreviews(pass);
  for (VqWinComposite* u = gM.units; u; u = u->next) {
    if (pass == 0) VqWinCompositeDrawShadow(u);
    if (pass == 1) VqWinCompositeDraw(u, 0xFFFFFFFFu);
    if (pass == 2) {
      VqWinCompositeDrawName(u);
      VqWinCompositeDrawInfo(u);
    }
  }
}

u32 VqWinCompositeCount() {
  u32 n = 0;
  for (VqWinComposite* u = gM.units; u; u = u->next) ++n;
  return n;
}

u32 VqWinCompositeCofNodeCount() {
  u32 n = 0;
  for (CofNode* c = gM.nodes; c; c = c->next) ++n;
  return n;
}

const VqWinCompositeState* VqWinCompositeGetState(const VqWinComposite* unit) {
  // One static record serves every call: the next call overwrites it, so copy the state before
  // asking for another figure.
  static VqWinCompositeState state;
  if (!unit) return nullptr;
  state = VqWinCompositeState{unit->unitClass, unit->createdMode, unit->mode, unit->direction,
                              static_cast<u32>(unit->framePosition), unit->flags, unit->x, unit->y, {}, {}};
  std::memcpy(state.components, unit->appearance, sizeof(state.components));
  std::memcpy(state.colours, unit->colourBytes, sizeof(state.colours));
  return &state;
}

const char* VqWinClassToken(u32 unitClass) { return TokenOf(kClassTokens, unitClass); }
const char* VqWinModeToken(u32 mode) { return TokenOf(kModeTokens, mode); }
const char* VqWinComponentToken(u32 component) { return TokenOf(kComponentTokens, component); }
const char* VqWinWeaponClassToken(u32 weaponClass) { return TokenOf(kWeaponClassTokens, weaponClass); }

// Checks the sizes and component numbers here, once, so that drawing can index the view without
// doing it again. The view points into the image, which has to outlive it.
bool VqWinCofRead(const u8* image, u32 size, const char* name, CofView* view) {
  *view = {};
  if (!image || size < COF_HEADER_SIZE) {
    LogPrintf("Figure %s: %u bytes, shorter than a COF header", name, size);
    return false;
  }
  const u32 layers = image[0], frames = image[1], directions = image[2], version = image[3];
  if (version != COF_VERSION) {
    LogPrintf("Figure %s: COF version %u, not %u", name, version, COF_VERSION);
    return false;
  }
  // A power of two shares no bit with the number below it: 8 & 7 is 0, while 12 & 11 is 8 and is
  // refused.
  if (directions == 0 || directions > 32 || (directions & (directions - 1)) != 0) {
    LogPrintf("Figure %s: %u directions; a COF holds 1, 2, 4, 8, 16 or 32", name, directions);
    return false;
  }
  if (frames == 0 || layers == 0) {
    LogPrintf("Figure %s: a COF of %u layers and %u frames draws nothing", name, layers, frames);
    return false;
  }
  // After the header come the layer records, one byte per frame and the draw order. 8 directions,
  // 10 frames and 5 layers need 400 bytes of order. Longer files are accepted.
  const u64 orderAt = COF_HEADER_SIZE + u64{COF_LAYER_SIZE} * layers + frames;
  const u64 need = orderAt + u64{directions} * frames * layers;
  if (size < need) {
    LogPrintf("Figure %s: %u bytes, its layers and draw order need %llu", name, size,
              static_cast<unsigned long long>(need));
    return false;
  }
  for (u32 l = 0; l < layers; ++l)
    if (image[COF_HEADER_SIZE + COF_LAYER_SIZE * l] >= COMPOSITE_COMPONENTS) {
      LogPrintf("Figure %s: layer %u names component %u", name, l, image[COF_HEADER_SIZE + COF_LAYER_SIZE * l]);
      return false;
    }
  for (u64 i = orderAt; i < need; ++i)
    if (image[i] >= COMPOSITE_COMPONENTS) {
      LogPrintf("Figure %s: the draw order at byte %llu names component %u", name,
                static_cast<unsigned long long>(i), image[i]);
      return false;
    }
  u32 speed;
  // Copied bytewise because the image carries no promise of alignment for a 32-bit read.
  std::memcpy(&speed, image + 24, sizeof(speed));
  *view = {layers, frames, directions, speed, image + COF_HEADER_SIZE, image + orderAt};
  return true;
}

u32 VqWinCofDrawComponent(const CofView& view, u32 direction, u32 frame, u32 i) {
  if (direction >= view.directions || frame >= view.frames || i >= view.layers) return COMPOSITE_COMPONENTS;
  // With 10 frames and 5 layers, direction 2, frame 3 and position 1 give byte (2 x 10 + 3) x 5 +
  // 1 = 116. Arguments out of range return a number no component has.
  return view.drawOrder[(direction * view.frames + frame) * view.layers + i];
}

i32 VqWinCofLayerOf(const CofView& view, u32 component) {
  for (u32 l = 0; l < view.layers; ++l)
    if (view.layerRecords[COF_LAYER_SIZE * l] == component) return static_cast<i32>(l);
  return -1;
}

void VqWinCofLayerWeaponClass(const CofView& view, u32 layer, char out[4]) {
  out[0] = 0;
  if (layer >= view.layers) return;
  const u8* code = view.layerRecords + COF_LAYER_SIZE * layer + 5;
  u32 n = 0;
  // The code ends at a zero, a blank or after three characters, and the output is terminated in
  // each case.
  while (n < 3 && code[n] && code[n] != ' ') {
    out[n] = static_cast<char>(code[n]);
    ++n;
  }
  out[n] = 0;
}

bool VqWinCofPath(char* out, size_t size, u32 unitClass, u32 mode, u32 weaponClass) {
  if (unitClass >= COMPOSITE_CLASSES || mode >= COMPOSITE_MODES || weaponClass >= COMPOSITE_WEAPON_CLASSES) return false;
  const char* root = unitClass < kFirstMonsterClass ? "DATA\\GLOBAL\\CHARS" : "DATA\\GLOBAL\\MONSTERS";
  const char* cls = kClassTokens[unitClass];
  // Class 7, mode 5 and weapon class 1 give DATA\GLOBAL\MONSTERS\RO\COF\ROTNhth.COF.
  int n = std::snprintf(out, size, "%s\\%s\\COF\\%s%s%s.COF", root, cls, cls, kModeTokens[mode],
                        kWeaponClassTokens[weaponClass]);
  // snprintf returns the length the whole path needs, so a path cut short counts as failure.
  return n > 0 && static_cast<size_t>(n) < size;
}

u32 VqWinCofDirectionToGame(u32 direction, u32 directions) {
  if (directions == 0 || directions > 32) return 0;
  // Spreads a COF's directions over the 64 of the game: direction 3 of 8 becomes 24.
  u32 game = direction * kGameDirections / directions;
  return game > kGameDirections ? kGameDirections : game;
}
