// The process's own command line as one text, the way the Windows entry
// receives it.
#pragma once

#include <string>

// The program name and every argument, separated by blanks; a word that is
// empty or holds a blank or tab is put in double quotes.
std::string PlatGetCommandLine();
