#include <cstdio>
#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "VqWin/Src/VqWinComposite.h"

namespace {

constexpr const char* kClassTokens[COMPOSITE_CLASSES] = {"AM", "SO", "NE", "PA", "BA", "DZ", "AI", "RO", "RH",
                                                         "RH", "O1", "O2", "O3", "O4", "MD", "O9", "OY", "OY",
                                                         "O5", "O7", "O8", "O6", "O0", "TC", "RO"};
constexpr const char* kModeTokens[COMPOSITE_MODES] = {"DT", "NU", "WL", "RN", "GH", "TN", "TW", "A1", "A2", "BL",
                                                      "SC", "TH", "KK", "S1", "S2", "S3", "S4", "DD", "GH", "GH"};
constexpr const char* kComponentTokens[COMPOSITE_COMPONENTS] = {"HD", "TR", "LG", "RA", "LA", "RH", "LH", "SH",
                                                                "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"};
constexpr const char* kWeaponClassTokens[COMPOSITE_WEAPON_CLASSES] = {
    "", "hth", "1ht", "2ht", "1hs", "2hs", "bow", "xbw", "stf", "1js", "1jt", "1ss", "1st", "ht1", "ht2"};
constexpr u32 kFirstMonsterClass = 7;
constexpr u32 kGameDirections = 64;

template <size_t N>
const char* TokenOf(const char* const (&table)[N], u32 index) {
  return index < N ? table[index] : "";
}

}  // namespace

const char* VqWinClassToken(u32 unitClass) { return TokenOf(kClassTokens, unitClass); }
const char* VqWinModeToken(u32 mode) { return TokenOf(kModeTokens, mode); }
const char* VqWinComponentToken(u32 component) { return TokenOf(kComponentTokens, component); }
const char* VqWinWeaponClassToken(u32 weaponClass) { return TokenOf(kWeaponClassTokens, weaponClass); }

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
  if (directions == 0 || directions > 32 || (directions & (directions - 1)) != 0) {
    LogPrintf("Figure %s: %u directions; a COF holds 1, 2, 4, 8, 16 or 32", name, directions);
    return false;
  }
  if (frames == 0 || layers == 0) {
    LogPrintf("Figure %s: a COF of %u layers and %u frames draws nothing", name, layers, frames);
    return false;
  }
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
  std::memcpy(&speed, image + 24, sizeof(speed));
  *view = {layers, frames, directions, speed, image + COF_HEADER_SIZE, image + orderAt};
  return true;
}

u32 VqWinCofDrawComponent(const CofView& view, u32 direction, u32 frame, u32 i) {
  if (direction >= view.directions || frame >= view.frames || i >= view.layers) return COMPOSITE_COMPONENTS;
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
  int n = std::snprintf(out, size, "%s\\%s\\COF\\%s%s%s.COF", root, cls, cls, kModeTokens[mode],
                        kWeaponClassTokens[weaponClass]);
  return n > 0 && static_cast<size_t>(n) < size;
}

u32 VqWinCofDirectionToGame(u32 direction, u32 directions) {
  if (directions == 0 || directions > 32) return 0;
  u32 game = direction * kGameDirections / directions;
  return game > kGameDirections ? kGameDirections : game;
}
