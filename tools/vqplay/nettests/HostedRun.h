// The real game client hosting game 1 over loopback as its own player "Host",
// for tests that put peers beside it.
#pragma once

#include <vector>

#include "Platform/PlatTypes.h"
#include "VqTest.h"

namespace nettest {

// Makes the sample kit under root, saves the host's character and runs the
// game program headless as the host of game type 8 (the server on a free
// port) until its window closes; frame runs each frame, event (may be null)
// gets the session events. The program's status, -1 when the kit or the
// character could not be made (the failure is added).
int RunHostedGame(const vqtest::TempRoot& root, const std::vector<u8>& hostImage, void (*frame)(),
                  void (*event)(const char*));

}  // namespace nettest
