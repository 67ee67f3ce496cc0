/*
 * Keeps falling drops or flakes, splashes and bubbles in three fixed-size arrays, with the
 * weather's state beside them in gEnv. EnvInit makes the arrays, and EnvLoad then picks mode,
 * durations, colours and images. EnvUpdate gathers camera motion on drawn frames and, when the
 * game frame number changes, runs EnvGameFrame: move the particles, tick the weather cycle, top
 * the count up to its target. The draw calls read the same arrays, but they also count lightning
 * down and release splashes. Random values step the controlled unit's seed, so a roll needs such a
 * unit.
 */
#include "VqClient/DRAW/dWeather.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Corbel/Src/DataArray.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MathText.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/GAME/DebugOverlay.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

constexpr i32 kColours = 12;
constexpr i32 kImages = 4;
constexpr i32 kThunderSound = 202;
constexpr i32 kFlashColour = 255;
constexpr u32 kFlashBlend = 5;
constexpr u32 kSplashBlend = 3;
constexpr i32 kBottomPanel = 47;
constexpr i32 kFifthAct = 4;

struct Weather {
  DataArray* particles = nullptr;
  DataArray* splashes = nullptr;
  DataArray* bubbles = nullptr;
  u32 state = ENV_OFF;
  u32 framesLeft = 0;
  u32 duration = 0;
  i32 maximum = 0;
  i32 target = 0;
  float intensity = 0.0f;
  u32 snow = 0;
  // While nonzero, the weather is pinned to ENV_FULL and EnvSetWeatherState ignores the other
  // states.
  u32 forced = 0;
  u32 flakeBonus = 0;
  i32 wind = 127;
  i32 windTarget = 127;
  i32 windTimer = 0;
  i32 snowWindLow = 42;
  i32 snowWindSpan = 170;
  u32 lightning = 0;
  i32 lightningCountdown = 0;
  i32 lightningDelay = 0;
  u32 lightningPhase = 0;
  u32 thunderAllowed = 1;
  u32 lastRain = 0;
  u32 lastMud = 0;
  u32 lastFrame = 0;
  u32 frameCounter = 0;
  u32 durationLow[4] = {};
  u32 durationSpan[4] = {};
  u8 rain[3][kColours] = {};
  u8 rainAlpha[3] = {};
  u8 snowGrey[kColours] = {};
  u8 snowGrey2[kColours] = {};
  CelFile* splashImages[kImages] = {};
  u32 splashFrames[kImages] = {};
  CelFile* bubbleImages[kImages] = {};
  u32 bubbleFrames[kImages] = {};
  u32 loaded = 0;
  bool windRolled = false;
  i32 lastOriginX = 0, lastOriginY = 0;
  // Summed over drawn frames and set back to 0 by EnvGameFrame, since several draws can fall into
  // one game frame.
  i32 cameraDx = 0, cameraDy = 0;
  bool originKnown = false;
};
Weather gEnv;

// Offsets (dx1, dy1, dx2, dy2) of a flake's two strokes: rows size and size + 1.
constexpr i32 kFlake[9][4] = {{0, 0, 0, 1},  {-1, -1, 0, 0}, {0, -1, 0, 1},  {1, 0, -1, 1},  {1, 0, 0, 1},
                              {2, -1, -1, 1}, {1, 1, -2, -1}, {2, 1, -2, -1}, {2, -1, -2, 2}};

Unit* Control() { return GetPlayerUnit(); }

// Halts without a controlled unit, so a roll must come after a check that there is one.
SeedRecord* Seed() {
  Unit* control = Control();
  if (!control) ERROR_HALT(__LINE__);
  return &control->tSeed;
}
// low + roll mod span, on the controlled unit's seed.
i32 Roll(i32 low, i32 span) { return span > 0 ? SeedRollRange(Seed(), low, span) : low; }
// For n = 0 it gives 0 and leaves the seed alone, so it needs no controlled unit then.
u32 RollMod(u32 n) { return n ? SeedRoll(Seed(), static_cast<i32>(n)) : 0; }

i32 ControlLevel() {
  Unit* control = Control();
  GameRoom* room = control ? UnitGetRoom(control) : nullptr;
  return room ? DungeonGetLevelId(room) : 0;
}
const LevelsRecord* ControlLevelRow() {
  const i32 level = ControlLevel();
  return level ? DataTablesGetLevelsRecord(level) : nullptr;
}

