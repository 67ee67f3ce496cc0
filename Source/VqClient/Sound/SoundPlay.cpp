/*
 * Turns play requests into pooled instances and steps them on each update. SoundPlayAtUnit links a
 * waiting instance into the list at gPlay.head and returns its handle; SoundUpdateInstances sorts
 * the list, releases stopped sounds, starts waiting ones on channels, applies volume and position,
 * and finally frees what it marked. Stop and fade calls find the instance by handle and change
 * only its fields, which the next update acts on. An instance links to its units and each unit
 * keeps the handle, so both sides have to be added and removed together. Requests are refused
 * until SoundInstancesInit has run.
 */
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/Sound/Ambience.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqClient/Sound/SoundSystem.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"

namespace {

// Height given to sounds placed at a unit or by SoundSetPosition; kPlainHeight is for sounds
// started without a unit.
constexpr float kUnitHeight = 640.0f;
constexpr float kPlainHeight = 320.0f;
// This is 1/320, so the two heights above become 2 and 1.
constexpr float kPositionScale = 0.003125f;  // as the channels scale positions
// For this group, obstruction follows the environment's indoor flag instead of the line of sight.
constexpr i32 kIndoorGroup = 202;
constexpr u32 kPauseMenu = 9, kKeyConfig = 11;

struct Play {
  bool active = false;
  u32 counter = 0;
  SoundInstance* head = nullptr;
  bool speechTest = false;
  i32 pauseLevel = 100;
  i32 soloLevel = 100;
  // Differs from any early frame number, so the first Duck call is not taken for a repeat.
  u32 duckedFrame = 0xFFFFFFFFu;
  bool started[SOUND_INSTANCE_POOL] = {};  // reached a channel once (its end is reported)
};
Play gPlay;

bool IsSpeech(i32 row) { return row >= SOUND_FIRST_SPEECH && row <= SOUND_LAST_SPEECH; }
bool IsMusicRow(i32 row) { return row >= SOUND_FIRST_MUSIC && row <= SOUND_LAST_MUSIC; }
// Goes by the songs the environments name, not by the fixed music rows that IsMusicRow tests.
bool IsSong(i32 row) { return row >= SoundGetFirstSong() && row <= SoundGetLastSong(); }

// Counts links, not distinct units: a unit that joined the same compound sound twice counts as two
// and makes it shared.
u32 CountUnits(const SoundInstance* in) {
  u32 n = 0;
  for (const SoundUnitLink* l = in->units; l; l = l->next) ++n;
  return n;
}

bool HeldBy(const SoundInstance* in, const Unit* unit) {
  for (const SoundUnitLink* l = in->units; l; l = l->next)
    if (l->unit == unit) return true;
  return false;
}

void AppendUnit(SoundInstance* in, Unit* unit) {
  SoundUnitLink** at = &in->units;
  while (*at) at = &(*at)->next;
  *at = new SoundUnitLink{unit, nullptr};
}

// Takes one entry of the unit off the instance; false when it holds none.
bool RemoveUnit(SoundInstance* in, const Unit* unit) {
  for (SoundUnitLink** at = &in->units; *at; at = &(*at)->next)
    if ((*at)->unit == unit) {
      SoundUnitLink* gone = *at;
      *at = gone->next;
      delete gone;
      return true;
    }
  return false;
}

// The listener-relative position of the source, and whether one was had.
bool RelativePosition(i32 row, Unit* source, float* x, float* y) {
  Unit* listener = GetPlayerUnit();
  // On failure x and y are left alone; callers preset them to zero, which places the sound at the
  // listener.
  if (!source || !listener) return false;
  i32 sx, sy, lx, ly;
  UnitGetPixelCoords(source, &sx, &sy);
  UnitGetPixelCoords(listener, &lx, &ly);
  if (row == SOUND_PROJECTED_ROW) {
    // Projects the offset onto the direction (1, 2). An offset of (10, 0) gives u = 2 and so
    // becomes (2, 4). The 64-bit sums keep large coordinates from overflowing.
    const i64 u = ((static_cast<i64>(sx) - lx) + 2 * (static_cast<i64>(sy) - ly)) / 5;
    sx = static_cast<i32>(lx + u);
    sy = static_cast<i32>(ly + 2 * u);
  }
  *x = static_cast<float>(static_cast<i64>(sx) - lx);
  *y = 2.0f * static_cast<float>(static_cast<i64>(sy) - ly);
  return true;
}

// Gives 0.5 for a blocked source and 0 for a clear one. Falloff class 4 is never obstructed, and a
// missing row, unit or room counts as clear.
float Obstruction(i32 row, Unit* source) {
  const SoundEntry* e = SoundGetEntry(row);
  if (!e || e->nFalloff == 4) return 0.0f;
  if (SoundGetGroupBase(row) == kIndoorGroup) {
    const SoundEnvironEntry* env = SoundGetEnvironEntry(SoundGetPlayerEnvironIndex());
    return env && env->nIndoors ? 0.5f : 0.0f;
  }
  Unit* listener = GetPlayerUnit();
  if (!listener || !source || listener == source) return 0.0f;
  i32 lx, ly, sx, sy;
  ClientUnitGetSquare(listener, &lx, &ly);
  ClientUnitGetSquare(source, &sx, &sy);
  GameRoom* room = UnitGetRoom(listener);
  if (!room) return 0.0f;
  return CollisionLineIsClear(lx, ly, sx, sy, room, 2) ? 0.0f : 0.5f;
}

void PlaceAtUnit(SoundInstance* in, Unit* unit) {
  float x = 0.0f, y = 0.0f;
  RelativePosition(in->sound, unit, &x, &y);
  SoundInstanceSetPosition(in, x, y, kUnitHeight);
}

// Compares squares to avoid a root: with a maximum of 400 the limit is 160000, and the limit
// itself is still in range.
bool InRange(const SoundInstance* in) {
  const float maximum = SoundGetMaxDistance(in->sound);
  return in->distanceSquared <= maximum * maximum;
}

// A fade-out is requested only for a playing sound. SoundFade ignores sounds with several unit
// links, so those keep just the stopping mark and are cut at the next update.
void Stop(SoundInstance* in) {
  in->stopping = 1;
  const SoundEntry* e = SoundGetEntry(in->sound);
  if (e && e->nFadeOut > 0 && in->state == SOUND_STATE_PLAYING) SoundFade(in->handle, 0, 0, e->nFadeOut);
}

template <typename Match>
void StopMatching(Match match) {
  // Stop only changes fields and never unlinks, so the list can be walked while it is applied.
  for (SoundInstance* in = gPlay.head; in; in = in->next)
    if (match(in)) Stop(in);
}

bool HandleLive(u32 handle) {
  for (const SoundInstance* in = gPlay.head; in; in = in->next)
    if (in->handle == handle) return true;
  return false;
}

// Zero means no sound and is never handed out. After the counter wraps, numbers still held by live
// instances are skipped.
u32 NextHandle() {
  do ++gPlay.counter;
  while (gPlay.counter == 0 || HandleLive(gPlay.counter));
  return gPlay.counter;
}

void Unlink(SoundInstance* gone) {
  for (SoundInstance** at = &gPlay.head; *at; at = &(*at)->next)
    if (*at == gone) {
      *at = gone->next;
      return;
    }
}

// Takes the instance off the list, off its units and off its channel, then blanks the pool place
// for reuse.
void FreeInstance(SoundInstance* in) {
  Unlink(in);
  while (in->units) {
    SoundUnitLink* l = in->units;
    in->units = l->next;
    if (!l->unit) ERROR_HALT(__LINE__);
    // Once per link, matching the one handle added per link; it needs in->handle, so it has to run
    // before the record is cleared.
    UnitSndRemoveHandle(l->unit, in->handle);
    delete l;
  }
  if (in->state == SOUND_STATE_PLAYING) SoundChannelRelease(in->slot);
  // The release is expected to have cleared the slot; blanking a record that still held one would
  // leave the channel pointing at a reused instance.
  if (in->slot) ERROR_HALT(__LINE__);
  const i32 index = SoundInstancePoolIndex(in);
  // Only a sound that reached a channel reports an end. The flag is reset because the next sound
  // in this pool place starts afresh.
  if (index >= 0 && gPlay.started[index]) SoundReportEvent("end %d", in->sound);
  if (index >= 0) gPlay.started[index] = false;
  *in = SoundInstance{};
}

// Swaps neighbours until a pass makes no swap, so a list already in order takes one pass. The
// ranking ends on the pool index, so no two instances tie and the loop terminates.
void SortInstances() {
  SoundInstance* list[SOUND_INSTANCE_POOL];
  u32 n = 0;
  for (SoundInstance* in = gPlay.head; in && n < SOUND_INSTANCE_POOL; in = in->next) list[n++] = in;
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (u32 i = 1; i < n; ++i)
      if (SoundInstancePrecedes(list[i], list[i - 1])) {
        SoundInstance* t = list[i];
        list[i] = list[i - 1];
        list[i - 1] = t;
        swapped = true;
      }
  }
  gPlay.head = n ? list[0] : nullptr;
  for (u32 i = 0; i < n; ++i) list[i]->next = i + 1 < n ? list[i + 1] : nullptr;
}

