// Recordings for the game's message recorder, made from an input script: the
// window messages the layer gives for the script's events, each at the game
// step of its time, written as the recorder's file.
#pragma once

#include <map>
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

// What a game run of the same script logged: where its aim lines pointed, in
// order, and the game step each event's time came at.
struct RecordRun {
  std::vector<RecordAim> aims;
  std::map<u32, u32> steps;  // event time (ms) -> game step
};

// The script's events through the headless layer, as a game window would get
// them, each at the step the run gave its time (MS / 40 for a time it lacks);
// an aim line takes the next point of the run (a recording has no units to aim
// at). False with "line N: why" for a script the layer refuses or an aim line
// past the points given.
bool RecordScript(const std::string& script, const RecordRun& run, Recording* out, std::string* why);

// A run's event log: "FRAME aim TYPE ID X Y", "FRAME aim edge X Y" and "FRAME
// aim none" lines in order, and "FRAME input MS step S" lines.
RecordRun RecordRunFromLog(const std::string& log);

// The recorder's file: header (size, version, blocks, records, end frame,
// act seed) and the 16-byte records, little-endian.
std::vector<u8> RecordFileBytes(const Recording& recording, u32 actSeed);

}  // namespace vqdata
