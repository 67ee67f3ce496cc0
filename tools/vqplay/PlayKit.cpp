/*
 * Turns what the client and the in-process server do into text, and compares such text. Messages
 * reach the trace sinks through one pair of server taps, driven by two global pointers. Level text
 * starts from the client's active rooms, drops those the server has not built, and cuts each
 * level's dump down to the rest. Picking an item depends on NoteGroundItem having been fed the
 * server's messages first, because the id comes from the map it fills.
 */
#include "PlayKit.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "Platform/PlatDisplay.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatPng.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "Tessel/KBytes.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/UNIT/SUnit.h"
#include "WorldDump.h"
#include "net/SRC/NetServerMsg.h"
#include "net/SRC/Server.h"
#include "net/SRC/VqNet.h"

namespace playkit {

// For frame 12, the server message with bytes 9c 02 gives "12 s2c 9c 9c02": the id stands alone
// and again as the first byte of the hex. Split relies on that repetition to tell a trace line
// from other text.
std::string TraceLine(u32 frame, u32 direction, const u8* bytes, u32 length) {
  static const char kHex[] = "0123456789abcdef";
  // An empty message has no id byte to read, so it yields an empty string rather than a bare line
  // end.
  if (length == 0) return std::string();
  char head[32];
  std::snprintf(head, sizeof(head), "%u %s %02x ", frame, direction == kToServer ? "c2s" : "s2c", bytes[0]);
  std::string line = head;
  line.reserve(line.size() + 2 * length + 1);
  for (u32 i = 0; i < length; ++i) {
    line += kHex[bytes[i] >> 4];
    line += kHex[bytes[i] & 15];
  }
  line += '\n';
  return line;
}

std::string StateLine(u32 frame) {
  char text[256];
  // n is the offset at which the next piece is written, so the act part follows on from either
  // form of the unit part.
  int n = 0;
  Unit* u = GetPlayerUnit();
  if (u) {
    GameRoom* room = UnitGetRoom(u);
    n = std::snprintf(text, sizeof(text), "%u mode %u x %d y %d level ", frame, u->dwMode, UnitGetX(u), UnitGetY(u));
    n += room ? std::snprintf(text + n, sizeof(text) - n, "%d", DungeonGetLevelId(room))
              : std::snprintf(text + n, sizeof(text) - n, "-");
  } else {
    n = std::snprintf(text, sizeof(text), "%u mode - x - y - level -", frame);
  }
  if (const WorldAct* act = ClientGetCurrentAct()) {
    u32 seed = 0, rooms = 0;
    ClientGetActSeeds(&seed, nullptr);
    for (const GameRoom* r = ActGetFirstRoom(act); r; r = r->ptNextInAct) ++rooms;
    std::snprintf(text + n, sizeof(text) - n, " act %u seed 0x%x rooms %u\n", ClientGetActNumber(), seed, rooms);
  } else {
    std::snprintf(text + n, sizeof(text) - n, " act - seed - rooms -\n");
  }
  return text;
}

// ---------------------------------------------------------------------------
// The server's taps

namespace {

// Each tap loads these pointers once into a local and tests that copy, so a sink cleared between
// the test and the call cannot turn it into a call through null.
std::atomic<TraceOut> gOut{nullptr};
std::atomic<ClientTraceOut> gOutAll{nullptr};

void OnReceived(u32 clientId, const u8* message, u32 length) {
  if (ClientTraceOut all = gOutAll.load()) all(clientId, kToServer, message, length);
  TraceOut out = gOut.load();
  if (out && clientId == NET_LOCAL_CLIENT) out(kToServer, message, length);
}

// A send holds whole messages (a block holds many); a remnant that no size
// rule cuts is shown as it is, so a fault of the sender stays visible.
void OnSent(u32 clientId, const u8* bytes, u32 length) {
  TraceOut out = gOut.load();
  ClientTraceOut all = gOutAll.load();
  // Leaves before any cutting when no sink wants this client's bytes.
  if (!all && (!out || clientId != NET_LOCAL_CLIENT)) return;
  u32 pos = 0;
  while (pos < length) {
    const NetSize s = NetServerMessageSize(bytes + pos, length - pos);
    // With 10 bytes left and a size of 4, 4 go out and 6 remain. An undecided size, a zero size or
    // one above 10 sends all 10 and ends the loop. n is therefore at least 1 on each pass, and the
    // loop always finishes.
    const u32 n = s.kind == NetSizeKind::kSize && s.size > 0 && s.size <= length - pos ? s.size : length - pos;
    if (all) all(clientId, kFromServer, bytes + pos, n);
    if (out && clientId == NET_LOCAL_CLIENT) out(kFromServer, bytes + pos, n);
    pos += n;
  }
}

// Both sinks share the one pair of taps, so clearing one sink leaves the taps in place while the
// other is still set.
void InstallTaps() {
  const bool any = gOut.load() || gOutAll.load();
  SrvSetReceiveTap(any ? OnReceived : nullptr);
  NetServerSetSendTap(any ? OnSent : nullptr);
}

}  // namespace

void ServerTapsInstall(TraceOut out) {
  // The pointer must be stored first, since InstallTaps decides from the stored values whether
  // taps are needed.
  gOut.store(out);
  InstallTaps();
}

void ServerTapsInstallAll(ClientTraceOut out) {
  gOutAll.store(out);
  InstallTaps();
}

// ---------------------------------------------------------------------------
// The levels of the active rooms

namespace {

struct RoomRect {
  i32 x, y, w, h;
};

}  // namespace

std::string CutLevelToRooms(const std::string& dump, const std::vector<std::pair<i32, i32>>& cornerList) {
  const std::set<std::pair<i32, i32>> corners(cornerList.begin(), cornerList.end());
  std::vector<RoomRect> kept;
  std::istringstream in(dump);
  std::string line, out;
  // Carries the verdict on the last room line over to the exit, warp, logic and area lines that
  // follow it.
  bool keepRoom = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "side") continue;
    if (word == "room") {
      RoomRect r{};
      words >> r.x >> r.y >> r.w >> r.h;
      // Rooms are matched by their exact top-left corner, not by overlap.
      keepRoom = corners.count({r.x, r.y}) != 0;
      if (keepRoom) kept.push_back(r);
      if (keepRoom) out += line + '\n';
    } else if (word == "exit" || word == "warp" || word == "logic" || word == "area") {
      if (keepRoom) out += line + '\n';
    } else if (word == "tile") {
      std::string kind;
      i32 x = 0, y = 0;
      words >> kind >> x >> y;
      // The right and bottom edges are exclusive: a room at x 40 with width 8 takes tiles 40 to
      // 47. Only rooms read so far are tested, so the dump has to list its rooms before their
      // tiles.
      const bool inside = std::any_of(kept.begin(), kept.end(), [&](const RoomRect& r) {
        return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      });
      if (inside) out += line + '\n';
    } else {
      // Any other line closes the room block, so detail lines after it are dropped until a kept
      // room line comes.
      keepRoom = false;
      out += line + '\n';
    }
  }
  return out;
}

