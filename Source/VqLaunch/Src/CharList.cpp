/*
 * Keeps one linked list of rows for the selection screen, fed from local save headers or from a
 * realm's binary reply. Both sources share one add step, which decodes the portrait, builds the
 * figure, links the row and fires the redraw hook. A realm request first empties the list, then
 * replays a live cached reply, or else starts the fetch hook or shows an offline notice. A fetched
 * reply arrives later and appends to whatever the list holds, so the clearing must come first. The
 * list owns its rows and their images until it is cleared.
 */
#include "VqLaunch/Src/CharList.h"

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "Tessel/KStr.h"
#include "Tessel/KStrUtf.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqLaunch/Src/CharCreate.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqLaunch/Src/SaveLoad.h"
#include "VqWin/Src/VqWinComposite.h"

namespace {

constexpr u32 kPortraitFixed = 33;
constexpr u32 kSetNormal = 5, kSetHardcore = 1;
constexpr u32 kModeStill = 5;
constexpr u8 kTokenFallback = 7, kTokenDeadA = 8, kTokenDeadB = 9;
constexpr u16 kFlagHardcore = 4, kFlagDead = 8;
constexpr u16 kStringOffline = 5347;
constexpr u16 kStringNewRow = 5145, kStringNewOffline = 5146, kStringNewOnline = 5147, kStringMoreRow = 11067;

// Old test realms of ours whose characters are no longer kept.
constexpr const char* kRetiredRealms[7] = {"Proving Ground", "Old Harbour", "Grey Moor", "Lantern Hill",
                                           "Stone Fields", "Quiet Ford", "Ember Vale"};

struct CachedReply {
  u32 hash;
  std::vector<u8> bytes;
  u32 expiryTick;
};

CharacterList gList = {nullptr, 0, 0, -1, -1, -1, 0, 0};
std::vector<CachedReply> gCache;
BOOL gCreationFlag = 0;
void (*gRedraw)() = nullptr;
CharacterListRealmFetch gFetch = {nullptr, nullptr};

void Redraw() {
  if (gRedraw) gRedraw();
}

void Widen(const char* text, char16_t* out, u32 units) {
  out[0] = 0;
  if (!text || !text[0]) return;
  u32 written = 0, read = 0;
  KUtf8ToUtf16(out, units, text, static_cast<u32>(std::strlen(text)) + 1, &written, &read);
  out[units - 1] = 0;
}

// The compared length includes the closing zero, so a longer name that merely starts with b does
// not match.
bool SameText16(const char16_t* a, const char* b) {
  char16_t wide[256];
  Widen(b, wide, 256);
  return std::char_traits<char16_t>::compare(a, wide, std::char_traits<char16_t>::length(wide) + 1) == 0;
}

bool Retired(const char16_t* realm) {
  if (!realm[0]) return false;
  for (const char* r : kRetiredRealms)
    if (SameText16(realm, r)) return true;
  return false;
}

// The entry's image, falling back to the plain figure; the entry is kept
// without one when the fallback fails too.
void MakeImage(CharacterListEntry* e, u32 token, u32 set) {
  e->image = VqWinCompositeCreate(token, set, e->components, e->colours);
  if (!e->image) {
    // The fallback overwrites the entry's own look as well, so later readers of components and
    // colours see the plain figure and not the portrait's values.
    std::memset(e->components, 0, sizeof(e->components));
    std::memset(e->colours, 255, sizeof(e->colours));
    e->components[1] = 1;
    e->image = VqWinCompositeCreate(kTokenFallback, kSetNormal, e->components, e->colours);
  }
  if (!e->image) {
    LogPrintf("Launcher: no image could be made for %s", e->name);
    return;
  }
  VqWinCompositeSetDirection(e->image, 0);
  VqWinCompositeSetFrame(e->image, 0);
  VqWinCompositeSetMode(e->image, kModeStill);
}

// The figure by class, hardcore and death.
void MakeCharacterImage(CharacterListEntry* e) {
  u32 token = e->nClass, set = kSetNormal;
  // Death changes the figure only together with hardcore; a dead normal character keeps its class
  // figure. A living hardcore one takes the other set, unless its class is 5 or above and the
  // expansion is not installed.
  if ((e->flags & kFlagHardcore) && (e->flags & kFlagDead)) {
    token = (e->nClass == 0 || e->nClass == 1 || e->nClass == 6 || e->nClass == 9) ? kTokenDeadA : kTokenDeadB;
  } else if (e->flags & kFlagHardcore) {
    if (SysIsExpansionInstalled() || e->nClass < 5) set = kSetHardcore;
  }
  MakeImage(e, token, set);
}

bool Older(const CharacterListEntry* e, u32 low, u32 high) {
  return e->fileTimeHigh < high || (e->fileTimeHigh == high && e->fileTimeLow < low);
}

// Without byTime the entry goes to the tail. With it, the entry goes in front of the first older
// one, and entries of equal time stay in the order they were added: 70 added to 100 and 50 gives
// 100, 70, 50.
void Link(CharacterListEntry* e, bool byTime) {
  CharacterListEntry** at = &gList.head;
  while (*at && !(byTime && Older(*at, e->fileTimeLow, e->fileTimeHigh))) at = &(*at)->next;
  e->next = *at;
  *at = e;
  ++gList.count;
}

const char16_t* Text(u16 id) {
  const char16_t* t = StringTableIsLoaded() ? StringTableGetString(id) : nullptr;
  return t ? t : u"";
}

u32 Hash(const char* realm) { return KStrHash(realm ? realm : "", 0, 0); }

}  // namespace

