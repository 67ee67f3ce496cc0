/*
 * Turns a fatal signal into a report made outside the faulting thread. The signal handler claims
 * the single fault slot, fills it and posts a semaphore, then adds its frames and posts a second
 * one. A crash thread started ahead of time copies the record, passes it to the translator and the
 * handler, and ends the process with 255. A helper thread runs steps that might hang, under a time
 * limit. Apart from that path, a real-time signal makes another thread snapshot itself on request,
 * and functions built on bare system calls let a report list threads and images or write files
 * without the heap.
 */
#include "Platform/PlatCrash.h"

#include <dirent.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

// How long a faulting thread waits for the crash thread to end the process, and
// how long the crash thread waits for the faulting thread's frames.
constexpr u32 kFaultWaitMs = 30000;
constexpr u32 kFramesWaitMs = 3000;
// Has to hold FaultSignal, the raw frame array and the unwinder when the thread's normal stack is
// used up.
constexpr std::size_t kAltStackSize = 256 * 1024;

// The same list is installed, masked while the handler runs, and left unblocked on the crash and
// helper threads.
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

std::atomic<bool> gInstalled{false};
std::atomic<PlatFaultHandler> gHandler{nullptr};
std::atomic<PlatFaultTranslator> gTranslator{nullptr};
// The thread that set the translator; faults of other threads go to the handler untranslated.
std::atomic<u32> gTranslatorThread{0};
std::atomic<u32> gCrashThread{0};
// Keeps two installs at the same time from starting two crash threads.
std::mutex gStartMutex;
// The process the crash thread runs in: a forked child has none until it installs again.
std::atomic<int> gCrashProcess{0};

// The one fault being reported: written by the faulting thread, read by the
// crash thread once posted.
PlatFault gFault;
// Kept apart from gFault because these are still being written while the crash thread may already
// be copying that record.
u64 gFaultFrames[PLAT_MAX_FRAMES];
std::atomic<u32> gFaultFrameCount{0};
// Thread id of the fault being reported, 0 while there is none. The first thread to swap its id in
// owns gFault; later ones wait for the end.
std::atomic<u32> gFaultOwner{0};
sem_t gFaultPosted;
sem_t gFramesPosted;

// The helper that runs bounded steps for the crash thread.
sem_t gHelperGo;
sem_t gHelperDone;
std::atomic<void (*)(void*)> gHelperFn{nullptr};
void* gHelperArg = nullptr;
// Once a step overruns, its late post to gHelperDone could pass for the end of the next step, so
// no further step is handed over.
std::atomic<bool> gHelperLost{false};
std::atomic<bool> gHelperStarted{false};
std::atomic<void (*)()> gHeapProbe{nullptr};
// Stays true when no probe is set; a probe that does not finish in kHeapProbeMs turns it false.
std::atomic<bool> gHeapAnswers{true};
constexpr u32 kHeapProbeMs = 250;
std::atomic<u32> gHelperThread{0};

// Snapshot requests for other threads: one at a time.
enum SnapState : int { SNAP_IDLE, SNAP_REQUESTED, SNAP_WRITING, SNAP_DONE, SNAP_CANCELLED };
// Held for a whole capture; it also guards gDumpSignal.
std::mutex gSnapMutex;
// The requester sets REQUESTED, the target moves it to WRITING and then DONE. On a timeout the
// requester tries REQUESTED to CANCELLED instead, and the compare-exchange lets just one side win.
std::atomic<int> gSnapState{SNAP_IDLE};
std::atomic<u32> gSnapThread{0};
// The requester's own buffer; the target writes to it after winning REQUESTED to WRITING.
PlatThreadSnapshot* gSnapOut = nullptr;
sem_t gSnapDone;
int gDumpSignal = 0;

// memory and size cover the guard page as well, as munmap needs them; previous is what the thread
// had before and gets back on release.
struct AltStack {
  void* memory = nullptr;
  std::size_t size = 0;
  stack_t previous{};
};
thread_local AltStack tAltStack;

// The kernel's thread id, as tgkill and /proc use it, not the pthread handle.
u32 CurrentThreadId() { return static_cast<u32>(syscall(SYS_gettid)); }

// The saved register set on x86-64 has no ds or es, so they are read from the running thread.
u16 ReadDs() {
  u16 v;
  __asm__ volatile("mov %%ds, %0" : "=r"(v));
  return v;
}
u16 ReadEs() {
  u16 v;
  __asm__ volatile("mov %%es, %0" : "=r"(v));
  return v;
}
u16 ReadSs() {
  u16 v;
  __asm__ volatile("mov %%ss, %0" : "=r"(v));
  return v;
}

