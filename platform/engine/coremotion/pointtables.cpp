// Module 10's point tables (see pointtables.h).
#include "pointtables.h"

#include <algorithm>
#include <cmath>

#include "commands.h"
#include "le.h"
#include "result_codes.h"
#include "state.h"

namespace zyra::engine::coremotion {

namespace L = layout;
using motion::AxisState;

namespace {

// The type picks both the point layout and how play() turns points into positions and velocities.
enum : uint32_t { kPVT = 0, kPT = 1, kVT = 2, kAT = 3 };
// The largest buffer an axis may have [points].
constexpr uint32_t kMaxBufferPoints = 1u << 20;

bool finite(double v) { return std::isfinite(v); }

// kPVT points are three doubles (a, b, t), 24 bytes; the other types carry a and t, 16 bytes.
uint32_t pointSize(uint32_t type) { return type == kPVT ? 24 : 16; }

}  // namespace

// One table per axis: capacity is how many points it may hold, points grows with each accepted
// record, and x, v, x0 are filled only when play() starts it.
struct PointTables::Buffer {
    bool allocated = false;
    uint32_t capacity = 0;
    uint32_t type = kPVT;
    std::vector<Point> points;
    // Later messages of a multi-axis record count their earlier points from here; it is set on the
    // record's first message.
    uint32_t recordBase = 0;  // multi-axis: where the current record's points begin
    // Playing: positions and velocities at each point, from the start.
    std::vector<double> x, v;
    // The axis position when play() began: the start of the first segment.
    double x0 = 0;
    bool playing = false;
};

// kMaxAxes buffers, all unallocated with capacity 0 until createBuffer.
PointTables::PointTables() : buffers_(new Buffer[L::kMaxAxes]) {}
PointTables::~PointTables() = default;

/* ---- buffers ---------------------------------------------------------------- */

int32_t PointTables::createBuffer(const Command& c) {
    const uint32_t axis = le::getU32(c.in.data);
    const uint32_t points = le::getU32(c.in.data + 4);
    if (axis >= L::kMaxAxes) return code::kAxisArgument;
    Buffer& b = buffers_[axis];
    // An allocated buffer must be freed before it is created again, even with the same size.
    if (b.allocated) return code::kBufferAllocated;
    if (points == 0) return code::kPointCount;
    // The limit is 1 << 20 = 1 048 576 points per axis.
    if (points > kMaxBufferPoints) return code::kBufferFailed;
    // The vector grows with the points sent (at most a record's worth at a
    // time), not with the size asked for.
    b.points.clear();
    b.capacity = points;
    b.allocated = true;
    return rc::kOk;
}

int32_t PointTables::freeBuffer(const Command& c) {
    const uint32_t axis = le::getU32(c.in.data);
    if (axis >= L::kMaxAxes) return code::kAxisArgument;
    Buffer& b = buffers_[axis];
    if (!b.allocated) return code::kBufferNotAllocated;
    // A playing table cannot be freed; playing ends only through end() or a stop in step().
    if (b.playing) return code::kChannelExecuting;
    // The reset also returns type to kPVT and capacity to 0, so the next createBuffer starts from
    // nothing.
    b = Buffer{};
    return rc::kOk;
}

int32_t PointTables::bufferPoints(const Command& c) const {
    // The answer is the capacity asked for at creation, not the points stored.
    if (c.out.size < L::pt::answerSize) return rc::kOutTooSmall;
    const uint32_t axis = le::getU32(c.in.data);
    if (axis >= L::kMaxAxes) return code::kAxisArgument;
    if (!buffers_[axis].allocated) return code::kBufferNotAllocated;
    le::putU32(c.out.data, buffers_[axis].capacity);
    return rc::kOk;
}

/* ---- single-axis tables --------------------------------------------------------- */

// The points fit the buffer, every time is finite, >= 0 and after the one
// before (the table's start is time 0).
int32_t PointTables::check(const Buffer& b, uint32_t type, const Point* pts, size_t n) const {
    // Stored plus new points must fit: with capacity 100 and 90 stored, a record of 20 is refused
    // and nothing is added.
    if (b.points.size() + n > b.capacity) return code::kPointCount;
    // An empty table measures from time 0, so its first point must be later than 0; a first point
    // at t = 0 is kPointTimeNotIncreasing.
    double before = b.points.empty() ? 0.0 : b.points.back().t;
    for (size_t k = 0; k < n; ++k) {
        const Point& p = pts[k];
        if (!finite(p.t) || p.t < 0) return code::kPointTime;
        if (!(p.t > before)) return code::kPointTimeNotIncreasing;
        // A value that is NaN or infinite is answered as a wrong input, not as a time error.
        if (!finite(p.a) || (type == kPVT && !finite(p.b))) return rc::kWrongInSize;
        before = p.t;
    }
    return rc::kOk;
}

int32_t PointTables::begin(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t type = le::getU32(in + L::pt::type);
    const uint32_t axis = le::getU16(in + L::pt::axis);
    // Only trigger kind 0 is taken.
    if (type > kAT || le::getU32(in + L::pt::triggerKind) != 0) return rc::kWrongInSize;
    if (axis >= L::kMaxAxes) return code::kAxisArgument;
    Buffer& b = buffers_[axis];
    if (!b.allocated) return code::kBufferNotAllocated;
    if (b.playing) return code::kChannelExecuting;
    // Starting a table empties it but keeps its capacity and allocation.
    b.points.clear();
    b.type = type;
    b.recordBase = 0;
    return rc::kOk;
}

int32_t PointTables::append(const Command& c) {
    const uint8_t* in = c.in.data;
    const uint32_t type = le::getU32(in + L::pt::type);
    const uint32_t axis = le::getU16(in + L::pt::axis);
    const uint32_t count = le::getU32(in + L::pt::recordPoints);
    const uint32_t earlier = le::getU32(in + L::pt::sentEarlier);
    if (type > kAT) return rc::kWrongInSize;
    if (axis >= L::kMaxAxes) return code::kAxisArgument;
    // A record carries all its points: a count it cannot hold is refused.
    if (count > L::pt::maxRecordPoints) return code::kPointCount;
    // The size is computed in 64 bits so a large count cannot wrap: a kPT record of 10 points must
    // be exactly header + 160 bytes.
    if (c.in.size != uint64_t{L::pt::header} + uint64_t{pointSize(type)} * count) return rc::kWrongInSize;
    Buffer& b = buffers_[axis];
    if (!b.allocated) return code::kBufferNotAllocated;
    if (b.playing) return code::kChannelExecuting;
    if (type != b.type) return rc::kWrongInSize;
    // A record must start where the table ends: a resent or skipped record is refused.
    if (earlier != b.points.size()) return code::kPointCount;  // points go on where the table is
    std::vector<Point> pts(count);
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* p = in + L::pt::header + size_t{pointSize(type)} * k;
        pts[k].a = le::getF64(p);
        if (type == kPVT) {
            pts[k].b = le::getF64(p + 8);
            pts[k].t = le::getF64(p + 16);
        } else {
            pts[k].t = le::getF64(p + 8);
        }
    }
    // The whole record is checked before any of it is stored, so a refused record leaves the table
    // as it was.
    if (int32_t r = check(b, type, pts.data(), pts.size())) return r;
    b.points.insert(b.points.end(), pts.begin(), pts.end());
    return rc::kOk;
}

