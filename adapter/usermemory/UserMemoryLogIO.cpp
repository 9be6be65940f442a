// UserMemoryLogInput and UserMemoryLogOutput as Python sees them (see
// zyraApiPython/UserMemoryLogIO.h).
#include "zyraApiPython/UserMemoryLogIO.h"

#include "log/LogBlocks.h"
#include "zyraApi/UserMemoryLogIO.h"

namespace zyraApiPython {

using namespace logblocks;

namespace {
// Index bounds for the address and format tables; an index outside them is refused by the setters
// or answered with a default value by the getters.
constexpr int kAddresses = constants::maxUserMemoryLogAddressSize;
constexpr int kFormats = constants::maxUserMemoryLogFormatSize;
}  // namespace

// The two counts live in the adapter and start at 0; they reach the native object only through
// GetLogInput.
UserMemoryLogInput::UserMemoryLogInput()
    : mAddressSize(0), mFormatCount(0), native_(new zyraApi::UserMemoryLogInput()) {}
UserMemoryLogInput::~UserMemoryLogInput() { delete native_; }
int UserMemoryLogInput::GetModuleId() { return native_->GetModuleId(); }

// Copies the adapter's counts into the native object before handing it out, so any encoding
// through this pointer sees the current values.
zyraApi::LogInput* UserMemoryLogInput::GetLogInput() {
    native_->mAddressSize = mAddressSize;
    native_->mFormatCount = mFormatCount;
    return native_;
}

PyObject* UserMemoryLogInput::GetInputData(unsigned int size) {
    return InputData(GetLogInput(), size);
}

int UserMemoryLogInput::SetInputData(int moduleId, PyObject* data) {
    // Decoding goes straight into native_; only on success are its counts copied back, so a failed
    // call leaves the adapter's counts as they were.
    int result = SetInput(native_, moduleId, data);
    if (result == 0) {
        mAddressSize = native_->mAddressSize;
        mFormatCount = native_->mFormatCount;
    }
    return result;
}

MAddress UserMemoryLogInput::GetMAddress(int i) {
    MAddress a;
    // An out-of-range index yields a default MAddress, with no error code to tell it apart from a
    // real entry.
    if (i < 0 || i >= kAddresses) return a;
    a.byte = native_->mAddress[i].byte;
    a.bit = native_->mAddress[i].bit;
    a.size = native_->mAddress[i].size;
    return a;
}

int UserMemoryLogInput::SetMAddress(int i, MAddress* address) {
    // The null check comes first, so a null address with a bad index reports ArgumentIsNull.
    if (!address) return ErrorCode::ArgumentIsNull;
    if (i < 0 || i >= kAddresses) return ErrorCode::ArgumentOutOfRange;
    address->GetData(&native_->mAddress[i]);
    return 0;
}

MLogFormat UserMemoryLogInput::GetMLogFormat(int i) {
    MLogFormat f;
    if (i < 0 || i >= kFormats) return f;
    f.byte = native_->mLogFormat[i].byte;
    f.bit = native_->mLogFormat[i].bit;
    f.mFormatType = static_cast<FormatType::T>(static_cast<int>(native_->mLogFormat[i].mFormatType));
    return f;
}

int UserMemoryLogInput::SetMLogFormat(int i, MLogFormat* format) {
    if (!format) return ErrorCode::ArgumentIsNull;
    if (i < 0 || i >= kFormats) return ErrorCode::ArgumentOutOfRange;
    format->GetData(&native_->mLogFormat[i]);
    return 0;
}

UserMemoryLogOutput::UserMemoryLogOutput() : native_(new zyraApi::UserMemoryLogOutput()) {}
UserMemoryLogOutput::~UserMemoryLogOutput() { delete native_; }
int UserMemoryLogOutput::GetModuleId() { return native_->GetModuleId(); }
zyraApi::LogOutput* UserMemoryLogOutput::Native() { return native_; }

int UserMemoryLogOutput::SetLogOutput(int moduleId, PyObject* inputData, PyObject* dataRegion,
                                      unsigned int sampleSize, unsigned int sampleIndex,
                                      unsigned int outputIndex) {
    // SetOutput refuses a region too short for the sample: sampleSize 16 with sampleIndex 2 needs
    // at least (2 + 1) × 16 = 48 bytes.
    return logblocks::SetOutput(GetLogOutput(), moduleId, inputData, dataRegion, sampleSize, sampleIndex,
                     outputIndex);
}

unsigned char UserMemoryLogOutput::GetData(int i, int j) {
    // Outside the array the answer is 0, the same as a stored zero.
    return InRow(i, j) ? native_->data[i][j] : 0;
}

int UserMemoryLogOutput::SetData(int i, int j, unsigned char value) {
    if (!InRow(i, j)) return ErrorCode::ArgumentOutOfRange;
    native_->data[i][j] = value;
    return 0;
}

}  // namespace zyraApiPython
