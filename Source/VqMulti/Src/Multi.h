// The lobby module's run, its main loop and frame step, the realm request
// state machine and the restoring of the realm connection.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqMulti/Src/MultiModule.h"

// What the realm request state machine waits for.
enum : u32 {
  MULTI_REQUEST_IDLE = 0,
  MULTI_REQUEST_CREATE = 1,  // a realm create-game request is out
  MULTI_REQUEST_JOIN = 2,    // a realm join-game request is out
  MULTI_REQUEST_LIST = 3,    // the game list pane is open
};
// Periods of the frame step's timers and the join's give-up time.
inline constexpr u32 MULTI_SERVICE_TIMER_MS = 15000, MULTI_LIST_TIMER_MS = 15000, MULTI_INFO_TIMER_MS = 1000;
inline constexpr u32 MULTI_JOIN_TIMEOUT_MS = 30000;

// The next realm request id: one more than the last, never 0.
u16 MultiNextRequest();
// The mode the last run returned.
u32 MultiGetNextMode();
StartOptions* MultiGetOptions();
// The online client of the run (null without one), and whether it is still
// logged on.
struct GhClientInterface;
const GhClientInterface* MultiClient();
bool MultiLoggedOn();

// Next mode 4 and the message loop stopped.
void MultiLeaveToLauncher();
// Next mode 1 (the client hosts or joins) and the message loop stopped.
void MultiLeaveToClient();
// A nested message loop whose frames end it once `over` holds.
void MultiWait(bool (*over)());
// One frame of the lobby's loop; true when it did work worth another frame.
bool MultiFrameStep();
// The realm connection back up (or none needed); false when it is not.
bool MultiRestoreRealm();
// The periodic realm check: the buttons back after a good one, the lost
// connection told after a bad one.
void MultiRealmCheck(bool lost);

u32 MultiGetRequestState();
void MultiSetRequestState(u32 state);
// A realm request went out: the state that waits for it and its id.
void MultiRequestSent(u32 state, u16 id);
u16 MultiGetPendingRequestId();
void MultiSetPendingInfoId(u16 id);
// The join's wait began (0: none).
void MultiSetJoinStartTime(u32 tick);
// 1 from entry until the player enters chat from the waiting room.
u32 MultiInWaitingRoom();
void MultiSetWaitingRoom(u32 on);
u32 MultiIsOpenCharacter();
// A hardcore character that died may chat but neither create nor join.
bool MultiIsHardcoreDead();
// Set by the Cancel button of the realm-restore wait.
void MultiRestoreCancel();

// A test's fresh start: the counter, the timers and the state at their
// first values.
void MultiResetForTest();
// A test's entry without the loop: the options and client kept as a run
// keeps them.
void MultiBeginForTest(StartOptions* options);
