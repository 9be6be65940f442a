// Module 10's interpolated motion and its simulations (see interpolation.h).
#include "interpolation.h"

#include <algorithm>
#include <cmath>

#include "le.h"
#include "module_handler.h"
#include "result_codes.h"
#include "state.h"
#include "triggers.h"

namespace zyra::engine::coremotion {

namespace L = layout;
using motion::AxisState;
using motion::Plan;
using motion::Profile;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Two points closer than this are one point [u].
constexpr double kNear = 1e-9;

bool finite(double v) { return std::isfinite(v); }

// The trigger or events after a record's fixed part: the size they need
// (1555 otherwise), the trigger kind (65593).
int32_t decodeTail(const uint8_t* in, uint32_t inSize, uint64_t fixed, PathRequest* out) {
    // Kind 0 has no tail, kind 1 a trigger block and kind 2 an events block, and the record must
    // end exactly where its tail ends. For example, with a fixed part of F bytes and kind 1,
    // inSize must equal F + kTriggerSize. A longer or a shorter record both give kWrongInSize. A
    // kind above 2 is refused before the size is looked at.
    const uint32_t kind = le::getU32(in + L::ip::triggerKind);
    if (kind > 2) return code::kTriggerType;
    uint64_t expected = fixed;
    if (kind == 1) expected += L::kTriggerSize;
    if (kind == 2) expected += L::kEventsSize;
    if (inSize != expected) return rc::kWrongInSize;
    out->triggerKind = kind;
    // The events are cleared for every kind, so a request with no events, or with a single
    // trigger, never keeps events left from an earlier decode into the same PathRequest.
    out->events.clear();
    if (kind == 1) {
        const uint8_t* t = in + fixed;
        out->trigger.trigAxis = le::getI32(t + L::trg::axis);
        out->trigger.trigType = le::getI32(t + L::trg::type);
        out->trigger.trigValue = le::getF64(t + L::trg::value);
    }
    // For kind 2 the result of decoding the events is this function's result, so an events error
    // reaches the caller in place of kOk.
    if (kind == 2) return decodeTriggerEvents(in + fixed, &out->events);
    return rc::kOk;
}

// The linear part of 100 and 121: n slots from linFirst.
void readLinearSlots(const uint8_t* in, uint32_t n, PathRequest* out) {
    // The arrays of out are indexed by k, so n must be at most kMaxAxes. Both callers check this
    // before calling. Slot k starts linSlot * k bytes after linFirst, and each field sits at a
    // fixed offset inside its slot.
    out->count = n;
    for (uint32_t k = 0; k < n; ++k) {
        const uint8_t* s = in + L::ip::linFirst + size_t{L::ip::linSlot} * k;
        out->axes[k] = le::getU32(s + L::ip::slotAxis);
        out->target[k] = le::getF64(s + L::ip::slotTarget);
        out->maxVel[k] = le::getF64(s + L::ip::slotMaxVel);
        out->maxAcc[k] = le::getF64(s + L::ip::slotMaxAcc);
        out->maxDec[k] = le::getF64(s + L::ip::slotMaxDec);
        out->maxJerkAcc[k] = le::getF64(s + L::ip::slotMaxJerkAcc);
        out->maxJerkDec[k] = le::getF64(s + L::ip::slotMaxJerkDec);
    }
}

double norm(const double* x, uint32_t n) {
    double s = 0;
    for (uint32_t k = 0; k < n; ++k) s += x[k] * x[k];
    return std::sqrt(s);
}

double dist(const double* a, const double* b, uint32_t n) {
    double s = 0;
    for (uint32_t k = 0; k < n; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(s);
}

// The cross product always works on three components. Two-dimensional vectors therefore need a
// zero third component, which is why buildArc zero-initialises a and b.
void cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double* a, const double* b, uint32_t n) {
    double s = 0;
    for (uint32_t k = 0; k < n; ++k) s += a[k] * b[k];
    return s;
}

// The angle [0, 2 pi) of an angle.
double wrap(double a) {
    // fmod keeps the sign of its argument, so a negative remainder gets 2 pi added. For example,
    // -pi/2 gives 3 pi/2.
    a = std::fmod(a, kTwoPi);
    return a < 0 ? a + kTwoPi : a;
}

// Lowers the path's limit to what one axis allows: a path value p moves the
// axis at p * ratio, so its own limit allows limit / ratio.
void lower(double& pathValue, double axisLimit, double ratio) {
    // A limit that is zero, negative or not finite sets no bound, and neither does an axis that
    // does not move (ratio 0). For example, a path velocity of 100 with an axis limit of 30 and a
    // ratio of 0.6 gives an allowed value of 50, so the path velocity drops to 50. A path value
    // already at or below the allowed value is left as it is.
    if (!(axisLimit > 0) || !finite(axisLimit) || !(ratio > 0)) return;
    const double allowed = axisLimit / ratio;
    if (pathValue > allowed) pathValue = allowed;
}

// The center of an arc from a (start) to b (end) of sweep [rad] in (0, 2 pi),
// counter-clockwise or not, in the plane: the chord's midpoint moved along
// the chord's normal (its left for counter-clockwise motion) by
// half-chord / tan(sweep / 2), which turns to the other side past pi.
void centerFromChord(const double* a, const double* b, double sweep, bool ccw, double* c) {
    // d must not be zero, because it is a divisor. The callers refuse a chord shorter than kNear
    // before they get here.
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double d = std::sqrt(dx * dx + dy * dy);
    double nx = -dy / d, ny = dx / d;  // left normal
    if (!ccw) nx = -nx, ny = -ny;
    // Worked case: a = (0,0), b = (2,0), sweep pi/2, counter-clockwise. Then d = 2, the normal is
    // (0,1) and h = 1 / tan(pi/4) = 1, so c = (1,1). Seen from c, the start lies at 225 degrees
    // and the end at 315 degrees, which is 90 degrees counter-clockwise. For a sweep above pi, tan
    // turns negative, so h moves the center to the other side of the chord.
    const double h = (d / 2.0) / std::tan(sweep / 2.0);
    c[0] = (a[0] + b[0]) / 2.0 + nx * h;
    c[1] = (a[1] + b[1]) / 2.0 + ny * h;
}

// A planar arc (axes 0 and 1 of the path) from the path's start around c.
void planarBasis(Path& p, const double* c, bool ccw) {
    p.c[0] = c[0];
    p.c[1] = c[1];
    // p.r must already be set. u is the unit vector from the center to the start, so a point at
    // angle phi is c + r (cos phi u + sin phi v), as Path::at computes. Only components 0 and 1
    // are written; component 2 keeps the zero that buildPath gave it.
    p.u[0] = (p.start[0] - c[0]) / p.r;
    p.u[1] = (p.start[1] - c[1]) / p.r;
    // v: u turned by +90 degrees (counter-clockwise motion) or -90.
    p.v[0] = ccw ? -p.u[1] : p.u[1];
    // With u = (1,0), counter-clockwise motion gives v = (0,1) and clockwise motion gives v =
    // (0,-1), so the angle always grows in the direction of motion.
    p.v[1] = ccw ? p.u[0] : -p.u[0];
}

// The angle from the start to point e, in the direction of motion, in (0, 2 pi]:
// a point at the start itself is a full circle.
double sweepTo(const Path& p, const double* e, uint32_t dims) {
    // The angle is read off the (u, v) frame: atan2 of the point's v and u components. For
    // example, with u = (1,0) and v = (0,1), a point one radius away along v gives atan2(1,0) =
    // pi/2.
    double rel[3] = {};
    for (uint32_t d = 0; d < dims; ++d) rel[d] = e[d] - p.c[d];
    const double a = wrap(std::atan2(dot(rel, p.v, dims), dot(rel, p.u, dims)));
    // The tolerance is in length units (angle times radius), not in radians. An end that lies
    // within kNear of the start, on either side, counts as a full turn of 2 pi.
    return a * p.r < kNear || (kTwoPi - a) * p.r < kNear ? kTwoPi : a;
}

int32_t buildLine(const PathRequest& req, const double* start, Path& p, Profile& profile) {
    // Type 0 takes each target as an absolute position, and any other type adds it to the start.
    // The line is the delta vector from the start.
    p.shape = PathShape::Line;
    for (uint32_t k = 0; k < req.count; ++k) {
        if (!finite(req.target[k])) return rc::kWrongInSize;
        const double end = req.type == 0 ? req.target[k] : start[k] + req.target[k];
        p.delta[k] = end - start[k];
    }
    // The path length is the Euclidean length of the delta over all axes of the path. A
    // zero-length path gives each axis a ratio of 0, so no limit is lowered and the plan covers a
    // distance of 0.
    p.length = norm(p.delta, req.count);
    if (!finite(p.length)) return rc::kWrongInSize;
    for (uint32_t k = 0; k < req.count; ++k) {
        // Each axis moves the share |delta| / length of the path distance, so each of its five
        // limits caps the matching path limit through lower(). Only lines are limited per axis;
        // arcs and helices keep the request's profile.
        const double ratio = p.length > 0 ? std::fabs(p.delta[k]) / p.length : 0;
        lower(profile.velocity, req.maxVel[k], ratio);
        lower(profile.acc, req.maxAcc[k], ratio);
        lower(profile.dec, req.maxDec[k], ratio);
        lower(profile.jerkAcc, req.maxJerkAcc[k], ratio);
        lower(profile.jerkDec, req.maxJerkDec[k], ratio);
    }
    return rc::kOk;
}

int32_t buildArc(const PathRequest& req, const double* start, Path& p) {
    p.shape = PathShape::Arc;
    // The type packs the shape (type / 2, 0 to 5) with a relative flag in the low bit. A relative
    // request gives its points as offsets from the start. Shape 5 is the only shape in three
    // dimensions.
    const uint32_t shape = req.type / 2;
    const bool rel = (req.type & 1) != 0;
    const uint32_t dims = shape == 5 ? 3 : 2;
    double center[2], through[3], end[3];
    for (uint32_t d = 0; d < dims; ++d) {
        const double base = rel ? start[d] : 0.0;
        if (d < 2) center[d] = req.center[d] + base;
        through[d] = req.through[d] + base;
        end[d] = req.end[d] + base;
    }
    // Every argument field is checked, including those the chosen shape does not read. The fields
    // a shape leaves unused must therefore hold finite values too.
    for (double x : {req.center[0], req.center[1], req.through[0], req.through[1], req.through[2],
                     req.end[0], req.end[1], req.end[2], req.arcDegree, req.radius}) {
        if (!finite(x)) return code::kCircularArgument;
    }
    const double* s0 = p.start;
    double sweep = 0;
    switch (shape) {
        case 0:    // center and angle
        case 1: {  // center and end
            // The radius is the distance from the start to the center. The request's clockwise
            // flag is inverted to get counter-clockwise motion for the basis.
            p.r = dist(s0, center, 2);
            if (p.r < kNear) return code::kCenterTooClose;
            planarBasis(p, center, !req.clockwise);
            if (shape == 0) {
                if (!(req.arcDegree > 0)) return code::kCircularArgument;
                sweep = req.arcDegree * kPi / 180.0;
            } else {
                // The tolerance grows with the radius: for r = 1000 the end may be off the circle
                // by 1e-6, and for r at or below 1 by 1e-9.
                if (std::fabs(dist(end, center, 2) - p.r) > kNear * std::max(1.0, p.r)) {
                    return code::kCircularPath;  // the end is not on the circle
                }
                sweep = sweepTo(p, end, 2);
            }
            break;
        }
        case 2:    // through and end
        case 5: {  // through and end, in space
            // The three points must be pairwise distinct. Each coincidence has its own result
            // code.
            if (dist(through, s0, dims) < kNear) return code::kThroughTooCloseToStart;
            if (dist(end, s0, dims) < kNear) return code::kEndTooClose;
            if (dist(through, end, dims) < kNear) return code::kThroughTooCloseToEnd;
            double a[3] = {}, b[3] = {}, n[3];
            for (uint32_t d = 0; d < dims; ++d) a[d] = through[d] - s0[d], b[d] = end[d] - s0[d];
            cross(a, b, n);
            const double nn = dot(n, n, 3);
            // |n| = |a| |b| sin(theta), so this refuses points whose angle at the start has a sine
            // of at most 1e-12, which is about collinear. A NaN also fails the test.
            if (!(std::sqrt(nn) > 1e-12 * norm(a, 3) * norm(b, 3))) return code::kCircularPath;
            // The circumcenter: s0 + (|a|^2 (b x n) + |b|^2 (n x a)) / (2 |n|^2).
            double bxn[3], nxa[3], c[3];
            cross(b, n, bxn);
            cross(n, a, nxa);
            const double aa = dot(a, a, 3), bb = dot(b, b, 3);
            // For a planar arc, a, b and n have z components of 0, 0 and n[2], so both cross
            // products have no z part and c[2] comes out 0.
            for (uint32_t d = 0; d < 3; ++d) c[d] = (d < dims ? s0[d] : 0.0) + (aa * bxn[d] + bb * nxa[d]) / (2 * nn);
            p.r = dist(s0, c, dims);
            if (dims == 2) {
                // n[2] > 0 means the turn start, through, end is counter-clockwise, so
                // counter-clockwise motion meets the through point before the end.
                planarBasis(p, c, n[2] > 0);  // through lies on the way from start to end
            } else {
                // In space, w is the unit normal of a x b, so v = w x u turns from the start
                // toward the through point. The sweep is then measured in all three dimensions.
                const double nl = std::sqrt(nn);
                const double w[3] = {n[0] / nl, n[1] / nl, n[2] / nl};
                for (uint32_t d = 0; d < 3; ++d) p.c[d] = c[d], p.u[d] = (s0[d] - c[d]) / p.r;
                cross(w, p.u, p.v);
            }
            sweep = sweepTo(p, end, dims);
            if (!finite(p.r) || !(sweep > 0)) return code::kCircularPath;
            break;
        }
        case 3:    // angle and end
        case 4: {  // radius and end
            // The chord runs from the start to the end. Both shapes need it to be longer than
            // kNear, because centerFromChord divides by it.
            const double chord = dist(end, s0, 2);
            if (chord < kNear) return code::kEndTooClose;
            if (shape == 3) {
                // An angle of 360 or more cannot end anywhere but at the start.
                if (!(req.arcDegree > 0 && req.arcDegree < 360.0)) return code::kCircularArgument;
                sweep = req.arcDegree * kPi / 180.0;
            } else {
                // Only the magnitude of the radius sets the circle; its sign picks which arc is
                // taken.
                const double radius = std::fabs(req.radius);
                if (!(radius > 0)) return code::kCircularArgument;
                // The chord may exceed the diameter by a relative 1e-12 to absorb rounding.
                // std::min then clamps the asin argument to 1, so the sweep stays defined.
                if (chord > 2.0 * radius * (1.0 + 1e-12)) return code::kCircularPath;
                // A positive radius takes the arc of at most 180 degrees, a
                // negative one the longer arc.
                sweep = 2.0 * std::asin(std::min(1.0, chord / (2.0 * radius)));
                // Worked case: a chord of 2 with a radius of 2 gives asin(0.5) = pi/6 and a sweep
                // of pi/3, which is 60 degrees. A radius of -2 gives 2 pi - pi/3, which is 300
                // degrees.
                if (req.radius < 0) sweep = kTwoPi - sweep;
            }
            double c[2];
            centerFromChord(s0, end, sweep, !req.clockwise, c);
            // The radius is measured from the computed center rather than copied from the request.
            // It therefore matches the circle the basis uses.
            p.r = dist(s0, c, 2);
            planarBasis(p, c, !req.clockwise);
            break;
        }
        default:
            return code::kCircularType;
    }
    // This is the last guard for every shape. The path length is the arc length r * sweep, which
    // Path::at divides into the angle.
    if (!finite(sweep) || !(p.r > 0) || !finite(p.r)) return code::kCircularPath;
    p.sweep = sweep;
    p.length = p.r * sweep;
    return rc::kOk;
}

int32_t buildHelix(const PathRequest& req, const double* start, Path& p) {
    p.shape = PathShape::Helix;
    for (double x : {req.center[0], req.center[1], req.zEnd, req.arcDegree}) {
        if (!finite(x)) return code::kHelicalPath;
    }
    // Only type 1 is relative: both the center and zEnd are offsets from the start. Type 0 takes
    // them as absolute positions.
    const bool rel = req.type == 1;
    const double center[2] = {req.center[0] + (rel ? start[0] : 0.0),
                              req.center[1] + (rel ? start[1] : 0.0)};
    p.r = dist(start, center, 2);
    if (p.r < kNear) return code::kHelicalCenterTooClose;
    if (!(req.arcDegree > 0)) return code::kHelicalPath;
    planarBasis(p, center, !req.clockwise);
    p.sweep = req.arcDegree * kPi / 180.0;
    // arcDegree has no upper bound here, so a helix may turn more than once. The third axis moves
    // linearly by delta[2] over the whole sweep.
    p.delta[2] = (rel ? start[2] + req.zEnd : req.zEnd) - start[2];
    const double arc = p.r * p.sweep, dz = std::fabs(p.delta[2]);
    // What the profile measures: the helix itself, its arc, or the third axis.
    p.length = req.helicalType == 1 ? arc : req.helicalType == 2 ? dz : std::sqrt(arc * arc + dz * dz);
    // Worked case: r = 10, a sweep of pi/2 and dz = 20 give an arc of about 15.71. helicalType 0
    // measures about 25.43 and helicalType 2 measures 20. helicalType 2 with no change in z fails
    // here with kHelicalPath.
    if (!(p.length > 0) || !finite(p.length)) return code::kHelicalPath;
    return rc::kOk;
}

}  // namespace

