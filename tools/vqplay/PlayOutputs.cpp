/*
 * Collects the side outputs asked for on the command line and produces them during a run.
 * ParseOption fills one global record, Open starts the server trace, OnFrame takes the pictures
 * and, on the last frame, the level texts, and Close writes those texts to their files. The quest
 * output is carried along through the same calls. CompareMain stands apart and uses none of this
 * state.
 */
#include "PlayOutputs.h"

#include <cstdio>
#include <vector>

#include "Platform/PlatFile.h"
#include "PlayKit.h"
#include "PlayQuests.h"
#include "ToolArgs.h"

namespace playout {

namespace {

struct Outputs {
  std::string serverTracePath;
  std::string dumpPath[2];  // server, client
  struct Shot {
    long long step;
    std::string path;
    bool written;
  };
  std::vector<Shot> shots;
  // Points at the caller's counter, which is read afresh for each message; it has to stay valid
  // until Close removes the tap.
  const u32* frames = nullptr;
  std::FILE* serverTrace = nullptr;
  std::string dumps[2];
  bool dumped = false;
  // The step count of the previous OnFrame call, by which repeated frames of one step are told
  // from a new step.
  u32 lastSteps = 0;
};
Outputs gOut;

void OnServerMessage(u32 direction, const u8* bytes, u32 length) {
  if (!gOut.serverTrace) return;
  const std::string line = playkit::TraceLine(gOut.frames ? *gOut.frames : 0, direction, bytes, length);
  std::fputs(line.c_str(), gOut.serverTrace);
}

bool ReadText(const std::string& path, std::string* text) {
  std::vector<u8> bytes;
  if (!PlatFileReadAll(path.c_str(), &bytes)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

// Returns 1 for an option taken, 0 for one that is not handled here and -1 with a reason in why.
// After a 1, *i stands on the option's value, so the caller still has to step past it.
int ParseOption(const std::vector<std::string>& args, size_t* i, std::string* why) {
  const std::string& a = args[*i];
  const bool hasValue = *i + 1 < args.size();
  const std::string v = hasValue ? args[*i + 1] : std::string();
  if (a == "--server-trace") {
    if (!hasValue) return *why = "--server-trace takes a file", -1;
    gOut.serverTracePath = v;
  } else if (a == "--dump-level") {
    const size_t colon = v.find(':');
    // "client:out.txt" has its colon at 6, giving side "client" and path "out.txt". Only the first
    // colon splits, so the path may hold more. Without a colon the side is empty and is refused
    // below.
    const std::string side = colon == std::string::npos ? std::string() : v.substr(0, colon);
    if (!hasValue || (side != "server" && side != "client") || colon + 1 >= v.size())
      return *why = "--dump-level takes server:FILE or client:FILE", -1;
    gOut.dumpPath[side == "server" ? 0 : 1] = v.substr(colon + 1);
  } else if (a == "--quests") {
    if (!hasValue) return *why = "--quests takes a file", -1;
    playquest::SetPath(v);
  } else if (a == "--png-at") {
    const size_t colon = v.find(':');
    long long step = 0;
    if (!hasValue || colon == std::string::npos || colon + 1 >= v.size() ||
        !toolargs::Number(v.substr(0, colon), 1, 10000000, &step))
      return *why = "--png-at takes STEP:FILE, STEP from 1", -1;
    gOut.shots.push_back({step, v.substr(colon + 1), false});
  } else {
    return 0;
  }
  ++*i;
  return 1;
}

bool CheckScriptFile(const std::string& path, std::string* why) {
  std::string text;
  if (!ReadText(path, &text)) return *why = "cannot read the script " + path, false;
  std::string where;
  if (!playkit::CheckScript(text, &where)) return *why = where, false;
  return true;
}

bool Open(const u32* frames, std::string* why) {
  gOut.frames = frames;
  if (!playquest::Open(why)) return false;
  if (gOut.serverTracePath.empty()) return true;
  gOut.serverTrace = std::fopen(gOut.serverTracePath.c_str(), "w");
  if (!gOut.serverTrace) return *why = "cannot write " + gOut.serverTracePath, false;
  // Line buffering hands each line on as it is completed, so a run that breaks off keeps the lines
  // traced so far.
  std::setvbuf(gOut.serverTrace, nullptr, _IOLBF, 0);
  playkit::ServerTapsInstall(OnServerMessage);
  return true;
}

void OnFrame(u32 steps, bool last) {
  for (Outputs::Shot& shot : gOut.shots) {
    // Only the first frame with a new step count can match, and the count must hit the step
    // exactly. A step that is jumped over stays unwritten and is reported by Close.
    if (shot.written || steps == gOut.lastSteps || steps != shot.step) continue;
    // Set before the attempt, so a failed write is reported once here and not again by Close.
    shot.written = true;
    if (!playkit::WriteLastFramePng(shot.path))
      std::fprintf(stderr, "vqplay: no frame to write to %s at step %lld\n", shot.path.c_str(), shot.step);
  }
  gOut.lastSteps = steps;
  playquest::OnFrame(steps, last);
  if (last && !gOut.dumped) {
    gOut.dumped = true;
    if (!gOut.dumpPath[0].empty()) gOut.dumps[0] = playkit::LevelText(playkit::Side::kServer);
    if (!gOut.dumpPath[1].empty()) gOut.dumps[1] = playkit::LevelText(playkit::Side::kClient);
  }
}

void Close() {
  playquest::Close();
  // The tap goes before the file is closed, so that later messages are not sent to a closed file.
  playkit::ServerTapsInstall(nullptr);
  for (const Outputs::Shot& shot : gOut.shots)
    if (!shot.written)
      std::fprintf(stderr, "vqplay: the run ended before step %lld: %s is not written\n", shot.step,
                   shot.path.c_str());
  if (gOut.serverTrace) std::fclose(gOut.serverTrace);
  gOut.serverTrace = nullptr;
  for (int s = 0; s < 2; ++s) {
    // Only requested sides are written; if OnFrame never saw the last frame, the text is still
    // empty and so is the file.
    if (gOut.dumpPath[s].empty()) continue;
    if (!PlatFileWriteAtomic(gOut.dumpPath[s].c_str(), gOut.dumps[s].data(), gOut.dumps[s].size()))
      std::fprintf(stderr, "vqplay: cannot write %s\n", gOut.dumpPath[s].c_str());
  }
}

int CompareMain(const std::vector<std::string>& args) {
  if (args.size() != 3) return toolargs::Fail("vqplay", "usage: vqplay compare CLIENT-TRACE SERVER-TRACE");
  std::string client, server;
  if (!ReadText(args[1], &client)) return toolargs::Fail("vqplay", "cannot read " + args[1]);
  if (!ReadText(args[2], &server)) return toolargs::Fail("vqplay", "cannot read " + args[2]);
  std::string out;
  const int status = playkit::CompareTraces(client, server, &out);
  // Status 1 means an unreadable trace; the line end that CompareTraces put on its message is cut
  // off.
  if (status == 1) return toolargs::Fail("vqplay", out.substr(0, out.size() - 1));
  std::fputs(out.c_str(), stdout);
  return status;
}

}  // namespace playout
