// Module 10's API-log text of the synchronisation, homing-position, velocity
// and torque commands: records written byte by byte from the documented
// layouts (header, then the command's in or out record) and the exact texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ApiLogBytes.h"
#include "zyraApi/CoreMotion.h"

namespace {

using apilog_bytes::Bytes;
using zyraApi::CoreMotion;

// A payload built field by field at its documented offsets.
struct B {
    Bytes b;
    explicit B(size_t size) : b(size, 0) {}
    B& u8(size_t at, uint8_t v) {
        b[at] = v;
        return *this;
    }
    B& u16(size_t at, uint16_t v) {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
        return *this;
    }
    B& i32(size_t at, int32_t v) {
        apilog_bytes::PutLE32(b, at, uint32_t(v));
        return *this;
    }
    B& f64(size_t at, double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (size_t i = 0; i < 8; ++i) b[at + i] = uint8_t(bits >> (8 * i));
        return *this;
    }
    // A Trapezoidal profile (120) at `at`: type 0, velocity at +8, acc +16, dec +24.
    B& trapezoidal(size_t at, double vel) {
        return i32(at, 0).f64(at + 8, vel).f64(at + 16, 1000).f64(at + 24, 2000);
    }
};

Bytes Record(uint16_t id, bool response, int32_t result, const Bytes& payload) {
    return apilog_bytes::Record(10, id, response, result, payload);
}

std::string Decode(const Bytes& record, int32_t* result = nullptr, uint32_t size = 131072) {
    std::string text(size, '\0');
    int32_t r = CoreMotion::ApiLogToString(record.data(), uint32_t(record.size()), text.data(), size);
    if (result) *result = r;
    return r == 0 ? std::string(text.c_str()) : std::string();
}

struct Case {
    uint16_t id;
    bool response;
    int32_t result;
    Bytes payload;
    const char* text;
};

void Check(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c)
        EXPECT_EQ(Decode(Record(c->id, c->response, c->result, c->payload)), c->text)
            << "id " << c->id << (c->response ? " response" : " request");
}
template <size_t N>
void Check(const Case (&cases)[N]) { Check(cases, cases + N); }

constexpr const char* kTrapezoidal100 =
    "Trapezoidal, vel: 100.000000, acc: 1000.000000, dec: 2000.000000";

