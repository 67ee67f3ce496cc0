// The binding table, its defaults and key files, the rebinding rules, the
// key names and the mouse hooks.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Tessel/KBytes.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqWin/Src/VqWinArchive.h"

namespace {

// Marks an empty slot in the rows of kDefaults.
constexpr u16 N = KEY_NONE;
// Windows virtual-key codes. Letters and digits need no entry, since their codes equal the
// upper-case character, which is why kDefaults can write 'C' or '1' directly.
enum : u16 {
  kEnter = 13,
  kTab = 9,
  kShift = 16,
  kCtrl = 17,
  kAlt = 18,
  kEsc = 27,
  kSpace = 32,
  kPrintScreen = 44,
  kNumPad0 = 96,
  kF1 = 112,
  kOem3 = 0xC0,
};

// The index in kDefaults is the command number, so inserting a row in the middle renumbers the
// commands behind it.
struct DefaultRow {
  u16 slot0, slot1;
  u32 label;
};
// By command: the two default keys and the panel's label.
constexpr DefaultRow kDefaults[KEY_COMMANDS] = {
    {'C', 'A', 3924},  {'B', 'I', 3925},  {N, 'P', 3926},   {N, 'M', 3927},  {N, 'Q', 3928},
    {N, kEnter, 3929}, {N, 'H', 3933},    {KEY_MOUSE_MIDDLE, kTab, 3930},   {N, kF1 + 8, 3931},
    {N, kF1 + 9, 3983}, {N, kF1 + 10, 3985}, {N, kF1 + 11, 3984}, {N, 'T', 3934}, {N, 'S', 10833},
    {N, kF1 + 0, 3936}, {N, kF1 + 1, 3937}, {N, kF1 + 2, 3938}, {N, kF1 + 3, 3939}, {N, kF1 + 4, 3940},
    {N, kF1 + 5, 3941}, {N, kF1 + 6, 3942}, {N, kF1 + 7, 3943}, {N, kOem3, 3946},
    {N, '1', 3947},    {N, '2', 3948},    {N, '3', 3949},   {N, '4', 3950},
    {N, kNumPad0 + 0, 3959}, {N, kNumPad0 + 1, 3960}, {N, kNumPad0 + 2, 3961}, {N, kNumPad0 + 3, 3962},
    {N, kNumPad0 + 4, 3963}, {N, kNumPad0 + 5, 3964}, {N, kNumPad0 + 6, 3965},
    {N, kCtrl, 3966},  {KEY_MOUSE_5, 'R', 3967}, {N, kShift, 3968}, {KEY_MOUSE_4, kAlt, 3969},
    {N, kSpace, 3970}, {N, KEY_WHEEL_FORWARD, 3944}, {N, KEY_WHEEL_BACKWARD, 3945}, {N, 'N', 3981},
    {N, kPrintScreen, 3971}, {N, 'Z', 3982}, {N, 'W', 22726}, {N, 'V', 22725},
    {N, N, 22717},     {N, N, 22718},     {N, N, 22719},    {N, N, 22720},   {N, N, 22721},
    {N, N, 22722},     {N, N, 22723},     {N, N, 22724},    {N, 'O', 22727}, {N, kNumPad0 + 7, 11083},
    {N, kEsc, 0},
};

// The built-in rows in their file order: commands 0-20 and 22-45, then 21,
// then 46-56; slot 1 before slot 0 except for command 1.
struct BuiltIn {
  KeyBindingRecord rows[KEY_BINDING_ROWS];
  BuiltIn() {
    u32 n = 0;
    // Appends both slots of one command. Command 0 gives {0, 'A', 1} and then {0, 'C', 0}, so a
    // row's place in the array does not tell its slot and lookups have to compare the fields.
    auto add = [&](u32 command) {
      const DefaultRow& d = kDefaults[command];
      const u32 first = command == CmdInventoryScreen ? 0 : 1;
      for (u32 k = 0; k < 2; ++k) {
        const u32 slot = k == 0 ? first : 1 - first;
        // n is not checked against the array: KEY_BINDING_ROWS has to be at least twice
        // KEY_COMMANDS.
        rows[n++] = {command, slot == 0 ? d.slot0 : d.slot1, slot};
      }
    };
    for (u32 c = 0; c <= 45; ++c)
      if (c != 21) add(c);
    add(21);
    for (u32 c = 46; c < KEY_COMMANDS; ++c) add(c);
  }
};
// Filled by a constructor, so a static initialiser in another source file must not count on the
// rows being there yet.
const BuiltIn kBuiltIn;

// The live table, which lookups, rebinding and saving work on. Like the two below it holds zeros
// until EnsureTables has run.
KeyBindingRecord gBindings[KEY_BINDING_ROWS];
// What a reset copies into gBindings; LoadDefaultKeyBindings can replace it from a file.
KeyBindingRecord gDefaults[KEY_BINDING_ROWS];
// The snapshot KeyBindingsBeginEdit takes and KeyBindingsCancelEdit puts back.
KeyBindingRecord gBackup[KEY_BINDING_ROWS];
bool gTablesReady = false;

// Copies the built-in rows into all three tables on first use. It has to come before any access to
// them, because a later first call would overwrite what was stored in the meantime.
void EnsureTables() {
  if (gTablesReady) return;
  std::memcpy(gBindings, kBuiltIn.rows, sizeof(gBindings));
  std::memcpy(gDefaults, kBuiltIn.rows, sizeof(gDefaults));
  std::memcpy(gBackup, kBuiltIn.rows, sizeof(gBackup));
  gTablesReady = true;
}

// The eight mouse hooks.
enum { kMiddleDown, kMiddleUp, kButton4Down, kButton4Up, kButton5Down, kButton5Up, kWheelForward, kWheelBack, kHooks };
// Derived from gBindings by KeyBindingsUpdateMouseHooks; null means the event does nothing. A
// changed mouse binding has no effect here until that function runs again.
KeyCommandHandler gHooks[kHooks] = {};

// The result points into the live table, so writing through it rebinds the slot.
KeyBindingRecord* FindRow(u32 command, u32 slot) {
  EnsureTables();
  for (KeyBindingRecord& r : gBindings)
    if (r.command == command && r.slot == slot) return &r;
  return nullptr;
}

// The rows must lie outside gBindings, since memcpy does not allow an overlap.
void ReplaceBindingsWith(const KeyBindingRecord* rows) {
  for (KeyBindingRecord& r : gBindings) r.key = KEY_NONE;
  std::memcpy(gBindings, rows, sizeof(gBindings));
  // Until this call the hooks still hold the handlers of the old rows.
  KeyBindingsUpdateMouseHooks();
}

// A name joined into a path must stay one component.
bool NameIsSafe(const char* name) {
  return !std::strstr(name, "..") && !std::strchr(name, '/') && !std::strchr(name, '\\');
}

// Empty when the system gives no save folder. Callers append names straight to the result, so it
// has to end in a separator.
std::string SaveFolderGamePath() {
  char folder[PLAT_MAX_PATH];
  if (!SysGetSavePath(folder, sizeof(folder))) return {};
  return folder;
}

}  // namespace

