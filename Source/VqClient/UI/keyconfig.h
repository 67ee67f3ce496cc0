// The key configuration panel (UI state 11): the key commands with their two
// bindings; a row and column are chosen, a new key captured or the binding
// cleared, the defaults restored, and the changes accepted or cancelled.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 KEY_CONFIG_SEPARATOR = 57;
inline constexpr u32 KEY_CONFIG_VISIBLE_ROWS = 15;

struct KeyConfigRow {
  u32 command;  // KEY_CONFIG_SEPARATOR: an empty row
  u16 label;
};

// The rows of UI state 11's input table.
void KeyConfigOnButtonDown(void* params);
void KeyConfigOnButtonUp(void* params);
void KeyConfigOnDown(void* params);
void KeyConfigOnUp(void* params);
void KeyConfigOnLeft(void* params);
void KeyConfigOnRight(void* params);
void KeyConfigOnEnter(void* params);
void KeyConfigOnDelete(void* params);
void KeyConfigOnEscape(void* params);
void KeyConfigOnMouseWheel(void* params);

void KeyConfigLoad();
void KeyConfigFree();
void KeyConfigDraw();
// The framework registers (1) or removes (0) the panel's input table.
void KeyConfigSetActive(u32 active);
// A running capture ends; the bindings go back to the backup.
void KeyConfigEndCapture();

// Views for tests: the row table in use, the selection and the capture.
const KeyConfigRow* KeyConfigGetRows(u32* count);
u32 KeyConfigGetSelectedRow();
u32 KeyConfigGetSelectedColumn();
u32 KeyConfigGetTopRow();
u32 KeyConfigIsCapturing();
u32 KeyConfigGetMessage();
