/*
 * Keeps a per-thread interrupt callback with its context, and sets and polls it through the C
 * entry points.
 */
#include "interrupt.h"

#include "qxdll.h"

namespace zyra::devicelib {
namespace {

thread_local InterruptCheck tCheck = nullptr;
thread_local void* tContext = nullptr;

}  // namespace

void setInterruptCheck(InterruptCheck check, void* context) {
    tCheck = check;
    // Clearing the check also clears its context.
    tContext = check ? context : nullptr;
}

bool interruptRequested() { return tCheck && tCheck(tContext) != 0; }

}  // namespace zyra::devicelib

QXDLL_API void qxdll_SetInterruptCheck(int (*check)(void* context), void* context) {
    zyra::devicelib::setInterruptCheck(check, context);
}

QXDLL_API int32_t qxdll_InterruptRequested(void) {
    return zyra::devicelib::interruptRequested() ? 1 : 0;
}
