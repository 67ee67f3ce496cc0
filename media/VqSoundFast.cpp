// Interface sounds on eight kept channels, and the menu music's cycle of
// tracks on its own streaming channel.
#include "media/VqSoundFast.h"

#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatTime.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"
#include "media/VqSoundInternal.h"

namespace {

// Plays short interface sounds from WAVE images kept in memory, and streams menu tracks one after
// another. VqSoundUiInit makes the slots, VqSoundUiLoad checks an image and puts a record for it
// on gRecords, and VqSoundUiPlay finds the record by name and hands its image to an idle slot. The
// music half has a single channel, gMusic, which the device code makes and frees.
// VqSoundNextMenuTrack picks the tracks for it from one of two tables and marks them as played.
constexpr u32 kNameSize = 80;
constexpr u32 kSlots = 8;
constexpr u32 kMusicVolume = 110;
constexpr u32 kFadeMs = 200;

struct UiSoundRecord {
  char name[kNameSize];
  void* image;
  u32 imageSize;
  // Holds 1 for two channels and 0 otherwise, the same values that masking a channel's flags with
  // SOUND_CHANNEL_STEREO gives, so VqSoundUiPlay can compare the two directly.
  u32 stereo;
  UiSoundRecord* next;
};

u32 gReady = 0;
std::optional<std::recursive_mutex> gUiLock;
SoundChannel* gSlots[kSlots] = {};
UiSoundRecord* gRecords = nullptr;
// VqSoundUiShutdown leaves this alone, so a name stays quiet after a later VqSoundUiInit. The key
// is the reason joined to the name, so one file can still be logged for two reasons.
std::set<std::string> gLogged;  // names already reported

void LogOnce(const char* what, const char* name) {
  if (gLogged.insert(std::string(what) + name).second) LogPrintf("%s: %s", what, name);
}

MenuTrack gClassic[SOUND_MENU_TRACKS] = {
    {"data\\global\\music\\common\\options.wav", 0}, {"data\\global\\music\\act1\\caves.wav", 0},
    {"data\\global\\music\\act1\\monastery.wav", 0}, {"data\\global\\music\\act1\\crypt.wav", 0},
    {"data\\global\\music\\act2\\harem.wav", 0},     {"data\\global\\music\\act2\\tombs.wav", 0},
    {"data\\global\\music\\act3\\spider.wav", 0},    {"data\\global\\music\\act3\\kurastsewer.wav", 0},
};
MenuTrack gExpansion[SOUND_MENU_TRACKS] = {
    {"data\\global\\music\\introedit.wav", 0},        {"data\\global\\music\\act5\\icecaves.wav", 0},
    {"data\\global\\music\\act5\\xtemple.wav", 0},    {"data\\global\\music\\act2\\desert.wav", 0},
    {"data\\global\\music\\act2\\sewer.wav", 0},      {"data\\global\\music\\act3\\vazavi.wav", 0},
    {"data\\global\\music\\act3\\kurastsewer.wav", 0}, {"data\\global\\music\\act4\\vharune.wav", 0},
};
static_assert(sizeof(gClassic) == sizeof(gExpansion), "the two tables hold the same number of tracks");

SoundChannel* gMusic = nullptr;
u32 gBackground = 0;
u32 gMusicOn = 0;
// Set when menu music goes from off to on, and used up by the next pick, which then takes track 0
// without a roll.
u32 gStartWithFirst = 0;
MenuTrack* gTable = nullptr;  // chosen at the first use
u32 gRoll = 0;
bool gSeeded = false;

// The choice is kept once made, so VqSoundInit must have stored the expansion setting before the
// first call; a later change does not switch tables.
MenuTrack* Table() {
  if (!gTable) gTable = VqSoundGetExpansion() ? gExpansion : gClassic;
  return gTable;
}

u32 Roll() {
  if (!gSeeded) {
    gRoll = PlatGetTickCount();
    gSeeded = true;
  }
  // The product wraps at 32 bits. The low bits of such a generator repeat quickly, so bits 16 to
  // 30 are used: a seed of 1 becomes 1103527590, which gives 16838, and modulo 8 that picks track
  // 6.
  gRoll = gRoll * 1103515245u + 12345u;
  return (gRoll >> 16) & 0x7FFF;
}

}  // namespace

// ---- interface sounds ------------------------------------------------------------

