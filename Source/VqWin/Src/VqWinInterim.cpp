// Interim window library: the data archives are opened for real; no window is
// shown yet.
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/Support.h"
#include "VqWin/Src/VqWinArchives.h"
#include "VqWin/Src/VqWinMain.h"

namespace {

// The archive slots of the window library.
enum Slot {
  SLOT_DATA,
  SLOT_SFX,
  SLOT_SPEECH,
  SLOT_DELTA,
  SLOT_KFIXUP,
  SLOT_PATCH,
  SLOT_EXPANSION_DATA,
  SLOT_CHAR,
  SLOT_MUSIC,
  SLOT_EXPANSION_MUSIC,
  SLOT_EXPANSION_SPEECH,
  SLOT_EXPANSION_VIDEO,
  SLOT_VIDEO,
  SLOT_COUNT
};

ArchiveRecord* gSlots[SLOT_COUNT] = {};

void Open(Slot slot, const char* name, i32 priority) { gSlots[slot] = ArchiveOpen(name, 0, nullptr, priority); }

void Close(Slot slot) {
  ArchiveClose(gSlots[slot]);
  gSlots[slot] = nullptr;
}

void CloseOptional() {
  const Slot order[] = {SLOT_MUSIC, SLOT_CHAR, SLOT_VIDEO, SLOT_EXPANSION_MUSIC, SLOT_EXPANSION_SPEECH,
                        SLOT_EXPANSION_VIDEO};
  for (Slot s : order) Close(s);
}

}  // namespace

bool VqWinArchivesOpenData() {
  Open(SLOT_DATA, "vqdata.yaq", 1000);
  Open(SLOT_SFX, "vqsfx.yaq", 1000);
  Open(SLOT_SPEECH, "vqspeech.yaq", 1000);
  Open(SLOT_DELTA, "vqdelta.yaq", 1000);
  Open(SLOT_KFIXUP, "vqkfixup.yaq", 1000);
  Open(SLOT_PATCH, "patch_vq.yaq", 5000);
  Open(SLOT_EXPANSION_DATA, "vqexp.yaq", 3000);
  // Loose files may stand in for the archives.
  if (FileGetDirectAccess()) return true;
  if (!gSlots[SLOT_DATA] || !gSlots[SLOT_SFX] || !gSlots[SLOT_SPEECH]) return false;
  if (SysIsExpansionInstalled()) return gSlots[SLOT_EXPANSION_DATA] != nullptr;
  return true;
}

// The disc prompts of the window library come with its boxes; without them a
// missing archive fails at once.
bool VqWinArchivesOpen(StartOptions*) {
  Close(SLOT_EXPANSION_VIDEO);
  Open(SLOT_CHAR, "vqchar.yaq", 1000);
  Open(SLOT_MUSIC, "vqmusic.yaq", 1000);
  bool ok = gSlots[SLOT_CHAR] && gSlots[SLOT_MUSIC];
  if (SysIsExpansionInstalled()) {
    Open(SLOT_EXPANSION_MUSIC, "vqXmusic.yaq", 3000);
    Open(SLOT_EXPANSION_SPEECH, "vqXtalk.yaq", 3000);
    Open(SLOT_EXPANSION_VIDEO, "vqXvideo.yaq", 3000);
    ok = ok && gSlots[SLOT_EXPANSION_MUSIC] && gSlots[SLOT_EXPANSION_SPEECH] && gSlots[SLOT_EXPANSION_VIDEO];
  }
  if (!ok) CloseOptional();
  return ok;
}

void VqWinArchivesCloseAll() {
  const Slot order[] = {SLOT_DATA,   SLOT_SPEECH,         SLOT_SFX,   SLOT_DELTA, SLOT_KFIXUP,
                        SLOT_EXPANSION_DATA, SLOT_EXPANSION_MUSIC, SLOT_PATCH};
  for (Slot s : order) Close(s);
  CloseOptional();
}

bool VqWinStartGraphics(void*, u32, u32, u32) { return true; }
bool VqWinCreateMainWindow(u32, u32) { return true; }
int VqWinDestroyMainWindow() { return 1; }
