/*
 * Runs a script of timed requests against the live client. Load turns the whole file into lines,
 * each tied to a row of Rows() with its arguments already checked. OnStep then walks them strictly
 * in order, running those that are due and stopping at the first that is not. A row's function
 * calls the client's own senders and answers with an empty string or the reason nothing was sent,
 * which goes to the log. An offer needs later steps to finish, so OfferPoll completes it while the
 * following lines wait.
 */
#include "PlayRequests.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace playreq {

// The parser takes its names and arguments from Rows(), not from this text, so a request added or
// changed there needs its words here too.
const char* const kHelp =
    "Request lines (--requests FILE; blank lines and lines starting with # are skipped;\n"
    "the lines run in their order, each once its time came):\n"
    "  STEP REQUEST      at game step STEP or later\n"
    "  after K REQUEST   at the first game step after the input script's K-th event\n"
    "  +N REQUEST        N game steps after the line before it ran\n"
    "  REQUEST: trade-accept | trade-cancel | offer CODE | gold N | trade-ok |\n"
    "           invite NAME | join NAME | leave-party | hostile NAME 0|1 |\n"
    "           chat \"TEXT\" | whisper NAME \"TEXT\" | overhead \"TEXT\" |\n"
    "           waypoint LEVEL | panel-item ID | merc-item LOC | transmute |\n"
    "           cube-close | hire N | resurrect | stash-open | deposit N |\n"
    "           withdraw N\n"
    "  trade-accept takes another player's trade request, trade-cancel cancels or\n"
    "  refuses, gold N offers N gold (cut to the player's), trade-ok accepts the\n"
    "  trade; offer CODE picks the first inventory item of that code (1-4 characters)\n"
    "  onto the cursor and, once it is there, puts it into the trade grid's first\n"
    "  free cell; invite and join press the party button toward that player of the\n"
    "  roster (its invite, its accept), leave-party leaves the party, hostile sets the\n"
    "  hostility toward the player; chat is a line to everyone, whisper a line to one\n"
    "  player, overhead the text above the player. TEXT takes \\\" and \\\\.\n"
    "  waypoint LEVEL travels from the nearest waypoint to level LEVEL (the waypoint\n"
    "  panel's choice); panel-item ID hands the cursor item to the nearest object of\n"
    "  class ID (the item panel's placing; with no cursor item, its closing).\n"
    "  merc-item LOC is the hireling panel's click on body location LOC (the cursor\n"
    "  item given, or the worn one taken); transmute and cube-close are the cube\n"
    "  panel's buttons. hire N is the hire list's choice of its N-th offered name\n"
    "  (1-10) of the NPC the player deals with: the hire request, without the\n"
    "  confirmation; resurrect asks that NPC to raise the dead mercenary.\n"
    "  stash-open is the click on the nearest stash; deposit N and withdraw N are\n"
    "  the gold dialog's amounts into and out of the open stash.\n"
    "  The log gets \"request STEP LINE\" as a line is sent, or \"request STEP LINE: WHY\"\n"
    "  when nothing could be sent.\n";

