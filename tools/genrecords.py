#!/usr/bin/env python3
"""Generates adapter record classes from a field table.

Every adapter record mirrors one native record field by field; what is
mechanical about it (the declarations SWIG reads, the zeroing constructor,
GetData/SetData, the index accessors of array fields) comes from one table,
so the copies cannot drift from the fields.

  genrecords.py TABLE --header OUT.h --source OUT.cpp --guard NAME

Table lines:
  include "zyraApi/X.h"             native header the copies need
  adapter-include "zyraApiPython/Y.h"  adapter header the declarations need
  source-include "Z.h"             header the generated source needs (methods)
  record Name native::Type [in|out|inout] [defaults] [like OtherName]
    <type> <name>[<dimension>][[<dimension>]] [= <nativeName>] [bool] [when <field> <value>]
    decl <declaration>               a member declared by hand (defined elsewhere)
  methods Class native::Type of Owner.member
    Name(<params>) [-> NativeName]   a method that converts and forwards
    decl <declaration>               a method declared here, defined by hand
    device-check                     IsDeviceValid: the native member's device check
  A field type ending in ::T is an enumeration holder's type (converted by
  value); `char` with a dimension is a fixed string; a type declared by an
  earlier `record` (in this or an included table given with --known) is a
  record; a field of two dimensions has the accessors Get<Field>(row, index)
  and Set<Field>(row, index, value); `bool` after the field says the native field is bool (one byte) and
  the adapter keeps 0/1 ints. `in` records get GetData only (adapter ->
  native), `out` SetData only, `inout` (default) both.
  `defaults` starts a new record from the native record's defaults (the
  values a default-constructed native record holds) instead of all zero;
  it needs SetData, so not with `in`.
  `like OtherName` gives the record the fields of an earlier record of this
  table. A native name may be a member path (`input.ioBit`, a union member);
  `when inputFunction 3` copies the field only when that field of the record
  holds that value (one attribute per union member, the selector says which).

Methods: the adapter class of a member object (Motion of CoreMotion.motion)
declares its methods with the macro ZYRA_<CLASS>_METHODS() of the header, in
table order (the order SWIG tries overloads in), and the generated source
defines every form. A form converts its arguments and calls the native
method of the same name (or NativeName) on the native member object. Params:
  record R [name]    R* (null: 1556), passed as the native record
  records R          int count, PyObject* cmds: a list of count R (PyLists)
  record|records R   both forms, in that order
  events             TriggerEvents* (null: 1556), checked before the rest
  axes               AxisSelection* (null: 1556)
  <type> <name>      passed as it is; an enumeration holder's T is cast
Records are checked and converted first, then the native object (301).
"""
import argparse
import re
import sys

from genfiles import write

FIELD = re.compile(
    r"^\s+(?P<type>[\w:]+(?:\s+[\w:]+)*?)\s+(?P<name>\w+)"
    r"(?:\[(?P<dim>[^\]]+(?:\]\[[^\]]+)?)\])?(?:\s*=\s*(?P<native>[\w.]+))?(?P<bool>\s+bool)?"
    r"(?:\s+when\s+(?P<when>\w+)\s+(?P<value>-?\d+))?\s*$")
DECL = re.compile(r"^\s+decl\s+(?P<decl>.+?)\s*$")


class Methods:
    def __init__(self, name, native, owner, member):
        self.name, self.native, self.owner, self.member = name, native, owner, member
        self.forms = []   # (kind, ...) in declaration order


FORM = re.compile(r"^\s+(?P<name>\w+)\((?P<params>[^)]*)\)(?:\s*->\s*(?P<native>\w+))?\s*$")


