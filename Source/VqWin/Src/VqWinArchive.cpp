// The window library's table of open data archives, its cel file loader and
// the disc prompts.
#include "VqWin/Src/VqWinArchive.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatPath.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"

namespace {

// Keeps one archive record per slot in a static table and builds archive opening, cel loading and
// the disc prompts around it. VqWinOpenDataArchives fills the slots that need no disc prompt;
// VqWinArchivesOpen and VqWinArchivesOpenVideo fill the rest, handing a prompt callback down to
// the archive layer. Slots change only through Open and Close, so a null entry means "not open"
// throughout. VqWinCloseDataArchives ends with VqWinArchivesClose and so empties the whole table.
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

// Indexed by Slot, so the names must stay in the enum's order; an entry left out would be a null
// pointer, which VqWinArchiveSlotOpen would hand to strcmp.
constexpr const char* kSlotFiles[SLOT_COUNT] = {
    "vqdata.yaq", "vqsfx.yaq",   "vqspeech.yaq", "vqdelta.yaq",  "vqkfixup.yaq", "patch_vq.yaq",  "vqexp.yaq",
    "vqchar.yaq", "vqmusic.yaq", "vqXmusic.yaq", "vqXtalk.yaq",  "vqXvideo.yaq", "vqvideo.yaq"};

constexpr const char* kPromptCaption = "Vharune II";
constexpr u32 kPathSize = 260;

ArchiveRecord* gSlots[SLOT_COUNT] = {};

void Close(Slot slot);

// A slot opened again (start-up opened it before the cinematics did) gives
// up its old record first.
void Open(Slot slot, i32 priority, ArchivePromptCallback prompt) {
  Close(slot);
  // The result is stored unchecked: a null simply leaves the slot not open, and Required reports
  // it where that archive matters.
  gSlots[slot] = ArchiveOpen(kSlotFiles[slot], 0, prompt, priority);
}

// Clearing the slot makes a second close harmless, which the closing lists rely on:
// SLOT_EXPANSION_MUSIC stands in both.
void Close(Slot slot) {
  if (!gSlots[slot]) return;
  ArchiveClose(gSlots[slot]);
  gSlots[slot] = nullptr;
}

// Names the required archives that are not open; false when one is missing.
bool Required(std::initializer_list<Slot> slots) {
  // Goes through the whole list instead of stopping at the first gap, so the log names each
  // missing archive.
  bool all = true;
  for (Slot s : slots)
    if (!gSlots[s]) {
      LogPrintf("Archives: %s could not be opened", kSlotFiles[s]);
      all = false;
    }
  return all;
}

BOOL Prompt(const char* text) {
  // The second button, Cancel, is the default, so confirming the box without choosing answers 0.
  u32 style = PLAT_MB_OKCANCEL | PLAT_MB_ICONWARNING | PLAT_MB_DEFBUTTON2;
  return PlatMessageBox(text, kPromptCaption, style) == PLAT_IDOK ? 1 : 0;
}

bool GameFileExists(const std::string& gamePath) {
  std::string host = PlatPathToHost(gamePath.c_str());
  return !host.empty() && PlatFileExists(host.c_str());
}

}  // namespace

u32 VqWinOpenDataArchives() {
  Open(SLOT_DATA, 1000, nullptr);
  Open(SLOT_SFX, 1000, nullptr);
  Open(SLOT_SPEECH, 1000, nullptr);
  Open(SLOT_DELTA, 1000, nullptr);
  Open(SLOT_KFIXUP, 1000, nullptr);
  Open(SLOT_PATCH, 5000, nullptr);
  Open(SLOT_EXPANSION_DATA, 3000, nullptr);
  // Loose files may stand in for the archives.
  if (FileGetDirectAccess()) return 1;
  // The delta, fix-up and patch archives are optional and not checked. A return of 0 leaves those
  // that did open in their slots until VqWinCloseDataArchives.
  if (!Required({SLOT_DATA, SLOT_SFX, SLOT_SPEECH})) return 0;
  if (SysIsExpansionInstalled()) return Required({SLOT_EXPANSION_DATA}) ? 1 : 0;
  return 1;
}

void VqWinCloseDataArchives() {
  // Together with the list in VqWinArchivesClose this covers every slot; a new slot must join one
  // of the two or its record stays open.
  const Slot order[] = {SLOT_DATA,   SLOT_SPEECH,         SLOT_SFX,
                        SLOT_DELTA,  SLOT_KFIXUP,         SLOT_EXPANSION_DATA,
                        SLOT_EXPANSION_MUSIC, SLOT_PATCH};
  for (Slot s : order) Close(s);
  VqWinArchivesClose();
}

u32 VqWinArchivesOpen(ArchivePromptCallback classicPrompt, ArchivePromptCallback expansionPrompt,
                      StartOptions* options) {
  // Under direct access nobody is asked for a disc.
  if (FileGetDirectAccess()) classicPrompt = expansionPrompt = nullptr;
  // The classic path below never touches this slot, so one left from an earlier call has to go
  // here.
  Close(SLOT_EXPANSION_VIDEO);
  // Start-up's expansion-use answer is always yes, so any options record
  // (or none) takes the expansion path when it is installed.
  (void)options;
  if (SysIsExpansionInstalled()) {
    Open(SLOT_CHAR, 1000, classicPrompt);
    Open(SLOT_MUSIC, 1000, classicPrompt);
    Open(SLOT_EXPANSION_MUSIC, 3000, expansionPrompt);
    Open(SLOT_EXPANSION_SPEECH, 3000, expansionPrompt);
    Open(SLOT_EXPANSION_VIDEO, 3000, expansionPrompt);
    if (Required({SLOT_CHAR, SLOT_MUSIC, SLOT_EXPANSION_MUSIC, SLOT_EXPANSION_SPEECH, SLOT_EXPANSION_VIDEO}))
      return 1;
    // All or nothing: one missing archive closes the whole set again, the classic video slot
    // included.
    VqWinArchivesClose();
    return 0;
  }
  Open(SLOT_CHAR, 1000, classicPrompt);
  Open(SLOT_MUSIC, 1000, classicPrompt);
  Close(SLOT_EXPANSION_MUSIC);
  Close(SLOT_EXPANSION_SPEECH);
  if (Required({SLOT_CHAR, SLOT_MUSIC})) return 1;
  VqWinArchivesClose();
  return 0;
}

