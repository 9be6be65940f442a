// The CoreMotion adapter: owns the native object and the seven members
// (created by CreateMembers, generated from the module's manifest).
#include "zyraApiPython/CoreMotion.h"

#include <cstdio>
#include <vector>

#include "ErrorText.h"
#include "zyraApiPython/PyLists.h"
#include "StatusDecoder.h"
#include "zyraApi/CoreMotion.h"

namespace zyraApiPython {

namespace {
// Text handed to Python; shared by all callers.
char gErrorMessage[1024];
char gErrorResult[1024];
// As large as the narrow layer's work buffer, so that a long record (a
// 128-entry start, a 128-axis parameter answer) comes back as its text.
char gApiLogResult[131072];
}  // namespace

CoreMotion::CoreMotion() : native_(new zyraApi::CoreMotion()) { CreateMembers(); }

CoreMotion::CoreMotion(ZYRAApi* api)
    : native_(new zyraApi::CoreMotion(api ? api->GetZYRAApiHand() : nullptr)) {
    CreateMembers();
}

// The members this object created are deleted here, whatever the public
// pointers hold now: a pointer set from Python may be another module's member
// (deleting it here would free it twice), and the one it replaced stays valid
// for anyone who still holds it. An object taken over from Python is left to
// the process (members hold nothing but their back pointer).
CoreMotion::~CoreMotion() {
    DeleteMembers();
    delete native_;
}

PyObject* CoreMotion::GetLibVersion() {
    zyraApi::ApiVersion version{};
    int result = zyraApi::CoreMotion::GetLibVersion(&version);
    return Py_BuildValue("(iiiii)", result, version.major, version.minor, version.revision,
                         version.fix);
}

bool CoreMotion::IsDeviceValid() { return native_->IsDeviceValid(); }

PyObject* CoreMotion::GetVersion() {
    int32_t major = 0, minor = 0, revision = 0, fix = 0;
    int result = native_->GetVersion(&major, &minor, &revision, &fix);
    return Py_BuildValue("(iiiii)", result, major, minor, revision, fix);
}

int CoreMotion::GetStatus(CoreMotionStatus* status) {
    if (!status) return ErrorCode::ArgumentIsNull;
    // Decoded straight into the record Python holds: the same decoder as the
    // native GetStatus, without a native record and a copy in between.
    const uint8_t* image = nullptr;
    const uint8_t* region = nullptr;
    int result = native_->ReadStatusImages(&image, &region);
    if (result != 0) {
        *status = CoreMotionStatus();
        return result;
    }
    zyraApi::coremotion::DecodeStatus(image, region, status);
    return 0;
}

const char* CoreMotion::ErrorToString(int errorCode) {
    int result = zyraApi::CoreMotion::ErrorToString(errorCode, gErrorMessage, sizeof gErrorMessage);
    return FormatErrorText(errorCode, result, gErrorMessage, gErrorResult, sizeof gErrorResult);
}

const char* CoreMotion::ApiLogToString(PyObject* record, int length) {
    return ApiLogText(&zyraApi::CoreMotion::ApiLogToString, record, length, gApiLogResult,
                      sizeof gApiLogResult);
}

int CoreMotion::ClearVibrationStatus(int axis) { return native_->ClearVibrationStatus(axis); }

int CoreMotion::ClearVibrationStatus_AxisSel(AxisSelection* axes) {
    if (!axes) return ErrorCode::ArgumentIsNull;
    zyraApi::AxisSelection native;
    axes->GetData(&native);
    return native_->ClearVibrationStatus(&native);
}

int CoreMotion::ExecEStop(EStopLevel::T level) {
    return native_->ExecEStop(static_cast<zyraApi::EStopLevel::T>(static_cast<int>(level)));
}

int CoreMotion::ReleaseEStop() { return native_->ReleaseEStop(); }

int CoreMotion::TriggerFlightRecorder() { return native_->TriggerFlightRecorder(); }

int CoreMotion::ResetFlightRecorder() { return native_->ResetFlightRecorder(); }

}  // namespace zyraApiPython
