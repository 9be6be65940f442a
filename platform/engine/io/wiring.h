/*
 * The machine description's I/O wiring and cam switches, applied to the
 * input image once per cycle (Inputs phase, machine's lock held).
 */
#ifndef ZYRA_PLATFORM_ENGINE_IO_WIRING_H
#define ZYRA_PLATFORM_ENGINE_IO_WIRING_H

#include "machine.h"

namespace zyra::engine::io {

/* Wires in file order (a later wire onto the same input wins), then cams:
 * a cam switch sets its input bit while the axis's actual position lies in
 * [from, to] and clears it otherwise. The reader has checked every address
 * and axis against the image and the axis count. */
void applyWiring(Machine& machine);

}  // namespace zyra::engine::io

#endif
