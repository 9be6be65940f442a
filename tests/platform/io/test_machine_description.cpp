// The machine description reader: every field of a good file lands where
// the engine reads it; a file with a fault is refused with its name, line and
// reason, and the description handed in stays as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "machine_description.h"

namespace zyra::test {
namespace {

using engine::MachineDescription;

// Each call gives a new path built from the process id and a rising counter, so files of one run
// and of parallel test processes do not collide. The temporary ofstream is flushed and closed at
// the end of its statement, so the file is complete when the path is returned.
std::string writeFile(const std::string& text) {
    static int n = 0;
    std::string path = ::testing::TempDir() + "machine-" + std::to_string(::getpid()) + "-" +
                       std::to_string(n++) + ".toml";
    std::ofstream(path) << text;
    return path;
}

// One file sets every key. Axis index 127 is the top of the allowed range. The first wire uses the
// "BYTE.BIT" form with 'bits', and the second uses plain byte numbers with 'bytes'.
TEST(MachineDescriptionFile, EveryFieldIsRead) {
    const std::string path = writeFile(R"(
[[axis]]
index = 127
neg_limit = -5
pos_limit = 5.5
home_switch = 1.25
z_pulse_spacing = 10
z_pulse_offset = 2.5
encoder_resolution = 1000
inertia = 0.5
viscous_friction = 0.25

[[wire]]
output = "100.6"
input = "200.3"
bits = 10

[[wire]]
output = 300
input = 400
bytes = 2

[[cam]]
input = "500.2"
axis = 3
from = 10
to = 20.5
)");
    MachineDescription d;
    std::string why;
    ASSERT_TRUE(engine::loadMachineDescription(path, &d, &why)) << why;
    const engine::AxisWorld& a = d.axes[127];
    EXPECT_TRUE(a.hasNegLimit && a.hasPosLimit && a.hasHomeSwitch);
    EXPECT_EQ(-5.0, a.negLimit);
    EXPECT_EQ(5.5, a.posLimit);
    EXPECT_EQ(1.25, a.homeSwitch);
    EXPECT_EQ(10.0, a.zPulseSpacing);
    EXPECT_EQ(2.5, a.zPulseOffset);
    EXPECT_EQ(1000.0, a.encoderResolution);
    EXPECT_EQ(0.5, a.inertia);
    EXPECT_EQ(0.25, a.viscousFriction);
    // An axis the file does not describe keeps every has-flag false.
    EXPECT_FALSE(d.axes[0].hasNegLimit || d.axes[0].hasPosLimit || d.axes[0].hasHomeSwitch);
    ASSERT_EQ(2u, d.wires.size());
    EXPECT_TRUE(d.wires[0].bits);
    EXPECT_EQ(100u, d.wires[0].outByte);
    EXPECT_EQ(6u, d.wires[0].outBit);
    EXPECT_EQ(200u, d.wires[0].inByte);
    EXPECT_EQ(3u, d.wires[0].inBit);
    EXPECT_EQ(10u, d.wires[0].count);
    EXPECT_FALSE(d.wires[1].bits);
    EXPECT_EQ(300u, d.wires[1].outByte);
    EXPECT_EQ(400u, d.wires[1].inByte);
    EXPECT_EQ(2u, d.wires[1].count);
    ASSERT_EQ(1u, d.cams.size());
    EXPECT_EQ(500u, d.cams[0].inByte);
    EXPECT_EQ(2u, d.cams[0].inBit);
    EXPECT_EQ(3u, d.cams[0].axis);
    EXPECT_EQ(10.0, d.cams[0].from);
    EXPECT_EQ(20.5, d.cams[0].to);
    std::remove(path.c_str());
}

// The path comes from the ZYRA_EXAMPLE_MACHINE macro. The test only requires that the file loads
// without a fault.
TEST(MachineDescriptionFile, TheExampleFileIsGood) {
    MachineDescription d;
    std::string why;
    EXPECT_TRUE(engine::loadMachineDescription(ZYRA_EXAMPLE_MACHINE, &d, &why)) << why;
}

TEST(MachineDescriptionFile, AFaultIsRefusedWithLineAndReasonAndNothingApplied) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"[[axis]]\nindex = 1\nneg_limt = 3\n", 3, "unknown key 'neg_limt' in [[axis]]"},
        {"[[axis]]\nindex = 128\n", 2, "'index' must be 0..127"},
        {"[[axis]]\nneg_limit = 1\n", 1, "[[axis]] needs 'index'"},
        {"[[axis]]\nindex = 1\n[[axis]]\nindex = 1\n", 4, "axis 1 described twice"},
        {"[[axis]]\nindex = 0\nneg_limit = 5\npos_limit = 5\n", 4, "'pos_limit' must lie above"},
        {"[[axis]]\nindex = 0\ninertia = -1\n", 3, "'inertia' must not be negative"},
        {"[[axis]]\nindex = 0\nhome_switch = \"x\"\n", 3, "'home_switch' must be a number"},
        {"[[axis]]\nindex = 0\nhome_switch = nan\n", 3, "'home_switch' must be finite"},
        {"[[wire]]\noutput = \"1.8\"\ninput = \"2.0\"\n", 2, "'output' must be \"BYTE.BIT\""},
        {"[[wire]]\noutput = \"8000.0\"\ninput = \"2.0\"\n", 2, "'output' must be \"BYTE.BIT\""},
        {"[[wire]]\noutput = \"7999.7\"\ninput = \"0.0\"\nbits = 2\n", 1, "runs past the end"},
        {"[[wire]]\noutput = 7999\ninput = 0\nbytes = 2\n", 1, "runs past the end"},
        {"[[wire]]\noutput = 1\ninput = \"2.0\"\n", 3, "'input' must be an integer"},
        {"[[wire]]\noutput = 1\ninput = 2\nbits = 3\n", 4, "a byte wire counts 'bytes'"},
        {"[[wire]]\noutput = 1\n", 1, "needs 'output' and 'input'"},
        {"[[cam]]\ninput = \"1.0\"\naxis = 0\nfrom = 2\nto = 1\n", 5, "'to' must not lie below"},
        {"[[cam]]\ninput = \"1.0\"\naxis = 0\nfrom = 2\n", 1, "needs 'from' and 'to'"},
        {"[[cam]]\ninput = \"1.0\"\naxis = -1\nfrom = 2\nto = 3\n", 3, "'axis' must be 0..127"},
        {"[wire]\noutput = 1\n", 1, "'wire' must be an array of tables"},
        {"[networks]\nx = 1\n", 1, "unknown table 'networks'"},
        {"[[axis]]\nindex = 1\n\nindex = 2\n", 4, ""},  // a TOML fault: the parser's reason
    };
    for (const Case& c : cases) {
        const std::string path = writeFile(c.text);
        MachineDescription d;
        // This cam is put in beforehand. Since it must stay the only cam, and wires must stay
        // empty, a refused file must leave the description untouched.
        d.cams.push_back({7, 7, 7, 1.0, 2.0});  // what was there must stay
        std::string why;
        EXPECT_FALSE(engine::loadMachineDescription(path, &d, &why)) << c.text;
        const std::string where = path + ":" + std::to_string(c.line) + ": ";
        // rfind(where, 0) == 0 tests that why begins with "path:line: ".
        EXPECT_EQ(0u, why.rfind(where, 0)) << why;
        EXPECT_NE(std::string::npos, why.find(c.reason)) << why;
        ASSERT_EQ(1u, d.cams.size());
        EXPECT_EQ(7u, d.cams[0].inByte);
        EXPECT_TRUE(d.wires.empty());
        std::remove(path.c_str());
    }
}

// For a file that cannot be opened, only the path followed by a colon is required at the start of
// why. No line number is checked.
TEST(MachineDescriptionFile, AMissingFileIsNamed) {
    MachineDescription d;
    std::string why;
    EXPECT_FALSE(engine::loadMachineDescription("/nonexistent/machine.toml", &d, &why));
    EXPECT_EQ(0u, why.rfind("/nonexistent/machine.toml:", 0)) << why;
}

}  // namespace
}  // namespace zyra::test