/* ---- geometry ------------------------------------------------------------- */

void Path::at(double s, double sv, double sa, double* pos, double* vel, double* acc) const {
    // s is the plan's distance along the path, and sv and sa are its velocity and acceleration. A
    // zero-length path is always at its end (f = 1) with zero velocity.
    const double f = length > 0 ? s / length : 1.0;
    const double inv = length > 0 ? 1.0 / length : 0.0;
    if (shape == PathShape::Line) {
        for (uint32_t k = 0; k < count; ++k) {
            pos[k] = f == 1.0 ? start[k] + delta[k] : start[k] + delta[k] * f;
            // Each axis moves its share delta / length of the path's speed and acceleration.
            vel[k] = delta[k] * inv * sv;
            acc[k] = delta[k] * inv * sa;
        }
        return;
    }
    const uint32_t dims = shape == PathShape::Arc ? count : 2;
    // The angle grows with the fraction of the length covered. w = sweep / length * sv is the
    // angular velocity. On an arc, length = r * sweep, so w = sv / r and the speed r * w equals
    // sv.
    const double phi = sweep * f, w = sweep * inv * sv, wa = sweep * inv * sa;
    const double cs = std::cos(phi), sn = std::sin(phi);
    for (uint32_t d = 0; d < dims; ++d) {
        const double radial = cs * u[d] + sn * v[d];
        const double tangent = -sn * u[d] + cs * v[d];
        pos[d] = c[d] + r * radial;
        vel[d] = r * w * tangent;
        // The acceleration has a tangential part r * wa along the direction of motion and a
        // centripetal part r * w^2 pointing toward the center.
        acc[d] = r * wa * tangent - r * w * w * radial;
    }
    // A helix uses the circle only for axes 0 and 1. Its third axis follows the same fraction
    // linearly, as a line would.
    if (shape == PathShape::Helix) {
        pos[2] = f == 1.0 ? start[2] + delta[2] : start[2] + delta[2] * f;
        vel[2] = delta[2] * inv * sv;
        acc[2] = delta[2] * inv * sa;
    }
}