u32 VqWinArchivesOpenVideo(ArchivePromptCallback prompt, u32 expansion) {
  if (FileGetDirectAccess()) prompt = nullptr;
  // Only the chosen video slot is replaced; the other keeps whatever it holds.
  Slot slot = expansion ? SLOT_EXPANSION_VIDEO : SLOT_VIDEO;
  Close(slot);
  Open(slot, 1000, prompt);
  return gSlots[slot] ? 1 : 0;
}

bool VqWinArchiveHasFile(const char* path) {
  HKFILE file = nullptr;
  if (!ArchiveOpenFile(nullptr, path, &file, 1)) return false;
  ArchiveCloseFile(nullptr, file);
  return true;
}

// The format must take three strings: root, language code, then arg. With "%s\\%s\\%s", arg
// "intro" and a nonzero language, the fallback is DATA\LOCAL\ENG\intro. The fallback is not looked
// up, so the caller may still get a path to no file.
void VqWinLocalizedVideoPath(const char* format, const char* arg, char* out, u32 outSize) {
  char language[8] = {};
  StringTableGetLanguageCode(language, 0);
  std::snprintf(out, outSize, format, "DATA\\LOCAL", language, arg);
  if (VqWinArchiveHasFile(out)) return;
  std::snprintf(out, outSize, format, "DATA\\LOCAL", StringTableGetLanguage() != 0 ? "ENG" : "CHI", arg);
}

void VqWinArchivesClose() {
  const Slot order[] = {SLOT_MUSIC, SLOT_CHAR, SLOT_VIDEO, SLOT_EXPANSION_MUSIC, SLOT_EXPANSION_SPEECH,
                        SLOT_EXPANSION_VIDEO};
  for (Slot s : order) Close(s);
}

bool VqWinIsCharArchiveMissing() {
  char install[kPathSize] = {};
  if (SysGetInstallPath(install, sizeof(install))) {
    // No separator is added, so the install path has to end with its own. A joined path of 260
    // characters or more is skipped, and the bare name is tried next.
    std::string path = std::string(install) + kSlotFiles[SLOT_CHAR];
    if (path.size() < kPathSize && GameFileExists(path)) return false;
  }
  if (GameFileExists(kSlotFiles[SLOT_CHAR])) return false;
  return FileGetDirectAccess() == 0;
}

HKARCHIVE VqWinGetDataArchive(u32) { return nullptr; }

// Returns null on a missing name, an overlong path, a failed load or a failed validation, with
// size left at 0. A cel that is returned goes back through VqWinFreeCelFile, which also releases
// the image loaded here.
CelFile* VqWinLoadCelFileEx(const char* name, u32* size, u32 selector) {
  if (size) *size = 0;
  if (!name) return nullptr;
  char path[kPathSize];
  if (!VqCMPAppendCelExtension(path, sizeof(path), selector, "%s", name)) {
    LogPrintf("Cel file %s: the name does not fit %u bytes", name, kPathSize);
    return nullptr;
  }
  u32 length = 0;
  u8* image = static_cast<u8*>(ArchiveLoadFile(VqWinGetDataArchive(0), path, &length));
  if (!image) return nullptr;
  // The codec resolves in place and trusts what it is given.
  if (!VqCMPCelFileValidate(image, length, path)) {
    MEM_FREE(image);
    return nullptr;
  }
  CelFile* cel = nullptr;
  VqCMPCelFileCreate(image, length, &cel, __FILE__, __LINE__, -1);
  if (size) *size = length;
  return cel;
}

CelFile* VqWinLoadCelFile(const char* name, u32 selector) { return VqWinLoadCelFileEx(name, nullptr, selector); }

void VqWinFreeCelFile(CelFile* cel) {
  if (!cel) return;
  // The image pointer is read before the cel is freed, as the record cannot be used afterwards.
  // With imageOwned set, the image is not freed here.
  u8* image = cel->imageOwned ? nullptr : cel->image;
  VqCMPCelFileFree(cel);
  if (image) MEM_FREE(image);
}

BOOL VqWinPromptExpansionDisc() { return Prompt("Insert Expansion Disc"); }
BOOL VqWinPromptPlayDisc() { return Prompt("Insert Play Disc"); }
BOOL VqWinPromptCinematicsDisc() { return Prompt("Insert Cinematics Disc"); }

// The name must match the table exactly, case included: "VQDATA.YAQ" gives false even while
// vqdata.yaq is open.
bool VqWinArchiveSlotOpen(const char* fileName) {
  for (int i = 0; i < SLOT_COUNT; ++i)
    if (std::strcmp(kSlotFiles[i], fileName) == 0) return gSlots[i] != nullptr;
  return false;
}
