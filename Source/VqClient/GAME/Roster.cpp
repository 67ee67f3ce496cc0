// The party roster's players: the roster and pending lists, their updates by
// server message, the reorder, the own player's relation and party actions
// and the game-flags word.
#include "VqClient/GAME/Roster.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/party.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/PlayerList.h"
#include "VqCommon/UNITS/Units.h"
#include "VqMulti/Chat/ChatIgnoreList.h"

namespace {

constexpr u8 kMsgRelation = 0x5D;
constexpr u8 kMsgPartyAction = 0x5E;
enum : u8 { kActionInvite = 6, kActionCancel = 7, kActionAccept = 8, kActionLeave = 9 };

// Players known by name and id, in display order. The list owns its entries with their corpse ids
// and relation lists.
RosterEntry* gRoster = nullptr;
// Entries holding just an id and corpse ids that arrived before their player did. RosterAddPlayer
// turns one into a roster entry or merges it into an existing one.
RosterEntry* gPending = nullptr;
// Starts with bit 2 alone, so score mode (bit 1) and the requested-value bit (bit 8) are off.
u32 gGameFlags = 4;
u32 gRequestedValue = 1;

// Gives ROSTER_NO_ID while there is no player unit; callers either test for it or pass it on to
// the relation lookups.
u32 OwnId() {
  Unit* own = GetPlayerUnit();
  return own ? own->dwUnitId : ROSTER_NO_ID;
}

// Never returns null: a failed allocation is fatal. All fields start at zero, and the relation
// list stays null until RosterAddPlayer creates it.
RosterEntry* NewEntry() {
  auto* e = static_cast<RosterEntry*>(MEM_ALLOC(sizeof(RosterEntry)));
  if (!e) ERROR_HALT(__LINE__);
  std::memset(e, 0, sizeof(*e));
  return e;
}

void FreeCorpses(RosterEntry* e) {
  for (RosterCorpse* c = e->corpseIds; c;) {
    // Read before the node is freed.
    RosterCorpse* next = c->next;
    MEM_FREE(c);
    c = next;
  }
  e->corpseIds = nullptr;
}

// The entry must already be off its list, or the list would keep a dangling link.
void FreeEntry(RosterEntry* e) {
  PlayerListFree(e->relations);
  FreeCorpses(e);
  MEM_FREE(e);
}

bool HasCorpse(const RosterEntry* e, u32 id) {
  for (const RosterCorpse* c = e->corpseIds; c; c = c->next)
    if (c->id == id) return true;
  return false;
}

// Unlinks an entry from a list; false when it is not there.
bool Unlink(RosterEntry** head, RosterEntry* e) {
  // Walks the links rather than the entries, so the head needs no case of its own.
  for (RosterEntry** p = head; *p; p = &(*p)->next)
    if (*p == e) {
      *p = e->next;
      e->next = nullptr;
      return true;
    }
  return false;
}

// Cuts the text to size - 1 characters and always terminates it; a null source gives an empty
// string.
void Copy(char* to, std::size_t size, const char* from) {
  std::size_t n = 0;
  while (from && n + 1 < size && from[n]) ++n;
  if (from) std::memcpy(to, from, n);
  to[n] = 0;
}

// Depends on both name and tag, so it must run after either changes: "Ann" with tag "XY" becomes
// "Ann {XY}", without a tag just "Ann". Text that is too long is cut.
void FillDisplayName(RosterEntry* e) {
  if (e->tag[0])
    std::snprintf(e->displayName, sizeof(e->displayName), "%s {%s}", e->name, e->tag);
  else
    Copy(e->displayName, sizeof(e->displayName), e->name);
}

// The reorder comes first, so the panel is rebuilt from the new order.
void Changed() {
  RosterReorder();
  PartyPanelRebuild();
}

// Tests the own player's flag toward e, not the reverse, and hands back the raw result, 0 for a
// null entry.
u32 OwnTest(const RosterEntry* e, u32 mask) {
  return e ? PlayerListTestRelation(OwnId(), e->id, mask) : 0;
}

// Inverts the own player's flag toward e; the new state.
u32 ToggleOwn(RosterEntry* e, u32 mask) {
  if (!e) ERROR_HALT(__LINE__);
  const u32 own = OwnId();
  // Makes sure there is a relation toward e before its flag is tested and set.
  PlayerListAddRelation(own, e->id);
  const u32 on = PlayerListTestRelation(own, e->id, mask) ? 0 : 1;
  PlayerListSetRelation(own, e->id, mask, on);
  return on;
}

// Seven bytes: message code, kind, new state, then the other player's id from byte 3. The id is
// copied with memcpy as it is not aligned there.
void SendRelation(u8 kind, u32 on, u32 other) {
  u8 m[7] = {kMsgRelation, kind, static_cast<u8>(on)};
  std::memcpy(m + 3, &other, 4);
  SendToServer(m, sizeof(m));
}

// Six bytes: message code, action, and the id from byte 2.
void SendParty(u8 action, u32 id) {
  u8 m[6] = {kMsgPartyAction, action};
  std::memcpy(m + 2, &id, 4);
  SendToServer(m, sizeof(m));
}

// A stable insertion of e into the sorted list: behind every entry that sorts equal.
template <typename Before>
void InsertSorted(RosterEntry** head, RosterEntry* e, Before before) {
  // Stops at the first entry that e must precede; equal ones are passed over, which is what keeps
  // the sort stable.
  RosterEntry** p = head;
  while (*p && !before(e, *p)) p = &(*p)->next;
  e->next = *p;
  *p = e;
}

// Scratch node of RosterReorder, allocated and freed within one call.
struct PartyGroup {
  u16 partyId;
  RosterEntry* members;
  PartyGroup* next;
};

}  // namespace

