// 64-bit file offsets for the look at a file's last pages.
#define _FILE_OFFSET_BITS 64
// Only ov_fopen is used; keep the header's static callbacks out.
#define OV_EXCLUDE_STATIC_CALLBACKS

#include "check/sound_analysis.h"

#include "audio/sound_decoder.h"
#include "audio/voice_objects.h"

#include <AL/al.h>
#include <AL/alut.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include <sys/stat.h>

namespace {

using Outcome = SoundAnalysis::Outcome;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Stops at what the player cannot read before any reader sees the file; a
// pipe or device is not opened at all, since reading it could wait forever.
bool fileIsReadable(const std::string& path, SoundAnalysis& analysis)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        analysis.outcome = (errno == ENOENT || errno == ENOTDIR) ? Outcome::Missing : Outcome::Unreadable;
        analysis.detail = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        analysis.outcome = Outcome::Folder;
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        analysis.outcome = Outcome::NotRegular;
        return false;
    }
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        analysis.outcome = Outcome::Unreadable;
        analysis.detail = std::strerror(errno);
        return false;
    }
    if (info.st_size == 0) {
        analysis.outcome = Outcome::Empty;
        return false;
    }
    return true;
}

// Whether the last whole Ogg page of the file ends its stream. A file cut off
// part-way ends in a page without that flag, or in a piece of one.
bool lastPageEndsStream(const std::string& path)
{
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file || fseeko(file.get(), 0, SEEK_END) != 0)
        return false;
    const off_t size = ftello(file.get());
    // Two of the largest pages an Ogg stream can have: enough to hold the
    // last whole page even behind a cut-off one.
    const off_t tail = std::min<off_t>(size, 2 * 65307);
    if (size < 0 || fseeko(file.get(), size - tail, SEEK_SET) != 0)
        return false;

    struct Sync {
        Sync() { ogg_sync_init(&state); }
        ~Sync() { ogg_sync_clear(&state); }
        ogg_sync_state state;
    } sync;
    char* buffer = ogg_sync_buffer(&sync.state, static_cast<long>(tail));
    const std::size_t got = buffer ? std::fread(buffer, 1, static_cast<std::size_t>(tail), file.get()) : 0;
    ogg_sync_wrote(&sync.state, static_cast<long>(got));
    bool endsStream = false;
    ogg_page page;
    for (int result; (result = ogg_sync_pageout(&sync.state, &page)) != 0;) {
        if (result > 0)
            endsStream = ogg_page_eos(&page) != 0;
    }
    return endsStream;
}

// Each link's format and the length the pages claim, as libvorbisfile reads
// them; nothing when it cannot open the file.
void readLinks(const std::string& path, SoundAnalysis& analysis)
{
    // Clears a file that ov_fopen opened, whatever happens after.
    struct Opened {
        OggVorbis_File& vf;
        ~Opened() { ov_clear(&vf); }
    };
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) < 0)
        return; // ov_fopen closes the file itself when it fails
    const Opened opened{vf};
    const long links = ov_streams(&vf);
    for (long i = 0; i < links; ++i) {
        const vorbis_info* info = ov_info(&vf, static_cast<int>(i));
        if (!info)
            continue;
        analysis.links.push_back({info->channels, info->rate});
        const ogg_int64_t frames = ov_pcm_total(&vf, static_cast<int>(i));
        if (frames > 0 && info->rate > 0)
            analysis.claimedSeconds += static_cast<double>(frames) / static_cast<double>(info->rate);
    }
}

void analyseOgg(const std::string& path, SoundAnalysis& analysis, bool seam)
{
    std::vector<char> pcm;
    int format = 0;
    int rate = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool opened = decodeOggVorbis(path.c_str(), pcm, format, rate);
    analysis.decodeSeconds = secondsSince(start);
    if (!opened) {
        analysis.outcome = Outcome::NotOggVorbis;
        return;
    }
    analysis.channels = format == AL_FORMAT_MONO16 ? 1 : 2;
    analysis.rate = rate;
    analysis.decodedBytes = pcm.size();
    readLinks(path, analysis);
    analysis.endsStream = lastPageEndsStream(path);
    analyseSamples(pcm.data(), pcm.size(), analysis.channels, rate, analysis, seam);
}

// ALUT keeps its error in one global and OpenAL its in the context: one WAV
// at a time.
std::mutex wavMutex;

