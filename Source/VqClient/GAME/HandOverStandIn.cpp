// Stand-ins of the modules the server messages hand over to, until the
// client items, skills, states, panels and texts are built: each keeps one
// line naming what it was given.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "VqClient/GAME/HandOver.h"
#include "VqClient/UI/npctalk.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr size_t kKeptLines = 256;
// The newest kKeptLines lines as a ring whose slots keep their buffers, so a
// full log drops its oldest line without moving the others; read in order
// through gLines.
std::string gRing[kKeptLines];
size_t gFirst = 0, gCount = 0;
std::vector<std::string> gLines;
bool gLinesStale = false;

// A unit as "type:id", "-" for none.
std::string U(const Unit* u) {
  if (!u) return "-";
  return std::to_string(u->eType) + ":" + std::to_string(u->dwUnitId);
}

std::string Hex(const u8* bytes, u32 n) {
  std::string s;
  char b[4];
  for (u32 i = 0; i < n; ++i) {
    std::snprintf(b, sizeof(b), "%02x", bytes[i]);
    s += b;
  }
  return s;
}

}  // namespace

const std::vector<std::string>& HandOverLog() {
  if (gLinesStale) {
    gLines.clear();
    for (size_t i = 0; i < gCount; ++i) gLines.push_back(gRing[(gFirst + i) % kKeptLines]);
    gLinesStale = false;
  }
  return gLines;
}
void HandOverClear() {
  gFirst = gCount = 0;
  gLines.clear();
  gLinesStale = false;
}

void HandOverRecord(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  if (gCount == kKeptLines) {
    gRing[gFirst].assign(line);
    gFirst = (gFirst + 1) % kKeptLines;
  } else {
    gRing[(gFirst + gCount++) % kKeptLines].assign(line);
  }
  gLinesStale = true;
}

void NpcMenuMarkClasses(const u16* classes, u32 count) {
  std::string s;
  for (u32 i = 0; i < count; ++i) s += " " + std::to_string(classes[i]);
  HandOverRecord("NpcMenuMarkClasses%s", s.c_str());
  NpcTalkSetNews(classes, count);
}
void DataTablesSetRuntimeRow(u32 row, const u8* record) {
  HandOverRecord("DataTablesSetRuntimeRow %u %s", row, Hex(record, 4).c_str());
}
