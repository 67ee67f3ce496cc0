// vqplay: starts the game program as the game client over a sample data
// folder (headless, on the test clock, the windowed renderer), lets the
// client run its state loop and session, closes the window after a number of
// frames as a user would, and writes what happened: a line per session event
// and a line per message through the client's transport.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Exe/GameMain.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatPng.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatSound.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "ToolArgs.h"
#include "ToolRoot.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/Sound/SoundSystem.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"
#include "VqClient/UI/GameMenu.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/SkillDescPanel.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/charpanel.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqClient/UI/spellsel.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/text.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "PlayHost.h"
#include "PlayKit.h"
#include "PlayOutputs.h"
#include "PlayQuests.h"
#include "PlayRequests.h"
#include "PlayShop.h"
#include "PlayWatch.h"

namespace {

constexpr const char* kTool = "vqplay";
constexpr const char* kHelp =
    "usage: vqplay DATADIR run [--gametype 0|1] [--seed N] [--name NAME] [--class ama|sor|nec|pal|bar|0-4]\n"
    "              [--frames N] [--script FILE] [--log FILE] [--trace FILE] [--state FILE]\n"
    "              [--server-trace FILE] [--dump-level server:FILE|client:FILE] [--png-at STEP:FILE]...\n"
    "              [--refuse-local-start] [--check-sync] [--renderer gdi|rec|ddraw|d3d|glide] [--draw-log FILE]\n"
    "              [--units FILE] [--ui FILE] [--sound FILE] [--server-script FILE] [--items FILE]\n"
    "              [--skills FILE] [--requests FILE] [--shop FILE] [--charpanel FILE]\n"
    "              [-- GAME-OPTIONS]\n"
    "       vqplay compare CLIENT-TRACE SERVER-TRACE\n"
    "Runs the game program as the game client over the sample data in DATADIR (made by\n"
    "\"vqdata make DATADIR\"), headless and on the test clock, its background loads made at\n"
    "once. A character without a save file is made new, as the front end's character\n"
    "creation does.\n"
    "  --gametype T   0 (default) or 1: the single-player game types\n"
    "  --seed N       the game seed (default 1)\n"
    "  --name NAME    the character's name (default Hero)\n"
    "  --class C      the character's class (default ama), or its number 0-4 in that order\n"
    "  --frames N     after N game steps (or N frames while no game started) the window is\n"
    "                 closed as a user would (default 100)\n"
    "  --script FILE  the platform layer's input script\n"
    "  --log FILE     one line per session event: FRAME EVENT ARGS; among them FRAME message\n"
    "                 COLOUR \"UTF-8\" and FRAME event COLOUR \"UTF-8\" as the text layer adds a\n"
    "                 line, FRAME overhead TYPE ID \"UTF-8\" as a unit's overhead text is set;\n"
    "                 level enter L as the player comes into level L; waypoint open ID act A\n"
    "                 entries N usable U as the waypoint panel opens, waypoint travel L as it\n"
    "                 asks to travel to level L; questlog act A entries N as the quest log\n"
    "                 draws act A's page of N entries, quest Q status S as an entry's status\n"
    "                 (0 done and new, 1 done, 2 hidden, 3 in progress) is first drawn or\n"
    "                 changes; hire portrait ID life P as the hireling's portrait is drawn or\n"
    "                 its life changes; kill TYPE:ID class C by\n"
    "                 TYPE:ID attack skill S | missile M skill S | - as the server's death code\n"
    "                 kills a unit (the killer's skill, or the missile whose hit killed);\n"
    "                 pickup item ID class C as a ground item comes to the player or its\n"
    "                 cursor, pickup gold N total T as its gold grows; inventory open and then\n"
    "                 inventory item ID class C cell X Y for each item in its grid; popup item\n"
    "                 ID lines N as an item's popup is first shown; skill point SKILL level L\n"
    "                 points P as a point is spent (P the points left); trade state S own G\n"
    "                 other G2 as the trade's state or either gold offer changes; hire offer\n"
    "                 SLOT CLASS NAME COST for each candidate as the hire list opens; itemuse\n"
    "                 mode M state S as the item-use panel changes; labels N overlaps 0|1 as\n"
    "                 the ground labels shown change; key COMMAND SLOT VK as a binding changes\n"
    "  --trace FILE   one line per message through the client's transport: FRAME c2s|s2c ID HEX\n"
    "  --state FILE   after each game step: TURN mode M x X y Y level L act A seed 0xS rooms N\n"
    "                 skill S hover TYPE ID (TURN the loop's turns so far, several a game\n"
    "                 step; the controlled unit, its level, the client's act and its rooms,\n"
    "                 the controlled unit's used skill, the unit under the cursor; - for none)\n"
    "  --units FILE   after each game step one line per client monster, by id: FRAME monster\n"
    "                 ID class C mode M x X y Y frame F dir D life L special 0xF (F the whole\n"
    "                 animation frame, D the 64-step direction, L the life in whole points, 0xF\n"
    "                 its type flags: 0x8 unique, 0x4 champion, 0x10 minion); then one\n"
    "                 line per client missile, by id: FRAME missile ID class C x X y Y frame F\n"
    "                 owner TYPE:ID level L h H (F its frames left, 6:0 for none, H its height);\n"
    "                 then FRAME particle TYPE:ID h H follow 0|1 for each player or monster\n"
    "                 carrying a particle (H in whole units); then one line per\n"
    "                 client object, by id: FRAME object ID class C mode M frame F sel 0|1\n"
    "                 (F the whole animation frame, sel its selectable flag); then one\n"
    "                 line per client item, by id: FRAME item ID class C mode M x X y Y; then\n"
    "                 FRAME state TYPE:ID STATE on|off for each state a unit gained or lost\n"
    "  --skills FILE  after each game step the controlled unit's hands and unspent points,\n"
    "                 STEP right SKILL OWNER left SKILL OWNER points P, and one line per set hot key,\n"
    "                 STEP hotkey SLOT SKILL HAND OWNER\n"
    "  --items FILE   after each game step the cursor's item (STEP cursor ID|-), then one line\n"
    "                 per client item, by id: STEP item ID class C\n"
    "                 mode M page P x X y Y loc L owner T:ID pending 0|1 (P 255 for none; X, Y\n"
    "                 the square on the ground, else the cell; the owner holding it, - for none)\n"
    "  --charpanel FILE  after each game step the character panel is open: STEP charpanel ROW TEXT\n"
    "                 COLOUR per value row (ROW its stat id), then for each skill STEP charskill\n"
    "                 left|right dmg TEXT ar TEXT hit C as drawn (- where nothing is; two stacked\n"
    "                 values joined by /)\n"
    "  --shop FILE    after each frame where one changed: STEP shop state S mode M tab T\n"
    "                 kind K pending 0|1 (the NPC interaction's state, the panel's mode and tab,\n"
    "                 the transaction's kind and whether it waits), STEP gold client G stash B\n"
    "                 server G2 B2 (gold and stash gold on each side), and one line per item of\n"
    "                 the active NPC's stock, STEP npcitem ID code CODE page P x X y Y\n"
    "  --ui FILE      after each game step: STEP open LIST shift M menu N item I screen WxH\n"
    "                 panel T (the open UI states ascending, comma-separated, - for none; M the\n"
    "                 view's shift mode; N the game menu's current menu and I its selected\n"
    "                 item, -1 while closed; the screen's size and the control panel's top)\n"
    "  --server-script FILE  lines STEP LINE: LINE runs on the in-process server's game\n"
    "                 before that game step (spawn CLASS X Y, X Y offsets from the\n"
    "                 controlled unit's square; unique CLASS X Y, a unique with its pack;\n"
    "                 superunique ROW X Y; object CLASS X Y [PARAM], an object with its\n"
    "                 parameter byte (a container's trap and lock, a shrine's row);\n"
    "                 request ID MODE on TYPE TID, ID may be last, the last monster\n"
    "                 spawned, and TID player; cinematic N, the video message 0x61 for\n"
    "                 video N, as an act change sends it; waypoint L, level L's\n"
    "                 waypoint lit in the controlled unit's record, as a character\n"
    "                 that found it before; state TARGET STATE on|off and\n"
    "                 stat TARGET STATE STAT VALUE, TARGET player or last, a state and its\n"
    "                 stats through the server's stat lists; pet CLASS, a pet of the\n"
    "                 controlled unit as a class skill makes one; hire CLASS HIRELING\n"
    "                 LEVEL, a monster of the class beside it hired as its mercenary;\n"
    "                 level N, the controlled unit's level on the server; xp L, the\n"
    "                 experience of level L given as kills give it; kill merc,\n"
    "                 its mercenary dead as a blow ends it; quest Q BIT, a bit of the\n"
    "                 controlled unit's quest flags set, as a quest step done before);\n"
    "                 answers go to --log\n"
    "  --sound FILE   one line per event of the client's sound system: STEP init rows N envs E\n"
    "                 slots S mode M | STEP load ROW BYTES wait|async | STEP unload ROW |\n"
    "                 STEP bad ROW WHY | STEP start ROW slot K x X y Y vol V pan P (a sound\n"
    "                 reached channel slot K at listener offset X, Y with volume V and pan P,\n"
    "                 128 the centre) | STEP end ROW (its instance ended) | STEP shutdown,\n"
    "                 each ending with sf F (the sound frame)\n"
    "  --server-trace FILE  the same lines as the server saw them: each message its pump\n"
    "                 handed on (c2s) and each message it sent (s2c) for the in-process client\n"
    "  --dump-level server:FILE|client:FILE  at the last step, the levels of every room\n"
    "                 active on the client (those the server has built too), as \"vqworld\n"
    "                 gen --layout-only\" prints them without the side line and cut to those\n"
    "                 rooms, from that side's act; the client's lit warps are dumped plain\n"
    "                 (display only)\n"
    "  --png-at STEP:FILE  the frame presented at game step STEP as a PNG file (repeatable)\n"
    "  --quests FILE  at each step where one changed: STEP client quest Q status S notice K\n"
    "                 extra E (each 0x5D the client got), STEP client states HEX (0x52's 41\n"
    "                 statuses), STEP client record HEX (0x28's 96 bytes), STEP server quest\n"
    "                 ID state T shown S avail V, STEP server flags HEX (the player's quest\n"
    "                 record); at the last step end server status I S (the status 0x52\n"
    "                 would carry) and end client status I S (the quest log's) for 0-40\n"
    "  --requests FILE  requests sent through the client's own senders (lines below)\n"
    "  --refuse-local-start  the transport refuses the in-process start\n"
    "  --check-sync   game type 0: after each game step the controlled unit's square, path\n"
    "                 type and mode class (neutral, walk, run) are compared with the\n"
    "                 in-process server's unit; the log ends with sync_mismatch=N and the\n"
    "                 exit status is 2 when N > 0\n"
    "  --renderer R   gdi (default): the windowed software renderer, headless; rec: the\n"
    "                 recording renderer (its frames hold only filled rectangles); the\n"
    "                 full-screen starts, which play videos: ddraw, the software renderer a\n"
    "                 start falls back to without OpenGL (headless); d3d and glide, on an\n"
    "                 OpenGL window (SDL_VIDEODRIVER offscreen unless set)\n"
    "  --draw-log FILE  rec: the renderer's calls, a \"frame N\" line (N the game step)\n"
    "                 before each drawn frame's; a tile as tile:ORIENTATION.MAIN.SUB.RARITY;\n"
    "                 after them unit TYPE ID class C mode M at X Y for each monster, missile\n"
    "                 and ground item whose point (X, Y in screen pixels) lies in the view\n"
    "  -- OPTIONS     further options of the game program; among them the probe takes\n"
    "                 -daycycle N: the day of client and server lasts about N game steps\n"
    "                 (the act's environment moves and is sent far more often)\n"
    "Script lines (one event a line; MS on the layer clock from the first shown window;\n"
    "blank lines and lines starting with # are skipped):\n"
    "  at MS key VK | keyup VK | char CODE | text \"UTF-8\" | move X Y | ldown | lup |\n"
    "        rdown | rup | wheel NOTCHES | close | activate 0|1 | aim TYPE CLASS |\n"
    "        pick CODE [cursor] | ground CODE\n"
    "  aim: the pointer moves (as a move does) onto the drawn centre of the nearest unit\n"
    "  of that type (0-5) and class (any when CLASS is -1; of monsters and players the\n"
    "  living only) on screen, else to the view's edge toward the nearest\n"
    "  one the client knows; --log gets \"aim TYPE ID X Y\", \"aim edge X Y\" or \"aim none\"\n"
    "  pick: the last item of that code (1-4 characters) the client was sent on the ground\n"
    "  is asked for (0x16), into possession or onto the cursor, as a click on it does;\n"
    "  --log gets \"pick 4 ID\" or \"pick none\"\n"
    "  ground: a run's fixture: the game drops an item of that code next to the player, as\n"
    "  a monster's death drop falls; --log gets \"ground 4 ID X Y\" or \"ground none\"\n"
    "  --log gets \"input MS step S\" for each event of the script: the game step it came at\n"
    "quest-compare FILE: the end lines of a --quests file: prints \"agree N\" (exit 0) or\n"
    "the first index whose server and client status differ (exit 2).\n"
    "compare: the c2s lines, the s2c system messages (ids af up) and the other s2c lines\n"
    "of both traces, each in order, frames aside: prints \"equal c2s N s2c M\" (exit 0)\n"
    "or the first line that differs (exit 2).\n"
    "Exit status: 0 when the client module ended, 1 on bad arguments or a bad script (the\n"
    "option or \"vqplay: line N: why\", nothing written), 2 on a sync mismatch (run), a\n"
    "game that needed the quit message after its close, or a difference (compare), 255\n"
    "on a fatal error.\n";

// A game that is not ended this many frames after the close gets a quit
// message, so a missing answer of the server cannot hang the probe (the
// checks require that it never comes).
constexpr u32 kEndGraceFrames = 20000;

// The state the hooks share. The client, sound and input layers call plain functions that carry no
// context of their own, so the counters and output files live at file scope in gRun. A null FILE
// pointer means the option was not given, and the matching writer is then skipped or does nothing.
struct Run {
  std::FILE* log = nullptr;
  std::FILE* trace = nullptr;
  std::FILE* state = nullptr;
  // The game step the previous frame ended on. OnFrame compares it with the current one to tell a
  // frame that advanced the game from one that only drew.
  u32 lastStep = 0;
  // Calls of OnFrame so far. It stamps the log, trace and state lines, while the units, items,
  // skills, UI and sound lines carry the game step instead.
  u32 frames = 0;
  // Counted in game steps once the game has started, and in frames only while it never has.
  u32 closeAfter = 100;
  bool closed = false;
  u32 closedAt = 0;
  // Set when the grace period after the close ran out. It also turns an otherwise good exit status
  // into 2.
  bool quitPosted = false;
  bool checkSync = false;
  u32 mismatches = 0;
  std::FILE* drawLog = nullptr;
  std::FILE* units = nullptr;
  std::FILE* ui = nullptr;
  std::FILE* sound = nullptr;
  // The server script's lines by step, and the next one to run.
  std::vector<std::pair<u32, std::string>> serverLines;
  // Only moves forward, so each script line runs at most once.
  std::size_t nextServerLine = 0;
  // The sound output: SDL_DISKAUDIOFILE when SDL_AUDIODRIVER is disk.
  std::FILE* audio = nullptr;
  std::FILE* items = nullptr;
  std::FILE* skills = nullptr;
  std::FILE* shop = nullptr;
  std::FILE* charPanel = nullptr;
};
Run gRun;

// Reads "STEP LINE" lines (blank lines and # comments skipped), in step order.
bool ReadServerScript(const std::string& path, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    *why = "cannot read " + path;
    return false;
  }
  std::string line;
  // The count also advances over blank and comment lines, since continue still runs the loop's
  // increment, so the number in an error is the line's place in the file.
  for (u32 n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    long long step = -1;
    std::string rest;
    // The step is read into a wider signed type so that negative values and values beyond 32 bits
    // can be refused instead of wrapping. "12 spawn 5 1 0" gives step 12 and the rest "spawn 5 1
    // 0"; "12" alone fails because no command follows.
    if (!(words >> step) || step < 0 || step > 0xFFFFFFFFll || !std::getline(words >> std::ws, rest) || rest.empty()) {
      *why = path + " line " + std::to_string(n) + ": not STEP LINE";
      return false;
    }
    gRun.serverLines.emplace_back(static_cast<u32>(step), rest);
  }
  // The sort has to be stable: lines of the same step keep their file order, which matters when a
  // later one refers to "last", the monster an earlier one spawned. A second script file is merged
  // in the same way, after the first one's lines of equal step.
  std::stable_sort(gRun.serverLines.begin(), gRun.serverLines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

// Declared ahead because RunServerLines reports its answers through it before the definition
// comes.
void OnEvent(const char* line);

// One game step of the headless mixer's output (40 ms, 16-bit stereo at
// 22050 Hz): the channels' cursors move in step with the game, and the
// samples go to the audio file when there is one.
void MixStep() {
  // 22050 * 40 / 1000 is exactly 882 sample frames, so no fraction of a sample is lost from step
  // to step.
  constexpr u32 kFrames = 22050 * 40 / 1000;
  // Without a device there is nothing to render, and the step adds nothing to the audio file.
  auto* device = static_cast<PlatSoundDevice*>(VqSoundIsEnabled());
  if (!device) return;
  // The channels' passes run here too, in step, so two runs hear the same.
  if (VqSoundMixerThreadRunning()) VqSoundStopMixerThread();
  // Two channels make 1764 samples, 3528 bytes, for each step written.
  i16 out[kFrames * 2];
  // A failed render skips both the channel pass and the write, so the audio file holds only whole
  // rendered blocks.
  if (!PlatSoundMixerRender(device, out, kFrames)) return;
  // Comes after the render, so the pass sees the channel cursors where this step's samples left
  // them.
  VqSoundMixerPass();
  if (gRun.audio) std::fwrite(out, sizeof(out), 1, gRun.audio);
}

// Runs the lines that are due up to and including the given step. OnFrame passes the coming step,
// so a line for step 10 runs while the count still stands at 9. Lines whose step went by before
// the player existed are not lost: they run together, in order, on the first frame that has one.
void RunServerLines(u32 step) {
  while (gRun.nextServerLine < gRun.serverLines.size() && gRun.serverLines[gRun.nextServerLine].first <= step) {
    // The index moves on before the command runs, so a line that fails is not tried again on the
    // next frame.
    const std::string& line = gRun.serverLines[gRun.nextServerLine++].second;
    const std::string answer = playkit::ServerCommand(line);
    // The search is pinned to position 0, which makes it a prefix test. A failed line is shown on
    // stderr as well as in the log, and the run goes on.
    if (answer.rfind("error:", 0) == 0) std::fprintf(stderr, "%s: server line \"%s\": %s\n", kTool, line.c_str(), answer.c_str());
    OnEvent(("server " + line + ": " + answer).c_str());
  }
}

// The window library's text lines of the frame being drawn, as the draw
// log names them: text X Y COLOUR "UTF-8".
std::vector<std::string> gTextLines;
// Collects one drawn text for WriteDrawLog, which prints and empties the list with the frame.
// Characters below 0x80 take one byte, those below 0x800 two and the rest three: 0xE9 becomes C3
// A9, and 0x20AC becomes E2 82 AC.
void RecordText(const char16_t* text, i32 x, i32 y, u32 colour) {
  std::string utf8;
  for (const char16_t* c = text; *c; ++c) {
    const u32 v = *c;
    if (v < 0x80) {
      // Quotes and backslashes are escaped so that a reader of the log can tell where the quoted
      // text ends.
      if (v == '"' || v == '\\') utf8 += '\\';
      utf8 += static_cast<char>(v);
    } else if (v < 0x800) {
      utf8 += static_cast<char>(0xC0 | (v >> 6));
      utf8 += static_cast<char>(0x80 | (v & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (v >> 12));
      utf8 += static_cast<char>(0x80 | ((v >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (v & 0x3F));
    }
  }
  gTextLines.push_back("text " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(colour) + " \"" +
                       utf8 + "\"");
}

// The monsters, missiles and ground items whose point lies in the view, so
// that a check can tie the frame's pictures to them: unit TYPE ID class C
// mode M at X Y (the point in screen pixels).
void WriteSeenUnits() {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  const i32 ox = ViewGetOriginX(), oy = ViewGetOriginY();
  // Static because the callbacks below are captureless functions and can only reach storage that
  // is not on the stack. It keeps its contents between calls, hence the clear.
  static std::vector<Unit*> seen;
  seen.clear();
  ClientForEachMonsterUnit([](Unit* u) { seen.push_back(u); });
  ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), [](Unit* u) { seen.push_back(u); });
  ClientUnitRowForEach(ClientUnitTableRow(UNIT_ITEM), [](Unit* u) {
    // Modes 3 and 5 are the ones treated as lying on the ground; WriteItems makes the same choice
    // when it picks a square over an inventory cell.
    if (u->dwMode == 3 || u->dwMode == 5) seen.push_back(u);
  });
  // Ordering by type and then id makes the lines independent of the order in which the unit tables
  // are walked, so the logs of two runs can be compared.
  std::sort(seen.begin(), seen.end(), [](const Unit* a, const Unit* b) {
    return a->eType != b->eType ? a->eType < b->eType : a->dwUnitId < b->dwUnitId;
  });
  for (Unit* u : seen) {
    i32 x = 0, y = 0;
    UnitGetCoords(u, &x, &y);
    // Converts the point in place. Taking off the view's origin then makes it relative to the
    // window: a converted x of 1000 with an origin of 700 lands at 300.
    DungeonGameToScreenCoords(&x, &y);
    x -= ox;
    y -= oy;
    // The view is half open: on a 640 wide screen x 639 is kept and x 640 is dropped. Only the
    // unit's point counts, so a picture that reaches into the view from outside gets no line.
    if (x < 0 || y < 0 || x >= w || y >= h) continue;
    std::fprintf(gRun.drawLog, "unit %u %u class %d mode %u at %d %d\n", u->eType, u->dwUnitId, u->dwClassId,
                 u->dwMode, x, y);
  }
}

// Prints the renderer calls gathered since the last frame, then the texts, then the units in view.
// It is called on each frame and not only on new steps, so several "frame N" blocks may carry the
// same N.
void WriteDrawLog(u32 step) {
  const std::vector<std::string>& log = vqgfxtest::RecordingLog();
  // A frame that drew nothing leaves no block, not even its heading.
  if (log.empty() && gTextLines.empty()) return;
  std::fprintf(gRun.drawLog, "frame %u\n", step);
  // A picture loaded from below the UI folder is also named by its path there.
  static const std::string kUi = "DrawImage cel:DATA\\GLOBAL\\UI\\";
  // Compares only the prefix and ignores case, because the same folder may be spelled in either
  // case by the code that loads a picture.
  auto underUi = [](const std::string& line) {
    if (line.size() < kUi.size()) return false;
    for (std::size_t i = 0; i < kUi.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(line[i])) != std::toupper(static_cast<unsigned char>(kUi[i])))
        return false;
    return true;
  };
  for (const std::string& line : log) {
    std::fprintf(gRun.drawLog, "%s\n", line.c_str());
    if (!underUi(line)) continue;
    // The path ends at the '#', which the frame number and position follow. A call on PANEL\X.DC6
    // below the UI folder ending in "#3 40 460" gets the extra line "ui PANEL\X.DC6 3 40 460". If
    // the three numbers cannot be read, the plain call line stands alone.
    const std::size_t hash = line.find('#', kUi.size());
    u32 frame = 0;
    i32 x = 0, y = 0;
    if (hash != std::string::npos && std::sscanf(line.c_str() + hash, "#%u %d %d", &frame, &x, &y) == 3)
      std::fprintf(gRun.drawLog, "ui %s %u %d %d\n", line.substr(kUi.size(), hash - kUi.size()).c_str(), frame, x, y);
  }
  for (const std::string& line : gTextLines) std::fprintf(gRun.drawLog, "%s\n", line.c_str());
  gTextLines.clear();
  WriteSeenUnits();
  // Both lists are emptied once printed; otherwise the next block would repeat this frame's calls.
  vqgfxtest::RecordingClear();
}

// Stamped with the game step and ended with the sound frame, because sounds are followed in game
// time rather than by drawn frames.
void OnSoundEvent(const char* line) {
  if (gRun.sound) std::fprintf(gRun.sound, "%u %s sf %u\n", ClientGetGameFrame(), line, SoundGetFrame());
}

// The common sink for session, text, menu, watch and script events. Without a log it does nothing,
// so the hooks can be installed whether or not --log was given.
void OnEvent(const char* line) {
  if (gRun.log) std::fprintf(gRun.log, "%u %s\n", gRun.frames, line);
}

// Sees each message the client's transport reports, in both directions. The two notes come before
// the test for a trace file because script lines and quest output depend on them even when no
// trace is written.
void OnTrace(u32 direction, const u8* bytes, u32 length) {
  if (direction == CLIENT_TRACE_FROM_SERVER && length) playkit::NoteGroundItem(bytes, length);
  if (direction == CLIENT_TRACE_FROM_SERVER) playquest::NoteClientMessage(bytes, length);
  if (!gRun.trace || length == 0) return;
  // The id is printed by itself and again as the first byte of the hex, so a message 5d 01
  // received at frame 120 reads "120 s2c 5d 5d01".
  std::fprintf(gRun.trace, "%u %s %02x ", gRun.frames, direction == CLIENT_TRACE_TO_SERVER ? "c2s" : "s2c",
               bytes[0]);
  for (u32 i = 0; i < length; ++i) std::fprintf(gRun.trace, "%02x", bytes[i]);
  std::fputc('\n', gRun.trace);
}

// Counts by walking the act's linked list; an act without rooms gives 0.
u32 CountRooms(const WorldAct* act) {
  u32 n = 0;
  for (const GameRoom* r = ActGetFirstRoom(act); r; r = r->ptNextInAct) ++n;
  return n;
}

// Builds one line in several writes. Each branch prints as many words as its alternative, with -
// for what is missing, so a line has 22 words and a field keeps its place whether or not there is
// a player, an act, a skill or a hovered unit.
void WriteState() {
  Unit* u = GetPlayerUnit();
  if (u) {
    // The unit can exist while it stands in no room; the level is then printed as - instead of
    // being asked for.
    GameRoom* room = UnitGetRoom(u);
    std::fprintf(gRun.state, "%u mode %u x %d y %d level ", gRun.frames, u->dwMode, UnitGetX(u), UnitGetY(u));
    if (room)
      std::fprintf(gRun.state, "%d", DungeonGetLevelId(room));
    else
      std::fputc('-', gRun.state);
  } else {
    std::fprintf(gRun.state, "%u mode - x - y - level -", gRun.frames);
  }
  if (const WorldAct* act = ClientGetCurrentAct()) {
    u32 seed = 0;
    // Only the first of the two seeds is wanted, so the second pointer is null.
    ClientGetActSeeds(&seed, nullptr);
    std::fprintf(gRun.state, " act %u seed 0x%x rooms %u", ClientGetActNumber(), seed, CountRooms(act));
  } else {
    std::fprintf(gRun.state, " act - seed - rooms -");
  }
  // Between the act's fields and the hover, which scripts read from the
  // line's end: the skill the controlled unit is using, - for none.
  // and the flag word a movement skill keeps in it.
  if (Skill* used = u && u->pSkills ? UnitGetUsedSkill(u) : nullptr)
    std::fprintf(gRun.state, " skill %d skillflags %x", SkillsGetSkillId(used), SkillsGetFlags(used));
  else
    std::fprintf(gRun.state, " skill - skillflags -");
  if (Unit* hover = GetHoverUnit()) {
    std::fprintf(gRun.state, " hover %u %u\n", hover->eType, hover->dwUnitId);
  } else {
    std::fprintf(gRun.state, " hover - -\n");
  }
}

// An aim line of the script: the point, and what it aimed at in the log.
bool Aim(i32 type, i32 classId, i32* x, i32* y) {
  std::string line;
  const bool aimed = playkit::Aim(type, classId, x, y, &line);
  // Logged whether or not something was found, while the result goes back to the input layer with
  // the point in x and y.
  OnEvent(line.c_str());
  return aimed;
}

void Pick(u32 code, bool cursor) {
  std::string line;
  playkit::Pick(code, cursor, &line);
  // The answer is logged after the request was made, so a line in the log means the pick has
  // already been tried.
  OnEvent(line.c_str());
}

void Ground(u32 code) {
  std::string line;
  playkit::Ground(code, &line);
  OnEvent(line.c_str());
}

// The step each scripted event came at, as the game's recorder counts it:
// "vqdata record --aims LOG" stamps its records with it.
std::vector<Unit*> gMonsters;

// ---- the client's items and the states its units gain and lose ----
std::vector<Unit*> gItems, gPlayers;
// Per unit (type, id): the states it held at the last step.
std::map<std::pair<u32, u32>, std::set<i32>> gHeldStates;

// Called at the end of WriteUnits and relies on gMonsters having been filled for this step. It
// lists the items, then compares the states each monster and player holds now with those kept from
// the previous call and prints only the differences.
void WriteItemAndStateLines(u32 step) {
  gItems.clear();
  ClientUnitRowForEach(ClientUnitTableRow(UNIT_ITEM), [](Unit* u) { gItems.push_back(u); });
  // Sorted by id because the table walk promises no order that a comparison of two runs could rest
  // on.
  std::sort(gItems.begin(), gItems.end(), [](const Unit* a, const Unit* b) { return a->dwUnitId < b->dwUnitId; });
  for (Unit* u : gItems) {
    i32 x = 0, y = 0;
    ClientUnitGetSquare(u, &x, &y);
    std::fprintf(gRun.units, "%u item %u class %d mode %u x %d y %d\n", step, u->dwUnitId, u->dwClassId, u->dwMode,
                 x, y);
  }
  gPlayers.clear();
  ClientForEachPlayerUnit([](Unit* u) { gPlayers.push_back(u); });
  // States are reported by the server's ids: the client's own monsters are left out.
  std::vector<Unit*> holders;
  for (Unit* u : gMonsters)
    if (!(u->dwFlags & UNIT_FLAG_LOCAL)) holders.push_back(u);
  holders.insert(holders.end(), gPlayers.begin(), gPlayers.end());
  std::map<std::pair<u32, u32>, std::set<i32>> now;
  for (Unit* u : holders) {
    // Looking the unit up creates its entry even when it holds no state, so a unit that is present
    // with nothing on it stays distinct from one that is gone.
    std::set<i32>& held = now[{u->eType, u->dwUnitId}];
    // Tries each state row of the loaded data tables, so the cost of a step grows with the number
    // of units times the number of states.
    for (i32 s = 0; s < sgtDataTables.nNumStates; ++s)
      if (UnitHasState(u, s)) held.insert(s);
  }
  // Prints the states that are in the second set and missing from the first. Swapping the sets
  // therefore turns gains into losses: with {3, 7} before and {7, 9} now, one call prints "9 on"
  // and the other "3 off".
  auto report = [step](const std::pair<u32, u32>& who, const std::set<i32>& from, const std::set<i32>& to,
                       const char* word) {
    for (i32 s : to)
      if (!from.count(s)) std::fprintf(gRun.units, "%u state %u:%u %d %s\n", step, who.first, who.second, s, word);
  };
  static const std::set<i32> kNone;
  for (const auto& [who, held] : now) {
    // A unit not seen at the last step is compared with the empty set, so all the states it
    // arrives with are reported as gained.
    auto was = gHeldStates.find(who);
    report(who, was == gHeldStates.end() ? kNone : was->second, held, "on");
    if (was != gHeldStates.end()) report(who, held, was->second, "off");
  }
  // Units that left the client since the last step have their remaining states reported off. If
  // one comes back, its states are reported on again.
  for (const auto& [who, held] : gHeldStates)
    if (!now.count(who)) report(who, kNone, held, "off");
  // Becomes the baseline for the next step, so it must follow both comparisons.
  gHeldStates = std::move(now);
}

// Writes one step's lines in a fixed order: monsters, missiles, particle carriers, objects, and
// then items and state changes. Each group is sorted before printing so that two equal runs give
// equal files.
void WriteUnits(u32 step) {
  gMonsters.clear();
  ClientForEachMonsterUnit([](Unit* u) { gMonsters.push_back(u); });
  std::sort(gMonsters.begin(), gMonsters.end(), [](const Unit* a, const Unit* b) { return a->dwUnitId < b->dwUnitId; });
  // The client's own monsters (critters, a split death's copy) after them,
  // their ids marked: they count apart from the server's.
  const size_t known = gMonsters.size();
  ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MONSTER), [](Unit* u) { gMonsters.push_back(u); });
  // Sorts only the part added after the first group. Sorting the whole list would mix the client's
  // own ids with the server's, which may be equal.
  std::sort(gMonsters.begin() + static_cast<std::ptrdiff_t>(known), gMonsters.end(),
            [](const Unit* a, const Unit* b) { return a->dwUnitId < b->dwUnitId; });
  for (Unit* u : gMonsters) {
    i32 x = 0, y = 0;
    ClientUnitGetSquare(u, &x, &y);
    // Life is kept with 8 fractional bits, so the shift gives whole points: 4736 is 18.5 and
    // prints as 18. A unit without a stat list prints 0.
    const i32 life = u->pStatList ? StatsGetUnitStat(u, 6, 0) >> 8 : 0;
    // The type data is read as monster data only after the unit's type was checked, since the
    // pointer means something else for other types. When it is null the flags print as 0.
    const auto* data = u->eType == UNIT_MONSTER ? static_cast<const MonsterData*>(u->uTypeData) : nullptr;
    // A monster of the client's own has an L before its id and ends with local 1, so L5 and 5 are
    // two different units.
    std::fprintf(gRun.units,
                 "%u monster %s%u class %d mode %u x %d y %d frame %d dir %u life %d special 0x%x cflags %x utype %x "
                 "local %d\n",
                 step, (u->dwFlags & UNIT_FLAG_LOCAL) ? "L" : "", u->dwUnitId, u->dwClassId, u->dwMode, x, y, u->nAnimFrame >> 8, UnitGetDirection(u), life,
                 data ? data->dwTypeFlags : 0u, data ? data->dwClientFlags : 0u, data ? data->dwTypeFlags : 0u,
                 (u->dwFlags & UNIT_FLAG_LOCAL) ? 1 : 0);
  }
  std::vector<Unit*> missiles;
  static std::vector<Unit*>* gathered;
  // The gathering callbacks cannot capture a local vector, so they push through this static
  // pointer. It has to be pointed at the right vector before each walk; after the function
  // returns, its old target no longer exists.
  gathered = &missiles;
  ClientUnitRowForEach(LocalClientUnitTableRow(UNIT_MISSILE), [](Unit* u) { gathered->push_back(u); });
  std::sort(missiles.begin(), missiles.end(), [](const Unit* a, const Unit* b) { return a->dwUnitId < b->dwUnitId; });
  for (Unit* u : missiles) {
    i32 x = 0, y = 0;
    ClientUnitGetSquare(u, &x, &y);
    // The owner fields are used only when the flag says they are set. Otherwise the line shows
    // 6:0, and 6 lies past the real unit types 0 to 5.
    const bool owned = u->dwFlagsEx & UNIT_FLAGEX_HAS_OWNER;
    std::fprintf(gRun.units, "%u missile %u class %d x %d y %d frame %d owner %u:%u level %d h %d\n", step,
                 u->dwUnitId, u->dwClassId, x, y, MissileGetCurrentFrame(u), owned ? u->dwOwnerType : 6u,
                 owned ? u->dwOwnerId : 0u, MissileGetLevel(u), ParticleGetZ(u));
  }
  // The players and monsters that carry a particle (a state's, say).
  std::vector<Unit*> carriers;
  gathered = &carriers;
  ClientForEachPlayerUnit([](Unit* u) { gathered->push_back(u); });
  ClientForEachMonsterUnit([](Unit* u) { gathered->push_back(u); });
  // Players and monsters share this list and their ids may coincide, so the type decides first.
  std::sort(carriers.begin(), carriers.end(), [](const Unit* a, const Unit* b) {
    return a->eType != b->eType ? a->eType < b->eType : a->dwUnitId < b->dwUnitId;
  });
  for (Unit* u : carriers)
    if (const Particle* p = ParticleGetRecord(u))
      std::fprintf(gRun.units, "%u particle %u:%u h %d follow %d\n", step, u->eType, u->dwUnitId, ParticleGetZ(u),
                   (p->flags & PARTICLE_FOLLOWS) ? 1 : 0);
  std::vector<Unit*> objects;
  gathered = &objects;
  ClientForEachObjectUnit([](Unit* u) { gathered->push_back(u); });
  std::sort(objects.begin(), objects.end(), [](const Unit* a, const Unit* b) { return a->dwUnitId < b->dwUnitId; });
  for (Unit* u : objects)
    std::fprintf(gRun.units, "%u object %u class %d mode %u frame %d sel %u\n", step, u->dwUnitId, u->dwClassId,
                 u->dwMode, u->nAnimFrame >> 8, (u->dwFlags & 0x2) ? 1u : 0u);
  // Has to come after the monsters were gathered, since the state comparison reads that same list.
  WriteItemAndStateLines(step);
}