int32_t PointTables::start(State& state, const Command& c) {
    const uint32_t type = le::getU32(c.in.data + L::pt::type);
    const uint32_t axis = le::getU16(c.in.data + L::pt::axis);
    if (axis >= L::kMaxAxes) return code::kAxisArgument;
    const Buffer& b = buffers_[axis];
    if (!b.allocated) return code::kBufferNotAllocated;
    if (type != b.type) return rc::kWrongInSize;
    // Group -1 marks a table that belongs to no multi-axis group.
    return play(state, {axis}, -1);
}

/* ---- multi-axis PVT tables ----------------------------------------------------------- */

namespace {

// The axes of a multi-axis header: count 1..8 (1548), each < 128 (65578), once (1549).
int32_t groupAxes(const uint8_t* in, std::vector<uint32_t>* axes) {
    // A count of 0 or above maxGroupAxes is refused before any axis number is read.
    const uint32_t n = le::getU32(in + L::pt::groupCount);
    if (n == 0 || n > L::pt::maxGroupAxes) return code::kAxisCount;
    axes->clear();
    for (uint32_t j = 0; j < n; ++j) axes->push_back(le::getU16(in + L::pt::groupAxes + 2 * j));
    if (le::getU32(in + L::pt::groupTriggerKind) != 0) return rc::kWrongInSize;
    // Whatever checkDuplicates answers is the answer for the axis list.
    return checkDuplicates(*axes);
}

}  // namespace