// Shared by the fault handler, the dump signal and PlatCaptureContext. The last passes
// withFloating as false, so the floating flags stay unset and fxsave is left alone.
void FromUcontext(const ucontext_t* uc, PlatCpuContext* out, bool withFloating) {
  const greg_t* g = uc->uc_mcontext.gregs;
  out->rax = static_cast<u64>(g[REG_RAX]);
  out->rbx = static_cast<u64>(g[REG_RBX]);
  out->rcx = static_cast<u64>(g[REG_RCX]);
  out->rdx = static_cast<u64>(g[REG_RDX]);
  out->rsi = static_cast<u64>(g[REG_RSI]);
  out->rdi = static_cast<u64>(g[REG_RDI]);
  out->r8 = static_cast<u64>(g[REG_R8]);
  out->r9 = static_cast<u64>(g[REG_R9]);
  out->r10 = static_cast<u64>(g[REG_R10]);
  out->r11 = static_cast<u64>(g[REG_R11]);
  out->r12 = static_cast<u64>(g[REG_R12]);
  out->r13 = static_cast<u64>(g[REG_R13]);
  out->r14 = static_cast<u64>(g[REG_R14]);
  out->r15 = static_cast<u64>(g[REG_R15]);
  out->rbp = static_cast<u64>(g[REG_RBP]);
  out->rsp = static_cast<u64>(g[REG_RSP]);
  out->rip = static_cast<u64>(g[REG_RIP]);
  out->rflags = static_cast<u64>(g[REG_EFL]);
  // Four 16-bit selectors share this word, cs lowest: 0x002b000000000033 gives cs 0x33, gs 0, fs 0
  // and, where the flag vouches for it, ss 0x2b.
  const u64 csgsfs = static_cast<u64>(g[REG_CSGSFS]);
  out->cs = static_cast<u16>(csgsfs);
  out->gs = static_cast<u16>(csgsfs >> 16);
  out->fs = static_cast<u16>(csgsfs >> 32);
  // The kernel fills the last word with ss when it says so.
  out->ss = (uc->uc_flags & 0x2) ? static_cast<u16>(csgsfs >> 48) : ReadSs();
  out->ds = ReadDs();
  out->es = ReadEs();
  out->flags = PLAT_CONTEXT_CONTROL | PLAT_CONTEXT_INTEGER | PLAT_CONTEXT_SEGMENTS;
  if (withFloating && uc->uc_mcontext.fpregs) {
    // The pointer leads into the signal frame, so the state is copied into the record, which other
    // threads read.
    std::memcpy(out->fxsave, uc->uc_mcontext.fpregs, sizeof(out->fxsave));
    out->flags |= PLAT_CONTEXT_FLOATING | PLAT_CONTEXT_EXTENDED;
  }
}

// Frames of the current thread from inside a signal handler, starting at the
// interrupted instruction. Returns 0 when the interrupted frame is not found.
u32 FramesFromSignal(u64 pc, u64* out, u32 max) {
  // The 8 extra entries leave room for the handler's own frames, which come before the interrupted
  // one.
  void* raw[PLAT_MAX_FRAMES + 8];
  const int n = backtrace(raw, PLAT_MAX_FRAMES + 8);
  for (int i = 0; i < n && i < 8; ++i) {
    // If raw[2] equals pc, entries 0 and 1 are the handler's and are dropped, and raw[2] becomes
    // out[0].
    if (reinterpret_cast<u64>(raw[i]) != pc) continue;
    u32 count = 0;
    for (int k = i; k < n && count < max; ++k) out[count++] = reinterpret_cast<u64>(raw[k]);
    return count;
  }
  return 0;
}

