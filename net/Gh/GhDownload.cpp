// Downloads and patching of the online-service client.
#include "net/Gh/GhDownload.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/PlatFolders.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatThread.h"
#include "Tessel/KBytes.h"
#include "Tessel/KReg.h"
#include "net/Gh/CACHE.h"
#include "net/Gh/GhConstants.h"
#include "net/Gh/GhGateways.h"
#include "net/Gh/GhMessQueue.h"
#include "net/Gh/GhMessages.h"
#include "net/Gh/GhSend.h"

namespace {

constexpr u32 kNameMax = 259;
constexpr u32 kRefreshSeconds = 1296000;
constexpr u32 kExpirySeconds = 2592000;
constexpr u32 kReceiveWaitMs = 15000;
constexpr u32 kPatchRetries = 4;

// The lock guards the patch list, progress and version fields; cancel and running are atomics read
// without it. The mutex does not nest and CompleteKind takes it for patches, so never call
// Complete while holding it.
struct State {
  std::mutex lock;
  char pending[GH_PATCH_LIST_MAX] = {};
  u32 progress = GH_PROGRESS_IDLE;
  std::atomic<u32> cancel{0};
  std::atomic<u32> running{0};
  std::string versionFile;
  bool versionReady = false;
  char versionText[260] = {};
};

State& D() {
  static State s;
  return s;
}

// In flags, bit 0 stores the result in the cache and bit 1 writes it to the download folder.
// Exactly 2 streams straight to disk and can resume; any other value receives the whole file into
// memory first.
struct Job {
  u32 kind, flags, adId, extension;
  u64 fileTime;
  std::string name, extra;
  u32 resume = 0;  // where a direct download to disk goes on
};

enum class Outcome { kDone, kFailed, kAgain };

constexpr u64 kResumeWindow = 40000000;  // 4 s in file-time units

// File time counts 100 ns units from 1601, and 11644473600 is the number of seconds from there to
// 1970. An st_mtime of 0 gives 116444736000000000.
u64 FileTimeOfStat(const struct stat& st) { return (static_cast<u64>(st.st_mtime) + 11644473600ull) * 10000000ull; }

// The size a direct download resumes from: the local file's, when its time
// lies within 4 s of the service's.
u32 ResumeSize(const std::string& path, u64 fileTime) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const u64 local = FileTimeOfStat(st);
  // Both times are unsigned, so the smaller is taken from the larger to avoid a wrap. SetFileTime
  // drops fractions of a second, which leaves a file it stamped up to a second off, well inside
  // the window.
  const u64 apart = local > fileTime ? local - fileTime : fileTime - local;
  return apart <= kResumeWindow ? static_cast<u32>(st.st_size) : 0;
}