void ScreenSize(i32* width, i32* height) {
  *width = 640;
  *height = 480;
  VqGfxGetResolutionSize(VqGfxGetResolution(), width, height);
}

// The part of the screen the weather is drawn in: above the control panel,
// beside an open side panel.
void VisibleView(i32* left, i32* right, i32* bottom) {
  i32 width = 0, height = 0;
  ScreenSize(&width, &height);
  *left = 0;
  *right = width;
  *bottom = height - kBottomPanel;
  // An open side panel takes half the width. At 640 x 480 with shift mode 1 the view is x 0-319
  // and y 0-432, as right and bottom are exclusive.
  const u32 shift = ViewGetShiftMode();
  if (shift == 1) *right -= (width / 4) * 2;
  if (shift == 2) *left += (width / 4) * 2;
}
bool Visible(i32 x, i32 y) {
  i32 left = 0, right = 0, bottom = 0;
  VisibleView(&left, &right, &bottom);
  return x >= left && x < right && y >= 0 && y < bottom;
}

// Slots without a record are skipped. The bound is read anew at every step, so f may release the
// record it is given or add others; one added at a higher index is visited in the same pass.
template <typename F>
void ForEach(DataArray* array, F f) {
  if (!array) return;
  for (i32 i = 0; i <= array->nHighestUsed; ++i) {
    const i32 handle = i << 16;
    if (void* r = DataArrayGet(array, handle)) f(r, handle);
  }
}
void Empty(DataArray* array) {
  if (array && array->nUsedCount) DataArrayReset(array);
}
i32 Count(DataArray* array) { return array ? array->nUsedCount : 0; }

// Sets wind and target alike, so no swing starts here. The rolls give a timer of 125-499, a
// lightning delay of 500-1999 and a wind of 92-162; without a unit there is no seed, and values
// from the middle of those ranges serve.
void RollWind() {
  if (Control()) {
    gEnv.windTimer = 125 + static_cast<i32>(RollMod(375));
    gEnv.lightningDelay = 500 + static_cast<i32>(RollMod(1500));
    gEnv.wind = gEnv.windTarget = 92 + static_cast<i32>(RollMod(71));
  } else {
    gEnv.windTimer = 312;
    gEnv.lightningDelay = 1250;
    gEnv.wind = gEnv.windTarget = 127;
  }
}

void SetSnow(u32 on, u32 clear) {
  if (on) gEnv.lightning = 0;
  else gEnv.forced = 0;
  // Particles cannot change kind: a rain drop's size can reach 11, which is no flake shape, and
  // linger and colour differ too. A change of mode therefore drops them all.
  if (on != gEnv.snow || clear) {
    Empty(gEnv.particles);
    if (Count(gEnv.particles) != 0) ERROR_HALT(__LINE__);
  }
  gEnv.snow = on;
}

// Decides between rain and snow. On levels 109-112 a roll of 0-24 gives rain and 25-99 snow;
// elsewhere in the fifth act chance is 0, so it snows. A nonzero force makes it snow there
// whatever the roll, and clears the particles on screen.
void ChooseWeatherMode(u32 force) {
  Unit* control = Control();
  if (!control || !UnitGetRoom(control)) return;
  const i32 level = ControlLevel();
  if (DungeonGetActFromLevelId(level) == kFifthAct) {
    // Rolled first because ENV_FULL below sets a fixed wind on levels 120 and 121, which a later
    // roll would replace.
    RollWind();
    u32 chance = 0, forced = 0;
    if (level >= 109 && level <= 112) {
      gEnv.flakeBonus = 0;
      chance = 25;
    }
    if (level == 120 || level == 121) {
      forced = 1;
      gEnv.flakeBonus = 1;
    }
    if (level == 117) gEnv.flakeBonus = 1;
    if (RollMod(100) >= chance || force) {
      gEnv.forced = forced;
      if (forced) EnvSetWeatherState(ENV_FULL);
      SetSnow(1, force);
      return;
    }
    gEnv.forced = 0;
    SetSnow(0, 0);
    return;
  }
  gEnv.forced = 0;
  SetSnow(0, 0);
  RollWind();
}

