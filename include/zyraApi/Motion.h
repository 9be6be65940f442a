// Point-to-point moves, jogging, overrides, superimposed moves, stopping,
// pausing and waiting. Member object `motion` of CoreMotion.
//
// The multi-record forms take n records (1..128) that start in the same engine
// cycle; the one-record forms are the same command with n = 1.
#ifndef ZYRA_NATIVE_MOTION_H
#define ZYRA_NATIVE_MOTION_H

#include <cstdint>

#include "zyraApi/AxisSelection.h"
#include "zyraApi/CommonEnums.h"
#include "zyraApi/CoreMotionEnums.h"
#include "zyraApi/Profile.h"

namespace zyraApi {

// Only a pointer to CoreMotion is kept, so a forward declaration is enough for this header.
class CoreMotion;

// An entry operation in its two forms: n records (1..128), and one record,
// which is the same command with n = 1.
#define ZYRA_ENTRY_FORMS(Name, Cmd)                       \
    int32_t Name(const Cmd* cmd) { return Name(1, cmd); } \
    int32_t Name(int32_t n, const Cmd* cmds);
// Like the entry forms, but both forms also take a TriggerEvents pointer. The one-record form
// forwards that same pointer with n = 1, and the n-record form takes a single events pointer for
// all n records.
#define ZYRA_ENTRY_EVENT_FORMS(Name, Cmd)                                                      \
    int32_t Name(const Cmd* cmd, const TriggerEvents* events) { return Name(1, cmd, events); } \
    int32_t Name(int32_t n, const Cmd* cmds, const TriggerEvents* events);

// Motion holds nothing but the CoreMotion pointer given at construction, and copying is deleted.
class Motion {
public:
    using WaitConditionType = Motion_WaitConditionType;

    // The record of a plain move and of every override. StartPos reads target as an absolute
    // position and StartMov reads it as a distance. Each Override operation takes the field it
    // changes from this same record.
    struct PosCommand {
        int32_t axis = 0;
        double target = 0;  // absolute position (Pos) or distance (Mov) [unit]
        Profile profile;
    };
    // A PosCommand plus a Trigger. The trigger overloads of StartPos and StartMov take it, and so
    // do the VelTo and TrqTo entries.
    struct TriggerPosCommand {
        int32_t axis = 0;
        double target = 0;
        Profile profile;
        Trigger trigger;
    };
    // Carries no target, only the axis and its profile.
    struct JogCommand {
        int32_t axis = 0;
        Profile profile;
    };
    // A jog record with a run time in ms; passing it selects the timed StartJog overload.
    struct TimedJogCommand {
        int32_t axis = 0;
        double runTimeMilliseconds = 0;  // [ms]
        Profile profile;
    };
    // A jog record with a trigger. StartPosToJog takes it, while the events form of StartPosToJog
    // takes a plain JogCommand instead.
    struct TriggerJogCommand {
        int32_t axis = 0;
        Profile profile;
        Trigger trigger;
    };
    // Shared by StartPosToJog and StartMovToJog. It carries one target, two profiles (posProfile
    // and jogProfile) and one trigger.
    struct PosToJogCommand {
        int32_t axis = 0;
        double target = 0;
        bool unsignedVelocity = false;
        Profile posProfile;
        Profile jogProfile;
        Trigger trigger;
    };
    // One record of the Stop(n, cmds) form, which gives each axis its own deceleration.
    struct StopCommand {
        int32_t axis = 0;
        double dec = 0;  // [unit/s^2]
    };
    // One record of the ExecTimedStop(n, cmds) form. Each axis gets its own stop time, whereas the
    // selection form gives every selected axis one shared time.
    struct TimeCommand {
        int32_t axis = 0;
        double timeMilliseconds = 0;  // [ms]
    };
    // Read by the condition forms of Wait. A default record asks for AxisIdle with axisCount 0 and
    // every axis slot 0.
    struct WaitCondition {
        WaitConditionType::T waitConditionType = WaitConditionType::AxisIdle;
        int32_t axisCount = 0;
        int32_t axis[constants::maxAxes] = {};
        uint32_t eventID = 0;
    };