void Path::endPoint(double* pos) const {
    // vel and acc are scratch space for at(). Only the position at the full length is kept.
    double vel[L::kMaxAxes], acc[L::kMaxAxes];
    at(length, 0, 0, pos, vel, acc);
}

int32_t buildPath(const PathRequest& req, const double* start, Path* path) {
    Path& p = *path;
    p.count = req.count;
    // Duplicate axes are refused before any field of the path is written.
    std::vector<uint32_t> axes(req.axes, req.axes + req.count);
    int32_t r = checkDuplicates(axes);
    if (r) return r;
    std::copy(req.axes, req.axes + req.count, p.axes);
    // The start is copied first because the builders read p.start, through s0, planarBasis and
    // sweepTo. The geometry is then zeroed so that a slot reused from an earlier path keeps none
    // of its center, basis or third component.
    std::copy(start, start + req.count, p.start);
    std::fill(p.delta, p.delta + L::kMaxAxes, 0.0);
    std::fill(p.c, p.c + 3, 0.0);
    std::fill(p.u, p.u + 3, 0.0);
    std::fill(p.v, p.v + 3, 0.0);
    p.r = p.sweep = 0;
    // The builders work on a copy of the profile, and only buildLine lowers it. Any command that
    // is neither linear nor circular is built as a helix.
    Profile profile = req.profile;
    if (req.command == kStartLinearIntpl) {
        r = buildLine(req, start, p, profile);
    } else if (req.command == kStartCircularIntpl) {
        r = buildArc(req, start, p);
    } else {
        r = buildHelix(req, start, p);
    }
    if (r) return r;
    p.profile = profile;
    // The plan runs from rest at 0 to the path length. Its position is the distance along the
    // path, which Path::at maps to the axes.
    return p.plan.plan(profile, AxisState{0, 0, 0}, p.length);
}

