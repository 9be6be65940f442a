/*
 * Module 10's commands: their ids, the typed requests, and the decoders
 * that turn a record into one; commands.cpp also holds the command table
 * (CoreMotionModule::commands()). Decoders are pure: they read only the
 * bytes they are given, from the offsets of layout.h, and answer 0 or the
 * code of the first thing that does not fit (in the order the fields come).
 * The record's size has passed the table's rule before.
 *
 * Answers of this module (besides the planner's profile codes) are in
 * `code`; the full list with their meaning is in module.h.
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_COMMANDS_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_COMMANDS_H

#include <cstdint>
#include <utility>
#include <vector>

#include "layout.h"
#include "zyra/motion/profile.h"

namespace zyra::engine::coremotion {

// Command ids.
enum : uint32_t {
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
    kStartPos = 99,
    kStartVelToPos = 103,
    kStartTrqToPos = 104,
    kStartJog = 105,
    kStartPosToJogTrigger = 106,
    kStartPosToJog = 107,
    kStop = 108,
    kStopDec = 109,
    kQuickStop = 110,
    kTimedStop = 111,
    kPause = 112,
    kResume = 113,
    kWaitAxes = 114,
    kWaitCondition = 115,
    kOverride = 116,
    kStopJogAtPos = 117,
    kSuperimposeMov = 118,
    kStopSuperimpose = 119,
    // Interpolated motion and its simulations (interpolation.h).
    kStartLinearIntpl = 100,
    kStartCircularIntpl = 101,
    kStartHelicalIntpl = 102,
    kSimulatePos = 120,
    kSimulateLinearIntplPos = 121,
    kSimulatePosAtTime = 122,
    kSimulateLinearIntplPosAtTime = 123,
    kSimulateTimeAtPos = 124,
    kSimulateLinearIntplTimeAtDist = 125,
    // Point tables (pointtables.h).
    kCreatePVTBuffer = 126,
    kFreePVTBuffer = 127,
    kGetPVTBufferPoints = 128,
    kGetPVTBytesPerPoint = 129,
    kPointTableBegin = 130,
    kPointTableAppend = 131,
    kPointTableStart = 132,
    kIntplPVTBegin = 133,
    kIntplPVTAppend = 134,
    kIntplPVTStart = 135,
    kTestHook = 200,
};

// Parameter commands (params.h): 26-33 per-axis setters, 35-42 getters,
// 44-72 the parameter records.
enum : uint32_t {
    kSetGearRatio = 26,
    kSetAbsoluteEncoderHomeOffset = 33,
    kGetGearRatio = 35,
    kGetAbsoluteEncoderHomeOffset = 42,
    kSetFeedbackParam = 44,  // .. 49 kSetSyncParam
    kGetFeedbackParam = 50,  // .. 55 kGetSyncParam
    kSetParamAll = 56,
    kImportAndSetAll = 57,
    kSetFlightRecorderParam = 58,
    kSetFlightRecorderPath = 59,
    kSetEmergencyStopParam = 60,
    kSetParamOneAxis = 61,
    kSetAxisParamAll = 62,
    kSetAxisParamOneAxis = 63,
    kGetParamAll = 64,
    kGetAllParams = 65,
    kGetFlightRecorderParam = 66,
    kGetEmergencyStopParam = 67,
    kGetParamOneAxis = 68,
    kGetAxisParamAll = 69,
    kGetAxisParamOneAxis = 70,
    kGetDefaultParam = 71,
    kGetDefaultAxisParam = 72,
};

// Answers of this module.
namespace code {
constexpr int32_t kAxisCount = 1548;
constexpr int32_t kDuplicateAxis = 1549;
constexpr int32_t kServoOnError = 65537;
constexpr int32_t kEStopLevelHigher = 65546;
constexpr int32_t kNotServoOn = 65556;
constexpr int32_t kNotIdleOrPos = 65557;
constexpr int32_t kNotPos = 65558;
constexpr int32_t kNotIdleOrJog = 65559;
constexpr int32_t kNotPosOrJogOrVelocity = 65563;
constexpr int32_t kNotJog = 65564;
constexpr int32_t kNotPosMode = 65571;
constexpr int32_t kAxisNotPaused = 65577;
constexpr int32_t kAxisArgument = 65578;
constexpr int32_t kDecArgument = 65583;
constexpr int32_t kRunTimeArgument = 65591;
constexpr int32_t kTimeArgument = 65592;
constexpr int32_t kTriggerType = 65593;
constexpr int32_t kTriggerAxis = 65594;
constexpr int32_t kTriggerValue = 65595;
constexpr int32_t kTriggerTypeNotSupported = 65596;
constexpr int32_t kDeviceId = 65620;
constexpr int32_t kInvalidAxis = 65621;
constexpr int32_t kEStopOn = 65632;
constexpr int32_t kNumEvents = 65641;
constexpr int32_t kCommandMode = 65659;
// Interpolated motion.
constexpr int32_t kPointCount = 65615;
constexpr int32_t kCircularArgument = 65631;
constexpr int32_t kCircularType = 65650;
constexpr int32_t kCenterTooClose = 65651;
constexpr int32_t kEndTooClose = 65652;
constexpr int32_t kThroughTooCloseToStart = 65653;
constexpr int32_t kThroughTooCloseToEnd = 65654;
constexpr int32_t kCircularPath = 65655;
constexpr int32_t kHelicalType = 65656;
constexpr int32_t kHelicalCenterTooClose = 65657;
constexpr int32_t kHelicalPath = 65658;
// Point tables.
constexpr int32_t kAxisMismatch = 65618;
constexpr int32_t kChannelExecuting = 65622;
constexpr int32_t kBufferNotAllocated = 65627;
constexpr int32_t kBufferAllocated = 65628;
constexpr int32_t kBufferFailed = 65629;
constexpr int32_t kPointTime = 65664;
constexpr int32_t kPointTimeNotIncreasing = 65665;
constexpr int32_t kIoAddressOutOfRange = 1550;          // an I/O-bit trigger input
constexpr int32_t kUserMemoryAddressOutOfRange = 1573;  // an M-bit trigger input
}  // namespace code

/* The axes an axis mask selects. */
struct AxisMask {
    uint8_t bits[layout::kMaskSize] = {};
    bool has(uint32_t axis) const { return (bits[axis / 8] & (1u << (axis % 8))) != 0; }
};

