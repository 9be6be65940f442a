// The log module as Python sees it: the Log object (file logs of engine
// module 11) and the polymorphic log input/output family. The bases cannot
// be created; every call on an object runs the native operation of its
// concrete class (no directors: a Python subclass does not replace it).
// Data blocks cross as bytes.
#ifndef ZYRA_ADAPTER_LOG_H
#define ZYRA_ADAPTER_LOG_H

#include "zyraApiPython/AxisSelectionRecord.h"
#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/LogEnums.h"
#include "zyraApiPython/LogModule.h"
#include "zyraApiPython/LogRecords.h"
#include "zyraApiPython/Python.h"
#include "zyraApiPython/ZYRAApi.h"

#ifndef SWIG
#include <vector>
#endif

namespace zyraApi {
class Log;
class LogInput;
class LogOutput;
class LogApiLogInput;
class LogApiLogOutput;
class CoreMotionLogInput;
class CoreMotionLogOutput;
}  // namespace zyraApi

namespace zyraApiPython {

class LogInput {
public:
    virtual ~LogInput() {}
    virtual int GetModuleId() = 0;
    // (result, data): the module's log input data, at most size bytes.
    virtual PyObject* GetInputData(unsigned int size) = 0;
    // Rebuilds the object from a data block (bytes).
    virtual int SetInputData(int moduleId, PyObject* data) = 0;
#ifndef SWIG
    // The native object with the fields of this one.
    virtual zyraApi::LogInput* GetLogInput() = 0;
#endif
};

class LogOutput {
public:
    virtual ~LogOutput() {}
    virtual int GetModuleId() = 0;
    // Decodes sample sampleIndex of dataRegion (bytes) into position
    // outputIndex; inputData is the module's stored log input data (bytes).
    virtual int SetLogOutput(int moduleId, PyObject* inputData, PyObject* dataRegion,
                             unsigned int sampleSize, unsigned int sampleIndex,
                             unsigned int outputIndex) = 0;
    // The cycle counter of sample position i (0..99): 0 outside.
    unsigned long long GetCycleCounter(int i);
    // 0, or 1555 outside 0..99 (nothing changes).
    int SetCycleCounter(int i, unsigned long long value);

    unsigned int count;
    int overflowFlag;
#ifndef SWIG
    // The native object with the base fields of this one.
    zyraApi::LogOutput* GetLogOutput();

protected:
    LogOutput() : count(0), overflowFlag(0) {}
    virtual zyraApi::LogOutput* Native() = 0;
#endif
};

class LogApiLogInput : public LogInput {
public:
    LogApiLogInput();
    LogApiLogInput(LogInputType::T type);
    ~LogApiLogInput() override;
    int GetModuleId() override;
    PyObject* GetInputData(unsigned int size) override;
    int SetInputData(int moduleId, PyObject* data) override;

    LogInputType::T type;
#ifndef SWIG
    LogApiLogInput(const LogApiLogInput&) = delete;
    LogApiLogInput& operator=(const LogApiLogInput&) = delete;
    zyraApi::LogInput* GetLogInput() override;

private:
    zyraApi::LogApiLogInput* native_;
#endif
};

class LogApiLogOutput : public LogOutput {
public:
    LogApiLogOutput();
    ~LogApiLogOutput() override;
    int GetModuleId() override;
    int SetLogOutput(int moduleId, PyObject* inputData, PyObject* dataRegion,
                     unsigned int sampleSize, unsigned int sampleIndex,
                     unsigned int outputIndex) override;
#ifndef SWIG
    LogApiLogOutput(const LogApiLogOutput&) = delete;
    LogApiLogOutput& operator=(const LogApiLogOutput&) = delete;

protected:
    zyraApi::LogOutput* Native() override;

private:
    zyraApi::LogApiLogOutput* native_;
#endif
};

class CoreMotionLogInput : public LogInput {
public:
    CoreMotionLogInput();
    ~CoreMotionLogInput() override;
    int GetModuleId() override;
    PyObject* GetInputData(unsigned int size) override;
    int SetInputData(int moduleId, PyObject* data) override;

