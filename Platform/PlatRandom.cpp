/*
 * Fills a buffer from getrandom, looping because one call may be interrupted or return fewer bytes
 * than asked; size 0 succeeds at once.
 */
#include "Platform/PlatRandom.h"

#include <sys/random.h>

#include <cerrno>

#include "Platform/PlatError.h"

bool PlatRandomBytes(void* buffer, std::size_t size) {
  auto* p = static_cast<u8*>(buffer);
  while (size) {
    ssize_t n = getrandom(p, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      PlatSetLastErrorFromErrno();
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