int32_t PointTables::beginGroup(const Command& c) {
    std::vector<uint32_t> axes;
    if (int32_t r = groupAxes(c.in.data, &axes)) return r;
    // All axes are checked before any is cleared, so a refusal leaves every table untouched.
    for (uint32_t a : axes) {
        if (!buffers_[a].allocated) return code::kBufferNotAllocated;
        if (buffers_[a].playing) return code::kChannelExecuting;
    }
    for (uint32_t a : axes) {
        Buffer& b = buffers_[a];
        b.points.clear();
        b.type = kPVT;
        b.recordBase = 0;
    }
    // appendGroup and startGroup must name the same axes in the same order as this list, by vector
    // comparison.
    groupAxes_ = axes;
    return rc::kOk;
}

int32_t PointTables::appendGroup(const Command& c) {
    const uint8_t* in = c.in.data;
    std::vector<uint32_t> axes;
    if (int32_t r = groupAxes(in, &axes)) return r;
    if (axes != groupAxes_) return code::kAxisMismatch;
    const size_t n = axes.size();
    uint32_t record[L::pt::maxGroupAxes], message[L::pt::maxGroupAxes], earlier[L::pt::maxGroupAxes];
    uint32_t rows = 0;
    // A message opens a new record only when every axis has earlier 0; any nonzero earlier makes
    // it a later message of the current record.
    bool first = true;  // the first message of a record: nothing of it sent before
    for (size_t j = 0; j < n; ++j) {
        record[j] = le::getU32(in + L::pt::groupRecord + 4 * j);
        message[j] = le::getU32(in + L::pt::groupMessage + 4 * j);
        earlier[j] = le::getU32(in + L::pt::groupEarlier + 4 * j);
        if (record[j] > L::pt::maxGroupRecordPoints || message[j] > L::pt::maxGroupMessagePoints ||
            uint64_t{earlier[j]} + message[j] > record[j]) {
            return code::kPointCount;
        }
        // Each row holds a slot for every axis, so the message needs as many rows as its largest
        // count; an axis with fewer points leaves its later slots unread.
        rows = std::max(rows, message[j]);
        first = first && earlier[j] == 0;
    }
    // The rows the counts promise, no more and no less.
    if (c.in.size != uint64_t{L::pt::groupHeader} + uint64_t{L::pt::groupRow} * rows) return rc::kWrongInSize;
    std::vector<std::vector<Point>> pts(n);
    for (size_t j = 0; j < n; ++j) {
        const Buffer& b = buffers_[axes[j]];
        if (b.playing) return code::kChannelExecuting;
        // On a first message the record starts at the table's end; later messages count from
        // recordBase: with 30 points stored, a first message of 10 then a second with earlier 10
        // gives 30 + 10 = 40, matching the table.
        const uint32_t base = first ? static_cast<uint32_t>(b.points.size()) : b.recordBase;
        if (uint64_t{base} + earlier[j] != b.points.size()) return code::kPointCount;
        pts[j].resize(message[j]);
        for (uint32_t k = 0; k < message[j]; ++k) {
            const uint8_t* row = in + L::pt::groupHeader + size_t{L::pt::groupRow} * k;
            // A row is three blocks of eight doubles, one slot per axis in each: axis j reads
            // bytes 8j, 64 + 8j and 128 + 8j.
            pts[j][k] = Point{le::getF64(row + 8 * j), le::getF64(row + 64 + 8 * j),
                              le::getF64(row + 128 + 8 * j)};
        }
        // Every axis's points are checked before any axis stores, so one refused axis leaves all
        // tables unchanged.
        if (int32_t r = check(b, kPVT, pts[j].data(), pts[j].size())) return r;
    }
    for (size_t j = 0; j < n; ++j) {
        Buffer& b = buffers_[axes[j]];
        // Set before the insert, so recordBase is the index of the record's first point.
        if (first) b.recordBase = static_cast<uint32_t>(b.points.size());
        b.points.insert(b.points.end(), pts[j].begin(), pts[j].end());
    }
    return rc::kOk;
}

int32_t PointTables::startGroup(State& state, const Command& c) {
    std::vector<uint32_t> axes;
    if (int32_t r = groupAxes(c.in.data, &axes)) return r;
    if (axes != groupAxes_) return code::kAxisMismatch;
    // Each start takes a new group number shared by all its axes; step() uses it to stop or end
    // them together.
    return play(state, axes, nextGroup_++);
}

/* ---- playing ------------------------------------------------------------------------ */