namespace {

// The warps the client shows lit, switched to their plain pictures while the
// client's level is dumped: the highlight is display only, the server has
// none.
struct PlainWarps {
  // Only warps found lit are remembered, so the destructor lights exactly those again and leaves
  // the rest plain.
  std::vector<Unit*> lit;
  PlainWarps() {
    for (Unit* head : ClientUnitTableRow(UNIT_ROOMTILE))
      for (Unit* u = head; u; u = u->pHashNext)
        if (ClientRoomTileIsHighlighted(u)) lit.push_back(u);
    for (Unit* u : lit) ClientRoomTileSetHighlight(u, 0);
  }
  ~PlainWarps() {
    for (Unit* u : lit) ClientRoomTileSetHighlight(u, 1);
  }
};

}  // namespace

namespace {

// The in-process server's act of the client's act, or null.
WorldAct* ServerAct() {
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return nullptr;
  SrvUnlockInProcessGame(game);
  return InProcGetAct(ClientGetActNumber());
}

// Whether the act has built the room of that level at that tile corner.
bool HasBuilt(WorldAct* act, i32 levelId, i32 tileX, i32 tileY) {
  const DrlgLevel* level = act ? DrlgFindLevel(ActGetDrlg(act), levelId) : nullptr;
  for (const DrlgRoom* r = level ? level->ptRoomFirst : nullptr; r; r = r->ptNext)
    if (r->nTileX == tileX && r->nTileY == tileY) return r->ptGameRoom != nullptr;
  return false;
}

}  // namespace