void ApplyLevelWeather() {
  const i32 level = ControlLevel();
  if (level >= 109 && level <= 112) {
    gEnv.snowWindLow = 42;
    gEnv.snowWindSpan = 170;
    gEnv.maximum = gEnv.target = Roll(32, 56);
  } else if (level == 117) {
    gEnv.snowWindLow = 170;
    gEnv.snowWindSpan = 56;
    gEnv.maximum = gEnv.target = Roll(32, 112);
  } else if (level == 120 || level == 121) {
    gEnv.snowWindLow = gEnv.snowWindSpan = 28;
    gEnv.wind = gEnv.windTarget = 28;
    gEnv.maximum = gEnv.target = 256;
  } else {
    // Rain goes to the maximum rolled in ENV_RISING, so the count does not jump between the two
    // states.
    gEnv.target = gEnv.maximum;
    gEnv.lightning = 0;
    if (!gEnv.snow) SeedStep(Seed());
  }
}

u8 Channel(i32 v) { return static_cast<u8>(v); }

void BuildColours() {
  for (i32 k = 0; k < kColours; ++k) {
    const i32 a = 80 * k / 6, b = 40 * k / 6, c = 24 * k / 6;
    gEnv.rain[0][k] = VqWinGetNearestPaletteIndex(Channel(98 - a), Channel(123 - a), Channel(98 - a));
    gEnv.rain[1][k] = VqWinGetNearestPaletteIndex(Channel(45 - b), Channel(55 - b), Channel(45 - b));
    gEnv.rain[2][k] = VqWinGetNearestPaletteIndex(Channel(25 - c), Channel(30 - c), Channel(25 - c));
    gEnv.snowGrey[k] = VqWinGetNearestPaletteIndex(Channel(120 + a), Channel(120 + a), Channel(120 + a));
    gEnv.snowGrey2[k] = VqWinGetNearestPaletteIndex(Channel(a - 86), Channel(a - 86), Channel(a - 86));
  }
  gEnv.rainAlpha[0] = 127;
  gEnv.rainAlpha[1] = gEnv.rainAlpha[2] = 255;
}

i32 TimeOfDay() {
  WorldAct* act = ClientGetCurrentAct();
  const i32 t = act ? EnvGetTimeOfDay(act, nullptr) : 0;
  return t >= 0 && t <= 3 ? t : 0;
}
// Rain colour rows by time of day: 0 bright, 1 and 3 dim, 2 dark.
u32 RainRow(i32 time) { return time == 0 ? 0 : time == 2 ? 2 : 1; }

void SpawnParticle() {
  const i32 record = DataArrayAlloc(gEnv.particles);
  if (record < 0) return;
  auto* p = static_cast<EnvParticle*>(DataArrayGet(gEnv.particles, record));
  i32 width = 0, height = 0;
  ScreenSize(&width, &height);
  // The ground lies between y 40 and the last row above the panel: at height 480 depth is 393,
  // giving 40-432. The floor of 1 protects the divisions by depth below.
  const i32 depth = height - 87 > 0 ? height - 87 : 1;
  p->x = Roll(0, width);
  p->groundY = Roll(40, depth);
  p->y = Roll(-20, p->groundY + 20);
  p->phase = RollMod(0x7FFFFFFF) & 511;
  p->landed = 0;
  // 0 at the highest ground line and just under 1 at the lowest; particles that land lower on the
  // screen are bigger and faster.
  const float f = static_cast<float>(p->groundY - 40) / static_cast<float>(depth);
  const i32 time = TimeOfDay();
  if (gEnv.snow) {
    p->linger = 1;
    p->speed = 8 + static_cast<i32>(28.0f * f);
    // The first term is at most 6 (392 * 7 / 393 at height 480), so a bonus of 1 still stays
    // within the shapes 0-7.
    p->size = (p->groundY - 40) * 7 / depth + static_cast<i32>(gEnv.flakeBonus);
    if (p->size < 0 || p->size > 7) ERROR_HALT(__LINE__);
    // Spreads sizes 0-7 over shades 0-10. In snowGrey a smaller index there is a darker grey, so
    // dividing it dims the flakes by time of day.
    const i32 i = p->size * 12 / 8;
    const VideoMode mode = VqGfxGetVideoMode();
    const bool software = (mode >= 1 && mode <= 3) || mode == 6;
    if (!software) p->colour = gEnv.snowGrey2[i];
    else p->colour = gEnv.snowGrey[time == 0 ? i : time == 2 ? i / 4 : i / 2];
    static constexpr u8 kSnowAlpha[4] = {200, 160, 80, 160};
    p->alpha = kSnowAlpha[time];
  } else {
    const u32 row = RainRow(time);
    p->colour = gEnv.rain[row][RollMod(kColours)];
    p->alpha = gEnv.rainAlpha[row];
    p->size = 4 + static_cast<i32>(8.0f * f);
    p->speed = 15 + static_cast<i32>(15.0f * f);
    p->linger = 3;
  }
}

