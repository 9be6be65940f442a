// The Log adapter and the log input/output family as Python sees them.
#include "zyraApiPython/Log.h"

#include <string>
#include <vector>

#include "ErrorText.h"
#include "log/LogBlocks.h"
#include "zyraApi/CoreMotionLogIO.h"
#include "zyraApi/Log.h"
#include "zyraApi/LogInputs.h"
#include "zyraApiPython/PyLists.h"

namespace zyraApiPython {

namespace {

// Shared result buffers. Each string-returning method overwrites its own buffer, so a returned
// pointer stays valid only until the next call of that method.
char gErrorMessage[1024];
char gErrorResult[1024];
char gApiLogResult[1024];

using logblocks::InputData;
using logblocks::SetInput;

// Converts a Python list of count wrapped records into native structs through lists::ReadNative. A
// nonzero return is an error code that callers pass straight back.
template <typename Record, typename Native>
int ReadList(PyObject* list, int count, const char* name, const char* swigType,
             std::vector<Native>* natives) {
    return lists::ReadNative<Record, Native>(list, count, name, swigType, natives);
}

}  // namespace

// ---- LogOutput --------------------------------------------------------------

unsigned long long LogOutput::GetCycleCounter(int i) {
    // An index outside 0..maxLogOutputDataSize-1 reads as 0 rather than failing.
    if (i < 0 || i >= constants::maxLogOutputDataSize) return 0;
    return Native()->cycleCounter[i];
}

int LogOutput::SetCycleCounter(int i, unsigned long long value) {
    if (i < 0 || i >= constants::maxLogOutputDataSize) return ErrorCode::ArgumentOutOfRange;
    Native()->cycleCounter[i] = value;
    return 0;
}

// Copies the Python-side count and overflow flag into the native output before returning it. Any
// nonzero overflowFlag becomes true; for example, 2 becomes true.
zyraApi::LogOutput* LogOutput::GetLogOutput() {
    zyraApi::LogOutput* native = Native();
    native->count = count;
    native->overflowFlag = overflowFlag != 0;
    return native;
}

// ---- LogApiLogInput / LogApiLogOutput -------------------------------------------

LogApiLogInput::LogApiLogInput() : type(LogInputType::CycleCounter), native_(new zyraApi::LogApiLogInput()) {}
// Both constructors allocate the native input, which the destructor frees. The default constructor
// starts with CycleCounter.
LogApiLogInput::LogApiLogInput(LogInputType::T t) : type(t), native_(new zyraApi::LogApiLogInput()) {}
LogApiLogInput::~LogApiLogInput() { delete native_; }
int LogApiLogInput::GetModuleId() { return native_->GetModuleId(); }

// The type enum is converted by numeric value through int, so Python-side and native enumerators
// are matched by number, not by name.
zyraApi::LogInput* LogApiLogInput::GetLogInput() {
    native_->type = static_cast<zyraApi::LogInputType::T>(static_cast<int>(type));
    return native_;
}

PyObject* LogApiLogInput::GetInputData(unsigned int size) { return InputData(GetLogInput(), size); }

// The type is read back only when SetInput succeeds, so a failed parse leaves the Python-side type
// unchanged.
int LogApiLogInput::SetInputData(int moduleId, PyObject* data) {
    int result = SetInput(native_, moduleId, data);
    if (result == 0) type = static_cast<LogInputType::T>(static_cast<int>(native_->type));
    return result;
}

LogApiLogOutput::LogApiLogOutput() : native_(new zyraApi::LogApiLogOutput()) {}
LogApiLogOutput::~LogApiLogOutput() { delete native_; }
int LogApiLogOutput::GetModuleId() { return native_->GetModuleId(); }
zyraApi::LogOutput* LogApiLogOutput::Native() { return native_; }

// GetLogOutput runs first, so the count and overflow flag set from Python are already in the
// native object that SetOutput fills.
int LogApiLogOutput::SetLogOutput(int moduleId, PyObject* inputData, PyObject* dataRegion,
                                  unsigned int sampleSize, unsigned int sampleIndex,
                                  unsigned int outputIndex) {
    return logblocks::SetOutput(GetLogOutput(), moduleId, inputData, dataRegion, sampleSize, sampleIndex,
                     outputIndex);
}

// ---- CoreMotionLogInput / CoreMotionLogOutput ----------------------------------

CoreMotionLogInput::CoreMotionLogInput() : native_(new zyraApi::CoreMotionLogInput()) {}
CoreMotionLogInput::~CoreMotionLogInput() { delete native_; }
int CoreMotionLogInput::GetModuleId() { return native_->GetModuleId(); }

// Copies the axis selection and options into the native input, so data built from it uses the
// current Python-side values.
zyraApi::LogInput* CoreMotionLogInput::GetLogInput() {
    axisSelection.GetData(&native_->axisSelection);
    axisOptions.GetData(&native_->axisOptions);
    return native_;
}

PyObject* CoreMotionLogInput::GetInputData(unsigned int size) {
    return InputData(GetLogInput(), size);
}

// On success, the parsed selection and options are copied back to the Python-side members. On
// failure, they keep their old values.
int CoreMotionLogInput::SetInputData(int moduleId, PyObject* data) {
    int result = SetInput(native_, moduleId, data);
    if (result == 0) {
        axisSelection.SetData(&native_->axisSelection);
        axisOptions.SetData(&native_->axisOptions);
    }
    return result;
}

CoreMotionLogOutput::CoreMotionLogOutput() : native_(new zyraApi::CoreMotionLogOutput()) {}
CoreMotionLogOutput::~CoreMotionLogOutput() { delete native_; }
int CoreMotionLogOutput::GetModuleId() { return native_->GetModuleId(); }
zyraApi::LogOutput* CoreMotionLogOutput::Native() { return native_; }

int CoreMotionLogOutput::SetLogOutput(int moduleId, PyObject* inputData, PyObject* dataRegion,
                                      unsigned int sampleSize, unsigned int sampleIndex,
                                      unsigned int outputIndex) {
    return logblocks::SetOutput(GetLogOutput(), moduleId, inputData, dataRegion, sampleSize, sampleIndex,
                     outputIndex);
}

// An output or axis index out of range returns a default-constructed record rather than an error
// code.
CoreMotionAxisLogOutput CoreMotionLogOutput::GetAxisData(int outputIndex, int axisIndex) {
    CoreMotionAxisLogOutput copy;
    if (outputIndex < 0 || outputIndex >= constants::maxLogOutputDataSize || axisIndex < 0 ||
        axisIndex >= constants::maxAxes)
        return copy;
    copy.SetData(&native_->axisData[outputIndex][axisIndex]);
    return copy;
}

// Null is checked before range, so a null record with bad indices reports ArgumentIsNull.
int CoreMotionLogOutput::SetAxisData(int outputIndex, int axisIndex, CoreMotionAxisLogOutput* data) {
    if (!data) return ErrorCode::ArgumentIsNull;
    if (outputIndex < 0 || outputIndex >= constants::maxLogOutputDataSize || axisIndex < 0 ||
        axisIndex >= constants::maxAxes)
        return ErrorCode::ArgumentOutOfRange;
    data->GetData(&native_->axisData[outputIndex][axisIndex]);
    return 0;
}

// ---- LogOutputs ---------------------------------------------------------------

LogOutputs::LogOutputs(int size) : outputs_(size > 0 ? static_cast<size_t>(size) : 0, nullptr) {}
// The vector is sized once at construction. A zero or negative size gives an empty list, and every
// slot starts null. SetOutput stores the pointer as given, and GetOutput returns null both for
// unset slots and for out-of-range indices.
int LogOutputs::GetSize() { return static_cast<int>(outputs_.size()); }

int LogOutputs::SetOutput(int i, LogOutput* output) {
    if (i < 0 || static_cast<size_t>(i) >= outputs_.size()) return ErrorCode::ArgumentOutOfRange;
    outputs_[static_cast<size_t>(i)] = output;
    return 0;
}

LogOutput* LogOutputs::GetOutput(int i) {
    if (i < 0 || static_cast<size_t>(i) >= outputs_.size()) return nullptr;
    return outputs_[static_cast<size_t>(i)];
}

// ---- Log ------------------------------------------------------------------------

Log::Log() : native_(new zyraApi::Log()) { CreateMembers(); }

// A null api gives the native log a null handle rather than failing here.
Log::Log(ZYRAApi* api) : native_(new zyraApi::Log(api ? api->GetZYRAApiHand() : nullptr)) {
    CreateMembers();
}

Log::~Log() {
    DeleteMembers();
    delete native_;
}

// The version struct is zero-initialized, so on failure the tuple is (code, 0, 0, 0, 0). The
// result code is always the first element.
PyObject* Log::GetLibVersion() {
    zyraApi::ApiVersion version{};
    int result = zyraApi::Log::GetLibVersion(&version);
    return Py_BuildValue("(iiiii)", result, version.major, version.minor, version.revision,
                         version.fix);
}

bool Log::IsDeviceValid() { return native_->IsDeviceValid(); }

// Same tuple shape as GetLibVersion, but read from this instance's native log. The zeros remain
// when the native call does not fill them.
PyObject* Log::GetVersion() {
    int32_t major = 0, minor = 0, revision = 0, fix = 0;
    int result = native_->GetVersion(&major, &minor, &revision, &fix);
    return Py_BuildValue("(iiiii)", result, major, minor, revision, fix);
}

// The shorter overloads fill the missing trailing arguments with 4 and 9 (arg8, arg9), then all go
// through the nine-argument form.
int Log::SetLog(unsigned int channel, const char* path, unsigned int arg3, unsigned int arg4,
                AxisSelection* axes, LogOptions* options, unsigned int arg7) {
    return SetLog(channel, path, arg3, arg4, axes, options, arg7, 4, 9);
}

int Log::SetLog(unsigned int channel, const char* path, unsigned int arg3, unsigned int arg4,
                AxisSelection* axes, LogOptions* options, unsigned int arg7, unsigned int arg8) {
    return SetLog(channel, path, arg3, arg4, axes, options, arg7, arg8, 9);
}

// All three pointers are required. The Python-side records are copied into local native structs
// that live only for the duration of the call.
int Log::SetLog(unsigned int channel, const char* path, unsigned int arg3, unsigned int arg4,
                AxisSelection* axes, LogOptions* options, unsigned int arg7, unsigned int arg8,
                unsigned int arg9) {
    if (!path || !axes || !options) return ErrorCode::ArgumentIsNull;
    zyraApi::AxisSelection nativeAxes;
    axes->GetData(&nativeAxes);
    zyraApi::LogOptions nativeOptions;
    options->GetData(&nativeOptions);
    return native_->SetLog(channel, path, arg3, arg4, &nativeAxes, &nativeOptions, arg7, arg8, arg9);
}

// The input list is read before the output list, so an error in the inputs returns without reading
// the outputs. The native call receives the converted vectors and their actual sizes.
int Log::SetIOLog(unsigned int channel, PyObject* inputs, int inputCount, PyObject* outputs,
                  int outputCount) {
    std::vector<zyraApi::IOAddress> in, out;
    if (int r = ReadList<IOAddress>(inputs, inputCount, "IOAddress", "zyraApiPython::IOAddress *", &in))
        return r;
    if (int r = ReadList<IOAddress>(outputs, outputCount, "IOAddress", "zyraApiPython::IOAddress *", &out))
        return r;
    return native_->SetIOLog(channel, in.data(), static_cast<uint32_t>(in.size()), out.data(),
                             static_cast<uint32_t>(out.size()));
}

// Same two-list conversion as SetIOLog, using IOLogFormat records.
int Log::SetIOLogFormat(unsigned int channel, PyObject* inputs, int inputCount, PyObject* outputs,
                        int outputCount) {
    std::vector<zyraApi::IOLogFormat> in, out;
    if (int r = ReadList<IOLogFormat>(inputs, inputCount, "IOLogFormat",
                                      "zyraApiPython::IOLogFormat *", &in))
        return r;
    if (int r = ReadList<IOLogFormat>(outputs, outputCount, "IOLogFormat",
                                      "zyraApiPython::IOLogFormat *", &out))
        return r;
    return native_->SetIOLogFormat(channel, in.data(), static_cast<uint32_t>(in.size()), out.data(),
                                   static_cast<uint32_t>(out.size()));
}

// Same list conversion as SetIOLog, with a single list.
int Log::SetMLog(unsigned int channel, PyObject* addresses, int count) {
    std::vector<zyraApi::MAddress> entries;
    if (int r = ReadList<MAddress>(addresses, count, "MAddress", "zyraApiPython::MAddress *", &entries))
        return r;
    return native_->SetMLog(channel, entries.data(), static_cast<uint32_t>(entries.size()));
}

int Log::SetMLogFormat(unsigned int channel, PyObject* formats, int count) {
    std::vector<zyraApi::MLogFormat> entries;
    if (int r = ReadList<MLogFormat>(formats, count, "MLogFormat", "zyraApiPython::MLogFormat *",
                                     &entries))
        return r;
    return native_->SetMLogFormat(channel, entries.data(), static_cast<uint32_t>(entries.size()));
}

// GetLogInput first pushes the input's Python-side fields into its native object. The log receives
// that object, which the input still owns and frees in its destructor.
int Log::SetCustomLog(unsigned int channel, LogInput* input) {
    if (!input) return ErrorCode::ArgumentIsNull;
    return native_->SetCustomLog(channel, input->GetLogInput());
}

// count must be positive and equal the list length. For example, count 3 with a two-item list
// gives ArgumentOutOfRange.
int Log::SetLogHeader(unsigned int channel, PyObject* lines, int count) {
    if (!lines || lines == Py_None) return ErrorCode::ArgumentIsNull;
    if (count <= 0 || !PyList_Check(lines) || PyList_Size(lines) != count)
        return ErrorCode::ArgumentOutOfRange;
    std::vector<std::string> texts;
    // Each item must be a str, and its UTF-8 bytes are copied into texts. A non-string item or a
    // failed encoding clears the Python error and returns ArgumentOutOfRange.
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PyList_GetItem(lines, i);
        Py_ssize_t size = 0;
        const char* utf8 = PyUnicode_Check(item) ? PyUnicode_AsUTF8AndSize(item, &size) : nullptr;
        if (!utf8) {
            PyErr_Clear();
            return ErrorCode::ArgumentOutOfRange;
        }
        texts.emplace_back(utf8, static_cast<size_t>(size));
    }
    // Pointers are taken only after texts stops growing. A reallocation during emplace_back may
    // move the strings and invalidate c_str pointers taken earlier.
    std::vector<const char*> pointers;
    for (const std::string& text : texts) pointers.push_back(text.c_str());
    return native_->SetLogHeader(channel, pointers.data(), static_cast<uint32_t>(pointers.size()));
}

