// The game log: one text file, "vqlog.txt" in the state folder, written
// synchronously line by line (each flushed), for short diagnostics of the
// client and the server; and the dump of the profiling counters into it.
#pragma once

#include "Platform/PlatTypes.h"

// The file GameLogEnable opens in the state folder.
inline constexpr const char* GAME_LOG_FILE_NAME = "vqlog.txt";
// Room for one line, newline and terminator included.
inline constexpr u32 GAME_LOG_LINE_SIZE = 500;

// Non-zero: enables the log and opens "vqlog.txt" in the state folder; zero:
// disables and closes it.
void GameLogEnable(u32 flag);
// Opens (emptying) the file of a game path; nothing when one is open already.
// Writes "Log Started" when the log is enabled.
bool GameLogOpen(const char* name);
void GameLogClose();
// One line: local time, the four numbers, the source file (at most 50
// characters) and line, then the message; cut to the line's room, the newline
// always written. Dropped while the log is closed or disabled.
void GameLogWrite(u32 n1, u32 n2, u32 n3, u32 n4, const char* file, u32 line, const char* format, ...)
    __attribute__((format(printf, 7, 8)));

// The profiling counters.
inline constexpr u32 PROFILE_COUNTER_COUNT = 23;
// Writes the counter frequency, then one row per counter (name, time, count).
void ProfileDump();
