// Scripted moments the client draws alone: the server's event effects (0x89),
// the fade to black, the red light over a level, the wave of missiles over a
// level's rooms, the on-screen countdown and the act bosses' deaths.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;

inline constexpr u32 CLIENT_EVENT_FX_SLOTS = 20;

using ClientEventFxFunc = void (*)();
extern const ClientEventFxFunc ClientEventFxTable[CLIENT_EVENT_FX_SLOTS];

// The event of message 0x89; numbers past the table are the caller's fault.
void RunClientEventFx(u32 number);

struct FadeEffectRecord {
  i32 active;
  i32 intensity;
  u8 red, green, blue;
  i32 fadeIn, fadeOut, hold, total;
  i32 frame;
  i32 scale;  // 0 to 128
  i32 levelId;
};
void FadeEffectStart(i32 fadeIn, i32 hold, i32 fadeOut, i32 levelId, BOOL force);
void FadeEffectStep();
const FadeEffectRecord& FadeEffectGet();

// The ambient light a room takes instead of its level's when the colour is
// not black; the intensity.
u32 ClientEventGetLightOverride(GameRoom* room, u8* red, u8* green, u8* blue);
void ClientEventRoomActivated(GameRoom* room);
void ClientEventFrame();
void ClientEventPlayerRoomChanged(GameRoom* room);
void ClientEventReset();
void ClientEventStartCountdown(i32 seconds);
void ClientEventMonster543Init(Unit* unit);
void ClientEventDrawCountdown();

// What the events keep, for the game's own views.
struct ClientEventState {
  i32 waveTimer;
  i32 waveDone;
  i32 redLightOn;
  i32 redLightTimer;
  i32 countdownEnd;
  i32 countdownBoss;
  i32 arrivalArmed;
  i32 arrivalDone;
};
const ClientEventState& ClientEventGetState();

// The act bosses' deaths, by class.
void BossDeathFx45(Unit* boss);
void BossDeathFx156(Unit* boss);
void BossDeathFx211(Unit* boss);
void BossDeathFx229(Unit* boss);
void BossDeathFx242(Unit* boss);
void BossDeathFx243(Unit* boss);
void BossDeathFx256(Unit* boss);
void BossDeathFx267(Unit* boss);
void BossDeathFx284(Unit* boss);
void BossDeathFx366(Unit* boss);
void BossDeathFx479(Unit* boss);
void BossDeathFx540(Unit* boss);
void BossDeathFx544(Unit* boss);
