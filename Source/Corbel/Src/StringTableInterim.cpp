// Interim languages: the first language, English.
#include <cstring>

#include "Corbel/Src/StringTable.h"

int StringTableGetLanguage() { return 0; }

void StringTableGetLanguageCode(char* out, int purpose) {
  if (!out) return;
  if (purpose == 3)
    std::memcpy(out, "ENG", 4);
  else
    std::strcpy(out, "ENG");
}
