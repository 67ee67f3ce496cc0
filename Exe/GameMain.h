// Program entry, start-up and the module loop of the game program.
#pragma once

#include "Corbel/Src/Module.h"
#include "Exe/Options.h"
#include "Platform/PlatTypes.h"

inline constexpr const char* GAME_SERVICE_NAME = "VHARUNE2SRV";
inline constexpr const char* GAME_STARTUP_EVENT = "VHARUNE_II_OK";
inline constexpr const char* GAME_PRODUCT_NAME = "Vharune II";
inline constexpr const char* GAME_PRODUCT_KEY = "Vharune II";
inline constexpr int GAME_VERSION_MAJOR = 1;
inline constexpr int GAME_VERSION_MINOR = 14;

// The process entry after the run-time start-up. Returns the exit status: 0, or
// non-zero when start-up failed.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int show);

// Runs the program as a service when one is installed (never, here).
bool ServiceStartIfInstalled();
void ServiceMain(int argc, char** argv);
void ServiceControlHandler(u32 control);

// Common main of both paths.
int GameMain(int argc, char** argv);

// May replace the command line by one stored in the registry, and stores the
// current one for the next start. *commandLine may come to point at a static buffer.
void CommandLineFromRegistry(const char** commandLine);

// One-time copy of the old product key; in service mode also sets the working folder.
void RegistryMigrateOldKey();

// Picks the start mode from mode words after dashes. Returns 1.
int ModeParseCommandLine(const char* commandLine, u32* mode);

// Runs the program: start-up, the module loop, shut-down. 0 on success.
int GameRun(void* instance, StartOptions* options, u32 startMode);

// Starts the graphics front in *videoMode; a full-screen renderer that cannot
// start falls back to the full-screen software one (*videoMode then says so),
// with one log line naming both. Nonzero on success.
u32 GameStartGraphics(void* instance, u32* videoMode, u32 windowed, u32 compressedData);

// Runs the module of the current mode once; returns the next mode.
u32 ModuleRunLoopStep(StartOptions* options);

// The system-survey step of start-up.
void SurveyProgramPrepare();

// Whether GameRun starts the data loader with its background thread (the
// default); a test session loads everything at once, so that no frame depends
// on a thread's timing.
void GameSetBackgroundLoads(BOOL background);

// The module table (rows 0..5) and the current mode, for tests.
ModuleEntry* GameGetModuleTable();
u32 GameGetCurrentMode();

// Builds the single command-line text of a Windows program from argv[1..].
void GameBuildCommandLine(int argc, char** argv, char* out, std::size_t outSize);