void analyseWav(const std::string& path, SoundAnalysis& analysis, bool seam)
{
    std::unique_lock<std::mutex> lock(wavMutex);
    const auto start = std::chrono::steady_clock::now();
    const WavSamples wav = readWavSamples(path.c_str());
    if (!wav.data) {
        analysis.outcome = Outcome::AlutRefuses;
        analysis.detail = alutGetErrorString(wav.alutError);
        return;
    }
    ALuint buffer = bufferFromWav(wav);
    analysis.decodeSeconds = secondsSince(start);
    if (buffer == 0) {
        analysis.outcome = Outcome::OpenAlRefuses;
        const char* format = wav.format == AL_FORMAT_MONO8      ? "8-bit mono"
                             : wav.format == AL_FORMAT_STEREO8    ? "8-bit stereo"
                             : wav.format == AL_FORMAT_MONO16     ? "16-bit mono"
                             : wav.format == AL_FORMAT_STEREO16   ? "16-bit stereo"
                                                                   : "an unknown format";
        char detail[128];
        std::snprintf(detail, sizeof detail, "%d bytes of %s at %g Hz", static_cast<int>(wav.size), format,
                      static_cast<double>(wav.rate));
        analysis.detail = detail;
        return;
    }
    // What the voice's buffer holds, read back from OpenAL.
    ALint size = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    alDeleteBuffers(1, &buffer);
    lock.unlock();

    analysis.decodedBytes = static_cast<std::uint64_t>(std::max<ALint>(size, 0));
    analysis.rate = static_cast<long>(wav.rate);
    const auto* bytes = static_cast<const unsigned char*>(wav.data.get());
    const std::size_t count = static_cast<std::size_t>(wav.size);
    switch (wav.format) {
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO16:
        analysis.channels = wav.format == AL_FORMAT_MONO16 ? 1 : 2;
        analyseSamples(static_cast<const char*>(wav.data.get()), count, analysis.channels, analysis.rate, analysis,
                       seam);
        break;
    case AL_FORMAT_MONO8:
    case AL_FORMAT_STEREO8: {
        // Unsigned 8-bit, widened so that its full scale (0 and 255) lands on
        // the 16-bit one.
        analysis.channels = wav.format == AL_FORMAT_MONO8 ? 1 : 2;
        std::vector<char> wide(count * 2);
        for (std::size_t i = 0; i < count; ++i) {
            const int value = bytes[i] == 255 ? 32767 : (bytes[i] - 128) * 256;
            wide[2 * i] = static_cast<char>(value & 0xff);
            wide[2 * i + 1] = static_cast<char>((value >> 8) & 0xff);
        }
        analyseSamples(wide.data(), wide.size(), analysis.channels, analysis.rate, analysis, seam);
        break;
    }
    default:
        break;
    }
}

} // namespace

void analyseSamples(const char* pcm, std::size_t bytes, int channels, long rate, SoundAnalysis& analysis,
                    bool seam)
{
    if (channels < 1 || rate <= 0)
        return;
    const auto width = static_cast<std::size_t>(channels);
    const std::size_t frames = bytes / (2 * width);
    analysis.seconds = static_cast<double>(frames) / static_cast<double>(rate);
    if (frames == 0)
        return;
    const std::size_t count = frames * width;
    const auto* data = reinterpret_cast<const unsigned char*>(pcm);
    auto sample = [data](std::size_t index) {
        return static_cast<int>(static_cast<std::int16_t>(
            static_cast<std::uint16_t>(data[2 * index] | (data[2 * index + 1] << 8))));
    };

    // Per channel, how many steps between neighbouring samples have each
    // size. One table a thread, kept between sounds: only the part a sound
    // used is cleared after it.
    constexpr std::size_t steps = 65536;
    thread_local std::vector<std::uint32_t> histogram;
    if (seam && histogram.size() < steps * width)
        histogram.resize(steps * width, 0);

    std::size_t firstFullScale = frames;
    int worstExcess = -65536;
    analysis.channelRms.assign(width, 0.0);
    analysis.channelPeak.assign(width, 0.0);
    for (std::size_t c = 0; c < width; ++c) {
        std::uint32_t* counts = seam ? histogram.data() + c * steps : nullptr;
        int previous = sample(c);
        int largest = 0;
        std::uint64_t flat = 0; // steps of 0, counted apart: silence would otherwise hit one entry in a row
        double squares = 0.0;
        int loudest = 0;
        for (std::size_t i = c; i < count; i += width) {
            const int x = sample(i);
            squares += static_cast<double>(x) * x;
            loudest = std::max(loudest, std::abs(x));
            if (x >= 32767 || x <= -32768) {
                ++analysis.fullScaleSamples;
                firstFullScale = std::min(firstFullScale, i / width);
            }
            if (counts) {
                const int step = std::abs(x - previous);
                previous = x;
                if (step == 0) {
                    ++flat;
                } else {
                    ++counts[step];
                    largest = std::max(largest, step);
                }
            }
        }
        analysis.channelRms[c] = std::sqrt(squares / static_cast<double>(frames)) / 32768.0;
        analysis.channelPeak[c] = loudest / 32768.0;
        if (!counts)
            continue;
        // The first sample, compared with itself, counted one step of 0 too many.
        counts[0] = static_cast<std::uint32_t>(flat - 1);
        const std::uint64_t total = frames - 1;
        const std::uint64_t wanted = (total * 999 + 999) / 1000;
        std::uint64_t seen = 0;
        int usual = 0;
        for (int step = 0; step <= largest; ++step) {
            seen += counts[step];
            if (seen >= wanted) {
                usual = step;
                break;
            }
        }
        std::fill(counts, counts + largest + 1, 0u);
        const int seamStep = std::abs(sample(c) - sample((frames - 1) * width + c));
        if (frames > 1 && seamStep - usual > worstExcess) {
            worstExcess = seamStep - usual;
            analysis.seamStep = seamStep;
            analysis.usualStep = usual;
        }
    }
    if (firstFullScale < frames)
        analysis.firstFullScaleSeconds = static_cast<double>(firstFullScale) / static_cast<double>(rate);
}

SoundAnalysis analyseSound(const std::string& path, const std::string& typeOf, bool seam)
{
    SoundAnalysis analysis;
    const std::string type = soundType(typeOf);
    if (type != "ogg" && type != "wav") {
        analysis.outcome = Outcome::UnknownType;
        analysis.detail = type;
        return analysis;
    }
    if (!fileIsReadable(path, analysis))
        return analysis;
    if (type == "ogg")
        analyseOgg(path, analysis, seam);
    else
        analyseWav(path, analysis, seam);
    return analysis;
}