void VqSoundUiInit() {
  if (!VqSoundIsEnabled() || gReady) return;
  gUiLock.emplace();
  VqSoundSetMasterVolume(255);
  // A channel that cannot be made leaves a null slot, which the loops over gSlots skip.
  for (u32 i = 0; i < kSlots; ++i) gSlots[i] = VqSoundChannelCreate(i < 4 ? u32{SOUND_CHANNEL_STEREO} : 0u, 0);
  gReady = 1;
}

u32 VqSoundUiLoad(const char* name) {
  if (!gReady || !name) return 0;
  // The terminator needs room too, so 79 characters is the longest name that fits.
  if (std::strlen(name) >= kNameSize) {
    LogOnce("UI sound refused (name too long)", name);
    return 0;
  }
  u32 size = 0;
  void* image = ArchiveLoadFile(nullptr, name, &size);
  if (!image) return 0;
  // The parser takes the image size in and gives the data length out through one variable, hence
  // the copy: size must stay that of the whole image for VqSoundChannelSetSample.
  u32 dataSize = size;
  PlatWaveFormat format{};
  const u8* data = VqSoundParseWave(image, &dataSize, &format);
  if (!data || dataSize == 0 || format.samplesPerSec != 22050 || format.formatTag != PLAT_WAVE_FORMAT_PCM ||
      format.bitsPerSample != 16) {
    LogOnce("UI sound refused (no 22050 Hz 16-bit PCM samples)", name);
    MEM_FREE(image);
    return 0;
  }
  auto* r = static_cast<UiSoundRecord*>(MEM_ALLOC(sizeof(UiSoundRecord)));
  std::memset(r, 0, sizeof(*r));
  std::memcpy(r->name, name, std::strlen(name) + 1);
  r->image = image;
  r->imageSize = size;
  r->stereo = format.channels == 2 ? 1 : 0;
  // The newest record comes first, so after a name is loaded twice VqSoundUiPlay finds the later
  // image; both stay allocated until shutdown.
  r->next = gRecords;
  gRecords = r;
  return 1;
}

void VqSoundUiPlay(const char* name) {
  if (!gReady || !name) return;
  std::lock_guard<std::recursive_mutex> hold(*gUiLock);
  UiSoundRecord* r = gRecords;
  while (r && std::strcmp(r->name, name) != 0) r = r->next;
  if (!r) return;
  for (SoundChannel* c : gSlots) {
    if (!c || (c->flags & SOUND_CHANNEL_STEREO) != r->stereo || VqSoundChannelIsPlaying(c)) continue;
    VqSoundChannelReset(c);
    if (VqSoundChannelSetSample(c, r->image, r->imageSize)) {
      VqSoundChannelApplyVolume(c, 255);
      VqSoundChannelPlay(c);
    }
    // The search ends at the first idle slot of the right kind even when the sample was refused,
    // as the next slot would be given the same image.
    return;
  }
}

u32 VqSoundUiIsPlaying() {
  if (!gReady) return 0;
  for (SoundChannel* c : gSlots)
    if (c && VqSoundChannelIsPlaying(c)) return 1;
  return 0;
}

void VqSoundUiStopAll() {
  if (!gReady) return;
  for (SoundChannel* c : gSlots)
    if (c) VqSoundChannelStop(c);
}

void VqSoundUiFadeAll() {
  if (!gReady) return;
  for (SoundChannel* c : gSlots)
    if (c && VqSoundChannelIsPlaying(c)) VqSoundChannelFade(c, 0, kFadeMs);
}

u32 VqSoundUiIsReady() { return gReady; }

void VqSoundUiShutdown() {
  if (!gReady) return;
  // Channels go before the images, since a channel's data pointer leads into an image it does not
  // own.
  for (SoundChannel*& c : gSlots) {
    if (!c) continue;
    VqSoundChannelStop(c);
    VqSoundChannelFree(c);
    c = nullptr;
  }
  while (gRecords) {
    UiSoundRecord* r = gRecords;
    gRecords = r->next;
    MEM_FREE(r->image);
    MEM_FREE(r);
  }
  gUiLock.reset();
  gReady = 0;
}

SoundChannel* VqSoundUiSlot(u32 slot) { return slot < kSlots ? gSlots[slot] : nullptr; }

// ---- menu music --------------------------------------------------------------------

void VqSoundCreateMusicChannel(u32 soundInBackground) {
  gBackground = soundInBackground;
  KFileSetSoundObject(VqSoundDeviceObject());
  gMusic = VqSoundChannelCreate(SOUND_CHANNEL_STEREO, soundInBackground);
}