int Log::SetLogOption(unsigned int channel, LogChannelOptions* options) {
    if (!options) return ErrorCode::ArgumentIsNull;
    zyraApi::LogChannelOptions native;
    options->GetData(&native);
    return native_->SetLogOption(channel, &native);
}

// The caller's options are copied in first, so the native query starts from them. The result is
// copied back even when the call fails.
int Log::GetLogOption(unsigned int channel, LogChannelOptions* options) {
    if (!options) return ErrorCode::ArgumentIsNull;
    zyraApi::LogChannelOptions native;
    options->GetData(&native);
    int result = native_->GetLogOption(channel, &native);
    options->SetData(&native);
    return result;
}

int Log::SetLogFilePath(unsigned int channel, LogFilePathA* path) {
    if (!path) return ErrorCode::ArgumentIsNull;
    zyraApi::LogFilePathA native;
    path->GetData(&native);
    return native_->SetLogFilePath(channel, &native);
}

// Same in-then-out copy as GetLogOption: the path is copied in before the call and back out
// whatever the result.
int Log::GetLogFilePath(unsigned int channel, LogFilePathA* path) {
    if (!path) return ErrorCode::ArgumentIsNull;
    zyraApi::LogFilePathA native;
    path->GetData(&native);
    int result = native_->GetLogFilePath(channel, &native);
    path->SetData(&native);
    return result;
}

