// SPDX-License-Identifier: GPL-3.0-or-later
#include "render_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

bool allDigits(std::string_view text)
{
    // An empty text counts as no number, which is how a lone "-" and the missing fraction of "5."
    // get refused by the callers.
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An integer: digits, optionally after a minus (so that "-5" reads as a
// number out of range rather than as no number at all).
std::optional<long long> readInteger(std::string_view text)
{
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    // Twelve digits fit a long long, so stoll cannot throw. The largest limit, 4294967295, has
    // ten, so values slightly too big still reach the range checks; longer ones are reported as
    // not a whole number.
    if (!allDigits(digits) || digits.size() > 12)
        return std::nullopt;
    const long long value = std::stoll(std::string(digits));
    return negative ? -value : value;
}

// Seconds: digits with an optional fraction ("600", "0.5"), nothing else.
std::optional<double> readSeconds(std::string_view text)
{
    const std::size_t point = text.find('.');
    // Without a point, `point` is npos and substr takes the whole text.
    const std::string_view whole = text.substr(0, point);
    if (!allDigits(whole) || whole.size() > 12)
        return std::nullopt;
    // "5." fails here on its empty fraction and "1.2.3" on its second point; ".5" has already
    // failed on its empty whole part.
    if (point != std::string_view::npos && !allDigits(text.substr(point + 1)))
        return std::nullopt;
    // Only digits and at most one point get this far, so strtod never sees the signs, exponents,
    // hexadecimal, "inf" or "nan" it would also accept.
    return std::strtod(std::string(text).c_str(), nullptr);
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

} // namespace

// Works in two passes: one looks for a help request, the other sorts arguments into options and
// operands and checks each value as it is read. The checks that need the whole command line come
// last. The result holds either the options with an empty message, or no options and the message
// of the first error met.
ParsedArguments parseArguments(const std::vector<std::string>& arguments)
{
    // Help wins over mistakes anywhere else: "--rate 5 --help" gives the help, not the range
    // error. The search stops at "--", so an operand after it may be called "-h".
    for (const std::string& argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h") {
            RenderOptions options;
            options.help = true;
            return {options, {}};
        }
    }

    RenderOptions options;
    // The text as typed, kept for the frame check at the end, which runs when `value` is gone.
    std::string secondsText = "600";
    std::vector<std::string> operands;
    bool optionsEnded = false;
    auto fail = [](std::string message) { return ParsedArguments{std::nullopt, std::move(message)}; };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument are operands too. Since `optionsEnded` is tested first,
        // a second "--" is also an operand.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name value" or "--name=value".
        std::string name = argument;
        std::optional<std::string> attached;
        // Splits at the first '=', so a value may contain others. "--seed=" attaches an empty
        // value, which is different from none: it is refused as a number and does not take the
        // next argument.
        if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            attached = argument.substr(equals + 1);
        }

        bool* flag = nullptr;
        // Each name is paired with the field it sets, so a further flag needs only a row here.
        const std::pair<const char*, bool*> flags[] = {{"--auto-intensity", &options.autoIntensity},
                                                       {"--auto-activity", &options.autoActivity},
                                                       {"--force", &options.force},
                                                       {"--quiet", &options.quiet}};
        for (const auto& [flagName, field] : flags)
            if (name == flagName)
                flag = field;
        if (flag) {
            if (attached)
                return fail(name + " takes no value");
            *flag = true;
            continue;
        }

        std::optional<int>* position = nullptr;
        const std::pair<const char*, std::optional<int>*> positions[] = {{"--master", &options.master},
                                                                         {"--intensity", &options.intensity},
                                                                         {"--activity", &options.activity}};
        for (const auto& [positionName, field] : positions)
            if (name == positionName)
                position = field;
        // Checked before a value is looked for, so an unknown option at the end of the line is
        // called unknown, not short of a value.
        const bool known = position || name == "--seconds" || name == "--seed" || name == "--rate";
        if (!known)
            return fail("unknown option " + quoted(name) + " (see --help)");

        std::string value;
        if (attached) {
            value = *attached;
        } else if (i + 1 < arguments.size()) {
            // Takes the next argument whatever it looks like, and steps past it. So "--master -5"
            // gets the range message, and "--seed --quiet" fails on "--quiet" not being a number.
            value = arguments[++i];
        } else {
            return fail(name + " needs a value");
        }

        if (position) {
            const std::optional<long long> number = readInteger(value);
            if (!number)
                return fail(name + ": " + quoted(value) + " is not a whole number");
            // Compared as long long, before the cast: a twelve-digit value would not fit an int.
            if (*number < 0 || *number > 100)
                return fail(name + ": " + value + " is out of range (0..100)");
            *position = static_cast<int>(*number);
        } else if (name == "--seconds") {
            const std::optional<double> seconds = readSeconds(value);
            if (!seconds)
                return fail("--seconds: " + quoted(value) + " is not a number of seconds");
            // The message spells the upper limit out, so it has to change together with
            // longestRenderSeconds.
            if (!(*seconds > 0.0) || *seconds > longestRenderSeconds)
                return fail("--seconds: " + value + " is out of range (more than 0, up to 604800)");
            options.seconds = *seconds;
            // Set together with options.seconds: when the option is repeated, the last one counts
            // for both.
            secondsText = value;
        } else if (name == "--seed") {
            const std::optional<long long> number = readInteger(value);
            if (!number)
                return fail("--seed: " + quoted(value) + " is not a whole number");
            // The upper limit is the largest std::uint32_t, so the cast below loses nothing.
            if (*number < 0 || *number > 4294967295LL)
                return fail("--seed: " + value + " is out of range (0..4294967295)");
            options.seed = static_cast<std::uint32_t>(*number);
        } else {
            // Only --rate is left, because `known` let no other name through. An option added to
            // `known` needs a branch of its own above, or its value is read as a rate.
            const std::optional<long long> number = readInteger(value);
            if (!number)
                return fail("--rate: " + quoted(value) + " is not a whole number");
            if (*number != 44100 && *number != 48000)
                return fail("--rate: " + value + " is out of range (44100 or 48000)");
            options.rate = static_cast<int>(*number);
        }
    }

    // Operands are counted after the loop, as they may stand before, between or after the options;
    // an error in an option is therefore reported first.
    if (operands.empty())
        return fail("missing AMBIENCE and OUTPUT (see --help)");
    if (operands.size() == 1)
        return fail("missing OUTPUT after AMBIENCE " + quoted(operands[0]) + " (see --help)");
    if (operands.size() > 2)
        return fail("unexpected argument " + quoted(operands[2]) + " (see --help)");
    options.ambience = operands[0];
    options.output = operands[1];
    if (options.output.empty())
        return fail("OUTPUT is empty");
    // Has to wait for the loop's end, since --rate may follow --seconds. At 44100, 0.00001 s is
    // 0.441 frames, which rounds to 0 and is refused; 0.00002 s is 0.882, which rounds to 1 and
    // passes.
    if (renderFrames(options) < 1)
        return fail("--seconds: " + secondsText + " is shorter than one frame");
    return {options, {}};
}