// Hands out the live table itself; after writing a mouse key through it,
// KeyBindingsUpdateMouseHooks has to run.
KeyBindingRecord* KeyBindingsTable() {
  EnsureTables();
  return gBindings;
}
KeyBindingRecord* DefaultKeyBindingsTable() {
  EnsureTables();
  return gDefaults;
}
const KeyBindingRecord* BuiltInKeyBindings() { return kBuiltIn.rows; }
u32 KeyCommandLabel(u32 command) { return command < KEY_COMMANDS ? kDefaults[command].label : 0; }

// Clearing the flag makes EnsureTables copy again, so this also drops defaults read from a file
// and the edit snapshot.
void KeyBindingsResetBuiltIn() {
  gTablesReady = false;
  EnsureTables();
  KeyBindingsUpdateMouseHooks();
}

// Writes field by field at fixed offsets, so the file layout does not depend on padding in the
// struct. The caller provides KEY_BINDING_ROWS * KEY_RECORD_SIZE bytes and writes the file header
// itself.
void KeyBindingsToBytes(const KeyBindingRecord* rows, u8* out) {
  for (u32 i = 0; i < KEY_BINDING_ROWS; ++i) {
    u8* p = out + i * KEY_RECORD_SIZE;
    KStore32(p, rows[i].command);
    KStore16(p + KEY_RECORD_KEY_OFFSET, rows[i].key);
    KStore32(p + KEY_RECORD_SLOT_OFFSET, rows[i].slot);
  }
}

