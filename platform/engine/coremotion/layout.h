/*
 * Byte layout of what module 10 publishes and of the command records it
 * decodes. The engine's own constants: the client keeps its own copy, so an
 * offset mistake on one side shows up against the other.
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_LAYOUT_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_LAYOUT_H

// Records are little-endian; offsets in bytes.

#include <cstdint>

namespace zyra::engine::coremotion::layout {

constexpr uint32_t kMaxAxes = 128;

/* ---- status channel image (module 10, index 0) ---------------------------- */
constexpr uint32_t kImageIndex = 0;
constexpr uint32_t kImageSize = 58416;
constexpr uint32_t kImgSequence = 0;       // u32, engine-private: the cycle counter's low half
constexpr uint32_t kImgEngineState = 4;    // i32 raw
constexpr uint32_t kImgInterrupts = 12;    // i32
constexpr uint32_t kImgCycleTimeMs = 16;   // f64 [2]
constexpr uint32_t kImgCycleCounter = 32;  // i64 [2]
constexpr uint32_t kImgAxes = 48;
constexpr uint32_t kAxisBlock = 456;
static_assert(kImgAxes + kMaxAxes * kAxisBlock == kImageSize, "image size");

// Inside an axis block of the image.
namespace ax {
constexpr uint32_t servoOn = 0, servoOffline = 1, ampAlarm = 2, ampAlarmCode = 4;
constexpr uint32_t masterAxis = 8, secondMasterAxis = 12;
constexpr uint32_t posCmd = 16, actualPos = 24, compPosCmd = 32, compActualPos = 40;
constexpr uint32_t syncPosCmd = 48, syncActualPos = 56;
constexpr uint32_t encoderCommand = 64, encoderFeedback = 68, accumulatedEncoderFeedback = 72;
constexpr uint32_t velocityCmd = 80, actualVelocity = 88, velocityLag = 96, torqueCmd = 104;
constexpr uint32_t actualTorque = 112, actualFollowingError = 120;
constexpr uint32_t compensation = 128;        // 4 x f64
constexpr uint32_t supportedFunction = 160;   // 11 x u8
constexpr uint32_t commandModeFeedback = 172; // i32
constexpr uint32_t syncMode = 176;            // i32
constexpr uint32_t syncOffset = 184, syncPhaseOffset = 192, syncGearRatio = 200;
constexpr uint32_t profileTotalMs = 208, profileAccMs = 216, profileCruiseMs = 224;
constexpr uint32_t profileDecMs = 232, profileRemainingMs = 240, profileCompletedMs = 248;
constexpr uint32_t profileTargetPos = 256, profileTotalDistance = 264;
constexpr uint32_t profileRemainingDistance = 272, profileCompletedDistance = 280;
constexpr uint32_t intplVelocity = 288, intplSegment = 296;
constexpr uint32_t followingErrorAlarm = 300, cmdAcc = 304;
constexpr uint32_t limitSwitches = 312;  // 8 x u8
constexpr uint32_t homeState = 320, homeError = 324, homeOffset = 328;
constexpr uint32_t homeSwitch = 336, homeDone = 337, homePaused = 338;
constexpr uint32_t singleTurnCounter = 340, userOffset = 344;  // then 13 more f64
}  // namespace ax

/* ---- acyclic status region ------------------------------------------------ */
constexpr char kRegionName[] = "ZYRA_CE_AcyclicStatus";
constexpr uint32_t kRegEStop = 0;       // u8
constexpr uint32_t kRegEStopLevel = 4;  // i32 raw
constexpr uint32_t kRegAxes = 8;
constexpr uint32_t kAcyclicBlock = 56;
constexpr uint32_t kRegionSize = kRegAxes + kMaxAxes * kAcyclicBlock;

namespace acy {
constexpr uint32_t opState = 0, detailOpState = 4;
constexpr uint32_t commandReady = 8, waitingForTrigger = 9, motionPaused = 10;
constexpr uint32_t motionComplete = 11, execSuperimposedMotion = 12;
constexpr uint32_t inPos = 13;  // inPos .. inPos5: 13..17
constexpr uint32_t cmdDistributionEnd = 18, posSet = 19, delayedPosSet = 20;
constexpr uint32_t accFlag = 21, decFlag = 22, commandMode = 24, cmdPosToFbPosFlag = 28;
constexpr uint32_t cmdDistEndDelayedPosSetDiff = 48;
}  // namespace acy