// Takes the position from the nearest unit and the obstruction from the average over all links.
// The instance must have at least one link, since the average divides by their number.
void Track(SoundInstance* in) {
  Unit* nearest = nullptr;
  float best = 0.0f, bx = 0.0f, by = 0.0f, sum = 0.0f;
  u32 n = 0;
  for (const SoundUnitLink* l = in->units; l; l = l->next) {
    if (!l->unit) ERROR_HALT(__LINE__);
    float x = 0.0f, y = 0.0f;
    RelativePosition(in->sound, l->unit, &x, &y);
    const float d = SoundVectorLengthSquared(x, y);
    if (!nearest || d < best) {
      nearest = l->unit;
      best = d;
      bx = x;
      by = y;
    }
    sum += Obstruction(in->sound, l->unit);
    ++n;
  }
  SoundInstanceSetPosition(in, bx, by, kUnitHeight);
  const float goal = sum / static_cast<float>(n);
  // Moves by at most 0.05 per update, so going from clear to fully blocked takes about ten updates
  // instead of jumping.
  in->obstruction += SoundFloatClamp(goal - in->obstruction, -0.05f, 0.05f);
}

void StepFade(SoundInstance* in, u32 now) {
  if (!in->fading) return;
  // The signed difference keeps the comparison right when the frame counter wraps.
  if (static_cast<i32>(now - in->fadeEnd) > 0) {
    in->volume = in->fadeTarget;
    in->fading = 0;
  } else if (static_cast<i32>(now - in->fadeStart) < 0) {
    in->volume = in->fadeFrom;
  } else {
    const i64 span = static_cast<i64>(in->fadeEnd - in->fadeStart);
    const i64 gone = static_cast<i64>(now - in->fadeStart);
    // A fade from 0 to 255 over frames 100 to 104 gives 255 * 2 / 4 = 127 at frame 102. The
    // product is 64-bit, so long fades do not overflow.
    in->volume = span > 0 ? static_cast<i32>(in->fadeFrom + (in->fadeTarget - in->fadeFrom) * gone / span)
                          : in->fadeTarget;
  }
}

