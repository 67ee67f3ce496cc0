/*
 * Drives one game's quest framework from text lines and turns what it does into answer lines. At
 * construction the session keeps a copy of each quest record's event slots and puts its own hook
 * in their place, so a raised event is first noted by quest ID and then passed to the saved
 * script. Run splits a line, answers the framework commands itself and hands other words to
 * RunService, which calls the quest services. Commands that print client messages empty the queue
 * first. The hooks find their session through one file-level pointer, so sessions must not overlap
 * in time.
 */
#include "QuestScript.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <vector>

#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "net/SRC/VqNet.h"

namespace vqsrv {

const char kQuestUsage[] =
    "  DATADIR quests [--difficulty D] [--expansion] [--type T] [--debug]\n"
    "      one game's quest framework on standard input (test clock, seed 1234);\n"
    "      every record hears every event slot, then its script runs:\n"
    "      player NAME [new] [flags HEX] [file SAVE]   a player loaded with its\n"
    "                         96-byte quest record (192 hex digits, or the first\n"
    "                         difficulty's of a saved character): unit 0 ID\n"
    "      records            quest ID act A avail V active V shown S state T flag Q\n"
    "                         per record in list order\n"
    "      states NAME        the all-states request: s2c HEX per message\n"
    "      event N NAME [unit CLASS] [a A b B]   heard ID,... (- for none)\n"
    "      bind TYPE CLASS QUEST   a new unit (1 monster) bound: bound 1|0\n"
    "      timer QUEST INTERVAL [stop K]        ok (ends after K runs)\n"
    "      updates N          timer QUEST ran U per run\n"
    "      leave NAME         heard ID,...\n"
    "      give NAME CODE [level L] [quality Q] [drop]   a quest item: item ID | none\n"
    "      take NAME CODE     the first item of the code goes: ok\n"
    "      grant INDEX [event E] NAME...   rewards marked for the players: ok\n"
    "      free X Y SIZE MASK a free spot from level 21's corner: spot X Y | none\n"
    "      spawn CLASS X Y [mark]   a monster near the point: monster ID | none\n"
    "      travel NAME NPC    the player travels on with an NPC of the class:\n"
    "                         s2c HEX per message\n"
    "      canwarp NAME FROM TO   1 when a quest refuses the warp, else 0\n"
    "      clear NAME LEVEL   the level is built, its rooms populated and every\n"
    "                         monster in it killed by the player:\n"
    "                         cleared LEVEL rooms R killed K [region living L\n"
    "                         killed K populated P]\n"
    "      a bad line answers \"error: WHY\" and changes nothing\n";

namespace {

// The quest callbacks carry no session argument, so OnEvent and OnTimer reach their state through
// this pointer. The constructor sets it and the destructor clears it.
QuestSession* gSession = nullptr;

bool Num(const std::string& t, i64 low, i64 high, i64* out) { return ScriptNumber(t, low, high, out); }

// Two lower-case digits per byte with no separator: the bytes 5 and 255 give "05ff".
std::string Hex(const std::vector<u8>& bytes) {
  std::string out;
  char b[3];
  for (u8 v : bytes) {
    std::snprintf(b, sizeof(b), "%02x", v);
    out += b;
  }
  return out;
}

// The length must match exactly, so a 96-byte record takes 192 digits. A bad pair returns false
// with the earlier bytes already written, so the caller must not use the buffer after a failure.
bool FromHex(const std::string& text, u8* out, std::size_t size) {
  if (text.size() != size * 2) return false;
  for (std::size_t i = 0; i < size; ++i) {
    unsigned v = 0;
    if (std::sscanf(text.c_str() + 2 * i, "%2x", &v) != 1) return false;
    out[i] = static_cast<u8>(v);
  }
  return true;
}

// A unit that stands in no room counts as level 0.
i32 LevelOf(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  return room ? DungeonGetLevelId(room) : 0;
}

// Empties the client's queue and cuts it into single messages. The blocks are joined before
// cutting, so a message that runs over a block's end still comes out whole. Some callers drop the
// result and want only the emptied queue.
std::vector<std::vector<u8>> Take(ClientRecord* client) {
  std::vector<u8> all;
  for (ClientMessageBlock* b = ClientQueueGetHead(client); b; b = b->pNext)
    all.insert(all.end(), b->abData, b->abData + b->nUsed);
  // The bytes are copied out above, because the blocks must not be read once the queue is freed.
  ClientQueueFreeAll(client);
  std::vector<std::vector<u8>> out;
  for (std::size_t at = 0; at < all.size();) {
    u32 size = 0;
    // A size that can't be told, or a size of zero, ends the cutting and drops the rest. Without
    // the zero check the loop would never move on.
    if (!NetGetServerMessageSize(all.data() + at, static_cast<u32>(all.size() - at), &size) || !size) break;
    out.emplace_back(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + size));
    at += size;
  }
  return out;
}

// An item code of up to four letters, padded with spaces.
bool ItemCode(const std::string& text, u32* code) {
  // The first letter lands in the lowest byte: "abc" becomes 0x20636261, with the padding space on
  // top. An empty or longer word is refused before the code is written.
  if (text.empty() || text.size() > 4) return false;
  *code = 0;
  for (std::size_t i = 0; i < 4; ++i)
    *code |= static_cast<u32>(i < text.size() ? static_cast<u8>(text[i]) : ' ') << (8 * i);
  return true;
}

// Takes the queue, so a second call prints only what arrived in between. An empty queue still
// gives a line, "s2c -".
std::string Messages(ClientRecord* client) {
  std::string out;
  for (const auto& m : Take(client)) out += (out.empty() ? "" : "\n") + ("s2c " + Hex(m));
  return out.empty() ? "s2c -" : out;
}

}  // namespace

