/*
 * Turns os-release text and the kernel release into one descriptive line. DescribeThisSystem reads
 * the first candidate file that opens, DistributionName parses it through Fields and Unquote and
 * picks a name, and LinuxDescription joins that to the kernel. Parsing and joining work on the
 * text they are given, without touching files or the kernel.
 */
#include "platform/linux/os_release.h"

#include <sys/utsname.h>

#include <fstream>
#include <map>
#include <sstream>

namespace platform {

namespace {

// A value as the shell reads it: quotes removed; inside double quotes a backslash keeps the next
// character when it is one of " \ $ `.
std::string Unquote(std::string_view value)
{
    std::string text;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // quote holds the character that opened the current quotation, 0 outside one. The other
        // kind of quote inside it is plain text, so "it's" in double quotes keeps its apostrophe.
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < value.size()
                   && std::string_view("\"\\$`").find(value[i + 1]) != std::string_view::npos) {
            text += value[++i];
        } else {
            text += c;
        }
    }
    return text;
}

std::map<std::string, std::string, std::less<>> Fields(std::string_view osRelease)
{
    std::map<std::string, std::string, std::less<>> fields;
    while (!osRelease.empty()) {
        const std::size_t end = osRelease.find('\n');
        std::string_view line = osRelease.substr(0, end);
        // A last line without a newline has end == npos; end + 1 would wrap to 0, remove nothing
        // and loop for ever.
        osRelease.remove_prefix(end == std::string_view::npos ? osRelease.size() : end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        const std::size_t equals = line.find('=');
        if (line.starts_with('#') || equals == std::string_view::npos || equals == 0)
            continue;
        // A key given twice keeps its last value.
        fields[std::string(line.substr(0, equals))] = Unquote(line.substr(equals + 1));
    }
    return fields;
}

}  // namespace

std::optional<std::string> DistributionName(std::string_view osRelease)
{
    const auto fields = Fields(osRelease);
    const auto field = [&](std::string_view key) {
        const auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    };
    // field() gives an empty string for a missing key, so an empty PRETTY_NAME falls through to
    // NAME just as an absent one does.
    if (const std::string pretty = field("PRETTY_NAME"); !pretty.empty())
        return pretty;
    const std::string name = field("NAME");
    const std::string version = field("VERSION_ID");
    if (name.empty())
        return std::nullopt;
    return version.empty() ? name : name + " " + version;
}

std::string LinuxDescription(const std::optional<std::string>& distribution, std::string_view kernelRelease)
{
    std::string kernel = "Linux";
    if (!kernelRelease.empty())
        kernel += " " + std::string(kernelRelease);
    return distribution ? *distribution + ", " + kernel : kernel;
}

std::string DescribeThisSystem()
{
    std::optional<std::string> distribution;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        if (!file)
            continue;
        std::ostringstream text;
        text << file.rdbuf();
        distribution = DistributionName(text.str());
        // The second path is tried only when the first cannot be opened, not when the first names
        // no distribution.
        break;
    }
    utsname names{};
    return LinuxDescription(distribution, uname(&names) == 0 ? names.release : "");
}

}  // namespace platform
