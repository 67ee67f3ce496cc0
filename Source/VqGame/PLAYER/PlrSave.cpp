/*
 * Turns player units into save images and back, and picks where an image goes: a file, the
 * client's held copy or an outside host. Loading starts at PlrSaveLoadForClient, which finds the
 * bytes and passes them by version to a reader; this builds the unit, walks the sections in fixed
 * order and restores vitals and active skills last, once the items are in place. Item lists go
 * through one tree reader that either places items or throws them away. Two traded characters are
 * committed together through a marker file, which is also finished before a save file is read.
 */
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrHire.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Monsters/Hireling.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrLevel.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/PLAYER/PlrSaveOld.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/PLAYER/PlrIntroFlags.h"

namespace {

// On from the start. It governs the file and outside-host routes; images for game types 1 and 2
// are made before it is tested, so turning it off does not stop those.
std::atomic<u32> gSaveSwitch{1};
// Guards gFolder and gFailure. The mutex is not recursive, so NoteFailure and PlrSaveFilePath must
// not be called by code that already holds it; PlrSaveWriteFile therefore calls both without the
// lock.
std::mutex gFolderLock;
std::string gFolder;  // a host folder ending in '/', or empty
std::string gFailure;  // the last failed write's text, until taken (under gFolderLock)

void NoteFailure(const char* name, const std::string& reason) {
  std::lock_guard<std::mutex> lock(gFolderLock);
  gFailure = std::string(name) + " could not be saved: " + reason;
}

}  // namespace

void PlrSaveSetSaveSwitch(BOOL on) { gSaveSwitch.store(on ? 1 : 0); }
BOOL PlrSaveGetSaveSwitch() { return gSaveSwitch.load() ? 1 : 0; }

// Keeps the rule that a folder which is set ends in a slash, since PlrSaveFilePath joins folder
// and name with nothing between: "/srv/saves" is held as "/srv/saves/", and the name Hero then
// gives "/srv/saves/Hero.vqs". An empty string switches back to the system's save folder.
void PlrSaveSetFolder(const std::string& hostFolder) {
  std::lock_guard<std::mutex> lock(gFolderLock);
  gFolder = hostFolder;
  if (!gFolder.empty() && gFolder.back() != '/') gFolder += '/';
}

// The configured folder wins and is used as a host path as it stands. Otherwise the system's
// folder is asked for and the joined path is converted to a host path. An empty result means that
// no folder is known, and callers must test for it before they open anything.
std::string PlrSaveFilePath(const char* name) {
  {
    std::lock_guard<std::mutex> lock(gFolderLock);
    if (!gFolder.empty()) return gFolder + name + ".vqs";
  }
  char folder[260];
  if (!SysGetSavePath(folder, sizeof(folder))) return {};
  char game[300];
  // Nothing is put between folder and name, so the system's folder has to bring its own ending
  // separator. The buffer is larger than the folder's 260 bytes to leave room for the name and the
  // extension; anything longer is cut, not written past the end.
  std::snprintf(game, sizeof(game), "%s%s.vqs", folder, name);
  return PlatPathToHost(game);
}

BOOL PlrSaveWriteFile(const char* name, const u8* image, u32 size) {
  const std::string path = PlrSaveFilePath(name);
  if (path.empty()) {
    SrvLog(9, "Unable to open player save file %s", name);
    NoteFailure(name, "the save folder is not known.");
    return 0;
  }
  if (!PlatFileWriteAtomic(path.c_str(), image, size)) {
    // The old file stays as it was: only the temporary file was written.
    const u32 error = PlatGetLastError();
    const char* text = PlatErrorMessage(error);
    SrvLog(9, "Unable to write player save file %s (error %u: %s)", path.c_str(), error, text ? text : "no text");
    // A folder in the file's place refuses access as any other would: say which it is.
    NoteFailure(name, PlatIsDirectory(path.c_str()) ? path + " is a folder."
                                                     : path + ": " + (text ? text : "error " + std::to_string(error)));
    return 0;
  }
  return 1;
}

// Hands the text out once: a second call returns false until another write fails. The text is cut
// to fit size, and it is cleared even when the caller passes no buffer, so a null text works as a
// way to drop it. Only the latest failure is kept.
bool PlrSaveTakeFailure(char* text, u32 size) {
  std::lock_guard<std::mutex> lock(gFolderLock);
  if (gFailure.empty()) return false;
  if (text && size) std::snprintf(text, size, "%s", gFailure.c_str());
  gFailure.clear();
  return true;
}

// Returns the bytes read, and 0 alike for no folder, no file and an empty file. A pair of saves
// left half replaced is finished first, so the file read here is the committed one. The result
// never exceeds capacity or SAVE_IMAGE_MAX, whichever is smaller.
u32 PlrSaveReadFile(const char* name, u8* buffer, u32 capacity) {
  PlrSaveFinishPairs(name);
  const std::string path = PlrSaveFilePath(name);
  if (path.empty()) return 0;
  PlatFile* f = PlatFileOpen(path.c_str(), PLAT_FILE_READ);
  if (!f) return 0;
  if (capacity > SAVE_IMAGE_MAX) capacity = SAVE_IMAGE_MAX;
  u32 total = 0;
  for (;;) {
    u32 got = 0;
    // One read may return less than was asked for, so reading goes on until the end of the file,
    // an error or a full buffer. Bytes read before an error still count in the total.
    if (!PlatFileRead(f, buffer + total, capacity - total, &got) || got == 0) break;
    total += got;
    if (total == capacity) break;
  }
  PlatFileClose(f);
  return total;
}

// ---------------------------------------------------------------------------
// Saving

namespace {

// Counts the saves that the outside host was spared because the character had not changed since
// the image held for it.
std::atomic<u32> gUnchanged{0};

// The image with the fields that change on every write read as zero.
std::vector<u8> Stable(const u8* image, u32 size) {
  std::vector<u8> v(image, image + size);
  // A field is cleared only when all four of its bytes lie inside the image, so a short image is
  // not written past its end.
  for (u32 at : {u32{SAVE_AT_CHECKSUM}, u32{SAVE_AT_TIME}, u32{SAVE_AT_RESERVED}, u32{SAVE_AT_MAP_SEED}})
    if (at + 4 <= size) std::memset(v.data() + at, 0, 4);
  return v;
}

// True only when the unit has an interaction target and that target is a player; any other kind of
// target gives 0. The answer is passed on to the image writer.
BOOL TradingWithPlayer(Unit* player) {
  u32 type = 0, id = 0;
  return SUnitGetInteractTarget(player, &type, &id) && type == UNIT_PLAYER ? 1 : 0;
}

}  // namespace

