/*
 * Evaluation and stepping of a planned move, and the status queries.
 */
#include <cmath>

#include "zyra/motion/plan.h"

namespace zyra::motion {

AxisState Plan::evaluate(double t, int& idx) const {
    // An empty plan, or any time at or past the end, yields the end state.
    if (nSeg_ == 0 || t >= total_) return endState();
    if (t < 0) t = 0;
    // idx is a cursor hint. It is reset when it lies ahead of t, then moved forward, so stepping
    // forward in time scans few segments.
    if (idx >= nSeg_ || seg_[idx].t0 > t) idx = 0;
    while (idx + 1 < nSeg_ && t >= seg_[idx + 1].t0) ++idx;
    const Segment& s = seg_[idx];
    const double tau = t - s.t0;
    AxisState st;
    // Sine segments have acceleration amp * sin(w tau).
    if (s.w != 0) {
        const double sn = std::sin(s.w * tau), cs = std::cos(s.w * tau);
        const double k = s.amp / s.w;
        st.acc = s.amp * sn;
        st.vel = s.v0 + k * (1.0 - cs);
        st.pos = s.x0 + s.v0 * tau + k * (tau - sn / s.w);
    } else {
        st.acc = s.a0 + s.j * tau;
        st.vel = s.v0 + tau * (s.a0 + 0.5 * tau * s.j);
        st.pos = s.x0 + tau * (s.v0 + tau * (0.5 * s.a0 + tau * s.j * (1.0 / 6.0)));
    }
    // The final leg never passes the target, whatever the rounding.
    if (t >= clampFrom_) {
        if (clampSign_ > 0 ? st.pos > target_ : st.pos < target_) st.pos = target_;
    }
    return st;
}

AxisState Plan::at(double t) const {
    int idx = 0;
    return evaluate(t, idx);
}

// k_ is advanced before evaluating. Reaching the last cycle returns the exact end state rather
// than an evaluated one.
AxisState Plan::step() {
    if (k_ >= nCycles_) return endState();
    ++k_;
    if (k_ >= nCycles_) return endState();
    return evaluate(static_cast<double>(k_) * cycle_, idx_);
}

AxisState Plan::state() const {
    if (k_ >= nCycles_) return endState();
    // A copy of idx_ is used so that this const query does not move the stepping cursor.
    int idx = idx_;
    return evaluate(static_cast<double>(k_) * cycle_, idx);
}

double Plan::elapsed() const {
    if (k_ >= nCycles_) return total_;
    const double t = static_cast<double>(k_) * cycle_;
    return t < total_ ? t : total_;
}

double Plan::completedDistance() const {
    // A plan without segments reports its whole distance.
    if (nSeg_ == 0) return totalDistance_;
    const double t = elapsed();
    const double p = state().pos;
    double d = 0;
    for (int l = 0; l < nLegs_; ++l) {
        // Legs already passed count their full length, and the current leg counts the distance
        // from its start. A back-and-forth plan 0 -> 10 -> back, now at 7, gives 10 + 3 = 13.
        if (l + 1 < nLegs_ && t >= legT0_[l + 1]) {
            d += std::fabs(legX0_[l + 1] - legX0_[l]);
        } else {
            d += std::fabs(p - legX0_[l]);
            break;
        }
    }
    return d;
}

bool Plan::accelerating() const {
    if (done() || nSeg_ == 0) return false;
    int idx = idx_;
    const double t = static_cast<double>(k_) * cycle_;
    // evaluate is called only to move idx to the segment now running.
    evaluate(t, idx);
    return seg_[idx].role == SegmentRole::Acc;
}

bool Plan::decelerating() const {
    if (done() || nSeg_ == 0) return false;
    int idx = idx_;
    const double t = static_cast<double>(k_) * cycle_;
    evaluate(t, idx);
    return seg_[idx].role == SegmentRole::Dec;
}

}  // namespace zyra::motion