CharacterList* CharacterListGet() { return &gList; }

CharacterListEntry* CharacterListAt(i32 index) {
  CharacterListEntry* e = gList.head;
  for (i32 i = 0; e && i < index; ++i) e = e->next;
  return index < 0 ? nullptr : e;
}

// The length test runs first, so name[n - 1] is never read for an empty name. Only a last '-' and
// a first '_' are refused: "-ab" and "ab_" pass, "ab-" and "_ab" do not.
bool CharacterListNameAllowed(const char* name) {
  const std::size_t n = std::strlen(name);
  return n >= 2 && n <= 15 && name[n - 1] != '-' && name[0] != '_';
}

u32 CharacterListDaysLeft(u32 expiry, u32 now) { return expiry > now ? (expiry - now) / 86400 : 0; }

void CharacterListSetRedraw(void (*redraw)()) { gRedraw = redraw; }

// The old pointer is dropped without being freed, because a copied entry still carries the image
// that belongs to the list's row. Calling this on a row that owns its image would lose it.
void CharacterListMakeImage(CharacterListEntry* entry) {
  entry->image = nullptr;
  if (entry->kind == CHARLIST_CHARACTER) MakeCharacterImage(entry);
}

BOOL CharacterListCreationFlag() { return gCreationFlag; }

u32 CharacterListAddFromPortrait(const char* realmText, const char* name, const u8* portrait, u32 portraitLength,
                                 u32 expiry, u32 fileTimeLow, u32 fileTimeHigh) {
  // The length counts the ending zero: the fixed fields come before it.
  if (!portrait || portraitLength <= kPortraitFixed) return 0;
  LaunchAllowHardcore();
  auto* e = new CharacterListEntry{};
  e->fileTimeLow = fileTimeLow;
  e->fileTimeHigh = fileTimeHigh;
  e->expiry = expiry;
  std::strncpy(e->name, name, sizeof(e->name) - 1);
  Widen(realmText, e->realmText, 256);
  e->portraitHeader = static_cast<u16>(PortraitGetPair(portrait));
  if (Retired(e->realmText)) {
    SaveFilesDelete(name, realmText);
    delete e;
    return 0;
  }
  PortraitFields f;
  PortraitReadFields(portrait, &f);
  std::memcpy(e->components, f.components, sizeof(e->components));
  std::memcpy(e->colours, f.colours, sizeof(e->colours));
  e->nClass = f.charClass;
  e->level = f.level;
  e->flags = f.flags;
  e->portraitWord2 = f.word2;
  e->ladder = f.ladder;
  e->portraitByte2 = f.byte2;
  e->portraitByte3 = f.byte3;
  // Up to three bytes after the fixed fields form the tag, and the zeroed fourth keeps it
  // terminated. With a length of 36, bytes 33 and 34 are the tag and byte 35 is the ending zero.
  for (u32 i = 0; i < 3 && kPortraitFixed + i < portraitLength && portrait[kPortraitFixed + i]; ++i)
    e->tag[i] = static_cast<char>(portrait[kPortraitFixed + i]);

  const bool expansion = SysIsExpansionInstalled();
  MakeCharacterImage(e);
  e->kind = CHARLIST_CHARACTER;
  Link(e, expansion);
  Redraw();
  gCreationFlag = 1;
  return 1;
}

