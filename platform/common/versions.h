/*
 * Versions the platform reports: the engine's (module 0, GetModulesInfo) and
 * the device library's (qxdll_GetLibVersion, also listed by the engine).
 */
#ifndef ZYRA_PLATFORM_COMMON_VERSIONS_H
#define ZYRA_PLATFORM_COMMON_VERSIONS_H

#include <cstdint>

namespace zyra::versions {

constexpr int32_t kEngineMajor = 3;
constexpr int32_t kEngineMinor = 6;
constexpr int32_t kEngineRevision = 0;
constexpr int32_t kEngineFix = 0;

constexpr int32_t kLibMajor = 1;
constexpr int32_t kLibMinor = 0;  // the library's revision

}  // namespace zyra::versions

#endif
