/*
 * Carries out what one player asks for toward another on the party screen: loot permission and
 * other relation flags, hostility, invitations, joining and leaving. PartyScreenDispatch finds the
 * target, makes sure both players have list entries for each other and calls the handler from a
 * table indexed by command. Handlers work on the shared player list, whose flags and party states
 * are kept per direction, so a change for a pair often needs two writes. They then send the new
 * state or a notice to the players concerned.
 */
#include "VqGame/PLAYER/PartyScreen.h"

#include <cstring>

#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/PlayerList.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr u8 kNoticeKindParty = 7;
constexpr u8 kNoticeSize = 40;
constexpr u16 kHardcore = 0x04;
constexpr u16 kEventRefused = 19;
constexpr u8 kTradeNoticeHostility = 16;
constexpr u32 kFlag2 = 2;
constexpr u32 kFlag4 = 4;

// What one player holds about another. After an invitation, the inviter holds kIInvited and the
// invited player kInvitedMe. kInParty says that the other is in some party, not necessarily the
// same one, and keeps Invite from acting.
enum : u32 { kCanInvite = 0, kInParty = 1, kInvitedMe = 2, kIInvited = 4 };

struct Command {
  KGAMEDATA* game;
  Unit* p;
  Unit* t;
  i32 argument;
  bool refused;
};

bool InParty(Unit* unit) { return SUnitGetPartyId(unit) != SUNIT_NO_PARTY; }
u32 PartyState(Unit* unit) { return InParty(unit) ? kInParty : kCanInvite; }

// Classes whose loot notices take the second code of the pair.
bool SecondCode(Unit* unit) { return unit->dwClassId == 0 || unit->dwClassId == 1 || unit->dwClassId == 6; }

// A unit without a room counts as outside town.
bool InTown(Unit* unit) {
  GameRoom* room = UnitGetRoom(unit);
  return room && DungeonIsTownLevel(DungeonGetLevelId(room));
}

i32 BaseLevel(Unit* unit) { return StatsGetUnitBaseStat(unit, STATS_LEVEL, 0); }
i32 Level(Unit* unit) { return StatsGetUnitStat(unit, STATS_LEVEL, 0); }

// Adapts a capturing callable to the plain callback the game walk takes. Only its address is
// passed, so it is valid no longer than this call.
template <typename F>
void ForEachPlayer(KGAMEDATA* game, F f) {
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* q, void* arg) -> i32 {
        (*static_cast<F*>(arg))(q);
        return 0;
      },
      &f);
}

void SendStates(Unit* p, Unit* t) {
  PlayerListSendPartyState(p, t);
  PlayerListSendPartyState(t, p);
}

// Commands 1-3: one flag of P toward T, with the roster lines both ways.
void SetFlag(Command& c, u32 flag) {
  const bool on = c.argument != 0;
  // The flag is written only on a real change, but the roster lines go out either way.
  if ((PlayerListGetRelation(c.p, c.t, flag) != 0) != on) PlayerListChangeFlags(c.p, c.t, flag, on ? 1 : 0);
  SCmdSendRosterUpdate(c.p, c.t);
  SCmdSendRosterUpdate(c.t, c.p);
}

void SetLootPermission(Command& c) {
  ClientRecord* client = SUnitGetClient(c.p);
  // Without a client carrying this character flag, the command ends with no change and no notice.
  if (!client || !ClientTestCharFlags(client, kHardcore)) return;
  SetFlag(c, PLAYERLIST_LOOT);
  const u8 code = c.argument ? (SecondCode(c.p) ? 2 : 1) : (SecondCode(c.p) ? 11 : 10);
  PartyScreenSendNotice(c.t, c.p->dwUnitId, code);
}
void SetFlag2(Command& c) { SetFlag(c, kFlag2); }
void SetFlag4(Command& c) { SetFlag(c, kFlag4); }

void BroadcastBoth(Unit* p, Unit* t) {
  PlayerListSendFlags(p, t);
  PlayerListSendFlags(t, p);
}

// The dispatcher made entries only between P and the named target, so they are ensured here for
// T's party members as well. The flag is then set in both directions.
void MakeHostile(Command& c, Unit* t) {
  PlayerListGetOrAddEntry(c.game, c.p, t);
  PlayerListGetOrAddEntry(c.game, t, c.p);
  PlayerListChangeFlags(c.p, t, PLAYERLIST_HOSTILE, 1);
  PlayerListChangeFlags(t, c.p, PLAYERLIST_HOSTILE, 1);
  PartyScreenSendNotice(t, c.p->dwUnitId, 3);
}

void Leave(Command& c);