// nanosleep writes the time left back into ts, so a signal in between neither shortens nor
// restarts the wait.
void SleepMs(u32 ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// The faulting thread's last duty: give the crash thread its time, then end
// the process if it has not.
[[noreturn]] void WaitForEnd() {
  for (u32 waited = 0; waited < kFaultWaitMs; waited += 10) SleepMs(10);
  // _exit runs no exit handlers or static destructors, which could touch the broken state or hang
  // on a lock.
  _exit(255);
}

// Asks the kernel to do the read, so a bad address gives false instead of a second fault.
bool ReadableByte(u64 address) {
  u8 b;
  return PlatSafeRead(address, &b, 1);
}

u32 CodeOfSignal(int sig, const siginfo_t* si, const PlatCpuContext& ctx) {
  // A code of 0 or less means the signal was sent, as by kill, and carries no fault address.
  // SIGABRT is let through but reaches the default case, which yields the same kind of code.
  if (si->si_code <= 0 && sig != SIGABRT) return PLAT_EXC_SIGNAL_BASE + static_cast<u32>(sig);
  switch (sig) {
    case SIGSEGV: {
      // The window reaches from 64 KB below rsp to 4 KB above it: with rsp at 0x100000, addresses
      // 0xF0000 to 0x100FFF qualify. Within it, readable memory still counts as an access
      // violation.
      const u64 addr = reinterpret_cast<u64>(si->si_addr);
      // A fault just below the stack pointer on memory that cannot be read is
      // the stack running into its guard.
      if (addr + 65536 >= ctx.rsp && addr < ctx.rsp + 4096 && !ReadableByte(addr)) return PLAT_EXC_STACK_OVERFLOW;
      return PLAT_EXC_ACCESS_VIOLATION;
    }
    case SIGBUS:
      return si->si_code == BUS_ADRALN ? PLAT_EXC_DATATYPE_MISALIGNMENT : PLAT_EXC_IN_PAGE_ERROR;
    case SIGILL:
      return (si->si_code == ILL_PRVOPC || si->si_code == ILL_PRVREG) ? PLAT_EXC_PRIV_INSTRUCTION
                                                                       : PLAT_EXC_ILLEGAL_INSTRUCTION;
    case SIGFPE:
      switch (si->si_code) {
        case FPE_INTDIV: return PLAT_EXC_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return PLAT_EXC_INT_OVERFLOW;
        case FPE_FLTDIV: return PLAT_EXC_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return PLAT_EXC_FLT_OVERFLOW;
        case FPE_FLTUND: return PLAT_EXC_FLT_UNDERFLOW;
        case FPE_FLTRES: return PLAT_EXC_FLT_INEXACT_RESULT;
        case FPE_FLTINV: return PLAT_EXC_FLT_INVALID_OPERATION;
        case FPE_FLTSUB: return PLAT_EXC_ARRAY_BOUNDS_EXCEEDED;
        default: return PLAT_EXC_SIGNAL_BASE + static_cast<u32>(sig);
      }
    case SIGTRAP:
      // An int3 arrives with a code other than TRAP_TRACE, so whatever is not a single step counts
      // as a breakpoint.
      return si->si_code == TRAP_TRACE ? PLAT_EXC_SINGLE_STEP : PLAT_EXC_BREAKPOINT;
    default:
      return PLAT_EXC_SIGNAL_BASE + static_cast<u32>(sig);
  }
}

// Runs in the faulting thread, on its alternate stack if it has one. The two early returns are for
// forked copies and redirected signals; past them the thread does not come back.
void FaultSignal(int sig, siginfo_t* si, void* ucv) {
  if (gCrashProcess.load() != getpid()) {
    // A forked copy without a crash thread: the fault takes its default course.
    signal(sig, SIG_DFL);
    // On return the faulting instruction runs again, and now the default action ends the process.
    return;
  }
  const u32 self = CurrentThreadId();
  // A signal sent to the process ("kill -SEGV") that lands on the report's own
  // threads goes on to the main thread, which is reported instead.
  const bool own = self == gCrashThread.load() || self == gHelperThread.load();
  // All four conditions count: the signal was sent, not raised by a fault; no report is under way;
  // and this is not the main thread, which would otherwise signal itself over and over.
  if (own && si->si_code <= 0 && gFaultOwner.load() == 0 && self != static_cast<u32>(getpid())) {
    syscall(SYS_tgkill, getpid(), getpid(), sig);
    return;
  }
  // The report itself faulted: nothing more can be said.
  if (self == gCrashThread.load()) _exit(255);
  u32 expected = 0;
  // On failure expected holds the current owner. If that is this thread, its own handler failed
  // and waiting would be pointless.
  if (!gFaultOwner.compare_exchange_strong(expected, self)) {
    if (expected == self) _exit(255);
    WaitForEnd();  // another thread's fault is being reported
  }
  auto* uc = static_cast<ucontext_t*>(ucv);
  gFault.signal = sig;
  gFault.signalCode = si->si_code;
  gFault.threadId = self;
  FromUcontext(uc, &gFault.context, true);
  const bool memoryFault = sig == SIGSEGV || sig == SIGBUS;
  // si_addr is taken as a memory address just for these two signals; for the others the
  // interrupted instruction is reported.
  gFault.faultAddress = memoryFault ? reinterpret_cast<u64>(si->si_addr) : gFault.context.rip;
  gFault.code = CodeOfSignal(sig, si, gFault.context);
  // gFault must be complete here and stay untouched afterwards, since the crash thread copies it
  // as soon as it wakes.
  sem_post(&gFaultPosted);
  // Unwinding a damaged stack may hang, so it comes after the first post: the crash thread then
  // still has the registers and the code to report.
  gFaultFrameCount.store(FramesFromSignal(gFault.context.rip, gFaultFrames, PLAT_MAX_FRAMES));
  sem_post(&gFramesPosted);
  WaitForEnd();
}

// Runs in the thread being captured. A signal that arrives after its request was cancelled finds
// another state than REQUESTED and leaves the buffer alone.
void DumpSignal(int, siginfo_t* si, void* ucv) {
  // The handler can interrupt code between a failed call and its look at errno, so the value is
  // put back at the end.
  const int savedErrno = errno;
  if (si->si_pid == getpid() && gSnapThread.load() == CurrentThreadId()) {
    int expected = SNAP_REQUESTED;
    if (gSnapState.compare_exchange_strong(expected, SNAP_WRITING)) {
      PlatThreadSnapshot* out = gSnapOut;
      out->threadId = CurrentThreadId();
      FromUcontext(static_cast<ucontext_t*>(ucv), &out->context, true);
      out->frameCount = FramesFromSignal(out->context.rip, out->frames, PLAT_MAX_FRAMES);
      // With no frames found, the interrupted instruction alone is given, so a finished snapshot
      // has at least one frame.
      if (out->frameCount == 0) {
        out->frames[0] = out->context.rip;
        out->frameCount = 1;
      }
      // DONE is stored before the post, so the requester finds the state settled when it wakes.
      gSnapState.store(SNAP_DONE);
      sem_post(&gSnapDone);
    }
  }
  errno = savedErrno;
}

// Returns false on timeout. The deadline is absolute, so retries after a signal do not lengthen
// the wait, and it uses the realtime clock because sem_timedwait measures against that one.
bool WaitSem(sem_t* sem, u32 ms) {
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  // sem_timedwait rejects nanoseconds of a full second or more: 900000000 plus 250 ms is
  // 1150000000, which becomes one more second and 150000000.
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  for (;;) {
    if (sem_timedwait(sem, &deadline) == 0) return true;
    if (errno != EINTR) return false;
  }
}

void* CrashThreadMain(void*) {
  // Asynchronous signals go to the other threads; this one only reports.
  sigset_t all;
  sigfillset(&all);
  // A fault whose signal is blocked kills the process at once. Left open, it reaches FaultSignal,
  // which ends the process with 255.
  for (int s : kFaultSignals) sigdelset(&all, s);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  pthread_setname_np(pthread_self(), "Crash Thread");
  gCrashThread.store(CurrentThreadId());
  // Take a heap arena of this thread's own now, not after a fault.
  std::free(std::malloc(64));

  // sem_wait also returns when a signal interrupts it, and that must not pass for a fault.
  while (sem_wait(&gFaultPosted) != 0) {
  }
  // Static, so the large record does not weigh on this thread's stack.
  static PlatFault fault;
  fault = gFault;
  // The frame array may be read only after this post; on timeout the faulting thread may still be
  // writing it, so the report goes on with none.
  if (WaitSem(&gFramesPosted, kFramesWaitMs)) {
    fault.frameCount = gFaultFrameCount.load();
    std::memcpy(fault.frames, gFaultFrames, sizeof(fault.frames));
  } else {
    fault.frameCount = 0;
  }
  // A fault inside the heap leaves its lock taken: the report then does without it.
  if (void (*probe)() = gHeapProbe.load())
    gHeapAnswers.store(PlatCrashRunBounded([](void* p) { reinterpret_cast<void (*)()>(p)(); },
                                           reinterpret_cast<void*>(probe), kHeapProbeMs));
  // Runs before the handler and on the same record.
  if (PlatFaultTranslator t = gTranslator.load(); t && gTranslatorThread.load() == fault.threadId) t(&fault);
  if (PlatFaultHandler h = gHandler.load()) h(&fault);
  // A handler that returns still ends the process here, which also ends the faulting thread's
  // wait.
  _exit(255);
}


// Serves one step at a time for PlatCrashRunBounded. If a step hangs, this thread hangs with it
// and the crash thread goes on.
void* CrashHelperMain(void*) {
  gHelperThread.store(CurrentThreadId());
  sigset_t all;
  sigfillset(&all);
  for (int s : kFaultSignals) sigdelset(&all, s);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  pthread_setname_np(pthread_self(), "Crash Helper");
  for (;;) {
    while (sem_wait(&gHelperGo) != 0) {
    }
    if (void (*fn)(void*) = gHelperFn.load()) fn(gHelperArg);
    sem_post(&gHelperDone);
  }
  return nullptr;
}

// Each semaphore is set up before the thread that waits on it starts. In a forked child this also
// drops counts copied from the parent.
bool StartCrashThread() {
  sem_init(&gHelperGo, 0, 0);
  sem_init(&gHelperDone, 0, 0);
  {
    pthread_t helper;
    // Failure here is tolerated: gHelperStarted stays false and PlatCrashRunBounded refuses its
    // work.
    if (pthread_create(&helper, nullptr, CrashHelperMain, nullptr) == 0) {
      pthread_detach(helper);
      gHelperStarted.store(true);
    }
  }
  sem_init(&gFaultPosted, 0, 0);
  sem_init(&gFramesPosted, 0, 0);
  sem_init(&gSnapDone, 0, 0);
  // Loads the unwinder now, so a fault does not have to.
  void* warm[4];
  backtrace(warm, 4);
  // Not waited for: a fault that comes before it runs waits posted for it.
  pthread_t thread;
  if (pthread_create(&thread, nullptr, CrashThreadMain, nullptr) != 0) return false;
  pthread_detach(thread);
  // Set once the thread exists; until then FaultSignal would treat this process as one without a
  // crash thread.
  gCrashProcess.store(getpid());
  return true;
}

void InstallSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof(sa));
  sa.sa_sigaction = FaultSignal;
  // SA_ONSTACK moves the handler to the alternate stack; without it a stack overflow would leave
  // no room to run it.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int s : kFaultSignals) sigaddset(&sa.sa_mask, s);
  for (int s : kFaultSignals) sigaction(s, &sa, nullptr);
}

