// The online-service messages: what the client sends for each operation and
// the handlers of what the service sends back. Stored replies are copies
// that stay valid until the next reply of the same id.
#pragma once

#include "Platform/PlatTypes.h"

// Connect and disconnect steps of this layer.
void GhMessagesOnConnect();
void GhMessagesOnDisconnect();
// The connect sequence's two messages; false when not sent.
bool GhSendAuthInfo();
bool GhSendVersionCheck();

// Whether the expansion counts for product codes and channel flags (tests).
void GhSetExpansion(bool installed);
u32 GhProductCode();

u32 GhRequestFile(const char* name, u32 kind);
u32 GhStopGame();
const u8* GhGetGameList(const char* name, const char* password, u32, u32);
u32 GhEnterChat(const char* account, const char* text, u32, const char* channel, u32 flags);
u32 GhLeaveChat();
u32 GhJoinChannel(const char* channel, u32 forced, u32 classic);
const char* GhGetChannelList(u32 classic);
u32 GhSendChatCommand(const char* line);
const char* GhGetUniqueName();
u32 GhCheckAd();
u32 GhClickAd(u32 id, u32 kind);
const char* GhQueryAdText(u32 id);
u32 GhCreateGame(const char* name, const char* password, const char* text, u32 type);
u32 GhPollCreateGame(u32* created);
u32 GhNotifyJoin(const char* name, const char* password);
u32 GhLeaveGame();
const u8* GhGetRealmList();
const u8* GhRealmLogon(const char* realm, const char* realmPassword);
u32 GhWriteProfile(const char* account, u32 count, const char* const* keys, const char* const* values);
u32 GhReadProfile(const char* account, u32 count, u32 requestId, const char* const* keys);
u32 GhGetProfileValues(u32 count, u32 requestId, char* const* out, const u32* sizes);
u32 GhIsEmailRequested();
u32 GhSetEmail(const char* address);
u32 GhResetPassword(const char* account, const char* address);
u32 GhChangeEmail(const char* account, const char* oldAddress, const char* newAddress);
// What the version check names as this build.
const char* GhBuildText();
// Sent once an advertisement arrived.
void GhSendAdReceived();
// Leaving a game first forgets the names the chat ignore list learned in it;
// the lobby installs how.
void GhSetInGameIgnoreClear(void (*clear)());
void GhClearIgnoredInGame();

// Whether texts lie whole inside payload[from..length): count texts, or, with
// count 0, texts up to an empty one. The offset past them, 0 when they do not.
u32 GhTextsEnd(const u8* payload, u32 length, u32 from, u32 count);
