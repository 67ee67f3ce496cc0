/*
 * Wraps POSIX descriptors and paths in calls that answer false or null on failure and leave a code
 * for PlatGetLastError; plain tests such as PlatFileExists, and the file lock, leave none. A
 * PlatFile comes from PlatFileOpen and is freed by PlatFileClose, while the calls that take a path
 * close what they open. Whole-file reading, atomic writing and copying are built on the handle
 * calls, and moving a file falls back on copying.
 */
#include "Platform/PlatFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "Platform/PlatError.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatThread.h"

struct PlatFile {
  int fd;
};

namespace {
// Must directly follow the failed system call, while errno still holds its reason.
bool Fail() {
  PlatSetLastErrorFromErrno();
  return false;
}

bool BadParam() {
  PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
  return false;
}
}  // namespace

PlatFile* PlatFileOpen(const char* hostPath, u32 mode) {
  // At least one of read and write is required; create or truncate alone is refused.
  if (!hostPath || !(mode & (PLAT_FILE_READ | PLAT_FILE_WRITE))) {
    BadParam();
    return nullptr;
  }
  // Keeps the descriptor from leaking into programs started with exec.
  int flags = O_CLOEXEC;
  if ((mode & PLAT_FILE_READ) && (mode & PLAT_FILE_WRITE))
    flags |= O_RDWR;
  else if (mode & PLAT_FILE_WRITE)
    flags |= O_WRONLY;
  else
    flags |= O_RDONLY;
  if (mode & PLAT_FILE_CREATE) flags |= O_CREAT;
  if (mode & PLAT_FILE_TRUNCATE) flags |= O_TRUNC;
  if (mode & PLAT_FILE_EXCLUSIVE) flags |= O_EXCL;
  if (mode & PLAT_FILE_APPEND) flags |= O_APPEND;
  int fd;
  do {
    fd = ::open(hostPath, flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    Fail();
    return nullptr;
  }
  struct stat st;
  // open accepts a folder for reading and only a later read would fail, so folders are turned away
  // here.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    PlatSetLastError(PLAT_ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return new PlatFile{fd};
}

void PlatFileClose(PlatFile* file) {
  if (!file) return;
  ::close(file->fd);
  delete file;
}

// read may deliver less than asked, so it repeats until size bytes or the end of the file. True
// with *got below size therefore means the end was reached; after an error *got still tells how
// much arrived.
bool PlatFileRead(PlatFile* file, void* buffer, u32 size, u32* got) {
  if (!file || (!buffer && size)) return BadParam();
  u32 total = 0;
  auto* p = static_cast<u8*>(buffer);
  while (total < size) {
    ssize_t n = ::read(file->fd, p + total, size - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (got) *got = total;
      return Fail();
    }
    if (n == 0) break;
    total += static_cast<u32>(n);
  }
  if (got) *got = total;
  return true;
}

// pread takes its own offset and leaves the file position alone, so this can be mixed with
// PlatFileRead and PlatFileSeek.
bool PlatFileReadAt(PlatFile* file, u64 offset, void* buffer, u32 size, u32* got) {
  if (!file || (!buffer && size)) return BadParam();
  u32 total = 0;
  auto* p = static_cast<u8*>(buffer);
  while (total < size) {
    ssize_t n = ::pread(file->fd, p + total, size - total, static_cast<off_t>(offset + total));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (got) *got = total;
      return Fail();
    }
    if (n == 0) break;
    total += static_cast<u32>(n);
  }
  if (got) *got = total;
  return true;
}

// Repeats after partial writes. After a failure some of the data may already be in the file, and
// how much is not reported.
bool PlatFileWrite(PlatFile* file, const void* data, u32 size) {
  if (!file || (!data && size)) return BadParam();
  const auto* p = static_cast<const u8*>(data);
  u32 done = 0;
  while (done < size) {
    ssize_t n = ::write(file->fd, p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail();
    }
    done += static_cast<u32>(n);
  }
  return true;
}

bool PlatFileSeek(PlatFile* file, i64 distance, PlatSeekOrigin origin, u64* newPosition) {
  if (!file) return BadParam();
  int whence = origin == PLAT_SEEK_BEGIN ? SEEK_SET : origin == PLAT_SEEK_CURRENT ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(file->fd, static_cast<off_t>(distance), whence);
  if (r < 0) {
    // With a valid origin, EINVAL means the position would fall before the start, as with -10 from
    // position 4.
    if (errno == EINVAL) {
      PlatSetLastError(PLAT_ERROR_NEGATIVE_SEEK);
      return false;
    }
    return Fail();
  }
  if (newPosition) *newPosition = static_cast<u64>(r);
  return true;
}