int32_t PointTables::play(State& state, const std::vector<uint32_t>& axes, int32_t group) {
    // Every axis is checked before any is started, so one busy axis or empty table starts none.
    for (uint32_t i : axes) {
        if (int32_t r = state.checkMotionAxis(i)) return r;
        const Axis& a = state.axes[i];
        if (a.op != kOpIdle || a.active || a.waiting || a.paused) return code::kNotIdleOrPos;
        if (buffers_[i].points.empty()) return code::kPointCount;
    }
    for (uint32_t i : axes) {
        Buffer& b = buffers_[i];
        Axis& a = state.axes[i];
        // Positions and velocities at the points, from rest where the axis is.
        const size_t n = b.points.size();
        b.x.assign(n, 0.0);
        b.v.assign(n, 0.0);
        b.x0 = a.st.pos;
        // Point times are milliseconds and h is seconds; derivation starts at rest where the axis
        // stands.
        double x = b.x0, v = 0, t = 0;
        for (size_t k = 0; k < n; ++k) {
            const Point& p = b.points[k];
            const double h = (p.t - t) / 1000.0;
            switch (b.type) {
                case kPVT: x = p.a, v = p.b; break;
                case kPT: x = p.a, v = 0; break;
                // Velocity changes linearly to the point's value: from rest, a = 100 at t = 1000
                // ms gives h = 1, x += 50, v = 100.
                case kVT: x += (v + p.a) / 2.0 * h, v = p.a; break;
                // Constant acceleration a over the step: x gains v h + a h² / 2 and v gains a h.
                default: x += v * h + p.a * h * h / 2.0, v += p.a * h; break;
            }
            b.x[k] = x;
            b.v[k] = v;
            t = p.t;
        }
        b.playing = true;
        ++playing_;
        a.kind = Kind::Table;
        a.tableMs = 0;
        a.tableSeg = 0;
        a.tableGroup = group;
        a.pathStop = false;
        a.active = true;
        a.waiting = a.paused = a.stopping = a.chainJog = false;
        a.lastError = 0;
        a.op = kOpPos;
        a.detail = kDetPos;
        // The target is the last derived position, and the distance figures are the straight
        // distance from start to target, not the path's length.
        a.target = b.x.back();
        a.startPos = a.st.pos;
        ++a.startSeq;
        // Total time in milliseconds: the last point's time.
        a.pTotal = b.points.back().t;
        a.pAcc = a.pCruise = a.pDec = 0;
        a.pCompleted = 0;
        a.pRemaining = a.pTotal;
        a.pDistTotal = std::fabs(a.target - a.startPos);
        a.pDistCompleted = 0;
        a.pDistRemaining = a.pDistTotal;
    }
    return rc::kOk;
}

// Only an axis still of kind Table is idled; one already given a stop or another motion keeps it,
// but its buffer and group are released in either case.
void PointTables::end(State& state, uint32_t i) {
    Buffer& b = buffers_[i];
    if (b.playing) {
        b.playing = false;
        --playing_;
    }
    Axis& a = state.axes[i];
    a.tableGroup = -1;
    if (a.kind == Kind::Table) {
        a.active = false;
        a.st.vel = a.st.acc = 0;
        a.accFlag = a.decFlag = false;
        toIdle(a);
    }
}

