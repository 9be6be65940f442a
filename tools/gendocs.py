#!/usr/bin/env python3
"""Writes the docstrings of the proxy classes into the generated proxy module.

  gendocs.py TREE.xml PROXY.py --docs api/<m>/docs.txt... --enums api/<m>/enumerations.txt...

What each docstring says comes from tables, not from text written per
method in Python:
  - the forms, with argument names and types: SWIG's parse tree (as for the
    stubs, tools/genstubs.py), and what each kind of form does (one record,
    a list of count records, arguments left to their defaults);
  - what the operation does, what each argument means and its unit, and the
    operation's own result codes: the docs tables api/<module>/docs.txt;
  - the result codes every form of its kind gives (301 on a module object
    without a device, 1556 for None in place of a record, 1555 for a list
    that does not match its count) and the text of every code: the
    enumeration tables.
Docs table lines (NAME may be a pattern: * matches any text):
  class CLASS  text                        the class's docstring
  op CLASS.METHOD  text                    what the method does, every form
  form CLASS.METHOD(arg, ...)  text        what one form does
  arg NAME  text                           an argument of that name anywhere
  arg CLASS.METHOD.NAME  text              ... in matching methods only (wins)
  field CLASS.FIELD  text                  a record field: meaning and unit
  codes CLASS.METHOD  CODE...              result codes of matching methods
                                           (-CODE: a code its kind gives, not given here)
An exact name wins over a pattern; among patterns the first line wins. A
line starting with whitespace continues the text of the line before.
The docstrings go into the Python proxy only: the functions of the
extension module keep none, and a call costs what it did (a docstring is
not read when a method is called).
"""
import argparse
import fnmatch
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from genenums import parse as parse_enums  # noqa: E402
from genfiles import write  # noqa: E402
from genstubs import (Types, list_forms, load, merge_defaults, param_name,  # noqa: E402
                      parameter_type, result)

DEVICE_CODE = 301
NULL_CODE = 1556
LIST_CODE = 1555
WIDTH = 76


class Table:
    def __init__(self):
        self.entries = {"class": [], "op": [], "form": [], "arg": [], "field": [], "codes": []}

    def read(self, path):
        last = None
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                if line[0].isspace():
                    if last is None:
                        sys.exit(f"{path}:{number}: continuation without a line before")
                    last[1] = f"{last[1]} {line.strip()}"
                    continue
                kind, _, rest = line.strip().partition(" ")
                if kind not in self.entries:
                    sys.exit(f"{path}:{number}: unknown line kind {kind}")
                name, _, text = rest.strip().partition("  ")
                if not name or not text.strip():
                    sys.exit(f"{path}:{number}: {kind} NAME  text (two spaces between)")
                last = [name.strip(), text.strip()]
                self.entries[kind].append(last)

    def find(self, kind, *names):
        """The text of the first name (in the order given) that an entry
        names exactly, else of the first entry whose pattern matches one."""
        for name in names:
            for key, text in self.entries[kind]:
                if key == name:
                    return text
        for key, text in self.entries[kind]:
            if "*" in key and any(fnmatch.fnmatchcase(n, key) for n in names):
                return text
        return None


def code_texts(paths):
    """code -> (flat name, text) for the enumerations whose name ends in ErrorCode."""
    out = {}
    for path in paths:
        for fam in parse_enums(path):
            if not fam["name"].endswith("ErrorCode"):
                continue
            for name, value, text in fam["entries"]:
                if name == "-":
                    continue
                flat = f"{fam['name']}_{'PyNone' if name == 'None' else name}"
                out.setdefault(value, (flat, text or ""))
    return out


def wrap(text, indent, first=""):
    words = text.split()
    lines, line = [], first
    for word in words:
        if len(line) + 1 + len(word) > WIDTH and line.strip():
            lines.append(line)
            line = indent + word
        else:
            line = f"{line} {word}" if line.strip() else line + word
    if line.strip():
        lines.append(line)
    return lines


def default_text(value):
    value = value.replace("zyraApiPython::", "")
    return re.sub(r"(\w+)::(\w+)", r"\1.\2", value)


def form_line(types, owner, name, ps, ret_type):
    args = []
    for i, p in enumerate(ps, 1):
        text = f"{param_name(p.get('name'), i)}: {arg_type(types, owner, name, p)}"
        if p.get("value") is not None:
            text += f" = {default_text(p['value'])}"
        args.append(text)
    return f"{name}({', '.join(args)}) -> {ret_type}"


def arg_type(types, owner, name, p):
    return parameter_type(types, p, (owner, name)).replace("_SwigPointer", "pointer")


def form_text(table, owner, name, ps, forms):
    names = [param_name(p.get("name"), i) for i, p in enumerate(ps, 1)]
    text = table.find("form", f"{owner}.{name}({', '.join(names)})")
    if text:
        return text
    if "cmds" in names:
        return ("count records at once, from a list of exactly count of them "
                "(one command: the axes start in the same engine cycle).")
    if any(p.get("name") == "cmd" for p in ps) and len(forms) > 1:
        return "one record."
    defaulted = [n for n, p in zip(names, ps) if p.get("value") is not None]
    if defaulted:
        return f"{', '.join(defaulted)} may be left out (defaults above)."
    return None


