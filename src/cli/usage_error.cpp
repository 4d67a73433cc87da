/*
 * Turns a CLI11 parse error into the command it concerns and a sentence for the user.
 * DescribeUsageError follows the parsed subcommands down from the program, then takes one of two
 * paths: leftover arguments are explained from the names the command knows, with a suggestion for
 * a likely misspelling, and other errors are recognised by type and by the wording of CLI11's
 * message, then rephrased. The rephrasing depends on CLI11's exact texts; a message that matches
 * no form passes through unchanged.
 */
#include "cli/usage_error.h"

#include <algorithm>

namespace cli {

namespace {

// The commands of the parse from the program down to the subcommand parsed last.
std::vector<const CLI::App*> ParsedChain(const CLI::App& app)
{
    // The chain starts with the program itself, so it is never empty and callers may use back().
    // Without a filter, get_subcommands gives the subcommands that were parsed, not those defined.
    std::vector<const CLI::App*> chain{&app};
    while (!chain.back()->get_subcommands().empty())
        chain.push_back(chain.back()->get_subcommands().back());
    return chain;
}

std::string CommandPath(const std::vector<const CLI::App*>& chain, std::size_t last)
{
    std::string path;
    // `last` is an index and is included, so it must be below chain.size().
    for (std::size_t i = 0; i <= last; ++i)
        path += (i == 0 ? "" : " ") + chain[i]->get_name();
    return path;
}

std::vector<std::string> SubcommandNames(const CLI::App& app)
{
    std::vector<std::string> names;
    // With a filter, CLI11 searches the defined subcommands, parsed or not. Those without a name
    // are option groups, which a user cannot type.
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App* s) { return !s->get_name().empty(); }))
        names.push_back(sub->get_name());
    return names;
}

std::vector<std::string> OptionNames(const CLI::App& app)
{
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        // CLI11 keeps the names without dashes; they are put back so that the names compare equal
        // to what was typed.
        for (const std::string& name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string& name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

// "a, b and c" (or "a, b or c").
std::string Joined(const std::vector<std::string>& words, const std::string& conjunction = "and")
{
    std::string text;
    // For three words, the second gets ", " before it and the last " and ". A single word stands
    // alone, and an empty list gives an empty text.
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? " " + conjunction + " " : ", ") + words[i];
    return text;
}

// The subcommands of `command` that take `option`.
std::vector<std::string> SubcommandsTaking(const CLI::App& command, const std::string& option)
{
    std::vector<std::string> names;
    for (const CLI::App* sub : command.get_subcommands([](const CLI::App* s) { return !s->get_name().empty(); })) {
        const std::vector<std::string> options = OptionNames(*sub);
        if (std::find(options.begin(), options.end(), option) != options.end())
            names.push_back(sub->get_name());
    }
    return names;
}

// An argument the command has no place for: a misspelt subcommand or option, or one too many.
std::string ExtraArgumentText(const CLI::App& command, const std::string& argument)
{
    // A lone "-" is treated as a plain word, not as an option.
    if (argument.starts_with('-') && argument.size() > 1) {
        // "--serial=12" is cut to "--serial"; without a "=", find returns npos and substr keeps
        // the whole argument.
        const std::string option = argument.substr(0, argument.find('='));
        // An option of the subcommands written before any of them.
        if (const std::vector<std::string> takers = SubcommandsTaking(command, option); !takers.empty())
            return option + " goes after the subcommand that takes it (" + Joined(takers, "or") + ")";
        const std::string nearest = NearestName(option, OptionNames(command));
        return option + " is not an option of " + command.get_name() +
               (nearest.empty() ? "" : "; did you mean " + nearest + "?");
    }
    const std::vector<std::string> subcommands = SubcommandNames(command);
    // With no subcommands defined, or one already parsed, the word is not taken for a misspelt
    // subcommand.
    if (subcommands.empty() || !command.get_subcommands().empty())
        return "unexpected argument '" + argument + "'";
    const std::string nearest = NearestName(argument, subcommands);
    return "'" + argument + "' is not a subcommand; " +
           (nearest.empty() ? "the subcommands are " + SubcommandList(command) : "did you mean " + nearest + "?");
}

// "Could not convert: --frequency = abc": {"--frequency", "abc"} after the prefix, split at the separator.
bool Split(const std::string& text, const std::string& prefix, const std::string& separator, std::string& first,
           std::string& second)
{
    if (!text.starts_with(prefix))
        return false;
    // The search starts behind the prefix, so a separator inside the prefix is not matched. With
    // an empty prefix, `first` is all the text before the first separator. On failure both outputs
    // keep their old values.
    const std::size_t at = text.find(separator, prefix.size());
    if (at == std::string::npos)
        return false;
    first = text.substr(prefix.size(), at - prefix.size());
    second = text.substr(at + separator.size());
    return true;
}

// "--serial SERIAL": how the option is written with its value.
std::string Written(const CLI::App& command, const std::string& name)
{
    // An unknown name gives a null option, and the name is then written without a value.
    const CLI::Option* option = command.get_option_no_throw(name);
    return option && !option->get_type_name().empty() ? name + " " + option->get_type_name() : name;
}

// CLI11's own sentence for `error` in ours. Each form below is one CLI11 raises; the rest (the
// programs' own validators) are already in the program's words.
std::string ErrorText(const CLI::App& command, const CLI::ParseError& error)
{
    // By type: CLI11 names some of its errors after the command that raised them.
    const auto is = [&error]<typename Kind>(const Kind*) { return dynamic_cast<const Kind*>(&error) != nullptr; };
    const std::string text = error.what();
    std::string a, b;
    // The null pointers here and below only carry the type to test for and are never dereferenced.
    if (is(static_cast<const CLI::ConversionError*>(nullptr))) {
        if (Split(text, "Could not convert: ", " = ", a, b))
            return a + ": '" + b + "' is not a value it takes (" + Written(command, a) + ")";
        // In this form the value comes before the option, so `a` is the value and `b` the option,
        // the reverse of the form above.
        if (Split(text, "The value ", " is not an allowed value for ", a, b))
            return b + ": '" + a + "' is not a value it takes (" + Written(command, b) + ")";
        // The loosest form, so it comes last: "Could not convert: " contains ": " too and would be
        // split in the wrong place.
        if (Split(text, "", ": ", a, b))
            return a + " takes no value";
    }
    if (is(static_cast<const CLI::ArgumentMismatch*>(nullptr))) {
        if (Split(text, "", ": At Most ", a, b))
            return a + " was given more than once; give it once";
        // Only the name before the colon is used; what CLI11 says was missing is replaced by the
        // option's written form.
        if (text.ends_with(" missing") && Split(text, "", ": ", a, b))
            return a + " needs a value (" + Written(command, a) + ")";
        if (Split(text, "", " was given a disallowed flag override", a, b))
            return a + " takes no value";
    }
    if (is(static_cast<const CLI::RequiredError*>(nullptr)) && Split(text, "", " is required", a, b))
        return (a == "A subcommand" ? "a subcommand" : a) + " is needed";
    if (is(static_cast<const CLI::ExcludesError*>(nullptr)) && Split(text, "", " excludes ", a, b))
        return a + " and " + b + " cannot be given together";
    if (is(static_cast<const CLI::RequiresError*>(nullptr)) && Split(text, "", " requires ", a, b))
        return a + " needs " + b + " as well";
    return text;
}

}  // namespace

