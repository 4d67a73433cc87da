/*
 * Evaluates one statistic of phase data over a series of averaging factors and gathers the results
 * as rows. The requested taus go from text to a TauSet and then to ascending factors, capped by
 * what the statistic allows for the number of points. A sigma statistic also gets a noise
 * exponent, from which its bounds follow, so a row can end up holding a value alone.
 */
#include "stability/analysis.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "stability/edf.h"
#include "stability/noise.h"

namespace stability {

std::optional<TauSet> ParseTauSet(std::string_view text)
{
    if (text == "octave")
        return TauSet{TauSet::Kind::Octave, {}};
    if (text == "decade")
        return TauSet{TauSet::Kind::Decade, {}};
    if (text == "all")
        return TauSet{TauSet::Kind::All, {}};
    TauSet set{TauSet::Kind::List, {}};
    while (true) {
        // Without a further comma, substr takes the rest as the last item. A trailing comma, as in
        // "1,", leaves an empty item, which is refused.
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        double tau = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), tau);
        if (item.empty() || error != std::errc() || end != item.data() + item.size() || !std::isfinite(tau) ||
            tau <= 0)
            return std::nullopt;
        set.taus.push_back(tau);
        if (comma == std::string_view::npos)
            return set;
        text.remove_prefix(comma + 1);
    }
}

std::vector<std::int64_t> Factors(const TauSet& set, double tau0, std::int64_t maxFactor)
{
    std::vector<std::int64_t> factors;
    switch (set.kind) {
    case TauSet::Kind::Octave:
        for (std::int64_t m = 1; m <= maxFactor; m *= 2)
            factors.push_back(m);
        break;
    case TauSet::Kind::Decade:
        for (std::int64_t decade = 1; decade <= maxFactor; decade *= 10)
            for (std::int64_t step : {1, 2, 4})
                if (decade * step <= maxFactor)
                    factors.push_back(decade * step);
        break;
    case TauSet::Kind::All:
        for (std::int64_t m = 1; m <= maxFactor; ++m)
            factors.push_back(m);
        break;
    case TauSet::Kind::List:
        for (double tau : set.taus) {
            // With tau0 = 1, a tau of 0.4 rounds to 0 and is dropped, while 1 and 1.4 both become
            // 1, hence the sort and unique below. The range is tested before the cast, since an
            // oversized double cannot be converted.
            const double m = std::round(tau / tau0);
            if (m >= 1 && m <= static_cast<double>(maxFactor))
                factors.push_back(static_cast<std::int64_t>(m));
        }
        std::sort(factors.begin(), factors.end());
        factors.erase(std::unique(factors.begin(), factors.end()), factors.end());
        break;
    }
    return factors;
}

Analysis Analyse(std::span<const double> phase, double tau0, Statistic statistic, const TauSet& taus)
{
    Analysis analysis{statistic, tau0, phase.size(), {}};
    const std::vector<double> reflected = statistic == Statistic::Totdev ? Reflected(phase) : std::vector<double>{};
    const std::int64_t longest = LongestIdentifiableFactor(phase.size());
    // The outer optional says whether the search was made, the inner whether it found a noise
    // type, so an empty result is not searched for again.
    std::optional<std::optional<int>> fallback;  // the noise at the longest identifiable tau, once asked
    for (const std::int64_t m : Factors(taus, tau0, MaxFactor(statistic, phase.size()))) {
        const Estimate e = Evaluate(statistic, phase, m, tau0, reflected);
        Row row{static_cast<double>(m) * tau0, m, e.terms, e.value, {}, {}, {}};
        if (IsSigma(statistic)) {
            if (m <= longest)
                row.alpha = IdentifyAlpha(phase, m);
            else {
                if (!fallback)
                    fallback = longest > 0 ? IdentifyAlpha(phase, longest) : std::nullopt;
                row.alpha = *fallback;
            }
            // Zero stands for no identified noise and leaves both bounds empty.
            const double dof = row.alpha ? DegreesOfFreedom(statistic, *row.alpha, m, phase.size()) : 0;
            if (dof > 0) {
                const Bounds b = ConfidenceBounds(e.value, dof, Confidence);
                row.lower = b.lower;
                row.upper = b.upper;
            }
        }
        analysis.rows.push_back(row);
    }
    return analysis;
}

}  // namespace stability
