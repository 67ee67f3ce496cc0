// The view and camera: light ramps, the view record, the world pass order,
// the screen shake and its rumble.
#include "VqClient/DRAW/dWeather.h"
#include "VqClient/GAME/View.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

namespace {

// One entry for each ordered pair of light levels: 32 * 32 = 1024.
constexpr u32 kPairs = VIEW_LEVELS * VIEW_LEVELS;
constexpr u32 kShadeSteps = 9;
constexpr u32 kRumbleStep = 6;
constexpr u32 kRumbleFull = 80;  // amplitude at which the rumble is at full volume
constexpr i32 kDrawMargin = 80;
constexpr i32 kDrawPanelCut = 47;

// The four ramp tables live and die together. The row ramp holds pointers into gShadeTable, and a
// view record borrows the three ramps without owning them, so the tables must outlive any view
// still in use.
u8* gShadeTable = nullptr;
const u8** gShadeRowRamp = nullptr;
u8* gLevelRamp16 = nullptr;
u8* gLevelRamp32 = nullptr;

ClientView* gView = nullptr;
i32 gWidth = 640;
i32 gHeight = 440;
u32 gLastLightFrame = 0;
SeedRecord gDecorationSeed;

constexpr u32 kStarMoveMs = 41;
constexpr i32 kSummitOrigin = 10063;
constexpr i32 kBackdropFrameWidth = 256;
constexpr u32 kClouds = 10;
constexpr i32 kCloudRestart = -5888;

struct Stars {
  bool made = false;
  SeedRecord seed;
  u8 colours[8];
  ViewStar stars[VIEW_STARS];
  u32 lastMove = 0;
} gStars;

// Cloud x and speed count in sixteenths of a pixel, while y is in whole pixels. The positions
// outlive the images: freeing the images doesn't reset cloudsMade.
struct Sky {
  CelFile* backdrop = nullptr;
  CelFile* clouds = nullptr;
  bool cloudsMade = false;
  SeedRecord seed;
  struct Cloud {
    i32 x, y, speed;
  } cloud[kClouds];
} gSky;

// The three durations and start share the clock of PlatGetTickCount. The rumble handle sits here
// too but has its own lifetime, so code that resets the shake has to carry it over.
struct Shake {
  u32 start, amplitude, rampUp, hold, rampDown;
  i32 dx, dy;
  u32 rumble;  // sound handle
} gShake;

// Entry k of n between levels a and b, in 16.16 with truncating division.
u32 RampLevel(u32 a, u32 b, u32 k, i32 n) {
  // The unsigned difference is cast back to signed, so falling ramps work. With a = 10, b = 5, n =
  // 16 the step is -20480, and k = 8 gives 491520 / 65536 = 7. Since k stays below n, a ramp
  // starts at a and stops short of b: 0 to 31 in 8 steps ends at 27.
  const i32 step = (static_cast<i32>(b - a) * 65536) / n;
  return static_cast<u32>((static_cast<i32>(a) * 65536 + static_cast<i32>(k) * step) / 65536);
}

// Rolls made through this pointer advance the controlled unit's own seed when there is one. Fetch
// it again for each use, as the choice changes with the controlled unit.
SeedRecord* DecorationSeed() {
  Unit* control = GetPlayerUnit();
  return control ? &control->tSeed : &gDecorationSeed;
}

}  // namespace

void ViewBuildLightRamps() {
  if (gShadeTable) ERROR_HALT(__LINE__);
  gShadeTable = static_cast<u8*>(MEM_ALLOC(VIEW_SHADE_TABLE_SIZE));
  VqGfxCopyShadeTable(gShadeTable);
  gShadeRowRamp = static_cast<const u8**>(MEM_ALLOC(sizeof(u8*) * kPairs * kShadeSteps));
  gLevelRamp16 = static_cast<u8*>(MEM_ALLOC(kPairs * 16));
  gLevelRamp32 = static_cast<u8*>(MEM_ALLOC(kPairs * 32));
  for (u32 a = 0; a < VIEW_LEVELS; ++a)
    for (u32 b = 0; b < VIEW_LEVELS; ++b) {
      const u32 pair = a * VIEW_LEVELS + b;
      for (u32 k = 0; k < 8; ++k) gShadeRowRamp[pair * kShadeSteps + k] = gShadeTable + 256 * RampLevel(a, b, k, 8);
      // The ninth entry repeats the eighth, so a lookup with k = 8 still finds a valid row.
      gShadeRowRamp[pair * kShadeSteps + 8] = gShadeRowRamp[pair * kShadeSteps + 7];
      for (u32 k = 0; k < 16; ++k) gLevelRamp16[pair * 16 + k] = static_cast<u8>(RampLevel(a, b, k, 16));
      for (u32 k = 0; k < 32; ++k) gLevelRamp32[pair * 32 + k] = static_cast<u8>(RampLevel(a, b, k, 32));
    }
}

