// SPDX-License-Identifier: GPL-3.0-or-later
// The demo's ambiences as the mix plays them: quenvale-render run on the
// built demo, with OpenAL Soft's output limiter switched off in its
// configuration so that the mix itself is heard, whether or not the render
// uses the limiter. Each ambience stays below -1 dBFS at its loudest
// settings for ten minutes, and all of them are about as loud at the
// player's starting positions (EBU R128, with libebur128).
#include <gtest/gtest.h>

#include <ebur128.h>
#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wav_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int renderSeconds = 600;
// -1 dBFS in 16-bit samples.
const double ceiling = 32768.0 * std::pow(10.0, -1.0 / 20.0);

std::vector<std::string> demoAmbienceNames()
{
    std::vector<std::string> names;
    std::ifstream catalogue(fs::path(QUENVALE_DEMO_DIR) / "data" / "descriptor.lst");
    for (std::string line; std::getline(catalogue, line);)
        if (!line.empty())
            names.push_back(line.substr(0, line.find(':')));
    return names;
}

// What a render held: its largest sample and its integrated loudness.
struct Heard {
    bool read = false;
    long frames = 0;
    double peak = 0.0; // in 16-bit steps
    double lufs = -HUGE_VAL;
};

// Renders `seconds` of an ambience of the installation in `folder` with
// `options` into a WAV file and reads it back, in blocks: ten minutes of
// stereo do not need to sit in memory.
class Renders {
public:
    Renders()
    {
        // Without the limiter: the mix as it is, before anything keeps it
        // from clipping.
        conf = dir.write("alsoft.conf", "[general]\noutput-limiter = false\n");
    }

    // The integrated loudness is measured only when asked for: it costs
    // about as much as the render.
    enum class Loudness { Skip, Measure };

    Heard render(const fs::path& folder, const std::string& ambience, const std::string& options,
                 Loudness loudness = Loudness::Skip, int seconds = renderSeconds)
    {
        const fs::path wav = dir.path() / "render.wav";
        const std::string command = "cd '" + folder.string() + "' && ALSOFT_CONF='" + conf.string() +
                                    "' ALSOFT_LOGLEVEL=0 '" QUENVALE_RENDER "' --quiet --force --seconds " +
                                    std::to_string(seconds) + " " + options + " -- '" + ambience + "' '" +
                                    wav.string() + "'";
        Heard heard;
        if (std::system(command.c_str()) != 0) {
            ADD_FAILURE() << command;
            return heard;
        }
        SF_INFO info{};
        SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
        if (!file) {
            ADD_FAILURE() << "cannot read " << wav;
            return heard;
        }
        std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter(
            ebur128_init(static_cast<unsigned>(info.channels), static_cast<unsigned long>(info.samplerate), EBUR128_MODE_I),
            [](ebur128_state* state) { ebur128_destroy(&state); });
        std::vector<short> block(static_cast<std::size_t>(info.channels) * 44100);
        for (sf_count_t got; (got = sf_readf_short(file, block.data(), 44100)) > 0;) {
            if (loudness == Loudness::Measure)
                ebur128_add_frames_short(meter.get(), block.data(), static_cast<std::size_t>(got));
            for (sf_count_t i = 0; i < got * info.channels; ++i)
                heard.peak = std::max(heard.peak, std::fabs(static_cast<double>(block[static_cast<std::size_t>(i)])));
            heard.frames += got;
        }
        sf_close(file);
        if (loudness == Loudness::Measure)
            ebur128_loudness_global(meter.get(), &heard.lufs);
        fs::remove(wav);
        heard.read = true;
        return heard;
    }

private:
    TempDir dir;
    fs::path conf;
};

double dbfs(double peak) { return 20.0 * std::log10(std::max(peak, 1.0) / 32768.0); }

} // namespace

// The renders below mean something only if the configuration really takes
// the limiter out: four copies of one loud loop playing in step must clip.
TEST(DemoMix, TheConfigurationLetsALoudMixClip)
{
    TempDir install;
    // One second of 441 Hz in both channels, at 0.49 of full scale.
    std::vector<std::int16_t> tone(44100 * 2);
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = static_cast<std::int16_t>(
            std::lround(16000.0 * std::sin(2.0 * M_PI * 441.0 * static_cast<double>(n / 2) / 44100.0)));
    install.write("sounds/tone.wav", fixture::wavPcm16(2, 44100, tone));
    install.write("data/descriptor.lst", "Loud:loud.txt\n");
    std::string lines;
    for (int copy = 0; copy < 4; ++copy)
        lines += "sounds/tone.wav:true:0:false:true\n";
    install.write("data/loud.txt", lines);
    Renders renders;
    const Heard heard = renders.render(install.path(), "Loud", "--seed 1 --master 100", Renders::Loudness::Skip, 10);
    ASSERT_TRUE(heard.read);
    EXPECT_GE(heard.peak, 32767.0) << "the limiter kept a mix of four times 0.49 from clipping";
}

class LoudestSettings : public testing::TestWithParam<std::string> {};

// Master and intensity full, activity at either end and in the middle
// (where only group 0 plays), three seeds: ten minutes each, never above
// -1 dBFS.
TEST_P(LoudestSettings, StayBelowMinusOneDbfs)
{
    Renders renders;
    for (int activity : {0, 50, 100})
        for (int seed : {1, 2, 3}) {
            const std::string options = "--seed " + std::to_string(seed) +
                                        " --master 100 --intensity 100 --activity " + std::to_string(activity);
            const Heard heard = renders.render(QUENVALE_DEMO_DIR, GetParam(), options);
            ASSERT_TRUE(heard.read);
            EXPECT_EQ(heard.frames, 44100L * renderSeconds);
            EXPECT_LE(heard.peak, ceiling) << options << ": peak " << dbfs(heard.peak) << " dBFS";
            std::printf("%s, %s: peak %.2f dBFS\n", GetParam().c_str(), options.c_str(), dbfs(heard.peak));
        }
}

INSTANTIATE_TEST_SUITE_P(Demo, LoudestSettings, testing::ValuesIn(demoAmbienceNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

// At the player's starting positions (master and intensity full, activity
// in the middle, the load's fade-in included), every ambience within
// 1.5 LU of the median, and the median within 3 LU of -23 LUFS.
TEST(DemoMix, AmbiencesAreEquallyLoudAtTheStartingPositions)
{
    Renders renders;
    std::vector<std::pair<std::string, double>> loudness;
    for (const std::string& name : demoAmbienceNames()) {
        const Heard heard = renders.render(QUENVALE_DEMO_DIR, name, "--seed 1", Renders::Loudness::Measure);
        ASSERT_TRUE(heard.read) << name;
        loudness.emplace_back(name, heard.lufs);
    }
    ASSERT_GE(loudness.size(), 8u);
    std::vector<double> values;
    for (const auto& [name, lufs] : loudness)
        values.push_back(lufs);
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    std::printf("median %.2f LUFS\n", median);
    EXPECT_NEAR(median, -23.0, 3.0);
    for (const auto& [name, lufs] : loudness) {
        std::printf("%s: %.2f LUFS\n", name.c_str(), lufs);
        EXPECT_NEAR(lufs, median, 1.5) << name;
    }
}
