// quenvale_demo_synth: writes the demo installation of Quenvale (catalogue,
// description files, sounds and pictures) into the folder given as the only
// argument (further arguments, if any, name the only sound files to write,
// for quick checks). Everything is generated from fixed seeds, so the same build
// always writes the same bytes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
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

constexpr float kVorbisQuality = 0.2f;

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

struct Job {
    const SoundDef* def;
    int serial;
    std::string summary;
};

void runJob(const fs::path& soundDir, Job& job) {
    Stereo s = job.def->make();
    const std::string path = (soundDir / job.def->file).string();
    if (job.def->file.size() > 4 && job.def->file.compare(job.def->file.size() - 4, 4, ".wav") == 0)
        writeWav(path, s);
    else
        writeOggVorbis(path, s, job.serial, kVorbisQuality);
    double peak = 0, sum = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        peak = std::max({peak, double(std::fabs(s.l[i])), double(std::fabs(s.r[i]))});
        sum += double(s.l[i]) * s.l[i] + double(s.r[i]) * s.r[i];
    }
    char line[160];
    std::snprintf(line, sizeof line, "%-20s %6.2f s  peak %.3f  rms %.4f", job.def->file.c_str(),
                  double(s.size()) / kRate, peak, std::sqrt(sum / (2.0 * double(std::max<size_t>(1, s.size())))));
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
        for (const char* sub : {"data", "sounds", "images"}) fs::create_directories(out / sub);

        const std::vector<AmbienceDef> ambiences = demoAmbiences();
        std::set<std::string> only(argv + 2, argv + argc);
        std::string catalogue;
        std::vector<std::string> keys;
        std::vector<Job> jobs;
        size_t soundCount = 0;
        for (const AmbienceDef& a : ambiences) {
            catalogue += a.displayName + ":" + a.key + ".txt\n";
            writeText(out / "data" / (a.key + ".txt"), description(a));
            keys.push_back(a.key);
            for (const SoundDef& d : a.sounds) {
                const int serial = 0x51a0 + int(soundCount++);
                if (only.empty() || only.erase(d.file)) jobs.push_back({&d, serial, {}});
            }
        }
        if (!only.empty()) throw std::runtime_error("no sound named " + *only.begin());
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