    // ---- interpolated motion and simulations (MotionIntpl.cpp) ----
    // Entry i of each array belongs to axis axis[i]; the per-axis limits
    // (0: none) lower the path's profile for that axis.
    using HelicalIntplProfileType = Motion_HelicalIntplProfileType;
    // Every array is sized constants::maxAxes, so the record is large. A default one has axisCount
    // 0 and all limits 0, which means no per-axis limit.
    struct LinearIntplCommand {
        int32_t axisCount = 0;
        int32_t axis[constants::maxAxes] = {};
        double target[constants::maxAxes] = {};
        double maxVelocity[constants::maxAxes] = {};
        double maxAcc[constants::maxAxes] = {};
        double maxDec[constants::maxAxes] = {};
        double maxJerkAcc[constants::maxAxes] = {};
        double maxJerkDec[constants::maxAxes] = {};
        Profile profile;
    };
    // Each circular record defines its arc in a different way, and each has a Pos and a Mov form
    // below. This one gives a centre in the plane of axis[0] and axis[1], a sweep in degrees and a
    // direction.
    struct CenterAndLengthCircularIntplCommand {
        int32_t axis[2] = {};
        double centerPos[2] = {};
        double arcLengthDegree = 0;
        bool clockwise = false;
        Profile profile;
    };
    // Centre and end point are given. Since two arcs join start and end around one centre,
    // clockwise picks which of them is run.
    struct CenterAndEndCircularIntplCommand {
        int32_t axis[2] = {};
        double centerPos[2] = {};
        double endPos[2] = {};
        bool clockwise = false;
        Profile profile;
    };
    // Start, through and end points fix both the arc and its direction, so this record has no
    // clockwise flag.
    struct ThroughAndEndCircularIntplCommand {
        int32_t axis[2] = {};
        double throughPos[2] = {};
        double endPos[2] = {};
        Profile profile;
    };
    // Gives the end point, the sweep in degrees and the direction; no centre is given.
    struct LengthAndEndCircularIntplCommand {
        int32_t axis[2] = {};
        double arcLengthDegree = 0;
        bool clockwise = false;
        double endPos[2] = {};
        Profile profile;
    };
    // Gives the end point, a radius and the direction.
    struct RadiusAndEndCircularIntplCommand {
        int32_t axis[2] = {};
        double radius = 0;
        bool clockwise = false;
        double endPos[2] = {};
        Profile profile;
    };
    // The three-axis form of the through-and-end arc. As in two dimensions, the three points fix
    // the arc, so there is no direction flag.
    struct ThroughAndEnd3DCircularIntplCommand {
        int32_t axis[3] = {};
        double throughPos[3] = {};
        double endPos[3] = {};
        Profile profile;
    };
    // An arc of axis[0] and axis[1] around centerPos, with zAxis given its own end position
    // zEndPos. helicalProfileType defaults to Helical.
    struct HelicalIntplCommand {
        int32_t axis[2] = {};
        int32_t zAxis = 0;
        double centerPos[2] = {};
        double zEndPos = 0;
        double arcLengthDegree = 0;
        bool clockwise = false;
        HelicalIntplProfileType::T helicalProfileType = HelicalIntplProfileType::Helical;
        Profile profile;
    };
    // Wraps the same PosCommand type a real move takes, so cmd->posCommand can be passed to
    // StartPos after planning.
    struct SimulatePosCommand {
        PosCommand posCommand;
        bool setStartPos = false;
        double startPos = 0;
    };
    // Wraps a LinearIntplCommand the same way. setStartPos and startPos are arrays of
    // constants::maxAxes, like the axis arrays of the wrapped record.
    struct SimulateLinearIntplCommand {
        LinearIntplCommand linearIntplCommand;
        bool setStartPos[constants::maxAxes] = {};
        double startPos[constants::maxAxes] = {};
    };

