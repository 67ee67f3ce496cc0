// The level's song, switched once the player has stayed a while in a new
// level and resumed at the block it had reached; and the scripted music
// events that pause it for a song and a line of their own.
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/Sound/Music.h"

#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/Sound/SoundSystem.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitSnd.h"

namespace {

// Sound frames a new level must hold before its song replaces the old one.
constexpr u32 kSwitchFrames = 75;
constexpr u32 kRemarkFrames = 62;
constexpr u32 kSampleFrames = 125;
// Counted in game frames like the event times it is added to, while the three limits above are in
// sound frames.
constexpr i32 kEventTail = 50;

// Two clocks are kept here: the level and song frames hold the sound frame passed to MusicUpdate,
// the event times and eventEnd hold game frames. They must not be compared with each other.
struct MusicState {
  i32 level = 0;
  u32 levelFrame = 0;
  i32 song = 0;
  u32 songFrame = 0;
  u32 songStart = 0;
  i32 remarkLevel = 0;
  bool eventActive = false;
  i32 eventSong = 0;
  i32 eventSongTime = 0;
  bool eventSongPending = false;
  i32 eventSecond = 0;
  i32 eventSecondTime = 0;
  bool eventSecondPending = false;
  i32 eventEnd = 0;
};
MusicState gMusic;

i32 GameFrame() { return static_cast<i32>(ClientGetGameFrame()); }

bool IsSong(i32 row) { return row > 0 && row >= SoundGetFirstSong() && row <= SoundGetLastSong(); }

// Points into the shared table of resume positions, indexed from the first song. Null when there
// is no table or the row is no song, so callers test it before use.
i32* ResumeOf(i32 song) {
  i32* positions = SoundGetSongPositions();
  return positions && IsSong(song) ? &positions[song - SoundGetFirstSong()] : nullptr;
}

// The block boundary a song playing at position p resumes from.
i32 BlockAfter(i32 song, u32 p) {
  const SoundEntry* e = SoundGetEntry(song);
  if (!e) return 0;
  i32 low = 0;
  for (i32 b = 0; b < 3; ++b) {
    // With blocks at 1000, 2000 and 3000, position 1500 gives 2000, and so does exactly 1000. A
    // position at or past the last block gives 0, so the song starts over.
    if (static_cast<i64>(p) >= low && static_cast<i64>(p) < e->nBlock[b]) return e->nBlock[b];
    low = e->nBlock[b];
  }
  return 0;
}

// Finding the song is not enough: its channel must be playing too.
bool Playing(i32 song) {
  const SoundHandle h = song ? SoundFindById(song) : 0;
  return h && SoundIsChannelPlaying(h);
}

}  // namespace

// Forgets every song's resume position as well, so each starts from its beginning. It stops no
// sound itself.
void MusicReset() {
  gMusic = MusicState{};
  if (i32* positions = SoundGetSongPositions())
    for (i32 s = SoundGetFirstSong(); s <= SoundGetLastSong(); ++s) positions[s - SoundGetFirstSong()] = 0;
}

// With the song at 0 the next update takes up the level's song without the usual wait. Resume
// positions and a running event are kept.
void MusicStop() {
  SoundStopAllMusic();
  gMusic.song = 0;
}

i32 MusicGetCurrentSong() { return gMusic.song; }
BOOL MusicEventActive() { return gMusic.eventActive; }

