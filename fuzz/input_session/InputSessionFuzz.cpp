// A town session of the game client and its in-process server, 200 game
// steps long, fed input-script lines made from the fuzzer's bytes: four bytes
// an event (kind, the wait before it, two arguments) among mouse moves,
// button presses and releases, keys, wheel turns and activation changes.
// Nothing may halt, the session must run its steps, the controlled unit must
// agree with the in-process server's after every step (up to a request whose
// server handler is still to come: the client acts on it alone), and the
// server's view of the messages must equal the client's.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ClientHarness.h"
#include "PlayKit.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "fuzz/FuzzRoot.h"

namespace {

constexpr u32 kSteps = 200;
constexpr size_t kMaxEvents = 64;
// Keys the layer knows: letters, digits, Escape, Enter, Space, Tab, the
// arrows, F1-F12 and the modifiers.
constexpr u8 kKeys[] = {0x41, 0x42, 0x43, 0x44, 0x45, 0x49, 0x4D, 0x51, 0x53, 0x57, 0x5A, 0x30, 0x31, 0x39,
                        0x1B, 0x0D, 0x20, 0x09, 0x25, 0x26, 0x27, 0x28, 0x70, 0x71, 0x7B, 0x10, 0x11, 0x12};
constexpr int kNotches[] = {-3, -2, -1, 1, 2, 3};

std::vector<std::string> ScriptOf(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  u32 at = 0;
  for (size_t i = 0; i + 4 <= size && lines.size() < kMaxEvents; i += 4) {
    const u8 kind = data[i] % 10, a = data[i + 2], b = data[i + 3];
    at += data[i + 1] * 4u;
    std::string event;
    switch (kind) {
      case 0: event = "move " + std::to_string(a * 800 / 255) + " " + std::to_string(b * 600 / 255); break;
      case 1: event = "ldown"; break;
      case 2: event = "lup"; break;
      case 3: event = "rdown"; break;
      case 4: event = "rup"; break;
      case 5: event = "key " + std::to_string(kKeys[a % sizeof(kKeys)]); break;
      case 6: event = "keyup " + std::to_string(kKeys[a % sizeof(kKeys)]); break;
      case 7: event = "wheel " + std::to_string(kNotches[a % 6]); break;
      case 8: event = "activate " + std::to_string(a & 1); break;
      default: event = "char " + std::to_string(0x20 + a % 0x5F); break;
    }
    lines.push_back("at " + std::to_string(at) + " " + event);
  }
  return lines;
}

// The frame of the first request the server takes without acting on it
// yet, ~0u when the client sent none.
u32 FirstStillToComeFrame(const std::string& clientTrace) {
  size_t at = 0;
  while (at < clientTrace.size()) {
    const size_t end = clientTrace.find('\n', at);
    const std::string line = clientTrace.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? clientTrace.size() : end + 1;
    unsigned frame = 0, id = 0;
    char dir[4] = {};
    if (std::sscanf(line.c_str(), "%u %3s %x", &frame, dir, &id) == 3 && std::string(dir) == "c2s" &&
        PlrMsgIsStillToCome(static_cast<u8>(id)))
      return frame;
  }
  return ~0u;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4 * kMaxEvents) return 0;
  vqtest::ClientHarness h;
  std::string why;
  const std::vector<std::string> script = ScriptOf(data, size);
  if (!h.Script(script, &why)) {
    std::fprintf(stderr, "input_session: a made script is refused: %s\n", why.c_str());
    FuzzCheck(false);
  }
  vqtest::HarnessOptions options;
  options.seed = 7;
  const bool started = h.Start(options, &why);
  if (!started) std::fprintf(stderr, "input_session: no start: %s\n", why.c_str());
  FuzzCheck(started);
  const u32 steps = h.Step(kSteps);
  if (steps != kSteps) std::fprintf(stderr, "input_session: %u steps of %u\n", steps, kSteps);
  FuzzCheck(steps == kSteps);
  const bool inStep = h.SyncMismatches() == 0 || h.FirstMismatchFrame() >= FirstStillToComeFrame(h.ClientTrace());
  if (!inStep) {
    std::fprintf(stderr, "input_session: %u steps out of sync from frame %u; the script:\n", h.SyncMismatches(),
                 h.FirstMismatchFrame());
    for (const std::string& line : script) std::fprintf(stderr, "%s\n", line.c_str());
  }
  FuzzCheck(inStep);
  std::string out;
  const bool same = playkit::CompareTraces(h.ClientTrace(), h.ServerTrace(), &out) == 0;
  if (!same) std::fprintf(stderr, "input_session: the sides differ: %s", out.c_str());
  FuzzCheck(same);
  FuzzCheck(h.Leave() == 0);
  return 0;
}
