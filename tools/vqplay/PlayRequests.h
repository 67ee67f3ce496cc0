// The probe's request file: each line a request the client's own request
// senders send (those the trade, party, chat and other panels call), at a
// game step or after an event of the input script, so a run can play a
// panel's part before that panel is built.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

namespace playreq {

// The syntax of the file for --help.
extern const char* const kHelp;

// Reads the file (false and "FILE line N: why" when a line is no request);
// the lines then run in their order.
bool Load(const std::string& path, std::string* why);
bool Loaded();
// Where "request STEP LINE" lines go (null: nowhere).
using LogSink = void (*)(const char* line);
void SetLog(LogSink sink);
// An event of the input script was delivered.
void OnScriptEvent();
// After each game step of a started game: the lines due run.
void OnStep(u32 step);

}  // namespace playreq
