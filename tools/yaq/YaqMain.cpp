// yaq: packs a folder into an archive, lists it, writes one of its files to
// standard output, checks its signature, and makes signing keys.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "Tessel/KFile.h"
#include "Tessel/KSign.h"
#include "YaqArchive.h"
#include "YaqKey.h"
#include "tools/ToolArgs.h"
#include "tools/ToolRoot.h"

namespace {

const char kUsage[] =
    "usage: yaq COMMAND ARGUMENTS\n"
    "Packs, lists, extracts and checks archives.\n"
    "\n"
    "  create OUT.yaq DIR [options]   pack every file under DIR\n"
    "  list A.yaq                     list the files of an archive\n"
    "  cat A.yaq NAME                 write one file's bytes to standard output\n"
    "  verify A.yaq [--key=KEYFILE]   check the archive's signature\n"
    "  genkey KEYFILE [--bits=N]      make a signing key\n"
    "\n"
    "\"yaq COMMAND --help\" describes each command.\n";

const char kCreateHelp[] =
    "usage: yaq create OUT.yaq DIR [options]\n"
    "Packs every file under DIR; each is named by its path relative to DIR,\n"
    "with \"\\\" between folders (\"Data\\Global\\Excel\\Levels.txt\").\n"
    "\n"
    "  --compress=none|zlib|implode|huffman  how sectors are packed (zlib)\n"
    "  --encrypt           encipher every file\n"
    "  --adjust-key        tie each file's key to its place (needs --encrypt)\n"
    "  --sector-shift=N    sectors of 512 << N bytes, N from 0 to 15 (3: 4096)\n"
    "  --hash-size=N       slots of the name table, a power of two (from the file count)\n"
    "  --prefix=BYTES      put BYTES bytes of other data before the archive\n"
    "  --sign=KEYFILE      append the strong signature, with a key from \"yaq genkey\"\n"
    "\n"
    "A progress line goes to standard error while large folders are packed.\n";

const char kListHelp[] =
    "usage: yaq list A.yaq\n"
    "Lists the files of an archive: size, stored size, packing, flags\n"
    "(e enciphered, k key adjusted) and name. A file that cannot hold what it\n"
    "declares is listed too, then named on standard error, and yaq exits 1.\n";

const char kCatHelp[] =
    "usage: yaq cat A.yaq NAME\n"
    "Writes the bytes of the file NAME (\"\\\" between folders) to standard output.\n";

const char kVerifyHelp[] =
    "usage: yaq verify A.yaq [--key=KEYFILE]\n"
    "Checks the archive's signature and prints the result: signed (5), no\n"
    "signature (1), bad signature (2), unsupported signature version (3) or not\n"
    "authenticated (0). Without --key the program's built-in key is used (and a\n"
    "\"(signature)\" file is tried); with it, the strong signature is checked\n"
    "against that key (a key file or its .pub). Exits 0 only when signed.\n";

const char kGenkeyHelp[] =
    "usage: yaq genkey KEYFILE [--bits=N]\n"
    "Makes a signing key of N bits (2048): KEYFILE holds the whole key and is\n"
    "readable by you alone; KEYFILE.pub holds its public half. Keep KEYFILE\n"
    "private; give KEYFILE.pub to whoever checks your archives. Neither file\n"
    "is ever written over.\n";

// Commands return this result, and main passes it on as the exit code.
int Fail(const std::string& why) { return toolargs::Fail("yaq", why); }

using toolargs::WantsHelp;

using toolargs::Help;

// Matches only the "name=value" form. "--sign" without "=" is no match and ends up as an unknown
// option, while "--sign=" matches with an empty value that the caller has to judge. *value is left
// alone when there is no match.
bool Option(const std::string& arg, const char* name, std::string* value) {
  std::string prefix = std::string(name) + "=";
  if (arg.compare(0, prefix.size(), prefix) != 0) return false;
  *value = arg.substr(prefix.size());
  return true;
}

// Accepts plain decimal digits only, with no sign or spaces. The limit of ten digits keeps the u64
// sum from overflowing, and the range test then refuses values such as 4294967296. *out is written
// only on success, so a default held there survives a refusal.
bool ParseNumber(const std::string& text, u32* out) {
  if (text.empty() || text.size() > 10) return false;
  u64 v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<u64>(c - '0');
  }
  if (v > 0xFFFFFFFFu) return false;
  *out = static_cast<u32>(v);
  return true;
}

