#!/usr/bin/env python3
"""Writes one of the page's module scripts: emscripten's loader (the .js it
wrote beside the .wasm) followed by the WebAssembly compressed with gzip, in
Z85 (or with --base64 in base64), as a property of the loader's factory:

    FACTORY.wasmGzipZ85 = "...";      FACTORY.wasmGzipBase64 = "H4sI...";

quelmarisStart (web/quelmaris-wasm.js) inflates it in the browser and hands
it to the factory as wasmBinary. The page may be opened as a file, where
nothing can be fetched, so the bytes travel inside the script itself.

Z85 (ZeroMQ's RFC 32) writes each 4 bytes as 5 characters of 85, none of
them a quote or a backslash: a quarter more than the bytes, where base64
takes a third more. The last group of 1 to 3 bytes is written as that many
characters plus one, as Ascii85 ends (the group padded with zero bytes, its
first characters kept); the reader pads them with the last character.
Base64 is for the terminal program, the first thing the page starts: the
browser reads it natively (atob), where Z85 is read by the page's own
JavaScript, which takes longer the first time it runs; on the planner's
larger WebAssembly, read once the Night view is opened, Z85 is no slower.

    pack_module.py [--base64] LOADER.js MODULE.wasm FACTORY OUTPUT.js

The output depends on the inputs only: no time or name in the gzip header.
"""
import base64
import gzip
import os
import re
import shutil
import subprocess
import sys

Z85 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#"


def z85(data):
    """Bytes of any length as Z85 characters (a last group cut short)."""
    out = []
    for start in range(0, len(data), 4):
        group = data[start:start + 4]
        value = int.from_bytes(group + bytes(4 - len(group)), "big")
        digits = []
        for _ in range(5):
            value, digit = divmod(value, 85)
            digits.append(Z85[digit])
        out.append("".join(reversed(digits))[:len(group) + 1])
    return "".join(out)


def main(argv):
    args = argv[1:]
    in_base64 = bool(args) and args[0] == "--base64"
    if in_base64:
        args = args[1:]
    if len(args) != 4:
        sys.stderr.write(__doc__)
        return 2
    loader_path, wasm_path, factory, output_path = args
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
    # Zopfli's deflate: 3 % smaller than zlib's best, read by every gzip
    # reader (DecompressionStream among them); the gzip header without a
    # time or a name, as zlib's below.
    zopfli = shutil.which("zopfli")
    if zopfli:
        compressed = subprocess.run([zopfli, "--gzip", "-c", wasm_path], check=True, capture_output=True).stdout
    else:
        sys.stderr.write("pack_module.py: no zopfli (Debian's zopfli), zlib's deflate instead: a larger page\n")
        compressed = gzip.compress(wasm, compresslevel=9, mtime=0)
    if in_base64:
        name, text, packed = "wasmGzipBase64", "base64", base64.b64encode(compressed).decode("ascii")
    else:
        name, text, packed = "wasmGzipZ85", "Z85", z85(compressed)
    os.makedirs(os.path.dirname(os.path.abspath(output_path)), exist_ok=True)
    with open(output_path, "w", encoding="utf-8", newline="\n") as file:
        file.write(loader.rstrip("\n"))
        file.write(f"\n// The WebAssembly, gzip in {text} ({len(wasm)} bytes inflated): see quelmaris-wasm.js.\n")
        file.write(f'{factory}.{name} = "{packed}";\n')
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