/* ---- command records ------------------------------------------------------ */
constexpr uint32_t kVersionAnswerSize = 16;  // 4 x i32: major, minor, revision, fix

// Axis masks: bit i % 8 of byte i / 8 selects axis i.
constexpr uint32_t kMaskSize = 16;
constexpr uint32_t kServoOnSize = kMaskSize + 1;       // mask, u8 on
constexpr uint32_t kServoOnFlag = kMaskSize;
constexpr uint32_t kCommandModeSize = kMaskSize + 4;   // mask, i32 mode
constexpr uint32_t kCommandModeValue = kMaskSize;
constexpr uint32_t kEStopSize = 4;                     // i32 level (1: Level1, else Final)
constexpr uint32_t kAxisIdSize = 4;                    // u32 axis (GetAxisCommandMode)
constexpr uint32_t kCommandModeAnswerSize = 4;         // i32 mode

constexpr uint32_t kAxisListSize = 258;     // u16 count, u16 axes[128]
constexpr uint32_t kAlCount = 0, kAlAxes = 2;
constexpr uint32_t kAxisValueListSize = 2056;  // u32 count, entries from 8
constexpr uint32_t kAvCount = 0, kAvFirst = 8, kAvEntry = 16;
constexpr uint32_t kAvAxis = 0, kAvValue = 8;  // u16 axis, f64 value
constexpr uint32_t kWaitAxesSize = 262;     // axis list, device id at 258
constexpr uint32_t kWaDevice = kAxisListSize;
constexpr uint32_t kWaitConditionSize = 272;
constexpr uint32_t kWcType = 0, kWcCount = 4, kWcAxes = 6, kWcEventId = 264, kWcDevice = 268;

// Test hook (command 200): u32 op, u32 axis, i32 value.
constexpr uint32_t kTestHookSize = 12;
constexpr uint32_t kThOp = 0, kThAxis = 4, kThValue = 8;

constexpr uint32_t kProfileSize = 120;
namespace prof {
constexpr uint32_t type = 0, velocity = 8, acc = 16, dec = 24, jerkAcc = 32, jerkDec = 40;
constexpr uint32_t jerkAccRatio = 48, jerkDecRatio = 56, accTimeMs = 64, decTimeMs = 72;
constexpr uint32_t startingVelocity = 80, endVelocity = 88, secondVelocity = 104;
constexpr uint32_t movingAverageTimeMs = 112;
}  // namespace prof

constexpr uint32_t kTriggerSize = 16;
namespace trg {
constexpr uint32_t axis = 0, type = 4, value = 8;  // i32, i32, f64
}  // namespace trg

// Trigger events: u32 count at 0, events from 8.
constexpr uint32_t kEventsSize = 712;
constexpr uint32_t kEventsCount = 0, kEventsFirst = 8;
constexpr uint32_t kEventSize = 88;
constexpr uint32_t kMaxEvents = 8;
namespace ev {
constexpr uint32_t inputFunction = 0;  // i32
// Bit inputs (0-23): I/O bits, M bits, registers; index 0 and 1 of the
// two-input functions.
constexpr uint32_t ioByte[2] = {4, 12};   // u32
constexpr uint32_t ioBit[2] = {8, 16};    // u8
constexpr uint32_t ioSource[2] = {9, 17}; // u8: 1 output image, 0 input image
constexpr uint32_t mByte[2] = {20, 28};   // u32
constexpr uint32_t mBit[2] = {24, 32};    // u8
constexpr uint32_t reg[2] = {36, 40};     // u32
constexpr uint32_t invert2 = 61;          // u8: invert[1]
constexpr uint32_t axis = 44;          // u32
constexpr uint32_t value = 48;         // f64
constexpr uint32_t disablePositive = 56, disableNegative = 57, useFeedback = 58;  // u8
constexpr uint32_t invert = 60, enableTolerance = 62;                              // u8
constexpr uint32_t tolerance = 64;        // f64
constexpr uint32_t enableUnsigned = 72;   // u8
constexpr uint32_t outputFunction = 76;   // u32
}  // namespace ev