def method_doc(table, codes, types, cls, name, forms, device_class):
    owner = cls.name
    qualified = f"{owner}.{name}"
    op = table.find("op", qualified)
    if op is None:
        return None
    op = op.replace("{field}", field_of(name)).replace("{class}", owner)
    out = []
    shown = merge_defaults(forms)
    for static, ret, ps in shown:
        out.append(form_line(types, owner, name, ps, result(types, name, ret).replace("_SwigPointer", "pointer")))
    out.append("")
    out += wrap(op, "")
    described = [(ps, form_text(table, owner, name, ps, shown)) for _, _, ps in shown]
    if any(text for _, text in described) and len(shown) > 1:
        out += ["", "Forms:"]
        for ps, text in described:
            names = ", ".join(param_name(p.get("name"), i) for i, p in enumerate(ps, 1))
            out += wrap(text or "", "      ", f"  ({names})")
    elif described and described[0][1] and len(shown) == 1 and "may be left out" in described[0][1]:
        out += [""] + wrap(described[0][1], "")
    # Arguments: every name of every form, once, in order.
    seen, args = set(), []
    for _, _, ps in shown:
        for i, p in enumerate(ps, 1):
            pname = param_name(p.get("name"), i)
            if pname in seen:
                continue
            seen.add(pname)
            text = table.find("arg", f"{qualified}.{pname}", pname)
            if text is None:
                sys.exit(f"gendocs: no text for argument {pname} of {qualified} (arg {pname}  ...)")
            args.append((pname, text))
    if args:
        out += ["", "Arguments:"]
        width = max(len(n) for n, _ in args) + 2
        for pname, text in args:
            out += wrap(text, " " * (width + 3), f"  {pname.ljust(width)}")
    # Result codes: of the kind of form first, then the table's.
    returns_code = any(r in ("int",) for r in (result(types, name, ret) for _, ret, _ in shown))
    listed = []
    own = table.find("codes", qualified)
    if returns_code or own:
        if device_class and not all(s for s, _, _ in shown):
            listed.append(DEVICE_CODE)
        if any(types.argument(p) in types.classes for _, _, ps in shown for p in ps):
            listed.append(NULL_CODE)
        if any(p.get("name") == "cmds" for _, _, ps in shown for p in ps):
            listed.append(LIST_CODE)
        for word in (own or "").split():
            code = int(word, 0)
            if code < 0:
                listed = [c for c in listed if c != -code]
            elif code not in listed:
                listed.append(code)
        out += ["", "Result codes:" if returns_code else "Result codes (in the result):"]
        out.append(f"  {'0'.ljust(6)} done")  # as wrap() sets the codes below
        for code in listed:
            flat, text = codes.get(code, ("", ""))
            if not flat:
                sys.exit(f"gendocs: result code {code} of {qualified} is in no enumeration table")
            out += wrap(f"{flat}: {text}", "         ", f"  {str(code).ljust(6)}")
    return "\n".join(out)


def field_of(method):
    name = method[3:] if method[:3] in ("Get", "Set") else method
    return name[:1].lower() + name[1:]


def docstring(text, indent):
    body = text.replace("\\", "\\\\").replace('"""', '\\"\\"\\"')
    lines = body.split("\n")
    out = [f'{indent}"""{lines[0]}']
    out += [(indent + line) if line else "" for line in lines[1:]]
    out.append(f'{indent}"""')
    return out


CLASS = re.compile(r"^class (\w+)\((?:object|\w+)\):$")
DEF = re.compile(r"^    def (\w+)\(")
PROPERTY = re.compile(r"^    (\w+) = property\((_ZYRAApiPython\.\w+), (_ZYRAApiPython\.\w+)\)$")


def document(proxy, table, codes, model, types):
    classes = {c.name: c for c in model.classes}
    lines = proxy.split("\n")
    out, current = [], None
    missing = []
    for i, line in enumerate(lines):
        m = CLASS.match(line)
        if m:
            current = classes.get(m.group(1))
            out.append(line)
            text = table.find("class", m.group(1)) if current else None
            if text and not lines[i + 1].lstrip().startswith('"""'):
                out += docstring("\n".join(wrap(text, "")), "    ")
            continue
        p = PROPERTY.match(line)
        if current and p:
            fname = p.group(1)
            ftype = next((types.field(t, d) for n, t, d in current.fields if n == fname), None)
            text = table.find("field", f"{current.name}.{fname}")
            doc = f"{ftype.replace('_SwigPointer', 'pointer')}" if ftype else ""
            if text:
                doc = f"{doc}: {text}" if doc else text
            out.append(f"    {fname} = property({p.group(2)}, {p.group(3)}, doc={doc!r})")
            continue
        out.append(line)
        m = DEF.match(line)
        if not (current and m) or m.group(1).startswith("_") or m.group(1) == "__init__":
            continue
        name = m.group(1)
        if name not in current.methods or lines[i + 1].lstrip().startswith(('"""', 'r"""')):
            continue
        device_class = "IsDeviceValid" in current.methods and name != "IsDeviceValid"
        text = method_doc(table, codes, types, current, name, current.methods[name], device_class)
        if text is None:
            missing.append(f"{current.name}.{name}")
            continue
        out += docstring(text, "        ")
    if missing:
        sys.exit("gendocs: no op line for " + ", ".join(missing))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tree")
    ap.add_argument("proxy")
    ap.add_argument("--docs", action="append", default=[])
    ap.add_argument("--enums", action="append", default=[])
    ap.add_argument("--records", action="append", default=[])
    args = ap.parse_args()
    table = Table()
    for path in args.docs:
        table.read(path)
    model = load(args.tree)
    types = Types(model, list_forms(args.records))
    with open(args.proxy, encoding="utf-8") as f:
        proxy = f.read()
    write(args.proxy, document(proxy, table, code_texts(args.enums), model, types))


if __name__ == "__main__":
    main()
