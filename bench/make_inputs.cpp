// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the benchmark installation: a large ambience of twelve one-minute
// stereo 44.1 kHz Ogg Vorbis sounds, a 64-voice ambience of one short sound,
// an ambience of 200 different two-second mono sounds, the large ambience
// with an hour-long Ogg Vorbis and an hour-long FLAC sound besides (which the
// player streams), an ambience of one of the one-minute sounds, and one each
// of a one-minute FLAC and WAV sound, the catalogue naming them, and the
// pictures copied from another installation when one is given. With
// --check, the installation that quenvale-check is timed on instead: 200
// ambiences of six sounds each, every sound its own two-second stereo file.
// The same bytes on every run.
//
//   quenvale_bench_inputs [--check] OUT_DIR [PICTURES_FROM_DIR]
#include "ogg_writer/ogg_writer.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int largeCount = 12;
constexpr long largeRate = 44100;
constexpr long largeSeconds = 60;
constexpr int voiceCount = 64;
constexpr int checkAmbiences = 200;
constexpr int checkSoundsEach = 6;
constexpr long checkSeconds = 2;
constexpr int shortCount = 200;
constexpr long shortRate = 44100;
constexpr long shortSeconds = 2;

// A deterministic sound: a few drifting partials under band-limited noise,
// slowly swelling, so the encoder has to spend bits on every block.
std::vector<float> texture(int index, int channels, long rate, long frames)
{
    const double pi = 3.14159265358979323846;
    std::vector<float> out(static_cast<std::size_t>(frames * channels));
    std::uint32_t noise = 0x9e3779b9u * static_cast<std::uint32_t>(index + 1);
    double low[2] = {0.0, 0.0};
    double phase[3] = {0.0, 0.0, 0.0};
    const double base = 110.0 * (1.0 + 0.13 * index);
    for (long f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / static_cast<double>(rate);
        const double swell = 0.6 + 0.4 * std::sin(2.0 * pi * t / (7.0 + index));
        double tone = 0.0;
        for (int p = 0; p < 3; ++p) {
            const double hz = base * (p + 1) * (1.0 + 0.01 * std::sin(2.0 * pi * t / (3.0 + p)));
            phase[p] += 2.0 * pi * hz / static_cast<double>(rate);
            tone += std::sin(phase[p]) / (p + 1);
        }
        for (int c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double white = static_cast<double>(noise >> 8) / 16777216.0 - 0.5;
            low[c] += 0.08 * (white - low[c]);
            out[static_cast<std::size_t>(f * channels + c)] =
                static_cast<float>(swell * (0.18 * tone + 1.2 * low[c]) + 0.02 * white);
        }
    }
    return out;
}

std::string encode(const std::vector<float>& samples, int channels, long rate, int serial)
{
    return oggwriter::encodeOggVorbis(samples, channels, rate, serial, 0.4f);
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string largeName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "sounds/large_%02d.ogg", i);
    return name;
}

// Runs make(i) for i in 0..count-1 on two threads.
void onTwoThreads(int count, const std::function<void(int)>& make)
{
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i; (i = next++) < count;)
            make(i);
    };
    std::thread helper(work);
    work();
    helper.join();
}

