/*
 * The simulated machine: the one piece of state that every engine module
 * reads and drives. The engine owns one Machine (Engine::machine()); modules
 * reach it only through the engine, never through another module.
 *
 *   axes         128 axes: drive state (servo, alarms, command mode), the
 *                command the motion sources give [u, u/s, u/s^2] and the
 *                feedback of the simulated drive
 *   inputs       the input image, 8000 bytes
 *   outputs      the output image, 8000 bytes
 *   userMemory   2 539 520 bytes
 *   registers    the event registers
 *
 * Lock: mutex() guards all of it, and with it the cycle-visible state of
 * every module (see README.md, "Lock discipline"). The cycle holds it for
 * all its phases; a command thread takes it to read or change state and
 * drops it before it waits or sleeps.
 */
#ifndef ZYRA_PLATFORM_ENGINE_MACHINE_H
#define ZYRA_PLATFORM_ENGINE_MACHINE_H

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "machine_description.h"

namespace zyra::engine {

/* The drive of one axis: what the servo amplifier reports and accepts. */
struct AxisDrive {
    bool offline = false;    // not on the network (test hook)
    bool servoOn = false;
    bool ampAlarm = false;
    bool axisAlarm = false;  // following-error alarm
    int32_t ampAlarmCode = 0;
    int32_t commandMode = 0;  // 0 position, 1 velocity, 2 torque (fed back at once)
};

/* What the motion sources command this cycle (the sum of all of them). */
struct AxisCommand {
    double pos = 0;  // [u]
    double vel = 0;  // [u/s]
    double acc = 0;  // [u/s^2]
};

/* What the simulated drive reports back (following error: command.pos - pos). */
struct AxisFeedback {
    double pos = 0;     // [u]
    double vel = 0;     // [u/s]
    double torque = 0;  // [% of rated]
};

/* One cache line per axis: the cycle reads all three parts of every axis. */
struct alignas(64) MachineAxis {
    AxisDrive drive;
    AxisCommand command;
    AxisFeedback feedback;
};
static_assert(sizeof(MachineAxis) == 64, "one cache line per axis");

class Machine {
public:
    static constexpr uint32_t kAxes = 128;
    static constexpr uint32_t kInputBytes = 8000;
    static constexpr uint32_t kOutputBytes = 8000;
    static constexpr uint32_t kUserMemoryBytes = 2539520;
    // Event registers (32-bit each): set by trigger events, read by event
    // inputs. 256 until the event module settles their number.
    static constexpr uint32_t kRegisters = 256;

    Machine();
    explicit Machine(MachineDescription description);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    std::mutex& mutex() { return mu_; }

    MachineAxis& axis(uint32_t i) { return axes_[i]; }
    const MachineAxis& axis(uint32_t i) const { return axes_[i]; }
    uint8_t* inputs() { return inputs_; }
    uint8_t* outputs() { return outputs_; }
    uint8_t* userMemory() { return userMemory_; }
    /* The images live in the engine's named regions, so that what clients
     * read and write there directly is the same bytes the commands serve:
     * io holds kInputBytes of inputs, then kOutputBytes of outputs (the
     * layout of "ZYRAEngineIoShm"); memory holds the user memory. The
     * current contents are copied in. Null: back into the machine's own
     * buffers, contents copied out (before a region is unmapped). Only
     * while no cycle and no command runs (attach, detach). */
    void placeIoImage(uint8_t* io);
    void placeUserMemory(uint8_t* memory);
    uint32_t& reg(uint32_t i) { return registers_[i]; }
    /* The world around the drives; fixed while the engine runs. */
    const MachineDescription& description() const { return description_; }

    /* The simulated drives, once per cycle after compensation: feedback
     * follows the command with no lag, no following error, no torque. */
    void stepDrives();

private:
    std::mutex mu_;
    std::array<MachineAxis, kAxes> axes_{};
    std::unique_ptr<uint8_t[]> ownInputs_, ownOutputs_, ownUserMemory_;
    uint8_t* inputs_;
    uint8_t* outputs_;
    uint8_t* userMemory_;
    std::array<uint32_t, kRegisters> registers_{};
    MachineDescription description_;
};

}  // namespace zyra::engine

#endif
