// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of quenvale-render: what each argument list asks for, and
// the one-line reason for every list that cannot be used.
#include <gtest/gtest.h>

#include "output_file.h"
#include "progress.h"
#include "render_options.h"

namespace {

// Each option that takes a value appears once, either as two arguments or joined by an equals
// sign, so both forms are read in one list. The operands come last, and "Rain on Leaves" has to
// stay one operand despite its spaces.
TEST(RenderOptions, ReadsEveryOptionInBothSpellings)
{
    const ParsedArguments parsed = parseArguments(
        {"--seconds", "90.5", "--seed=4294967295", "--rate", "48000", "--master", "0", "--intensity=100",
         "--activity", "25", "--auto-intensity", "--auto-activity", "--force", "--quiet", "Rain on Leaves",
         "out.ogg"});
    // Asserted, not merely expected, because the next line dereferences the optional. On failure
    // the parser's own reason is printed.
    ASSERT_TRUE(parsed.options) << parsed.error;
    const RenderOptions& o = *parsed.options;
    EXPECT_EQ(o.ambience, "Rain on Leaves");
    EXPECT_EQ(o.output, "out.ogg");
    EXPECT_DOUBLE_EQ(o.seconds, 90.5);
    // The largest seed a 32-bit unsigned value holds; a parser going through a signed int would
    // lose it. Comparing with an optional also fails cleanly when no seed was stored.
    EXPECT_EQ(o.seed, std::optional<std::uint32_t>(4294967295u));
    EXPECT_EQ(o.rate, 48000);
    // A master volume of 0 must come back as a set value, distinct from an option that was not
    // given.
    EXPECT_EQ(o.master, std::optional<int>(0));
    EXPECT_EQ(o.intensity, std::optional<int>(100));
    EXPECT_EQ(o.activity, std::optional<int>(25));
    EXPECT_TRUE(o.autoIntensity && o.autoActivity && o.force && o.quiet);
    EXPECT_FALSE(o.help);
    // 90.5 s × 48000 frames per second = 4344000, so the half second has to survive the conversion
    // to frames.
    EXPECT_EQ(renderFrames(o), 4344000);
}

TEST(RenderOptions, DefaultsLeaveEverySliderAlone)
{
    const ParsedArguments parsed = parseArguments({"0", "out.wav"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    const RenderOptions& o = *parsed.options;
    EXPECT_EQ(o.seconds, 600.0);
    EXPECT_EQ(o.rate, 44100);
    // These test presence, not value: a slider defaulting to a stored 0 would fail here, since an
    // optional holding 0 still counts as true.
    EXPECT_FALSE(o.seed || o.master || o.intensity || o.activity);
    EXPECT_FALSE(o.autoIntensity || o.autoActivity || o.force || o.quiet || o.help);
    EXPECT_EQ(renderFrames(o), 600 * 44100);
}

TEST(RenderOptions, OperandsMayFollowOptionsAndStartWithADashAfterTwoDashes)
{
    // The 3 belongs to --seed. Were it taken as an operand, out.wav would be a third one and the
    // list an error.
    const ParsedArguments parsed = parseArguments({"0", "--seed", "3", "out.wav", "--quiet"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->ambience, "0");
    EXPECT_EQ(parsed.options->output, "out.wav");
    EXPECT_TRUE(parsed.options->quiet);

    const ParsedArguments dashed = parseArguments({"--force", "--", "--Storm--", "-.wav"});
    ASSERT_TRUE(dashed.options) << dashed.error;
    EXPECT_EQ(dashed.options->ambience, "--Storm--");
    EXPECT_EQ(dashed.options->output, "-.wav");
    EXPECT_TRUE(dashed.options->force);
}

TEST(RenderOptions, HelpWinsOverEverythingElse)
{
    // The --bogus list is the telling one: an unknown option is otherwise an error, so a parser
    // that returned at the first bad argument would miss the --help behind it.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"--bogus", "--help"}, {"0", "x.wav", "--help"}}) {
        const ParsedArguments parsed = parseArguments(arguments);
        ASSERT_TRUE(parsed.options);
        EXPECT_TRUE(parsed.options->help);
    }
    const ParsedArguments operand = parseArguments({"--", "--help", "x.wav"});
    ASSERT_TRUE(operand.options);
    EXPECT_FALSE(operand.options->help) << "after --, --help is an ambience";
    EXPECT_NE(std::string(renderHelpText()).find("Usage: quenvale-render [options] AMBIENCE OUTPUT\n"),
              std::string::npos);
}

TEST(RenderOptions, UnusableArgumentsSayWhyInOneLine)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* error;
    };
    // Malformed text and values out of range get different messages: seed -1 is a whole number
    // below the range, while 50.5 is no whole number at all. A missing value is reported ahead of
    // missing operands, as the lone --seconds shows. At the default rate 0.00001 s is 0.441 of a
    // frame, hence its own message although it is more than 0.
    const Case cases[] = {
        {{}, "missing AMBIENCE and OUTPUT (see --help)"},
        {{"0"}, "missing OUTPUT after AMBIENCE '0' (see --help)"},
        {{"0", "a.wav", "b.wav"}, "unexpected argument 'b.wav' (see --help)"},
        {{"--bogus", "0", "a.wav"}, "unknown option '--bogus' (see --help)"},
        {{"-s", "0", "a.wav"}, "unknown option '-s' (see --help)"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"0", "a.wav", "--seed"}, "--seed needs a value"},
        {{"--force=yes", "0", "a.wav"}, "--force takes no value"},
        {{"--seconds", "ten", "0", "a.wav"}, "--seconds: 'ten' is not a number of seconds"},
        {{"--seconds", "1e3", "0", "a.wav"}, "--seconds: '1e3' is not a number of seconds"},
        {{"--seconds", "-5", "0", "a.wav"}, "--seconds: '-5' is not a number of seconds"},
        {{"--seconds", "5.", "0", "a.wav"}, "--seconds: '5.' is not a number of seconds"},
        {{"--seconds=", "0", "a.wav"}, "--seconds: '' is not a number of seconds"},
        {{"--seconds", "0", "0", "a.wav"}, "--seconds: 0 is out of range (more than 0, up to 604800)"},
        {{"--seconds", "604800.1", "0", "a.wav"}, "--seconds: 604800.1 is out of range (more than 0, up to 604800)"},
        {{"--seconds", "0.00001", "0", "a.wav"}, "--seconds: 0.00001 is shorter than one frame"},
        {{"--seed", "x", "0", "a.wav"}, "--seed: 'x' is not a whole number"},
        {{"--seed", "4294967296", "0", "a.wav"}, "--seed: 4294967296 is out of range (0..4294967295)"},
        {{"--seed", "-1", "0", "a.wav"}, "--seed: -1 is out of range (0..4294967295)"},
        {{"--rate", "22050", "0", "a.wav"}, "--rate: 22050 is out of range (44100 or 48000)"},
        {{"--rate", "44.1k", "0", "a.wav"}, "--rate: '44.1k' is not a whole number"},
        {{"--master", "101", "0", "a.wav"}, "--master: 101 is out of range (0..100)"},
        {{"--intensity", "-1", "0", "a.wav"}, "--intensity: -1 is out of range (0..100)"},
        {{"--activity", "50.5", "0", "a.wav"}, "--activity: '50.5' is not a whole number"},
        {{"--activity", " 5", "0", "a.wav"}, "--activity: ' 5' is not a whole number"},
        {{"0", ""}, "OUTPUT is empty"},
    };
    for (const Case& c : cases) {
        // The brackets keep empty arguments and leading spaces visible in a failure message: the
        // last case shows as [0][].
        std::string shown;
        for (const std::string& a : c.arguments)
            shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const ParsedArguments parsed = parseArguments(c.arguments);
        EXPECT_FALSE(parsed.options);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(RenderOutputFormat, ExtensionPicksTheFormat)
{
    struct Case {
        const char* path;
        std::optional<OutputFormat> format;
    };
    // Only the last dot of the last path component counts, in either letter case, and a name must
    // stand before it: .wav alone has no extension, and the dot in dir.wav/out belongs to the
    // directory.
    const Case cases[] = {
        {"out.wav", OutputFormat::Wav},       {"dir.d/OUT.WAV", OutputFormat::Wav},
        {"a.b.flac", OutputFormat::Flac},     {"/tmp/x.Ogg", OutputFormat::OggVorbis},
        {"out.mp3", std::nullopt},            {"wav", std::nullopt},
        {".wav", std::nullopt},               {"dir.wav/out", std::nullopt},
        {"out.wav.part", std::nullopt},       {"out.", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outputFormatFor(c.path), c.format) << c.path;
}

TEST(RenderOutputFormat, WavBecomesRf64OnlyWhereRiffSizesOverflow)
{
    // A RIFF header counts its size after the first 8 bytes in 32 bits:
    // 36 + 4 × frames for 16-bit stereo.
    const std::int64_t largestRiff = (0xFFFFFFFFLL - 36) / 4;
    EXPECT_FALSE(needsRf64(600LL * 48000));
    EXPECT_FALSE(needsRf64(6LL * 3600 * 48000)) << "six hours at 48 kHz fit a plain WAV";
    EXPECT_TRUE(needsRf64(7LL * 3600 * 44100)) << "seven hours at 44.1 kHz pass 4 GiB";
    // The division gives 1073741814 frames, for a size of 4294967292. One frame more makes
    // 4294967296, just past what 32 bits hold.
    EXPECT_TRUE(needsRf64(largestRiff + 1));
    // The exact switching point is left open within the last 1024 frames, which are 4096 bytes.
    EXPECT_FALSE(needsRf64(largestRiff - 1024)) << "RF64 no earlier than the last kilobytes";
    EXPECT_EQ(sndfileFormat(OutputFormat::Wav, 1000), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(sndfileFormat(OutputFormat::Wav, largestRiff + 1), SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
    // The same length that turns WAV into RF64 leaves FLAC as it is.
    EXPECT_EQ(sndfileFormat(OutputFormat::Flac, largestRiff + 1), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(sndfileFormat(OutputFormat::OggVorbis, 1000), SF_FORMAT_OGG | SF_FORMAT_VORBIS);
}

TEST(RenderProgress, LineShowsPercentSpeedAndTimeLeft)
{
    // A negative time left means it is not known yet, so speed and time are both left out. Zero is
    // a real value and is still printed, as in the 100% line.
    EXPECT_EQ(progressLine(0.0, 0.0, -1.0), "[..............................]   0%");
    // The bar has 30 cells, so 0.5 fills 15.
    EXPECT_EQ(progressLine(0.5, 312.4, 65.0), "[###############...............]  50%  312x real time  1:05 left");
    EXPECT_EQ(progressLine(1.0, 300.0, 0.0), "[##############################] 100%  300x real time  0:00 left");
    EXPECT_EQ(clockText(3723.0), "1:02:03");
    // Rounding has to come before the split into minutes and seconds: 59.6 becomes 60 and carries
    // over, where rounding the seconds last would show 0:60.
    EXPECT_EQ(clockText(59.6), "1:00");
}

} // namespace