void UpdateParticles() {
  i32 width = 0, height = 0;
  ScreenSize(&width, &height);
  const float cosine = MathGetCos(gEnv.wind), sine = MathGetSin(gEnv.wind);
  // Snow moves slower the less sideways the wind blows, down to a quarter; rain goes from 0.85 to
  // full speed as intensity rises to 1.
  const float scale = gEnv.snow ? std::fmax(std::fabs(cosine), 0.25f) : 0.85f + 0.15f * gEnv.intensity;
  ForEach(gEnv.particles, [&](void* r, i32 handle) {
    auto* p = static_cast<EnvParticle*>(r);
    const i32 v = static_cast<i32>(static_cast<float>(p->speed) * scale);
    i32 dx = static_cast<i32>(cosine * static_cast<float>(v));
    p->y += static_cast<i32>(sine * static_cast<float>(v)) - gEnv.cameraDy;
    if (p->y > p->groundY) p->landed = 1;
    if (p->landed) {
      // A drop with linger 3 stays for the frame it lands and two more, and is released in the
      // next one.
      if (p->linger == 0) {
        DataArrayRelease(gEnv.particles, handle);
        // Replaced at once while below the target; when the target sinks, the count thins out as
        // particles land.
        if (Count(gEnv.particles) < gEnv.target) SpawnParticle();
        return;
      }
      p->speed = 0;
      dx = 0;
      --p->linger;
    } else if (gEnv.snow) {
      // Sways a flake by up to 2 pixels to either side, once in 25 game frames; phase keeps the
      // flakes out of step.
      dx += static_cast<i32>(2.0f * MathGetSin(static_cast<i32>((gEnv.frameCounter * 512 / 25 + p->phase) & 511)));
    }
    p->x += dx - gEnv.cameraDx;
    // Brings x back into 0 to width - 1 from either side: at width 640, -5 becomes 635. The added
    // width is needed because % keeps the sign.
    if (width > 0) p->x = ((p->x % width) + width) % width;
  });
  ++gEnv.frameCounter;
}

void UpdateSplashArray(DataArray* array, const u32* frames) {
  ForEach(array, [&](void* r, i32 handle) {
    auto* s = static_cast<EnvSplash*>(r);
    if (!VqGfxIsPerspectiveOn()) {
      s->x -= gEnv.cameraDx;
      s->y -= gEnv.cameraDy;
    }
    // An image frame lasts two game frames. An image that failed to load has 0 frames, so its
    // splash goes at the first step.
    if (--s->timer < 1) {
      ++s->frame;
      s->timer = 2;
      if (s->image < 0 || s->image >= kImages || static_cast<u32>(s->frame) >= frames[s->image])
        DataArrayRelease(array, handle);
    }
  });
}

void UpdateCountAndWind() {
  while (Count(gEnv.particles) < gEnv.target && Count(gEnv.particles) < ENV_PARTICLES) SpawnParticle();
  // The wind nears its target by 1 a frame in snow and 2 in rain. Both lines below stop on the
  // target rather than pass it, so the wind cannot swing around it.
  const i32 step = gEnv.snow ? 1 : 2;
  if (gEnv.wind < gEnv.windTarget) gEnv.wind = gEnv.wind + step > gEnv.windTarget ? gEnv.windTarget : gEnv.wind + step;
  if (gEnv.wind > gEnv.windTarget) gEnv.wind = gEnv.wind - step < gEnv.windTarget ? gEnv.windTarget : gEnv.wind - step;
  if (--gEnv.windTimer <= 0) {
    if (gEnv.snow) {
      gEnv.windTimer = 250 + static_cast<i32>(RollMod(875));
      gEnv.windTarget = Roll(gEnv.snowWindLow, gEnv.snowWindSpan);
    } else {
      gEnv.windTimer = 125 + static_cast<i32>(RollMod(375));
      gEnv.windTarget = 92 + static_cast<i32>(RollMod(71));
    }
  }
  // The delay runs down during lightning alone, as && stops first. The 1 asks the next
  // EnvDrawWeather for a flash.
  if (gEnv.lightning && --gEnv.lightningDelay <= 0) gEnv.lightningCountdown = 1;
}