// A corpse's id finds its owner as well, so the entry's id may differ from the one asked for.
// Callers that need the player itself must compare e->id, as RosterUpdatePlayer does. Pending
// entries are not searched.
RosterEntry* RosterFind(u32 id) {
  if (id == ROSTER_NO_ID) return nullptr;
  for (RosterEntry* e = gRoster; e; e = e->next)
    if (e->id == id || HasCorpse(e, id)) return e;
  return nullptr;
}

RosterEntry* RosterLookup(u32 id) { return RosterFind(id); }

// Compares player ids alone, so a corpse id never stands in for the own player.
RosterEntry* RosterGetOwnEntry() {
  const u32 own = OwnId();
  if (own == ROSTER_NO_ID) return nullptr;
  for (RosterEntry* e = gRoster; e; e = e->next)
    if (e->id == own) return e;
  return nullptr;
}

// Null starts the walk at the head. A call that reorders the roster in the middle of a walk
// changes what comes next.
RosterEntry* RosterNext(RosterEntry* entry) { return entry ? entry->next : gRoster; }

const char* RosterGetDisplayName(const RosterEntry* entry) {
  if (!entry) ERROR_HALT(__LINE__);
  return entry->displayName;
}

const char* RosterGetIdDisplayName(u32 id) {
  const RosterEntry* e = RosterFind(id);
  return e ? e->displayName : nullptr;
}

const char* RosterGetUnitName(Unit* player) {
  if (!player || player->eType != UNIT_PLAYER) ERROR_HALT(__LINE__);
  if (const RosterEntry* e = RosterFind(player->dwUnitId)) return e->displayName;
  // Without a roster entry, the name comes from the unit's own data and carries no tag.
  const auto* data = static_cast<const PlayerData*>(player->uTypeData);
  return data ? data->szName : "";
}

const char* RosterGetPortalOwnerName(u32 objectId) {
  for (const RosterEntry* e = gRoster; e; e = e->next)
    if (e->portalId1 == objectId || e->portalId2 == objectId) return e->displayName;
  return nullptr;
}

u32 RosterGetId(const RosterEntry* e) { return e ? e->id : ROSTER_NO_ID; }
i32 RosterGetScore(const RosterEntry* e) { return e ? e->score : 0; }
u32 RosterGetLevel(const RosterEntry* e) { return e ? e->level : 0; }
u32 RosterGetClass(const RosterEntry* e) { return e ? e->charClass : 0; }
u32 RosterGetArea(const RosterEntry* e) { return e ? e->area : 0; }
// A missing entry reads as state 1, the one in which RosterPartyButton does nothing.
u32 RosterGetPartyState(const RosterEntry* e) { return e ? e->partyState : 1; }

