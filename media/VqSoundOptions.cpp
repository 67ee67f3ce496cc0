// The sound options in the registry and the names of the device's results.
#include "Tessel/KReg.h"
#include "media/VqSound.h"

namespace {

constexpr const char* kKey = "Vharune II";

// The default and the highest accepted value apply when the option is loaded; value is the working
// copy that the getters return.
struct Option {
  const char* name;
  u32 defaultValue, highest;
  u32 value;
};

// These index gOptions, so their order must match the order of its rows.
enum { MIXER, MASTER, MUSIC, BIAS, SPEECH, OPTIONS_MUSIC, OPTION_COUNT };

Option gOptions[OPTION_COUNT] = {
    {"Sound Mixer", 0, 2, 0},      {"Master Volume", 100, 100, 100}, {"Music Volume", 50, 100, 50},
    {"Positional Bias", 50, 100, 50}, {"NPC Speech", 2, 2, 2},          {"Options Music", 1, 1, 1},
};

// Stores the value in the registry and in the working copy, unchanged; the comparison with highest
// belongs to loading.
u32 Set(int which, u32 value) {
  KRegSaveValue(kKey, gOptions[which].name, 0, value);
  gOptions[which].value = value;
  return value;
}

}  // namespace

// The defaults go in first, so an option that is missing from the registry keeps its default.
void VqSoundLoadOptions() {
  for (Option& o : gOptions) o.value = o.defaultValue;
  for (Option& o : gOptions) {
    u32 v = 0;
    // A stored value above the highest is dropped, not clamped: a Music Volume of 101 loads as 50,
    // not 100.
    if (KRegLoadValue(kKey, o.name, 0, &v) && v <= o.highest) o.value = v;
  }
}

u32 VqSoundGetMixer() { return gOptions[MIXER].value; }
u32 VqSoundGetMasterVolume() { return gOptions[MASTER].value; }
u32 VqSoundGetMusicVolume() { return gOptions[MUSIC].value; }
u32 VqSoundGetPositionalBias() { return gOptions[BIAS].value; }
u32 VqSoundGetNpcSpeech() { return gOptions[SPEECH].value; }
u32 VqSoundGetOptionsMusic() { return gOptions[OPTIONS_MUSIC].value; }
u32 VqSoundSetMixer(u32 v) { return Set(MIXER, v); }
u32 VqSoundSetMasterVolumeOption(u32 v) { return Set(MASTER, v); }
u32 VqSoundSetMusicVolumeOption(u32 v) { return Set(MUSIC, v); }
u32 VqSoundSetPositionalBias(u32 v) { return Set(BIAS, v); }
u32 VqSoundSetNpcSpeech(u32 v) { return Set(SPEECH, v); }
u32 VqSoundSetOptionsMusic(u32 v) { return Set(OPTIONS_MUSIC, v); }

// Returns null for a code outside the list, so the caller needs its own text for that case. The
// cast lets negative codes match the unsigned labels: -2005401590 is 0x8878000A.
const char* VqSoundGetErrorName(i32 code) {
  switch (static_cast<u32>(code)) {
    case 0: return "DS_OK";
    case 0x8878000A: return "DSERR_ALLOCATED";
    case 0x8878001E: return "DSERR_CONTROLUNAVAIL";
    case 0x88780032: return "DSERR_INVALIDCALL";
    case 0x88780046: return "DSERR_PRIOLEVELNEEDED";
    case 0x88780064: return "DSERR_BADFORMAT";
    case 0x88780078: return "DSERR_NODRIVER";
    case 0x88780082: return "DSERR_ALREADYINITIALIZED";
    case 0x88780096: return "DSERR_BUFFERLOST";
    case 0x887800A0: return "DSERR_OTHERAPPHASPRIO";
    case 0x887800AA: return "DSERR_UNINITIALIZED";
    case 0x8007000E: return "DSERR_OUTOFMEMORY";
    case 0x80070057: return "DSERR_INVALIDPARAM";
    case 0x80040110: return "DSERR_NOAGGREGATION";
    case 0x80004001: return "DSERR_UNSUPPORTED";
    case 0x80004002: return "DSERR_NOINTERFACE";
    case 0x80004005: return "DSERR_GENERIC";
    default: return nullptr;
  }
}