// The instance that keeps its place against a new start of the group.
SoundInstance* Rival(SoundInstance* in, const SoundEntry* e) {
  Unit* sole = CountUnits(in) == 1 ? in->units->unit : nullptr;
  // Speech with a single holder competes with whatever speech that unit is already playing,
  // whatever its group.
  if (IsSpeech(in->sound) && sole) {
    for (SoundInstance* o = gPlay.head; o; o = o->next)
      if (o != in && o->state == SOUND_STATE_PLAYING && IsSpeech(o->sound) && HeldBy(o, sole)) return o;
    return nullptr;
  }
  if (!e->nDeferInst && !e->nStopInst) return nullptr;
  const i32 group = SoundGetGroupBase(in->sound);
  SoundInstance* earliest = nullptr;
  for (SoundInstance* o = gPlay.head; o; o = o->next) {
    if (o == in || o->state != SOUND_STATE_PLAYING || SoundGetGroupBase(o->sound) != group) continue;
    // With a single holder, only sounds of the same unit compete; otherwise the whole group does.
    if (sole && !HeldBy(o, sole)) continue;
    if (!earliest || static_cast<i32>(o->startFrame - earliest->startFrame) < 0) earliest = o;
  }
  return earliest;
}

void ReportStart(const SoundInstance* in) {
  const VqSoundVolumePan vp =
      VqSoundPositionToVolumePan(in->x * kPositionScale, in->y * kPositionScale, in->z * kPositionScale);
  SoundReportEvent("start %d slot %d x %d y %d vol %u pan %u", in->sound,
                   static_cast<i32>(in->slot - SoundChannelSlots()), static_cast<i32>(in->x),
                   static_cast<i32>(in->y), VqSoundChannelGetVolume(in->slot->channel), vp.pan);
}

