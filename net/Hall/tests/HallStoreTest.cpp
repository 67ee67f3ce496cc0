/*
 * Checks the account and character store, its tickets and the vqhall driver, down to what is left
 * on disk after a kill. The fixture opens a new store in a temporary folder for each of its tests,
 * and passwords are tested by running both sides of an SRP proof against the stored salt and
 * verifier. The kill tests share one routine that takes a change and a check as callbacks: a
 * forked writer makes numbered changes and reports each through a pipe, and the parent kills it,
 * reopens the store and looks for what was reported. The driver test runs the real program through
 * a shell.
 */
#include "net/Hall/HallStore.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "VqTest.h"
#include "net/Gh/GhAccounts.h"
#include "net/Gh/SRP.h"
#include "net/Hall/HallTicket.h"

namespace {

namespace fs = std::filesystem;

// Every byte the service keeps under its folder.
std::string AllBytes(const std::string& dir) {
  // The files are joined into one string, so a single search covers the database, any side files
  // and the secret.
  std::string all;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) all += vqtest::ReadText(e.path().string());
  return all;
}

unsigned Mode(const std::string& path) {
  struct stat st {};
  // Only the permission bits are kept. A file that can't be read by stat gives 0, which fails a
  // comparison with 0600.
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class HallStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // The folder "state" does not exist yet, so Open has to make it.
    ASSERT_TRUE(m_store.Open(Dir(), &error)) << error;
  }
  std::string Dir() const { return m_dir.Path() + "/state"; }
  // m_dir is declared before m_store, so the store is destroyed first, while its folder is still
  // there.
  vqtest::TempDir m_dir;
  HallStore m_store;
};

// A whole proof against what the store keeps: whether the password passes.
bool Proves(HallStore& store, const std::string& name, const std::string& password) {
  HallAccount account;
  if (!store.FindAccount(name, &account)) return false;
  // The texts the online client proves with.
  char proofName[256], proofSecret[256];
  // The proof uses the name as the store spells it, not as the caller typed it.
  GhProofText(proofName, sizeof(proofName), account.name.c_str());
  GhProofText(proofSecret, sizeof(proofSecret), password.c_str());
  // The two sides depend on each other in turn: the client's A starts the server side, the
  // server's B goes into the client's proof, and the server checks the resulting M1. The password
  // itself is given only to the client side.
  SrpClientRecord client{};
  if (!SrpClientStart(&client, proofName, proofSecret)) return false;
  SrpServerRecord server{};
  if (!SrpServerStart(&server, proofName, account.salt, account.verifier, client.A)) return false;
  SrpServerComputeB(&server);
  // The order of the two calls matters: SrpClientProof fills M1, which the server then checks.
  return SrpClientProof(&client, account.salt, server.B) && SrpServerCheckClientProof(&server, client.M1);
}

TEST_F(HallStoreTest, AccountsAreAddedChangedAndRemovedOnce) {
  std::string error;
  ASSERT_TRUE(m_store.AddAccount("ana", "Secret7", &error)) << error;
  ASSERT_TRUE(m_store.AddAccount("Bo-rin_2", "x y z", &error)) << error;
  EXPECT_FALSE(m_store.AddAccount("ANA", "other", &error)) << "names are one account whatever their case";
  EXPECT_NE(error.find("exists"), std::string::npos);
  EXPECT_EQ(m_store.ListAccounts(), (std::vector<std::string>{"ana", "Bo-rin_2"}));
  EXPECT_TRUE(Proves(m_store, "ana", "Secret7"));
  EXPECT_TRUE(Proves(m_store, "ana", "secret7")) << "the client's proof ignores the case of letters";
  EXPECT_FALSE(Proves(m_store, "ana", "Secret8"));
  // A new password replaces the old one, so a proof with the old one must fail from here on.
  ASSERT_TRUE(m_store.SetPassword("ana", "Changed1", &error)) << error;
  EXPECT_FALSE(Proves(m_store, "ana", "Secret7"));
  EXPECT_TRUE(Proves(m_store, "ana", "Changed1"));
  ASSERT_TRUE(m_store.DeleteAccount("ana", &error)) << error;
  EXPECT_FALSE(m_store.DeleteAccount("ana", &error));
  EXPECT_FALSE(m_store.SetPassword("ana", "pw", &error));
  EXPECT_EQ(m_store.ListAccounts(), (std::vector<std::string>{"Bo-rin_2"}));
  // Reopened, the store has what was committed.
  m_store.Close();
  // The same object is opened again after Close, so the checks below read what reached the disk.
  ASSERT_TRUE(m_store.Open(Dir(), &error));
  EXPECT_EQ(m_store.ListAccounts(), (std::vector<std::string>{"Bo-rin_2"}));
  EXPECT_TRUE(Proves(m_store, "Bo-rin_2", "x y z"));
}

