#!/usr/bin/python3
"""Reads a /metrics page with the Prometheus client library's own text parser (not ours) and prints
every sample as one line, NAME{LABEL="VALUE",...} NUMBER, labels sorted; exits 1 when it does not
parse or a family lacks its HELP or TYPE."""
import sys

from prometheus_client.parser import text_string_to_metric_families


def main(path):
    text = open(path, encoding="utf-8").read()
    try:
        families = list(text_string_to_metric_families(text))
    except Exception as e:  # the parser's own complaint is the finding
        print(f"does not parse: {e}")
        return 1
    status = 0
    for family in families:
        if not family.documentation or family.type == "unknown":
            print(f"{family.name}: no HELP or TYPE")
            status = 1
        print(f"# {family.name} {family.type}")
        for s in family.samples:
            labels = ",".join(f'{k}="{v}"' for k, v in sorted(s.labels.items()))
            print(f"{s.name}{{{labels}}} {s.value:g}")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