TEST(CoreMotionApiLogRows, Sync) {
    const Case cases[] = {
        // 11: master (u16) 0, slave (u16) 2, useMasterFeedback 4.
        {11, false, 0, B(6).u16(0, 4464).u16(2, 1).u8(4, 1).b,
         "SetSyncMasterSlave: Sync: master: 4464, slave: 1, useFB: 1"},
        {11, false, 0, B(6).u16(0, 0xFFFF).u16(2, 2).b,
         "SetSyncMasterSlave: Sync: master: 65535, slave: 2, useFB: 0"},
        // 12: masters 0 and 2, slave 4, the feedback flags 6 and 7.
        {12, false, 0, B(8).u16(0, 3).u16(2, 4).u16(4, 5).u8(7, 1).b,
         "SetSyncCombine: Sync: master1: 3, master2: 4, slave: 5, useFB1: 0, useFB2: 1"},
        // 13: a position entry: profile at 8, axis 128, the phase as target at 136.
        {13, false, 0, B(144).trapezoidal(8, 100).i32(128, 3).f64(136, 10).b,
         "SetSyncPhase: axis: 3, phase: 10.000000, velocity: 100.000000"},
        // 14: the ratio at 0, a jog entry at 8: profile at 16, axis at 136.
        {14, false, 0, B(168).f64(0, 0.5).trapezoidal(16, 50).i32(136, 2).b,
         "SetSyncGearRatio: axis: 2, gearRatio: 0.500000, velocity: 50.000000"},
        // 15: 14's record and the master at 168.
        {15, false, 0, B(172).f64(0, -2).trapezoidal(16, 25).i32(136, 1).i32(168, 7).b,
         "SetSyncGearRatio: axis: 1, gearRatio: -2.000000, velocity: 25.000000, master: 7"},
        // 16: a jog entry: profile at 8, axis at 128.
        {16, false, 0, B(160).trapezoidal(8, 100).i32(128, 4).b,
         "SyncToJog: axis: 4, profile: Trapezoidal, vel: 100.000000, acc: 1000.000000, "
         "dec: 2000.000000"},
        {17, false, 0, B(4).i32(0, 4).b, "SyncToJog: axis: 4"},
        {18, false, 0, B(4).i32(0, 4).b, "ResolveSync: axis: 4"},
        // 19: the group id, then the group at 4: master 4, slave count 6, the
        // slaves from 8 (16-bit, sign-extended), catch-up velocity 284, acc 292.
        // The third slave lies beyond the count.
        {19, false, 0,
         B(316).i32(0, 2).u16(4, 0).u16(6, 2).u16(8, 1).u16(10, 0xFFFF).u16(12, 9)
             .f64(284, 5).f64(292, 50).f64(276, 1).b,
         "SetSyncGroup: groupID: 2SyncGroup: master: 0, slave[0]: 1, slave[1]: -1, "
         "catchUpVel: 5.000000, catchUpAcc: 50.000000"},
        {20, false, 0, B(4).i32(0, 63).b, "GetSyncGroup: groupID: 63"},
        {20, true, 0, B(312).u16(0, 1).b, "GetSyncGroup: No error."},
        // 21: group id, axis, the master flag at 8 (non-zero: master).
        {21, false, 0, B(9).i32(0, 1).i32(4, 4).u8(8, 1).b,
         "AddAxisToSyncGroup: groupID: 1, axis: 4, master"},
        {21, false, 0, B(9).i32(0, 1).i32(4, 4).u8(8, 2).b,
         "AddAxisToSyncGroup: groupID: 1, axis: 4, master"},
        {21, false, 0, B(9).i32(0, 1).i32(4, 5).b, "AddAxisToSyncGroup: groupID: 1, axis: 5, slave"},
        {22, false, 0, B(8).i32(0, 1).i32(4, 4).b, "RemoveAxisFromSyncGroup: groupID: 1, axis: 4"},
        {23, false, 0, B(5).i32(0, -1).u8(4, 1).b, "EnableSyncGroup: groupID: -1, enable: 1"},
        {24, false, 0, B(4).i32(0, 5).b, "GetSyncGroupStatus: groupID: 5"},
        {24, true, 0, B(6).u8(0, 1).b, "GetSyncGroupStatus: No error."},
        {25, false, 0, B(4).i32(0, 5).b, "ClearSyncGroupError: groupID: 5"},
        {19, true, 65543, {}, "SetSyncGroup: CoreMotionApi Error: Sync group ID is out of range."},
    };
    Check(cases);
}