u32 CharacterListLoadLocal() {
  gList.localCount = 0;
  // Cutting the five characters of "x.vqs" off the probe path leaves the folder; a shorter path
  // counts as no folder, and the call still returns 1 with nothing listed.
  const std::string path = PlrSaveFilePath("x");
  if (path.size() < 5) return 1;
  const std::string folder = path.substr(0, path.size() - 5);
  std::vector<PlatDirEntry> entries;
  PlatListDirectory(folder.c_str(), &entries);
  u32 listed = 0, skipped = 0;
  for (const PlatDirEntry& f : entries) {
    if (f.isDirectory || f.name.size() < 4 || f.name.compare(f.name.size() - 4, 4, ".vqs") != 0) continue;
    const std::string name = f.name.substr(0, f.name.find('.'));
    if (!CharacterListNameAllowed(name.c_str())) continue;
    CharacterPortrait p{};
    if (!SaveHeaderReadPortrait(name.c_str(), &p)) {
      ++skipped;
      continue;
    }
    const u64 t = static_cast<u64>(f.modified);
    if (CharacterListAddFromPortrait("", name.c_str(), p.abBytes, p.nLength, 0, static_cast<u32>(t),
                                     static_cast<u32>(t >> 32))) {
      ++gList.localCount;
      ++listed;
    }
  }
  LogPrintf("Launcher: listed %u characters, %u skipped", listed, skipped);
  return 1;
}

void RealmCharacterListCacheClear() { gCache.clear(); }

void RealmCharacterListReply(const char* realmName, const u8* reply, u32 length, BOOL cacheable) {
  // The new-character row is linked before the reply is checked, so it appears even when the reply
  // is null or shorter than its nine header bytes.
  if (!SysIsExpansionInstalled()) CharacterListAddNewCharacterRow(1);
  if (!reply || length < 9) return;
  const bool withExpiry = reply[0] == 0x19;
  const u16 most = KLoad16(reply + 1);
  const u16 onAccount = static_cast<u16>(KLoad32(reply + 3));
  const u16 carried = KLoad16(reply + 7);
  // The header gives both the account's total and the number of records carried. With 10 on the
  // account and 8 carried, 8 records are walked and the more row is added at the end.
  const u32 walk = carried < onAccount ? carried : onAccount;
  u32 kept = 0, at = 9;
  for (u32 i = 0; i < walk; ++i) {
    // A record past the reply's end ends the walk; such a reply is not kept.
    const u32 nameAt = at + (withExpiry ? 4 : 0);
    const u8* name = reply + nameAt;
    // Both searches are bounded by the reply's length, and a found name also proves that the
    // expiry in front of it lies inside the reply. A portrait search starting exactly at the end
    // covers zero bytes and finds nothing.
    const u8* nameEnd = nameAt < length ? static_cast<const u8*>(std::memchr(name, 0, length - nameAt)) : nullptr;
    const u8* portraitEnd =
        nameEnd ? static_cast<const u8*>(std::memchr(nameEnd + 1, 0, length - (nameEnd + 1 - reply))) : nullptr;
    if (!portraitEnd) {
      cacheable = 0;
      break;
    }
    const u32 expiry = withExpiry ? KLoad32(reply + at) : 0;
    at = static_cast<u32>(nameEnd - reply) + 1;
    const u8* portrait = reply + at;
    const u32 portraitLength = static_cast<u32>(portraitEnd - portrait);
    at += portraitLength + 1;
    const char* text = reinterpret_cast<const char*>(name);
    const bool ok = nameEnd - name < 256 && CharacterListNameAllowed(text) &&
                    CharacterListAddFromPortrait(realmName, text, portrait, portraitLength + 1, expiry, 0, 0);
    if (ok) {
      ++kept;
    } else {
      // A refused name or portrait empties the whole cache, not just this realm's record, and
      // keeps this reply out of it; the walk still goes on to the next record.
      gCache.clear();
      cacheable = 0;
    }
  }
  if (cacheable) {
    const u32 hash = Hash(realmName);
    CachedReply record{hash, std::vector<u8>(reply, reply + at), PlatGetTickCount() + CHARLIST_REPLY_LIFE_MS};
    bool replaced = false;
    for (CachedReply& c : gCache)
      if (c.hash == hash) c = record, replaced = true;
    if (!replaced) gCache.push_back(std::move(record));
  }
  if (kept >= most) gList.full = 1;
  if (onAccount > carried) CharacterListAddMoreRow();
}

