// The quest lines of a run: what the client was told of its quests (0x5D,
// 0x52, 0x28) and how the in-process server's quest records and the player's
// quest flags moved, each at the step it changed; at the last step both
// sides' status of every quest index. And the comparison of those end lines.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace playquest {

// The file the lines go to; empty writes none.
void SetPath(const std::string& path);
bool Open(std::string* why);
// Every message the client's transport received, whole.
void NoteClientMessage(const u8* bytes, u32 length);
// After each frame: steps is the game step count, last whether the run closes now.
void OnFrame(u32 steps, bool last);
void Close();

// "vqplay quest-compare FILE": 0 and "agree N", 2 and the first index whose
// end lines differ, 1 refused (no end lines).
int CompareMain(const std::vector<std::string>& args);
// The same over a file's text.
int CompareText(const std::string& text, std::string* out);

}  // namespace playquest