// Tries the waiting instance on a channel; false when it is to go.
bool TryStart(SoundInstance* in, const SoundEntry* e, u32 now, bool* remove) {
  if (in->slot) ERROR_HALT(__LINE__);
  const bool positioned = in->x != 0.0f || in->y != 0.0f || in->z != 0.0f;
  if (SoundInstance* rival = Rival(in, e)) {
    // A row with Defer Inst that has a position and no units plays alongside its rival. In the
    // other cases Stop Inst removes the rival, and without it the newcomer goes.
    if (!e->nDeferInst || in->units || !positioned) {
      if (e->nStopInst) {
        rival->stopping = 1;
        // Only marked here: the caller is still walking the list, and freeing the rival could
        // break that walk.
        remove[SoundInstancePoolIndex(rival)] = true;
      } else {
        in->stopping = 1;
        remove[SoundInstancePoolIndex(in)] = true;
        return false;
      }
    }
  }
  u32 fadeIn = 0;
  // A saved position is used once and brings a short fade of 3 frames in place of the row's own
  // fade-in.
  if (in->savedPosition) {
    in->startOffset = in->savedPosition;
    in->savedPosition = 0;
    fadeIn = 3;
  } else if (e->nFadeIn > 0 && !in->fading && !(in->flags & SOUND_FLAG_NO_FADE_IN)) {
    fadeIn = e->nFadeIn;
  }
  // Without a channel the instance stays waiting, and the caller decides whether it may try again.
  if (!SoundChannelStart(in)) return true;
  in->state = SOUND_STATE_PLAYING;
  const i32 index = SoundInstancePoolIndex(in);
  if (index >= 0) gPlay.started[index] = true;
  if (fadeIn) {
    // The current volume becomes the goal and the sound begins silent: 255 with a fade of 3 runs
    // 0, 85, 170, 255.
    in->fadeTarget = in->volume;
    in->fadeFrom = 0;
    in->volume = 0;
    in->fading = 1;
    in->fadeStart = now;
    in->fadeEnd = now + fadeIn;
  }
  ReportStart(in);
  return true;
}