    // ---- point tables (MotionTables.cpp) ----
    // Times [ms] from the start of the table; each greater than the one before.
    struct PVTPoint {
        double pos = 0;
        double velocity = 0;
        double timeMilliseconds = 0;
    };
    struct PTPoint {
        double pos = 0;
        double timeMilliseconds = 0;
    };
    struct VTPoint {
        double velocity = 0;
        double timeMilliseconds = 0;
    };
    struct ATPoint {
        double acc = 0;
        double timeMilliseconds = 0;
    };
// Expands to two records per kind. Kind##Command holds the axis; Kind##AdditionalCommand has no
// axis and continues the table of the command it follows. Each holds constants::maxPvtAppendPoints
// points beside pointCount. For example, ZYRA_TABLE_RECORDS(PT) gives PTCommand and
// PTAdditionalCommand, both built of PTPoint.
#define ZYRA_TABLE_RECORDS(Kind)                                   \
    struct Kind##Command {                                         \
        int32_t axis = 0;                                          \
        uint32_t pointCount = 0;                                   \
        Kind##Point points[constants::maxPvtAppendPoints];          \
    };                                                             \
    struct Kind##AdditionalCommand {                               \
        uint32_t pointCount = 0;                                   \
        Kind##Point points[constants::maxPvtAppendPoints];          \
    };
    // The four table kinds. The macro is undefined right after, so its name does not leak out of
    // the header.
    ZYRA_TABLE_RECORDS(PVT)
    ZYRA_TABLE_RECORDS(PT)
    ZYRA_TABLE_RECORDS(VT)
    ZYRA_TABLE_RECORDS(AT)