// ---- where each client item is ----
void WriteItems(u32 step) {
  std::vector<Unit*> items;
  ClientUnitRowForEach(ClientUnitTableRow(UNIT_ITEM), [](Unit* u) { gItems.push_back(u); });
  items.swap(gItems);
  std::sort(items.begin(), items.end(), [](const Unit* a, const Unit* b) { return a->dwUnitId < b->dwUnitId; });
  // Written before the item lines on each step, with - for an empty cursor, so a reader always
  // finds the cursor's state for the step.
  if (Unit* held = GetCursorItem()) std::fprintf(gRun.items, "%u cursor %u\n", step, held->dwUnitId);
  else std::fprintf(gRun.items, "%u cursor -\n", step);
  for (Unit* u : items) {
    i32 x = 0, y = 0;
    // X and Y have two meanings: the square in the level for an item on the ground, and the
    // inventory cell for one in any other mode.
    const bool ground = u->dwMode == 3 || u->dwMode == 5;
    if (ground) {
      ClientUnitGetSquare(u, &x, &y);
    } else {
      x = INVENTORYItemStaticX(u);
      y = INVENTORYItemStaticY(u);
    }
    InventoryNode* node = INVENTORYGetItemNode(u);
    // An item that is in no inventory has no node, and the inventory is checked before its owner
    // is read. If either step fails, the owner stays -.
    Unit* owner = node && INVENTORYIsValid(node->inventory) ? node->inventory->owner : nullptr;
    char who[32] = "-";
    if (owner) std::snprintf(who, sizeof(who), "%u:%u", owner->eType, owner->dwUnitId);
    std::fprintf(gRun.items, "%u item %u class %d mode %u page %u x %d y %d loc %d owner %s pending %d\n", step,
                 u->dwUnitId, u->dwClassId, u->dwMode, ITEMSDataGetPage(u), x, y, ITEMSDataGetBodyLocation(u), who,
                 ItemIsPending(u) ? 1 : 0);
  }
}