def parse_form(path, number, m):
    """One table line -> the forms it declares: lists of (kind, type, name)."""
    forms = [[]]
    for param in filter(None, (p.strip() for p in m.group("params").split(","))):
        words = param.split()
        if words[0] in ("record", "records", "record|records"):
            if len(words) not in (2, 3):
                sys.exit(f"{path}:{number}: {words[0]} takes a record class")
            kinds = words[0].split("|")
            name = words[2] if len(words) == 3 else "cmd"
            forms = [f + [(k, words[1], name if k == "record" else "cmds")] for f in forms for k in kinds]
        elif words == ["events"]:
            forms = [f + [("events", "TriggerEvents", "events")] for f in forms]
        elif words == ["axes"]:
            forms = [f + [("axes", "AxisSelection", "axes")] for f in forms]
        elif len(words) >= 2:
            forms = [f + [("value", " ".join(words[:-1]), words[-1])] for f in forms]
        else:
            sys.exit(f"{path}:{number}: bad parameter: {param}")
    return [("form", m.group("name"), m.group("native") or m.group("name"), f) for f in forms]


class Record:
    def __init__(self, name, native, direction):
        self.name, self.native, self.direction = name, native, direction
        self.fields = []
        self.decls = []
        self.defaults = False


def parse(path, known):
    records, includes, adapter_includes, classes, source_includes = [], [], [], [], []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            if not line[0].isspace():
                words = stripped.split()
                if words[0] == "include":
                    includes.append(words[1].strip('"'))
                elif words[0] == "adapter-include":
                    adapter_includes.append(words[1].strip('"'))
                elif words[0] == "source-include":
                    source_includes.append(words[1].strip('"'))
                elif words[0] == "methods":
                    if len(words) != 5 or words[3] != "of" or "." not in words[4]:
                        sys.exit(f"{path}:{number}: methods Class native::Type of Owner.member")
                    owner, member = words[4].split(".")
                    classes.append(Methods(words[1], words[2], owner, member))
                    records.append(None)  # fields after this line are an error
                elif words[0] == "record":
                    rest = words[3:]
                    like = None
                    if len(rest) >= 2 and rest[-2] == "like":
                        like, rest = rest[-1], rest[:-2]
                    defaults = "defaults" in rest
                    rest = [w for w in rest if w != "defaults"]
                    direction = rest[0] if rest else "inout"
                    if defaults and direction == "in":
                        sys.exit(f"{path}:{number}: defaults needs SetData (not an in record)")
                    if direction not in ("in", "out", "inout") or len(rest) > 1:
                        sys.exit(f"{path}:{number}: direction must be in, out or inout")
                    record = Record(words[1], words[2], direction)
                    record.defaults = defaults
                    if like:
                        model = next((r for r in records if r.name == like), None)
                        if not model:
                            sys.exit(f"{path}:{number}: no earlier record {like}")
                        record.fields = [dict(f) for f in model.fields]
                    records.append(record)
                    known[words[1]] = words[2]
                else:
                    sys.exit(f"{path}:{number}: unknown line: {stripped}")
                continue
            d = DECL.match(line.rstrip("\n"))
            if records and records[-1] is None:
                if d:
                    classes[-1].forms.append(("decl", d.group("decl").rstrip(";")))
                    continue
                if stripped == "device-check":
                    classes[-1].forms.append(("device-check",))
                    continue
                m = FORM.match(line.rstrip("\n"))
                if not m:
                    sys.exit(f"{path}:{number}: bad method: {stripped}")
                classes[-1].forms += parse_form(path, number, m)
                continue
            if d and records:
                records[-1].decls.append(d.group("decl"))
                continue
            m = FIELD.match(line.rstrip("\n"))
            if not m or not records:
                sys.exit(f"{path}:{number}: bad field: {stripped}")
            ftype = m.group("type")
            kind = "scalar"
            if m.group("bool"):
                kind = "bool"
            elif ftype.endswith("::T"):
                kind = "enum"
            elif ftype == "char" and m.group("dim"):
                kind = "string"
            elif ftype in known:
                kind = "record"
            records[-1].fields.append({
                "type": ftype, "name": m.group("name"), "dim": m.group("dim"),
                "native": m.group("native") or m.group("name"), "kind": kind,
                "when": (m.group("when"), int(m.group("value"))) if m.group("when") else None,
            })
    return [r for r in records if r], includes, adapter_includes, classes, source_includes


