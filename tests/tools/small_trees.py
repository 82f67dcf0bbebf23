"""Writes the small trees the checks of tools/ are tested on."""

import os


def write_tree(root, tree, changes):
    """Writes `tree` updated by `changes` below `root`; a text of None leaves that file out."""
    files = dict(tree)
    files.update(changes)
    for path, text in files.items():
        if text is None:
            continue
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as out:
            out.write(text)
