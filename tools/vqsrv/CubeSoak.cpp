/*
 * Exercises the cube by random operations and by typed commands, and checks its contents and that
 * items are neither lost nor doubled. CubeSoak keeps its own idea of what the cube should hold,
 * taken from Predict or from the contents before the operation, and compares it with the real
 * inventory after each step. CubeSession runs one text command at a time against a session of its
 * own and answers in lines of text. Both make items with CubeMakeItem and count them with
 * CubeItemsInOnePlace. Both also set the cube's date, which is not tied to a session, and put it
 * back to 0, 0 when they finish.
 */
#include "CubeSoak.h"

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "ItemScript.h"
#include "PartyScript.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/PlrCube.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace vqsrv {
namespace {

using Codes = std::vector<std::string>;

// Handed to PlrSaveReadItems in the reload step, so it has to match the layout that
// PlrSaveWriteItemList produces.
constexpr u32 kSaveVersion = 96;

// The kit's recipes as a player reads them: what the cube holds after a
// transmutation of these contents (sorted) on that day.
Codes Predict(Codes in, i32 day, bool expansion) {
  // Sorting makes the order of the items irrelevant and lets each recipe be written once, in
  // sorted form. The result is compared with CubeCodes, which sorts as well.
  std::sort(in.begin(), in.end());
  const auto is = [&](const Codes& want) { return in == want; };
  const auto helm = [](const std::string& c) { return c == "cap" || c == "bhm"; };
  if (is({"hp1", "hp1", "hp1"})) return {"mp1"};
  if (in.size() == 2) {
    const std::string &a = in[0], &b = in[1];
    if (is({"gmr", "swd"})) return {"swd"};
    // "rin" sorts before both swords, so it is always a. In an expansion game either sword becomes
    // "sw2"; in a classic one the sword stays what it was and only the ring goes.
    if ((b == "swd" || b == "sw2") && a == "rin") return {expansion ? "sw2" : b};
    // The one recipe that depends on the date: it works on days 1 to 7, and on day 8 the two items
    // stay as they are.
    if (is({"amu", "rin"}) && day >= 1 && day <= 7) return {"tch"};
    if (helm(a) && b == "mp1") return {a};
    if (a == "mp1" && helm(b)) return {b};
    if (is({"cap", "cap"})) return {"blt"};
  }
  // Contents of no recipe come back unchanged; callers take a result equal to the input to mean
  // that nothing was transmuted.
  return in;
}

// Whole recipe inputs, so that the recipes are met often.
const Codes kSets[] = {{"hp1", "hp1", "hp1"}, {"swd", "gmr"}, {"swd", "rin"}, {"sw2", "rin"}, {"rin", "amu"},
                       {"cap", "mp1"},        {"bhm", "mp1"}, {"cap", "cap"}, {"amu"}};
// Every input alone and items of no recipe.
const char* const kSingles[] = {"hp1", "mp1", "swd", "sw2", "gmr", "rin", "amu", "cap", "bhm", "shd", "glv", "hp2"};

// Lists the cube's contents as sorted codes. Duplicates are kept, so three "hp1" differ from two.
// The cube has no inventory of its own here: its items lie in the player's, told apart by their
// page.
Codes CubeCodes(Unit* p) {
  Codes out;
  for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it))
    if (it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == CUBE_PAGE) out.push_back(ItemCodeText(ITEMSGetCode(it)));
  std::sort(out.begin(), out.end());
  return out;
}

// Builds the seven-byte message for a cube button, with the action's low byte first: action 0x0102
// gives 4F 02 01 00 00 00 00.
std::vector<u8> Action(i32 action) { return {0x4F, u8(action), u8(action >> 8), 0, 0, 0, 0}; }

void EmptyCube(KGAMEDATA* game, Unit* p) {
  for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it;) {
    // The next item is fetched before the removal, because the removed one is no longer a link in
    // the list.
    Unit* next = INVENTORYGetNextItem(it);
    if (it->dwMode == ITEM_MODE_STORED && ITEMSDataGetPage(it) == CUBE_PAGE) ItemModeRemoveItem(game, p, it, 0);
    it = next;
  }
}

}  // namespace