void SetFileTime(const std::string& path, u64 fileTime) {
  struct timespec times[2];
  const u64 seconds = fileTime / 10000000ull;
  // A time before 1970 becomes 0, since the unsigned subtraction would wrap.
  times[0].tv_sec = times[1].tv_sec = seconds > 11644473600ull ? static_cast<time_t>(seconds - 11644473600ull) : 0;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Accepts zero-ended names closed by an empty one, all within size. "a.bin" with two zeros (size
// 7) passes: n is 5, at becomes 6, and the empty name there ends the walk. With one zero (size 6)
// the loop runs out and the list is refused. A list that starts with the empty name is accepted.
bool PendingListFits(const char* list, u32 size) {
  if (!list || size > GH_PATCH_LIST_MAX || size == 0) return false;
  u32 at = 0;
  while (at < size) {
    const u32 n = static_cast<u32>(strnlen(list + at, size - at));
    if (at + n >= size) return false;
    if (n == 0) return true;
    at += n + 1;
  }
  return false;
}

std::atomic<GhDownloadObserver> gObserver{nullptr};
std::atomic<bool> gHeld{false};

void CompleteKind(const Job& job, const u8* data, u32 size, bool fromCache) {
  State& d = D();
  switch (job.kind) {
    case GH_DOWNLOAD_VERSION:
      GhDebugTrace("Processing Version file");
      GhSetVersionFileName(job.name.c_str());
      break;
    case GH_DOWNLOAD_PATCH: {
      std::string next;
      {
        // Finds the finished name, ignoring case, and takes the one after it; with "a", "b"
        // pending, finishing "a" gives "b". The name is copied out because the pending text may
        // change once the lock is released.
        std::lock_guard<std::mutex> hold(d.lock);
        for (u32 at = 0; at < GH_PATCH_LIST_MAX && d.pending[at];) {
          const u32 n = static_cast<u32>(strnlen(d.pending + at, GH_PATCH_LIST_MAX - at));
          if (strcasecmp(d.pending + at, job.name.c_str()) == 0) {
            if (at + n + 1 < GH_PATCH_LIST_MAX) next = d.pending + at + n + 1;
            break;
          }
          at += n + 1;
        }
        if (next.empty()) {
          d.pending[0] = 0;
          d.progress = GH_PROGRESS_ENDED;
        } else {
          d.progress = 0;
        }
      }
      if (!next.empty()) GhStartDownload(GH_DOWNLOAD_PATCH, 2, 0, 0, 0, next.c_str(), nullptr);
      break;
    }
    case GH_DOWNLOAD_AD:
      GhSendAdReceived();
      {
        char text[600];
        std::snprintf(text, sizeof(text), "<Received Ad: %s, %s>\n", job.name.c_str(), job.extra.c_str());
        GhPostText(GH_MESSAGE_AD_TEXT, text);
      }
      // A direct download passes null data with the file's real size, so the size must drop to 0
      // along with the pointer.
      GhPostAdRecord(job.adId, job.extension, job.name.c_str(), job.extra.c_str(), data, data ? size : 0);
      break;
    case GH_DOWNLOAD_GATEWAYS: {
      GhDebugTrace("Processing Ghserver.ini file");
      std::string text(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const u8*>("")), data ? size : 0);
      GHGatewayAccess* gateways = GhGateways();
      gateways->Load();
      gateways->UpdateGatewaysFromIni(text.c_str());
      gateways->SaveAndUnload();
      break;
    }
    case GH_DOWNLOAD_OPTIONAL_MODULE:
    case GH_DOWNLOAD_REQUIRED_MODULE: {
      // No archive of the service reads as signed here: the module is never run.
      GhDebugTrace("<ERROR: Failed ExtraWork archive authentication!>");
      const std::string path = GhDownloadFolder() + "/" + job.name;
      std::remove(path.c_str());
      (void)fromCache;
      break;
    }
    default:
      break;
  }
}

// The kind's own work comes before the observer, so a following patch may already have been
// started when the observer hears of this one. The observer is loaded once, so clearing it
// meanwhile cannot put a null between the test and the call.
void Complete(const Job& job, const u8* data, u32 size, bool fromCache) {
  CompleteKind(job, data, size, fromCache);
  if (GhDownloadObserver observer = gObserver.load()) observer(job.name.c_str(), job.kind, size, fromCache);
}

// Succeeds only with all n bytes; a closed connection, an error or 15 s of silence fails it. The
// cancel flag is read between polls, so a cancel on a quiet socket can take those 15 s to be
// noticed.
bool RecvAll(int s, u8* out, u32 n) {
  u32 got = 0;
  while (got < n) {
    if (D().cancel) return false;
    u32 signalled = 0;
    if (PlatSocketPoll(s, PLAT_POLL_READ, kReceiveWaitMs, &signalled) <= 0) return false;
    const int r = PlatSocketRecv(s, out + got, static_cast<i32>(n - got < 1460 ? n - got : 1460));
    if (r <= 0) return false;
    got += static_cast<u32>(r);
  }
  return true;
}

bool WriteFile(const std::string& name, const u8* data, u32 size) {
  const std::string folder = GhDownloadFolder();
  if (folder.empty()) return false;
  ::mkdir(folder.c_str(), 0700);
  // Written under a temporary name and renamed only when complete, so a failed write leaves an
  // earlier file of that name as it was.
  const std::string path = folder + "/" + name, temporary = path + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size && std::fflush(f) == 0;
  std::fclose(f);
  return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Receives a direct download into the disk file from the job's resume
// position, keeping the file's time and, for patches, the progress.
bool ReceiveToDisk(int s, Job& job, const GhDownloadHeader& header) {
  State& d = D();
  const std::string folder = GhDownloadFolder();
  if (folder.empty()) return false;
  ::mkdir(folder.c_str(), 0700);
  const std::string path = folder + "/" + job.name;
  // "r+b" keeps the bytes already received, where "wb" would empty the file; a start from 0 wants
  // exactly that.
  std::FILE* f = std::fopen(path.c_str(), job.resume ? "r+b" : "wb");
  if (!f || std::fseek(f, job.resume, SEEK_SET) != 0) {
    if (f) std::fclose(f);
    return false;
  }
  u32 at = job.resume;
  u8 piece[1460];
  bool ok = true;
  while (ok && at < header.fileSize) {
    const u32 n = header.fileSize - at < sizeof(piece) ? header.fileSize - at : sizeof(piece);
    ok = RecvAll(s, piece, n) && std::fwrite(piece, 1, n, f) == n && std::fflush(f) == 0;
    if (!ok) break;
    at += n;
    // Stamped after each flushed piece, because writing sets the time to now. If the transfer
    // stops midway, the partial file then still carries the service's time and ResumeSize accepts
    // it.
    SetFileTime(path, header.fileTime);
    if (job.kind == GH_DOWNLOAD_PATCH) {
      std::lock_guard<std::mutex> hold(d.lock);
      // Widened before multiplying: at 100 percent of a 64 MB file the product is 6710886400,
      // beyond 32 bits. With 2920 of 4000 bytes received the result is 73.
      d.progress = header.fileSize ? static_cast<u32>(static_cast<u64>(at) * 100 / header.fileSize) : 100;
    }
  }
  std::fclose(f);
  SetFileTime(path, header.fileTime);
  job.resume = at;
  return ok;
}

// One attempt: done, failed, or to be made again from a new position.
Outcome Transfer(Job& job, u32 address) {
  State& d = D();
  const int s = PlatSocketOpenTcp();
  if (s < 0) return Outcome::kFailed;
  const PlatSockAddrIn to = PlatSocketAddress(address, GhServicePort());
  Outcome outcome = Outcome::kFailed;
  const bool direct = job.flags == 2;
  if (PlatSocketConnect(s, &to) == 0) {
    PlatSocketSetKeepAlive(s, true);
    u8 request[GH_DOWNLOAD_REQUEST_FIXED + kNameMax + 2];
    u32 length = 0;
    const u8 selector = GH_SELECTOR_DOWNLOADS;
    u8 first[4];
    GhDownloadHeader header;
    if (!GhBuildDownloadRequest(job.name.c_str(), job.adId, job.extension, direct ? job.resume : 0, job.fileTime,
                                request, &length) ||
        PlatSocketSend(s, &selector, 1) != 1 || PlatSocketSend(s, request, static_cast<i32>(length)) != static_cast<i32>(length)) {
      GhDebugTrace("ERROR: Failed send to GATHERHALL for download.");
    } else if (!RecvAll(s, first, 4) || KLoad32(first) >= GH_DOWNLOAD_HEADER_MAX || KLoad32(first) < 4) {
      GhDebugTrace("ERROR: Failed recv from GATHERHALL for download.");
    } else {
      // The length word counts itself, so a value below 4 was refused above; otherwise the size -
      // 4 below would wrap.
      std::vector<u8> head(KLoad32(first));
      std::memcpy(head.data(), first, 4);
      // The 64 MB limit is tested before the size is used for the memory buffer below.
      if (!RecvAll(s, head.data() + 4, static_cast<u32>(head.size() - 4)) ||
          !GhParseDownloadHeader(head.data(), static_cast<u32>(head.size()), &header) || header.fileSize > (64u << 20)) {
        GhDebugTrace("ERROR: Failed recv from GATHERHALL for download.");
      } else if (d.cancel) {
        GhDebugTrace("Canceled download(2).");
      } else if (direct) {
        // The service's file time is known only from this header, so the resume position is
        // settled after the first request. With 3000 matching bytes on disk and a 10000-byte file,
        // the request at 0 ends in kAgain; the next one asks for 3000, finds the same size here
        // and receives the rest. A changed file time gives 0 and a fresh start.
        const u32 resume = ResumeSize(GhDownloadFolder() + "/" + job.name, header.fileTime);
        if (resume != job.resume && resume <= header.fileSize) {
          job.resume = resume;
          outcome = Outcome::kAgain;
        } else if (ReceiveToDisk(s, job, header)) {
          Complete(job, nullptr, header.fileSize, false);
          outcome = Outcome::kDone;
        } else {
          GhDebugTrace(d.cancel ? "ERROR: Cancelled download." : "WARNING: download broken, starting again");
          outcome = d.cancel ? Outcome::kFailed : Outcome::kAgain;
        }
      } else {
        std::vector<u8> data(header.fileSize);
        if (!RecvAll(s, data.data(), header.fileSize)) {
          GhDebugTrace(d.cancel ? "ERROR: Cancelled download(2)." : "ERROR: Failed to copy file.");
        } else {
          if (job.flags & 1) {
            const u64 time = header.fileTime;
            GhCacheWrite(job.name.c_str(), data.data(), header.fileSize, &time, kRefreshSeconds, kExpirySeconds);
          }
          if (job.flags & 2) WriteFile(job.name, data.data(), header.fileSize);
          Complete(job, data.data(), header.fileSize, false);
          outcome = Outcome::kDone;
        }
      }
    }
  }
  PlatSocketClose(s);
  return outcome;
}

void DownloadThread(void* arg) {
  Job* job = static_cast<Job*>(arg);
  State& d = D();
  d.cancel = 0;
  // Uses the connected peer's address, or else the first entry of the gateway's server list. If
  // neither gives an address, the loop below makes no attempt.
  u32 address = GhPeerAddress();
  if (!address) {
    char gateway[256], list[512];
    GhGetGatewayAddress(gateway, sizeof(gateway));
    if (GhGetServersList(list, sizeof(list), gateway)) {
      char* semicolon = std::strchr(list, ';');
      if (semicolon) *semicolon = 0;
      PlatSocketParseDotted(list, &address);
    }
  }
  const u32 tries = job->kind == GH_DOWNLOAD_PATCH ? kPatchRetries : 1;
  // A new position or a broken transfer starts again without counting as a
  // failed connect; the bound keeps a service that keeps changing from
  // holding the thread.
  for (u32 i = 0, again = 0; i < tries && address && !d.cancel;) {
    const Outcome o = Transfer(*job, address);
    if (o == Outcome::kDone) break;
    // The first 15 kAgain results are free; from the 16th on each one uses up a try. A patch, with
    // 4 tries, therefore makes at most 19 transfers, and any other kind at most 16.
    if (o == Outcome::kAgain && ++again < 16) continue;
    if (++i < tries) PlatSleep(1000);
  }
  if (job->kind == GH_DOWNLOAD_PATCH) {
    std::lock_guard<std::mutex> hold(d.lock);
    if (d.progress < 100) {
      d.pending[0] = 0;
      d.progress = GH_PROGRESS_ENDED;
    }
  }
  delete job;
  d.running.fetch_sub(1);
}

}  // namespace

// Names from the service and from the stored patch list are joined to the download folder, so
// separators, colons and ".." are refused; "a..b" is refused too. The length test comes first: 260
// characters without an end fail before the searches, which need a zero-ended text.
bool GhPlainFileName(const char* name) {
  if (!name || !name[0]) return false;
  const size_t n = strnlen(name, kNameMax + 1);
  if (n > kNameMax) return false;
  if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strchr(name, ':')) return false;
  return std::strcmp(name, ".") != 0 && std::strstr(name, "..") == nullptr;
}