u32 PlrSaveGetUnchangedCount() { return gUnchanged.load(); }

// Chooses one of three routes. Game types 1 and 2 store the image with the client and mark it
// pending; with no outside host the image goes to a file; otherwise the host gets it, unless
// nothing but the ever-changing fields differs. A null player gives 0, while a player without a
// client halts.
u32 PlrSaveSaveCharacter(KGAMEDATA* game, Unit* player, const char*, u32) {
  if (!player) return 0;
  player->dwFlags &= ~0x2u;
  const BOOL trade = TradingWithPlayer(player);
  ClientRecord* client = SUnitGetClient(player);
  if (!client) ERROR_HALT(__LINE__);
  std::vector<u8> image(SAVE_IMAGE_MAX);
  u32 size = 0;
  if (game->bGameType == 1 || game->bGameType == 2) {
    // Open games: the client keeps the file; a failed write keeps the image
    // held before and sends nothing.
    const u32 code = PlrSaveWriteCharacter(game, player, image.data(), SAVE_IMAGE_MAX, trade, &size);
    if (code || size == 0) {
      SrvLog(9, "Unable to write the image of %s (code %u)", client->szName, code);
      return 0;
    }
    // The old image is given up only here, once the new one is complete, and the pending mark
    // comes last so that image and check already match when it is set.
    ClientFreeSaveImage(client);
    ClientSetSaveImage(client, image.data(), size);
    ClientSetSaveCheck(client, PlrSaveFingerprint(image.data(), size));
    ClientMarkSavePending(client);
    return 1;
  }
  // With saving switched off there is nothing to do, which counts as success and not as a failed
  // save.
  if (!PlrSaveGetSaveSwitch()) return 1;
  if (!SrvGetOutsideHost()) {
    const u32 code = PlrSaveWriteCharacter(game, player, image.data(), SAVE_IMAGE_MAX, trade, &size);
    if (code || size == 0) {
      SrvLog(9, "Unable to write the image of %s (code %u)", client->szName, code);
      return 0;
    }
    return PlrSaveWriteFile(client->szName, image.data(), size);
  }
  // The host is handed the image behind a u16 of its size plus 2.
  std::vector<u8> prefixed(SAVE_IMAGE_MAX + 2);
  const u32 code = PlrSaveWriteCharacter(game, player, prefixed.data() + 2, SAVE_IMAGE_MAX, trade, &size);
  if (code || size == 0) {
    SrvLog(9, "Unable to write the image of %s (code %u)", client->szName, code);
    return 1;
  }
  const u8* written = prefixed.data() + 2;
  prefixed[0] = static_cast<u8>((size + 2) & 0xFF);
  prefixed[1] = static_cast<u8>((size + 2) >> 8);
  const OutsideHostInterface* host = SrvGetOutsideHost();
  const u32 check = PlrSaveFingerprint(written, size);
  const u8* held = ClientGetSaveImage(client);
  // The cheap tests come first: Stable copies both images, so it runs only when fingerprint and
  // size already agree. The byte comparison then decides, because two different images may share a
  // fingerprint.
  if (held && check == ClientGetSaveCheck(client) && ClientGetSaveImageSize(client) == size &&
      Stable(held, size) == Stable(written, size)) {
    gUnchanged.fetch_add(1);
    if (host->pfnCharacterUnchanged) host->pfnCharacterUnchanged(client, client->szAccount);
    return 1;
  }
  ClientSetSaveCheck(client, check);
  if (!host->pfnSaveCharacter) return 1;
  host->pfnSaveCharacter(client, client->szAccount, client->adwHostValues[0], client->adwHostValues[1],
                         prefixed.data(), size + 2);
  // The held image is what the next save is compared with. It is stored without the two size
  // bytes, as the comparison above expects.
  ClientSetSaveImage(client, written, size);
  return 1;
}

// ---------------------------------------------------------------------------
// Loading

