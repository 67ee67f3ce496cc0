// Key commands and their bindings: the 57 in-game actions a key or a mouse
// button triggers, the binding table (two keys a command), the two key files
// it is kept in, the rebinding rules and the key names the panels show.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

inline constexpr u32 KEY_COMMANDS = 57;
inline constexpr u32 KEY_SLOTS = 2;
inline constexpr u32 KEY_BINDING_ROWS = KEY_COMMANDS * KEY_SLOTS;
inline constexpr u16 KEY_NONE = 0xFFFF;

// Keys past the virtual keys: the mouse's buttons and the wheel.
enum : u32 {
  KEY_MOUSE_MIDDLE = 256,
  KEY_MOUSE_4 = 257,
  KEY_MOUSE_5 = 258,
  KEY_WHEEL_FORWARD = 259,
  KEY_WHEEL_BACKWARD = 260,
};

// Rows of the command table.
enum KeyCommand : u32 {
  CmdCharacterScreen = 0,
  CmdInventoryScreen = 1,
  CmdPartyScreen = 2,
  CmdMessageLog = 3,
  CmdQuestLog = 4,
  CmdChat = 5,
  CmdHelpScreen = 6,
  CmdAutomap = 7,
  CmdAutomapCenter = 8,
  CmdAutomapFade = 9,
  CmdAutomapParty = 10,
  CmdAutomapNames = 11,
  CmdSkillTree = 12,
  CmdSkillSelect = 13,
  CmdSkill1 = 14,  // .. CmdSkill8 = 21
  CmdShowBelt = 22,
  CmdUseBelt1 = 23,  // .. CmdUseBelt4 = 26
  CmdSay1 = 27,      // .. CmdSay7 = 33
  CmdRun = 34,
  CmdToggleRun = 35,
  CmdStandStill = 36,
  CmdShowItems = 37,
  CmdClearScreen = 38,
  CmdPrevSkill = 39,
  CmdNextSkill = 40,
  CmdClearMessages = 41,
  CmdScreenShot = 42,
  CmdHirelingDisplay = 43,
  CmdSwapWeapons = 44,
  CmdAutomapLeft = 45,
  CmdSkill9 = 46,  // .. CmdSkill16 = 53
  CmdHirelingScreen = 54,
  CmdSay8 = 55,
  CmdGameMenu = 56,
};

// One binding. In the files a record is 10 bytes, little-endian, without
// padding: command (u32, offset 0), key (u16, 4), slot (u32, 6); the table
// goes to and from them through KeyBindingsToBytes / KeyBindingsFromBytes.
struct KeyBindingRecord {
  u32 command;  // 0-56 (files may hold others)
  u16 key;      // KEY_NONE: none
  u32 slot;     // 0 or 1
};

inline constexpr u32 KEY_RECORD_SIZE = 10;
inline constexpr u32 KEY_RECORD_KEY_OFFSET = 4;
inline constexpr u32 KEY_RECORD_SLOT_OFFSET = 6;
static_assert(KEY_RECORD_SLOT_OFFSET + sizeof(u32) == KEY_RECORD_SIZE);
inline constexpr u32 KEY_TABLE_BYTES = KEY_BINDING_ROWS * KEY_RECORD_SIZE;
inline constexpr u16 KEY_FILE_VERSION = 37;
inline constexpr u16 KEY_FILE_MAGIC = 0x5357;  // "WS"
inline constexpr u32 KEY_CHARACTER_FILE_SIZE = 2 + KEY_TABLE_BYTES;
inline constexpr u32 KEY_DEFAULT_FILE_SIZE = 6 + KEY_TABLE_BYTES;
static_assert(KEY_TABLE_BYTES == 1140 && KEY_CHARACTER_FILE_SIZE == 1142 && KEY_DEFAULT_FILE_SIZE == 1146);

// Messages the rebinding refusals name (string ids).
inline constexpr u32 KEY_MSG_WHEEL_ON_HELD = 3978;
inline constexpr u32 KEY_MSG_NOT_BINDABLE = 3979;