// The caller's buffer must hold GH_DOWNLOAD_REQUEST_FIXED plus the name and its zero. The total
// goes into the first two bytes, low byte first. On a refused name neither out nor length is
// written.
bool GhBuildDownloadRequest(const char* name, u32 adId, u32 extension, u32 resume, u64 fileTime, u8* out,
                            u32* length) {
  if (!GhPlainFileName(name)) return false;
  const u32 n = static_cast<u32>(std::strlen(name));
  const u32 total = GH_DOWNLOAD_REQUEST_FIXED + n + 1;
  out[0] = static_cast<u8>(total);
  out[1] = static_cast<u8>(total >> 8);
  out[2] = 0;
  out[3] = 1;
  KStore32(out + 4, GH_PLATFORM_CODE);
  KStore32(out + 8, GH_PRODUCT_CLASSIC);
  KStore32(out + 12, adId);
  KStore32(out + 16, extension);
  KStore32(out + 20, resume);
  KStore32(out + 24, static_cast<u32>(fileTime));
  KStore32(out + 28, static_cast<u32>(fileTime >> 32));
  std::memcpy(out + 32, name, n + 1);
  *length = total;
  return true;
}

// The name starts at byte 24, so 25 is the least length: the fixed part and the name's ending
// zero. That zero must lie within the declared length, or the name would be read past the header.
// A refused name still leaves out filled, so use it only on true.
bool GhParseDownloadHeader(const u8* bytes, u32 length, GhDownloadHeader* out) {
  if (length < 25) return false;
  const u32 declared = KLoad32(bytes);
  if (declared >= GH_DOWNLOAD_HEADER_MAX || declared < 25 || declared > length) return false;
  const void* end = std::memchr(bytes + 24, 0, declared - 24);
  if (!end) return false;
  out->length = declared;
  out->fileSize = KLoad32(bytes + 4);
  out->adId = KLoad32(bytes + 8);
  out->extension = KLoad32(bytes + 12);
  out->fileTime = KLoad32(bytes + 16) | (u64(KLoad32(bytes + 20)) << 32);
  out->name.assign(reinterpret_cast<const char*>(bytes + 24));
  return GhPlainFileName(out->name.c_str());
}

