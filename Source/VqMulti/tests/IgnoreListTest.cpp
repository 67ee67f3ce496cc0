// The chat ignore list: names with and without accounts, learned accounts,
// filtered words, the switch, and the "ignorelist" file it loads, appends to
// and rewrites.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Tessel/KReg.h"
#include "VqMulti/Chat/IgnoreList.h"
#include "VqTest.h"

namespace {

using Lines = std::vector<std::string>;

class IgnoreListFile : public testing::Test {
 protected:
  void SetUp() override { PlatMakeDirs(PlatGetFolder(PLAT_FOLDER_CONFIG).c_str()); }
  void TearDown() override { ChatFreeIgnoreList(); }
  static std::string FilePath() { return PlatGetFolder(PLAT_FOLDER_CONFIG) + "/ignorelist"; }
  static void WriteFile(const std::string& text) { vqtest::WriteText(FilePath(), text); }
  static std::string FileText() { return vqtest::Exists(FilePath()) ? vqtest::ReadText(FilePath()) : "(none)"; }
  // A fresh list from the file and the registry, as the program's start makes it.
  static IgnoreList* Fresh() {
    ChatCreateIgnoreList();
    return static_cast<IgnoreList*>(ChatGetIgnoreList());
  }
  vqtest::TempRoot m_root;
};

TEST(IgnoreListNames, TheStorageFormIsTheAccountElseTheCharacterCutAtSeventeen) {
  struct Case {
    const char* name;
    const char* character;
    const char* account;
    const char* form;
  } cases[] = {
      {"Hero*Bob", "Hero", "*Bob", "*Bob"},
      {"Hero", "Hero", "", "Hero"},
      {"*Bob", "", "*Bob", "*Bob"},
      {"A*B*C", "A", "*B*C", "*B*C"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQ", "", "ABCDEFGHIJKLMNOPQ"},
      {"Hero*ABCDEFGHIJKLMNOPQRSTU", "Hero", "*ABCDEFGHIJKLMNOP", "*ABCDEFGHIJKLMNOP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IgnoreCharacterPart(c.name), c.character);
    EXPECT_EQ(IgnoreAccountPart(c.name), c.account);
    EXPECT_EQ(IgnoreStorageForm(c.name), c.form);
  }
}

TEST_F(IgnoreListFile, AnIgnoredAccountCoversItsCharactersAndALearnedOne) {
  IgnoreList* list = Fresh();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->AddIgnore("Hero*Bob"), 1u);
  EXPECT_EQ(list->Names(), Lines{"*Bob"});
  EXPECT_EQ(list->IsIgnored("Other*bob"), 1u);  // the same account, case ignored
  EXPECT_EQ(list->IsIgnored("Hero"), 0u);
  EXPECT_EQ(list->LearnAccount("Hero(Bob)", 10), 1u);
  EXPECT_EQ(list->IsIgnored("Hero"), 1u);
  char account[8] = {};
  EXPECT_EQ(list->LookupAccount("hero", account, sizeof(account)), 1u);
  EXPECT_STREQ(account, "*Bob");
  // The learned account wins over the one the name carries.
  EXPECT_EQ(list->IsIgnored("Hero*Someone"), 1u);
  list->ForgetAccounts();
  EXPECT_EQ(list->IsIgnored("Hero"), 0u);
  EXPECT_EQ(list->LookupAccount("Hero", account, sizeof(account)), 0u);

  EXPECT_EQ(list->AddIgnore("Vex"), 1u);
  EXPECT_EQ(list->IsIgnored("Vex*Someone"), 1u);  // through the character part
  EXPECT_EQ(list->AddIgnore("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 1u);
  EXPECT_EQ(list->Names(), (Lines{"*Bob", "Vex", "ABCDEFGHIJKLMNOPQ"}));
  EXPECT_EQ(list->IsIgnored("abcdefghijklmnopqXYZ"), 1u);
}

TEST_F(IgnoreListFile, LearningReadsTheLastOpeningBeforeTheClosing) {
  IgnoreList* list = Fresh();
  struct Case {
    const char* text;
    u32 size;
    u32 learned;
    const char* character;
    const char* account;
  } cases[] = {
      {"Hero(Bob)", 10, 1, "Hero", "*Bob"},
      {"Hero(Bob) and more", 19, 1, "Hero", "*Bob"},
      {"A(B(Carl)", 10, 1, "A(B", "*Carl"},
      {"(Bob)", 6, 0, "", ""},        // the first character is not read
      {"Hero()", 7, 0, "", ""},       // no account
      {"Hero)Bob(", 10, 0, "", ""},   // no opening before the closing
      {"Hero(Bob)", 6, 0, "", ""},    // the size ends the scan first
      {"Dana(Eve)", 9, 1, "Dana", "*Eve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(list->LearnAccount(c.text, c.size), c.learned);
    char out[32] = {};
    if (c.learned) {
      EXPECT_EQ(list->LookupAccount(c.character, out, sizeof(out)), 1u);
      EXPECT_STREQ(out, c.account);
    }
  }
  // A second account replaces the first; the copy is cut to the buffer.
  EXPECT_EQ(list->LearnAccount("Hero(Robert)", 13), 1u);
  char small[4] = {};
  EXPECT_EQ(list->LookupAccount("Hero", small, sizeof(small)), 1u);
  EXPECT_STREQ(small, "*Ro");
  EXPECT_EQ(list->LookupAccount("Hero", small, 0), 0u);
  EXPECT_EQ(list->LookupAccount(nullptr, small, sizeof(small)), 0u);
}

TEST_F(IgnoreListFile, AWordFiltersEveryTextHoldingItWithoutRegardToCase) {
  IgnoreList* list = Fresh();
  EXPECT_EQ(list->AddFilter("Gold"), 1u);
  EXPECT_EQ(list->IsFiltered("buy GOLD now"), 1u);
  EXPECT_EQ(list->IsFiltered("golden"), 1u);
  EXPECT_EQ(list->IsFiltered("gol d"), 0u);
  // Only the text's first 255 characters are searched, unless it is a word.
  EXPECT_EQ(list->IsFiltered((std::string(255, 'x') + "gold").c_str()), 0u);
  const std::string longWord(200, 'w');
  EXPECT_EQ(list->AddFilter(longWord.c_str()), 1u);
  EXPECT_EQ(list->IsFiltered(longWord.c_str()), 1u);
  EXPECT_EQ(list->RemoveFilter("GOLD"), 1u);
  EXPECT_EQ(list->RemoveFilter("gold"), 0u);
  EXPECT_EQ(list->IsFiltered("buy gold"), 0u);
}

TEST_F(IgnoreListFile, MissingOrEmptyTextsAnswerNothing) {
  IgnoreList* list = Fresh();
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(list->AddIgnore(text), 0u);
    EXPECT_EQ(list->RemoveIgnore(text), 0u);
    EXPECT_EQ(list->IsIgnored(text), 0u);
    EXPECT_EQ(list->AddFilter(text), 0u);
    EXPECT_EQ(list->RemoveFilter(text), 0u);
    EXPECT_EQ(list->IsFiltered(text), 0u);
    EXPECT_EQ(list->LearnAccount(text, 16), 0u);
  }
  EXPECT_EQ(list->AddIgnore("Hero*"), 1u);  // the account part is "*"
  EXPECT_EQ(list->Names(), Lines{"*"});
  EXPECT_EQ(FileText(), "*\n");
}

TEST_F(IgnoreListFile, AddsAppendALineOnceAndRemovalsRewriteTheFile) {
  IgnoreList* list = Fresh();
  EXPECT_EQ(FileText(), "(none)");
  list->AddIgnore("Hero");
  list->AddIgnore("hero");  // the same key: no second line
  list->AddFilter("gold");
  list->AddIgnore("Sly*Bob");
  EXPECT_EQ(FileText(), "Hero\n!gold\n*Bob\n");
  EXPECT_EQ(list->RemoveIgnore("HERO"), 1u);
  // Names first, then the words.
  EXPECT_EQ(FileText(), "*Bob\n!gold\n");
  EXPECT_EQ(list->RemoveIgnore("Hero"), 0u);
  EXPECT_EQ(FileText(), "*Bob\n!gold\n");
  Fresh();
  list = static_cast<IgnoreList*>(ChatGetIgnoreList());
  EXPECT_EQ(list->Names(), Lines{"*Bob"});
  EXPECT_EQ(list->Words(), Lines{"gold"});
}

TEST_F(IgnoreListFile, TheFileLoadsLineByLineWhatever) {
  WriteFile(std::string("Hero\n!\n!gold\n\nbob\r\nAna\rtail\n*Bob\n") + std::string(300, 'L') + "\nlast");
  IgnoreList* list = Fresh();
  // "!" alone is a name, an empty line too, a carriage return ends its line;
  // the long line keeps 255 characters and its rest is no entry.
  EXPECT_EQ(list->Names(), (Lines{"Hero", "!", "", "bob", "Ana", "*Bob", std::string(255, 'L'), "last"}));
  EXPECT_EQ(list->Words(), Lines{"gold"});
  EXPECT_EQ(list->IsIgnored("!"), 1u);
}

TEST_F(IgnoreListFile, LinesTheFileCannotGiveBackAreRefused) {
  IgnoreList* list = Fresh();
  // A name read back as a word, line breaks, a word past the line length.
  EXPECT_EQ(list->AddIgnore("!gold"), 0u);
  EXPECT_EQ(list->AddIgnore("a\nb"), 0u);
  EXPECT_EQ(list->AddFilter("a\rb"), 0u);
  EXPECT_EQ(list->AddFilter(std::string(255, 'w').c_str()), 0u);
  EXPECT_EQ(list->AddFilter(std::string(254, 'w').c_str()), 1u);
  EXPECT_EQ(list->AddIgnore("!"), 1u);
  EXPECT_EQ(list->Names(), Lines{"!"});
  EXPECT_EQ(list->Words(), Lines{std::string(254, 'w')});
  Fresh();
  list = static_cast<IgnoreList*>(ChatGetIgnoreList());
  EXPECT_EQ(list->Names(), Lines{"!"});
  EXPECT_EQ(list->Words(), Lines{std::string(254, 'w')});
}

TEST_F(IgnoreListFile, ARewriteThatCannotBeWrittenLeavesTheOldFile) {
  WriteFile("Hero\nVex\n!gold\n");
  IgnoreList* list = Fresh();
  // Files may not grow past 4 bytes (the new file's writes fail, even for root).
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const u32 removed = list->RemoveIgnore("Hero");
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(removed, 1u);
  EXPECT_EQ(list->Names(), Lines{"Vex"});  // the table changed, the file did not
  EXPECT_EQ(FileText(), "Hero\nVex\n!gold\n");
  std::vector<PlatDirEntry> entries;
  ASSERT_TRUE(PlatListDirectory(PlatGetFolder(PLAT_FOLDER_CONFIG).c_str(), &entries));
  for (const PlatDirEntry& e : entries) EXPECT_EQ(e.name.find(".tmp"), std::string::npos) << e.name;
}

TEST_F(IgnoreListFile, SwitchedOffNothingIsAnsweredButTheLoadedTablesStay) {
  WriteFile("Hero\n!gold\n");
  ASSERT_TRUE(KRegSaveValue("Vharune II", "Persistent Ignore", 0, 0));
  IgnoreList* list = Fresh();
  EXPECT_EQ(list->IsPersistent(), 0u);
  EXPECT_EQ(list->IsIgnored("Hero"), 0u);
  EXPECT_EQ(list->IsFiltered("gold"), 0u);
  EXPECT_EQ(list->AddIgnore("Vex"), 0u);
  EXPECT_EQ(list->LearnAccount("Hero(Bob)", 10), 0u);
  EXPECT_EQ(FileText(), "Hero\n!gold\n");
  list->SetPersistent(1);
  EXPECT_EQ(list->IsIgnored("Hero"), 1u);
  EXPECT_EQ(list->IsFiltered("old gold"), 1u);
  u32 stored = 0;
  EXPECT_TRUE(KRegLoadValue("Vharune II", "Persistent Ignore", 0, &stored));
  EXPECT_EQ(stored, 1u);
}

TEST_F(IgnoreListFile, TheListIsMadeOnFirstUseAndFreedOnce) {
  ChatFreeIgnoreList();
  ChatFreeIgnoreList();
  ChatIgnoreList* first = ChatGetIgnoreList();
  ASSERT_TRUE(first);
  EXPECT_EQ(ChatGetIgnoreList(), first);
  EXPECT_EQ(first->IsPersistent(), 1u);  // "Persistent Ignore" missing
}

}  // namespace
