// The process I/O module as Python sees it (engine module 14).
// The adapter over the native zyraApi::Io: byte arrays are int arrays
// (intArray) on the Python side, one element per byte (written values keep
// their low 8 bits); single values come back through intp/uintp boxes;
// analog getters widen to int (signed forms, sign-extended) or unsigned int
// (zero-extended). The array forms first check 1 <= size <= 8000 (1555).
#ifndef ZYRA_ADAPTER_IO_H
#define ZYRA_ADAPTER_IO_H

#include "zyraApiPython/CommonEnums.h"
#include "zyraApiPython/IoEnums.h"
#include "zyraApiPython/IoModule.h"
#include "zyraApiPython/Python.h"
#include "zyraApiPython/ZYRAApi.h"

namespace zyraApi {
class Io;
}

namespace zyraApiPython {

class Io {
public:
    // Creates and owns its own device on an engine that already runs.
    Io();
    // Works through the device of api, which must outlive this object.
    Io(ZYRAApi* api);
    ~Io();

    ZYRA_PY_IO_MEMBERS()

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

    int GetOutBytes(int addr, int size, int* out);
    int GetInBytes(int addr, int size, int* out);
    int GetOutBytesEx(int addr, int size, int* out);
    int GetInBytesEx(int addr, int size, int* out);
    int SetOutBytes(int addr, int size, int* values);
    int SetOutBytesEx(int addr, int size, int* values);
    int GetInitialOutBytesInterruptId(int addr, int size, int* out);
    int SetOutBits(PyObject* addrs, PyObject* bits, PyObject* values, int count);
    int SetOutBitsEx(PyObject* addrs, PyObject* bits, PyObject* values, int count);
    int GetOutByte(int addr, int* out);
    int GetInByte(int addr, int* out);
    int GetOutByteEx(int addr, int* out);
    int GetInByteEx(int addr, int* out);
    int GetInitialOutByteInterruptId(int addr, int* out);
    int GetOutBit(int addr, int bit, int* out);
    int GetInBit(int addr, int bit, int* out);
    int GetOutBitEx(int addr, int bit, int* out);
    int GetInBitEx(int addr, int bit, int* out);
    int SetOutByte(int addr, unsigned char value);
    int SetOutByteEx(int addr, unsigned char value);
    int SetOutBit(int addr, int bit, unsigned char value);
    int SetOutBitEx(int addr, int bit, unsigned char value);
    int SetOutAnalogDataChar(int addr, signed char value);
    int SetOutAnalogDataUChar(int addr, unsigned char value);
    int SetOutAnalogDataShort(int addr, short value);
    int SetOutAnalogDataUShort(int addr, unsigned short value);
    int SetOutAnalogDataInt(int addr, int value);
    int SetOutAnalogDataUInt(int addr, unsigned int value);
    int SetOutAnalogDataCharEx(int addr, signed char value);
    int SetOutAnalogDataUCharEx(int addr, unsigned char value);
    int SetOutAnalogDataShortEx(int addr, short value);
    int SetOutAnalogDataUShortEx(int addr, unsigned short value);
    int SetOutAnalogDataIntEx(int addr, int value);
    int SetOutAnalogDataUIntEx(int addr, unsigned int value);
    int GetOutAnalogDataChar(int addr, int* value);
    int GetOutAnalogDataUChar(int addr, unsigned int* value);
    int GetOutAnalogDataShort(int addr, int* value);
    int GetOutAnalogDataUShort(int addr, unsigned int* value);
    int GetOutAnalogDataInt(int addr, int* value);
    int GetOutAnalogDataUInt(int addr, unsigned int* value);
    int GetOutAnalogDataCharEx(int addr, int* value);
    int GetOutAnalogDataUCharEx(int addr, unsigned int* value);
    int GetOutAnalogDataShortEx(int addr, int* value);
    int GetOutAnalogDataUShortEx(int addr, unsigned int* value);
    int GetOutAnalogDataIntEx(int addr, int* value);
    int GetOutAnalogDataUIntEx(int addr, unsigned int* value);
    int GetInAnalogDataChar(int addr, int* value);
    int GetInAnalogDataUChar(int addr, unsigned int* value);
    int GetInAnalogDataShort(int addr, int* value);
    int GetInAnalogDataUShort(int addr, unsigned int* value);
    int GetInAnalogDataInt(int addr, int* value);
    int GetInAnalogDataUInt(int addr, unsigned int* value);
    int GetInAnalogDataCharEx(int addr, int* value);
    int GetInAnalogDataUCharEx(int addr, unsigned int* value);
    int GetInAnalogDataShortEx(int addr, int* value);
    int GetInAnalogDataUShortEx(int addr, unsigned int* value);
    int GetInAnalogDataIntEx(int addr, int* value);
    int GetInAnalogDataUIntEx(int addr, unsigned int* value);
    int SetInitialOutByte(int addr, unsigned char value, unsigned char enable);
    int SetInitialOutBytes(int addr, int size, int* values, int* enable);
    int GetInitialOutByte(int addr, int* out, int* enable);
    int GetInitialOutBytes(int addr, int size, int* out, int* enable);

#ifndef SWIG
    Io(const Io&) = delete;
    Io& operator=(const Io&) = delete;
    zyraApi::Io* Native() const { return native_; }

private:
    zyraApi::Io* native_;
    ZYRA_PY_IO_MEMBER_PLUMBING()
#endif
};

}  // namespace zyraApiPython

#endif