// Checks every option and loads the signing key before the folder is read or any output is
// written, so a mistake on the command line costs no packing time. The archive is then written
// whole and signed last, because the signature covers its finished bytes.
int Create(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kCreateHelp);
  std::vector<std::string> positional;
  yaq::PackOptions options;
  std::string signKey;
  // Options and paths may be mixed in any order, and a repeated option keeps its last value.
  for (const std::string& a : args) {
    std::string v;
    if (Option(a, "--compress", &v)) {
      if (v == "none") options.compression = yaq::Compression::None;
      else if (v == "zlib") options.compression = yaq::Compression::Zlib;
      else if (v == "implode") options.compression = yaq::Compression::Implode;
      else if (v == "huffman") options.compression = yaq::Compression::Huffman;
      else return Fail("--compress takes none, zlib, implode or huffman");
    } else if (a == "--encrypt") {
      options.encrypt = true;
    } else if (a == "--adjust-key") {
      options.adjustKey = true;
    } else if (Option(a, "--sector-shift", &v)) {
      if (!ParseNumber(v, &options.sectorShift) || options.sectorShift > yaq::kMaxSectorShift)
        return Fail("--sector-shift takes a number from 0 to " + std::to_string(yaq::kMaxSectorShift));
    } else if (Option(a, "--hash-size", &v)) {
      // A power of two has a single bit set, so n & (n - 1) is zero: 64 & 63 is 0, but 12 & 11 is
      // 8. Zero would pass that test too, hence its own check.
      if (!ParseNumber(v, &options.hashSize) || options.hashSize == 0 ||
          (options.hashSize & (options.hashSize - 1)) != 0)
        return Fail("--hash-size takes a power of two");
    } else if (Option(a, "--prefix", &v)) {
      if (!ParseNumber(v, &options.prefix) || options.prefix > (1u << 30)) return Fail("--prefix takes a byte count up to 1 GiB");
    } else if (Option(a, "--sign", &v)) {
      if (v.empty()) return Fail("--sign takes a key file");
      signKey = v;
    } else if (a.compare(0, 2, "--") == 0) {
      // Reached only after the known options have been tried, so a misspelt option is refused
      // instead of being taken for a path.
      return Fail("create: unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return Fail("create takes OUT.yaq and DIR (see yaq create --help)");
  // Tested after the loop, so that --adjust-key may come before --encrypt.
  if (options.adjustKey && !options.encrypt) return Fail("--adjust-key needs --encrypt");
  yaq::RsaKey key;
  std::string error;
  if (!signKey.empty() && !yaq::LoadKey(signKey, &key, &error)) return Fail(error);
  // SignArchive refuses a public key as well, but only once the archive has been packed; here
  // nothing has been written yet.
  if (!signKey.empty() && key.privateExponent.empty()) return Fail(signKey + ": a public key cannot sign");

  std::vector<yaq::SourceFile> files;
  if (!yaq::CollectFolder(positional[1], &files, &error)) return Fail(error);
  // The total only helps decide whether progress is shown, so a file whose size cannot be read is
  // simply left out of it.
  u64 totalBytes = 0;
  for (const yaq::SourceFile& f : files) {
    u64 size = 0;
    if (PlatFileSize(f.hostPath.c_str(), &size)) totalBytes += size;
  }
  const bool large = files.size() >= 1000 || totalBytes >= (64ull << 20);
  int lastTenth = 0;
  // Prints when the count enters a new tenth, and at the end. With 1000 files, 99 done is still
  // tenth 0 and stays silent, while 100 done is tenth 1 and prints. lastTenth is captured by
  // reference, which carries it from one call to the next. An empty folder never counts as large,
  // so the divisions by total are not reached with zero.
  yaq::Progress progress = [&](std::size_t done, std::size_t total, u64 bytes) {
    if (!large) return;
    int tenth = static_cast<int>(done * 10 / total);
    if (tenth == lastTenth && done != total) return;
    lastTenth = tenth;
    std::fprintf(stderr, "yaq: packed %zu of %zu files, %llu MiB (%d%%)\n", done, total,
                 static_cast<unsigned long long>(bytes >> 20), static_cast<int>(done * 100 / total));
  };
  if (!yaq::WriteArchive(positional[0], files, options, progress, &error)) return Fail(error);
  if (!signKey.empty() && !yaq::SignArchive(positional[0], key, &error)) return Fail(error);
  return 0;
}

// Looks only at bits 8 to 15 of the flags, where the packing is marked. "packed" does not say
// which method was used, and any other combination of these bits reads "unknown".
const char* MethodName(u32 flags) {
  switch (flags & 0xFF00) {
    case 0: return "stored";
    case yaq::YAQ_IMPLODED: return "implode";
    case yaq::YAQ_COMPRESSED: return "packed";
    default: return "unknown";
  }
}

// Works in two passes: first the names the archive lists, then the blocks none of those names led
// to. Damage is gathered along the way and printed after the listing, and any damage makes the
// exit code 1.
int List(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kListHelp);
  if (args.size() != 1) return Fail("list takes A.yaq (see yaq list --help)");
  yaq::Reader reader;
  std::string error;
  std::vector<std::string> names;
  if (!reader.Open(args[0], &error) || !reader.Names(&names, &error)) return Fail(error);
  // Every block is checked against what the archive holds, named or not.
  std::vector<std::string> damage;
  // Marks the blocks reached by a name, so that the second pass does not report them again under
  // their index.
  std::vector<bool> named(reader.BlockCount(), false);
  for (const std::string& name : names) {
    // A negative index means the archive lists a name it has no file for. The row says "missing",
    // but this is not counted as damage and leaves the exit code alone.
    i64 index = reader.Find(name);
    if (index < 0) {
      std::printf("%10s %10s  %-7s %-3s %s\n", "-", "-", "missing", "", name.c_str());
      continue;
    }
    const yaq::Entry& e = reader.Block(static_cast<u32>(index));
    // The zeros at the end close the string, which reads "ek", "e-" or "--" in the flags column.
    char flags[4] = {e.flags & yaq::YAQ_ENCRYPTED ? 'e' : '-', e.flags & yaq::YAQ_KEY_ADJUSTED ? 'k' : '-', 0, 0};
    std::printf("%10u %10u  %-7s %-3s %s\n", e.fileSize, e.storedSize, MethodName(e.flags), flags, name.c_str());
    named[static_cast<u32>(index)] = true;
    // A block without the exists flag still gets its row, but there is no content to check.
    std::string why = (e.flags & yaq::YAQ_EXISTS) ? reader.Damage(e, &name) : std::string();
    if (!why.empty()) damage.push_back(name + ": " + why);
  }
  if (names.empty()) std::printf("(no list of names: %u blocks)\n", reader.BlockCount());
  for (u32 i = 0; i < reader.BlockCount(); ++i) {
    // These blocks have no known name, so Damage gets a null one and the message gives the index,
    // as in "block 1: ...".
    if (named[i] || !(reader.Block(i).flags & yaq::YAQ_EXISTS)) continue;
    std::string why = reader.Damage(reader.Block(i), nullptr);
    if (!why.empty()) damage.push_back("block " + std::to_string(i) + ": " + why);
  }
  // Sends the table out before the damage lines, so the two stay in order when both streams go to
  // the same place.
  std::fflush(stdout);
  for (const std::string& d : damage) std::fprintf(stderr, "yaq: %s: %s\n", args[0].c_str(), d.c_str());
  return damage.empty() ? 0 : 1;
}

int Cat(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kCatHelp);
  if (args.size() != 2) return Fail("cat takes A.yaq and NAME (see yaq cat --help)");
  yaq::Reader reader;
  std::string error;
  if (!reader.Open(args[0], &error)) return Fail(error);
  // Written a sector at a time: a file of any size needs no more memory than that.
  bool written = true;
  // The callback notes in written whether standard output took the whole piece, which lets a full
  // disk or a closed pipe be told apart from an archive that cannot be decoded.
  bool decoded = reader.Decode(
      args[1],
      [&](const u8* data, u32 size) {
        written = std::fwrite(data, 1, size, stdout) == size;
        return written;
      },
      &error);
  // Output is tested before decoding, so that a write failure is reported as such. The flush
  // matters because buffered bytes can still fail here; without it a cut-off file could end with
  // exit code 0.
  if (!written || std::fflush(stdout) != 0) return Fail("standard output: write failed");
  if (!decoded) return Fail(error);
  return 0;
}