namespace {

// One argument of a request: a number, a word, or a quoted text.
enum class Arg { kNumber, kWord, kText, kFlag };

// Both vectors get one entry per argument, so an index means the same argument in each: hostile
// Ann 1 gives words "Ann", "1" and numbers 0, 1.
struct Args {
  std::vector<std::string> words;
  std::vector<u32> numbers;  // one per argument, 0 for words and texts
};

// An empty answer: sent; else why nothing was.
using Run = std::string (*)(const Args&);

// ParseLine lets a line through only with exactly this many arguments of these kinds, so run may
// index them without checking.
struct Row {
  const char* name;
  std::vector<Arg> args;
  Run run;
};

enum class When { kStep, kAfterEvent, kAfterLine };

struct Line {
  When when = When::kStep;
  u32 at = 0;  // the step, the script's event count, or the steps after the line before
  std::string text;
  // Points into the static table in Rows(), which lives as long as the program, so lines can be
  // moved about freely.
  const Row* row = nullptr;
  Args args;
};

// One request run per process. A nonzero offerItem means an offer is under way, and while it is
// set no further line runs.
struct State {
  std::vector<Line> lines;
  size_t next = 0;
  u32 events = 0;
  LogSink log = nullptr;
  bool loaded = false;
  // An offer on its way: the item sent to the cursor, the step it was sent.
  u32 offerItem = 0;
  u32 offerSince = 0;
  std::string offerLine;
  // Copied from OnStep because the request functions are not passed the step; Offer and OfferPoll
  // read it here.
  u32 step = 0;
  // Starts at 0, so a "+N" on the very first line counts from step 0.
  u32 lastRan = 0;  // the step the line before ran at
};
State gReq;

// An offered item that never reaches the cursor is given up after this.
constexpr u32 kOfferSteps = 250;

void Log(const std::string& line) {
  if (gReq.log) gReq.log(line.c_str());
}

// Packs the text low byte first and leaves spaces in the unused places: "hp1" gives 0x20317068. A
// fifth character would shift past 32 bits; ParseLine keeps offer codes to four.
u32 CodeOf(const std::string& text) {
  u32 code = 0x20202020;
  for (size_t i = 0; i < text.size(); ++i) {
    code &= ~(0xFFu << (8 * i));
    code |= static_cast<u32>(static_cast<u8>(text[i])) << (8 * i);
  }
  return code;
}

// Case is ignored, and the first entry that matches wins.
RosterEntry* Named(const std::string& name) {
  for (RosterEntry* e = RosterNext(nullptr); e; e = RosterNext(e))
    if (strcasecmp(e->name, name.c_str()) == 0) return e;
  return nullptr;
}

// Text and name are cut to their fields and always terminated. The answer is always empty, so the
// log shows a chat line as sent even when it was cut.
std::string Chat(u8 id, u8 kind, const std::string& text, const std::string& name) {
  ChatCommand c{};
  c.id = id;
  c.first = kind;
  c.second = static_cast<u8>(StringTableGetLanguage());
  std::snprintf(c.text, sizeof(c.text), "%s", text.c_str());
  std::snprintf(c.name, sizeof(c.name), "%s", name.c_str());
  SendChatCmd(&c);
  return "";
}

// The roster's party button toward the player, when it offers that action.
std::string PartyButton(const std::string& name, u32 wanted, const char* what) {
  RosterEntry* e = Named(name);
  if (!e) return "no player " + name + " in the roster";
  // One button serves invite (state 0) and join (state 2), and what it does depends on the state.
  // Without this check an invite could press it while it offers something else.
  if (RosterGetPartyState(e) != wanted)
    return std::string("the party button toward ") + name + " offers no " + what + " (state " +
           std::to_string(RosterGetPartyState(e)) + ")";
  RosterPartyButton(e);
  return "";
}

// Only the first half of an offer: it asks for the item and notes its id. An empty answer means
// that the pickup was sent; how the offer ended is logged later by OfferPoll.
std::string Offer(const Args& a) {
  Unit* player = GetPlayerUnit();
  if (!player || !player->pInventory) return "no player";
  if (GetCursorItem()) return "an item is on the cursor";
  const u32 code = CodeOf(a.words[0]);
  for (Unit* item = INVENTORYGetFirstItem(player->pInventory); item; item = INVENTORYGetNextItem(item)) {
    // Items already pending are passed over, so with two of the same code the second can be
    // offered while the first is still on its way.
    if (ITEMSDataGetPage(item) != INV_PAGE_INVENTORY || ITEMSGetCode(item) != code || ItemIsPending(item)) continue;
    // The click on the item in the grid: onto the cursor first.
    SendCmdD(0x19, item->dwUnitId);
    ItemSetPending(item);
    gReq.offerItem = item->dwUnitId;
    gReq.offerSince = gReq.step;
    return "";
  }
  return "no " + a.words[0] + " in the inventory";
}

// The offered item, once on the cursor, to the trade grid's first free cell,
// as the click on that cell puts it.
void OfferPoll() {
  if (!gReq.offerItem) return;
  Unit* cursor = GetCursorItem();
  const std::string head = "request " + std::to_string(gReq.step) + " " + gReq.offerLine;
  // The item must be the very one asked for and no longer pending; until then each step looks
  // again. With 250 steps allowed, an offer sent at step 100 still waits at 350 and is given up at
  // 351.
  if (!cursor || cursor->dwUnitId != gReq.offerItem || ItemIsPending(cursor)) {
    if (gReq.step - gReq.offerSince > kOfferSteps) {
      Log(head + ": the item never reached the cursor");
      gReq.offerItem = 0;
    }
    return;
  }
  // Cleared before the placing is tried, so that every outcome below lets the next lines run. When
  // the grid has no room the item is left on the cursor, and a following offer is refused while it
  // stays there.
  gReq.offerItem = 0;
  Unit* player = GetPlayerUnit();
  if (!player) return;
  // The page's grid record differs between the expansion and the base game, and the free-cell
  // search needs the right one.
  const i32 row = UnitGetInventoryRecordIndex(player, INV_PAGE_TRADE_OWN, ClientIsExpansionGame() ? 1 : 0);
  i32 x = 0, y = 0;
  if (!INVENTORYFindPageSpace(player->pInventory, cursor, row, &x, &y, INV_PAGE_TRADE_OWN)) {
    Log(head + ": no room in the trade grid");
    return;
  }
  SendCmdDDDD(0x18, cursor->dwUnitId, static_cast<u32>(x), static_cast<u32>(y), INV_PAGE_TRADE_OWN);
  // Marked as at the pickup, so the item counts as in motion until the move is settled.
  ItemSetPending(cursor);
  Log(head + ": to the trade grid at " + std::to_string(x) + " " + std::to_string(y));
}

// The client's object nearest the player that passes the test (the object
// walk takes a plain function, so the search keeps its state here).
struct NearestSearch {
  bool (*wanted)(Unit* object, u32 value) = nullptr;
  u32 value = 0;
  Unit* player = nullptr;
  Unit* best = nullptr;
  // The squared distance to best, meaningful only once best is set.
  i64 distance = 0;
};
NearestSearch gNearest;

Unit* NearestObject(bool (*wanted)(Unit* object, u32 value), u32 value) {
  // A fresh search each time clears the last result. As the state is global, a wanted test must
  // not start a search of its own.
  gNearest = NearestSearch{wanted, value, GetPlayerUnit()};
  if (!gNearest.player) return nullptr;
  ClientForEachObjectUnit([](Unit* o) {
    NearestSearch& n = gNearest;
    if (!n.wanted(o, n.value)) return;
    // Held in 64 bits so the squares below cannot overflow. Squares are enough to rank by: offsets
    // 3, 4 give 25 and beat 5, 1 with 26. On a tie the object met first stays.
    const i64 dx = UnitGetX(o) - UnitGetX(n.player), dy = UnitGetY(o) - UnitGetY(n.player);
    if (!n.best || dx * dx + dy * dy < n.distance) {
      n.best = o;
      n.distance = dx * dx + dy * dy;
    }
  });
  return gNearest.best;
}

constexpr u8 kWaypointOperate = 23;
// The cube panel's trade actions.
constexpr u16 kCubeClose = 23, kCubeTransmute = 24;

std::string Waypoint(const Args& a) {
  // Waypoints are known by how their record operates, not by a class number, so every class that
  // operates as one is found.
  Unit* w = NearestObject(
      [](Unit* o, u32) {
        const ObjectsRecord* row = DataTablesGetObjectsRecord(static_cast<i32>(o->dwClassId));
        return row && row->nOperateFn == kWaypointOperate;
      },
      0);
  if (!w) return "no waypoint in sight";
  if (a.numbers[0] > 0xFFFF) return "no level " + a.words[0];
  // The panel's choice: the waypoint and the level.
  SendCmdDD(0x49, w->dwUnitId, a.numbers[0]);
  return "";
}

std::string PanelItem(const Args& a) {
  Unit* o = NearestObject([](Unit* u, u32 cls) { return u->dwClassId == cls; }, a.numbers[0]);
  if (!o) return "no object of class " + a.words[0] + " in sight";
  // The panel places the cursor item (kind 3) or, with none, closes (kind 2).
  Unit* cursor = GetCursorItem();
  SendCmdDDDD(0x44, 0, o->dwUnitId, cursor ? cursor->dwUnitId : 0, cursor ? 3 : 2);
  return "";
}

// The N-th name the hire list offers, counted from 1 over the used rows.
std::string Hire(const Args& a) {
  NpcInteraction* r = NpcMenuShopRecord();
  // The record is shared with the NPC menu, and its offers count only while an NPC is being dealt
  // with.
  if (!r->npcValid) return "no NPC to hire from";
  u32 seen = 0;
  for (u32 i = 0; i < NPC_HIRE_OFFERS; ++i) {
    // Unused rows are skipped before the count goes up. With rows 0, 2 and 3 used, hire 2 counts
    // row 0 as 1, passes row 1 and picks row 2. hire 0 matches nothing, as the count is at least 1
    // when compared.
    if (!r->offers[i].used || ++seen != a.numbers[0]) continue;
    // NpcMenuSendHire takes no arguments, so the choice and the NPC go into the shared record
    // before the call.
    r->selectedOffer = static_cast<i32>(i);
    r->hireNpcId = r->npcId;
    NpcMenuSendHire();
    return "";
  }
  return "no candidate " + a.words[0] + " (" + std::to_string(seen) + " offered)";
}

constexpr u32 kStashClass = 267;
constexpr u16 kStashWithdraw = 19, kStashDeposit = 20;

// The gold dialog's amount, as it sends it: high and low halves.
std::string StashGold(u16 code, u32 amount) {
  if (amount == 0) return "no gold to move";
  // 100000 is 0x186A0 and goes out as 1 and 34464. A receiver joins the halves as 1 * 65536 +
  // 34464.
  SendCmdWWW(0x4F, code, static_cast<u16>(amount >> 16), static_cast<u16>(amount));
  return "";
}

// The requests by name; a row per sender a panel calls.
const std::vector<Row>& Rows() {
  // Built once at the first call and never changed, which keeps the row pointers in the parsed
  // lines valid. Rows written as a call, a comma and std::string() have no failure to report, so
  // they are logged as sent whatever comes of them.
  static const std::vector<Row> rows = {
      {"trade-accept", {}, [](const Args&) { return TradeOnRequestAccept(), std::string(); }},
      {"trade-cancel", {}, [](const Args&) { return TradeCancel(), std::string(); }},
      {"gold", {Arg::kNumber}, [](const Args& a) { return TradeSetGold(a.numbers[0]), std::string(); }},
      {"trade-ok", {}, [](const Args&) { return TradeAccept(), std::string(); }},
      {"offer", {Arg::kWord}, Offer},
      {"invite", {Arg::kWord}, [](const Args& a) { return PartyButton(a.words[0], 0, "invite"); }},
      {"join", {Arg::kWord}, [](const Args& a) { return PartyButton(a.words[0], 2, "accept"); }},
      {"leave-party", {},
       [](const Args&) {
         if (!RosterGetOwnEntry()) return std::string("no own roster entry");
         RosterLeavePartyAndNotify();
         return std::string();
       }},
      {"hostile", {Arg::kWord, Arg::kFlag},
       [](const Args& a) {
         RosterEntry* e = Named(a.words[0]);
         if (!e) return "no player " + a.words[0] + " in the roster";
         // The roster can only toggle, so it is pressed just when the present state differs from
         // the wanted one; asking twice for the same state changes nothing. The state is then read
         // again to tell whether the toggle took.
         if ((RosterOwnIsHostileTo(e) != 0) != (a.numbers[1] != 0)) RosterToggleHostile(e);
         if ((RosterOwnIsHostileTo(e) != 0) != (a.numbers[1] != 0)) return std::string("refused by the roster");
         return std::string();
       }},
      {"chat", {Arg::kText}, [](const Args& a) { return Chat(0x15, 1, a.words[0], ""); }},
      {"whisper", {Arg::kWord, Arg::kText}, [](const Args& a) { return Chat(0x15, 2, a.words[1], a.words[0]); }},
      {"overhead", {Arg::kText}, [](const Args& a) { return Chat(0x14, 0, a.words[0], ""); }},
      {"waypoint", {Arg::kNumber}, Waypoint},
      {"panel-item", {Arg::kNumber}, PanelItem},
      {"merc-item", {Arg::kNumber},
       [](const Args& a) {
         // The command carries 16 bits; a larger number would be cut to some other location.
         if (a.numbers[0] > 0xFFFF) return "no location " + a.words[0];
         SendCmdW(0x61, static_cast<u16>(a.numbers[0]));
         return std::string();
       }},
      {"transmute", {}, [](const Args&) { return SendCmdWWW(0x4F, kCubeTransmute, 0, 0), std::string(); }},
      {"cube-close", {}, [](const Args&) { return SendCmdWWW(0x4F, kCubeClose, 0, 0), std::string(); }},
      {"hire", {Arg::kNumber}, Hire},
      {"resurrect", {},
       [](const Args&) {
         NpcInteraction* r = NpcMenuShopRecord();
         if (!r->npcValid) return std::string("no NPC to resurrect with");
         SendCmdD(0x62, r->npcId);
         return std::string();
       }},
      {"stash-open", {},
       [](const Args&) {
         Unit* o = NearestObject([](Unit* u, u32 cls) { return u->dwClassId == cls; }, kStashClass);
         if (!o) return std::string("no stash in sight");
         SendCmdDD(0x13, UNIT_OBJECT, o->dwUnitId);
         return std::string();
       }},
      {"deposit", {Arg::kNumber}, [](const Args& a) { return StashGold(kStashDeposit, a.numbers[0]); }},
      {"withdraw", {Arg::kNumber}, [](const Args& a) { return StashGold(kStashWithdraw, a.numbers[0]); }},
  };
  return rows;
}

// The words of a line: plain words, and "quoted texts" with \" and \\.
bool Split(const std::string& text, std::vector<std::pair<std::string, bool>>* out, std::string* why) {
  // The flag beside each word tells whether it was quoted, which lets ParseLine tell the word
  // after from the text "after". A quote inside a plain word is an ordinary character, as only
  // blanks end such a word.
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ' || text[i] == '\t' || text[i] == '\r') {
      ++i;
      continue;
    }
    std::string word;
    if (text[i] != '"') {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') word += text[i++];
      out->emplace_back(word, false);
      continue;
    }
    for (++i;; ++i) {
      if (i >= text.size()) {
        *why = "a text without its closing quote";
        return false;
      }
      if (text[i] == '"') break;
      // A backslash is dropped only before a quote or another backslash; anywhere else it stays in
      // the text, so \n remains two characters.
      if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
      word += text[i];
    }
    ++i;
    // Added even when empty, so "" is a valid text argument.
    out->emplace_back(word, true);
  }
  return true;
}

