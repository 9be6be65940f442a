#include "machine.h"

#include <utility>

namespace zyra::engine {

Machine::Machine() : Machine(MachineDescription{}) {}

Machine::Machine(MachineDescription description)
    : inputs_(new uint8_t[kInputBytes]()),
      outputs_(new uint8_t[kOutputBytes]()),
      userMemory_(new uint8_t[kUserMemoryBytes]()),
      description_(std::move(description)) {}

void Machine::stepDrives() {
    for (MachineAxis& a : axes_) {
        a.feedback.pos = a.command.pos;
        a.feedback.vel = a.command.vel;
    }
}

}  // namespace zyra::engine