// ---- the character panel's rows as drawn ----
struct PanelText {
  std::string text;
  i32 y;
};
// Filled while the panel is drawn and used up by WriteCharPanel, so at the time of writing it
// holds what was drawn since the last step.
std::vector<PanelText> gSkillTexts;
// Installed as the panel's text recorder only when --charpanel was given. Characters outside ASCII
// are kept as ?, which leaves the numbers readable and the output plain.
void KeepSkillText(const char16_t* text, i32 y, u32) {
  std::string s;
  for (const char16_t* c = text; *c; ++c) s.push_back(*c < 128 ? static_cast<char>(*c) : '?');
  // A step may draw more than one frame: each text counts once.
  for (const PanelText& t : gSkillTexts)
    if (t.text == s && t.y == y) return;
  gSkillTexts.push_back({s, y});
}

// The texts drawn within the rows of a section's value, upper first.
std::string SkillTextNear(i32 rowY) {
  std::string out;
  // Accepts texts from 7 pixels above the row to 2 below it, so row 98 takes y 91 to 100 and its
  // neighbour at 122 takes 115 to 124. The windows do not overlap, so a text is never counted for
  // both hands.
  for (const PanelText& t : gSkillTexts)
    if (t.y >= rowY - 7 && t.y <= rowY + 2) out += (out.empty() ? "" : "/") + t.text;
  return out.empty() ? "-" : out;
}

