#!/usr/bin/env python3
"""Generates the type stubs of the package from SWIG's own parse tree.

  genstubs.py TREE.xml --proxy OUT/ZYRAApiPython.pyi --package OUT/__init__.pyi

TREE.xml is what `swig -xmlout` writes in the run that generates the binding:
every class, every form of every method (with the parameter names and C++
types of the adapter headers, the record tables' fields and methods blocks and
the helper classes of carrays.i/cpointer.i), every record field and every
enumeration value exactly as SWIG wraps them. The stubs are therefore made
from the same declarations as the wrappers and cannot list a form the module
lacks.

Types: C++ integers and enumeration holders' T are int, floating point is
float, bool is bool, `const char*` and fixed char arrays are str; a record
pointer is the record class; `int*`, `unsigned int*`, `double*`, ... (out
values, and the out enumerations passed as an intp box) are the pointer box,
the array class or a raw pointer of the type the wrapper asks for (taken
from its conversion code in the tree); PyObject* is Any. Overloads
that only leave out defaulted trailing arguments become one signature with
defaults; the others become @overload forms in SWIG's order.

The package stub re-exports the proxy module and declares the flat constant
names (Family_Member) that the package copies from the extension module.
"""
import argparse
import re
import sys
import xml.etree.ElementTree as ET

from genfiles import write

INTS = {"int", "unsigned int", "short", "unsigned short", "long", "unsigned long", "long long",
        "unsigned long long", "size_t", "signed char", "unsigned char", "int8_t", "uint8_t",
        "int16_t", "uint16_t", "int32_t", "uint32_t", "int64_t", "uint64_t"}
FLOATS = {"double", "float"}
PY_KEYWORDS = {"False", "None", "True", "and", "as", "assert", "async", "await", "break", "class",
               "continue", "def", "del", "elif", "else", "except", "finally", "for", "from",
               "global", "if", "import", "in", "is", "lambda", "nonlocal", "not", "or", "pass",
               "raise", "return", "try", "while", "with", "yield", "print", "exec"}


DESCRIPTOR = re.compile(r"SWIGTYPE_p_(\w+)")


def attrs(node):
    al = node.find("attributelist")
    if al is None:
        return {}
    return {a.get("name"): a.get("value") for a in al.findall("attribute")}


def parms(node):
    al = node.find("attributelist")
    pl = al.find("parmlist") if al is not None else None
    if pl is None:
        return []
    return [attrs(p) for p in pl.findall("parm")]


class Model:
    """The classes, in SWIG's order, and the pointer types the interface's
    own `in` typemaps convert from another descriptor."""

    def __init__(self):
        self.classes = []      # Class
        self.converted = {}    # SWIG type (p.X) -> mangled type of the descriptor asked for


class Class:
    def __init__(self, name):
        self.name = name
        self.constants = []    # names (class-level ints)
        self.fields = []       # (name, type, declarator)
        self.ctors = []        # lists of parms
        self.methods = {}      # name -> [(static, return type, parms)]
        self.bases = []        # names of the base classes, as SWIG gives them


def members(node):
    """The direct members of a class node, through extend and access blocks."""
    for child in node:
        if child.tag in ("extend", "access"):
            yield from members(child)
        elif child.tag == "enum":
            yield from (c for c in child if c.tag == "enumitem")
        elif child.tag in ("cdecl", "constructor", "enumitem"):
            yield child


def result_decl(decl):
    """The pointer and const parts of a function's result: what follows the
    parameter list `f(...).` of its SWIG declaration."""
    depth = 0
    for i, c in enumerate(decl):
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return decl[i + 2:]
    return ""


def load(path):
    model = Model()
    root = ET.parse(path).getroot()
    for node in root.iter("typemap"):
        a = attrs(node)
        m = DESCRIPTOR.search(a.get("code", ""))
        if a.get("method") != "in" or not m:
            continue
        for item in node.iter("typemapitem"):
            first = item.find(".//parm")
            if first is not None and attrs(first).get("type", "").startswith("p."):
                model.converted[attrs(first)["type"]] = m.group(1)
    for node in root.iter("class"):
        a = attrs(node)
        if a.get("feature_ignore") or not a.get("sym_name") or a.get("access", "public") != "public":
            continue
        cls = Class(a["sym_name"])
        al = node.find("attributelist")
        bl = al.find("baselist") if al is not None else None
        if bl is not None:
            cls.bases = [b.get("name", "").split("::")[-1] for b in bl.findall("base")]
        for m in members(node):
            b = attrs(m)
            if b.get("feature_ignore") or b.get("access", "public") != "public":
                continue
            if m.tag == "enumitem":
                cls.constants.append(b["sym_name"])
            elif m.tag == "constructor":
                cls.ctors.append(parms(m))
            elif b.get("kind") == "variable":
                if b.get("storage") == "static" and b.get("hasconsttype"):
                    cls.constants.append(b["sym_name"])
                else:
                    cls.fields.append((b["sym_name"], b["type"], b.get("decl", "")))
            elif b.get("kind") == "function":
                static = b.get("storage") == "static"
                cls.methods.setdefault(b["sym_name"], []).append(
                    (static, result_decl(b.get("decl", "")) + b["type"], parms(m)))
        model.classes.append(cls)
    return model