// The records must exist before their slots can be hooked, so the framework is created first and
// its list walked afterwards.
QuestSession::QuestSession(const DamageOptions& options) : m_world(options) {
  gSession = this;
  KGAMEDATA* game = m_world.Game();
  QuestsCreateAll(game);
  for (QuestControl* q = QuestsGetSystem(game)->pFirst; q; q = q->pNext) {
    // The copy has to come before the overwrite. Saved the other way round, the "own script" would
    // be OnEvent itself and the first event would recurse without end.
    m_scripts[q].assign(std::begin(q->apfnEvents), std::end(q->apfnEvents));
    // Empty slots get the hook too, so a record is heard even for events it has no script for.
    for (QuestEventCallback& slot : q->apfnEvents) slot = OnEvent;
  }
}

// Members go after this body runs, in reverse order, so the maps and the heard list are gone
// before m_world is. With the pointer cleared, a callback raised while the world is torn down
// returns at once and doesn't touch them.
QuestSession::~QuestSession() { gSession = nullptr; }

// The quest is noted before its script runs, so events that the script raises in turn are listed
// after it.
void QuestSession::OnEvent(QuestControl* quest, QuestEvent* event) {
  if (!gSession) return;
  gSession->m_heard.push_back(quest->dwQuestId);
  auto own = gSession->m_scripts.find(quest);
  // An unknown record or an event number outside the saved slots is heard but runs nothing.
  if (own == gSession->m_scripts.end() || event->nEvent < 0 ||
      event->nEvent >= static_cast<i32>(own->second.size()))
    return;
  // The saved slot may be null, which means the record has no script for this event.
  if (QuestEventCallback script = own->second[static_cast<std::size_t>(event->nEvent)]) script(quest, event);
}

// Returns 1 to end the timer and 0 to keep it. With a stop of 3, runs one and two return 0 and the
// third returns 1; a stop of -1 never ends it. Counts are kept per quest ID, so timers of the same
// quest share one count.
i32 QuestSession::OnTimer(KGAMEDATA* game, QuestControl* quest) {
  if (!gSession) return 1;
  const i64 runs = ++gSession->m_runs[quest->dwQuestId];
  gSession->m_log += "timer " + std::to_string(quest->dwQuestId) + " ran " +
                     std::to_string(QuestsGetSystem(game)->dwUpdateCount) + "\n";
  const i64 stop = gSession->m_stopAfter[quest->dwQuestId];
  return stop >= 0 && runs >= stop ? 1 : 0;
}