void RosterGetMapPosition(const RosterEntry* e, u32* x, u32* y) {
  if (x) *x = e ? e->mapX : 0;
  if (y) *y = e ? e->mapY : 0;
}

u32 RosterGetLife(u32 id) {
  const RosterEntry* e = RosterFind(id);
  return e ? e->life : 0;
}

u32 RosterGetOtherLife(u32 id) { return id == OwnId() ? 0 : RosterGetLife(id); }

u16 RosterGetUnitPartyId(Unit* unit) {
  const RosterEntry* e = unit ? RosterFind(unit->dwUnitId) : nullptr;
  return e ? e->partyId : ROSTER_NO_PARTY;
}

// A party counts as shared only from two carriers on, the entry itself included; a player alone
// with a party id gets ROSTER_NO_PARTY.
u16 RosterGetSharedPartyId(const RosterEntry* entry) {
  if (!entry) return ROSTER_NO_PARTY;
  u32 carriers = 0;
  for (const RosterEntry* e = gRoster; e; e = e->next)
    if (e->partyId == entry->partyId) ++carriers;
  return carriers >= 2 ? entry->partyId : ROSTER_NO_PARTY;
}

BOOL RosterPartyHasOtherMember(Unit* unit) {
  if (!unit) return 0;
  const u16 party = RosterGetUnitPartyId(unit);
  if (party == ROSTER_NO_PARTY) return 0;
  // The unit's own id is skipped, so one other carrier of the party id is enough.
  for (const RosterEntry* e = gRoster; e; e = e->next)
    if (e->id != unit->dwUnitId && e->partyId == party) return 1;
  return 0;
}

BOOL RosterAreInSameParty(u32 a, u32 b) {
  const RosterEntry* ea = RosterFind(a);
  const RosterEntry* eb = RosterFind(b);
  // Two players without a party hold the same id, so that value has to be ruled out.
  return ea && eb && ea->partyId == eb->partyId && ea->partyId != ROSTER_NO_PARTY;
}

// One-way: asks for a's flag toward b. An unknown player on either side counts as hostile, and a
// shared party overrides the flag.
BOOL RosterPlayersAreHostile(u32 a, u32 b) {
  if (!RosterFind(a) || !RosterFind(b)) return 1;
  if (RosterAreInSameParty(a, b)) return 0;
  return PlayerListTestRelation(a, b, RELATION_HOSTILE) ? 1 : 0;
}

BOOL RosterMayAccessCorpse(u32 a, u32 b) {
  // b may be a corpse's id, which leads to its owner. Access is given to the owner and to a player
  // toward whom the owner has set the corpse flag.
  const RosterEntry* e = RosterFind(b);
  if (!e) return 0;
  return e->id == a || PlayerListTestRelation(e->id, a, RELATION_CORPSE) ? 1 : 0;
}

BOOL RosterMayShowChatFrom(u32 id) {
  // A sender who is not in the roster cannot be squelched, so the text is shown.
  if (!RosterFind(id)) return 1;
  return PlayerListTestRelation(OwnId(), id, RELATION_SQUELCH) ? 0 : 1;
}

BOOL RosterAnyoneHostileToOwn() {
  const u32 own = OwnId();
  for (const RosterEntry* e = gRoster; e; e = e->next)
    if (PlayerListTestRelation(e->id, own, RELATION_HOSTILE)) return 1;
  return 0;
}

// Classes 0, 1 and 6 give 0; any other class, or no entry, gives 1.
BOOL RosterClassUsesSecondWording(const RosterEntry* e) {
  if (!e) return 1;
  const i32 c = static_cast<i32>(e->charClass);
  return c == 0 || c == 1 || c == 6 ? 0 : 1;
}

