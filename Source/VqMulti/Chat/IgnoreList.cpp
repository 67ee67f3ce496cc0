/*
 * Keeps ignored names and filtered words in memory and mirrors them in a text file, one entry a
 * line, with filtered words marked by a leading "!". Load fills the tables when the object is
 * created; a new entry appends one line, while a removal writes the whole file again from the
 * tables. A third table, of accounts learned from chat text, lives in memory alone and lets a bare
 * character name match an ignored account. With the switch off, adding, removing, checking and
 * learning return 0 and leave the tables as they are.
 */
#include "VqMulti/Chat/IgnoreList.h"

#include <cstring>
#include <new>

#include "Corbel/Src/LogManager.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Tessel/KMem.h"
#include "Tessel/KReg.h"
#include "Tessel/KStr.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr const char* kPersistentValue = "Persistent Ignore";
constexpr const char* kFileName = "ignorelist";

// Owned here: ChatFreeIgnoreList destroys it and sets it back to null, so a later
// ChatGetIgnoreList builds a new list from the file.
IgnoreList* gList = nullptr;

bool Empty(const char* text) { return !text || !*text; }

// What the file can hold back as the same entry: no line break, and for a
// name no leading "!" before more text, which reads back as a filtered word.
bool FitsAName(const std::string& name) {
  // A lone "!" passes, because Load takes a line for a word only when text follows the mark;
  // "!abc" would come back as the word "abc".
  return name.find_first_of("\r\n") == std::string::npos && !(name.size() > 1 && name[0] == '!');
}
bool FitsAWord(const char* word) {
  // The extra 1 is the "!" put before the word in the file: 254 characters make a line of 255,
  // which Load still takes whole.
  return std::strpbrk(word, "\r\n") == nullptr && std::strlen(word) + 1 <= IGNORE_LINE_MAX;
}

// Lowers A to Z only, whatever the locale; other bytes stay as they are.
std::string Lower(const char* text, std::size_t most) {
  std::string s(text, strnlen(text, most));
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

MappingEntryNode::~MappingEntryNode() { SetMapped(nullptr); }

// Keeps its own copy. The old one is freed first, so text must not point into m_mapped.
void MappingEntryNode::SetMapped(const char* text) {
  if (m_mapped) KMEM_FREE(m_mapped);
  m_mapped = text ? KStrDuplicate(text) : nullptr;
}

std::string IgnoreCharacterPart(const char* name) {
  const char* star = std::strchr(name, '*');
  const std::size_t n = star ? static_cast<std::size_t>(star - name) : std::strlen(name);
  return std::string(name, n < IGNORE_NAME_PART_MAX ? n : IGNORE_NAME_PART_MAX);
}

// The star counts towards the 17 characters, which leaves 16 for the account itself: "Hero*Acct"
// gives "*Acct", and a name without a star gives an empty string.
std::string IgnoreAccountPart(const char* name) {
  const char* star = std::strchr(name, '*');
  if (!star) return {};
  return std::string(star, strnlen(star, IGNORE_NAME_PART_MAX));
}

// "Hero*Acct" is kept as "*Acct" and plain "Hero" as "Hero", so adding and removing must both go
// through here to meet the same key.
std::string IgnoreStorageForm(const char* name) {
  std::string account = IgnoreAccountPart(name);
  return account.empty() ? IgnoreCharacterPart(name) : account;
}

IgnoreList* IgnoreList::Create() {
  void* memory = KMEM_ALLOC(sizeof(IgnoreList));
  if (!memory) return nullptr;
  IgnoreList* list = new (memory) IgnoreList;
  list->Load();
  return list;
}

void IgnoreList::Destroy(IgnoreList* list) {
  if (!list) return;
  // The object was built by placement new in KMEM_ALLOC memory, so its destructor is called by
  // hand before the block goes back to that heap.
  list->~IgnoreList();
  KMEM_FREE(list);
}

IgnoreList::IgnoreList() {
  const std::string path = PlatGetFolder(PLAT_FOLDER_CONFIG) + "/" + kFileName;
  // A path that does not fit leaves m_path empty, which turns Load, Append and Rewrite into
  // no-ops; the tables still work in memory.
  if (path.size() < sizeof(m_path)) {
    std::memcpy(m_path, path.c_str(), path.size() + 1);
  } else {
    LogPrintf("Ignore list: the path %s is longer than %u bytes; the list is not kept.", path.c_str(),
              IGNORE_PATH_SIZE - 1);
  }
  u32 enabled = 1;
  if (KRegLoadValue(kProductKey, kPersistentValue, 0, &enabled)) m_enabled = enabled;
}

void IgnoreList::Load() {
  std::vector<u8> bytes;
  if (!m_path[0] || !PlatFileExists(m_path) || !PlatFileReadAll(m_path, &bytes)) return;
  u32 names = 0, words = 0, cut = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = at;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    // A longer line keeps its first 255 characters; the rest is no entry.
    std::size_t take = end - at;
    if (take > IGNORE_LINE_MAX) {
      take = IGNORE_LINE_MAX;
      ++cut;
    }
    std::string line(reinterpret_cast<const char*>(bytes.data() + at), take);
    // Cuts at a carriage return, so files with CRLF line ends read the same, and also at an
    // embedded null byte.
    line.resize(std::strcspn(line.c_str(), "\r"));
    at = end + 1;
    if (line.size() > 1 && line[0] == '!') {
      m_words.NewKey(line.c_str() + 1);
      ++words;
    } else {
      m_names.NewKey(line.c_str());
      ++names;
    }
  }
  if (cut) LogPrintf("Ignore list: %u line(s) longer than %u characters were cut.", cut, IGNORE_LINE_MAX);
  LogPrintf("Ignore list: %u names, %u words", names, words);
}

