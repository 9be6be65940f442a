// Module 10 in logs: the 272-byte log input data and the 160-byte axis sample.
#include "Wire.h"
#include "zyraApi/CoreMotionLogIO.h"

namespace zyraApi {

namespace {

// Module id of this pair of log classes: GetModuleId returns it, and SetInputData and SetLogOutput
// refuse any other id with ArgumentOutOfRange.
constexpr int32_t kCoreMotionId = 10;
// Input data offsets: the axis count (u16) at 0, one u16 per axis slot from 2, and the 64-bit
// option word at 264. With 128 axes the slots end at byte 257, and the option word fills 264..271.
constexpr uint32_t kInCount = 0, kInAxes = 2, kInOptions = 264;
// Option bit i enables field kBits[i], so only bits 0..45 of the option word carry meaning; ToBits
// never sets bits 46..63 and FromBits drops them.
constexpr uint32_t kOptionFields = 46;

// The fields of the options in bit order.
bool CoreMotionAxisLogInput::*const kBits[kOptionFields] = {
    &CoreMotionAxisLogInput::servoOn, &CoreMotionAxisLogInput::servoOffline,
    &CoreMotionAxisLogInput::ampAlarm, &CoreMotionAxisLogInput::ampAlarmCode,
    &CoreMotionAxisLogInput::followingErrorAlarm, &CoreMotionAxisLogInput::commandPos,
    &CoreMotionAxisLogInput::feedbackPos, &CoreMotionAxisLogInput::compCommandPos,
    &CoreMotionAxisLogInput::compFeedbackPos, &CoreMotionAxisLogInput::encoderCommandPos,
    &CoreMotionAxisLogInput::encoderFeedbackPos, &CoreMotionAxisLogInput::commandVelocity,
    &CoreMotionAxisLogInput::feedbackVelocity, &CoreMotionAxisLogInput::encoderCommandVelocity,
    &CoreMotionAxisLogInput::encoderFeedbackVelocity, &CoreMotionAxisLogInput::commandTrq,
    &CoreMotionAxisLogInput::feedbackTrq, &CoreMotionAxisLogInput::encoderCommandTrq,
    &CoreMotionAxisLogInput::encoderFeedbackTrq, &CoreMotionAxisLogInput::followingError,
    &CoreMotionAxisLogInput::homeOffset, &CoreMotionAxisLogInput::homeSwitch,
    &CoreMotionAxisLogInput::homeDone, &CoreMotionAxisLogInput::homeState,
    &CoreMotionAxisLogInput::inPosFlag, &CoreMotionAxisLogInput::inPosFlag2,
    &CoreMotionAxisLogInput::inPosFlag3, &CoreMotionAxisLogInput::inPosFlag4,
    &CoreMotionAxisLogInput::inPosFlag5, &CoreMotionAxisLogInput::commandDistributionEndFlag,
    &CoreMotionAxisLogInput::posSetFlag, &CoreMotionAxisLogInput::delayedPosSetFlag,
    &CoreMotionAxisLogInput::positiveLS, &CoreMotionAxisLogInput::negativeLS,
    &CoreMotionAxisLogInput::nearPositiveLS, &CoreMotionAxisLogInput::nearNegativeLS,
    &CoreMotionAxisLogInput::externalPositiveLS, &CoreMotionAxisLogInput::externalNegativeLS,
    &CoreMotionAxisLogInput::positiveSoftLimit, &CoreMotionAxisLogInput::negativeSoftLimit,
    &CoreMotionAxisLogInput::opState, &CoreMotionAxisLogInput::detailOpState,
    &CoreMotionAxisLogInput::userOffsetCommandPos, &CoreMotionAxisLogInput::userOffsetFeedbackPos,
    &CoreMotionAxisLogInput::axisCommandMode, &CoreMotionAxisLogInput::axisCommandModeFeedback};

using Out = CoreMotionAxisLogOutput;

// Value fields: option bit, sample offset, output field.
struct DoubleField { uint32_t bit, offset; double Out::*field; };
struct IntField { uint32_t bit, offset; int32_t Out::*field; };
// Flags: option bit, status-word bit, output field.
struct FlagField { uint32_t bit, statusBit; bool Out::*field; };

// Bit numbers in these three tables are the kBits indexes of the same-named fields, and together
// the tables use each of the 46 bits once. A value field is read little-endian at its offset
// inside one axis sample, e.g. bit 5 reads commandPos from bytes 8..15.
constexpr DoubleField kDoubles[] = {
    {5, 8, &Out::commandPos}, {6, 16, &Out::feedbackPos}, {7, 24, &Out::compCommandPos},
    {8, 32, &Out::compFeedbackPos}, {11, 48, &Out::commandVelocity},
    {12, 56, &Out::feedbackVelocity}, {15, 72, &Out::commandTrq}, {16, 80, &Out::feedbackTrq},
    {19, 96, &Out::followingError}, {20, 104, &Out::homeOffset},
    {42, 128, &Out::userOffsetCommandPos}, {43, 136, &Out::userOffsetFeedbackPos}};
constexpr IntField kInts[] = {
    {3, 0, &Out::ampAlarmCode}, {9, 40, &Out::encoderCommandPos},
    {10, 44, &Out::encoderFeedbackPos}, {13, 64, &Out::encoderCommandVelocity},
    {14, 68, &Out::encoderFeedbackVelocity}, {17, 88, &Out::encoderCommandTrq},
    {18, 92, &Out::encoderFeedbackTrq}, {23, 112, &Out::homeState}, {40, 116, &Out::opState},
    {41, 120, &Out::detailOpState}, {44, 144, &Out::axisCommandMode},
    {45, 148, &Out::axisCommandModeFeedback}};
// Flags have no bytes of their own: each is one bit of the status word, and status bit order
// differs from option bit order, e.g. option bit 25 (inPosFlag2) reads status bit 10 while option
// bit 29 reads status bit 7.
constexpr FlagField kFlags[] = {
    {0, 0, &Out::servoOn}, {1, 1, &Out::servoOffline}, {2, 2, &Out::ampAlarm},
    {4, 3, &Out::followingErrorAlarm}, {21, 4, &Out::homeSwitch}, {22, 5, &Out::homeDone},
    {24, 6, &Out::inPosFlag}, {29, 7, &Out::commandDistributionEndFlag},
    {30, 8, &Out::posSetFlag}, {31, 9, &Out::delayedPosSetFlag}, {25, 10, &Out::inPosFlag2},
    {26, 11, &Out::inPosFlag3}, {27, 12, &Out::inPosFlag4}, {28, 13, &Out::inPosFlag5},
    {32, 14, &Out::positiveLS}, {33, 15, &Out::negativeLS}, {34, 16, &Out::nearPositiveLS},
    {35, 17, &Out::nearNegativeLS}, {36, 18, &Out::externalPositiveLS},
    {37, 19, &Out::externalNegativeLS}, {38, 20, &Out::positiveSoftLimit},
    {39, 21, &Out::negativeSoftLimit}};
// The status word fills bytes 156..159, the last four of the 160-byte axis sample.
constexpr uint32_t kStatusWord = 156;

}  // namespace

// Field kBits[i] goes to bit i; e.g. with only servoOn and commandPos set the word is 1 | 1 << 5 =
// 33.
uint64_t CoreMotionAxisLogInput::ToBits() const {
    uint64_t word = 0;
    for (uint32_t i = 0; i < kOptionFields; ++i)
        if (this->*kBits[i]) word |= uint64_t{1} << i;
    return word;
}

// Assigns all 46 fields, so a field whose bit is clear becomes false instead of keeping its old
// value.
void CoreMotionAxisLogInput::FromBits(uint64_t bits) {
    for (uint32_t i = 0; i < kOptionFields; ++i) this->*kBits[i] = ((bits >> i) & 1) != 0;
}

int32_t CoreMotionLogInput::GetModuleId() { return kCoreMotionId; }

// Needs a buffer of at least kInputDataSize bytes, and dataSize is set only on success. All
// maxAxes axis slots are written, whatever axisCount says.
int32_t CoreMotionLogInput::GetInputData(uint8_t* data, uint32_t size, uint32_t* dataSize) {
    if (!data || !dataSize) return ErrorCode::ArgumentIsNull;
    if (size < kInputDataSize) return ErrorCode::ArgumentOutOfRange;
    // Count and axes are cut to 16 bits, and SetInputData turns them back into int16_t, so -1 goes
    // out as 0xFFFF and reads back as -1.
    wire::StoreLE<uint16_t>(data + kInCount, static_cast<uint16_t>(axisSelection.axisCount));
    for (uint32_t i = 0; i < constants::maxAxes; ++i)
        wire::StoreLE<uint16_t>(data + kInAxes + 2 * i, static_cast<uint16_t>(axisSelection.axis[i]));
    wire::StoreLE<uint64_t>(data + kInOptions, axisOptions.ToBits());
    *dataSize = kInputDataSize;
    return 0;
}

// Takes only an exact kInputDataSize buffer for module 10. The axis count is stored here without a
// range check; SetLogOutput is where a count above maxAxes is refused.
int32_t CoreMotionLogInput::SetInputData(int32_t moduleId, const uint8_t* data, uint32_t dataSize) {
    if (!data) return ErrorCode::ArgumentIsNull;
    if (moduleId != kCoreMotionId || dataSize != kInputDataSize) return ErrorCode::ArgumentOutOfRange;
    axisSelection.axisCount = static_cast<int16_t>(wire::LoadLE<uint16_t>(data + kInCount));
    for (uint32_t i = 0; i < constants::maxAxes; ++i)
        axisSelection.axis[i] = static_cast<int16_t>(wire::LoadLE<uint16_t>(data + kInAxes + 2 * i));
    axisOptions.FromBits(wire::LoadLE<uint64_t>(data + kInOptions));
    return 0;
}

// The trailing () asks for value-initialisation of the whole maxLogOutputDataSize by maxAxes
// array. This object owns the array and frees it with delete[] in the destructor.
CoreMotionLogOutput::CoreMotionLogOutput()
    : axisData(new CoreMotionAxisLogOutput[constants::maxLogOutputDataSize][constants::maxAxes]()) {}

CoreMotionLogOutput::~CoreMotionLogOutput() { delete[] axisData; }

int32_t CoreMotionLogOutput::GetModuleId() { return kCoreMotionId; }

// Decodes one sample slot of the data region into row outputIndex of axisData. The axis count and
// option word come from inputData, not from any member, so inputData has to describe the region.
int32_t CoreMotionLogOutput::SetLogOutput(int32_t moduleId, const uint8_t* inputData,
                                          uint32_t inputDataSize, const uint8_t* dataRegion,
                                          uint32_t sampleSize, uint32_t sampleIndex,
                                          uint32_t outputIndex) {
    if (!inputData || !dataRegion) return ErrorCode::ArgumentIsNull;
    if (moduleId != kCoreMotionId || inputDataSize != CoreMotionLogInput::kInputDataSize)
        return ErrorCode::ArgumentOutOfRange;
    uint32_t n = wire::LoadLE<uint16_t>(inputData + kInCount);
    // Each axis adds one 160-byte sample, and a count of zero still expects one: n = 3 gives 480
    // bytes, n = 0 gives 160.
    uint32_t expected = kAxisSampleSize * (n == 0 ? 1 : n);
    // Every check runs before any write, so axisData is unchanged when a call is refused.
    if (n > constants::maxAxes || sampleSize != expected || sampleIndex >= kLogSampleSlots ||
        outputIndex >= constants::maxLogOutputDataSize)
        return ErrorCode::ArgumentOutOfRange;
    uint64_t bits = wire::LoadLE<uint64_t>(inputData + kInOptions);
    auto on = [bits](uint32_t bit) { return ((bits >> bit) & 1) != 0; };
    // With n = 0 the loop never runs: the row keeps its previous contents and 0 is returned.
    for (uint32_t i = 0; i < n; ++i) {
        // Samples sit slot by slot, n axis samples per slot: sampleIndex 2, n 3, i 1 gives (2 * 3
        // + 1) * 160 = 1120. Widening to size_t keeps the product from wrapping in 32 bits.
        const uint8_t* s = dataRegion + (size_t{sampleIndex} * n + i) * kAxisSampleSize;
        Out v;
        // A disabled value becomes 0.0 or 0 without its bytes being read.
        for (const DoubleField& f : kDoubles)
            v.*f.field = on(f.bit) ? wire::LoadLE<double>(s + f.offset) : 0.0;
        for (const IntField& f : kInts)
            v.*f.field = on(f.bit) ? wire::LoadLE<int32_t>(s + f.offset) : 0;
        uint32_t status = wire::LoadLE<uint32_t>(s + kStatusWord);
        // A flag is true only when both its option bit and its status bit are set.
        for (const FlagField& f : kFlags) v.*f.field = on(f.bit) && ((status >> f.statusBit) & 1);
        // Column i takes the i-th axis sample of the slot.
        axisData[outputIndex][i] = v;
    }
    return 0;
}

}  // namespace zyraApi
