/*
 * Keeps one log stream for the process and writes it a line at a time. GameLogEnable sets the flag
 * and opens or closes the stream; a write needs both the flag and an open stream. Opening, closing
 * and writing hold the same lock, so lines from several threads do not mix. Each line is built in
 * a stack buffer, then written and flushed before the lock is released.
 */
#include "Corbel/Src/GameLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"

namespace {

constexpr const char* kSourceName = "GameLog.cpp";

// The lock lives as long as the process, so a writer on another thread never
// meets a stream being closed under it.
struct GameLogState {
  PlatCritSect lock;
  std::FILE* stream = nullptr;
  // Atomic because GameLogEnable stores it without taking the lock.
  std::atomic<u32> enabled{0};
};
GameLogState& S() {
  static auto* state = new GameLogState();
  return *state;
}

// Appends printf output to the line, cut to the room left (one byte stays
// for the newline).
void Append(char* line, u32* used, const char* format, va_list args) {
  // With 40 bytes used the room is 459, of which vsnprintf fills at most 458 before its
  // terminator. The count therefore stops at 498, and the newline still fits.
  const u32 room = GAME_LOG_LINE_SIZE - 1 - *used;  // bytes before the newline's place
  if (room <= 1) return;
  int n = std::vsnprintf(line + *used, room, format, args);
  if (n < 0) return;
  *used += static_cast<u32>(n) < room ? static_cast<u32>(n) : room - 1;
}

void AppendF(char* line, u32* used, const char* format, ...) __attribute__((format(printf, 3, 4)));
void AppendF(char* line, u32* used, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Append(line, used, format, args);
  va_end(args);
}

}  // namespace

void GameLogEnable(u32 flag) {
  if (flag) {
    // Set before the open, since GameLogWrite would otherwise drop the "Log Started" line.
    S().enabled.store(1);
    char folder[PLAT_MAX_PATH];
    if (SysGetUserDocumentsFolder(folder, sizeof(folder)) && FileCreateDirectoryTree(folder))
      GameLogOpen((std::string(folder) + GAME_LOG_FILE_NAME).c_str());
  } else {
    S().enabled.store(0);
    GameLogClose();
  }
}

bool GameLogOpen(const char* name) {
  GameLogState& s = S();
  {
    PlatCritSectLock hold(s.lock);
    if (s.stream) return true;
    std::string host = name ? PlatPathToHost(name) : std::string();
    if (host.empty()) return false;
    s.stream = std::fopen(host.c_str(), "wt");
    if (!s.stream) return false;
  }
  // Written after the block above has released the lock, because GameLogWrite takes it itself.
  GameLogWrite(1, 8, 2, 524288, kSourceName, 249, "Log Started");
  return true;
}

void GameLogClose() {
  GameLogState& s = S();
  PlatCritSectLock hold(s.lock);
  if (s.stream) std::fclose(s.stream);
  s.stream = nullptr;
}

void GameLogWrite(u32 n1, u32 n2, u32 n3, u32 n4, const char* file, u32 line, const char* format, ...) {
  GameLogState& s = S();
  PlatCritSectLock hold(s.lock);
  if (!s.stream || !s.enabled.load()) return;
  PlatLocalTime t;
  PlatGetLocalTime(&t);
  char text[GAME_LOG_LINE_SIZE];
  u32 used = 0;
  text[0] = 0;
  AppendF(text, &used, "%02u:%02u:%02u.%03u\t", static_cast<u32>(t.hour), static_cast<u32>(t.minute),
          static_cast<u32>(t.second), static_cast<u32>(t.milliseconds));
  AppendF(text, &used, "%01lu\t%01lu\t%01lu\t%02lu\t%.50s\t%.5lu\t", static_cast<unsigned long>(n1),
          static_cast<unsigned long>(n2), static_cast<unsigned long>(n3), static_cast<unsigned long>(n4),
          file ? file : "", static_cast<unsigned long>(line));
  if (format) {
    va_list args;
    va_start(args, format);
    Append(text, &used, format, args);
    va_end(args);
  }
  // Replaces the terminator; fwrite goes by the byte count and needs none.
  text[used++] = '\n';
  std::fwrite(text, 1, used, s.stream);
  std::fflush(s.stream);
}