#undef ZYRA_TABLE_RECORDS
    // Axis slot j of a multi-axis table: axis[j], pointCount[j], points[j].
    struct PVTIntplCommand {
        uint32_t axisCount = 0;
        int32_t axis[constants::maxPvtInterpolateAxes] = {};
        uint32_t pointCount[constants::maxPvtInterpolateAxes] = {};
        // Indexed [axis slot][point], so points[j][k] is point k of axis[j]. The whole grid,
        // maxPvtInterpolateAxes by maxPvtInterpolateAppendPoints, is part of the record.
        PVTPoint points[constants::maxPvtInterpolateAxes][constants::maxPvtInterpolateAppendPoints];
    };
    // Carries no axis list: slot j continues the axis in slot j of the PVTIntplCommand it follows.
    struct PVTIntplAdditionalCommand {
        uint32_t pointCount[constants::maxPvtInterpolateAxes] = {};
        PVTPoint points[constants::maxPvtInterpolateAxes][constants::maxPvtInterpolateAppendPoints];
    };

    // Stores core without taking ownership; Motion never deletes it, so the CoreMotion must
    // outlive this object.
    explicit Motion(CoreMotion* core) : core_(core) {}
    Motion(const Motion&) = delete;
    Motion& operator=(const Motion&) = delete;

    bool IsDeviceValid();

    // Each macro line yields two overloads. StartPos and StartMov are overloaded on the record
    // type: passing a TriggerPosCommand selects the triggered form, and adding an events pointer
    // selects the event-started form.
    ZYRA_ENTRY_FORMS(StartPos, PosCommand)
    ZYRA_ENTRY_FORMS(StartMov, PosCommand)
    ZYRA_ENTRY_FORMS(StartPos, TriggerPosCommand)
    ZYRA_ENTRY_FORMS(StartMov, TriggerPosCommand)
    ZYRA_ENTRY_EVENT_FORMS(StartPos, PosCommand)
    ZYRA_ENTRY_EVENT_FORMS(StartMov, PosCommand)

    // A position move on an axis in velocity (torque) operation, started by
    // its trigger or the events.
    ZYRA_ENTRY_FORMS(StartVelToPos, TriggerPosCommand)
    ZYRA_ENTRY_FORMS(StartVelToMov, TriggerPosCommand)
    ZYRA_ENTRY_EVENT_FORMS(StartVelToPos, PosCommand)
    ZYRA_ENTRY_EVENT_FORMS(StartVelToMov, PosCommand)
    ZYRA_ENTRY_FORMS(StartTrqToPos, TriggerPosCommand)
    ZYRA_ENTRY_FORMS(StartTrqToMov, TriggerPosCommand)
    ZYRA_ENTRY_EVENT_FORMS(StartTrqToPos, PosCommand)
    ZYRA_ENTRY_EVENT_FORMS(StartTrqToMov, PosCommand)

    ZYRA_ENTRY_FORMS(StartJog, JogCommand)
    ZYRA_ENTRY_FORMS(StartJog, TimedJogCommand)
    ZYRA_ENTRY_FORMS(StartPosToJog, TriggerJogCommand)
    ZYRA_ENTRY_EVENT_FORMS(StartPosToJog, JogCommand)
    ZYRA_ENTRY_FORMS(StartPosToJog, PosToJogCommand)
    ZYRA_ENTRY_FORMS(StartMovToJog, PosToJogCommand)

    int32_t Stop(int32_t axis);
    // Stop comes in four forms: one axis, a selection, one axis with its own deceleration, and n
    // StopCommand records.
    int32_t Stop(const AxisSelection* axes);
    int32_t Stop(int32_t axis, double dec);
    int32_t Stop(int32_t n, const StopCommand* cmds);
    // Quick stop and timed stop mirror Stop's one-axis and selection forms. ExecTimedStop adds a
    // time in ms and an n-record form.
    int32_t ExecQuickStop(int32_t axis);
    int32_t ExecQuickStop(const AxisSelection* axes);
    int32_t ExecTimedStop(int32_t axis, double timeMilliseconds);
    int32_t ExecTimedStop(const AxisSelection* axes, double timeMilliseconds);
    int32_t ExecTimedStop(int32_t n, const TimeCommand* cmds);
    // Pause and Resume each come in a one-axis form and a selection form.
    int32_t Pause(int32_t axis);
    int32_t Pause(const AxisSelection* axes);
    int32_t Resume(int32_t axis);
    int32_t Resume(const AxisSelection* axes);

    // Blocks until the engine reports the axes done (the condition met), or
    // the time-out [ms] passes (65616). Without a time-out it waits for good.
    int32_t Wait(int32_t axis);
    int32_t Wait(const AxisSelection* axes);
    int32_t Wait(int32_t axis, uint32_t timeoutMilliseconds);
    int32_t Wait(const AxisSelection* axes, uint32_t timeoutMilliseconds);
    // The condition forms wait on a WaitCondition rather than on a list of axes.
    int32_t Wait(const WaitCondition* condition);
    int32_t Wait(const WaitCondition* condition, uint32_t timeoutMilliseconds);

    // The new value travels in the record: target (Pos, Mov), the profile's
    // velocity, acc, dec, jerkAcc or jerkDec, or the whole profile.
    ZYRA_ENTRY_FORMS(OverridePos, PosCommand)
    ZYRA_ENTRY_FORMS(OverrideMov, PosCommand)
    ZYRA_ENTRY_FORMS(OverrideVel, PosCommand)
    ZYRA_ENTRY_FORMS(OverrideAcc, PosCommand)
    ZYRA_ENTRY_FORMS(OverrideDec, PosCommand)
    ZYRA_ENTRY_FORMS(OverrideJerkAcc, PosCommand)
    ZYRA_ENTRY_FORMS(OverrideJerkDec, PosCommand)
    ZYRA_ENTRY_FORMS(OverrideProfile, PosCommand)

    ZYRA_ENTRY_FORMS(StopJogAtPos, PosCommand)
    ZYRA_ENTRY_FORMS(SuperimposeMov, PosCommand)
    int32_t StopSuperimpose(int32_t axis);
    // The selection form of StopSuperimpose.
    int32_t StopSuperimpose(const AxisSelection* axes);

#undef ZYRA_ENTRY_FORMS
#undef ZYRA_ENTRY_EVENT_FORMS

    // ---- interpolated motion (100-102): at once, on a trigger, on events ----
