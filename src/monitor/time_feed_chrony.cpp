/*
 * Adapts ChronyFeed to the TimeFeed interface, converting the arrival time to the timeval it
 * takes.
 */
#include "monitor/chrony_feed.h"
#include "monitor/time_feed.h"

namespace monitor {

namespace {

class ChronyTimeFeed : public TimeFeed {
public:
    explicit ChronyTimeFeed(const std::string& socketPath) : feed_(socketPath) {}
    void onSolution(const unit::NavigationSolution& solution, std::int64_t arrivedUs) override
    {
        // Whole seconds and the remaining microseconds: 1700000000250000 becomes 1700000000 s and
        // 250000 us.
        const timeval arrived{static_cast<time_t>(arrivedUs / 1000000), static_cast<suseconds_t>(arrivedUs % 1000000)};
        feed_.onSolution(solution, arrived);
    }
    TimeFeedCounters counters() const override { return feed_.counters(); }

private:
    ChronyFeed feed_;
};

}  // namespace

bool HasTimeFeed() { return true; }
std::unique_ptr<TimeFeed> MakeTimeFeed(const std::string& socketPath)
{
    return std::make_unique<ChronyTimeFeed>(socketPath);
}

}  // namespace monitor
