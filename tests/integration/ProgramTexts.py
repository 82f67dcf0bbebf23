"""What a walk's check reads for secrets: the program's log and every file under the folders (Documents, Library),
each as UTF-8 text with what does not decode replaced; and the first of the secrets any of them holds."""
import os


def program_texts(log_file, folders):
    """[(where, text)]: the log first, then each readable file of the folders."""
    texts = [(os.path.basename(log_file), open(log_file, errors="replace").read())]
    for folder in folders:
        for root, _, files in os.walk(folder):
            for name in files:
                path = os.path.join(root, name)
                try:
                    texts.append((os.path.relpath(path, os.path.dirname(folder)),
                                  open(path, "rb").read().decode("utf-8", "replace")))
                except OSError:
                    pass
    return texts


def first_secret(texts, secrets):
    """(where, secret) of the first text holding one of the secrets, or None."""
    for where, text in texts:
        for secret in secrets:
            if secret and secret in text:
                return where, secret
    return None
