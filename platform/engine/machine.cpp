/*
 * Holds the machine's I/O images and user memory. They start in zeroed buffers the machine owns
 * and can be moved into outside memory and back, with their bytes carried along.
 */
#include "machine.h"

#include <cstring>
#include <utility>

namespace zyra::engine {

Machine::Machine() : Machine(MachineDescription{}) {}

Machine::Machine(MachineDescription description)
    : ownInputs_(new uint8_t[kInputBytes]()),
      ownOutputs_(new uint8_t[kOutputBytes]()),
      ownUserMemory_(new uint8_t[kUserMemoryBytes]()),
      inputs_(ownInputs_.get()),
      outputs_(ownOutputs_.get()),
      userMemory_(ownUserMemory_.get()),
      description_(std::move(description)) {}

void Machine::placeIoImage(uint8_t* io) {
    uint8_t* in = io ? io : ownInputs_.get();
    uint8_t* out = io ? io + kInputBytes : ownOutputs_.get();
    // Bytes are copied only when the target differs, so placing the current buffer again changes
    // nothing.
    if (in != inputs_) std::memmove(in, inputs_, kInputBytes);
    if (out != outputs_) std::memmove(out, outputs_, kOutputBytes);
    inputs_ = in;
    outputs_ = out;
}

void Machine::placeUserMemory(uint8_t* memory) {
    uint8_t* m = memory ? memory : ownUserMemory_.get();
    if (m != userMemory_) std::memmove(m, userMemory_, kUserMemoryBytes);
    userMemory_ = m;
}

void Machine::stepDrives() {
    for (MachineAxis& a : axes_) {
        // Only position and velocity follow the command; torque keeps whatever value it already
        // had.
        a.feedback.pos = a.command.pos;
        a.feedback.vel = a.command.vel;
    }
}

}  // namespace zyra::engine