bool Number(const std::string& text, u32* out) {
  // Ten digits hold every 32-bit value and keep stoull far from its own limit, where it would
  // throw. 4294967295 passes here and 4294967296 fails the test below.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long v = std::stoull(text);
  if (v > 0xFFFFFFFFull) return false;
  *out = static_cast<u32>(v);
  return true;
}

// Reads the time first, then the request name, then the arguments against the name's row. at is
// the index of the time word: 0 normally, 1 behind "after".
bool ParseLine(const std::string& text, Line* line, std::string* why) {
  std::vector<std::pair<std::string, bool>> words;
  if (!Split(text, &words, why)) return false;
  size_t at = 0;
  if (words.size() >= 1 && words[0].first == "after" && !words[0].second) {
    line->when = When::kAfterEvent;
    at = 1;
  }
  std::string time = words.size() > at ? words[at].first : "";
  // "+50" becomes kAfterLine with 50. Behind "after" the plus is left in place, so "after +3"
  // fails as a number.
  if (line->when == When::kStep && !time.empty() && time[0] == '+') {
    line->when = When::kAfterLine;
    time.erase(0, 1);
  }
  // The size is tested first, because the tests behind it index words[at].
  if (words.size() < at + 2 || words[at].second || !Number(time, &line->at)) {
    *why = line->when == When::kAfterEvent ? "not after K REQUEST" : "not STEP REQUEST or +N REQUEST";
    return false;
  }
  const std::string& name = words[at + 1].first;
  for (const Row& row : Rows())
    if (name == row.name && !words[at + 1].second) line->row = &row;
  if (!line->row) {
    *why = "no request " + name;
    return false;
  }
  const size_t first = at + 2;
  // The count must match exactly, so a chat text of several words without quotes is refused here.
  if (words.size() - first != line->row->args.size()) {
    *why = name + " takes " + std::to_string(line->row->args.size()) + " argument(s)";
    return false;
  }
  for (size_t k = 0; k < line->row->args.size(); ++k) {
    const auto& [word, quoted] = words[first + k];
    u32 n = 0;
    switch (line->row->args[k]) {
      case Arg::kText:
        if (!quoted) {
          *why = name + " takes a \"TEXT\"";
          return false;
        }
        break;
      case Arg::kWord:
        if (quoted || word.empty() || (name == "offer" && word.size() > 4)) {
          *why = name + (name == "offer" ? " takes a code of 1-4 characters" : " takes a NAME");
          return false;
        }
        break;
      case Arg::kNumber:
        if (quoted || !Number(word, &n)) {
          *why = name + " takes a number";
          return false;
        }
        break;
      case Arg::kFlag:
        if (quoted || (word != "0" && word != "1")) {
          *why = name + " takes 0 or 1";
          return false;
        }
        n = word == "1";
        break;
    }
    // Pushed for each kind of argument, n staying 0 for words and texts, to keep the two vectors
    // in step.
    line->args.words.push_back(word);
    line->args.numbers.push_back(n);
  }
  // The log's LINE: the request as written, without its time.
  size_t start = 0;
  // Steps over at + 1 words: for "after 3 gold 500" it passes "after" and "3", leaving "gold 500".
  // Cutting from the raw line keeps quotes and escapes as they were written.
  for (size_t skipped = 0; skipped <= at; ++skipped) {
    start = text.find_first_not_of(" \t", start);
    start = text.find_first_of(" \t", start);
  }
  line->text = text.substr(text.find_first_not_of(" \t", start));
  while (!line->text.empty() && (line->text.back() == '\r' || line->text.back() == ' ')) line->text.pop_back();
  return true;
}

}  // namespace