// Called with gSnapMutex held, which protects the check and the store of gDumpSignal.
void InstallDumpSignal() {
  if (gDumpSignal != 0) return;
  struct sigaction dump;
  std::memset(&dump, 0, sizeof(dump));
  dump.sa_sigaction = DumpSignal;
  // SA_RESTART lets many interrupted system calls of the captured thread resume instead of failing
  // with EINTR.
  dump.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  sigemptyset(&dump.sa_mask);
  // SIGRTMIN is a run-time value in glibc, so the number is worked out here and not as a constant.
  gDumpSignal = SIGRTMIN + 4;
  sigaction(gDumpSignal, &dump, nullptr);
}

// Splits one line of /proc/self/maps: "1000-3000 r-xp 00000200 08:01 42 /bin/x" gives 0x1000,
// 0x3000, "r-xp", offset 0x200, inode 42 and the path. path points into line, and is an empty text
// for an anonymous mapping.
bool ParseMapsLine(const char* line, u64* start, u64* end, char perms[5], u64* offset, u64* inode, const char** path) {
  char* p = nullptr;
  *start = std::strtoull(line, &p, 16);
  if (*p != '-') return false;
  *end = std::strtoull(p + 1, &p, 16);
  while (*p == ' ') ++p;
  for (int i = 0; i < 4; ++i) perms[i] = p[i] ? p[i] : '-';
  perms[4] = 0;
  p += 4;
  while (*p == ' ') ++p;
  *offset = std::strtoull(p, &p, 16);
  while (*p == ' ') ++p;
  while (*p && *p != ' ') ++p;  // device
  while (*p == ' ') ++p;
  *inode = std::strtoull(p, &p, 10);
  while (*p == ' ') ++p;
  *path = p;
  return true;
}