// Combines two sources: the value rows are asked from the panel's own code, while the skill damage
// and rating are the texts KeepSkillText caught during drawing.
void WriteCharPanel(u32 step) {
  Unit* unit = GetControlUnit();
  // While the panel is closed the caught texts are dropped, so those of an earlier opening cannot
  // turn up in a later one.
  if (!unit || !GetUIStateUnchecked(UIStateCharacter)) {
    gSkillTexts.clear();
    return;
  }
  for (i32 row = 0; row < CHARPANEL_VALUE_ROWS; ++row) {
    CharPanelValue v{};
    if (!CharPanelGetValue(unit, row, &v)) continue;
    std::string text;
    for (const char16_t* c = v.text; *c; ++c) text.push_back(static_cast<char>(*c));
    std::fprintf(gRun.charPanel, "%u charpanel %d %s %u\n", step, v.stat, text.c_str(), v.colour);
  }
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  // The rows below are given for a screen 480 high and shifted down on taller ones. At 600 high
  // with a panel offset of 0 the shift is 120, and the left hand's damage row is looked for at
  // 218.
  const i32 py = UIGetPanelOffsetY() + h - 480;
  const struct {
    const char* hand;
    i32 left, damageY, ratingY;
  } sections[] = {{"left", 1, 98, 160}, {"right", 0, 122, 184}};
  for (const auto& s : sections) {
    // The chance is calculated from the attack rating rather than read from the screen, so it is
    // printed even where no rating text was drawn and ar shows -.
    const i32 hit = CharPanelCalcChanceToHit(SkillDescGetPanelAttackRating(unit, s.left));
    std::fprintf(gRun.charPanel, "%u charskill %s dmg %s ar %s hit %d\n", step, s.hand,
                 SkillTextNear(py + s.damageY).c_str(), SkillTextNear(py + s.ratingY).c_str(), hit);
  }
  // The next step must see only texts drawn after this one.
  gSkillTexts.clear();
}