// Both the session's end and the client's shut-down free the ramps: the
// second finds none and has nothing to do.
void ViewFreeLightRamps() {
  // This comes before the early return, so the sky images are released even when no ramps were
  // built.
  ViewFreeSkyImages();
  if (!gShadeTable) return;
  MEM_FREE(gShadeTable);
  MEM_FREE(gShadeRowRamp);
  MEM_FREE(gLevelRamp16);
  MEM_FREE(gLevelRamp32);
  gShadeTable = nullptr;
  gShadeRowRamp = nullptr;
  gLevelRamp16 = gLevelRamp32 = nullptr;
}

// The ramps are laid out pair by pair: a = 2, b = 5 is pair 69, whose shade entries start at 69 *
// 9 = 621. Nothing is range-checked, and the ramps must have been built.
const u8* ViewShadeRow(u32 a, u32 b, u32 k) { return gShadeRowRamp[(a * VIEW_LEVELS + b) * kShadeSteps + k]; }
u8 ViewLevel16(u32 a, u32 b, u32 k) { return gLevelRamp16[(a * VIEW_LEVELS + b) * 16 + k]; }
u8 ViewLevel32(u32 a, u32 b, u32 k) { return gLevelRamp32[(a * VIEW_LEVELS + b) * 32 + k]; }
const u8* ViewShadeTableRow(u32 level) { return gShadeTable + 256 * level; }

ClientView* ViewCreateRecord() {
  // The record copies the ramp pointers, so the ramps must exist first; building them later would
  // leave it with nulls.
  if (!gShadeTable) ERROR_HALT(__LINE__);
  auto* view = static_cast<ClientView*>(MEM_ALLOC(sizeof(ClientView)));
  std::memset(view, 0, sizeof(*view));
  view->shadeRowRamp = gShadeRowRamp;
  view->levelRamp16 = gLevelRamp16;
  view->levelRamp32 = gLevelRamp32;
  DrawListInit(view);
  view->flags |= VIEW_FLAG_DIRTY;
  // Light updates wait for a frame number above this one. Without the reset, a new game whose
  // count starts again would get none until it passed the old game's last frame.
  gLastLightFrame = 0;
  return view;
}

void ViewFreeRecord(ClientView* view) {
  if (!view) return;
  // The draw list is embedded in the record, so it has to be released before the record's memory.
  DrawListFree(view);
  MEM_FREE(view);
}

void ViewSetRect(ClientView* view, i32 left, i32 top, i32 right, i32 bottom) {
  if (!view) return;
  view->screen = ViewRect{left, top, right, bottom};
  i32 width = 0, height = 0;
  VqGfxGetResolutionSize(VqGfxGetResolution(), &width, &height);
  // The drawing area comes from the display resolution, not from the rectangle passed in. For 640
  // by 480 it is -80, -80, 720, 433, and perspective widens it to -125, -110, 750, 433.
  view->draw = ViewRect{-kDrawMargin, -kDrawMargin, width + kDrawMargin, height - kDrawPanelCut};
  if (VqGfxIsPerspectiveOn()) {
    view->draw.left -= 45;
    view->draw.top -= 30;
    view->draw.right += 30;
  }
  view->flags |= VIEW_FLAG_DIRTY;
}

ViewRect ViewGetRect(const ClientView* view) { return view->screen; }

void ViewSetOffset(ClientView* view, i32 x, i32 y) {
  // An unchanged offset returns early, so a still camera doesn't mark the view dirty.
  if (view->offsetX == x && view->offsetY == y) return;
  view->offsetX = x;
  view->offsetY = y;
  view->flags |= VIEW_FLAG_DIRTY;
}

void ViewGetOffset(const ClientView* view, i32* x, i32* y) {
  *x = view->offsetX;
  *y = view->offsetY;
}

