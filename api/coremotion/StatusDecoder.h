// Decodes the two images of module 10 into a status record.
//
// The decoder is a template over the record so that the native record and the
// record Python sees (whose fields have the same names) are both filled
// straight from the engine's bytes, in one pass, without a copy in between.
#ifndef ZYRA_API_COREMOTION_STATUSDECODER_H
#define ZYRA_API_COREMOTION_STATUSDECODER_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Wire.h"
#include "zyraApi/CommonEnums.h"
#include "zyraApi/CoreMotion.h"
#include "zyraApi/CoreMotionEnums.h"

namespace zyraApi::coremotion {

// Status channel image of module 10.
constexpr size_t kImageSize = CoreMotion::kStatusImageSize;
// Axis blocks follow a 48-byte header. Example: axis 2's block starts at 48 + 456 * 2 = 960.
constexpr size_t kImageAxes = 48;        // axis block of axis i at 48 + 456 i
constexpr size_t kImageAxisSize = 456;
// Acyclic status region ("ZYRA_CE_AcyclicStatus").
constexpr size_t kRegionSize = CoreMotion::kAcyclicRegionSize;
// Example: axis 3's acyclic block starts at 8 + 56 * 3 = 176.
constexpr size_t kRegionAxes = 8;        // acyclic block of axis i at 8 + 56 i
constexpr size_t kRegionAxisSize = 56;
// These two checks make the build fail if the axis count, block sizes or base offsets change
// without the total image or region size changing to match.
static_assert(kImageAxes + kImageAxisSize * constants::maxAxes == kImageSize);
static_assert(kRegionAxes + kRegionAxisSize * constants::maxAxes == kRegionSize);

// Raw values the engine publishes become members of the enumerations; any
// other raw value becomes 0.
inline int32_t MapEngineState(int32_t raw) { return raw >= 1 && raw <= 3 ? raw : 0; }
// Because 0 is also the result for unknown input, a published 0 and an out-of-range value such as
// 16 cannot be told apart after mapping.
inline int32_t MapOperationState(int32_t raw) { return raw >= 0 && raw <= 15 ? raw : 0; }
inline int32_t MapAxisCommandMode(int32_t raw) { return raw >= 0 && raw <= 2 ? raw : 0; }
inline int32_t MapAxisSyncMode(int32_t raw) { return raw >= 0 && raw <= 3 ? raw : 0; }
inline int32_t MapHomeState(int32_t raw) { return raw >= 0 && raw <= 29 ? raw : 0; }
inline int32_t MapHomeError(int32_t raw) { return raw >= 0 && raw <= 4 ? raw : 0; }
// Only 1 passes through. Every other raw value, including 2, becomes 0.
inline int32_t MapEStopLevel(int32_t raw) { return raw == 1 ? 1 : 0; }
// The raw value passes only if it is in this exact whitelist. Example: 202 stays 202, while 203
// and 1000 become 0.
inline int32_t MapDetailOperationState(int32_t raw) {
    switch (raw) {
        case 200: case 201: case 202:
        case 300: case 301:
        case 400:
        case 500: case 501: case 502:
        case 600:
        case 700: case 701: case 702:
        case 800: case 801: case 802: case 803: case 804: case 805: case 806: case 807:
        case 808: case 809:
        case 900: case 901:
        case 1100:
        case 1200: case 1201:
        case 1300: case 1400: case 1500: case 1600: case 1700:
            return raw;
        default:
            return 0;
    }
}

// The static_cast lets one template write a mapped int32 into whatever enumeration or integer type
// the record declares for that field.
template <typename Field>
inline void SetEnum(Field& field, int32_t value) {
    field = static_cast<Field>(value);
}

// One axis from its channel block (c) and its acyclic block (a).
template <typename Axis>
void DecodeAxis(const wire::FixedView<kImageAxisSize>& c,
                const wire::FixedView<kRegionAxisSize>& a, Axis& s) {
    // The two command modes are read before the offline test so that both branches report them.
    int32_t mode = MapAxisCommandMode(a.get<int32_t, 24>());
    int32_t modeFeedback = MapAxisCommandMode(c.get<int32_t, 172>());
    // When the offline flag (flag<1>) is set, the whole axis record is reset to a
    // value-initialized Axis. Only servoOffline and the two command modes are then filled, and
    // none of the reads below run.
    if (c.flag<1>()) {
        // The drive is offline: what the engine still has for it is stale.
        s = Axis();
        s.servoOffline = true;
        SetEnum(s.axisCommandMode, mode);
        SetEnum(s.axisCommandModeFeedback, modeFeedback);
        return;
    }
    // From here on, each assignment reads a fixed offset. The order of the lines does not matter;
    // the template offsets alone decide which byte feeds which field.
    s.servoOn = c.flag<0>();
    s.servoOffline = false;
    s.ampAlarm = c.flag<2>();
    s.ampAlarmCode = c.get<int32_t, 4>();
    s.masterAxis = c.get<int32_t, 8>();
    s.secondMasterAxis = c.get<int32_t, 12>();
    s.posCmd = c.get<double, 16>();
    s.actualPos = c.get<double, 24>();
    s.compPosCmd = c.get<double, 32>();
    s.compActualPos = c.get<double, 40>();
    s.syncPosCmd = c.get<double, 48>();
    s.syncActualPos = c.get<double, 56>();
    s.encoderCommand = c.get<int32_t, 64>();
    s.encoderFeedback = c.get<int32_t, 68>();
    s.accumulatedEncoderFeedback = c.get<int64_t, 72>();
    s.velocityCmd = c.get<double, 80>();
    s.actualVelocity = c.get<double, 88>();
    s.velocityLag = c.get<double, 96>();
    s.torqueCmd = c.get<double, 104>();
    s.actualTorque = c.get<double, 112>();
    s.actualFollowingError = c.get<double, 120>();
    s.compensation.pitchErrorCompensation = c.get<double, 128>();
    s.compensation.pitchErrorCompensation2D = c.get<double, 136>();
    s.compensation.backlashCompensation = c.get<double, 144>();
    s.compensation.totalPosCompensation = c.get<double, 152>();
    auto& f = s.axisSupportedFunction;
    f.posFeedbackSupport = c.flag<160>();
    f.posCommandSupport = c.flag<161>();
    f.velocityFeedbackSupport = c.flag<162>();
    f.velocityCommandSupport = c.flag<163>();
    f.velocityOffsetSupport = c.flag<164>();
    f.trqFeedbackSupport = c.flag<165>();
    f.trqCommandSupport = c.flag<166>();
    f.maxTrqLimitSupport = c.flag<167>();
    f.positiveTrqLimitSupport = c.flag<168>();
    f.negativeTrqLimitSupport = c.flag<169>();
    f.maxMotorSpeedSupport = c.flag<170>();
    // The operation states, the motion-state flags and cmdDistributionEndDelayedPosSetDiff come
    // from the 56-byte acyclic block a. Positions, velocities and limits come from the 456-byte
    // channel block c.
    SetEnum(s.opState, MapOperationState(a.get<int32_t, 0>()));
    SetEnum(s.detailOpState, MapDetailOperationState(a.get<int32_t, 4>()));
    SetEnum(s.axisCommandMode, mode);
    SetEnum(s.axisCommandModeFeedback, modeFeedback);
    SetEnum(s.axisSyncMode, MapAxisSyncMode(c.get<int32_t, 176>()));
    s.syncOffset = c.get<double, 184>();
    s.syncPhaseOffset = c.get<double, 192>();
    s.syncGearRatio = c.get<double, 200>();
    s.profileTotalMilliseconds = c.get<double, 208>();
    s.profileAccMilliseconds = c.get<double, 216>();
    s.profileCruiseMilliseconds = c.get<double, 224>();
    s.profileDecMilliseconds = c.get<double, 232>();
    s.profileRemainingMilliseconds = c.get<double, 240>();
    s.profileCompletedMilliseconds = c.get<double, 248>();
    s.profileTargetPos = c.get<double, 256>();
    s.profileTotalDistance = c.get<double, 264>();
    s.profileRemainingDistance = c.get<double, 272>();
    s.profileCompletedDistance = c.get<double, 280>();
    s.intplVelocity = c.get<double, 288>();
    s.intplSegment = c.get<int32_t, 296>();
    s.followingErrorAlarm = c.flag<300>();
    s.commandReady = a.flag<8>();
    s.waitingForTrigger = a.flag<9>();
    s.motionPaused = a.flag<10>();
    s.motionComplete = a.flag<11>();
    s.execSuperimposedMotion = a.flag<12>();
    s.cmdAcc = c.get<double, 304>();
    // accFlag and decFlag sit at acyclic offsets 21 and 22, after the in-position flags 13 to 20,
    // even though they are assigned earlier in this list.
    s.accFlag = a.flag<21>();
    s.decFlag = a.flag<22>();
    s.inPos = a.flag<13>();
    s.inPos2 = a.flag<14>();
    s.inPos3 = a.flag<15>();
    s.inPos4 = a.flag<16>();
    s.inPos5 = a.flag<17>();
    s.cmdDistributionEnd = a.flag<18>();
    s.posSet = a.flag<19>();
    s.delayedPosSet = a.flag<20>();
    // This is the only 4-byte value in the acyclic block. It occupies bytes 48 to 51 of the
    // 56-byte block.
    s.cmdDistributionEndDelayedPosSetDiff = a.get<uint32_t, 48>();
    s.positiveLS = c.flag<312>();
    s.negativeLS = c.flag<313>();
    s.nearPositiveLS = c.flag<314>();
    s.nearNegativeLS = c.flag<315>();
    s.externalPositiveLS = c.flag<316>();
    s.externalNegativeLS = c.flag<317>();
    s.positiveSoftLimit = c.flag<318>();
    s.negativeSoftLimit = c.flag<319>();
    SetEnum(s.homeState, MapHomeState(c.get<int32_t, 320>()));
    SetEnum(s.homeError, MapHomeError(c.get<int32_t, 324>()));
    s.homeOffset = c.get<double, 328>();
    s.homeSwitch = c.flag<336>();
    s.homeDone = c.flag<337>();
    s.homePaused = c.flag<338>();
    s.cmdPosToFbPosFlag = a.flag<28>();
    s.singleTurnCounter = c.get<uint32_t, 340>();
    s.userOffset = c.get<double, 344>();
    s.userOffsetPosCmd = c.get<double, 352>();
    s.userOffsetActualPos = c.get<double, 360>();
    s.userVelocityOffset = c.get<double, 368>();
    s.userTorqueOffset = c.get<double, 376>();
    s.vibrationPosMin = c.get<double, 384>();
    s.vibrationPosMax = c.get<double, 392>();
    s.vibrationPosAvg = c.get<double, 400>();
    s.vibrationVelMin = c.get<double, 408>();
    s.vibrationVelMax = c.get<double, 416>();
    s.vibrationVelAvg = c.get<double, 424>();
    s.vibrationTrqMin = c.get<double, 432>();
    s.vibrationTrqMax = c.get<double, 440>();
    // This last double ends at 448 + 8 = 456, which is exactly kImageAxisSize.
    s.vibrationTrqAvg = c.get<double, 448>();
}

// Fills every field of status from the channel image (kImageSize bytes) and
// the acyclic region (kRegionSize bytes).
template <typename Status>
void DecodeStatus(const uint8_t* image, const uint8_t* region, Status* status) {
    // The views wrap the raw pointers. The caller must supply at least kImageSize bytes at image
    // and kRegionSize bytes at region.
    wire::FixedView<kImageSize> channel(image);
    wire::FixedView<kRegionSize> acyclic(region);
    // The emergency-stop values live in the acyclic region's 8-byte header, which comes before the
    // first axis block.
    status->emergencyStop = acyclic.flag<0>();
    SetEnum(status->emergencyStopLevel, MapEStopLevel(acyclic.get<int32_t, 4>()));
    // The engine state, interrupt count, two cycle times and two cycle counters come from the
    // channel header, bytes 0 to 47.
    SetEnum(status->engineState, MapEngineState(channel.get<int32_t, 4>()));
    status->numOfInterrupts = channel.get<int32_t, 12>();
    status->cycleTimeMilliseconds[0] = channel.get<double, 16>();
    status->cycleTimeMilliseconds[1] = channel.get<double, 24>();
    status->cycleCounter[0] = channel.get<int64_t, 32>();
    status->cycleCounter[1] = channel.get<int64_t, 40>();
    // block<size, base, count>(i) selects axis i's slice in each buffer, so every axis in
    // axesStatus is decoded from its own pair of blocks.
    for (size_t i = 0; i < constants::maxAxes; ++i) {
        DecodeAxis(channel.block<kImageAxisSize, kImageAxes, constants::maxAxes>(i),
                   acyclic.block<kRegionAxisSize, kRegionAxes, constants::maxAxes>(i),
                   status->axesStatus[i]);
    }
}

}  // namespace zyraApi::coremotion

#endif
