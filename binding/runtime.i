// Behaviour every wrapper of the module shares.

// An enumerator called None is exposed as PyNone (ErrorCode_PyNone).
%rename(PyNone) None;

// The object a native pointer stands for in the module, never a Python type.
%ignore zyraApi::ZYRAApi;
namespace zyraApi { class ZYRAApi; }

%header %{
// An overloaded function whose forms all refuse the arguments raises
// NotImplementedError with the list of forms, whatever was raised while the
// forms were tried.
static void ZYRA_RaiseNoMatchingOverload(const char* message) {
    PyErr_Clear();
    PyErr_SetString(PyExc_NotImplementedError, message);
}
#define SWIG_Python_RaiseOrModifyTypeError(message) ZYRA_RaiseNoMatchingOverload(message)

// A null element pointer given to an array field raises ValueError.
#undef SWIG_NullReferenceError
#define SWIG_NullReferenceError SWIG_ValueError
%}

// A record-typed field set to None: nothing is read from a null record.
// The record headers declare each record class with ZYRA_RECORD after it.
%define ZYRA_RECORD(TYPE)
%typemap(memberin) TYPE %{
  if (!$input) {
    SWIG_exception_fail(SWIG_ValueError, "invalid null reference in variable '$name' of type '$1_type'");
  }
  $1 = *$input;
%}
%enddef

// A method called with None as its object gets a null object pointer; it must
// never be used.
%typemap(check) SWIGTYPE *self %{
  if (!$1) {
    SWIG_exception_fail(SWIG_ValueError, "invalid null reference in method '" "$symname" "', argument " "$argnum" " of type '" "$1_type" "'");
  }
%}

// Python objects pass through unchanged (tuples built by the adapter).
%typemap(out) PyObject* %{
  $result = $1;
%}

// The adapter finds the record behind a proxy object of a list through the
// module's type table.
%header %{
static void* ZYRA_Unwrap(PyObject* self, const char* swigType) {
    swig_type_info* type = SWIG_TypeQuery(swigType);
    void* pointer = nullptr;
    if (!type || !SWIG_IsOK(SWIG_ConvertPtr(self, &pointer, type, 0))) return nullptr;
    return pointer;
}
%}
%init %{
  zyraApiPython::lists::SetUnwrapper(&ZYRA_Unwrap);
%}
