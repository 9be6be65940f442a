// Module 14 in logs as Python sees it: IoLogInput (which input and output
// bits and values a channel records) and IoLogOutput (the packed bits of
// each memory-log sample). Address and format lists are reached element by
// element; data blocks cross as bytes.
#ifndef ZYRA_ADAPTER_IOLOGIO_H
#define ZYRA_ADAPTER_IOLOGIO_H

#include "zyraApiPython/Log.h"
#include "zyraApiPython/LogRecords.h"

namespace zyraApi {
class IoLogInput;
class IoLogOutput;
}  // namespace zyraApi

namespace zyraApiPython {

class IoLogInput : public LogInput {
public:
    IoLogInput();
    ~IoLogInput() override;
    int GetModuleId() override;
    PyObject* GetInputData(unsigned int size) override;
    int SetInputData(int moduleId, PyObject* data) override;

    // Entry i of a list (addresses 0..255, formats 0..99): a copy, all zero
    // outside. The setters answer 0, 1555 outside (nothing changes) or 1556
    // for None.
    IOAddress GetInputIOAddress(int i);
    int SetInputIOAddress(int i, IOAddress* address);
    IOAddress GetOutputIOAddress(int i);
    int SetOutputIOAddress(int i, IOAddress* address);
    IOLogFormat GetInputIOLogFormat(int i);
    int SetInputIOLogFormat(int i, IOLogFormat* format);
    IOLogFormat GetOutputIOLogFormat(int i);
    int SetOutputIOLogFormat(int i, IOLogFormat* format);

    unsigned int inputSize;
    unsigned int outputSize;
    unsigned int inputIOFormatCount;
    unsigned int outputIOFormatCount;
#ifndef SWIG
    IoLogInput(const IoLogInput&) = delete;
    IoLogInput& operator=(const IoLogInput&) = delete;
    zyraApi::LogInput* GetLogInput() override;

private:
    zyraApi::IoLogInput* native_;
#endif
};

class IoLogOutput : public LogOutput {
public:
    IoLogOutput();
    ~IoLogOutput() override;
    int GetModuleId() override;
    int SetLogOutput(int moduleId, PyObject* inputData, PyObject* dataRegion,
                     unsigned int sampleSize, unsigned int sampleIndex,
                     unsigned int outputIndex) override;
    // Byte j (0..127) of row i (0..99) of the packed input or output bits: 0
    // outside. The setters answer 0 or 1555 outside (nothing changes).
    unsigned char GetInput(int i, int j);
    int SetInput(int i, int j, unsigned char value);
    unsigned char GetOutput(int i, int j);
    int SetOutput(int i, int j, unsigned char value);
#ifndef SWIG
    IoLogOutput(const IoLogOutput&) = delete;
    IoLogOutput& operator=(const IoLogOutput&) = delete;

protected:
    zyraApi::LogOutput* Native() override;

private:
    zyraApi::IoLogOutput* native_;
#endif
};

}  // namespace zyraApiPython

#endif
