/*
 * Starts and stops the codec's parts and turns a unit's CelContext into the base name and path of
 * its graphic. One setting, gCompressedData, steers the choice between animation and cel files for
 * the extension, name and path functions, so it should be settled before names are built. Name and
 * path are made in two steps that share the context: both may set bit 0 of dwCelFlags to mark an
 * animation file, and the lists of exceptions below keep certain graphics as cel files in both.
 */
#include "media/VqCMPApi.h"

#include <cstdio>
#include <cstring>

#include "Source/Corbel/Src/ErrorManager.h"
#include "Source/Corbel/Src/SysInfo.h"
#include "Tessel/KReg.h"
#include "Tessel/KStr.h"
#include "media/GfxHash.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPSprite.h"
#include "media/VqCMPVcc.h"

namespace {

u32 gCompressedData = 1;
u32 gLowMemory = 0;

enum : u32 { UNIT_PLAYER = 0, UNIT_MONSTER = 1, UNIT_OBJECT = 2, UNIT_MISSILE = 3, UNIT_ITEM = 4, UNIT_OVERLAY = 6 };
constexpr u32 kPlainOverlay = 122;  // the one overlay kept as a cel file

bool IsOneOf(u32 value, const u32* list, u32 count) {
  for (u32 i = 0; i < count; ++i)
    if (list[i] == value) return true;
  return false;
}

// Monster graphics kept as cel files: always, or in mode 0 only.
bool MonsterIsCel(u32 classId, u32 mode) {
  // The counts passed below are the lengths of these two lists and must change with them.
  static const u32 always[] = {242, 251, 367, 521, 704};
  static const u32 inModeZero[] = {243, 284, 333, 544, 559, 570, 705, 709};
  return IsOneOf(classId, always, 5) || (mode == 0 && IsOneOf(classId, inModeZero, 8));
}

bool ObjectIsCel(u32 classId) { return classId == 342 || classId == 563; }

// Up to three characters of a token, ending at its first blank or NUL; true
// when a NUL ended it (which ends a base name).
bool TokenText(u32 token, char* out, u32* length) {
  *length = 0;
  // Reads from the low byte up and ignores the fourth, so out needs 4 bytes. A token holding H, D
  // and a blank gives "HD" and false, and a name goes on with the next token.
  for (u32 i = 0; i < 3; ++i) {
    const char c = static_cast<char>(token >> (8 * i));
    if (c == 0) {
      out[*length] = 0;
      return true;
    }
    if (c == ' ') break;
    out[(*length)++] = c;
  }
  out[*length] = 0;
  return false;
}

// Formats into the 260-byte destination; false, with it emptied, when it does not fit.
template <typename... A>
bool Format(char* destination, const char* format, A... args) {
  const int n = std::snprintf(destination, SPRITE_PATH_SIZE, format, args...);
  // snprintf returns the length the whole text needs, so 260 or more means it was cut.
  if (n < 0 || n >= static_cast<int>(SPRITE_PATH_SIZE)) {
    destination[0] = 0;
    return false;
  }
  return true;
}

}  // namespace

void VqCMPInit(PoolSystem* pool, u32 spriteLimit, u32 headerCapacity, u32 availableMemory) {
  VqCMPVccStartup();
  u32 available = availableMemory;
  if (!available) {
    const SysInfoRecord* info = SysGetSystemInfo();
    if (!info) ERROR_HALT(__LINE__);
    // Physical memory below the reserve counts as 0 instead of wrapping round. With the two
    // constants a machine needs at least 78643200 bytes to stay clear of the low-memory flag.
    available = info->totalPhysicalMemory > CMP_RESERVED_MEMORY ? info->totalPhysicalMemory - CMP_RESERVED_MEMORY : 0;
  }
  gLowMemory = available < CMP_LOW_MEMORY ? 1 : 0;
  VqCMPSpriteCacheStart(pool, spriteLimit, headerCapacity);
}

void VqCMPShutdown(u32 release) {
  // The reverse of the start: the caches stop while the decoder is still up.
  VqCMPSpriteCacheStop(release);
  VqCMPVccShutdown();
}

// The setting is read first so that an allow of 0 wins over it; a nonzero allow does not turn on
// what the setting turned off.
void VqCMPSetCompressedData(u32 allow) {
  KRegLoadValue("Vharune II", "CompressedData", 0, &gCompressedData);
  if (!allow) gCompressedData = 0;
}

u32 VqCMPGetCompressedData() { return gCompressedData; }
u32 VqCMPIsLowMemory() { return gLowMemory; }

const char* VqCMPGetCelExtension(u32 wantAnimation) { return wantAnimation && gCompressedData ? ".vcc" : ".vc6"; }

u32 VqCMPAppendCelExtension(char* destination, u32 size, u32 wantAnimation, const char* format, const char* argument) {
  if (!destination || !format || size == 0) ERROR_HALT(__LINE__);
  const int n = std::snprintf(destination, size, format, argument);
  const char* extension = VqCMPGetCelExtension(wantAnimation);
  // The size has to hold the closing NUL too: with 8 bytes, "abc" plus ".vc6" takes 7 characters
  // and fits, while "abcd" makes 8 and is refused.
  if (n < 0 || static_cast<u64>(n) + std::strlen(extension) >= size) {
    destination[0] = 0;
    return 0;
  }
  std::memcpy(destination + n, extension, std::strlen(extension) + 1);
  return 1;
}

