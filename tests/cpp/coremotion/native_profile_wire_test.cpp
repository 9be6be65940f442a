// The wire forms of profiles, triggers and trigger events: what every command
// that carries them places at its offsets.
#include <gtest/gtest.h>

#include <vector>

#include "CoreMotionWire.h"
#include "Wire.h"
#include "zyraApi/Profile.h"

using namespace zyraApi;
using namespace zyraApi::coremotion;
using wire::Record;

namespace {
// Copies the record into a vector so that a failed EXPECT_EQ shows the differing bytes.
std::vector<uint8_t> Bytes(const Record& r) { return std::vector<uint8_t>(r.data(), r.data() + r.size()); }
using F = TriggerEventInputFunction;
}  // namespace

// A profile is 120 bytes: an int32 type, then eleven doubles at offsets 8 to 95, zeros at 96 to
// 103, then two more doubles at 104 and 112.
TEST(ProfileWire, EveryFieldAndTheTypeMapping) {
    // The last five fields are set by hand, so the values 1 to 13 show where each field lands.
    Profile p = Profile::SetupTwoVelocityJerkRatio(1, 2, 3, 0.4, 0.5, 6, 7, 8);
    p.jerkAcc = 9;
    p.jerkDec = 10;
    p.accTimeMilliseconds = 11;
    p.decTimeMilliseconds = 12;
    p.movingAverageTimeMilliseconds = 13;
    // The profile is written at offset 8 of a larger record. This checks that PutProfile honours
    // the offset and leaves bytes 0 to 7 zero.
    Record wire(8 + 120);
    PutProfile(wire, 8, p);
    Record expected(8 + 120);
    // This setup's profile goes out with type 12.
    expected.put<int32_t>(8, 12);
    const double values[] = {1, 2, 3, 9, 10, 0.4, 0.5, 11, 12, 7, 8};
    // The last double lands at 8 + 8 + 80 = 96, which is profile offset 88.
    for (size_t i = 0; i < 11; ++i) expected.put<double>(8 + 8 + 8 * i, values[i]);
    expected.put<double>(8 + 104, 6);   // secondVelocity; 96..103 stay zero
    expected.put<double>(8 + 112, 13);
    EXPECT_EQ(Bytes(expected), Bytes(wire));

    struct {
        int32_t type, sent;
    } types[] = {{0, 0}, {1, 1}, {24, 24}, {25, 25}, {30, 30}, {44, 44}, {45, 0}, {-1, 0}, {1000, 0}};
    for (const auto& t : types) {
        Profile q;
        q.type = static_cast<ProfileType::T>(t.type);
        Record r(120);
        PutProfile(r, 0, q);
        EXPECT_EQ(t.sent, r.get<int32_t>(0)) << t.type;
    }
}

// Each setup function fills its own arguments and the type. Every other field stays 0.
TEST(ProfileWire, SetupFunctionsSetTheirFieldsOnly) {
    Profile c = Profile::SetupConstantDec(5, 6);
    EXPECT_EQ(ProfileType::ConstantDec, c.type);
    EXPECT_EQ(5, c.startingVelocity);
    EXPECT_EQ(6, c.endVelocity);
    EXPECT_EQ(0, c.velocity);
    Profile v = Profile::SetupParabolicVelocity(0.1, 0.2, 30, 40);
    EXPECT_EQ(ProfileType::ParabolicVelocity, v.type);
    EXPECT_EQ(0.1, v.jerkAccRatio);
    EXPECT_EQ(30, v.accTimeMilliseconds);
    EXPECT_EQ(0, v.velocity);
    EXPECT_EQ(0, v.startingVelocity);
}