void ViewMarkDirty(ClientView* view) { view->flags |= VIEW_FLAG_DIRTY; }

void ViewUpdate(ClientView* view, u32) {
  if (!view) ERROR_HALT(__LINE__);
  // A rectangle with both right and bottom at zero counts as an unset view: nothing is built, and
  // the dirty flag stays.
  if (view->screen.right == 0 && view->screen.bottom == 0) return;
  // The list is rebuilt on each call whether or not the view is dirty; only shift mode 3 skips it.
  if (VqGfxGetViewShiftMode() != 3) DrawListBuild(view);
  view->flags &= ~VIEW_FLAG_DIRTY;
}

// Draws from the list that ViewUpdate built, so that call must come first in a frame. The order of
// the passes decides what covers what: sky, lower walls, floors, splashes, early nodes, walls with
// units, then roofs. Weather comes last, after the view scale has been reset.
void ViewDraw(ClientView* view) {
  if (view->screen.right == 0 && view->screen.bottom == 0) return;
  VqGfxApplyViewScale();
  if (VqGfxIsPerspectiveOn())
    if (Unit* control = GetPlayerUnit()) {
      i32 x = static_cast<i32>(UnitGetPreciseX(control)), y = static_cast<i32>(UnitGetPreciseY(control));
      // A running shake moves the projection's centre with the view.
      i32 dx = 0, dy = 0;
      u32 active = 0;
      ViewGetShakeOffset(&dx, &dy, &active);
      if (active) {
        // The pixel offset is raised to 16.16 before the conversion to game coordinates, so that
        // it can be added to the unit's precise position.
        dx *= 65536;
        dy *= 65536;
        DungeonScreenToGameCoords(&dx, &dy);
        x += dx;
        y += dy;
      }
      PerspectiveSetCenter(x, y);
    }
  // The light map follows the game steps, not the drawn frames.
  const u32 frame = ClientGetGameFrame();
  // Several drawn frames can fall within one game step; only the first of them updates the light
  // map.
  if (frame > gLastLightFrame) {
    gLastLightFrame = frame;
    LightMapUpdate();
  }
  RoomDrawLogPass(ROOM_PASS_PREPARE);
  Unit* control = GetPlayerUnit();
  const i32 level = control ? DungeonGetLevelId(UnitGetRoom(control)) : 0;
  if (level == VIEW_STARS_LEVEL) ViewDrawStarField();
  if (level == VIEW_SUMMIT_LEVEL)
    ViewDrawSummitClouds(control);
  else
    ViewFreeSkyImages();
  // These flags belong to the list just built and switch the optional passes on.
  const u32 flags = view->drawList.flags;
  if (flags & DRAWLIST_HAS_LOWER) {
    RoomDrawLogPass(ROOM_PASS_FIRST);
    RoomDrawLowerWalls(view);
  }
  RoomDrawLogPass(ROOM_PASS_FLOOR);
  RoomDrawFloors(view);
  EnvDrawSplashes();
  if (flags & DRAWLIST_HAS_EARLY) {
    RoomDrawLogPass(ROOM_PASS_WALL_PRE);
    RoomDrawEarlyNodes(view);
  }
  RoomDrawLogPass(ROOM_PASS_WALL_UNIT);
  RoomDrawWallsAndUnits(view);
  if (flags & DRAWLIST_HAS_ROOFS) {
    RoomDrawLogPass(ROOM_PASS_LAST);
    RoomDrawRoofs(view);
  }
  VqGfxResetViewScale();
  EnvDrawWeather();
  RoomDrawLogPass(ROOM_PASS_CLOSE);
}

namespace {

u32 StarRoll() {
  SeedStep(&gStars.seed);
  return SeedGetLow(&gStars.seed);
}

void ScreenSize(i32* width, i32* height) {
  VqGfxGetResolutionSize(VqGfxGetResolution(), width, height);
}

// Width must be above zero, as it is a divisor; a height of zero or less puts the star at y = 0.
// Speed is -1 to -5: a roll of 13 leaves 3 and gives -4. The colours must be filled in before the
// first call.
void PlaceStar(ViewStar* star, i32 width, i32 height, bool newX) {
  if (newX) star->x = static_cast<i32>(StarRoll() % static_cast<u32>(width));
  star->y = height > 0 ? static_cast<i32>(StarRoll() % static_cast<u32>(height)) : 0;
  star->speed = -static_cast<i32>(StarRoll() % 5) - 1;
  star->colour = gStars.colours[StarRoll() & 7];
}

void DrawFrameAt(CelFile* cel, u32 frame, i32 x, i32 y, u32 light, u32 blend) {
  CelContext c{};
  c.hCel = cel;
  c.nFrame = frame;
  DrawImage(&c, x, y, light, blend, nullptr);
}

}  // namespace

