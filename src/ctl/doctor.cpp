/*
 * Reports the checks of DiagnoseMachine as one JSON object or as text lines, and turns them into
 * the exit status: ExitUnitFailed as soon as one check is not ok.
 */
#include "ctl/doctor.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "ctl/exit_status.h"

namespace ctl {

int Doctor(const Context& context)
{
    const std::vector<Check> checks = DiagnoseMachine(context);
    const bool allWell = std::all_of(checks.begin(), checks.end(), [](const Check& c) { return c.ok; });
    if (context.json) {
        nlohmann::json list = nlohmann::json::array();
        // fix is null for a passed check, so every object has the same four keys.
        for (const Check& c : checks)
            list.push_back({{"check", c.name},
                            {"ok", c.ok},
                            {"detail", c.detail},
                            {"fix", c.ok ? nlohmann::json(nullptr) : nlohmann::json(c.fix)}});
        context.out << nlohmann::json{{"ok", allWell}, {"checks", list}}.dump() << '\n';
    } else {
        for (const Check& c : checks) {
            char name[16];
            // Pads the name to ten columns so that the details line up: "unit" gets six spaces. A
            // name over 15 characters would be cut.
            std::snprintf(name, sizeof name, "%-10s", c.name.c_str());
            context.out << (c.ok ? "ok    " : "FAIL  ") << name << "  " << c.detail << '\n';
            if (!c.ok)
                context.out << "      fix: " << c.fix << '\n';
        }
    }
    return allWell ? ExitOk : ExitUnitFailed;
}

}  // namespace ctl
