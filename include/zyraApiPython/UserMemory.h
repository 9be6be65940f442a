// The user-memory module as Python sees it (engine module 18).
// The adapter over the native zyraApi::UserMemory: byte arrays are int arrays
// (intArray) on the Python side, one element per byte (written values keep
// their low 8 bits); single values come back through intp/uintp boxes;
// analog getters widen to int (signed forms, sign-extended) or unsigned int
// (zero-extended). The array forms first check 1 <= size <= 253952 (1555).
#ifndef ZYRA_ADAPTER_USERMEMORY_H
#define ZYRA_ADAPTER_USERMEMORY_H

#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/UserMemoryEnums.h"
#include "zyraApiPython/UserMemoryModule.h"
#include "zyraApiPython/Python.h"
#include "zyraApiPython/ZYRAApi.h"

namespace zyraApi {
class UserMemory;
}

namespace zyraApiPython {

class UserMemory {
public:
    // Creates and owns its own device on an engine that already runs.
    UserMemory();
    // Works through the device of api, which must outlive this object.
    UserMemory(ZYRAApi* api);
    ~UserMemory();

    ZYRA_PY_USERMEMORY_MEMBERS()

    // (0, 3, 6, 0, 0): result, major, minor, revision, fix.
    static PyObject* GetLibVersion();
    bool IsDeviceValid();
    // (result, major, minor, revision, fix) of the engine module.
    PyObject* GetVersion();
    // "[0x%08x] : <message>", or "ErrorToString Failed :[%08x]".
    static const char* ErrorToString(int errorCode);
    // An API-log record given as a list of `length` ints (bytes); on failure
    // "ApiLogToString failed :[%08x]".
    static const char* ApiLogToString(PyObject* record, int length);

    int GetMBytes(int addr, int size, int* out);
    int GetMBytesEx(int addr, int size, int* out);
    int SetMBytes(int addr, int size, int* values);
    int SetMBytesEx(int addr, int size, int* values);
    int SetMBits(PyObject* addrs, PyObject* bits, PyObject* values, int count);
    int SetMBitsEx(PyObject* addrs, PyObject* bits, PyObject* values, int count);
    int GetMByte(int addr, int* out);
    int GetMByteEx(int addr, int* out);
    int GetMBit(int addr, int bit, int* out);
    int GetMBitEx(int addr, int bit, int* out);
    int SetMByte(int addr, unsigned char value);
    int SetMByteEx(int addr, unsigned char value);
    int SetMBit(int addr, int bit, unsigned char value);
    int SetMBitEx(int addr, int bit, unsigned char value);
    int SetMAnalogDataChar(int addr, signed char value);
    int SetMAnalogDataUChar(int addr, unsigned char value);
    int SetMAnalogDataShort(int addr, short value);
    int SetMAnalogDataUShort(int addr, unsigned short value);
    int SetMAnalogDataInt(int addr, int value);
    int SetMAnalogDataUInt(int addr, unsigned int value);
    int SetMAnalogDataCharEx(int addr, signed char value);
    int SetMAnalogDataUCharEx(int addr, unsigned char value);
    int SetMAnalogDataShortEx(int addr, short value);
    int SetMAnalogDataUShortEx(int addr, unsigned short value);
    int SetMAnalogDataIntEx(int addr, int value);
    int SetMAnalogDataUIntEx(int addr, unsigned int value);
    int GetMAnalogDataChar(int addr, int* value);
    int GetMAnalogDataUChar(int addr, unsigned int* value);
    int GetMAnalogDataShort(int addr, int* value);
    int GetMAnalogDataUShort(int addr, unsigned int* value);
    int GetMAnalogDataInt(int addr, int* value);
    int GetMAnalogDataUInt(int addr, unsigned int* value);
    int GetMAnalogDataCharEx(int addr, int* value);
    int GetMAnalogDataUCharEx(int addr, unsigned int* value);
    int GetMAnalogDataShortEx(int addr, int* value);
    int GetMAnalogDataUShortEx(int addr, unsigned int* value);
    int GetMAnalogDataIntEx(int addr, int* value);
    int GetMAnalogDataUIntEx(int addr, unsigned int* value);

#ifndef SWIG
    UserMemory(const UserMemory&) = delete;
    UserMemory& operator=(const UserMemory&) = delete;
    zyraApi::UserMemory* Native() const { return native_; }

private:
    zyraApi::UserMemory* native_;
    ZYRA_PY_USERMEMORY_MEMBER_PLUMBING()
#endif
};

}  // namespace zyraApiPython

#endif