void ViewDrawStarField() {
  i32 width = 640, height = 480;
  ScreenSize(&width, &height);
  if (!gStars.made) {
    gStars.made = true;
    SeedInit(&gStars.seed, SeedMakeFromTime(gShake.start));
    for (u32 k = 0; k < 8; ++k) {
      // Eight greys from dark to bright: base runs from 128 to 256, and each channel then shifts
      // by -32 to +31. For k = 0 a channel lies in 96 to 159; for k = 7 it can reach 287, hence
      // the cap at 255.
      const u32 base = k * 128 / 7 + 128;
      u8 rgb[3];
      for (u8& c : rgb) {
        const u32 v = base - 32 + (StarRoll() & 63);
        c = static_cast<u8>(v > 255 ? 255 : v);
      }
      gStars.colours[k] = VqWinGetNearestPaletteIndex(rgb[0], rgb[1], rgb[2]);
    }
    for (ViewStar& star : gStars.stars) PlaceStar(&star, width, height, true);
    gStars.lastMove = PlatGetTickCount();
  }
  // Stars are drawn before they move, so a move shows up at the next call.
  for (const ViewStar& star : gStars.stars) DrawLine(star.x, star.y, star.x + 1, star.y, star.colour, 255);
  const u32 now = PlatGetTickCount();
  // The unsigned difference stays right when the tick count wraps. A long gap still gives a single
  // move, not several to catch up.
  if (now - gStars.lastMove < kStarMoveMs) return;
  gStars.lastMove = now;
  for (ViewStar& star : gStars.stars) {
    star.x += star.speed;
    if (star.x < 0) {
      PlaceStar(&star, width, height, false);
      // The star re-enters at or just past the right edge, at 639 to 646 for a width of 640, so
      // stars that leave together don't return in one column.
      star.x = width - 1 + static_cast<i32>(StarRoll() & 7);
    }
  }
}

const ViewStar* ViewGetStars() { return gStars.stars; }

// The backdrop moves one pixel for every 8 of the unit. Pixel x 10863 gives d = 100, so offset
// -100 and frame 0. West of the origin the remainder is negative: 9263 gives offset 100, still
// frame 0. Adding 4 before the last modulo keeps the frame within 0 to 3, so d = -300 gives frame
// 3.
void ViewSummitScroll(i32 pixelX, i32* offset, i32* frame) {
  const i32 d = (pixelX - kSummitOrigin) / 8;
  *offset = -(d % kBackdropFrameWidth);
  *frame = ((d / kBackdropFrameWidth) % 4 + 4) % 4;
}

