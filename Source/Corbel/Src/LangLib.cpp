/*
 * Reads language libraries, which hold message texts and accelerator tables, and keeps one of them
 * loaded for the program. LangLibOpen reads a file and LangLibDecode copies the bytes into an
 * image of its own. Both run Check first, and the lookups rely on it instead of testing offsets
 * again. LanguageResourceLoad chooses the library and registers the message source, and
 * LanguageResourceUnload takes both back. One lock guards the pointers to the loaded library.
 */
#include "Corbel/Src/LangLib.h"

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LangLibFormat.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatPath.h"
#include "Tessel/KReg.h"
#include "Tessel/KStr.h"
#include "Tessel/KBytes.h"

// Points back to its library so that a table alone is enough to reach its entries. The first field
// is an index into the entry array shared by the tables, not a byte offset.
struct LangAccelTable {
  const LangLibrary* library;
  u32 resourceId;
  u32 first;
  u32 count;
};

// Owns the image and the decoded table array, which is null when there are no tables. The fields
// ending in "At" are byte offsets into the image, where messages and entries are read in place.
struct LangLibrary {
  u8* image;
  u32 size;
  u32 messageCount;
  u32 messagesAt;
  u32 entriesAt;
  u32 textAt;
  u32 tableCount;
  LangAccelTable* tables;
};

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr const char* kLibrarySetting = "LNG File";
constexpr const char* kNoLibraryText = "Unable to start LNG manager.";
constexpr const char* kMissingText = "Stupid Lng error.";


// Field offsets of the records (LangLibFormat.h).
constexpr u32 kHeaderMagic = 0, kHeaderVersion = 4, kHeaderSize = 6, kHeaderMessages = 8, kHeaderTables = 12,
              kHeaderEntries = 16, kHeaderTextBytes = 20;
constexpr u32 kMessageId = 0, kMessageOffset = 4, kMessageLength = 8;
constexpr u32 kTableId = 0, kTableFirst = 4, kTableCount = 8;
constexpr u32 kEntryFlags = 0, kEntryKey = 2, kEntryCommand = 4, kEntryReserved = 6;
// These asserts tie the last field of each record to the record's size, so a changed layout fails
// to build.
static_assert(kHeaderTextBytes + 4 == LANG_LIB_HEADER_SIZE, "the header is 24 bytes");
static_assert(kMessageLength + 4 == LANG_LIB_MESSAGE_SIZE, "a message record is 12 bytes");
static_assert(kTableCount + 4 == LANG_LIB_TABLE_SIZE, "a table record is 12 bytes");
static_assert(kEntryReserved + 2 == LANG_LIB_ENTRY_SIZE, "an accelerator entry is 8 bytes");

