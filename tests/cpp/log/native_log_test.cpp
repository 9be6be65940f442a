// Log through the recording seam: every command record of the file logs,
// byte by byte from the documented layouts, the answers decoded, the checks
// made before anything is sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogFixture.h"
#include "zyraApi/CoreMotionLogIO.h"

using namespace zyraApi;

namespace {

TEST_F(LogTest, SetLogRecord) {
    AxisSelection axes;
    axes.axisCount = 2;
    axes.axis[0] = 3;
    axes.axis[1] = 70;
    LogOptions options;
    options.commandPos = true;
    options.homeDone = true;
    options.servoOn = true;
    options.axisCommandModeFeedback = true;
    options.triggerOnEvent = true;
    options.triggerEventID = 5;
    ASSERT_EQ(log_->SetLog(7, "/tmp/a.csv", 11, 12, &axes, &options, 17), 0);
    Sent s = LastSent();
    EXPECT_EQ(s.call.moduleId, 11);
    EXPECT_EQ(s.call.commandId, 1);
    // The 824-byte block for module 11, command 1: channel at 0, axis count at 4, 2-byte axis ids
    // from 6, option bits at 268, the path as 16-bit text from 276, triggerOnEvent at byte 797,
    // its event id at 800, then five 4-byte arguments from 804 to 820; arguments 8 and 9 default
    // to 4 and 9.
    Bytes golden(824, 0);
    Put(golden, 0, 7, 4);
    Put(golden, 4, 2, 2);
    Put(golden, 6, 3, 2);
    Put(golden, 8, 70, 2);
    // The four options set above become bits 0, 5, 22 and 45 of one 8-byte word.
    Put(golden, 268, (1ull << 0) | (1ull << 5) | (1ull << 22) | (1ull << 45), 8);
    PutText16(golden, 276, "/tmp/a.csv");
    golden[797] = 1;
    Put(golden, 800, 5, 4);
    Put(golden, 804, 9, 4);   // argument 9, default
    Put(golden, 808, 11, 4);  // argument 3
    Put(golden, 812, 12, 4);  // argument 4
    Put(golden, 816, 4, 4);   // argument 8, default
    Put(golden, 820, 17, 4);  // argument 7
    EXPECT_EQ(s.in, golden);
}

TEST_F(LogTest, SetLogPathIsCutAndChecked) {
    AxisSelection axes;
    LogOptions options;
    std::string longPath(300, 'x');
    // The path field runs from 276 to 796, 520 bytes or 260 16-bit units; a 300-character path is
    // cut to 259 units, so the last unit stays zero. Passing 1 and 2 replaces the defaults of
    // arguments 8 and 9.
    ASSERT_EQ(log_->SetLog(0, longPath.c_str(), 0, 0, &axes, &options, 0, 1, 2), 0);
    Sent s = LastSent();
    Bytes path(s.in.begin() + 276, s.in.begin() + 796);
    Bytes golden(520, 0);
    PutText16(golden, 0, std::string(259, 'x'));
    EXPECT_EQ(path, golden);

    // Each check below fails before anything is sent, so the send count is unchanged: bytes that
    // do not convert to 16-bit text, an axis count of 129 or -1, or a null path, axis selection or
    // options.
    size_t before = Sends();
    EXPECT_EQ(log_->SetLog(0, "\xff\xfe", 0, 0, &axes, &options, 0), ErrorCode::StringConversionError);
    axes.axisCount = 129;
    EXPECT_EQ(log_->SetLog(0, "p", 0, 0, &axes, &options, 0), ErrorCode::AxisCountOutOfRange);
    axes.axisCount = -1;
    EXPECT_EQ(log_->SetLog(0, "p", 0, 0, &axes, &options, 0), ErrorCode::AxisCountOutOfRange);
    EXPECT_EQ(log_->SetLog(0, nullptr, 0, 0, &axes, &options, 0), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(log_->SetLog(0, "p", 0, 0, nullptr, &options, 0), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(log_->SetLog(0, "p", 0, 0, &axes, nullptr, 0), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(Sends(), before);
}

TEST_F(LogTest, OptionsGoOutAndComeBack) {
    LogChannelOptions o;
    o.maxLogFileSize = 0x01020304;
    o.maxLogFileCount = 5;
    o.samplingTimeMilliseconds = 2500;
    o.isRotateFile = true;
    o.stopLoggingOnBufferOverflow = true;
    o.samplingPeriodInCycles = 3;
    o.precision = 20;
    o.isDelimInLastCol = true;
    std::memcpy(o.delimiter, "12345678", 8);  // unterminated: 7 characters go out
    o.triggerOnCondition = true;
    o.triggerOnEvent = true;
    o.triggerEventID = 9;
    ASSERT_EQ(log_->SetLogOption(2, &o), 0);
    Sent s = LastSent();
    EXPECT_EQ(s.call.commandId, 24);
    // The 44-byte command 24 block: channel, then maxLogFileSize, maxLogFileCount and
    // samplingTimeMilliseconds as 4-byte values at 4, 8 and 12, cycles and precision at 20 and 24,
    // single-byte flags at 16, 17, 28, 37 and 38, and the delimiter in bytes 29 to 36 with the
    // last one zero.
    Bytes golden(44, 0);
    Put(golden, 0, 2, 4);
    Put(golden, 4, 0x01020304, 4);
    Put(golden, 8, 5, 4);
    Put(golden, 12, 2500, 4);
    golden[16] = 1;
    golden[17] = 1;
    Put(golden, 20, 3, 4);
    Put(golden, 24, 20, 4);
    golden[28] = 1;
    std::memcpy(&golden[29], "1234567", 7);
    golden[37] = 1;
    golden[38] = 1;
    Put(golden, 40, 9, 4);
    EXPECT_EQ(s.in, golden);

    // The command 25 answer is 40 bytes in the same layout without the leading channel, so each
    // offset is 4 lower: samplingTime at 8, isRotateFile at 12, precision at 20, delimiter at 25,
    // triggerEventID at 36.
    Bytes answer(40, 0);
    Put(answer, 8, 100, 4);
    answer[12] = 7;  // any non-zero byte is true
    Put(answer, 20, 4, 4);
    std::memcpy(&answer[25], ";;;;;;;;", 8);  // no terminator: 7 characters kept
    Put(answer, 36, 77, 4);
    qxdll_seam_PushAnswer(11, 25, 0, answer.data(), 40);
    LogChannelOptions back;
    ASSERT_EQ(log_->GetLogOption(2, &back), 0);
    // The request carries only the channel number.
    EXPECT_EQ(LastSent().in, Bytes({2, 0, 0, 0}));
    EXPECT_EQ(back.samplingTimeMilliseconds, 100u);
    EXPECT_TRUE(back.isRotateFile);
    // Bytes 13 and 16 to 19 were left zero in the answer, so this flag and samplingPeriodInCycles
    // come back false and 0.
    EXPECT_FALSE(back.stopLoggingOnBufferOverflow);
    EXPECT_EQ(back.samplingPeriodInCycles, 0u);
    EXPECT_EQ(back.precision, 4u);
    EXPECT_STREQ(back.delimiter, ";;;;;;;");
    EXPECT_EQ(back.triggerEventID, 77u);
    EXPECT_EQ(log_->SetLogOption(0, nullptr), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(log_->GetLogOption(0, nullptr), ErrorCode::ArgumentIsNull);
}

TEST_F(LogTest, FilePathGoesOutWideAndComesBackNarrow) {
    LogFilePathA path;
    std::strcpy(path.dirPath, "/var/log");
    std::strcpy(path.fileName, "\xc3\xa4.csv");  // "ä.csv"
    ASSERT_EQ(log_->SetLogFilePath(1, &path), 0);
    Sent s = LastSent();
    EXPECT_EQ(s.call.commandId, 26);
    // Command 26 is 1044 bytes: channel, then dirPath and fileName as 16-bit text in 520-byte
    // fields at 4 and 524; the two-byte UTF-8 sequence becomes the single unit 0xE4.
    Bytes golden(1044, 0);
    Put(golden, 0, 1, 4);
    PutText16(golden, 4, "/var/log");
    Put(golden, 524, 0xE4, 2);
    PutText16(golden, 526, ".csv");
    EXPECT_EQ(s.in, golden);

    // The command 27 answer has no channel, so its fields sit at 0 and 520; each is converted back
    // to UTF-8, and 0xE4 returns as two bytes.
    Bytes answer(1040, 0);
    PutText16(answer, 0, "/d");
    Put(answer, 520, 0xE4, 2);
    Put(answer, 522, 'x', 2);
    qxdll_seam_PushAnswer(11, 27, 0, answer.data(), 1040);
    LogFilePathA back;
    ASSERT_EQ(log_->GetLogFilePath(1, &back), 0);
    EXPECT_STREQ(back.dirPath, "/d");
    EXPECT_STREQ(back.fileName, "\xc3\xa4x");
    // An unpaired surrogate does not convert.
    Bytes broken(1040, 0);
    Put(broken, 0, 0xD800, 2);
    qxdll_seam_PushAnswer(11, 27, 0, broken.data(), 1040);
    EXPECT_EQ(log_->GetLogFilePath(1, &back), ErrorCode::StringConversionError);
}

TEST_F(LogTest, HeaderText) {
    const char* abc[] = {"a", "b", "c"};
    ASSERT_EQ(log_->SetLogHeader(5, abc, 3), 0);
    Sent s = LastSent();
    EXPECT_EQ(s.call.commandId, 23);
    // Command 23 is 4100 bytes: the channel, then a 4096-byte text field in which every line is
    // followed by a newline.
    Bytes golden(4100, 0);
    Put(golden, 0, 5, 4);
    std::memcpy(&golden[4], "a\nb\nc\n", 6);
    EXPECT_EQ(s.in, golden);

    // Lines of 1000 bytes: four fit with their newlines (4004 bytes), the
    // fifth only up to the 4095th byte; a null line ends the list.
    std::string k(1000, 'k');
    const char* many[] = {k.c_str(), k.c_str(), k.c_str(), k.c_str(), k.c_str(), "never"};
    ASSERT_EQ(log_->SetLogHeader(0, many, 6), 0);
    s = LastSent();
    // Offsets count from the text field at byte 4: 4003 holds the fourth newline, 4004 starts the
    // fifth line, the field's last byte, 4095, stays zero, and the sixth line is never reached.
    EXPECT_EQ(s.in[4 + 4003], '\n');
    EXPECT_EQ(s.in[4 + 4004], 'k');
    EXPECT_EQ(s.in[4 + 4094], 'k');
    EXPECT_EQ(s.in[4 + 4095], 0);
    const char* stop[] = {"x", nullptr, "y"};
    ASSERT_EQ(log_->SetLogHeader(0, stop, 3), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(LastSent().in.data() + 4)), "x\n");
    // A null line array still sends, with the whole block zero, channel included.
    ASSERT_EQ(log_->SetLogHeader(0, nullptr, 3), 0);
    EXPECT_EQ(LastSent().in, Bytes(4100, 0));
}

TEST_F(LogTest, StatusAnswer) {
    // The command 22 answer is 72 bytes: state at 0, opened flag at 8, sample counts at 12 and 16,
    // doubles at 24, 32 and 40, file count, written size and written samples at 48, 52 and 56, and
    // written milliseconds at 64.
    Bytes answer(72, 0);
    Put(answer, 0, 3, 4);  // Pause
    answer[8] = 1;
    Put(answer, 12, 100, 4);
    Put(answer, 16, 40, 4);
    PutF64(answer, 24, 100.0);
    PutF64(answer, 32, 40.0);
    PutF64(answer, 40, 1.0);
    Put(answer, 48, 2, 4);
    Put(answer, 52, 777, 4);
    Put(answer, 56, 38, 4);
    PutF64(answer, 64, 38.0);
    qxdll_seam_PushAnswer(11, 22, 0, answer.data(), 72);
    DetailLogStatus d;
    ASSERT_EQ(log_->GetDetailLogStatus(9, &d), 0);
    EXPECT_EQ(LastSent().in, Bytes({9, 0, 0, 0}));
    EXPECT_EQ(d.state, DetailLogState::Pause);
    EXPECT_TRUE(d.buffer.opened);
    EXPECT_EQ(d.buffer.samplesToCollect, 100u);
    EXPECT_EQ(d.buffer.samplesCollected, 40u);
    EXPECT_EQ(d.buffer.millisecondsToCollect, 100.0);
    EXPECT_EQ(d.buffer.millisecondsCollected, 40.0);
    EXPECT_EQ(d.interruptPeriod, 1.0);
    EXPECT_EQ(d.logFileCount, 2u);
    EXPECT_EQ(d.samplesWrittenSize, 777u);
    EXPECT_EQ(d.samplesWritten, 38u);
    EXPECT_EQ(d.millisecondsWritten, 38.0);

    // The summary of every detail state.
    const std::pair<uint32_t, LogState::T> map[] = {
        {0, LogState::Idle}, {1, LogState::Running}, {2, LogState::Running},
        {3, LogState::Idle}, {4, LogState::Idle}, {5, LogState::WriteFail},
        {6, LogState::BufferOverflow}, {7, LogState::Finished}, {99, LogState::Idle}};
    for (auto [detail, state] : map) {
        Put(answer, 0, detail, 4);
        qxdll_seam_PushAnswer(11, 22, 0, answer.data(), 72);
        LogStatus st;
        ASSERT_EQ(log_->GetLogStatus(0, &st), 0);
        EXPECT_EQ(st.logState, state) << detail;
        EXPECT_TRUE(st.bufferOpened);
        EXPECT_EQ(st.samplesWritten, 38u);
        EXPECT_EQ(st.millisecondsCollected, 40.0);
    }
    EXPECT_EQ(log_->GetLogStatus(0, nullptr), ErrorCode::ArgumentIsNull);
}

TEST_F(LogTest, ChannelCommands) {
    struct Case {
        int32_t (Log::*op)(uint32_t);
        int32_t id;
    } cases[] = {{&Log::StartLog, 20}, {&Log::StopLog, 21}, {&Log::ResetLog, 19}};
    for (const Case& c : cases) {
        // The channel 0x0A0B goes out little-endian as 0B 0A 00 00 with version major 3, under
        // command ids 20, 21 and 19.
        ASSERT_EQ((log_.get()->*c.op)(0x0A0B), 0);
        Sent s = LastSent();
        EXPECT_EQ(s.call.commandId, c.id);
        EXPECT_EQ(s.in, Bytes({0x0B, 0x0A, 0, 0}));
        EXPECT_EQ(s.call.version.major, 3);
    }
    // Module codes pass, others through the common map.
    qxdll_seam_PushResult("qxdll_SendCommand", 69641);
    // A result of 69641 from the send call reaches the caller unchanged.
    EXPECT_EQ(log_->StartLog(0), 69641);
}

TEST_F(LogTest, UserMemoryLogs) {
    // Command 4 carries the channel, the count at 4 (1500 is 0x05DC) and 12-byte entries of three
    // 4-byte fields from 8, giving 8 + 12 * 1500 = 18008 bytes; 1500 is accepted and 1501 refused.
    std::vector<MAddress> entries(1501);
    entries[1499] = {0x11, 3, 9};
    ASSERT_EQ(log_->SetMLog(6, entries.data(), 1500), 0);
    Sent s = LastSent();
    EXPECT_EQ(s.call.commandId, 4);
    ASSERT_EQ(s.in.size(), 18008u);
    EXPECT_EQ(s.in[4], 0xDC);  // 1500
    EXPECT_EQ(s.in[5], 0x05);
    Bytes last(s.in.begin() + 8 + 12 * 1499, s.in.begin() + 8 + 12 * 1500);
    EXPECT_EQ(last, Bytes({0x11, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0}));
    size_t before = Sends();
    EXPECT_EQ(log_->SetMLog(6, entries.data(), 1501), LogErrorCode::LengthOutOfRange);
    EXPECT_EQ(log_->SetMLog(6, nullptr, 1), ErrorCode::ArgumentIsNull);

    MLogFormat formats[2] = {{0x100, -2, FormatType::Double}, {1, 1, static_cast<FormatType::T>(42)}};
    // The count is checked before the pointer: 101 formats with a null array give the count error,
    // not ArgumentIsNull.
    EXPECT_EQ(log_->SetMLogFormat(6, nullptr, 101), LogErrorCode::UserMemoryFormatCountOutOfRange);
    EXPECT_EQ(Sends(), before);
    ASSERT_EQ(log_->SetMLogFormat(6, formats, 2), 0);
    s = LastSent();
    ASSERT_EQ(s.in.size(), 1208u);
    // The format block is 1208 = 8 + 12 * 100 bytes: channel, count, then 12-byte entries of a
    // 4-byte value, a 2-byte signed value padded to 4, and a 4-byte type, where Double is 9 and an
    // unknown type becomes 0.
    Bytes golden(1208, 0);
    Put(golden, 0, 6, 4);
    Put(golden, 4, 2, 4);
    Put(golden, 8, 0x100, 4);
    Put(golden, 12, 0xFFFE, 2);  // i16 bit, then two zero bytes
    Put(golden, 16, 9, 4);
    Put(golden, 20, 1, 4);
    Put(golden, 24, 1, 2);
    Put(golden, 28, 0, 4);  // not a FormatType: 0
    EXPECT_EQ(s.in, golden);
}

TEST_F(LogTest, IoLogs) {
    IOAddress in[1] = {{10, 2, 5}};
    IOAddress out[2] = {{1, 0, 1}, {7, 7, 16}};
    ASSERT_EQ(log_->SetIOLog(3, in, 1, out, 2), 0);
    Sent s = LastSent();
    EXPECT_EQ(s.call.commandId, 2);
    // After the channel come the input count at 16000 and the output count at 16004; 12-byte input
    // entries start at 16008 and output entries at 16008 + 256 * 12 = 19080, and byte 24560 is set
    // to 1.
    Bytes golden(24568, 0);
    Put(golden, 0, 3, 4);
    Put(golden, 4 + 16000, 1, 4);
    Put(golden, 4 + 16004, 2, 4);
    Put(golden, 4 + 16008, 10, 4);
    Put(golden, 4 + 16012, 2, 4);
    Put(golden, 4 + 16016, 5, 4);
    Put(golden, 4 + 19080, 1, 4);
    Put(golden, 4 + 19088, 1, 4);
    Put(golden, 4 + 19092, 7, 4);
    Put(golden, 4 + 19096, 7, 4);
    Put(golden, 4 + 19100, 16, 4);
    golden[4 + 24560] = 1;
    EXPECT_EQ(s.in, golden);

    IOLogFormat fin[1] = {{20, 3, FormatType::Ushort}};
    ASSERT_EQ(log_->SetIOLogFormat(3, fin, 1, nullptr, 0), 0);
    s = LastSent();
    EXPECT_EQ(s.call.commandId, 3);
    // The same block size, with the format part filled: counts at 22152 and 22156, input entries
    // from 22160 and output entries from 22160 + 100 * 12 = 23360, each a 4-byte value, a padded
    // 2-byte value and a 4-byte type (Ushort is 3); byte 24561 is set instead of 24560.
    Bytes fgolden(24568, 0);
    Put(fgolden, 0, 3, 4);
    Put(fgolden, 4 + 22152, 1, 4);
    Put(fgolden, 4 + 22160, 20, 4);
    Put(fgolden, 4 + 22164, 3, 2);
    Put(fgolden, 4 + 22168, 3, 4);
    fgolden[4 + 24561] = 1;
    EXPECT_EQ(s.in, fgolden);

    size_t before = Sends();
    std::vector<IOAddress> many(257);
    // 257 addresses and 101 formats are refused, and as with user-memory formats the count error
    // comes before the null-pointer error.
    EXPECT_EQ(log_->SetIOLog(3, many.data(), 257, nullptr, 0), LogErrorCode::LengthOutOfRange);
    EXPECT_EQ(log_->SetIOLog(3, nullptr, 1, nullptr, 0), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(log_->SetIOLogFormat(3, nullptr, 101, nullptr, 0), LogErrorCode::IOFormatCountOutOfRange);
    EXPECT_EQ(log_->SetIOLogFormat(3, nullptr, 1, nullptr, 0), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(Sends(), before);
}

// An input whose data is larger than the log module's buffer.
class TooLarge : public LogInput {
public:
    // Reports module 20 and a size of 32769 without writing a byte, which SetCustomLog refuses as
    // too large.
    int32_t GetModuleId() override { return 20; }
    int32_t GetInputData(uint8_t*, uint32_t, uint32_t* dataSize) override {
        *dataSize = 32769;
        return 0;
    }
    int32_t SetInputData(int32_t, const uint8_t*, uint32_t) override { return 0; }
};
class Failing : public TooLarge {
public:
    // Returns 1234 without setting a size, and SetCustomLog hands that code back.
    int32_t GetInputData(uint8_t*, uint32_t, uint32_t*) override { return 1234; }
};

TEST_F(LogTest, CustomLog) {
    CoreMotionLogInput input;
    input.axisSelection.axisCount = 1;
    input.axisSelection.axis[0] = 127;
    input.axisOptions.feedbackPos = true;
    // Command 18 goes through qxdll_SendCommandDbl with two buffers: in holds the channel, the
    // input's module id and its data size (272 = 0x110, hence 0x10, 0x01), then four zero bytes;
    // in2 holds the block from GetInputData, here axis 127 with feedbackPos as bit 6.
    ASSERT_EQ(log_->SetCustomLog(12, &input), 0);
    Sent s = LastSent();
    EXPECT_STREQ(s.call.function, "qxdll_SendCommandDbl");
    EXPECT_EQ(s.call.commandId, 18);
    EXPECT_EQ(s.in, Bytes({12, 0, 0, 0, 10, 0, 0, 0, 0x10, 1, 0, 0, 0, 0, 0, 0}));
    Bytes data(272, 0);
    Put(data, 0, 1, 2);
    Put(data, 2, 127, 2);
    Put(data, 264, 1ull << 6, 8);
    EXPECT_EQ(s.in2, data);

    LogApiLogInput time(LogInputType::Time);
    ASSERT_EQ(log_->SetCustomLog(0, &time), 0);
    s = LastSent();
    EXPECT_EQ(s.in, Bytes({0, 0, 0, 0, 11, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.in2, Bytes({1, 0, 0, 0}));

    size_t before = Sends();
    TooLarge large;
    Failing failing;
    // None of these failures sends anything: a null input, a size too large, or a GetInputData
    // error, whose code is returned as it is.
    EXPECT_EQ(log_->SetCustomLog(0, nullptr), ErrorCode::ArgumentIsNull);
    EXPECT_EQ(log_->SetCustomLog(0, &large), ErrorCode::ArgumentOutOfRange);
    EXPECT_EQ(log_->SetCustomLog(0, &failing), 1234);
    EXPECT_EQ(Sends(), before);
}

TEST_F(LogTest, WithoutADeviceNothingIsSent) {
    // The device check comes before every argument check: SetLog with a null path and SetCustomLog
    // with a null input report DeviceIsNull, not ArgumentIsNull.
    Log none(nullptr);
    LogChannelOptions o;
    LogStatus st;
    AxisSelection axes;
    LogOptions lo;
    size_t before = Sends();
    EXPECT_EQ(none.StartLog(0), ErrorCode::DeviceIsNull);
    EXPECT_EQ(none.SetLogOption(0, &o), ErrorCode::DeviceIsNull);
    EXPECT_EQ(none.GetLogStatus(0, &st), ErrorCode::DeviceIsNull);
    EXPECT_EQ(none.SetLog(0, nullptr, 0, 0, &axes, &lo, 0), ErrorCode::DeviceIsNull);
    EXPECT_EQ(none.SetCustomLog(0, nullptr), ErrorCode::DeviceIsNull);
    EXPECT_FALSE(none.IsDeviceValid());
    EXPECT_EQ(Sends(), before);
}

}  // namespace