std::int64_t renderFrames(const RenderOptions& options)
{
    // Rounds to the nearest frame. The longest render, 604800 s at 48000, has 29030400000 frames,
    // more than 32 bits hold.
    return std::llround(options.seconds * options.rate);
}

const char* renderHelpText()
{
    // The ranges and defaults are plain text here, so a change to a check in parseArguments() or
    // to a default has to be repeated in it.
    return "Usage: quenvale-render [options] AMBIENCE OUTPUT\n"
           "Renders an ambience into a sound file, as the player plays it: the same load,\n"
           "fade-in, one-shots and drifts, a scheduler tick every 100 ms of sound, and the\n"
           "random draws of the seed. Run it in an installation folder (the one that holds\n"
           "data/descriptor.lst).\n"
           "\n"
           "  AMBIENCE          a display name of data/descriptor.lst, exactly as written,\n"
           "                    or a 0-based index into that list (after --, a name may\n"
           "                    start with a dash)\n"
           "  OUTPUT            the file to write; its extension picks the format:\n"
           "                    .wav (16-bit PCM; RF64 past 4 GiB), .flac (16-bit),\n"
           "                    .ogg (Ogg Vorbis, quality 0.4)\n"
           "\n"
           "Options:\n"
           "  --seconds S       how long, in seconds (default 600, up to 604800)\n"
           "  --seed N          seed of the random draws, 0..4294967295 (default: from the\n"
           "                    clock, printed so that the run can be repeated)\n"
           "  --rate R          44100 or 48000 frames a second (default 44100)\n"
           "  --master P        move the master volume slider to P (0..100) after the load\n"
           "  --intensity P     move the intensity slider to P (0..100) after the load\n"
           "  --activity P      move the activity slider to P (0..100) after the load\n"
           "  --auto-intensity  check the intensity \"auto\" box after the load\n"
           "  --auto-activity   check the activity \"auto\" box after the load\n"
           "  --force           overwrite OUTPUT when it exists\n"
           "  --quiet           print only errors, sounds that cannot be loaded, and a seed\n"
           "                    drawn from the clock\n"
           "  --help            show this help\n"
           "\n"
           "The sliders move in the order master, intensity, activity; the others keep the\n"
           "player's starting positions (master 100, intensity 100, activity 50).\n"
           "A progress bar is shown when standard error is a terminal. OUTPUT is written\n"
           "only when the render completes: until then what is there stays untouched.\n"
           "\n"
           "Exit status: 0 written; 1 failed; 2 bad usage; 128 + the signal's number when\n"
           "interrupted (130 for Ctrl-C).\n";
}
