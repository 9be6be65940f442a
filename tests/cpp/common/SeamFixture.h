// Puts the device library into recording mode for one test.
#ifndef ZYRA_TESTS_SEAMFIXTURE_H
#define ZYRA_TESTS_SEAMFIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qxdll_seam.h"

// Each test runs with the seam recording: SetUp switches it on and TearDown switches it off, so
// only calls made inside the test body are seen.
class SeamTest : public ::testing::Test {
protected:
    void SetUp() override { qxdll_seam_Enable(1); }
    void TearDown() override { qxdll_seam_Enable(0); }

    // Reads the recorded count once, sizes the vector to it, then fills each entry by index, so
    // the calls keep the order in which they were made.
    static std::vector<QxSeamCall> Calls() {
        std::vector<QxSeamCall> calls(static_cast<size_t>(qxdll_seam_CallCount()));
        for (size_t i = 0; i < calls.size(); ++i) qxdll_seam_GetCall(static_cast<int32_t>(i), &calls[i]);
        return calls;
    }
    static std::vector<std::string> Functions() {
        std::vector<std::string> names;
        for (const auto& call : Calls()) names.emplace_back(call.function);
        return names;
    }
    // Keeps only the calls whose function name equals `function`, compared with strcmp, and keeps
    // their recorded order.
    static std::vector<QxSeamCall> CallsOf(const char* function) {
        std::vector<QxSeamCall> found;
        for (const auto& call : Calls())
            if (std::strcmp(call.function, function) == 0) found.push_back(call);
        return found;
    }
    // An engine that runs, and a device on it with id `id`.
    static void EngineRunsWithDevice(int id = 3) {
        // With both checks answering 1, the library and the engine process look like they are
        // running; "deviceId" is the id that later device-id reads report.
        qxdll_seam_SetDefaultResult("qxdll_IsQxLibRunning", 1);
        qxdll_seam_SetDefaultResult("qxdll_IsProcessRunning", 1);
        qxdll_seam_SetValue("deviceId", id);
    }
};

#endif