void IgnoreList::Append(const std::string& line) {
  if (!m_path[0]) return;
  PlatMakeDirs(PlatGetFolder(PLAT_FOLDER_CONFIG).c_str());
  PlatFile* f = PlatFileOpen(m_path, PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_APPEND);
  if (!f) {
    LogPrintf("Ignore list: %s could not be opened to add a line.", m_path);
    return;
  }
  const std::string text = line + "\n";
  if (!PlatFileWrite(f, text.data(), static_cast<u32>(text.size())))
    LogPrintf("Ignore list: a line could not be added to %s.", m_path);
  PlatFileClose(f);
}

// Writes the tables as they stand, so the entry to drop must already be deleted from its table.
void IgnoreList::Rewrite() {
  if (!m_path[0]) return;
  std::string text;
  for (const StringEntryNode* n = m_names.Head(); n; n = m_names.Next(n)) text += std::string(n->GetKey()) + "\n";
  for (const StringEntryNode* n = m_words.Head(); n; n = m_words.Next(n)) text += "!" + std::string(n->GetKey()) + "\n";
  PlatMakeDirs(PlatGetFolder(PLAT_FOLDER_CONFIG).c_str());
  // The old file stays whole when the new one cannot be written.
  if (!PlatFileWriteAtomic(m_path, text.data(), text.size()))
    LogPrintf("Ignore list: %s could not be rewritten; it keeps its old lines.", m_path);
}

// A key already in the table adds no second line to the file; the callers still report success.
void IgnoreList::AddOnce(Table* table, const char* key, const std::string& line) {
  if (table->FindKey(key)) return;
  table->NewKey(key);
  Append(line);
}

u32 IgnoreList::RemoveAndRewrite(Table* table, const char* key) {
  StringEntryNode* node = table->FindKey(key);
  if (!node) return 0;
  table->Delete(node);
  Rewrite();
  return 1;
}

// Returns 1 for a name that was already there, and also when the file could not be extended, since
// Append only logs that.
u32 IgnoreList::AddIgnore(const char* name) {
  if (Empty(name) || !m_enabled) return 0;
  const std::string form = IgnoreStorageForm(name);
  if (form.empty()) return 0;
  if (!FitsAName(form)) {
    LogPrintf("Ignore list: \"%s\" cannot be kept as a name.", form.c_str());
    return 0;
  }
  AddOnce(&m_names, form.c_str(), form);
  return 1;
}

u32 IgnoreList::RemoveIgnore(const char* name) {
  if (Empty(name) || !m_enabled) return 0;
  const std::string form = IgnoreStorageForm(name);
  if (form.empty()) return 0;
  return RemoveAndRewrite(&m_names, form.c_str());
}

