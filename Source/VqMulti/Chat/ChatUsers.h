// The users of the current chat channel: their list in the character strip
// under the chat pane (eleven shown at a time), the selection, squelch and
// unsquelch, and the map from channel names to character names.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

struct VqWinComposite;

inline constexpr u32 CHAT_STRIP_SLOTS = 11, CHAT_NAME_MAP_MAX = 1024, CHAT_SQUELCH_GAP_MS = 1000;
// Image flag bits of the strip's figures.
enum : u32 {
  CHAT_IMAGE_DEAD = 1u << 4,
  CHAT_IMAGE_HARDCORE = 1u << 5,
  CHAT_IMAGE_TITLE_LOW = 1u << 6,
  CHAT_IMAGE_TITLE_HIGH = 1u << 7,
  CHAT_IMAGE_ODD = 1u << 8,
  CHAT_IMAGE_SQUELCHED = 1u << 9,
  CHAT_IMAGE_SELECTED = 1u << 10,
  CHAT_IMAGE_OPERATOR = 1u << 11,
  CHAT_IMAGE_EXPANSION = 1u << 12,
  CHAT_IMAGE_CANNOT_JOIN = 1u << 13,
};
// Icons for users shown without a character.
enum : u8 { CHAT_ICON_UNKNOWN = 7, CHAT_ICON_CHAT_CLIENT = 22, CHAT_ICON_BARE_TAG = 24 };

struct ChatUser {
  char product[5];
  char name[50];
  char characterName[16];
  char realmName[32];
  u8 components[16];
  u8 colours[16];
  u8 token;
  u8 charClass;
  u16 level;
  u16 portraitFlags;
  u16 portraitWord2;
  u32 userFlags;
  u8 ladder, byte2, byte3;
  VqWinComposite* image;
  u32 hardcore, dead, expansion, ladderFlag;
  bool character;  // drawn as a character, not an icon
};

// The account part: the text after the first '*' when not empty, else the
// whole name.
std::string ChatAccountPart(const char* name);

// Adds the user, or updates the one of the same account part.
ChatUser* ChatUserAdd(const char* name, const char* text, u32 userFlags);
void ChatUserUpdate(ChatUser* user, const char* name, u32 userFlags, const char* text);
// By whole name / by account part; null when absent.
ChatUser* ChatUserFind(const char* name);
ChatUser* ChatUserFindAccount(const char* name);
// False when no user matched.
bool ChatUserRemove(const char* name);
void ChatUserListDraw();
void ChatUserListScroll(i32 delta);
// A left click on a strip slot (0-10); a right release opens the user's profile.
void ChatUserClick(u32 slot, bool rightRelease);
void ChatUserDeselect();
void ChatSquelchSelected();
void ChatUnsquelchSelected();

u32 ChatUserCount();
// In the strip's order (after the last draw).
ChatUser* ChatUserAt(u32 index);
u32 ChatUserOffset();
i32 ChatSelectedIndex();

// The character name remembered for the name's account part (null: none).
const char* ChatNameMapLookup(const char* name);
u32 ChatNameMapSize();

// The service's banner (a status message of kind 3): written to a fresh
// temporary file and shown in the banner control.
void AdBannerReceive(const u8* message, u32 size);
u32 AdBannerId();
const char* AdBannerPath();
// The banner's file deleted (the lobby's end).
void AdBannerFree();
