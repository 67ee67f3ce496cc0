// The sound scene: plays the kit's test sounds on the layer's sound device
// (SDL's output, or the null device when headless) for listening or for
// measuring what SDL's disk driver records.
#pragma once

#include <string>

namespace vqscene {

// The cases of --scene sound --case C.
bool IsSoundCase(const std::string& name);
// Runs the case over the sample data opened in the current folder; the
// exit status of the program.
int RunSoundScene(const std::string& soundCase);

}  // namespace vqscene
