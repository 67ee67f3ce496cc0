// Debugger output. Text goes to the installed sinks (the log manager installs
// one) and, in debug builds, to standard error.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

void PlatDebugOutput(const char* text);

// A sink receives every debugger-output text. Returns a token for removal.
using PlatDebugSink = void (*)(void* context, const char* text);
int PlatAddDebugSink(PlatDebugSink sink, void* context);
void PlatRemoveDebugSink(int token);

// Turns the standard-error copy on or off (on in debug builds).
void PlatSetDebugToStderr(bool on);

// Test helper: collects the debugger output while it lives.
class PlatDebugCapture {
 public:
  PlatDebugCapture();
  ~PlatDebugCapture();
  PlatDebugCapture(const PlatDebugCapture&) = delete;
  PlatDebugCapture& operator=(const PlatDebugCapture&) = delete;
  std::string Text() const;
  void Clear();

 private:
  static void Sink(void* context, const char* text);
  int m_token;
  struct State;
  State* m_state;
};

// Stops in an attached debugger (a breakpoint trap).
void PlatDebugBreak();
