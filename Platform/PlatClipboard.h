// The system clipboard's text, as UTF-8: SDL's clipboard while a display
// runs, else (headless) one held in memory for the process.
#pragma once

#include <string>

// False when there is no text or the clipboard cannot be read; out is then empty.
bool PlatClipboardGetText(std::string* out);
// False when the clipboard cannot take it.
bool PlatClipboardSetText(const std::string& text);
// Tests: every call fails while set.
void PlatClipboardSetFailing(bool failing);
