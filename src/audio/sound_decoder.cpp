// 64-bit file offsets for fseeko/ftello, also where off_t defaults to 32 bits.
#define _FILE_OFFSET_BITS 64
// Only our own callbacks are used; keep the header's static ones out.
#define OV_EXCLUDE_STATIC_CALLBACKS

#include "audio/sound_decoder.h"

#include <AL/al.h>
#include <samplerate.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <sys/types.h>

std::string soundType(std::string_view path)
{
    if (path.size() < 3)
        return {};
    std::string type(path.substr(path.size() - 3));
    for (char& c : type) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return type;
}

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The C file functions, as libvorbisfile wants them. Seeking and telling use
// the 64-bit offsets so files past 2 GiB work on every platform.
size_t readFile(void* ptr, size_t size, size_t count, void* source)
{
    return std::fread(ptr, size, count, static_cast<FILE*>(source));
}

int seekFile(void* source, ogg_int64_t offset, int whence)
{
    return fseeko(static_cast<FILE*>(source), static_cast<off_t>(offset), whence);
}

int closeFile(void* source)
{
    return std::fclose(static_cast<FILE*>(source));
}

long tellFile(void* source)
{
    // libvorbisfile declares tell as returning long; on the 64-bit targets we
    // build for, long holds the whole off_t.
    return static_cast<long>(ftello(static_cast<FILE*>(source)));
}

const ov_callbacks fileCallbacks = {readFile, seekFile, closeFile, tellFile};

// Clears an OggVorbis_File that ov_open_callbacks accepted; ov_clear then
// closes the file through the close callback.
class OpenedVorbis {
public:
    explicit OpenedVorbis(OggVorbis_File& vf) : file(vf) {}
    ~OpenedVorbis() { ov_clear(&file); }
    OpenedVorbis(const OpenedVorbis&) = delete;
    OpenedVorbis& operator=(const OpenedVorbis&) = delete;

private:
    OggVorbis_File& file;
};

// How each channel of a stream of three to eight channels reaches a stereo
// mix, in the channel order the Vorbis format defines: L front left, R front
// right, C a centre, l and r the left and right surrounds, E the LFE. Fronts
// keep their level on their own side, a centre goes into both sides and a
// surround into its own at -3 dB, and the LFE is left out. Channels past the
// eighth have no position the format defines and are left out too.
const char* channelPlaces(int channels)
{
    static const char* const places[] = {"LCR", "LRlr", "LCRlr", "LCRlrE", "LCRlrCE", "LCRlrlrE"};
    return places[std::min(channels, 8) - 3];
}

struct SideGains {
    float left;
    float right;
};

SideGains sideGains(char place)
{
    constexpr float minus3dB = 0.70710678f;
    switch (place) {
    case 'L': return {1.0f, 0.0f};
    case 'R': return {0.0f, 1.0f};
    case 'C': return {minus3dB, minus3dB};
    case 'l': return {minus3dB, 0.0f};
    case 'r': return {0.0f, minus3dB};
    default: return {0.0f, 0.0f};
    }
}

float sampleAt(const char* bytes, std::size_t index)
{
    const auto low = static_cast<unsigned char>(bytes[2 * index]);
    const auto high = static_cast<unsigned char>(bytes[2 * index + 1]);
    return static_cast<float>(static_cast<std::int16_t>(low | (high << 8))) / 32768.0f;
}

struct ResamplerDeleter {
    void operator()(SRC_STATE* state) const { src_delete(state); }
};
using ResamplerPtr = std::unique_ptr<SRC_STATE, ResamplerDeleter>;

// Collects what ov_read gives, link after link, as 16-bit PCM in the first
// link's layout (mono, or stereo for two channels and more) and at its rate:
// a later link with other channels is mixed to that layout, one at another
// rate resampled to it.
class ChainedPcm {
public:
    ChainedPcm(std::vector<char>& pcm, int channels, long rate)
        : pcm(pcm), outChannels(channels == 1 ? 1 : 2), outRate(rate)
    {
    }