/* ---- decoders --------------------------------------------------------------- */

int32_t decodeLinearIntpl(const uint8_t* in, uint32_t inSize, double cycleSeconds,
                          PathRequest* out) {
    // The header must be present before kind and count are read from it.
    if (inSize < L::ip::linFirst) return rc::kWrongInSize;
    out->command = kStartLinearIntpl;
    out->type = le::getU32(in + L::ip::kind);
    const uint32_t n = le::getU32(in + L::ip::linCount);
    if (n == 0 || n > L::kMaxAxes) return code::kAxisCount;
    // The count must not promise more slots than the record holds.
    const uint64_t fixed = uint64_t{L::ip::linFirst} + uint64_t{L::ip::linSlot} * n;
    // The size is computed in 64 bits from a count of at most kMaxAxes. decodeTail then requires
    // the record to match the fixed part plus the tail exactly.
    if (inSize < fixed) return rc::kWrongInSize;
    int32_t r = decodeTail(in, inSize, fixed, out);
    if (r) return r;
    // A type other than 0 or 1 is reported as a size error, not as a type error.
    if (out->type > 1) return rc::kWrongInSize;
    out->profile = decodeProfile(in + L::ip::profile, cycleSeconds);
    readLinearSlots(in, n, out);
    return rc::kOk;
}

