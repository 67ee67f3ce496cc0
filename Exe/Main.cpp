// The process entry: joins the arguments into the one command-line text the
// program reads and hands it to WinMain.
#include "Exe/GameMain.h"

int main(int argc, char** argv) {
  static char commandLine[8192];
  GameBuildCommandLine(argc, argv, commandLine, sizeof(commandLine));
  return WinMain(nullptr, nullptr, commandLine, 1);
}
