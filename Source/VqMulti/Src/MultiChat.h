// What the lobby's loop asks of chat, the channel users, the news and the
// game list.
#pragma once

#include "Platform/PlatTypes.h"

// One status message of the online client handled; true when one came.
bool ChatStatusPoll();
void MultiChatPrint(const char* text);
// The chat pane's queue (filled by the news thread) printed.
void MultiChatQueueDrain();
void MultiChatHistoryClear();
void MultiNewsItem(u32 unixTime, const char* text);
void MultiNewsClear();
void ChatUserListReset();
// The waiting room's Enter Chat button.
void MultiEnterChatPressed();
// The right-hand panes of Create, Join and Channel, and of Ladder and Help.
void GameCreateOpen();
void GameListOpen();
void MultiChannelPaneOpen();
void MultiLadderOpen();
void MultiHelpOpen();

// The game list and game information panes.
void GameListShow();
void GameListAdd(const void* record);
void GameListRefresh();
void GameInfoShow(const void* record);
void GameInfoTick();
void GameListClose();
