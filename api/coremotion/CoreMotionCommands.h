// Command ids of engine module 10: the protocol between this library and the
// core-motion module of the engine. Ids above 135 are not defined.
#ifndef ZYRA_API_COREMOTION_COREMOTIONCOMMANDS_H
#define ZYRA_API_COREMOTION_COREMOTIONCOMMANDS_H

#include <cstdint>

namespace zyraApi::coremotion {

// Module number that these command ids belong to. CoreMotionEventIO.cpp uses the same value, 10,
// as the module id of its event input and output blocks.
constexpr uint32_t kModuleId = 10;

// Each enumerator states its wire value explicitly, and the ids run from 0 to 135 with no gaps.
// Moving an entry within the list changes nothing, but changing a number changes what the engine
// receives.
enum Command : uint32_t {
    kGetVersion = 0,
    kClearVibrationStatus = 1,
    kExecEStop = 2,
    kReleaseEStop = 3,
    kTriggerFlightRecorder = 4,
    kResetFlightRecorder = 5,
    kSetServoOn = 6,
    kClearAmpAlarm = 7,
    kClearAxisAlarm = 8,
    kSetAxisCommandMode = 9,
    kGetAxisCommandMode = 10,
    kSetSyncMasterSlave = 11,
    kSetSyncCombine = 12,
    kSetSyncPhase = 13,              // absolute and relative
    kSetSyncGearRatio = 14,
    kSetSyncGearRatioWithMaster = 15,
    kSyncToJogWithProfile = 16,
    kSyncToJog = 17,
    kResolveSync = 18,
    kSetSyncGroup = 19,
    kGetSyncGroup = 20,
    kAddAxisToSyncGroup = 21,
    kRemoveAxisFromSyncGroup = 22,
    kEnableSyncGroup = 23,
    kGetSyncGroupStatus = 24,
    kClearSyncGroupError = 25,
    // Ids 26 to 34 set per-axis settings and 35 to 43 read the same settings back in the same
    // order. Each getter is its setter plus 9, for example kSetAxisUnit 29 and kGetAxisUnit 38.
    kSetGearRatio = 26,
    kSetSingleTurn = 27,
    kSetMovingAverageProfileTime = 28,
    kSetAxisUnit = 29,
    kSetVelocityFeedforwardGain = 30,
    kSetAxisPolarity = 31,
    kSetAbsoluteEncoderMode = 32,
    kSetAbsoluteEncoderHomeOffset = 33,
    kSetEncoderRange = 34,           // known to the engine; never sent
    kGetGearRatio = 35,
    kGetSingleTurn = 36,
    kGetMovingAverageProfileTime = 37,
    kGetAxisUnit = 38,
    kGetVelocityFeedforwardGain = 39,
    kGetAxisPolarity = 40,
    kGetAbsoluteEncoderMode = 41,
    kGetAbsoluteEncoderHomeOffset = 42,
    kGetEncoderRange = 43,           // known to the engine; never sent
    // The six parameter groups repeat that pattern with a step of six: setters 44 to 49 and
    // getters 50 to 55, so kSetHomeParam 45 pairs with kGetHomeParam 51.
    kSetFeedbackParam = 44,
    kSetHomeParam = 45,
    kSetLimitParam = 46,
    kSetMotionParam = 47,
    kSetAlarmParam = 48,
    kSetSyncParam = 49,
    kGetFeedbackParam = 50,
    kGetHomeParam = 51,
    kGetLimitParam = 52,
    kGetMotionParam = 53,
    kGetAlarmParam = 54,
    kGetSyncParam = 55,
    kSetParamAll = 56,
    kImportAndSetAll = 57,
    kSetFlightRecorderParam = 58,
    kSetFlightRecorderPath = 59,
    kSetEmergencyStopParam = 60,
    kSetParamOneAxis = 61,
    kSetAxisParamAll = 62,
    kSetAxisParamOneAxis = 63,
    kGetParamAll = 64,
    kGetAllParamsForFile = 65,       // GetAndExportAll, ImportAndSetAll
    kGetFlightRecorderParam = 66,
    kGetEmergencyStopParam = 67,
    kGetParamOneAxis = 68,
    kGetAxisParamAll = 69,
    kGetAxisParamOneAxis = 70,
    kGetDefaultParam = 71,
    kGetDefaultAxisParam = 72,
    // From here to 94, setter and getter alternate, and each getter is its setter plus 1
    // (kSetMaxTrqLimit 89, kGetMaxTrqLimit 90).
    kStartHome = 73,
    kHomeContinue = 74,
    kHomeCancel = 75,
    kSetCommandPos = 76,
    kSetFeedbackPos = 77,
    kSetHomeDone = 78,
    kSetCommandPosToFeedbackPos = 79,
    kGetHomeData = 80,
    kStartVel = 81,
    kStartPosToVel = 82,
    kStartTrqToVel = 83,
    kVelocityStop = 84,
    kVelocityExecQuickStop = 85,
    kVelocityExecTimedStop = 86,
    kSetMaxMotorSpeed = 87,
    kGetMaxMotorSpeed = 88,
    kSetMaxTrqLimit = 89,
    kGetMaxTrqLimit = 90,
    kSetPositiveTrqLimit = 91,
    kGetPositiveTrqLimit = 92,
    kSetNegativeTrqLimit = 93,
    kGetNegativeTrqLimit = 94,
    kStartTrq = 95,                  // StartTrq, StartRampTimeTrq, StartRampRateTrq
    kStopTrq = 96,
    kStartPosToTrq = 97,             // and its ramp forms
    kStartVelToTrq = 98,             // and its ramp forms
    kStartPos = 99,                  // StartPos, StartMov
    kStartLinearIntpl = 100,
    kStartCircularIntpl = 101,
    kStartHelicalIntpl = 102,
    kStartVelToPos = 103,            // StartVelToPos, StartVelToMov
    kStartTrqToPos = 104,            // StartTrqToPos, StartTrqToMov
    kStartJog = 105,                 // endless and timed
    kStartPosToJogWithTrigger = 106,
    kStartPosToJog = 107,            // StartPosToJog, StartMovToJog
    kStop = 108,
    kStopWithDec = 109,
    kExecQuickStop = 110,
    kExecTimedStop = 111,
    kPause = 112,
    kResume = 113,
    kWaitAxes = 114,
    kWaitCondition = 115,
    // Two Begin, Append and Start triples follow: one for point tables at 130 to 132 and one for
    // PVT interpolation at 133 to 135.
    kOverride = 116,                 // the eight override operations
    kStopJogAtPos = 117,
    kSuperimposeMov = 118,
    kStopSuperimpose = 119,
    kSimulatePos = 120,
    kSimulateLinearIntplPos = 121,
    kSimulatePosAtTime = 122,
    kSimulateLinearIntplPosAtTime = 123,
    kSimulateTimeAtPos = 124,
    kSimulateLinearIntplTimeAtDist = 125,
    kCreatePVTBuffer = 126,
    kFreePVTBuffer = 127,
    kGetPVTBufferPoints = 128,
    kGetPVTBytesPerPoint = 129,
    kPointTableBegin = 130,          // PVT, PT, VT, AT
    kPointTableAppend = 131,
    kPointTableStart = 132,
    kIntplPVTBegin = 133,
    kIntplPVTAppend = 134,
    kIntplPVTStart = 135,
};

// Equals 135, the top of the defined range. It names kIntplPVTStart directly, so a command
// appended after that one is not covered until this is moved to it as well.
constexpr uint32_t kLastCommand = kIntplPVTStart;

}  // namespace zyraApi::coremotion

#endif