int32_t decodeCircularIntpl(const uint8_t* in, uint32_t inSize, double cycleSeconds,
                            PathRequest* out) {
    // The tail is checked first against the fixed circSize, so the shape fields are only read from
    // a record of the exact size.
    int32_t r = decodeTail(in, inSize, L::ip::circSize, out);
    if (r) return r;
    out->command = kStartCircularIntpl;
    out->type = le::getU32(in + L::ip::kind);
    if (out->type > 11) return code::kCircularType;
    out->profile = decodeProfile(in + L::ip::profile, cycleSeconds);
    // f64(at) reads the field at offset at - 128 past circAxis0. The clockwise bytes, by contrast,
    // are read straight from in.
    const uint8_t* f = in + L::ip::circAxis0;  // the shape's fields, by their offset from 128
    auto f64 = [&](uint32_t at) { return le::getF64(f + at - 128); };
    out->count = 2;
    out->axes[0] = le::getU32(in + L::ip::circAxis0);
    out->axes[1] = le::getU32(in + L::ip::circAxis1);
    // The shape is type / 2, as in buildArc. Shape 2 reads no clockwise flag, because the through
    // point sets the direction.
    switch (out->type / 2) {
        case 0:
            out->center[0] = f64(136), out->center[1] = f64(144);
            out->arcDegree = f64(152);
            out->clockwise = in[160] != 0;
            break;
        case 1:
            out->center[0] = f64(136), out->center[1] = f64(144);
            out->end[0] = f64(152), out->end[1] = f64(160);
            out->clockwise = in[168] != 0;
            break;
        case 2:
            out->through[0] = f64(136), out->through[1] = f64(144);
            out->end[0] = f64(152), out->end[1] = f64(160);
            break;
        case 3:
            out->arcDegree = f64(136);
            out->clockwise = in[144] != 0;
            out->end[0] = f64(152), out->end[1] = f64(160);
            break;
        case 4:
            out->radius = f64(136);
            out->clockwise = in[144] != 0;
            out->end[0] = f64(152), out->end[1] = f64(160);
            break;
        default:
            // Types 10 and 11 (shape 5) are the spatial arcs. They add a third axis and a third
            // component to the through and end points.
            out->count = 3;
            out->axes[2] = le::getU32(in + 136);
            out->through[0] = f64(144), out->through[1] = f64(152), out->through[2] = f64(160);
            out->end[0] = f64(168), out->end[1] = f64(176), out->end[2] = f64(184);
            break;
    }
    return rc::kOk;
}

int32_t decodeHelicalIntpl(const uint8_t* in, uint32_t inSize, double cycleSeconds,
                           PathRequest* out) {
    int32_t r = decodeTail(in, inSize, L::ip::helSize, out);
    if (r) return r;
    out->command = kStartHelicalIntpl;
    out->type = le::getU32(in + L::ip::kind);
    if (out->type > 1) return rc::kWrongInSize;
    out->helicalType = le::getI32(in + L::ip::helType);
    // Only helicalType 0, 1 and 2 exist. They choose what buildHelix measures as the path length.
    if (out->helicalType < 0 || out->helicalType > 2) return code::kHelicalType;
    out->profile = decodeProfile(in + L::ip::helProfile, cycleSeconds);
    out->count = 3;
    out->axes[0] = le::getU32(in + L::ip::helAxis0);
    out->axes[1] = le::getU32(in + L::ip::helAxis1);
    out->axes[2] = le::getU32(in + L::ip::helZAxis);
    out->center[0] = le::getF64(in + L::ip::helCenter);
    out->center[1] = le::getF64(in + L::ip::helCenter + 8);
    out->zEnd = le::getF64(in + L::ip::helZEnd);
    out->arcDegree = le::getF64(in + L::ip::helArcDeg);
    out->clockwise = in[L::ip::helCw] != 0;
    return rc::kOk;
}

// The peak is the largest absolute velocity at any segment start or end, or at an inner turning
// point.
double peakVelocity(const Plan& plan) {
    double peak = 0;
    for (int i = 0; i < plan.segmentCount(); ++i) {
        const motion::Segment& s = plan.segment(i);
        peak = std::max({peak, std::fabs(plan.at(s.t0).vel), std::fabs(plan.at(s.t0 + s.dur).vel)});
        if (s.w == 0 && s.j != 0) {
            // With acceleration a0 + j t, the velocity has an extremum where this reaches zero.
            // For example, a0 = 2 and j = -4 give t = 0.5, which is checked only when it falls
            // strictly inside the segment.
            const double t = -s.a0 / s.j;  // where the acceleration crosses zero
            if (t > 0 && t < s.dur) peak = std::max(peak, std::fabs(plan.at(s.t0 + t).vel));
        }
    }
    return peak;
}

/* ---- the paths being moved ------------------------------------------------ */

Interpolator::Interpolator()
    : paths_(new Path[L::kMaxAxes]), used_(new bool[L::kMaxAxes]()), waiting_(new bool[L::kMaxAxes]()) {}

Interpolator::~Interpolator() = default;