namespace {

constexpr u32 kNeutralMode = 1;
constexpr i32 kCorpseState = 7;
constexpr i32 kGolemClass = 291;
constexpr i32 kGolemSkill = 90;
constexpr u32 kRunewordFlag = 0x4000000;

// Takes the item out of its inventory before its unit is removed. It is also used for items that
// were never placed, and a null item is ignored.
void RemoveItem(KGAMEDATA* game, Unit* item) {
  if (!item) return;
  INVENTORYRemoveItem(item);
  SUnitRemove(game, item);
}

// Puts the item at its stored place in the holder (socketed items into the
// parent); false when it cannot go there.
bool Place(KGAMEDATA* game, Unit* holder, Unit* parent, Unit* item, const ItemStreamSummary& s) {
  // The holder may be null only for a socketed item, which goes into its parent instead;
  // ReadItemTree calls it that way. For the other modes a missing inventory means the item cannot
  // be placed.
  Inventory* inv = holder ? holder->pInventory : nullptr;
  if (!inv && item->dwMode != ITEM_MODE_SOCKETED) return false;
  switch (item->dwMode) {
    case ITEM_MODE_STORED: {
      if (s.nPage == 0xFF) return false;
      const i32 row = UnitGetInventoryRecordIndex(holder, s.nPage, game->bExpansion ? 1 : 0);
      return INVENTORYPlaceItemInPage(inv, item, s.wX, s.wY, row, s.nPage) == 1;
    }
    case ITEM_MODE_BODY:
      // A body place that is already taken refuses the second item rather than replacing the
      // first. The wield update runs only after the item is really on the body.
      if (INVENTORYGetItemFromBodyLoc(inv, s.nBodyLocation)) return false;
      if (INVENTORYPlaceItemAtBodyLoc(inv, item, s.nBodyLocation) != 1) return false;
      INVENTORYUpdateWieldOnEquip(inv, item);
      return true;
    case ITEM_MODE_BELT:
      return INVENTORYPlaceInBelt(inv, item, s.wX) == 1;
    case ITEM_MODE_CURSOR:
      if (INVENTORYGetCursorItem(inv)) return false;
      INVENTORYSetCursorItem(inv, item);
      return true;
    case ITEM_MODE_SOCKETED:
      if (!parent) return false;
      // The parent gets an inventory when its first socketed item arrives; later ones share it.
      if (!parent->pInventory) INVENTORYAlloc(game->pMemPool, parent);
      return INVENTORYStoreItem(parent->pInventory, item) == 1;
    default:
      return false;  // on the ground or dropping: no place in an image
  }
}

// Puts the item at its stored place through the item modes, as a new
// character's items go: onto the cursor, then into the grid, onto the body or
// into the belt, so a worn item applies and the client is told of each. A
// cursor item read earlier is held aside meanwhile; false when the item
// cannot go there.
bool PlaceByModes(KGAMEDATA* game, Unit* holder, Unit* item, const ItemStreamSummary& s) {
  Inventory* inv = holder->pInventory;
  if (item->dwMode == ITEM_MODE_CURSOR) return ItemModePutOnCursor(game, holder, item) != 0;
  // Refuses a stored item without a page, and every mode other than stored, body and belt.
  // Socketed items thus never pass here, which is why PlrSavePlaceItem sends them to Place.
  if (item->dwMode == ITEM_MODE_STORED ? s.nPage == 0xFF
                                       : item->dwMode != ITEM_MODE_BODY && item->dwMode != ITEM_MODE_BELT)
    return false;
  Unit* held = INVENTORYGetCursorItem(inv);
  INVENTORYSetCursorItem(inv, nullptr);
  i32 done = 0;
  // Read before the item goes onto the cursor, so the choice below follows the place stored in the
  // image whatever that step does to dwMode.
  const u32 mode = item->dwMode;
  if (ItemModePutOnCursor(game, holder, item)) {
    BOOL out = 0;
    if (mode == ITEM_MODE_STORED) {
      // The placing call takes a column and a row but no page, so the page has to be set on the
      // item beforehand.
      ITEMSDataSetPage(item, s.nPage);
      done = ItemModePlaceItemInInventory(__FILE__, __LINE__, game, holder, item->dwUnitId, s.wX, s.wY, 0, 1,
                                          nullptr);
    } else if (mode == ITEM_MODE_BODY) {
      // Worn already: an item whose needs are not met stays on, switched off.
      done = ItemModeEquipItem(game, holder, item->dwUnitId, s.nBodyLocation, 1, &out);
    } else {
      done = ItemModePutInBelt(game, holder, item->dwUnitId, s.wX, 0, &out);
    }
  }
  // If the last step failed, the item may still be on the cursor. It is taken off so that the
  // caller can remove it, and the item held aside goes back on success and failure alike.
  if (INVENTORYGetCursorItem(inv) == item) INVENTORYSetCursorItem(inv, nullptr);
  INVENTORYSetCursorItem(inv, held);
  return done != 0;
}

// One record at bytes into a new item unit: the bytes used, or 0 when it
// cannot be decoded or made.
u32 ReadRecord(KGAMEDATA* game, const u8* bytes, u32 room, u32 version, Unit** item, ItemStreamSummary* s,
               i32* sockets) {
  *item = nullptr;
  *sockets = 0;
  // The summary is decoded first because creating the unit needs the item index and the mode. The
  // full record is then read from the same bytes into the finished unit.
  if (room == 0 || !ITEMSReadSummary(bytes, static_cast<i32>(room), 1, s, static_cast<i32>(version)) ||
      s->nItemIndex < 0)
    return 0;
  Unit* it = SUnitCreate(game, UNIT_ITEM, s->nItemIndex, 0, 0, nullptr, 0, s->nMode, 0);
  if (!it) return 0;
  // In the game's store, so requests and the item modes find it by its id.
  SUnitEnterStore(game, it);
  // The record's stats go into lists under the item's own.
  if (!it->pStatList) StatsAllocUnitList(it, 0, nullptr, nullptr, __FILE__, __LINE__);
  i32 error = 0;
  const i32 n = ITEMSReadFromSave(it, bytes, static_cast<i32>(room), 1, sockets, static_cast<i32>(version), &error);
  // The reader's count is not taken on trust: zero, negative or more than room is refused, as is a
  // negative socket count. The new unit is then removed and the caller's pointer stays null.
  if (error || n <= 0 || static_cast<u32>(n) > room || *sockets < 0) {
    SUnitRemove(game, it);
    return 0;
  }
  *item = it;
  return static_cast<u32>(n);
}

// One item and the items in its sockets behind it, these put into it: the
// bytes used, or 0 (nothing made stays) when a record cannot be read.
u32 ReadItemTree(KGAMEDATA* game, const u8* bytes, u32 room, u32 version, Unit** item, ItemStreamSummary* s) {
  i32 sockets = 0;
  u32 at = ReadRecord(game, bytes, room, version, item, s, &sockets);
  if (!at) return 0;
  // Socketed records follow their parent directly, so the return value covers the whole tree. A
  // parent of 20 bytes with two socketed items of 10 bytes each returns 40, and the next tree of
  // the list starts there.
  for (i32 k = 0; k < sockets; ++k) {
    Unit* socketed = nullptr;
    ItemStreamSummary ss{};
    i32 nested = 0;
    const u32 m = ReadRecord(game, bytes + at, room - at, version, &socketed, &ss, &nested);
    if (!m) {
      SUnitRemove(game, *item);
      *item = nullptr;
      return 0;
    }
    at += m;
    // Set by hand so that Place takes its socket branch, whatever mode the record itself carried.
    // An item that does not fit is dropped, but its bytes stay counted and reading goes on.
    socketed->dwMode = ITEM_MODE_SOCKETED;
    if (!Place(game, nullptr, *item, socketed, ss)) SUnitRemove(game, socketed);
  }
  return at;
}

// The list's item trees read in turn, each handed to take; 14 when one does
// not read.
template <typename Take>
u32 ReadItemList(KGAMEDATA* game, const u8* bytes, u32 version, u32 room, u32* used, Take take) {
  // The count sits behind the two letters, so the first tree begins at byte 4; callers must have
  // checked that four bytes are there. It counts trees, not units: a sword with two gems is one. A
  // count of 0 uses 4 bytes and succeeds.
  const u32 count = KLoad16(bytes + 2);
  u32 at = 4;
  for (u32 i = 0; i < count; ++i) {
    Unit* item = nullptr;
    ItemStreamSummary s{};
    const u32 n = ReadItemTree(game, bytes + at, room - at, version, &item, &s);
    // Trees handed to take before the failure stay where it put them, and used is not set.
    // Cleaning up is left to the caller, which in the character reader means removing the whole
    // unit.
    if (!n) return 14;
    at += n;
    take(item, s);
  }
  if (used) *used = at;
  return 0;
}

}  // namespace

