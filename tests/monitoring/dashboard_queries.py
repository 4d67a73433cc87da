#!/usr/bin/python3
"""Every query of the Grafana dashboards given, as promtool reads PromQL: each becomes a recording rule
(Grafana's variables replaced by what they stand for) and `promtool check rules` parses them all.

  dashboard_queries.py PROMTOOL DASHBOARD.json..."""
import json
import os
import subprocess
import sys
import tempfile

VARIABLES = {'$__range': '1h', '$__rate_interval': '1m', '$__interval': '15s', '$instance': '.*', '$serial': '.*',
             '${datasource}': ''}


def queries(panel):
    for target in panel.get('targets', []):
        yield target['expr']
    for inner in panel.get('panels', []):
        yield from queries(inner)


def main():
    promtool, dashboards = sys.argv[1], sys.argv[2:]
    rules = []
    for path in dashboards:
        with open(path, encoding='utf-8') as f:
            dashboard = json.load(f)
        for variable in dashboard['templating']['list']:
            if 'definition' in variable:
                rules.append(variable['definition'].replace('label_values(', '').rsplit(',', 1)[0])
        for panel in dashboard['panels']:
            rules.extend(queries(panel))
    with tempfile.NamedTemporaryFile('w', suffix='.yml', delete=False) as f:
        f.write('groups:\n  - name: dashboard\n    rules:\n')
        for i, expr in enumerate(rules):
            for name, value in VARIABLES.items():
                expr = expr.replace(name, value)
            f.write(f'      - record: dashboard_query_{i}\n        expr: {json.dumps(expr)}\n')
        path = f.name
    try:
        return subprocess.run([promtool, 'check', 'rules', path]).returncode
    finally:
        os.unlink(path)


if __name__ == '__main__':
    sys.exit(main())
