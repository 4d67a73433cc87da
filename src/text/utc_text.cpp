#include "text/utc_text.h"

#include <charconv>
#include <cstdio>

namespace text {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

// `count` decimal digits of value, most significant first.
char* Digits(char* at, std::int64_t value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        at[i] = static_cast<char>('0' + value % 10);
    return at + count;
}

}  // namespace

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::string UtcText(std::int64_t utcMs)
{
    // Written digit by digit: the history's export writes one for every sample.
    const std::int64_t ms = ((utcMs % 1000) + 1000) % 1000;
    const std::int64_t seconds = (utcMs - ms) / 1000;
    const std::int64_t secondOfDay = ((seconds % 86400) + 86400) % 86400;
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays((seconds - secondOfDay) / 86400, year, month, day);
    char text[24];
    char* at = Digits(text, year < 0 ? 0 : year > 9999 ? 9999 : year, 4);
    *at++ = '-';
    at = Digits(at, month, 2);
    *at++ = '-';
    at = Digits(at, day, 2);
    *at++ = 'T';
    at = Digits(at, secondOfDay / 3600, 2);
    *at++ = ':';
    at = Digits(at, secondOfDay / 60 % 60, 2);
    *at++ = ':';
    at = Digits(at, secondOfDay % 60, 2);
    *at++ = '.';
    at = Digits(at, ms, 3);
    *at++ = 'Z';
    return std::string(text, at);
}

std::optional<std::int64_t> ParseTimeForm(const std::string& form, std::int64_t nowMs)
{
    if (form.size() >= 2 && form.find_first_not_of("0123456789") == form.size() - 1) {
        std::int64_t amount = 0;
        if (std::from_chars(form.data(), form.data() + form.size() - 1, amount).ec != std::errc() || amount > 100000)
            return std::nullopt;
        std::int64_t unitMs = 0;
        switch (form.back()) {
        case 's': unitMs = 1000; break;
        case 'm': unitMs = 60000; break;
        case 'h': unitMs = 3600000; break;
        case 'd': unitMs = 86400000; break;
        default: return std::nullopt;
        }
        return nowMs - amount * unitMs;
    }
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    const int fields = std::sscanf(form.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u%c", &year, &month, &day, &hour, &minute,
                                   &second, &tail);
    const bool shape = (fields == 3 && form.size() == 10) || (fields == 5 && form.size() == 16) ||
                       (fields == 6 && form.size() == 19);
    if (!shape || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL;
}

}  // namespace text