// Reads an item list onto a unit, giving the unit an inventory if it has none. With direct set,
// items are put straight into place, as for a corpse; without it they go through the item modes,
// as for players and mercenaries. The callers here treat any result other than 0 as a failed
// section.
u32 PlrSaveReadItems(KGAMEDATA* game, Unit* unit, const u8* bytes, u32 version, u32 room, BOOL direct, u32* used) {
  if (version < ITEM_RECORD_OLDEST_VERSION || version > SAVE_VERSION) return version == 71 ? 14 : 1;
  if (!game || !unit || room < 4 || bytes[0] != 'J' || bytes[1] != 'M') return 14;
  if (!unit->pInventory) INVENTORYAlloc(game->pMemPool, unit);
  return ReadItemList(game, bytes, version, room, used, [&](Unit* item, const ItemStreamSummary& s) {
    // A runeword flag without its runeword is not kept.
    const bool kept = !(ITEMSDataGetFlags(item) & kRunewordFlag) || ITEMSGetRuneWord(item);
    // An item that cannot be placed is removed and the load goes on. Only a record that does not
    // decode ends the list, since the start of the next one is then unknown.
    const bool placed = kept && (direct ? Place(game, unit, nullptr, item, s) : PlaceByModes(game, unit, item, s));
    if (!placed) RemoveItem(game, item);
  });
}

// Passes over a list without keeping anything. Each tree is still built and then removed, because
// a record's length is known only once it has been decoded.
u32 PlrSaveSkipItems(KGAMEDATA* game, const u8* bytes, u32 version, u32 room, u32* used) {
  if (version < ITEM_RECORD_OLDEST_VERSION || version > SAVE_VERSION) return version == 71 ? 14 : 1;
  if (!game || room < 4 || bytes[0] != 'J' || bytes[1] != 'M') return 14;
  return ReadItemList(game, bytes, version, room, used, [&](Unit* item, const ItemStreamSummary&) { RemoveItem(game, item); });
}

namespace {

// A player unit of the class linked with the client, named, seeded and in
// mode 1, with what the image reader fills; null when it cannot be made.
Unit* MakePlayer(KGAMEDATA* game, ClientRecord* client, u8 nClass, u32 mode) {
  // The mode comes from the caller: kNeutralMode for a player, PLRMODE_DEAD for a corpse. Both are
  // linked with the client here, but the client's own player unit is not set, so a corpse does not
  // take the player's place.
  Unit* p = SUnitCreate(game, UNIT_PLAYER, nClass, 0, 0, nullptr, 0, mode, 0);
  if (!p) return nullptr;
  SUnitEnterStore(game, p);
  SUnitSetClient(p, client);
  PlayerSetName(p, client->szName);
  SUnitInitSeed(p, &game->tSeed);
  PlayerData* data = UnitGetPlayerData(p);
  data->pInteractionRecord = nullptr;
  data->dwInteractionNeighbour = 0;
  data->dwInteractPending = 0;
  data->dwInteractKind = 0;
  // Fills only the empty slots, so records that the unit already has are kept.
  for (PlrIntroRecord*& r : data->apNpcIntro)
    if (!r) r = PlrIntroCreate(game);
  if (!p->pInventory) INVENTORYAlloc(game->pMemPool, p);
  return p;
}

void Discard(KGAMEDATA* game, ClientRecord* client, Unit* player) {
  // The client's pointer is cleared before the unit is removed, and only when it names this very
  // unit; another player unit of the client stays set.
  if (ClientGetPlayerUnit(client, 1) == player) ClientSetPlayerUnit(client, nullptr);
  SUnitRemove(game, player);
}

// Called for each value by the stat section reader, with the unit as context. Parameter and value
// come in the opposite order to the one StatsSetUnitStat takes.
void StatSink(void* context, i32 stat, i32 parameter, i32 value) {
  StatsSetUnitStat(static_cast<Unit*>(context), stat, value, parameter);
}

void SkillSink(void* context, i32 skillId, i32 level) {
  SkillsAddSkillToUnit(static_cast<Unit*>(context), skillId, level, 1);
}

// The item at the 1-based place of the list: its id, or -1.
u32 ItemAt(Unit* player, u16 position) {
  // Position 0 means that no item is named. Otherwise the inventory is walked from its first item:
  // position 3 gives the id of the third, and a position past the end gives -1. Callers need the
  // items loaded before this can find anything.
  if (position == 0 || !player->pInventory) return 0xFFFFFFFFu;
  u16 at = 1;
  for (Unit* it = INVENTORYGetFirstItem(player->pInventory); it; it = INVENTORYGetNextItem(it), ++at)
    if (at == position) return it->dwUnitId;
  return 0xFFFFFFFFu;
}

// The section is a four-byte head, then for a corpse 12 bytes and an item list with a head of its
// own. No corpse uses 4 bytes, and a corpse without items uses 4 + 12 + 4 = 20. More than one
// corpse is refused.
u32 ReadCorpse(KGAMEDATA* game, ClientRecord* client, Unit* player, const u8* in, u32 room, u32 version, u32* used) {
  if (!client || room < 4 || in[0] != 'J' || in[1] != 'M') return 21;
  const u32 count = KLoad16(in + 2);
  if (count > 1) return 21;
  u32 at = 4;
  if (count == 1) {
    if (room - at < 12) return 21;
    at += 12;  // a reserved word and the place, which the corpse does not keep
    Unit* corpse = MakePlayer(game, client, client->nClass, PLRMODE_DEAD);
    if (!corpse) return 21;
    UnitSetState(corpse, kCorpseState, 1);
    INVENTORYSetOwnerId(corpse->pInventory, static_cast<i32>(player->dwUnitId));
    u32 n = 0;
    if (PlrSaveReadItems(game, corpse, in + at, version, room - at, 1, &n)) {
      // The corpse is not yet known to the player at this point, so it has to be removed here;
      // discarding the player later would not name it.
      SUnitRemove(game, corpse);
      return 21;
    }
    at += n;
    INVENTORYAddCorpse(player->pInventory, corpse->dwUnitId, 0, 1);
  }
  *used = at;
  return 0;
}

// The caller must have at least two bytes left, since the mark is read without a test. Whether a
// mercenary follows is decided by the header and not by the section: when the header names none,
// only the two mark bytes are used.
u32 ReadMercenary(KGAMEDATA* game, Unit* player, const SaveHeader& h, const u8* in, u32 room, u32 version,
                  u32* used) {
  if (in[0] != 'j' || in[1] != 'f') return 22;
  u32 at = 2;
  *used = at;
  if (!SaveHeaderNamesMercenary(h)) return 0;
  Unit* merc = PlrSaveRestoreMercenary(game, player, h.wHirelingId, h.wMercNameIndex, h.dwMercSeed,
                                       (h.dwMercFlags & SAVE_MERC_DEAD) ? 1 : 0, h.dwMercExperience, nullptr);
  u32 n = 0;
  if (!merc) {
    // Its items are passed over so the sections behind them still read.
    if (room - at >= 2 && PlrSaveSkipItems(game, in + at, version, room - at, &n)) return 22;
    LogPrintf("The character save of %.15s keeps no mercenary: hireling %u cannot be made; its items are left out.",
              h.szName, h.wHirelingId);
    *used = at + n;
    return 0;
  }
  if (room - at >= 2 && PlrSaveReadItems(game, merc, in + at, version, room - at, 0, &n)) return 22;
  at += n;
  // Comes after the items, because the life of a living mercenary is filled from a stat read with
  // its equipment on.
  PlrSaveFinishMercenary(game, player, merc, (h.dwMercFlags & SAVE_MERC_DEAD) ? 1 : 0);
  *used = at;
  return 0;
}

// Two mark letters and one byte: a value of 1 means that an item tree follows, anything else ends
// the section after 3 bytes. A golem for a player without the golem skill fails the whole load
// with 23.
u32 ReadGolem(KGAMEDATA* game, ClientRecord* client, Unit* player, const u8* in, u32 room, u32 version,
              u32* used) {
  if (room < 3 || in[0] != 'k' || in[1] != 'f') return 23;
  u32 at = 3;
  if (in[2] == 1) {
    Skill* skill = player->pSkills ? SkillsGetUnitSkill(player, kGolemSkill) : nullptr;
    if (!skill) return 23;
    UnitSetUsedSkill(player, skill);
    Unit* item = nullptr;
    ItemStreamSummary s{};
    const u32 n = ReadItemTree(game, in + at, room - at, version, &item, &s);
    if (!n) return 23;
    at += n;
    item->dwMode = ITEM_MODE_ON_GROUND;
    // Until the golem is raised on entering the act it holds the item.
    Unit* golem = PetsCreateGolem(game, player, kGolemClass);
    // An item that the golem cannot hold is dropped and the load still succeeds, so the player
    // merely enters without it.
    if (!golem || INVENTORYPlaceItemAtBodyLoc(golem->pInventory, item, 0) != 1) {
      SUnitRemove(game, item);
    } else {
      ClientSetEnterItem(client, item->dwUnitId);
    }
  }
  *used = at;
  return 0;
}

}  // namespace