bool RealmCharacterListReplayCached(const char* realmName) {
  const u32 hash = Hash(realmName);
  for (const CachedReply& c : gCache) {
    if (c.hash != hash) continue;
    // The signed difference stays right when the tick counter wraps: an expiry at tick 100 seen
    // from 0xFFFFFF00 is 356 ms ahead and still live.
    if (static_cast<i32>(c.expiryTick - PlatGetTickCount()) <= 0) return false;
    const std::vector<u8> copy = c.bytes;  // the replay may empty the cache
    // Passing 0 for cacheable leaves the record's expiry as it was, so replays do not prolong its
    // life.
    RealmCharacterListReply(realmName, copy.data(), static_cast<u32>(copy.size()), 0);
    return true;
  }
  return false;
}

void CharacterListSetRealmFetch(const CharacterListRealmFetch& fetch) { gFetch = fetch; }

u32 RealmCharacterListRequest(const char* realmName) {
  CharacterListClear();
  if (gFetch.reset) gFetch.reset();
  if (RealmCharacterListReplayCached(realmName)) return REALM_LIST_REPLAYED;
  if (LaunchLoggedOn()) {
    if (gFetch.start) gFetch.start(realmName ? realmName : "");
    return REALM_LIST_FETCHING;
  }
  LogPrintf("Launcher: notice %u", kStringOffline);
  MenuNoticeOpen(StringTableGetString(kStringOffline), MainMenuOpen, 1);
  return REALM_LIST_OFFLINE;
}

void CharacterListAddSpecialRow(const char16_t* title, const char16_t* text, u32 kind, u8 token) {
  auto* e = new CharacterListEntry{};
  if (title) {
    u32 written = 0, read = 0;
    KUtf16ToUtf8(e->name, sizeof(e->name), title, static_cast<u32>(std::char_traits<char16_t>::length(title)) + 1,
                 &written, &read);
    e->name[sizeof(e->name) - 1] = 0;
  }
  if (text) {
    const std::size_t n = std::char_traits<char16_t>::length(text);
    std::char_traits<char16_t>::copy(e->realmText, text, n < 255 ? n : 255);
  }
  std::memset(e->colours, 255, sizeof(e->colours));
  e->components[1] = 1;
  e->nClass = token;
  e->kind = kind;
  MakeImage(e, token, kSetNormal);
  // Appending at the tail is what lets the callers take count - 1 as the row's index. The creation
  // flag is left alone here: it is set by characters.
  Link(e, false);
  Redraw();
}

void CharacterListAddNewCharacterRow(BOOL online) {
  CharacterListAddSpecialRow(Text(kStringNewRow), Text(online ? kStringNewOnline : kStringNewOffline),
                             CHARLIST_NEW_ROW, CHARLIST_TOKEN_NEW);
  gList.newRow = gList.count - 1;
}

void CharacterListAddMoreRow() {
  CharacterListAddSpecialRow(Text(kStringMoreRow), u"", CHARLIST_MORE_ROW, CHARLIST_TOKEN_MORE);
  gList.moreRow = gList.count - 1;
}

void CharacterListClear() {
  while (CharacterListEntry* e = gList.head) {
    gList.head = e->next;
    if (e->image) VqWinCompositeFree(e->image);
    delete e;
  }
  gList.count = 0;
  gList.firstVisible = 0;
  gList.full = 0;
  // selected and localCount are not reset here: the screen's code sets or clamps the selection,
  // and the local load zeroes its own count.
  gList.newRow = gList.moreRow = -1;
  gCreationFlag = 0;
}