// The default covers 0 and any value without a case of its own.
const char* ResultName(u32 result) {
  switch (result) {
    case KSIGN_SIGNED: return "signed";
    case KSIGN_NO_SIGNATURE: return "no signature";
    case KSIGN_BAD_SIGNATURE: return "bad signature";
    case KSIGN_UNSUPPORTED_VERSION: return "unsupported signature version";
    default: return "not authenticated";
  }
}

// Uses only the modulus and the public exponent of a key file, so the whole key and its .pub serve
// equally well. Without a key file, the check is left to the library's own authentication call.
int Verify(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kVerifyHelp);
  std::vector<std::string> positional;
  std::string keyFile;
  for (const std::string& a : args) {
    std::string v;
    if (Option(a, "--key", &v)) keyFile = v;
    else if (a.compare(0, 2, "--") == 0) return Fail("verify: unknown option " + a);
    else positional.push_back(a);
  }
  if (positional.size() != 1) return Fail("verify takes A.yaq (see yaq verify --help)");
  yaq::RsaKey key;
  std::string error;
  if (!keyFile.empty() && !yaq::LoadKey(keyFile, &key, &error)) return Fail(error);
  KFileSetIoErrorMode(KFILE_IO_STOP, nullptr);
  HKARCHIVE archive = nullptr;
  if (!KFileOpenArchive(positional[0].c_str(), 0, 0, &archive)) return Fail(positional[0] + ": not an archive");
  // Starts at 0, which ResultName calls "not authenticated", so a check that sets nothing ends as
  // a failure and not as signed.
  u32 result = 0;
  if (keyFile.empty())
    KFileAuthenticateArchive(archive, &result);
  else
    KFileVerifyArchiveSignature(archive, &result, key.modulus.data(), static_cast<u32>(key.modulus.size()),
                                key.publicExponent.data(), static_cast<u32>(key.publicExponent.size()));
  KFileCloseArchive(archive);
  // The result goes to standard output in every case; anything but signed is then repeated on
  // standard error by Fail, which also sets the exit code.
  std::printf("%s: %s (%u)\n", positional[0].c_str(), ResultName(result), result);
  if (result != KSIGN_SIGNED) return Fail(positional[0] + ": " + ResultName(result));
  return 0;
}

