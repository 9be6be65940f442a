// Data blocks of the log input/output classes of every module between
// Python (bytes) and the native objects.
#ifndef ZYRA_ADAPTER_LOG_LOGBLOCKS_H
#define ZYRA_ADAPTER_LOG_LOGBLOCKS_H

#include <cstdint>
#include <vector>

#include "zyraApi/LogInputs.h"
#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/Python.h"

namespace zyraApiPython::logblocks {

constexpr unsigned int kMaxLogData = 32768;

// The bytes of a bytes-like object (bytes, bytearray); false for anything else.
inline bool ReadBytes(PyObject* object, std::vector<uint8_t>* bytes) {
    if (!object || object == Py_None) return false;
    Py_buffer view;
    if (PyObject_GetBuffer(object, &view, PyBUF_SIMPLE) != 0) {
        PyErr_Clear();
        return false;
    }
    const uint8_t* at = static_cast<const uint8_t*>(view.buf);
    bytes->assign(at, at + view.len);
    PyBuffer_Release(&view);
    return true;
}

// (result, data): GetInputData of a native input into at most size bytes
// (zeroed first; at most 32768).
inline PyObject* InputData(zyraApi::LogInput* native, unsigned int size) {
    std::vector<uint8_t> data(size > kMaxLogData ? kMaxLogData : size, 0);
    uint32_t dataSize = 0;
    int result = native->GetInputData(data.empty() ? nullptr : data.data(),
                                      static_cast<uint32_t>(data.size()), &dataSize);
    if (result == 0 && dataSize > data.size()) result = ErrorCode::ArgumentOutOfRange;
    return Py_BuildValue("(iy#)", result, reinterpret_cast<const char*>(data.data()),
                         static_cast<Py_ssize_t>(result == 0 ? dataSize : 0));
}

inline int SetInput(zyraApi::LogInput* native, int moduleId, PyObject* data) {
    std::vector<uint8_t> bytes;
    if (!ReadBytes(data, &bytes)) return ErrorCode::ArgumentIsNull;
    static const uint8_t kNone = 0;
    return native->SetInputData(moduleId, bytes.empty() ? &kNone : bytes.data(),
                                static_cast<uint32_t>(bytes.size()));
}

// SetLogOutput of a native output. The native decoder reads sample
// sampleIndex of sampleSize bytes from the region's start, and the input
// data the size says: a region that does not hold the sample is refused
// here (1555) before anything is read.
inline int SetOutput(zyraApi::LogOutput* native, int moduleId, PyObject* inputData,
                     PyObject* dataRegion, unsigned int sampleSize, unsigned int sampleIndex,
                     unsigned int outputIndex) {
    std::vector<uint8_t> input, region;
    if (!ReadBytes(inputData, &input) || !ReadBytes(dataRegion, &region))
        return ErrorCode::ArgumentIsNull;
    if ((uint64_t{sampleIndex} + 1) * sampleSize > region.size())
        return ErrorCode::ArgumentOutOfRange;
    static const uint8_t kNone = 0;
    return native->SetLogOutput(moduleId, input.empty() ? &kNone : input.data(),
                                static_cast<uint32_t>(input.size()),
                                region.empty() ? &kNone : region.data(), sampleSize, sampleIndex,
                                outputIndex);
}

// Element j of row i of an array [100][128]: inside or not.
inline bool InRow(int i, int j) {
    return i >= 0 && i < constants::maxLogOutputDataSize && j >= 0 && j < 128;
}

}  // namespace zyraApiPython::logblocks

#endif
