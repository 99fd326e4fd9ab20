#!/usr/bin/env python3
"""Checks JSON documents against a JSON Schema: check_json_schema.py SCHEMA FILE...

Prints each document's errors (the path into it and the schema's words)
and exits 1 when there is any, 0 when every document holds.
"""
import json
import sys

import jsonschema


def main(argv):
    with open(argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    bad = 0
    for name in argv[2:]:
        with open(name, encoding="utf-8") as f:
            document = json.load(f)
        for error in validator.iter_errors(document):
            bad += 1
            where = "/".join(str(p) for p in error.absolute_path)
            print(f"{name}: /{where}: {error.message}")
            for sub in error.context or []:
                subwhere = "/".join(str(p) for p in sub.absolute_path)
                print(f"    /{subwhere}: {sub.message}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