TEST_F(HallStoreTest, NamesAndPasswordsOutsideTheirRulesAreRefused) {
  const struct {
    const char* name;
    // A std::string, not a char pointer, so that the last case can hold a zero byte; its explicit
    // length of 5 keeps the bytes from that zero on. The first row breaks the name rule by length
    // (1 and 16 characters) or by a character, and the next three cases break the password rule.
    std::string password;
  } cases[] = {{"a", "pw"},           {"sixteen-letters1", "pw"}, {"has space", "pw"}, {"sl/ash", "pw"},
               {"ana", ""},           {"ana", std::string(32, 'p')}, {"ana", "tab\there"}, {"..", std::string("nul\0x", 5)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(m_store.AddAccount(c.name, c.password, &error));
    // Each refusal must also give a reason.
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(m_store.ListAccounts().empty());
}

TEST_F(HallStoreTest, NoPasswordIsWrittenAndTheFilesAreTheOwnersOnly) {
  std::string error;
  const std::string passwords[] = {"Sup3rSecretPass", "AnotherPassword9"};
  ASSERT_TRUE(m_store.AddAccount("ana", passwords[0], &error));
  // The password is changed so that the search below also covers the replaced one, which could
  // linger in the database or its log.
  ASSERT_TRUE(m_store.SetPassword("ana", passwords[1], &error));
  u8 secret[32];
  ASSERT_TRUE(HallLoadSecret(Dir(), secret, &error)) << error;
  // The store is still open here, so a write-ahead log that exists at this point is searched as
  // well.
  const std::string all = AllBytes(Dir());
  for (const auto& p : passwords) EXPECT_EQ(all.find(p), std::string::npos) << p;
  EXPECT_EQ(Mode(Dir() + "/hall.db"), 0600u);
  EXPECT_EQ(Mode(Dir() + "/secret"), 0600u);
  // The log file need not exist at this moment, so its mode is checked only when it does.
  if (fs::exists(Dir() + "/hall.db-wal")) {
    EXPECT_EQ(Mode(Dir() + "/hall.db-wal"), 0600u);
  }
  u8 again[32];
  ASSERT_TRUE(HallLoadSecret(Dir(), again, &error));
  EXPECT_EQ(std::memcmp(secret, again, 32), 0) << "the secret is made once";
}

TEST_F(HallStoreTest, TicketsPassOnlyWholeForTheirAccountAndTime) {
  u8 secret[32];
  std::string error;
  ASSERT_TRUE(HallLoadSecret(Dir(), secret, &error)) << error;
  // A fixed clock keeps the test independent of the real time; the check takes its time as an
  // argument.
  const u32 now = 1800000000;
  const HallTicket good = HallMakeTicket(secret, 7, "ana", now, 0x1234, 0);
  HallTicket parsed{};
  ASSERT_TRUE(HallTicketFromHex(HallTicketToHex(good), &parsed));
  // A ticket that passes gives its account id; 0 means refused, as in the table below.
  EXPECT_EQ(HallTicketAccount(secret, parsed, "ana", now + 10), 7u);
  // This call gets no secret, name or time, so it only reads the id and proves nothing about the
  // ticket.
  EXPECT_EQ(HallTicketAccountId(parsed), 7u);
  u8 otherSecret[32];
  std::memcpy(otherSecret, secret, 32);
  // One changed bit is enough to make it another secret.
  otherSecret[5] ^= 1;
  // What is changed, and the checking time.
  const struct {
    const char* what;
    int byte;  // -1 none
    const u8* key;
    const char* name;
    u32 at;
  } cases[] = {
      {"a flipped id", 0, secret, "ana", now},
      {"a flipped time", 5, secret, "ana", now},
      {"a flipped seal", 20, secret, "ana", now},
      {"a byte in the zero tail", 63, secret, "ana", now},
      {"another secret", -1, otherSecret, "ana", now},
      {"another account's name", -1, secret, "bob", now},
      {"expired", -1, secret, "ana", now + HALL_TICKET_LIFE_SECONDS + 1},
      {"from the future", -1, secret, "ana", now - 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a new copy of the good ticket, so a flipped byte does not carry over
    // to the next.
    HallTicket t = good;
    if (c.byte >= 0) {
      // Bytes 0 to 15 are in block1 and the rest in block2: byte 20 is block2[4] and byte 63 is
      // block2[47].
      u8* bytes = c.byte < 16 ? t.block1 + c.byte : t.block2 + (c.byte - 16);
      *bytes ^= 0x40;
    }
    EXPECT_EQ(HallTicketAccount(c.key, t, c.name, c.at), 0u);
  }
  // The table refuses a ticket one second older than this, so the limit itself still passes.
  EXPECT_EQ(HallTicketAccount(secret, good, "ana", now + HALL_TICKET_LIFE_SECONDS), 7u) << "good to the last second";
  for (const char* hex : {"", "zz", "00"}) EXPECT_FALSE(HallTicketFromHex(hex, &parsed));
  std::string bad = HallTicketToHex(good);
  // The length stays right and only one digit is bad, so this tests the digit check apart from the
  // short texts above.
  bad[10] = 'g';
  EXPECT_FALSE(HallTicketFromHex(bad, &parsed));
}

TEST(HallHmac, TheSealIsHmacSha1) {
  // RFC 2202 test cases 1 and 2.
  u8 key1[20];
  std::memset(key1, 0x0B, sizeof(key1));
  u8 mac[20];
  // The lengths 8 and 28 leave out the zero that ends each literal.
  HallHmacSha1(key1, 20, reinterpret_cast<const u8*>("Hi There"), 8, mac);
  const u8 want1[] = {0xb6, 0x17, 0x31, 0x86, 0x55, 0x05, 0x72, 0x64, 0xe2, 0x8b,
                      0xc0, 0xb6, 0xfb, 0x37, 0x8c, 0x8e, 0xf1, 0x46, 0xbe, 0x00};
  EXPECT_EQ(std::memcmp(mac, want1, 20), 0);
  HallHmacSha1(reinterpret_cast<const u8*>("Jefe"), 4, reinterpret_cast<const u8*>("what do ya want for nothing?"), 28,
               mac);
  const u8 want2[] = {0xef, 0xfc, 0xdf, 0x6a, 0xe5, 0xeb, 0x2f, 0xa2, 0xd2, 0x74,
                      0x16, 0xd5, 0xf1, 0x84, 0xdf, 0x9c, 0x25, 0x9a, 0x7c, 0x79};
  EXPECT_EQ(std::memcmp(mac, want2, 20), 0);
}

TEST_F(HallStoreTest, CharactersAreKeptPerRealmAndAccount) {
  std::string error;
  ASSERT_TRUE(m_store.AddAccount("ana", "pw", &error));
  ASSERT_TRUE(m_store.AddAccount("bob", "pw", &error));
  HallAccount ana, bob;
  ASSERT_TRUE(m_store.FindAccount("ana", &ana));
  ASSERT_TRUE(m_store.FindAccount("bob", &bob));
  // The images differ in size and content, so a load shows which save it came from.
  const std::vector<u8> first(700, 0x11), second(900, 0x22);
  ASSERT_TRUE(m_store.SaveCharacter("Local", ana.id, "Ana", first, &error)) << error;
  ASSERT_TRUE(m_store.SaveCharacter("Local", ana.id, "Sona", first, &error)) << error;
  ASSERT_TRUE(m_store.SaveCharacter("Other", ana.id, "Ana", second, &error)) << error;
  // "ANA" is the same character as "Ana": the list still has two names in their first spelling,
  // and a load as "ana" gives the new image.
  ASSERT_TRUE(m_store.SaveCharacter("Local", ana.id, "ANA", second, &error)) << "a save replaces the image";
  EXPECT_EQ(m_store.ListCharacters("Local", ana.id), (std::vector<std::string>{"Ana", "Sona"}));
  EXPECT_TRUE(m_store.ListCharacters("Local", bob.id).empty());
  std::vector<u8> image;
  ASSERT_TRUE(m_store.LoadCharacter("Local", ana.id, "ana", &image));
  EXPECT_EQ(image, second);
  // The name exists in this realm but under another account, so the load must fail.
  EXPECT_FALSE(m_store.LoadCharacter("Local", bob.id, "Ana", &image));
  // Names outside the character-name rule, and images out of their bounds.
  for (const char* name : {"", "Ana1", "-Ana", "Ana-", "Ana--b", "Sixteen_letters_"})
    EXPECT_FALSE(m_store.SaveCharacter("Local", ana.id, name, first, &error)) << name;
  // An image without bytes and a realm without a name are both refused.
  EXPECT_FALSE(m_store.SaveCharacter("Local", ana.id, "Empty", {}, &error));
  EXPECT_FALSE(m_store.SaveCharacter("", ana.id, "Ana", first, &error));
  ASSERT_TRUE(m_store.DeleteCharacter("Local", ana.id, "Sona", &error)) << error;
  EXPECT_FALSE(m_store.DeleteCharacter("Local", ana.id, "Sona", &error));
  ASSERT_TRUE(m_store.DeleteAccount("ana", &error)) << error;
  // The characters were saved under two realms; removing the account must clear the other realm
  // too, not just "Local".
  EXPECT_TRUE(m_store.ListCharacters("Other", ana.id).empty()) << "an account's characters go with it";
}

// A writer killed during its changes leaves a database that checks whole with
// every change it had acknowledged: each round forks a writer that makes
// change i and then acknowledges i through a pipe, and kills it.
void KillDuringChanges(const std::string& state, const std::function<bool(HallStore&, u32)>& change,
                       const std::function<bool(HallStore&, u32)>& present) {
  // The fixed seed gives the same delays on each run, between 30 and 179 ms.
  std::mt19937 rng(3);
  // The first change not yet found in the store. It must also pass a change that was committed but
  // not reported before the kill: adding such an account again would be refused, and the writer
  // would leave with code 4.
  u32 next = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipefd[0]);
      HallStore store;
      std::string error;
      // The child leaves by _exit, so it neither runs the test program's exit handlers nor flushes
      // buffers copied from the parent.
      if (!store.Open(state, &error)) _exit(3);
      for (u32 i = next; i < next + 200; ++i) {
        if (!change(store, i)) _exit(4);
        // The number is reported only after the change has returned. Four bytes go into a pipe
        // whole, so a kill can't leave half a number, and 200 of them fit without blocking.
        if (write(pipefd[1], &i, sizeof(i)) != sizeof(i)) _exit(5);
      }
      _exit(0);
    }
    // The parent must close its copy of the write end, or the read loop below would never see the
    // end of the pipe.
    close(pipefd[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(30 + rng() % 150));
    kill(child, SIGKILL);
    u32 acknowledged = 0;
    // Tells "nothing was reported" from "change 0 was reported", since acknowledged is 0 in both
    // cases.
    bool any = false;
    // Numbers written before the kill stay in the pipe and can still be read. The loop keeps the
    // last one and ends when the dead child's end is closed.
    for (u32 i; read(pipefd[0], &i, sizeof(i)) == sizeof(i);) {
      acknowledged = i;
      any = true;
    }
    close(pipefd[0]);
    int status = 0;
    // The child is reaped before the store is opened again, so no writer is left at that point.
    waitpid(child, &status, 0);
    HallStore store;
    std::string error;
    ASSERT_TRUE(store.Open(state, &error)) << error;
    EXPECT_EQ(store.IntegrityCheck(), "ok");
    // The check starts from 0 each time, so a later kill must not lose what earlier rounds had
    // stored either.
    for (u32 i = 0; any && i <= acknowledged; ++i) ASSERT_TRUE(present(store, i)) << i;
    // The next round goes on after whatever was committed.
    while (present(store, next)) ++next;
  }
  // Without this the test would pass even if no writer had ever stored a change.
  EXPECT_GT(next, 0u);
}

TEST(HallStoreKill, AKilledWriterLosesNoAcknowledgedAccount) {
  vqtest::TempDir dir;
  // Only a place for FindAccount to put its result; the check uses the return value.
  HallAccount a;
  KillDuringChanges(
      dir.Path() + "/state",
      [](HallStore& s, u32 i) {
        std::string error;
        return s.AddAccount("u" + std::to_string(i), "pw" + std::to_string(i), &error);
      },
      [&](HallStore& s, u32 i) { return s.FindAccount("u" + std::to_string(i), &a); });
}

// Character names are letters only: the save number in letters.
std::string Letters(u32 i) {
  // The number in base 26, lowest digit first: 0 gives "Heroa", 25 "Heroz" and 26 "Heroab". The
  // loop runs at least once, so 0 gets a letter too. Four rounds of 200 stay below 800, so at most
  // three letters are added.
  std::string s = "Hero";
  do {
    s += static_cast<char>('a' + i % 26);
    i /= 26;
  } while (i);
  return s;
}

TEST(HallStoreKill, AKilledServiceLosesNoAcknowledgedCharacterSave) {
  vqtest::TempDir dir;
  const std::string state = dir.Path() + "/state";
  {
    // This store is gone before the first fork, so no writer inherits an open database.
    HallStore s;
    std::string error;
    ASSERT_TRUE(s.Open(state, &error));
    // The first account of a new store has id 1, which the callbacks below use directly.
    ASSERT_TRUE(s.AddAccount("ana", "pw", &error));
  }
  KillDuringChanges(
      state,
      [](HallStore& s, u32 i) {
        std::string error;
        // Size and fill both follow from the number: save 300 is 2300 bytes of 44, as 300 wraps to
        // 44 in a byte. The check rebuilds the same image, so a cut or mixed one fails as surely
        // as a missing one.
        return s.SaveCharacter("Local", 1, Letters(i), std::vector<u8>(2000 + i, static_cast<u8>(i)), &error);
      },
      [](HallStore& s, u32 i) {
        std::vector<u8> image;
        return s.LoadCharacter("Local", 1, Letters(i), &image) &&
               image == std::vector<u8>(2000 + i, static_cast<u8>(i));
      });
}

// The driver: password from standard input, never from its arguments.
TEST(HallTool, AccountsAndTicketsThroughTheDriver) {
  vqtest::TempDir dir;
  const std::string state = dir.Path() + "/S";
  const std::string tool = vqtest::BinDir() + "/vqhall";
  // The input reaches the tool through a pipe, and an empty one gives it an end of file at once.
  auto run = [&](const std::string& input, const std::string& args) {
    return vqtest::RunProgram({"/bin/sh", "-c", "printf '" + input + "' | \"" + tool + "\" \"" + state + "\" " + args});
  };
  vqtest::RunResult r = run("Hidden42\\n", "account add ana");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = run("again\\n", "account add ana");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("exists"), std::string::npos);
  r = run("", "account list");
  EXPECT_EQ(r.out, "ana\n");
  r = run("", "ticket ana");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Two hex digits a byte, and the newline.
  EXPECT_EQ(r.out.size(), 2 * HALL_TICKET_SIZE + 1);
  HallTicket t{};
  EXPECT_TRUE(HallTicketFromHex(r.out.substr(0, 2 * HALL_TICKET_SIZE), &t));
  EXPECT_EQ(HallTicketAccountId(t), 1u);
  EXPECT_EQ(run("", "ticket nobody").exitCode, 1);
  EXPECT_EQ(run("", "account add bob").exitCode, 1) << "no password given";
  EXPECT_EQ(run("", "frobnicate").exitCode, 1);
  r = run("", "--help");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("account add NAME"), std::string::npos);
  // The same search as for the store, now over what the separate runs of the tool left behind.
  EXPECT_EQ(AllBytes(state).find("Hidden42"), std::string::npos);
  r = run("NewOne9\\n", "account passwd ana");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(run("", "account del ana").exitCode, 0);
  EXPECT_EQ(run("", "account list").out, "");
}

}  // namespace
