// The modules the server's stat, skill, state, item, panel and text messages
// hand their fields to: the client's rules for items, skills, states and
// effects, the panels and the text module. Until those modules are built each
// entry keeps a line of what it was given (tests read it) and does nothing.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct Unit;

// ---- what the stand-ins were given ----
// The lines kept since the last clear, oldest first (at most 256).
const std::vector<std::string>& HandOverLog();
void HandOverClear();
// Adds a line; the stand-ins use it.
void HandOverRecord(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- panels and texts ----
// The chat record: name at most 15 characters, text at most 255.
struct ChatRecord {
  u8 id;
  u8 kind;
  u8 a;
  u8 b;
  u32 senderId;
  u8 c;
  u8 d;
  char name[16];
  char text[256];
};
void NpcMenuMarkClasses(const u16* classes, u32 count);
// A data-table row the server sends at run time (288 bytes).
void DataTablesSetRuntimeRow(u32 row, const u8* record);