// Calls fn for each mapping in the file's order until it returns false. The path passed in lies in
// the line buffer, so fn must copy it to keep it.
template <typename Fn>
void ForEachMapping(Fn fn) {
  FILE* f = std::fopen("/proc/self/maps", "r");
  if (!f) return;
  char line[4096 + 128];
  while (std::fgets(line, sizeof(line), f)) {
    std::size_t n = std::strlen(line);
    if (n && line[n - 1] == '\n') line[n - 1] = 0;
    u64 start, end, offset, inode;
    char perms[5];
    const char* path;
    if (!ParseMapsLine(line, &start, &end, perms, &offset, &inode, &path)) continue;
    if (!fn(start, end, perms, offset, inode, path)) break;
  }
  std::fclose(f);
}

}  // namespace

// May be called again to replace the handler: the threads start once per process. A forked child
// has to call it itself, as threads do not survive a fork.
bool PlatCrashInstall(PlatFaultHandler handler) {
  {
    std::lock_guard<std::mutex> lock(gStartMutex);
    if (gCrashProcess.load() != getpid()) {
      // A child may have inherited an owner from its parent, which would make its first fault wait
      // instead of being reported.
      gFaultOwner.store(0);
      if (!StartCrashThread()) return false;
    }
  }
  // Stored before the signals are installed, so a fault right afterwards already finds its
  // handler.
  gHandler.store(handler);
  InstallSignals();
  {
    std::lock_guard<std::mutex> lock(gSnapMutex);
    InstallDumpSignal();
  }
  // Has to come before the next call, which does nothing while this is false.
  gInstalled.store(true);
  PlatCrashPrepareThread();
  return true;
}

// Gives the fault signals back to their default action. The crash and helper threads keep waiting,
// and a later install in this process uses them again.
void PlatCrashRemove() {
  gInstalled.store(false);
  gHandler.store(nullptr);
  for (int s : kFaultSignals) signal(s, SIG_DFL);
}

bool PlatCrashInstalled() { return gInstalled.load(); }

// A forked child still holds the parent's id in memory, so the process is checked first and 0 is
// given there.
u32 PlatCrashThreadId() { return gCrashProcess.load() == getpid() ? gCrashThread.load() : 0; }

u32 PlatCrashHelperThreadId() { return gCrashProcess.load() == getpid() ? gHelperThread.load() : 0; }

// Ties the translator to the calling thread; a null one clears both values.
void PlatCrashSetTranslator(PlatFaultTranslator translator) {
  gTranslatorThread.store(translator ? CurrentThreadId() : 0);
  gTranslator.store(translator);
}

// The alternate stack belongs to one thread, so each thread that should survive its own stack
// overflow has to call this after the install. A repeated call does nothing, and on failure the
// thread simply keeps its normal stack.
void PlatCrashPrepareThread() {
  if (!gInstalled.load() || tAltStack.memory) return;
  // A guard page below the stack, so that overrunning it faults cleanly.
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages this maps 266240 bytes: the guard page at the low end, where a
  // downward-growing stack would overrun, then 262144 usable bytes.
  void* mem = mmap(nullptr, kAltStackSize + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return;
  mprotect(mem, page, PROT_NONE);
  stack_t ss{};
  ss.ss_sp = static_cast<u8*>(mem) + page;
  ss.ss_size = kAltStackSize;
  ss.ss_flags = 0;
  if (sigaltstack(&ss, &tAltStack.previous) != 0) {
    munmap(mem, kAltStackSize + page);
    return;
  }
  tAltStack.memory = mem;
  tAltStack.size = kAltStackSize + page;
}

// Must run on the thread that was prepared. The kernel is pointed away from the stack before it is
// unmapped, or the next signal would run on missing memory.
void PlatCrashReleaseThread() {
  if (!tAltStack.memory) return;
  stack_t previous = tAltStack.previous;
  if (previous.ss_flags & SS_DISABLE || !previous.ss_sp) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  } else {
    sigaltstack(&previous, nullptr);
  }
  munmap(tAltStack.memory, tAltStack.size);
  tAltStack.memory = nullptr;
}

// Reverses the code made from a signal number: PLAT_EXC_SIGNAL_BASE + 11 gives the text of signal
// 11. Codes outside base + 1 to base + 64, and signals without a text, give false.
bool PlatCrashSignalText(u32 code, char* out, std::size_t size) {
  if (!out || size == 0 || code <= PLAT_EXC_SIGNAL_BASE || code >= PLAT_EXC_SIGNAL_BASE + 65) return false;
  const char* text = sigdescr_np(static_cast<int>(code - PLAT_EXC_SIGNAL_BASE));
  if (!text) return false;
  std::snprintf(out, size, "%s", text);
  return true;
}

__attribute__((noinline)) void PlatCaptureContext(PlatCpuContext* out) {
  ucontext_t uc;
  // getcontext does not fill every field, and FromUcontext reads uc_flags and the selector word,
  // so they must not hold leftovers.
  std::memset(&uc, 0, sizeof(uc));
  getcontext(&uc);
  FromUcontext(&uc, out, false);
  // The call saves no flags and no segment selectors: read them here.
  u64 flags;
  __asm__ volatile("pushfq\n\tpopq %0" : "=r"(flags));
  out->rflags = flags;
  u16 v;
  __asm__ volatile("mov %%cs, %0" : "=r"(v));
  out->cs = v;
  __asm__ volatile("mov %%fs, %0" : "=r"(v));
  out->fs = v;
  __asm__ volatile("mov %%gs, %0" : "=r"(v));
  out->gs = v;
  out->ss = ReadSs();
}

