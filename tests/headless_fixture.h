// A test fixture that runs the platform on the headless backend: no window, injected input,
// virtual time. Each test starts with no input pending and no display open.
#pragma once
#include <gtest/gtest.h>

#include "platform/backend_headless.h"
#include "platform/display.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/platform.h"

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseBackend(&hb);
    plat::InitPlatform();
    plat::ResetInput();
    plat::SetDefaultImageFlags(0);  // as in a fresh program: no display opened yet
  }
  void TearDown() override {
    plat::ShutdownPlatform();
    plat::UseBackend(nullptr);
  }
  plat::HeadlessBackend hb;
};