void MusicUpdate(u32 now) {
  const i32 level = SoundGetPlayerLevelId();
  if (level == 0) return;
  if (level != gMusic.level) {
    gMusic.level = level;
    gMusic.levelFrame = now;
  }
  const SoundEnvironEntry* env = SoundGetEnvironEntry(SoundGetPlayerEnvironIndex());
  i32 song = env ? env->nSong : 0;
  if (!IsSong(song)) song = 0;
  // The game has no music volume of its own yet: music is always audible.
  const bool audible = true;
  // The wait counts from the last change of level, so hurrying through several levels keeps the
  // old song: entered at frame 1000, a level changes it at 1075. With no current song the change
  // is immediate.
  if (song != gMusic.song && (gMusic.song == 0 || !audible || now - gMusic.levelFrame >= kSwitchFrames)) {
    gMusic.song = song;
    gMusic.songFrame = now;
    SoundReportEvent("song %d", song);
  }
  if (!audible || gMusic.song == 0) SoundStopAllMusic();
  if (gMusic.eventActive) {
    const i32 frame = GameFrame();
    if (gMusic.eventSongPending && frame >= gMusic.eventSongTime) {
      if (gMusic.eventSong) SoundPlayAtUnit(gMusic.eventSong, nullptr, 0, 0, 0);
      gMusic.eventSongPending = false;
    }
    if (gMusic.eventSecondPending && frame >= gMusic.eventSecondTime) {
      Unit* control = GetPlayerUnit();
      // The line needs a living player unit. If there is none when it falls due, it is dropped,
      // not put off, as the flag is cleared either way.
      if (control && !ClientUnitIsDead(control) && gMusic.eventSecond) SoundPlayAtUnit(gMusic.eventSecond, control, 0, 0, 0);
      gMusic.eventSecondPending = false;
    }
    // Until the event ends, the level's song, the entry speech and the position sampling below are
    // all held back. Once it ends, the same update goes on to restart the level's song.
    if (frame < gMusic.eventEnd) return;
    gMusic.eventActive = false;
    if (audible && gMusic.eventSong) SoundStopAllWithId(gMusic.eventSong);
  }
  if (gMusic.song && audible && !SoundFindById(gMusic.song)) {
    i32* resume = ResumeOf(gMusic.song);
    const i32 offset = resume ? *resume : 0;
    // The fade-in is skipped only for a song starting from its beginning out of silence. This has
    // to be asked before the stop below, which ends the music it looks for.
    const u32 flags = !SoundAnyMusicActive() && offset == 0 ? SOUND_FLAG_NO_FADE_IN : 0;
    SoundStopAllMusic();
    SoundPlayAtUnit(gMusic.song, nullptr, 0, flags, offset);
    gMusic.songStart = now;
  }
  // Spoken once per stay, after the level has held for kRemarkFrames.
  if (gMusic.level != gMusic.remarkLevel && now - gMusic.levelFrame >= kRemarkFrames) {
    UnitSndLevelEntrySpeech();
    gMusic.remarkLevel = gMusic.level;
  }
  // Notes now and then where the song should resume, so that a later switch or return can pick it
  // up at a block boundary.
  if (gMusic.song && now - gMusic.songFrame > kSampleFrames && Playing(gMusic.song)) {
    if (i32* resume = ResumeOf(gMusic.song))
      *resume = BlockAfter(gMusic.song, SoundGetStreamPosition(SoundFindById(gMusic.song)));
    gMusic.songFrame = now;
  }
}

void MusicPlayEvent(i32 song, i32 songDelay, i32 duration, i32 block, i32 second, i32 secondDelay, i32 playSecond) {
  if (gMusic.song && Playing(gMusic.song)) {
    const SoundEntry* e = SoundGetEntry(gMusic.song);
    // The caller may choose the block the level's song resumes from: 1 to 3 pick a boundary,
    // anything else its beginning. This must precede the stop below, after which the song no
    // longer counts as playing.
    if (i32* resume = ResumeOf(gMusic.song)) *resume = block >= 1 && block <= 3 && e ? e->nBlock[block - 1] : 0;
    gMusic.songFrame = SoundGetFrame();
  }
  SoundStopAllMusic();
  const i32 now = GameFrame();
  gMusic.eventActive = true;
  gMusic.eventSong = song;
  gMusic.eventSongTime = now + songDelay;
  gMusic.eventSongPending = true;
  gMusic.eventSecond = second;
  gMusic.eventSecondTime = now + secondDelay;
  gMusic.eventSecondPending = playSecond != 0;
  // The duration runs from the call, not from the song's start: a delay of 100 and a duration of
  // 500 leave the song 400 frames.
  gMusic.eventEnd = now + duration;
}

// Arming the line moves the event's end to kEventTail after it: at frame 1000 with a delay of 25
// it is due at 1025 and the event ends at 1075. Cancelling it pushes the present end back by the
// same tail.
void MusicSetEventSecond(i32 delay, i32 on) {
  if (!gMusic.eventActive) return;
  if (on) {
    gMusic.eventSecondTime = GameFrame() + delay;
    gMusic.eventSecondPending = true;
    gMusic.eventEnd = gMusic.eventSecondTime + kEventTail;
  } else {
    gMusic.eventSecondPending = false;
    gMusic.eventEnd += kEventTail;
  }
}