std::string LevelText(Side side) {
  WorldAct* clientAct = ClientGetCurrentAct();
  if (!clientAct) return std::string();
  // Built only for the client's side, and alive until the function returns, so the highlights come
  // back after the last dump, on early returns too.
  std::optional<PlainWarps> plain;
  if (side == Side::kClient) plain.emplace();
  // The client's rooms that the server has built too: the ones the client
  // built ahead on its own are no concern of the server's.
  WorldAct* serverAct = ServerAct();
  // The map is ordered by level id, which gives both sides the same level order however the
  // client's room list is linked.
  std::map<i32, std::vector<std::pair<i32, i32>>> levels;
  for (const GameRoom* r = ActGetFirstRoom(clientAct); r; r = r->ptNextInAct) {
    const DrlgRoom* d = r->ptDrlgRoom;
    if (!d || !d->ptDrlgLevel) continue;
    const i32 id = d->ptDrlgLevel->eLevelId;
    // Without a server act this filter is off, and the client's side then shows all the rooms it
    // holds.
    if (serverAct && !HasBuilt(serverAct, id, d->nTileX, d->nTileY)) continue;
    levels[id].push_back({d->nTileX, d->nTileY});
  }
  // The level ids and corners come from the client's rooms either way; only the act they are
  // looked up in changes with the side.
  WorldAct* act = clientAct;
  if (side == Side::kServer) {
    act = serverAct;
    if (!act) return std::string();
  }
  std::string out;
  for (const auto& [id, corners] : levels) {
    const DrlgLevel* level = DrlgFindLevel(ActGetDrlg(act), id);
    // The level still leaves a line, so a comparison of the two texts shows the gap instead of
    // silently skipping it.
    if (!level) {
      out += "level " + std::to_string(id) + " missing\n";
      continue;
    }
    out += CutLevelToRooms(vqworld::DumpLevel(level, true, &corners), corners);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Comparing traces

namespace {

struct TraceEntry {
  u32 lineNo;
  std::string line;
  // The frame is left out so that the same message handled in different frames compares equal;
  // line and lineNo serve only the report.
  std::string message;  // ID HEX
};
struct Streams {
  std::vector<TraceEntry> c2s, system, game;
};

bool IsHex(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<u8>(c)); });
}

// Sorts a trace into its three streams, keeping the order within each, and stops at the first bad
// line with its number, counted from 1.
bool Split(const std::string& text, Streams* out, std::string* why) {
  std::istringstream in(text);
  std::string line;
  u32 n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::istringstream words(line);
    std::string frame, dir, id, hex, rest;
    words >> frame >> dir >> id >> hex;
    // "7 s2c 9c 9c02" passes. "7 s2c 9c 02" fails because the hex does not start with the id, and
    // a fifth word fails as well. The id is compared as text, so its letters need the same case in
    // both places.
    const bool ok = IsHex(id) && id.size() == 2 && IsHex(hex) && hex.size() % 2 == 0 && hex.compare(0, 2, id) == 0 &&
                    !frame.empty() && std::all_of(frame.begin(), frame.end(), ::isdigit) &&
                    (dir == "c2s" || dir == "s2c") && !(words >> rest);
    if (!ok) {
      *why = "line " + std::to_string(n) + ": not a trace line";
      return false;
    }
    TraceEntry e{n, line, id + " " + hex};
    if (dir == "c2s")
      out->c2s.push_back(e);
    else if (std::strtoul(id.c_str(), nullptr, 16) >= NET_S2C_FIRST_SYSTEM)
      out->system.push_back(e);
    else
      out->game.push_back(e);
  }
  return true;
}

