#!/usr/bin/env python3
"""The shared libraries export the public API, all of it and nothing else.

The public API is what the installed headers declare: their classes,
namespace-level functions and variables (and Qt's meta-object of a namespace
that says Q_NAMESPACE_EXPORT). The check installs the build's Library* and
Development components into WORK_DIR, reads the installed headers, and then:

  leak     every symbol a shared library exports (nm -D) belongs to a class,
           function or variable of an installed header, outside any `detail`
           namespace;
  missing  every symbol the static libraries define (the same object files)
           that belongs to the public API is exported by the shared ones,
           and every entity marked with an export macro exports something.

So a class of an installed header without its export macro fails (a program
could not link it), and so does an internal marked for export. Nothing needs
listing by hand: a new public class is found in its header.

Usage: check_exports.py BUILD_DIR WORK_DIR
"""

import glob
import os
import re
import shutil
import subprocess
import sys

EXPORT_MACROS = ("FILELIST_EXPORT", "PLATFORM_EXPORT")
# Instantiations of the standard library's templates take the standard
# library's visibility, whatever the argument types; they are not ours.
FOREIGN_PREFIXES = ("std::", "__gnu_cxx::")
# What the linker defines in every shared library.
LINKER_SYMBOLS = {"__bss_start", "_edata", "_end", "_init", "_fini"}
# Members Qt's macros declare hidden on purpose (Q_OBJECT's static
# meta-call); not part of any library's interface.
QT_HIDDEN_MEMBERS = ("::qt_static_metacall",)
SYMBOL_PREFIXES = (
    "vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
    "construction vtable for ", "non-virtual thunk to ", "virtual thunk to ",
    "covariant return thunk to ", "guard variable for ",
)