namespace {

void fillProfileStatus(Axis& a, const Plan& p) {
    // The times are converted with profileMs. The remaining time and distance are total minus
    // completed.
    a.pTotal = profileMs(p.totalTime());
    a.pAcc = profileMs(p.accTime());
    a.pCruise = profileMs(p.cruiseTime());
    a.pDec = profileMs(p.decTime());
    const double elapsed = p.elapsed();
    a.pCompleted = profileMs(elapsed);
    a.pRemaining = profileMs(p.totalTime() - elapsed);
    a.pDistTotal = p.totalDistance();
    a.pDistCompleted = p.completedDistance();
    a.pDistRemaining = a.pDistTotal - a.pDistCompleted;
}

}  // namespace

int32_t Interpolator::start(State& state, const PathRequest& req) {
    int32_t r = rc::kOk;
    double start[L::kMaxAxes];
    // Every axis is checked before any state changes, so a refused request leaves all its axes as
    // they were. The start is each axis's current status position.
    for (uint32_t k = 0; k < req.count; ++k) {
        const uint32_t axis = req.axes[k];
        if ((r = state.checkMotionAxis(axis))) return r;
        const Axis& a = state.axes[axis];
        if (a.op != kOpIdle || a.active || a.waiting || a.paused) return code::kNotIdleOrPos;
        start[k] = a.st.pos;
    }
    // The trigger is validated before a slot is taken.
    if (req.triggerKind == 1 && (r = checkTrigger(req.trigger))) return r;
    uint32_t slot = 0;
    while (slot < L::kMaxAxes && used_[slot]) ++slot;
    if (slot == L::kMaxAxes) return code::kNotIdleOrPos;  // cannot happen: one axis per path at least
    Path& p = paths_[slot];
    // The path is built before the slot is marked used, so a failed build leaves the slot free.
    if ((r = buildPath(req, start, &p))) return r;
    p.stopping = false;
    used_[slot] = true;
    // A path with a trigger or events waits, and step() does not move it until afterTriggers
    // releases it.
    waiting_[slot] = req.triggerKind != 0;
    ++live_;
    double end[L::kMaxAxes];
    p.endPoint(end);
    for (uint32_t k = 0; k < p.count; ++k) {
        Axis& a = state.axes[p.axes[k]];
        a.kind = Kind::Path;
        a.path = static_cast<int32_t>(slot);
        a.pathStop = false;
        a.profile = p.profile;
        a.target = end[k];
        a.startPos = a.st.pos;
        a.paused = a.stopping = a.chainJog = false;
        a.lastError = 0;
        a.op = kOpPos;
        fillProfileStatus(a, p.plan);
        // Without a trigger, every axis becomes active at once, and startSeq counts the start.
        if (req.triggerKind == 0) {
            a.active = true;
            a.waiting = false;
            a.detail = kDetPos;
            ++a.startSeq;
            continue;
        }
        // The first axis carries the trigger; the others start with it.
        a.active = false;
        a.waiting = true;
        a.detail = kDetPosWaitingForTrigger;
        a.pendingJog = false;
        // Only the lead axis (k = 0) holds the trigger and the plan. The other axes carry no
        // trigger and wait for afterTriggers to release them once the lead has fired.
        if (k == 0) {
            a.plan = p.plan;  // the waiting move, for the completion triggers
            armTrigger(a, req.triggerKind, req.trigger, req.events);
        } else {
            a.triggerKind = 0;
            a.numEvents = 0;
        }
    }
    return rc::kOk;
}

void Interpolator::finish(State& state, uint32_t slot, bool halted) {
    Path& p = paths_[slot];
    int32_t error = 0;
    // On a halt, the error comes from an axis that has left this path and has a lastError. If
    // several qualify, the last one in the path's order wins.
    if (halted) {
        for (uint32_t k = 0; k < p.count; ++k) {
            const Axis& a = state.axes[p.axes[k]];
            if (!(a.kind == Kind::Path && a.path == static_cast<int32_t>(slot)) && a.lastError) {
                error = a.lastError;
            }
        }
    }
    // Only axes still bound to this slot are released. An axis already taken by another command
    // keeps its new motion.
    for (uint32_t k = 0; k < p.count; ++k) {
        Axis& a = state.axes[p.axes[k]];
        if (!(a.kind == Kind::Path && a.path == static_cast<int32_t>(slot))) continue;
        a.path = -1;
        a.pathStop = false;
        // A halted path passes the collected error to halt(). A path that completes normally
        // zeroes its axes' velocity and acceleration and sets them idle.
        if (halted) {
            halt(a, error);
            continue;
        }
        a.active = a.waiting = a.stopping = false;
        a.st.vel = a.st.acc = 0;
        a.accFlag = a.decFlag = false;
        toIdle(a);
    }
    // Freeing the slot and decrementing live_ lets step() stop its loop early once no path
    // remains.
    used_[slot] = false;
    waiting_[slot] = false;
    --live_;
}