// Makes an item that no inventory holds yet. The caller must place it or remove it from the game,
// or CubeItemsInOnePlace will count it as stored but not held. Null means an unknown code or a
// failed creation.
Unit* CubeMakeItem(KGAMEDATA* game, const std::string& code, u32 n, i32 quality, bool ethereal) {
  // Codes are four characters padded with blanks, so "cap" is looked up as "cap "; characters
  // after the fourth are ignored.
  char c[5] = {' ', ' ', ' ', ' ', 0};
  for (size_t i = 0; i < 4 && i < code.size(); ++i) c[i] = code[i];
  ItemCreateParams p{};
  p.hGame = game;
  p.nClassId = DataTablesGetItemsIndexFromCode(ItemCode(c));
  if (p.nClassId < 0) return nullptr;
  p.nMode = ITEM_MODE_CURSOR;
  p.wCreateFlags = SUNIT_CREATE_PLACE;
  p.wItemFormat = ItemsGetGameFormat(game);
  p.nQuality = quality;
  p.nItemLevel = 10;
  p.dwCreateFlags = ITEM_CREATE_NO_SOCKETS | (ethereal ? ITEM_CREATE_ETHEREAL : ITEM_CREATE_NEVER_ETHEREAL);
  // Both seeds follow from n alone, so the same number always asks for the same item: n = 0 gives
  // seeds 1 and 7. Callers count n up to get varied items that can still be reproduced.
  p.nUnitSeed = 1 + n;
  p.nItemSeed = 7 + n;
  return ItemsCreateItem(game, &p, 1);
}

// Compares two counts: the item units in the game's table and the items the holders have. The
// holders must include everyone who may own an item, as one on the ground or with somebody else
// counts as a mismatch. counts is filled in either way, for the caller's message.
bool CubeItemsInOnePlace(KGAMEDATA* game, std::initializer_list<Unit*> holders, std::string* counts) {
  u32 stored = 0, held = 0;
  Unit** table = SUnitGetTable(game, UNIT_ITEM);
  for (u32 k = 0; k < GAME_UNIT_BUCKETS; ++k)
    for (Unit* u = table[k]; u; u = u->pHashNext)
      if (u->dwMode != ITEM_MODE_SOCKETED) ++stored;
  for (Unit* p : holders) {
    if (!p || !p->pInventory) continue;
    for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it)) ++held;
    // An item on the cursor is not part of the inventory list and is added separately.
    if (INVENTORYGetCursorItem(p->pInventory)) ++held;
  }
  *counts = std::to_string(stored) + " in the game, " + std::to_string(held) + " held";
  return stored == held;
}