# What the adapter's PyObject* results and arguments hold (Py_BuildValue and
# lists::Read* in adapter/): by method name, and for arguments by name.
PYOBJECT_RESULTS = {"GetLibVersion": "tuple[int, int, int, int, int]",
                    "GetVersion": "tuple[int, int, int, int, int]",
                    "GetQXDllVersion": "tuple[int, int, int]"}
PYOBJECT_ARGUMENTS = {"record": "list[int]"}


def mangle(pointee):
    """The name SWIG gives the type descriptor of pointee* (without p_)."""
    return pointee.replace("q(const).", "").replace("::", "__").replace(" ", "_")


class Types:
    def __init__(self, model, lists):
        self.classes = {c.name for c in model.classes}
        self.lists = lists   # (class, method) -> record class of each list form
        self.converted = model.converted
        # The pointer boxes and array classes stand for a native T* (their
        # cast() gives one, and SWIG takes them where a T* is asked for):
        # mangled T -> the classes.
        self.helpers = {}
        for cls in model.classes:
            for _, ret, ps in cls.methods.get("cast", []):
                if ret.startswith("p.") and not ps:
                    self.helpers.setdefault(mangle(ret[2:]), []).append(cls.name)

    def argument(self, p):
        """A parameter's type. A native pointer argument takes what the
        wrapper's conversion takes: the classes over the type whose
        descriptor it asks for, or a raw pointer of that type; an `in`
        typemap of the interface may ask for another type than the declared
        one (an out enumeration passed as an int box, ZYRA_ENUM_OUT)."""
        t = p["type"].replace("q(const).", "")
        if t in self.converted:
            return " | ".join(self.helpers.get(self.converted[t], []) + ["_SwigPointer"])
        return self.value(t, argument=True)

    def pointer(self, pointee, argument):
        """A T* argument or result (an argument: see argument())."""
        pointee = pointee.replace("q(const).", "")
        if pointee == "char":
            return "str"
        if pointee == "PyObject":
            return "Any"
        short = pointee.split("::")[-1]
        # A class of the binding (a record, a helper's frompointer result);
        # never a native record of the same name (zyraApi::Profile).
        if short in self.classes and (pointee == short or pointee.startswith("zyraApiPython::")):
            return short
        if argument and mangle(pointee) in self.helpers:
            return " | ".join(self.helpers[mangle(pointee)] + ["_SwigPointer"])
        return "_SwigPointer"

    def value(self, t, argument=False):
        t = t.replace("q(const).", "")
        if t.startswith("p."):
            return self.pointer(t[2:], argument)
        if t.startswith("r."):
            return self.value(t[2:], argument)
        if t in INTS or t.endswith("::T"):
            return "int"
        if t in FLOATS:
            return "float"
        if t == "bool":
            return "bool"
        if t == "void":
            return "None"
        if t == "char":
            return "str"
        short = t.split("::")[-1]
        if short in self.classes:
            return short
        return "Any"

    def field(self, ftype, decl):
        """A record field: an array field reads as a pointer to its first element."""
        if decl.startswith("a("):
            t = ftype.replace("q(const).", "")
            if t == "char":
                return "str"
            return self.value("p." + t)
        return self.value(decl.replace("q(const).", "") + ftype if decl.startswith("p.") else ftype)


def param_name(name, index):
    if not name:
        return f"arg{index}"
    return name + "_" if name in PY_KEYWORDS else name


def merge_defaults(forms):
    """Forms that only leave out defaulted trailing arguments of a longer
    form are that form with defaults: the (static, result, parms) left."""
    out = []
    for static, ret, ps in forms:
        key = [(p.get("name"), p.get("type")) for p in ps]
        covered = False
        for other in forms:
            ops = other[2]
            if len(ops) > len(ps) and [(p.get("name"), p.get("type")) for p in ops[:len(ps)]] == key \
                    and all(p.get("value") is not None for p in ops[len(ps):]):
                covered = True
                break
        if not covered:
            out.append((static, ret, ps))
    return out


def parameter_type(types, p, owner):
    """owner: (class, method), for the record class of a list argument."""
    if p["type"] == "p.PyObject":
        if owner in types.lists and p.get("name") == "cmds":
            return f"list[{types.lists[owner]}]"
        return PYOBJECT_ARGUMENTS.get(p.get("name"), "Any")
    return types.argument(p)