void Interpolator::step(State& state, bool* movingBefore) {
    double pos[L::kMaxAxes], vel[L::kMaxAxes], acc[L::kMaxAxes];
    // The loop also ends once finish() brings live_ to zero.
    for (uint32_t slot = 0; slot < L::kMaxAxes && live_ > 0; ++slot) {
        if (!used_[slot]) continue;
        Path& p = paths_[slot];
        bool intact = true, stopAsked = false;
        double stopDecel = 0;
        int32_t stopDetail = kDetStop;
        for (uint32_t k = 0; k < p.count; ++k) {
            Axis& a = state.axes[p.axes[k]];
            // Any axis taken by another command or sitting on an offline drive ends the whole path
            // as halted. This check runs even for a waiting path.
            if (!(a.kind == Kind::Path && a.path == static_cast<int32_t>(slot))) intact = false;
            if (a.drive->offline) intact = false;
            // Stop requests from all axes are gathered. The largest deceleration wins, the detail
            // comes from the last axis that asked, and each request is consumed.
            if (a.pathStop) {
                stopAsked = true;
                stopDecel = std::max(stopDecel, a.pathStopDec);
                stopDetail = a.pathStopDetail;
                a.pathStop = false;
            }
        }
        if (!intact) {
            finish(state, slot, true);
            continue;
        }
        // A waiting path neither moves nor takes stops until its trigger fires.
        if (waiting_[slot]) continue;  // its trigger has not fired
        // The e-stop is applied only once: a path already stopping keeps its current stop.
        if (state.estop && !p.stopping) {
            // The path stops as one: with the largest e-stop deceleration of its axes.
            stopAsked = true;
            for (uint32_t k = 0; k < p.count; ++k)
                stopDecel = std::max(stopDecel, state.params.settings(p.axes[k]).eStopDec);
            stopDetail = kDetEStop;
        }
        if (stopAsked && !p.stopping) {
            // The path stops as one, along itself.
            if (!planStop(p.plan, p.plan.state(), stopDecel, state.cycleSeconds)) {
                // If no stop can be planned, the path ends at once as completed, not as halted.
                finish(state, slot, false);
                continue;
            }
            // Setting stopping makes later stop requests on this path no-ops.
            p.stopping = true;
            for (uint32_t k = 0; k < p.count; ++k) {
                Axis& a = state.axes[p.axes[k]];
                a.stopping = true;
                a.op = kOpStop;
                a.detail = stopDetail;
            }
        }
        // The plan advances one cycle, and the path maps that distance onto every axis.
        const AxisState s = p.plan.step();
        p.at(s.pos, s.vel, s.acc, pos, vel, acc);
        const bool accelerating = p.plan.accelerating(), decelerating = p.plan.decelerating();
        for (uint32_t k = 0; k < p.count; ++k) {
            const uint32_t i = p.axes[k];
            Axis& a = state.axes[i];
            // prevPos is taken before the status is overwritten. movingBefore marks every path
            // axis as moving for the caller's checks.
            a.prevPos = a.st.pos + a.sup.pos;
            movingBefore[i] = true;
            a.pathStepped = true;
            a.st = AxisState{pos[k], vel[k], acc[k]};
            a.accFlag = accelerating;
            a.decFlag = decelerating;
            fillProfileStatus(a, p.plan);
        }
        // Once the plan is done, the path ends normally and its axes go idle.
        if (p.plan.done()) finish(state, slot, false);
    }
}

// This runs after the triggers were evaluated. A waiting path whose lead axis is no longer waiting
// has fired.
void Interpolator::afterTriggers(State& state) {
    for (uint32_t slot = 0; slot < L::kMaxAxes; ++slot) {
        if (!used_[slot] || !waiting_[slot]) continue;
        const Path& p = paths_[slot];
        const Axis& lead = state.axes[p.axes[0]];
        // A lead that left the path is skipped here; the next step() sees the broken path and
        // halts it.
        if (lead.waiting || !(lead.kind == Kind::Path && lead.path == static_cast<int32_t>(slot))) {
            continue;  // not fired (a lead that left the path ends it in the next step)
        }
        // The other axes start in the same cycle as the lead. Each gets its own startSeq
        // increment.
        waiting_[slot] = false;
        for (uint32_t k = 1; k < p.count; ++k) {
            Axis& a = state.axes[p.axes[k]];
            if (!(a.kind == Kind::Path && a.path == static_cast<int32_t>(slot))) continue;
            ++a.startSeq;
            a.waiting = false;
            a.active = true;
            a.op = kOpPos;
            a.detail = kDetPos;
        }
    }
}

/* ---- simulations ----------------------------------------------------------- */

namespace {

// Five doubles are written at 8-byte steps: the peak velocity, then the total, acceleration,
// cruise and deceleration times in ms.
void putProfileAnswer(uint8_t* out, const Plan& p) {
    le::putF64(out + 0, peakVelocity(p));
    le::putF64(out + 8, profileMs(p.totalTime()));
    le::putF64(out + 16, profileMs(p.accTime()));
    le::putF64(out + 24, profileMs(p.cruiseTime()));
    le::putF64(out + 32, profileMs(p.decTime()));
}

// The time [ms] at which a plan from rest has covered d of its distance
// (0 <= d <= its distance): 1555 outside.
int32_t msAtDistance(const Plan& p, double d, double* ms) {
    // The distance may exceed the plan's total by a relative 1e-12 plus an absolute 1e-12 to
    // absorb rounding. A distance of 0 maps to 0 ms.
    const double total = p.totalDistance();
    if (!finite(d) || d < 0 || d > total * (1.0 + 1e-12) + 1e-12) return rc::kWrongInSize;
    *ms = d <= 0 ? 0.0 : msAtDistanceLeft(p, total - d);
    return rc::kOk;
}

}  // namespace