// Kept out of line so that return address 0 is the real caller's and entry 0 is this function.
__attribute__((noinline)) u32 PlatCaptureFrames(u64* frames, u32 max) {
  void* raw[PLAT_MAX_FRAMES + 8];
  const int n = backtrace(raw, PLAT_MAX_FRAMES + 8);
  // Start at the caller: the capture may pass through wrappers of its own.
  const u64 caller = reinterpret_cast<u64>(__builtin_return_address(0));
  // Used when the caller is not among the first 8 entries: skips just this function's own frame.
  int first = 1;
  for (int i = 0; i < n && i < 8; ++i) {
    if (reinterpret_cast<u64>(raw[i]) == caller) {
      first = i;
      break;
    }
  }
  u32 count = 0;
  for (int i = first; i < n && count < max; ++i) frames[count++] = reinterpret_cast<u64>(raw[i]);
  return count;
}

// Refuses the calling thread and id 0. On false the snapshot must not be used: the thread had
// ended, or did not answer in time.
bool PlatCaptureThread(u32 threadId, PlatThreadSnapshot* out, u32 timeoutMs) {
  if (!out || threadId == 0 || threadId == CurrentThreadId()) return false;
  std::lock_guard<std::mutex> lock(gSnapMutex);
  InstallDumpSignal();
  // A target that finished after an earlier timeout may have left a post behind, which would end
  // this wait too soon.
  while (sem_trywait(&gSnapDone) == 0) {
  }
  *out = PlatThreadSnapshot{};
  gSnapOut = out;
  gSnapThread.store(threadId);
  // Stored last, since this state is what allows the target to use the buffer and id set above.
  gSnapState.store(SNAP_REQUESTED);
  if (syscall(SYS_tgkill, getpid(), threadId, gDumpSignal) != 0) {
    gSnapState.store(SNAP_IDLE);
    gSnapThread.store(0);
    return false;
  }
  bool ok = WaitSem(&gSnapDone, timeoutMs);
  if (!ok) {
    // The buffer is the caller's, so the target has to be shut out before returning. If the
    // exchange fails, the target has already begun.
    int expected = SNAP_REQUESTED;
    if (!gSnapState.compare_exchange_strong(expected, SNAP_CANCELLED)) {
      // It is writing right now: let it finish, briefly.
      for (int i = 0; i < 1000 && gSnapState.load() != SNAP_DONE; ++i) SleepMs(1);
      ok = gSnapState.load() == SNAP_DONE;
    }
  }
  gSnapThread.store(0);
  gSnapState.store(SNAP_IDLE);
  return ok;
}

std::vector<u32> PlatListThreads() {
  std::vector<u32> ids;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return ids;
  while (dirent* e = readdir(dir)) {
    // Skips "." and "..".
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    ids.push_back(static_cast<u32>(std::strtoul(e->d_name, nullptr, 10)));
  }
  closedir(dir);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// On Linux the main thread's id equals the process id.
u32 PlatMainThreadId() { return static_cast<u32>(getpid()); }

// Lets the kernel copy the bytes, so an unreadable address gives false instead of a signal. A
// partial copy counts as failure, though out may then have been written in part.
bool PlatSafeRead(u64 address, void* out, std::size_t size) {
  if (size == 0) return true;
  // The last test catches wrap-around: 0xFFFFFFFFFFFFFFF0 + 0x20 comes out as 0x10.
  if (!out || address == 0 || address + size < address) return false;
  iovec local{out, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  const ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  if (got == static_cast<ssize_t>(size)) return true;
  // Other errors mean the memory cannot be read; just a missing or forbidden call goes on to the
  // pipe.
  if (got >= 0 || (errno != ENOSYS && errno != EPERM)) return false;
  // Without that call: the kernel refuses to write unreadable memory to a pipe.
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < size;) {
    // Each piece is read back before the next is written, so the pipe does not fill up: 10000
    // bytes go as 4096, 4096 and 1808.
    const std::size_t chunk = std::min<std::size_t>(size - done, 4096);
    ok = write(fds[1], reinterpret_cast<const void*>(address + done), chunk) == static_cast<ssize_t>(chunk) &&
         read(fds[0], static_cast<u8*>(out) + done, chunk) == static_cast<ssize_t>(chunk);
    done += chunk;
  }
  close(fds[0]);
  close(fds[1]);
  return ok;
}

// top receives the high end and base the low end, both left alone on false. An inaccessible
// mapping directly below is the guard and counts as part of the stack.
bool PlatGetStackBounds(u64 stackPointer, u64* top, u64* base) {
  bool found = false;
  u64 prevStart = 0, prevEnd = 0;
  bool prevGuard = false;
  ForEachMapping([&](u64 start, u64 end, const char* perms, u64, u64, const char* path) {
    if (stackPointer >= start && stackPointer < end) {
      const bool stackLike = perms[0] == 'r' && perms[1] == 'w' && perms[3] == 'p';
      if (stackLike) {
        *top = end;
        *base = (prevGuard && prevEnd == start) ? prevStart : start;
        if (std::strcmp(path, "[stack]") == 0) {
          // The main thread's stack grows down to its limit.
          rlimit rl;
          // The mapping covers just what has been used so far. With an 8 MB limit and 132 KB
          // mapped, base becomes end - 8 MB.
          if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur > end - start &&
              rl.rlim_cur < end)
            *base = end - rl.rlim_cur;
        }
        found = true;
      }
      return false;
    }
    // Mappings come in rising address order, so this is the neighbour just below the next one.
    prevStart = start;
    prevEnd = end;
    prevGuard = perms[0] == '-' && perms[1] == '-' && perms[2] == '-';
    return true;
  });
  return found;
}

