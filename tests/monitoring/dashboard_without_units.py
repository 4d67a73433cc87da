#!/usr/bin/env python3
"""The dashboard on a rack with no unit: the units panel reads 0 as "no units" (and says so when no
monitor answers at all), and every unit panel says "no unit" rather than staying blank."""
import json
import sys

dashboard = json.load(open(sys.argv[1]))
problems = []
counting = [p for p in dashboard["panels"]
            if any(t.get("expr") == "tempravox_units" for t in p.get("targets", []))]
if not counting:
    problems.append("no panel shows tempravox_units")
for panel in counting:
    defaults = panel["fieldConfig"]["defaults"]
    zero = [m["options"]["0"]["text"] for m in defaults.get("mappings", [])
            if m.get("type") == "value" and "0" in m.get("options", {})]
    if zero != ["no units"]:
        problems.append(f"{panel['title']}: 0 is not shown as 'no units' ({zero})")
    if "no units" not in defaults.get("noValue", ""):
        problems.append(f"{panel['title']}: without any series it shows nothing")
for panel in dashboard["panels"]:
    if panel["type"] != "row" and panel not in counting and not panel.get("fieldConfig", {}).get("defaults", {}).get("noValue"):
        problems.append(f"{panel['title']}: blank without a unit")
print("\n".join(problems) or "the dashboard says 'no units' where there are none")
sys.exit(1 if problems else 0)