    // Appends `size` bytes of one link's interleaved samples. False, having
    // said why on standard error, when that link cannot be converted.
    bool append(const char* path, const char* bytes, long size, int channels, long rate, int link)
    {
        if (link != currentLink) {
            if (!finishLink(path))
                return false;
            currentLink = link;
        }
        if (channels == outChannels && rate == outRate) {
            pcm.insert(pcm.end(), bytes, bytes + size);
            return true;
        }
        const std::size_t frames = static_cast<std::size_t>(size) / (2 * static_cast<std::size_t>(channels));
        toLayout(bytes, frames, channels);
        if (rate == outRate) {
            appendSamples(mixed.data(), mixed.size());
            return true;
        }
        if (!resampler) {
            linkRate = rate;
            int error = 0;
            const double ratio = static_cast<double>(outRate) / static_cast<double>(rate);
            if (!src_is_valid_ratio(ratio))
                return refuse(path, "the rates are too far apart");
            resampler.reset(src_new(SRC_SINC_MEDIUM_QUALITY, outChannels, &error));
            if (!resampler)
                return refuse(path, src_strerror(error));
        }
        return resample(path, mixed.data(), static_cast<long>(frames), false);
    }

    // Gives out what the resampler still holds of the link being read.
    bool finishLink(const char* path)
    {
        if (!resampler)
            return true;
        const bool done = resample(path, nullptr, 0, true);
        resampler.reset();
        return done;
    }

private:
    // `frames` frames of a link's samples, mixed to the output layout, into
    // `mixed`.
    void toLayout(const char* bytes, std::size_t frames, int channels)
    {
        const auto inChannels = static_cast<std::size_t>(channels);
        mixed.resize(frames * static_cast<std::size_t>(outChannels));
        const char* places = channels > 2 ? channelPlaces(channels) : nullptr;
        const std::size_t placed = places ? std::min<std::size_t>(inChannels, 8) : 0;
        for (std::size_t f = 0; f < frames; ++f) {
            const std::size_t first = f * inChannels;
            float left, right;
            if (channels == 1) {
                left = right = sampleAt(bytes, first);
            } else if (channels == 2) {
                left = sampleAt(bytes, first);
                right = sampleAt(bytes, first + 1);
            } else {
                left = right = 0.0f;
                for (std::size_t c = 0; c < placed; ++c) {
                    const float x = sampleAt(bytes, first + c);
                    const SideGains gains = sideGains(places[c]);
                    left += gains.left * x;
                    right += gains.right * x;
                }
            }
            if (outChannels == 1) {
                mixed[f] = channels == 1 ? left : 0.5f * (left + right);
            } else {
                mixed[2 * f] = left;
                mixed[2 * f + 1] = right;
            }
        }
    }

    // Passes `frames` frames of `mixed` through the resampler; with `end`,
    // none, and takes what the resampler still holds.
    bool resample(const char* path, const float* in, long frames, bool end)
    {
        constexpr long room = 8192;
        resampled.resize(static_cast<std::size_t>(room) * static_cast<std::size_t>(outChannels));
        // Given no input pointer, libsamplerate flushes nothing: hand it one
        // that it reads no frame of.
        static const float nothing = 0.0f;
        SRC_DATA data{};
        data.data_in = in ? in : &nothing;
        data.input_frames = frames;
        data.end_of_input = end ? 1 : 0;
        data.src_ratio = static_cast<double>(outRate) / static_cast<double>(linkRate);
        for (;;) {
            data.data_out = resampled.data();
            data.output_frames = room;
            if (const int error = src_process(resampler.get(), &data))
                return refuse(path, src_strerror(error));
            appendSamples(resampled.data(),
                          static_cast<std::size_t>(data.output_frames_gen) * static_cast<std::size_t>(outChannels));
            if (data.input_frames_used > 0) {
                data.data_in += data.input_frames_used * outChannels;
                data.input_frames -= data.input_frames_used;
            }
            if (data.output_frames_gen == 0 && (end || data.input_frames_used == 0))
                return true; // all given out, or nothing more to take
            if (!end && data.input_frames == 0)
                return true;
        }
    }

    // Float samples in [-1, 1] as 16-bit little-endian PCM, clipped.
    void appendSamples(const float* samples, std::size_t count)
    {
        shorts.resize(count);
        src_float_to_short_array(samples, shorts.data(), static_cast<int>(count));
        const std::size_t at = pcm.size();
        pcm.resize(at + 2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto value = static_cast<std::uint16_t>(shorts[i]);
            pcm[at + 2 * i] = static_cast<char>(value & 0xff);
            pcm[at + 2 * i + 1] = static_cast<char>(value >> 8);
        }
    }

