// The tool's own resources: its four dialog templates and its string tables,
// per language id; every language has the same ids and controls.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

enum VidTestControlKind : u8 {
  VT_DEFPUSH,
  VT_PUSH,
  VT_RADIO,
  VT_CHECK,
  VT_STATIC,
  VT_STATIC_BORDER,
  VT_GROUP,
};

struct VidTestControl {
  i32 id;
  VidTestControlKind kind;
  std::string text;
  i32 x, y, w, h;  // dialog units
  bool visible = true;
  bool checked = false;
};

struct VidTestTemplate {
  i32 id;
  i32 w, h;  // dialog units
  std::vector<VidTestControl> controls;
};

// The template of the language, or null for an id no language has.
const VidTestTemplate* VidTestFindTemplate(u32 languageId, i32 id);
// The string of the language, or null when it has none.
const char* VidTestFindString(u32 languageId, i32 id);
// Language ids with resources of their own.
const std::vector<u32>& VidTestResourceLanguages();
