#include "Platform/PlatStopRequest.h"

#include <csignal>
#include <cstring>

namespace {
volatile std::sig_atomic_t gStop = 0;
void OnStop(int) { gStop = 1; }
}  // namespace

void PlatStopRequestInstall() {
  gStop = 0;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof(sa));
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool PlatStopRequested() { return gStop != 0; }
