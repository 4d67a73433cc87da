// A mistake on the command line in the program's own words: the kinds of error CLI11 raises, each said
// once here for every program and every subcommand, with the nearest name when one was misspelt.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct UsageError {
    std::string command;  // "tempravoxctl set": the command whose --help the hint names
    std::string message;  // "--frequency needs a value (--frequency HZ)"
};

// `app` is the program's App after `error` ended its parse.
UsageError DescribeUsageError(const CLI::App& app, const CLI::ParseError& error);

// "list, status, ... and metrics": the program's subcommands in the order of --help.
std::string SubcommandList(const CLI::App& app);

// Edits (insert, delete, replace, swap two neighbours) that turn one word into the other.
std::size_t EditDistance(std::string_view a, std::string_view b);
// The candidate nearest to `word` when it is a likely slip (at most two edits, fewer than the word
// has letters); empty otherwise.
std::string NearestName(std::string_view word, const std::vector<std::string>& candidates);

}  // namespace cli