UsageError DescribeUsageError(const CLI::App& app, const CLI::ParseError& error)
{
    const std::vector<const CLI::App*> chain = ParsedChain(app);
    // The search runs from the program down and reports the first leftover of the first command
    // that has one, so the path ends at that command, not at the deepest one. If no command has
    // leftovers, the general case below applies.
    if (dynamic_cast<const CLI::ExtrasError*>(&error))
        for (std::size_t i = 0; i < chain.size(); ++i)
            if (const std::vector<std::string> extras = chain[i]->remaining(); !extras.empty())
                return {CommandPath(chain, i), ExtraArgumentText(*chain[i], extras.front())};
    return {CommandPath(chain, chain.size() - 1), ErrorText(*chain.back(), error)};
}

std::string SubcommandList(const CLI::App& app) { return Joined(SubcommandNames(app)); }

std::size_t EditDistance(std::string_view a, std::string_view b)
{
    // Rows of the optimal-string-alignment table: two back, one back, this one.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), row(b.size() + 1);
    // Turning an empty prefix of `a` into the first j characters of `b` takes j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t replace = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min({previous[j] + 1, row[j - 1] + 1, replace});
            // Two neighbouring letters swapped count as one edit. For "wathc" and "watch" at i = j
            // = 5, before[3] is 0 ("wat" against "wat"), so the distance is 1 instead of 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // Moves the rows on by one without copying. `row` is left with the oldest values, which
        // the next pass overwrites from index 0 on.
        before.swap(previous);
        previous.swap(row);
    }
    // The last swap left the finished row in `previous`. For an empty `a` the loop never ran, and
    // this is b.size().
    return previous[b.size()];
}

std::string NearestName(std::string_view word, const std::vector<std::string>& candidates)
{
    constexpr std::size_t MostEdits = 2;
    std::string nearest;
    // Starting at 3 admits distances up to 2. Later candidates must be strictly closer, so the
    // first of equals wins.
    std::size_t best = MostEdits + 1;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = EditDistance(word, candidate);
        // The distance must also be below the word's length, or a short word would match names it
        // shares nothing with: "ab" is 2 edits from "xy" and gets no suggestion.
        if (distance < best && distance < word.size()) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

}  // namespace cli
