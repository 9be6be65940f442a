#include "standard_modules.h"

#include <memory>

#include "coremotion/module.h"
#include "log/module.h"

namespace zyra::engine {

void registerStandardModules(Engine& engine, const StandardModuleOptions& options) {
    auto coreMotion = std::make_shared<CoreMotionModule>();
    coreMotion->setManualCycles(options.manualMotion);
    engine.registerModule(CoreMotionModule::kModuleId, coreMotion);
    engine.registerModule(LogModule::kModuleId, std::make_shared<LogModule>());
}

}  // namespace zyra::engine
