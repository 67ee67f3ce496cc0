// Two peers in one hosted game driven by a chooser: after both enter the
// town, each choice sends one peer's walk, run, interaction, report, gait
// switch or raw bytes, warps its player, or runs frames; after every frame
// each unit of the store must stand in a room of its own act. For the fuzz
// target.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"
#include "SrvScript.h"

namespace vqsrv {

// False with the broken rule; maxOps bounds the choices taken.
bool RunChosenSession(Chooser& chooser, u32 maxOps, std::string* fault);

}  // namespace vqsrv
