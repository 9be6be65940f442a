// Motion: point tables. Per axis, PVT, PT, VT and AT points in the engine's
// point buffer (126-132), and multi-axis PVT tables whose axes run together
// (133-135). The buffer is created when the engine reports it has none.
#include <algorithm>

#include "CoreMotionAccess.h"
#include "CoreMotionCommands.h"
#include "CoreMotionWire.h"
#include "Wire.h"
#include "zyraApi/Motion.h"

namespace zyraApi {

using namespace coremotion;

namespace {

using M = Motion;

// Single-axis header (752): type, axis (u16), the record's point count, the
// points of the table sent in earlier messages; the (always zero) trigger.
constexpr size_t kTableHeader = 752;
// Byte offsets inside the single-axis header: the type at 0, the 16-bit axis at 4, the record's
// count at 8 and the count sent earlier at 16. Points follow from offset 752.
constexpr size_t kTableType = 0, kTableAxis = 4, kTablePointCount = 8, kTableSentEarlier = 16;
// Multi-axis header (848): axis count, 8 axes (u16), then per axis slot the
// points of the record, of this message and of the record sent earlier.
constexpr size_t kIntplHeader = 848;
// Offsets inside the multi-axis header: 8 axis numbers of 2 bytes each from 4, then three arrays
// of 8 four-byte counts at 20, 52 and 84, each indexed by axis slot.
constexpr size_t kIntplAxes = 4, kIntplRecordPoints = 20, kIntplMessagePoints = 52;
constexpr size_t kIntplSentEarlier = 84;
constexpr size_t kIntplRow = 192;  // 8 positions, 8 velocities, 8 times
// The most points of one axis that a single multi-axis message carries. A record with more points
// is split over several messages.
constexpr uint32_t kIntplChunk = 1024;
// The size Begin gives each buffer it creates. It is the same limit that caps the points copied
// into one single-axis append.
constexpr uint32_t kBufferPoints = constants::maxPvtAppendPoints;
constexpr size_t kSlots = constants::maxPvtInterpolateAxes;

// Written to the type field of every single-axis header (begin, append and start). It matches the
// point layout that PutPoint writes for that kind.
enum TableType : uint32_t { kPVT = 0, kPT = 1, kVT = 2, kAT = 3 };

// The 16 or 24 bytes of each kind of point.
size_t PointSize(const M::PVTPoint&) { return 24; }
size_t PointSize(const M::PTPoint&) { return 16; }
size_t PointSize(const M::VTPoint&) { return 16; }
size_t PointSize(const M::ATPoint&) { return 16; }
// Points are packed as consecutive doubles in field order. For example, the third PVT point starts
// at 752 + 48 = 800, with pos at 800, velocity at 808 and time at 816.
void PutPoint(wire::Record& r, size_t at, const M::PVTPoint& p) {
    r.put<double>(at, p.pos);
    r.put<double>(at + 8, p.velocity);
    r.put<double>(at + 16, p.timeMilliseconds);
}
void PutPoint(wire::Record& r, size_t at, const M::PTPoint& p) {
    r.put<double>(at, p.pos);
    r.put<double>(at + 8, p.timeMilliseconds);
}
void PutPoint(wire::Record& r, size_t at, const M::VTPoint& p) {
    r.put<double>(at, p.velocity);
    r.put<double>(at + 8, p.timeMilliseconds);
}
void PutPoint(wire::Record& r, size_t at, const M::ATPoint& p) {
    r.put<double>(at, p.acc);
    r.put<double>(at + 8, p.timeMilliseconds);
}

// Only type and axis are written here. With the defaults the record is the bare header that begin
// and start send. Append sizes it for n points instead: 10 PVT points give 752 + 240 = 992 bytes.
wire::Record TableHeader(uint32_t type, int32_t axis, size_t points = 0, size_t pointSize = 0) {
    wire::Record r(kTableHeader + points * pointSize);
    r.put<uint32_t>(kTableType, type);
    r.put<uint16_t>(kTableAxis, static_cast<uint16_t>(axis));
    return r;
}

// Sends begin (130 or 133); on 65627 creates the buffers of the axes
// (126, 4096 points each) and sends it once more.
int32_t Begin(CoreMotion* core, uint32_t command, const wire::Record& header, const int32_t* axes,
              size_t count) {
    int32_t result = Access::Send(core, command, &header);
    // Any other result, success included, is returned as is. Only the missing-buffer error leads
    // to creating buffers.
    if (result != CoreMotionErrorCode::ChannelBufferMemoryNotAllocated) return result;
    for (size_t j = 0; j < count; ++j) {
        wire::Record create(8);
        create.put<int32_t>(0, axes[j]);
        create.put<uint32_t>(4, kBufferPoints);
        // A failed creation stops at once, and buffers already created for earlier axes stay.
        if ((result = Access::Send(core, kCreatePVTBuffer, &create))) return result;
    }
    // The result of the second begin is final; there is no further retry.
    return Access::Send(core, command, &header);
}

// One record of a single-axis table as one 131 message: its count as given,
// its first min(count, 4096) points.
template <typename Point>
int32_t Append(CoreMotion* core, uint32_t type, int32_t axis, uint32_t pointCount,
               const Point* points, uint32_t sentEarlier) {
    const size_t n = std::min<size_t>(pointCount, constants::maxPvtAppendPoints);
    const size_t size = PointSize(points[0]);
    wire::Record in = TableHeader(type, axis, n, size);
    in.put<uint32_t>(kTablePointCount, pointCount);
    // sentEarlier is the running total that StartTable keeps of the points sent in earlier records
    // of this table.
    in.put<uint32_t>(kTableSentEarlier, sentEarlier);
    // Point i goes at kTableHeader + size * i, which is the layout the record was sized for.
    for (size_t i = 0; i < n; ++i) PutPoint(in, kTableHeader + size * i, points[i]);
    return Access::Send(core, kPointTableAppend, &in);
}

template <typename Cmd, typename Add>
int32_t StartTable(CoreMotion* core, uint32_t type, const Cmd* cmd, int32_t n, const Add* adds) {
    // The engine state is checked before any argument, so an unusable engine reports its own error
    // even when arguments are null.
    if (int32_t result = Access::Check(core)) return result;
    // adds may be null when n is zero or negative. In that case no additional record is sent.
    if (!cmd || (n > 0 && !adds)) return ErrorCode::ArgumentIsNull;
    // The axis travels as 16 bits: one outside would arrive as another axis.
    if (!FitsWireAxis(cmd->axis)) return ErrorCode::AxisOutOfRange;
    const int32_t axis = cmd->axis;
    // Begin may create this axis's buffer and retry. &axis is passed as a one-element list.
    if (int32_t result = Begin(core, kPointTableBegin, TableHeader(type, axis), &axis, 1))
        return result;
    if (int32_t result = Append(core, type, axis, cmd->pointCount, cmd->points, 0)) return result;
    // Example: a cmd of 100 points followed by adds of 50 and 30 sends sentEarlier values of 0,
    // 100 and 150.
    uint32_t sentEarlier = cmd->pointCount;
    for (int32_t i = 0; i < n; ++i) {
        if (int32_t result = Append(core, type, axis, adds[i].pointCount, adds[i].points, sentEarlier))
            return result;
        sentEarlier += adds[i].pointCount;
    }
    wire::Record start = TableHeader(type, axis);
    // Start is sent only after every append has succeeded. Any failure returns before this point,
    // leaving the begun table unstarted.
    return Access::Send(core, kPointTableStart, &start);
}

// One record of a multi-axis table: chunks of at most 1024 points per axis.
int32_t AppendIntpl(CoreMotion* core, const wire::Record& header, size_t axes,
                    const uint32_t* pointCount, const M::PVTPoint (*points)[constants::maxPvtInterpolateAppendPoints]) {
    // Per-axis count of the points already placed in earlier messages of this record.
    uint32_t sent[kSlots] = {};
    uint32_t largest = 0;
    for (size_t j = 0; j < axes; ++j) largest = std::max(largest, pointCount[j]);
    // Ceiling division. Counts of 1500 and 300 give largest 1500 and two messages. When every axis
    // has zero points, no message is sent.
    const uint32_t messages = (largest + kIntplChunk - 1) / kIntplChunk;
    for (uint32_t m = 0; m < messages; ++m) {
        uint32_t take[kSlots] = {};
        uint32_t rows = 0;
        for (size_t j = 0; j < axes; ++j) {
            // Once an axis has sent all its points, its take is 0. With counts 1500 and 300, the
            // first message takes 1024 and 300, the second 476 and 0.
            take[j] = std::min(pointCount[j] - sent[j], kIntplChunk);
            // A message holds as many rows as the busiest axis takes: 1024 and then 476 in the
            // example. An axis with fewer points leaves its later row slots unwritten by this
            // loop.
            rows = std::max(rows, take[j]);
        }
        wire::Record in(kIntplHeader + kIntplRow * rows);
        // Each message repeats the axis count and axis numbers from the shared header. The
        // per-slot counts are then overwritten.
        std::copy(header.data(), header.data() + kIntplHeader, in.data());
        for (size_t j = 0; j < axes; ++j) {
            in.put<uint32_t>(kIntplRecordPoints + 4 * j, pointCount[j]);
            in.put<uint32_t>(kIntplMessagePoints + 4 * j, take[j]);
            in.put<uint32_t>(kIntplSentEarlier + 4 * j, sent[j]);
            for (uint32_t k = 0; k < take[j]; ++k) {
                const M::PVTPoint& p = points[j][sent[j] + k];
                // Rows are transposed: the position, velocity and time of slot j sit at 8 * j
                // inside 64-byte blocks at 0, 64 and 128. For example, slot 2's velocity in row 0
                // is at 848 + 64 + 16 = 928.
                const size_t row = kIntplHeader + kIntplRow * k;
                in.put<double>(row + 8 * j, p.pos);
                in.put<double>(row + 64 + 8 * j, p.velocity);
                in.put<double>(row + 128 + 8 * j, p.timeMilliseconds);
            }
            sent[j] += take[j];
        }
        // A failed message aborts the record, and messages already sent are not undone.
        if (int32_t result = Access::Send(core, kIntplPVTAppend, &in)) return result;
    }
    return 0;
}

}  // namespace

// ---- point buffers (126-129) ------------------------------------------------------

int32_t Motion::CreatePVTBuffer(int32_t axis, uint32_t points) {
    // Only the engine is checked; axis and point count are passed as given in an 8-byte record.
    if (int32_t result = Access::Check(core_)) return result;
    wire::Record in(8);
    in.put<int32_t>(0, axis);
    in.put<uint32_t>(4, points);
    return Access::Send(core_, kCreatePVTBuffer, &in);
}

int32_t Motion::FreePVTBuffer(int32_t axis) {
    if (int32_t result = Access::Check(core_)) return result;
    wire::Record in(4);
    in.put<int32_t>(0, axis);
    return Access::Send(core_, kFreePVTBuffer, &in);
}

int32_t Motion::GetPVTBufferPoints(int32_t axis, uint32_t* points) {
    if (int32_t result = Access::Check(core_)) return result;
    // *points is written only when the query succeeds.
    if (!points) return ErrorCode::ArgumentIsNull;
    wire::Record in(4), out(4);
    in.put<int32_t>(0, axis);
    if (int32_t result = Access::Send(core_, kGetPVTBufferPoints, &in, &out)) return result;
    *points = out.get<uint32_t>(0);
    return 0;
}

int32_t Motion::GetPVTBytesPerPoint(uint32_t* bytes) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!bytes) return ErrorCode::ArgumentIsNull;
    wire::Record out(4);
    // The query sends no input record and reads a 4-byte reply.
    if (int32_t result = Access::Send(core_, kGetPVTBytesPerPoint, nullptr, &out)) return result;
    *bytes = out.get<uint32_t>(0);
    return 0;
}

