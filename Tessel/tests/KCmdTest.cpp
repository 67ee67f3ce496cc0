/*
 * Feeds whole command lines to the parser and compares all that a parse leaves behind: the
 * variables it filled, the words it handed to the extra callback and the errors it reported. The
 * parser's option table is global, so the fixture empties it around every test, and tests that
 * need a second set empty it themselves before registering again. The callbacks append to
 * file-level strings, which have to be cleared between parses for exact comparison to work. Two
 * tests use a standard option set; the others register their own to look at positional arguments,
 * value callbacks and registration checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatError.h"
#include "Platform/PlatProcess.h"
#include "Tessel/KCmd.h"
#include "Tessel/KErr.h"
#include "VqTest.h"

namespace {

// What a parse left behind: the variables of the standard option set, the
// words the extra callback got and the errors reported.
struct Vars {
  u32 a, b, c, x, q, w, debug, verbose, n;
  i32 s;
  char name[32];
  // Eight bytes leave room for seven characters and the terminator, so "-window:abcdefghij" has to
  // end up as "abcdefg".
  char window[8];
};
Vars gVars;
std::string gExtra;
std::string gErrors;

BOOL Extra(const char* word) {
  gExtra += std::string("[") + word + "]";
  // A zero return ends the parse and makes it fail. In "one stop -a" the -a is therefore never
  // reached and a stays 0.
  return std::strcmp(word, "stop") != 0;
}

void Error(const CMDERROR* e) {
  char code[16];
  std::snprintf(code, sizeof(code), "%x", e->code);
  // The message brings its own newline, so none is added here and the expected strings end in one.
  gErrors += std::string(code) + "|" + e->text + "|" + e->message;
}

// The ASSERT macros return from this function only, not from the test that called it, and they
// need it to return void.
void RegisterStandardSet() {
  std::memset(&gVars, 0, sizeof(gVars));
  // All ones print as -1 in the snapshot, which tells "never touched" from the 0 of "-q" and the 8
  // of "-q+". It also shows that the parser writes the whole variable, since none of the other one
  // bits survive.
  gVars.q = 0xFFFFFFFF;
  ASSERT_TRUE(KCmdRegisterArg(KCMD_SWITCH, 1, "a", &gVars.a, 4, 1, 1, nullptr));
  ASSERT_TRUE(KCmdRegisterArg(KCMD_SWITCH, 2, "b", &gVars.b, 4, 2, 2, nullptr));
  // The values 1, 2 and 4 differ so that a mix-up between neighbouring switches shows: "/abcx" has
  // to give a1 b2 c4 x1.
  ASSERT_TRUE(KCmdRegisterArg(KCMD_SWITCH, 3, "c", &gVars.c, 4, 4, 4, nullptr));
  ASSERT_TRUE(KCmdRegisterArg(KCMD_SWITCH, 4, "x", &gVars.x, 4, 1, 1, nullptr));
  // KCMD_DEFAULT_ON turns the meaning of the bare switch round: "-q" stores 0 and "-q+" stores 8.
  ASSERT_TRUE(KCmdRegisterArg(KCMD_SWITCH | KCMD_DEFAULT_ON, 5, "q", &gVars.q, 4, 8, 8, nullptr));
  ASSERT_TRUE(KCmdRegisterArg(KCMD_SWITCH, 6, "w", &gVars.w, 4, 1, 1, nullptr));
  ASSERT_TRUE(KCmdRegisterArg(KCMD_STRING, 7, "window", gVars.window, sizeof(gVars.window), 0, 0, nullptr));
  ASSERT_TRUE(KCmdRegisterArg(KCMD_SWITCH | KCMD_CASE_SENSITIVE, 8, "Debug", &gVars.debug, 4, 1, 1, nullptr));
  // For this reason each case below that sets a expects v1 as well.
  ASSERT_TRUE(KCmdRegisterArg(KCMD_SWITCH, 1, "verbose", &gVars.verbose, 4, 1, 1, nullptr));  // shares a's id
  ASSERT_TRUE(KCmdRegisterArg(KCMD_NUMBER, 10, "n", &gVars.n, 4, 0, 0, nullptr));
  ASSERT_TRUE(KCmdRegisterArg(KCMD_NUMBER | KCMD_SIGNED, 11, "s", &gVars.s, 4, 0, 0, nullptr));
  ASSERT_TRUE(KCmdRegisterArg(KCMD_STRING, 12, "name", gVars.name, sizeof(gVars.name), 0, 0, nullptr));
}

// Putting every variable into one string means that each case also proves which options were left
// alone.
std::string Snapshot() {
  char text[256];
  std::snprintf(text, sizeof(text), "a%u b%u c%u x%u q%d w%u D%u v%u n%u s%d name'%s' window'%s'", gVars.a, gVars.b,
                gVars.c, gVars.x, static_cast<int>(gVars.q), gVars.w, gVars.debug, gVars.verbose, gVars.n, gVars.s,
                gVars.name, gVars.window);
  return text;
}

class KCmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KCmdDestroy();
    gExtra.clear();
    gErrors.clear();
    previous_ = PlatGetCurrentFolder();
    // The command lines name their response files without a folder, so the temporary one has to be
    // the current one.
    ASSERT_TRUE(PlatSetCurrentFolder(dir_.Path().c_str()));
  }
  void TearDown() override {
    // The fixture's members are destroyed after TearDown, so the process leaves the temporary
    // folder before dir_ goes away.
    PlatSetCurrentFolder(previous_.c_str());
    KCmdDestroy();
  }
  vqtest::TempDir dir_;
  std::string previous_;
};

const char kUntouched[] = "a0 b0 c0 x0 q-1 w0 D0 v0 n0 s0 name'' window''";

TEST_F(KCmdTest, CommandLinesFillTheirOptions) {
  // The quotes keep "@literal" from being read as another response file, so it reaches the extra
  // callback as a plain word.
  vqtest::WriteText(dir_ / "plain.rsp", "-a -n 7 \"@literal\"\r\n");
  // The nested file sits between two switches to show that parsing goes on behind it: the result
  // is b2, s-3 and then c4.
  vqtest::WriteText(dir_ / "outer.rsp", "-b @inner.rsp -c");
  vqtest::WriteText(dir_ / "inner.rsp", "-s=-3");
  // The file names itself, so only the parser's limit on nesting ends the parse. The -a in front
  // of the name has taken effect by then.
  vqtest::WriteText(dir_ / "loop.rsp", "-a @loop.rsp");
  struct Case {
    const char* line;
    BOOL result;
    const char* vars;  // null: as untouched
    const char* extra;
    const char* errors;
  } cases[] = {
      // Runs of switches in one word, '+' and '-' after a switch.
      {"-c -ab+c-", 1, "a1 b2 c0 x0 q-1 w0 D0 v1 n0 s0 name'' window''", "", ""},
      {"/abcx", 1, "a1 b2 c4 x1 q-1 w0 D0 v1 n0 s0 name'' window''", "", ""},
      {"-q", 1, "a0 b0 c0 x0 q0 w0 D0 v0 n0 s0 name'' window''", "", ""},
      {"-q+", 1, "a0 b0 c0 x0 q8 w0 D0 v0 n0 s0 name'' window''", "", ""},
      // Options sharing an id share the value.
      {"-verbose", 1, "a1 b0 c0 x0 q-1 w0 D0 v1 n0 s0 name'' window''", "", ""},
      // Numbers after '=' or ':', in the next word, with a base prefix, saturating.
      {"-n=5", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n5 s0 name'' window''", "", ""},
      {"-n 5", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n5 s0 name'' window''", "", ""},
      {"/n:0x10", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n16 s0 name'' window''", "", ""},
      {"-n010", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n8 s0 name'' window''", "", ""},
      {"-n=-1", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n4294967295 s0 name'' window''", "", ""},
      {"-n99999999999 -s=-99999999999", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n4294967295 s-2147483648 name'' window''", "",
       ""},
      {"-s \"-12\"", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n0 s-12 name'' window''", "", ""},
      {"-n5a", 1, "a1 b0 c0 x0 q-1 w0 D0 v1 n5 s0 name'' window''", "", ""},
      // The longest name that prefixes the word wins; strings take the rest and are cut to their variable.
      {"-window=main", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n0 s0 name'' window'main'", "", ""},
      {"-wx", 1, "a0 b0 c0 x1 q-1 w1 D0 v0 n0 s0 name'' window''", "", ""},
      {"-WINDOWs", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n0 s0 name'' window's'", "", ""},
      {"-window:abcdefghij", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n0 s0 name'' window'abcdefg'", "", ""},
      {"-Debug", 1, "a0 b0 c0 x0 q-1 w0 D1 v0 n0 s0 name'' window''", "", ""},
      {"-debug", 0, nullptr, "", "85100065|-debug|Invalid argument: -debug\n"},
      // Quoted words and separators.
      {"-name \"two words\"", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n0 s0 name'two words' window''", "", ""},
      {"\"-a\" '", 1, nullptr, "[-a][']", ""},
      {"-a,-b;-c\t-n\r\n4\x1A", 1, "a1 b2 c4 x0 q-1 w0 D0 v1 n4 s0 name'' window''", "", ""},
      {"-name\"quoted value\"", 1, "a0 b0 c0 x0 q-1 w0 D0 v0 n0 s0 name'quoted value' window''", "", ""},
      // A value-taking option waits for the next word only.
      {"-name", 1, nullptr, "", ""},
      {"-n -a 5", 1, "a1 b0 c0 x0 q-1 w0 D0 v1 n0 s0 name'' window''", "[5]", ""},
      // Unknown options and words no one takes.
      {"-a -zz -b", 0, "a1 b0 c0 x0 q-1 w0 D0 v1 n0 s0 name'' window''", "", "85100065|-zz|Invalid argument: -zz\n"},
      {"-", 0, nullptr, "", "85100065|-|Invalid argument: -\n"},
      {"one stop -a", 0, nullptr, "[one][stop]", ""},
      // Response files.
      {"@plain.rsp", 1, "a1 b0 c0 x0 q-1 w0 D0 v1 n7 s0 name'' window''", "[@literal]", ""},
      {"@outer.rsp", 1, "a0 b2 c4 x0 q-1 w0 D0 v0 n0 s-3 name'' window''", "", ""},
      {"-a @missing.rsp", 0, "a1 b0 c0 x0 q-1 w0 D0 v1 n0 s0 name'' window''", "",
       "6e|missing.rsp|Unable to open response file: missing.rsp\n"},
      {"@.", 0, nullptr, "", "6e|.|Unable to open response file: .\n"},
      {"@loop.rsp", 0, "a1 b0 c0 x0 q-1 w0 D0 v1 n0 s0 name'' window''", "",
       "85100065|loop.rsp|Response files nest too deeply: loop.rsp\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Every case starts from a fresh table and fresh variables, so the order of the cases doesn't
    // matter.
    KCmdDestroy();
    RegisterStandardSet();
    gExtra.clear();
    gErrors.clear();
    // Cleared so that a code left by an earlier case can't satisfy the check at the end.
    KErrSetLastError(0);
    EXPECT_EQ(KCmdProcessCommandLine(c.line, 0, Extra, Error), c.result);
    EXPECT_EQ(Snapshot(), c.vars ? c.vars : kUntouched);
    EXPECT_EQ(gExtra, c.extra);
    EXPECT_EQ(gErrors, c.errors);
    if (*c.errors) {
      // The conversion stops at the first '|', so "6e|missing.rsp|..." gives 0x6e, the code that
      // must also be the last error. A parse stopped by the extra callback reports no text and is
      // not checked here.
      EXPECT_EQ(KErrGetLastError(), std::stoul(c.errors, nullptr, 16));
    }
  }
}

TEST_F(KCmdTest, TheFirstWordIsDroppedOnRequestAndStrayWordsFailWithoutExtraCallback) {
  RegisterStandardSet();
  // The quoted path counts as one word in spite of its space. If it were split, "Files\game.exe"
  // would turn up in gExtra.
  EXPECT_TRUE(KCmdProcessCommandLine("\"C:\\Program Files\\game.exe\" -a", 1, Extra, Error));
  EXPECT_EQ(gExtra, "");
  EXPECT_EQ(gVars.a, 1u);
  // With no extra callback to take it, a stray word is an error instead of an extra word.
  EXPECT_FALSE(KCmdProcessCommandLine("game.exe", 0, nullptr, Error));
  EXPECT_EQ(gErrors, "85100065|game.exe|Invalid argument: game.exe\n");
  // A blank line has no first word to drop, and that is no failure.
  EXPECT_TRUE(KCmdProcessCommandLine("  ", 1, nullptr, nullptr));
  KErrSetLastError(0);
  EXPECT_FALSE(KCmdProcessCommandLine(nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
}

TEST_F(KCmdTest, PositionalArgumentsFillInOrder) {
  char src[16] = "";
  u32 count = 0;
  ASSERT_TRUE(KCmdRegisterArg(KCMD_STRING | KCMD_REQUIRED_ARG, 1, "src", src, sizeof(src), 0, 0, nullptr));
  ASSERT_TRUE(KCmdRegisterArg(KCMD_NUMBER | KCMD_OPTIONAL_ARG, 2, "count", &count, 4, 0, 0, nullptr));
  KErrSetLastError(0);
  // A required argument that comes after an optional one is refused.
  EXPECT_FALSE(KCmdRegisterArg(KCMD_STRING | KCMD_REQUIRED_ARG, 3, "dst", nullptr, 0, 0, 0, nullptr));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  // A switch may be registered without a variable; here it only has to be recognised.
  ASSERT_TRUE(KCmdRegisterArg(KCMD_SWITCH, 4, "f", nullptr, 0, 1, 1, nullptr));

  // The switch between the words takes no position: "in.txt" goes to src, "0x20" to count as 32,
  // and "more" finds no argument left and goes to the extra callback.
  EXPECT_TRUE(KCmdProcessCommandLine("in.txt -f 0x20 more", 0, Extra, Error));
  EXPECT_STREQ(src, "in.txt");
  EXPECT_EQ(count, 32u);
  EXPECT_EQ(gExtra, "[more]");

  KCmdDestroy();
  ASSERT_TRUE(KCmdRegisterArg(KCMD_STRING | KCMD_REQUIRED_ARG, 1, "src", src, sizeof(src), 0, 0, nullptr));
  ASSERT_TRUE(KCmdRegisterArg(KCMD_SWITCH, 4, "f", nullptr, 0, 1, 1, nullptr));
  KErrSetLastError(0);
  // A switch doesn't fill a positional argument, so src is still missing when the line ends. The
  // error then names the argument, as there is no word to name.
  EXPECT_FALSE(KCmdProcessCommandLine("-f", 0, Extra, Error));
  EXPECT_EQ(KErrGetLastError(), KERR_CMDLINE_B);
  EXPECT_EQ(gErrors, "8510006d|src|The syntax of the command is incorrect.\n");
}

std::string gCallbacks;
// Logs each call as name=value:text; and refuses just the value 13.
BOOL Refuse(const CMDPARAMS* p, const char* text) {
  gCallbacks += std::string(p->name) + "=" + std::to_string(p->value) + ":" + text + ";";
  return p->value != 13;
}

TEST_F(KCmdTest, CallbacksSeeTheValueAndCanRefuseIt) {
  const CMDOPTION table[] = {{KCMD_NUMBER, 1, "level", Refuse}, {KCMD_SWITCH, 2, "fast", Refuse}};
  ASSERT_TRUE(KCmdRegisterOptions(table, 2));
  // The number ends at the 'f', and the rest of the word is parsed as another switch. The text
  // given to the number's callback still runs to the end of the word, "12fast", while the switch
  // gets an empty one.
  EXPECT_TRUE(KCmdProcessCommandLine("-level=12fast", 0, nullptr, Error));
  EXPECT_EQ(gCallbacks, "level=12:12fast;fast=1:;");
  gCallbacks.clear();
  // The refusal stops the parse before -fast and makes it fail, yet nothing is passed to the error
  // callback.
  EXPECT_FALSE(KCmdProcessCommandLine("-level 13 -fast", 0, nullptr, Error));
  EXPECT_EQ(gCallbacks, "level=13:13;");
  EXPECT_EQ(gErrors, "");
}

TEST_F(KCmdTest, RegistrationChecksItsArguments) {
  u32 word = 0;
  u16 half = 0xAAAA;
  // Names may have 15 characters but not 16. A switch is refused a 2-byte variable that a number
  // accepts, and the nameless rows pass only for a positional argument.
  struct Case {
    u32 flags;
    const char* name;
    void* variable;
    u32 size;
    BOOL ok;
  } cases[] = {
      {KCMD_SWITCH, "fifteen-chars-x", &word, 4, 1},
      {KCMD_SWITCH, "sixteen-chars-xy", &word, 4, 0},
      {KCMD_SWITCH, "half", &half, 2, 0},
      {KCMD_NUMBER, "half", &half, 2, 1},
      {KCMD_STRING, "", nullptr, 0, 0},
      {KCMD_STRING, nullptr, nullptr, 0, 0},
      {KCMD_NUMBER, "nothing", nullptr, 4, 0},
      {KCMD_STRING | KCMD_OPTIONAL_ARG, nullptr, nullptr, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    KErrSetLastError(0);
    EXPECT_EQ(KCmdRegisterArg(c.flags, 9, c.name, c.variable, c.size, 1, 1, nullptr), c.ok);
    EXPECT_EQ(KErrGetLastError(), c.ok ? 0u : PLAT_ERROR_INVALID_PARAMETER);
  }
  // A 2-byte number variable takes the low two bytes of the value.
  EXPECT_TRUE(KCmdProcessCommandLine("-half=0x12345", 0, nullptr, nullptr));
  EXPECT_EQ(half, 0x2345);

  const CMDOPTION table[] = {{KCMD_SWITCH, 1, "good", nullptr}, {KCMD_SWITCH, 2, "", nullptr}};
  // The call fails on the empty name in the second row, but the first row stays registered, as the
  // successful parse of "-good" shows.
  EXPECT_FALSE(KCmdRegisterOptions(table, 2));
  EXPECT_FALSE(KCmdRegisterOptions(nullptr, 1));
  EXPECT_TRUE(KCmdProcessCommandLine("-good", 0, nullptr, nullptr));
  EXPECT_TRUE(KCmdUnregisterArg(1));
  // The id is gone after the first removal, so a second one fails and "-good" becomes an unknown
  // option.
  EXPECT_FALSE(KCmdUnregisterArg(1));
  EXPECT_FALSE(KCmdProcessCommandLine("-good", 0, nullptr, nullptr));
}

}  // namespace
