#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs clang-tidy (.clang-tidy) on every C++ source of the tree, skipping
the ones it passed before unchanged.

A source counts as unchanged when its key is in scripts/tidy-passed.txt: a
hash of the clang-tidy version, .clang-tidy, the compile command and the
preprocessed source (every header it includes, expanded), with the source
and build folders' paths taken out so that another clone finds the same
keys. After a run the file holds the keys of what passes now, sorted; it is
committed, and merges keep both sides' lines (.gitattributes).
Needs a configured and built tree (compile_commands.json, generated files).
Usage: scripts/tidy.py [BUILD_DIR] [--jobs N]   (BUILD_DIR defaults to build/default)
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PASSED = ROOT / "scripts" / "tidy-passed.txt"
DIAGNOSTIC = re.compile(r"^\S+:\d+:\d+: (warning|error): ")
# Flags that name where the compiler writes, not what it reads.
OUTPUT_FLAGS = {"-o", "-MT", "-MF", "-MQ"}


def neutral(text, build):
    """The text with the build and source folders' paths taken out."""
    return text.replace(str(build), "@BUILD@").replace(str(ROOT), "@SOURCE@")


def preprocess_args(entry):
    args = shlex.split(entry["command"])
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg in OUTPUT_FLAGS:
            skip = True
        elif arg not in ("-c", "-MD", "-MMD"):
            kept.append(arg)
    return kept + ["-E", "-P", "-w", "-o", "-"]


def key_of(entry, build, fixed):
    """The entry's key, or the reason it could not be made."""
    run = subprocess.run(preprocess_args(entry), cwd=entry["directory"],
                         capture_output=True, check=False)
    if run.returncode != 0:
        return None, run.stderr.decode(errors="replace")
    digest = hashlib.sha256(fixed)
    digest.update(neutral(entry["command"], build).encode())
    digest.update(b"\0")
    digest.update(neutral(run.stdout.decode(errors="surrogateescape"), build)
                  .encode(errors="surrogateescape"))
    return digest.hexdigest(), ""


def header_filter():
    """.clang-tidy's folders, in this tree only: the generated files of the
    build folder (moc's among them) are not ours to fix."""
    root = re.sub(r"[.[\\^$*+?(){}|]", lambda m: "\\" + m.group(0), str(ROOT))
    return f"^{root}/(src|server|updater|tests)/"


def tidy(entry):
    """clang-tidy on this one compile command (a source may be compiled in
    several targets, each with its own flags); its output and verdict."""
    with tempfile.TemporaryDirectory() as folder:
        Path(folder, "compile_commands.json").write_text(json.dumps([entry]))
        # The compiler's own warnings are the build's to report (gcc, with
        # the project's flags); clang would name its own variants of them.
        run = subprocess.run(["clang-tidy", "-p", folder, "--quiet", "--extra-arg=-w",
                              f"--header-filter={header_filter()}", entry["file"]],
                             capture_output=True, text=True, check=False)
    output = run.stdout
    if run.returncode != 0 and not DIAGNOSTIC.search(output):
        output += run.stderr
    return run.returncode == 0, output


def blocks(output):
    """The diagnostics of an output, each with its notes and source lines."""
    current = []
    for line in output.splitlines():
        if DIAGNOSTIC.match(line) and current:
            yield current
            current = []
        current.append(line)
    if current:
        yield current


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build/default")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    options = parser.parse_args()
    build = (ROOT / options.build).resolve()
    database = build / "compile_commands.json"
    if not database.is_file():
        print(f"tidy: {database} is missing (configure and build first)", file=sys.stderr)
        return 2

    entries = [e for e in json.loads(database.read_text())
               if Path(e["file"]).is_relative_to(ROOT)
               and not Path(e["file"]).is_relative_to(build)]
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True,
                             check=True).stdout
    fixed = version + b"\0" + (ROOT / ".clang-tidy").read_bytes() + b"\0"
    passed = set()
    if PASSED.exists():
        passed = {line.split()[0] for line in PASSED.read_text().splitlines() if line.strip()}

    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        keys = list(pool.map(lambda e: key_of(e, build, fixed), entries))
        failed = [(e, why) for e, (key, why) in zip(entries, keys) if key is None]
        for entry, why in failed:
            print(f"tidy: {entry['file']} does not preprocess:\n{why}", file=sys.stderr)
        todo = [(e, key) for e, (key, _) in zip(entries, keys)
                if key is not None and key not in passed]
        print(f"Tidy: {len(entries) - len(todo) - len(failed)} of {len(entries)} sources "
              f"unchanged since they passed; checking {len(todo)}.", flush=True)
        now = {key for key, _ in keys if key in passed}
        # Written after each source, so that a run cut short keeps its passes.
        names = {key: os.path.relpath(e["file"], ROOT) for e, (key, _) in zip(entries, keys)}
        save = lambda: PASSED.write_text("".join(
            f"{line}\n" for line in sorted(f"{key} {names[key]}" for key in now)))
        save()
        futures = {pool.submit(tidy, entry): key for entry, key in todo}
        seen = set()
        findings = 0
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            ok, output = future.result()
            if ok:
                now.add(futures[future])
                save()
                continue
            findings += 1
            print(f"Tidy: {done} of {len(todo)} checked, findings in {names[futures[future]]}:",
                  flush=True)
            for block in blocks(output):
                if block[0] not in seen:
                    seen.add(block[0])
                    print("\n".join(block), flush=True)

    if findings or failed:
        print(f"Tidy: findings in {findings} source(s).", file=sys.stderr)
        return 1
    print("Tidy: every source passes.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
