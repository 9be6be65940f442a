// Point tables through the recording seam: the messages of a table in order,
// their headers and points byte by byte from the documented offsets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CoreMotionFixture.h"

using namespace zyraApi;
using wire::Record;
using M = Motion;

class TablesTest : public CoreMotionTest {
protected:
    // Tests reach the core's Motion object through this helper, and Commands and Ids pull out the
    // SendCommand calls a table start made, in order.
    Motion& motion() { return *core_->motion; }
    // The module-10 commands sent, in order: id and in record.
    static std::vector<Sent> Commands() {
        std::vector<Sent> out;
        auto calls = Calls();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (std::strcmp(calls[i].function, "qxdll_SendCommand") != 0) continue;
            Sent s;
            s.call = calls[i];
            s.in = In(static_cast<int>(i));
            out.push_back(s);
        }
        return out;
    }
    static std::vector<uint32_t> Ids(const std::vector<Sent>& sent) {
        std::vector<uint32_t> ids;
        for (const Sent& s : sent) ids.push_back(s.call.commandId);
        return ids;
    }
};

// The 752-byte header: type, axis, the record's points, sent earlier.
Record Header(uint32_t type, uint16_t axis, uint32_t points, uint32_t earlier, size_t extra = 0) {
    // Type sits at 0, the 16-bit axis at 4, this record's points at 8 and the points sent earlier
    // at 16. The extra bytes hold the points from 752 on. With points and earlier at 0, the same
    // header also matches the opening and closing messages.
    Record r(752 + extra);
    r.put<uint32_t>(0, type);
    r.put<uint16_t>(4, axis);
    r.put<uint32_t>(8, points);
    r.put<uint32_t>(16, earlier);
    return r;
}

TEST_F(TablesTest, PvtRecordsContinueWhereTheOnesBeforeLeftOff) {
    auto cmd = std::make_unique<M::PVTCommand>();
    cmd->axis = 9;
    // The command holds 10 points, and the two additions hold 3 and 4. The addition arrays are
    // filled up to 4, but only each addition's count is sent.
    cmd->pointCount = 10;
    for (int i = 0; i < 10; ++i) cmd->points[i] = {i * 1.5, 0.5 - i, 10.0 * (i + 1)};
    std::vector<M::PVTAdditionalCommand> adds(2);
    adds[0].pointCount = 3;
    adds[1].pointCount = 4;
    for (int i = 0; i < 4; ++i) adds[0].points[i] = adds[1].points[i] = {100.0 + i, 7, 200.0 + i};
    ASSERT_EQ(0, motion().StartPVT(cmd.get(), 2, adds.data()));
    const std::vector<Sent> sent = Commands();
    // 130 opens the table, one 131 follows for the command and for each addition, and 132 closes
    // it.
    ASSERT_EQ((std::vector<uint32_t>{130, 131, 131, 131, 132}), Ids(sent));
    EXPECT_EQ(Bytes(Header(0, 9, 0, 0)), sent[0].in);
    EXPECT_EQ(Bytes(Header(0, 9, 0, 0)), sent[4].in);
    // Each PVT point takes 24 bytes, with three doubles at 752, 760 and 768 plus 24 per point.
    Record first = Header(0, 9, 10, 0, 24 * 10);
    for (size_t i = 0; i < 10; ++i) {
        first.put<double>(752 + 24 * i, i * 1.5);
        first.put<double>(760 + 24 * i, 0.5 - static_cast<double>(i));
        first.put<double>(768 + 24 * i, 10.0 * (i + 1));
    }
    EXPECT_EQ(Bytes(first), sent[1].in);
    // The second record reports 10 points sent earlier, which is the first record's count.
    Record second = Header(0, 9, 3, 10, 24 * 3);
    for (size_t i = 0; i < 3; ++i) {
        second.put<double>(752 + 24 * i, 100.0 + i);
        second.put<double>(760 + 24 * i, 7);
        second.put<double>(768 + 24 * i, 200.0 + i);
    }
    EXPECT_EQ(Bytes(second), sent[2].in);
    // The third record reports 10 + 3 = 13 earlier points and holds 4 points, so it is 752 + 96
    // bytes long.
    EXPECT_EQ(13u, sent[3].at<uint32_t>(16));
    EXPECT_EQ(4u, sent[3].at<uint32_t>(8));
    EXPECT_EQ(752u + 4 * 24, sent[3].in.size());
}

