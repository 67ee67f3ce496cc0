// The commands of the party screen (messages 0x5D and 0x5E): loot
// permission, two further relation flags, hostility and peace, inviting,
// withdrawing, accepting and leaving, with the notices they send.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

enum : i32 {
  PARTYSCREEN_LOOT = 1,
  PARTYSCREEN_FLAG2 = 2,
  PARTYSCREEN_FLAG4 = 3,
  PARTYSCREEN_HOSTILITY = 4,
  PARTYSCREEN_INVITE = 6,
  PARTYSCREEN_CANCEL_INVITE = 7,
  PARTYSCREEN_ACCEPT = 8,
  PARTYSCREEN_LEAVE = 9,
};
// The least level to declare or receive hostility, and the pause between two
// declarations toward one player.
inline constexpr i32 PARTYSCREEN_HOSTILE_LEVEL = 9;
inline constexpr u32 PARTYSCREEN_HOSTILE_PAUSE_MS = 60000;

// 0 done or nothing to do (also for a target that is no player), 3 refused or
// an unknown command.
i32 PartyScreenDispatch(KGAMEDATA* game, Unit* player, i32 command, u32 targetId, i32 argument);
// The notice 0x5A of kind 7 about a player, with its code's style.
void PartyScreenSendNotice(Unit* receiver, u32 aboutId, u8 code);
// Every player's invitation states toward the player start again; both sides
// get roster updates. The party service calls it as a player leaves a party.
void PartyScreenResetInviteStates(KGAMEDATA* game, Unit* player);
// The party service's reports: every player's client learns the member's
// roster line; a member leaving also resets the invitation states.
void PartyScreenMemberJoined(KGAMEDATA* game, Unit* member);
void PartyScreenMemberLeft(KGAMEDATA* game, Unit* member);
