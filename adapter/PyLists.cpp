#include "zyraApiPython/PyLists.h"

#include <cstring>

#include "zyraApiPython/CommonEnums.h"

namespace zyraApiPython::lists {

namespace {

Unwrapper gUnwrapper = nullptr;

// The checks every list shares; calls read(item) for each item.
template <typename Read>
int ReadItems(PyObject* list, int count, const char* typeName, Read read) {
    if (int result = CheckList(list, count)) return result;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PyList_GetItem(list, i);
        if (!HasTypeName(item, typeName) || !read(item)) {
            PyErr_Clear();
            return ErrorCode::ArgumentOutOfRange;
        }
    }
    return 0;
}

}  // namespace

int CheckList(PyObject* list, int count) {
    // SWIG hands a PyObject* argument over as it is: None arrives as Py_None.
    if (!list || list == Py_None) return ErrorCode::ArgumentIsNull;
    if (count <= 0 || !PyList_Check(list) || PyList_Size(list) != count)
        return ErrorCode::ArgumentOutOfRange;
    return 0;
}

bool HasTypeName(PyObject* item, const char* typeName) {
    // The type's own name: "int" refuses bool, "Motion_PosCommand" a subclass.
    return std::strcmp(Py_TYPE(item)->tp_name, typeName) == 0;
}

void SetUnwrapper(Unwrapper unwrapper) { gUnwrapper = unwrapper; }

void* Unwrap(PyObject* object, const char* swigType) {
    if (!gUnwrapper || !object) return nullptr;
    void* record = gUnwrapper(object, swigType);
    if (!record) PyErr_Clear();
    return record;
}

// Integer lists are read in one tight loop: items of type int exactly (a
// bool or an int subclass is refused, as its type name differs).
template <typename T>
int ReadIntegers(PyObject* list, int count, long long low, long long high,
                 std::vector<T>* values) {
    values->clear();
    if (int result = CheckList(list, count)) return result;
    values->resize(static_cast<size_t>(count));
    PyObject** items = PySequence_Fast_ITEMS(list);
    for (int i = 0; i < count; ++i) {
        PyObject* item = items[i];
        if (Py_TYPE(item) != &PyLong_Type) return ErrorCode::ArgumentOutOfRange;
        int overflow = 0;
        long long v = PyLong_AsLongLongAndOverflow(item, &overflow);
        if (overflow != 0 || v < low || v > high) {
            PyErr_Clear();
            values->clear();
            return ErrorCode::ArgumentOutOfRange;
        }
        (*values)[static_cast<size_t>(i)] = static_cast<T>(v);
    }
    return 0;
}

int ReadUInt32(PyObject* list, int count, std::vector<uint32_t>* values) {
    return ReadIntegers(list, count, 0, 0xFFFFFFFFll, values);
}

int ReadInt32(PyObject* list, int count, std::vector<int32_t>* values) {
    return ReadIntegers(list, count, INT32_MIN, INT32_MAX, values);
}

int ReadDouble(PyObject* list, int count, std::vector<double>* values) {
    values->clear();
    return ReadItems(list, count, "float", [&](PyObject* item) {
        double v = PyFloat_AsDouble(item);
        if (PyErr_Occurred()) return false;
        values->push_back(v);
        return true;
    });
}

}  // namespace zyraApiPython::lists