// The unit is linked with the client, but the caller must still make it the client's player unit,
// as PlrSaveReadCharacter does right after the same step.
Unit* PlrSaveMakePlayer(KGAMEDATA* game, ClientRecord* client, u8 nClass) {
  return MakePlayer(game, client, nClass, kNeutralMode);
}

void PlrSaveDiscardPlayer(KGAMEDATA* game, ClientRecord* client, Unit* player) { Discard(game, client, player); }

// On false the item has already been removed, so the caller must not touch it again. Socketed
// items go straight to the parent even when direct is not set.
bool PlrSavePlaceItem(KGAMEDATA* game, Unit* holder, Unit* parent, Unit* item, const ItemStreamSummary& s,
                      BOOL direct) {
  const bool placed = item->dwMode == ITEM_MODE_SOCKETED || direct ? Place(game, holder, parent, item, s)
                                                                   : PlaceByModes(game, holder, item, s);
  if (!placed) RemoveItem(game, item);
  return placed;
}

// The corpse is not attached to the player yet. The caller fills it first and then calls
// PlrSaveAddCorpse, the same order that ReadCorpse keeps, so a failed read leaves the player
// without a trace of it.
Unit* PlrSaveMakeCorpse(KGAMEDATA* game, ClientRecord* client, Unit* player) {
  Unit* corpse = MakePlayer(game, client, client->nClass, PLRMODE_DEAD);
  if (!corpse) return nullptr;
  UnitSetState(corpse, kCorpseState, 1);
  INVENTORYSetOwnerId(corpse->pInventory, static_cast<i32>(player->dwUnitId));
  return corpse;
}

void PlrSaveAddCorpse(Unit* player, Unit* corpse) { INVENTORYAddCorpse(player->pInventory, corpse->dwUnitId, 0, 1); }

// Creates the mercenary again from its table row and works out its level from its experience, as
// no level is passed in. Null means either that no row or unit could be had, or that the rows
// ended during the level search; rowsRanOut, when given, tells the second case apart.
Unit* PlrSaveRestoreMercenary(KGAMEDATA* game, Unit* player, u16 hirelingId, u16 nameIndex, u32 seed, BOOL dead,
                              u32 savedExperience, bool* rowsRanOut) {
  if (rowsRanOut) *rowsRanOut = false;
  const HirelingRecord* first = DataTablesGetHirelingRecord(game->bExpansion, hirelingId, 1);
  if (!first) return nullptr;
  // An index beyond the row's names falls back to the first one. With names 100 to 110, index 5
  // gives 105, while index 20 would give 120 and so gives 100.
  u32 nameId = first->wNameFirstId + nameIndex;
  if (nameId > first->wNameLastId) nameId = first->wNameFirstId;
  Unit* merc = NpcCreateMercenary(game, player, nameId, seed, hirelingId, first->nClass, dead);
  if (!merc) return nullptr;
  // Saved experience can raise what the new unit starts with but not lower it. Values are compared
  // and widened as unsigned, so 3000000000, which is negative as an i32, still counts as large in
  // the level search below.
  if (static_cast<u32>(StatsGetUnitBaseStat(merc, 13, 0)) < savedExperience)
    StatsSetUnitStat(merc, 13, static_cast<i32>(savedExperience), 0);
  const i64 experience = static_cast<u32>(StatsGetUnitBaseStat(merc, 13, 0));
  const i32 maxLevel = static_cast<i32>(DataTablesGetMaxLevel(UnitGetPlayerData(player) ? player->dwClassId : 0));
  i32 level = 1;
  for (;;) {
    const HirelingRecord* row = DataTablesGetHirelingRecord(game->bExpansion, hirelingId, level);
    if (!row) {
      PlayerPetsRemoveMercenary(game, player);
      if (rowsRanOut) *rowsRanOut = true;
      return nullptr;
    }
    // The loop ends at the table's last level whatever the experience.
    if (level + 1 > maxLevel || ExpCalcCubic(level + 1, row->nExpPerLvl) > experience) break;
    ++level;
  }
  MonsterAISetMercLevel(game, player, merc, level);
  // The saved experience stands, even below its level's least.
  StatsSetUnitStat(merc, 13, static_cast<i32>(experience), 0);
  if (dead) HirelingSetDead(merc);
  return merc;
}

// Call this after the mercenary's items are on. A living one has stat 6, its life, filled from
// stat 7; a dead one is left as it is. The client is sent the stats last, so it sees the final
// values.
void PlrSaveFinishMercenary(KGAMEDATA* game, Unit* player, Unit* merc, BOOL dead) {
  if (!dead) StatsSetUnitStat(merc, 6, StatsGetUnitStat(merc, 7, 0), 0);
  MonsterAISendMercStats(game, player, 1);
}