std::vector<PlatMappedImage> PlatListMappedImages() {
  // A loaded image is a run of mappings of one file that starts at file offset
  // 0 and holds code. A file mapped whole for reading (as the symbol reader
  // maps debug files) has no code mapping and is no image.
  std::vector<PlatMappedImage> images;
  PlatMappedImage run;
  bool inRun = false, runHasCode = false;
  auto finish = [&]() {
    if (inRun && runHasCode) images.push_back(run);
    inRun = false;
  };
  ForEachMapping([&](u64 start, u64 end, const char* perms, u64 offset, u64, const char* path) {
    const bool image = path[0] == '/' || std::strcmp(path, "[vdso]") == 0;
    if (!image) return true;  // anonymous parts (zeroed data) do not end a run
    // Offset 0 of the same path starts a new image, so a file loaded twice gives two entries.
    // Parts at 0, 0x1000 and 0x3000 become one, from the first start to the last end.
    if (inRun && run.path == path && offset != 0) {
      run.end = end;
      runHasCode = runHasCode || perms[2] == 'x';
      return true;
    }
    finish();
    if (offset == 0) {
      run = PlatMappedImage{start, end, path};
      inRun = true;
      runHasCode = perms[2] == 'x';
    }
    return true;
  });
  finish();
  std::sort(images.begin(), images.end(),
            [](const PlatMappedImage& a, const PlatMappedImage& b) { return a.base < b.base; });
  return images;
}

bool PlatIsAdministrator() { return geteuid() == 0; }

// True means the folder was made by this call. One that is already there gives false with existed
// set, which tells it from a real failure.
bool PlatCrashMakeFolder(const char* path, bool* existed) {
  if (existed) *existed = false;
  if (!path || !*path) return false;
  if (::mkdir(path, 0755) == 0) return true;
  if (errno == EEXIST && existed) *existed = true;
  return false;
}