int Genkey(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kGenkeyHelp);
  std::vector<std::string> positional;
  // Stands unless --bits replaces it. ParseNumber only checks that the text is a number; the
  // allowed key sizes are enforced by GenerateKey.
  u32 bits = 2048;
  for (const std::string& a : args) {
    std::string v;
    if (Option(a, "--bits", &v)) {
      if (!ParseNumber(v, &bits)) return Fail("--bits takes a number");
    } else if (a.compare(0, 2, "--") == 0) {
      return Fail("genkey: unknown option " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 1) return Fail("genkey takes KEYFILE (see yaq genkey --help)");
  const std::string& path = positional[0];
  const std::string pub = path + ".pub";
  // Looks at both paths before the slow search for primes, and so that a new key is not saved
  // beside a .pub that belongs to another. SaveKey still opens each file exclusively, which covers
  // a file that appears in the meantime.
  if (PlatFileExists(path.c_str()) || PlatFileExists(pub.c_str())) return Fail(path + " or its .pub already exists");
  yaq::RsaKey key;
  std::string error;
  // The chain stops at the first failure, so the .pub is not written unless the whole key was
  // saved.
  if (!yaq::GenerateKey(bits, &key, &error) || !yaq::SaveKey(path, key, true, &error) ||
      !yaq::SaveKey(pub, key, false, &error))
    return Fail(error);
  std::printf("%s: a %u-bit key; its public half is in %s\n", path.c_str(), bits, pub.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  toolroot::UseTemporaryRoot("yaq");
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Fail("no command given (see yaq --help)");
  std::string command = args[0];
  // Each command then sees only its own arguments, which is what its count of paths relies on.
  args.erase(args.begin());
  // Covers help asked for in place of a command; "yaq list --help" goes on to List, which answers
  // with its own text.
  if (command == "--help" || command == "-h" || command == "help") return Help(kUsage);
  if (command == "create") return Create(args);
  if (command == "list") return List(args);
  if (command == "cat") return Cat(args);
  if (command == "verify") return Verify(args);
  if (command == "genkey") return Genkey(args);
  return Fail("unknown command \"" + command + "\" (see yaq --help)");
}