// Reads a full table without checking length or values; the caller has to know that enough bytes
// are there.
void KeyBindingsFromBytes(const u8* bytes, KeyBindingRecord* rows) {
  for (u32 i = 0; i < KEY_BINDING_ROWS; ++i) {
    const u8* p = bytes + i * KEY_RECORD_SIZE;
    rows[i].command = KLoad32(p);
    rows[i].key = KLoad16(p + KEY_RECORD_KEY_OFFSET);
    rows[i].slot = KLoad32(p + KEY_RECORD_SLOT_OFFSET);
  }
}

// Accepts a file in which every command has a row and no key is bound twice. A command with both
// slots empty passes, because its rows are still present.
bool KeyCharacterFileIsConsistent(const u8* bytes, u32 size) {
  // The size test comes first so that an empty or short read never reaches the version load.
  if (size != KEY_CHARACTER_FILE_SIZE || KLoad16(bytes) != KEY_FILE_VERSION) return false;
  KeyBindingRecord rows[KEY_BINDING_ROWS];
  KeyBindingsFromBytes(bytes + 2, rows);
  bool present[KEY_COMMANDS] = {};
  // One flag per u16 value, so whatever key the file holds is a valid index.
  std::vector<bool> keyUsed(65536);
  for (const KeyBindingRecord& r : rows) {
    // A row the command table has no room for would be looked up as that
    // command's and slot's later; such a file counts as broken.
    if (r.command >= KEY_COMMANDS || r.slot >= KEY_SLOTS) return false;
    present[r.command] = true;
    // Empty slots all share KEY_NONE and are left out of the duplicate test.
    if (r.key != KEY_NONE) {
      if (keyUsed[r.key]) return false;
      keyUsed[r.key] = true;
    }
  }
  for (bool p : present)
    if (!p) return false;
  return true;
}

std::string KeyCharacterFilePath(bool realmFolder) {
  const ClientSettings& s = ClientGetSettings();
  const std::string folder = SaveFolderGamePath();
  if (folder.empty()) return {};
  if (!NameIsSafe(s.userName)) {
    LogPrintf("The character name \"%s\" is no file name; its key bindings are not kept.", s.userName);
    return {};
  }
  std::string base = folder;
  if (realmFolder) {
    if (!s.realmName[0]) return {};
    if (!NameIsSafe(s.realmName)) {
      LogPrintf("The realm name \"%s\" is no folder name; the key bindings lie in the save folder.", s.realmName);
      return {};
    }
    char realm[PLAT_MAX_PATH];
    std::snprintf(realm, sizeof(realm), "%s%s\\", folder.c_str(), s.realmName);
    base = realm;
    // The folder is made even when the path is wanted for loading, so a later save finds it in
    // place.
    const std::string hostFolder = PlatPathToHost(realm);
    if (!hostFolder.empty()) PlatMakeDirs(hostFolder.c_str());
  }
  char file[PLAT_MAX_PATH];
  std::snprintf(file, sizeof(file), "%s%s.key", base.c_str(), s.userName);
  return PlatPathToHost(file);
}

std::string KeyInstallDefaultsPath() {
  char folder[PLAT_MAX_PATH];
  if (!SysGetInstallPath(folder, sizeof(folder))) return {};
  return PlatPathToHost((std::string(folder) + "default.key").c_str());
}