def fail(message):
    print("check_exports: FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r'"(?:\\.|[^"\\])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\])*'", "''", text)
    # Preprocessor lines, continuations included.
    return re.sub(r"^[ \t]*#(?:[^\n]*\\\n)*[^\n]*", "", text, flags=re.M)


CLASS_RE = re.compile(r"^(?:template\s*<.*>\s*)?(?:class|struct)\s+(?:(\w+)\s+)?(\w+)(?:\s+final)?\s*(?::.*)?$", re.S)
NAMESPACE_RE = re.compile(r"^(?:inline\s+)?namespace\s*([\w:]*)\s*$")
FUNCTION_RE = re.compile(r"(~?\w+)\s*\($")


class Entity:
    def __init__(self, name, kind, marked, header):
        self.name, self.kind, self.marked, self.header = name, kind, marked, header


def header_entities(path):
    """Classes, namespace-level functions and variables a header declares."""
    text = strip_comments(open(path, encoding="utf-8").read())
    entities = []
    scopes = []  # (kind, name): "namespace", "class" or "other"
    statement = ""

    def qualified(name):
        names = [n for kind, n in scopes if kind in ("namespace", "class") and n]
        return "::".join(names + [name])

    def at_namespace_scope():
        return all(kind == "namespace" for kind, _ in scopes)

    def take_qt_macros(stmt):
        # Qt's macros end without ";": Q_NAMESPACE_EXPORT declares the
        # namespace's meta-object, the others nothing of ours to export.
        for macro in re.findall(r"\bQ_NAMESPACE_EXPORT\s*\((\w+)\)", stmt):
            entities.append(Entity(qualified("staticMetaObject"), "variable", macro in EXPORT_MACROS, path))
        return re.sub(r"\bQ_[A-Z_]+\s*\((?:[^()]|\([^()]*\))*\)", " ", re.sub(r"\bQ_OBJECT\b|\bQ_GADGET\b|\bQ_NAMESPACE\b", " ", stmt))

    for char in text:
        if char not in "{};":
            statement += char
            continue
        stmt = " ".join(take_qt_macros(statement).split())
        statement = ""
        if char == "{":
            match = NAMESPACE_RE.match(stmt)
            if match and at_namespace_scope():
                scopes.append(("namespace", match.group(1) or "(anonymous namespace)"))
                continue
            match = CLASS_RE.match(stmt)
            if match and "(" not in stmt.split(":")[0]:
                macro, name = match.group(1), match.group(2)
                if all(kind in ("namespace", "class") for kind, _ in scopes):
                    entities.append(Entity(qualified(name), "class", macro in EXPORT_MACROS, path))
                scopes.append(("class", name))
                continue
            scopes.append(("other", None))
        elif char == "}":
            if not scopes:
                fail(f"{path}: unbalanced braces")
            scopes.pop()
        else:  # ";" ends a declaration
            if not at_namespace_scope():
                continue
            if re.match(r"^(?:class|struct|enum|using|typedef|template|static_assert|friend)\b", stmt) or not stmt:
                continue
            marked = any(macro in stmt.split() for macro in EXPORT_MACROS)
            paren = stmt.find("(")
            if paren >= 0 and "=" not in stmt[:paren] and not stmt.startswith("extern"):
                match = FUNCTION_RE.search(stmt[: paren + 1])
                if match and not re.match(r"^(?:inline|constexpr|consteval)\b", stmt):
                    entities.append(Entity(qualified(match.group(1)), "function", marked, path))
            elif stmt.startswith("extern"):
                match = re.search(r"(\w+)\s*(?:\[[^\]]*\]\s*)?$", stmt)
                if match:
                    entities.append(Entity(qualified(match.group(1)), "variable", marked, path))
    return entities


def symbol_name(demangled):
    """The qualified name a demangled symbol is of, without parameters or
    template arguments: "platform::ListViewBase::setReadOnly"."""
    name = demangled
    for prefix in SYMBOL_PREFIXES:
        if name.startswith(prefix):
            name = name[len(prefix):]
    name = name.replace("(anonymous namespace)", "{anonymous}")
    name = re.sub(r"\boperator\s*(?:<<=?|>>=?|<=>|[<>]=?|\(\)|\[\])", "operator@", name)
    while True:
        shorter = re.sub(r"<[^<>]*>", "", name)
        if shorter == name:
            break
        name = shorter
    name = name.split("(")[0].strip()
    return name.split(" ")[-1]


def owner(name, public):
    best = None
    for entity in public:
        if name == entity or name.startswith(entity + "::"):
            if best is None or len(entity) > len(best):
                best = entity
    return best


def nm(args, path):
    result = subprocess.run(["nm", "-C", "--defined-only"] + args + [path],
                            capture_output=True, text=True, check=True)
    symbols = []
    for line in result.stdout.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and len(parts[1]) == 1:
            symbols.append((parts[1], parts[2]))
    return symbols


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    build, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    for component in ("LibraryCore", "LibraryModel", "LibraryWidgets", "Development"):
        subprocess.run(["cmake", "--install", build, "--prefix", work, "--component", component],
                       check=True, stdout=subprocess.DEVNULL)

    headers = sorted(glob.glob(os.path.join(work, "include", "filelist", "**", "*.h"), recursive=True))
    if not headers:
        fail("no installed headers")
    entities = {}
    for header in headers:
        for entity in header_entities(header):
            known = entities.get(entity.name)
            if known is None or (entity.kind == "class" and known.kind != "class"):
                entities[entity.name] = entity
            else:
                known.marked = known.marked or entity.marked
    public = {name for name in entities if "detail" not in name.split("::")
              and "(anonymous namespace)" not in name}

    libraries = [p for p in glob.glob(os.path.join(work, "lib", "**", "libfilelist*.so.*"), recursive=True)
                 if not os.path.islink(p)]
    archives = glob.glob(os.path.join(work, "lib", "**", "libfilelist*.a"), recursive=True)
    if len(libraries) != 3 or len(archives) != 3:
        fail(f"expected three shared and three static libraries, found {libraries} and {archives}")

    problems = []
    exported = set()
    owners_exported = set()
    for library in libraries:
        for kind, symbol in nm(["-D"], library):
            exported.add(symbol)
            name = symbol_name(symbol)
            if name.startswith(FOREIGN_PREFIXES) or name in LINKER_SYMBOLS:
                continue
            found = owner(name, public)
            if found is None:
                problems.append(f"leak: {os.path.basename(library)} exports {symbol}, "
                                "which no installed header declares")
            else:
                owners_exported.add(found)

    for archive in archives:
        for kind, symbol in nm([], archive):
            # Strong definitions only: inline functions and template
            # instantiations (weak) are compiled into the program that uses them.
            if kind not in "TDBR" or symbol in exported or symbol_name(symbol).endswith(QT_HIDDEN_MEMBERS):
                continue
            found = owner(symbol_name(symbol), public)
            if found is not None:
                problems.append(f"missing: {symbol} ({entities[found].kind} {found} of "
                                f"{os.path.relpath(entities[found].header, work)}) is not exported; "
                                "mark it with its library's export macro")

    for name in sorted(public):
        entity = entities[name]
        if entity.marked and name not in owners_exported:
            problems.append(f"missing: {entity.kind} {name} of {os.path.relpath(entity.header, work)} "
                            "is marked for export but exports nothing")

    if problems:
        for problem in sorted(set(problems)):
            print("check_exports: " + problem, file=sys.stderr)
        fail(f"{len(set(problems))} problem(s) in the shared libraries' exports")
    print(f"check_exports: {len(exported)} exported symbols, all of them the API of "
          f"{len(headers)} installed headers ({len(owners_exported)} classes, functions and variables)")


if __name__ == "__main__":
    main()
