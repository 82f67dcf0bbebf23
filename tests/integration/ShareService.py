#!/usr/bin/env python3
"""One device-service request of an account at the running local cloud service, for the sharing walks' scripts.

  ShareService.py --home DIR --port N [--account NAME --password-file FILE] PATH [BODY]

The account (the demo account of the service's settings file unless --account) signs in over HTTPS as scripts/push
does, posts BODY (JSON, default {}) to PATH and prints the whole reply {code, msg, data} as JSON. The checks import
`granted` and `shares_to` from here (PYTHONPATH). Standard library only."""
import argparse
import importlib.machinery
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The sign-in and the requests of scripts/push.
PUSH = importlib.machinery.SourceFileLoader("scripts_push", os.path.join(HERE, "..", "..", "scripts", "push")).load_module()


KEYS = ("view", "voice", "localRecord", "ptz", "cloudRecord", "alarmMsg")


def granted(permission):
    """The granted keys of a six-key permission set in their order (true or a non-zero number grants); exits
    when the set is not the six keys."""
    if not isinstance(permission, dict) or sorted(permission) != sorted(KEYS):
        sys.exit("not the six permissions: %s" % permission)
    return [key for key in KEYS
            if permission[key] is True or (type(permission[key]) in (int, float) and permission[key] != 0)]


def shares_to(listed, phone):
    """The records of a "share/list" reply (code 1000, else exits) whose receiver is that phone."""
    if listed.get("code") != 1000 or not isinstance(listed.get("data"), dict):
        sys.exit("share/list answered %s" % listed.get("code"))
    return [s for s in listed["data"].get("sharedList") or [] if (s.get("sharedUserInfo") or {}).get("account") == phone]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--home", required=True, help="the local cloud service's home")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--account")
    parser.add_argument("--password-file")
    parser.add_argument("path")
    parser.add_argument("body", nargs="?", default="{}")
    args = parser.parse_args()
    if not args.path.startswith("/v1/"):
        raise SystemExit("ShareService.py: %r is no service path" % args.path)
    body = json.loads(args.body)
    context, base, _, token = PUSH.sign_in(args, "ShareService.py")
    print(json.dumps(PUSH.post(context, base + args.path, body, token)))


if __name__ == "__main__":
    sys.exit(main())