std::string KeyArchiveDefaultsName() {
  char code[16] = {};
  StringTableGetLanguageCode(code, 0);
  char name[PLAT_MAX_PATH];
  std::snprintf(name, sizeof(name), "%s\\CMD\\%s\\default.key", "DATA\\LOCAL", code);
  return name;
}

namespace {
// Up to max bytes of a host file (the rest of a longer one is not read);
// false when it cannot be opened.
bool ReadUpTo(const std::string& path, u32 max, std::vector<u8>* out) {
  if (path.empty()) return false;
  PlatFile* f = PlatFileOpen(path.c_str(), PLAT_FILE_READ);
  if (!f) return false;
  out->assign(max, 0);
  u32 total = 0;
  // A read may deliver fewer bytes than asked for, so this goes on until the buffer is full. A
  // failure or the end of the file stops it and keeps what has arrived, so callers have to judge
  // the result by its size.
  while (total < max) {
    u32 got = 0;
    if (!PlatFileRead(f, out->data() + total, max - total, &got) || got == 0) break;
    total += got;
  }
  PlatFileClose(f);
  out->resize(total);
  return true;
}
}  // namespace

// Looks in the realm folder first, then in the save folder. The second try happens when the first
// file cannot be opened; a file that opens but is broken leads straight to the defaults.
void LoadCharacterKeyBindings() {
  EnsureTables();
  std::vector<u8> bytes;
  std::string path = KeyCharacterFilePath(true);
  bool opened = ReadUpTo(path, KEY_CHARACTER_FILE_SIZE, &bytes);
  if (!opened) {
    path = KeyCharacterFilePath(false);
    opened = ReadUpTo(path, KEY_CHARACTER_FILE_SIZE, &bytes);
  }
  if (opened && KeyCharacterFileIsConsistent(bytes.data(), static_cast<u32>(bytes.size()))) {
    KeyBindingRecord rows[KEY_BINDING_ROWS];
    KeyBindingsFromBytes(bytes.data() + 2, rows);
    ReplaceBindingsWith(rows);
    return;
  }
  if (opened) LogPrintf("The key file %s is broken (%zu bytes); the default keys replace it.", path.c_str(), bytes.size());
  // gDefaults has to be refreshed before it is copied. The save afterwards leaves a key file for
  // the next load to find.
  LoadDefaultKeyBindings(1);
  ReplaceBindingsWith(gDefaults);
  SaveKeyBindings();
}

// Changes gDefaults and not the live keys; callers copy it over when they want it in force.
// Without a usable source gDefaults keeps its rows.
void LoadDefaultKeyBindings(u32 useInstallCopy) {
  EnsureTables();
  std::vector<u8> block;
  bool have = false;
  if (useInstallCopy) {
    std::vector<u8> bytes;
    // A copy of the wrong length falls through to the archive. One of the right length with a
    // wrong header does not: it fails the test further down and the defaults stay.
    if (ReadUpTo(KeyInstallDefaultsPath(), KEY_DEFAULT_FILE_SIZE, &bytes) && bytes.size() == KEY_DEFAULT_FILE_SIZE) {
      block = std::move(bytes);
      have = true;
    }
  }
  if (!have) {
    u32 size = 0;
    u8* file = static_cast<u8*>(ArchiveLoadFile(VqWinGetDataArchive(0), KeyArchiveDefaultsName().c_str(), &size));
    if (file) {
      block.assign(file, file + size);
      // The block has its own copy by now, and the buffer from the archive is this function's to
      // free.
      MEM_FREE(file);
      have = true;
    }
  }
  if (!have) return;
  // The length test protects the three header loads. The header is six bytes, and its third word
  // must repeat the full file size.
  if (block.size() >= KEY_DEFAULT_FILE_SIZE && KLoad16(block.data()) == KEY_FILE_MAGIC &&
      KLoad16(block.data() + 2) == KEY_FILE_VERSION && KLoad16(block.data() + 4) == KEY_DEFAULT_FILE_SIZE) {
    KeyBindingsFromBytes(block.data() + 6, gDefaults);
  } else {
    LogPrintf("A default key file of %zu bytes is not one; the defaults stay as they were.", block.size());
  }
}