std::string GhDownloadFolder() {
  const std::string root = PlatGetPersistentRoot();
  return root.empty() ? std::string() : root + "/downloads";
}

// A cache hit completes the job on the caller's thread before this returns; otherwise Complete
// runs later on a download thread. Callers must not hold the state lock.
void GhStartDownload(u32 kind, u32 flags, u32 adId, u32 extension, u64 fileTime, const char* name,
                     const char* extra) {
  if (!name || !name[0]) return;
  if (gHeld) {
    GhLogPrintf("download of \"%.64s\" held", name);
    return;
  }
  if (!GhPlainFileName(name)) {
    GhLogPrintf("refused a download of \"%.64s\": not a plain file name", name);
    return;
  }
  Job job{kind, flags, adId, extension, fileTime, name, extra ? extra : ""};
  u64 cachedTime = 0;
  void* data = nullptr;
  u32 size = 0;
  // A file time of 0 skips the cache, and any other must match exactly. A stale entry is freed
  // below and the file is fetched again.
  if (fileTime && GhCacheRead(name, &cachedTime, &data, &size) && data && cachedTime == fileTime) {
    if (flags & 2) WriteFile(name, static_cast<const u8*>(data), size);
    Complete(job, static_cast<const u8*>(data), size, true);
    GhCacheFree(data);
    return;
  }
  if (data) GhCacheFree(data);
  // Counted before the thread exists, so GhDownloadsStop cannot see 0 while one is starting. A
  // patch that starts the next one does so before dropping its own count, so the count stays above
  // 0 between them.
  D().running.fetch_add(1);
  PlatThread* thread = PlatThreadStart(DownloadThread, new Job(std::move(job)), "GhDownload");
  if (!thread) {
    D().running.fetch_sub(1);
    return;
  }
  PlatThreadDetach(thread);
}

