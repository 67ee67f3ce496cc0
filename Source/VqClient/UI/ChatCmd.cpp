// What Enter does with the chat line (see ChatCmd.h).
#include "VqClient/UI/ChatCmd.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/UIStates.h"
#include "VqGame/GAME/InProc.h"

namespace {

struct PrefixRow {
  const char* word;
  u8 kind;
  u32 takesName;
  u32 anyGame;
};
// Tested in this order; a row of any-game 0 applies only outside game type 0.
const PrefixRow kPrefixes[] = {{"/", 3, 0, 0}, {"!", 0, 0, 1}, {"@", 2, 1, 0}};

bool Exact(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

void Close() { SetUIState(UIStateChat, 1, 0); }

void Copy(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

void LogSent(const ChatCommand& record) {
  if (!UnitPointsWanted()) return;
  ClientLogEvent("chat sent \"%s\"", record.text);
  LogPrintf("Unit points: chat sent \"%s\"", record.text);
}

void Send(const ChatCommand& record) {
  LogSent(record);
  SendChatCmd(&record);
}

// A "/" command of a network game: a whisper to a member of the party
// roster goes to the game server; the rest needs the online service, which
// this client has none of yet.
void Command(const char* t, ChatCommand* record) {
  for (const char* word : {"/msg", "/m", "/whisper", "/w"}) {
    const size_t n = std::strlen(word);
    if (ChatStartsWithNoCase(word, t) != 0 || (t[n] != ' ' && t[n] != 0)) continue;
    const char* p = t + n;
    while (*p == ' ') ++p;
    const char* nameEnd = std::strchr(p, ' ');
    if (!nameEnd || !nameEnd[1]) return;
    const std::string name(p, nameEnd);
    for (RosterEntry* e = RosterNext(nullptr); e; e = RosterNext(e)) {
      if (!Exact(RosterGetDisplayName(e), name.c_str())) continue;
      record->first = 2;
      Copy(record->text, sizeof(record->text), nameEnd + 1);
      Copy(record->name, sizeof(record->name), name.c_str());
      Send(*record);
      return;
    }
    return;
  }
}

}  // namespace

i32 ChatStartsWithNoCase(const char* word, const char* text) {
  if (std::strlen(text) < std::strlen(word)) return -1;
  for (; *word; ++word, ++text)
    if (std::tolower(static_cast<unsigned char>(*word)) != std::tolower(static_cast<unsigned char>(*text))) return 1;
  return 0;
}

u32 ChatParsePrefix(const char** text, u8* kind, char* name) {
  name[0] = 0;
  const u32 type = ClientGetGameType();
  for (const PrefixRow& row : kPrefixes) {
    if (!row.anyGame && type == 0) continue;
    const size_t n = std::strlen(row.word);
    if (row.kind == 3) {
      if (ChatStartsWithNoCase(row.word, *text) != 0) continue;
      *kind = row.kind;
      return 1;
    }
    if (std::strlen(*text) <= n || ChatStartsWithNoCase(row.word, *text) != 0) continue;
    const char* p = *text + n;
    if (row.takesName) {
      const char* end = std::strchr(p, ' ');
      if (!end || !end[1] || end - p >= 50) return 0;
      std::memcpy(name, p, static_cast<size_t>(end - p));
      name[end - p] = 0;
      p = end + 1;
    }
    *text = p;
    *kind = row.kind;
    return 1;
  }
  return 0;
}

void ChatSubmit(const char* text, u32 skip) {
  char line[256] = {};
  Copy(line, sizeof(line), text && std::strlen(text) > skip ? text + skip : "");
  const u32 type = ClientGetGameType();
  if (ChatStartsWithNoCase("/players", line) == 0 && (type == 0 || type == 1 || type == 6 || type == 8)) {
    i32 n = std::atoi(line + 8);
    n = n < 2 ? 1 : n > 7 ? 8 : n;
    SrvSetPlayersOverride(n);
    std::snprintf(line, sizeof(line), "players set to %d", n);
  }
  ChatCommand record{};
  record.id = 0x15;
  record.first = 1;
  record.second = static_cast<u8>(StringTableGetLanguage());
  const char* t = line;
  u8 kind = 1;
  char name[64] = {};
  if (ChatParsePrefix(&t, &kind, name)) {
    record.first = kind;
    if (kind == 0) record.id = 0x14;
  }
  if (kind == 3) {
    Command(t, &record);
  } else if (*t) {
    Copy(record.text, sizeof(record.text), t);
    Copy(record.name, sizeof(record.name), name);
    Send(record);
  }
  Close();
}
