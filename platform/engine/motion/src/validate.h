/*
 * Checks of a profile record before planning: which fields a type reads,
 * and the result code of each invalid value (see result.h).
 */
#ifndef ZYRA_ENGINE_MOTION_VALIDATE_H
#define ZYRA_ENGINE_MOTION_VALIDATE_H

#include <cstdint>

#include "zyra/motion/profile.h"

namespace zyra::motion::detail {

// The fields a base type reads.
struct FieldUse {
    bool velocity = false, acc = false, dec = false, jerks = false, ratios = false;
    bool times = false, second = false, movingAverage = false;
    bool startEnd = true;
};

FieldUse fieldUse(int32_t baseType);

// 0 or the result code of the first invalid field.
int32_t validateProfile(const Profile& profile);

}  // namespace zyra::motion::detail

#endif