// A learned account replaces the one written in the name. With "Hero" learned as "*Acct", a line
// from plain "Hero" is ignored when "*Acct" is in the list; the character name is tried last, for
// entries kept without an account.
u32 IgnoreList::IsIgnored(const char* name) {
  if (Empty(name) || !m_enabled || !m_names.Head()) return 0;  // asked for every chat line
  const std::string character = IgnoreCharacterPart(name);
  std::string account = IgnoreAccountPart(name);
  if (!character.empty())
    if (const MappingEntryNode* known = m_accounts.FindKey(character.c_str()))
      account = known->m_mapped ? known->m_mapped : "";
  if (!account.empty() && m_names.FindKey(account.c_str())) return 1;
  return !character.empty() && m_names.FindKey(character.c_str()) ? 1 : 0;
}

u32 IgnoreList::AddFilter(const char* word) {
  if (Empty(word) || !m_enabled) return 0;
  if (!FitsAWord(word)) {
    LogPrintf("Ignore list: a word of %zu characters or with a line break cannot be kept.", std::strlen(word));
    return 0;
  }
  AddOnce(&m_words, word, std::string("!") + word);
  return 1;
}

u32 IgnoreList::RemoveFilter(const char* word) {
  if (Empty(word) || !m_enabled) return 0;
  return RemoveAndRewrite(&m_words, word);
}

// The whole text is looked up first, then each word is sought inside it without regard to case:
// "bad" matches "a BADGE". That search covers the first 255 characters of the text.
u32 IgnoreList::IsFiltered(const char* text) {
  if (Empty(text) || !m_enabled || !m_words.Head()) return 0;
  if (m_words.FindKey(text)) return 1;
  const std::string lowered = Lower(text, IGNORE_LINE_MAX);
  for (const StringEntryNode* n = m_words.Head(); n; n = m_words.Next(n))
    if (lowered.find(Lower(n->GetKey(), std::string::npos)) != std::string::npos) return 1;
  return 0;
}

// Reads "character(account)": "Hero(Acct)" has its brackets at 4 and 9, giving "Hero" and the 4
// characters from 5 on, stored as "*Acct". The scan starts at 1 because a bracket at 0 would leave
// no character name.
u32 IgnoreList::LearnAccount(const char* text, u32 size) {
  if (Empty(text) || !m_enabled) return 0;
  std::string character, account;
  std::size_t open = std::string::npos;
  for (u32 i = 1; i < size && text[i] && (character.empty() || account.empty()); ++i) {
    if (text[i] == '(') {
      character.assign(text, i);
      open = i;
    } else if (text[i] == ')' && open != std::string::npos) {
      account.assign(text + open + 1, i - open - 1);
    }
  }
  if (character.empty() || account.empty()) return 0;
  MappingEntryNode* node = m_accounts.FindKey(character.c_str());
  if (!node) node = m_accounts.NewKey(character.c_str());
  node->SetMapped(("*" + account).c_str());
  return 1;
}

// Works with the switch off too, and gives the account with its leading star.
u32 IgnoreList::LookupAccount(const char* character, char* out, u32 size) {
  if (!character || !out || size == 0) return 0;
  const MappingEntryNode* node = m_accounts.FindKey(character);
  if (!node || !node->m_mapped) return 0;
  KStrCopy(out, node->m_mapped, size);
  return 1;
}

u32 IgnoreList::IsPersistent() { return m_enabled; }

// Neither the tables nor the file are emptied, so switching back on brings the same entries into
// force again.
void IgnoreList::SetPersistent(u32 on) {
  m_enabled = on;
  KRegSaveValue(kProductKey, kPersistentValue, 0, on);
}

void IgnoreList::ForgetAccounts() { m_accounts.Clear(); }

std::vector<std::string> IgnoreList::Names() const {
  std::vector<std::string> out;
  for (const StringEntryNode* n = m_names.Head(); n; n = m_names.Next(n)) out.emplace_back(n->GetKey());
  return out;
}

std::vector<std::string> IgnoreList::Words() const {
  std::vector<std::string> out;
  for (const StringEntryNode* n = m_words.Head(); n; n = m_words.Next(n)) out.emplace_back(n->GetKey());
  return out;
}

// A failed allocation leaves null, and the next call tries again.
ChatIgnoreList* ChatGetIgnoreList() {
  if (!gList) gList = IgnoreList::Create();
  return gList;
}

void ChatCreateIgnoreList() {
  ChatFreeIgnoreList();  // a second load of the options must not leak the first list
  gList = IgnoreList::Create();
}

void ChatFreeIgnoreList() {
  IgnoreList::Destroy(gList);
  gList = nullptr;
}
