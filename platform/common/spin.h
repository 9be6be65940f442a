/*
 * How long a waiter spins before it sleeps on its futex.
 *
 * Spinning pays when the peer answers within the budget: one client and an
 * engine on an idle machine hand over in about a microsecond, against about
 * 20 us for waking a sleeping process. It costs when the peer is not running:
 * sixteen clients on two cores that all spin starve the engine threads they
 * wait for. So each waiter keeps its own budget: a spin that paid restores it
 * (doubling up to the maximum), one that ran out halves it, down to nothing;
 * a waiter that does not spin tries a small spin again every 64 waits, so the
 * budget comes back when the machine calms down.
 *
 * ZYRA_SPIN=0 in the environment turns spinning off (futex hand-over only),
 * for comparing the two in benchmarks.
 */
#ifndef ZYRA_PLATFORM_COMMON_SPIN_H
#define ZYRA_PLATFORM_COMMON_SPIN_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zyra {

class SpinBudget {
public:
    /* maxNs: the budget of a waiter whose spins pay [ns]. */
    explicit SpinBudget(uint64_t maxNs) : maxNs_(spinningAllowed() ? maxNs : 0), budgetNs_(maxNs_) {}

    /* How long the next wait may spin [ns]; 0: sleep at once. */
    uint64_t next() {
        if (budgetNs_ != 0 || maxNs_ == 0) return budgetNs_;
        if (++sinceProbe_ < kProbeEvery) return 0;
        sinceProbe_ = 0;
        return maxNs_ / 8;
    }

    /* What the wait that spun for spunNs (> 0) found: paid is true when the
     * awaited value arrived while it spun. */
    void spun(bool paid) {
        if (paid) {
            budgetNs_ = std::min(maxNs_, std::max(budgetNs_ * 2, maxNs_ / 8));
        } else {
            budgetNs_ /= 2;
            if (budgetNs_ < maxNs_ / 16) budgetNs_ = 0;
        }
    }

    uint64_t budgetNs() const { return budgetNs_; }

    static bool spinningAllowed() {
        const char* value = std::getenv("ZYRA_SPIN");
        return !(value && std::strcmp(value, "0") == 0);
    }

private:
    static constexpr uint32_t kProbeEvery = 64;
    uint64_t maxNs_;
    uint64_t budgetNs_;
    uint32_t sinceProbe_ = 0;
};

}  // namespace zyra

#endif