// Runs ops random operations and reports how many checks failed. The seed feeds both the generator
// and the session, so a failure can be replayed with the same arguments. A mismatch does not stop
// the run.
CubeSoakResult CubeSoak(u32 seed, u64 ops) {
  CubeSoakResult r;
  std::mt19937 rng(seed);
  // The remainder is used instead of a standard distribution, whose results may differ between
  // libraries; mt19937 itself gives the same numbers everywhere.
  const auto roll = [&](u32 n) { return static_cast<u32>(rng() % n); };
  PartySession session(seed);
  KGAMEDATA* game = session.World().Game();
  Unit* p = session.MakePlayer("Cuber", 10, 0, true, {"box"});
  Unit* q = session.MakePlayer("Other", 10, 0, true, {});
  // Counts every mismatch but keeps the text of the first only, as later ones may just follow from
  // it.
  const auto fail = [&](const std::string& why) {
    ++r.mismatches;
    if (r.firstMismatch.empty()) r.firstMismatch = "op " + std::to_string(r.ops) + ": " + why;
  };
  if (!p || !q) {
    fail("no players");
    return r;
  }
  // The cube item, found again after a trade or a reload rebuilt the items.
  const auto findBox = [&]() -> Unit* {
    for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it))
      if (ItemCodeText(ITEMSGetCode(it)) == "box") return it;
    return nullptr;
  };
  const bool expansion = game->bExpansion != 0;
  // Day 3 lies within the first week, so the recipe that needs the date can be met from the start.
  i32 day = 3;
  PlrCubeSetDate(day, 2);
  u32 made = 0;
  const auto put = [&](const std::string& code) {
    // An expansion item is not made in a classic game.
    if (!expansion && code == "sw2") return;
    Unit* item = CubeMakeItem(game, code, made++);
    if (!item) return fail("no item " + code);
    ITEMSDataSetPage(item, CUBE_PAGE);
    // Without room on the page the item is removed from the game again; left alone it would be
    // held by nobody and fail the count below.
    if (!ItemModeAutoPlaceInPage(game, p, item, 0, CUBE_PAGE, __FILE__, __LINE__)) SUnitRemove(game, item);
  };
  // Using the cube item makes it the player's interaction target.
  const auto open = [&] {
    u32 type = 0, id = 0;
    // During a trade the target is the other player. Overwriting it with the cube would disturb
    // the trade, so it is left alone.
    if (SUnitGetInteractTarget(p, &type, &id) && type == UNIT_PLAYER) return;
    if (Unit* box = findBox()) SUnitSetInteractTarget(p, UNIT_ITEM, box->dwUnitId);
  };
  for (; r.ops < ops; ++r.ops) {
    // Read afresh in each round, so wrong contents are reported once and do not spoil the rounds
    // after it.
    const Codes before = CubeCodes(p);
    // Taken before the operation, which may itself begin or end a trade; the expectations below
    // depend on the state it started from.
    const bool trading = PlrTradeHoldsRecord(p) != 0;
    Codes want = before;
    std::string what;
    // The number of case labels sets the odds: 3 in 12 rolls transmute by message, 2 in 12 fill
    // the cube, and only roll 11 reaches the default.
    switch (roll(12)) {
      case 0:
      case 1: {
        // Items move into the cube by the item handlers, which a trade asks
        // first: a trade's cancel puts back what it began with.
        what = "fill";
        if (trading) break;
        EmptyCube(game, p);
        const Codes& set = kSets[roll(sizeof(kSets) / sizeof(kSets[0]))];
        for (const std::string& c : set) put(c);
        // The expectation is read back from the cube, since an item may not have been made or may
        // have found no room. For fill and put only the item count is really tested.
        want = CubeCodes(p);
        break;
      }
      case 2:
        what = "put";
        if (trading) break;
        put(kSingles[roll(sizeof(kSingles) / sizeof(kSingles[0]))]);
        want = CubeCodes(p);
        break;
      case 3: case 4: case 5: {
        // By the player's message while the cube is open; a trade's record
        // bars it.
        what = "transmute";
        open();
        u32 type = 0, id = 0;
        // Asked again after open, which may have left a trade partner as the target or found no
        // cube item. In those cases the message must change nothing.
        const bool cubeOpen = SUnitGetInteractTarget(p, &type, &id) && type == UNIT_ITEM;
        session.Send(p, Action(CUBE_ACTION_TRANSMUTE));
        if (cubeOpen && !trading) want = Predict(before, day, expansion);
        const Codes after = CubeCodes(p);
        if (want != before) {
          if (after.empty()) ++r.destroyed;
          else ++r.made;
        }
        // A recipe that matched but left the cube empty is accepted as it is and counted under
        // destroyed.
        if (after.empty() && want != before) want = after;
        break;
      }
      case 6:
        what = "transmute-direct";
        // Calls the transmutation without a message, so the cube need not be open; a trade still
        // has to block it.
        PlrCubeTransmute(game, p);
        if (!trading) want = Predict(before, day, expansion);
        if (want != before) ++r.made;
        break;
      case 7:
        what = "close";
        // want stays as before: closing the cube, like trading, reloading, changing the date or
        // running frames, must leave its contents alone.
        open();
        session.Send(p, Action(CUBE_ACTION_CLOSE));
        break;
      case 8:
        what = "trade";
        if (!trading) {
          PlrTradeRequest(game, p, q);
          session.Send(q, {0x4F, u8(TRADE_ACTION_ACCEPT_REQUEST), 0, 0, 0, 0, 0});
        } else {
          // Either side may cancel, so both ways out of a trade are met.
          session.Send(roll(2) ? p : q, {0x4F, u8(TRADE_ACTION_CANCEL), 0, 0, 0, 0, 0});
        }
        break;
      case 9: {
        // A save of the items read back in place of them.
        what = "reload";
        if (trading) break;
        std::vector<u8> image(SAVE_SCRATCH_BYTES);
        u32 written = 0;
        // A result other than zero means failure. Saving comes before the removal below, so a
        // failed save leaves the player's items in place.
        if (PlrSaveWriteItemList(p, image.data(), SAVE_SCRATCH_BYTES, 0, &written) || !written) {
          fail("the items did not save");
          break;
        }
        // The target names the cube item by its unit id, and that item is about to go; the next
        // open finds the rebuilt one.
        SUnitClearInteractTarget(p);
        SUnitRemoveInventoryItems(game, p);
        u32 used = 0;
        if (PlrSaveReadItems(game, p, image.data(), kSaveVersion, written, 0, &used)) fail("the items did not load");
        if (!findBox()) fail("the cube item did not come back");
        break;
      }
      case 10:
        what = "date";
        // Days 1 to 31 cover both sides of the limit at day 7. Predict is given the same day, so
        // the two must be changed together.
        day = 1 + static_cast<i32>(roll(31));
        PlrCubeSetDate(day, 1 + static_cast<i32>(roll(7)));
        break;
      default:
        what = "frames";
        session.Frames(1 + static_cast<i32>(roll(3)));
        break;
    }
    session.Received();
    const Codes after = CubeCodes(p);
    if (after != want) {
      std::string have, wanted, had;
      for (const std::string& c : before) had += c + " ";
      for (const std::string& c : after) have += c + " ";
      for (const std::string& c : want) wanted += c + " ";
      fail(what + ": the cube holds " + have + "for " + wanted + "(it held " + had + ")");
    }
    std::string counts, had;
    for (const std::string& c : before) had += c + " ";
    // p and q are the only holders, since these two players are all that the soak creates.
    if (!CubeItemsInOnePlace(game, {p, q}, &counts))
      fail(what + ": an item is in no place or in two: " + counts + " (the cube held " + had + ")");
  }
  PlrCubeSetDate(0, 0);
  return r;
}