TEST(CoreMotionApiLogRows, SyncGroupHoldsAt127Slaves) {
    // A count beyond the 127 slaves of the record: the flag after them
    // (servoOnOffSynchronization at 4 + 258) is not read as a slave.
    Bytes group = B(316).i32(0, 0).u16(4, 3).u16(6, 200).u16(8 + 2 * 126, 126).u8(262, 1).b;
    std::string text = Decode(Record(19, false, 0, group));
    EXPECT_NE(text.find(", slave[126]: 126, catchUpVel: 0.000000, catchUpAcc: 0.000000"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("slave[127]"), std::string::npos);
}

TEST(CoreMotionApiLogRows, HomePositionsAndVelocity) {
    const Case cases[] = {
        // axis-value records, packed: the axis at 0, the double at 4.
        {76, false, 0, B(12).i32(0, 1).f64(4, 2.5).b, "SetCommandPos: axis: 1, position: 2.500000"},
        {77, false, 0, B(12).i32(0, 0).f64(4, -0.125).b,
         "SetFeedbackPos: axis: 0, position: -0.125000"},
        // axis-byte record: the byte at 4.
        {78, false, 0, B(5).i32(0, 2).u8(4, 1).b, "SetHomeDone: axis: 2, home done: 1"},
        {78, false, 0, B(5).i32(0, 2).u8(4, 0xFF).b, "SetHomeDone: axis: 2, home done: 255"},
        {87, false, 0, B(12).i32(0, 3).f64(4, 3000).b, "SetMaxMotorSpeed: axis: 3, speed: 3000.000000"},
        {88, false, 0, B(4).i32(0, 3).b, "GetMaxMotorSpeed: axis: 3"},
        {88, true, 0, B(8).f64(0, 1500.5).b, "GetMaxMotorSpeed: speed: 1500.500000No error."},
        {76, true, 0, {}, "SetCommandPos: No error."},
        {87, true, 65647, {},
         "SetMaxMotorSpeed: CoreMotionApi Error: One or more specified max motor speeds are out "
         "of range."},
    };
    Check(cases);
}

TEST(CoreMotionApiLogRows, TorqueLimits) {
    const Case cases[] = {
        {89, false, 0, B(12).i32(0, 1).f64(4, 150).b, "SetMaxTrqLimit: axis: 1, torque: 150.000000"},
        {91, false, 0, B(12).i32(0, 2).f64(4, 80).b, "SetPositiveTrqLimit: axis: 2, torque: 80.000000"},
        {93, false, 0, B(12).i32(0, 3).f64(4, -80).b,
         "SetNegativeTrqLimit: axis: 3, torque: -80.000000"},
        {90, false, 0, B(4).i32(0, 1).b, "GetMaxTrqLimit: axis: 1"},
        {90, true, 0, B(8).f64(0, 100).b, "GetMaxTrqLimit: torque: 100.000000No error."},
        {92, true, 0, B(8).f64(0, 60).b, "GetPositiveTrqLimit: torque: 60.000000No error."},
        {94, true, 0, B(8).f64(0, -60).b, "GetNegativeTrqLimit: torque: -60.000000No error."},
        {96, false, 0, B(258).u16(0, 1).u16(2, 6).b, "StopTrq: count: 1, axes: 6"},
    };
    Check(cases);
}

// Torque entry (56) at `at`: kind 0, trigger kind 4, axis 8, torque 16,
// speed flag 24, speed 32, ramp cycle time (u32) 40, ramp rate 48.
B& TorqueEntry(B& b, size_t at, uint32_t kind, uint32_t triggerKind, int32_t axis, double torque) {
    return b.i32(at, int32_t(kind)).i32(at + 4, int32_t(triggerKind)).i32(at + 8, axis).f64(at + 16, torque);
}

TEST(CoreMotionApiLogRows, TorqueEntries) {
    // 95: four entries, labelled and written by their own kind; every entry
    // carries a ramp time and a ramp rate, and only its kind's is written.
    B start(4 + 4 * 56);
    start.i32(0, 4);
    for (size_t i = 0; i < 4; ++i) start.i32(4 + 56 * i + 40, 20).f64(4 + 56 * i + 48, 3.5);
    TorqueEntry(start, 4, 0, 0, 1, 10).i32(4 + 24, 1).f64(4 + 32, 500);
    TorqueEntry(start, 60, 1, 0, 2, -5);
    TorqueEntry(start, 116, 2, 0, 3, 1).f64(116 + 32, 9);  // a speed without its flag
    TorqueEntry(start, 172, 7, 0, 4, 0);
    const Case cases[] = {
        {95, false, 0, start.b,
         "StartTrq[0]: axis: 1, torque: 10.000000, maxMotorSpeed: 500.000000\n"
         "StartRampTimeTrq[1]: axis: 2, torque: -5.000000, rampCycleTime: 20.000000\n"
         "StartRampRateTrq[2]: axis: 3, torque: 1.000000, rampRate: 3.500000\n"
         "StartTrq[3]: axis: 4, torque: 0.000000"},
        {95, false, 0, B(4).b, ""},
        {95, true, 0, {}, "StartTrq|StartRampTimeTrq|StartRampRateTrq: No error."},
        {97, true, 0, {}, "StartPosToTrq|StartPosToRampTimeTrq|StartPosToRampRateTrq: No error."},
        {98, true, 0, {}, "StartVelToTrq|StartVelToRampTimeTrq|StartVelToRampRateTrq: No error."},
    };
    Check(cases);

    // 98, one ramp-rate entry with a trigger after it at 4 + 56: axis 5,
    // type 8 (AxisIdle), value.
    B rate(4 + 56 + 16);
    rate.i32(0, 1);
    TorqueEntry(rate, 4, 2, 1, 0, 2).f64(4 + 48, 3.5);
    rate.i32(60, 5).i32(64, 8).f64(68, 0.25);
    // 97, two entries with one events block after them at 4 + 2 * 56:
    // numEvents, then the event at 8: AxisIdle (41), axis at 44, output 0.
    B events(4 + 2 * 56 + 712);
    events.i32(0, 2);
    TorqueEntry(events, 4, 0, 2, 1, 4);
    TorqueEntry(events, 60, 1, 2, 2, 6).i32(60 + 40, 100);
    events.i32(116, 1).i32(124, 41).i32(124 + 44, 3);
    const Case triggered[] = {
        {98, false, 0, rate.b,
         "StartVelToRampRateTrq[0]: axis: 0, torque: 2.000000, rampRate: 3.500000"
         "Trigger: axis: 5, type: AxisIdle, value: 0.250000"},
        {97, false, 0, events.b,
         "StartPosToTrq[0]: axis: 1, torque: 4.000000"
         "Trigger: Event[0]: (AxisIdle, axis: 3, TriggerMotion)\n"
         "StartPosToRampTimeTrq[1]: axis: 2, torque: 6.000000, rampCycleTime: 100.000000"
         "Trigger: Event[0]: (AxisIdle, axis: 3, TriggerMotion)"},
    };
    Check(triggered);
}

TEST(CoreMotionApiLogRows, RecordsCutShortReadZerosPastTheirEnd) {
    B twoTorques(4 + 56);  // the count promises two entries, one is there
    twoTorques.i32(0, 2);
    TorqueEntry(twoTorques, 4, 1, 0, 1, 3).i32(4 + 40, 7);
    B missingTrigger(4 + 56);  // trigger kind 1, the trigger is not there
    missingTrigger.i32(0, 1);
    TorqueEntry(missingTrigger, 4, 0, 1, 2, 1);
    const Case cases[] = {
        {11, false, 0, B(2).u16(0, 5).b, "SetSyncMasterSlave: Sync: master: 5, slave: 0, useFB: 0"},
        {12, false, 0, {}, "SetSyncCombine: Sync: master1: 0, master2: 0, slave: 0, useFB1: 0, useFB2: 0"},
        {15, false, 0, B(168).f64(0, 1).i32(136, 2).b,
         "SetSyncGearRatio: axis: 2, gearRatio: 1.000000, velocity: 0.000000, master: 0"},
        {19, false, 0, B(4).i32(0, 3).b,
         "SetSyncGroup: groupID: 3SyncGroup: master: 0, catchUpVel: 0.000000, catchUpAcc: 0.000000"},
        {21, false, 0, B(8).i32(0, 1).i32(4, 4).b, "AddAxisToSyncGroup: groupID: 1, axis: 4, slave"},
        {76, false, 0, B(4).i32(0, 7).b, "SetCommandPos: axis: 7, position: 0.000000"},
        {78, false, 0, B(4).i32(0, 7).b, "SetHomeDone: axis: 7, home done: 0"},
        {88, true, 0, B(4).b, "GetMaxMotorSpeed: speed: 0.000000No error."},
        {95, false, 0, twoTorques.b,
         "StartRampTimeTrq[0]: axis: 1, torque: 3.000000, rampCycleTime: 7.000000\n"
         "StartTrq[1]: axis: 0, torque: 0.000000"},
        {97, false, 0, missingTrigger.b,
         "StartPosToTrq[0]: axis: 2, torque: 1.000000Trigger: axis: 0, type: RemainingTime, "
         "value: 0.000000"},
    };
    Check(cases);

    // A record shorter than its header's payload length is refused (1555),
    // and a text that does not fit gives 1578.
    for (uint16_t id : {11, 13, 14, 15, 16, 19, 21, 23, 76, 78, 87, 89, 95, 97, 98}) {
        Bytes cut = Record(id, false, 0, Bytes(400, 0));
        cut.pop_back();
        int32_t result = 0;
        Decode(cut, &result);
        EXPECT_EQ(result, 1555) << id;
    }
    int32_t result = 0;
    Decode(Record(19, false, 0, B(316).i32(0, 2).u16(6, 2).b), &result, 24);
    EXPECT_EQ(result, 1578);
}

}  // namespace
