// What `promtool check metrics` says of a scrape's text (from the test_tools fixture's promtool): its
// exit status and everything it printed, which for good text is nothing.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

struct PromtoolVerdict {
    int status = -1;
    std::string said;
};

inline PromtoolVerdict PromtoolCheckMetrics(const char* promtool, const std::string& text,
                                            const std::filesystem::path& folder)
{
    const std::filesystem::path file = folder / "scrape.prom";
    std::ofstream(file) << text;
    const std::string command = std::string(promtool) + " check metrics < '" + file.string() + "' 2>&1";
    PromtoolVerdict verdict;
    std::FILE* check = popen(command.c_str(), "r");
    if (check == nullptr)
        return verdict;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, check))
        verdict.said += buffer;
    const int status = pclose(check);
    verdict.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::filesystem::remove(file);
    return verdict;
}