// ---- the probe ----

CubeSession::CubeSession(u32 seed, i32 day, i32 weekday)
    : m_session(new PartySession(seed, ItemGameFlags({}))) {
  PlrCubeSetDate(day, weekday);
}

// Resets the date and deletes the session, which this object owns through a plain pointer.
CubeSession::~CubeSession() {
  PlrCubeSetDate(0, 0);
  delete m_session;
}

// Carries out one command line and appends the answer to out. Bad input is answered there too, as
// an "error: " line, so the result is true on every path and why is left untouched. Between calls
// only the player's name, the item counter and the session carry over.
bool CubeSession::Run(const std::string& line, std::vector<std::string>* out, std::string* why) {
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  (void)why;
  const auto error = [&](const std::string& text) {
    out->push_back("error: " + text);
    return true;
  };
  const auto number = [](const std::string& text, i64 low, i64 high, i64* v) {
    // Only digits, and at most nine of them, so stoll can neither throw nor overflow. v is written
    // before the range test; callers give up on false and do not use it.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *v = std::stoll(text);
    return *v >= low && *v <= high;
  };
  KGAMEDATA* game = m_session->World().Game();
  // The player is looked up by name for each command, so no unit pointer is kept between calls.
  Unit* p = m_name.empty() ? nullptr : m_session->Find(m_name);
  // The conditional yields a temporary string, which the reference keeps alive to the end of the
  // function.
  const std::string& cmd = w.empty() ? std::string() : w[0];
  if (cmd == "player") {
    // The options come in pairs, so a well-formed line has an even number of words: "player Ann
    // class 1" has four.
    if (w.size() < 2 || w.size() % 2) return error("player takes NAME [class C] [level L]");
    if (p) return error("the probe holds one player");
    i64 cls = 0, level = 1;
    for (size_t i = 2; i + 1 < w.size(); i += 2) {
      if (w[i] == "class" && number(w[i + 1], 0, sgtDataTables.nNumCharStats - 1, &cls)) continue;
      if (w[i] == "level" && number(w[i + 1], 1, 99, &level)) continue;
      return error("player takes NAME [class C] [level L]");
    }
    Unit* made = m_session->MakePlayer(w[1], static_cast<i32>(level), 0, true, {"box"}, static_cast<i32>(cls));
    if (!made) return error("no player could be made");
    // Set only after the player exists, so a failed attempt can be followed by another.
    m_name = w[1];
    out->push_back("player " + w[1] + " id " + std::to_string(made->dwUnitId));
    return true;
  }
  if (!p) return error("no player yet");
  if (cmd == "put") {
    if (w.size() < 2) return error("put takes CODE [q Q] [sock N] [eth]");
    i64 quality = 2, sockets = 0;
    bool ethereal = false;
    for (size_t i = 2; i < w.size(); ++i) {
      // "eth" stands alone, while "q" and "sock" also step over their value. A value out of range
      // matches no branch and ends in the usage error.
      if (w[i] == "eth") ethereal = true;
      else if (w[i] == "q" && i + 1 < w.size() && number(w[i + 1], 1, 9, &quality)) ++i;
      else if (w[i] == "sock" && i + 1 < w.size() && number(w[i + 1], 0, 6, &sockets)) ++i;
      else return error("put takes CODE [q Q] [sock N] [eth]");
    }
    // CubeMakeItem would quietly cut a longer code to four characters and might make some other
    // item.
    if (w[1].size() > 4) return error("no item " + w[1]);
    Unit* item = CubeMakeItem(game, w[1], m_made++, static_cast<i32>(quality), ethereal);
    if (!item) return error("no item " + w[1]);
    // Sockets are added here because CubeMakeItem asks for an item without them.
    if (sockets) {
      ITEMSDataSetFlags(item, ITEMFLAG_SOCKETED, 1);
      ITEMSSetSocketCount(item, static_cast<i32>(sockets));
    }
    ITEMSDataSetPage(item, CUBE_PAGE);
    if (!ItemModeAutoPlaceInPage(game, p, item, 0, CUBE_PAGE, __FILE__, __LINE__)) {
      // A refused item is taken out of the game, so that a later "check" still balances.
      SUnitRemove(game, item);
      out->push_back("refused");
      return true;
    }
    out->push_back("item " + std::to_string(item->dwUnitId));
    return true;
  }
  if (cmd == "transmute" || cmd == "close") {
    if (w.size() != 1) return error(cmd + " takes nothing");
    // The ids in the cube beforehand show which items are new afterwards: with 5, 6 and 7 before
    // and only 8 after, the answer is "made 1". An item that keeps its id is listed but not
    // counted as made.
    std::set<u32> before;
    for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it))
      if (ITEMSDataGetPage(it) == CUBE_PAGE) before.insert(it->dwUnitId);
    // The cube is open while the player uses its item.
    for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it))
      if (ItemCodeText(ITEMSGetCode(it)) == "box") SUnitSetInteractTarget(p, UNIT_ITEM, it->dwUnitId);
    m_session->Send(p, Action(cmd == "close" ? CUBE_ACTION_CLOSE : CUBE_ACTION_TRANSMUTE));
    m_session->Received();
    if (cmd == "close") {
      out->push_back("closed");
      return true;
    }
    u32 made = 0;
    // Gathered apart from out, because the "made" line comes first and its number is known only
    // after the loop.
    std::vector<std::string> items;
    for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it)) {
      if (it->dwMode != ITEM_MODE_STORED || ITEMSDataGetPage(it) != CUBE_PAGE) continue;
      if (!before.count(it->dwUnitId)) ++made;
      items.push_back("item " + std::to_string(it->dwUnitId) + " " + ItemCodeText(ITEMSGetCode(it)) + " q " +
                      std::to_string(ITEMSGetQuality(it)) + " sock " + std::to_string(StatsGetUnitStat(it, 194, 0)));
    }
    out->push_back("made " + std::to_string(made));
    out->insert(out->end(), items.begin(), items.end());
    return true;
  }
  if (cmd == "check") {
    std::string counts;
    u32 held = 0;
    // This number covers the inventory list only; an item on the cursor enters the comparison but
    // not the figure printed.
    for (Unit* it = INVENTORYGetFirstItem(p->pInventory); it; it = INVENTORYGetNextItem(it)) ++held;
    if (!CubeItemsInOnePlace(game, {p}, &counts)) out->push_back("mismatch: " + counts);
    else out->push_back("items " + std::to_string(held) + " in one place");
    return true;
  }
  return error("unknown command " + cmd);
}

}  // namespace vqsrv
