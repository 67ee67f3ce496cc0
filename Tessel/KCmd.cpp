// The command-line parser: two lists of option records (named options, and
// positional arguments in registration order) and a parse that walks the words
// of a text, following response files.
#include "Tessel/KCmd.h"

#include <cstring>
#include <string>

#include "Platform/PlatCommandLine.h"
#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Tessel/KErr.h"
#include "Tessel/KMem.h"
#include "Tessel/KStr.h"
#include "Tessel/TKList.h"

// Registered options live as records in two process-wide lists, one searched by name and one
// filled in list order. A parse cuts its text into words and hands each to a response file, a run
// of named options, the option waiting for a value, the next unfilled positional argument or the
// extra callback, tried in that order. A value goes through Apply, which converts it, stores it,
// runs the callback and passes it on to options sharing the id. Parse holds what belongs to one
// run, while seen and value stay in the records after it returns.
struct CMDDEF {
  TKLink link;
  u32 flags;
  u32 id;
  char name[16];
  u32 nameLength;
  // A switch replaces the bits under mask: with these bits when on, with zeros when off.
  u32 setValue;
  u32 mask;
  void* variable;
  // For a string, the limit of the copy; for the other types, how many low bytes of value are
  // stored, at most 4.
  u32 variableSize;
  KCMDCALLBACK callback;
  u32 seen;
  u32 value;
  char* text;  // a string option's heap copy
};