def adapter_params(form):
    out = []
    for kind, ptype, name in form:
        if kind == "records":
            out += ["int count", "PyObject* cmds"]
        elif kind == "value":
            out.append(f"{ptype} {name}")
        else:
            out.append(f"{ptype}* {name}")
    return ", ".join(out)


def declare_methods(cls):
    """The macro that declares the methods in the adapter class."""
    lines = []
    for entry in cls.forms:
        if entry[0] == "decl":
            lines.append(entry[1] + ";")
        elif entry[0] == "device-check":
            lines.append("bool IsDeviceValid();")
        else:
            lines.append(f"int {entry[1]}({adapter_params(entry[3])});")
    width = max(len(l) for l in lines) + 5
    name = f"ZYRA_{cls.name.upper()}_METHODS()"
    out = [f"// The methods of {cls.name}, in the order SWIG tries their overloads.",
           f"#define {name}".ljust(width) + "\\"]
    for i, l in enumerate(lines):
        text = "    " + l
        out.append(text if i == len(lines) - 1 else text.ljust(width) + "\\")
    return "\n".join(out)


def define_methods(cls, known):
    native_of = f"Native{cls.name}"
    out = [f"// The native {cls.native} behind {cls.owner}.{cls.member} (null without one).",
           f"[[maybe_unused]] {cls.native}* {native_of}({cls.owner}* owner) {{",
           f"    return owner && owner->Native() ? owner->Native()->{cls.member} : nullptr;",
           "}", ""]
    head = ["namespace {", ""] + out + ["}  // namespace", ""]
    out = []
    for entry in cls.forms:
        if entry[0] == "decl":
            continue
        if entry[0] == "device-check":
            out += [f"bool {cls.name}::IsDeviceValid() {{",
                    f"    {cls.native}* native = {native_of}(owner_);",
                    "    return native && native->IsDeviceValid();", "}", ""]
            continue
        _, name, native_name, form = entry
        body, args = [], []
        # The events first, whatever their place among the arguments.
        order = sorted(form, key=lambda p: p[0] != "events")
        for kind, ptype, pname in order:
            if kind in ("record", "events", "axes"):
                nat = known[ptype]
                body += [f"    if (!{pname}) return ErrorCode::ArgumentIsNull;",
                         f"    {nat} {pname}Native;",
                         f"    {pname}->GetData(&{pname}Native);"]
            elif kind == "records":
                nat = known[ptype]
                body += [f"    std::vector<{nat}> cmdsNative;",
                         f"    if (int result = lists::ReadNative<{ptype}>(",
                         f"            cmds, count, \"{ptype}\", \"zyraApiPython::{ptype} *\", &cmdsNative))",
                         "        return result;"]
        for kind, ptype, pname in form:
            if kind in ("record", "events", "axes"):
                args.append(f"&{pname}Native")
            elif kind == "records":
                args += ["count", "cmdsNative.data()"]
            elif ptype.endswith("::T"):
                args.append(f"static_cast<zyraApi::{ptype}>(static_cast<int>({pname}))")
            else:
                args.append(pname)
        out.append(f"int {cls.name}::{name}({adapter_params(form)}) {{")
        out += body
        out += [f"    {cls.native}* native = {native_of}(owner_);",
                "    if (!native) return ErrorCode::DeviceIsNull;",
                f"    return native->{native_name}({', '.join(args)});", "}", ""]
    return head, out


def accessor(name):
    return name[0].upper() + name[1:]