// Nothing is written to disk here; that takes SaveKeyBindings.
void ResetKeyBindingsToDefaults(u32 useInstallCopy) {
  LoadDefaultKeyBindings(useInstallCopy);
  ReplaceBindingsWith(gDefaults);
}

void SaveKeyBindings() {
  EnsureTables();
  const ClientSettings& s = ClientGetSettings();
  std::string path = KeyCharacterFilePath(s.realmName[0] != 0);
  // The realm path is empty when the realm name cannot serve as a folder, and the plain save
  // folder takes its place.
  if (path.empty()) path = KeyCharacterFilePath(false);
  if (path.empty()) return;
  u8 character[KEY_CHARACTER_FILE_SIZE];
  KStore16(character, KEY_FILE_VERSION);
  KeyBindingsToBytes(gBindings, character + 2);
  if (!PlatFileWriteAtomic(path.c_str(), character, sizeof(character))) {
    LogPrintf("The key file %s cannot be written; no key file is saved.", path.c_str());
    return;
  }
  // The same bindings also become default.key in the install folder. LoadDefaultKeyBindings(1)
  // prefers that copy, so a character without a key file starts with the keys saved last.
  const std::string defaults = KeyInstallDefaultsPath();
  if (defaults.empty()) return;
  u8 shared[KEY_DEFAULT_FILE_SIZE];
  KStore16(shared, KEY_FILE_MAGIC);
  KStore16(shared + 2, KEY_FILE_VERSION);
  KStore16(shared + 4, KEY_DEFAULT_FILE_SIZE);
  KeyBindingsToBytes(gBindings, shared + 6);
  if (!PlatFileWriteAtomic(defaults.c_str(), shared, sizeof(shared)))
    LogPrintf("The default key file %s cannot be written.", defaults.c_str());
}

// Rebinding writes straight into gBindings, so this snapshot is what makes a cancel possible. A
// second call replaces the first snapshot.
void KeyBindingsBeginEdit() {
  EnsureTables();
  std::memcpy(gBackup, gBindings, sizeof(gBackup));
  KeyBindingsUpdateMouseHooks();
}

void KeyBindingsCancelEdit() {
  EnsureTables();
  std::memcpy(gBindings, gBackup, sizeof(gBindings));
  KeyBindingsUpdateMouseHooks();
}

// The edits are already live in gBindings, so committing means saving them and rebuilding the
// hooks.
void KeyBindingsCommitEdit() {
  SaveKeyBindings();
  KeyBindingsUpdateMouseHooks();
}

// Returns 1 for keys a command may use. Codes on neither list, such as 200, are refused.
u32 KeyIsBindable(u32 key) {
  if (key >= KEY_MOUSE_MIDDLE && key <= KEY_WHEEL_BACKWARD) return 1;
  if (key > 255) return 0;
  // Refused although they are real codes, among them Escape (27), the arrows (37-40), the Windows
  // keys (91, 92) and Num Lock (144).
  switch (key) {
    case 1: case 2: case 3: case 4: case 21: case 23: case 24: case 25: case 27:
    case 28: case 29: case 30: case 31: case 37: case 38: case 39: case 40: case 41:
    case 43: case 91: case 92: case 93: case 144:
      return 0;
    default: break;
  }
  if (key == 8 || key == 9 || key == 12 || key == 13 || (key >= 16 && key <= 20) || (key >= 32 && key <= 36) ||
      key == 42 || (key >= 44 && key <= 47) || (key >= 96 && key <= 135) || key == 145 ||
      (key >= 186 && key <= 192) || (key >= 219 && key <= 222))
    return 1;
  return ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9')) ? 1 : 0;
}

