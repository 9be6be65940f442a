// The error table of module 10, for the modules whose tables fall through to it.
#ifndef ZYRA_API_COREMOTION_COREMOTIONTEXT_H
#define ZYRA_API_COREMOTION_COREMOTIONTEXT_H

#include "TextFramework.h"

namespace zyraApi::coremotion {

// "CoreMotionApi Error: " and the messages of 0x10000..0x10081; other codes
// go to the common table.
extern const text::ErrorTable kErrorTable;

}  // namespace zyraApi::coremotion

#endif