// ---- the controlled unit's hands, points and hot keys ----
void WriteSkills(u32 step) {
  // Without a controlled unit the step gets no lines at all, rather than lines with placeholders.
  Unit* unit = GetControlUnit();
  if (!unit) return;
  Skill* right = UnitGetRightSkill(unit);
  Skill* left = UnitGetLeftSkill(unit);
  // A hand without a skill prints -1 for both the skill and its owner, so the line keeps its
  // number of fields.
  std::fprintf(gRun.skills, "%u right %d %d left %d %d points %d\n", step, right ? SkillsGetSkillId(right) : -1,
               right ? SkillsGetOwnerId(right) : -1, left ? SkillsGetSkillId(left) : -1,
               left ? SkillsGetOwnerId(left) : -1, StatsGetUnitBaseStat(unit, 5, 0));
  for (u32 slot = 0; slot < SKILL_HOTKEY_SLOTS; ++slot) {
    const SkillHotkey* k = SkillHotkeyGet(slot);
    // Unset slots are left out, so a binding that is removed shows only by its line no longer
    // appearing.
    if (k && k->skill != -1) std::fprintf(gRun.skills, "%u hotkey %u %d %d %d\n", step, slot, k->skill, k->hand, k->owner);
  }
}

// Called by the input layer for each script event it hands over. The event is logged first, so
// anything playreq logs in answer comes after it.
void OnDelivered(const PlatInputEvent& e) {
  char line[64];
  std::snprintf(line, sizeof(line), "input %u step %u", e.atMs, ClientGetGameFrame());
  OnEvent(line);
  playreq::OnScriptEvent();
}

