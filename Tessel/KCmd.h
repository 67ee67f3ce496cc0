// The core library's general command-line parser. A program registers named
// options (switches, numbers, strings) and positional arguments, each with an
// id and optionally a variable to fill and a callback, then hands over a
// command line. Options are found by the longest registered name that
// prefixes the text after '-' or '/'; values follow the name (after '=' or
// ':') or come as the next word; a word starting with '@' names a response
// file of further arguments. The parser is used from one thread.
#pragma once

#include "Platform/PlatTypes.h"

// Option flags.
enum : u32 {
  KCMD_SWITCH = 0x00000,
  KCMD_NUMBER = 0x10000,
  KCMD_STRING = 0x20000,
  KCMD_TYPE_MASK = 0x30000,
  KCMD_DEFAULT_ON = 0x00001,  // switch: on by default, the bare switch turns it off
  KCMD_SIGNED = 0x00001,      // number: signed
  KCMD_CASE_SENSITIVE = 0x00100,
  KCMD_OPTIONAL_ARG = 0x1000000,  // optional positional argument
  KCMD_REQUIRED_ARG = 0x2000000,  // required positional argument
};

// Response files may name further response files down to this depth.
inline constexpr u32 KCMD_MAX_RESPONSE_DEPTH = 8;

// What an option's callback is told.
struct CMDPARAMS {
  u32 flags;
  u32 id;
  const char* name;
  void* variable;
  u32 setValue;
  u32 mask;
  u32 value;                // a switch's or number's current value
  const char* stringValue;  // a string option's current text
};

// Called after an option took a value, with the text the value came from; 0
// fails the parse. It must not remove options.
using KCMDCALLBACK = BOOL (*)(const CMDPARAMS* params, const char* text);
// Gets the words that no option or positional argument took; its result
// decides whether the parse goes on.
using KCMDEXTRACALLBACK = BOOL (*)(const char* text);

struct CMDERROR {
  u32 code;
  const char* text;     // what was wrong
  const char* message;  // the message, ending in "\n"
};
using KCMDERRORCALLBACK = void (*)(const CMDERROR* error);

// Registers an option or a positional argument (last error 87 when a switch's
// variable is not 4 bytes, a named option has no name, a size comes without a
// variable, the name has 16 characters or more, or a required positional
// argument follows an optional one).
BOOL KCmdRegisterArg(u32 flags, u32 id, const char* name, void* variable, u32 size, u32 setValue, u32 mask,
                     KCMDCALLBACK callback);

struct CMDOPTION {
  u32 flags;
  u32 id;
  const char* name;
  KCMDCALLBACK callback;
};
// Registers each entry as an option without a variable, set value 1 and mask
// 0xFFFFFFFF; stops at the first failure.
BOOL KCmdRegisterOptions(const CMDOPTION* table, u32 count);

// Removes every option and positional argument of the id; 1 when any was removed.
BOOL KCmdUnregisterArg(u32 id);
// Removes everything registered.
void KCmdDestroy();

// Parses a command line; with skipFirst its first word (the program's name) is
// dropped. 1 when the whole line was taken and every required positional
// argument was filled. Errors go to the error callback and the last error.
BOOL KCmdProcessCommandLine(const char* text, BOOL skipFirst, KCMDEXTRACALLBACK extra, KCMDERRORCALLBACK error);
// The same for the process's own command line.
BOOL KCmdProcessProcessCommandLine(KCMDEXTRACALLBACK extra, KCMDERRORCALLBACK error);