TEST_F(TablesTest, PtOfMoreThanARecordHoldsSendsWhatItHolds) {
    auto cmd = std::make_unique<M::PTCommand>();
    cmd->axis = 2;
    // The count says 5000, but the command's array holds 4096 points. Index 4095 is the last one
    // that fits, and it is set so that its place in the record can be checked.
    cmd->pointCount = 5000;
    cmd->points[4095] = {4.5, 99};
    ASSERT_EQ(0, motion().StartPT(cmd.get()));
    const std::vector<Sent> sent = Commands();
    // Only one 131 is sent. It carries the 4096 points the command holds, while its count word
    // still reads 5000.
    ASSERT_EQ((std::vector<uint32_t>{130, 131, 132}), Ids(sent));
    // PT points are two doubles, 16 bytes each, so 4096 points make 752 + 65536 bytes.
    EXPECT_EQ(752u + 4096 * 16, sent[1].in.size());
    EXPECT_EQ(1u, sent[1].at<uint32_t>(0));
    EXPECT_EQ(5000u, sent[1].at<uint32_t>(8));
    EXPECT_EQ(4.5, sent[1].at<double>(752 + 16 * 4095));
    EXPECT_EQ(99, sent[1].at<double>(760 + 16 * 4095));
}

TEST_F(TablesTest, VtAndAtPointsAndTheBufferMadeWhenTheEngineHasNone) {
    auto vt = std::make_unique<M::VTCommand>();
    vt->axis = 4;
    vt->pointCount = 1;
    vt->points[0] = {-3.5, 12};
    // The first 130 answers 65627. StartVT then sends 126 to create a buffer and opens again, and
    // the call still returns 0.
    qxdll_seam_PushResult("qxdll_SendCommand", 65627);
    ASSERT_EQ(0, motion().StartVT(vt.get()));
    std::vector<Sent> sent = Commands();
    ASSERT_EQ((std::vector<uint32_t>{130, 126, 130, 131, 132}), Ids(sent));
    // The create record holds the axis as an int32 and a size of 4096.
    Record create(8);
    create.put<int32_t>(0, 4);
    create.put<uint32_t>(4, 4096);
    EXPECT_EQ(Bytes(create), sent[1].in);
    // VT is type 2, with one point of two doubles after the header.
    Record points = Header(2, 4, 1, 0, 16);
    points.put<double>(752, -3.5);
    points.put<double>(760, 12);
    EXPECT_EQ(Bytes(points), sent[3].in);

    // A failure of the buffer ends it; a failure of the points starts nothing.
    qxdll_seam_Reset();
    auto at = std::make_unique<M::ATCommand>();
    at->axis = 4;
    at->pointCount = 1;
    // 130 fails with 65627 and then 126 fails with 65629. StartAT returns the second code and
    // never opens again.
    qxdll_seam_PushResult("qxdll_SendCommand", 65627);
    qxdll_seam_PushResult("qxdll_SendCommand", 65629);
    EXPECT_EQ(65629, motion().StartAT(at.get()));
    EXPECT_EQ((std::vector<uint32_t>{130, 126}), Ids(Commands()));
    qxdll_seam_Reset();
    // 130 succeeds and 131 fails, so the 131's code is returned and no 132 follows.
    qxdll_seam_PushResult("qxdll_SendCommand", 0);
    qxdll_seam_PushResult("qxdll_SendCommand", 65665);
    EXPECT_EQ(65665, motion().StartAT(at.get()));
    EXPECT_EQ((std::vector<uint32_t>{130, 131}), Ids(Commands()));
    // AT records carry type 3.
    EXPECT_EQ(3u, Commands()[1].at<uint32_t>(0));

    qxdll_seam_Reset();
    EXPECT_EQ(1556, motion().StartAT(nullptr));
    // A count of one addition with a null additions pointer is refused too.
    EXPECT_EQ(1556, motion().StartAT(at.get(), 1, nullptr));
    at->axis = 70000;  // would arrive as axis 4464
    EXPECT_EQ(1547, motion().StartAT(at.get()));
    // Nothing was sent by any of the three refusals, since the log was reset before them.
    EXPECT_TRUE(Commands().empty());
}