// A trigger is 16 bytes: int32 axis, int32 type, double value. The axis goes out as given, even
// when negative.
TEST(TriggerWire, TypeMapping) {
    struct {
        int32_t type, sent;
    } cases[] = {{0, 0}, {1, 1}, {7, 7}, {8, 8}, {9, 0}, {-3, 0}};
    for (const auto& c : cases) {
        Trigger t;
        t.triggerAxis = -4;
        t.triggerType = static_cast<TriggerType::T>(c.type);
        t.triggerValue = 2.5;
        Record r(4 + 16);
        PutTrigger(r, 4, t);
        Record expected(4 + 16);
        expected.put<int32_t>(4, -4);
        expected.put<int32_t>(8, c.sent);
        expected.put<double>(12, 2.5);
        EXPECT_EQ(Bytes(expected), Bytes(r)) << c.type;
    }
}

// One event of each argument shape, with the bytes the event table gives.
TEST(TriggerEventsWire, EachInputShapeAtItsOffsets) {
    // Each case fills event 1 and writes the bytes it expects relative to that event's start.
    // Fields an input shape does not use stay zero.
    struct Case {
        const char* name;
        void (*fill)(TriggerEvent&);
        void (*expect)(Record&, size_t at);
    };
    // Within an event, the function code sits at +0 and IO bit operands at +4, +8, +9 and +12,
    // +16, +17. M-bit operands sit at +20 to +32, registers at +36 and +40, and the axis at +44.
    // Doubles sit at +48 and +64, flag bytes at +56 to +62 and +72. The first operand's invert
    // goes to +60, the second's to +61.
    const Case cases[] = {
        {"IOBit",
         [](TriggerEvent& e) {
             e.inputFunction = F::IOBit;
             e.input.ioBit = {100, 3, true, IOSourceType::Output};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 4, 100);
             r.put<uint8_t>(at + 8, 3);
             r.put<uint8_t>(at + 9, 1);
             // IOBit's code is 0, so nothing is written at +0. Output goes out as 1 at +9.
             r.put<uint8_t>(at + 60, 1);
         }},
        {"OrIOBit",
         [](TriggerEvent& e) {
             e.inputFunction = F::OrIOBit;
             auto& a = e.input.orIOBit;
             a.byteAddress[0] = 7;
             a.byteAddress[1] = 8;
             a.bitAddress[0] = 1;
             a.bitAddress[1] = 2;
             a.invert[1] = true;
             a.ioSourceType[0] = IOSourceType::Output;
             a.ioSourceType[1] = IOSourceType::Input;
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 2);
             r.put<uint32_t>(at + 4, 7);
             r.put<uint8_t>(at + 8, 1);
             r.put<uint8_t>(at + 9, 1);   // Output
             r.put<uint32_t>(at + 12, 8);
             // The second operand's source type is Input, which goes out as 0 at +17.
             r.put<uint8_t>(at + 16, 2);  // 17 stays 0: Input
             r.put<uint8_t>(at + 61, 1);
         }},
        {"XnorMBit",
         [](TriggerEvent& e) {
             e.inputFunction = F::XnorMBit;
             auto& a = e.input.xnorMBit;
             a.byteAddress[0] = 1000;
             a.byteAddress[1] = 2000;
             a.bitAddress[0] = 7;
             a.bitAddress[1] = 6;
             // The first operand's invert goes to +60; the second operand's bit goes to +32.
             a.invert[0] = true;
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 15);
             r.put<uint32_t>(at + 20, 1000);
             r.put<uint8_t>(at + 24, 7);
             r.put<uint32_t>(at + 28, 2000);
             r.put<uint8_t>(at + 32, 6);
             r.put<uint8_t>(at + 60, 1);
         }},
        {"NotReg",
         [](TriggerEvent& e) {
             e.inputFunction = F::NotReg;
             e.input.notReg = {12, true};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 17);
             r.put<uint32_t>(at + 36, 12);
             r.put<uint8_t>(at + 60, 1);
         }},
        {"AndReg",
         [](TriggerEvent& e) {
             e.inputFunction = F::AndReg;
             e.input.andReg.regNumber[0] = 3;
             e.input.andReg.regNumber[1] = 4;
             e.input.andReg.invert[1] = true;
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 19);
             r.put<uint32_t>(at + 36, 3);
             r.put<uint32_t>(at + 40, 4);
             r.put<uint8_t>(at + 61, 1);
         }},
        {"EqualPos",
         [](TriggerEvent& e) {
             e.inputFunction = F::EqualPos;
             // The five flags map to separate bytes. The four true ones land at +56, +58, +60 and
             // +62.
             e.input.equalPos = {5, 12.5, true, false, true, true, true, 0.125};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 24);
             r.put<uint32_t>(at + 44, 5);
             r.put<double>(at + 48, 12.5);
             r.put<uint8_t>(at + 56, 1);
             r.put<uint8_t>(at + 58, 1);
             r.put<uint8_t>(at + 60, 1);
             r.put<uint8_t>(at + 62, 1);
             r.put<double>(at + 64, 0.125);
         }},
        {"LessPos",
         [](TriggerEvent& e) {
             e.inputFunction = F::LessPos;
             e.input.lessPos = {6, -1.0, false, true, false, false};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 26);
             r.put<uint32_t>(at + 44, 6);
             r.put<double>(at + 48, -1.0);
             r.put<uint8_t>(at + 57, 1);
         }},
        {"EqualVelocity",
         [](TriggerEvent& e) {
             e.inputFunction = F::EqualVelocity;
             // The last flag lands at +72, separate from the +56 to +62 group.
             e.input.equalVelocity = {7, 300.0, true, false, true, 1.5, true};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 27);
             r.put<uint32_t>(at + 44, 7);
             r.put<double>(at + 48, 300.0);
             r.put<uint8_t>(at + 58, 1);
             r.put<uint8_t>(at + 62, 1);
             r.put<double>(at + 64, 1.5);
             r.put<uint8_t>(at + 72, 1);
         }},
        {"GreaterVelocity",
         [](TriggerEvent& e) {
             e.inputFunction = F::GreaterVelocity;
             e.input.greaterVelocity = {8, 20.0, false, true, true};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 28);
             r.put<uint32_t>(at + 44, 8);
             r.put<double>(at + 48, 20.0);
             r.put<uint8_t>(at + 60, 1);
             r.put<uint8_t>(at + 72, 1);
         }},
        {"EqualTrq",
         [](TriggerEvent& e) {
             e.inputFunction = F::EqualTrq;
             e.input.equalTrq = {9, 50.0, true, true, 2.0, false};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 30);
             r.put<uint32_t>(at + 44, 9);
             r.put<double>(at + 48, 50.0);
             r.put<uint8_t>(at + 60, 1);
             r.put<uint8_t>(at + 62, 1);
             r.put<double>(at + 64, 2.0);
         }},
        {"LessTrq",
         [](TriggerEvent& e) {
             e.inputFunction = F::LessTrq;
             e.input.lessTrq = {10, -5.0, false, true};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 32);
             r.put<uint32_t>(at + 44, 10);
             r.put<double>(at + 48, -5.0);
             r.put<uint8_t>(at + 72, 1);
         }},
        {"CompletedTime",
         [](TriggerEvent& e) {
             e.inputFunction = F::CompletedTime;
             e.input.completedTime = {11, true, 250.0};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 36);
             r.put<uint32_t>(at + 44, 11);
             r.put<uint8_t>(at + 60, 1);
             // The order of puts does not matter: each writes its own offset.
             r.put<double>(at + 48, 250.0);
         }},
        {"SameTimeCompletion",
         [](TriggerEvent& e) {
             e.inputFunction = F::SameTimeCompletion;
             e.input.sameTimeCompletion = {12};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 35);
             r.put<uint32_t>(at + 44, 12);
         }},
        {"StaggeredDistanceCompletion",
         [](TriggerEvent& e) {
             e.inputFunction = F::StaggeredDistanceCompletion;
             e.input.staggeredDistanceCompletion = {13, 4.5};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 39);
             r.put<uint32_t>(at + 44, 13);
             r.put<double>(at + 48, 4.5);
         }},
        {"DistanceToTarget",
         [](TriggerEvent& e) {
             e.inputFunction = F::DistanceToTarget;
             e.input.distanceToTarget = {14, true, 0.5};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 40);
             r.put<uint32_t>(at + 44, 14);
             r.put<uint8_t>(at + 60, 1);
             r.put<double>(at + 48, 0.5);
         }},
        {"AxisIdle",
         [](TriggerEvent& e) {
             e.inputFunction = F::AxisIdle;
             e.input.axisIdle = {15, true};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 41);
             r.put<uint32_t>(at + 44, 15);
             r.put<uint8_t>(at + 60, 1);
         }},
        {"GreaterPositionError",
         [](TriggerEvent& e) {
             e.inputFunction = F::GreaterPositionError;
             e.input.greaterPositionError = {16, false, 0.01, true};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 42);
             r.put<uint32_t>(at + 44, 16);
             r.put<double>(at + 48, 0.01);
             r.put<uint8_t>(at + 59, 1);
         }},
        {"function 43 goes out as NotIOBit",
         [](TriggerEvent& e) {
             // Function 43 goes out as code 1 and carries its IO bit operands at the IOBit
             // offsets.
             e.inputFunction = static_cast<TriggerEventInputFunction::T>(43);
             e.input.ioBit = {9, 2, false, IOSourceType::Input};
         },
         [](Record& r, size_t at) {
             r.put<uint32_t>(at + 0, 1);
             r.put<uint32_t>(at + 4, 9);
             r.put<uint8_t>(at + 8, 2);
         }},
    };
    for (const auto& c : cases) {
        TriggerEvents events;
        // Event 0 is left default and event 1 is filled. Event 1 therefore starts at 8 + 88 = 96,
        // and a default event writes zeros.
        events.numEvents = 2;
        c.fill(events.event[1]);
        // SetReg goes out as code 1 at +76, with its register number at +80.
        events.event[1].outputFunction = TriggerEventOutputFunction::SetReg;
        events.event[1].output.setReg.regNumber = 31;
        // 712 bytes is 8 bytes of header plus eight events of 88 bytes.
        Record wire(712);
        PutTriggerEvents(wire, 0, events);
        Record expected(712);
        expected.put<uint32_t>(0, 2);
        // Event 0 is a default IOBit event: all zero. Event 1 at 8 + 88.
        c.expect(expected, 96);
        expected.put<uint32_t>(96 + 76, 1);
        expected.put<uint32_t>(96 + 80, 31);
        EXPECT_EQ(Bytes(expected), Bytes(wire)) << c.name;
    }
}

