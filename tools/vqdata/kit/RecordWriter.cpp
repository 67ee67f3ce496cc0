/*
 * Plays an input script through the platform layer and keeps the resulting window messages as a
 * recording, which RecordFileBytes packs into a file. RecordScript sets up a headless layer on the
 * test clock, and the layer then calls back into Collect for messages and NextAim for aim points;
 * both work on the shared gRun. The points and the steps of the events come from an earlier run,
 * whose log RecordRunFromLog reads.
 */
#include "kit/RecordWriter.h"

#include <algorithm>
#include <sstream>

#include "Platform/PlatInput.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBytes.h"

namespace vqdata {
namespace {

// The messages the game's recorder keeps.
const u32 kKept[] = {PLAT_WM_CLOSE,       PLAT_WM_KEYDOWN,     PLAT_WM_KEYUP,     PLAT_WM_CHAR,
                     PLAT_WM_COMMAND,     PLAT_WM_MOUSEMOVE,   PLAT_WM_LBUTTONDOWN, PLAT_WM_LBUTTONUP,
                     PLAT_WM_RBUTTONDOWN, PLAT_WM_RBUTTONUP};

// The run of one script: the layer calls back into these.
struct Run {
  u64 start = 0;
  std::vector<RecorderRecord>* records = nullptr;
  const RecordRun* run = nullptr;
  std::size_t nextAim = 0;
};
// The callbacks get no pointer of their own, so the running script is kept here. It points into
// RecordScript's arguments and locals and is valid only during that call, so two scripts can't be
// recorded at once.
Run gRun;

PlatLResult Collect(PlatHwnd, u32 message, PlatWParam wparam, PlatLParam lparam) {
  if (std::find(std::begin(kKept), std::end(kKept), message) == std::end(kKept)) return 0;
  // The clock stands at the event's time while its messages come.
  const u32 ms = static_cast<u32>(PlatMonotonicMs() - gRun.start);
  // Only an exact match of the event's time gives the step the earlier run logged; any other time
  // is divided by the fixed step length.
  const auto step = gRun.run->steps.find(ms);
  const u32 frame = step != gRun.run->steps.end() ? step->second : ms / kRecordStepMs;
  gRun.records->push_back({frame, message, static_cast<u32>(wparam), static_cast<u32>(lparam)});
  return 0;
}

bool NextAim(i32, i32, i32* x, i32* y) {
  // Points are handed out strictly in order, one a call, and one that was not found still uses up
  // its turn. When none is left the answer is false and x and y are not set.
  if (gRun.nextAim >= gRun.run->aims.size()) return false;
  const RecordAim& aim = gRun.run->aims[gRun.nextAim++];
  *x = aim.x;
  *y = aim.y;
  return aim.found;
}

// The line of the script's aim line number n (from 0), 0 when it has fewer.
u32 LineOfAim(const std::string& script, std::size_t n) {
  std::istringstream in(script);
  std::string line;
  u32 number = 0;
  std::size_t seen = 0;
  while (std::getline(in, line)) {
    ++number;
    std::vector<PlatInputEvent> events;
    if (!PlatInputParseScript(line.data(), line.size(), &events, nullptr)) continue;
    // Only aim lines raise seen, as the && stops before it for others. With two points at hand n
    // is 2, and the third aim line is the one reported.
    if (events.size() == 1 && events[0].kind == PLAT_INPUT_AIM && seen++ == n) return number;
  }
  return 0;
}

void Drain() {
  PlatMsg msg{};
  while (PlatPeekMessage(&msg, true)) {
    PlatTranslateMessage(&msg);
    PlatDispatchMessage(&msg);
  }
}

}  // namespace

bool RecordScript(const std::string& script, const RecordRun& run, Recording* out, std::string* why) {
  const std::vector<RecordAim>& aims = run.aims;
  std::vector<PlatInputEvent> events;
  if (!PlatInputParseScript(script.data(), script.size(), &events, why)) return false;
  const std::size_t aimLines = static_cast<std::size_t>(
      std::count_if(events.begin(), events.end(), [](const PlatInputEvent& e) { return e.kind == PLAT_INPUT_AIM; }));
  // Tested before the layer is touched, so this return has nothing to restore. Points left over
  // are not an error.
  if (aimLines > aims.size()) {
    *why = "line " + std::to_string(LineOfAim(script, aims.size())) +
           ": an aim line needs the point a run aimed at (--aims LOG)";
    return false;
  }

  // The layer as a headless game has it, on the test clock: each event comes
  // when the clock reaches its time, packed as the game window gets it.
  const bool wasHeadless = PlatLayerIsHeadless();
  const bool hadClock = PlatTestClockActive();
  PlatLayerSetHeadless(true);
  PlatTestClockEnable(true);
  PlatMsgReset();
  Recording recording;
  gRun = Run{0, &recording.records, &run, 0};
  PlatInputSetScript(events);
  PlatInputSetAimHook(NextAim);
  // The start is read after the switch to the test clock, because times of the two clocks can't be
  // compared.
  gRun.start = PlatMonotonicMs();
  const PlatHwnd window = PlatWindowCreateEx("VqDataRecord", "record", PLAT_WS_POPUP, 0, 0, 0, 640, 480, Collect);
  const u64 last = events.empty() ? 0 : events.back().atMs;
  bool made = window != 0;
  while (made) {
    const u64 now = PlatMonotonicMs();
    Drain();  // delivers every event due by now
    // The test comes after Drain so that events due at the very end are still delivered. An empty
    // script has last = 0 and leaves after one pass.
    if (now >= gRun.start + last) break;
    PlatWaitMessage(static_cast<u32>(gRun.start + last - now));
  }
  // This runs even when no window was made, so the hook, the script, the clock and the headless
  // mode are put back on failure too. The records live in a local, so gRun must be cleared before
  // it goes.
  PlatInputSetAimHook(nullptr);
  PlatInputSetScript({});
  PlatMsgReset();
  PlatTestClockEnable(hadClock);
  PlatLayerSetHeadless(wasHeadless);
  gRun = Run{};
  if (!made) {
    *why = "the layer gave no window to play the script in";
    return false;
  }
  const auto lastStep = run.steps.find(static_cast<u32>(last));
  // The end lies one past the step of the last event: a last step of 40 gives 41.
  recording.endFrame = (lastStep != run.steps.end() ? lastStep->second : static_cast<u32>(last / kRecordStepMs)) + 1;
  *out = std::move(recording);
  return true;
}

RecordRun RecordRunFromLog(const std::string& log) {
  RecordRun run;
  std::vector<RecordAim>& aims = run.aims;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string frame, word, what;
    if (!(words >> frame >> word)) continue;
    if (word == "input") {
      u32 ms = 0, step = 0;
      // Reads "FRAME input MS step N". When a time is logged more than once, emplace keeps the
      // first step.
      if (words >> ms >> what >> step && what == "step") run.steps.emplace(ms, step);
      continue;
    }
    if (word != "aim" || !(words >> what)) continue;
    RecordAim aim;
    if (what == "edge") {
      aim.found = static_cast<bool>(words >> aim.x >> aim.y);
    } else if (what != "none") {
      std::string id;
      aim.found = static_cast<bool>(words >> id >> aim.x >> aim.y);
    }
    // Aims that found nothing are added as well, because the list is matched to the script's aim
    // lines by position.
    aims.push_back(aim);
  }
  return run;
}