void ViewDrawSummitClouds(Unit* unit) {
  if (ClientIsGameEnding() || !unit) return;
  // Loading is tried at each call while the pointer is null, which also brings the images back
  // after ViewFreeSkyImages.
  if (!gSky.backdrop) gSky.backdrop = VqWinLoadCelFile("data\\global\\ui\\summit01", 1);
  if (!gSky.clouds) gSky.clouds = VqWinLoadCelFile("data\\global\\ui\\cloud01", 1);
  i32 width = 640, height = 480;
  ScreenSize(&width, &height);
  if (gSky.backdrop) {
    i32 offset = 0, f = 0;
    ViewSummitScroll(UnitGetPixelX(unit), &offset, &f);
    // Each row uses four frames of the image, so the third row, drawn in resolution mode 2, takes
    // frames 8 to 11.
    const u32 rows = VqGfxGetResolution() == 2 ? 3 : 2;
    for (u32 row = 0; row < rows; ++row) {
      const i32 y = 256 * static_cast<i32>(row + 1);
      for (i32 k = 0; k < 4; ++k)
        DrawFrameAt(gSky.backdrop, static_cast<u32>((f + k) % 4 + 4 * static_cast<i32>(row)), offset + 256 * k, y, 0xFFFFFFFF, 5);
      // A positive offset leaves a strip open at the left edge. The frame before the first one
      // fills it: with offset 100 and f = 0, frame 3 goes at x = -156.
      if (offset > 0) DrawFrameAt(gSky.backdrop, static_cast<u32>((f + 3) % 4 + 4 * static_cast<i32>(row)), offset - 256, y, 0xFFFFFFFF, 5);
    }
  }
  if (!gSky.cloudsMade) {
    gSky.cloudsMade = true;
    SeedInit(&gSky.seed, SeedMakeFromTime(PlatGetTickCount()));
    for (auto& c : gSky.cloud) {
      SeedStep(&gSky.seed);
      c.x = static_cast<i32>(SeedGetLow(&gSky.seed) % static_cast<u32>(width * 16));
      SeedStep(&gSky.seed);
      c.y = static_cast<i32>(SeedGetLow(&gSky.seed) % 250);
      SeedStep(&gSky.seed);
      c.speed = static_cast<i32>(SeedGetLow(&gSky.seed) & 15) + 8;
    }
  }
  for (auto& c : gSky.cloud) {
    // Clouds move per call, not by elapsed time. A speed of 8 to 23 sixteenths is about half a
    // pixel to one and a half.
    c.x += c.speed;
    // For a width of 640 the limit is 1008 pixels. The restart value is -368 pixels, so the two
    // 256-pixel halves come in from beyond the left edge.
    if (c.x > (width + 368) * 16) {
      c.x = kCloudRestart;
      SeedStep(&gSky.seed);
      c.y = static_cast<i32>(SeedGetLow(&gSky.seed) % 300);
    }
    if (gSky.clouds) {
      DrawFrameAt(gSky.clouds, 0, c.x / 16, c.y, 0xDDDDDDDD, 3);
      DrawFrameAt(gSky.clouds, 1, c.x / 16 + 256, c.y, 0xDDDDDDDD, 3);
    }
  }
}

void ViewFreeSkyImages() {
  VqWinFreeCelFile(gSky.backdrop);
  VqWinFreeCelFile(gSky.clouds);
  // Nulling the pointers prevents a second free and lets the summit drawing load the images again.
  gSky.backdrop = gSky.clouds = nullptr;
}

u32 ViewSkyImagesLoaded() { return gSky.backdrop || gSky.clouds ? 1 : 0; }

void ViewSeedDecoration(u32 seed) { SeedInit(&gDecorationSeed, seed); }
SeedRecord* ViewGetDecorationSeed() { return DecorationSeed(); }

void ViewCreate() {
  u32 seed = 0, second = 0;
  ClientGetActSeeds(&seed, &second);
  ViewSeedDecoration(seed);
  // A game started outside a session (the frame's tests) gets its ramps here.
  if (!gShadeTable) ViewBuildLightRamps();
  // The old pointer is overwritten, so ViewFree must come before another ViewCreate.
  gView = ViewCreateRecord();
  ViewSetRect(gView, 0, 0, gWidth, gHeight);
}

void ViewFree() {
  ViewFreeRecord(gView);
  gView = nullptr;
}

ClientView* ViewGetClientView() { return gView; }

void ViewResetOffset() {
  if (gView) ViewSetOffset(gView, 0, 0);
}

void ViewDrawWorld() {
  if (!gView) return;
  // Both halves covered: no world at all, and nothing of the last frame's
  // world left for the panels to be drawn over.
  if (ViewGetShiftMode() == 3) {
    ClearScreen(0);
    return;
  }
  // The offset has to be set before the update, because the draw list is built for the camera
  // position held in the view.
  ViewSetOffset(gView, ViewGetOriginX(), ViewGetOriginY());
  ViewUpdate(gView, 0);
  ViewDraw(gView);
  GfxFlashDraw();
}

// The size is kept even without a view, and ViewCreate applies it later.
void ViewSetSize(i32 width, i32 height) {
  gWidth = width;
  gHeight = height;
  if (gView) ViewSetRect(gView, 0, 0, width, height);
}
i32 ViewGetWidth() { return gWidth; }
i32 ViewGetHeight() { return gHeight; }

void ViewGetOrigin(i32* x, i32* y) {
  *x = ViewGetOriginX();
  *y = ViewGetOriginY();
}