    AxisSelection axisSelection;
    CoreMotionAxisLogInput axisOptions;
#ifndef SWIG
    CoreMotionLogInput(const CoreMotionLogInput&) = delete;
    CoreMotionLogInput& operator=(const CoreMotionLogInput&) = delete;
    zyraApi::LogInput* GetLogInput() override;

private:
    zyraApi::CoreMotionLogInput* native_;
#endif
};

class CoreMotionLogOutput : public LogOutput {
public:
    CoreMotionLogOutput();
    ~CoreMotionLogOutput() override;
    int GetModuleId() override;
    int SetLogOutput(int moduleId, PyObject* inputData, PyObject* dataRegion,
                     unsigned int sampleSize, unsigned int sampleIndex,
                     unsigned int outputIndex) override;
    // A copy of axisData[outputIndex][axisIndex]; all zero outside 0..99, 0..127.
    CoreMotionAxisLogOutput GetAxisData(int outputIndex, int axisIndex);
    // 0, or 1555 outside the ranges (nothing changes); 1556 for None.
    int SetAxisData(int outputIndex, int axisIndex, CoreMotionAxisLogOutput* data);
#ifndef SWIG
    CoreMotionLogOutput(const CoreMotionLogOutput&) = delete;
    CoreMotionLogOutput& operator=(const CoreMotionLogOutput&) = delete;

protected:
    zyraApi::LogOutput* Native() override;

private:
    zyraApi::CoreMotionLogOutput* native_;
#endif
};

// A list of log outputs (borrowed) for the reads that fill several at once.
class LogOutputs {
public:
    LogOutputs(int size);
    int GetSize();
    // 0, or 1555 outside 0..size-1.
    int SetOutput(int i, LogOutput* output);
    // The output at i, or None.
    LogOutput* GetOutput(int i);
#ifndef SWIG
private:
    std::vector<LogOutput*> outputs_;
#endif
};

class Log {
public:
    // Creates and owns its own device on an engine that already runs.
    Log();
    // Works through the device of api, which must outlive this object.
    Log(ZYRAApi* api);
    ~Log();

    ZYRA_PY_LOG_MEMBERS()

    // (0, 3, 6, 0, 0): result, major, minor, revision, fix.
    static PyObject* GetLibVersion();
    bool IsDeviceValid();
    // (result, major, minor, revision, fix) of engine module 11.
    PyObject* GetVersion();

    int SetLog(unsigned int channel, const char* path, unsigned int arg3, unsigned int arg4,
               AxisSelection* axes, LogOptions* options, unsigned int arg7);
    int SetLog(unsigned int channel, const char* path, unsigned int arg3, unsigned int arg4,
               AxisSelection* axes, LogOptions* options, unsigned int arg7, unsigned int arg8);
    int SetLog(unsigned int channel, const char* path, unsigned int arg3, unsigned int arg4,
               AxisSelection* axes, LogOptions* options, unsigned int arg7, unsigned int arg8,
               unsigned int arg9);
    // Lists of exactly count IOAddress / IOLogFormat / MAddress / MLogFormat.
    int SetIOLog(unsigned int channel, PyObject* inputs, int inputCount, PyObject* outputs,
                 int outputCount);
    int SetIOLogFormat(unsigned int channel, PyObject* inputs, int inputCount, PyObject* outputs,
                       int outputCount);
    int SetMLog(unsigned int channel, PyObject* addresses, int count);
    int SetMLogFormat(unsigned int channel, PyObject* formats, int count);
    int SetCustomLog(unsigned int channel, LogInput* input);
    // A list of exactly count str lines.
    int SetLogHeader(unsigned int channel, PyObject* lines, int count);
    int SetLogOption(unsigned int channel, LogChannelOptions* options);
    int GetLogOption(unsigned int channel, LogChannelOptions* options);
    int SetLogFilePath(unsigned int channel, LogFilePathA* path);
    int GetLogFilePath(unsigned int channel, LogFilePathA* path);
    int StartLog(unsigned int channel);
    int StopLog(unsigned int channel);
    int ResetLog(unsigned int channel);
    int GetLogStatus(unsigned int channel, LogStatus* status);
    int GetDetailLogStatus(unsigned int channel, DetailLogStatus* status);

    // The API log, recorded by the device library. Forms (path), (path,
    // options) and (path, options, bufferSize); a None options gives 1556.
    int SetApiLog(const char* path);
    int SetApiLog(const char* path, ApiLogOptions* options);
    int SetApiLog(const char* path, ApiLogOptions* options, unsigned int bufferSize);
    int StartApiLog();
    int StopApiLog();
    int GetApiLogStatus(ApiLogStatus* status);

    // Reading an API-log file. OpenApiLogFile gives (result, file): file is
    // an unbuffered Python file object ("rb") that alone owns the file's
    // descriptor (None on failure), so its position is the reader's.
    static PyObject* OpenApiLogFile(const char* path);
    // Closes the file object (closing it twice is harmless).
    static int CloseApiLogFile(PyObject* file);
    // The next record into buffer (a list of exactly length ints): on 0 its
    // first 32 + payload items hold the record's bytes, else it is unchanged.
    static int GetApiLogData(PyObject* file, PyObject* buffer, unsigned int length);
    static int GetApiLogData(PyObject* file, PyObject* buffer, unsigned int length,
                             ApiLogInfo* info);
    // A record's timestamp as local time, or "TimestampToString failed :[%08x]".
    static const char* TimestampToString(unsigned long long timestamp);

    // "[0x%08x] : <message>", or "ErrorToString Failed :[%08x]".
    static const char* ErrorToString(int errorCode);
    // The text of an API-log record of module 11 given as a list of length ints.
    static const char* ApiLogToString(PyObject* record, int length);

#ifndef SWIG
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    zyraApi::Log* Native() const { return native_; }

private:
    zyraApi::Log* native_;
    ZYRA_PY_LOG_MEMBER_PLUMBING()
#endif
};

}  // namespace zyraApiPython

#endif
