#include "cli/BoxOptions.h"

#include <cctype>

namespace zevir::cli {

namespace {

using Command = BoxOptions::Command;

BoxParse Error(std::string message)
{
    BoxParse p;
    p.error = std::move(message);
    return p;
}

// A decimal number within [min, max], nothing else.
std::optional<int> Decimal(std::string_view text, int min, int max)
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

// A hexadecimal byte as the register page shows it, with or without "0x".
std::optional<int> HexByte(std::string_view text, int limit = 0xFF)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        v = v * 16 + (std::isdigit(static_cast<unsigned char>(c))
                          ? c - '0'
                          : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10);
    }
    if (v > limit)
        return std::nullopt;
    return v;
}

std::string Quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

} // namespace

bool IsBoxCommand(std::string_view word)
{
    return word == "list" || word == "info" || word == "push" || word == "save-slot" ||
           word == "profile" || word == "reset" || word == "registers";
}

BoxParse ParseBoxOptions(const std::vector<std::string>& args)
{
    if (args.empty() || !IsBoxCommand(args[0]))
        return Error("not a box command");
    BoxOptions o;
    o.word = args[0];
    std::vector<std::string> positional;
    bool allBoxes = false;
    bool allWord = false; // "--all" as typed: every box, or the whole box for reset
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "-h" || arg == "--help") {
            BoxParse p;
            p.help = true;
            return p;
        } else if (arg == "--device") {
            if (!value(o.device) || o.device.empty())
                return Error("--device needs a device path");
        } else if (arg == "--serial") {
            if (!value(o.serial) || o.serial.empty())
                return Error("--serial needs a serial number");
        } else if (arg == "--all") {
            allWord = true;
        } else if (arg == "--all-boxes") {
            allBoxes = true;
        } else if (arg == "--json") {
            o.json = true;
        } else if (arg == "--simulate") {
            o.simulate = 1;
        } else if (arg.rfind("--simulate=", 0) == 0) {
            const auto n = Decimal(std::string_view(arg).substr(11), 1, MaxSimulatedBoxes);
            if (!n)
                return Error("--simulate=N needs N from 1 to " + std::to_string(MaxSimulatedBoxes) +
                             ", not " + Quoted(arg.substr(11)));
            o.simulate = *n;
        } else if (arg == "--record") {
            if (!value(o.record) || o.record.empty())
                return Error("--record needs a file name");
        } else if (arg == "--channel") {
            if (!value(v))
                return Error("--channel needs a value");
            const auto ch = Decimal(v, 0, 3);
            if (!ch)
                return Error("--channel must be 0, 1, 2 or 3 (channel 0 is CH 1), not " +
                             Quoted(v));
            o.channel = *ch;
        } else if (arg == "--save-slot") {
            if (!value(v))
                return Error("--save-slot needs a slot");
            const auto slot = Decimal(v, 1, 10);
            if (!slot)
                return Error("slot must be 1 to 10, not " + Quoted(v));
            o.slot = *slot;
        } else if (arg == "--bank") {
            if (!value(v))
                return Error("--bank needs a bank");
            const auto bank = HexByte(v);
            if (!bank)
                return Error("bank must be 00 to FF (hexadecimal), not " + Quoted(v));
            o.bank = *bank;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Error("unknown option " + Quoted(arg));
        } else {
            positional.push_back(arg);
        }
    }

    const std::string& word = o.word;
    const auto extra = [&](std::size_t expected) -> std::optional<BoxParse> {
        if (positional.size() > expected)
            return Error(word + ": unexpected argument " + Quoted(positional[expected]));
        return std::nullopt;
    };
    if (word == "list" || word == "info") {
        o.command = word == "list" ? Command::List : Command::Info;
        if (auto e = extra(0))
            return *e;
    } else if (word == "push") {
        o.command = Command::Push;
        if (positional.empty())
            return Error("push needs a setting file (.pxw) or project file (.zevir2)");
        if (auto e = extra(1))
            return *e;
        o.file = positional[0];
    } else if (word == "save-slot") {
        o.command = Command::SaveSlot;
        if (positional.empty())
            return Error("save-slot needs a slot, 1 to 10");
        if (auto e = extra(1))
            return *e;
        const auto slot = Decimal(positional[0], 1, 10);
        if (!slot)
            return Error("slot must be 1 to 10, not " + Quoted(positional[0]));
        o.slot = *slot;
    } else if (word == "profile") {
        o.command = Command::Profile;
        if (positional.size() < 2 || (positional[0] != "save" && positional[0] != "load"))
            return Error("profile needs save or load and a profile, 1 to 5");
        if (auto e = extra(2))
            return *e;
        o.saveProfile = positional[0] == "save";
        const auto profile = Decimal(positional[1], 1, 5);
        if (!profile)
            return Error("profile must be 1 to 5, not " + Quoted(positional[1]));
        o.profile = *profile;
        if (o.channel < 0)
            return Error("profile needs --channel C");
    } else if (word == "reset") {
        o.command = Command::Reset;
        if (auto e = extra(0))
            return *e;
        // Here --all is the whole box, as Ctrl+Shift+A resets it.
        o.resetBox = allWord;
        allWord = false;
        if (o.resetBox == (o.channel >= 0))
            return Error("reset needs either --channel C (one channel) or --all (the whole box)");
    } else if (word == "registers") {
        if (positional.empty() || (positional[0] != "read" && positional[0] != "write"))
            return Error("registers needs read BANK or write ADDR=VALUE...");
        if (positional[0] == "read") {
            o.command = Command::RegistersRead;
            o.word = "registers read";
            if (positional.size() < 2)
                return Error("registers read needs a bank, 00 to FF");
            if (auto e = extra(2))
                return *e;
            const auto bank = HexByte(positional[1]);
            if (!bank)
                return Error("bank must be 00 to FF (hexadecimal), not " + Quoted(positional[1]));
            o.bank = *bank;
        } else {
            o.command = Command::RegistersWrite;
            o.word = "registers write";
            if (positional.size() < 2)
                return Error("registers write needs ADDR=VALUE");
            for (std::size_t k = 1; k < positional.size(); ++k) {
                const std::string& pair = positional[k];
                const auto eq = pair.find('=');
                if (eq == std::string::npos)
                    return Error("write " + Quoted(pair) + " as ADDR=VALUE, both hexadecimal");
                const auto address = HexByte(std::string_view(pair).substr(0, eq), 0xFFFF);
                const auto value = HexByte(std::string_view(pair).substr(eq + 1), 0xFFFF);
                if (!address || !value)
                    return Error("write " + Quoted(pair) + " as ADDR=VALUE, both hexadecimal");
                if (*address > 0xFF)
                    return Error("register " + Quoted(pair.substr(0, eq)) +
                                 " is outside the bank (00 to FF)");
                if (*value > 0xFF)
                    return Error("value " + Quoted(pair.substr(eq + 1)) + " of register " +
                                 pair.substr(0, eq) + " is not a byte (00 to FF)");
                o.writes.emplace_back(static_cast<std::uint8_t>(*address),
                                      static_cast<std::uint8_t>(*value));
            }
        }
    }
    if (o.slot != 0 && o.command != Command::Push && o.command != Command::SaveSlot)
        return Error("--save-slot belongs to push");
    o.all = allBoxes || allWord;
    const int selectors = (o.device.empty() ? 0 : 1) + (o.serial.empty() ? 0 : 1) + (o.all ? 1 : 0);
    if (selectors > 1)
        return Error("give only one of --device, --serial and --all");
    BoxParse p;
    p.options = std::move(o);
    return p;
}

} // namespace zevir::cli
