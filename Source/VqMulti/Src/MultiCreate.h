// The lobby's game creation pane: the fields, the difficulty choice, the
// realm's number fields and the creation itself.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

struct ControlRecord;

// The creation record the realm's create request reads.
struct GameCreateRecord {
  char name[16];
  char password[16];
  char description[32];
  u32 flags;  // bits 12-14 the difficulty
  u8 one;
  u8 levelDifference;  // 0xFF: no restriction
  u8 maxPlayers;
};

void GameCreateOpen();
// Create game (or Enter in a field): true when the creation went out.
bool GameCreatePressed();
// Create game enabled by the name and the number fields.
void GameCreateValidate();
bool MultiRealmCreate(const GameCreateRecord* record, const char* address);
void GameCreateQueueOpen();
void GameCreateClose();
// The pane's own buttons, each told by its control.
void GameCreateRadio(ControlRecord* button);
void GameCreateArrow(ControlRecord* button);
void GameCreateLevelToggle(ControlRecord* box);
// The difficulty chosen (0 normal, 1 nightmare, 2 hell).
u32 GameCreateDifficulty();
// A field's text as single bytes (the low byte of each character), 255 at most.
std::string MultiFieldText(ControlRecord* box);
std::string MultiSingleByte(const char16_t* text);
// Each space-separated word's first letter upper case, every other lower.
void StrTitleCase(char* text);
