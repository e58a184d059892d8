#!/usr/bin/env python3
"""Writes one of the page's module scripts: emscripten's loader (the .js it
wrote beside the .wasm) followed by the WebAssembly compressed with gzip, in
base64, as a property of the loader's factory:

    FACTORY.wasmGzipBase64 = "H4sI...";

quelmarisStart (web/quelmaris-wasm.js) inflates it in the browser and hands
it to the factory as wasmBinary. The page may be opened as a file, where
nothing can be fetched, so the bytes travel inside the script itself.

    pack_module.py LOADER.js MODULE.wasm FACTORY OUTPUT.js

The output depends on the inputs only: no time or name in the gzip header.
"""
import base64
import gzip
import os
import re
import sys


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    loader_path, wasm_path, factory, output_path = argv[1:]
    if not re.fullmatch(r"[A-Za-z_$][A-Za-z0-9_$]*", factory):
        sys.stderr.write(f"pack_module.py: {factory!r} is not a JavaScript name\n")
        return 2
    with open(loader_path, encoding="utf-8") as file:
        loader = file.read()
    if f"var {factory} =" not in loader and f"var {factory}=" not in loader:
        sys.stderr.write(f"pack_module.py: {loader_path} does not define {factory}\n")
        return 1
    with open(wasm_path, "rb") as file:
        wasm = file.read()
    packed = base64.b64encode(gzip.compress(wasm, compresslevel=9, mtime=0)).decode("ascii")
    os.makedirs(os.path.dirname(os.path.abspath(output_path)), exist_ok=True)
    with open(output_path, "w", encoding="utf-8", newline="\n") as file:
        file.write(loader.rstrip("\n"))
        file.write("\n// The WebAssembly, gzip in base64 (%d bytes inflated): see quelmaris-wasm.js.\n" % len(wasm))
        file.write(f'{factory}.wasmGzipBase64 = "{packed}";\n')
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