// Moves a key to a slot and returns 1, or returns 0 with the reason in messageId, which stays 0
// when the refusal has no message. Neither the files nor the mouse hooks change until
// KeyBindingsCommitEdit.
u32 KeyBindingSet(u32 command, u32 slot, u32 key, u32* messageId) {
  EnsureTables();
  *messageId = 0;
  // Commands from CmdGameMenu on keep their keys.
  if (command >= CmdGameMenu) return 0;
  if (!KeyIsBindable(key)) {
    *messageId = KEY_MSG_NOT_BINDABLE;
    return 0;
  }
  const KeyCommandRow& row = KeyCommandGet(command);
  // A wheel step has no release, so a command with an up handler would stay held.
  if ((key == KEY_WHEEL_FORWARD || key == KEY_WHEEL_BACKWARD) && row.up) {
    *messageId = KEY_MSG_WHEEL_ON_HELD;
    return 0;
  }
  // Windows normally reports Print Screen by its release alone, so a command acting on the press
  // would not fire.
  if (key == kPrintScreen && row.down) {
    *messageId = KEY_MSG_NOT_BINDABLE;
    return 0;
  }
  // The key leaves its old row before the new one is filled. With the built-in keys, giving 'C' to
  // command 1 slot 1 empties command 0 slot 0 and replaces 'I'.
  KeyBindingRecord* old = nullptr;
  for (KeyBindingRecord& r : gBindings)
    if (r.key == key) {
      old = &r;
      r.key = KEY_NONE;
      break;
    }
  if (KeyBindingRecord* target = FindRow(command, slot)) {
    target->key = static_cast<u16>(key);
    return 1;
  }
  // No such slot exists, so the key goes back to the row it was taken from.
  if (old) old->key = static_cast<u16>(key);
  return 0;
}

void KeyBindingClear(u32 command, u32 slot) {
  EnsureTables();
  for (KeyBindingRecord& r : gBindings)
    if (r.command == command && r.slot == slot) r.key = KEY_NONE;
}

// -1 means that the table has no such row; an empty slot gives KEY_NONE converted to i16.
i16 KeyBindingGetKey(u32 command, u32 slot) {
  const KeyBindingRecord* r = FindRow(command, slot);
  return r ? static_cast<i16>(r->key) : -1;
}

u32 KeyBindingIsSet(u32 command, u32 slot) {
  const KeyBindingRecord* r = FindRow(command, slot);
  return r && r->key < KEY_NONE ? 1 : 0;
}

// Maps runs of key codes onto consecutive string ids: 96 gives 3809, 135 gives 3848, and 145 goes
// on with 3849. A result of 0 means the key has no string and is named by its own character.
u32 KeyLongNameId(u32 key) {
  if (key == KEY_NONE) return 3762;
  if (key >= 1 && key <= 4) return 3762 + key;
  if (key >= 256 && key <= 260) return 3766 + (key - 256);
  if (key == 21) return 3771;
  if (key >= 23 && key <= 25) return 3772 + (key - 23);
  if (key >= 27 && key <= 31) return 3775 + (key - 27);
  if (key >= 37 && key <= 41) return 3780 + (key - 37);
  if (key == 43) return 3785;
  if (key >= 91 && key <= 93) return 3786 + (key - 91);
  if (key == 144) return 3789;
  if (key == 8 || key == 9) return 3790 + (key - 8);
  if (key == 12 || key == 13) return 3792 + (key - 12);
  if (key >= 16 && key <= 20) return 3794 + (key - 16);
  if (key >= 32 && key <= 36) return 3799 + (key - 32);
  if (key == 42) return 3804;
  if (key >= 44 && key <= 47) return 3805 + (key - 44);
  if (key >= 96 && key <= 135) return key + 3713;
  if (key == 145) return 3849;
  if (key >= 186 && key <= 192) return key + 3664;
  if (key >= 219 && key <= 222) return key + 3638;
  return 0;
}

