// Recordings for the game's message recorder, made from an input script: the
// window messages the layer gives for the script's events, each at the game
// step of its time, written as the recorder's file.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "VqClient/GAME/Record.h"

namespace vqdata {

// A game step of the recording lasts this long on the script's clock.
inline constexpr u32 kRecordStepMs = 40;

// Where an aim line of a run pointed: a window point, or nowhere.
struct RecordAim {
  bool found = false;
  i32 x = 0, y = 0;
};

struct Recording {
  std::vector<RecorderRecord> records;
  u32 endFrame = 0;  // one step past the script's last event
};

// The script's events through the headless layer, as a game window would get
// them; an aim line takes the next point of aims (a recording has no units to
// aim at). False with "line N: why" for a script the layer refuses or an aim
// line past the points given.
bool RecordScript(const std::string& script, const std::vector<RecordAim>& aims, Recording* out,
                  std::string* why);

// The aim points of a run's event log ("FRAME aim TYPE ID X Y", "FRAME aim
// edge X Y", "FRAME aim none"), in order.
std::vector<RecordAim> RecordAimsFromLog(const std::string& log);

// The recorder's file: header (size, version, blocks, records, end frame,
// act seed) and the 16-byte records, little-endian.
std::vector<u8> RecordFileBytes(const Recording& recording, u32 actSeed);

}  // namespace vqdata
