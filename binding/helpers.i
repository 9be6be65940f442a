// Pointer boxes and array classes: how Python passes out-values and arrays.
%include "cpointer.i"
%include "carrays.i"

%array_class(int, intArray);
%array_class(double, doubleArray);
%array_class(unsigned int, uintArray);
%pointer_class(int, intp);
%pointer_class(unsigned int, uintp);
%pointer_class(unsigned short, ushortp);
%pointer_class(double, doublep);
%pointer_class(bool, boolp);
