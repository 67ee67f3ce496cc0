/*
 * Chooses the sound row an NPC speaks and maps dialog strings to sound rows. The NPC half works on
 * one static table keyed by unit class: a pick draws from the table's candidates, passes the draw
 * through SoundPickVariant and remembers the result so that the next pick can differ. The dialog
 * half keeps a list of pairs in gSpeech, filled at the first look-up or from text handed in, and
 * searches it in order. Neither half plays anything; callers get a row number, with 0 meaning
 * none.
 */
#include "VqClient/Sound/NpcVoice.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundSystem.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/UNITS/Units.h"

namespace {

struct VoiceRow {
  i32 classes[6];
  NpcVoiceTable table;
};
// Rows sharing a table share its last pick.
VoiceRow gVoices[] = {
    {{148}, {3480, 3482, 3485, 3484, 0, 0}},
    {{254}, {3523, 3525, 3528, 3527, 0, 0}},
    {{252}, {3571, 3573, 3576, 3575, 0, 0}},
    {{176}, {3613, 3615, 3618, 3617, 0, 0}},
    {{146, 244, 245, 246, 265, 520}, {3644, 3647, 3649, 3644, 0, 0}},
    {{154}, {3737, 3739, 3743, 3742, 0, 0}},
    {{177}, {3776, 3779, 3782, 3781, 0, 0}},
    {{199}, {3811, 3814, 3816, 3811, 0, 0}},
    {{178}, {3844, 3847, 3850, 3849, 0, 0}},
    {{200}, {3877, 3880, 3883, 3882, 0, 0}},
    {{147}, {3910, 3913, 3917, 3916, 0, 0}},
    {{198}, {3949, 3951, 3954, 3953, 0, 0}},
    {{257}, {3989, 3991, 0, 3989, 0, 0}},
    {{253}, {3992, 3993, 3995, 3994, 0, 0}},
    {{405}, {4043, 4045, 0, 4043, 0, 0}},
    {{201}, {4049, 4051, 4054, 4053, 0, 0}},
    {{150}, {4077, 4079, 4082, 4081, 0, 0}},
    {{202}, {4118, 4120, 4123, 4122, 0, 0}},
    {{210}, {4150, 4152, 4155, 4154, 0, 0}},
    {{297}, {4217, 4219, 4221, 4220, 0, 0}},
    {{255}, {4248, 4250, 4252, 4251, 0, 0}},
    {{251, 521}, {4303, 4305, 4306, 4303, 0, 0}},
    {{155, 175}, {0, 4320, 4324, 4323, 0, 0}},
    {{512}, {0, 4382, 4386, 4385, 0, 0}},
    {{515}, {0, 4563, 4567, 4566, 0, 0}},
    {{513}, {0, 4489, 4493, 4492, 0, 0}},
    {{511}, {0, 4449, 4453, 4452, 0, 0}},
    {{514}, {0, 4533, 4537, 4536, 0, 0}},
};

constexpr i32 kTries = 20;
constexpr const char* kSpeechTable = "data\\global\\excel\\dialogspeech.txt";

struct SpeechPair {
  i32 row;
  u16 string;
};
// loaded means that a read was tried, not that it succeeded. enabled is independent of the pairs
// and survives DialogSpeechFree.
struct DialogSpeech {
  std::vector<SpeechPair> pairs;
  bool loaded = false;
  u32 enabled = 1;
};
DialogSpeech gSpeech;

// The time-of-day row of the client's act: the base in period 1, one more in
// periods 2 and 3, two more in the others.
i32 TimeOfDayRow(i32 base) {
  WorldAct* act = ClientGetCurrentAct();
  // Without an act the period counts as 0 and falls to the last case, so base 3485 gives 3487.
  const i32 period = act ? EnvGetPeriod(act) : 0;
  if (period == 1) return base;
  if (period == 2 || period == 3) return base + 1;
  return base + 2;
}

void LoadKitTable() {
  // Set before the read, so a missing or malformed file is not read again at every look-up;
  // DialogSpeechFree allows a new try.
  gSpeech.loaded = true;
  u32 size = 0;
  void* data = ArchiveLoadFile(nullptr, kSpeechTable, &size);
  if (!data) {
    LogPrintf("dialog speech table %s cannot be read: no dialog text has a voice", kSpeechTable);
    return;
  }
  if (!DialogSpeechLoadFrom(static_cast<const char*>(data), size))
    LogPrintf("dialog speech table %s is not a table of rows and strings: no dialog text has a voice", kSpeechTable);
  MEM_FREE(data);
}

}  // namespace

