// The client's player units: set-up and release, the stat callback, the mode
// commands that server messages and the player's own requests carry, the
// per-frame update by the player mode table, the clicks of the controlled
// player and the requests they send with the local mode started first.
#pragma once

#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitMode.h"

struct Skill;

// Whether the controlled unit stands in a room (the frame draws only then).
bool PlayerUnitHasRoom(Unit* unit);

// One row of the player mode table.
struct PlayerModeRow {
  u32 move;       // 0 none, 1 every frame, 2 while the used skill moves
  u32 animation;  // 0 loop, 1 until finished, 2 then hold, 3 frame 1 and hold
  u32 end;        // 0 never, 1 at the path's end, 2 or 3 at the animation's end
};
extern const PlayerModeRow PlayerClientModeTable[20];

// ---- the unit (created in `mode`: 0 and 17 lie as corpses) ----
void PlayerClientInit(Unit* unit, GameRoom* room, i32 x, i32 y, u32 mode);
void PlayerClientFree(Unit* unit);
void PlayerClientStatCallback(Unit* unit, u32 statWord, i32 value);
i32 PlayerClientModeFromMessage(u32 command, Unit* unit, ClientModeParams* params, i32 flag);
void PlayerClientUpdate(Unit* unit);
void PlayerClientPlaceAt(Unit* unit, GameRoom* room, i32 x, i32 y);
void PlayerClientRestoreMode(Unit* unit, u32 mode, i32 report);
// A dead player's corpse (server message 0x74 with its flag set): the player
// not yet dead falls; for the controlled unit the corpse lies where the
// player is, facing as it does, and the player's worn items leave it.
void PlayerClientTakeCorpse(u32 playerId, u32 corpseId);
// The neutral and walk modes of the unit's room: 5 and 6 in town, else 1 and 2.
u32 PlayerNeutralMode(Unit* unit);
u32 PlayerWalkMode(Unit* unit);
// The in-town flag of the controlled player.
i32 PlayerClientInTown();

// ---- pending interaction ----
void PlayerSetPendingInteraction(u32 action, Unit* unit, u32 type, u32 id);
void PlayerClearPendingInteraction(Unit* unit);

// ---- skills ----
void PlayerCompleteUsedSkill(Unit* unit, i32 controlled);
// The reason code of the usable check (0 and 5 usable); a skill with
// AttackNoMana refused for mana or weapon becomes the player's skill 0.
i32 PlayerSkillUsableReason(Unit* unit, Skill** skill);
i32 PlayerCheckSkillUsable(Unit* unit, ClientModeParams* params);
i32 PlayerSkillRange(Unit* unit, Skill* skill);

// ---- clicks and requests ----
enum : u32 {
  CLICK_LEFT = 0x1,
  CLICK_RIGHT = 0x2,
  CLICK_PRESS = 0x4,
  CLICK_HELD = 0x8,
  CLICK_RELEASE = 0x10,
  CLICK_STAND_STILL = 0x20,
  CLICK_RUN = 0x40,
};
// Modifier flags of a click.
enum : u32 { CLICK_MOD_STAND_STILL = 4, CLICK_MOD_RUN = 8 };
// kind: 0 left press, 1 left held, 2 left release, 3-5 the right button's.
i32 PlayerHandleClick(u32 kind, i32 x, i32 y, u32 flags);
// Called once a frame: the next click may act.
void PlayerClickFrameReset();
// Forgets the click state between games.
void PlayerClickReset();
void ClientRequestAction(u32 action, Unit* player, i32 a, i32 b);
void ClientUnitInteract(u32 type, u32 id);
// The controlled unit's pending interaction, fired once a frame.
void ClientUpdatePlayerMode();
// Test seam: a hook that takes the controlled player's clicks instead (null
// gives them back to the player).
using PlayerClickHook = i32 (*)(u32 kind, i32 x, i32 y, u32 flags);
void PlayerSetClickHookForTest(PlayerClickHook hook);
