// SPDX-License-Identifier: GPL-3.0-or-later
// Renders as files: the same seed gives the same bytes and another seed
// another file where draws are heard; the three formats; every sound format
// the player reads, and a sound long enough to be streamed; the sounds that
// cannot be loaded; where the installation is read from.
#include <algorithm>

#include "render_fixture.h"
#include "support/ogg_fixture.h"
#include "support/sound_fixture.h"
#include "support/tone_analysis.h"

namespace {
using namespace render_fixture;

// Renders small made-up installations to sound files and checks the bytes, the decoded sound and
// the messages. Each test first writes sounds and a catalogue of ambiences into the installation
// folder, because a render reads both from there. It then renders through `render`, which gives an
// exit code, or `renderHeard`, which gives the decoded result, and compares that with other runs
// or with tones of known pitch. What the renderer said is read from the shared `messages`, so a
// test that checks it does so before its next render. The last test also calls the lookup of
// ambiences and paths directly.
class RenderSession : public RenderTest {
protected:
    // The three two-second sounds are the ones the descriptions loop, and each holds a whole
    // number of cycles (441 Hz for 2 s is 882), so the tone's phase fits where the loop starts
    // over. The two short ones serve as one-shots.
    void writeSounds()
    {
        install.write("sounds/base.wav", toneWav(441.0, 2.0));
        install.write("sounds/calm.wav", toneWav(882.0, 2.0));
        install.write("sounds/busy.wav", toneWav(1323.0, 2.0));
        install.write("sounds/shot.wav", toneWav(882.0, 0.7));
        install.write("sounds/other.wav", toneWav(1323.0, 0.3));
    }
};

TEST_F(RenderSession, SeedDecidesTheFileWhereDrawsAreHeard)
{
    writeSounds();
    // Shots has one-shots to draw. Groups and Steady hold only loops and differ by one line, the
    // busy sound with number 2.
    writeAmbiences({
        {"Shots", "sounds/base.wav:true:0:false:true\nsounds/shot.wav:false:0:true:false\n"
                  "sounds/other.wav:false:0:true:false\n"},
        {"Groups", "sounds/base.wav:true:0:false:true\nsounds/calm.wav:false:1:false:true\n"
                   "sounds/busy.wav:true:2:false:true\n"},
        {"Steady", "sounds/base.wav:true:0:false:true\nsounds/calm.wav:false:1:false:true\n"},
    });
    struct Case {
        const char* what;
        std::vector<std::string> options;
        bool seedHeard;
    };
    // The last case is the counterpart of the others: loops only and no automatic knob, so no draw
    // can be heard. Without it the test would also pass if the seed changed every file for some
    // reason that has nothing to do with the sound.
    const std::vector<Case> cases = {
        {"one-shots", {"--seconds", "120", "Shots"}, true},
        {"intensity drifts", {"--seconds", "120", "--auto-intensity", "Groups"}, true},
        {"activity drifts", {"--seconds", "120", "--auto-activity", "--activity", "10", "Groups"}, true},
        {"neither", {"--seconds", "120", "--activity", "10", "Steady"}, false},
    };
    // Counts on through all the cases, so the twelve renders (four cases, three each) go to
    // seed0.wav up to seed11.wav. A name used twice would meet an existing file, which is not
    // overwritten without --force.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto renderWithSeed = [&](const std::string& seed) {
            std::vector<std::string> arguments = c.options;
            // The seed goes in front and the output path at the end, since the case's own options
            // already finish with the ambience: --seed 5 --seconds 120 Shots, then the path.
            arguments.insert(arguments.begin(), {"--seed", seed});
            const std::filesystem::path path = output("seed" + std::to_string(n++) + ".wav");
            arguments.push_back(path.string());
            EXPECT_EQ(render(arguments), renderWritten) << messages;
            return readBack(path);
        };
        const std::string first = renderWithSeed("5");
        const std::string again = renderWithSeed("5");
        const std::string other = renderWithSeed("6");
        // A 44-byte header and 120 seconds of frames of 4 bytes, two channels of 16 bits. Checked
        // before the comparisons, because two empty or cut-off files would be equal too.
        ASSERT_EQ(first.size(), 44u + 120u * toneRate * 4u);
        // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both files, megabytes of them,
        // when they differ.
        EXPECT_TRUE(first == again) << "the same seed and options gave another file";
        // Works in both directions: where no draw is heard, seeds 5 and 6 must give the very same
        // bytes, so a seed noted anywhere in the file would fail here.
        EXPECT_EQ(first != other, c.seedHeard);
    }
}

