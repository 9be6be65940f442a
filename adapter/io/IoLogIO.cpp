// IoLogInput and IoLogOutput as Python sees them (see zyraApiPython/IoLogIO.h).
#include "zyraApiPython/IoLogIO.h"

#include "log/LogBlocks.h"
#include "zyraApi/IoLogIO.h"

namespace zyraApiPython {

using namespace logblocks;

namespace {

// Copies the native address field by field into a Python-side IOAddress that is returned by value,
// so the caller gets a copy and not the native array slot.
IOAddress Copy(const zyraApi::IOAddress& native) {
    IOAddress a;
    a.byte = native.byte;
    a.bit = native.bit;
    a.size = native.size;
    return a;
}

// Converts the format type by its numeric value through int, so each native enumerator maps to the
// Python-side enumerator with the same number.
IOLogFormat Copy(const zyraApi::IOLogFormat& native) {
    IOLogFormat f;
    f.byte = native.byte;
    f.bit = native.bit;
    f.ioFormatType = static_cast<FormatType::T>(static_cast<int>(native.ioFormatType));
    return f;
}

// Writes a Python-side record into slot i of a fixed native array through the record's GetData. A
// null record is reported before the index is checked, and 0 means success.
template <typename Record, typename Native, int N>
int Store(Native (&list)[N], int i, Record* record) {
    if (!record) return ErrorCode::ArgumentIsNull;
    if (i < 0 || i >= N) return ErrorCode::ArgumentOutOfRange;
    record->GetData(&list[i]);
    return 0;
}

// Reads slot i of a fixed native array. Any index outside 0..N-1, such as -1 or N, yields a
// value-initialized Native instead of failing, so the getters return a zeroed record.
template <typename Native, int N>
Native At(const Native (&list)[N], int i) {
    return i >= 0 && i < N ? list[i] : Native{};
}

}  // namespace

// The four counts start at zero, and the native object made here is freed in the destructor.
IoLogInput::IoLogInput()
    : inputSize(0), outputSize(0), inputIOFormatCount(0), outputIOFormatCount(0),
      native_(new zyraApi::IoLogInput()) {}
IoLogInput::~IoLogInput() { delete native_; }
int IoLogInput::GetModuleId() { return native_->GetModuleId(); }

// Pushes the Python-side sizes and counts into the native object before handing it out, so the
// native side sees any values Python changed since the last call.
zyraApi::LogInput* IoLogInput::GetLogInput() {
    native_->inputSize = inputSize;
    native_->outputSize = outputSize;
    native_->inputIOFormatCount = inputIOFormatCount;
    native_->outputIOFormatCount = outputIOFormatCount;
    return native_;
}

// Goes through GetLogInput so the serialized data reflects the current Python-side sizes and
// counts.
PyObject* IoLogInput::GetInputData(unsigned int size) { return InputData(GetLogInput(), size); }

// The native sizes and counts are copied back into the Python-visible fields only on success. On
// failure those fields keep their previous values.
int IoLogInput::SetInputData(int moduleId, PyObject* data) {
    int result = SetInput(native_, moduleId, data);
    if (result == 0) {
        inputSize = native_->inputSize;
        outputSize = native_->outputSize;
        inputIOFormatCount = native_->inputIOFormatCount;
        outputIOFormatCount = native_->outputIOFormatCount;
    }
    return result;
}

// The address and format arrays are read and written directly on the native object, with no
// Python-side staging fields, unlike the sizes and counts.
IOAddress IoLogInput::GetInputIOAddress(int i) { return Copy(At(native_->inputIOAddress, i)); }
int IoLogInput::SetInputIOAddress(int i, IOAddress* a) { return Store(native_->inputIOAddress, i, a); }
IOAddress IoLogInput::GetOutputIOAddress(int i) { return Copy(At(native_->outputIOAddress, i)); }
int IoLogInput::SetOutputIOAddress(int i, IOAddress* a) {
    return Store(native_->outputIOAddress, i, a);
}
IOLogFormat IoLogInput::GetInputIOLogFormat(int i) { return Copy(At(native_->inputIOLogFormat, i)); }
int IoLogInput::SetInputIOLogFormat(int i, IOLogFormat* f) {
    return Store(native_->inputIOLogFormat, i, f);
}
IOLogFormat IoLogInput::GetOutputIOLogFormat(int i) {
    return Copy(At(native_->outputIOLogFormat, i));
}
int IoLogInput::SetOutputIOLogFormat(int i, IOLogFormat* f) {
    return Store(native_->outputIOLogFormat, i, f);
}

IoLogOutput::IoLogOutput() : native_(new zyraApi::IoLogOutput()) {}
IoLogOutput::~IoLogOutput() { delete native_; }
int IoLogOutput::GetModuleId() { return native_->GetModuleId(); }
zyraApi::LogOutput* IoLogOutput::Native() { return native_; }

int IoLogOutput::SetLogOutput(int moduleId, PyObject* inputData, PyObject* dataRegion,
                              unsigned int sampleSize, unsigned int sampleIndex,
                              unsigned int outputIndex) {
    return logblocks::SetOutput(GetLogOutput(), moduleId, inputData, dataRegion, sampleSize, sampleIndex,
                     outputIndex);
}

// An (i, j) pair that InRow rejects reads as 0 instead of failing.
unsigned char IoLogOutput::GetInput(int i, int j) { return InRow(i, j) ? native_->input[i][j] : 0; }
unsigned char IoLogOutput::GetOutput(int i, int j) {
    return InRow(i, j) ? native_->output[i][j] : 0;
}

// Returns ArgumentOutOfRange and leaves the array untouched when InRow rejects the pair.
int IoLogOutput::SetInput(int i, int j, unsigned char value) {
    if (!InRow(i, j)) return ErrorCode::ArgumentOutOfRange;
    native_->input[i][j] = value;
    return 0;
}

int IoLogOutput::SetOutput(int i, int j, unsigned char value) {
    if (!InRow(i, j)) return ErrorCode::ArgumentOutOfRange;
    native_->output[i][j] = value;
    return 0;
}

}  // namespace zyraApiPython