// While held, a new download is dropped, not queued; those already running go on.
void GhSetDownloadsHeld(bool held) { gHeld = held; }

// Clears only the list and progress in memory; running threads and the saved patch list are left
// alone.
void GhDownloadsReset() {
  State& d = D();
  std::lock_guard<std::mutex> hold(d.lock);
  d.pending[0] = 0;
  d.progress = GH_PROGRESS_IDLE;
}

// Waits until the count of running jobs is 0, not merely for the flag to be set. Never call it
// from a download thread, such as from the observer: that thread's own count would keep it waiting
// for ever.
void GhDownloadsStop() {
  D().cancel = 1;
  while (D().running.load() != 0) PlatSleep(10);
}

u32 GhDownloadsRunning() { return D().running; }

u32 GhGetDownloadProgress() {
  State& d = D();
  std::lock_guard<std::mutex> hold(d.lock);
  return d.progress;
}

// Only raises the flag and returns at once; threads may still be running afterwards.
void GhCancelDownloads() { D().cancel = 1; }

bool GhSetPendingPatches(const char* list, u32 size) {
  State& d = D();
  if (!PendingListFits(list, size)) {
    GhLogPrintf("refused a patch list of %u bytes", size);
    return false;
  }
  std::string first;
  {
    std::lock_guard<std::mutex> hold(d.lock);
    std::memcpy(d.pending, list, size);
    d.progress = 0;
    first = d.pending;
  }
  // Saved so that GhApplyPatches, which reads this value and not the list in memory, finds the
  // same names.
  KRegSaveData("Patch", "Patches", KREG_FLAG_SERVICE_ROOT | KREG_FLAG_MULTI_SZ, list, size);
  // File time 0 bypasses the cache and flags 2 streams the patch to disk.
  if (!first.empty()) GhStartDownload(GH_DOWNLOAD_PATCH, 2, 0, 0, 0, first.c_str(), nullptr);
  return true;
}