u32 RosterOwnRelation1(const RosterEntry* e) { return OwnTest(e, RELATION_CORPSE) ? 1 : 0; }
// This one and RosterOwnRelation4 return the raw test result, so compare it with zero, not with 1.
u32 RosterOwnRelation2(const RosterEntry* e) { return OwnTest(e, RELATION_PERMIT); }
u32 RosterOwnRelation4(const RosterEntry* e) { return OwnTest(e, RELATION_SQUELCH); }
u32 RosterOwnRelation8(const RosterEntry* e) { return OwnTest(e, RELATION_HOSTILE) ? 1 : 0; }
u32 RosterOwnIsHostileTo(const RosterEntry* e) {
  return OwnId() != ROSTER_NO_ID && OwnTest(e, RELATION_HOSTILE) ? 1 : 0;
}
// The reverse direction of RosterOwnIsHostileTo: the other player's flag toward the own one.
u32 RosterIsHostileToOwn(const RosterEntry* e) {
  return e && PlayerListTestRelation(e->id, OwnId(), RELATION_HOSTILE) ? 1 : 0;
}
u32 RosterOwnGrantsFlag1(const RosterEntry* e) { return OwnTest(e, RELATION_CORPSE) ? 1 : 0; }
u32 RosterGrantsOwnFlag1(const RosterEntry* e) {
  return e && PlayerListTestRelation(e->id, OwnId(), RELATION_CORPSE) ? 1 : 0;
}

// Matches the player's id alone. The list belongs to the entry and goes away when the entry is
// freed, so it should not be kept.
PlayerList* RosterGetRelationList(u32 id) {
  for (RosterEntry* e = gRoster; e; e = e->next)
    if (e->id == id) return e->relations;
  return nullptr;
}

void RosterFreeAll() {
  for (RosterEntry** head : {&gRoster, &gPending}) {
    for (RosterEntry* e = *head; e;) {
      RosterEntry* next = e->next;
      FreeEntry(e);
      e = next;
    }
    *head = nullptr;
  }
}

void RosterAddPlayer(u32 id, u32 charClass, const char* name, u16 level, u16 partyId, u32 partyState,
                     const char* tag) {
  if (id == ROSTER_NO_ID) ERROR_HALT(__LINE__);
  char fixedName[ROSTER_NAME_SIZE];
  // Cut to the stored size before comparing, so an overlong name still matches the entry it was
  // stored in.
  Copy(fixedName, sizeof(fixedName), name);
  // The entry of the id, else the one of the name. One of each stays: an
  // entry of the id makes another of the same name a stale one, and corpse
  // ids pending for the id join the entry.
  RosterEntry* e = nullptr;
  RosterEntry* byName = nullptr;
  for (RosterEntry* r = gRoster; r; r = r->next) {
    if (r->id == id && !e) e = r;
    if (std::strcmp(r->name, fixedName) == 0 && !byName) byName = r;
  }
  // Say 7 is "Ann" and 5 is "Bob", and id 7 now arrives as "Bob": entry 5 is freed and entry 7
  // takes the name.
  if (e && byName && byName != e) {
    Unlink(&gRoster, byName);
    FreeEntry(byName);
  } else if (!e) {
    // A known name under a new id reuses its entry, so score, life, relations and corpse ids carry
    // over.
    e = byName;
  }
  RosterEntry* pending = nullptr;
  for (RosterEntry* p = gPending; p && !pending; p = p->next)
    if (p->id == id) pending = p;
  // Taken off the pending list before it is merged or promoted, so it is never on two lists.
  if (pending) Unlink(&gPending, pending);
  const bool known = e != nullptr;
  if (known && pending) {
    for (RosterCorpse* c = pending->corpseIds; c; c = c->next)
      if (!HasCorpse(e, c->id)) RosterAddCorpseId(e->id, c->id);
    FreeEntry(pending);
  } else if (!known) {
    // A pending entry is promoted as it is and keeps its corpse ids.
    e = pending ? pending : NewEntry();
    e->relations = PlayerListCreate();
  }
  std::memcpy(e->name, fixedName, sizeof(e->name));
  e->id = id;
  e->charClass = charClass;
  e->level = level;
  e->partyId = partyId;
  e->partyState = partyState;
  Copy(e->tag, sizeof(e->tag), tag);
  FillDisplayName(e);
  // A known entry is already linked; pushing it again would close the list into a loop.
  if (!known) {
    e->next = gRoster;
    gRoster = e;
  }
  Changed();
}