// ---- single-axis tables (130-132) ----------------------------------------------------

int32_t Motion::StartPVT(const PVTCommand* cmd, int32_t n, const PVTAdditionalCommand* adds) {
    // The four single-axis starts differ only in the type value and in the point type, which
    // selects PutPoint and PointSize.
    return StartTable(core_, kPVT, cmd, n, adds);
}
int32_t Motion::StartPT(const PTCommand* cmd, int32_t n, const PTAdditionalCommand* adds) {
    return StartTable(core_, kPT, cmd, n, adds);
}
int32_t Motion::StartVT(const VTCommand* cmd, int32_t n, const VTAdditionalCommand* adds) {
    return StartTable(core_, kVT, cmd, n, adds);
}
int32_t Motion::StartAT(const ATCommand* cmd, int32_t n, const ATAdditionalCommand* adds) {
    return StartTable(core_, kAT, cmd, n, adds);
}

// ---- multi-axis PVT (133-135) ------------------------------------------------------------

int32_t Motion::StartPVT(const PVTIntplCommand* cmd, int32_t n, const PVTIntplAdditionalCommand* adds) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!cmd || (n > 0 && !adds)) return ErrorCode::ArgumentIsNull;
    // Between 1 and kSlots axes, which keeps the header's axis slots and the per-slot arrays in
    // range.
    if (cmd->axisCount < 1 || cmd->axisCount > kSlots) return ErrorCode::AxisCountOutOfRange;
    const size_t axes = cmd->axisCount;
    // Only the points the records hold: a count beyond them is refused
    // before anything is sent.
    for (size_t j = 0; j < axes; ++j) {
        // Every axis and every additional record is checked before Begin, so a bad later record
        // leaves the engine untouched.
        if (!FitsWireAxis(cmd->axis[j])) return ErrorCode::AxisOutOfRange;
        if (cmd->pointCount[j] > constants::maxPvtInterpolateAppendPoints)
            return ErrorCode::ArgumentOutOfRange;
        for (int32_t i = 0; i < n; ++i)
            if (adds[i].pointCount[j] > constants::maxPvtInterpolateAppendPoints)
                return ErrorCode::ArgumentOutOfRange;
    }
    wire::Record header(kIntplHeader);
    header.put<uint32_t>(0, cmd->axisCount);
    for (size_t j = 0; j < axes; ++j)
        header.put<uint16_t>(kIntplAxes + 2 * j, static_cast<uint16_t>(cmd->axis[j]));
    // Begin creates buffers for every listed axis if the engine reports it has none.
    if (int32_t result = Begin(core_, kIntplPVTBegin, header, cmd->axis, axes)) return result;
    // AppendIntpl splits each record on its own, and its sent counters restart at zero for each
    // record.
    if (int32_t result = AppendIntpl(core_, header, axes, cmd->pointCount, cmd->points))
        return result;
    for (int32_t i = 0; i < n; ++i) {
        if (int32_t result = AppendIntpl(core_, header, axes, adds[i].pointCount, adds[i].points))
            return result;
    }
    // Start reuses the header built for begin.
    return Access::Send(core_, kIntplPVTStart, &header);
}

}  // namespace zyraApi