// Every field checked against the image; the reason for the log when refused.
bool Check(const u8* p, u32 size, const char** why) {
  auto refuse = [why](const char* reason) {
    *why = reason;
    return false;
  };
  if (size < LANG_LIB_HEADER_SIZE) return refuse("shorter than its header");
  if (std::memcmp(p + kHeaderMagic, LANG_LIB_MAGIC, 4) != 0) return refuse("not a language library");
  if (KLoad16(p + kHeaderVersion) != LANG_LIB_VERSION) return refuse("an unknown version");
  if (KLoad16(p + kHeaderSize) != LANG_LIB_HEADER_SIZE) return refuse("a wrong header size");
  // Held in 64 bits so that large counts cannot wrap and pass the size test below.
  const u64 messages = KLoad32(p + kHeaderMessages), tables = KLoad32(p + kHeaderTables),
            entries = KLoad32(p + kHeaderEntries), textBytes = KLoad32(p + kHeaderTextBytes);
  const u64 textAt =
      LANG_LIB_HEADER_SIZE + messages * LANG_LIB_MESSAGE_SIZE + tables * LANG_LIB_TABLE_SIZE + entries * LANG_LIB_ENTRY_SIZE;
  // Two messages, one table and three entries put the text at 24 + 24 + 12 + 24 = 84, so 40 text
  // bytes need a size of exactly 124. This must come before the loops, as it proves that the
  // records they walk lie inside the image.
  if (textAt + textBytes != size) return refuse("counts that do not match its size");
  const u8* text = p + textAt;

  const u8* m = p + LANG_LIB_HEADER_SIZE;
  for (u64 i = 0; i < messages; ++i, m += LANG_LIB_MESSAGE_SIZE) {
    // Ids must rise strictly, which also refuses duplicates. The binary search in
    // LangLibGetMessage depends on this order.
    if (i > 0 && KLoad32(m + kMessageId) <= KLoad32(m - LANG_LIB_MESSAGE_SIZE + kMessageId))
      return refuse("message ids out of order");
    const u64 offset = KLoad32(m + kMessageOffset), length = KLoad32(m + kMessageLength);
    if (length == 0 || offset + length > textBytes) return refuse("a message text outside the text area");
    // The texts are handed out as C strings, so a NUL inside one would cut it short.
    if (std::memchr(text + offset, 0, length)) return refuse("a message text with a NUL byte");
  }
  const u8* t = m;
  // The tables must cover the entries in order, without gaps or overlaps. With counts 2 and 3 they
  // start at 0 and 2, and the entry count must be 5.
  u64 next = 0;
  for (u64 i = 0; i < tables; ++i, t += LANG_LIB_TABLE_SIZE) {
    if (i > 0 && KLoad32(t + kTableId) <= KLoad32(t - LANG_LIB_TABLE_SIZE + kTableId))
      return refuse("accelerator tables out of order");
    const u64 count = KLoad32(t + kTableCount);
    if (KLoad32(t + kTableFirst) != next || count == 0 || next + count > entries)
      return refuse("an accelerator table outside its entries");
    next += count;
  }
  if (next != entries) return refuse("accelerator entries that no table holds");
  const u8* e = t;
  for (u64 i = 0; i < entries; ++i, e += LANG_LIB_ENTRY_SIZE) {
    if ((KLoad16(e + kEntryFlags) & ~LANG_ACCEL_ALL_FLAGS) || KLoad16(e + kEntryKey) == 0 ||
        KLoad16(e + kEntryReserved) != 0)
      return refuse("a damaged accelerator entry");
  }
  return true;
}

const u8* MessageRecord(const LangLibrary* l, u32 index) {
  return l->image + l->messagesAt + static_cast<u64>(index) * LANG_LIB_MESSAGE_SIZE;
}

// ---- the program's library -----------------------------------------------------------

PlatCritSect& Lock() {
  // Never freed, so the lock stays usable while the process exits.
  static auto* lock = new PlatCritSect();
  return *lock;
}
char gName[PLAT_MAX_PATH];
LangLibrary* gLibrary = nullptr;
// Points into gLibrary's table array, so both are set and cleared together under the lock.
const LangAccelTable* gAccelerators = nullptr;

bool IsBareName(const char* name) { return !std::strchr(name, '\\') && !std::strchr(name, '/'); }

bool GameFileExists(const std::string& gamePath) {
  std::string host = PlatPathToHost(gamePath.c_str());
  return !host.empty() && PlatIsRegularFile(host.c_str());
}

// Loads a library by name as the system loads a library file: a bare name
// from the install folder, the program's folder or the current one (the first
// that holds it), any other name as given.
LangLibrary* OpenByName(const char* name) {
  if (!name[0]) return nullptr;
  if (!IsBareName(name)) return GameFileExists(name) ? LangLibOpen(name) : nullptr;
  char folder[PLAT_MAX_PATH];
  // The first folder holding the file decides. If LangLibOpen refuses that file the result is
  // null, and the later folders are not tried.
  if (SysGetInstallPath(folder, sizeof(folder)) && GameFileExists(std::string(folder) + name))
    return LangLibOpen((std::string(folder) + name).c_str());
  if (SysGetProgramFolder(folder, sizeof(folder)) && GameFileExists(std::string(folder) + name))
    return LangLibOpen((std::string(folder) + name).c_str());
  return GameFileExists(name) ? LangLibOpen(name) : nullptr;
}

}  // namespace

// ---- decoded libraries ------------------------------------------------------------

