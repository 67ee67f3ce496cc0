/*
 * Lets the kernel touch doubtful memory, so a bad address comes back as a failed call instead of a
 * crash. Both public functions go through CopyThroughKernel, which turns to a pipe when the direct
 * copy is refused.
 */
#include "Platform/PlatMemory.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace {

// Where process_vm_readv is refused (some sandboxes do), a pipe does the same
// job: the kernel reports an unreadable source of write() as EFAULT.
bool CopyThroughPipe(void* dest, const void* source, std::size_t size) {
  // One pipe serves all callers and stays open; the lock keeps their bytes from mixing.
  static std::mutex mutex;
  static int fds[2] = {-1, -1};
  std::lock_guard<std::mutex> lock(mutex);
  if (fds[0] < 0 && pipe2(fds, O_CLOEXEC) != 0) return false;
  std::size_t done = 0;
  while (done < size) {
    // The same thread writes and then reads, so each chunk must fit in the empty pipe. 10000 bytes
    // go as 4096, 4096 and 1808.
    std::size_t n = size - done < 4096 ? size - done : 4096;
    ssize_t w = write(fds[1], static_cast<const char*>(source) + done, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    std::size_t got = 0;
    // Drains all that was written, leaving the pipe empty for the next chunk or caller.
    while (got < static_cast<std::size_t>(w)) {
      ssize_t r = read(fds[0], static_cast<char*>(dest) + done + got, static_cast<std::size_t>(w) - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

// The kernel copies for us and reports an unmapped page as an error instead
// of a fault.
bool CopyThroughKernel(void* dest, const void* source, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    iovec local{static_cast<char*>(dest) + done, size - done};
    iovec remote{const_cast<char*>(static_cast<const char*>(source)) + done, size - done};
    ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    // The pipe copy starts again from the first byte, whatever done has reached.
    if (n < 0 && (errno == EPERM || errno == ENOSYS)) return CopyThroughPipe(dest, source, size);
    if (n <= 0) return false;
    // A copy may stop short at an unreadable page; the next round then starts there and fails.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool PlatReadMemory(void* dest, const void* source, std::size_t size) {
  if (size == 0) return true;
  if (!dest || !source) return false;
  return CopyThroughKernel(dest, source, size);
}

bool PlatMemoryReadable(const void* address, std::size_t size) {
  if (size == 0) return true;
  if (!address) return false;
  // Scratch space only: the bytes are copied to prove they can be read, then dropped.
  char buffer[4096];
  const char* p = static_cast<const char*>(address);
  while (size > 0) {
    std::size_t n = size < sizeof(buffer) ? size : sizeof(buffer);
    if (!CopyThroughKernel(buffer, p, n)) return false;
    p += n;
    size -= n;
  }
  return true;
}