int Log::StartLog(unsigned int channel) { return native_->StartLog(channel); }
int Log::StopLog(unsigned int channel) { return native_->StopLog(channel); }
int Log::ResetLog(unsigned int channel) { return native_->ResetLog(channel); }

// Status is copied back whatever the result, so on failure it holds whatever the native call left
// in the local struct.
int Log::GetLogStatus(unsigned int channel, LogStatus* status) {
    if (!status) return ErrorCode::ArgumentIsNull;
    zyraApi::LogStatus native;
    int result = native_->GetLogStatus(channel, &native);
    status->SetData(&native);
    return result;
}

// Same copy-back-on-any-result pattern as GetLogStatus, using the detailed status struct.
int Log::GetDetailLogStatus(unsigned int channel, DetailLogStatus* status) {
    if (!status) return ErrorCode::ArgumentIsNull;
    zyraApi::DetailLogStatus native;
    int result = native_->GetDetailLogStatus(channel, &native);
    status->SetData(&native);
    return result;
}

// The native message goes into gErrorMessage. FormatErrorText then builds the returned text from
// the code, the native result and that message, writing it into gErrorResult.
const char* Log::ErrorToString(int errorCode) {
    int result = zyraApi::Log::ErrorToString(errorCode, gErrorMessage, sizeof gErrorMessage);
    return FormatErrorText(errorCode, result, gErrorMessage, gErrorResult, sizeof gErrorResult);
}

// Hands the native formatter and the Python record list to ApiLogText, which writes the text into
// gApiLogResult. The next call overwrites that text.
const char* Log::ApiLogToString(PyObject* record, int length) {
    return ApiLogText(&zyraApi::Log::ApiLogToString, record, length, gApiLogResult,
                      sizeof gApiLogResult);
}

}  // namespace zyraApiPython
