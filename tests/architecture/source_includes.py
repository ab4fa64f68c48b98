"""The headers of src/ that a file includes, found as the compiler finds a quoted name: beside the
including file first, then under src/ (the one include folder of the project's targets)."""
import os
import re

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def included_headers(src, path):
    """The headers of src/ that the file at `path` includes, relative to src/ with "/". A name
    found nowhere, or found outside src/ (the tests', a generated header), is left out."""
    with open(path, encoding="utf-8", errors="replace") as source:
        names = INCLUDE.findall(source.read())
    headers = []
    for name in names:
        for folder in (os.path.dirname(path), src):
            found = os.path.normpath(os.path.join(folder, name))
            if not os.path.isfile(found):
                continue
            relative = os.path.relpath(found, src)
            if relative != os.pardir and not relative.startswith(os.pardir + os.sep):
                headers.append(relative.replace(os.sep, "/"))
            break
    return headers