void PointTables::step(State& state, bool* movingBefore) {
    const double cycleMs = state.cycleSeconds * 1000.0;
    // The loop ends early once playing_ reaches 0.
    for (uint32_t i = 0; i < L::kMaxAxes && playing_ > 0; ++i) {
        Buffer& b = buffers_[i];
        if (!b.playing) continue;
        Axis& a = state.axes[i];
        // The other axes of the group are halted with the error of the axis that left.
        if (a.kind != Kind::Table || a.drive->offline) {
            // Taken off the table (servo lost, alarm): its group goes with it.
            const int32_t group = a.tableGroup;
            end(state, i);
            for (uint32_t o = 0; o < L::kMaxAxes && group >= 0; ++o) {
                if (buffers_[o].playing && state.axes[o].tableGroup == group) {
                    halt(state.axes[o], a.lastError);
                    end(state, o);
                }
            }
            continue;
        }
        if (a.pathStop) {
            // A stop: every axis of its group leaves the table with a stop
            // from where it is, as a plain move stops.
            const int32_t group = a.tableGroup;
            for (uint32_t o = 0; o < L::kMaxAxes; ++o) {
                Axis& s = state.axes[o];
                if (!buffers_[o].playing || !(o == i || (group >= 0 && s.tableGroup == group))) continue;
                // The deceleration and detail come from the axis that received the stop, so every
                // axis of its group stops with them.
                const double dec = a.pathStopDec;
                const int32_t detail = a.pathStopDetail;
                s.pathStop = false;
                buffers_[o].playing = false;
                --playing_;
                s.tableGroup = -1;
                // When planStop gives no plan, the axis goes straight to idle at rest.
                if (planStop(s.plan, s.st, dec, state.cycleSeconds)) {
                    s.kind = Kind::Pos;
                    s.stopping = true;
                    s.op = kOpStop;
                    s.detail = detail;
                    s.target = s.plan.target();
                } else {
                    s.active = false;
                    s.st.vel = s.st.acc = 0;
                    toIdle(s);
                }
            }
            continue;
        }
        // The position before this cycle's step, supplementary part included.
        a.prevPos = a.st.pos + a.sup.pos;
        movingBefore[i] = true;
        a.pathStepped = true;
        a.tableMs += cycleMs;
        const double tms = a.tableMs;
        const size_t n = b.points.size();
        while (a.tableSeg < n && b.points[a.tableSeg].t < tms - 1e-9) ++a.tableSeg;
        a.pCompleted = std::min(profileMs(tms / 1000.0), a.pTotal);
        a.pRemaining = a.pTotal - a.pCompleted;
        // Past the last point the axis is set to the final position at rest and its table ends.
        if (a.tableSeg >= n) {
            a.st = AxisState{b.x.back(), 0, 0};
            a.pDistCompleted = a.pDistTotal;
            a.pDistRemaining = 0;
            end(state, i);
            continue;
        }
        // Segment from point k - 1 (or the start) to point k.
        const size_t k = a.tableSeg;
        const double t0 = k == 0 ? 0.0 : b.points[k - 1].t, t1 = b.points[k].t;
        const double x0 = k == 0 ? b.x0 : b.x[k - 1], v0 = k == 0 ? 0.0 : b.v[k - 1];
        const double hs = (t1 - t0) / 1000.0, dt = std::min(tms, t1) / 1000.0 - t0 / 1000.0;
        // The fraction of the segment covered, held to [0, 1]; dt is the same span in seconds.
        const double s = std::min(1.0, std::max(0.0, (std::min(tms, t1) - t0) / (t1 - t0)));
        AxisState st;
        switch (b.type) {
            case kPVT: {
                const double x1 = b.x[k], v1 = b.v[k];
                const double s2 = s * s, s3 = s2 * s;
                // Cubic Hermite interpolation between (x0, v0) and (x1, v1) over hs seconds;
                // velocity and acceleration are its derivatives in s divided by hs and hs².
                st.pos = (2 * s3 - 3 * s2 + 1) * x0 + (s3 - 2 * s2 + s) * hs * v0 +
                         (-2 * s3 + 3 * s2) * x1 + (s3 - s2) * hs * v1;
                st.vel = ((6 * s2 - 6 * s) * x0 + (3 * s2 - 4 * s + 1) * hs * v0 +
                          (-6 * s2 + 6 * s) * x1 + (3 * s2 - 2 * s) * hs * v1) / hs;
                st.acc = ((12 * s - 6) * x0 + (6 * s - 4) * hs * v0 + (-12 * s + 6) * x1 +
                          (6 * s - 2) * hs * v1) / (hs * hs);
                // At the segment's end the stored values are used, so rounding does not build up
                // from point to point.
                if (s == 1.0) st.pos = x1, st.vel = v1;
                break;
            }
            case kPT:
                // A straight line between points: velocity is constant over the segment even
                // though the stored velocity at each point is 0.
                st.pos = s == 1.0 ? b.x[k] : x0 + (b.x[k] - x0) * s;
                st.vel = (b.x[k] - x0) / hs;
                break;
            case kVT: {
                // Constant acceleration between the velocities of the two points.
                const double acc = (b.v[k] - v0) / hs;
                st.pos = s == 1.0 ? b.x[k] : x0 + v0 * dt + acc * dt * dt / 2.0;
                st.vel = v0 + acc * dt;
                st.acc = acc;
                break;
            }
            default: {
                // The point's own acceleration holds over its whole segment.
                const double acc = b.points[k].a;
                st.pos = s == 1.0 ? b.x[k] : x0 + v0 * dt + acc * dt * dt / 2.0;
                st.vel = v0 + acc * dt;
                st.acc = acc;
                break;
            }
        }
        a.st = st;
        // Progress is measured straight from the start position and to the target.
        a.pDistCompleted = std::fabs(st.pos - a.startPos);
        a.pDistRemaining = std::fabs(a.target - st.pos);
    }
}

}  // namespace zyra::engine::coremotion
