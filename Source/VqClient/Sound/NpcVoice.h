// NPC voices: which speech row a town NPC says when the player deals with
// it, and the speech row of a voiced dialog text.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

struct NpcVoiceTable {
  i32 line, alternative, timeOfDayBase, fixed;
  i32 lastRow;
  u32 lastFrame;
};

// The NPC's table by its monster class; null for no NPC or a silent class.
NpcVoiceTable* NpcVoiceGetTable(Unit* npc);
// Kind 0 the greeting (or its alternative), 1 the line, 2 the fixed row; 0
// without a table.
i32 NpcVoicePick(Unit* npc, i32 kind);
// Every table's last pick forgotten.
void NpcVoiceReset();

// The speech row of a dialog text by its string id; 0 for none or while the
// voiced dialog is off. The pairs come from the kit's table, read at the
// first look-up (or given as text by DialogSpeechLoadFrom).
i32 DialogSpeechForString(u16 stringId);
u32 DialogSpeechIsEnabled();
void DialogSpeechSetEnabled(u32 on);
// "Row<TAB>String" lines under a header line; false with nothing kept for a
// text that is not such a table.
bool DialogSpeechLoadFrom(const char* text, u32 size);
u32 DialogSpeechPairCount();
void DialogSpeechFree();
