// The process entry: joins the arguments into the one command-line text the
// program reads and hands it to WinMain. The help starts nothing.
#include <cstdio>

#include "Exe/GameMain.h"

int main(int argc, char** argv) {
  if (OptionsWantHelp(argc, argv)) {
    OptionsPrintHelp(stdout);
    return 0;
  }
  static char commandLine[8192];
  GameBuildCommandLine(argc, argv, commandLine, sizeof(commandLine));
  return WinMain(nullptr, nullptr, commandLine, 1);
}