void Duck(u32 now) {
  // Several updates within one frame must not speed up the ramps.
  if (gPlay.duckedFrame == now) return;
  gPlay.duckedFrame = now;
  const u32 type = ClientGetGameType();
  const bool menu = (type == 0 || type == 1) && (GetUIStateUnchecked(kPauseMenu) || GetUIStateUnchecked(kKeyConfig));
  // Moves 5 per frame between 100 and 0, so a full change takes 20 frames. The solo level below
  // moves 2 per frame between 100 and 70, which takes 15.
  gPlay.pauseLevel = menu ? (gPlay.pauseLevel > 5 ? gPlay.pauseLevel - 5 : 0)
                          : (gPlay.pauseLevel < 95 ? gPlay.pauseLevel + 5 : 100);
  bool solo = false;
  for (const SoundInstance* in = gPlay.head; in && !solo; in = in->next) {
    const SoundEntry* e = SoundGetEntry(in->sound);
    // A solo sound fading to silence no longer counts, so the others rise while it dies away.
    solo = e && e->nSolo && (!in->fading || in->fadeTarget > 0);
  }
  gPlay.soloLevel = solo ? (gPlay.soloLevel > 72 ? gPlay.soloLevel - 2 : 70)
                         : (gPlay.soloLevel < 98 ? gPlay.soloLevel + 2 : 100);
}

}  // namespace

SoundInstance* SoundFindInstance(SoundHandle handle) {
  if (handle == 0) return nullptr;
  for (SoundInstance* in = gPlay.head; in; in = in->next)
    if (in->handle == handle) return in;
  return nullptr;
}

void SoundSetHandleCounter(u32 value) { gPlay.counter = value; }

// Only queues the sound; a channel is sought in SoundUpdateInstances once the start frame is
// reached. Returns 0 when playback is inactive, the row is missing or has no volume, or the pool
// is full.
SoundHandle SoundPlayAtUnit(i32 row, Unit* unit, u32 delay, u32 flags, i32 startOffset) {
  if (!gPlay.active || row <= 0) return 0;
  const SoundEntry* e = SoundGetEntry(row);
  if (!e || e->nVolume == 0) return 0;
  const u32 now = SoundGetFrame();
  SoundInstance* in = nullptr;
  if (e->nCompound != 0) {
    const i32 group = SoundGetGroupBase(row);
    for (SoundInstance* o = gPlay.head; o && !in; o = o->next) {
      if (o->stopping || SoundGetGroupBase(o->sound) != group) continue;
      const i32 age = static_cast<i32>(now - o->startFrame);
      // With a compound of 10, a request up to 10 frames after the group's sound started joins
      // that sound and gets its handle. A negative compound joins at any age, but a sound whose
      // start is still ahead is never joined.
      if (age >= 0 && (e->nCompound < 0 || age <= e->nCompound)) in = o;
    }
  }
  if (!in) {
    SoundInstance* pool = SoundInstancePool();
    for (u32 i = 0; i < SOUND_INSTANCE_POOL && !in; ++i)
      if (!pool[i].inUse) in = &pool[i];
    if (!in) return 0;
    *in = SoundInstance{};
    in->inUse = 1;
    in->handle = NextHandle();
    in->next = gPlay.head;
    gPlay.head = in;
    in->sound = row;
    in->flags = flags;
    in->startOffset = startOffset;
    in->startFrame = now + delay;
    in->volume = 255;
    in->priority = e->nPriority;
    in->state = SOUND_STATE_WAITING;
    if (unit) {
      PlaceAtUnit(in, unit);
      in->obstruction = Obstruction(row, unit);
    } else {
      SoundInstanceSetPosition(in, 0.0f, 0.0f, kPlainHeight);
    }
  }
  if (unit && unit == GetPlayerUnit()) in->priority = static_cast<u8>(in->priority + 80);
  if (unit) {
    AppendUnit(in, unit);
    UnitSndAddHandle(unit, in->handle);
  }
  return in->handle;
}

void SoundStopById(SoundHandle handle) {
  if (SoundInstance* in = SoundFindInstance(handle)) Stop(in);
}

