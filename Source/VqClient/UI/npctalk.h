// Townspeople's talk and quest speech: the talk table with its gossip, the
// topics dialog, the prompt before an offered speech, the chaining of quest
// speeches, the said list, the greeting voices and the news flags.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

inline constexpr u32 NPC_TALK_ROWS = 46;
inline constexpr u32 NPC_TALK_SAID = 9;
inline constexpr u16 NPC_NO_SPEECH = 0xFFFF;
inline constexpr i32 NPC_ANY_CLASS = 7;

struct NpcTalkEntry {
  u16 speechId;
  u8 needsQuest;
  i32 wantedState;
  i32 questId;
  i32 playerClass;  // 7: any class
};

struct NpcTalkRow {
  i32 npcClass;
  const NpcTalkEntry* entries;
  i32 entryCount;
  i32 gossipPick;
  u8 talked;
  u8 news;
  u8 noIntro;
  u8 greetingPending;
};

struct NpcSpeechChain {
  i32 npcClass;
  u16 after;
  u16 next;
};

// The menu's talk entry.
i32 NpcMenuOnTalk();
// From the interaction's start: a speech the player must hear, and one offered.
void NpcTalkStartForced(Unit* npc, u16 speech);
void NpcTalkOpenWithPrompt(Unit* npc);
// When the menu opens not after a speech.
void NpcTalkPlayGreeting(Unit* npc);
// Message 0x91's classes (valid monster-statistics indices).
void NpcTalkSetNews(const u16* classes, u32 count);
void NpcTalkOpenTopics(u16 title, i32 rowIndex);
void NpcTalkRollAll();
void NpcTalkRollGossip(NpcTalkRow* row);
// The row of the class, 0 when none.
i32 NpcTalkFindRow(i32 npcClass);
u16 NpcTalkGetNextSpeech(u16 after);
void NpcTalkMarkSaid(u16 speech);
// Leaving town: every row greets again and the rows heard roll again.
void NpcTalkOnLeaveTown();
// The game's end: no row talked, rolled or with news.
void NpcTalkResetAll();

// Dialog actions and the speeches' end callbacks.
i32 NpcTalkOnTopicChosen();
i32 NpcTalkOnIntroduction();
i32 NpcTalkOnGossip();
i32 NpcTalkOnTopicsBack();
i32 NpcTalkOnTopicsClosed();
i32 NpcTalkOnPromptAccepted();
i32 NpcTalkOnPromptDeclined();
i32 NpcTalkOnTopicSpeechDone(void* argument, u32 skipped, u32 byClick);
i32 NpcTalkOnQuestSpeechDone(void* argument, u32 skipped, u32 byClick);

// ---- views for tests ----
NpcTalkRow* NpcTalkGetTable();
const NpcSpeechChain* NpcTalkGetChains(u32* count);
