// File logs of I/O bits and values (module 14) and user memory (module 18):
// the sources read from their input data and sampled from a Machine, the
// engine's part of the stored input data, and files written by an engine
// run in-process; and channels that start on a condition.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine.h"
#include "le.h"
#include "log/iosources.h"
#include "machine.h"
#include "standard_modules.h"
#include "test_engine.h"
#include "zyraApi/CoreMotion.h"
#include "zyraApi/CoreMotionLogIO.h"
#include "zyraApi/IoLogIO.h"
#include "zyraApi/Log.h"
#include "zyraApi/UserMemoryLogIO.h"

namespace zyra::test {
namespace {

namespace fs = std::filesystem;
namespace logs = engine::logs;
using zyraApi::ErrorCode;
using Bytes = std::vector<uint8_t>;

// Input data written here from the documented offsets. I/O: address counts
// at 16000/16004, lists at 16008/19080, format counts at 22152/22156, lists
// at 22160/23360, present bytes at 24560/24561. User memory: address count
// at 7504, list at 7508, format count at 25508, list at 25512.
struct Entry {
    // In an address entry third is the number of bits from byte.bit onward; in a format entry bit
    // is stored as 16 bits and third is the format type, which the tests number from 0 (Char) to 9
    // (Double).
    int32_t byte, bit, third;
};
// Writes the entry count as a little-endian u32 at countAt, then each entry as three i32 in 12
// bytes from listAt, so two entries at 16008 fill 16008..16031; the caller keeps the list inside
// its field.
void putAddresses(Bytes& d, size_t countAt, size_t listAt, std::initializer_list<Entry> list) {
    le::putU32(d.data() + countAt, static_cast<uint32_t>(list.size()));
    size_t at = listAt;
    for (const Entry& e : list) {
        le::putI32(d.data() + at, e.byte);
        le::putI32(d.data() + at + 4, e.bit);
        le::putI32(d.data() + at + 8, e.third);
        at += 12;
    }
}
// Same 12-byte layout as putAddresses except bit goes in as a u16 at +4, leaving +6 and +7 as the
// buffer held them, zero in every buffer built here.
void putFormats(Bytes& d, size_t countAt, size_t listAt, std::initializer_list<Entry> list) {
    le::putU32(d.data() + countAt, static_cast<uint32_t>(list.size()));
    size_t at = listAt;
    for (const Entry& e : list) {
        le::putI32(d.data() + at, e.byte);
        le::putU16(d.data() + at + 4, static_cast<uint16_t>(e.bit));
        le::putI32(d.data() + at + 8, e.third);
        at += 12;
    }
}
// Every byte not written stays zero, so a list passed empty reads as count 0 and its field stays
// blank.
Bytes ioData(std::initializer_list<Entry> in, std::initializer_list<Entry> out,
             std::initializer_list<Entry> inFormats, std::initializer_list<Entry> outFormats) {
    Bytes d(24564, 0);
    putAddresses(d, 16000, 16008, in);
    putAddresses(d, 16004, 19080, out);
    d[24560] = 1;
    putFormats(d, 22152, 22160, inFormats);
    putFormats(d, 22156, 23360, outFormats);
    d[24561] = 1;
    return d;
}
// formats defaults to empty, so a call with addresses only leaves the format count at 0.
Bytes umData(std::initializer_list<Entry> addresses, std::initializer_list<Entry> formats = {}) {
    Bytes d(26712, 0);
    putAddresses(d, 7504, 7508, addresses);
    putFormats(d, 25508, 25512, formats);
    return d;
}

// Each column adds a leading comma, so the expected strings below start with "," and a source with
// no columns gives "".
std::string titles(const logs::Source& s) {
    std::string t;
    for (const logs::Column& c : s.columns()) t += "," + c.name;
    return t;
}

// Samples the machine into a buffer of exactly sampleBytes(), then formats it with "," as
// delimiter; the delimiter comes before every cell, which is why each expected row starts with
// ",".
std::string row(const logs::Source& s, engine::Machine& machine, int precision) {
    std::vector<uint8_t> sample(s.sampleBytes());
    s.sample({7, machine}, sample.data());
    std::string out, delimiter = ",";
    s.format(sample.data(), {delimiter, precision}, out);
    return out;
}

TEST(IoLogSources, BitsInAddressOrderEachOnce) {
    // Inputs: bits 6..9 from byte 2 (2.6, 2.7, 3.0, 3.1) and, overlapping,
    // 3.1 and 3.2; outputs: 7999.7.
    Bytes data = ioData({{2, 6, 4}, {3, 1, 2}}, {{7999, 7, 1}}, {}, {});
    std::unique_ptr<logs::Source> source;
    ASSERT_EQ(logs::makeIoSource(data.data(), 24564, &source), 0);
    // The overlapping 3.1 shows once, and columns run inputs then outputs, each by byte then bit.
    EXPECT_EQ(titles(*source), ",In2.6,In2.7,In3.0,In3.1,In3.2,Out7999.7");
    engine::Machine machine;
    machine.inputs()[2] = 0x80;  // 2.7
    machine.inputs()[3] = 0x05;  // 3.0, 3.2
    machine.outputs()[7999] = 0x80;
    // With byte 2 = 0x80 and byte 3 = 0x05: 2.6 is 0, 2.7 is 1, 3.0 is 1, 3.1 is 0, 3.2 is 1, and
    // Out7999.7 is 1.
    EXPECT_EQ(row(*source, machine, 3), ",0,1,1,0,1,1");

    // The engine's part: the masks of bytes 2 and 3 and of output byte 7999.
    logs::completeInput(14, data.data(), 24564);
    // Rebuilt from the same lists, so the comparison shows completeInput touched only the mask
    // bytes.
    Bytes expected = ioData({{2, 6, 4}, {3, 1, 2}}, {{7999, 7, 1}}, {}, {});
    expected[2] = 0xC0;
    expected[3] = 0x07;
    // Input masks land at their byte number and output masks at 8000 plus the byte, here 15999;
    // byte 3 takes the union of both entries, 0x03 | 0x06 = 0x07.
    expected[8000 + 7999] = 0x80;
    EXPECT_EQ(data, expected);
}

TEST(IoLogSources, ValuesOfEveryFormatType) {
    // Types 0 to 9 in order: Char and Uchar share byte 10, Short and Ushort byte 12, the four
    // 32-bit types byte 16, Float byte 20; Double is the only output.
    Bytes data = ioData({}, {}, {{10, 0, 0}, {10, 0, 1}, {12, 0, 2}, {12, 0, 3}, {16, 0, 4},
                                 {16, 0, 5}, {16, 0, 6}, {16, 0, 7}, {20, 0, 8}},
                        {{7992, 0, 9}});
    std::unique_ptr<logs::Source> source;
    ASSERT_EQ(logs::makeIoSource(data.data(), 24564, &source), 0);
    EXPECT_EQ(titles(*source), ",In10_Char,In10_Uchar,In12_Short,In12_Ushort,In16_Int,In16_Uint,"
                               "In16_Long,In16_Ulong,In20_Float,Out7992_Double");
    engine::Machine machine;
    const uint8_t in[] = {0xFF, 0, 0xFE, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xC0, 0x3F};
    std::memcpy(machine.inputs() + 10, in, sizeof in);  // 1.5f at 20
    const uint8_t out[] = {0, 0, 0, 0, 0, 0, 0x02, 0xC0};  // -2.25 at 7992
    std::memcpy(machine.outputs() + 7992, out, sizeof out);
    // Traced: FF is -1 or 255; FE FF is -2 or 65534; FF FF FF FF is -1 or 4294967295 for both Int
    // and Long, so Long reads four bytes here; 00 00 C0 3F is 1.5 and the output bytes are -2.25,
    // both with 3 decimals.
    EXPECT_EQ(row(*source, machine, 3),
              ",-1,255,-2,65534,-1,4294967295,-1,4294967295,1.500,-2.250");
}

// A real value as wide as a double gets, with 20 decimals, is written in
// full (not cut off as "nan").
TEST(IoLogSources, LargeRealsAreWrittenInFull) {
    // A single Double at output byte 0, with no bit columns.
    Bytes data = ioData({}, {}, {}, {{0, 0, 9}});
    std::unique_ptr<logs::Source> source;
    ASSERT_EQ(logs::makeIoSource(data.data(), 24564, &source), 0);
    engine::Machine machine;
    const uint8_t max[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF};  // -DBL_MAX
    std::memcpy(machine.outputs(), max, sizeof max);
    const std::string cell = row(*source, machine, 20);
    // The cell is the delimiter, the sign, the 309 integer digits of DBL_MAX, the point and 20
    // decimals: 332 characters.
    EXPECT_EQ(cell.size(), 1u + 1 + 309 + 1 + 20) << cell;
    EXPECT_EQ(cell.substr(0, 5), ",-179");
    EXPECT_EQ(cell.substr(cell.size() - 21), ".00000000000000000000");
}

TEST(IoLogSources, UserMemoryMaskedBytesAndValues) {
    // The bytes touched are 5, 100, 101 and 2539519; 100.7 with 2 bits runs into 101.0, and the
    // Int covers 2539516..2539519.
    Bytes data = umData({{100, 7, 2}, {5, 0, 1}, {2539519, 7, 1}}, {{2539516, 0, 4}});
    std::unique_ptr<logs::Source> source;
    ASSERT_EQ(logs::makeUserMemorySource(data.data(), 26712, &source), 0);
    // Bit columns are sorted by address although the entries were not, and value columns follow
    // them.
    EXPECT_EQ(titles(*source), ",M5.0,M100.7,M101.0,M2539519.7,M2539516_Int");
    engine::Machine machine;
    machine.userMemory()[100] = 0x80;
    machine.userMemory()[2539519] = 0xFF;  // also the top byte of the Int
    // The Int reads 00 00 00 FF little-endian, 0xFF000000, which is -16777216; byte 101 stays 0,
    // so M101.0 is 0.
    EXPECT_EQ(row(*source, machine, 9), ",0,1,0,1,-16777216");

    // L = 4, the bytes 5, 100, 101, 2539519 at 4.., their masks at 6004.
    logs::completeInput(18, data.data(), 26712);
    Bytes expected = umData({{100, 7, 2}, {5, 0, 1}, {2539519, 7, 1}}, {{2539516, 0, 4}});
    // 2539519 is 0x0026BFFF, hence FF BF 26 00 as the fourth byte number; the 1500 four-byte slots
    // from 4 end at 6003, where the masks begin.
    const uint8_t head[] = {4, 0, 0, 0, 5, 0, 0, 0, 100, 0, 0, 0, 101, 0, 0, 0, 0xFF, 0xBF, 0x26, 0};
    std::memcpy(expected.data(), head, sizeof head);
    // One mask per listed byte, in the same order: 5.0 gives 0x01, 100.7 gives 0x80, 101.0 gives
    // 0x01, 2539519.7 gives 0x80.
    const uint8_t masks[] = {0x01, 0x80, 0x01, 0x80};
    std::memcpy(expected.data() + 6004, masks, sizeof masks);
    EXPECT_EQ(data, expected);
}

TEST(IoLogSources, DataNotOfTheModulesForm) {
    // 7999.7 is the last bit accepted, so the images are 8000 bytes: 7999.4 with 5 bits reaches
    // bit 8 of 7999, a Double at 7993 needs byte 8000, and a buffer one byte short of 24564 is
    // refused as well.
    struct Case {
        const char* what;
        Bytes data;
        int32_t result;
    } cases[] = {
        {"last input bit", ioData({{7999, 7, 1}}, {}, {}, {}), 0},
        {"a bit past the image", ioData({{7999, 4, 5}}, {}, {}, {}), 1555},
        {"bit 8", ioData({}, {{0, 8, 1}}, {}, {}), 1555},
        {"size 0", ioData({{0, 0, 0}}, {}, {}, {}), 1555},
        {"negative byte", ioData({{-1, 0, 1}}, {}, {}, {}), 1555},
        {"type 10", ioData({}, {}, {{0, 0, 10}}, {}), 1555},
        {"a double past the image", ioData({}, {}, {}, {{7993, 0, 9}}), 1555},
        {"size", Bytes(24563, 0), 1555},
    };
    for (const Case& c : cases) {
        std::unique_ptr<logs::Source> source;
        EXPECT_EQ(logs::makeIoSource(c.data.data(), static_cast<uint32_t>(c.data.size()), &source),
                  c.result)
            << c.what;
    }
    Bytes tooMany = ioData({}, {}, {}, {});
    // 257 output addresses are refused; the output list field 19080..22151 holds 3072 bytes,
    // exactly 256 entries of 12.
    le::putU32(tooMany.data() + 16004, 257);
    std::unique_ptr<logs::Source> source;
    EXPECT_EQ(logs::makeIoSource(tooMany.data(), 24564, &source), 1555);

    // 1500 * 8 bits from byte 0 fill exactly 1500 bytes; one bit more, or one extra byte 4000
    // elsewhere, makes 1501 and gets the other code; 2539519.1 with 8 bits and an Int at 2539517
    // both reach byte 2539520, past the last byte.
    struct UmCase {
        const char* what;
        Bytes data;
        int32_t result;
    } umCases[] = {
        {"1500 bytes", umData({{0, 0, 1500 * 8}}), 0},
        {"1501 bytes", umData({{0, 0, 1500 * 8 + 1}}), 69643},
        {"1501 bytes in pieces", umData({{0, 0, 1500 * 8}, {4000, 3, 1}}), 69643},
        {"past user memory", umData({{2539519, 1, 8}}), 1555},
        {"an Int past user memory", umData({}, {{2539517, 0, 4}}), 1555},
    };
    for (const UmCase& c : umCases) {
        std::unique_ptr<logs::Source> s;
        EXPECT_EQ(logs::makeUserMemorySource(c.data.data(), 26712, &s), c.result) << c.what;
    }
}

// A missing or unreadable file gives an empty vector, which the size assertions then report.
std::vector<std::string> lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class IoFileLogs : public ::testing::Test {
protected:
    // Each test gets its own engine namespace and a per-process directory, emptied first so files
    // from an earlier run cannot match.
    void SetUp() override {
        engine_ = std::make_unique<TestEngine>("li");
        engine::registerStandardModules(engine_->engine(), {/*manualMotion=*/false});
        ASSERT_TRUE(engine_->start());
        ASSERT_EQ(api_.CreateDevice(""), 0);
        log_ = std::make_unique<zyraApi::Log>(&api_);
        dir_ = fs::temp_directory_path() / ("zyra_iolog_" + std::to_string(getpid()));
        fs::remove_all(dir_);
    }
    // Tears down in reverse: the Log before the device it was built on, the device before the
    // engine, then the files.
    void TearDown() override {
        log_.reset();
        api_.CloseDevice();
        engine_.reset();
        fs::remove_all(dir_);
    }
    void setPath(uint32_t channel, const std::string& name) {
        zyraApi::LogFilePathA path;
        // snprintf cuts names longer than the fixed fields instead of writing past them.
        std::snprintf(path.dirPath, sizeof path.dirPath, "%s", dir_.c_str());
        std::snprintf(path.fileName, sizeof path.fileName, "%s", name.c_str());
        ASSERT_EQ(log_->SetLogFilePath(channel, &path), 0);
    }
    zyraApi::DetailLogStatus status(uint32_t channel) {
        zyraApi::DetailLogStatus s;
        EXPECT_EQ(log_->GetDetailLogStatus(channel, &s), 0);
        return s;
    }
    // Lets n more cycles run.
    void cycles(uint32_t n) {
        // Polls at most 5000 times with 1 ms sleeps, so a stalled cycle counter ends the wait and
        // leaves the failure to the assertions that follow.
        uint64_t end = engine_->engine().cycleCounter() + n;
        for (int i = 0; i < 5000 && engine_->engine().cycleCounter() < end; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::unique_ptr<TestEngine> engine_;
    zyraApi::ZYRAApi api_;
    std::unique_ptr<zyraApi::Log> log_;
    fs::path dir_;
};

// Output bits and a value and user memory in one channel, changed while the
// channel runs: every row shows the image of one moment, the old rows first.
TEST_F(IoFileLogs, RowsFollowTheImages) {
    setPath(5, "io.csv");
    zyraApi::IoLogInput io;
    io.outputSize = 1;
    io.outputIOAddress[0] = {1, 0, 2};  // Out1.0, Out1.1
    io.outputIOFormatCount = 1;
    io.outputIOLogFormat[0] = {2, 0, zyraApi::FormatType::Short};
    ASSERT_EQ(log_->SetCustomLog(5, &io), 0);
    zyraApi::UserMemoryLogInput um;
    um.mAddressSize = 1;
    um.mAddress[0] = {1000, 3, 1};
    um.mFormatCount = 1;
    um.mLogFormat[0] = {1004, 0, zyraApi::FormatType::Float};
    ASSERT_EQ(log_->SetCustomLog(5, &um), 0);
    zyraApi::LogChannelOptions options;
    options.samplingTimeMilliseconds = 60000;
    options.precision = 2;
    std::snprintf(options.delimiter, sizeof options.delimiter, ";");
    ASSERT_EQ(log_->SetLogOption(5, &options), 0);

    engine::Machine& m = engine_->engine().machine();
    // All four values change together under the machine's mutex; a false mbit writes 0xF7, every
    // bit but 3 set, so only bit 3 decides the M1000.3 column.
    auto set = [&](uint8_t bits, int16_t value, bool mbit, float f) {
        std::lock_guard<std::mutex> lock(m.mutex());
        m.outputs()[1] = bits;
        le::putU16(m.outputs() + 2, static_cast<uint16_t>(value));
        m.userMemory()[1000] = mbit ? 0x08 : 0xF7;
        uint32_t raw;
        // memcpy takes the float's bit pattern, stored little-endian like the other values.
        std::memcpy(&raw, &f, 4);
        le::putU32(m.userMemory() + 1004, raw);
    };
    set(0x01, -300, false, 0.5f);
    ASSERT_EQ(log_->StartLog(5), 0);
    cycles(10);
    set(0xFE, 7, true, -1.25f);
    cycles(10);
    ASSERT_EQ(log_->StopLog(5), 0);

    auto text = lines(dir_ / "io.csv");
    ASSERT_GT(text.size(), 10u);
    // Cycle and Time[ms] come first, then outputs, then user memory, all split by the ";" set in
    // the options.
    EXPECT_EQ(text[0], "Cycle;Time[ms];Out1.0;Out1.1;Out2_Short;M1000.3;M1004_Float");
    // One title line, then one line per written sample.
    EXPECT_EQ(text.size() - 1, status(5).samplesWritten);
    // 0x01 gives Out1.0 1 and Out1.1 0 and 0xFE the reverse; 0xF7 has bit 3 clear; precision 2
    // prints 0.50 and -1.25.
    const std::string before = ";1;0;-300;0;0.50", after = ";0;1;7;1;-1.25";
    size_t old = 0, changed = 0;
    for (size_t r = 1; r < text.size(); ++r) {
        // Drops Cycle and Time by cutting at the second ";", so tail keeps that ";" in front as
        // the expected strings do.
        std::string tail = text[r].substr(text[r].find(';', text[r].find(';') + 1));
        if (tail == before) {
            // An old row after any changed one would mean rows out of time order.
            EXPECT_EQ(changed, 0u) << "row " << r;
            ++old;
        } else {
            EXPECT_EQ(tail, after) << "row " << r;
            ++changed;
        }
    }
    EXPECT_GE(old, 5u);
    EXPECT_GE(changed, 5u);
}

// The set-up commands of I/O and user-memory logs: each sets its part of the
// module's input and keeps the other; the title line shows both.
TEST_F(IoFileLogs, SetUpCommandsSetTheirParts) {
    setPath(8, "setup.csv");
    // In4 as Uchar through the input half of SetIOLogFormat; 1.6 with 3 bits through the output
    // half of SetIOLog gives Out1.6, Out1.7 and Out2.0.
    zyraApi::IOLogFormat value{4, 0, zyraApi::FormatType::Uchar};
    ASSERT_EQ(log_->SetIOLogFormat(8, &value, 1, nullptr, 0), 0);
    zyraApi::IOAddress bits{1, 6, 3};
    ASSERT_EQ(log_->SetIOLog(8, nullptr, 0, &bits, 1), 0);
    zyraApi::MAddress mbit{9, 1, 1};
    ASSERT_EQ(log_->SetMLog(8, &mbit, 1), 0);
    zyraApi::MLogFormat mvalue{12, 0, zyraApi::FormatType::Ushort};
    ASSERT_EQ(log_->SetMLogFormat(8, &mvalue, 1), 0);
    zyraApi::IOAddress outside{7999, 7, 2};
    // 7999.7 with 2 bits runs past the last output byte; the refused call leaves the earlier
    // output bits in place, as the title line shows.
    EXPECT_EQ(log_->SetIOLog(8, &outside, 1, nullptr, 0), ErrorCode::ArgumentOutOfRange);
    {
        engine::Machine& m = engine_->engine().machine();
        std::lock_guard<std::mutex> lock(m.mutex());
        m.inputs()[4] = 200;
        m.outputs()[1] = 0x40;
        m.outputs()[2] = 0x01;
        m.userMemory()[9] = 0x02;
        le::putU16(m.userMemory() + 12, 60000);
    }
    ASSERT_EQ(log_->StartLog(8), 0);
    cycles(3);
    ASSERT_EQ(log_->StopLog(8), 0);
    auto text = lines(dir_ / "setup.csv");
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text[0], "Cycle,Time[ms],In4_Uchar,Out1.6,Out1.7,Out2.0,M9.1,M12_Ushort");
    // Output 0x40 sets 1.6 but not 1.7, 0x01 sets 2.0, and 0x02 sets M9.1.
    EXPECT_EQ(text[1].substr(text[1].find(',', text[1].find(',') + 1)), ",200,1,0,1,1,60000");
}

// A channel that starts on a condition waits until a logged axis's command
// moves, and its first row is the cycle in which it did; inputs without a
// condition, and starts on an event, are refused.
TEST_F(IoFileLogs, StartOnCommandChange) {
    zyraApi::CoreMotion core(&api_);
    setPath(6, "trigger.csv");
    zyraApi::LogOptions items;
    items.commandPos = true;
    items.triggerOnCommandChange = true;
    zyraApi::AxisSelection axes;
    axes.axisCount = 1;
    axes.axis[0] = 2;
    const std::string path = (dir_ / "trigger.csv").string();
    // Channel 6 logs only axis 2's command position, with the trigger on a change of it.
    ASSERT_EQ(log_->SetLog(6, path.c_str(), 0, 0, &axes, &items, 0), 0);
    ASSERT_EQ(log_->StartLog(6), 0);
    cycles(20);
    // Before any move the channel waits and collects nothing, while the summary state still reads
    // Running.
    EXPECT_EQ(status(6).state, zyraApi::DetailLogState::WaitingForTrigger);
    EXPECT_EQ(status(6).buffer.samplesCollected, 0u);
    zyraApi::LogStatus summary;
    ASSERT_EQ(log_->GetLogStatus(6, &summary), 0);
    EXPECT_EQ(summary.logState, zyraApi::LogState::Running);

    ASSERT_EQ(core.axisControl->SetServoOn(2, 1), 0);
    zyraApi::Motion::PosCommand move;
    move.axis = 2;
    move.target = 5;
    move.profile.type = zyraApi::ProfileType::Trapezoidal;
    move.profile.velocity = 100;
    move.profile.acc = move.profile.dec = 1000;
    ASSERT_EQ(core.motion->StartPos(&move), 0);
    // Wait returns after the move to 5 ends, by which time the trigger has fired.
    ASSERT_EQ(core.motion->Wait(2, 5000), 0);
    EXPECT_EQ(status(6).state, zyraApi::DetailLogState::Running);
    ASSERT_EQ(log_->StopLog(6), 0);
    auto text = lines(path);
    ASSERT_GT(text.size(), 2u);
    EXPECT_EQ(text[0], "Cycle,Time[ms],Axis2_commandPos");
    const std::string first = text[1].substr(text[1].rfind(',') + 1);
    // The first row's time is 0.000, so time counts from the row that met the condition.
    EXPECT_EQ(text[1].substr(text[1].find(',') + 1, 6), "0.000,");
    EXPECT_GT(std::stod(first), 0.0) << text[1];
    // The first value is above 0 but below 0.01, far from the target 5, so the row comes from the
    // cycle the command first moved.
    EXPECT_LT(std::stod(first), 0.01) << "the first cycle of the move";

    // Conditions only the motion input gives; events the engine has none of.
    setPath(7, "none.csv");
    zyraApi::IoLogInput io;
    io.inputSize = 1;
    io.inputIOAddress[0] = {0, 0, 1};
    ASSERT_EQ(log_->SetCustomLog(7, &io), 0);
    zyraApi::LogChannelOptions options;
    options.triggerOnCondition = true;
    ASSERT_EQ(log_->SetLogOption(7, &options), 0);
    // A custom I/O input with triggerOnCondition alone is refused at start with this code.
    EXPECT_EQ(log_->StartLog(7), zyraApi::LogErrorCode::SetLogIsNotFinished);
    options.triggerOnCondition = false;
    options.triggerOnEvent = true;
    options.triggerEventID = 3;
    ASSERT_EQ(log_->SetLogOption(7, &options), 0);
    // An event trigger is refused with its own code, and the channel stays Idle.
    EXPECT_EQ(log_->StartLog(7), zyraApi::LogErrorCode::DataSourceModuleNotLoaded);
    EXPECT_EQ(status(7).state, zyraApi::DetailLogState::Idle);
}

}  // namespace
}  // namespace zyra::test
