// The adapter hands tuples to Python; SWIG passes PyObject* through as is.
#ifndef ZYRA_ADAPTER_PYTHON_H
#define ZYRA_ADAPTER_PYTHON_H

#ifndef SWIG
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#endif

#endif
