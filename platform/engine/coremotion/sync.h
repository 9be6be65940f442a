/*
 * Synchronisation of module 10 (commands 11-25): slave axes that follow a
 * master (or the sum of two masters, combined sync) at a gear ratio and a
 * phase, phase and gear shifts run along a profile, the way out of a
 * coupling (SyncToJog, ResolveSync), and the 64 sync groups.
 *
 * A slave's command position every cycle, with M its master's position of
 * this cycle (the command position, or the feedback of the cycle before with
 * useMasterFeedback; the sum of both masters for combined sync):
 *
 *     slave = offset + gear * M + phase
 *
 * offset is fixed when the axis is coupled (so it does not jump) and moved
 * by a gear shift so that the slave stays where it is while the ratio
 * changes; phase and gear run along a plan of the command's profile, in
 * units of the phase [u] and of the ratio [1]. Masters step first (they are
 * never slaves themselves: no chains), so the slave follows in the same cycle.
 *
 * Plain data driven by State (state.h), under the machine's lock.
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_SYNC_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_SYNC_H

#include <cstdint>
#include <memory>

#include "commands.h"
#include "layout.h"
#include "zyra/motion/plan.h"

namespace zyra::engine::coremotion {

class State;

// Operation states and details of a coupled slave.
enum : int32_t { kOpSync = 4 };
enum : int32_t { kDetSync = 500, kDetSyncPhaseShift = 501, kDetSyncGearShift = 502 };
// AxisSyncMode of the status: NoSync, NoOffset (a coupled slave).
enum : int32_t { kSyncModeNone = 0, kSyncModeNoOffset = 1 };

namespace code {
constexpr int32_t kAxisExecutingPhaseShift = 65548;
constexpr int32_t kAxisSettingSyncGearRatio = 65549;
constexpr int32_t kNotSynchronizedToMaster = 65550;
constexpr int32_t kIsSyncSlave = 65553;
constexpr int32_t kIsSyncMaster = 65554;
constexpr int32_t kIsCombineSyncMaster = 65555;
constexpr int32_t kNotIdleOrSync = 65567;
constexpr int32_t kNotSyncSlave = 65575;
constexpr int32_t kSyncGroupIdOutOfRange = 65543;
constexpr int32_t kSyncGroupMasterUndefined = 65544;
constexpr int32_t kSyncGroupDoesNotContainAxis = 65633;
constexpr int32_t kSyncGroupParameterOutOfRange = 65634;
constexpr int32_t kMasterAxisOutOfRange = 65636;
constexpr int32_t kSlaveAxisOutOfRange = 65637;
constexpr int32_t kSlaveAxisCountOutOfRange = 65638;
constexpr int32_t kSyncGearRatioOutOfRange = 65643;
}  // namespace code

// Wire records of 11-25.
namespace syncrec {
constexpr uint32_t masterSlaveSize = 6, msMaster = 0, msSlave = 2, msFeedback = 4;
constexpr uint32_t combineSize = 8, cbMaster1 = 0, cbMaster2 = 2, cbSlave = 4, cbFeedback1 = 6,
                   cbFeedback2 = 7;
constexpr uint32_t phaseSize = 144;   // a position entry: kind 0 absolute, 1 relative
constexpr uint32_t gearSize = 168, gearMasterSize = 172;
constexpr uint32_t gearRatio = 0, gearJog = 8, gearMaster = 168;  // jog entry at 8
constexpr uint32_t toJogProfileSize = 160, axisSize = 4;
constexpr uint32_t groupSize = 312, setGroupSize = 4 + groupSize;
constexpr uint32_t grMaster = 0, grSlaveCount = 2, grSlaves = 4, grServoSync = 258;
constexpr uint32_t grStartup = 260, grGantryRatio = 264, grMaxCatchUp = 272;
constexpr uint32_t grCatchUpVel = 280, grCatchUpAcc = 288, grTolerance = 296, grUseFeedback = 304;
constexpr uint32_t addAxisSize = 9, removeAxisSize = 8, enableSize = 5, groupStatusSize = 6;
constexpr uint32_t kGroups = 64, kGroupSlaves = 127;
}  // namespace syncrec

/* The coupling of one slave axis. */
struct SyncLink {
    bool coupled = false;
    int32_t master = -1, master2 = -1;  // master2: combined sync, else -1
    bool feedback1 = false, feedback2 = false;
    double gear = 1, offset = 0, phase = 0;
    bool phaseShift = false, gearShift = false;
    motion::Plan phasePlan, gearPlan;
};

/* A sync group: its record kept exactly as set, whether it is enabled and
 * the slaves it coupled. */
struct SyncGroupSlot {
    uint8_t record[syncrec::groupSize] = {};
    bool defined = false, enabled = false;
    uint8_t syncError = 0, axisError = 0;
};

class Sync {
public:
    Sync();
    ~Sync();
    bool busy() const { return slaves_ > 0; }
    const SyncLink& link(uint32_t axis) const { return links_[axis]; }
    /* How many slaves follow axis as a master. */
    uint32_t slavesOf(uint32_t axis) const;

    /* After the axes stepped: every slave's command from its masters (and its
     * phase and gear shifts); movingBefore[i] set for the slaves so that
     * their status is published every cycle. */
    void step(State& state, bool* movingBefore);

    /* ---- commands ---- */
    int32_t couple(State& state, uint32_t master, int32_t master2, uint32_t slave, bool fb1, bool fb2);
    /* 13: kind 0 sets the phase, kind 1 adds to it. */
    int32_t shiftPhase(State& state, const Entry& e);
    /* 14 (master < 0) and 15. */
    int32_t shiftGear(State& state, int32_t master, uint32_t slave, double ratio,
                      const motion::Profile& profile);
    /* 16 (profile) and 17 (none): the slave leaves the coupling as a jog. */
    int32_t toJog(State& state, uint32_t axis, const motion::Profile* profile);
    /* 18: the slave leaves the coupling and stops. */
    int32_t resolve(State& state, uint32_t axis);

    /* ---- groups (19-25) ---- */
    int32_t setGroup(State& state, int32_t id, const uint8_t* record);
    int32_t getGroup(int32_t id, uint8_t* out) const;
    int32_t addToGroup(State& state, int32_t id, uint32_t axis, bool master);
    int32_t removeFromGroup(State& state, int32_t id, uint32_t axis);
    int32_t enableGroup(State& state, int32_t id, bool enable);
    /* Errors seen are latched until 25 clears them. */
    int32_t groupStatus(const State& state, int32_t id, uint8_t* out);
    int32_t clearGroupError(int32_t id);

private:
    void release(State& state, uint32_t slave);
    double masterPos(const State& state, const SyncLink& l) const;
    int32_t checkSlave(const State& state, uint32_t slave) const;

    std::unique_ptr<SyncLink[]> links_;
    std::unique_ptr<SyncGroupSlot[]> groups_;
    uint32_t slaves_ = 0;
};

/* The sync fields of axis block b of the status image (publish.cpp). */
void publishSync(const State& state, uint32_t axis, uint8_t* b);

}  // namespace zyra::engine::coremotion

#endif
