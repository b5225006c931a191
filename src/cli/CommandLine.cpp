#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace zevir::cli {

namespace {

constexpr std::size_t HelpWidth = 79;
constexpr std::size_t OptionColumn = 20;

// The first of an argument's names: what messages and the usage lines show.
std::string FirstName(const std::string& name)
{
    return name.substr(0, name.find(','));
}

// `text` broken into lines of at most HelpWidth, the first after `first`, the
// others indented by `indent` columns.
std::string Wrapped(const std::string& first, const std::string& text, std::size_t indent)
{
    std::string out = first;
    std::size_t column = first.size();
    if (column >= indent && !text.empty()) {
        out += "\n" + std::string(indent, ' ');
        column = indent;
    } else {
        out += std::string(indent - column, ' ');
        column = indent;
    }
    bool lineStart = true;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t end = std::min(text.find(' ', i), text.size());
        const std::string word = text.substr(i, end - i);
        i = end + 1;
        if (word.empty())
            continue;
        if (!lineStart && column + 1 + word.size() > HelpWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
    }
    return out + "\n";
}

} // namespace

struct CommandLine::Entry {
    Command command;
    CLI::App* app = nullptr;
    std::vector<CLI::Option*> options; // one per argument, in the same order
};

CommandLine::CommandLine()
    : app_(std::make_unique<CLI::App>("", "zevir2-cli"))
{
    app_->set_help_flag("-h,--help");
    app_->allow_extras();
    // One command per run: a later command word is an operand of the first.
    app_->require_subcommand(0, 1);
}

CommandLine::~CommandLine() = default;

void CommandLine::Add(Family family)
{
    for (const Family& known : families_)
        if (known.name == family.name)
            return;
    families_.push_back(std::move(family));
}

CommandLine::Entry* CommandLine::Find(const std::string& word) const
{
    for (const auto& entry : entries_)
        if (entry->command.word == word)
            return entry.get();
    return nullptr;
}

void CommandLine::Add(Command command)
{
    auto entry = std::make_unique<Entry>();
    const auto space = command.word.rfind(' ');
    CLI::App* parent = app_.get();
    if (space != std::string::npos) {
        Entry* above = Find(command.word.substr(0, space));
        if (above == nullptr)
            throw CLI::IncorrectConstruction(command.word + " needs its first word defined first");
        parent = above->app;
        parent->require_subcommand(0, 1);
    }
    entry->app = parent->add_subcommand(command.word.substr(space + 1), command.summary);
    entry->app->allow_extras();
    int operand = 0;
    for (const Argument& a : command.arguments) {
        CLI::Option* option = nullptr;
        if (!a.IsOption()) {
            option = entry->app->add_option("operand" + std::to_string(operand++));
            if (a.many)
                option->expected(-1); // one or more

        } else if (a.value.empty()) {
            option = entry->app->add_flag(a.name);
        } else if (a.value.front() == '[') {
            option = entry->app->add_flag(a.name + "{1}");
        } else {
            option = entry->app->add_option(a.name);
        }
        // Every occurrence is kept: a repeated option is refused below, not overwritten.
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        entry->options.push_back(option);
    }
    entry->command = std::move(command);
    entries_.push_back(std::move(entry));
}

CommandLine::Parsed CommandLine::Parse(const std::vector<std::string>& args)
{
    Parsed parsed;
    const auto refuse = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    if (args.empty())
        return refuse("missing command");
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app_->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        parsed.help = true;
        return parsed;
    } catch (const CLI::ArgumentMismatch& e) {
        // The only mismatch left with every occurrence kept: an option without its value.
        const std::string what = e.what();
        return refuse(what.substr(0, what.find(':')) + " needs a value");
    } catch (const CLI::ParseError& e) {
        return refuse(e.what());
    }

    // The command: the last word of the chain that was given.
    CLI::App* app = app_.get();
    Entry* entry = nullptr;
    for (;;) {
        const auto given = app->get_subcommands();
        if (given.empty())
            break;
        app = given.front();
        for (const auto& e : entries_)
            if (e->app == app)
                entry = e.get();
    }
    if (const auto before = app_->remaining(); !before.empty()) {
        const std::string& word = before.front();
        return refuse((word.size() > 1 && word[0] == '-' ? "unknown option " : "unknown command ") +
                      Quoted(word));
    }
    if (entry == nullptr)
        return refuse("missing command");
    const Command& command = entry->command;
    parsed.word = command.word;
    parsed.family = command.family;
    if (!command.incomplete.empty())
        return refuse(command.incomplete);

    const std::vector<std::string> extras = app->remaining();
    for (const std::string& extra : extras)
        if (extra.size() > 1 && extra[0] == '-')
            return refuse("unknown option " + Quoted(extra));
    for (std::size_t i = 0; i < command.arguments.size(); ++i) {
        const Argument& a = command.arguments[i];
        const std::vector<std::string>& values = entry->options[i]->results();
        if (values.empty()) {
            if (!a.missing.empty())
                return refuse(a.missing);
            continue;
        }
        if (a.IsOption() && values.size() > 1)
            return refuse(FirstName(a.name) + " is given more than once");
        for (const std::string& value : values) {
            // A plain flag carries no value; CLI11 gives it as "true".
            if (a.IsOption() && a.value.empty() && value != "true")
                return refuse(FirstName(a.name) + " takes no value");
            std::string why = a.take
                                  ? a.take(a.IsOption() && a.value.empty() ? std::string() : value)
                                  : std::string();
            if (!why.empty())
                return refuse(std::move(why));
        }
    }
    if (!extras.empty())
        return refuse(command.tooMany.empty()
                          ? command.word + ": unexpected argument " + Quoted(extras.front())
                          : command.tooMany);
    if (command.check) {
        std::string why = command.check();
        if (!why.empty())
            return refuse(std::move(why));
    }
    return parsed;
}

