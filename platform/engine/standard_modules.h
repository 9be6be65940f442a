/*
 * The engine modules every ZYRAEngine serves, registered in one place: the
 * executable, the engine-cycle benchmark and the tests that run the whole
 * engine in-process all call registerStandardModules(), so a new module is
 * one line here (besides its own folder).
 *
 * Module 0 (the engine itself) is built into Engine and not listed here.
 */
#ifndef ZYRA_PLATFORM_ENGINE_STANDARD_MODULES_H
#define ZYRA_PLATFORM_ENGINE_STANDARD_MODULES_H

#include "engine.h"

namespace zyra::engine {

struct StandardModuleOptions {
    // Module 10's axes are stepped by the caller (CoreMotionModule::runCycles)
    // instead of by the engine's cycles: in-process tests and the benchmark.
    bool manualMotion = false;
};

/* Before engine.start(). */
void registerStandardModules(Engine& engine, const StandardModuleOptions& options = {});

}  // namespace zyra::engine

#endif