    bool refuse(const char* path, const char* why)
    {
        std::fprintf(stderr, "Sound file \"%s\": the part at %ld Hz cannot be resampled to %ld Hz (%s); the sound ends there.\n",
                     path, linkRate, outRate, why);
        return false;
    }

    std::vector<char>& pcm;
    const int outChannels;
    const long outRate;
    int currentLink = -1;
    long linkRate = 0;
    ResamplerPtr resampler;
    std::vector<float> mixed;
    std::vector<float> resampled;
    std::vector<short> shorts;
};

// Bytes of PCM the whole stream decodes to in `channels` channels at `rate`,
// as its pages claim, or 0 when the length is not known (a stream that
// cannot seek) or cannot be true. A resampled link may come out a few frames
// longer; a little room is left for that.
std::size_t expectedPcmBytes(OggVorbis_File& vf, int channels, long rate)
{
    const long links = ov_streams(&vf);
    std::uint64_t bytes = 0;
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(channels) * 2;
    for (long i = 0; i < links; ++i) {
        const ogg_int64_t frames = ov_pcm_total(&vf, static_cast<int>(i));
        const vorbis_info* info = ov_info(&vf, static_cast<int>(i));
        if (frames < 0 || !info || info->channels <= 0 || info->rate <= 0)
            return 0;
        // Every audio packet takes at least one byte of the file and gives at
        // most 4096 frames (half of Vorbis's longest block): a longer claim is
        // a damaged or lying stream.
        const ogg_int64_t raw = ov_raw_total(&vf, static_cast<int>(i));
        if (raw < 0 || frames / 4096 > raw)
            return 0;
        double linkFrames = static_cast<double>(frames);
        if (info->rate != rate)
            linkFrames = std::ceil(linkFrames * static_cast<double>(rate) / static_cast<double>(info->rate)) + 16;
        if (linkFrames * static_cast<double>(frameBytes) >= static_cast<double>(UINT64_MAX - bytes))
            return 0;
        bytes += static_cast<std::uint64_t>(linkFrames) * frameBytes;
    }
    return bytes <= SIZE_MAX ? static_cast<std::size_t>(bytes) : 0;
}

} // namespace

bool decodeOggVorbis(const char* path, std::vector<char>& pcm, int& format, int& rate)
{
    FilePtr file(std::fopen(path, "rb"));
    if (!file)
        return false;

    OggVorbis_File vf;
    if (ov_open_callbacks(file.get(), &vf, nullptr, 0, fileCallbacks) < 0)
        return false; // the reader did not take the file; FilePtr closes it
    file.release(); // from here ov_clear closes it
    OpenedVorbis guard(vf);

    const vorbis_info* info = ov_info(&vf, 0);
    if (!info)
        return true;
    format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    rate = static_cast<int>(info->rate);
    ChainedPcm out(pcm, info->channels, info->rate);

    // Room for the whole stream up front, so the PCM is allocated once. The
    // length is only what the last page claims: when that is more than can
    // be had, grow as the samples come instead.
    const std::size_t expected = expectedPcmBytes(vf, info->channels == 1 ? 1 : 2, info->rate);
    if (expected > 0 && expected <= pcm.max_size() - pcm.size()) {
        try {
            pcm.reserve(pcm.size() + expected);
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
    }

    // In a chained file whose first link is a single audio page, opening
    // leaves libvorbisfile at the start of the second link, and the first
    // would be lost. Go back to the very first sample then.
    if (ov_seekable(&vf) && ov_pcm_tell(&vf) > 0)
        ov_pcm_seek(&vf, 0);

    char chunk[32768];
    int link = 0;
    for (;;) {
        const long got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &link);
        // A hole (a damaged or missing page) loses only what it held, as in
        // the reference decoder; the end of the stream or any other error
        // ends the sound, keeping what was decoded.
        if (got == OV_HOLE)
            continue;
        if (got <= 0)
            break;
        // The chunk is in the format of the link it came from.
        const vorbis_info* chunkInfo = ov_info(&vf, -1);
        if (!chunkInfo || !out.append(path, chunk, got, chunkInfo->channels, chunkInfo->rate, link))
            return true;
    }
    out.finishLink(path);
    return true;
}