std::vector<u8> RecordFileBytes(const Recording& recording, u32 actSeed) {
  const u32 count = static_cast<u32>(recording.records.size());
  // The recorder's first block is always there, full or not.
  const u32 blocks = count == 0 ? 1 : (count + RECORDER_BLOCK_RECORDS - 1) / RECORDER_BLOCK_RECORDS;
  // The bytes start out as zeros, so whatever part of the header is not written below stays 0. The
  // block count is rounded up: one record more than a full block gives 2.
  std::vector<u8> bytes(4 + RECORDER_HEADER_SIZE + static_cast<std::size_t>(count) * RECORDER_RECORD_SIZE);
  u8* p = bytes.data();
  KStore32(p, RECORDER_HEADER_SIZE);
  KStore32(p + 4, RECORDER_VERSION);
  KStore32(p + 8, blocks);
  KStore32(p + 12, count);
  KStore32(p + 16, recording.endFrame);
  KStore32(p + 20, actSeed);
  p += 4 + RECORDER_HEADER_SIZE;
  for (const RecorderRecord& r : recording.records) {
    KStore32(p, r.frame);
    KStore32(p + 4, r.message);
    KStore32(p + 8, r.wparam);
    KStore32(p + 12, r.lparam);
    p += RECORDER_RECORD_SIZE;
  }
  return bytes;
}

}  // namespace vqdata
