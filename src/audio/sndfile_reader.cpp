// SPDX-License-Identifier: GPL-3.0-or-later
// Every other sound file through libsndfile: WAV in all its encodings
// (WAVE_FORMAT_EXTENSIBLE, RF64, W64), AIFF, CAF, FLAC, Ogg Opus and MP3.
#include "audio/sound_readers.h"
#include "audio/channel_mix.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Encodings of at most 16 bits a sample: read into 16 bits exactly as they
// are, with no dither. Everything else (24 and 32 bits, float, and the lossy
// codecs, which decode to float) is dithered down to 16 bits.
bool atMost16Bits(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_IMA_ADPCM:
    case SF_FORMAT_MS_ADPCM:
    case SF_FORMAT_GSM610:
    case SF_FORMAT_VOX_ADPCM:
    case SF_FORMAT_NMS_ADPCM_16:
    case SF_FORMAT_NMS_ADPCM_24:
    case SF_FORMAT_NMS_ADPCM_32:
    case SF_FORMAT_G721_32:
    case SF_FORMAT_G723_24:
    case SF_FORMAT_G723_40:
    case SF_FORMAT_DWVW_12:
    case SF_FORMAT_DWVW_16:
    case SF_FORMAT_DPCM_8:
    case SF_FORMAT_DPCM_16:
    case SF_FORMAT_ALAC_16:
        return true;
    default:
        return false;
    }
}

// A channel's place (see sideGains) from libsndfile's channel map.
char placeOf(int channel)
{
    switch (channel) {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
        return 'L';
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
        return 'R';
    case SF_CHANNEL_MAP_MONO:
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
    case SF_CHANNEL_MAP_REAR_CENTER:
    case SF_CHANNEL_MAP_TOP_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
    case SF_CHANNEL_MAP_TOP_REAR_CENTER:
    case SF_CHANNEL_MAP_AMBISONIC_B_W:
        return 'C';
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
        return 'l';
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
        return 'r';
    case SF_CHANNEL_MAP_LFE:
        return 'E';
    default:
        return '-';
    }
}

// The places of a file's channels when it names none: Ogg Opus in the
// Vorbis order, everything else in WAV's (front left, front right, centre,
// LFE, back left, back right, side left, side right; four channels are the
// quadraphonic L R l r).
std::string defaultPlaces(int format, int channels)
{
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG)
        return vorbisChannelPlaces(channels);
    static const char* const wavPlaces[] = {"LRC", "LRlr", "LRClr", "LRCElr", "LRCEClr", "LRCElrlr"};
    return wavPlaces[std::min(channels, 8) - 3];
}

// Opening is serialised: libsndfile keeps the reason for a failed opening
// in one variable for the whole process.
std::mutex openingMutex;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

class SndfileReader final : public SoundReader {
public:
    explicit SndfileReader(FileDescriptor file) : file(std::move(file)) {}

