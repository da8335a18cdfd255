// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/sound_fixture.h"

#include "support/ogg_fixture.h"
#include "support/wav_fixture.h"

#include <sndfile.h>

#include <cmath>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fixture {

namespace {

// A file in memory for libsndfile's virtual I/O.
struct MemoryFile {
    std::string bytes;
    sf_count_t at = 0;
};

// These callbacks hand libsndfile a MemoryFile as if it were a file on disk: `data` is the pointer
// given to sf_open_virtual, and the object's one position `at` is shared by reads, writes and
// seeks. The length is that of the bytes held, wherever the position stands.
sf_count_t length(void* data) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(data)->bytes.size()); }

sf_count_t seek(sf_count_t offset, int whence, void* data)
{
    auto* file = static_cast<MemoryFile*>(data);
    // Whatever is neither SEEK_SET nor SEEK_CUR counts from the end, so SEEK_END with offset -4 in
    // 100 bytes gives 96.
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->at : length(data);
    // A position before the start is held at 0. One past the end is kept: a read there gets
    // nothing, and a write fills the gap.
    file->at = std::max<sf_count_t>(0, base + offset);
    return file->at;
}

sf_count_t read(void* out, sf_count_t count, void* data)
{
    auto* file = static_cast<MemoryFile*>(data);
    // Zero rather than negative when the position lies past the end, so that the copy below never
    // gets a negative size. A short count tells the caller that the data ended.
    const sf_count_t left = std::max<sf_count_t>(0, length(data) - file->at);
    const sf_count_t got = std::min(count, left);
    std::memcpy(out, file->bytes.data() + file->at, static_cast<std::size_t>(got));
    file->at += got;
    return got;
}

sf_count_t write(const void* in, sf_count_t count, void* data)
{
    auto* file = static_cast<MemoryFile*>(data);
    const auto end = static_cast<std::size_t>(file->at + count);
    // Grows only when the write passes the end. A header rewritten after a seek back to 0
    // therefore replaces its own bytes and leaves the audio after it in place; a gap left by a
    // seek is filled with zeros.
    if (file->bytes.size() < end)
        file->bytes.resize(end);
    std::memcpy(file->bytes.data() + file->at, in, static_cast<std::size_t>(count));
    file->at += count;
    return count;
}

sf_count_t tell(void* data) { return static_cast<MemoryFile*>(data)->at; }

} // namespace

std::string soundFile(int format, int channels, int rate, const std::vector<float>& samples)
{
    // The order is fixed by SF_VIRTUAL_IO: length, seek, read, write, tell.
    SF_VIRTUAL_IO io = {length, seek, read, write, tell};
    MemoryFile file;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    // The handle keeps pointing at `file`, which must stay alive and in place until sf_close.
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sound)
        throw std::runtime_error(std::string("libsndfile will not write it: ") + sf_strerror(nullptr));
    // Counts whole frames: 7 samples in 2 channels give 3 frames, and the odd sample is not
    // written.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const sf_count_t written = sf_writef_float(sound, samples.data(), frames);
    // Closing comes before both the check and the return: it writes out what the encoder still
    // holds and completes the header through the callbacks, so `file.bytes` is whole only after
    // it, and the handle is freed even when the check throws.
    sf_close(sound);
    if (written != frames)
        throw std::runtime_error("libsndfile wrote " + std::to_string(written) + " frames of " + std::to_string(frames));
    return file.bytes;
}

void writeLongTone(const std::filesystem::path& path, int format, int channels, int rate, long frames, double hz,
                   double amplitude)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* sound = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sound)
        throw std::runtime_error(std::string("libsndfile will not write it: ") + sf_strerror(nullptr));
    std::vector<float> piece;
    for (long done = 0; done < frames;) {
        // At most one second a turn: 100000 frames at 44100 Hz go out as 44100, 44100 and 11800.
        const long now = std::min<long>(rate, frames - done);
        piece.resize(static_cast<std::size_t>(now) * static_cast<std::size_t>(channels));
        for (long f = 0; f < now; ++f) {
            // The phase counts from the start of the file, not of the piece, so the sine runs on
            // without a jump where two pieces meet.
            const auto x = static_cast<float>(
                amplitude * std::sin(2.0 * 3.14159265358979323846 * hz * static_cast<double>(done + f) / rate));
            std::fill_n(piece.begin() + f * channels, channels, x);
        }
        if (sf_writef_float(sound, piece.data(), now) != now) {
            sf_close(sound);
            throw std::runtime_error("libsndfile stopped writing " + path.string());
        }
        done += now;
    }
    sf_close(sound);
}

std::vector<FormatSample> toneInEveryFormat(double hz, double seconds, double amplitude)
{
    // Worked out per rate, because the formats differ in it: half a second is 22050 frames at
    // 44100 Hz and 24000 at 48000.
    auto frames = [seconds](int rate) { return static_cast<long>(std::lround(seconds * rate)); };
    auto tone = [&](int channels, int rate) {
        return sines(std::vector<double>(static_cast<std::size_t>(channels), hz), rate, frames(rate), amplitude);
    };
    auto written = [&](const char* name, int format, int channels, int rate, long slack) {
        return FormatSample{name, soundFile(format, channels, rate, tone(channels, rate)), channels, rate,
                            frames(rate), slack};
    };
    // Cut off: the header claims twice the samples there are.
    std::string cut;
    for (float x : tone(1, 44100)) {
        // Scaling by 32767 keeps a peak of 1.0 within 16 bits, where 32768 would overflow. The two
        // bytes then go out low first, as WAV has them.
        const auto s = static_cast<std::int16_t>(std::lround(x * 32767.0f));
        cut.push_back(static_cast<char>(s & 0xff));
        cut.push_back(static_cast<char>((s >> 8) & 0xff));
    }
    // One second is 44100 samples or 88200 bytes, so the header claims 176400. The sample's
    // `frames` below still counts the 44100 that are there.
    const auto cutClaim = static_cast<std::uint32_t>(2 * cut.size());
    // Only the Opus and MP3 entries have slack, about 21 ms and 54 ms at their rates. Opus is
    // written at 48000 Hz because the codec does not take 44100.
    return {
        written("24-bit.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000, 0),
        written("float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 0),
        written("extensible.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 44100, 0),
        {"cut-off.wav", wavFile(1, 1, 44100, 16, cut, cutClaim), 1, 44100, frames(44100), 0},
        written("lossless.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 44100, 0),
        written("speech.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 2, 48000, 1000),
        written("song.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 2400),
        {"theme.oga", oggVorbis(1, 44100, tone(1, 44100)), 1, 44100, frames(44100), 0},
        written("CAPITALS.FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100, 0),
    };
}

} // namespace fixture