// Nothing is taken over until the whole file has parsed, so a refused file leaves the requests
// loaded before it untouched.
bool Load(const std::string& path, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    *why = "cannot read " + path;
    return false;
  }
  std::vector<Line> lines;
  std::string text;
  // n counts blank lines and comments too, so the number in an error is the line's place in the
  // file.
  for (u32 n = 1; std::getline(in, text); ++n) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos || text[first] == '#') continue;
    Line line;
    std::string reason;
    if (!ParseLine(text, &line, &reason)) {
      *why = path + " line " + std::to_string(n) + ": " + reason;
      return false;
    }
    lines.push_back(std::move(line));
  }
  gReq.lines = std::move(lines);
  gReq.next = 0;
  gReq.loaded = true;
  return true;
}

bool Loaded() { return gReq.loaded; }
void SetLog(LogSink sink) { gReq.log = sink; }
// Only counts; a line "after 3" runs at the first OnStep that finds the count at 3 or more.
void OnScriptEvent() { ++gReq.events; }

// The step is stored first because OfferPoll and the requests read it. OfferPoll goes before the
// lines, so an offer that ends in this step frees the lines behind it in the same step.
void OnStep(u32 step) {
  gReq.step = step;
  OfferPoll();
  while (gReq.next < gReq.lines.size()) {
    const Line& line = gReq.lines[gReq.next];
    // Only the next line is looked at, so a line for step 100 behind one for step 500 runs at 500
    // too. A "+50" behind a line that ran at step 200 is due at 250.
    const bool due = line.when == When::kStep         ? step >= line.at
                     : line.when == When::kAfterEvent ? gReq.events >= line.at
                                                      : step - gReq.lastRan >= line.at;
    if (!due) return;
    // An offer waits for the one before it to reach the trade grid.
    if (gReq.offerItem) return;
    // Moved on before the request runs and whatever it answers: a line that could not be sent is
    // not tried again, and a following "+N" still counts from it.
    ++gReq.next;
    gReq.lastRan = step;
    // Kept because OfferPoll logs the outcome under this text at a later step.
    if (line.row->run == Offer) gReq.offerLine = line.text;
    const std::string why = line.row->run(line.args);
    Log("request " + std::to_string(step) + " " + line.text + (why.empty() ? "" : ": " + why));
  }
}

}  // namespace playreq