    // Opens the sound at the start of the file; false with `problem` set
    // when libsndfile cannot read it.
    bool open(SoundProblem& problem)
    {
        sound.reset();
        if (::lseek(file.get(), 0, SEEK_SET) != 0) {
            problem = {soundProblem::cannotOpen, fileErrorText(errno)};
            return false;
        }
        // libsndfile gets a descriptor of its own, which it closes: when it
        // cannot read a file it closes the descriptor it was given even when
        // told not to (1.2), and a second close of ours would then close
        // whatever another thread had opened under that number meanwhile.
        FileDescriptor given(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
        if (!given) {
            problem = {soundProblem::cannotOpen, fileErrorText(errno)};
            return false;
        }
        SF_INFO info{};
        {
            std::lock_guard<std::mutex> lock(openingMutex);
            sound.reset(sf_open_fd(given.release(), SFM_READ, &info, SF_TRUE));
            if (!sound) {
                problem = problemOf(sf_error(nullptr), sf_strerror(nullptr));
                return false;
            }
        }
        if (info.channels < 1 || info.samplerate < 1) {
            problem = {soundProblem::damaged, "libsndfile: no channels, or no rate"};
            sound.reset();
            return false;
        }
        if (inChannels == 0)
            takeFormat(info);
        ditherState = ditherSeed;
        return true;
    }

    bool read(std::vector<char>& pcm) override
    {
        if (!sound)
            return false;
        // One or two channels of 16 bits or fewer: libsndfile's own 16-bit
        // samples, which are the same as the float ones rounded back.
        if (!dither && inChannels <= 2) {
            out.resize(static_cast<std::size_t>(chunkFrames) * static_cast<std::size_t>(inChannels));
            const sf_count_t got = sf_readf_short(sound.get(), out.data(), chunkFrames);
            if (got <= 0) {
                sound.reset();
                return false;
            }
            appendShorts(pcm, out.data(), static_cast<std::size_t>(got) * static_cast<std::size_t>(inChannels));
            return true;
        }
        const sf_count_t got = sf_readf_float(sound.get(), in.data(), chunkFrames);
        if (got <= 0) {
            sound.reset();  // the end, or a read error: either ends the sound
            return false;
        }
        const auto frames = static_cast<std::size_t>(got);
        const auto width = static_cast<std::size_t>(inChannels);
        out.resize(frames * static_cast<std::size_t>(outChannels));
        for (std::size_t f = 0; f < frames; ++f) {
            const float* frame = in.data() + f * width;
            if (inChannels <= 2) {
                for (std::size_t c = 0; c < width; ++c)
                    out[f * width + c] = toShort(frame[c]);
                continue;
            }
            float left = 0.0f, right = 0.0f;
            for (std::size_t c = 0; c < width; ++c) {
                left += gains[c].left * frame[c];
                right += gains[c].right * frame[c];
            }
            out[2 * f] = toShort(left);
            out[2 * f + 1] = toShort(right);
        }
        appendShorts(pcm, out.data(), out.size());
        return true;
    }

    bool rewind() override
    {
        SoundProblem ignored;
        return open(ignored);
    }

private:
    static SoundProblem problemOf(int error, const char* text)
    {
        std::string said = std::string("libsndfile: ") + (text ? text : "");
        // Its texts are sentences; ours go in brackets inside one.
        if (!said.empty() && said.back() == '.')
            said.pop_back();
        switch (error) {
        case SF_ERR_UNRECOGNISED_FORMAT:
            return {soundProblem::unknownFormat, said};
        case SF_ERR_SYSTEM:
            return {soundProblem::cannotOpen, said};
        case SF_ERR_UNSUPPORTED_ENCODING:
            return {soundProblem::unsupportedEncoding, said};
        default:
            return {soundProblem::damaged, said};
        }
    }

    // The format the voice gets, from the file's first opening.
    void takeFormat(const SF_INFO& info)
    {
        inChannels = info.channels;
        outChannels = inChannels == 1 ? 1 : 2;
        outRate = info.samplerate;
        if (info.frames > 0 && info.frames < SF_COUNT_MAX / 4) {
            expected = static_cast<std::uint64_t>(info.frames) * static_cast<std::uint64_t>(frameBytes());
            exact = expected;
        }
        dither = !atMost16Bits(info.format);
        const int encoding = info.format & SF_FORMAT_SUBMASK;
        if (encoding == SF_FORMAT_PCM_S8 || encoding == SF_FORMAT_PCM_U8 || encoding == SF_FORMAT_DPCM_8)
            top = 32512;
        // A block of at most a quarter of a million samples, whatever the
        // number of channels.
        chunkFrames = std::max<sf_count_t>(1, std::min<sf_count_t>(8192, 262144 / inChannels));
        in.resize(static_cast<std::size_t>(chunkFrames) * static_cast<std::size_t>(inChannels));
        if (inChannels > 2) {
            std::vector<int> map(static_cast<std::size_t>(inChannels), 0);
            const bool mapped = sf_command(sound.get(), SFC_GET_CHANNEL_MAP_INFO, map.data(),
                                           static_cast<int>(map.size() * sizeof(int))) == SF_TRUE;
            const std::string places = defaultPlaces(info.format, inChannels);
            for (int c = 0; c < inChannels; ++c) {
                const char place = mapped ? placeOf(map[static_cast<std::size_t>(c)])
                                          : (c < static_cast<int>(places.size()) ? places[static_cast<std::size_t>(c)] : '-');
                gains.push_back(sideGains(place));
            }
        }
    }

    // One sample, full scale 1.0, as 16 bits, clipped. Encodings of 16 bits
    // or fewer come out exactly as they went in; finer ones are rounded
    // with triangular dither of one step either way, which hides the
    // rounding in a steady hiss far below what a 16-bit voice can play.
    short toShort(float x)
    {
        float scaled = x * 32768.0f;
        if (dither) {
            // Two uniform draws in [0, 1), from a generator that starts
            // the same at every opening: a sound sounds the same every time.
            const float a = nextUniform(), b = nextUniform();
            scaled += a - b;
        }
        if (scaled >= 32767.0f)
            return 32767;
        if (scaled <= -32768.0f)
            return -32768;
        return static_cast<short>(std::lrint(scaled));
    }

    float nextUniform()
    {
        // xorshift32
        ditherState ^= ditherState << 13;
        ditherState ^= ditherState >> 17;
        ditherState ^= ditherState << 5;
        return static_cast<float>(ditherState >> 8) * (1.0f / 16777216.0f);
    }

    static constexpr std::uint32_t ditherSeed = 0x9e3779b9u;

    FileDescriptor file;
    SndfilePtr sound;
    int inChannels = 0;
    bool dither = false;
    std::uint32_t ditherState = ditherSeed;
    sf_count_t chunkFrames = 0;
    std::vector<SideGains> gains;  // per channel, when mixing down
    std::vector<float> in;
    std::vector<short> out;
};

} // namespace

std::unique_ptr<SoundReader> openSndfileReader(FileDescriptor file, SoundProblem& problem)
{
    auto reader = std::make_unique<SndfileReader>(std::move(file));
    if (!reader->open(problem))
        return nullptr;
    return reader;
}
