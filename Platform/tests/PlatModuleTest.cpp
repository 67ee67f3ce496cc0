// Built-in modules by name: the board library's table, names without regard
// to case, what a missing module or symbol answers, and the test seam.
#include <gtest/gtest.h>

#include <string>

#include "Platform/PlatError.h"
#include "Platform/PlatGlide.h"
#include "Platform/PlatModule.h"

namespace {

TEST(PlatModule, NamesLoadTheirTablesAndOthersNothing) {
  PlatModuleHandle m = PlatModuleLoad("glide3x.dll");
  ASSERT_NE(m, nullptr);
  // The same handle comes back whatever the case of the name.
  EXPECT_EQ(PlatModuleLoad("GLIDE3X.DLL"), m);
  EXPECT_EQ(m->count, 45u);
  for (u32 i = 0; i < m->count; ++i) EXPECT_EQ(PlatModuleSymbol(m, m->exports[i].name), m->exports[i].address);
  EXPECT_NE(PlatModuleSymbol(m, "_grDrawPoint@4"), nullptr);
  // The number after the @ is part of the symbol's name, so the same function with another suffix
  // is not found.
  EXPECT_EQ(PlatModuleSymbol(m, "_grDrawPoint@8"), nullptr);
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_PROC_NOT_FOUND);
  for (const char* name : {"glide2x.dll", "", "glide3x.dll.bak"}) {
    // Clearing the error first makes sure that the code checked below was set by this load and not
    // by an earlier one.
    PlatSetLastError(0);
    EXPECT_EQ(PlatModuleLoad(name), nullptr) << name;
    EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_MOD_NOT_FOUND) << name;
  }
  EXPECT_EQ(PlatModuleLoad(nullptr), nullptr);
  EXPECT_TRUE(PlatModuleFree(m));
  EXPECT_FALSE(PlatModuleFree(nullptr));
}

TEST(PlatModule, AnOverrideStandsForTheModuleUntilRemoved) {
  static int marker = 0;
  // Being static, these tables stay valid for as long as an override may point at them.
  static const PlatModuleExport one[] = {{"_grFinish@0", &marker}};
  static const PlatModuleTable mine = {"glide3x.dll", one, 1};
  // A table without a name hides the module, so loading it fails. That differs from passing a null
  // table, which removes the override and brings the built-in module back.
  static const PlatModuleTable hidden = {nullptr, nullptr, 0};
  PlatModuleOverride("Glide3x.dll", &mine);
  EXPECT_EQ(PlatModuleSymbol(PlatModuleLoad("glide3x.dll"), "_grFinish@0"), &marker);
  // An override replaces the whole table: symbols it does not list are not looked up in the
  // built-in one.
  EXPECT_EQ(PlatModuleSymbol(PlatModuleLoad("glide3x.dll"), "_grGlideInit@0"), nullptr);
  PlatModuleOverride("glide3x.dll", &hidden);
  EXPECT_EQ(PlatModuleLoad("glide3x.dll"), nullptr);
  PlatModuleOverride("glide3x.dll", nullptr);
  EXPECT_EQ(PlatModuleLoad("glide3x.dll"), PlatGlideModule());
}

}  // namespace
