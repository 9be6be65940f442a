#!/usr/bin/env python3
"""Small corrections to what SWIG 4 generates, so the module behaves as ours.

  swigpost.py WRAPPER.cxx PROXY.py

1. Constructors attach their object to the proxy's `this` attribute in the
   proxy itself; the per-class "X_swiginit" functions leave the method table.
2. The list of forms in the message of an overloaded function that matches
   no form is given shortest first (SWIG lists defaulted forms longest first).
3. The method table starts with SWIG_PyInstanceMethod_New (one object
   argument; its body is in runtime.i), as SWIG 3 tables did.
4. A null element pointer given to an array field names the array's bound as
   the native record declares it ("int [zyraApi::constants::moduleLen]").
Both files are rewritten in place; running it twice changes nothing.
"""
import re
import sys

INIT = re.compile(r"^(?P<indent>\s*)_ZYRAApiPython\.(?P<cls>\w+)_swiginit\(self, (?P<call>.*)\)$")
TABLE_ENTRY = re.compile(r'^\s*\{ "\w+_swiginit", \w+_swiginit, METH_VARARGS, NULL\},\n', re.M)
TABLE_HEAD = "static PyMethodDef SwigMethods[] = {\n"
INSTANCE_METHOD = '\t { "SWIG_PyInstanceMethod_New", SWIG_PyInstanceMethod_New, METH_O, NULL},\n'
NULL_REFERENCE = re.compile(r'("invalid null reference " "in variable \'""\w+""\' of type \'""[^"]*)'
                            r'\[zyraApiPython::constants::')
MESSAGE = re.compile(r'(  Possible C/C\+\+ prototypes are:\\n"\n)((?:\s*"    [^\n]*\\n"\n?)+)')


def fix_proxy(text):
    out = []
    for line in text.split("\n"):
        m = INIT.match(line)
        if not m:
            out.append(line)
            continue
        ind = m.group("indent")
        out.append(f"{ind}this = {m.group('call')}")
        out.append(f"{ind}try:")
        out.append(f"{ind}    self.this.append(this)")
        out.append(f"{ind}except Exception:")
        out.append(f"{ind}    self.this = this")
    return "\n".join(out)


def arg_count(line):
    inner = line[line.index("(") + 1: line.rindex(")")]
    return 0 if not inner.strip() else inner.count(",") + 1


def fix_messages(text):
    def reorder(m):
        lines = [l for l in m.group(2).split("\n") if l.strip()]
        ends_with_newline = m.group(2).endswith("\n")
        last = lines[-1]
        # The last line ends the string with ");" in the wrapper; keep it last.
        tail = ""
        if last.rstrip().endswith(");"):
            tail = last[last.rindex('"') + 1:]
            lines[-1] = last[: last.rindex('"') + 1]
        ordered = sorted(lines, key=arg_count)
        ordered[-1] = ordered[-1] + tail
        return m.group(1) + "\n".join(ordered) + ("\n" if ends_with_newline else "")

    return MESSAGE.sub(reorder, text)


def fix_table_head(text):
    if INSTANCE_METHOD in text:
        return text
    if TABLE_HEAD not in text:
        raise SystemExit("swigpost: the method table was not found")
    return text.replace(TABLE_HEAD, TABLE_HEAD + INSTANCE_METHOD, 1)


def fix_null_references(text):
    return NULL_REFERENCE.sub(r"\1[zyraApi::constants::", text)


def fix_wrapper(text):
    text = TABLE_ENTRY.sub("", text)
    return fix_null_references(fix_table_head(fix_messages(text)))


def rewrite(path, fix):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    fixed = fix(text)
    if fixed != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(fixed)


def main():
    wrapper, proxy = sys.argv[1:3]
    rewrite(wrapper, fix_wrapper)
    rewrite(proxy, fix_proxy)


if __name__ == "__main__":
    main()