bool PlatCrashMakeFolders(const char* path) {
  if (!path || !*path) return false;
  char part[4096];
  const std::size_t n = std::strlen(path);
  if (n >= sizeof(part)) return false;
  std::memcpy(part, path, n + 1);
  // Makes each parent in turn: "/a/b" tries "/a", then "/a/b". Starting at 1 keeps a leading slash
  // from giving an empty path.
  for (std::size_t i = 1; i <= n; ++i) {
    if (i != n && part[i] != '/') continue;
    const char saved = part[i];
    part[i] = 0;
    if (::mkdir(part, 0755) != 0 && errno != EEXIST) return false;
    part[i] = saved;
  }
  struct stat st;
  // EEXIST also comes up when a plain file has the name, so the end result is checked.
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int PlatCrashOpenFile(const char* path, bool append) {
  if (!path || !*path) return -1;
  // Without append, O_EXCL makes an existing file an error, so nothing is overwritten.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_EXCL);
  for (;;) {
    const int fd = ::open(path, flags, 0644);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

bool PlatCrashWriteFile(int fd, const void* data, std::size_t size) {
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(data);
  // write may take fewer bytes than asked, so the rest is sent again from where it stopped.
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void PlatCrashCloseFile(int fd) {
  if (fd >= 0) ::close(fd);
}

bool PlatCrashFileExists(const char* path) {
  struct stat st;
  // lstat does not follow links, so a dangling link counts as existing, just as O_EXCL refuses it.
  return path && ::lstat(path, &st) == 0;
}

bool PlatCrashCopyFile(const char* from, const char* to) {
  const int in = from ? ::open(from, O_RDONLY | O_CLOEXEC) : -1;
  if (in < 0) return false;
  const int out = PlatCrashOpenFile(to, false);
  bool ok = out >= 0;
  char buffer[16384];
  while (ok) {
    const ssize_t n = ::read(in, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // 0 is the end of the source and means success; a negative result is a read error.
      ok = n == 0;
      break;
    }
    ok = PlatCrashWriteFile(out, buffer, static_cast<std::size_t>(n));
  }
  ::close(in);
  PlatCrashCloseFile(out);
  return ok;
}

void PlatCrashWriteStderr(const char* text) {
  if (text) PlatCrashWriteFile(2, text, std::strlen(text));
}

bool PlatCrashProcessPath(u32 processId, char* out, std::size_t size) {
  if (!out || size == 0) return false;
  char link[64];
  if (processId == 0)
    std::snprintf(link, sizeof(link), "/proc/self/exe");
  else
    std::snprintf(link, sizeof(link), "/proc/%u/exe", processId);
  // readlink adds no terminator, so one byte is kept back for it.
  const ssize_t n = ::readlink(link, out, size - 1);
  if (n <= 0) {
    out[0] = 0;
    return false;
  }
  out[n] = 0;
  return true;
}

u32 PlatCrashParentProcessId(u32 processId) {
  char path[64];
  std::snprintf(path, sizeof(path), "/proc/%u/stat", processId);
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[1024];
  const ssize_t n = ::read(fd, text, sizeof(text) - 1);
  ::close(fd);
  if (n <= 0) return 0;
  text[n] = 0;
  // "pid (name) state ppid ...": the name may hold blanks and parentheses.
  const char* close = std::strrchr(text, ')');
  if (!close || close[1] != ' ' || !close[2] || close[3] != ' ') return 0;
  // In "7 (a) b) S 3 ..." the last parenthesis is followed by a blank, the state and a blank, so
  // the parent id 3 starts 4 characters after it.
  return static_cast<u32>(std::strtoul(close + 4, nullptr, 10));
}

namespace {
// Addresses in this process, from the first argument to the end of the environment; end is not
// below start, and both are equal when the end is unknown.
struct ArgumentBlock {
  u64 start = 0;
  u64 end = 0;
};
ArgumentBlock ReadArgumentBlock() {
  ArgumentBlock block;
  const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char text[2048];
    const ssize_t n = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    // After the name come fields 3 onwards: the arguments start at field 48,
    // the environment ends at field 51.
    const char* p = n > 0 ? (text[n] = 0, std::strrchr(text, ')')) : nullptr;
    for (int field = 3; p && field <= 51; ++field) {
      // p rests on the last character of the field before, at first the closing parenthesis, so it
      // steps on before skipping blanks.
      while (*++p == ' ') {
      }
      if (!*p) break;
      if (field == 48) block.start = std::strtoull(p, nullptr, 10);
      if (field == 51) block.end = std::strtoull(p, nullptr, 10);
      while (p[1] && p[1] != ' ') ++p;
    }
  }
  // Without those figures: the first argument's text starts the block.
  if (block.start == 0 && program_invocation_name) block.start = reinterpret_cast<u64>(program_invocation_name);
  if (block.end < block.start) block.end = block.start;
  return block;
}
// Read once during static initialisation, so a report later just picks up two numbers.
const ArgumentBlock gArguments = ReadArgumentBlock();
}  // namespace

void PlatCrashSetHeapProbe(void (*probe)()) { gHeapProbe.store(probe); }

bool PlatCrashHeapAnswers() { return gHeapAnswers.load(); }

// Meant for one caller at a time, as there is one slot for fn and arg. After a timeout the helper
// may still be using arg, so it must outlive the call.
bool PlatCrashRunBounded(void (*fn)(void*), void* arg, u32 timeoutMs) {
  if (!fn || !gHelperStarted.load() || gHelperLost.load()) return false;
  gHelperFn.store(fn);
  gHelperArg = arg;
  // fn and arg are stored first, because the helper reads them as soon as it wakes.
  sem_post(&gHelperGo);
  if (WaitSem(&gHelperDone, timeoutMs)) return true;
  gHelperLost.store(true);
  return false;
}

// Does the work of PlatListThreads without opendir or a vector, both of which allocate. Ids beyond
// max are dropped before the sort.
u32 PlatCrashListThreads(u32* ids, u32 max) {
  if (!ids || max == 0) return 0;
  const int fd = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  u32 count = 0;
  alignas(8) char buffer[8192];
  for (;;) {
    const long n = syscall(SYS_getdents64, fd, buffer, sizeof(buffer));
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      u16 length;
      // In the kernel's directory record two 8-byte fields come first, so the length is at 16, the
      // type at 18 and the name at 19.
      std::memcpy(&length, buffer + at + 16, sizeof(length));
      const char* name = buffer + at + 19;
      if (name[0] >= '0' && name[0] <= '9' && count < max) ids[count++] = static_cast<u32>(std::strtoul(name, nullptr, 10));
      // A length of 0 would keep the loop on the same record forever.
      if (length == 0) break;
      at += length;
    }
  }
  ::close(fd);
  std::sort(ids, ids + count);
  return count;
}

u32 PlatCrashListImages(PlatCrashImage* out, u32 max) {
  if (!out || max == 0) return 0;
  const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  u32 count = 0;
  bool inRun = false, runHasCode = false;
  PlatCrashImage run{};
  auto finish = [&]() {
    if (inRun && runHasCode && count < max) out[count++] = run;
    inRun = false;
  };
  // The same rule as PlatListMappedImages, one line at a time.
  auto line = [&](char* text) {
    u64 start, end, offset, inode;
    char perms[5];
    const char* path;
    if (!ParseMapsLine(text, &start, &end, perms, &offset, &inode, &path)) return;
    const bool image = path[0] == '/' || std::strcmp(path, "[vdso]") == 0;
    if (!image) return;
    // run.path may have been cut to its array, so the comparison covers just the characters it can
    // hold.
    if (inRun && std::strncmp(run.path, path, sizeof(run.path) - 1) == 0 && offset != 0) {
      run.end = end;
      runHasCode = runHasCode || perms[2] == 'x';
      return;
    }
    finish();
    if (offset == 0) {
      run.base = start;
      run.end = end;
      std::snprintf(run.path, sizeof(run.path), "%s", path);
      inRun = true;
      runHasCode = perms[2] == 'x';
    }
  };
  char buffer[8192];
  std::size_t held = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer + held, sizeof(buffer) - 1 - held);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    held += static_cast<std::size_t>(n);
    buffer[held] = 0;
    char* at = buffer;
    while (char* nl = std::strchr(at, '\n')) {
      *nl = 0;
      line(at);
      at = nl + 1;
    }
    // The unfinished line at the end moves to the front, and the next read is added behind it.
    held = static_cast<std::size_t>(buffer + held - at);
    std::memmove(buffer, at, held);
    if (held == sizeof(buffer) - 1) held = 0;  // a line longer than the buffer is dropped
  }
  // A last line without a newline still counts.
  if (held) {
    buffer[held] = 0;
    line(buffer);
  }
  finish();
  ::close(fd);
  std::sort(out, out + count, [](const PlatCrashImage& a, const PlatCrashImage& b) { return a.base < b.base; });
  return count;
}

u64 PlatProcessArgumentsStart() { return gArguments.start; }
u64 PlatProcessArgumentsEnd() { return gArguments.end; }
