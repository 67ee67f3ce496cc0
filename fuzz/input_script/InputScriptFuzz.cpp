// Input scripts of arbitrary bytes: a parse either fails with a line number
// or gives events in time order whose arguments are in range; parsing is the
// same every time.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PlatInput.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  std::vector<PlatInputEvent> events, again;
  std::string error, error2;
  bool ok = PlatInputParseScript(text, size, &events, &error);
  // The second parse fills its own list and error text, so state kept between calls would show up
  // as a different result or message.
  if (ok != PlatInputParseScript(text, size, &again, &error2) || error != error2) std::abort();
  if (!ok) {
    // rfind from position 0 tests only the prefix. A failed parse must also hand back no events,
    // not those read before the bad line.
    if (error.rfind("line ", 0) != 0 || !events.empty()) std::abort();
    return 0;
  }
  if (events.size() != again.size()) std::abort();
  u32 last = 0;
  for (const PlatInputEvent& e : events) {
    // Equal times are allowed: 0, 40, 40 passes, while 40, 39 aborts.
    if (e.atMs < last || e.kind > PLAT_INPUT_PICK) std::abort();
    last = e.atMs;
    switch (e.kind) {
      case PLAT_INPUT_KEY:
      case PLAT_INPUT_KEYUP:
        if (!PlatInputScanCodeOfKey(static_cast<u32>(e.a), nullptr, nullptr)) std::abort();
        break;
      case PLAT_INPUT_CHAR:
        // Being within 1 to 255 is not enough, as the byte must also map to a character in code
        // page 1252.
        if (e.a < 1 || e.a > 255 || !PlatInputUnicodeOf1252(static_cast<u8>(e.a))) std::abort();
        break;
      case PLAT_INPUT_MOVE:
        if (e.a < 0 || e.b < 0 || e.a > 32767 || e.b > 32767) std::abort();
        break;
      case PLAT_INPUT_WHEEL:
        if (e.a == 0 || e.a < -100 || e.a > 100) std::abort();
        break;
      case PLAT_INPUT_ACTIVATE:
        if (e.a != 0 && e.a != 1) std::abort();
        break;
      case PLAT_INPUT_AIM:
        if (e.a < 0 || e.a > 5 || e.b < 0 || e.b > 0xFFFF) std::abort();
        break;
      case PLAT_INPUT_PICK:
      case PLAT_INPUT_GROUND:
        // A ground event must have b at 0, while a pick may also have 1.
        if (e.b != 0 && (e.kind == PLAT_INPUT_GROUND || e.b != 1)) std::abort();
        for (int i = 0; i < 4; ++i) {
          // The code is four characters packed low byte first: 0x20617868 reads as h, x, a, space.
          // A zero byte fails, so a shorter code has to be padded with something printable.
          const u32 c = static_cast<u32>(e.a) >> (8 * i) & 0xFF;
          if (c < 0x20 || c > 0x7E) std::abort();
        }
        break;
      default:
        break;
    }
  }
  return 0;
}