// The controlled unit against the in-process server's unit of the same id;
// each step that differs is logged once.
void CheckSync() {
  // Filled with the difference for the log and read only when the two sides disagree.
  char detail[128];
  if (ClientSyncAgrees(detail, sizeof(detail))) return;
  // Counted per step, so one lasting difference adds to the total on each step it lasts. Any count
  // above 0 makes a run that ended normally return 2.
  ++gRun.mismatches;
  const std::string line = std::string("sync ") + detail;
  OnEvent(line.c_str());
}

// After each game step, and on a frame between steps (the game held by its
// menu) whenever the line changed.
void WriteUi(u32 step, bool stepped) {
  // Keeps the last written line without its step number, so a new step with unchanged content
  // still compares equal.
  static std::string last;
  std::string open;
  // Walks the states upward and puts a comma before all but the first one found: states 1 and 9
  // open give "1,9".
  for (u32 s = 0; s < UI_STATE_COUNT; ++s)
    if (GetUIStateUnchecked(s)) open += (open.empty() ? "" : ",") + std::to_string(s);
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  const bool menu = GetUIStateUnchecked(UIStateGameMenu) != 0;
  char line[256];
  // The menu's number and item are asked for only while the menu is open; a closed menu prints -1
  // for both.
  std::snprintf(line, sizeof(line), "open %s shift %u menu %d item %d screen %dx%d panel %d",
                open.empty() ? "-" : open.c_str(), ViewGetShiftMode(), menu ? GameMenuGetCurrent() : -1,
                menu ? GameMenuGetSelected() : -1, w, h, UIGetControlPanelTop());
  // Between steps only while the game menu holds the game (or just let go).
  static bool menuBefore = false;
  // On a frame without a new step, a changed line is written while the menu is open and once more
  // when it closes, because menuBefore is still true then. That last line sets it to false, which
  // silences further frames until the next step.
  if (!stepped && (line == last || (!menu && !menuBefore))) return;
  last = line;
  menuBefore = menu;
  std::fprintf(gRun.ui, "%u %s\n", step, line);
}

// The client's hook for each frame and the centre of the run. It feeds the server script, renders
// sound, writes the outputs and decides when to close. Many frames can pass within one game step,
// so most writers run only when the step count changed.
void OnFrame() {
  ++gRun.frames;
  const u32 steps = ClientGetGameFrame();
  // Needs both a started game and a player, because the commands are placed relative to the
  // controlled unit. Until then the due lines wait in the list.
  if (ClientIsStarted() && GetPlayerUnit()) RunServerLines(steps + 1);
  if (steps != gRun.lastStep) MixStep();
  // Not tied to a new step: each call takes what the renderer recorded and clears it, so skipping
  // frames would merge their drawings into one block.
  if (gRun.drawLog) WriteDrawLog(steps);
  if (gRun.state && steps != gRun.lastStep) WriteState();
  if (gRun.units && steps != gRun.lastStep) WriteUnits(steps);
  // Also runs between steps, since the game menu can stop the steps while its selection still
  // changes.
  if (gRun.ui && (steps != gRun.lastStep || ClientIsStarted())) WriteUi(steps, steps != gRun.lastStep);
  if (gRun.items && steps != gRun.lastStep) WriteItems(steps);
  if (gRun.skills && steps != gRun.lastStep) WriteSkills(steps);
  if (gRun.charPanel && steps != gRun.lastStep) WriteCharPanel(steps);
  // Each frame: a wait for the server's verdict may last less than a step.
  if (gRun.shop && ClientIsStarted()) playshop::Write(gRun.shop, steps);
  if (gRun.checkSync && steps != gRun.lastStep) CheckSync();
  if (steps != gRun.lastStep && ClientIsStarted() && GetPlayerUnit()) playreq::OnStep(steps);
  // Watching was installed only when there is a log, and the same condition holds here.
  if (gRun.log && steps != gRun.lastStep) playwatch::OnStep();
  // Has to stay below the writers above, each of which compares against the old value.
  gRun.lastStep = steps;
  // A game that starts late still runs its N steps; the frame count ends only
  // a game that never started.
  const bool last = !gRun.closed && (steps >= gRun.closeAfter ||
                                     (steps == 0 && !ClientIsStarted() && gRun.frames >= gRun.closeAfter));
  // Told of the last frame before the close is posted, so the outputs due at the last step are
  // taken while the game is still running.
  playout::OnFrame(steps, last);
  if (last) {
    // Keeps the close from being asked for again on later frames, because the last-frame test
    // requires that it has not happened yet.
    gRun.closed = true;
    gRun.closedAt = gRun.frames;
    PlatPostMessage(ClientGetMainWindow(), PLAT_WM_CLOSE, 0, 0);
  }
  // The game normally ends by itself after the close. The difference is taken from the frame of
  // the close, so the wait has the same length however long the run was.
  if (gRun.closed && !gRun.quitPosted && gRun.frames - gRun.closedAt >= kEndGraceFrames) {
    gRun.quitPosted = true;
    OnEvent("no end after the close: quit");
    PlatPostQuitMessage(0);
  }
}

