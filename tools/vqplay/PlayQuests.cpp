/*
 * Logs how quests move on both ends of an in-process game, then compares where the two ends
 * finished. SetPath and Open come first; NoteClientMessage then queues lines that OnFrame writes
 * under the current step, followed by whatever WriteServer finds changed. All of it shares gProbe,
 * and without an open file the note and frame calls do nothing. CompareText reads back just the
 * "end" lines that the last frame wrote.
 */
#include "PlayQuests.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>

#include "Platform/PlatFile.h"
#include "ToolArgs.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnit.h"
#include "net/SRC/NetServerMsg.h"

namespace playquest {

namespace {

constexpr u32 kIndexes = QUEST_LOG_QUESTS;  // 0x52 carries one status per index

// seen and flags hold what was last written, so a value is written again only when it differs. A
// quest not yet in seen is written at first sight.
struct Probe {
  std::string path;
  std::FILE* out = nullptr;
  std::vector<std::string> pending;  // client lines since the last step
  std::map<u32, std::tuple<u32, u32, u32>> seen;  // quest id: state, shown, avail
  std::string flags;
  u32 lastSteps = 0;
  bool ended = false;
};
Probe gProbe;

std::string Hex(const u8* bytes, u32 length) {
  std::string s;
  char b[3];
  for (u32 i = 0; i < length; ++i) {
    std::snprintf(b, sizeof(b), "%02x", bytes[i]);
    s += b;
  }
  return s;
}

// The in-process server's unit of the client's player, with the game locked.
Unit* ServerPlayer(KGAMEDATA* game) {
  // The client's own unit serves only for its id; the unit returned is the server's one with that
  // id, or null before either exists.
  Unit* own = GetPlayerUnit();
  return game && own ? SUnitFindUnit(game, UNIT_PLAYER, own->dwUnitId) : nullptr;
}

// The 0x52 rule: only a quest the log is told of has a status there.
u8 ServerStatus(KGAMEDATA* game, Unit* player, u32 index) {
  // An index that no quest carries gives 0, the same as a quest whose shown state is 0.
  QuestSystem* system = QuestsGetSystem(game);
  for (QuestControl* q = system ? system->pFirst : nullptr; q; q = q->pNext)
    if (q->nFlagIndex == static_cast<i32>(index)) return q->nShownState ? QuestsGetStatus(q, player) : 0;
  return 0;
}

// The lock is held from here to the unlock at the end, so a return added in between would leave
// the game locked.
void WriteServer(u32 steps, bool last) {
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return;
  Unit* player = ServerPlayer(game);
  if (QuestSystem* system = QuestsGetSystem(game)) {
    for (QuestControl* q = system->pFirst; q; q = q->pNext) {
      const auto now = std::make_tuple(static_cast<u32>(q->nState), static_cast<u32>(q->nShownState),
                                       static_cast<u32>(q->bAvailable));
      auto it = gProbe.seen.find(q->dwQuestId);
      // A change in any of the three values writes all three: going from state 1 shown 0 to state
      // 1 shown 1 gives one new line.
      if (it != gProbe.seen.end() && it->second == now) continue;
      gProbe.seen[q->dwQuestId] = now;
      std::fprintf(gProbe.out, "%u server quest %u state %u shown %u avail %u\n", steps, q->dwQuestId,
                   std::get<0>(now), std::get<1>(now), std::get<2>(now));
    }
  }
  if (BitBuffer* record = player ? PlayerGetQuestFlags(game, player) : nullptr) {
    u8 bytes[QUEST_RECORD_BYTES] = {};
    QUESTRECORDCopyToBuffer(record, bytes, QUEST_RECORD_BYTES);
    const std::string flags = Hex(bytes, QUEST_RECORD_BYTES);
    // gProbe.flags starts empty and the hex text does not, so the first record is written even
    // when all its bits are zero.
    if (flags != gProbe.flags) {
      gProbe.flags = flags;
      std::fprintf(gProbe.out, "%u server flags %s\n", steps, flags.c_str());
    }
  }
  // With no server player at the last step there are no server end lines, and CompareText then
  // refuses the file.
  if (last && player) {
    for (u32 i = 0; i < kIndexes; ++i)
      std::fprintf(gProbe.out, "end server status %u %u\n", i, ServerStatus(game, player, i));
  }
  SrvUnlockInProcessGame(game);
}

bool ReadText(const std::string& path, std::string* text) {
  std::vector<u8> bytes;
  if (!PlatFileReadAll(path.c_str(), &bytes)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

void SetPath(const std::string& path) { gProbe.path = path; }

bool Open(std::string* why) {
  // No path is not an error: out stays null and the run goes on without a quest file.
  if (gProbe.path.empty()) return true;
  gProbe.out = std::fopen(gProbe.path.c_str(), "w");
  if (!gProbe.out) return *why = "cannot write " + gProbe.path, false;
  // Line buffering hands each line on as it is completed, so a run that dies midway keeps the
  // lines before that point.
  std::setvbuf(gProbe.out, nullptr, _IOLBF, 0);
  return true;
}

void NoteClientMessage(const u8* m, u32 length) {
  if (!gProbe.out || length == 0) return;
  char line[256];
  // The status is byte 3 and the notice byte 2, printed in the other order. The last two bytes are
  // low byte first: 0x34 0x12 prints as extra 4660.
  if (m[0] == 0x5D && length == 6) {
    std::snprintf(line, sizeof(line), "client quest %u status %u notice %u extra %u", m[1], m[3], m[2],
                  static_cast<u32>(m[4] | m[5] << 8));
    gProbe.pending.push_back(line);
  } else if (m[0] == 0x52 && length == 1 + kIndexes) {
    gProbe.pending.push_back("client states " + Hex(m + 1, kIndexes));
  } else if (m[0] == NetMsgQuestInfo::kId && length == NetMsgQuestInfo::kSize) {
    gProbe.pending.push_back("client record " + Hex(m + NetMsgQuestInfo::kRecord, NetMsgQuestInfo::kRecordSize));
  }
}

// Lines carry the step of the frame that writes them, not of their arrival: a message noted after
// the frame of step 40 is written under 41. The last frame gets through even when the step has not
// moved, so nothing pending is lost.
void OnFrame(u32 steps, bool last) {
  if (!gProbe.out || gProbe.ended) return;
  if (steps == gProbe.lastSteps && !last) return;
  gProbe.lastSteps = steps;
  for (const std::string& line : gProbe.pending) std::fprintf(gProbe.out, "%u %s\n", steps, line.c_str());
  gProbe.pending.clear();
  WriteServer(steps, last);
  if (!last) return;
  // Keeps a further call from writing a second set of end lines.
  gProbe.ended = true;
  for (u32 i = 0; i < kIndexes; ++i)
    std::fprintf(gProbe.out, "end client status %u %u\n", i, QuestLogGetStateByte(i));
}

void Close() {
  if (gProbe.out) std::fclose(gProbe.out);
  gProbe.out = nullptr;
}

// "end server status 3 1" sets sides[0][3] to 1; a repeated index keeps its last value. Lines of
// any other shape are skipped, among them the step lines, which start with a number.
int CompareText(const std::string& text, std::string* out) {
  std::map<u32, u32> sides[2];  // server, client
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string end, side, status;
    long long index = -1, value = -1;
    if (!(words >> end >> side >> status >> index >> value) || end != "end" || status != "status") continue;
    // Index and value are read as signed 64-bit numbers so that a negative one is seen and skipped
    // instead of wrapping into range.
    if ((side != "server" && side != "client") || index < 0 || index >= kIndexes || value < 0 || value > 255) continue;
    sides[side == "server" ? 0 : 1][static_cast<u32>(index)] = static_cast<u32>(value);
  }
  if (sides[0].empty() || sides[1].empty()) return *out = "the file has no end lines of both sides", 1;
  // An index missing on either side, or on both, counts as different and prints "-" for the
  // missing value. The first such index ends the comparison.
  for (u32 i = 0; i < kIndexes; ++i) {
    const bool s = sides[0].count(i), c = sides[1].count(i);
    if (s && c && sides[0][i] == sides[1][i]) continue;
    *out = "index " + std::to_string(i) + " server " + (s ? std::to_string(sides[0][i]) : std::string("-")) +
           " client " + (c ? std::to_string(sides[1][i]) : std::string("-")) + "\n";
    return 2;
  }
  *out = "agree " + std::to_string(kIndexes) + "\n";
  return 0;
}

int CompareMain(const std::vector<std::string>& args) {
  // args[0] is the subcommand's own name, so the file is args[1].
  if (args.size() != 2) return toolargs::Fail("vqplay", "usage: vqplay quest-compare FILE");
  std::string text, out;
  if (!ReadText(args[1], &text)) return toolargs::Fail("vqplay", "cannot read " + args[1]);
  const int status = CompareText(text, &out);
  if (status == 1) return toolargs::Fail("vqplay", out);
  std::fputs(out.c_str(), stdout);
  return status;
}

}  // namespace playquest