void RosterRemovePlayer(u32 id) {
  if (id == ROSTER_NO_ID) ERROR_HALT(__LINE__);
  // Needs the player's own id; a corpse's id removes nobody. The order and panel are refreshed
  // even when no entry matched.
  for (RosterEntry* e = gRoster; e; e = e->next)
    if (e->id == id) {
      Unlink(&gRoster, e);
      FreeEntry(e);
      break;
    }
  Changed();
}

void RosterSetScore(u32 id, i16 score) {
  RosterEntry* e = RosterFind(id);
  if (!e) return;
  e->score = score;
  // The score is a sort key in score mode, so the order may change with it.
  Changed();
}

void RosterUpdatePlayer(u32 id, u16 partyId, u16 level, u32 partyState) {
  RosterEntry* e = RosterFind(id);
  if (!e || e->id != id) return;  // a corpse's id changes nothing
  e->partyId = partyId;
  e->level = level;
  e->partyState = partyState;
  RosterRefreshPetAllyMarks();
  Changed();
}

void RosterSetLifeAndArea(u32 id, u32 life, u32 area) {
  RosterEntry* e = RosterFind(id);
  if (!e) return;
  e->life = life;
  e->area = area;
  Changed();
}

// Stores the value without reordering or rebuilding the panel, as do the map position and portal
// setters below.
void RosterSetLife(u32 id, u32 life) {
  if (RosterEntry* e = RosterFind(id)) e->life = life;
}

void RosterSetMapPosition(u32 id, u32 x, u32 y) {
  if (RosterEntry* e = RosterFind(id)) {
    e->mapX = x;
    e->mapY = y;
  }
}

void RosterSetPortals(u32 id, u32 first, u32 second) {
  if (RosterEntry* e = RosterFind(id)) {
    e->portalId1 = first;
    e->portalId2 = second;
  }
}

void RosterSetPartyState(u32 id, u32 state) {
  RosterEntry* e = RosterFind(id);
  if (!e) return;
  e->partyState = state;
  // The state is no sort key, so the panel is rebuilt without a reorder.
  PartyPanelRebuild();
}

void RosterSetPartyId(u32 id, u16 partyId) {
  RosterEntry* e = RosterFind(id);
  if (!e) return;
  e->partyId = partyId;
  Changed();
}

// The relation is stored only when a is in the roster, and all flags are replaced in one call. The
// pet marks are refreshed whenever the change is toward the own player, even if a is unknown.
void RosterSetRelations(u32 a, u32 b, u16 flags) {
  if (RosterFind(a)) {
    PlayerListAddRelation(a, b);
    PlayerListSetRelationWord(a, b, flags);
    PartyPanelRebuild();
  }
  if (b == OwnId()) RosterRefreshOwnerPetMarks(a);
}

void RosterAddCorpseId(u32 playerId, u32 corpseId) {
  RosterEntry* e = RosterFind(playerId);
  if (!e) {
    // Corpse ids may arrive before their player; they collect in one pending entry per player id.
    for (RosterEntry* p = gPending; p && !e; p = p->next)
      if (p->id == playerId) e = p;
    if (!e) {
      e = NewEntry();
      e->id = playerId;
      e->next = gPending;
      gPending = e;
    }
  }
  // Covers roster and pending entries alike, so a repeated message adds nothing.
  if (HasCorpse(e, corpseId)) return;
  auto* c = static_cast<RosterCorpse*>(MEM_ALLOC(sizeof(RosterCorpse)));
  if (!c) ERROR_HALT(__LINE__);
  *c = RosterCorpse{corpseId, e->corpseIds};
  e->corpseIds = c;
}

void RosterRemoveCorpseId(u32 playerId, u32 corpseId) {
  RosterEntry* e = RosterFind(playerId);
  if (!e) return;
  // Walks the links, so the first corpse id is removed like any other.
  for (RosterCorpse** p = &e->corpseIds; *p; p = &(*p)->next)
    if ((*p)->id == corpseId) {
      RosterCorpse* gone = *p;
      *p = gone->next;
      MEM_FREE(gone);
      return;
    }
}

