// The lists the online-service client stores for the launcher and the
// lobby, as the service sends them (numbers little-endian, texts zero-ended).
//
// Realms (reply 0x40): u32 0, u32 count, then per realm
//   {u32 0, text name, text description}.
// Realm logon (reply 0x3E), stored as {u32 length, payload}: a payload of 8
//   bytes {client key, status} is a refusal; otherwise
//   {16-byte ticket block 1, u32 address (network order), u16 port (network
//   order, widened to a host-order u32 by the client), u16 0, 48-byte ticket
//   block 2, text account name}.
// Channels (reply 0x0B): the channel names, each a text, ended by an empty one.
// Games (reply 0x09): u32 count, then per game
//   {u16 type, u16 0, u32 address (network order), u16 port, u16 0,
//    u32 state, text name, text password (empty), text description}.
// Chat event (0x0F, posted whole as a message of kind 0):
//   {u32 event id, u32 flags, u32 ping, u32 0, u32 0, u32 0, text name, text}.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 GH_REALM_LOGON_FIXED = 72;
inline constexpr u32 GH_REALM_LOGON_REFUSAL = 8;
inline constexpr u32 GH_CHAT_EVENT_FIXED = 24;
// The realm password the launcher sends unless its settings name another.
inline constexpr char GH_REALM_PASSWORD_DEFAULT[] = "lanterns";

// Chat event ids.
enum : u32 {
  GH_EVENT_SHOW_USER = 1,
  GH_EVENT_JOIN = 2,
  GH_EVENT_LEAVE = 3,
  GH_EVENT_WHISPER = 4,
  GH_EVENT_TALK = 5,
  GH_EVENT_BROADCAST = 6,
  GH_EVENT_CHANNEL = 7,
  GH_EVENT_USER_FLAGS = 9,
  GH_EVENT_WHISPER_SENT = 10,
  GH_EVENT_CHANNEL_FULL = 13,
  GH_EVENT_CHANNEL_MISSING = 14,
  GH_EVENT_CHANNEL_RESTRICTED = 15,
  GH_EVENT_INFO = 18,
  GH_EVENT_ERROR = 19,
  GH_EVENT_EMOTE = 23,
};
