// The parameter file reader (Config::Import) from arbitrary bytes: the
// input is written to a file of this process and read by the all-axes and
// the one-axis forms into heap records, so a reader that writes past a
// record or reads past the text fails on the input itself. Input: [0] the
// axis of the one-axis form (mod 128); the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "zyraApi/Config.h"

namespace {

const std::string& Path() {
    static const std::string path = "/tmp/zyra-fuzz-params-" + std::to_string(::getpid()) + ".xml";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::FILE* f = std::fopen(Path().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    zyraApi::Config config(nullptr);
    auto sys = std::make_unique<zyraApi::Config::SystemParam>();
    auto ax = std::make_unique<zyraApi::Config::AxisParam>();
    config.Import(Path().c_str(), sys.get(), ax.get());
    zyraApi::AxisSelection also;
    also.axisCount = 2;
    also.axis[0] = 5;
    also.axis[1] = 127;
    config.Import(Path().c_str(), sys.get(), ax.get(), data[0] % 128, &also);
    return 0;
}