// Takes the roster apart into party groups, sorts members and groups, and links it together again.
// With parties 2, 5 and 9 and the own player in 5, the result is 5, 2, 9 with the own entry at the
// head.
void RosterReorder() {
  const u32 own = OwnId();
  // Has to be looked up now: the grouping below empties gRoster, and roster lookups find nothing
  // until the groups are joined again.
  RosterEntry* ownEntry = RosterGetOwnEntry();
  const u16 ownParty = ownEntry ? ownEntry->partyId : ROSTER_NO_PARTY;
  // Groups by party id, members in roster order so that equal keys keep
  // their order from one reorder to the next.
  PartyGroup* groups = nullptr;
  // Each round takes out every entry sharing the head's party id. The head always matches, so the
  // loop shrinks the list and ends.
  while (gRoster) {
    const u16 party = gRoster->partyId;
    auto* g = static_cast<PartyGroup*>(MEM_ALLOC(sizeof(PartyGroup)));
    if (!g) ERROR_HALT(__LINE__);
    *g = PartyGroup{party, nullptr, groups};
    groups = g;
    RosterEntry** tail = &g->members;
    for (RosterEntry** p = &gRoster; *p;) {
      RosterEntry* e = *p;
      if (e->partyId != party) {
        p = &e->next;
        continue;
      }
      *p = e->next;
      e->next = nullptr;
      *tail = e;
      tail = &e->next;
    }
  }
  // In score mode higher scores come first, otherwise names ascend. Ties keep their former order.
  const bool byScore = GameFlagsScoreMode();
  for (PartyGroup* g = groups; g; g = g->next) {
    RosterEntry* sorted = nullptr;
    for (RosterEntry* e = g->members; e;) {
      RosterEntry* next = e->next;
      if (byScore)
        InsertSorted(&sorted, e, [](const RosterEntry* a, const RosterEntry* b) { return a->score > b->score; });
      else
        InsertSorted(&sorted, e, [](const RosterEntry* a, const RosterEntry* b) {
          return std::strcmp(a->name, b->name) < 0;  // strcmp compares as unsigned bytes
        });
      e = next;
    }
    g->members = sorted;
  }
  // Groups by party id ascending, stable.
  PartyGroup* ordered = nullptr;
  for (PartyGroup* g = groups; g;) {
    // Saved before the group is relinked into the ordered list.
    PartyGroup* next = g->next;
    PartyGroup** p = &ordered;
    while (*p && (*p)->partyId <= g->partyId) p = &(*p)->next;
    g->next = *p;
    *p = g;
    g = next;
  }
  // The own party's group moves to the front and the own entry to the front of its members; the
  // other groups keep their order.
  if (ownParty != ROSTER_NO_PARTY) {
    for (PartyGroup** p = &ordered; *p; p = &(*p)->next)
      if ((*p)->partyId == ownParty) {
        PartyGroup* g = *p;
        *p = g->next;
        g->next = ordered;
        ordered = g;
        if (Unlink(&g->members, ownEntry)) {
          ownEntry->next = g->members;
          g->members = ownEntry;
        }
        break;
      }
  }
  // gRoster is null here, so an empty roster stays null; otherwise the groups are hung one behind
  // another and their nodes freed.
  RosterEntry** tail = &gRoster;
  for (PartyGroup* g = ordered; g;) {
    *tail = g->members;
    while (*tail) tail = &(*tail)->next;
    PartyGroup* next = g->next;
    MEM_FREE(g);
    g = next;
  }
  // Without a party the own entry alone goes to the head, and the other players without one stay
  // where their id sorted them.
  if (ownParty == ROSTER_NO_PARTY && ownEntry && own != ROSTER_NO_ID && Unlink(&gRoster, ownEntry)) {
    ownEntry->next = gRoster;
    gRoster = ownEntry;
  }
}

void RosterToggleFlag1(RosterEntry* e) {
  // The local flag changes first, and the state it ends in is what the server is told.
  const u32 on = ToggleOwn(e, RELATION_CORPSE);
  SendRelation(1, on, e->id);
  PartyPanelRebuild();
}

