#include "standard_modules.h"

#include <memory>

#include "coremotion/module.h"

namespace zyra::engine {

void registerStandardModules(Engine& engine, const StandardModuleOptions& options) {
    auto coreMotion = std::make_shared<CoreMotionModule>();
    coreMotion->setManualCycles(options.manualMotion);
    engine.registerModule(CoreMotionModule::kModuleId, coreMotion);
}

}  // namespace zyra::engine
