// Module 18 in logs as Python sees it: UserMemoryLogInput (which user-memory
// bits and values a channel records) and UserMemoryLogOutput (the packed
// bits of each memory-log sample). Lists are reached element by element;
// data blocks cross as bytes.
#ifndef ZYRA_ADAPTER_USERMEMORYLOGIO_H
#define ZYRA_ADAPTER_USERMEMORYLOGIO_H

#include "zyraApiPython/Log.h"
#include "zyraApiPython/LogRecords.h"

namespace zyraApi {
class UserMemoryLogInput;
class UserMemoryLogOutput;
}  // namespace zyraApi

namespace zyraApiPython {

class UserMemoryLogInput : public LogInput {
public:
    UserMemoryLogInput();
    ~UserMemoryLogInput() override;
    int GetModuleId() override;
    PyObject* GetInputData(unsigned int size) override;
    int SetInputData(int moduleId, PyObject* data) override;

    // Entry i (addresses 0..1499, formats 0..99): a copy, all zero outside.
    // The setters answer 0, 1555 outside (nothing changes) or 1556 for None.
    MAddress GetMAddress(int i);
    int SetMAddress(int i, MAddress* address);
    MLogFormat GetMLogFormat(int i);
    int SetMLogFormat(int i, MLogFormat* format);

    unsigned int mAddressSize;
    unsigned int mFormatCount;
#ifndef SWIG
    UserMemoryLogInput(const UserMemoryLogInput&) = delete;
    UserMemoryLogInput& operator=(const UserMemoryLogInput&) = delete;
    zyraApi::LogInput* GetLogInput() override;

private:
    zyraApi::UserMemoryLogInput* native_;
#endif
};

class UserMemoryLogOutput : public LogOutput {
public:
    UserMemoryLogOutput();
    ~UserMemoryLogOutput() override;
    int GetModuleId() override;
    int SetLogOutput(int moduleId, PyObject* inputData, PyObject* dataRegion,
                     unsigned int sampleSize, unsigned int sampleIndex,
                     unsigned int outputIndex) override;
    // Byte j (0..127) of row i (0..99) of the packed bits: 0 outside. The
    // setter answers 0 or 1555 outside (nothing changes).
    unsigned char GetData(int i, int j);
    int SetData(int i, int j, unsigned char value);
#ifndef SWIG
    UserMemoryLogOutput(const UserMemoryLogOutput&) = delete;
    UserMemoryLogOutput& operator=(const UserMemoryLogOutput&) = delete;

protected:
    zyraApi::LogOutput* Native() override;

private:
    zyraApi::UserMemoryLogOutput* native_;
#endif
};

}  // namespace zyraApiPython

#endif