// The required output size depends on which of the three simulations is asked. The check happens
// before anything else is read.
int32_t Interpolator::simulatePos(const State& state, const Command& c, double cycleSeconds) const {
    const uint8_t* in = c.in.data;
    const uint32_t id = c.id();
    const uint32_t answer = id == kSimulatePos ? L::ip::ansProfile
                                               : id == kSimulatePosAtTime ? L::ip::ansPosAtTime
                                                                          : L::ip::ansTimeAtPos;
    if (c.out.size < answer) return rc::kOutTooSmall;
    const uint32_t kind = le::getU32(in + L::kEntryKind);
    const uint32_t axis = le::getU32(in + L::kEntryAxis);
    // Kind 0 is an absolute target and kind 1 a relative one. A simulation takes no trigger.
    if (kind > 1 || le::getU32(in + L::kEntryTriggerKind) != 0) return rc::kWrongInSize;
    if (axis >= L::kMaxAxes) return code::kAxisArgument;
    const Profile profile = decodeProfile(in + L::kEntryProfile, cycleSeconds);
    const double value = le::getF64(in + L::kEntryValue);
    // The start is either given in the record or taken from the axis's current status position.
    const double from = in[L::ip::simSetStart] != 0 ? le::getF64(in + L::ip::simStartPos)
                                                    : state.axes[axis].st.pos;
    if (!finite(from)) return rc::kWrongInSize;
    Plan plan;
    // The plan runs from rest at the start, to value itself (kind 0) or to start + value (kind 1).
    int32_t r = plan.plan(profile, AxisState{from, 0, 0}, kind == 0 ? value : from + value);
    if (r) return r;
    if (id == kSimulatePos) {
        putProfileAnswer(c.out.data, plan);
        return rc::kOk;
    }
    if (id == kSimulatePosAtTime) {
        // Return type 0: the position; 1: the distance from the start.
        const int32_t type = le::getI32(in + L::ip::simReturnType);
        const double ms = le::getF64(in + L::ip::simTime);
        // A bad return type is reported as a size error and a bad time as a time argument. The
        // time is given in ms and the plan works in seconds.
        if (type < 0 || type > 1) return rc::kWrongInSize;
        if (!finite(ms) || ms < 0) return code::kTimeArgument;
        const AxisState s = plan.at(ms / 1000.0);
        le::putF64(c.out.data, type == 0 ? s.pos : std::fabs(s.pos - from));
        le::putF64(c.out.data + 8, s.vel);
        return rc::kOk;
    }
    // The time at a position on the way.
    double ms = 0;
    // The distance is taken as an absolute value, so a point behind the start would pass here. The
    // direction check below refuses it.
    if ((r = msAtDistance(plan, std::fabs(le::getF64(in + L::ip::simPosValue) - from), &ms))) return r;
    const double target = plan.target(), asked = le::getF64(in + L::ip::simPosValue);
    // The asked point is refused when it lies on the opposite side of the start from the target.
    // The two outputs are the ms to reach the point and the ms left after it.
    if ((asked - from) * (target - from) < 0) return rc::kWrongInSize;  // behind the start
    le::putF64(c.out.data, ms);
    le::putF64(c.out.data + 8, profileMs(plan.totalTime()) - ms);
    return rc::kOk;
}

int32_t Interpolator::simulateLinear(const State& state, const Command& c,
                                     double cycleSeconds) const {
    const uint8_t* in = c.in.data;
    const uint32_t id = c.id();
    const uint32_t answer = id == kSimulateLinearIntplPos ? L::ip::ansProfile
                            : id == kSimulateLinearIntplPosAtTime ? L::ip::ansLinPosAtTime
                                                                  : L::ip::ansLinTimeAtDist;
    if (c.out.size < answer) return rc::kOutTooSmall;
    // As with a single axis, a simulated path takes no trigger.
    if (le::getU32(in + L::ip::triggerKind) != 0) return code::kTriggerType;
    PathRequest req;
    req.command = kStartLinearIntpl;
    req.type = le::getU32(in + L::ip::kind);
    if (req.type > 1) return rc::kWrongInSize;
    const uint32_t n = le::getU32(in + L::ip::linCount);
    if (n == 0 || n > L::kMaxAxes) return code::kAxisCount;
    req.profile = decodeProfile(in + L::ip::profile, cycleSeconds);
    readLinearSlots(in, n, &req);
    double start[L::kMaxAxes];
    for (uint32_t k = 0; k < n; ++k) {
        if (req.axes[k] >= L::kMaxAxes) return code::kAxisArgument;
        // Start byte k selects, for axis k, the start given in the record; otherwise the axis's
        // current status position is used.
        start[k] = in[L::ip::simLinSetStart + k] != 0
                       ? le::getF64(in + L::ip::simLinStartPos + 8 * k)
                       : state.axes[req.axes[k]].st.pos;
        if (!finite(start[k])) return rc::kWrongInSize;
    }
    Path path;
    // The path is built exactly as start() builds it, so the simulation uses the same per-axis
    // lowering of the profile.
    int32_t r = buildPath(req, start, &path);
    if (r) return r;
    const Plan& plan = path.plan;
    uint8_t* out = c.out.data;
    if (id == kSimulateLinearIntplPos) {
        putProfileAnswer(out, plan);
        return rc::kOk;
    }
    const double value = le::getF64(in + L::ip::simLinValue);
    // Here value is a time in ms. The answer holds the path distance at that time, the distance
    // left, the total length, the axis count and each axis's position.
    if (id == kSimulateLinearIntplPosAtTime) {
        if (!finite(value) || value < 0) return code::kTimeArgument;
        const AxisState s = plan.at(value / 1000.0);
        double pos[L::kMaxAxes], vel[L::kMaxAxes], acc[L::kMaxAxes];
        path.at(s.pos, s.vel, s.acc, pos, vel, acc);
        le::putF64(out + 0, s.pos);
        le::putF64(out + 8, path.length - s.pos);
        le::putF64(out + 16, path.length);
        le::putU32(out + L::ip::ansLinPosCount, n);
        for (uint32_t k = 0; k < n; ++k) le::putF64(out + L::ip::ansLinPositions + 8 * k, pos[k]);
        return rc::kOk;
    }
    double ms = 0;
    // Here value is a distance along the path. The answer holds the ms to reach it, the ms left
    // after it and the total ms.
    if ((r = msAtDistance(plan, value, &ms))) return r;
    const double total = profileMs(plan.totalTime());
    le::putF64(out + 0, ms);
    le::putF64(out + 8, total - ms);
    le::putF64(out + 16, total);
    return rc::kOk;
}

}  // namespace zyra::engine::coremotion