bool PlatFileGetSize(PlatFile* file, u64* size) {
  if (!file || !size) return BadParam();
  struct stat st;
  if (fstat(file->fd, &st) != 0) return Fail();
  *size = static_cast<u64>(st.st_size);
  return true;
}

// Also grows a file, filling the new part with zeros; the file position does not move.
bool PlatFileTruncate(PlatFile* file, u64 size) {
  if (!file) return BadParam();
  if (ftruncate(file->fd, static_cast<off_t>(size)) != 0) return Fail();
  return true;
}

bool PlatFileFlush(PlatFile* file) {
  if (!file) return BadParam();
  if (fsync(file->fd) != 0) return Fail();
  return true;
}

// The descriptor still belongs to the PlatFile, so the caller must not close it.
int PlatFileDescriptor(const PlatFile* file) { return file ? file->fd : -1; }

bool PlatFileReadAll(const char* hostPath, std::vector<u8>* out) {
  if (!out) return BadParam();
  PlatFile* f = PlatFileOpen(hostPath, PLAT_FILE_READ);
  if (!f) return false;
  u64 size = 0;
  if (!PlatFileGetSize(f, &size) || size > 0x7FFFFFFFu) {
    PlatFileClose(f);
    // When the size call itself failed, size is still 0 and the code it set is kept.
    if (size > 0x7FFFFFFFu) PlatSetLastError(PLAT_ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  out->resize(static_cast<std::size_t>(size));
  u32 got = 0;
  bool ok = PlatFileRead(f, out->data(), static_cast<u32>(size), &got);
  PlatFileClose(f);
  if (!ok) return false;
  // The file may have shrunk since its size was taken. One that grew is read only up to the
  // earlier size.
  out->resize(got);
  return true;
}

// Sets mode 0600, dropping the read access that PlatFileOpen's 0644 can give to others.
bool PlatFileSetOwnerOnly(PlatFile* file) {
  if (!file) return BadParam();
  if (fchmod(file->fd, S_IRUSR | S_IWUSR) != 0) return Fail();
  return true;
}

namespace {

// When this process started, on the clock file times use: the kernel stamps
// files from its coarse clock, up to a tick behind the precise one, so a file
// written just after the start could read as older than the process.
const timespec kProcessStart = [] {
  timespec t{};
  clock_gettime(CLOCK_REALTIME_COARSE, &t);
  return t;
}();

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A writer killed mid-write leaves its "<target>.tmp<pid>_<n>": those of
// the target whose writer no longer runs, or that are older than this
// process, go before the next write of it. Another process's write under
// way is neither.
void RemoveStaleTemps(const std::string& target) {
  // "a/b/x.dat" gives the folder "a/b" and the prefix "x.dat.tmp"; "/x.dat" gives "/", and "x.dat"
  // gives ".".
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const long self = static_cast<long>(PlatGetProcessId());
  while (dirent* e = ::readdir(d)) {
    const char* name = e->d_name;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
    // Exactly the writer's shape: digits, '_', digits.
    const char* p = name + prefix.size();
    long pid = 0;
    const char* start = p;
    // Ten digits at most keep pid within a 64-bit long; an eleventh then fails the '_' test.
    for (; *p >= '0' && *p <= '9' && p - start < 10; ++p) pid = pid * 10 + (*p - '0');
    // This process's own files are skipped, as another thread may be writing one now.
    if (p == start || *p != '_' || pid == self) continue;
    const char* count = ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (p == count || *p) continue;
    const std::string path = dir + "/" + name;
    struct stat st;
    // lstat does not follow links, so a link or folder with a matching name stays.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Signal 0 delivers nothing and only tests for the process. ESRCH means there is none; EPERM
    // means it runs under another user, so its file stays.
    const bool gone = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    if (gone || Before(st.st_mtim, kProcessStart)) ::unlink(path.c_str());
  }
  ::closedir(d);
}

}  // namespace

// Writes a temporary file beside the target, flushes it and renames it over the target, so a
// reader finds either the old contents or the new ones whole. It lies in the same folder because
// rename cannot cross file systems. The flush must come before the rename, or a crash could leave
// the target's name on data that was never stored.
bool PlatFileWriteAtomic(const char* hostPath, const void* data, std::size_t size) {
  if (!hostPath || (!data && size)) return BadParam();
  RemoveStaleTemps(hostPath);
  // Keeps writes by several threads apart: if process 812 begins with two writes of "a.cfg", they
  // use "a.cfg.tmp812_0" and "a.cfg.tmp812_1".
  static std::atomic<u32> counter{0};
  std::string tmp = std::string(hostPath) + ".tmp" + std::to_string(PlatGetProcessId()) + "_" +
                    std::to_string(counter.fetch_add(1));
  PlatFile* f = PlatFileOpen(tmp.c_str(), PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE);
  if (!f) return false;
  const auto* p = static_cast<const u8*>(data);
  bool ok = true;
  while (ok && size > 0) {
    // PlatFileWrite takes a 32-bit size, so the data goes in pieces of 1 GiB: 2.5 GiB takes three
    // writes.
    u32 chunk = size > 0x40000000u ? 0x40000000u : static_cast<u32>(size);
    ok = PlatFileWrite(f, p, chunk);
    p += chunk;
    size -= chunk;
  }
  ok = ok && PlatFileFlush(f);
  PlatFileClose(f);
  if (!ok || ::rename(tmp.c_str(), hostPath) != 0) {
    // Taken before unlink can change errno. With ok still true the rename failed and errno has the
    // reason; otherwise the file call has already stored its code.
    u32 err = ok ? PlatErrorFromErrno(errno) : PlatGetLastError();
    ::unlink(tmp.c_str());
    PlatSetLastError(err);
    return false;
  }
  // Make the rename itself durable.
  std::string dir(hostPath);
  std::size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : dir.substr(0, slash));
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here is not reported, since the new file is already in place.
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool PlatFileExists(const char* hostPath) {
  struct stat st;
  // lstat makes a link whose target is missing count as existing; the two tests below follow
  // links.
  return hostPath && lstat(hostPath, &st) == 0;
}

bool PlatIsDirectory(const char* hostPath) {
  struct stat st;
  return hostPath && stat(hostPath, &st) == 0 && S_ISDIR(st.st_mode);
}

bool PlatIsRegularFile(const char* hostPath) {
  struct stat st;
  return hostPath && stat(hostPath, &st) == 0 && S_ISREG(st.st_mode);
}

bool PlatFileSize(const char* hostPath, u64* size) {
  struct stat st;
  if (!hostPath || !size) return BadParam();
  if (stat(hostPath, &st) != 0) return Fail();
  *size = static_cast<u64>(st.st_size);
  return true;
}

bool PlatFileModifiedTime(const char* hostPath, i64* seconds) {
  struct stat st;
  if (!hostPath || !seconds) return BadParam();
  if (stat(hostPath, &st) != 0) return Fail();
  *seconds = static_cast<i64>(st.st_mtime);
  return true;
}

bool PlatDeleteFile(const char* hostPath) {
  if (!hostPath) return BadParam();
  // The test follows links, so a link to a folder is refused as well.
  if (PlatIsDirectory(hostPath)) {
    PlatSetLastError(PLAT_ERROR_ACCESS_DENIED);
    return false;
  }
  if (::unlink(hostPath) != 0) return Fail();
  return true;
}

bool PlatRemoveDirectory(const char* hostPath) {
  if (!hostPath) return BadParam();
  if (::rmdir(hostPath) != 0) return Fail();
  return true;
}

bool PlatMakeDirs(const char* hostPath) {
  if (!hostPath || !*hostPath) return BadParam();
  std::string p(hostPath);
  // Starting at 1 keeps a leading slash from making an empty part. "a/b/c" creates "a", "a/b" and
  // "a/b/c" in turn, and a part that already exists is passed over.
  for (std::size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      std::string part = p.substr(0, i);
      if (part.empty() || part == "/") continue;
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return Fail();
    }
  }
  // mkdir also answers EEXIST for a plain file, so the last part is checked to be a folder.
  if (!PlatIsDirectory(hostPath)) {
    PlatSetLastError(PLAT_ERROR_PATH_NOT_FOUND);
    return false;
  }
  return true;
}

bool PlatMoveFileNoReplace(const char* from, const char* to) {
  if (!from || !to) return BadParam();
  // A hard link fails when the target exists, so nothing is ever replaced.
  if (::link(from, to) == 0) {
    // Both names now lead to the same file. If the old one cannot be removed, the new one is taken
    // away again and the move fails.
    if (::unlink(from) != 0) {
      u32 err = PlatErrorFromErrno(errno);
      ::unlink(to);
      PlatSetLastError(err);
      return false;
    }
    return true;
  }
  if (errno == EEXIST) {
    PlatSetLastError(PLAT_ERROR_ALREADY_EXISTS);
    return false;
  }
  // Only these errors mean that a link cannot be made here; others would stop a copy too.
  if (errno != EXDEV && errno != EPERM && errno != ENOTSUP) return Fail();
  // Across volumes (or where links are refused): copy, then remove the source.
  if (!PlatCopyFile(from, to, true)) return false;
  if (::unlink(from) != 0) return Fail();
  return true;
}

bool PlatCopyFile(const char* from, const char* to, bool failIfExists) {
  if (!from || !to) return BadParam();
  PlatFile* in = PlatFileOpen(from, PLAT_FILE_READ);
  if (!in) return false;
  u32 mode = PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE;
  // Exclusive creation tests for the file and makes it in one step, so no other process can create
  // it in between.
  if (failIfExists) mode = PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_EXCLUSIVE;
  PlatFile* out = PlatFileOpen(to, mode);
  if (!out) {
    u32 err = PlatGetLastError();
    PlatFileClose(in);
    PlatSetLastError(err == PLAT_ERROR_ALREADY_EXISTS ? PLAT_ERROR_FILE_EXISTS : err);
    return false;
  }
  std::vector<u8> buf(1 << 16);
  bool ok = true;
  for (;;) {
    u32 got = 0;
    if (!PlatFileRead(in, buf.data(), static_cast<u32>(buf.size()), &got)) {
      ok = false;
      break;
    }
    // PlatFileRead comes back short only at the end, so 0 means done: 150000 bytes arrive as
    // 65536, 65536, 18928 and 0.
    if (got == 0) break;
    if (!PlatFileWrite(out, buf.data(), got)) {
      ok = false;
      break;
    }
  }
  u32 err = PlatGetLastError();
  PlatFileClose(in);
  PlatFileClose(out);
  // A partly written copy is removed so that it cannot be taken for a whole one.
  if (!ok) {
    ::unlink(to);
    PlatSetLastError(err);
  }
  return ok;
}

bool PlatListDirectory(const char* hostPath, std::vector<PlatDirEntry>* out) {
  if (!hostPath || !out) return BadParam();
  DIR* d = opendir(hostPath);
  if (!d) return Fail();
  // Cleared only once the folder is open, so a failed call leaves the caller's list alone.
  out->clear();
  std::string base(hostPath);
  if (!base.empty() && base.back() != '/') base += '/';
  while (dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    PlatDirEntry entry;
    entry.name = e->d_name;
    struct stat st;
    std::string full = base + e->d_name;
    // Follows links, so a link to a folder counts as a folder. An entry that cannot be read, such
    // as a link without a target, is still listed, with zeros.
    if (stat(full.c_str(), &st) == 0) {
      entry.isDirectory = S_ISDIR(st.st_mode);
      entry.size = static_cast<u64>(st.st_size);
      entry.modified = static_cast<i64>(st.st_mtime);
    } else {
      entry.isDirectory = false;
      entry.size = 0;
      entry.modified = 0;
    }
    out->push_back(std::move(entry));
  }
  closedir(d);
  return true;
}

bool PlatMoveFolderNoReplace(const char* from, const char* to) {
  if (!from || !to) return BadParam();
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  // EINVAL also comes from moving a folder into itself; the plain rename below then fails with it
  // again.
  if (errno != EINVAL && errno != ENOSYS) return Fail();
  // A file system without the no-replace rename: check, then rename.
  struct stat st;
  if (::lstat(to, &st) == 0) {
    PlatSetLastError(PLAT_ERROR_ALREADY_EXISTS);
    return false;
  }
  if (::rename(from, to) != 0) return Fail();
  return true;
}

bool PlatDiskFreeBytes(const char* hostPath, u64* freeBytes) {
  if (!hostPath || !freeBytes) return BadParam();
  struct statvfs sv;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
  // bytes give 4096000.
  if (statvfs(hostPath, &sv) != 0) return Fail();
  *freeBytes = static_cast<u64>(sv.f_bavail) * sv.f_frsize;
  return true;
}

// Waits until the lock is granted; a failed open or lock leaves m_fd negative, and the destructor
// then does nothing. flock binds only those who also call it on the file. The lock belongs to this
// one open, so two objects on the same path exclude each other even within a process, unless both
// are shared.
PlatFileLock::PlatFileLock(const char* lockPath, bool exclusive) {
  if (!lockPath) return;
  m_fd = ::open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (m_fd < 0) return;
  while (flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
    if (errno != EINTR) {
      ::close(m_fd);
      m_fd = -1;
      return;
    }
  }
}

// The lock file stays on disk: if it were removed, a newcomer could lock a new file of that name
// while another process still held the old one.
PlatFileLock::~PlatFileLock() {
  if (m_fd >= 0) {
    flock(m_fd, LOCK_UN);
    ::close(m_fd);
  }
}