def signature(types, ps, self_arg, ret, owner=None):
    args = [self_arg] if self_arg else []
    for i, p in enumerate(ps, 1):
        text = f"{param_name(p.get('name'), i)}: {parameter_type(types, p, owner)}"
        if p.get("value") is not None:
            text += " = ..."
        args.append(text)
    return f"({', '.join(args)}) -> {ret}"


def result(types, name, ret):
    if ret.replace("q(const).", "") == "p.PyObject":
        return PYOBJECT_RESULTS.get(name, "Any")
    return types.value(ret)


def class_stub(types, cls):
    # The bases the binding has (a derived record shows its base's fields).
    bases = [b for b in cls.bases if b in types.classes]
    head = f"class {cls.name}({', '.join(bases)}):" if bases else f"class {cls.name}:"
    out = [head, "    thisown: bool"]
    for name in cls.constants:
        out.append(f"    {name}: ClassVar[int]")
    for name, ftype, decl in cls.fields:
        out.append(f"    {name}: {types.field(ftype, decl)}")
    ctors = merge_defaults([(False, "None", ps) for ps in cls.ctors]) or [(False, "None", [])]
    for _, _, ps in ctors:
        if len(ctors) > 1:
            out.append("    @overload")
        out.append(f"    def __init__{signature(types, ps, 'self', 'None')}: ...")
    for name, forms in cls.methods.items():
        forms = merge_defaults(forms)
        for static, ret, ps in forms:
            if len(forms) > 1:
                out.append("    @overload")
            if static:
                out.append("    @staticmethod")
            out.append(f"    def {name}{signature(types, ps, None if static else 'self', result(types, name, ret), (cls.name, name))}: ...")
    return out


def flat_functions(types, cls):
    """Static methods also exist as Class_Method functions (-flatstaticmethod)."""
    out = []
    for name, forms in cls.methods.items():
        forms = [f for f in merge_defaults(forms) if f[0]]
        for static, ret, ps in forms:
            if len(forms) > 1:
                out.append("@overload")
            out.append(f"def {cls.name}_{name}{signature(types, ps, None, result(types, name, ret), (cls.name, name))}: ...")
    return out


HEADER = '''# Generated by tools/genstubs.py from SWIG's parse tree of the binding; do not edit.
from typing import Any, ClassVar, overload

class _SwigPointer:
    """A native pointer as SWIG hands it over (what cast() returns and an
    array field reads as); the array classes' frompointer() gives it indices."""
    def own(self, value: bool = ...) -> bool: ...
    def disown(self) -> None: ...
    def acquire(self) -> None: ...
    def append(self, object: Any) -> None: ...
    def next(self) -> Any: ...
'''


def list_forms(tables):
    """(class, method) -> the record class its list form takes, from the
    methods blocks of the record tables (tools/genrecords.py)."""
    from genrecords import parse
    out = {}
    known = {}
    for table in tables:
        for cls in parse(table, known)[3]:
            for entry in cls.forms:
                if entry[0] != "form":
                    continue
                for kind, ptype, _ in entry[3]:
                    if kind == "records":
                        out[(cls.name, entry[1])] = ptype
    return out


def proxy_stub(model, lists):
    types = Types(model, lists)
    out = [HEADER]
    for cls in model.classes:
        out += class_stub(types, cls) + [""]
    for cls in model.classes:
        out += flat_functions(types, cls)
    return "\n".join(out) + "\n"


def package_stub(model):
    constants = [f"{cls.name}_{name}" for cls in model.classes for name in cls.constants]
    flat = [f"{cls.name}_{name}" for cls in model.classes
            for name, forms in cls.methods.items() if any(static for static, _, _ in forms)]
    public = [cls.name for cls in model.classes] + flat + constants + \
        ["ZYRAApiPython", "engine_dir", "engine_path"]
    out = ["# Generated by tools/genstubs.py from SWIG's parse tree of the binding; do not edit.",
           "from . import ZYRAApiPython as ZYRAApiPython",
           "from .ZYRAApiPython import *",
           "from ._engine import engine_dir as engine_dir, engine_path as engine_path",
           "",
           "# The flat names of the extension's constants (Family_Member).",
           ]
    out += [f"{name}: int" for name in constants]
    out += ["", "# Every public name (the package's __all__).", "__all__ = ["]
    out += [f'    "{name}",' for name in sorted(public)]
    out.append("]")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tree")
    ap.add_argument("--proxy", required=True)
    ap.add_argument("--package", required=True)
    ap.add_argument("--records", action="append", default=[],
                    help="record tables, for the record class of each list form")
    args = ap.parse_args()
    model = load(args.tree)
    if not model.classes:
        sys.exit(f"genstubs: no class in {args.tree}")
    write(args.proxy, proxy_stub(model, list_forms(args.records)))
    write(args.package, package_stub(model))


if __name__ == "__main__":
    main()
