#!/usr/bin/env python3
"""Guards the shape of the sources: no include cycle between modules, and
every folder includes only the layers below it.

A module is a header with the source file of the same name beside it. Module
A depends on module B when either file of A includes B's header. A cycle of
such dependencies (A -> ... -> A) is an error, and so is an include that points
against the layering below (say, a name rule that reaches into the plan).

Usage: check_includes.py SOURCE_ROOT
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_DIRS = ["platform", "photo", "selection", "batch", "export", "app", "tests", "bench"]
SUFFIXES = (".h", ".cpp")

# Folder prefix -> the prefixes its files may include. The first matching
# (longest) prefix decides; folders not listed may include anything.
ALLOWED = {
    "platform/text": ["platform/text"],
    "platform": ["platform"],
    "photo": ["photo", "platform"],
    "selection": ["selection", "platform"],
    "batch/rules": ["batch/rules", "platform/text"],
    "batch/plan": ["batch/plan", "batch/rules", "platform", "photo"],
    "batch/run": ["batch/run", "batch/plan", "batch/rules", "platform", "photo"],
    "export": ["export", "selection", "platform"],
}
# Modules of the text part of the platform layer that may live beside the
# file system ones; a rule may include these and nothing else of platform/.
PLATFORM_TEXT = {
    "platform/namecodec",
    "platform/winpath",
    "platform/collation",
    "platform/localeformats",
    "platform/random",
    "platform/clock",
    "platform/stringpool",
}


def sources(root):
    for top in SOURCE_DIRS:
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs[:] = [d for d in dirs if not d.startswith(".")]
            for name in files:
                if name.endswith(SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, including, name):
    for base in (os.path.dirname(including), "", "tests", "bench"):
        candidate = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def module_of(path):
    return os.path.splitext(path)[0]


def layer_of(path):
    if module_of(path) in PLATFORM_TEXT:
        return "platform/text"
    best = None
    for prefix in ALLOWED:
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best):
                best = prefix
    return best


def may_include(layer, target):
    target_layer = layer_of(target) or target
    for allowed in ALLOWED[layer]:
        if target_layer == allowed or target_layer.startswith(allowed + "/"):
            return True
    return False


def find_cycles(graph):
    """Tarjan's strongly connected components; returns those with a cycle."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = [0]

    def visit(start):
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    result.append(sorted(component))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return result


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    graph = {}
    errors = []
    files = 0
    for path in sources(root):
        files += 1
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        module = module_of(path)
        graph.setdefault(module, set())
        layer = layer_of(path)
        for name in INCLUDE.findall(text):
            target = resolve(root, path, name)
            if target is None:
                continue  # generated or from outside the tree
            if layer and not may_include(layer, target):
                errors.append(f"{path} includes {target}: {layer} may not depend on it")
            other = module_of(target)
            if other != module:
                graph[module].add(other)
    for cycle in find_cycles(graph):
        errors.append("include cycle between modules: " + " <-> ".join(cycle))
    for error in errors:
        print(error)
    if files == 0:
        print("no sources found under " + root)
        return 1
    print(f"{files} files read, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