TEST(TriggerEventsWire, CountAndOutputMapping) {
    TriggerEvents events;
    // Slots beyond the eight events are never read, whatever the count says.
    events.numEvents = 9;  // sent as it is; eight events converted
    for (auto& e : events.event) {
        e.inputFunction = F::Reg;
        e.input.reg.regNumber = 5;
        // Any output function other than SetReg goes out as 0, and its register number is dropped
        // as well.
        e.outputFunction = static_cast<TriggerEventOutputFunction::T>(7);  // not SetReg: 0
        e.output.setReg.regNumber = 99;
    }
    Record wire(712);
    PutTriggerEvents(wire, 0, events);
    EXPECT_EQ(9u, wire.get<uint32_t>(0));
    // Bytes 4 to 7 of the header stay zero.
    EXPECT_EQ(0u, wire.get<uint32_t>(4));
    for (size_t i = 0; i < 8; ++i) {
        size_t at = 8 + 88 * i;
        // The Reg input goes out as code 16, with its register number at +36.
        EXPECT_EQ(16u, wire.get<uint32_t>(at));
        EXPECT_EQ(5u, wire.get<uint32_t>(at + 36));
        EXPECT_EQ(0u, wire.get<uint32_t>(at + 76));
        EXPECT_EQ(0u, wire.get<uint32_t>(at + 80));
    }
    // numEvents 1: events 1..7 stay zero whatever they hold.
    events.numEvents = 1;
    Record one(712);
    PutTriggerEvents(one, 0, events);
    // Only the first numEvents events are converted, so bytes 96 to 711 stay zero.
    for (size_t b = 8 + 88; b < 712; ++b) ASSERT_EQ(0, one.get<uint8_t>(b)) << b;
}