void copyPictures(const fs::path& out, int argc, char** argv, int at)
{
    if (argc > at && fs::is_directory(fs::path(argv[at]) / "images")) {
        fs::create_directories(out / "images");
        for (const auto& entry : fs::directory_iterator(fs::path(argv[at]) / "images"))
            fs::copy_file(entry.path(), out / "images" / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    }
}

// `frames` frames that loop without a seam: the texture runs on for a
// quarter of a second more, and that tail is faded into the start. Then the
// loop starts where it is quietest and flattest: the encoder sees silence
// around the stream and codes a soft edge more faithfully.
std::vector<float> seamlessTexture(int index, int channels, long rate, long frames)
{
    const long fade = rate / 4;
    const std::vector<float> longer = texture(index, channels, rate, frames + fade);
    std::vector<float> out(longer.begin(), longer.begin() + frames * channels);
    for (long f = 0; f < fade; ++f) {
        const float in = static_cast<float>(f) / static_cast<float>(fade);
        for (int c = 0; c < channels; ++c) {
            const auto at = static_cast<std::size_t>(f * channels + c);
            out[at] = in * out[at] + (1.0f - in) * longer[static_cast<std::size_t>((frames + f) * channels + c)];
        }
    }
    long best = 0;
    float bestCost = 1e30f;
    for (long f = 0; f < frames; ++f) {
        const long before = (f + frames - 1) % frames;
        float cost = 0.0f;
        for (int c = 0; c < channels; ++c) {
            const float x = out[static_cast<std::size_t>(f * channels + c)];
            cost += std::fabs(x) + std::fabs(x - out[static_cast<std::size_t>(before * channels + c)]);
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = f;
        }
    }
    std::rotate(out.begin(), out.begin() + best * channels, out.end());
    return out;
}

// 200 ambiences of six sounds over the three mix groups: four looping
// continuous sounds and two one-shots.
void writeCheckInstallation(const fs::path& out)
{
    constexpr int count = checkAmbiences * checkSoundsEach;
    auto soundName = [](int i) {
        char name[32];
        std::snprintf(name, sizeof name, "sounds/check_%04d.ogg", i);
        return std::string(name);
    };
    auto oneShot = [](int k) { return k >= checkSoundsEach - 2; };
    onTwoThreads(count, [&](int i) {
        // Partials above a few kHz would alias: 97 textures serve them all.
        const long frames = largeRate * checkSeconds;
        const std::vector<float> samples = oneShot(i % checkSoundsEach)
                                               ? texture(i % 97, 2, largeRate, frames)
                                               : seamlessTexture(i % 97, 2, largeRate, frames);
        writeFile(out / soundName(i), encode(samples, 2, largeRate, 1000 + i));
    });
    std::string catalogue;
    for (int a = 0; a < checkAmbiences; ++a) {
        char file[32];
        std::snprintf(file, sizeof file, "check_%03d.txt", a);
        catalogue += "Ambience " + std::to_string(a + 1) + ":" + file + "\n";
        std::string description = "image=images/ulbrin.jpg\n";
        for (int k = 0; k < checkSoundsEach; ++k)
            description += soundName(a * checkSoundsEach + k) + ":true:" + std::to_string(k % 3) + ":" +
                           (oneShot(k) ? "true:false" : "false:true") + "\n";
        writeFile(out / "data" / file, description);
    }
    writeFile(out / "data/descriptor.lst", catalogue);
}

// An hour of stereo 44.1 kHz sound: the one-minute loop of texture `index`
// sixty times over, as one Ogg Vorbis stream and as 16-bit FLAC (or WAV),
// each written a minute at a time.
constexpr int hourMinutes = 60;

void writeHourOgg(const fs::path& path, int index)
{
    const std::vector<float> minute = seamlessTexture(index, 2, largeRate, largeRate * largeSeconds);
    oggwriter::OggVorbisEncoder encoder(2, largeRate, 500 + index, 0.4f);
    encoder.headers(false);
    for (int m = 0; m < hourMinutes; ++m)
        encoder.audioPart(minute);
    encoder.endAudio();
    writeFile(path, encoder.bytes());
}

void writeSndfile(const fs::path& path, int format, int index, int minutes)
{
    const std::vector<float> minute = seamlessTexture(index, 2, largeRate, largeRate * largeSeconds);
    fs::create_directories(path.parent_path());
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = static_cast<int>(largeRate);
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    const auto frames = static_cast<sf_count_t>(minute.size() / 2);
    bool written = true;
    for (int m = 0; m < minutes && written; ++m)
        written = sf_writef_float(file, minute.data(), frames) == frames;
    sf_close(file);
    if (!written)
        throw std::runtime_error("cannot write " + path.string());
}

std::string shortName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "sounds/short_%03d.ogg", i);
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    const bool check = argc > 1 && std::string(argv[1]) == "--check";
    const int first = check ? 2 : 1;
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--check] OUT_DIR [PICTURES_FROM_DIR]\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[first];
    try {
        if (check) {
            writeCheckInstallation(out);
            copyPictures(out, argc, argv, first + 1);
            return 0;
        }
        // The large sounds, then the short ones.
        onTwoThreads(largeCount + shortCount, [&](int i) {
            if (i < largeCount) {
                const long frames = largeRate * largeSeconds;
                writeFile(out / largeName(i), encode(texture(i, 2, largeRate, frames), 2, largeRate, 100 + i));
            } else {
                const int s = i - largeCount;
                const long frames = shortRate * shortSeconds;
                writeFile(out / shortName(s), encode(texture(s, 1, shortRate, frames), 1, shortRate, 1000 + s));
            }
        });
        writeFile(out / "sounds/voice.ogg", encode(texture(99, 1, 22050, 22050), 1, 22050, 99));

        std::string large = "// Twelve one-minute stereo sounds, all in mix group 0.\n";
        for (int i = 0; i < largeCount; ++i)
            large += largeName(i) + ":true:0:false:true\n";
        writeFile(out / "data/large.txt", large);

        std::string voices = "// One short sound on 64 voices, spread over the three mix groups.\n";
        for (int i = 0; i < voiceCount; ++i)
            voices += "sounds/voice.ogg:true:" + std::to_string(i % 3) + ":false:true\n";
        writeFile(out / "data/voices.txt", voices);
        std::string shorts = "// Two hundred different two-second mono sounds, all in mix group 0.\n";
        for (int i = 0; i < shortCount; ++i)
            shorts += shortName(i) + ":true:0:false:true\n";
        writeFile(out / "data/short.txt", shorts);

        onTwoThreads(4, [&](int i) {
            constexpr int flac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
            if (i == 0)
                writeHourOgg(out / "sounds/hour.ogg", 30);
            else if (i == 1)
                writeSndfile(out / "sounds/hour.flac", flac, 31, hourMinutes);
            else if (i == 2)
                writeSndfile(out / "sounds/large_00.flac", flac, 0, 1);
            else
                writeSndfile(out / "sounds/large_00.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 1);
        });
        writeFile(out / "data/long.txt", large + "// Two hours that the player streams.\n"
                                                 "sounds/hour.ogg:true:0:false:true\nsounds/hour.flac:true:0:false:true\n");
        writeFile(out / "data/one_ogg.txt", largeName(0) + ":true:0:false:true\n");
        writeFile(out / "data/one_flac.txt", "sounds/large_00.flac:true:0:false:true\n");
        writeFile(out / "data/one_wav.txt", "sounds/large_00.wav:true:0:false:true\n");
        writeFile(out / "data/descriptor.lst", "Large:large.txt\nVoices:voices.txt\nShort:short.txt\n"
                                               "Long:long.txt\nOne Ogg:one_ogg.txt\nOne FLAC:one_flac.txt\n"
                                               "One WAV:one_wav.txt\n");

        copyPictures(out, argc, argv, 2);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quenvale_bench_inputs: %s\n", e.what());
        return 1;
    }
    return 0;
}