// Entry lists: u32 count at 0, entries from 4.
constexpr uint32_t kCountSize = 4;
constexpr uint32_t kPosEntry = 144;  // 0 kind, 4 trigger kind, 8 profile, 128 axis, 136 target
constexpr uint32_t kJogEntry = 160;  // 0 kind, 4 trigger kind, 8 profile, 128 axis, 136 run time
constexpr uint32_t kPosToJogEntry = 328;  // 0 kind, 8 pos profile, 128 axis, 136 target,
                                          // 144 jog entry, 304 trigger, 320 unsigned velocity
constexpr uint32_t kEntryKind = 0, kEntryTriggerKind = 4, kEntryProfile = 8, kEntryAxis = 128;
constexpr uint32_t kEntryValue = 136;
constexpr uint32_t kPosToJogJogProfile = 152, kPosToJogTrigger = 304;


/* ---- interpolation (100-102) and simulation (120-125) ---------------------- */
namespace ip {
constexpr uint32_t kind = 0, triggerKind = 4, profile = 8;
// 100: count at 128, axis slots of 56 bytes from 136, then the trigger or events.
constexpr uint32_t linCount = 128, linFirst = 136, linSlot = 56;
constexpr uint32_t slotAxis = 0, slotTarget = 8, slotMaxVel = 16, slotMaxAcc = 24;
constexpr uint32_t slotMaxDec = 32, slotMaxJerkAcc = 40, slotMaxJerkDec = 48;
// 101: the shape's fields from 128, 192 bytes, then the trigger or events.
constexpr uint32_t circSize = 192, circAxis0 = 128, circAxis1 = 132;
// 102: 8 helical profile type, profile at 16.
constexpr uint32_t helSize = 192, helType = 8, helProfile = 16, helAxis0 = 136, helAxis1 = 140;
constexpr uint32_t helZAxis = 144, helCenter = 152, helZEnd = 168, helArcDeg = 176, helCw = 184;
// 120/122/124: a position entry (144), set start (u8) at 144, start at 152.
constexpr uint32_t simPosSize = 160, simSetStart = 144, simStartPos = 152;
constexpr uint32_t simReturnType = 160, simTime = 164, simPosAtTimeSize = 172;
constexpr uint32_t simPosValue = 160, simTimeAtPosSize = 168;
// 121/123/125: the linear record with all 128 slots, set start (u8 x 128),
// start positions (f64 x 128), then the time or distance of 123/125.
constexpr uint32_t simLinSize = 8456, simLinSetStart = 7304, simLinStartPos = 7432;
constexpr uint32_t simLinValue = 8456, simLinQuerySize = 8464;
// Answers.
constexpr uint32_t ansProfile = 40, ansPosAtTime = 16, ansTimeAtPos = 16;
constexpr uint32_t ansLinPosAtTime = 1052, ansLinPosCount = 24, ansLinPositions = 28;
constexpr uint32_t ansLinTimeAtDist = 24;
}  // namespace ip


/* ---- point tables (126-135) ------------------------------------------------- */
namespace pt {
constexpr uint32_t createSize = 8, axisSize = 4, answerSize = 4;  // axis, points; axis; u32
// Single-axis header (752): type, axis (u16), the record's points, sent earlier,
// trigger kind; points from 752 (PVT 24 bytes, PT/VT/AT 16).
constexpr uint32_t header = 752, type = 0, axis = 4, recordPoints = 8, sentEarlier = 16;
constexpr uint32_t triggerKind = 20;
// Multi-axis header (848): count, axes (u16 x 8), per slot the record's
// points, this message's, those of the record sent earlier; trigger kind.
// Rows of 192 bytes from 848: 8 positions, 8 velocities, 8 times.
constexpr uint32_t groupHeader = 848, groupCount = 0, groupAxes = 4, groupRecord = 20;
constexpr uint32_t groupMessage = 52, groupEarlier = 84, groupTriggerKind = 116, groupRow = 192;
constexpr uint32_t maxRecordPoints = 4096, maxGroupAxes = 8, maxGroupRecordPoints = 2048;
constexpr uint32_t maxGroupMessagePoints = 1024;
}  // namespace pt

}  // namespace zyra::engine::coremotion::layout

#endif
