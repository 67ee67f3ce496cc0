// The video test tool's shared state: the system as the tool sees it, its log
// and the three detection tests that fill the candidate slots.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "Platform/PlatWindow.h"

// Kinds as the tool reads them: 4 the NT family (its version telling NT 4
// from 5 and later), 1-3, 5 and 6 the other supported systems, 0 unknown.
struct VidTestOs {
  u32 kind = 0;
  float version = 0.0f;
  u64 physicalBytes = 0;
};

// Filled from the base library's system record on first use; tests may set it.
const VidTestOs& VidTestGetOs();
void VidTestSetOs(const VidTestOs& os);
bool VidTestIsOldNt();  // NT below version 5

// A line of the tool's log; the lines of the run are kept for the tests.
void VidTestLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
const std::vector<std::string>& VidTestLogLines();
// The program also keeps the lines in VqVideoTest.txt in the state folder.
void VidTestLogToFile(bool on);
void VidTestClearLogLines();
bool VidTestLogHas(const std::string& text);

const char* VidTestDDrawErrorName(u32 code);
// Null for a code that is no 3D result.
const char* VidTestD3DErrorName(u32 code);
void VidTestLogDDrawError(const char* text, u32 code);
void VidTestLogD3DError(const char* text, u32 code);

// The hidden window a test enumerates on ("Enumeration Class", registered
// on first use), with an OpenGL surface when gl is set; 0 when none can be made.
PlatHwnd VidTestCreateEnumWindow(const char* title, bool gl);
void VidTestDestroyEnumWindow(PlatHwnd window);

// Each fills its candidate slots: DirectDraw 0-1, Direct3D 2-3, Glide 4.
i32 DDrawDetect();
i32 Direct3DDetect();
// The recommendation stored in slot 4.
i32 GlideDetect();