#define ZYRA_INTPL_FORMS(Name, Cmd)                    \
    int32_t Name(const Cmd* cmd);                      \
    int32_t Name(const Cmd* cmd, const Trigger* trigger); \
    int32_t Name(const Cmd* cmd, const TriggerEvents* events);
    // Each line declares three overloads: start at once, start on a Trigger, or start on
    // TriggerEvents. The record type picks the arc kind, so all the circular records share just
    // the two names StartCircularIntplPos and StartCircularIntplMov.
    ZYRA_INTPL_FORMS(StartLinearIntplPos, LinearIntplCommand)
    ZYRA_INTPL_FORMS(StartLinearIntplMov, LinearIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplPos, CenterAndLengthCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplMov, CenterAndLengthCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplPos, CenterAndEndCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplMov, CenterAndEndCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplPos, ThroughAndEndCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplMov, ThroughAndEndCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplPos, LengthAndEndCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplMov, LengthAndEndCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplPos, RadiusAndEndCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplMov, RadiusAndEndCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplPos, ThroughAndEnd3DCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartCircularIntplMov, ThroughAndEnd3DCircularIntplCommand)
    ZYRA_INTPL_FORMS(StartHelicalIntplPos, HelicalIntplCommand)
    ZYRA_INTPL_FORMS(StartHelicalIntplMov, HelicalIntplCommand)
#undef ZYRA_INTPL_FORMS

    // ---- simulations (120-125): the engine plans, nothing moves ----
    // Times in ms. Every out must be given (1556).
    int32_t SimulatePos(const SimulatePosCommand* cmd, double* peakVelocity, double* totalTime,
                        double* accTime, double* cruiseTime, double* decTime);
    // Plans one position move and reports pos and velocity at timeMilliseconds; every out pointer
    // must be given.
    int32_t SimulatePosAtTime(const SimulatePosCommand* cmd, int32_t returnType,
                              double timeMilliseconds, double* pos, double* velocity);
    int32_t SimulateTimeAtPos(const SimulatePosCommand* cmd, double pos, double* moveTime,
                              double* remainingTime);
    // Gives the same five outputs as SimulatePos, but for a linear path.
    int32_t SimulateLinearIntplPos(const SimulateLinearIntplCommand* cmd, double* peakVelocity,
                                   double* totalTime, double* accTime, double* cruiseTime,
                                   double* decTime);
    // positions: room for 128 values; at most the engine's count (<= 128) is written.
    int32_t SimulatePosAtTime(const SimulateLinearIntplCommand* cmd, double timeMilliseconds,
                              double* positions, double* moveDistance, double* remainingDistance,
                              double* totalDistance);
    // Takes a distance along the path where SimulateTimeAtPos takes a position.
    int32_t SimulateTimeAtDist(const SimulateLinearIntplCommand* cmd, double distance,
                               double* moveTime, double* remainingTime, double* totalTime);

    // ---- point tables (126-135) ----
    int32_t CreatePVTBuffer(int32_t axis, uint32_t points);
    // Per-axis buffer operations, keyed by axis like CreatePVTBuffer.
    int32_t FreePVTBuffer(int32_t axis);
    int32_t GetPVTBufferPoints(int32_t axis, uint32_t* points);
    int32_t GetPVTBytesPerPoint(uint32_t* bytes);
    // The table of cmd, continued by n additional records (n = 0: none).
    int32_t StartPVT(const PVTCommand* cmd, int32_t n = 0, const PVTAdditionalCommand* adds = nullptr);
    int32_t StartPT(const PTCommand* cmd, int32_t n = 0, const PTAdditionalCommand* adds = nullptr);
    int32_t StartVT(const VTCommand* cmd, int32_t n = 0, const VTAdditionalCommand* adds = nullptr);
    int32_t StartAT(const ATCommand* cmd, int32_t n = 0, const ATAdditionalCommand* adds = nullptr);
    // Multi-axis PVT: the axes of cmd run together.
    int32_t StartPVT(const PVTIntplCommand* cmd, int32_t n = 0,
                     const PVTIntplAdditionalCommand* adds = nullptr);

private:
    // Not owned. Set once in the constructor and never changed here.
    CoreMotion* core_;
};

}  // namespace zyraApi

#endif
