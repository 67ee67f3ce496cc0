// The sample data folder the vqscene tests draw over, made once a program.
#pragma once

#include "VqTest.h"

namespace scenetest {

const vqtest::TempDir& SampleData();

}  // namespace scenetest
