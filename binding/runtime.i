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
// module's type table. A list of 128 records asks for the same type 128 times:
// the types found are kept by the (static) name the adapter passes.
%header %{
#include <cstring>

static swig_type_info* ZYRA_TypeOf(const char* swigType) {
    static const char* names[64];
    static swig_type_info* types[64];
    static int known = 0;
    for (int i = 0; i < known; ++i)
        if (names[i] == swigType || std::strcmp(names[i], swigType) == 0) return types[i];
    swig_type_info* type = SWIG_TypeQuery(swigType);
    if (type && known < 64) {
        names[known] = swigType;
        types[known++] = type;
    }
    return type;
}

static void* ZYRA_Unwrap(PyObject* object, const char* swigType) {
    swig_type_info* type = ZYRA_TypeOf(swigType);
    void* pointer = nullptr;
    if (!type || object == Py_None || !SWIG_IsOK(SWIG_ConvertPtr(object, &pointer, type, 0)))
        return nullptr;
    return pointer;
}
%}
%init %{
  zyraApiPython::lists::SetUnwrapper(&ZYRA_Unwrap);
%}

// An out enumeration (AxisCommandMode::T *) is passed as an intp box; the
// value goes back into the box after the call.
%define ZYRA_ENUM_OUT(TYPE)
%typemap(in) TYPE * (void* argp = 0, int res = 0, int* box = 0, TYPE temp) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor(int *), 0);
  if (!SWIG_IsOK(res)) {
    SWIG_exception_fail(SWIG_ArgError(res), "in method '" "$symname" "', argument " "$argnum" " of type 'int *'");
  }
  box = reinterpret_cast<int*>(argp);
  if (box) {
    temp = static_cast<TYPE>(*box);
    $1 = &temp;
  } else {
    $1 = 0;
  }
}
%typemap(argout) TYPE * {
  if (box$argnum) *box$argnum = static_cast<int>(temp$argnum);
}
%enddef

// A module object's member object (CoreMotion.motion, ...): setting it takes
// the given object over; the module deletes it later.
%define ZYRA_MEMBER_OBJECT(TYPE, NAME)
%apply SWIGTYPE *DISOWN { TYPE *NAME };
%enddef

// A module object built on a ZYRAApi keeps that object alive from Python for
// as long as it lives, so dropping the last name of the device cannot leave
// the module with a dangling device. Every module class has it (modules.i).
%define ZYRA_MODULE_KEEPS_DEVICE(CLASS)
%pythonappend zyraApiPython::CLASS::CLASS %{
    self._device = args[0] if args else None
%}
%enddef

// A member object built from Python (Motion(coreMotion)) keeps the module
// object it reaches through alive, as members read from a module do: it holds
// nothing but a pointer to that module. Every member class has it (modules.i);
// ARG is the constructor's argument.
%define ZYRA_MEMBER_KEEPS_MODULE(CLASS, ARG)
%pythonappend zyraApiPython::CLASS::CLASS %{
    self._owner = ARG
%}
%enddef

// No C++ exception crosses into Python: a helper array or record too large
// for memory raises MemoryError, anything else RuntimeError.
%exception {
  try {
    $action
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
    SWIG_fail;
  } catch (const std::exception& e) {
    SWIG_exception_fail(SWIG_RuntimeError, e.what());
  }
}
%header %{
#include <new>
#include <stdexcept>
%}

// Waits and polls let go of the interpreter lock while they block, so other
// threads run, and end at the next slice (50 ms at most) when a signal
// handler raises: Ctrl-C gives KeyboardInterrupt. The waiting thread takes
// the lock back between slices only to run pending signal handlers (which
// Python runs in the main thread alone). Every other call keeps the lock.
%header %{
extern "C" void qxdll_SetInterruptCheck(int (*check)(void* context), void* context);

namespace zyra_binding {

// The interrupt check of a waiting thread; once a handler has raised, it
// keeps saying stop, and the exception stays set for the wrapper to raise.
extern "C" int CheckSignals(void* context) {
  int* raised = static_cast<int*>(context);
  if (*raised) return 1;
  PyGILState_STATE state = PyGILState_Ensure();
  *raised = PyErr_CheckSignals() != 0;
  PyGILState_Release(state);
  return *raised;
}

class WaitScope {
public:
  WaitScope() {
    qxdll_SetInterruptCheck(&CheckSignals, &raised_);
    saved_ = PyEval_SaveThread();
  }
  ~WaitScope() {
    PyEval_RestoreThread(saved_);
    qxdll_SetInterruptCheck(nullptr, nullptr);
  }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;
  bool raised() const { return raised_ != 0; }

private:
  int raised_ = 0;
  PyThreadState* saved_ = nullptr;
};

}  // namespace zyra_binding
%}

%define ZYRA_WAIT(NAME)
%exception NAME {
  try {
    bool raised;
    {
      zyra_binding::WaitScope wait;
      $action
      raised = wait.raised();
    }
    if (raised) SWIG_fail;
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
    SWIG_fail;
  } catch (const std::exception& e) {
    SWIG_exception_fail(SWIG_RuntimeError, e.what());
  }
}
%enddef

// The device and engine: engine start and stop, communication, wait events,
// sleeps at the engine.
ZYRA_WAIT(CreateDevice)
ZYRA_WAIT(StartEngine)
ZYRA_WAIT(RestartEngine)
ZYRA_WAIT(StopEngine)
ZYRA_WAIT(StartCommunication)
ZYRA_WAIT(StopCommunication)
ZYRA_WAIT(WaitForDeviceWaitEvent)
ZYRA_WAIT(SleepAtEngine)
// Every module's waits: each Python name of a Wait form.
ZYRA_WAIT(Wait)
ZYRA_WAIT(Wait_AxisSel)
ZYRA_WAIT(Wait_TimeMilli)
ZYRA_WAIT(Wait_AxisSel_TimeMilli)
ZYRA_WAIT(Wait_WaitCondition)
ZYRA_WAIT(Wait_WaitCondition_TimeMilli)

// The first entry of the method table (placed there by tools/swigpost.py):
// wraps a function as an instance method.
%wrapper %{
SWIGINTERN PyObject* SWIG_PyInstanceMethod_New(PyObject* SWIGUNUSEDPARM(self), PyObject* func) {
  return PyInstanceMethod_New(func);
}
%}