def declare(rec):
    out = [f"struct {rec.name} {{"]
    for f in rec.fields:
        dim = f"[{f['dim']}]" if f["dim"] else ""
        out.append(f"    {f['type']} {f['name']}{dim};")
    out.append("")
    out.append(f"    {rec.name}();")
    for d in rec.decls:
        out.append(f"    {d}")
    if rec.direction in ("in", "inout"):
        out.append(f"    void GetData({rec.native}* data);")
    if rec.direction in ("out", "inout"):
        out.append(f"    void SetData({rec.native}* data);")
    for f in rec.fields:
        if f["dim"] and f["kind"] != "string":
            index = "int row, int index" if "][" in f["dim"] else "int index"
            out.append(f"    {f['type']} Get{accessor(f['name'])}({index});")
            out.append(f"    bool Set{accessor(f['name'])}({index}, {f['type']} value);")
    out.append("};")
    out.append("#ifdef SWIG")
    out.append(f"ZYRA_RECORD(zyraApiPython::{rec.name})")
    out.append("#endif")
    return "\n".join(out)


def copy_to_native(f, src, dst):
    """One element: adapter expression src -> native lvalue dst."""
    k = f["kind"]
    if k == "record":
        return f"{src}.GetData(&{dst});"
    if k == "enum":
        return f"{dst} = static_cast<std::remove_reference_t<decltype({dst})>>(static_cast<int>({src}));"
    if k == "bool":
        return f"{dst} = ({src} != 0);"
    return f"Assign({dst}, {src});"


def copy_from_native(f, src, dst):
    k = f["kind"]
    if k == "record":
        return f"{dst}.SetData(&{src});"
    if k == "enum":
        return f"{dst} = static_cast<{f['type']}>(static_cast<int>({src}));"
    if k == "bool":
        return f"{dst} = {src} ? 1 : 0;"
    return f"Assign({dst}, {src});"