namespace {

// Point k of slot j of a record: distinct values.
M::PVTPoint Pt(size_t j, size_t k, double record) {
    // The position encodes the record, the slot and the index: record 1, slot 1, point 5 gives
    // 11005. A point taken from the wrong place therefore changes the bytes that are compared.
    return {record * 1e4 + j * 1e3 + k, -(j + 0.25), k + 1.0};
}

}  // namespace

TEST_F(TablesTest, MultiAxisPvtInChunksOf1024) {
    auto cmd = std::make_unique<M::PVTIntplCommand>();
    cmd->axisCount = 2;
    cmd->axis[0] = 3, cmd->axis[1] = 77;
    // At most 1024 rows go in one message, so slot 0's 1500 points need two messages, while slot
    // 1's 200 points fit in the first.
    cmd->pointCount[0] = 1500, cmd->pointCount[1] = 200;
    for (size_t j = 0; j < 2; ++j)
        for (size_t k = 0; k < 2048; ++k) cmd->points[j][k] = Pt(j, k, 0);
    auto add = std::make_unique<M::PVTIntplAdditionalCommand>();
    add->pointCount[0] = 0, add->pointCount[1] = 30;
    for (size_t k = 0; k < 2048; ++k) add->points[1][k] = Pt(1, k, 1);
    ASSERT_EQ(0, motion().StartPVT(cmd.get(), 1, add.get()));
    const std::vector<Sent> sent = Commands();
    // 133 opens the table, 134 is sent three times (two chunks of the command and one of the
    // addition), and 135 closes it.
    ASSERT_EQ((std::vector<uint32_t>{133, 134, 134, 134, 135}), Ids(sent));
    // The 848-byte header holds the axis count at 0 and the 16-bit axes from 4. It is sent
    // unchanged to open and to close.
    Record header(848);
    header.put<uint32_t>(0, 2);
    header.put<uint16_t>(4, 3);
    header.put<uint16_t>(6, 77);
    EXPECT_EQ(Bytes(header), sent[0].in);
    EXPECT_EQ(Bytes(header), sent[4].in);
    // Per message: record points, points in it, sent earlier (slots 0, 1), rows.
    struct {
        uint32_t record[2], message[2], earlier[2], rows;
        size_t first[2];  // index of the slot's first point in the record
        double recordNo;
    } messages[] = {
        {{1500, 200}, {1024, 200}, {0, 0}, 1024, {0, 0}, 0},
        {{1500, 200}, {476, 0}, {1024, 200}, 476, {1024, 200}, 0},
        {{0, 30}, {0, 30}, {0, 0}, 30, {0, 0}, 1},
    };
    // Message 1 carries rows 0 to 1023 of slot 0 and all 200 rows of slot 1. Message 2 carries the
    // remaining 1500 - 1024 = 476 rows of slot 0, with earlier counts 1024 and 200. The addition's
    // message starts the earlier counts again from 0.
    for (size_t m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        const auto& e = messages[m];
        // A row is 192 bytes: eight slots of position, then eight of velocity, then eight of time,
        // each group 64 bytes. A slot with fewer points than the message has rows leaves its
        // columns zero.
        Record expected(848 + 192 * e.rows);
        std::copy(header.data(), header.data() + 848, expected.data());
        for (size_t j = 0; j < 2; ++j) {
            // The per-slot words are laid out eight wide: record points at 20, points in this
            // message at 52 and earlier points at 84.
            expected.put<uint32_t>(20 + 4 * j, e.record[j]);
            expected.put<uint32_t>(52 + 4 * j, e.message[j]);
            expected.put<uint32_t>(84 + 4 * j, e.earlier[j]);
            for (size_t k = 0; k < e.message[j]; ++k) {
                const M::PVTPoint p = Pt(j, e.first[j] + k, e.recordNo);
                const size_t row = 848 + 192 * k;
                expected.put<double>(row + 8 * j, p.pos);
                expected.put<double>(row + 64 + 8 * j, p.velocity);
                expected.put<double>(row + 128 + 8 * j, p.timeMilliseconds);
            }
        }
        EXPECT_EQ(Bytes(expected), sent[1 + m].in);
    }
}