// The steps that need everything else loaded. Gold below zero or over its limit is set to 0, not
// cut to the limit: with a limit of 10000, a saved 10001 becomes 0. Hot keys and skill owners are
// stored as list positions and can be turned into unit ids only once the items are there.
void PlrSaveFinishLoad(KGAMEDATA* game, Unit* player, ClientRecord* client, const SaveHeader& h, i32 life,
                       i32 mana) {
  const i32 gold = StatsGetUnitBaseStat(player, 14, 0);
  if (gold < 0 || gold > UnitGetGoldLimit(player)) StatsSetUnitStat(player, 14, 0, 0);
  const i32 stash = StatsGetUnitBaseStat(player, 15, 0);
  if (stash < 0 || stash > UnitGetStashGoldLimit(player)) StatsSetUnitStat(player, 15, 0, 0);
  StatsSetUnitStat(player, 10, StatsGetUnitStat(player, STATS_MAXSTAMINA, 0), 0);
  for (u32 i = 0; i < SAVE_HOT_KEYS; ++i) {
    const SaveSkillSlot& k = h.aHotKeys[i];
    ClientSetHotKey(client, i, k.nSkill, k.nSide, ItemAt(player, k.wItemPosition));
  }
  PlayerData* data = UnitGetPlayerData(player);
  data->dwLeftSkillOwner = ItemAt(player, h.aSkills[0].wItemPosition);
  data->dwRightSkillOwner = ItemAt(player, h.aSkills[1].wItemPosition);
  data->dwSavedLeftOwner = ItemAt(player, h.aSkills[2].wItemPosition);
  data->dwSavedRightOwner = ItemAt(player, h.aSkills[3].wItemPosition);
  if (player->pSkills) {
    if (data->nLeftSkill > 0) SkillsSetActiveSkill(player, 1, data->nLeftSkill, data->dwLeftSkillOwner);
    if (data->nRightSkill > 0) SkillsSetActiveSkill(player, 0, data->nRightSkill, data->dwRightSkillOwner);
  }
  // Last of all, so that nothing done above, nor any item put on earlier, alters the life and mana
  // that were read from the image.
  PlrSaveFinishVitals(player, life, mana);
  (void)game;
}

// Sets life and mana as given, without comparing them with any maximum, and puts three stats at
// 100. Stat 30 is derived from the class and stat 12, the level, so the level must have been
// loaded before.
void PlrSaveFinishVitals(Unit* player, i32 life, i32 mana) {
  StatsSetUnitStat(player, 6, life, 0);
  StatsSetUnitStat(player, 8, mana, 0);
  for (i32 stat : {68, 67, 69}) StatsSetUnitStat(player, stat, 100, 0);
  StatsSetUnitStat(player, 30,
                   static_cast<i32>(DataTablesGetExperienceForLevel(static_cast<i32>(player->dwClassId),
                                                                    StatsGetUnitBaseStat(player, 12, 0))),
                   0);
}

// Returns 0 with the unit in out, or a code that RefusalText can put into words. Once the unit
// exists, every failure goes through fail, which takes it off the client and removes it, so no
// half-read player stays behind.
u32 PlrSaveReadCharacter(KGAMEDATA* game, ClientRecord* client, const u8* image, u32 length, Unit** out) {
  *out = nullptr;
  if (!client) return 3;
  SaveHeader h;
  if (const u32 code = PlrSaveCheckHeader(game, client, image, length, &h)) return code;
  const u32 flags = h.dwCharFlags & 0xFFFF;
  // A save still marked new is not read beyond its header. The mark is taken out of the client's
  // flags and the character is built like one without a save.
  if (flags & SAVE_CHAR_NEW) {
    ClientSetCharFlags(client, static_cast<u16>(flags & ~SAVE_CHAR_NEW));
    return PlrSaveNewCharacter(game, client, out);
  }
  ClientSetSwitchFlag(client, static_cast<u8>(h.dwFlags & 1));
  ClientSetCharFlags(client, static_cast<u16>(flags));
  ClientSetEnterValue(client, h.dwEnterValue);
  // One byte for each of three difficulties; the remainder keeps the index in range. The low seven
  // bits are the act, and 5 or more falls back to 0: 0x82 gives act 2, while 0x85 gives act 0.
  const u8 actByte = h.abLastAct[game->bDifficulty % 3];
  const u8 act = actByte & 0x7F;
  ClientSetAct(client, act >= 5 ? 0 : act);
  // The saved map seed is taken over only when the game is of type 3, has no fixed seed and the
  // act byte carries the visited mark. In every other case the game keeps the seed it has.
  if (game->bGameType == 3 && !game->bFixedSeed && (actByte & SAVE_ACT_VISITED)) game->dwInitSeed = h.dwMapSeed;

  Unit* p = MakePlayer(game, client, h.nClass, kNeutralMode);
  if (!p) return 4;
  // The client learns of the unit before the items are read, since items placed through the item
  // modes are reported to it one by one.
  ClientSetPlayerUnit(client, p);
  SUnitSendToClient(game, p, client);
  PlayerData* data = UnitGetPlayerData(p);
  data->nLeftSkill = h.aSkills[0].nSkill;
  data->nRightSkill = h.aSkills[1].nSkill;
  data->nSavedLeftSkill = h.aSkills[2].nSkill;
  data->nSavedRightSkill = h.aSkills[3].nSkill;
  const u8 headerBytes[3] = {h.bHeaderByte, 0, 0};
  ClientSetHeaderBytes(client, headerBytes);

  auto fail = [&](u32 code) {
    Discard(game, client, p);
    return code;
  };
  // From here at marks the start of the next section. It moves by a fixed size for quests,
  // waypoints and intros, and by the count the reader reports for the rest, so a wrong count would
  // shift every section behind it.
  u32 at = SAVE_HEADER_BYTES;
  if (u32 c = PlrSaveReadQuests(data, image + at, length - at)) return fail(c);
  at += SAVE_QUEST_SECTION;
  if (u32 c = PlrSaveReadWaypoints(data, image + at, length - at)) return fail(c);
  at += SAVE_WAYPOINT_SECTION;
  if (u32 c = PlrSaveReadIntros(data, image + at, length - at)) return fail(c);
  at += SAVE_INTRO_SECTION;
  u32 n = 0;
  if (u32 c = PlrSaveReadStats(image + at, length - at, h.dwVersion, StatSink, p, &n)) return fail(c);
  at += n;
  // Taken as soon as the stats are read and put back by PlrSaveFinishLoad, so that skills and
  // items loaded in between cannot change them.
  const i32 life = StatsGetUnitBaseStat(p, 6, 0), mana = StatsGetUnitBaseStat(p, 8, 0);
  if (u32 c = PlrSaveReadSkills(h.nClass, h.nSkillSlots, image + at, length - at, SkillSink, p, &n)) return fail(c);
  at += n;
  SkillsRefreshUnitSkills(p);
  // Whatever code the item list gives, the caller sees 20.
  if (PlrSaveReadItems(game, p, image + at, h.dwVersion, length - at, 0, &n)) return fail(20);
  at += n;
  if (u32 c = ReadCorpse(game, client, p, image + at, length - at, h.dwVersion, &n)) return fail(c);
  at += n;
  // These two sections belong to expansion games, and each is read only when at least two bytes
  // are left. An image that ends behind its corpse section therefore still loads.
  if (game->bExpansion && length - at >= 2) {
    if (u32 c = ReadMercenary(game, p, h, image + at, length - at, h.dwVersion, &n)) return fail(c);
    at += n;
    if (length - at >= 2) {
      if (u32 c = ReadGolem(game, client, p, image + at, length - at, h.dwVersion, &n)) return fail(c);
      at += n;
    }
  }
  PlrSaveFinishLoad(game, p, client, h, life, mana);
  *out = p;
  return 0;
}