// Outside town, or with either base level too low, the command is refused and the dispatcher
// returns 3. Asking for the state that already holds just sends the flags again. Declaring
// hostility on a member of a party also reaches the other members who are of sufficient level.
void SetHostility(Command& c) {
  if (!InTown(c.p) || BaseLevel(c.p) < PARTYSCREEN_HOSTILE_LEVEL || BaseLevel(c.t) < PARTYSCREEN_HOSTILE_LEVEL) {
    c.refused = true;
    return;
  }
  const bool hostile = PlayerListGetRelation(c.p, c.t, PLAYERLIST_HOSTILE) != 0;
  if (hostile == (c.argument != 0)) {
    BroadcastBoth(c.p, c.t);
    return;
  }
  if (!hostile && Level(c.t) < PARTYSCREEN_HOSTILE_LEVEL) return;
  if (!c.argument) {
    // Ending hostility writes only P's flag toward T, whereas MakeHostile writes both.
    PlayerListChangeFlags(c.p, c.t, PLAYERLIST_HOSTILE, 0);
    PartyScreenSendNotice(c.t, c.p->dwUnitId, 4);
    return;
  }
  const u32 now = SrvGetTickCount();
  const u32 until = PlayerListGetValue(c.p, c.t);
  // A stored 0 means no pause. The signed difference survives a wrap of the tick counter: until
  // 0x10 and now 0xFFFFFFF0 give 32, so the pause still runs.
  if (until && static_cast<i32>(until - now) > 0) {
    SUnitSetEventId(c.p, kEventRefused, 0);
    PlrTradeSendNotice(c.p, kTradeNoticeHostility, nullptr);
    BroadcastBoth(c.p, c.t);
    return;
  }
  // The pause is stored toward the named target only, and ending hostility does not clear it, so
  // declaring again too soon is turned down.
  PlayerListSetValue(c.p, c.t, now + PARTYSCREEN_HOSTILE_PAUSE_MS);
  const u16 party = SUnitGetPartyId(c.t);
  if (party == SUNIT_NO_PARTY) {
    MakeHostile(c, c.t);
  } else if (Level(c.p) >= PARTYSCREEN_HOSTILE_LEVEL) {
    PartyForEachMember(
        c.game, party,
        [](KGAMEDATA*, Unit* member, void* arg) -> i32 {
          auto* k = static_cast<Command*>(arg);
          // P can be in the same party as T and must not become hostile to itself.
          if (member != k->p && Level(member) >= PARTYSCREEN_HOSTILE_LEVEL) MakeHostile(*k, member);
          return 0;
        },
        &c);
  }
  PlayerClosePortal(c.game, c.p);
  // Two hostile players should not share a party, so P leaves once the members have been marked.
  if (party != SUNIT_NO_PARTY && party == SUnitGetPartyId(c.p)) Leave(c);
}

// Acts only if P holds kCanInvite toward T, so a repeated invitation sends no second notice, just
// the states.
void Invite(Command& c) {
  if (PlayerListGetPartyState(c.p, c.t) == kCanInvite) {
    PlayerListSetPartyState(c.p, c.t, kIInvited);
    PlayerListSetPartyState(c.t, c.p, kInvitedMe);
    PartyScreenSendNotice(c.t, c.p->dwUnitId, 5);
  }
  SendStates(c.p, c.t);
}

void CancelInvite(Command& c) {
  if (PlayerListGetPartyState(c.p, c.t) == kIInvited) {
    // Each side falls back to whether the other is in a party, as that may have changed while the
    // invitation was open.
    PlayerListSetPartyState(c.p, c.t, PartyState(c.t));
    PlayerListSetPartyState(c.t, c.p, PartyState(c.p));
    PartyScreenSendNotice(c.t, c.p->dwUnitId, 6);
  }
  SendStates(c.p, c.t);
}

// The states between Q and another player after a party formed.
void UpdateInviteStates(Unit* q, Unit* other) {
  if (q == other) return;
  if (InParty(q)) {
    PlayerListSetPartyState(q, other, kInParty);
    PlayerListSetPartyState(other, q, kInParty);
  } else if (PlayerListGetPartyState(other, q) == kIInvited) {
    PlayerListSetPartyState(q, other, kInvitedMe);
  } else {
    PlayerListSetPartyState(other, q, kCanInvite);
    PlayerListSetPartyState(q, other, kInParty);
  }
}