// Shared sounds are left alone, so one unit cannot fade what another still holds. The row's own
// fade times are lower limits for the duration.
void SoundFade(SoundHandle handle, i32 target, u32 delay, u32 duration) {
  SoundInstance* in = SoundFindInstance(handle);
  if (!in || CountUnits(in) > 1) return;
  const SoundEntry* e = SoundGetEntry(in->sound);
  if (e && target == 255 && duration < e->nFadeIn) duration = e->nFadeIn;
  if (e && target == 0 && duration < e->nFadeOut) duration = e->nFadeOut;
  const u32 now = SoundGetFrame();
  if (in->fading) {
    // A running fade to the same target is kept unless the new one would end sooner.
    if (target == in->fadeTarget && static_cast<i32>(now + delay + duration - in->fadeEnd) >= 0) return;
    // A fade to silence is final; it cannot be turned back up.
    if (in->fadeTarget == 0 && target != 0) return;
  }
  if (target == 0) in->stopping = 1;
  if (duration > 0) {
    in->fading = 1;
    // Starts from the present volume, so replacing a running fade causes no jump.
    in->fadeFrom = in->volume;
    in->fadeTarget = target;
    in->fadeStart = now + delay;
    in->fadeEnd = now + delay + duration;
  } else {
    // An immediate change cannot be delayed, so a delay without a duration is fatal.
    if (delay != 0) ERROR_HALT(__LINE__);
    in->volume = target;
    in->fading = 0;
  }
}

u32 SoundGetVolume(SoundHandle handle) {
  const SoundInstance* in = SoundFindInstance(handle);
  return in && in->volume > 0 ? static_cast<u32>(in->volume) : 0;
}

// While a fade is running, the next update overwrites this value.
void SoundSetVolume(SoundHandle handle, u32 volume) {
  if (SoundInstance* in = SoundFindInstance(handle)) in->volume = static_cast<i32>(volume > 255 ? 255 : volume);
}

i32 SoundGetId(SoundHandle handle) {
  const SoundInstance* in = SoundFindInstance(handle);
  return in ? in->sound : 0;
}

BOOL SoundIsPlaying(SoundHandle handle) {
  const SoundInstance* in = SoundFindInstance(handle);
  return in && in->state == SOUND_STATE_PLAYING;
}

BOOL SoundIsChannelPlaying(SoundHandle handle) {
  SoundInstance* in = SoundFindInstance(handle);
  // The state is tested first because an instance that is not playing may have no slot.
  return in && in->state == SOUND_STATE_PLAYING && SoundChannelIsPlaying(in->slot);
}

SoundHandle SoundFindById(i32 row) {
  // Among several instances the first in the list wins: the newest one added since the last sort,
  // otherwise the highest ranked.
  for (const SoundInstance* in = gPlay.head; in; in = in->next)
    if (in->sound == row) return in->handle;
  return 0;
}

// The height is relative to that of a unit. For a tracking sound with units, the next update
// during a game replaces the position.
void SoundSetPosition(SoundHandle handle, i32 x, i32 y, i32 z) {
  if (SoundInstance* in = SoundFindInstance(handle))
    SoundInstanceSetPosition(in, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z) + kUnitHeight);
}

BOOL SoundIsShared(SoundHandle handle) {
  const SoundInstance* in = SoundFindInstance(handle);
  return in && CountUnits(in) > 1;
}

void SoundReleaseUnit(SoundHandle handle, Unit* unit, BOOL force) {
  if (handle == 0 || !unit) ERROR_HALT(__LINE__);
  // The unit's side is cleaned first, so a handle whose instance is already gone still leaves the
  // unit.
  UnitSndRemoveHandle(unit, handle);
  SoundInstance* in = SoundFindInstance(handle);
  if (!in) return;
  RemoveUnit(in, unit);
  if (in->units) return;
  // A one-shot may play out without a holder, but a loop would go on for good, so it is stopped
  // unless it is already fading to silence. Force stops either kind.
  if (!force && (!SoundGetLoop(in->sound) || (in->fading && in->fadeTarget == 0))) return;
  Stop(in);
}