// The probe runs one game: whatever module the client hands over to ends
// the program instead.
u32 EndRun(StartOptions*) { return MODE_END; }
// Static and without state, so it can be handed out again and again and releasing it needs no
// work. main puts it into the launcher and multiplayer slots of the game's module table.
ModuleInterface gEnd = {EndRun};
ModuleInterface* EndGet(void*) { return &gEnd; }
void EndRelease() {}

// The position in the list is the class number, so the order is part of the option's meaning: 0 is
// ama and 4 is bar.
constexpr const char* kClasses[] = {"ama", "sor", "nec", "pal", "bar"};

// Turns a class name or digit into the game's own switch: both "sor" and "1" give "-sor". With
// anything else it returns false and leaves the output as it was.
bool ClassSwitch(const std::string& name, std::string* out) {
  // A class by its number too, as the character files count them.
  if (name.size() == 1 && name[0] >= '0' && name[0] < '0' + static_cast<char>(std::size(kClasses))) {
    *out = std::string("-") + kClasses[name[0] - '0'];
    return true;
  }
  for (const char* c : kClasses) {
    if (name == c) {
      *out = "-" + name;
      return true;
    }
  }
  return false;
}

}  // namespace

// Runs in phases whose order matters: arguments and scripts are checked first, then the platform
// is set up, the outputs are opened and the hooks installed. GameMain then plays the whole game,
// calling back into the hooks, and afterwards the hooks that write are removed before their files
// are closed.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (toolargs::WantsHelp(args)) {
    toolargs::Help(kHelp);
    toolargs::Help(playreq::kHelp);
    return toolargs::Help(playhost::kHelp);
  }
  // The two compare commands take trace or quest files instead of a data folder, so they are
  // handled before the first argument is resolved as a folder.
  if (!args.empty() && args[0] == "compare") return playout::CompareMain(args);
  if (!args.empty() && args[0] == "quest-compare") return playquest::CompareMain(args);
  // The folder comes first and the command second; with fewer than two arguments the empty command
  // falls into the usage error below.
  const std::string command = args.size() >= 2 ? args[1] : "";
  if (command != "run" && command != "host" && command != "bot" && command != "load")
    return toolargs::Fail(kTool, "usage: vqplay DATADIR run|host|bot|load [options] (--help)");
  // Fails for a folder that does not exist, and otherwise returns the full path in memory that has
  // to be freed here once it is copied.
  char* absolute = realpath(args[0].c_str(), nullptr);
  if (!absolute) return toolargs::Fail(kTool, "no data folder " + args[0]);
  const std::string dir = absolute;
  std::free(absolute);
  if (command == "host") return playhost::HostMain(dir, args);
  if (command == "bot") return playhost::BotMain(dir, args);
  if (command == "load") return playhost::LoadMain(PlatGetExecutablePath(), dir, args);
  long long gameType = 0, seed = 1, frames = 100;
  std::string name = "Hero", charClass = "-ama", script, logPath, tracePath, statePath, uiPath, extra;
  std::string soundPath;
  bool refuse = false;
  std::string renderer = "gdi", drawLogPath, unitsPath, itemsPath, skillsPath, shopPath, charPanelPath;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the option's value and moves the loop's index past it, so the value is not read as an
    // option itself. It returns false when the option is the last argument.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v, why;
    // The output module gets the first look at each argument and can advance the index: 0 means
    // the option is not one of its own, and a negative result means a bad value with the reason in
    // why.
    if (const int taken = playout::ParseOption(args, &i, &why)) {
      if (taken < 0) return toolargs::Fail(kTool, why);
    } else if (a == "--") {
      // All that follows the -- goes to the game, so the options are not checked here and the
      // outer loop ends after it.
      for (size_t k = i + 1; k < args.size(); ++k) {
        // The probe's own among the game's options: a short day.
        long long day = 0;
        if (args[k] == "-daycycle") {
          if (k + 1 >= args.size() || !toolargs::Number(args[k + 1], 360, 100000000, &day))
            return toolargs::Fail(kTool, "-daycycle takes the steps of a day, from 360");
          // Takes effect at once and is not passed on, along with its number, to the game's
          // command line.
          EnvSetDayTicks(static_cast<u32>(day));
          ++k;
          continue;
        }
        // Each option brings its own leading blank, so the collected text can be joined straight
        // onto the class switch below.
        extra += " " + args[k];
      }
      break;
    } else if (a == "--gametype") {
      if (!value(&v) || !toolargs::Number(v, 0, 1, &gameType))
        return toolargs::Fail(kTool, "--gametype takes 0 or 1");
    } else if (a == "--seed") {
      if (!value(&v) || !toolargs::Number(v, 1, 0x7FFFFFFF, &seed))
        return toolargs::Fail(kTool, "--seed takes a number from 1");
    } else if (a == "--frames") {
      if (!value(&v) || !toolargs::Number(v, 1, 10000000, &frames))
        return toolargs::Fail(kTool, "--frames takes a number from 1");
    } else if (a == "--name") {
      // The name is put without quotes into the command line built below, where a blank or a quote
      // would change how the rest is read.
      if (!value(&name) || name.empty() || name.find_first_of(" \t\"") != std::string::npos)
        return toolargs::Fail(kTool, "--name takes a name without spaces");
    } else if (a == "--class") {
      if (!value(&v) || !ClassSwitch(v, &charClass)) return toolargs::Fail(kTool, "--class takes ama, sor, nec, pal, bar or 0-4");
    } else if (a == "--script") {
      if (!value(&script)) return toolargs::Fail(kTool, "--script takes a file");
    } else if (a == "--log") {
      if (!value(&logPath)) return toolargs::Fail(kTool, "--log takes a file");
    } else if (a == "--trace") {
      if (!value(&tracePath)) return toolargs::Fail(kTool, "--trace takes a file");
    } else if (a == "--state") {
      if (!value(&statePath)) return toolargs::Fail(kTool, "--state takes a file");
    } else if (a == "--server-script") {
      std::string path, why;
      if (!value(&path)) return toolargs::Fail(kTool, "--server-script takes a file");
      // Read while the arguments are still being parsed, so a bad script ends the run before any
      // output file is opened.
      if (!ReadServerScript(path, &why)) return toolargs::Fail(kTool, why);
    } else if (a == "--requests") {
      std::string path, why;
      if (!value(&path)) return toolargs::Fail(kTool, "--requests takes a file");
      if (!playreq::Load(path, &why)) return toolargs::Fail(kTool, why);
    } else if (a == "--sound") {
      if (!value(&soundPath)) return toolargs::Fail(kTool, "--sound takes a file");
    } else if (a == "--items") {
      if (!value(&itemsPath)) return toolargs::Fail(kTool, "--items takes a file");
    } else if (a == "--shop") {
      if (!value(&shopPath)) return toolargs::Fail(kTool, "--shop takes a file");
    } else if (a == "--charpanel") {
      if (!value(&charPanelPath)) return toolargs::Fail(kTool, "--charpanel takes a file");
    } else if (a == "--skills") {
      if (!value(&skillsPath)) return toolargs::Fail(kTool, "--skills takes a file");
    } else if (a == "--ui") {
      if (!value(&uiPath)) return toolargs::Fail(kTool, "--ui takes a file");
    } else if (a == "--renderer") {
      if (!value(&renderer) || (renderer != "gdi" && renderer != "rec" && renderer != "ddraw" &&
                                renderer != "d3d" && renderer != "glide"))
        return toolargs::Fail(kTool, "--renderer takes gdi, rec, ddraw, d3d or glide");
    } else if (a == "--units") {
      if (!value(&unitsPath)) return toolargs::Fail(kTool, "--units takes a file");
    } else if (a == "--draw-log") {
      if (!value(&drawLogPath)) return toolargs::Fail(kTool, "--draw-log takes a file");
    } else if (a == "--refuse-local-start") {
      refuse = true;
    } else if (a == "--check-sync") {
      gRun.checkSync = true;
    } else {
      return toolargs::Fail(kTool, "unknown argument " + a + " (--help)");
    }
  }

  std::string why;
  // Checked before the platform is set up and before any output is created, so a bad script leaves
  // nothing behind.
  if (!script.empty() && !playout::CheckScriptFile(script, &why)) return toolargs::Fail(kTool, why);
  toolroot::UseTemporaryRoot(kTool);
  PlatSetInstallFolder(dir.c_str());
  // The script reaches the platform layer through the environment, and a value already set there
  // is replaced.
  if (!script.empty()) setenv("VQ_INPUT_SCRIPT", script.c_str(), 1);
  // The GPU renderers draw through OpenGL, which needs a window of SDL's.
  const bool gpu = renderer == "d3d" || renderer == "glide";
  PlatLayerSetHeadless(!gpu);
  // Here an existing value is kept, so the caller can choose a real video driver to watch the run.
  if (gpu) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The mixer device plays headless: its cursors move as each game step
  // renders its samples, so sounds end in step with the game.
  static PlatSoundProfile mixer;
  // The profile is handed over by address, so it is static to outlast the call that sets it.
  mixer.mixerDevice = true;
  PlatSoundSetProfile(&mixer);
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  const char* audioFile = std::getenv("SDL_DISKAUDIOFILE");
  // Opened only when the environment names both the disk driver and a file. It is binary because
  // MixStep writes raw samples into it.
  if (driver && std::strcmp(driver, "disk") == 0 && audioFile && *audioFile &&
      !(gRun.audio = std::fopen(audioFile, "wb")))
    return toolargs::Fail(kTool, std::string("cannot write ") + audioFile);
  PlatTestClockEnable(true);
  // Background loads land when the reader's thread gets to them, so a frame
  // would draw a figure's stand-in direction or not by chance: made at once,
  // two runs draw the same frames.
  GameSetBackgroundLoads(0);

  // The pattern for the outputs that follow: an empty path leaves the pointer null and opens
  // nothing, and a file that cannot be opened ends the run before the game starts.
  if (!logPath.empty() && !(gRun.log = std::fopen(logPath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + logPath);
  if (!tracePath.empty() && !(gRun.trace = std::fopen(tracePath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + tracePath);
  if (!statePath.empty() && !(gRun.state = std::fopen(statePath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + statePath);
  if (!unitsPath.empty() && !(gRun.units = std::fopen(unitsPath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + unitsPath);
  if (!itemsPath.empty() && !(gRun.items = std::fopen(itemsPath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + itemsPath);
  if (!skillsPath.empty() && !(gRun.skills = std::fopen(skillsPath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + skillsPath);
  if (!charPanelPath.empty()) {
    if (!(gRun.charPanel = std::fopen(charPanelPath.c_str(), "w")))
      return toolargs::Fail(kTool, "cannot write " + charPanelPath);
    // Set only for this option, since texts would otherwise pile up with no WriteCharPanel to
    // clear them.
    SkillDescPanelSetRecorder(KeepSkillText);
  }
  if (!shopPath.empty() && !(gRun.shop = std::fopen(shopPath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + shopPath);
  if (!uiPath.empty() && !(gRun.ui = std::fopen(uiPath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + uiPath);
  if (!soundPath.empty() && !(gRun.sound = std::fopen(soundPath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + soundPath);
  // Gets the counter's address rather than its value, so the module can stamp its lines with the
  // frame of the moment.
  if (!playout::Open(&gRun.frames, &why)) return toolargs::Fail(kTool, why);
  // The draw log is read from the recording renderer's list, which the other renderers do not
  // fill.
  if (!drawLogPath.empty() && renderer != "rec") return toolargs::Fail(kTool, "--draw-log goes with --renderer rec");
  if (!drawLogPath.empty() && !(gRun.drawLog = std::fopen(drawLogPath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + drawLogPath);
  if (gRun.drawLog) VqWinSetTextRecorder(RecordText);
  if (renderer == "rec") {
    vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
    vqgfxtest::RecordingReset();
  }
  // Line by line, so a run that halts still leaves what it wrote.
  for (std::FILE* f : {gRun.log, gRun.trace, gRun.state, gRun.units, gRun.sound, gRun.items, gRun.skills, gRun.shop,
                        gRun.charPanel})
    if (f) std::setvbuf(f, nullptr, _IOLBF, 0);
  // The option was limited to 1 to 10000000 above, so the cast cannot cut the value.
  gRun.closeAfter = static_cast<u32>(frames);
  // The sinks and hooks are in place before GameMain, so events of the start itself are caught
  // too.
  ClientSetEventSink(OnEvent);
  playreq::SetLog(OnEvent);
  TextSetReportHook(OnEvent);
  NpcMenuSetReportHook(OnEvent);
  if (gRun.log) playwatch::Install(OnEvent);
  SoundSetEventSink(OnSoundEvent);
  ClientSetTraceSink(OnTrace);
  ClientSetFrameHook(OnFrame);
  ClientSetRefuseLocalStart(refuse ? 1 : 0);
  PlatInputSetAimHook(Aim);
  PlatInputSetPickHook(Pick);
  PlatInputSetGroundHook(Ground);
  PlatInputSetDeliveryHook(OnDelivered);

  char line[2048];
  // Without -w a start is full screen: Direct3D, or the software renderer
  // where no OpenGL starts (the headless layer).
  const char* start = renderer == "glide" ? "-3dfx " : renderer == "d3d" || renderer == "ddraw" ? "" : "-w ";
  // With the defaults this gives "-expand -w -gametype 0 -seed 1 -name Hero -ama". The start
  // option carries its own trailing blank, so it leaves no gap when empty, and the options after
  // -- come last.
  std::snprintf(line, sizeof(line), "-expand %s-gametype %lld -seed %lld -name %s %s%s", start, gameType, seed,
                name.c_str(), charClass.c_str(), extra.c_str());
  // Both slots are replaced before GameMain uses the table, so leaving the game ends the program
  // instead of opening a menu that no one would answer.
  GameGetModuleTable()[MODE_LAUNCHER] = {EndGet, EndRelease};
  GameGetModuleTable()[MODE_MULTIPLAYER] = {EndGet, EndRelease};
  // Arrays rather than literals, because GameMain takes pointers to writable characters. The game
  // receives all its options as one single argument.
  char program[] = "vqplay";
  char* gameArgs[2] = {program, line};
  // Returns only when the game has ended; everything the probe records happens inside this call,
  // through the hooks.
  const int status = GameMain(2, gameArgs);
  // Written while the log is still open, and also when the count is 0, so a reader can tell a
  // clean result from a run that was cut short.
  if (gRun.checkSync) {
    char summary[48];
    std::snprintf(summary, sizeof(summary), "sync_mismatch=%u", gRun.mismatches);
    OnEvent(summary);
  }
  playout::Close();
  // Stops the watching before the log is closed, since its lines end in OnEvent, which writes to
  // that file.
  playwatch::Install(nullptr);
  if (gRun.log) std::fclose(gRun.log);
  if (gRun.trace) std::fclose(gRun.trace);
  if (gRun.state) std::fclose(gRun.state);
  if (gRun.ui) std::fclose(gRun.ui);
  if (gRun.drawLog) std::fclose(gRun.drawLog);
  if (gRun.units) std::fclose(gRun.units);
  if (gRun.audio) std::fclose(gRun.audio);
  if (gRun.items) std::fclose(gRun.items);
  if (gRun.shop) std::fclose(gRun.shop);
  if (gRun.skills) std::fclose(gRun.skills);
  if (gRun.charPanel) {
    // The recorder is taken out before the file it serves is closed.
    SkillDescPanelSetRecorder(nullptr);
    std::fclose(gRun.charPanel);
  }
  // Removed first, because a late sound event would otherwise be written to a closed file.
  SoundSetEventSink(nullptr);
  if (gRun.sound) std::fclose(gRun.sound);
  // Only a status of 0 is replaced, so a failure reported by the game itself keeps its own value.
  if (status == 0 && (gRun.mismatches > 0 || gRun.quitPosted)) return 2;
  return status;
}