u32 VqCMPBuildSpriteName(CelContext* c, char* destination) {
  if (!c || !destination) ERROR_HALT(__LINE__);
  destination[0] = 0;
  const CelUnitInfo& u = c->tUnitInfo;
  bool animation = false;
  switch (u.eUnitType) {
    case UNIT_PLAYER:
    case UNIT_MONSTER:
    case UNIT_OBJECT: {
      const u32 tokens[5] = {u.dwUnitToken, u.dwComponentToken, u.dwStyleToken, u.dwModeToken, u.dwWClassToken};
      u32 at = 0;
      for (u32 token : tokens) {
        u32 n = 0;
        const bool ended = TokenText(token, destination + at, &n);
        // The next token starts on the NUL just written, so the parts join without a gap.
        at += n;
        if (ended) break;
      }
      // An empty first token leaves no name, whatever the other tokens hold.
      if (at == 0) return 0;
      animation = u.eUnitType == UNIT_PLAYER || (u.eUnitType == UNIT_MONSTER && !MonsterIsCel(u.nClassId, u.nMode)) ||
                  (u.eUnitType == UNIT_OBJECT && !ObjectIsCel(u.nClassId));
      break;
    }
    case UNIT_MISSILE:
    case UNIT_ITEM:
    case UNIT_OVERLAY:
      if (!u.pszFileName || (u.eUnitType == UNIT_OVERLAY && !(u.bUnitFlags & 2))) return 0;
      if (!Format(destination, "%s", u.pszFileName) || !destination[0]) return 0;
      animation = u.eUnitType == UNIT_MISSILE || (u.eUnitType == UNIT_OVERLAY && u.nOverlayId != kPlainOverlay);
      break;
    default:
      return 0;
  }
  // When this does not apply the bit stays as the caller had it.
  if (animation && gCompressedData) c->dwCelFlags |= 1;
  return 1;
}

u32 VqCMPBuildSpritePath(CelContext* c, const char* baseName, char* destination) {
  if (!c || !baseName || !destination) ERROR_HALT(__LINE__);
  destination[0] = 0;
  if (!baseName[0]) return 0;
  const CelUnitInfo& u = c->tUnitInfo;
  switch (u.eUnitType) {
    case UNIT_ITEM:
      // Items have a path in modes 3 and 4 only, and it names a cel file whatever the setting.
      if (u.nMode != 3 && u.nMode != 4) return 0;
      return Format(destination, "%s\\items\\%s.vc6", "DATA\\GLOBAL", baseName);
    case UNIT_OVERLAY:
      if (!(u.bUnitFlags & 2)) return 0;
      if (u.nOverlayId == kPlainOverlay) return Format(destination, "%s\\%s.vc6", "DATA\\GLOBAL\\OVERLAYS", baseName);
      [[fallthrough]];
    case UNIT_MISSILE: {
      // The path is built from the context's file name; for these units baseName only has to be
      // non-empty.
      if (!u.pszFileName) return 0;
      const char* root = u.eUnitType == UNIT_MISSILE ? "DATA\\GLOBAL\\MISSILES" : "DATA\\GLOBAL\\OVERLAYS";
      if (gCompressedData) {
        if (!Format(destination, "%s\\%s.vcc", root, u.pszFileName)) return 0;
        c->dwCelFlags |= 1;
        return 1;
      }
      return Format(destination, "%s\\%s.vc6", root, u.pszFileName);
    }
    case UNIT_PLAYER:
    case UNIT_MONSTER:
    case UNIT_OBJECT: {
      bool animation = gCompressedData != 0;
      // VqCMPBuildSpriteName sets the animation bit for players without looking at this name, so
      // the bit is taken back here.
      if (animation && KStrCompareNoCase(baseName, "OYTRlitTNhth", KSTR_UNBOUNDED) == 0) {
        animation = false;
        c->dwCelFlags &= ~1u;
      }
      const char* root = "DATA\\GLOBAL\\CHARS";
      if (u.eUnitType == UNIT_MONSTER) {
        root = "DATA\\GLOBAL\\MONSTERS";
        if (MonsterIsCel(u.nClassId, u.nMode)) animation = false;
      } else if (u.eUnitType == UNIT_OBJECT) {
        root = "DATA\\GLOBAL\\OBJECTS";
        if (ObjectIsCel(u.nClassId)) animation = false;
      }
      char unit[4], component[4];
      u32 n = 0;
      TokenText(u.dwUnitToken, unit, &n);
      TokenText(u.dwComponentToken, component, &n);
      if (!Format(destination, animation ? "%s\\%s\\%s\\%s.vcc" : "%s\\%s\\%s\\%s.vc6", root, unit, component,
                  baseName))
        return 0;
      // Set after the path has been formatted, so a path that does not fit leaves the bit alone.
      if (animation) c->dwCelFlags |= 1;
      return 1;
    }
    default:
      return 0;
  }
}