void RosterToggleFlag2(RosterEntry* e) {
  const u32 on = ToggleOwn(e, RELATION_PERMIT);
  SendRelation(2, on, e->id);
  PartyPanelRebuild();
}

void RosterToggleSquelch(RosterEntry* e) {
  const u32 on = ToggleOwn(e, RELATION_SQUELCH);
  SendRelation(3, on, e->id);
  // The chat ignore list follows the new state and is keyed by the display name, tag included.
  if (ChatIgnoreList* list = ChatGetIgnoreList()) {
    if (on) list->AddIgnore(e->displayName);
    else list->RemoveIgnore(e->displayName);
  }
  PartyPanelRebuild();
}

void RosterToggleHostile(RosterEntry* e) {
  // Checked here as well as in ToggleOwn, because the level is read before that call.
  if (!e) ERROR_HALT(__LINE__);
  // Hostility toward a player below level 9 can only be taken back.
  if (!OwnTest(e, RELATION_HOSTILE) && e->level < 9) return;
  const u32 on = ToggleOwn(e, RELATION_HOSTILE);
  SendRelation(4, on, e->id);
  const RosterEntry* own = RosterGetOwnEntry();
  // Turning hostile on a member of the own party also leaves that party locally; no separate leave
  // message is sent from here.
  if (on && e->partyId != ROSTER_NO_PARTY && own && e->partyId == own->partyId) RosterLeaveParty();
  PartyPanelRebuild();
}

// Changes the local entry alone; RosterLeavePartyAndNotify adds the message to the server.
void RosterLeaveParty() {
  RosterEntry* own = RosterGetOwnEntry();
  if (!own) {
    LogPrintf("roster: no own entry to leave the party with");
    return;
  }
  own->partyId = ROSTER_NO_PARTY;
  own->partyState = 1;
  Changed();
}

void RosterLeavePartyAndNotify() {
  // Tested before anything is done, so no leave message goes out when there is no own entry.
  if (!RosterGetOwnEntry()) {
    LogPrintf("roster: no own entry to leave the party with");
    return;
  }
  RosterLeaveParty();
  SendParty(kActionLeave, OwnId());
}

// Sends the action that fits the entry's state and moves the state on at once, without waiting for
// an answer: 0 invites and becomes 4, 4 cancels and returns to 0, 2 accepts and 3 leaves, both
// ending in 1. A later server update can overwrite it.
void RosterPartyButton(RosterEntry* e) {
  if (!e) return;
  switch (e->partyState) {
    case 0:
      SendParty(kActionInvite, e->id);
      e->partyState = 4;
      break;
    case 1:
      // The panel never shows this button; a press changes nothing.
      LogPrintf("roster: the party button of %s has nothing to do", e->displayName);
      return;
    case 2:
      SendParty(kActionAccept, e->id);
      e->partyState = 1;
      break;
    case 3:
      SendParty(kActionLeave, e->id);
      e->partyState = 1;
      break;
    case 4:
      SendParty(kActionCancel, e->id);
      e->partyState = 0;
      break;
    default:
      // An unknown state sends action 0 and is left as it is.
      SendParty(0, e->id);
      break;
  }
  Changed();
}

u32 GameFlagsGet() { return gGameFlags; }
void GameFlagsSet(u32 flags) { gGameFlags = flags; }
// The argument works inversely: nonzero clears bit 0, zero sets it. From flags 4, an argument of 0
// gives 5, and 1 then gives 4 again.
void GameFlagsSetBit0(u32 clear) { gGameFlags = clear ? gGameFlags & ~1u : gGameFlags | 1u; }
// Bit 1 of the flags, which RosterReorder reads to choose score order over name order.
BOOL GameFlagsScoreMode() { return (gGameFlags >> 1) & 1; }
BOOL GameFlagsHasRequestedValue() { return (gGameFlags >> 8) & 1; }
// Kept apart from the flags word: storing a value does not set bit 8, which
// GameFlagsHasRequestedValue reads.
void GameFlagsSetRequestedValue(u32 value) { gRequestedValue = value; }
u32 GameFlagsGetRequestedValue() { return gRequestedValue; }
