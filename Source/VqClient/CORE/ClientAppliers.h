// The start-up setting appliers: a fixed table of small steps that copy the
// start options into the client's globals or hand them to the modules that
// use them.
#pragma once

#include "Corbel/Src/StartOptions.h"
#include "Platform/PlatTypes.h"

inline constexpr u32 CLIENT_APPLIER_SLOTS = 52;
using StartupSettingApplier = void (*)(StartOptions* options);
extern const StartupSettingApplier StartupSettingAppliers[CLIENT_APPLIER_SLOTS];

// Runs every slot in order; 1, or 0 when a setting cannot be applied (an ACT
// outside 0-5: the refusal goes to standard error and the log).
u32 ApplyStartupSettings(StartOptions* options);
// The refusal of the last run, empty when none.
const char* ApplyStartupSettingsError();