void ViewStartShake(u32 amplitude, u32 rampUp, u32 hold, u32 rampDown) {
  // A shake without a hold time is ignored and leaves a running one untouched.
  if (hold == 0) return;
  const u32 rumble = gShake.rumble;
  // A new shake replaces the old one entirely, except for the rumble handle. Losing that would
  // leave the playing sound out of reach of ViewSetRumble.
  gShake = Shake{PlatGetTickCount(), amplitude, rampUp, hold, rampDown, 0, 0, rumble};
}

// Adds this moment's random offset to the camera and drives the rumble. It must keep being called
// after the shake ends, since each call lowers the volume by only one step. A cleared shake has
// zero durations and so takes the finished path.
void ViewApplyShake(i32* x, i32* y) {
  const u32 t = PlatGetTickCount() - gShake.start;
  const u32 up = gShake.rampUp, hold = gShake.hold, down = gShake.rampDown;
  if (t > up + hold + down) {
    ViewSetRumble(0);
    gShake.amplitude = 0;
    gShake.dx = gShake.dy = 0;
    return;
  }
  // With amplitude 40, rise 100, hold 200 and fall 400, t = 50 gives 20, t = 150 gives 40, and t =
  // 500 gives 40 * 200 / 400 = 20. A zero rise never reaches the first division, and a zero fall
  // is caught in the last branch.
  u32 a;
  if (t < up)
    a = gShake.amplitude * t / up;
  else if (t < up + hold)
    a = gShake.amplitude;
  else
    a = down ? gShake.amplitude * (down - t + hold + up) / down : 0;
  if (a > 0) {
    SeedRecord* seed = DecorationSeed();
    const i32 range = static_cast<i32>(a);
    gShake.dx = SeedRollRange(seed, -range, 2 * range);
    gShake.dy = SeedRollRange(seed, -range, 2 * range);
    *x += gShake.dx;
    *y += gShake.dy;
  }
  ViewSetRumble(a);
}

void ViewGetShakeOffset(i32* dx, i32* dy, u32* active) {
  // Amplitude is the on switch; ViewApplyShake clears it when the time is up, and ViewStopShake at
  // once.
  const bool on = gShake.amplitude != 0;
  *dx = on ? gShake.dx : 0;
  *dy = on ? gShake.dy : 0;
  if (active) *active = on ? 1 : 0;
}

void ViewStopShake() {
  // The handle survives the stop, so the next ViewApplyShake can fade the sound out instead of
  // cutting it off.
  const u32 rumble = gShake.rumble;
  gShake = Shake{};
  gShake.rumble = rumble;
}

// Moves the volume at most 6 towards the target per call, so the fade's pace follows the call
// rate. Amplitude 40 aims at 40 * 255 / 80 = 127, which takes 22 calls from silence; 80 and above
// aim at 255.
void ViewSetRumble(u32 amplitude) {
  i32 target = static_cast<i32>(amplitude) * 255 / static_cast<i32>(kRumbleFull);
  target = target < 0 ? 0 : (target > 255 ? 255 : target);
  if (!gShake.rumble) {
    if (target == 0) return;
    gShake.rumble = SoundPlayAtUnit(VIEW_RUMBLE_SOUND, nullptr, 0, 0, 0);
    // When no sound could be started the handle stays 0, and the next call with a nonzero target
    // tries again.
    if (!gShake.rumble) return;
    // The sound starts silent so that the steps below fade it in.
    SoundSetVolume(gShake.rumble, 0);
  }
  const i32 volume = static_cast<i32>(SoundGetVolume(gShake.rumble));
  i32 next = volume;
  if (target > volume) next = volume + static_cast<i32>(kRumbleStep) < target ? volume + static_cast<i32>(kRumbleStep) : target;
  if (target < volume) next = volume - static_cast<i32>(kRumbleStep) > target ? volume - static_cast<i32>(kRumbleStep) : target;
  SoundSetVolume(gShake.rumble, static_cast<u32>(next));
  // Volume 0 is reached only on the way down, as a nonzero target raises it by at least 1.
  // Clearing the handle makes the next shake start a new sound.
  if (next == 0) {
    SoundStopById(gShake.rumble);
    gShake.rumble = 0;
  }
}

u32 ViewGetRumbleHandle() { return gShake.rumble; }
