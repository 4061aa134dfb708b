// Test fixture that starts the probe program and finds its window and result edit.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "e2eDriver.h"
#include "e2eProbeIds.h"

// Gives each test a probe process of its own. SetUp goes from process to window to result edit, as
// each step needs the one before.
class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        probe_ = std::make_unique<e2e::Process>(e2e::Process::start(e2e::programFromEnvironment("E2E_PROBE_EXE")));
        window_ = e2e::waitForTopWindow(probe_->id(), probe::kWindowClass, probe::kWindowTitle);
        result_ = e2e::child(window_, probe::kResultEdit);
    }
    void TearDown() override
    {
        // Skipped when the probe has already ended; otherwise it must close with exit code 0.
        if (probe_->running()) {
            PostMessageA(window_, WM_CLOSE, 0, 0);
            EXPECT_EQ(0u, probe_->waitForExit());
        }
    }
    std::unique_ptr<e2e::Process> probe_;
    HWND window_ = nullptr;
    HWND result_ = nullptr;
};
