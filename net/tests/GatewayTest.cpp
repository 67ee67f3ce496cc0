/*
 * Drives the gateway list through its three sources: the list stored in the settings, the text of
 * an ini update and the default list in the data folder. The tests on stored lists write a raw
 * block under a settings value, let a GHGatewayAccess load it, then read the value back after
 * SaveAndUnload, so both what is in memory and what is recorded get checked. The settings and the
 * TZ variable belong to the whole process, so the tests clear them before and after use. The last
 * test needs none of this and searches plain ini text.
 */
#include "net/Gh/GatherhallGW.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "Tessel/KLog.h"
#include "Tessel/KReg.h"
#include "VqTest.h"
#include "kit/Kit.h"
#include "net/Gh/GhMessQueue.h"

namespace {

namespace fs = std::filesystem;

// Builds the layout the settings hold: the texts one after the other with a NUL after each, and
// one more NUL to close the list. {"1000", "01"} gives 5 + 3 + 1 = 9 bytes.
std::string Block(const std::vector<std::string>& texts) {
  std::string b;
  for (const auto& t : texts) b += t + '\0';
  return b + '\0';
}

// The stored list of the settings, or empty.
std::string Stored(const char* value) {
  // The string is built from the size the load reports, not up to the first NUL, so that
  // comparisons with Block cover the whole list. An absent value and a failed load both come back
  // as an empty string.
  std::vector<char> buffer(GH_GATEWAY_MAX_LIST);
  u32 type = 0, size = 0;
  if (!KRegLoadData(GH_GATEWAY_KEY, value, KREG_FLAG_SERVICE_ROOT, &type, buffer.data(), GH_GATEWAY_MAX_LIST, &size))
    return "";
  return std::string(buffer.data(), size);
}

// A fatal assertion in a void helper leaves the helper alone; the calling test is marked as failed
// but runs on.
void Store(const char* value, const std::string& block) {
  ASSERT_TRUE(KRegSaveData(GH_GATEWAY_KEY, value, KREG_FLAG_SERVICE_ROOT | KREG_FLAG_MULTI_SZ, block.data(),
                           static_cast<u32>(block.size())));
}

// Both values have to go: a list left under either one by an earlier test could be loaded in place
// of the one under test.
void Forget() {
  KRegDeleteValue(GH_GATEWAY_KEY, GH_GATEWAY_OVERRIDE_VALUE, KREG_FLAG_SERVICE_ROOT);
  KRegDeleteValue(GH_GATEWAY_KEY, GH_GATEWAY_PRODUCT_VALUE, KREG_FLAG_SERVICE_ROOT);
}

// Its version, 1000, and its single gateway are what the tests look for when the loader has fallen
// back to this list.
const char kDefaultIni[] =
    "[Server List Version]\r\nVER=1000\r\n[Server Gateways]\r\n1=127.0.0.1\r\n[127.0.0.1]\r\nZONE=0\r\nENU=Local hall\r\n";

// A data folder with the default list and the realms, the settings cleared,
// and a zone six hours west of Greenwich.
class Gateway : public testing::Test {
 protected:
  void SetUp() override {
    // In a POSIX TZ string a positive offset lies west of Greenwich, so XXX6 is six hours west.
    // The gateway zones count the same way: zone 5 is one hour from here and zone -2 is eight.
    // tzset makes the C library take up the change.
    setenv("TZ", "XXX6", 1);
    setenv("LC_ALL", "C", 1);
    tzset();
    FileSystemStart(1, 0);
    KFileSetBasePath((PlatHostToGamePath(m_dir.Path()) + "\\").c_str());
    Forget();
    // Realms.bin is a block of address and realm name pairs. This one is 10 + 6 + 13 + 10 bytes of
    // ended texts plus the closing NUL, 40 in all, so the cut at 40 keeps the whole block.
    Data("Data/Global/Realms.bin", Block({"127.0.0.1", "Local", "west.example", "Westmarch"}).substr(0, 40));
    Data("Data/Global/gateways.txt", kDefaultIni);
    GhLogControl(1, 0);
  }
  void TearDown() override {
    Forget();
    KFileDestroy();
    unsetenv("TZ");
    tzset();
  }
  // Creates the folders on the way first, so a test can name a file in a folder that does not
  // exist yet. A file that is already there gets the new bytes.
  void Data(const std::string& rel, const std::string& bytes) {
    fs::create_directories((fs::path(m_dir.Path()) / rel).parent_path());
    vqtest::WriteText(m_dir.Path() + "/" + rel, bytes);
  }
  void NoData(const std::string& rel) { fs::remove(fs::path(m_dir.Path()) / rel); }
  // Flushes before reading, because lines may still be held in memory while the test looks for
  // them in the file.
  static std::string Log() {
    KLogFlushAll();
    return vqtest::ReadText(PlatPathToHost(GhLogPath()));
  }
  vqtest::TempDir m_dir;
};

// Distances are taken in minutes from the local zone. With zones 8, 5 and -1 against 6 they are
// |480 - 360| = 120, |300 - 360| = 60 and |-60 - 360| = 420, so gateway 2 wins. Zones -18 and -17
// are 1440 and 1380 minutes away; 1380 is exactly 23 hours and not below it, so neither is picked
// by distance and gateway 1 stands.
TEST_F(Gateway, AStoredChoiceLoadsCleanAndAMissingOnePicksTheClosestZone) {
  // Zones of the gateways, the stored choice, and what is current after a load.
  const struct {
    std::vector<int> zones;
    const char* stored;
    u32 current;
    bool dirty;
  } cases[] = {
      {{8, 5, -1, 3, 2, 1, 9}, "07", 7, false},
      {{8, 5, -1}, "00", 2, true},   // 60 minutes from 360 against 120
      {{4, 8}, "00", 1, true},       // a tie keeps the earlier gateway
      {{-18, -17}, "00", 1, true},   // none closer than 23 hours: the first
      {{8, 5, -1}, "04", 2, true},   // out of range counts as no choice
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // The stored layout is the version, the current gateway as two digits counted from 1, then
    // address, zone and name for each gateway. "00" means that no choice has been made.
    std::vector<std::string> texts = {"1004", c.stored};
    for (size_t i = 0; i < c.zones.size(); ++i) {
      texts.push_back("gw" + std::to_string(i + 1) + ".example");
      texts.push_back(std::to_string(c.zones[i]));
      texts.push_back("Gateway " + std::to_string(i + 1));
    }
    Store(GH_GATEWAY_PRODUCT_VALUE, Block(texts));
    GHGatewayAccess gateways;
    gateways.Load();
    ASSERT_EQ(gateways.NumGateways(), c.zones.size());
    EXPECT_EQ(gateways.CurGateway(), c.current);
    gateways.SaveAndUnload();
    // Only a changed choice is recorded.
    texts[1] = std::string(1, static_cast<char>('0' + c.current / 10)) + static_cast<char>('0' + c.current % 10);
    // In every case the stored block must end up naming the current gateway, byte for byte: the
    // kept 07 already does, and the picked ones were rewritten by SaveAndUnload.
    EXPECT_EQ(Stored(GH_GATEWAY_PRODUCT_VALUE) == Block(texts), c.dirty || c.current == 7);
    EXPECT_EQ(gateways.NumGateways(), 0u) << "unloaded";
  }
  EXPECT_NE(Log().find("Auto-picking gateway based on GMT"), std::string::npos);
  // Both cases with zones 8, 5 and -1 come to this pick, one from "00" and one from the
  // out-of-range "04".
  EXPECT_NE(Log().find("Gateway 2 (gw2.example at GMT 05) is closest to 06.00"), std::string::npos) << Log();
}

TEST_F(Gateway, TheIniUpdateZonePickAndSaveRoundTripThroughTheSettings) {
  GHGatewayAccess gateways;
  // No Load comes first, so the update has to work on a fresh object, realm names included. From
  // zone 6 the three gateways are 8, 1 and 5 hours away, which makes west.example current.
  // far.example has no ENU line and takes its section name as its name.
  gateways.UpdateGatewaysFromIni(
      "[Server List Version]\nVER=1010\n[Server Gateways]\n1=east.example\n2=west.example\n3=far.example\n"
      "[east.example]\nZONE=-2\nENU=East\n[west.example]\nZONE=7\nENU=Westmarch gate\n[far.example]\nZONE=11\n");
  ASSERT_EQ(gateways.NumGateways(), 3u);
  EXPECT_EQ(gateways.CurGateway(), 2u) << "the closest to six hours west";
  // The realm is looked up by address in Realms.bin, where west.example is listed and east.example
  // is not. An address without a realm answers an empty string, not null.
  EXPECT_STREQ(gateways.Realm(2), "Westmarch");
  EXPECT_STREQ(gateways.Realm(1), "");
  const std::string recorded = Block({"1010", "02", "east.example", "-2", "East", "west.example", "7",
                                      "Westmarch gate", "far.example", "11", "far.example"});
  // Read before any SaveAndUnload: the update itself records the new list together with the zone
  // pick.
  EXPECT_EQ(Stored(GH_GATEWAY_PRODUCT_VALUE), recorded);
  gateways.SetCurGateway(3);
  gateways.SaveAndUnload();

  // A second object shares nothing with the first but the settings, so what it shows has really
  // been stored.
  GHGatewayAccess again;
  again.Load();
  ASSERT_EQ(again.NumGateways(), 3u);
  EXPECT_EQ(again.CurGateway(), 3u);
  EXPECT_STREQ(again.DNS(3), "far.example");
  EXPECT_EQ(again.GMT(3), 11);
  again.SetCurGateway(0);
  again.SetCurGateway(4);
  EXPECT_EQ(again.CurGateway(), 3u) << "out of range changes nothing";
  again.SaveAndUnload();
  // The version "1010" and its NUL take bytes 0 to 4, so the two digits of the current gateway are
  // bytes 5 and 6.
  EXPECT_EQ(Stored(GH_GATEWAY_PRODUCT_VALUE).substr(5, 2), "03");
}

// The ini's version has to be above the stored one: 1005 replaces 1004, while an equal, a lower or
// an empty version leaves the list as it was.
TEST_F(Gateway, OnlyANewerIniReplacesTheList) {
  const struct {
    const char* version;
    bool replaced;
  } cases[] = {{"1005", true}, {"1004", false}, {"1003", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // Stored again for every case, because the accepted 1005 list is recorded over the old one.
    Store(GH_GATEWAY_PRODUCT_VALUE, Block({"1004", "01", "old.example", "6", "Old"}));
    GHGatewayAccess gateways;
    gateways.Load();
    gateways.UpdateGatewaysFromIni((std::string("[Server List Version]\r\nVER=") + c.version +
                                    "\r\n[Server Gateways]\r\n1=new.example\r\n[new.example]\r\nENU=New\r\n")
                                       .c_str());
    EXPECT_STREQ(gateways.DNS(1), c.replaced ? "new.example" : "old.example");
    gateways.SaveAndUnload();
  }
  // The last case was refused, so the settings still hold the 1004 list for this check of an ini
  // with no version at all.
  GHGatewayAccess gateways;
  gateways.Load();
  gateways.UpdateGatewaysFromIni("[Server Gateways]\r\n1=x\r\n[x]\r\n");  // no version section
  EXPECT_STREQ(gateways.DNS(1), "old.example");
  gateways.SaveAndUnload();
}

TEST_F(Gateway, IniEntriesFallBackAndSkipMissingSections) {
  GHGatewayAccess gateways;
  // Lines here end in a bare CR; other tests use LF and CR LF, and all three have to parse.
  // Entries are read as 1, 2, 3 and so on until a number is missing, so 5 is never reached. A
  // skipped entry leaves no gap: entry 3, b.example, becomes gateway 2.
  gateways.UpdateGatewaysFromIni(
      "[Server List Version]\rVER=1001\r[Server Gateways]\r1=a.example\r2=gone.example\r3=b.example\r5=c.example\r"
      "[a.example]\rZONE=3\r[b.example]\rENU=Bee\r[c.example]\rENU=never listed\r");
  ASSERT_EQ(gateways.NumGateways(), 2u) << "a missing section is skipped and 4 ends the list";
  EXPECT_STREQ(gateways.DNS(1), "a.example");
  EXPECT_STREQ(gateways.Name(1), "a.example") << "no ENU: the section name";
  EXPECT_EQ(gateways.GMT(1), 3);
  EXPECT_STREQ(gateways.DNS(2), "b.example");
  EXPECT_STREQ(gateways.Name(2), "Bee");
  EXPECT_EQ(gateways.GMT(2), 0) << "no ZONE: zone 0";
  // Gateways count from 1. Number 0 and numbers past the end answer an empty string or zone 0, so
  // callers get a usable string in either case.
  EXPECT_STREQ(gateways.DNS(0), "");
  EXPECT_STREQ(gateways.Name(3), "");
  EXPECT_EQ(gateways.GMT(3), 0);
  gateways.SaveAndUnload();
}

TEST_F(Gateway, AnObsoleteOverrideIsDeletedAndTheDefaultWritten) {
  // The old list goes under the override value while the product value stays empty. The load has
  // to remove the first and then fill the second from gateways.txt, and both values are checked
  // below.
  Store(GH_GATEWAY_OVERRIDE_VALUE, Block({"999", "01", "old.example", "0", "Old"}));
  GHGatewayAccess gateways;
  gateways.Load();
  ASSERT_EQ(gateways.NumGateways(), 1u);
  EXPECT_STREQ(gateways.DNS(1), "127.0.0.1");
  EXPECT_STREQ(gateways.Name(1), "Local hall");
  EXPECT_STREQ(gateways.Realm(1), "Local");
  EXPECT_EQ(gateways.CurGateway(), 1u);
  EXPECT_EQ(Stored(GH_GATEWAY_OVERRIDE_VALUE), "");
  EXPECT_EQ(Stored(GH_GATEWAY_PRODUCT_VALUE), Block({"1000", "01", "127.0.0.1", "0", "Local hall"}));
  gateways.SaveAndUnload();
  const std::string log = Log();
  EXPECT_NE(log.find("Obsolete gateway list (999) - autodeleting"), std::string::npos);
  EXPECT_NE(log.find("Writing default gateway list"), std::string::npos);
}

TEST_F(Gateway, MissingOrBrokenDataGivesAnEmptyListAndALogLine) {
  const struct {
    const char* what;
    const char* removed;        // a data file taken away
    // The short list ends after the zone: 5 + 3 + 2 + 2 = 12 bytes, with no name and no closing
    // NUL. Its literal is split after each \0 because digits that follow directly would be read as
    // part of the same octal escape. An empty text here means that nothing is stored.
    std::string stored;         // the stored list
    // In the oversized default all eight entries name the one section [a], and each still counts
    // as a gateway. One takes 2 bytes of address, 2 of zone and 121 of name, so the eight need
    // 1000 bytes before the version and the current number are added.
    std::string ini;            // the default list's text
    u32 count;
    const char* logLine;
  } cases[] = {
      {"realms missing", "Data/Global/Realms.bin", "", kDefaultIni, 0, "Realms.bin is missing"},
      {"default missing", "Data/Global/gateways.txt", "", kDefaultIni, 0, "gateways.txt is missing"},
      {"stored list short", nullptr, std::string("1004\0" "01\0" "a\0" "0\0", 12), kDefaultIni, 1,
       "does not fit its layout"},
      {"stored current not two digits", nullptr, Block({"1004", "1", "a", "0", "A"}), kDefaultIni, 1,
       "does not fit its layout"},
      {"default without a version", nullptr, "", "[Server Gateways]\r\n1=x\r\n[x]\r\n", 0,
       "No gateway list could be made"},
      {"default too large", nullptr, "",
       "[Server List Version]\nVER=1000\n[Server Gateways]\n1=a\n2=a\n3=a\n4=a\n5=a\n6=a\n7=a\n8=a\n[a]\nENU=" +
           std::string(120, 'n') + "\n",
       0, "would not fit - update refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Forget();
    GhLogControl(1, 0);
    // Both data files are written anew for each case, since an earlier case may have deleted one
    // or changed the default list.
    Data("Data/Global/Realms.bin", Block({"127.0.0.1", "Local"}));
    Data("Data/Global/gateways.txt", c.ini);
    if (c.removed) NoData(c.removed);
    if (!c.stored.empty()) Store(GH_GATEWAY_PRODUCT_VALUE, c.stored);
    GHGatewayAccess gateways;
    gateways.Load();
    EXPECT_EQ(gateways.NumGateways(), c.count);
    // The two broken stored lists do not leave the client without gateways: the loader drops them
    // and takes the default, hence 127.0.0.1. The other cases break the data files themselves, so
    // there is nothing to fall back on.
    EXPECT_STREQ(gateways.DNS(1), c.count ? "127.0.0.1" : "");
    gateways.SaveAndUnload();
    EXPECT_NE(Log().find(c.logLine), std::string::npos) << Log();
  }
}

// The sample kit's default list and realms, whole and in its broken sets.
TEST(GatewayKit, TheKitsListNamesTheLocalHallAndItsBreaksGiveNone) {
  // The names in the first column tell MakeSampleData which part of the kit to leave broken; the
  // empty name gives the whole kit.
  const struct {
    const char* broken;
    u32 count;
    const char* logLine;
  } cases[] = {{"", 2, "Writing default gateway list"},
               {"realms-missing", 0, "Realms.bin is missing"},
               {"gateways-short", 0, "Gateway list (1000) is not usable"}};
  setenv("TZ", "XXX0", 1);
  tzset();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.broken);
    vqtest::TempDir dir;
    std::string why;
    ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", dir.Path() + "/kit", &why, c.broken)) << why;
    FileSystemStart(0, 0);
    HKARCHIVE archive = nullptr;
    // No base path is set here, so the list and the realms come out of the opened archive instead
    // of loose files. It has to stay open until the load is done.
    ASSERT_TRUE(KFileOpenArchive(PlatHostToGamePath(dir.Path() + "/kit/vqdata.yaq").c_str(), 0, 0, &archive));
    Forget();
    GhLogControl(1, 0);
    GHGatewayAccess gateways;
    gateways.Load();
    EXPECT_EQ(gateways.NumGateways(), c.count);
    if (c.count) {
      EXPECT_STREQ(gateways.DNS(1), "127.0.0.1");
      EXPECT_STREQ(gateways.Name(1), "Local hall");
      EXPECT_STREQ(gateways.Realm(1), "Local");
      EXPECT_STREQ(gateways.DNS(2), "127.0.0.2");
      EXPECT_STREQ(gateways.Name(2), "Second hall");
      EXPECT_STREQ(gateways.Realm(2), "Local");
    }
    gateways.SaveAndUnload();
    KLogFlushAll();
    EXPECT_NE(vqtest::ReadText(PlatPathToHost(GhLogPath())).find(c.logLine), std::string::npos);
    Forget();
    KFileCloseArchive(archive);
    KFileDestroy();
  }
  unsetenv("TZ");
  tzset();
}

TEST(GatewayIni, SectionsAndKeysAreFoundWithoutRegardToCase) {
  // The text mixes CR LF, LF and a bare CR, and its first section name is longer than the one
  // searched for.
  const char text[] = "[Server Gateways Extra]\r\n1=first\n[other]\rver=7\r\n2=two\n";
  const char* body = GHGatewayAccess::FindSection(text, "server gateways");
  ASSERT_NE(body, nullptr) << "a longer section name that begins with the name matches";
  // The body begins on the line after the header. Neither a body nor a value is cut off at its
  // end, so the checks compare a fixed number of characters.
  EXPECT_EQ(std::string(body, 7), "1=first");
  EXPECT_EQ(GHGatewayAccess::FindKey(body, "2"), nullptr) << "the key search stops at the next section";
  const char* other = GHGatewayAccess::FindSection(text, "OTHER");
  ASSERT_NE(other, nullptr);
  const char* value = GHGatewayAccess::FindKey(other, "VER");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, '7');
  EXPECT_EQ(std::string(GHGatewayAccess::FindKey(other, "2"), 3), "two");
  EXPECT_EQ(GHGatewayAccess::FindSection(text, "missing"), nullptr);
  // Here and in the last check the text ends in the middle of a possible match; the search must
  // stop at its NUL and answer null.
  EXPECT_EQ(GHGatewayAccess::FindSection("[trunc", "truncated"), nullptr);
  EXPECT_EQ(GHGatewayAccess::FindKey("ab", "abc"), nullptr);
}

}  // namespace
