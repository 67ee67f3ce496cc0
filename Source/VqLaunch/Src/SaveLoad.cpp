/*
 * Turns character save headers into the byte-string portraits of the character list, and creates,
 * alters and deletes save files. Reading runs from the file's image through SaveHeaderRefusal,
 * which has to accept the bytes before SaveHeaderPortrait indexes into them. The version field
 * selects one of two header layouts, each with its own offsets. A new character is prepared in one
 * shared static header: SaveFileNewHeader fills it, SaveFileNewHeaderSetFlag1 may change it, and
 * SaveFileWriteNew stores the checksum and writes it, in that order.
 */
#include "VqLaunch/Src/SaveLoad.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Tessel/KBytes.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"

namespace {

// Versions from 71 up to, but not including, SAVE_MIN_VERSION use the shorter layout whose offsets
// follow.
constexpr u32 kClassicMinVersion = 71;
constexpr u32 kClassicHeaderBytes = 130;
constexpr u32 kClassicAtFlags = 24;
constexpr u32 kClassicAtClass = 34;
constexpr u32 kClassicAtLevel = 36;
constexpr u32 kClassicAtComponents = 38;
constexpr u32 kClassicAtColours = 54;
constexpr u32 kCodes = 11;
constexpr u32 kClasses = 7;
constexpr u32 kLocalPortraitHeader = 14;

// There is one buffer for all new characters, so a second SaveFileNewHeader call replaces a header
// that has not been written yet.
u8 gNewHeader[SAVE_HEADER_BYTES];
CharacterPortrait gNewPortrait;

// Lays out 34 bytes: a pair at 0, components at 2 to 12, class at 13, colours at 14 to 24, level
// at 25, flags as a pair at 26, a zero pair at 28, three bytes of 255 and a closing zero at 33.
// PortraitReadFields relies on the same positions.
void BuildPortrait(const u8* components, u8 nClass, const u8* colours, u8 level, u32 flags, CharacterPortrait* out) {
  std::memset(out, 0, sizeof(*out));
  u8* p = out->abBytes;
  PortraitPutPair(p, kLocalPortraitHeader);
  std::memcpy(p + 2, components, kCodes);
  // Stored one higher, so class 0 does not become a zero byte inside the string;
  // PortraitReadFields subtracts it again.
  p[13] = static_cast<u8>(nClass + 1);
  std::memcpy(p + 14, colours, kCodes);
  p[25] = level;
  // The pair carries 14 bits, so flag bits 14 and 15 do not reach the portrait.
  PortraitPutPair(p + 26, flags & 0xFFFF);
  PortraitPutPair(p + 28, 0);
  p[30] = p[31] = p[32] = 255;
  p[33] = 0;
  out->nLength = CHARACTER_PORTRAIT_LOCAL;
}

// The folder the save of the name lives in, as a host path ending in '/'.
std::string SaveFolder(const char* name) {
  const std::string path = PlrSaveFilePath(name);
  // The four extra characters are the ".vqs" ending. For "Bob" the tail is 7 long, so "/s/Bob.vqs"
  // leaves "/s/".
  const std::size_t tail = std::strlen(name) + 4;
  return path.size() < tail ? std::string() : path.substr(0, path.size() - tail);
}

// Letters, and '-' or '_' past the first place: the creation's characters.
bool NameCharactersOk(const char* name) {
  // Dots, slashes and digits all fail. An empty name passes, so the caller has to deal with that
  // case itself.
  for (const char* c = name; *c; ++c) {
    const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
    if (!letter && !((*c == '-' || *c == '_') && c != name)) return false;
  }
  return true;
}

bool SameNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// The low seven bits go first. 300 becomes 172 (44 + 128) and 130 (2 + 128), and PortraitGetPair
// returns 2 * 128 + 44 = 300. Neither byte can be zero, and bits above the 14th are dropped.
void PortraitPutPair(u8* out, u32 value) {
  out[0] = static_cast<u8>((value & 127) | 128);
  out[1] = static_cast<u8>(((value >> 7) & 127) | 128);
}

u32 PortraitGetPair(const u8* in) { return (in[1] & 127u) * 128u + (in[0] & 127u); }

// Takes no length, so the caller must know that at least PORTRAIT_FIXED bytes are there. Only 11
// of the 16 slots in each array are copied; the other five keep 255.
void PortraitReadFields(const u8* p, PortraitFields* out) {
  constexpr u32 kCodes = 11;
  std::memset(out->components, 255, sizeof(out->components));
  std::memset(out->colours, 255, sizeof(out->colours));
  std::memcpy(out->components, p + 2, kCodes);
  // A stored 0 wraps to 255 here, which is not one of the seven classes.
  out->charClass = static_cast<u8>(p[13] - 1);
  std::memcpy(out->colours, p + 14, kCodes);
  out->level = p[25];
  out->flags = static_cast<u16>(PortraitGetPair(p + 26));
  out->word2 = static_cast<u16>(PortraitGetPair(p + 28));
  out->ladder = p[30] == 255 ? 0 : p[30];
  out->byte2 = p[31] == 255 ? 0 : p[31];
  out->byte3 = p[32] == 255 ? 0 : p[32];
}

// Each length test comes before the reads it covers: 8 bytes for the magic and version, then the
// full header of the layout that the version selects. Moving a read ahead of its test would read
// past a short file.
const char* SaveHeaderRefusal(const u8* bytes, u32 length) {
  if (length < 8) return "shorter than 8 bytes";
  if (KLoad32(bytes + SAVE_AT_MAGIC) != SAVE_MAGIC) return "not a save file";
  const u32 version = KLoad32(bytes + SAVE_AT_VERSION);
  u8 nClass = 0;
  if (version >= SAVE_MIN_VERSION && version <= SAVE_VERSION) {
    if (length < SAVE_HEADER_BYTES) return "cut short";
    nClass = bytes[SAVE_AT_CLASS];
  } else if (version >= kClassicMinVersion && version < SAVE_MIN_VERSION) {
    if (length < kClassicHeaderBytes) return "cut short";
    nClass = bytes[kClassicAtClass];
  } else {
    return "unknown version";
  }
  // The server refuses such a class: listing it would only lead to a refusal.
  if (nClass >= kClasses) return "unknown class";
  return nullptr;
}

void SaveHeaderPortrait(const u8* bytes, CharacterPortrait* out) {
  const bool current = KLoad32(bytes + SAVE_AT_VERSION) >= SAVE_MIN_VERSION;
  const u8* components = bytes + (current ? SAVE_AT_APPEARANCE : kClassicAtComponents);
  // A first component of zero means the header has no appearance, so the new-character set stands
  // in for all eleven.
  if (components[0] == 0) components = SAVE_NEW_COMPONENTS;
  const u8* colours = bytes + (current ? SAVE_AT_COLOURS : kClassicAtColours);
  const u8 nClass = bytes[current ? SAVE_AT_CLASS : kClassicAtClass];
  const u8 level = bytes[current ? SAVE_AT_LEVEL : kClassicAtLevel];
  // The older layout's flags are read as 16 bits here, the current one's as 32.
  const u32 flags = current ? KLoad32(bytes + SAVE_AT_CHAR_FLAGS) : static_cast<u32>(KLoad16(bytes + kClassicAtFlags));
  BuildPortrait(components, nClass, colours, level, flags, out);
}

bool SaveHeaderReadPortrait(const char* name, CharacterPortrait* out) {
  if (!name || !name[0]) FatalMessageBox("The save header reader was given no character name.");
  // Static storage keeps the large image off the stack, with one copy per thread that the next
  // call overwrites. The portrait is built by copying, so nothing in it points back here.
  static thread_local u8 image[SAVE_IMAGE_MAX];
  const u32 got = PlrSaveReadFile(name, image, sizeof(image));
  const char* why = got == 0 ? "unreadable or empty" : SaveHeaderRefusal(image, got);
  if (why) {
    LogPrintf("Launcher: save %s.vqs skipped: %s", name, why);
    return false;
  }
  SaveHeaderPortrait(image, out);
  return true;
}

void SaveFileNewHeader(const char* name, u8 nClass, CharacterPortrait* out, u32 flags) {
  u32 charFlags = flags | SAVE_CHAR_NEW;
  if (nClass == 5 || nClass == 6) charFlags |= SAVE_CHAR_EXPANSION;
  const std::vector<u8> image = PlrSaveNewCharacterImage(nClass, name, charFlags);
  // Only the header part of the generated image is kept, and the image must be at least that long.
  std::memcpy(gNewHeader, image.data(), SAVE_HEADER_BYTES);
  static const u8 kNoColours[kCodes] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  BuildPortrait(SAVE_NEW_COMPONENTS, nClass, kNoColours, 1, charFlags, &gNewPortrait);
  if (out) *out = gNewPortrait;
}

// Changes only gNewHeader. The portrait was built and handed out earlier by SaveFileNewHeader, so
// it does not show this bit.
void SaveFileNewHeaderSetFlag1(int on) {
  if (!on) return;
  KStore32(gNewHeader + SAVE_AT_CHAR_FLAGS, KLoad32(gNewHeader + SAVE_AT_CHAR_FLAGS) | 2u);
}

bool SaveFileWriteNew(const char* name) {
  // Stored last because the flag change above alters bytes that the checksum covers. The file
  // written is the header alone.
  PlrSaveStoreChecksum(gNewHeader, SAVE_HEADER_BYTES);
  return PlrSaveWriteFile(name, gNewHeader, SAVE_HEADER_BYTES) != 0;
}

namespace {
u64 (*gFreeBytesHook)() = nullptr;
}  // namespace

// Passing null goes back to asking the disk.
void SaveFolderSetFreeBytesHook(u64 (*hook)()) { gFreeBytesHook = hook; }

// A full disk and a failed query both give 0, so a caller cannot tell them apart.
u64 SaveFolderFreeBytes() {
  if (gFreeBytesHook) return gFreeBytesHook();
  char folder[PLAT_MAX_PATH];
  if (!SysGetSavePath(folder, sizeof(folder))) return 0;
  const std::string host = PlatPathToHost(folder);
  u64 bytes = 0;
  return !host.empty() && PlatDiskFreeBytes(host.c_str(), &bytes) ? bytes : 0;
}

bool SaveFileSetExpansion(const char* name) {
  const std::string path = PlrSaveFilePath(name);
  u64 size = 0;
  // Only whole files are rewritten: a longer one would lose its tail.
  if (path.empty() || !PlatFileSize(path.c_str(), &size) || size > SAVE_IMAGE_MAX) return false;
  static thread_local u8 image[SAVE_IMAGE_MAX];
  const u32 got = PlrSaveReadFile(name, image, sizeof(image));
  if (got < 8 || KLoad32(image + SAVE_AT_MAGIC) != SAVE_MAGIC) return false;
  // Each layout has its own flags offset and minimum length, and the length is tested before the
  // flags are touched. Only the current layout gets a new checksum.
  if (KLoad32(image + SAVE_AT_VERSION) < SAVE_MIN_VERSION) {
    if (got < kClassicHeaderBytes) return false;
    KStore32(image + kClassicAtFlags, KLoad32(image + kClassicAtFlags) | SAVE_CHAR_EXPANSION);
  } else {
    if (got < SAVE_HEADER_BYTES) return false;
    KStore32(image + SAVE_AT_CHAR_FLAGS, KLoad32(image + SAVE_AT_CHAR_FLAGS) | SAVE_CHAR_EXPANSION);
    // The checksum runs over all got bytes read, not just the header, and must follow the flag
    // change.
    PlrSaveStoreChecksum(image, got);
  }
  return PlrSaveWriteFile(name, image, got) != 0;
}

void SaveFilesDelete(const char* name, const char* realm) {
  if (!name || !name[0]) FatalMessageBox("The save file deleter was given no character name.");
  if (!realm) realm = "";
  // The realm becomes part of the folder path, so separators and ".." in it are refused. The name
  // has to pass the stricter character test.
  if (!NameCharactersOk(name) || std::strchr(realm, '/') || std::strchr(realm, '\\') || std::strstr(realm, "..")) {
    LogPrintf("Launcher: the files of %s%s%s were not deleted: the name could reach outside the save folder", name,
              realm[0] ? " on " : "", realm);
    return;
  }
  std::string folder = SaveFolder(name);
  if (folder.empty()) return;
  if (realm[0]) {
    folder += realm;
    folder += '/';
    PlatMakeDirs(folder.c_str());
  }
  // Every pass either deletes one file and lists the folder afresh, or returns, so the loop ends
  // once no match is left.
  for (;;) {
    std::vector<PlatDirEntry> entries;
    if (!PlatListDirectory(folder.c_str(), &entries)) return;
    bool deleted = false;
    for (const PlatDirEntry& e : entries) {
      // Only the part before the first dot is compared. For "Bob", both "bob.vqs" and "Bob.a.b"
      // match while "Bobby.vqs" does not; a file named just "Bob" is passed over by the next test.
      if (e.isDirectory || !SameNoCase(e.name.substr(0, e.name.find('.')), name)) continue;
      if (e.name.find('.') == std::string::npos) continue;
      if (!PlatDeleteFile((folder + e.name).c_str())) {
        LogPrintf("Launcher: %s%s could not be deleted", folder.c_str(), e.name.c_str());
        return;
      }
      deleted = true;
      break;  // the search starts again after every delete
    }
    if (!deleted) return;
  }
}