void DrawParticles() {
  const float cosine = MathGetCos(gEnv.wind), sine = MathGetSin(gEnv.wind);
  ForEach(gEnv.particles, [&](void* r, i32) {
    const auto* p = static_cast<const EnvParticle*>(r);
    if (gEnv.snow) {
      if (p->size < 0 || p->size > 7 || !Visible(p->x, p->y)) return;
      // Row size + 1 goes up to 8, which is why kFlake has nine rows for eight shapes.
      for (i32 row = p->size; row <= p->size + 1; ++row) {
        const i32* o = kFlake[row];
        DrawLine(p->x + o[0], p->y + o[1], p->x + o[2], p->y + o[3], p->colour, p->alpha);
      }
      return;
    }
    if (p->landed) {
      if (Visible(p->x, p->y)) DrawLine(p->x, p->y, p->x, p->y, p->colour, p->alpha);
      return;
    }
    i32 dx = static_cast<i32>(cosine * static_cast<float>(p->size));
    i32 dy = static_cast<i32>(sine * static_cast<float>(p->size));
    // A streak that would pass the ground ends on it, shortened alike.
    if (p->y + dy > p->groundY && dy > 0) {
      // Both parts shrink in proportion: dx 2, dy 10 and 5 pixels left to the ground give dx 1, dy
      // 5. The test of dy > 0 also guards the division.
      const i32 cut = p->groundY - p->y;
      dx = dx * cut / dy;
      dy = cut;
    }
    if (Visible(p->x, p->y) || Visible(p->x + dx, p->y + dy))
      DrawLine(p->x, p->y, p->x + dx, p->y + dy, p->colour, p->alpha);
  });
}

void DrawSplashArray(DataArray* array, CelFile* const* images) {
  ForEach(array, [&](void* r, i32 handle) {
    const auto* s = static_cast<const EnvSplash*>(r);
    if (s->image < 0 || s->image >= kImages || !images[s->image]) return;
    CelContext c{};
    c.hCel = images[s->image];
    c.nFrame = static_cast<u32>(s->frame);
    if (!VqGfxIsPerspectiveOn()) {
      // Kept in screen points of the shifted view, moved with its origin.
      if (Visible(s->x, s->y)) DrawImage(&c, s->x, s->y, 0xFFFFFFFF, kSplashBlend, nullptr);
      return;
    }
    i32 sx = 0, sy = 0;
    // Drawing also cleans up here: a splash out of range, off screen or refused by DrawImage is
    // released, which frees its slot for new ones.
    if (!VqGfxProjectPointInRange(s->x, s->y)) {
      DataArrayRelease(array, handle);
      return;
    }
    PerspectiveProject(s->x, s->y, 0, &sx, &sy);
    if (!Visible(sx, sy) || !DrawImage(&c, sx, sy, 0xFFFFFFFF, kSplashBlend, nullptr)) DataArrayRelease(array, handle);
  });
}

void DrawFlash() {
  i32 left = 0, right = 0, bottom = 0;
  VisibleView(&left, &right, &bottom);
  DrawFilledRect(left, 0, right, bottom, kFlashColour, kFlashBlend);
}

void LoadImages() {
  for (i32 i = 0; i < kImages; ++i) {
    char name[64];
    std::snprintf(name, sizeof(name), "%s\\UncompOverlays\\Rain%d", "DATA\\GLOBAL", i + 1);
    gEnv.splashImages[i] = LoadArchiveFile(name, 0);
    gEnv.splashFrames[i] = gEnv.splashImages[i] ? VqCMPCelFileGetFramesPerDir(gEnv.splashImages[i]) : 0;
    std::snprintf(name, sizeof(name), "%s\\UncompOverlays\\bubble%d", "DATA\\GLOBAL", i + 1);
    gEnv.bubbleImages[i] = LoadArchiveFile(name, 0);
    gEnv.bubbleFrames[i] = gEnv.bubbleImages[i] ? VqCMPCelFileGetFramesPerDir(gEnv.bubbleImages[i]) : 0;
  }
}