TEST_F(TablesTest, MultiAxisCountsBeyondTheRecordAreRefused) {
    auto cmd = std::make_unique<M::PVTIntplCommand>();
    // 9 axes would not fit the eight slots the record holds, and 0 axes is refused too.
    cmd->axisCount = 9;
    EXPECT_EQ(1548, motion().StartPVT(cmd.get()));
    cmd->axisCount = 0;
    EXPECT_EQ(1548, motion().StartPVT(cmd.get()));
    cmd->axisCount = 2;
    cmd->pointCount[1] = 2049;  // more than the record holds
    EXPECT_EQ(1555, motion().StartPVT(cmd.get()));
    cmd->pointCount[1] = 2;
    cmd->pointCount[2] = 5000;  // a slot beyond the axis count is not read
    auto add = std::make_unique<M::PVTIntplAdditionalCommand>();
    // An addition holding more points than a slot takes is refused in the same way as the command.
    add->pointCount[0] = 4096;
    EXPECT_EQ(1555, motion().StartPVT(cmd.get(), 1, add.get()));
    EXPECT_EQ(1556, motion().StartPVT(cmd.get(), 1, static_cast<const M::PVTIntplAdditionalCommand*>(nullptr)));
    EXPECT_TRUE(Commands().empty());
    // After the refusals, the same command with 2 points in slot 1 is accepted and goes out as a
    // single chunk.
    ASSERT_EQ(0, motion().StartPVT(cmd.get()));
    EXPECT_EQ((std::vector<uint32_t>{133, 134, 135}), Ids(Commands()));
}

TEST_F(TablesTest, BufferCommands) {
    // 126 carries the axis as an int32 and the buffer size as a uint32.
    ASSERT_EQ(0, motion().CreatePVTBuffer(5, 10000));
    Record create(8);
    create.put<int32_t>(0, 5);
    create.put<uint32_t>(4, 10000);
    EXPECT_EQ(126u, LastSent().call.commandId);
    EXPECT_EQ(Bytes(create), LastSent().in);
    ASSERT_EQ(0, motion().FreePVTBuffer(6));
    EXPECT_EQ(127u, LastSent().call.commandId);
    EXPECT_EQ(6, LastSent().at<int32_t>(0));
    const uint32_t answer = 4096;
    // The answers to 128 and 129 are single uint32 words, copied into the caller's value.
    qxdll_seam_PushAnswer(10, 128, 0, &answer, 4);
    uint32_t points = 0;
    ASSERT_EQ(0, motion().GetPVTBufferPoints(7, &points));
    EXPECT_EQ(4096u, points);
    EXPECT_EQ(7, LastSent().at<int32_t>(0));
    const uint32_t bytes = 24;
    qxdll_seam_PushAnswer(10, 129, 0, &bytes, 4);
    uint32_t perPoint = 0;
    ASSERT_EQ(0, motion().GetPVTBytesPerPoint(&perPoint));
    EXPECT_EQ(24u, perPoint);
    EXPECT_EQ(4u, LastSent().call.outSize);
    EXPECT_EQ(1556, motion().GetPVTBufferPoints(7, nullptr));
    EXPECT_EQ(1556, motion().GetPVTBytesPerPoint(nullptr));
}
