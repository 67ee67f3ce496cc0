/*
 * Moves device candidates between the gVidTestCandidates array and one registry key that can exist
 * under both the user's and the machine's hive. The chosen device goes under plain value names and
 * the slots under numbered ones, so neither set overwrites the other. Detection has to fill the
 * array before a write, and a load overwrites it field by field. vendorId and deviceId are not
 * stored, so a load leaves them as they were.
 */
#include "VqVidTst/VidTestConfig.h"

#include <cstdio>
#include <cstring>

#include "Platform/PlatRegistry.h"

VidTestCandidate gVidTestCandidates[kVidTestSlots];

namespace {

constexpr const char* kKey = "SOFTWARE\\Quarrow Entertainment\\Vharune II\\VideoConfig";

// Values of a slot: "Name%d".
struct SlotName {
  // Room for the longest name used here: "DeviceName4" takes 12 bytes with its zero. The temporary
  // lives until the full call expression ends, so its text can be passed straight on.
  char text[32];
  SlotName(const char* base, u32 slot) { std::snprintf(text, sizeof(text), "%s%u", base, slot); }
};

void WriteChoice(PlatHive hive, u32 renderer, const VidTestCandidate& c) {
  PlatRegKey* key = nullptr;
  if (PlatRegCreateKey(hive, kKey, &key) != 0 || !key) return;
  PlatRegSetValue(key, "Render", PLAT_REG_DWORD, &renderer, 4);
  PlatRegSetValue(key, "DeviceName", PLAT_REG_SZ, c.name, static_cast<u32>(strnlen(c.name, 255) + 1));
  PlatRegSetValue(key, "dwFlags", PLAT_REG_DWORD, &c.flags, 4);
  PlatRegSetValue(key, "GUID", PLAT_REG_BINARY, c.guid, 16);
  PlatRegCloseKey(key);
}

void StoreSlot(PlatHive hive, u32 slot, const VidTestCandidate& c) {
  PlatRegKey* key = nullptr;
  if (PlatRegCreateKey(hive, kKey, &key) != 0 || !key) return;
  PlatRegSetValue(key, SlotName("DeviceName", slot).text, PLAT_REG_SZ, c.name,
                  static_cast<u32>(strnlen(c.name, 255) + 1));
  PlatRegSetValue(key, SlotName("dwFlags", slot).text, PLAT_REG_DWORD, &c.flags, 4);
  PlatRegSetValue(key, SlotName("Recommend", slot).text, PLAT_REG_DWORD, &c.recommend, 4);
  PlatRegSetValue(key, SlotName("GUID", slot).text, PLAT_REG_BINARY, c.guid, 16);
  PlatRegCloseKey(key);
}

// Reads what the key holds of the slot (a value of another size is left
// out); true when it read a recommendation of 2.
bool LoadSlot(PlatHive hive, u32 slot, VidTestCandidate& c) {
  PlatRegKey* key = nullptr;
  if (PlatRegOpenKey(hive, kKey, PLAT_KEY_READ, &key) != 0 || !key) return false;
  u32 type = 0, size = sizeof(c.name);
  char name[sizeof(c.name)];
  if (PlatRegQueryValue(key, SlotName("DeviceName", slot).text, &type, name, &size) == 0) {
    // size now holds the stored length: 8 for an unterminated "software" puts the zero at index 8,
    // while a full 256 puts it at 255 and drops the last character.
    name[size < sizeof(name) ? size : sizeof(name) - 1] = 0;  // stored unterminated or at full length
    std::memcpy(c.name, name, sizeof(name));
  }
  u32 word = 0;
  // The query writes the stored length back into size, so it is set again before each call.
  size = 4;
  if (PlatRegQueryValue(key, SlotName("dwFlags", slot).text, &type, &word, &size) == 0 && size == 4) c.flags = word;
  size = 4;
  bool recommended = false;
  if (PlatRegQueryValue(key, SlotName("Recommend", slot).text, &type, &word, &size) == 0 && size == 4) {
    c.recommend = static_cast<i32>(word);
    recommended = c.recommend == 2;
  }
  u8 guid[16];
  size = 16;
  if (PlatRegQueryValue(key, SlotName("GUID", slot).text, &type, guid, &size) == 0 && size == 16)
    std::memcpy(c.guid, guid, 16);
  PlatRegCloseKey(key);
  return recommended;
}

}  // namespace

void VidTestWriteRenderChoice(u32 renderer, u32 slot) {
  if (slot >= kVidTestSlots) return;
  WriteChoice(PLAT_HKEY_CURRENT_USER, renderer, gVidTestCandidates[slot]);
  WriteChoice(PLAT_HKEY_LOCAL_MACHINE, renderer, gVidTestCandidates[slot]);
}

void VidTestStoreRecommendation(u32 slot) {
  if (slot >= kVidTestSlots) return;
  StoreSlot(PLAT_HKEY_LOCAL_MACHINE, slot, gVidTestCandidates[slot]);
  StoreSlot(PLAT_HKEY_CURRENT_USER, slot, gVidTestCandidates[slot]);
}

u32 VidTestLoadRecommendations() {
  u32 found = 0;
  for (u32 slot = 0; slot < kVidTestSlots; ++slot) {
    VidTestCandidate& c = gVidTestCandidates[slot];
    if (LoadSlot(PLAT_HKEY_CURRENT_USER, slot, c)) found = 1;
    // Machine values overwrite the user's for the same slot. If the first 2 is the user's in slot
    // 2, slots 0 and 1 are read from both hives and 2 to 4 from the user alone.
    if (!found && LoadSlot(PLAT_HKEY_LOCAL_MACHINE, slot, c)) found = 1;
  }
  return found;
}
