// The local service's realm "Europa" for the front end's tests: a store in
// a folder of the test's with the account ana, and the realm's shared state.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "net/Hall/HallRealm.h"
#include "net/Hall/HallStore.h"
#include "net/Hall/HallTicket.h"

namespace launchtest {

inline void OpenTestRealm(const std::string& dir, HallStore* store, HallRealmShared* shared) {
  std::string error;
  EXPECT_TRUE(store->Open(dir + "/hall", &error)) << error;
  EXPECT_TRUE(store->AddAccount("ana", "Hidden42", &error)) << error;
  EXPECT_TRUE(HallLoadSecret(dir + "/hall", shared->secret, &error)) << error;
  shared->store = store;
  shared->realm = "Europa";
  shared->log = [](const std::string&) {};
}

}  // namespace launchtest