// Keys with a shorter name are picked out first and the rest fall back to the long name. 110 is in
// neither the switch nor the 96-107 run, so it gets the long id 3823.
u32 KeyShortNameId(u32 key) {
  switch (key) {
    case 27: return 3870;
    case 144: return 3883;
    case 8: return 3884;
    case 16: return 3887;
    case 17: return 3888;
    case 33: return 3892;
    case 34: return 3893;
    case 44: return 3895;
    case 45: return 3896;
    case 46: return 3897;
    case 108: return 3912;
    case 109: return 3911;
    case 111: return 3913;
    case 145: return 3914;
    default: break;
  }
  if (key >= 96 && key <= 107) return key + 3803;
  if (key >= 256 && key <= 260) return 3861 + (key - 256);
  return KeyLongNameId(key);
}

namespace {
// One buffer shared by all character names: a name taken from here changes with the next such
// lookup, so copy it before asking for another.
char16_t gKeyChar[2];
const char16_t* NameOf(u32 key, u32 id) {
  if (id) return StringTableGetString(static_cast<u16>(id));
  gKeyChar[0] = static_cast<char16_t>(key & 0xFF);
  gKeyChar[1] = 0;
  return gKeyChar;
}
// A missing row counts as an empty slot, so the name functions still return a string for it.
u32 KeyOf(u32 command, u32 slot) {
  const KeyBindingRecord* r = FindRow(command, slot);
  return r ? r->key : KEY_NONE;
}
}  // namespace

const char16_t* KeyBindingGetLongKeyName(u32 command, u32 slot) {
  const u32 key = KeyOf(command, slot);
  return NameOf(key, KeyLongNameId(key));
}

const char16_t* KeyBindingGetKeyName(u32 command, u32 slot) {
  const u32 key = KeyOf(command, slot);
  return NameOf(key, KeyShortNameId(key));
}

// Rebuilds the hooks from nothing, so a button that lost its binding stops acting. It can also
// change gBindings, which is why the rows are taken by reference.
void KeyBindingsUpdateMouseHooks() {
  EnsureTables();
  for (KeyCommandHandler& h : gHooks) h = nullptr;
  for (KeyBindingRecord& r : gBindings) {
    if (r.key < KEY_MOUSE_MIDDLE || r.key > KEY_WHEEL_BACKWARD || r.command >= KEY_COMMANDS) continue;
    const KeyCommandRow& c = KeyCommandGet(r.command);
    switch (r.key) {
      case KEY_MOUSE_MIDDLE: gHooks[kMiddleDown] = c.down; gHooks[kMiddleUp] = c.up; break;
      case KEY_MOUSE_4: gHooks[kButton4Down] = c.down; gHooks[kButton4Up] = c.up; break;
      case KEY_MOUSE_5: gHooks[kButton5Down] = c.down; gHooks[kButton5Up] = c.up; break;
      default:
        // The wheel has no release: a held command would never let go.
        if (c.up) {
          // The binding itself is removed, so the key shows as unbound and a later save stores it
          // that way.
          r.key = KEY_NONE;
        } else {
          gHooks[r.key == KEY_WHEEL_FORWARD ? kWheelForward : kWheelBack] = c.down;
        }
        break;
    }
  }
}

void KeyCommandsOnMouseButton(u32 button, BOOL down) {
  int hook = -1;
  switch (button) {
    case KEY_MOUSE_MIDDLE: hook = down ? kMiddleDown : kMiddleUp; break;
    case KEY_MOUSE_4: hook = down ? kButton4Down : kButton4Up; break;
    case KEY_MOUSE_5: hook = down ? kButton5Down : kButton5Up; break;
    default: return;
  }
  // Null when the button is unbound or its command has no handler for this half of the click.
  if (gHooks[hook]) gHooks[hook]();
}

// The sign picks the direction and the amount is ignored: 3 steps in one call run the command
// once.
void KeyCommandsOnWheel(i32 steps) {
  if (steps == 0) return;
  const KeyCommandHandler h = gHooks[steps > 0 ? kWheelForward : kWheelBack];
  if (h) h();
}
