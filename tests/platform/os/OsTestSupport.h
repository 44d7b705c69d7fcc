#pragma once
// The os tests use the shared temporary folder, environment and whole-file helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace kb::os::test {

using kb::test::ScopedEnv;
using kb::test::slurp;
using kb::test::spit;
using kb::test::TempDir;

}  // namespace kb::os::test