DataArray* MakeArray(const char* name, i32 count, i32 size) {
  DataArray* a = DataArrayCreate(name, count, size);
  if (!a) ERROR_HALT(__LINE__);
  DataArrayInit(a);
  return a;
}

void SpawnInto(DataArray* array, i32 x, i32 y, i32 image) {
  const i32 record = DataArrayAlloc(array);
  if (record < 0) return;
  auto* s = static_cast<EnvSplash*>(DataArrayGet(array, record));
  s->x = x;
  s->y = y;
  s->image = image;
  s->frame = 0;
  s->timer = 2;
}

}  // namespace

void EnvInit() {
  EnvFree();
  gEnv.particles = MakeArray("Environment Particles", ENV_PARTICLES, sizeof(EnvParticle));
  gEnv.splashes = MakeArray("Environment Splashes", ENV_SPLASHES, sizeof(EnvSplash));
  gEnv.bubbles = MakeArray("Environment Bubbles", ENV_BUBBLES, sizeof(EnvSplash));
  gEnv.target = 0;
  gEnv.snowWindLow = 42;
  gEnv.snowWindSpan = 170;
  gEnv.lightning = 0;
  gEnv.lastFrame = 0;
  gEnv.originKnown = false;
}

void EnvLoad(i32 level) {
  ChooseWeatherMode(1);
  if (!gEnv.windRolled) {
    RollWind();
    gEnv.windRolled = true;
  }
  const i32 act = DungeonGetActFromLevelId(level);
  // Acts count from 0 here, so the third and fifth get a longer full period: 9000-11999 game
  // frames instead of 3000-5999.
  const u32 fullLow = act == 2 || act == 4 ? 9000 : 3000;
  const u32 lows[4] = {7500, 250, fullLow, 125}, spans[4] = {7500, 250, 3000, 50};
  for (u32 s = 0; s < 4; ++s) {
    gEnv.durationLow[s] = lows[s];
    gEnv.durationSpan[s] = spans[s];
  }
  BuildColours();
  // Gives back the previous images before LoadImages overwrites the pointers. It also clears
  // loaded, which is why that is set at the end.
  EnvFreeImages();
  LoadImages();
  gEnv.intensity = 0.0f;
  gEnv.loaded = 1;
}

u32 EnvIsLoaded() { return gEnv.loaded; }

void EnvFreeImages() {
  for (i32 i = 0; i < kImages; ++i) {
    if (gEnv.splashImages[i]) FreeArchiveFile(gEnv.splashImages[i]);
    if (gEnv.bubbleImages[i]) FreeArchiveFile(gEnv.bubbleImages[i]);
    gEnv.splashImages[i] = gEnv.bubbleImages[i] = nullptr;
    gEnv.splashFrames[i] = gEnv.bubbleFrames[i] = 0;
  }
  gEnv.loaded = 0;
}

void EnvFree() {
  EnvFreeImages();
  DataArrayFree(gEnv.particles);
  DataArrayFree(gEnv.splashes);
  DataArrayFree(gEnv.bubbles);
  const bool rolled = gEnv.windRolled;
  gEnv = Weather{};
  gEnv.windRolled = rolled;  // once per process
}

void EnvOnPlayerMoved(u32 flag) {
  Empty(gEnv.splashes);
  Empty(gEnv.bubbles);
  if (flag) ChooseWeatherMode(flag);
}

void EnvStartLightning(u32 thunderAllowed) {
  // A call during lightning changes nothing. Otherwise the next EnvDrawWeather flashes, and a
  // thunderAllowed of 0 silences the first thunder alone.
  if (gEnv.lightning) return;
  gEnv.lightning = 1;
  gEnv.lightningCountdown = 1;
  gEnv.lightningPhase = 0;
  gEnv.thunderAllowed = thunderAllowed;
}