NpcVoiceTable* NpcVoiceGetTable(Unit* npc) {
  if (!npc) return nullptr;
  const i32 cls = static_cast<i32>(npc->dwClassId);
  // The test against 0 keeps a unit of class 0 from matching the unused places. The returned
  // pointer leads into gVoices itself, which is how a pick's memory lasts.
  for (VoiceRow& v : gVoices)
    for (i32 c : v.classes)
      if (c != 0 && c == cls) return &v.table;
  return nullptr;
}

i32 NpcVoicePick(Unit* npc, i32 kind) {
  NpcVoiceTable* t = NpcVoiceGetTable(npc);
  if (!t) return 0;
  // The fixed row bypasses the draw and leaves lastRow alone, so it does not influence the next
  // greeting.
  if (kind == 2) return t->fixed;
  i32 row = 0;
  // Draws again while the result equals the last pick. The limit ends the loop for tables with a
  // single candidate, where the repeated row is then accepted.
  for (i32 tries = 1; tries <= kTries; ++tries) {
    row = t->line;
    if (kind == 0 && t->alternative && ClientRandom(2) == 0) row = t->alternative;
    // A table whose line is 0, such as that of class 512, takes the time-of-day row here unless
    // the alternative was drawn; otherwise the row replaces the draw when ClientRandom(3) gives 0.
    if (t->timeOfDayBase && (row == 0 || ClientRandom(3) == 0)) row = TimeOfDayRow(t->timeOfDayBase);
    row = SoundPickVariant(row);
    if (row != t->lastRow) break;
  }
  t->lastRow = row;
  t->lastFrame = ClientGetGameFrame();
  return row;
}

void NpcVoiceReset() {
  for (VoiceRow& v : gVoices) v.table.lastRow = 0, v.table.lastFrame = 0;
}

bool DialogSpeechLoadFrom(const char* text, u32 size) {
  gSpeech.pairs.clear();
  gSpeech.loaded = true;
  std::string all(text ? text : "", text ? size : 0);
  // Pairs are gathered locally and moved to gSpeech at the end, so a bad line halfway leaves the
  // shared list empty rather than partly filled.
  std::vector<SpeechPair> pairs;
  size_t at = all.find('\n');  // past the header
  if (at == std::string::npos) return false;
  for (++at; at < all.size();) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    char* rest = nullptr;
    const long row = std::strtol(line.c_str(), &rest, 10);
    if (rest == line.c_str() || *rest != '\t') return false;
    char* tail = nullptr;
    const long string = std::strtol(rest + 1, &tail, 10);
    // The string id must fit the u16 it is stored in: 65535 passes, 65536 rejects the whole text.
    if (tail == rest + 1 || row < 0 || string < 0 || string > 0xFFFF) return false;
    pairs.push_back({static_cast<i32>(row), static_cast<u16>(string)});
    // The closing pair is stored too, so DialogSpeechPairCount includes it; lines after it are not
    // looked at.
    if (row == 0) break;  // the closing pair
  }
  gSpeech.pairs = std::move(pairs);
  return true;
}

i32 DialogSpeechForString(u16 stringId) {
  if (!gSpeech.enabled) return 0;
  // Comes after the enabled test, so the file is not read while voiced dialog is off.
  if (!gSpeech.loaded) LoadKitTable();
  for (const SpeechPair& p : gSpeech.pairs) {
    if (p.row == 0) return 0;
    if (p.string != stringId) continue;
    if (!SoundGetEntry(p.row)) {
      LogPrintf("dialog speech of string %u is row %d, which the sound table does not hold: nothing plays", stringId,
                p.row);
      return 0;
    }
    return p.row;
  }
  return 0;
}

u32 DialogSpeechIsEnabled() { return gSpeech.enabled; }
void DialogSpeechSetEnabled(u32 on) { gSpeech.enabled = on ? 1 : 0; }
u32 DialogSpeechPairCount() { return static_cast<u32>(gSpeech.pairs.size()); }
void DialogSpeechFree() {
  gSpeech.pairs.clear();
  gSpeech.loaded = false;
}