std::string Where(const char* name, const std::vector<TraceEntry>& v, size_t i) {
  // An index past the end is expected here: it is how the shorter trace is shown when the other
  // has lines left over.
  if (i >= v.size()) return std::string(name) + ": (no more lines)\n";
  return std::string(name) + " line " + std::to_string(v[i].lineNo) + ": " + v[i].line + "\n";
}

}  // namespace

int CompareTraces(const std::string& clientText, const std::string& serverText, std::string* out) {
  Streams c, s;
  std::string why;
  if (!Split(clientText, &c, &why)) {
    *out = "client trace: " + why + "\n";
    return 1;
  }
  if (!Split(serverText, &s, &why)) {
    *out = "server trace: " + why + "\n";
    return 1;
  }
  // The streams are checked in this order, so the difference reported is the first within its
  // stream and not necessarily the earliest line in the file.
  const std::vector<TraceEntry>* pairs[3][2] = {{&c.c2s, &s.c2s}, {&c.system, &s.system}, {&c.game, &s.game}};
  for (const auto& pair : pairs) {
    const auto& a = *pair[0];
    const auto& b = *pair[1];
    // Runs to the longer length so that surplus lines count as a difference. If the client has 5
    // lines and the server the first 4 of them, i = 4 reports the client's fifth line against "(no
    // more lines)".
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
      if (i < a.size() && i < b.size() && a[i].message == b[i].message) continue;
      *out = "differ\n" + Where("client", a, i) + Where("server", b, i);
      return 2;
    }
  }
  *out = "equal c2s " + std::to_string(c.c2s.size()) + " s2c " + std::to_string(c.system.size() + c.game.size()) +
         "\n";
  return 0;
}

bool Aim(i32 type, i32 classId, i32* x, i32* y, std::string* line) {
  const SelectAim aim = SelectAimAt(static_cast<u32>(type), classId);
  char text[80];
  switch (aim.kind) {
    case SELECT_AIM_UNIT:
      std::snprintf(text, sizeof(text), "aim %u %u %d %d", aim.unit->eType, aim.unit->dwUnitId, aim.x, aim.y);
      break;
    case SELECT_AIM_EDGE:
      std::snprintf(text, sizeof(text), "aim edge %d %d", aim.x, aim.y);
      break;
    default:
      std::snprintf(text, sizeof(text), "aim none");
      break;
  }
  *line = text;
  // x and y keep the caller's values when there is no aim, while line is filled in all cases.
  if (aim.kind == SELECT_AIM_NONE) return false;
  *x = aim.x;
  *y = aim.y;
  return true;
}

namespace {

// Guards gGroundItems, which NoteGroundItem writes, Pick reads and ResetGroundItems clears.
std::mutex gGroundMutex;
std::map<u32, u32> gGroundItems;  // code -> the last item id seen on the ground

constexpr u8 kAppear = 0, kGroundDropped = 2, kGroundPut = 3;
constexpr u32 kOnGround = 3;

// The record's code and mode, read into an item unit of the rules alone.
bool ReadItemCode(const u8* record, i32 size, u32* code, u32* mode) {
  Unit* item = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
  StatsAllocUnitList(item, 0, nullptr, nullptr, __FILE__, __LINE__);
  ITEMSDataInit(nullptr, item);
  UnitAllocStaticPath(item, __FILE__, __LINE__);
  // Starts as a failure, so the read counts only if the reader sets it to 0.
  i32 error = -1;
  ITEMSReadFromSave(item, record, size, 0, nullptr, ITEM_RECORD_VERSION, &error);
  const bool read = error == 0;
  if (read) *code = ITEMSGetCode(item), *mode = item->dwMode;
  ITEMSDataRelease(nullptr, item);
  UnitFreeStaticPath(item, __FILE__, __LINE__);
  UnitFree(item, __FILE__, __LINE__);
  return read;
}

}  // namespace

