#include "HostedRun.h"

#include <gtest/gtest.h>

#include "Exe/GameMain.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatWindow.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqGame/PLAYER/PlrSave.h"

namespace nettest {
namespace {

// The launcher and the multiplayer screens end the program at once.
u32 EndRun(StartOptions*) { return MODE_END; }
ModuleInterface gEnd = {EndRun};
ModuleInterface* EndGet(void*) { return &gEnd; }
void EndRelease() {}

}  // namespace

int RunHostedGame(const vqtest::TempRoot& root, const std::vector<u8>& hostImage, void (*frame)(),
                  void (*event)(const char*)) {
  const vqtest::RunResult kit = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root / "s"});
  if (kit.exitCode != 0) {
    ADD_FAILURE() << kit.err;
    return -1;
  }
  PlatSetInstallFolder((root / "s").c_str());
  if (!PlrSaveWriteFile("Host", hostImage.data(), static_cast<u32>(hostImage.size()))) {
    ADD_FAILURE() << "the host's character was not saved";
    return -1;
  }
  PlatLayerSetHeadless(true);
  ClientGetSettings().serverPort = 0;
  ClientSetFrameHook(frame);
  ClientSetEventSink(event);
  GameGetModuleTable()[MODE_LAUNCHER] = {EndGet, EndRelease};
  GameGetModuleTable()[MODE_MULTIPLAYER] = {EndGet, EndRelease};
  char program[] = "vqplay";
  char line[] = "-expand -w -gametype 8 -s 127.0.0.1 -name Host -ama";
  // The options travel as one argument, and both strings are arrays because argv needs writable
  // char pointers.
  char* argv[2] = {program, line};
  const int status = GameMain(2, argv);
  // Frame hooks may use state that the caller drops once this returns, as the roster test does.
  ClientSetFrameHook(nullptr);
  ClientSetEventSink(nullptr);
  return status;
}

}  // namespace nettest