void EnvSetWeatherState(u32 state) {
  if (state > ENV_FALLING) ERROR_HALT(__LINE__);
  if (gEnv.forced && state != ENV_FULL) return;
  if (!Control()) ERROR_HALT(__LINE__);
  gEnv.state = state;
  switch (state) {
    case ENV_OFF:
      gEnv.target = 0;
      break;
    case ENV_RISING:
      // The mode is chosen anew in each cycle, so levels 109-112 can switch between rain and snow.
      ChooseWeatherMode(0);
      gEnv.maximum = Roll(32, 224);
      break;
    case ENV_FULL:
      ApplyLevelWeather();
      break;
    case ENV_FALLING:
      gEnv.lightning = 0;
      break;
  }
}

void EnvWeatherTick() {
  if (gEnv.forced && gEnv.state != ENV_FULL) {
    gEnv.state = ENV_FULL;
    ApplyLevelWeather();
    return;
  }
  if (gEnv.framesLeft == 0) {
    const u32 next = (gEnv.state + 1) % 4;
    gEnv.duration = gEnv.durationLow[next] + RollMod(gEnv.durationSpan[next]);
    gEnv.framesLeft = gEnv.duration;
    EnvSetWeatherState(next);
  }
  if (gEnv.framesLeft) --gEnv.framesLeft;
  // With duration 400, 300 frames left and a maximum of 200, rising wants 100 * 200 / 400 = 50
  // particles and falling 150. As framesLeft has just been counted down, the last frame reaches
  // the maximum or 0. The test guards the division.
  if (gEnv.duration) {
    if (gEnv.state == ENV_RISING)
      gEnv.target = static_cast<i32>(static_cast<i64>(gEnv.duration - gEnv.framesLeft) * gEnv.maximum / gEnv.duration);
    if (gEnv.state == ENV_FALLING)
      gEnv.target = static_cast<i32>(static_cast<i64>(gEnv.maximum) * gEnv.framesLeft / gEnv.duration);
  }
  gEnv.intensity = static_cast<float>(gEnv.target) / 256.0f;
}

void EnvUpdate() {
  Unit* control = Control();
  const LevelsRecord* row = control ? ControlLevelRow() : nullptr;
  // Snow depends on nRain too: without it EnvGameFrame neither moves nor spawns flakes.
  const u32 rain = row && row->nRain ? 1 : 0, mud = row && row->nMud ? 1 : 0;
  if (gEnv.lastRain && !rain) {
    Empty(gEnv.particles);
    Empty(gEnv.splashes);
  }
  if (gEnv.lastMud && !mud) Empty(gEnv.bubbles);
  gEnv.lastRain = rain;
  gEnv.lastMud = mud;
  // A level change leaves the client without a controlled unit for a while.
  if (!control || !gEnv.particles) return;
  // The camera's motion since the particles last moved.
  const i32 ox = ViewGetOriginX(), oy = ViewGetOriginY();
  // The first call after EnvInit has no earlier origin to compare with; without the test the
  // particles would jump.
  if (gEnv.originKnown) {
    gEnv.cameraDx += ox - gEnv.lastOriginX;
    gEnv.cameraDy += oy - gEnv.lastOriginY;
  }
  gEnv.lastOriginX = ox;
  gEnv.lastOriginY = oy;
  gEnv.originKnown = true;
  const u32 frame = ClientGetGameFrame();
  // The motion gathered so far stays in cameraDx and cameraDy until the game frame advances.
  if (frame == gEnv.lastFrame) return;
  gEnv.lastFrame = frame;
  EnvGameFrame(rain, mud);
}

void EnvGameFrame(u32 rain, u32 mud) {
  if (rain) {
    // Particles move before the tick, so landed ones are replaced against the previous target;
    // UpdateCountAndWind then fills up to the new one.
    if (Count(gEnv.particles)) UpdateParticles();
    UpdateSplashArray(gEnv.splashes, gEnv.splashFrames);
    EnvWeatherTick();
    UpdateCountAndWind();
  } else {
    gEnv.intensity = 0.0f;
  }
  if (mud) UpdateSplashArray(gEnv.bubbles, gEnv.bubbleFrames);
  // Cleared last, as particles, splashes and bubbles all use the motion.
  gEnv.cameraDx = gEnv.cameraDy = 0;
}

