// Any bytes as a realm server's reply stream, cut into frames as the
// connection cuts them: every reply is applied or dropped, and the state the
// lobby reads stays within its fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/StringTable.h"
#include "fuzz/FuzzRoot.h"
#include "net/Mcp/McpConnect.h"

namespace {

u32 gEntries = 0;
void Hook(const u8*, u32 length) {
  if (length > mcp::MCP_POLL_BUFFER) std::abort();
}
void TableEntry(u32 n, u32, const u8* entries) {
  if (n > 16 || (n && !entries)) std::abort();
  ++gEntries;
}
void TableEnd() {}

void Check() {
  if (std::strlen(mcp::McpGetGameServerAddress()) > 17) std::abort();
  const McpGameInfo& info = mcp::McpGetGameInfo();
  if (!std::memchr(info.name, 0, sizeof(info.name)) || !std::memchr(info.description, 0, sizeof(info.description)))
    std::abort();
  for (const auto& name : info.characterNames)
    if (!std::memchr(name, 0, sizeof(name))) std::abort();
  u32 length = 0;
  const u8* list = mcp::McpGetCharacterListReply(&length);
  if (list && (length < 9 || (list[0] != 0x17 && list[0] != 0x19))) std::abort();
  char a[256], b[256];
  mcp::McpGetMessage(a, b);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  StringTableSetTestText(mcp::MCP_MARKER_STRING, u"^c");
  mcp::McpSetHook08(Hook);
  mcp::McpSetHook09(Hook);
  mcp::McpSetHook12(Hook);
  mcp::McpSetTableHooks(TableEntry, TableEnd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first two bytes pick the pending request id, so replies that carry
  // one can match.
  if (size < 2) return 0;
  mcp::McpSendJoinGame(static_cast<u16>(data[0] | data[1] << 8), "", "");  // no connection: only the id is kept
  mcp::McpClearGameInfo();
  mcp::McpClearCharacterList();
  size_t at = 2;
  while (size - at >= 2) {
    const u32 frame = data[at] | static_cast<u32>(data[at + 1]) << 8;
    // The connection closes on such a length; nothing behind it arrives.
    if (frame < 2 || frame > 8291) break;
    if (size - at < frame) break;
    const u32 length = frame - 2;
    // Longer replies are dropped by the poll's queue before they are applied.
    if (length && length <= mcp::MCP_POLL_BUFFER) mcp::McpDispatchReply(data + at + 2, length);
    at += frame;
    Check();
  }
  return 0;
}
