/*
 * The simulated machine's physical world: what the simulation needs to know
 * about the things around the drives. Read once at start from a TOML file
 * (ZYRAEngine --machine FILE, or $ZYRA_ENGINE_MACHINE); without one the
 * built-in machine below is used: no switches, no Z pulses, no wiring.
 *
 * Positions are in the axis's user units [u], as the status reports them.
 * The description is fixed while the engine runs (Machine::description()).
 */
#ifndef ZYRA_PLATFORM_ENGINE_MACHINE_DESCRIPTION_H
#define ZYRA_PLATFORM_ENGINE_MACHINE_DESCRIPTION_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zyra::engine {

/* What surrounds one axis. A switch that is absent never turns on. */
struct AxisWorld {
    // Limit switches: the negative one is on at and below negLimit, the
    // positive one at and above posLimit.
    bool hasNegLimit = false;
    double negLimit = 0;  // [u]
    bool hasPosLimit = false;
    double posLimit = 0;  // [u]
    // Home switch: on at and above homeSwitch (its edge is the reference).
    bool hasHomeSwitch = false;
    double homeSwitch = 0;  // [u]
    // Z pulses of the encoder at zPulseOffset + k * zPulseSpacing; 0: none.
    double zPulseSpacing = 0;  // [u]
    double zPulseOffset = 0;   // [u]
    // Encoder pulses per user unit; 0: ideal (positions are not quantised).
    double encoderResolution = 0;  // [pulses/u]
    // A simple load for torque control: torque [%] = inertia * acc + viscousFriction * vel.
    double inertia = 0;          // [% / (u/s^2)]
    double viscousFriction = 0;  // [% / (u/s)]
};

/* Outputs wired back to inputs: count bits (bits = true) or bytes copied
 * every cycle from the output image to the input image. */
struct IoWire {
    bool bits = true;
    uint32_t outByte = 0, outBit = 0;
    uint32_t inByte = 0, inBit = 0;
    uint32_t count = 1;
};

/* A cam switch: an input bit that is on while an axis's actual position lies
 * in [from, to]. */
struct IoCam {
    uint32_t inByte = 0, inBit = 0;
    uint32_t axis = 0;
    double from = 0, to = 0;  // [u]
};

struct MachineDescription {
    static constexpr uint32_t kAxes = 128;
    std::array<AxisWorld, kAxes> axes{};
    std::vector<IoWire> wires;
    std::vector<IoCam> cams;
};

/* Reads a description file. On any fault returns false with *error naming
 * the file, the line and the reason, and leaves *out untouched. */
bool loadMachineDescription(const std::string& path, MachineDescription* out, std::string* error);

}  // namespace zyra::engine

#endif