namespace {

// Why the reader refused an image, by its code.
const char* RefusalText(u32 code) {
  // Codes without a line of their own, such as 20 for the item list, take the default text.
  switch (code) {
    case 2: return "a new character's image holds more than its header";
    case 3: return "it names no character";
    case 4: return "it is shorter than its header or names no class";
    case 5: return "its size field differs from its length";
    case 6: return "its checksum does not match";
    case 7: return "its version or character name does not match";
    case 8: return "an expansion character in a classic game";
    case 9: return "a classic character in an expansion game";
    case 10: return "a hardcore character that has died";
    case 11: return "a hardcore character in a softcore game";
    case 12: return "a softcore character in a hardcore game";
    case 13:
    case 14: return "the character has not reached the game's difficulty";
    case 15: return "its quest section does not read";
    case 16: return "its waypoint section does not read";
    case 18: return "its stat section does not read";
    case 21: return "its corpse section does not read";
    case 22: return "its mercenary section does not read";
    case 23: return "its golem section does not read";
    default: return "one of its sections does not read";
  }
}

}  // namespace

// Sorts an image by signature and version, and sends older layouts to their own reader. The
// reader's code picks the logged text, while the caller gets the result derived from it. Without a
// source the refusal is not logged, but it is returned all the same.
u32 PlrSaveLoadCharacter(KGAMEDATA* game, ClientRecord* client, const u8* image, u32 length, Unit** out,
                         const char* source) {
  *out = nullptr;
  const char* why = nullptr;
  u32 result = 0;
  // The length is tested first, so the signature is not read from an image that is too short or
  // missing.
  if (!image || length < 8 || KLoad32(image) != SAVE_MAGIC) {
    why = "it is no character save (no save signature)";
    result = 9;
  } else if (KLoad32(image + SAVE_AT_VERSION) < SAVE_MIN_VERSION) {
    result = PlrSaveReadOldCharacter(game, client, image, length, out);
    if (result != 0) why = "its older layout does not read or does not fit the game";
  } else {
    const u32 code = PlrSaveReadCharacter(game, client, image, length, out);
    result = PlrSaveResultOfCode(static_cast<i32>(code));
    if (result != 0) why = RefusalText(code);
  }
  if (result != 0 && source)
    LogPrintf("The character save %s is refused: %s; the join fails with code %u.", source, why, result);
  return result;
}

// Builds a character from the client's class and act instead of an image. Returns 14 when the unit
// cannot be made.
u32 PlrSaveNewCharacter(KGAMEDATA* game, ClientRecord* client, Unit** out) {
  *out = nullptr;
  ClientSetUnitHeld(client);
  Unit* p = MakePlayer(game, client, client->nClass, kNeutralMode);
  if (!p) return 14;
  ClientSetPlayerUnit(client, p);
  SUnitSendToClient(game, p, client);
  PlrInitStatsFromClass(game, p, client->nAct);
  PlayerGiveStartItems(p, game, client->nAct);
  PlayerData* data = UnitGetPlayerData(p);
  data->nLeftSkill = data->nRightSkill = 0;
  data->dwLeftSkillOwner = data->dwRightSkillOwner = 0xFFFFFFFFu;
  const CharStatsRecord* row = DataTablesGetCharStatsRecord(client->nClass);
  // The start skill is made active only in act 0, when the class row names one and the unit really
  // has it. Otherwise both active skills stay 0.
  if (client->nAct == 0 && row && row->wStartSkill != 0 && row->wStartSkill != 0xFFFF && p->pSkills &&
      SkillsGetUnitSkill(p, row->wStartSkill)) {
    SkillsSetActiveSkill(p, 0, row->wStartSkill, 0xFFFFFFFFu);
    data->nRightSkill = row->wStartSkill;
  }
  *out = p;
  return 0;
}

// Without a save a new character is made. With one, the image comes from the client's held copy in
// game types 1 and 2 or under an outside host, and from the file otherwise. On failure out is null
// and no player is left with the client.
u32 PlrSaveLoadForClient(KGAMEDATA* game, ClientRecord* client, const char* name, BOOL hasSave, Unit** out) {
  *out = nullptr;
  // Stands as the answer when no image is found at all, since no reader then runs to replace it.
  u32 result = 14;
  // The quests hear of the player once, after the load, as new when the
  // save is still marked new (it is then made as a new character).
  auto markedNew = [](const u8* image, u32 size) {
    // SaveHeaderRead is given no length, so a shorter image must be turned away before it. Such an
    // image counts as not new and is left for the load to refuse.
    if (!image || size < SAVE_HEADER_BYTES) return false;
    SaveHeader h;
    SaveHeaderRead(image, &h);
    return (h.dwCharFlags & SAVE_CHAR_NEW) != 0;
  };
  BOOL fresh = hasSave ? 0 : 1;

  if (!hasSave) {
    result = PlrSaveNewCharacter(game, client, out);
  } else if (game->bGameType == 1 || game->bGameType == 2 || SrvGetOutsideHost()) {
    const u8* held = ClientGetSaveImage(client);
    const u32 size = ClientGetSaveImageSize(client);
    if (held && size) {
      // The load works on its own copy, so it does not depend on what happens to the client's held
      // image meanwhile.
      std::vector<u8> copy(held, held + size);
      fresh = markedNew(copy.data(), size);
      const std::string source = std::string("uploaded by ") + client->szName;
      result = PlrSaveLoadCharacter(game, client, copy.data(), size, out, source.c_str());
      // In game types 1 and 2 the upload has served its purpose once a unit exists. Under an
      // outside host it is kept, because PlrSaveSaveCharacter compares the next save with it.
      if (*out && (game->bGameType == 1 || game->bGameType == 2)) ClientFreeSaveImage(client);
    }
  } else {
    std::vector<u8> image(SAVE_IMAGE_MAX);
    const u32 size = PlrSaveReadFile(name, image.data(), SAVE_IMAGE_MAX);
    const std::string source = PlrSaveFilePath(name);
    if (size) {
      fresh = markedNew(image.data(), size);
      result = PlrSaveLoadCharacter(game, client, image.data(), size, out, source.c_str());
    } else {
      LogPrintf("The character save %s cannot be read or is empty; the join fails with code %u.", source.c_str(),
                result);
    }
  }
  if (result == 0 && !*out) return 14;
  if (result != 0) {
    if (*out) Discard(game, client, *out);
    *out = nullptr;
    return result;
  }
  QuestsPlayerLoaded(game, *out, fresh);
  SkillsRefreshUnitSkills(*out);
  return 0;
}

