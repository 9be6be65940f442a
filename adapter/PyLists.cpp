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

int ReadUInt32(PyObject* list, int count, std::vector<uint32_t>* values) {
    values->clear();
    return ReadItems(list, count, "int", [&](PyObject* item) {
        unsigned long long v = PyLong_AsUnsignedLongLong(item);
        if (PyErr_Occurred() || v > 0xFFFFFFFFull) return false;
        values->push_back(static_cast<uint32_t>(v));
        return true;
    });
}

int ReadInt32(PyObject* list, int count, std::vector<int32_t>* values) {
    values->clear();
    return ReadItems(list, count, "int", [&](PyObject* item) {
        long long v = PyLong_AsLongLong(item);
        if (PyErr_Occurred() || v < INT32_MIN || v > INT32_MAX) return false;
        values->push_back(static_cast<int32_t>(v));
        return true;
    });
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