// ---- the tables -----------------------------------------------------------------------------
KeyBindingRecord* KeyBindingsTable();         // the live 114 rows
KeyBindingRecord* DefaultKeyBindingsTable();  // the defaults a "default.key" may replace
// The rows as the program builds them, in their file order.
const KeyBindingRecord* BuiltInKeyBindings();
// The string id under which the panel shows a command (0: none).
u32 KeyCommandLabel(u32 command);

// The 114 rows to and from their file bytes (KEY_TABLE_BYTES).
void KeyBindingsToBytes(const KeyBindingRecord* rows, u8* out);
void KeyBindingsFromBytes(const u8* bytes, KeyBindingRecord* rows);
// The character file's check: version, every command present, no key twice.
bool KeyCharacterFileIsConsistent(const u8* bytes, u32 size);

// ---- files ----------------------------------------------------------------------------------
// Host paths of the character file (the realm folder's first when realmFirst)
// and of the install copy of "default.key"; empty when the name is refused.
std::string KeyCharacterFilePath(bool realmFolder);
std::string KeyInstallDefaultsPath();
// The archive copy's name for the current language.
std::string KeyArchiveDefaultsName();

void LoadCharacterKeyBindings();
void LoadDefaultKeyBindings(u32 useInstallCopy);
void ResetKeyBindingsToDefaults(u32 useInstallCopy);
void SaveKeyBindings();
// Back to the built-in defaults (game set-up of tests and tools).
void KeyBindingsResetBuiltIn();

// ---- the panel's editing --------------------------------------------------------------------
void KeyBindingsBeginEdit();
void KeyBindingsCancelEdit();
void KeyBindingsCommitEdit();
// 1 bound, 0 refused (messageId: 0, KEY_MSG_NOT_BINDABLE or KEY_MSG_WHEEL_ON_HELD).
u32 KeyBindingSet(u32 command, u32 slot, u32 key, u32* messageId);
void KeyBindingClear(u32 command, u32 slot);
// -1 for an unbound slot or a missing row.
i16 KeyBindingGetKey(u32 command, u32 slot);
u32 KeyBindingIsSet(u32 command, u32 slot);
u32 KeyIsBindable(u32 key);
// The string id of a key's long and short name, or 0 when the key shows as its own character.
u32 KeyLongNameId(u32 key);
u32 KeyShortNameId(u32 key);
// Held in one buffer that the next call overwrites.
const char16_t* KeyBindingGetLongKeyName(u32 command, u32 slot);
const char16_t* KeyBindingGetKeyName(u32 command, u32 slot);

// ---- mouse hooks ----------------------------------------------------------------------------
void KeyBindingsUpdateMouseHooks();
// button: KEY_MOUSE_MIDDLE, KEY_MOUSE_4 or KEY_MOUSE_5.
void KeyCommandsOnMouseButton(u32 button, BOOL down);
void KeyCommandsOnWheel(i32 steps);

// ---- commands -------------------------------------------------------------------------------
using KeyCommandHandler = void (*)();
struct KeyCommandRow {
  KeyCommandHandler down;  // or null
  KeyCommandHandler up;    // or null: a command with one is held
  u32 restricted;          // 1: still works in mode 2
};
const KeyCommandRow& KeyCommandGet(u32 command);

enum : u32 { KEY_MODE_OFF = 0, KEY_MODE_ON = 1, KEY_MODE_RESTRICTED = 2 };
void KeyCommandsInit();
void KeyCommandsShutdown();
void KeyCommandsSetMode(u32 mode, u32 keepReleases);
u32 KeyCommandsGetMode();
// Which of the two message tables is registered now.
bool KeyCommandsTableRegistered();
bool KeyCommandsReleaseTableRegistered();
void KeyCommandOnKeyDown(void* message);
void KeyCommandOnKeyUp(void* message);
// Hot keys 0-15 (skills 1-16); outside that range is fatal.
void KeyCommandSkill(u32 hotKey);
