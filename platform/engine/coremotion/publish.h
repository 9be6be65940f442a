/*
 * Module 10's status: the state of the cycle, written into
 *   - the status channel image (module 10, index 0): header, then one axis
 *     block per axis (layout::ax);
 *   - the region ZYRA_CE_AcyclicStatus: e-stop, then one acyclic block per
 *     axis (layout::acy).
 * Each axis block is staged in a local buffer and copied at once, and only
 * when it differs from what was published last: axes at rest cost no writes
 * to the shared pages (an idle engine stays idle), and what a client reads is
 * the same either way.
 *
 * Runs in the Publish phase, with the machine's lock held.
 */
#ifndef ZYRA_PLATFORM_ENGINE_COREMOTION_PUBLISH_H
#define ZYRA_PLATFORM_ENGINE_COREMOTION_PUBLISH_H

#include <cstdint>
#include <memory>

#include "machine.h"
#include "state.h"

namespace zyra::engine::coremotion {

class Publisher {
public:
    Publisher();

    /* The image and region to write (either may be null); fresh memory, so
     * every block goes out again. */
    void attach(uint8_t* image, uint8_t* region);
    void detach();

    /* Something changed outside the cycle (a command, a test hook): every
     * axis block is staged in the next cycle. */
    void restageAll() { all_ = true; }
    /* Filled by State::step: which axes were in motion before they stepped
     * (their blocks change). */
    bool* movingBefore() { return movingBefore_.get(); }
    /* The status of the cycle. engineState: the engine's state (raw). */
    void publish(const State& state, const Machine& machine, uint64_t counter,
                 int32_t engineState);

private:
    void stageAxis(const State& state, const MachineAxis& m, uint32_t i, uint8_t* block,
                   uint8_t* acyclic) const;

    uint8_t* image_ = nullptr;
    uint8_t* region_ = nullptr;
    // The axis blocks as last published (image block, then acyclic block, per
    // axis); they start out different from the zeroed memory, so the first
    // cycle writes every block.
    std::unique_ptr<uint8_t[]> published_;
    std::unique_ptr<bool[]> movingBefore_;
    bool all_ = true;  // stage every block in the next cycle
};

}  // namespace zyra::engine::coremotion

#endif
