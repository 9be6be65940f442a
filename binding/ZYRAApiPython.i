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

// ---- the modules ------------------------------------------------------------
// Generated from the module manifests (api/<module>/module.toml): per module,
// its enumerations, records, module class and member objects.
%include "modules.i"

// ---- the event input/output family of every module ----------------------------
%{
#include "zyraApiPython/Events.h"
%}
%include "zyraApiPython/EventRecords.h"
%include "zyraApiPython/Events.h"

// ---- log inputs and outputs of other modules --------------------------------
// After the log module: they derive from its LogInput and LogOutput.
%{
#include "zyraApiPython/IoLogIO.h"
#include "zyraApiPython/UserMemoryLogIO.h"
%}
%include "zyraApiPython/IoLogIO.h"
%include "zyraApiPython/UserMemoryLogIO.h"
