// The API-log operations of the Log adapter.
//
// A file of the reader is owned by one object only: the Python file object.
// OpenApiLogFile opens the file natively (the native checks and codes), moves
// the descriptor to a fresh one of its own and closes the native FILE, so the
// library keeps nothing that could be closed twice. Each GetApiLogData reads
// through a temporary unbuffered FILE on a duplicate of the object's
// descriptor: the duplicate shares the file position, so what the native
// reader leaves (the next record, or the same one after 1578) is the object's
// position too, and closing the duplicate leaves the object's descriptor open.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "zyraApi/Log.h"
#include "zyraApiPython/Log.h"

namespace zyraApiPython {

namespace {

char gTimestampResult[64];

// A temporary FILE on a duplicate of the object's descriptor; null when the
// object has no open descriptor.
FILE* ReaderOf(PyObject* file) {
    int fd = PyObject_AsFileDescriptor(file);
    if (fd < 0) {
        PyErr_Clear();
        return nullptr;
    }
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return nullptr;
    FILE* reader = fdopen(copy, "rb");
    if (!reader) {
        close(copy);
        return nullptr;
    }
    // Unbuffered: it reads no byte beyond what the reader asks for.
    setvbuf(reader, nullptr, _IONBF, 0);
    return reader;
}

}  // namespace

int Log::SetApiLog(const char* path) { return native_->SetApiLog(path, nullptr); }

int Log::SetApiLog(const char* path, ApiLogOptions* options) {
    if (!options) return ErrorCode::ArgumentIsNull;
    zyraApi::ApiLogOptions native;
    options->GetData(&native);
    return native_->SetApiLog(path, &native);
}

int Log::SetApiLog(const char* path, ApiLogOptions* options, unsigned int bufferSize) {
    if (!options) return ErrorCode::ArgumentIsNull;
    zyraApi::ApiLogOptions native;
    options->GetData(&native);
    return native_->SetApiLog(path, &native, bufferSize);
}

int Log::StartApiLog() { return native_->StartApiLog(); }
int Log::StopApiLog() { return native_->StopApiLog(); }

int Log::GetApiLogStatus(ApiLogStatus* status) {
    if (!status) return ErrorCode::ArgumentIsNull;
    zyraApi::ApiLogStatus native;
    int result = native_->GetApiLogStatus(&native);
    status->SetData(&native);
    return result;
}

PyObject* Log::OpenApiLogFile(const char* path) {
    FILE* opened = nullptr;
    int result = zyraApi::Log::OpenApiLogFile(path, &opened);
    if (result != 0) return Py_BuildValue("(iO)", result, Py_None);
    int fd = fcntl(fileno(opened), F_DUPFD_CLOEXEC, 0);
    zyraApi::Log::CloseApiLogFile(opened);
    if (fd < 0) return Py_BuildValue("(iO)", ErrorCode::ApiLogOpenFileFailed, Py_None);
    // buffering 0: a raw file object ("rb") with no read-ahead of its own;
    // closefd: the object closes the descriptor.
    PyObject* file = PyFile_FromFd(fd, path, "rb", 0, nullptr, nullptr, nullptr, 1);
    if (!file) {
        PyErr_Clear();
        close(fd);
        return Py_BuildValue("(iO)", ErrorCode::ApiLogOpenFileFailed, Py_None);
    }
    PyObject* pair = Py_BuildValue("(iN)", 0, file);
    return pair;
}

int Log::CloseApiLogFile(PyObject* file) {
    if (!file || file == Py_None) return ErrorCode::ArgumentIsNull;
    PyObject* done = PyObject_CallMethod(file, "close", nullptr);
    if (!done) {
        PyErr_Clear();
        return ErrorCode::ArgumentOutOfRange;
    }
    Py_DECREF(done);
    return 0;
}

int Log::GetApiLogData(PyObject* file, PyObject* buffer, unsigned int length) {
    return GetApiLogData(file, buffer, length, nullptr);
}

int Log::GetApiLogData(PyObject* file, PyObject* buffer, unsigned int length, ApiLogInfo* info) {
    if (!file || file == Py_None || !buffer || buffer == Py_None) return ErrorCode::ArgumentIsNull;
    if (length == 0 || !PyList_Check(buffer) ||
        PyList_Size(buffer) != static_cast<Py_ssize_t>(length))
        return ErrorCode::ArgumentOutOfRange;
    FILE* reader = ReaderOf(file);
    if (!reader) return ErrorCode::ArgumentOutOfRange;
    std::vector<uint8_t> bytes(length, 0);
    zyraApi::ApiLogInfo native;
    int result = zyraApi::Log::GetApiLogData(reader, bytes.data(), length, &native);
    std::fclose(reader);
    if (info) info->SetData(&native);
    if (result != 0) return result;
    size_t used = 32 + size_t{native.dataLen};
    for (size_t i = 0; i < used; ++i) {
        PyObject* value = PyLong_FromLong(bytes[i]);
        if (!value) {
            PyErr_Clear();
            return ErrorCode::ArgumentOutOfRange;
        }
        PyList_SetItem(buffer, static_cast<Py_ssize_t>(i), value);  // takes the reference
    }
    return 0;
}

const char* Log::TimestampToString(unsigned long long timestamp) {
    int result = zyraApi::Log::TimestampToString(timestamp, gTimestampResult,
                                                 sizeof gTimestampResult);
    if (result != 0)
        std::snprintf(gTimestampResult, sizeof gTimestampResult,
                      "TimestampToString failed :[%08x]", static_cast<unsigned>(result));
    return gTimestampResult;
}

}  // namespace zyraApiPython