void EnvSpawnSplash(i32 sx, i32 sy, i32 wx, i32 wy) {
  if (!Control() || !gEnv.splashes) return;
  if (!VqGfxIsPerspectiveOn()) {
    // Scatters over a diamond 80 pixels high: w is 0 at r = 0, 40 at r = 20 and 80 at r = 40, and
    // the sideways offset runs from -w to w - 1.
    const i32 r = Roll(0, 80);
    const i32 w = 80 - 2 * std::abs(r - 40);
    SpawnInto(gEnv.splashes, sx + Roll(-w, 2 * w), sy + r, 2 + static_cast<i32>(RollMod(0x7FFFFFFF) & 1));
  } else {
    const i32 x = Roll(0, 5) * 65536 + wx;
    const i32 y = Roll(0, 5) * 65536 + wy;
    SpawnInto(gEnv.splashes, x, y, 2 + static_cast<i32>(RollMod(0x7FFFFFFF) & 1));
  }
}

void EnvSpawnBubble(i32 sx, i32 sy, i32 wx, i32 wy) {
  if (!Control() || !gEnv.bubbles) return;
  if (!VqGfxIsPerspectiveOn()) {
    const i32 r = Roll(0, 80);
    const i32 w = 80 - 2 * std::abs(r - 40);
    SpawnInto(gEnv.bubbles, sx + Roll(-w, 2 * w), sy + r - 30, 2);
  } else {
    const i32 x = (Roll(0, 5) - 2) * 65536 + wx;
    const i32 y = (Roll(0, 5) - 2) * 65536 + wy;
    SpawnInto(gEnv.bubbles, x, y, 2);
  }
}

void EnvDrawSplashes() {
  if (Count(gEnv.splashes)) DrawSplashArray(gEnv.splashes, gEnv.splashImages);
  if (Count(gEnv.bubbles)) DrawSplashArray(gEnv.bubbles, gEnv.bubbleImages);
}

void EnvDrawWeather() {
  // Flashes come in pairs: phase 0 plans the second one 3 game frames later, phase 1 plans the
  // next pair 500-1999 frames on and plays the thunder.
  if (gEnv.lightning && gEnv.lightningCountdown) {
    if (--gEnv.lightningCountdown == 0) {
      if (gEnv.lightningPhase == 0) {
        gEnv.lightningDelay = 3;
        gEnv.lightningPhase = 1;
      } else {
        gEnv.lightningDelay = Control() ? Roll(500, 1500) : 1250;
        gEnv.lightningPhase = 0;
        if (!gEnv.thunderAllowed) {
          gEnv.thunderAllowed = 1;
        } else if (Control()) {
          const SoundHandle h = SoundPlayAtUnit(kThunderSound, nullptr, static_cast<u32>(Roll(25, 50)), 0, 0);
          const i32 dx = Roll(-200, 400), dy = Roll(-200, 400);
          if (h) SoundSetPosition(h, dx, dy, 0);
        }
      }
    }
    // A slow machine is spared the flash (the debug overlay counts the frames).
    if (ClientGetDrawnFramesPerSecond() >= 10) {
      DrawFlash();
      return;
    }
  }
  const LevelsRecord* row = ControlLevelRow();
  if (row && row->nRain && Count(gEnv.particles) && VqGfxGetLightQuality() == 0) DrawParticles();
}

float EnvGetWeatherIntensity() { return gEnv.intensity; }

u32 EnvIsRainingHere() {
  const LevelsRecord* row = ControlLevelRow();
  return row && row->nRain ? 1 : 0;
}

u32 EnvIsMudHere() {
  const LevelsRecord* row = ControlLevelRow();
  return row && row->nMud ? 1 : 0;
}

EnvWeatherView EnvGetWeather() {
  return {gEnv.state, gEnv.framesLeft, gEnv.duration, gEnv.maximum, gEnv.target,
          gEnv.snow,  gEnv.forced,     gEnv.wind,     gEnv.windTarget, gEnv.lightning};
}
void EnvSetTarget(i32 count) {
  // Sets maximum as well, so a falling state scales down from this count; the next ENV_RISING
  // rolls a new one.
  gEnv.maximum = gEnv.target = count;
  gEnv.intensity = static_cast<float>(count) / 256.0f;
}
DataArray* EnvGetParticles() { return gEnv.particles; }
DataArray* EnvGetSplashes() { return gEnv.splashes; }
DataArray* EnvGetBubbles() { return gEnv.bubbles; }