def define(rec):
    out = []
    # Constructor: every field zero (records construct themselves).
    out.append(f"{rec.name}::{rec.name}() {{")
    for f in rec.fields:
        if f["kind"] == "record":
            continue
        if f["dim"]:
            out.append(f"    std::memset(static_cast<void*>({f['name']}), 0, sizeof {f['name']});")
        else:
            out.append(f"    {f['name']} = {{}};")
    if rec.defaults:
        out.append(f"    {rec.native} defaults;  // the native record's own defaults")
        out.append("    SetData(&defaults);")
    out.append("}")
    out.append("")

    def loop(f, body):
        if "][" in f["dim"]:  # two dimensions: element [i][j]
            body = body.replace("[i]", "[i][j]")
            return [f"    for (size_t i = 0; i < std::size({f['name']}); ++i) {{",
                    f"        for (size_t j = 0; j < std::size({f['name']}[0]); ++j) {{",
                    f"            {body}", "        }", "    }"]
        return [f"    for (size_t i = 0; i < std::size({f['name']}); ++i) {{", f"        {body}", "    }"]

    def guarded(f, lines, selector):
        if not f["when"]:
            return lines
        field, value = f["when"]
        return [f"    if (static_cast<int>({selector(field)}) == {value}) {{"] + \
               ["    " + l for l in lines] + ["    }"]

    if rec.direction in ("in", "inout"):
        out.append(f"void {rec.name}::GetData({rec.native}* data) {{")
        out.append("    if (!data) return;")
        for f in rec.fields:
            n, nn = f["name"], f["native"]
            if f["kind"] == "string":
                lines = [f"    CopyText(data->{nn}, sizeof data->{nn}, {n}, sizeof {n});"]
            elif f["dim"]:
                lines = loop(f, copy_to_native(f, f"{n}[i]", f"data->{nn}[i]"))
            else:
                lines = ["    " + copy_to_native(f, n, f"data->{nn}")]
            out += guarded(f, lines, lambda field: field)
        out.append("}")
        out.append("")
    if rec.direction in ("out", "inout"):
        out.append(f"void {rec.name}::SetData({rec.native}* data) {{")
        out.append("    if (!data) return;")
        for f in rec.fields:
            n, nn = f["name"], f["native"]
            if f["kind"] == "string":
                lines = [f"    CopyText({n}, sizeof {n}, data->{nn}, sizeof data->{nn});"]
            elif f["dim"]:
                lines = loop(f, copy_from_native(f, f"data->{nn}[i]", f"{n}[i]"))
            else:
                lines = ["    " + copy_from_native(f, f"data->{nn}", n)]
            out += guarded(f, lines, lambda field: f"data->{field}")
        out.append("}")
        out.append("")
    for f in rec.fields:
        if not f["dim"] or f["kind"] == "string":
            continue
        n, t, a = f["name"], f["type"], accessor(f["name"])
        if "][" in f["dim"]:
            check = (f"    if (row < 0 || static_cast<size_t>(row) >= std::size({n}) || index < 0 ||\n"
                     f"        static_cast<size_t>(index) >= std::size({n}[0]))")
            out += [f"{t} {rec.name}::Get{a}(int row, int index) {{", check + " return {};",
                    f"    return {n}[row][index];", "}", "",
                    f"bool {rec.name}::Set{a}(int row, int index, {t} value) {{", check + " return false;",
                    f"    {n}[row][index] = value;", "    return true;", "}", ""]
            continue
        out.append(f"{t} {rec.name}::Get{a}(int index) {{")
        out.append(f"    if (index < 0 || static_cast<size_t>(index) >= std::size({n})) return {{}};")
        out.append(f"    return {n}[index];")
        out.append("}")
        out.append("")
        out.append(f"bool {rec.name}::Set{a}(int index, {t} value) {{")
        out.append(f"    if (index < 0 || static_cast<size_t>(index) >= std::size({n})) return false;")
        out.append(f"    {n}[index] = value;")
        out.append("    return true;")
        out.append("}")
        out.append("")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("table")
    ap.add_argument("--header", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--header-name", required=True, help="include name of the header")
    ap.add_argument("--guard", required=True)
    ap.add_argument("--known", action="append", default=[], help="tables declaring other records")
    args = ap.parse_args()
    known = {}
    for other in args.known:
        parse(other, known)
    records, includes, adapter_includes, classes, source_includes = parse(args.table, known)
    table = args.table.split("/")[-1]
    banner = f"// Generated by tools/genrecords.py from {table}; do not edit.\n"

    guard = f"ZYRA_ADAPTER_{args.guard}_H"
    header = [banner, f"#ifndef {guard}", f"#define {guard}", ""]
    header += [f'#include "{i}"' for i in adapter_includes]
    header += ["", "#ifndef SWIG"]
    header += [f'#include "{i}"' for i in includes]
    header += ["#endif", "", "namespace zyraApiPython {", ""]
    header += [declare(r) + "\n" for r in records]
    header += ["}  // namespace zyraApiPython", ""]
    header += [declare_methods(c) + "\n" for c in classes]
    header += ["#endif", ""]
    write(args.header, "\n".join(header))

    source = [banner, f'#include "{args.header_name}"', ""]
    source += [f'#include "{i}"' for i in source_includes]
    source += ["", "#include <cstring>", "#include <iterator>", "#include <type_traits>",
               "#include <vector>", "",
              "namespace zyraApiPython {", "",
              "namespace {",
              "// Fixed text: copied up to the first zero, always zero-terminated.",
              "[[maybe_unused]] void CopyText(char* to, size_t toSize, const char* from, size_t fromSize) {",
              "    size_t n = 0;",
              "    while (n + 1 < toSize && n < fromSize && from[n] != 0) {",
              "        to[n] = from[n];",
              "        ++n;",
              "    }",
              "    std::memset(to + n, 0, toSize - n);",
              "}",
              "",
              "template <typename To, typename From>",
              "inline void Assign(To& to, const From& from) {",
              "    to = static_cast<To>(from);",
              "}",
              "}  // namespace", ""]
    source += [define(r) for r in records]
    for c in classes:
        head, body = define_methods(c, known)
        source += head + body
    source += ["}  // namespace zyraApiPython", ""]
    write(args.source, "\n".join(source))


if __name__ == "__main__":
    main()