void VqSoundFreeMusicChannel() {
  if (std::recursive_mutex* lock = VqSoundLockObject()) {
    std::lock_guard<std::recursive_mutex> hold(*lock);  // the mixer's pass looks at it
    if (gMusic) VqSoundChannelFree(gMusic);
    gMusic = nullptr;
  }
  KFileStopAudioStreams();
}

SoundChannel* VqSoundGetMusicChannel() { return gMusic; }

void VqSoundSetMenuMusic(u32 on) {
  // Only the change from off to on restarts the cycle; switching on again keeps the played marks.
  if (on && !gMusicOn) {
    for (u32 i = 0; i < SOUND_MENU_TRACKS; ++i) Table()[i].played = 0;
    gStartWithFirst = 1;
  }
  gMusicOn = on;
}

u32 VqSoundGetMenuMusic() { return gMusicOn; }

u32 VqSoundIsMenuMusicPlaying() { return gMusic && VqSoundChannelHasStream(gMusic) ? 1 : 0; }

void VqSoundStopMenuMusic() {
  if (!gMusic) return;
  // Switched off before the channel goes idle, since an idle channel is what lets
  // VqSoundNextMenuTrack start another track.
  gMusicOn = 0;
  if (VqSoundChannelHasStream(gMusic)) VqSoundChannelStop(gMusic);
}

void VqSoundFadeMenuMusic() {
  if (!gMusic) return;
  gMusicOn = 0;
  if (VqSoundChannelHasStream(gMusic)) VqSoundChannelFade(gMusic, 0, kFadeMs);
}

// Tries tracks until one starts. A track is marked before it is tried, so failures use up the
// round; the marks are then cleared once, and if the fresh round is used up as well, menu music is
// switched off instead of looping for ever.
u32 VqSoundNextMenuTrack() {
  std::recursive_mutex* lock = VqSoundLockObject();
  if (!lock) return 0;
  std::lock_guard<std::recursive_mutex> hold(*lock);
  if (!gMusic || VqSoundGetLiveMasterVolume() == 0 || VqSoundChannelHasStream(gMusic)) return 0;
  MenuTrack* t = Table();
  bool retried = false;
  for (;;) {
    u32 unplayed = 0;
    for (u32 i = 0; i < SOUND_MENU_TRACKS; ++i) unplayed += t[i].played ? 0 : 1;
    if (unplayed == 0) {
      if (retried) {
        gMusicOn = 0;
        return 0;
      }
      for (u32 i = 0; i < SOUND_MENU_TRACKS; ++i) t[i].played = 0;
      retried = true;
    }
    u32 pick = 0;
    if (gStartWithFirst) {
      gStartWithFirst = 0;
    } else {
      // A roll that lands on a played track moves on to the next unplayed one, wrapping at the
      // end: with 6 and 7 played, a roll of 6 ends at 0. The count above ensures that there is one
      // to find.
      pick = Roll() % SOUND_MENU_TRACKS;
      while (t[pick].played) pick = (pick + 1) % SOUND_MENU_TRACKS;
    }
    t[pick].played = 1;
    if (t[pick].path && VqSoundGetLiveMasterVolume() != 0 && !VqSoundChannelHasStream(gMusic)) {
      VqSoundChannelReset(gMusic);
      VqSoundChannelApplyVolume(gMusic, kMusicVolume);
      if (VqSoundChannelStream(gMusic, t[pick].path, 0, 0)) return 1;
      LogOnce("menu track cannot start", t[pick].path);
    }
  }
}

u32 VqSoundPlayMusicFile(const char* path, u32 loop) {
  // A stream already on the channel is not replaced; it has to be stopped before another file can
  // start.
  if (!gMusic || VqSoundGetLiveMasterVolume() == 0 || VqSoundChannelHasStream(gMusic) || !path) return 0;
  VqSoundChannelReset(gMusic);
  VqSoundChannelApplyVolume(gMusic, kMusicVolume);
  return VqSoundChannelStream(gMusic, path, 0, loop);
}

MenuTrack* VqSoundGetMenuTrack(u32 index) {
  if (index >= SOUND_MENU_TRACKS) ERROR_HALT(__LINE__);
  // The pointer leads into the live table, so a caller's change to path or played affects the next
  // pick.
  return &Table()[index];
}

void VqSoundSeedMenuMusic(u32 seed) {
  gRoll = seed;
  gSeeded = true;
}
