// SPDX-License-Identifier: GPL-3.0-or-later
// Ogg Vorbis through libvorbisfile: the decoder the player has always used,
// byte for byte what oggdec gives, read a piece at a time.
// 64-bit file offsets for fseeko/ftello, also where off_t defaults to 32 bits.
#define _FILE_OFFSET_BITS 64
// Only our own callbacks are used; keep the header's static ones out.
#define OV_EXCLUDE_STATIC_CALLBACKS

#include "audio/sound_readers.h"
#include "audio/channel_mix.h"

#include <samplerate.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The C file functions, as libvorbisfile wants them. Seeking and telling use
// the 64-bit offsets so files past 2 GiB work on every platform. There is no
// close: the reader owns the file, and opens the stream on it again to
// start over.
size_t readFile(void* ptr, size_t size, size_t count, void* source)
{
    return std::fread(ptr, size, count, static_cast<FILE*>(source));
}

int seekFile(void* source, ogg_int64_t offset, int whence)
{
    return fseeko(static_cast<FILE*>(source), static_cast<off_t>(offset), whence);
}

long tellFile(void* source)
{
    // libvorbisfile declares tell as returning long; on the 64-bit targets we
    // build for, long holds the whole off_t.
    return static_cast<long>(ftello(static_cast<FILE*>(source)));
}