/* One trigger-event input. */
struct EventSpec {
    int32_t fn = 0;
    uint32_t axis = 0;
    double value = 0;
    bool disablePositive = false, disableNegative = false, useFeedback = false;
    bool invert = false, enableTolerance = false, enableUnsigned = false;
    double tolerance = 0;
    // Bit inputs (0-23): byte (or register number) and bit of each input,
    // the image an I/O bit is read from, the second input's invert.
    uint32_t byteAddr[2] = {0, 0};
    uint32_t bitAddr[2] = {0, 0};
    bool fromOutputs[2] = {false, false};
    bool invert2 = false;
};

/* One entry of a start, override or superimpose command. */
struct Entry {
    uint32_t kind = 0;
    uint32_t axis = 0;
    double value = 0;  // target, distance or run time
    motion::Profile profile;
    int32_t trigAxis = 0, trigType = 0;
    double trigValue = 0;
    motion::Profile jogProfile;  // position to jog
};

/* The entries of 99, 103-106 and 116-118, with their common trigger kind
 * (0 none, 1 one trigger per entry, 2 the command's trigger events). */
struct StartEntries {
    std::vector<Entry> entries;
    uint32_t triggerKind = 0;
    std::vector<EventSpec> events;
};

/* The entries of 107; triggered[k]: entry k waits for its trigger. */
struct PosToJogEntries {
    std::vector<Entry> entries;
    std::vector<bool> triggered;
};

using AxisValue = std::pair<uint32_t, double>;  // axis, deceleration or time

struct WaitRequest {
    int32_t type = 0;  // 0 idle, 1/2 motion started
    std::vector<uint32_t> axes;
    int32_t deviceId = -1;
};

struct TestHookRequest {
    uint32_t op = 0;  // 0 offline switch, 1 amplifier alarm
    uint32_t axis = 0;
    int32_t value = 0;
};

/* ---- decoders ---- */

/* A profile record (kProfileSize bytes at p), planned with cycle time cycleSeconds [s]. */
motion::Profile decodeProfile(const uint8_t* p, double cycleSeconds);
/* A trigger-events block (kEventsSize bytes at block): 65641 count, 65596
 * inputs of other modules, 65578 axis, 65595 value. */
int32_t decodeTriggerEvents(const uint8_t* block, std::vector<EventSpec>* events);
/* An axis mask and what follows it. */
AxisMask decodeMask(const uint8_t* p);
/* An axis list (kAxisListSize bytes at p): 1548 for a count above 128 (or 0
 * unless allowEmpty), 65578 for an axis >= 128. */
int32_t decodeAxisList(const uint8_t* p, bool allowEmpty, std::vector<uint32_t>* axes);
/* Axis-value list of 109/111 (kAxisValueListSize bytes): the value must be
 * finite and > 0 (65583 for 109, 65592 for 111). */
int32_t decodeAxisValues(uint32_t commandId, const uint8_t* p, std::vector<AxisValue>* items);
/* Entry list of entrySize-byte entries: the count (1548), the record's size
 * for the count and trigger kind (1555), the trigger kind (65593), events
 * (65641 count, 65596 the SetReg output, 1550/1573/1555 bit inputs, 65578 axis,
 * 65595 value). */
int32_t decodeStartEntries(const uint8_t* in, uint32_t inSize, uint32_t entrySize,
                           double cycleSeconds, StartEntries* out);
/* Entries of 116-118: as decodeStartEntries of kPosEntry entries, with no
 * trigger of any kind (65593) and each axis once (1549). */
int32_t decodeUntriggeredEntries(const uint8_t* in, uint32_t inSize, double cycleSeconds,
                                 StartEntries* out);
/* Entries of 107: count (1548), size (1555), entry kind (1555), each axis
 * once (1549). */
int32_t decodePosToJogEntries(const uint8_t* in, uint32_t inSize, double cycleSeconds,
                              PosToJogEntries* out);
int32_t decodeWaitAxes(const uint8_t* in, WaitRequest* out);
/* 115: type 0..2 (1555 outside 0..3, 65596 for 3: event ids), count (1548), axes (65578). */
int32_t decodeWaitCondition(const uint8_t* in, WaitRequest* out);
TestHookRequest decodeTestHook(const uint8_t* in);

/* 1549 when an axis comes twice, 65578 for one >= 128. */
int32_t checkDuplicates(const std::vector<uint32_t>& axes);
/* The axes of a command's entries, in order. */
std::vector<uint32_t> axesOf(const std::vector<Entry>& entries);

}  // namespace zyra::engine::coremotion

#endif
