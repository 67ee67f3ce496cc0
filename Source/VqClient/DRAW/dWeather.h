// Environment effects: rain that comes and goes with lightning, snow in the
// fifth act, splashes where rain meets the ground and bubbles on mud. Client
// decoration in screen space, driven by the controlled unit's level and seed
// and the camera's motion; nothing of it reaches the server.
#pragma once

#include "Platform/PlatTypes.h"

struct DataArray;

inline constexpr i32 ENV_PARTICLES = 256;
inline constexpr i32 ENV_SPLASHES = 512;
inline constexpr i32 ENV_BUBBLES = 128;

// A rain drop or a snow flake, in screen pixels.
struct EnvParticle {
  u16 id;
  i32 x, y;
  i32 groundY;
  i32 size;   // rain: streak length 4-12; snow: flake shape 0-7
  i32 speed;  // pixels a game frame before scaling
  u32 phase;  // 0-511, a flake's sway
  u32 landed;
  u32 linger;  // game frames a landed particle stays
  u8 colour;
  u8 alpha;
};
static_assert(sizeof(EnvParticle) == 40);

// A splash or a bubble: screen pixels, or 16.16 game coordinates under
// perspective drawing.
struct EnvSplash {
  u16 id;
  i32 x, y;
  i32 image;
  i32 frame;
  i32 timer;
};
static_assert(sizeof(EnvSplash) == 24);

enum EnvWeatherState : u32 { ENV_OFF = 0, ENV_RISING = 1, ENV_FULL = 2, ENV_FALLING = 3 };

// Game start: the three arrays, no weather.
void EnvInit();
// The first world draw after a loading screen: the level's weather mode,
// durations, colours and the splash and bubble images.
void EnvLoad(i32 level);
// Whether EnvLoad has run since the images were last freed.
u32 EnvIsLoaded();
void EnvFreeImages();
void EnvFree();
// The controlled unit was placed anew: splashes and bubbles go; a nonzero
// flag chooses the weather mode again.
void EnvOnPlayerMoved(u32 flag);
void EnvStartLightning(u32 thunderAllowed);
void EnvSpawnSplash(i32 screenX, i32 screenY, i32 worldX, i32 worldY);
void EnvSpawnBubble(i32 screenX, i32 screenY, i32 worldX, i32 worldY);
// Every drawn frame; the particles move once a game frame.
void EnvUpdate();
// The first draw pass (splashes and bubbles) and the second (weather).
void EnvDrawSplashes();
void EnvDrawWeather();
float EnvGetWeatherIntensity();
u32 EnvIsRainingHere();
u32 EnvIsMudHere();

// For tests and tools: the state of the weather.
struct EnvWeatherView {
  u32 state;
  u32 framesLeft;
  u32 duration;
  i32 maximum;
  i32 target;
  u32 snow;
  u32 forced;
  i32 wind;
  i32 windTarget;
  u32 lightning;
};
EnvWeatherView EnvGetWeather();
DataArray* EnvGetParticles();
DataArray* EnvGetSplashes();
DataArray* EnvGetBubbles();
// Sets the weather state as the cycle does (a forced level takes only 2).
void EnvSetWeatherState(u32 state);
// One game frame of the weather cycle.
void EnvWeatherTick();
// One game frame of the particles, splashes and bubbles, as EnvUpdate runs it.
void EnvGameFrame(u32 rain, u32 mud);
// The drops wanted now (benchmarks: a full sky).
void EnvSetTarget(i32 count);