const ov_callbacks fileCallbacks = {readFile, seekFile, nullptr, tellFile};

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
    ChainedPcm(int channels, long rate) : outChannels(channels == 1 ? 1 : 2), outRate(rate) {}

    // Back to the state before the first link.
    void restart()
    {
        currentLink = -1;
        resampler.reset();
    }

    // Appends to `pcm` `size` bytes of one link's interleaved samples.
    // False, having said why on standard error, when that link cannot be
    // converted.
    bool append(std::vector<char>& pcm, const char* path, const char* bytes, long size, int channels, long rate,
                int link)
    {
        if (link != currentLink) {
            if (!finishLink(pcm, path))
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
            appendSamples(pcm, mixed.data(), mixed.size());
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
        return resample(pcm, path, mixed.data(), static_cast<long>(frames), false);
    }

    // Gives out what the resampler still holds of the link being read.
    bool finishLink(std::vector<char>& pcm, const char* path)
    {
        if (!resampler)
            return true;
        const bool done = resample(pcm, path, nullptr, 0, true);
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
        const char* places = channels > 2 ? vorbisChannelPlaces(channels) : nullptr;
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
    bool resample(std::vector<char>& pcm, const char* path, const float* in, long frames, bool end)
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
            appendSamples(pcm, resampled.data(),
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
    void appendSamples(std::vector<char>& pcm, const float* samples, std::size_t count)
    {
        shorts.resize(count);
        src_float_to_short_array(samples, shorts.data(), static_cast<int>(count));
        appendShorts(pcm, shorts.data(), count);
    }

    bool refuse(const char* path, const char* why)
    {
        std::fprintf(stderr, "Sound file \"%s\": the part at %ld Hz cannot be resampled to %ld Hz (%s); the sound ends there.\n",
                     path, linkRate, outRate, why);
        return false;
    }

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
// cannot seek) or cannot be true. Each link may come out longer than its
// pages say, by up to half a long block at either end (a link whose last
// page does not end it is not trimmed there, and a resampled link gives a
// few frames more): that much room is added for each.
std::uint64_t expectedPcmBytes(OggVorbis_File& vf, int channels, long rate)
{
    const long links = ov_streams(&vf);
    std::uint64_t bytes = 0;
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(channels) * 2;
    for (long i = 0; i < links; ++i) {
        const ogg_int64_t frames = ov_pcm_total(&vf, static_cast<int>(i));
        vorbis_info* info = ov_info(&vf, static_cast<int>(i));
        if (frames < 0 || !info || info->channels <= 0 || info->rate <= 0)
            return 0;
        // Every audio packet takes at least one byte of the file and gives at
        // most 4096 frames (half of Vorbis's longest block): a longer claim is
        // a damaged or lying stream.
        const ogg_int64_t raw = ov_raw_total(&vf, static_cast<int>(i));
        if (raw < 0 || frames / 4096 > raw)
            return 0;
        double linkFrames = static_cast<double>(frames) + std::max(0, vorbis_info_blocksize(info, 1));
        if (info->rate != rate)
            linkFrames = std::ceil(linkFrames * static_cast<double>(rate) / static_cast<double>(info->rate)) + 16;
        if (linkFrames * static_cast<double>(frameBytes) >= static_cast<double>(UINT64_MAX - bytes))
            return 0;
        bytes += static_cast<std::uint64_t>(linkFrames) * frameBytes;
    }
    return bytes;
}

class OggVorbisReader final : public SoundReader {
public:
    OggVorbisReader(FilePtr file, std::string path) : file(std::move(file)), path(std::move(path)) {}
    ~OggVorbisReader() override { close(); }
    OggVorbisReader(const OggVorbisReader&) = delete;
    OggVorbisReader& operator=(const OggVorbisReader&) = delete;

    // Opens the stream from the start of the file; libvorbisfile's result.
    int open()
    {
        close();
        if (fseeko(file.get(), 0, SEEK_SET) != 0)
            return OV_EREAD;
        const int result = ov_open_callbacks(file.get(), &vf, nullptr, 0, fileCallbacks);
        if (result < 0)
            return result;  // the stream was not opened: nothing to clear
        opened = true;
        ended = false;
        const vorbis_info* info = ov_info(&vf, 0);
        if (!info) {
            ended = true;
            return result;
        }
        if (!chain) {
            outChannels = info->channels == 1 ? 1 : 2;
            outRate = static_cast<int>(info->rate);
            chain = std::make_unique<ChainedPcm>(info->channels, info->rate);
            expected = expectedPcmBytes(vf, outChannels, info->rate);
            // One link: libvorbisfile gives exactly the frames its last
            // page's position says.
            if (expected > 0 && ov_streams(&vf) == 1)
                exact = static_cast<std::uint64_t>(ov_pcm_total(&vf, -1)) * static_cast<std::uint64_t>(frameBytes());
        }
        chain->restart();
        // In a chained file whose first link is a single audio page, opening
        // leaves libvorbisfile at the start of the second link, and the first
        // would be lost. Go back to the very first sample then.
        if (ov_seekable(&vf) && ov_pcm_tell(&vf) > 0)
            ov_pcm_seek(&vf, 0);
        return result;
    }

    bool hasFormat() const { return chain != nullptr; }

    bool read(std::vector<char>& pcm) override
    {
        if (ended)
            return false;
        for (;;) {
            int link = 0;
            const long got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &link);
            // A hole (a damaged or missing page) loses only what it held, as
            // in the reference decoder; the end of the stream or any other
            // error ends the sound, keeping what was decoded.
            if (got == OV_HOLE)
                continue;
            if (got <= 0) {
                chain->finishLink(pcm, path.c_str());
                ended = true;
                return false;
            }
            // The chunk is in the format of the link it came from.
            const vorbis_info* chunkInfo = ov_info(&vf, -1);
            if (!chunkInfo ||
                !chain->append(pcm, path.c_str(), chunk, got, chunkInfo->channels, chunkInfo->rate, link)) {
                ended = true;
                return false;
            }
            return true;
        }
    }

    // Opening the stream again, rather than seeking to its start, gives the
    // very same samples: libvorbisfile primes a seek with the packet before.
    bool rewind() override
    {
        if (open() < 0 || !chain) {
            ended = true;
            return false;
        }
        return true;
    }

private:
    void close()
    {
        if (opened)
            ov_clear(&vf);
        opened = false;
    }

    FilePtr file;
    const std::string path;
    OggVorbis_File vf;
    bool opened = false;
    bool ended = true;
    std::unique_ptr<ChainedPcm> chain;  // made at the first opening, from the first link
    char chunk[32768];
};

// Why libvorbisfile would not open a stream, in words.
SoundProblem oggProblem(int result)
{
    switch (result) {
    case OV_EREAD:
        return {soundProblem::cannotOpen, "libvorbisfile: a read error"};
    case OV_EVERSION:
        return {soundProblem::unsupportedEncoding, "libvorbisfile: a Vorbis version it does not know"};
    case OV_EBADHEADER:
        return {soundProblem::damaged, "libvorbisfile: a damaged Vorbis header"};
    default:
        return {soundProblem::unknownFormat, "libvorbisfile: error " + std::to_string(result)};
    }
}

} // namespace

std::unique_ptr<SoundReader> openOggVorbisReader(FileDescriptor& file, const std::string& path,
                                                 SoundProblem& problem, bool& notVorbis)
{
    notVorbis = false;
    const int fd = file.get();
    FilePtr stream(fdopen(fd, "rb"));
    if (!stream) {
        problem = {soundProblem::cannotOpen, fileErrorText(errno)};
        return nullptr;
    }
    file.release();  // the stream owns it now
    auto reader = std::make_unique<OggVorbisReader>(std::move(stream), path);
    const int result = reader->open();
    if (result == 0)
        return reader;
    if (result == OV_ENOTVORBIS || result == OV_ENOTAUDIO) {
        // Give the file back for another decoder, from its start.
        file = FileDescriptor(::dup(fd));
        if (file && ::lseek(file.get(), 0, SEEK_SET) == 0) {
            notVorbis = true;
            return nullptr;
        }
        file = FileDescriptor();
    }
    problem = oggProblem(result);
    return nullptr;
}
