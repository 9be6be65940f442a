// The Python binding: wraps the adapter layer (include/zyraApiPython) as the
// extension module _ZYRAApiPython and its proxy module ZYRAApiPython.
// The proxy lives in the package; the extension is the top-level module.
%module(package="ZYRAApiPython", moduleimport="import _ZYRAApiPython") ZYRAApiPython

%include "runtime.i"

%{
#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/AxisSelectionRecord.h"
#include "zyraApiPython/ProfileRecord.h"
#include "zyraApiPython/EngineRecords.h"
#include "zyraApiPython/ZYRAApi.h"
#include "zyraApiPython/CoreMotionEnums.h"
#include "zyraApiPython/CoreMotionStatusRecords.h"
#include "zyraApiPython/TriggerRecords.h"
#include "zyraApiPython/MotionRecords.h"
#include "zyraApiPython/CoreMotion.h"
#include "zyraApiPython/AxisControl.h"
#include "zyraApiPython/Motion.h"
#include "zyraApiPython/CoreMotionMembers.h"
%}

// ---- helper arrays and pointer boxes ---------------------------------------
%include "helpers.i"

// ---- common types -----------------------------------------------------------
// (AxisSelection and Profile are read in their places among the holders.)
%include "zyraApiPython/CommonEnums.h"

// Arrays of enumeration values (the element type must be known first) and,
// module by module, arrays of records use the same helper.
%array_class(zyraApiPython::FormatType::T, FormatTypeArray);

// ---- engine records ---------------------------------------------------------
%include "zyraApiPython/EngineRecords.h"

// ---- the device object ------------------------------------------------------
%include "zyraApiPython/ZYRAApi.h"

// ---- core motion (module 10) ------------------------------------------------
%include "zyraApiPython/CoreMotionEnums.h"
%include "zyraApiPython/CoreMotionStatusRecords.h"
%include "zyraApiPython/TriggerRecords.h"
%include "zyraApiPython/MotionRecords.h"

ZYRA_ENUM_OUT(zyraApiPython::AxisCommandMode::T)
ZYRA_MEMBER_OBJECT(zyraApiPython::AxisControl, axisControl)
ZYRA_MEMBER_OBJECT(zyraApiPython::Motion, motion)
ZYRA_MEMBER_OBJECT(zyraApiPython::Home, home)
ZYRA_MEMBER_OBJECT(zyraApiPython::Velocity, velocity)
ZYRA_MEMBER_OBJECT(zyraApiPython::Torque, torque)
ZYRA_MEMBER_OBJECT(zyraApiPython::Sync, sync)
ZYRA_MEMBER_OBJECT(zyraApiPython::Config, config)
%include "zyraApiPython/CoreMotion.h"
%include "zyraApiPython/AxisControl.h"
%include "zyraApiPython/Motion.h"
%include "zyraApiPython/CoreMotionMembers.h"
