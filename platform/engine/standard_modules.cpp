/*
 * Creates the core motion, I/O, user memory and log modules and registers each with the engine
 * under its own module id. The motion module learns whether its cycles are stepped manually before
 * it is registered.
 */
#include "standard_modules.h"

#include <memory>

#include "coremotion/module.h"
#include "io/module.h"
#include "usermemory/module.h"
#include "log/module.h"

namespace zyra::engine {

void registerStandardModules(Engine& engine, const StandardModuleOptions& options) {
    auto coreMotion = std::make_shared<CoreMotionModule>();
    coreMotion->setManualCycles(options.manualMotion);
    engine.registerModule(CoreMotionModule::kModuleId, coreMotion);
    engine.registerModule(IoModule::kModuleId, std::make_shared<IoModule>());
    engine.registerModule(UserMemoryModule::kModuleId, std::make_shared<UserMemoryModule>());
    engine.registerModule(LogModule::kModuleId, std::make_shared<LogModule>());
}

}  // namespace zyra::engine