LangLibrary* LangLibDecode(const void* bytes, u32 size) {
  // A null pointer with size 0 passes here, and Check then refuses it as too short without reading
  // it.
  if (!bytes && size) return nullptr;
  const char* why = nullptr;
  // Also keeps the 32-bit offset sums below from wrapping, since Check has shown that they do not
  // exceed the size.
  if (!Check(static_cast<const u8*>(bytes), size, &why)) return nullptr;
  const u8* p = static_cast<const u8*>(bytes);
  auto* l = static_cast<LangLibrary*>(MEM_ALLOC(sizeof(LangLibrary)));
  l->size = size;
  l->image = static_cast<u8*>(MEM_ALLOC(size));
  // The library keeps its own copy, so the caller may release its bytes after the call.
  std::memcpy(l->image, p, size);
  l->messageCount = KLoad32(p + kHeaderMessages);
  l->tableCount = KLoad32(p + kHeaderTables);
  l->messagesAt = LANG_LIB_HEADER_SIZE;
  const u32 tablesAt = l->messagesAt + l->messageCount * LANG_LIB_MESSAGE_SIZE;
  l->entriesAt = tablesAt + l->tableCount * LANG_LIB_TABLE_SIZE;
  l->textAt = l->entriesAt + KLoad32(p + kHeaderEntries) * LANG_LIB_ENTRY_SIZE;
  l->tables = l->tableCount ? static_cast<LangAccelTable*>(MEM_ALLOC(l->tableCount * sizeof(LangAccelTable)))
                            : nullptr;
  for (u32 i = 0; i < l->tableCount; ++i) {
    const u8* t = p + tablesAt + i * LANG_LIB_TABLE_SIZE;
    l->tables[i] = {l, KLoad32(t + kTableId), KLoad32(t + kTableFirst), KLoad32(t + kTableCount)};
  }
  return l;
}

LangLibrary* LangLibOpen(const char* path) {
  if (!path) return nullptr;
  std::string host = PlatPathToHost(path);
  u64 size = 0;
  if (host.empty() || !PlatFileSize(host.c_str(), &size)) {
    LogPrintf("Language library %s: cannot be opened", path);
    return nullptr;
  }
  if (size > LANG_LIB_MAX_FILE_SIZE) {
    LogPrintf("Language library %s: too large", path);
    return nullptr;
  }
  std::vector<u8> bytes;
  // The size is tested again because the file may have grown since it was measured.
  if (!PlatFileReadAll(host.c_str(), &bytes) || bytes.size() > LANG_LIB_MAX_FILE_SIZE) {
    LogPrintf("Language library %s: cannot be read", path);
    return nullptr;
  }
  const char* why = nullptr;
  // Checked here as well as in LangLibDecode, which gives no reason that could be logged.
  if (!Check(bytes.data(), static_cast<u32>(bytes.size()), &why)) {
    LogPrintf("Language library %s: refused, %s", path, why);
    return nullptr;
  }
  return LangLibDecode(bytes.data(), static_cast<u32>(bytes.size()));
}

// Every LangAccelTable pointer taken from this library is invalid afterwards.
void LangLibClose(LangLibrary* library) {
  if (!library) return;
  if (library->tables) MEM_FREE(library->tables);
  MEM_FREE(library->image);
  MEM_FREE(library);
}

bool LangLibGetMessage(const LangLibrary* library, u32 id, char* buffer, u32 size) {
  if (!library || !buffer || size == 0) return false;
  // Searches the half-open range from low up to high. With 5 messages the first probe is index 2,
  // and an unknown id ends the loop when low meets high.
  u32 low = 0, high = library->messageCount;
  while (low < high) {
    u32 mid = low + (high - low) / 2;
    u32 at = KLoad32(MessageRecord(library, mid) + kMessageId);
    if (at == id) {
      const u8* m = MessageRecord(library, mid);
      u32 length = KLoad32(m + kMessageLength);
      // Keeps one byte for the terminator: a 20-byte text in a buffer of 8 is cut to 7 bytes and
      // still returns true.
      u32 n = length < size - 1 ? length : size - 1;
      std::memcpy(buffer, library->image + library->textAt + KLoad32(m + kMessageOffset), n);
      buffer[n] = 0;
      return true;
    }
    if (at < id)
      low = mid + 1;
    else
      high = mid;
  }
  return false;
}

