"""The files of a source tree, for the tree checks (check-layers.py, check-format-refs.py)."""

import os
import subprocess


def tracked_files(root):
    """The files git tracks under ROOT; outside a checkout, every file but build output."""
    try:
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True,
                             capture_output=True).stdout.decode()
        return [f for f in out.split("\0") if f]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for top, dirs, names in os.walk(root):
            dirs[:] = [d for d in dirs if d not in (".git", "build", "node_modules")]
            for name in names:
                files.append(os.path.relpath(os.path.join(top, name), root))
        return files