// IDs keep the order they were heard in, with repeats: 3 then 7 gives "heard 3,7". The list is
// emptied, so the next answer starts fresh.
std::string QuestSession::Heard() {
  std::string out;
  for (u32 id : m_heard) out += (out.empty() ? "" : ",") + std::to_string(id);
  m_heard.clear();
  return "heard " + (out.empty() ? std::string("-") : out);
}

namespace {

// The first difficulty's quest record of a saved character: the quest
// section follows the header, its 96 bytes 10 into it.
bool SavedRecord(const std::string& path, u8* record, std::string* why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // The comma stores the reason and then yields false, so a failure fits in one statement.
  if (!f) return *why = "cannot read " + path, false;
  // The buffer covers the header and the quest section and no more; whatever follows in the save
  // is not read.
  std::vector<u8> image(SAVE_HEADER_BYTES + SAVE_QUEST_SECTION);
  const std::size_t got = std::fread(image.data(), 1, image.size(), f);
  std::fclose(f);
  static constexpr u8 kMagic[4] = {'W', 'o', 'o', '!'};
  // The section must start with its four-byte mark. The length is tested first, so a short file is
  // refused before the zero-filled tail of the buffer can be compared.
  if (got < image.size() || !std::equal(kMagic, kMagic + 4, image.begin() + SAVE_HEADER_BYTES))
    return *why = path + ": no quest section after the header", false;
  std::copy_n(image.begin() + SAVE_HEADER_BYTES + 10, QUEST_RECORD_BYTES, record);
  return true;
}

}  // namespace

// The record goes into the player's flags before the framework is told of the player, so the
// quests' load handling sees the loaded flags. A null record leaves the flags as the world made
// them.
Unit* QuestSession::LoadPlayer(const std::string& name, bool newCharacter, const u8* record, std::string* why) {
  Unit* p = m_world.NewPlayer(name, 0, false, why);
  if (!p) return nullptr;
  if (record)
    if (BitBuffer* flags = PlayerGetQuestFlags(m_world.Game(), p))
      QUESTRECORDCopyFromBuffer(flags, record, QUEST_RECORD_BYTES, 1);
  QuestsPlayerLoaded(m_world.Game(), p, newCharacter ? 1 : 0);
  // Loading may raise events of its own; they are dropped so that they don't show up in a later
  // answer.
  m_heard.clear();
  return p;
}