TEST_F(RenderSession, EachFormatHoldsTheWholeSession)
{
    writeSounds();
    writeAmbiences({{"Shots", "sounds/base.wav:true:0:false:true\nsounds/shot.wav:false:0:true:false\n"}});
    struct Case {
        const char* name;
        int major;
        int rate;
        const char* seconds;
        long frames;
    };
    // The frames are seconds times rate, to the frame: 12.34 s at 44100 Hz is 544194, and 0.05 s
    // at 48000 Hz is 2400. The capitals in b.WAV show that the case of the extension does not
    // matter when the format is chosen.
    const Case cases[] = {
        {"a.wav", SF_FORMAT_WAV, 44100, "12.34", 544194},
        {"b.WAV", SF_FORMAT_WAV, 48000, "0.05", 2400},
        {"c.flac", SF_FORMAT_FLAC, 48000, "30", 1440000},
        {"d.ogg", SF_FORMAT_OGG, 44100, "30", 1323000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Heard heard = renderHeard(c.name, {"--seconds", c.seconds, "--rate", std::to_string(c.rate),
                                                 "--seed", "9", "--intensity", "100", "Shots"});
        EXPECT_EQ(heard.format & SF_FORMAT_TYPEMASK, c.major);
        EXPECT_EQ(heard.rate, c.rate);
        EXPECT_EQ(heard.channels, 2);
        EXPECT_EQ(heard.frames(), c.frames);
        // Ogg is left out because its sound is coded as Vorbis and has no 16-bit PCM subtype to
        // report.
        if (c.major != SF_FORMAT_OGG) {
            EXPECT_EQ(heard.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
        }
        // 2400 frames is all that the shortest case, b.WAV, holds; the longer files are measured
        // over the same opening stretch.
        EXPECT_GT(heard.rms(0, std::min(heard.frames(), 2400L)), 0.1) << "the tone at gain 1";
    }

    // FLAC is as repeatable as WAV. An Ogg stream carries a serial number
    // that libsndfile draws itself, so two Ogg renders differ in it and in
    // the page checksums; the sound they decode to is the same.
    for (const char* name : {"e.flac", "e.ogg"}) {
        // Only the extension of the name is used: the files are first.flac and second.flac, then
        // first.ogg and second.ogg.
        SCOPED_TRACE(name);
        const std::string extension = std::filesystem::path(name).extension().string();
        const std::vector<std::string> options = {"--seconds", "40", "--seed", "4", "Shots"};
        const Heard first = renderHeard(std::string("first") + extension, options);
        const Heard second = renderHeard(std::string("second") + extension, options);
        EXPECT_TRUE(first.samples == second.samples);
        if (extension == ".flac") {
            EXPECT_TRUE(readBack(output("first.flac")) == readBack(output("second.flac")));
        }
    }
}

TEST_F(RenderSession, SoundsThatCannotBeLoadedAreReportedAndStaySilent)
{
    install.write("sounds/tone.wav", toneWav(441.0, 2.0));
    install.write("sounds/tone.ogg", fixture::oggVorbisTones(1, 44100, 44100));
    install.write("sounds/broken.wav", "RIFF, but nothing a WAV reader takes");
    install.write("sounds/broken.ogg", "OggS and then nothing");
    install.write("sounds/notes.m4a", "ID3");
    // Seven lines, of which five name a sound that cannot be loaded. missing.ogg stands there
    // twice but is reported once, so four complaints are expected, in the order of the
    // description.
    writeAmbiences({{"Mixed", "sounds/tone.wav:true:0:false:true\n"
                              "sounds/missing.ogg:true:0:false:true\n"
                              "sounds/tone.ogg:true:0:false:true\n"
                              "sounds/broken.wav:true:0:false:true\n"
                              "sounds/missing.ogg:true:0:true:false\n"
                              "sounds/broken.ogg:true:0:false:true\n"
                              "sounds/notes.m4a:true:0:false:true\n"}});
    const Heard heard = renderHeard("mixed.wav", {"--seconds", "3", "--seed", "2", "--intensity", "100", "Mixed"});
    EXPECT_EQ(heard.frames(), 3 * toneRate);

    std::vector<std::string> lines;
    // Cuts the messages at each line break; text after the last break would be dropped, so a line
    // counts only once it is finished.
    for (std::size_t start = 0, end; (end = messages.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(messages.substr(start, end - start));
    const std::vector<std::string> expected = {
        "quenvale-render: seed 2",
        "quenvale-render: cannot load sound 'sounds/missing.ogg': the file cannot be opened (No such file or "
        "directory); it stays silent",
        "quenvale-render: cannot load sound 'sounds/broken.wav': it is in no sound format the player reads "
        "(libsndfile: Format not recognised); it stays silent",
        "quenvale-render: cannot load sound 'sounds/broken.ogg': it is in no sound format the player reads "
        "(neither Ogg Vorbis nor another codec libsndfile reads); it stays silent",
        "quenvale-render: cannot load sound 'sounds/notes.m4a': its name does not end in a sound format the player "
        "reads (the player reads .ogg, .oga, .wav, .wave, .bwf, .rf64, .w64, .flac, .opus, .mp3, .aif, .aiff, "
        ".aifc, .caf); it stays silent",
    };
    // One more than expected, for the closing line that names the output file. It has to be an
    // ASSERT: the loop below indexes `lines` by the size of `expected`.
    ASSERT_EQ(lines.size(), expected.size() + 1) << messages;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins so. The path after it depends on the test's folder and is not compared.
    EXPECT_EQ(lines.back().rfind("quenvale-render: wrote '", 0), 0u) << lines.back();

    // The WAV tone and the Ogg one are both heard.
    EXPECT_GT(heard.toneAmplitude(441.0, steadyStart(5), steadyFrames), 0.1) << "the WAV sound was not loaded";
    // The Ogg sound is rendered alone, since in the mix its level could not be told from that of
    // the WAV tone. This writes a new catalogue and renders again, so it comes after the checks on
    // the messages.
    const Heard oggOnly = [&] {
        writeAmbiences({{"Ogg", "sounds/tone.ogg:true:0:false:true\n"}});
        return renderHeard("ogg.wav", {"--seconds", "1", "--seed", "2", "--intensity", "100", "Ogg"});
    }();
    EXPECT_GT(oggOnly.rms(0, oggOnly.frames()), 0.05) << "the Ogg sound was not loaded";
}

TEST_F(RenderSession, EveryFormatRendersAtItsPitch)
{
    // Each format's two seconds of a 441 Hz tone, looping, an ambience of
    // its own: heard at its pitch, whatever its rate, with nothing said.
    const std::vector<fixture::FormatSample> samples = fixture::toneInEveryFormat(441.0, 2.0, 0.4);
    std::vector<std::pair<std::string, std::string>> ambiences;
    for (const fixture::FormatSample& sample : samples) {
        install.write("sounds/" + sample.name, sample.bytes);
        ambiences.push_back({sample.name, "sounds/" + sample.name + ":true:0:false:true\n"});
    }
    writeAmbiences(ambiences);
    for (const fixture::FormatSample& sample : samples) {
        SCOPED_TRACE(sample.name);
        const Heard heard = renderHeard(sample.name + ".wav", {"--seconds", "3", "--seed", "1", "--intensity", "100",
                                                               "--quiet", sample.name});
        EXPECT_EQ(messages, "");
        ASSERT_EQ(heard.frames(), 3 * toneRate);
        // The left channel from half a second on: the start is skipped, and the loop's return at 2
        // s falls inside the stretch. A 48 kHz sound played as if it were 44.1 kHz would come out
        // near 405 Hz, far outside the half hertz allowed.
        std::vector<double> left;
        for (long f = toneRate / 2; f < 3 * toneRate; ++f)
            left.push_back(heard.samples[static_cast<std::size_t>(f * heard.channels)]);
        EXPECT_NEAR(zeroCrossingHz(left, toneRate, 0, left.size()), 441.0, 0.5);
        EXPECT_GT(heard.toneAmplitude(441.0, steadyStart(10), steadyFrames), 0.15);
    }
}

TEST_F(RenderSession, ALongSoundIsStreamedAndTheSameSeedGivesTheSameFile)
{
    // 190 s of 48 kHz stereo: more than a voice holds, so it is streamed;
    // looping, it starts over at 190 s, in a session of 200 s with a
    // one-shot drawn over it.
    std::filesystem::create_directories(install.path() / "sounds");
    // Writes straight to a path, unlike `install.write`, so the sounds folder has to exist by now.
    // At 300 Hz, 190 s is 57000 whole cycles, so the tone's phase fits where it starts over.
    fixture::writeLongTone(install.path() / "sounds/night.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000,
                           190L * 48000, 300.0, 0.3);
    install.write("sounds/shot.wav", toneWav(882.0, 0.7));
    writeAmbiences({{"Night", "sounds/night.flac:true:0:false:true\nsounds/shot.wav:false:0:true:false\n"}});
    const std::vector<std::string> options = {"--seconds", "200", "--seed", "5", "--intensity", "100", "Night"};
    const Heard first = renderHeard("first.wav", options);
    EXPECT_EQ(messages.find("cannot load"), std::string::npos) << messages;
    renderHeard("second.wav", options);
    EXPECT_TRUE(readBack(output("first.wav")) == readBack(output("second.wav"))) << "the same seed, other bytes";
    // Heard all through, across the start over at 190 s.
    for (const long second : {1L, 100L, 189L, 190L, 191L, 199L}) {
        SCOPED_TRACE(second);
        EXPECT_GT(first.toneAmplitude(300.0, second * toneRate, 4410), 0.1);
    }
}

TEST_F(RenderSession, AmbienceByNameOrIndexFromTheInstallationFolder)
{
    install.write("sounds/tone.wav", toneWav(441.0, 2.0));
    // The order gives the indexes: Quiet is 0, Tone 1, the ambience named 0 is 2, and the last is
    // 3. Asking for 0 must therefore sound; if the index won, it would pick Quiet and the render
    // would be silent.
    writeAmbiences({
        {"Quiet", "// nothing to play\n"},
        {"Tone", "sounds/tone.wav:true:0:false:true\n"},
        {"0", "sounds/tone.wav:true:0:false:true\n"},
        {"R\xE9gen \xFC" "ber Bl\xE4ttern", "sounds/tone.wav:true:0:false:true\n"},
    });
    // A working directory without an installation: every path is the folder's.
    TempDir elsewhere;
    // Declared after `elsewhere`, so it is destroyed first, while that folder still exists.
    ScopedWorkingDir away(elsewhere.path());
    struct Case {
        const char* ambience;
        bool sounding;
    };
    const Case cases[] = {
        {"Quiet", false},                             // a name
        {"1", true},                                  // an index
        {"0", true},                                  // a name made of digits wins over the index
        {"3", true},                                  // the last index
        {"R\xE9gen \xFC" "ber Bl\xE4ttern", true},   // the name's bytes, not UTF-8
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ambience);
        const Heard heard = renderHeard("pick" + std::to_string(n++) + ".wav",
                                        {"--seconds", "1", "--seed", "1", "--intensity", "100", c.ambience});
        EXPECT_EQ(heard.frames(), toneRate);
        EXPECT_EQ(!heard.silent(), c.sounding);
    }
    CatalogueLists catalogue;
    catalogue.names = {"Quiet", "12", "x"};
    // Three names have the indexes 0 to 2, so 3 is one past the end. Names must match in case, and
    // an index is digits alone, with no space or sign.
    EXPECT_EQ(findAmbience(catalogue, "3"), std::nullopt);
    EXPECT_EQ(findAmbience(catalogue, "quiet"), std::nullopt);
    EXPECT_EQ(findAmbience(catalogue, " 1"), std::nullopt);
    EXPECT_EQ(findAmbience(catalogue, "-1"), std::nullopt);
    EXPECT_EQ(findAmbience(catalogue, "01"), std::optional<std::size_t>(1));
    // Twenty digits, more than 64 bits can hold: no ambience is found, where a wrapped number
    // might have picked one.
    EXPECT_EQ(findAmbience(catalogue, "99999999999999999999"), std::nullopt);
    // Only a relative path is put under the folder. An absolute one stays as it is, an empty
    // folder adds no leading slash, and an empty path stays empty instead of becoming the folder
    // itself.
    EXPECT_EQ(installationPath("/inst", "sounds/a.ogg"), "/inst/sounds/a.ogg");
    EXPECT_EQ(installationPath("/inst", "/abs/a.ogg"), "/abs/a.ogg");
    EXPECT_EQ(installationPath("", "sounds/a.ogg"), "sounds/a.ogg");
    EXPECT_EQ(installationPath("/inst", ""), "");
}

} // namespace