u32 GhDownloadPatches(const char* list, u32 size) {
  // An empty list passes PendingListFits, so it is refused here by its first byte.
  if (!PendingListFits(list, size) || !list[0]) return 0;
  const u32 before = D().running;
  GhSetPendingPatches(list, size);
  return D().running > before ? 1 : 0;
}

// No archive reads as signed (see the porting notes), so every pending
// archive is deleted and nothing is started.
u32 GhApplyPatches(u32* mustRestart) {
  (void)mustRestart;
  // At most 1022 bytes are loaded, so the last two stay zero and end the list even if the stored
  // value does not. The result is 1 when nothing was pending, 0 when a list was found and cleared.
  char list[1024] = {};
  u32 type = 0, size = 0;
  if (!KRegLoadData("Patch", "Patches", KREG_FLAG_SERVICE_ROOT, &type, list, sizeof(list) - 2, &size) || size == 0 ||
      !list[0])
    return 1;
  for (u32 at = 0; at < size && list[at];) {
    const std::string name(list + at);
    // The stored names are checked again before they become paths; a refused one is skipped and
    // the walk goes on.
    if (GhPlainFileName(name.c_str())) std::remove((GhDownloadFolder() + "/" + name).c_str());
    at += static_cast<u32>(name.size()) + 1;
  }
  KRegSaveData("Patch", "Patches", KREG_FLAG_SERVICE_ROOT | KREG_FLAG_MULTI_SZ, "\0", 2);
  return 0;
}

void GhSetDownloadObserver(GhDownloadObserver observer) { gObserver = observer; }

void GhSetVersionText(const char* text) {
  State& d = D();
  std::lock_guard<std::mutex> hold(d.lock);
  std::snprintf(d.versionText, sizeof(d.versionText), "%s", text ? text : "");
}

void GhSetVersionFileName(const char* name) {
  State& d = D();
  std::lock_guard<std::mutex> hold(d.lock);
  d.versionFile = name ? name : "";
  // Null withdraws the version file, while an empty name still counts as ready.
  d.versionReady = name != nullptr;
}

bool GhVersionFileReady() {
  State& d = D();
  std::lock_guard<std::mutex> hold(d.lock);
  return d.versionReady;
}
