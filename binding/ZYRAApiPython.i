// The Python binding: wraps the adapter layer (include/zyraApiPython) as the
// extension module _ZYRAApiPython and its proxy module ZYRAApiPython.
%module(package="ZYRAApiPython") ZYRAApiPython

%include "runtime.i"

%{
#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/EngineRecords.h"
#include "zyraApiPython/ZYRAApi.h"
%}

// ---- helper arrays and pointer boxes ---------------------------------------
%include "helpers.i"

// ---- common types -----------------------------------------------------------
%include "zyraApiPython/CommonEnums.h"

// ---- engine records ---------------------------------------------------------
%include "zyraApiPython/EngineRecords.h"

// ---- the device object ------------------------------------------------------
%include "zyraApiPython/ZYRAApi.h"