// ---------------------------------------------------------------------------
// Pairs of saves
//
// Both new images go beside their files first (".pair"), then a marker naming
// the two files is written: that write is the commit. Only then are the files
// replaced, and the marker and the images beside them removed. A reader that
// finds the marker replaces the files again from the images beside them; one
// that finds images without a marker drops them (the old files stand).

namespace {

constexpr const char* kPairMarker = "trade.pair";
constexpr const char* kPairSuffix = ".pair";

// Keeps the ending slash, so a file name can be added directly: "saves/Hero.vqs" gives "saves/". A
// path without a slash gives an empty string, on which PlrSaveFinishPairs does nothing.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void DropPairImages(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    const std::string beside = p + kPairSuffix;
    if (PlatFileExists(beside.c_str())) PlatDeleteFile(beside.c_str());
  }
}

// A path counts only when its line is closed by a line break: "a\nb\n" gives two paths, but "a\nb"
// gives only the first. The writer of the marker must therefore end the last line too.
std::vector<std::string> MarkerPaths(const std::vector<u8>& marker) {
  std::vector<std::string> paths;
  std::string line;
  for (u8 ch : marker) {
    if (ch == '\n') {
      if (!line.empty()) paths.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(ch));
    }
  }
  return paths;
}

}  // namespace

// The name serves only to find the folder. The marker is shared by the whole folder, so reading
// any character there finishes a pair that belongs to two others.
void PlrSaveFinishPairs(const char* name) {
  const std::string folder = FolderOf(PlrSaveFilePath(name ? name : ""));
  if (folder.empty()) return;
  const std::string marker = folder + kPairMarker;
  std::vector<u8> bytes;
  if (!PlatFileExists(marker.c_str()) || !PlatFileReadAll(marker.c_str(), &bytes)) return;
  const std::vector<std::string> paths = MarkerPaths(bytes);
  for (const std::string& p : paths) {
    std::vector<u8> image;
    const std::string beside = p + kPairSuffix;
    // A missing or empty image is passed over. The images stay in place until the marker is gone,
    // so running this again after an interruption writes the same bytes once more and does no
    // harm.
    if (PlatFileExists(beside.c_str()) && PlatFileReadAll(beside.c_str(), &image) && !image.empty() &&
        !PlatFileWriteAtomic(p.c_str(), image.data(), image.size())) {
      SrvLog(9, "Unable to finish the pair of saves at %s", p.c_str());
      return;  // the marker stays: the next reader tries again
    }
  }
  // The marker goes first. If the program stops right after, the leftover images have no marker
  // that names them and are not read.
  PlatDeleteFile(marker.c_str());
  DropPairImages(paths);
}

// Saves both sides of a trade so that neither file is replaced without the other being committed
// too. Returns 1 only when both files are in place; without file saves it falls back to two
// separate saves.
u32 PlrSaveSaveTradePair(KGAMEDATA* game, Unit* a, Unit* b) {
  if (!game || !a || !b) return 0;
  ClientRecord* ca = SUnitGetClient(a);
  ClientRecord* cb = SUnitGetClient(b);
  if (!ca || !cb) return 0;
  const bool files = game->bGameType != 1 && game->bGameType != 2 && PlrSaveGetSaveSwitch() && !SrvGetOutsideHost();
  // A single & and not &&, so the second character is saved even when the first save fails.
  if (!files) return PlrSaveSaveCharacter(game, a, ca->szName, 0) & PlrSaveSaveCharacter(game, b, cb->szName, 0);
  std::vector<u8> images[2];
  std::vector<std::string> paths;
  Unit* units[2] = {a, b};
  ClientRecord* clients[2] = {ca, cb};
  // Both images and both paths are ready before anything is written, so a failure in this loop
  // leaves the disk untouched.
  for (i32 i = 0; i < 2; ++i) {
    units[i]->dwFlags &= ~0x2u;
    images[i].resize(SAVE_IMAGE_MAX);
    u32 size = 0;
    const u32 code = PlrSaveWriteCharacter(game, units[i], images[i].data(), SAVE_IMAGE_MAX, 0, &size);
    if (code || size == 0) {
      SrvLog(9, "Unable to write the image of %s (code %u)", clients[i]->szName, code);
      return 0;
    }
    images[i].resize(size);
    paths.push_back(PlrSaveFilePath(clients[i]->szName));
    if (paths.back().empty()) return 0;
  }
  // An earlier pair is finished while the images beside its files are still its own. Otherwise an
  // old marker could put one of the new images together with an old one.
  PlrSaveFinishPairs(ca->szName);
  for (i32 i = 0; i < 2; ++i) {
    const std::string beside = paths[i] + kPairSuffix;
    if (!PlatFileWriteAtomic(beside.c_str(), images[i].data(), images[i].size())) {
      SrvLog(9, "Unable to write player save file %s", beside.c_str());
      DropPairImages(paths);
      return 0;
    }
  }
  const std::string marker = FolderOf(paths[0]) + kPairMarker;
  const std::string list = paths[0] + "\n" + paths[1] + "\n";
  if (!PlatFileWriteAtomic(marker.c_str(), list.data(), list.size())) {
    SrvLog(9, "Unable to write player save file %s", marker.c_str());
    DropPairImages(paths);
    return 0;
  }
  // The same routine that recovers a broken-off pair does the normal replacing. A marker that is
  // still there afterwards means it did not get through, so 0 is returned, yet the pair stays
  // committed and the next read of a save in the folder tries again.
  PlrSaveFinishPairs(ca->szName);
  return PlatFileExists(marker.c_str()) ? 0 : 1;
}
