// The option table and its parser: the start options are filled from "Vq.ini"
// and then the command line, owned by GameMain and handed to every module.
#pragma once

#include <cstdio>

#include "Corbel/Src/StartOptions.h"
#include "Platform/PlatTypes.h"

inline constexpr int OPTION_ROW_COUNT = 59;

enum OptionType { OPTION_FLAG, OPTION_INT, OPTION_TEXT };

// One row of the option table.
struct OptionRow {
  const char* section;
  const char* key;
  const char* switchWord;
  OptionType type;
  int offset;  // of the field in StartOptions, -1 when input never reaches it
  int width;   // bytes of the field
  int defaultValue;
};

const OptionRow* OptionsGetTable();

// True when an argument asks for the help ("--help", "-h" or "-?").
bool OptionsWantHelp(int argc, char** argv);
// The start modes and one line for each row of the option table.
void OptionsPrintHelp(std::FILE* out);

// Clears the record, reads the INI file, creates the chat ignore list and parses
// the command line. False when a word of the command line is too long (see
// OptionsParseCommandLine).
bool OptionsLoad(StartOptions* options, const char* commandLine);
// The same with an explicit INI file (a host path).
bool OptionsLoadFrom(StartOptions* options, const char* commandLine, const char* iniHostPath);

// Fills every row's field from "Vq.ini" in the program's folder.
void OptionsReadIni(StartOptions* options);
void OptionsReadIniFrom(StartOptions* options, const char* iniHostPath);

// The longest word after a dash, up to the next dash, that a switch search takes.
inline constexpr int OPTION_WORD_MAX = 255;
// Fills the fields of the switches found on the command line. False, with the
// switches before it taken, at a word longer than OPTION_WORD_MAX; *badWord
// (when given) is then where it starts.
bool OptionsParseCommandLine(const char* commandLine, StartOptions* options, const char** badWord = nullptr);

// Finds the switch at the start of text (the text after a dash); word receives
// the matched switch, value its trimmed value. Returns the row, -1 when none
// matches, or OPTION_WORD_TOO_LONG (word and value empty).
inline constexpr int OPTION_WORD_TOO_LONG = -2;
int OptionsFindSwitch(char* word, const char* text, char* value);

// Exact, case-sensitive search of the switch column; the first equal row wins.
int OptionsFindRow(const char* word);

// Cuts a value to its first token.
void OptionsTrimValue(char* value);
