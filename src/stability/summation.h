// A sum that keeps its rounding error (Neumaier's form of Kahan's compensated summation): 1e7 terms add
// up to within a unit or two of the last place, where a plain running sum loses five or six digits.
#pragma once

#include <cmath>

namespace stability {

class CompensatedSum {
public:
    void add(double value)
    {
        const double t = sum_ + value;
        if (std::fabs(sum_) >= std::fabs(value))
            carry_ += (sum_ - t) + value;
        else
            carry_ += (value - t) + sum_;
        sum_ = t;
    }
    double value() const { return sum_ + carry_; }

private:
    double sum_ = 0;
    double carry_ = 0;
};

}  // namespace stability