namespace {

constexpr u32 kErrorOpenFailed = 110;  // the Windows error for a file that cannot be opened
constexpr u32 kTokenSize = 256;
// Response files are argument lists; anything bigger is not one.
constexpr u32 kMaxResponseFile = 1u << 20;

const char kSeparators[] = " ,;\t\n\r\x1A\"";
const char kInvalidArgument[] = "Invalid argument: %s";
const char kBadSyntax[] = "The syntax of the command is incorrect.";
const char kNoResponseFile[] = "Unable to open response file: %s";
const char kResponseTooDeep[] = "Response files nest too deeply: %s";

// The list is created on first use and never destroyed, so it can be used from static constructors
// and destructors in other files.
TKList<CMDDEF>& Named() {
  static TKList<CMDDEF>* list = new TKList<CMDDEF>;
  return *list;
}
TKList<CMDDEF>& Positional() {
  static TKList<CMDDEF>* list = new TKList<CMDDEF>;
  return *list;
}

u32 TypeOf(const CMDDEF* d) { return d->flags & KCMD_TYPE_MASK; }
bool IsPositional(u32 flags) { return (flags & (KCMD_OPTIONAL_ARG | KCMD_REQUIRED_ARG)) != 0; }

// The old copy is freed before text is read, so text must not be the record's own string. Share
// keeps to this by skipping the source record.
void SetText(CMDDEF* d, const char* text) {
  if (d->text) KMEM_FREE(d->text);
  u32 n = KStrLength(text);
  d->text = static_cast<char*>(KMEM_ALLOC(n + 1));
  std::memcpy(d->text, text, n + 1);
}

// The record owns its text but not its variable, which stays with whoever registered it.
void FreeDef(TKList<CMDDEF>& list, CMDDEF* d) {
  if (d->text) KMEM_FREE(d->text);
  list.DeleteNode(d);
}

struct Parse {
  KCMDEXTRACALLBACK extra;
  KCMDERRORCALLBACK error;
  CMDDEF* waiting;  // an option whose value is the next word
  u32 depth;        // response files being read
};

// The message is built on the stack, so the error callback may use it only until it returns. The
// length limit one below the buffer size keeps a place for the newline.
void Report(const Parse& ctx, u32 code, const char* text, const char* format) {
  char message[kTokenSize + 128];
  if (std::strstr(format, "%s"))
    KStrFormat(message, sizeof(message) - 1, format, text);
  else
    KStrCopy(message, format, sizeof(message) - 1);
  KStrAppend(message, "\n", sizeof(message));
  KErrSetLastError(code);
  if (ctx.error) {
    CMDERROR e{code, text, message};
    ctx.error(&e);
    // The callback may have changed the last error, so the code is set again for the caller of the
    // parse.
    KErrSetLastError(code);
  }
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Larger than any base used, so the digit loop stops at every other character, the terminator
  // included.
  return 99;
}

// A C integer literal with an optional sign, its base from its prefix (0x hex,
// 0 octal); out-of-range values saturate as a 32-bit strtol/strtoul would.
u32 ReadNumber(const char* text, bool isSigned, u32* consumed) {
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int base = 10;
  // A hex digit must follow the prefix. In "0xg" the number is just the octal 0, one character is
  // consumed and the "xg" is left over.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
    base = 16;
    p += 2;
  } else if (p[0] == '0') {
    // The zero is not skipped, so "0" alone still counts as a digit. "010" gives 8.
    base = 8;
  }
  const char* digits = p;
  u64 magnitude = 0;
  for (; DigitValue(*p) < base; ++p) {
    magnitude = magnitude * static_cast<u64>(base) + static_cast<u64>(DigitValue(*p));
    // Clamping in each round keeps the next multiplication within 64 bits, however many digits
    // follow.
    if (magnitude > 0x1FFFFFFFFull) magnitude = 0x1FFFFFFFFull;  // past every 32-bit value
  }
  // A lone sign or no digit at all consumes nothing, not even the sign.
  if (p == digits) {
    *consumed = 0;
    return 0;
  }
  *consumed = static_cast<u32>(p - text);
  if (isSigned) {
    // "-5" gives 0xFFFFFFFB, and "-3000000000" stops at 0x80000000.
    if (negative) return magnitude > 0x80000000ull ? 0x80000000u : static_cast<u32>(0 - magnitude);
    return magnitude > 0x7FFFFFFFull ? 0x7FFFFFFFu : static_cast<u32>(magnitude);
  }
  if (magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  return negative ? static_cast<u32>(0 - magnitude) : static_cast<u32>(magnitude);
}

void StoreVariable(CMDDEF* d) {
  if (!d->variable) return;
  if (TypeOf(d) == KCMD_STRING) {
    KStrCopy(static_cast<char*>(d->variable), d->text, d->variableSize);
  } else {
    // The bytes are laid out low byte first, so a 2-byte variable given 0x12345 receives 0x2345.
    u8 bytes[4] = {static_cast<u8>(d->value), static_cast<u8>(d->value >> 8), static_cast<u8>(d->value >> 16),
                   static_cast<u8>(d->value >> 24)};
    std::memcpy(d->variable, bytes, d->variableSize < 4 ? d->variableSize : 4);
  }
}

// Every other option of the same id and type gets the value.
void Share(const CMDDEF* from) {
  // Callbacks of the sharing options are not run. Marking them seen means a named option can
  // satisfy a required positional argument of the same id and type.
  for (auto* list : {&Named(), &Positional()}) {
    for (CMDDEF* d = list->Head(); d; d = list->Next(d)) {
      if (d == from || d->id != from->id || TypeOf(d) != TypeOf(from)) continue;
      d->seen = 1;
      d->value = from->value;
      if (TypeOf(d) == KCMD_STRING) SetText(d, from->text);
      StoreVariable(d);
    }
  }
}

// Gives the option its value from text; *used says how much of it the value took.
bool Apply(CMDDEF* d, const char* text, u32* used) {
  u32 consumed = 0;
  switch (TypeOf(d)) {
    case KCMD_NUMBER:
      d->value = ReadNumber(text, (d->flags & KCMD_SIGNED) != 0, &consumed);
      break;
    case KCMD_STRING:
      consumed = KStrLength(text);
      SetText(d, text);
      break;
    // Registration refuses the fourth type value, so only switches arrive here.
    default: {
      // A bare switch reverses its default, while a '+' or '-' right after the name states on or
      // off whatever the default is.
      bool on = (d->flags & KCMD_DEFAULT_ON) == 0;
      if (text[0] == '-' || text[0] == '+') {
        on = text[0] == '+';
        consumed = 1;
      }
      // With value 0x0F, mask 0x03 and setValue 0x02, on gives 0x0E and off gives 0x0C.
      d->value = (d->value & ~d->mask) | (on ? d->setValue : 0);
      break;
    }
  }
  // Storing comes before the callback, so the callback finds the variable already updated. When it
  // returns 0 the new value stays, but is not shared.
  StoreVariable(d);
  d->seen = 1;
  if (d->callback) {
    CMDPARAMS params{d->flags, d->id, d->name, d->variable, d->setValue, d->mask, d->value, d->text};
    if (!d->callback(&params, text)) return false;
  }
  Share(d);
  if (used) *used = consumed;
  return true;
}

// Only the name's own length is compared, which makes this a prefix test. LongestMatch has already
// checked that the text is long enough.
bool NameMatches(const CMDDEF* d, const char* text) {
  if (d->flags & KCMD_CASE_SENSITIVE) return std::strncmp(d->name, text, d->nameLength) == 0;
  return KStrCompareNoCase(d->name, text, d->nameLength) == 0;
}

// With "v" and "verbose" registered, "verbose" wins for the text "verbose". Among names of equal
// length the one nearer the head of the list is kept.
CMDDEF* LongestMatch(const char* text) {
  u32 length = KStrLength(text);
  CMDDEF* best = nullptr;
  auto& list = Named();
  for (CMDDEF* d = list.Head(); d; d = list.Next(d))
    if (d->nameLength <= length && (!best || d->nameLength > best->nameLength) && NameMatches(d, text)) best = d;
  return best;
}

CMDDEF* NextPositional() {
  auto& list = Positional();
  for (CMDDEF* d = list.Head(); d; d = list.Next(d))
    if (!d->seen) return d;
  return nullptr;
}

// A word of options after its '-' or '/': names, each followed by its value.
bool ProcessOptions(Parse& ctx, const char* word) {
  const char* p = word + 1;
  for (;;) {
    // For "-n=5v", with a number n and a switch v, the first round takes "n=5" and the second
    // takes "v". A named option has at least one character, so every round moves forward.
    CMDDEF* d = LongestMatch(p);
    if (!d) {
      Report(ctx, KERR_CMDLINE_A, word, kInvalidArgument);
      return false;
    }
    p += d->nameLength;
    while (*p == '=' || *p == ':') ++p;
    // Only a switch can do without a value; a number or string with nothing behind its name takes
    // it from the next word.
    if (!*p && TypeOf(d) != KCMD_SWITCH) {
      ctx.waiting = d;
      return true;
    }
    u32 used = 0;
    if (!Apply(d, p, &used)) return false;
    p += used;
    if (!*p) return true;
  }
}

bool ParseText(Parse& ctx, const char* text, bool skipFirst);

// Reads a response file whole; false when it cannot be opened or is no file
// of arguments (a folder, a device, or bigger than any argument list).
bool ReadResponseFile(const char* name, std::string* out) {
  std::string host = PlatPathToHost(name);
  // The check comes before the open, so a folder or device is never opened.
  if (host.empty() || !PlatIsRegularFile(host.c_str())) return false;
  PlatFile* f = PlatFileOpen(host.c_str(), PLAT_FILE_READ);
  if (!f) return false;
  char chunk[4096];
  bool ok = true;
  for (;;) {
    u32 got = 0;
    if (!PlatFileRead(f, chunk, sizeof(chunk), &got)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    out->append(chunk, got);
    // Tested after each chunk, so the text held never passes the limit by more than one chunk. On
    // failure out may hold part of the file.
    if (out->size() > kMaxResponseFile) {
      ok = false;
      break;
    }
  }
  PlatFileClose(f);
  return ok;
}

bool ProcessResponseFile(Parse& ctx, const char* name) {
  // The command line itself is depth 0. The limit also ends the recursion of a file that names
  // itself.
  if (ctx.depth >= KCMD_MAX_RESPONSE_DEPTH) {
    Report(ctx, KERR_CMDLINE_A, name, kResponseTooDeep);
    return false;
  }
  std::string content;
  if (!ReadResponseFile(name, &content)) {
    Report(ctx, kErrorOpenFailed, name, kNoResponseFile);
    return false;
  }
  ++ctx.depth;
  // The same context is passed down, so an option left waiting at the end of the file takes the
  // next word after the '@' word.
  bool ok = ParseText(ctx, content.c_str(), false);
  --ctx.depth;
  return ok;
}

bool ProcessWord(Parse& ctx, const char* word, bool quoted) {
  CMDDEF* waiting = ctx.waiting;
  // Waiting lasts for one word only. An unquoted word starting with '@', '-' or '/' is not taken
  // as the value, so such a value must be quoted or attached to the option's name, as in "-n-5".
  ctx.waiting = nullptr;
  if (!quoted && word[0] == '@') return ProcessResponseFile(ctx, word + 1);
  if (!quoted && (word[0] == '-' || word[0] == '/')) return ProcessOptions(ctx, word);
  if (waiting) return Apply(waiting, word, nullptr);
  if (CMDDEF* d = NextPositional()) return Apply(d, word, nullptr);
  if (ctx.extra) return ctx.extra(word) != 0;
  Report(ctx, KERR_CMDLINE_A, word, kInvalidArgument);
  return false;
}

bool ParseText(Parse& ctx, const char* text, bool skipFirst) {
  const char* cursor = text;
  char word[kTokenSize];
  while (*cursor) {
    const char* before = cursor;
    BOOL quoted = 0;
    KStrTokenize(&cursor, word, sizeof(word), kSeparators, &quoted);
    // A tokenizer call that does not advance ends the parse, which rules out an endless loop.
    if (cursor == before) break;
    if (skipFirst) {
      skipFirst = false;
      continue;
    }
    // Empty words are dropped even when quoted, so a waiting option goes on waiting.
    if (!word[0]) continue;
    if (!ProcessWord(ctx, word, quoted != 0)) return false;
  }
  return true;
}

}  // namespace

BOOL KCmdRegisterArg(u32 flags, u32 id, const char* name, void* variable, u32 size, u32 setValue, u32 mask,
                     KCMDCALLBACK callback) {
  u32 type = flags & KCMD_TYPE_MASK;
  bool positional = IsPositional(flags);
  u32 nameLength = name ? KStrLength(name) : 0;
  // A name of at most 15 characters leaves room for the terminator in the record.
  bool ok = type != KCMD_TYPE_MASK && (type != KCMD_SWITCH || !variable || size == 4) &&
            (positional || nameLength > 0) && (size == 0 || variable) && nameLength < 16;
  // Positional arguments fill in list order, so an optional one ahead of a required one would take
  // the word meant for it.
  if (ok && (flags & KCMD_REQUIRED_ARG)) {
    auto& list = Positional();
    for (CMDDEF* d = list.Head(); d; d = list.Next(d))
      if (d->flags & KCMD_OPTIONAL_ARG) ok = false;
  }
  if (!ok) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  CMDDEF* d = (positional ? Positional() : Named()).NewNode(TKLINK_BEFORE);
  d->flags = flags;
  d->id = id;
  if (name) KStrCopy(d->name, name, sizeof(d->name));
  d->nameLength = nameLength;
  d->setValue = setValue;
  d->mask = mask;
  // Only the pointer is kept, so the variable must outlive the registration.
  d->variable = variable;
  d->variableSize = size;
  d->callback = callback;
  // The type is tested too because KCMD_SIGNED is the same bit. The variable itself is not written
  // until a value arrives.
  if (type == KCMD_SWITCH && (flags & KCMD_DEFAULT_ON)) d->value = setValue;
  return 1;
}

BOOL KCmdRegisterOptions(const CMDOPTION* table, u32 count) {
  if (!table) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Entries registered before a failure stay registered.
  for (u32 i = 0; i < count; ++i)
    if (!KCmdRegisterArg(table[i].flags, table[i].id, table[i].name, nullptr, 0, 1, 0xFFFFFFFF, table[i].callback))
      return 0;
  return 1;
}

BOOL KCmdUnregisterArg(u32 id) {
  BOOL removed = 0;
  for (auto* list : {&Named(), &Positional()}) {
    for (CMDDEF* d = list->Head(); d;) {
      // The successor is fetched first because FreeDef destroys the node.
      CMDDEF* next = list->Next(d);
      if (d->id == id) {
        FreeDef(*list, d);
        removed = 1;
      }
      d = next;
    }
  }
  return removed;
}

void KCmdDestroy() {
  for (auto* list : {&Named(), &Positional()})
    while (CMDDEF* d = list->Head()) FreeDef(*list, d);
}

BOOL KCmdProcessCommandLine(const char* text, BOOL skipFirst, KCMDEXTRACALLBACK extra, KCMDERRORCALLBACK error) {
  if (!text) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  Parse ctx{extra, error, nullptr, 0};
  if (!ParseText(ctx, text, skipFirst != 0)) return 0;
  auto& list = Positional();
  for (CMDDEF* d = list.Head(); d; d = list.Next(d)) {
    if ((d->flags & KCMD_REQUIRED_ARG) && !d->seen) {
      Report(ctx, KERR_CMDLINE_B, d->name, kBadSyntax);
      return 0;
    }
  }
  return 1;
}

BOOL KCmdProcessProcessCommandLine(KCMDEXTRACALLBACK extra, KCMDERRORCALLBACK error) {
  std::string line = PlatGetCommandLine();
  return KCmdProcessCommandLine(line.c_str(), 1, extra, error);
}
