#include "machine.h"

namespace zyra::engine {

Machine::Machine()
    : inputs_(new uint8_t[kInputBytes]()),
      outputs_(new uint8_t[kOutputBytes]()),
      userMemory_(new uint8_t[kUserMemoryBytes]()) {}

void Machine::stepDrives() {
    for (MachineAxis& a : axes_) {
        a.feedback.pos = a.command.pos;
        a.feedback.vel = a.command.vel;
    }
}

}  // namespace zyra::engine