// Words are split on white space, so a name or a path can't hold a space. Errors repeat the
// command word: "error: bind: WHY". An empty line gives an empty answer.
std::string QuestSession::Run(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> t;
  for (std::string w; in >> w;) t.push_back(w);
  if (t.empty()) return "";
  KGAMEDATA* game = m_world.Game();
  const std::string& c = t[0];
  auto fail = [&](const std::string& why) { return "error: " + c + ": " + why; };
  // Looked up early because the second word is a name in most commands. It stays null for an
  // unknown name, and "event" looks again since its name comes third.
  Unit* u = t.size() > 1 ? m_world.Find(t[1]) : nullptr;
  if (c == "player") {
    bool fresh = false;
    u8 record[QUEST_RECORD_BYTES] = {};
    bool withRecord = false;
    // Options may come in any order. "flags" and "file" fill the same buffer, so the last one
    // given wins.
    for (std::size_t i = 2; i < t.size(); ++i) {
      if (t[i] == "new") fresh = true;
      else if (t[i] == "flags" && i + 1 < t.size() && FromHex(t[i + 1], record, sizeof(record))) withRecord = true, ++i;
      else if (t[i] == "file" && i + 1 < t.size()) {
        std::string why;
        // The path is stepped over here, so the loop's own step lands on the next option.
        if (!SavedRecord(t[++i], record, &why)) return fail(why);
        withRecord = true;
      } else return fail("takes NAME [new] [flags HEX] (192 hex digits) [file SAVE]");
    }
    if (t.size() < 2) return fail("takes NAME [new] [flags HEX]");
    // Names are the session's only handle on units, so a name in use is refused rather than made
    // ambiguous.
    if (u) return fail("a unit " + t[1] + " exists");
    std::string why;
    Unit* p = LoadPlayer(t[1], fresh, withRecord ? record : nullptr, &why);
    if (!p) return fail(why);
    // Messages sent while loading are thrown away, since this answer is the unit's ID alone.
    Take(SUnitGetClient(p));
    return "unit 0 " + std::to_string(p->dwUnitId);
  }
  if (c == "records") {
    if (t.size() != 1) return fail("takes nothing");
    std::string out;
    for (QuestControl* q = QuestsGetSystem(game)->pFirst; q; q = q->pNext)
      out += (out.empty() ? "" : "\n") + std::string("quest ") + std::to_string(q->dwQuestId) + " act " +
             std::to_string(q->nAct) + " avail " + std::to_string(q->bAvailable) + " active " +
             std::to_string(q->bActive) + " shown " + std::to_string(q->nShownState) + " state " +
             std::to_string(q->nState) + " flag " + std::to_string(q->nFlagIndex);
    return out;
  }
  if (c == "states") {
    if (t.size() != 2) return fail("takes NAME");
    if (!u || u->eType != UNIT_PLAYER || !SUnitGetClient(u)) return fail("no player " + (t.size() > 1 ? t[1] : ""));
    // Anything still queued from earlier commands goes first, so the lines below are replies to
    // this request.
    Take(SUnitGetClient(u));
    const u8 request[1] = {0x40};
    QuestsOnRequestStates(game, u, request, 1);
    std::string out;
    for (const auto& m : Take(SUnitGetClient(u))) out += (out.empty() ? "" : "\n") + ("s2c " + Hex(m));
    return out.empty() ? "s2c -" : out;
  }
  if (c == "event" || c == "leave") {
    // "leave" is the event with number 10, so n starts there and only "event" reads a number. A
    // class of -1 means that no unit was named.
    i64 n = 10, cls = -1, a = 0, b = 0;
    std::size_t at = 2;
    if (c == "event") {
      if (t.size() < 3 || !Num(t[1], 0, QUESTS_EVENTS - 1, &n)) return fail("takes N NAME [unit CLASS] [a A b B]");
      u = m_world.Find(t[2]);
      at = 3;
    } else if (t.size() != 2) {
      return fail("takes NAME");
    }
    // Fields come as key and value pairs, hence the step of two; a key without a value is an error
    // and a repeated key overwrites the first.
    for (std::size_t i = at; i < t.size(); i += 2) {
      if (i + 1 >= t.size()) return fail("takes N NAME [unit CLASS] [a A b B]");
      i64* out = t[i] == "unit" ? &cls : t[i] == "a" ? &a : t[i] == "b" ? &b : nullptr;
      // A class can't be negative on input, which keeps -1 free to mean "no unit".
      if (!out || !Num(t[i + 1], t[i] == "unit" ? 0 : INT32_MIN, INT32_MAX, out)) return fail("bad field " + t[i]);
    }
    // The word before the fields is the name in both forms: t[2] for "event", t[1] for "leave".
    if (!u || u->eType != UNIT_PLAYER) return fail("no player " + t[at - 1]);
    Unit* unit = nullptr;
    if (cls >= 0) {
      // A unit bound earlier for the class is used again, so the quest it was bound to is the one
      // concerned. Otherwise a new monster is made for this event and not remembered; the next
      // event of the class makes another.
      auto bound = m_bound.find(static_cast<i32>(cls));
      std::string why;
      unit = bound != m_bound.end() ? bound->second
                                    : m_world.NewMonster("quest" + std::to_string(++m_made), static_cast<i32>(cls), false, &why);
      if (!unit) return fail(why);
    }
    // Cleared just before the trigger, after a monster may have been made, so the answer names
    // only the quests this event reached.
    m_heard.clear();
    switch (n) {
      case QUEST_EVENT_NPC_ACTIVATE: QuestsTriggerEvent0(game, u, unit, nullptr); break;
      case QUEST_EVENT_NPC_DEACTIVATE: QuestsTriggerEvent2(game, u, unit); break;
      case QUEST_EVENT_CHANGE_LEVEL: QuestsTriggerEvent3(game, static_cast<i32>(a), static_cast<i32>(b), u); break;
      case QUEST_EVENT_ITEM_PICKUP: QuestsTriggerEvent4(game, u, unit); break;
      case QUEST_EVENT_ITEM_DROP: QuestsTriggerEvent5(game, u, unit); break;
      case QUEST_EVENT_MONSTER_KILLED:
        // A kill needs a victim. Without a unit nothing is raised and the answer is "heard -".
        if (unit) QuestsTriggerEvent8(game, unit, u);
        break;
      case QUEST_EVENT_PLAYER_LEAVE: QuestsTriggerEvent10(game, u); break;
      case QUEST_EVENT_NPC_MESSAGE:
        // With no unit the ID is all ones. Only the low 16 bits of b are passed on, so 65537
        // arrives as 1.
        QuestsTriggerEvent11(game, u, unit ? unit->dwUnitId : 0xFFFFFFFFu, static_cast<u16>(b));
        break;
      default: return fail("events 0, 2, 3, 4, 5, 8, 10 and 11 are raised");
    }
    return Heard();
  }
  if (c == "bind") {
    i64 type = 0, cls = 0, quest = 0;
    if (t.size() != 4 || !Num(t[1], 1, 1, &type) || !Num(t[2], 0, 0xFFFF, &cls) || !Num(t[3], 0, 0xFFFF, &quest))
      return fail("takes TYPE CLASS QUEST (type 1, a monster)");
    std::string why;
    // The counter is shared with "event", so units made by either command get different names:
    // quest1, quest2 and so on.
    Unit* unit = m_world.NewMonster("quest" + std::to_string(++m_made), static_cast<i32>(cls), false, &why);
    if (!unit) return fail(why);
    // One unit is kept per class; binding the class again replaces the unit that later events use.
    m_bound[static_cast<i32>(cls)] = unit;
    return "bound " + std::to_string(QuestsNotifySpecialUnit(game, unit, static_cast<i32>(quest)));
  }
  if (c == "timer") {
    i64 quest = 0, interval = 0, stop = -1;
    // The command has either three words or exactly five with "stop" fourth. Without it, stop
    // stays -1 and the timer has no end.
    const bool stops = t.size() == 5 && t[3] == "stop" && Num(t[4], 1, INT32_MAX, &stop);
    if ((t.size() != 3 && !stops) || !Num(t[1], 0, 0xFFFF, &quest) || !Num(t[2], 0, 1000000, &interval))
      return fail("takes QUEST INTERVAL [stop K]");
    QuestControl* q = QuestsGetQuest(game, static_cast<i32>(quest));
    if (!q) return fail("no quest " + t[1]);
    // The limit and the count are set before the timer is added, so its first run already finds
    // them. A new timer for a quest starts the count again from zero.
    m_stopAfter[q->dwQuestId] = stop;
    m_runs[q->dwQuestId] = 0;
    QuestsAddTimer(q, OnTimer, static_cast<u32>(interval));
    return "ok";
  }
  if (c == "updates") {
    i64 n = 0;
    if (t.size() != 2 || !Num(t[1], 0, 100000, &n)) return fail("takes N (up to 100000)");
    // OnTimer adds a line to the log for each run, so the log is emptied here and holds only this
    // command's runs.
    m_log.clear();
    for (i64 i = 0; i < n; ++i) QuestsUpdate(game);
    std::string out = m_log;
    m_log.clear();
    // Each logged line ends in a newline; the last one goes so that the answer doesn't.
    if (!out.empty()) out.pop_back();
    return out.empty() ? "ran -" : out;
  }
  return RunService(t);
}

