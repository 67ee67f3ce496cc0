// What the lobby's loop and screens ask of chat, the channel users, the news
// and the game list.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

struct ControlRecord;

// One status message of the online client handled; true when one came.
bool ChatStatusPoll();

// ---- the chat pane and its queue -------------------------------------------------------------

// A line at the end of the chat pane, when there is one.
void MultiChatPrint(const char16_t* text, i32 colour);
// The channel title pane emptied and given the text.
void MultiUserPaneSet(const char16_t* text);
// Every colour escape and the character after it removed, in place; a text
// of 500 characters or more is cut to its first 499 first.
void MultiChatStripColour(char16_t* text);
// Safe from any thread: a line (UTF-8, may hold line feeds; null for none)
// for the chat pane, after emptying the pane when clear is set.
void MultiChatQueuePush(const char* text, i32 colour, bool clear);
// The queue printed (main thread, once a frame).
void MultiChatQueueDrain();
// The news callbacks of the online client (its thread).
void MultiNewsItem(u32 unixTime, const char* text);
void MultiNewsClear();

// ---- the chat input --------------------------------------------------------------------------

inline constexpr u32 MULTI_CHAT_LINE_BYTES = 512, MULTI_CHAT_HISTORY = 10;
inline constexpr u32 MULTI_EMOTE_GAP_MS = 1000;

// Enter in the chat input.
void MultiChatEnter(const char16_t* text);
void MultiChatSendPressed();
void MultiChatWhisperPressed();
void MultiChatEmotePressed();
// The line (whispered to the selected user when asked) through the password
// guard and out; false when the guard held it back.
bool MultiChatSend(const char* line, bool whisper);
// The outgoing line to the commands or the service; the input emptied.
void MultiChatSubmit();
// What the last submit held (empty after the guard).
const char* MultiChatOutgoing();
// The chat input's key filter: Ctrl+N inserts the selected user's name,
// Tab recalls the commands typed; 0 keeps the key from the input.
u32 MultiChatKeyFilter(ControlRecord* box, i32 caret, u8* key);
void MultiChatHistoryClear();
// Only lines that begin with "/" are kept, the newest first.
void MultiChatHistoryAdd(const char* line);
u32 MultiChatHistoryCount();
const char* MultiChatHistoryLine(u32 index);
// True when the line holds, as a whole word, a text of that length whose
// folded hash is the hash.
bool MultiChatContainsPassword(const char* line, u32 hash, u32 length);
// The account part after a '*' when there is one, else the whole name.
std::string MultiWhisperTarget(const char* name);
// The character part before a '*' of "character*account", else the whole name.
std::string MultiNamePart(const char* name);

// ---- commands and channels -------------------------------------------------------------------

// A line that begins with "/": the lobby's own commands, or the service.
void MultiChatCommand(const char* line);
// True when the line begins with the command, letter case ignored.
bool MultiChatMatchCommand(const char* command, const char* line);
void MultiJoinChannel(const char* name);
// The channel pane's OK (or Enter in its name field) and its list's clicks.
void MultiChannelJoinPressed();
struct MSGPARAMS;
u32 MultiChannelListClick(ControlRecord* list, MSGPARAMS* message);
// The open channel pane's list (null when closed).
ControlRecord* MultiChannelList();
// Channel, Create, Join and Ladder back as the character allows them.
void MultiRightButtonsRestore();
// 1 while the entering and leaving lines are printed.
u32 MultiChatNotifications();
// The account whose whisper came last (kept from one lobby run to the next).
const char* ChatLastWhisperer();
void ChatSetLastWhisperer(const char* account);
// The waiting room's Enter Chat button.
void MultiEnterChatPressed();

// ---- channel users and chat events -----------------------------------------------------------

void ChatUserListReset();
// The selected channel user's whole name (null when none).
const char* ChatSelectedUserName();
// The chat buttons after the input or the selection changed.
void ChatUserButtonsUpdate();
// The player's own line printed as talk.
void ChatEchoOwnTalk(const char* line);

// ---- the right-hand panes --------------------------------------------------------------------


void GameListOpen();
void MultiChannelPaneOpen();

// The game list and game information panes.
void GameListShow();
void GameListAdd(const void* record);
void GameListRefresh();
void GameInfoShow(const void* record);
void GameInfoTick();
void GameListClose();