const LangAccelTable* LangLibFindAccelerators(const LangLibrary* library, u32 resourceId) {
  if (!library) return nullptr;
  for (u32 i = 0; i < library->tableCount; ++i)
    if (library->tables[i].resourceId == resourceId) return &library->tables[i];
  return nullptr;
}

// A null table counts as empty, so LangAccelTranslate returns 0 for it and never reaches the halt
// in LangAccelGet.
u32 LangAccelCount(const LangAccelTable* table) { return table ? table->count : 0; }

LangAccel LangAccelGet(const LangAccelTable* table, u32 index) {
  if (!table || index >= table->count) ERROR_HALT(__LINE__);
  const u8* e = table->library->image + table->library->entriesAt +
                static_cast<u64>(table->first + index) * LANG_LIB_ENTRY_SIZE;
  return {KLoad16(e + kEntryFlags), KLoad16(e + kEntryKey), KLoad16(e + kEntryCommand)};
}

u16 LangAccelTranslate(const LangAccelTable* table, u16 flags, u16 key) {
  // The no-invert flag is ignored on both sides, and the other flags must match exactly. The first
  // matching entry wins.
  const u16 wanted = flags & ~LANG_ACCEL_NOINVERT;
  for (u32 i = 0; i < LangAccelCount(table); ++i) {
    LangAccel a = LangAccelGet(table, i);
    if (a.key == key && (a.flags & ~LANG_ACCEL_NOINVERT) == wanted) return a.command;
  }
  return 0;
}

// ---- the program's language library ----------------------------------------------------

void LanguageResourceSetName(const char* name) { KStrCopy(gName, name ? name : "", sizeof(gName)); }

bool LanguageResourceLoad() {
  {
    PlatCritSectLock hold(Lock());
    // A loaded library stays, so a name set later takes effect only after an unload.
    if (gLibrary) return true;
  }
  LangLibrary* library = nullptr;
  if (gName[0]) {
    library = OpenByName(gName);
    // Stored whether or not the library opened; a later start with no name set reads it back
    // below.
    KRegSaveString(kProductKey, kLibrarySetting, 0, gName);
  }
  if (!library) {
    char stored[PLAT_MAX_PATH] = {};
    if (KRegLoadString(kProductKey, kLibrarySetting, 0, stored, sizeof(stored)) && stored[0])
      library = OpenByName(stored);
  }
  // Last choice, after the name that was set and the stored one.
  if (!library) library = OpenByName(LANGUAGE_DEFAULT_LIBRARY);
  if (!library) {
    ErrorMessageBox(kNoLibraryText);
    return false;
  }
  {
    PlatCritSectLock hold(Lock());
    gLibrary = library;
    gAccelerators = LangLibFindAccelerators(library, LANGUAGE_ACCELERATOR_TABLE);
  }
  // The core library reads no texts from modules of ours, so the library's
  // facility texts are served here, through the support library's sources.
  MessageSourceRegister(LanguageGetMessageText);
  return true;
}

void LanguageResourceUnload() {
  // First withdrawn, so no fault box asks a library that is gone.
  MessageSourceUnregister(LanguageGetMessageText);
  PlatCritSectLock hold(Lock());
  LangLibClose(gLibrary);
  gLibrary = nullptr;
  gAccelerators = nullptr;
}

bool LanguageGetMessageText(u32 id, char* buffer, u32 size) {
  PlatCritSectLock hold(Lock());
  // Asking without a loaded library halts the program; LanguageResourceIsLoaded tells beforehand.
  if (!gLibrary) ERROR_HALT(129);
  if (!buffer || size == 0) return false;
  // The text is copied out under the lock, so an unload on another thread cannot free the image
  // during the copy.
  if (LangLibGetMessage(gLibrary, id, buffer, size)) return true;
  // An unknown id still leaves a readable text in the buffer, cut to its size; only the result
  // tells the difference.
  KStrCopy(buffer, kMissingText, size);
  return false;
}

const LangAccelTable* LanguageGetAccelerators() {
  // The lock covers only the reading of the pointer. The caller must not use the table after
  // LanguageResourceUnload.
  PlatCritSectLock hold(Lock());
  return gAccelerators;
}

bool LanguageResourceIsLoaded() {
  PlatCritSectLock hold(Lock());
  return gLibrary != nullptr;
}
