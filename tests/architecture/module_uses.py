"""module_uses.py <source tree> <targets.tsv>: fails, naming each offence, when a module of src/
includes a header of, or links a target of, a module that its row of docs/architecture.md does
not list under "may use"."""
import fnmatch
import os
import re
import sys

from source_includes import included_headers

ROW = re.compile(r"^\|\s*`(src/[^`]+)`\s*\|[^|]*\|([^|]*)\|\s*$")


def modules_of(doc_path):
    """The modules of the table, each with the pattern of its paths and the modules it may use."""
    rows = {}
    with open(doc_path, encoding="utf-8") as doc:
        for line in doc:
            match = ROW.match(line)
            if match:
                name = match.group(1).removeprefix("src/").rstrip("/")
                uses = re.sub(r"\([^)]*\)", "", match.group(2)).strip()
                rows[name.removesuffix(".*")] = {"pattern": match.group(1),
                                                 "uses": [] if uses == "none" else [u.strip() for u in uses.split(",")]}
    return rows


def module_of(rows, path):
    """The module holding the file (a path under src/): the longest folder that holds it, or the
    row whose file pattern names it."""
    best = None
    for name, row in rows.items():
        pattern = row["pattern"].removeprefix("src/")
        if pattern.endswith("/"):
            if path.startswith(pattern) and (best is None or len(name) > len(best)):
                best = name
        elif fnmatch.fnmatch(path, pattern):
            return name
    return best


def main(root, targets_file):
    rows = modules_of(os.path.join(root, "docs", "architecture.md"))
    problems = [f"the row of {name} names {use}, which is no module"
                for name, row in rows.items() for use in row["uses"] if use not in rows]
    src = os.path.join(root, "src")

    def module_of_file(full_path):
        return module_of(rows, os.path.relpath(full_path, src).replace(os.sep, "/"))

    for folder, _, files in os.walk(src):
        for file in files:
            if not file.endswith((".cpp", ".h")):
                continue
            full = os.path.join(folder, file)
            module = module_of_file(full)
            if module is None:
                problems.append(f"{os.path.relpath(full, root)} is in no module of the table")
                continue
            for header in included_headers(src, full):
                used = module_of(rows, header)
                if used not in (module, None) and used not in rows[module]["uses"]:
                    problems.append(f"{os.path.relpath(full, root)} includes {header} of {used}")

    targets = {}
    with open(targets_file, encoding="utf-8") as listing:
        for line in listing:
            name, folder, sources, links = line.rstrip("\n").split("\t")
            first = next((s for s in sources.split(",") if s), "")
            # The folder that defines the target, and for a file module the name of its source.
            where = os.path.join(folder, os.path.basename(first) or "CMakeLists.txt")
            targets[name] = (module_of_file(os.path.normpath(where)), [link for link in links.split(",") if link])
    for name, (module, links) in targets.items():
        for link in links:
            if link in targets:
                used = targets[link][0]
                if used != module and used not in rows.get(module, {"uses": []})["uses"]:
                    problems.append(f"target {name} of {module} links {link} of {used}")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