std::string CommandLine::Usage(const Command& command) const
{
    std::string line = "zevir2-cli " + command.word;
    for (const Argument& a : command.arguments) {
        if (a.shared)
            continue;
        if (!a.IsOption()) {
            line += " " + a.name + (a.many ? "..." : "");
            continue;
        }
        std::string shown = FirstName(a.name);
        if (!a.value.empty())
            shown += (a.value.front() == '[' ? "" : " ") + a.value;
        line += a.missing.empty() ? " [" + shown + "]" : " " + shown;
    }
    return line;
}

std::string CommandLine::Help() const
{
    std::string help;
    const char* lead = "Usage: ";
    for (const auto& entry : entries_) {
        if (!entry->command.incomplete.empty())
            continue;
        help += lead + Usage(entry->command) + "\n";
        lead = "       ";
    }
    help += std::string(lead) + "zevir2-cli --help\n\nCommands:\n";
    const std::string helpOption = Wrapped("  -h, --help", "show this text", OptionColumn);
    for (const auto& entry : entries_)
        if (!entry->command.summary.empty())
            help += Wrapped("  " + entry->command.word, entry->command.summary, OptionColumn);
    for (const Family& family : families_) {
        help += "\n" + family.heading + "\n";
        std::vector<std::string> listed;
        for (const auto& entry : entries_) {
            if (entry->command.family != family.name)
                continue;
            for (const Argument& a : entry->command.arguments) {
                // An option without help is there only to be refused by name.
                if (!a.IsOption() || a.help.empty() ||
                    std::find(listed.begin(), listed.end(), a.name) != listed.end())
                    continue;
                listed.push_back(a.name);
                std::string names = a.name;
                for (std::size_t comma = names.find(','); comma != std::string::npos;
                     comma = names.find(',', comma + 2))
                    names.insert(comma + 1, " ");
                std::string shown = "  " + names;
                if (!a.value.empty())
                    shown += (a.value.front() == '[' ? "" : " ") + a.value;
                help += Wrapped(shown, a.help, OptionColumn);
            }
        }
        if (&family == &families_.front())
            help += helpOption;
        if (!family.notes.empty())
            help += "\n" + family.notes;
    }
    if (families_.empty())
        help += "\n" + helpOption;
    return help;
}

std::optional<int> DecimalIn(const std::string& text, int min, int max)
{
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < min || v > max)
        return std::nullopt;
    return v;
}

std::optional<int> HexIn(const std::string& text, int max)
{
    std::string_view digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits.remove_prefix(2);
    if (digits.empty() || digits.size() > 4)
        return std::nullopt;
    int v = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        v = v * 16 + (std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    }
    if (v > max)
        return std::nullopt;
    return v;
}

std::string Quoted(const std::string& text)
{
    // Whatever the user gave stays on the message's one line and is shown
    // whole: a NUL or a line break would end the line early.
    std::string out = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\' || c == '\'') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "'";
}

Take StoreText(std::string& field)
{
    return [&field](const std::string& v) -> std::string {
        field = v;
        return {};
    };
}

Take StoreText(std::string& field, std::string whyEmpty)
{
    return [&field, whyEmpty = std::move(whyEmpty)](const std::string& v) -> std::string {
        field = v;
        return v.empty() ? whyEmpty : "";
    };
}

Take SetFlag(bool& field)
{
    return [&field](const std::string&) -> std::string {
        field = true;
        return {};
    };
}

namespace {

std::string ChannelRefused(const std::string& text)
{
    return "--channel must be 0, 1, 2 or 3 (channel 0 is CH 1), not " + Quoted(text);
}

} // namespace

std::string ChannelFrom(const std::string& text, int& channel)
{
    const auto ch = DecimalIn(text, 0, 3);
    if (!ch)
        return ChannelRefused(text);
    channel = *ch;
    return {};
}

Argument ChannelOption(int& channel, std::string missing)
{
    return {"--channel", "N", "channel 0..3; channel 0 is CH 1, channel 3 is CH 4",
            [&channel](const std::string& v) -> std::string {
                return v.size() == 1 ? ChannelFrom(v, channel) : ChannelRefused(v);
            },
            std::move(missing)};
}

} // namespace zevir::cli
