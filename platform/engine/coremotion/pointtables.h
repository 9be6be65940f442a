/*
 * Module 10's point tables: per axis a point buffer of the size the client
 * asks for (126-129), filled with PVT, PT, VT or AT points (130, 131) and
 * played (132); multi-axis PVT tables whose axes start together (133-135).
 *
 * A table starts where its axis is, at rest, at time 0; each point's time
 * [ms] must be greater than the one before (65665). Between points:
 *   PVT  cubic Hermite of the two points' positions and velocities, so the
 *        axis passes each point at its time with its velocity;
 *   PT   position straight from point to point (velocity constant between);
 *   VT   velocity straight from point to point, position its integral;
 *   AT   each point's acceleration held from the point before until its time.
 * After the last point's time the axis rests at the table's end position
 * (a VT or AT table that ends moving stops there at once).
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_POINTTABLES_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_POINTTABLES_H

#include <cstdint>
#include <memory>
#include <vector>

#include "layout.h"
#include "module_handler.h"

namespace zyra::engine::coremotion {

class State;

class PointTables {
public:
    PointTables();
    ~PointTables();

    /* The commands, record sizes checked by the table; answers written to c.out. */
    int32_t createBuffer(const Command& c);
    int32_t freeBuffer(const Command& c);
    int32_t bufferPoints(const Command& c) const;
    int32_t begin(const Command& c);
    int32_t append(const Command& c);
    int32_t start(State& state, const Command& c);
    int32_t beginGroup(const Command& c);
    int32_t appendGroup(const Command& c);
    int32_t startGroup(State& state, const Command& c);

    /* One cycle of every playing axis, before the axes step (as the paths). */
    void step(State& state, bool* movingBefore);
    bool busy() const { return playing_ > 0; }

    struct Point {
        double a = 0, b = 0, t = 0;  // value(s) and time [ms]: PVT pos, vel; PT pos; VT vel; AT acc
    };

private:
    struct Buffer;
    int32_t check(const Buffer& b, uint32_t type, const Point* pts, size_t n) const;
    int32_t play(State& state, const std::vector<uint32_t>& axes, int32_t group);
    void end(State& state, uint32_t axis);

    std::unique_ptr<Buffer[]> buffers_;
    uint32_t playing_ = 0;
    // The multi-axis table being filled: its axes.
    std::vector<uint32_t> groupAxes_;
    int32_t nextGroup_ = 0;
};

}  // namespace zyra::engine::coremotion

#endif
