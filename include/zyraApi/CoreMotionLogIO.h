// Module 10 in logs: which axes and which per-axis values a log channel
// records (CoreMotionLogInput, 272-byte input data) and the recorded samples
// as per-axis records (CoreMotionLogOutput, 160 bytes per axis and sample).
#ifndef ZYRA_NATIVE_COREMOTIONLOGIO_H
#define ZYRA_NATIVE_COREMOTIONLOGIO_H

#include <cstdint>

#include "zyraApi/AxisSelection.h"
#include "zyraApi/LogInputs.h"

namespace zyraApi {

// The values logged for every selected axis; field i is bit i of the option
// word of the input data.
struct CoreMotionAxisLogInput {
    // Bits 0..3. Declaration order is bit order, so reordering fields or inserting one shifts
    // every later bit in the option word.
    bool servoOn = false, servoOffline = false, ampAlarm = false, ampAlarmCode = false;
    bool followingErrorAlarm = false, commandPos = false, feedbackPos = false;
    bool compCommandPos = false, compFeedbackPos = false, encoderCommandPos = false;
    bool encoderFeedbackPos = false, commandVelocity = false, feedbackVelocity = false;
    bool encoderCommandVelocity = false, encoderFeedbackVelocity = false, commandTrq = false;
    bool feedbackTrq = false, encoderCommandTrq = false, encoderFeedbackTrq = false;
    // Bits 19..22. followingError is bit 19, so with only servoOn and followingError set, ToBits
    // gives 0x80000 | 0x1 = 0x80001.
    bool followingError = false, homeOffset = false, homeSwitch = false, homeDone = false;
    bool homeState = false, inPosFlag = false, inPosFlag2 = false, inPosFlag3 = false;
    bool inPosFlag4 = false, inPosFlag5 = false, commandDistributionEndFlag = false;
    bool posSetFlag = false, delayedPosSetFlag = false, positiveLS = false, negativeLS = false;
    bool nearPositiveLS = false, nearNegativeLS = false, externalPositiveLS = false;
    bool externalNegativeLS = false, positiveSoftLimit = false, negativeSoftLimit = false;
    bool opState = false, detailOpState = false, userOffsetCommandPos = false;
    // Bits 43..45, the last three of the 46 fields. Bits 46 and above of the word belong to no
    // field.
    bool userOffsetFeedbackPos = false, axisCommandMode = false, axisCommandModeFeedback = false;

    // The option word: bit i for field i (46 fields).
    uint64_t ToBits() const;
    // Sets the fields from their bits of bits, the reverse of ToBits.
    void FromBits(uint64_t bits);
};

// One axis of one sample, decoded.
struct CoreMotionAxisLogOutput {
    // Each field has the name of the option in CoreMotionAxisLogInput that selects it. Flags are
    // bool; alarm codes, states, modes and encoder counts are int32_t; positions, velocities and
    // torques are double.
    bool servoOn = false, servoOffline = false, ampAlarm = false;
    int32_t ampAlarmCode = 0;
    bool followingErrorAlarm = false;
    double commandPos = 0, feedbackPos = 0, compCommandPos = 0, compFeedbackPos = 0;
    int32_t encoderCommandPos = 0, encoderFeedbackPos = 0;
    double commandVelocity = 0, feedbackVelocity = 0;
    int32_t encoderCommandVelocity = 0, encoderFeedbackVelocity = 0;
    double commandTrq = 0, feedbackTrq = 0;
    int32_t encoderCommandTrq = 0, encoderFeedbackTrq = 0;
    double followingError = 0, homeOffset = 0;
    bool homeSwitch = false, homeDone = false;
    int32_t homeState = 0;
    bool inPosFlag = false, inPosFlag2 = false, inPosFlag3 = false, inPosFlag4 = false;
    bool inPosFlag5 = false, commandDistributionEndFlag = false, posSetFlag = false;
    bool delayedPosSetFlag = false, positiveLS = false, negativeLS = false;
    bool nearPositiveLS = false, nearNegativeLS = false, externalPositiveLS = false;
    bool externalNegativeLS = false, positiveSoftLimit = false, negativeSoftLimit = false;
    int32_t opState = 0, detailOpState = 0;
    double userOffsetCommandPos = 0, userOffsetFeedbackPos = 0;
    int32_t axisCommandMode = 0, axisCommandModeFeedback = 0;
};

class CoreMotionLogInput : public LogInput {
public:
    // Size of the input data this class writes and reads for module 10.
    static constexpr uint32_t kInputDataSize = 272;
    int32_t GetModuleId() override;
    int32_t GetInputData(uint8_t* data, uint32_t size, uint32_t* dataSize) override;
    int32_t SetInputData(int32_t moduleId, const uint8_t* data, uint32_t dataSize) override;

    // Which axes are logged. The order of this selection, not the axis number, gives the second
    // index of CoreMotionLogOutput::axisData.
    AxisSelection axisSelection;
    // One option set shared by every selected axis, so all of them record the same values.
    CoreMotionAxisLogInput axisOptions;
};

class CoreMotionLogOutput : public LogOutput {
public:
    // A sample holds one 160-byte record per selected axis, so with three axes selected a sample
    // is 3 × 160 = 480 bytes.
    static constexpr uint32_t kAxisSampleSize = 160;
    CoreMotionLogOutput();
    ~CoreMotionLogOutput() override;
    // Copying is deleted because axisData is a raw pointer that a copy would share with the
    // original.
    CoreMotionLogOutput(const CoreMotionLogOutput&) = delete;
    CoreMotionLogOutput& operator=(const CoreMotionLogOutput&) = delete;

    int32_t GetModuleId() override;
    // outputIndex picks the row of axisData (0..99). With axes 5 and 9 selected, axis 9's record
    // lands in axisData[outputIndex][1], not at index 9.
    int32_t SetLogOutput(int32_t moduleId, const uint8_t* inputData, uint32_t inputDataSize,
                         const uint8_t* dataRegion, uint32_t sampleSize, uint32_t sampleIndex,
                         uint32_t outputIndex) override;

    // [output position 0..99][axis position in the selection 0..127]
    CoreMotionAxisLogOutput (*axisData)[constants::maxAxes];
};

}  // namespace zyraApi

#endif
