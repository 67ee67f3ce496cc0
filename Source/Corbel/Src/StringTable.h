// String tables and languages.
#pragma once

#include "Platform/PlatTypes.h"

// The language id from the data archives (0 when unknown).
int StringTableGetLanguage();
// The language codes of the current language for a purpose (3: the four tag bytes).
void StringTableGetLanguageCode(char* out, int purpose);