void NoteGroundItem(const u8* bytes, u32 length) {
  using M = NetMsgItemAction;
  // At least one record byte must follow the header; the length test also has to come first, as it
  // keeps bytes[0] from being read in an empty message.
  if (length <= M::kStream || bytes[0] != M::kId) return;
  const u8 action = bytes[M::kAction];
  if (action != kAppear && action != kGroundDropped && action != kGroundPut) return;
  u32 code = 0, mode = 0;
  if (!ReadItemCode(bytes + M::kStream, static_cast<i32>(length - M::kStream), &code, &mode)) return;
  // A new item appears wherever it is: only one on the ground counts (a
  // monster's drop appears so).
  if (action == kAppear && mode != kOnGround) return;
  std::lock_guard<std::mutex> lock(gGroundMutex);
  // A later item of the same code replaces the earlier one. Entries are removed only by
  // ResetGroundItems, so an id stays here after its item has left the ground.
  gGroundItems[code] = KLoad32(bytes + M::kItemId);
}

void ResetGroundItems() {
  std::lock_guard<std::mutex> lock(gGroundMutex);
  gGroundItems.clear();
}

void Pick(u32 code, bool cursor, std::string* line) {
  u32 id = 0;
  bool seen = false;
  {
    // The lock covers only the copying of the id and is released before the command is sent.
    std::lock_guard<std::mutex> lock(gGroundMutex);
    const auto it = gGroundItems.find(code);
    if (it != gGroundItems.end()) seen = true, id = it->second;
  }
  if (!seen) {
    *line = "pick none";
    return;
  }
  SendCmdDDD(0x16, UNIT_ITEM, id, cursor ? 1 : 0);
  *line = "pick " + std::to_string(UNIT_ITEM) + " " + std::to_string(id);
}

void Ground(u32 code, std::string* line) {
  *line = "ground none";
  Unit* own = GetPlayerUnit();
  const i32 row = DataTablesGetItemsIndexFromCode(code);
  // "ground none" is already in line, so this and the later failures need only leave it there.
  if (!own || row < 0) return;
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return;
  // The client's unit id is used to find the server's own unit for the same player, since the drop
  // happens in the server's game.
  Unit* player = SUnitFindUnit(game, UNIT_PLAYER, own->dwUnitId);
  // The drop of one item a monster's death makes: next to the unit, normal.
  if (Unit* item = player ? ItemsDropItem(row, player, game, ITEM_QUALITY_NORMAL, 0, 0) : nullptr)
    *line = "ground " + std::to_string(UNIT_ITEM) + " " + std::to_string(item->dwUnitId) + " " +
            std::to_string(UnitGetX(item)) + " " + std::to_string(UnitGetY(item));
  SrvUnlockInProcessGame(game);
}

bool CheckScript(const std::string& text, std::string* why) {
  // The parsed events are thrown away; only the verdict and the reason are wanted.
  std::vector<PlatInputEvent> events;
  return PlatInputParseScript(text.data(), text.size(), &events, why);
}

bool WriteLastFramePng(const std::string& path) {
  std::vector<u8> rgb;
  u32 w = 0, h = 0;
  // Three bytes per pixel and no padding between rows, hence a stride of w * 3. When no last frame
  // can be had, no file is written.
  return PlatDisplayLastPresented(&rgb, &w, &h) && PlatWritePng(path.c_str(), rgb.data(), w, h, w * 3);
}

}  // namespace playkit
