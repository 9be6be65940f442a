/*
 * The calling thread's interrupt check: a blocking call of the library (a
 * command waiting for its answer, a wait for the device wait event) runs it
 * between its sleep slices, at least every 50 ms, and gives up when it says
 * so. Set by qxdll_SetInterruptCheck; a thread without one is never
 * interrupted.
 */
#ifndef ZYRA_PLATFORM_DEVICELIB_INTERRUPT_H
#define ZYRA_PLATFORM_DEVICELIB_INTERRUPT_H

namespace zyra::devicelib {

using InterruptCheck = int (*)(void* context);

void setInterruptCheck(InterruptCheck check, void* context);
/* True when the calling thread has a check and it asks to stop. */
bool interruptRequested();

}  // namespace zyra::devicelib

#endif
