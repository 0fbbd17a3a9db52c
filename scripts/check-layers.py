#!/usr/bin/env python3
"""Checks what the include lines of src/ say about its layers.

- A project header is included by its folder from the include root ("check/FolderCheck.h",
  "app/MainWindow.h"), so the layer it comes from shows at the include line.
- A core folder includes only from itself and the folders it is allowed to use.
- No include circle: a header and its source file count as one unit.

Exits 1 and names each fault; prints nothing else when all is well.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
CORE = os.path.join(ROOT, 'src', 'core')
APP = os.path.join(ROOT, 'src', 'app')

# The layer order, stated here only: each core folder and the folders below it that it may
# include from. src/core's DEPENDS lists follow it. builders holds what each image builder
# means (one folder each), so that the check may ask it; builder runs them.
ALLOWED = {
    'support': set(),
    'walk': {'support'},
    'request': {'support'},
    'builders': {'support', 'walk', 'request'},
    'check': {'support', 'walk', 'request', 'builders'},
    'iso': {'support', 'walk', 'request'},
    'builder': {'support', 'walk', 'request', 'builders'},
    'job': {'support', 'walk', 'request', 'builders', 'check', 'iso', 'builder'},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(top):
    for folder, _, files in os.walk(top):
        for name in sorted(files):
            if name.endswith(('.cpp', '.h')):
                yield os.path.join(folder, name)


def main():
    faults = []
    graph = {}
    for top, root in ((CORE, CORE), (APP, os.path.dirname(APP))):
        for path in sources(top):
            unit = os.path.splitext(os.path.relpath(path, root))[0]
            layer = unit.split('/')[0]
            edges = graph.setdefault(unit, set())
            with open(path, encoding='utf-8') as source:
                text = source.read()
            for included in INCLUDE.findall(text):
                if included.startswith(('ui_', 'moc_')) or included.endswith('.moc'):
                    continue
                target = os.path.splitext(included)[0]
                in_core = os.path.exists(os.path.join(CORE, included))
                in_app = os.path.exists(os.path.join(ROOT, 'src', included))
                if not (in_core or in_app):
                    faults.append(f'{os.path.relpath(path, ROOT)}: "{included}" does not name '
                                  'its folder from the include root')
                    continue
                if target != unit:
                    edges.add(target)
                included_layer = target.split('/')[0]
                if layer in ALLOWED and included_layer != layer \
                        and included_layer not in ALLOWED[layer]:
                    faults.append(f'{os.path.relpath(path, ROOT)}: the {layer} layer includes '
                                  f'"{included}" from {included_layer}')
    faults += [f'include circle: {" -> ".join(cycle)}' for cycle in circles(graph)]
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def circles(graph):
    """The strongly connected groups of more than one unit (Tarjan, without recursion)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = counter
                    counter += 1
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(graph.get(successor, ())))))
                    advanced = True
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return found


if __name__ == '__main__':
    sys.exit(main())
