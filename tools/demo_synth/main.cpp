// SPDX-License-Identifier: GPL-3.0-or-later
// quenvale_demo_synth: writes the demo installation of Quenvale (catalogue,
// description files, sounds and pictures) into the folder given as the only
// argument, in place of what was there. Further arguments, if any, name the
// only sound files to write, for quick checks. Everything is generated from
// fixed seeds, so the same build always writes the same bytes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "encode.h"
#include "pictures.h"
#include "sounds.h"

namespace fs = std::filesystem;
using namespace qdemo;

namespace {

// Nominal 128 kb/s for stereo at 44.1 kHz: no low-pass below 18 kHz.
constexpr float kVorbisQuality = 0.4f;

// The most a sound's own peak may reach once at its loudness, so that the
// loudest mix (group 0, one activity group and a one-shot together) keeps
// clear of full scale. The rare peaks above it are limited away, by at most
// kDeepestCut; a sound that would need more is held down instead.
constexpr double kLoopPeak = 0.4, kOneShotPeak = 0.56, kDeepestCut = 6.0;

// Every looping sound lasts at least this long, and the loops of an
// ambience come back into the same alignment no sooner than an hour.
constexpr double kShortestLoop = 45.0;
constexpr uint64_t kRepeatMs = 3600000;

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::string flag(bool b) { return b ? "true" : "false"; }

std::string description(const AmbienceDef& a) {
    std::string s = "// " + a.displayName + "\n";
    for (const std::string& n : a.notes) s += "// " + n + "\n";
    s += "// file:followsIntensity:mixGroup:oneShot:looping\n";
    s += "image=images/" + a.key + ".jpg\n";
    for (const SoundDef& d : a.sounds)
        s += "sounds/" + d.file + ":" + flag(d.followsIntensity) + ":" + std::to_string(d.mixGroup) + ":" +
             flag(d.oneShot) + ":" + flag(!d.oneShot) + "\n";
    return s;
}

uint64_t loopMilliseconds(const SoundDef& d) { return uint64_t(std::llround(d.seconds * 1000)); }

// Refuses an ambience whose loops would repeat too soon or cannot be a
// whole number of milliseconds and samples long.
void checkLoopLengths(const AmbienceDef& a) {
    uint64_t all = 1, always = 1;
    for (const SoundDef& d : a.sounds) {
        if (d.oneShot) continue;
        const uint64_t ms = loopMilliseconds(d);
        if (ms % 10 != 0 || std::fabs(d.seconds * 1000 - double(ms)) > 1e-6 || d.seconds < kShortestLoop)
            throw std::runtime_error(d.file + ": a loop must last a whole number of 10 ms, at least 45 s");
        all = std::lcm(all, ms);
        if (d.mixGroup == 0) always = std::lcm(always, ms);
    }
    if (all < kRepeatMs || always < kRepeatMs)
        throw std::runtime_error(a.displayName + ": its loops come back into step within an hour");
}

struct Job {
    const SoundDef* def;
    int serial;
    std::string summary;
};

void runJob(const fs::path& soundDir, Job& job) {
    const SoundDef& d = *job.def;
    Stereo s = d.make(d.seconds);
    if (!d.oneShot && s.size() != samples(d.seconds))
        throw std::runtime_error(d.file + ": the recipe made " + std::to_string(s.size()) + " samples");
    // Set to its loudness; the rare peaks above the cap are limited, and a
    // sound that would need a deep cut is held down instead.
    const double measured = integratedLoudness(s, !d.oneShot);
    double gain = std::pow(10.0, (kAmbienceLoudness + d.level - measured) / 20.0);
    const double cap = d.oneShot ? kOneShotPeak : kLoopPeak, deepest = std::pow(10.0, -kDeepestCut / 20.0);
    const bool held = s.peak() * gain * deepest > cap;
    if (held) gain = cap / (s.peak() * deepest);
    s.scale(gain);
    const double cut = limitPeaks(s, cap, !d.oneShot);

    const std::string path = (soundDir / d.file).string();
    if (d.file.size() > 4 && d.file.compare(d.file.size() - 4, 4, ".wav") == 0)
        writeWav(path, s);
    else
        writeOggVorbis(path, s, job.serial, kVorbisQuality);
    char line[200];
    std::snprintf(line, sizeof line, "%-26s %7.2f s  %6.1f LUFS  peak %5.1f dBFS  limited %4.1f dB%s", d.file.c_str(),
                  double(s.size()) / kRate, integratedLoudness(s, !d.oneShot), 20 * std::log10(s.peak() + 1e-12), cut,
                  held ? "  (held down)" : "");
    job.summary = line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [SOUND_FILE...]\n", argv[0]);
        return 2;
    }
    try {
        const fs::path out = argv[1];
        const std::set<std::string> only(argv + 2, argv + argc);
        for (const char* sub : {"data", "sounds", "images"}) {
            // A whole demo replaces the last one: nothing of an older demo
            // (a sound since renamed) stays behind to be installed with it.
            if (only.empty()) fs::remove_all(out / sub);
            fs::create_directories(out / sub);
        }

        const std::vector<AmbienceDef> ambiences = demoAmbiences();
        std::set<std::string> unmatched = only;
        std::string catalogue;
        std::vector<std::string> keys;
        std::vector<Job> jobs;
        size_t soundCount = 0;
        for (const AmbienceDef& a : ambiences) {
            checkLoopLengths(a);
            catalogue += a.displayName + ":" + a.key + ".txt\n";
            writeText(out / "data" / (a.key + ".txt"), description(a));
            keys.push_back(a.key);
            for (const SoundDef& d : a.sounds) {
                const int serial = 0x51a0 + int(soundCount++);
                if (only.empty() || unmatched.erase(d.file)) jobs.push_back({&d, serial, {}});
            }
        }
        if (!unmatched.empty()) throw std::runtime_error("no sound named " + *unmatched.begin());
        writeText(out / "data" / "descriptor.lst", catalogue);
        writePictures(out.string(), keys);

        // Longest sounds first keeps the workers evenly busy.
        std::vector<size_t> order(jobs.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return !jobs[a].def->oneShot && jobs[b].def->oneShot;
        });
        std::atomic<size_t> next{0};
        std::mutex failMutex;
        std::string failure;
        auto worker = [&] {
            for (size_t k; (k = next++) < order.size();) {
                try {
                    runJob(out / "sounds", jobs[order[k]]);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(failMutex);
                    failure = e.what();
                }
            }
        };
        unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < n; ++i) threads.emplace_back(worker);
        for (std::thread& t : threads) t.join();
        if (!failure.empty()) throw std::runtime_error(failure);

        for (const Job& j : jobs) std::printf("%s\n", j.summary.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quenvale_demo_synth: %s\n", e.what());
        return 1;
    }
}
