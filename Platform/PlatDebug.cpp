/*
 * Passes debugger text to a mutex-guarded list of callbacks and, while a flag is on, to standard
 * error. The capture class is one such callback: it registers itself when built, appends each text
 * to a buffer under a mutex of its own, and unregisters before the buffer is freed.
 */
#include "Platform/PlatDebug.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
struct SinkEntry {
  int token;
  PlatDebugSink sink;
  void* context;
};

std::mutex& SinkMutex() {
  // Built on first use, as is the list below, so output from another file's static constructors
  // finds them ready.
  static std::mutex m;
  return m;
}

std::vector<SinkEntry>& Sinks() {
  static std::vector<SinkEntry> s;
  return s;
}

int gNextToken = 1;
#ifdef NDEBUG
std::atomic<bool> gToStderr{false};
#else
std::atomic<bool> gToStderr{true};
#endif
}  // namespace

void PlatDebugOutput(const char* text) {
  if (!text) return;
  // The sinks run from a copy, with the lock released: a sink that adds or removes sinks would
  // otherwise lock the same non-recursive mutex twice.
  std::vector<SinkEntry> copy;
  {
    std::lock_guard<std::mutex> lock(SinkMutex());
    copy = Sinks();
  }
  for (const SinkEntry& e : copy) e.sink(e.context, text);
  if (gToStderr.load()) std::fputs(text, stderr);
}

int PlatAddDebugSink(PlatDebugSink sink, void* context) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  int token = gNextToken++;
  Sinks().push_back({token, sink, context});
  return token;
}

void PlatRemoveDebugSink(int token) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  auto& s = Sinks();
  for (auto it = s.begin(); it != s.end(); ++it)
    if (it->token == token) {
      s.erase(it);
      return;
    }
}

void PlatSetDebugToStderr(bool on) { gToStderr.store(on); }

struct PlatDebugCapture::State {
  mutable std::mutex mutex;
  std::string text;
};

PlatDebugCapture::PlatDebugCapture() : m_state(new State) { m_token = PlatAddDebugSink(&Sink, this); }

PlatDebugCapture::~PlatDebugCapture() {
  PlatRemoveDebugSink(m_token);
  delete m_state;
}

void PlatDebugCapture::Sink(void* context, const char* text) {
  auto* self = static_cast<PlatDebugCapture*>(context);
  std::lock_guard<std::mutex> lock(self->m_state->mutex);
  self->m_state->text += text;
}

std::string PlatDebugCapture::Text() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->text;
}

void PlatDebugCapture::Clear() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->text.clear();
}

void PlatDebugBreak() { std::raise(SIGTRAP); }