// Takes the words as Run split them, so there is at least one. The words are checked before the
// service is called, and an unknown command ends here with an error.
std::string QuestSession::RunService(const std::vector<std::string>& t) {
  KGAMEDATA* game = m_world.Game();
  const std::string& c = t[0];
  auto fail = [&](const std::string& why) { return "error: " + c + ": " + why; };
  Unit* u = t.size() > 1 ? m_world.Find(t[1]) : nullptr;
  // The client is required as well as the player type, because the handlers read or empty its
  // message queue.
  auto player = [&]() { return u && u->eType == UNIT_PLAYER && SUnitGetClient(u); };
  // The origin for the X and Y of "free" and "spawn"; it may be null, which makes every point
  // invalid.
  GameRoom* corner = m_world.Units().FirstRoomOfLevel(kDamageLevel);
  // Offsets may be negative: with the corner at 100, 200 the words 5 and -3 give 105, 197.
  auto point = [&](const std::string& tx, const std::string& ty, i32* x, i32* y) {
    i64 vx = 0, vy = 0;
    if (!corner || !Num(tx, -100000, 100000, &vx) || !Num(ty, -100000, 100000, &vy)) return false;
    *x = corner->tRoomCoords.nGameX + static_cast<i32>(vx);
    *y = corner->tRoomCoords.nGameY + static_cast<i32>(vy);
    return true;
  };
  // The way back from point. It reads the corner without a check, so call it only after point has
  // succeeded.
  auto relative = [&](i32 x, i32 y) {
    return std::to_string(x - corner->tRoomCoords.nGameX) + " " + std::to_string(y - corner->tRoomCoords.nGameY);
  };
  if (c == "give") {
    u32 code = 0;
    i64 level = 0, quality = 2;
    bool drop = false;
    if (t.size() < 3 || !ItemCode(t[2], &code)) return fail("takes NAME CODE [level L] [quality Q] [drop]");
    for (std::size_t i = 3; i < t.size(); ++i) {
      if (t[i] == "drop") drop = true;
      else if (t[i] == "level" && i + 1 < t.size() && Num(t[i + 1], 0, 99, &level)) ++i;
      else if (t[i] == "quality" && i + 1 < t.size() && Num(t[i + 1], 0, 9, &quality)) ++i;
      else return fail("bad field " + t[i]);
    }
    if (!player()) return fail("no player " + t[1]);
    Unit* item = QuestsGiveItem(game, u, code, static_cast<i32>(level), static_cast<i32>(quality), drop ? 1 : 0);
    // The queue is emptied so that messages about the item don't appear in a later answer.
    Take(SUnitGetClient(u));
    return item ? "item " + std::to_string(item->dwUnitId) : "none";
  }
  if (c == "take") {
    u32 code = 0;
    if (t.size() != 3 || !ItemCode(t[2], &code)) return fail("takes NAME CODE");
    if (!player()) return fail("no player " + t[1]);
    QuestsRemoveItemByCode(game, u, code);
    Take(SUnitGetClient(u));
    return "ok";
  }
  if (c == "grant") {
    i64 index = 0, event = 0;
    std::size_t at = 2;
    if (t.size() < 2 || !Num(t[1], 0, 47, &index)) return fail("takes INDEX [event E] NAME...");
    // The event form needs a fourth word, so in "grant 1 event" the last word is read as a
    // player's name. An event of 0 can't be typed; it is what is passed when none is given.
    if (t.size() > 3 && t[2] == "event") {
      if (!Num(t[3], 1, 0xFFFF, &event)) return fail("bad event " + t[3]);
      at = 4;
    }
    // The list is filled completely before the grant, so an unknown name fails before any player
    // is rewarded.
    QuestPlayerList list{};
    for (std::size_t i = at; i < t.size(); ++i) {
      Unit* p = m_world.Find(t[i]);
      if (!p || p->eType != UNIT_PLAYER) return fail("no player " + t[i]);
      list.adwUnitIds[list.wCount++] = p->dwUnitId;
      // Stops at the list's capacity, before an ID could be written past its end; further names
      // are not looked at.
      if (list.wCount == QUESTS_PLAYER_LIST_SIZE) break;
    }
    QuestsGrantToPlayers(game, &list, static_cast<i32>(index), static_cast<i32>(event));
    return "ok";
  }
  if (c == "free") {
    i32 x = 0, y = 0;
    i64 size = 0, mask = 0;
    if (t.size() != 5 || !point(t[1], t[2], &x, &y) || !Num(t[3], 0, 64, &size) || !Num(t[4], 0, 0xFFFF, &mask))
      return fail("takes X Y SIZE MASK");
    GameRoom* room = nullptr;
    // The point goes in and the spot comes out through the same x and y. The room tells whether
    // one was found, as it stays null otherwise.
    QuestsFindFreeSpot(corner, &x, &y, static_cast<i32>(size), static_cast<u16>(mask), &room, QUESTS_RING_LIMIT);
    return room ? "spot " + relative(x, y) : "none";
  }
  if (c == "spawn") {
    i64 cls = 0;
    i32 x = 0, y = 0;
    const bool mark = t.size() == 5 && t[4] == "mark";
    if ((t.size() != 4 && !mark) || !Num(t[1], 0, 0xFFFF, &cls) || !point(t[2], t[3], &x, &y))
      return fail("takes CLASS X Y [mark]");
    GameRoom* room = RoomFindContainingPoint(corner, x, y);
    if (!room) return fail("no room holds the point");
    Unit* m = QuestsSpawnMonsterNear(game, x, y, room, mark ? 1 : 0, static_cast<i32>(cls));
    return m ? "monster " + std::to_string(m->dwUnitId) : "none";
  }
  if (c == "travel") {
    i64 cls = 0;
    if (t.size() != 3 || !Num(t[2], 0, 0xFFFF, &cls)) return fail("takes NAME NPC");
    if (!player()) return fail("no player " + t[1]);
    Take(SUnitGetClient(u));
    // Travel reads only what the NPC is: a probe stands for it.
    Unit npc{};
    npc.eType = UNIT_MONSTER;
    npc.dwClassId = static_cast<u32>(cls);
    npc.dwUnitId = 0xFFFFFFFFu;
    // The player's own level is passed for both level arguments, so the travel is judged from
    // where he stands now.
    QuestsNpcTravel(game, u, &npc, LevelOf(u), LevelOf(u));
    return Messages(SUnitGetClient(u));
  }
  if (c == "canwarp") {
    i64 from = 0, to = 0;
    if (t.size() != 4 || !Num(t[2], 0, 0xFFFF, &from) || !Num(t[3], 0, 0xFFFF, &to)) return fail("takes NAME FROM TO");
    if (!player()) return fail("no player " + t[1]);
    return QuestsCanWarp(game, u, static_cast<i32>(from), static_cast<i32>(to)) ? "1" : "0";
  }
  if (c == "clear") {
    i64 level = 0;
    if (t.size() != 3 || !Num(t[2], 1, 0xFFFF, &level)) return fail("takes NAME LEVEL");
    if (!player()) return fail("no player " + t[1]);
    i32 cx = 0, cy = 0;
    // Gives the number of rooms; the corner it also fills in is not needed here.
    const i32 rooms = m_world.Units().BuildLevel(static_cast<i32>(level), &cx, &cy);
    if (rooms <= 0) return fail("no level " + t[2] + " with rooms in the town's act");
    const i32 id = static_cast<i32>(level);
    // Rooms of the whole act are walked and those of the level activated, which must happen before
    // the monsters are gathered below.
    for (GameRoom* r = ActGetFirstRoom(game->apActs[0]); r; r = r->ptNextInAct)
      if (DungeonGetLevelId(r) == id) SrvActivateRoom(game, r);
    // Gathered first: a death may change the table being walked.
    std::vector<Unit*> living;
    Unit** table = SUnitGetTable(game, UNIT_MONSTER);
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* m = table[b]; m; m = m->pHashNext) {
        GameRoom* room = UnitGetRoom(m);
        if (room && DungeonGetLevelId(room) == id && !SUnitIsDead(m)) living.push_back(m);
      }
    // Killing in ID order makes the run repeatable, whatever order the hash buckets held the units
    // in.
    std::sort(living.begin(), living.end(), [](Unit* a, Unit* b) { return a->dwUnitId < b->dwUnitId; });
    for (Unit* m : living) SUnitDmgKillUnit(game, m, u, 0);
    // The deaths raise quest events that this answer doesn't report, so they are dropped. The
    // first count is of the monsters gathered alive; the region part prints the region's own
    // tallies.
    m_heard.clear();
    std::string out = "cleared " + t[2] + " rooms " + std::to_string(rooms) + " killed " + std::to_string(living.size());
    if (const MonsterRegion* r = MonsterRegionGetByIndex(MonsterRegionsOf(game), id))
      out += " region living " + std::to_string(r->nLiving) + " killed " + std::to_string(r->nKilled) + " populated " +
             std::to_string(r->nPopulatedRooms);
    return out;
  }
  return "error: unknown command " + c;
}

}  // namespace vqsrv
