#include "machine_description.h"

namespace zyra::engine {

// The built-in machine only, until the file reader lands.
bool loadMachineDescription(const std::string& path, MachineDescription*, std::string* error) {
    if (error) *error = path + ": machine description files are not read yet";
    return false;
}

}  // namespace zyra::engine