void SoundStopAllWithId(i32 row) {
  StopMatching([row](const SoundInstance* in) { return in->sound == row; });
}
void SoundStopAllMusic() {
  StopMatching([](const SoundInstance* in) { return IsSong(in->sound); });
}
void SoundStopAmbienceExcept(i32 a, i32 b) {
  StopMatching([a, b](const SoundInstance* in) {
    // Compares group bases, so any variant of the two kept groups survives.
    const i32 g = SoundGetGroupBase(in->sound);
    return in->sound >= SOUND_FIRST_AMBIENCE && in->sound <= SOUND_LAST_AMBIENCE && g != a && g != b;
  });
}
void SoundStopEventsExcept(i32 a, i32 b) {
  StopMatching([a, b](const SoundInstance* in) {
    const i32 g = SoundGetGroupBase(in->sound);
    return in->sound >= SOUND_FIRST_EVENT && in->sound <= SOUND_LAST_EVENT && g != a && g != b;
  });
}
void SoundStopAllSpeech() {
  StopMatching([](const SoundInstance* in) { return IsSpeech(in->sound); });
}
// Fade-outs still run and the instances remain until later updates; SoundInstancesFree is the
// immediate way.
void SoundStopAll() {
  StopMatching([](const SoundInstance*) { return true; });
}

BOOL SoundAnySpeechActive() {
  for (const SoundInstance* in = gPlay.head; in; in = in->next)
    if (IsSpeech(in->sound) && in->state != SOUND_STATE_FINISHED) return 1;
  return 0;
}

BOOL SoundAnyMusicActive() {
  for (const SoundInstance* in = gPlay.head; in; in = in->next)
    if (IsMusicRow(in->sound) && in->state != SOUND_STATE_FINISHED) return 1;
  return 0;
}

BOOL SoundUnitSpeechActive(Unit* unit) {
  for (const SoundInstance* in = gPlay.head; in; in = in->next)
    if (IsSpeech(in->sound) && in->state == SOUND_STATE_PLAYING && HeldBy(in, unit)) return 1;
  return 0;
}

BOOL SoundUnitInHearingRange(Unit* unit) {
  float x = 0.0f, y = 0.0f;
  if (!RelativePosition(0, unit, &x, &y)) return 0;
  // The limit is 700 squared, and vertical pixels count double. At exactly 700 the unit is out of
  // range.
  return static_cast<double>(x) * x + static_cast<double>(y) * y < 490000.0;
}

u32 SoundGetStreamPosition(SoundHandle handle) {
  SoundInstance* in = SoundFindInstance(handle);
  if (!in) return 0;
  // Callers may ask only while the sound holds a channel; otherwise this is fatal.
  if (!in->slot) ERROR_HALT(__LINE__);
  const SoundEntry* e = SoundGetEntry(in->sound);
  return e && e->nStream ? SoundChannelGetPosition(in->slot) : 0;
}

void SoundToggleSpeechTest() {
  gPlay.speechTest = !gPlay.speechTest;
  if (!gPlay.speechTest) SoundStopAllSpeech();
}

void SoundInstancesInit() {
  AmbienceReset();
  gPlay.active = true;
  gPlay.counter = 0;
  gPlay.pauseLevel = gPlay.soloLevel = 100;
  gPlay.duckedFrame = 0xFFFFFFFFu;
}

void SoundInstancesFree() {
  AmbienceReset();
  while (gPlay.head) {
    SoundInstance* in = gPlay.head;
    if (in->slot) SoundChannelRelease(in->slot);
    // Marked finished so that FreeInstance does not release the channel a second time. Each call
    // unlinks the head, which is what ends the loop.
    in->state = SOUND_STATE_FINISHED;
    FreeInstance(in);
  }
}

