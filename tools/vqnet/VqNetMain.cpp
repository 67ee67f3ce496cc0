// vqnet: the game transport's message sizes, and peers to exercise it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "VqNetPeers.h"
#include "net/SRC/VqNet.h"
#include "tools/ToolArgs.h"
#include "tools/ToolRoot.h"

namespace {

const char kUsage[] =
    "usage: vqnet COMMAND ARGUMENTS\n"
    "Drives the game transport.\n"
    "\n"
    "  sizes                  the size of every message id, both directions\n"
    "  size s2c|c2s HEX       the size the bytes HEX tell\n"
    "  serve [options]        a game host that echoes every message to its sender\n"
    "  load --port P ...      many clients sending random messages to serve\n"
    "  hostile --port P --case NAME   a raw peer misbehaving against serve (or, with\n"
    "                         --game, against a hosted game)\n"
    "  client-hostile --case NAME     a scripted server misbehaving against the client\n"
    "  realm HOST:PORT --ticket HEX CMD...   the realm client's requests, a line per reply\n"
    "  hall HOST:PORT CMD...                  the online-service client's operations\n"
    "\n"
    "Every connection is made on 127.0.0.1 (or 127.0.0.X).\n"
    "\n"
    "\"vqnet COMMAND --help\" describes each command.\n";

const char kSizesHelp[] =
    "usage: vqnet sizes\n"
    "Prints 512 lines \"s2c|c2s ID SIZE\": ID in two lower-case hex digits, SIZE\n"
    "in decimal, \"var\" when the message's own bytes tell it, \"-\" for an id\n"
    "without a size. Server-to-client ids first.\n";

const char kSizeHelp[] =
    "usage: vqnet size s2c|c2s HEX\n"
    "Asks the size of the message that the bytes HEX (pairs of hex digits, the\n"
    "id first) start, in the direction given. Prints \"size N\", \"open\" (more\n"
    "bytes are needed first), \"none\" (no size can be told) or \"malformed\" (the\n"
    "bytes give a size no message may have).\n";

int Fail(const std::string& why) { return toolargs::Fail("vqnet", why); }

using toolargs::WantsHelp;

using toolargs::Help;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseHex(const std::string& text, std::vector<u8>* out) {
  if (text.empty() || text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<u8>(hi << 4 | lo));
  }
  return true;
}

int Sizes(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kSizesHelp);
  if (!args.empty()) return Fail("sizes takes no arguments");
  for (int direction = 0; direction < 2; ++direction) {
    for (u32 id = 0; id < 256; ++id) {
      const i32 e = direction == 0 ? NetServerSizeEntry(static_cast<u8>(id)) : NetClientSizeEntry(static_cast<u8>(id));
      char size[16];
      if (e == NET_SIZE_VARIABLE) {
        std::snprintf(size, sizeof(size), "var");
      } else if (e == NET_SIZE_NONE) {
        std::snprintf(size, sizeof(size), "-");
      } else {
        std::snprintf(size, sizeof(size), "%d", e);
      }
      std::printf("%s %02x %s\n", direction == 0 ? "s2c" : "c2s", id, size);
    }
  }
  return 0;
}

int Size(const std::vector<std::string>& args) {
  if (WantsHelp(args)) return Help(kSizeHelp);
  if (args.size() != 2) return Fail("size takes a direction and the message's bytes in hex");
  std::vector<u8> bytes;
  if (!ParseHex(args[1], &bytes)) return Fail("not pairs of hex digits: " + args[1]);
  if (bytes.size() > 4096) return Fail("more than 4096 bytes");
  NetSize s;
  if (args[0] == "s2c") {
    s = NetServerMessageSize(bytes.data(), static_cast<u32>(bytes.size()));
  } else if (args[0] == "c2s") {
    s = NetClientMessageSize(bytes.data(), static_cast<u32>(bytes.size()));
  } else {
    return Fail("direction is s2c or c2s, not " + args[0]);
  }
  switch (s.kind) {
    case NetSizeKind::kSize: std::printf("size %u\n", s.size); break;
    case NetSizeKind::kOpen: std::printf("open\n"); break;
    case NetSizeKind::kNone: std::printf("none\n"); break;
    case NetSizeKind::kMalformed: std::printf("malformed\n"); break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  toolroot::UseTemporaryRoot("vqnet");
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") return Help(kUsage);
  if (command == "sizes") return Sizes(args);
  if (command == "size") return Size(args);
  if (command == "serve") return VqNetServe(args);
  if (command == "load") return VqNetLoad(args);
  if (command == "hostile") return VqNetHostile(args);
  if (command == "client-hostile") return VqNetClientHostile(args);
  if (command == "realm") return VqNetRealm(args);
  if (command == "hall") return VqNetHall(args);
  std::fputs(kUsage, stderr);
  return Fail("unknown command " + command);
}
