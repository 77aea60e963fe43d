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

// A display that accepts the sync; when it honours it, each present waits 16 ms for it.
class SyncingBackend : public plat::HeadlessBackend {
 public:
  bool honoursSync = true;
  bool syncOn = false;
  bool SetVSync(bool on) override {
    syncOn = on;
    return true;
  }
  void Present(const uint32_t* pixels, int width, int height,
               const plat::FrameArea& changed) override {
    HeadlessBackend::Present(pixels, width, height, changed);
    if (syncOn && honoursSync) Sleep(16);
  }
};

// The platform on a SyncingBackend.
class SyncingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::UseBackend(&sb);
    plat::InitPlatform();
  }
  void TearDown() override {
    plat::ShutdownPlatform();
    plat::UseBackend(nullptr);
  }
  SyncingBackend sb;
};
