/*
 * Checks how settings are read from an INI file, how message boxes are answered without a user,
 * and where the platform's folders lie. The INI lookups run against a small hand-written file with
 * mixed case, repeats and odd values. The message box test switches on quiet mode and a script
 * that outlast a single call, and puts both back at its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/PlatDebug.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatIni.h"
#include "Platform/PlatMsgBox.h"
#include "VqTest.h"

namespace {

TEST(PlatIni, ReadsLikeTheProfileFunctions) {
  vqtest::TempDir dir;
  std::string ini = dir / "t.ini";
  vqtest::WriteText(ini,
                    "; comment\r\n[Video]\r\n  Gamma = 120 \r\nwindow=1\r\nquoted=\"a b\"\r\nneg=-5x\r\n"
                    "word=abc\r\nempty=\r\ngamma=999\r\n[video]\nlate=1\n[Other]\nGamma=7\n");
  struct IntCase {
    const char* section;
    const char* key;
    int def;
    u32 want;
  } ints[] = {
      {"VIDEO", "GAMMA", 0, 120},  // the first match wins
      {"video", "Window", 0, 1},
      {"Video", "neg", 0, static_cast<u32>(-5)},
      {"Video", "word", 3, 0},     // no digits: 0, not the default
      {"Video", "empty", 3, 3},    // empty: the default
      {"Video", "missing", 9, 9},
      {"Video", "late", 0, 1},     // a repeated section is read too
      {"Other", "gamma", 0, 7},
      {"Nope", "gamma", 4, 4},
  };
  for (const IntCase& c : ints)
    EXPECT_EQ(PlatIniGetInt(c.section, c.key, c.def, ini.c_str()), c.want) << c.section << "." << c.key;

  char buf[8];
  // The stored text is five characters with its quotes; they are removed, and the returned count
  // of 3 leaves out the terminator.
  EXPECT_EQ(PlatIniGetString("video", "quoted", "", buf, sizeof(buf), ini.c_str()), 3u);
  EXPECT_STREQ(buf, "a b");
  EXPECT_EQ(PlatIniGetString("Video", "Gamma", "", buf, 3, ini.c_str()), 2u);  // cut to size - 1
  EXPECT_STREQ(buf, "12");
  // The blanks at the end of the default are dropped too, so 4 characters come back and not 6.
  EXPECT_EQ(PlatIniGetString("Video", "none", "dflt  ", buf, sizeof(buf), ini.c_str()), 4u);
  EXPECT_STREQ(buf, "dflt");
  EXPECT_EQ(PlatIniGetInt("Video", "Gamma", 5, (dir / "missing.ini").c_str()), 5u);
}

TEST(PlatMsgBox, AnswersTheDefaultButtonOrTheScript) {
  PlatSetMessageBoxQuiet(true);
  struct Case {
    u32 style;
    int answer;
  } cases[] = {
      {PLAT_MB_OK, PLAT_IDOK},
      {PLAT_MB_OKCANCEL, PLAT_IDOK},
      {PLAT_MB_YESNOCANCEL | PLAT_MB_DEFBUTTON2, PLAT_IDNO},
      {PLAT_MB_RETRYCANCEL | PLAT_MB_DEFBUTTON2, PLAT_IDCANCEL},
      {PLAT_MB_ABORTRETRYIGNORE | PLAT_MB_DEFBUTTON3, PLAT_IDIGNORE},
  };
  for (const Case& c : cases) EXPECT_EQ(PlatMessageBox("t", "c", c.style), c.answer) << c.style;

  std::string seen;
  // The script holds a reference to seen, so it has to be removed before this test returns.
  PlatSetMessageBoxScript([&](const std::string& text, const std::string&, u32) {
    seen = text;
    return PLAT_IDRETRY;
  });
  PlatDebugCapture capture;
  EXPECT_EQ(PlatMessageBox("Insert disk", "Game", PLAT_MB_RETRYCANCEL), PLAT_IDRETRY);
  EXPECT_EQ(seen, "Insert disk");
  EXPECT_NE(capture.Text().find("Insert disk"), std::string::npos);
  PlatSetMessageBoxScript(nullptr);
  PlatSetMessageBoxQuiet(false);
}

TEST(PlatFolders, OneRootHoldsAllPersistentState) {
  vqtest::TempRoot root;
  for (PlatFolder f : {PLAT_FOLDER_CONFIG, PLAT_FOLDER_DATA, PLAT_FOLDER_SAVE, PLAT_FOLDER_STATE})
    EXPECT_EQ(PlatGetFolder(f).rfind(root.Path(), 0), 0u) << f;
  EXPECT_EQ(PlatGetFolder(PLAT_FOLDER_INSTALL), root.Install());
  EXPECT_NE(PlatGetFolder(PLAT_FOLDER_EXE).find('/'), std::string::npos);
}

}  // namespace