void SoundUpdateInstances(u32 now) {
  if (!gPlay.active) return;
  if (gPlay.speechTest && now % 3 == 0) SoundPlayAtUnit(ClientRandomRange(SOUND_FIRST_SPEECH, SOUND_LAST_SPEECH), nullptr, 0, 0, 0);
  // Sorted before any start, so higher ranks get the first try at a channel.
  SortInstances();
  // A pass of its own ahead of the starts, so the channels given up here are open to them in the
  // same update. Sounds fading to silence are spared until the fade has ended.
  for (SoundInstance* in = gPlay.head; in; in = in->next) {
    if (!in->stopping || (in->fading && in->fadeTarget == 0)) continue;
    if (in->state == SOUND_STATE_WAITING) in->state = SOUND_STATE_FINISHED;
    else if (in->state == SOUND_STATE_PLAYING) SoundChannelRelease(in->slot);
  }
  const bool masterOn = VqSoundGetMasterVolume() > 0, musicOn = VqSoundGetMusicVolume() > 0;
  const bool running = ClientGetCurrentAct() != nullptr;
  // Removals are collected by pool index, because an instance may mark another one anywhere in the
  // list.
  bool remove[SOUND_INSTANCE_POOL] = {};
  for (SoundInstance* in = gPlay.head; in; in = in->next) {
    const i32 index = SoundInstancePoolIndex(in);
    const SoundEntry* e = SoundGetEntry(in->sound);
    if (!e) {
      remove[index] = true;
      continue;
    }
    const bool audible = masterOn && (!IsSong(in->sound) || musicOn);
    if (in->state == SOUND_STATE_FINISHED) {
      if (in->slot) ERROR_HALT(__LINE__);
      // A loop without a duration that lost its channel, for example by going out of range, waits
      // to start again.
      if (e->nLoop && e->nDuration == 0 && !in->stopping) {
        in->state = SOUND_STATE_WAITING;
        if (in->fading) {
          in->volume = in->fadeTarget;
          in->fading = 0;
        }
      } else {
        remove[index] = true;
        continue;
      }
    }
    // Position and fade are brought up to date first, since the range and volume tests below
    // depend on them.
    if (running && e->nTracking && in->units) Track(in);
    StepFade(in, now);
    const bool due = static_cast<i32>(now - in->startFrame) >= 0 && in->volume > 0;
    if (in->state == SOUND_STATE_WAITING && due && audible && InRange(in)) {
      if (!TryStart(in, e, now, remove)) continue;
    }
    e = SoundGetEntry(in->sound);  // the chosen variant's row
    if (!e) {
      remove[index] = true;
      continue;
    }
    if (in->state == SOUND_STATE_WAITING && due && !in->slot) {
      // A one-shot that is due but out of range, inaudible or without a channel is dropped. Loops
      // keep waiting, and so do async-only rows whose file is still loading.
      if (!e->nLoop && !(e->nAsyncOnly && e->nLoadState == 1)) remove[index] = true;
      continue;
    }
    if (in->state != SOUND_STATE_PLAYING) continue;
    if (!in->slot) ERROR_HALT(__LINE__);
    // Duration runs from the start frame: a start at 100 with duration 50 is released at 151.
    if ((e->nDuration != 0 && static_cast<i32>(now - in->startFrame) > e->nDuration) || !audible || !InRange(in)) {
      SoundChannelRelease(in->slot);
      continue;
    }
    SoundChannelApply(in->slot);
    // Marks the data as recently used, which matters to a cache that keeps its rows in order of
    // use.
    if (e->nLoadState == 2) SoundDataTouch(in->sound);
  }
  SoundInstance* pool = SoundInstancePool();
  // Walks the pool instead of the list, because freeing relinks the list.
  for (u32 i = 0; i < SOUND_INSTANCE_POOL; ++i)
    if (remove[i] && pool[i].inUse) FreeInstance(&pool[i]);
  // Runs after the removals, so a solo sound freed in this update no longer holds the others down.
  Duck(now);
}

u32 SoundGetPauseLevel() { return static_cast<u32>(gPlay.pauseLevel); }
u32 SoundGetSoloLevel() { return static_cast<u32>(gPlay.soloLevel); }
