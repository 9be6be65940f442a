// Python lists given to adapter operations: a PyObject* and a count.
#ifndef ZYRA_ADAPTER_PYLISTS_H
#define ZYRA_ADAPTER_PYLISTS_H

#include "zyraApiPython/Python.h"

#ifndef SWIG
#include <cstdint>
#include <vector>

namespace zyraApiPython::lists {

// A list of exactly `count` Python ints (type name "int"; bool is refused),
// each read as an unsigned 32-bit value. 0, 1556 for a null object or None, 1555 for
// a count of 0 or any other failure.
int ReadUInt32(PyObject* list, int count, std::vector<uint32_t>* values);
// The same, each read as a signed 32-bit value.
int ReadInt32(PyObject* list, int count, std::vector<int32_t>* values);
// The same for "float" items (a double each).
int ReadDouble(PyObject* list, int count, std::vector<double>* values);

// The binding tells at import how to find the record behind a proxy object:
// the object held in its `this`, of the SWIG type named swigType
// ("zyraApiPython::Motion_PosCommand *"), or null. swigType is a string of
// static storage (a literal): the binding keeps the type it names.
using Unwrapper = void* (*)(PyObject* object, const char* swigType);
void SetUnwrapper(Unwrapper unwrapper);
void* Unwrap(PyObject* object, const char* swigType);

// A list of exactly `count` records whose Python type name is exactly
// className (a subclass is refused); each record is copied. Results as above.
template <typename Record>
int ReadRecords(PyObject* list, int count, const char* className, const char* swigType,
                std::vector<Record>* records);
// The same, each record converted at once into its native record (GetData).
template <typename Record, typename Native>
int ReadNative(PyObject* list, int count, const char* className, const char* swigType,
               std::vector<Native>* natives);

// ---- implementation ----

int CheckList(PyObject* list, int count);
bool HasTypeName(PyObject* item, const char* typeName);

template <typename Record>
int ReadRecords(PyObject* list, int count, const char* className, const char* swigType,
                std::vector<Record>* records) {
    records->clear();
    if (int result = CheckList(list, count)) return result;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PyList_GetItem(list, i);
        if (!HasTypeName(item, className)) return 1555;
        auto* record = static_cast<Record*>(Unwrap(item, swigType));
        if (!record) return 1555;
        records->push_back(*record);
    }
    return 0;
}

template <typename Record, typename Native>
int ReadNative(PyObject* list, int count, const char* className, const char* swigType,
               std::vector<Native>* natives) {
    natives->clear();
    if (int result = CheckList(list, count)) return result;
    natives->resize(static_cast<size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PyList_GetItem(list, i);
        if (!HasTypeName(item, className)) return 1555;
        auto* record = static_cast<Record*>(Unwrap(item, swigType));
        if (!record) return 1555;
        record->GetData(&(*natives)[static_cast<size_t>(i)]);
    }
    return 0;
}

}  // namespace zyraApiPython::lists
#endif

#endif