// Needs an open invitation from T; otherwise the states are merely sent again. P joins T's party,
// or a new one is made for both.
void Accept(Command& c) {
  if (PlayerListGetPartyState(c.p, c.t) != kInvitedMe) {
    SendStates(c.p, c.t);
    return;
  }
  u16 party = SUnitGetPartyId(c.t);
  if (party == SUNIT_NO_PARTY) {
    party = PartyCreate(c.game);
    PartyAddMember(c.game, party, c.t);
    PartyAddMember(c.game, party, c.p);
    PlayerListRefreshPartyStates(c.game, c.t);
  } else {
    PartyAddMember(c.game, party, c.p);
  }
  PlayerListRefreshPartyStates(c.game, c.p);
  PartyScreenSendNotice(c.p, c.t->dwUnitId, 8);
  ForEachPlayer(c.game, [&](Unit* q) {
    PlayerListGetOrAddEntry(c.game, q, c.t);
    PlayerListGetOrAddEntry(c.game, c.t, q);
    PlayerListGetOrAddEntry(c.game, q, c.p);
    PlayerListGetOrAddEntry(c.game, c.p, q);
    UpdateInviteStates(q, c.t);
    UpdateInviteStates(q, c.p);
    // Both are members by now, so everyone in the party but P hears of the joining, T included.
    if (q != c.p && SUnitGetPartyId(q) == party) PartyScreenSendNotice(q, c.p->dwUnitId, 7);
    PlayerListSendPartyState(q, c.t);
    PlayerListSendPartyState(q, c.p);
    SCmdBroadcastPartyId(c.game, q->dwUnitId, SUnitGetPartyId(q));
  });
}

// Does not look at the target, which may be the leaver. The others are told first, while the
// leaver still belongs to the party being walked.
void Leave(Command& c) {
  const u16 party = SUnitGetPartyId(c.p);
  if (party == SUNIT_NO_PARTY) return;
  PartyForEachMember(
      c.game, party,
      [](KGAMEDATA*, Unit* member, void* leaving) -> i32 {
        auto* p = static_cast<Unit*>(leaving);
        if (member != p) PartyScreenSendNotice(member, p->dwUnitId, 9);
        return 0;
      },
      c.p);
  PartyLeave(c.game, c.p);
}

using CommandHandler = void (*)(Command& c);
// The index is the command number, and the length must match the 0 to 9 range tested in
// PartyScreenDispatch. Empty slots 0 and 5 do nothing.
constexpr CommandHandler kPartyScreenCommandTable[10] = {
    nullptr, SetLootPermission, SetFlag2, SetFlag4, SetHostility, nullptr, Invite, CancelInvite, Accept, Leave,
};

u8 StyleOf(u8 code) {
  switch (code) {
    case 1: case 2: return 4;
    case 3: return 8;
    case 4: return 0;
    case 5: case 7: case 8: return 2;
    case 6: case 9: case 10: case 11: return 9;
    default: return 3;
  }
}

}  // namespace

// Bytes 3 to 6 hold the unit id in machine order, and bytes after the code stay zero. Code 5 about
// unit 0x12 gives 5A 07 02 12 00 00 00 05 on a little-endian machine.
void PartyScreenSendNotice(Unit* receiver, u32 aboutId, u8 code) {
  ClientRecord* client = SUnitGetClient(receiver);
  if (!client) return;
  u8 notice[kNoticeSize] = {};
  notice[0] = 0x5A;
  notice[1] = kNoticeKindParty;
  notice[2] = StyleOf(code);
  std::memcpy(notice + 3, &aboutId, 4);
  notice[7] = code;
  SCmdSendNotice(client, notice);
}

// Returns 3 for an unknown command or a refusal. 0 does not prove that something changed: a
// missing target or an empty slot gives it too.
i32 PartyScreenDispatch(KGAMEDATA* game, Unit* player, i32 command, u32 targetId, i32 argument) {
  if (!game || !player) return 0;
  Unit* target = SUnitFindUnit(game, UNIT_PLAYER, targetId);
  if (!target) return 0;
  if (command < 0 || command > 9) return 3;
  const CommandHandler handler = kPartyScreenCommandTable[command];
  if (!handler) return 0;
  // Relations toward oneself are none; leaving names the leaver, as the
  // roster sends it.
  if (target == player && command != PARTYSCREEN_LEAVE) return 0;
  if (target != player) {
    PlayerListGetOrAddEntry(game, player, target);
    PlayerListGetOrAddEntry(game, target, player);
  }
  Command c{game, player, target, argument, false};
  handler(c);
  return c.refused ? 3 : 0;
}

// Drops open invitations in both directions. The others may invite the player again, while the
// player sees each of them by their present party membership. The player also gets a roster line
// about itself.
void PartyScreenResetInviteStates(KGAMEDATA* game, Unit* player) {
  if (!game || !player) return;
  ForEachPlayer(game, [&](Unit* q) {
    if (q != player) {
      PlayerListSetPartyState(q, player, kCanInvite);
      PlayerListSetPartyState(player, q, PartyState(q));
      SCmdSendRosterUpdate(q, player);
    }
    SCmdSendRosterUpdate(player, q);
  });
}

void PartyScreenMemberJoined(KGAMEDATA* game, Unit* member) {
  if (!game || !member) return;
  ForEachPlayer(game, [&](Unit* q) { SCmdSendRosterUpdate(q, member); });
}

void PartyScreenMemberLeft(KGAMEDATA* game, Unit* member) { PartyScreenResetInviteStates(game, member); }
