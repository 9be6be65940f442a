// File logs end to end: an engine run in-process at 1 ms cycles, configured
// and read through the native client (Log, CoreMotion), and the files it
// writes read back here.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine.h"
#include "le.h"
#include "machine.h"
#include "standard_modules.h"
#include "test_engine.h"
#include "zyraApi/CoreMotion.h"
#include "zyraApi/CoreMotionLogIO.h"
#include "zyraApi/Log.h"

namespace zyra::test {
namespace {

namespace fs = std::filesystem;
using namespace zyraApi;

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::vector<std::string> split(const std::string& line, const std::string& delim) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t next = line.find(delim, at);
        out.push_back(line.substr(at, next - at));
        if (next == std::string::npos) return out;
        at = next + delim.size();
    }
}

class LogFiles : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<TestEngine>("lg");
        engine::registerStandardModules(engine_->engine(), {/*manualMotion=*/false});
        ASSERT_TRUE(engine_->start());
        ASSERT_EQ(api_.CreateDevice(""), 0);
        log_ = std::make_unique<Log>(&api_);
        core_ = std::make_unique<CoreMotion>(&api_);
        dir_ = fs::temp_directory_path() / ("zyra_log_" + std::to_string(getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override {
        log_.reset();
        core_.reset();
        api_.CloseDevice();
        engine_.reset();
        fs::remove_all(dir_);
    }

    void setPath(uint32_t channel, const std::string& dir, const std::string& name) {
        LogFilePathA path;
        std::snprintf(path.dirPath, sizeof path.dirPath, "%s", dir.c_str());
        std::snprintf(path.fileName, sizeof path.fileName, "%s", name.c_str());
        ASSERT_EQ(log_->SetLogFilePath(channel, &path), 0);
    }
    // Axes 0 and 1: command position and feedback velocity.
    void logTwoAxes(uint32_t channel) {
        CoreMotionLogInput input;
        input.axisSelection.axisCount = 2;
        input.axisSelection.axis[0] = 0;
        input.axisSelection.axis[1] = 1;
        input.axisOptions.commandPos = true;
        input.axisOptions.feedbackVelocity = true;
        ASSERT_EQ(log_->SetCustomLog(channel, &input), 0);
    }
    DetailLogStatus status(uint32_t channel) {
        DetailLogStatus s;
        EXPECT_EQ(log_->GetDetailLogStatus(channel, &s), 0);
        return s;
    }

    std::unique_ptr<TestEngine> engine_;
    ZYRAApi api_;
    std::unique_ptr<Log> log_;
    std::unique_ptr<CoreMotion> core_;
    fs::path dir_;
};

// A two-axis move logged every second cycle: the header lines and the title
// as the options say, and every status read during the move found again in
// the row of its cycle.
TEST_F(LogFiles, AMoveGivesTheRowsOfTheStatusAtTheirCycles) {
    setPath(3, (dir_ / "sub").string(), "move.csv");
    const char* header[] = {"first line", "second; line"};
    ASSERT_EQ(log_->SetLogHeader(3, header, 2), 0);
    LogChannelOptions options;
    options.samplingTimeMilliseconds = 60000;
    options.samplingPeriodInCycles = 2;
    options.precision = 12;
    std::snprintf(options.delimiter, sizeof options.delimiter, "; ");
    options.isDelimInLastCol = true;
    ASSERT_EQ(log_->SetLogOption(3, &options), 0);
    logTwoAxes(3);

    AxisSelection both;
    both.axisCount = 2;
    both.axis[1] = 1;
    ASSERT_EQ(core_->axisControl->SetServoOn(&both, 1), 0);
    ASSERT_EQ(log_->StartLog(3), 0);
    EXPECT_EQ(status(3).state, DetailLogState::Running);
    Motion::PosCommand moves[2];
    for (int i = 0; i < 2; ++i) {
        moves[i].axis = i;
        moves[i].target = 10.0 * (i + 1);
        moves[i].profile.type = ProfileType::Trapezoidal;
        moves[i].profile.velocity = 200;
        moves[i].profile.acc = moves[i].profile.dec = 2000;
    }
    ASSERT_EQ(core_->motion->StartPos(2, moves), 0);
    // The status of many cycles while it moves: cycle -> (pos 0, pos 1), read
    // from module 10's published image with the machine's lock held, so that
    // no cycle is publishing it (a client's read may meet the cycle halfway).
    // Offsets of the image: cycle counter at 32, axis blocks of 456 bytes
    // from 48, the command position at 16 of a block.
    std::map<int64_t, std::pair<double, double>> seen;
    engine::Engine& e = engine_->engine();
    for (int i = 0; i < 400; ++i) {
        {
            std::lock_guard<std::mutex> lock(e.machine().mutex());
            uint32_t size = 0;
            const uint8_t* image = e.publishedImage(10, 0, &size);
            ASSERT_NE(image, nullptr);
            seen[le::getI64(image + 32)] = {le::getF64(image + 48 + 16),
                                            le::getF64(image + 48 + 456 + 16)};
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    auto st = std::make_unique<CoreMotionStatus>();
    ASSERT_EQ(core_->motion->Wait(&both, 5000), 0);
    // A few samples at rest behind the move: four more engine cycles.
    ASSERT_EQ(core_->GetStatus(st.get()), 0);
    const int64_t end = st->cycleCounter[0];
    for (int i = 0; i < 5000 && st->cycleCounter[0] < end + 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(core_->GetStatus(st.get()), 0);
    }
    ASSERT_EQ(log_->StopLog(3), 0);
    DetailLogStatus done = status(3);
    EXPECT_EQ(done.state, DetailLogState::Stop);
    EXPECT_EQ(done.samplesWritten, done.buffer.samplesCollected);
    EXPECT_GT(done.samplesWritten, 50u);

    auto text = lines((dir_ / "sub" / "move.csv").string());
    ASSERT_GT(text.size(), 3u);
    EXPECT_EQ(text[0], "first line");
    EXPECT_EQ(text[1], "second; line");
    EXPECT_EQ(text[2], "Cycle; Time[ms]; Axis0_commandPos; Axis0_feedbackVelocity; "
                       "Axis1_commandPos; Axis1_feedbackVelocity; ");
    EXPECT_EQ(text.size() - 3, done.samplesWritten);
    int64_t first = 0;
    size_t matched = 0;
    for (size_t r = 3; r < text.size(); ++r) {
        auto cells = split(text[r], "; ");
        ASSERT_EQ(cells.size(), 7u) << text[r];
        EXPECT_EQ(cells.back(), "");
        int64_t cycle = std::stoll(cells[0]);
        if (r == 3) first = cycle;
        EXPECT_EQ((cycle - first) % 2, 0) << "every second cycle";
        EXPECT_EQ(cells[1], std::to_string(cycle - first) + ".000");
        EXPECT_EQ(cells[2].size() - cells[2].find('.') - 1, 12u) << "12 decimals";
        auto it = seen.find(cycle);
        if (it == seen.end()) continue;
        EXPECT_NEAR(std::stod(cells[2]), it->second.first, 1e-12) << "cycle " << cycle;
        EXPECT_NEAR(std::stod(cells[4]), it->second.second, 1e-12) << "cycle " << cycle;
        ++matched;
    }
    EXPECT_GT(matched, 20u);
    // The move is in the file: both axes reach their targets.
    auto last = split(text.back(), "; ");
    EXPECT_DOUBLE_EQ(std::stod(last[2]), 10.0);
    EXPECT_DOUBLE_EQ(std::stod(last[4]), 20.0);
}

// Stopped, then started again: the file starts over; stopping a stopped
// channel and changing a running one are refused.
TEST_F(LogFiles, StopAndRestart) {
    setPath(0, dir_.string(), "again.txt");
    logTwoAxes(0);
    ASSERT_EQ(log_->StartLog(0), 0);
    EXPECT_EQ(log_->StartLog(0), LogErrorCode::CurrentlyCollectingLogData);
    LogChannelOptions options;
    EXPECT_EQ(log_->SetLogOption(0, &options), LogErrorCode::CurrentlyCollectingLogData);
    EXPECT_EQ(log_->ResetLog(0), LogErrorCode::CurrentlyCollectingLogData);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(log_->StopLog(0), 0);
    EXPECT_EQ(log_->StopLog(0), LogErrorCode::CurrentlyNotCollectingLogData);
    size_t firstRows = lines((dir_ / "again.txt").string()).size() - 1;
    EXPECT_EQ(firstRows, status(0).samplesWritten);

    ASSERT_EQ(log_->StartLog(0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(log_->StopLog(0), 0);
    auto text = lines((dir_ / "again.txt").string());
    EXPECT_EQ(text[0].rfind("Cycle,Time[ms],Axis0_commandPos", 0), 0u) << text[0];
    EXPECT_EQ(text.size() - 1, status(0).samplesWritten);
    EXPECT_EQ(split(text[1], ",")[1], "0.000") << "a new run starts its time at 0";
    EXPECT_EQ(log_->ResetLog(0), 0);
    EXPECT_EQ(status(0).state, DetailLogState::Idle);
    EXPECT_EQ(log_->StartLog(0), LogErrorCode::SetLogIsNotFinished);
}

// The sampling time ends the log by itself.
TEST_F(LogFiles, TheSamplingTimeEndsTheLog) {
    setPath(1, dir_.string(), "short.csv");
    logTwoAxes(1);
    LogChannelOptions options;
    options.samplingTimeMilliseconds = 20;
    options.samplingPeriodInCycles = 4;
    ASSERT_EQ(log_->SetLogOption(1, &options), 0);
    ASSERT_EQ(log_->StartLog(1), 0);
    DetailLogStatus s;
    for (int i = 0; i < 5000 && (s = status(1)).state != DetailLogState::Finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(s.state, DetailLogState::Finished);
    EXPECT_EQ(s.buffer.samplesToCollect, 5u);
    EXPECT_EQ(s.buffer.samplesCollected, 5u);
    LogStatus summary;
    ASSERT_EQ(log_->GetLogStatus(1, &summary), 0);
    EXPECT_EQ(summary.logState, LogState::Finished);
    EXPECT_EQ(log_->StopLog(1), LogErrorCode::CurrentlyNotCollectingLogData);
}

// A path that cannot be created: the start is refused with its code and the
// channel stays stopped; path and option errors of the engine.
TEST_F(LogFiles, APathThatCannotBeWritten) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / "plainfile") << "x";
    setPath(2, (dir_ / "plainfile").string(), "log.csv");  // a file where a folder must be
    logTwoAxes(2);
    EXPECT_EQ(log_->StartLog(2), LogErrorCode::InvalidFilePath);
    EXPECT_EQ(status(2).state, DetailLogState::Idle);
    EXPECT_EQ(log_->StopLog(2), LogErrorCode::CurrentlyNotCollectingLogData);

    LogFilePathA empty;
    EXPECT_EQ(log_->SetLogFilePath(2, &empty), LogErrorCode::FileDirectoryNotSpecified);
    std::snprintf(empty.dirPath, sizeof empty.dirPath, "/tmp");
    EXPECT_EQ(log_->SetLogFilePath(2, &empty), LogErrorCode::FileNameNotSpecified);
    EXPECT_EQ(log_->StartLog(16), ErrorCode::ArgumentOutOfRange);

    struct Case {
        void (*change)(LogChannelOptions&);
        int32_t result;
    } cases[] = {
        {[](LogChannelOptions& o) { o.precision = 21; }, LogErrorCode::PrecisionOutOfRange},
        {[](LogChannelOptions& o) { o.precision = 20; }, 0},
        {[](LogChannelOptions& o) { o.samplingPeriodInCycles = 0; }, LogErrorCode::SamplingPeriodOutOfRange},
        {[](LogChannelOptions& o) { o.samplingTimeMilliseconds = 0; }, LogErrorCode::LogTimeIsZero},
        {[](LogChannelOptions& o) { o.maxLogFileCount = 2; },
         LogErrorCode::MaxLogFileCountSetButNotMaxLogFileSize},
    };
    for (const Case& c : cases) {
        LogChannelOptions o;
        c.change(o);
        EXPECT_EQ(log_->SetLogOption(2, &o), c.result);
    }
    // The options read back as set.
    LogChannelOptions set, back;
    set.precision = 4;
    set.isRotateFile = true;
    std::snprintf(set.delimiter, sizeof set.delimiter, "\t");
    ASSERT_EQ(log_->SetLogOption(2, &set), 0);
    ASSERT_EQ(log_->GetLogOption(2, &back), 0);
    EXPECT_EQ(back.precision, 4u);
    EXPECT_TRUE(back.isRotateFile);
    EXPECT_STREQ(back.delimiter, "\t");
    LogFilePathA path;
    ASSERT_EQ(log_->GetLogFilePath(2, &path), 0);
    EXPECT_STREQ(path.fileName, "log.csv");
}

// A file that reaches its size goes on in the next one; with a count and no
// rotation the log ends with the last file.
TEST_F(LogFiles, FilesSplitAtTheirSize) {
    setPath(4, dir_.string(), "part.csv");
    logTwoAxes(4);
    LogChannelOptions options;
    options.maxLogFileSize = 2000;
    options.maxLogFileCount = 3;
    options.samplingTimeMilliseconds = 60000;
    ASSERT_EQ(log_->SetLogOption(4, &options), 0);
    ASSERT_EQ(log_->StartLog(4), 0);
    DetailLogStatus s;
    for (int i = 0; i < 5000 && (s = status(4)).state != DetailLogState::Finished; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(s.state, DetailLogState::Finished);
    EXPECT_EQ(s.logFileCount, 3u);
    for (const char* name : {"part.csv", "part_1.csv", "part_2.csv"}) {
        auto text = lines((dir_ / name).string());
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(text[0].rfind("Cycle,", 0), 0u) << name;
        EXPECT_LE(fs::file_size(dir_ / name), 2000u + 200u) << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "part_3.csv"));
}

}  // namespace
}  // namespace zyra::test
