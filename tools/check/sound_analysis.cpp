// SPDX-License-Identifier: GPL-3.0-or-later
// 64-bit file offsets for the look at a file's last pages.
#define _FILE_OFFSET_BITS 64
// Only ov_open_callbacks is used; keep the header's static callbacks out.
#define OV_EXCLUDE_STATIC_CALLBACKS

#include "check/sound_analysis.h"

#include "audio/sound_decoder.h"
#include "audio/voice_streams.h"
#include "catalogue/file_bytes.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

using Outcome = SoundAnalysis::Outcome;

// Reads one sound file and fills a SoundAnalysis with its outcome, cost, length, levels and loop
// seam. analyseSound() first judges the type by name, then whether the file opens and has bytes,
// then decodes it; a failure in these steps sets the outcome and ends the work. A decoded Ogg
// Vorbis file is opened again for its links and its last page. Samples pass through a
// SampleAnalysis, whose add() gathers sums for each channel and whose finish() turns them into
// results. The step table belongs to the thread, so one seam measurement must finish before the
// next starts on that thread.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The file opened as the player opens it (a pipe or device is refused at
// once, never waited on), as a C stream; null with the outcome set when it
// cannot be.
FilePtr openForReading(const std::string& path, SoundAnalysis& analysis)
{
    RegularFileOpen opened = openRegularFile(path);
    if (!opened.file) {
        if (opened.error == notRegularFileError) {
            analysis.outcome = Outcome::NotRegular;
        } else if (opened.error == EISDIR) {
            analysis.outcome = Outcome::Folder;
        } else {
            // ENOTDIR means that a folder in the path is really a file, so the sound counts as
            // missing too.
            analysis.outcome = (opened.error == ENOENT || opened.error == ENOTDIR) ? Outcome::Missing : Outcome::Unreadable;
            analysis.detail = fileErrorText(opened.error);
        }
        return nullptr;
    }
    FilePtr file(fdopen(opened.file.get(), "rb"));
    if (!file) {
        analysis.outcome = Outcome::Unreadable;
        analysis.detail = std::strerror(errno);
        return nullptr;
    }
    // Only now does the stream own the descriptor; releasing it earlier would leak it if fdopen()
    // failed, and keeping it would close it twice.
    opened.file.release();
    return file;
}

// Stops at what the player cannot read before any decoder sees the file.
bool fileIsReadable(const std::string& path, SoundAnalysis& analysis)
{
    const FilePtr file = openForReading(path, analysis);
    if (!file)
        return false;
    struct stat info;
    // If fstat() itself fails, the file is not called empty but left to the decoder.
    if (fstat(fileno(file.get()), &info) == 0 && info.st_size == 0) {
        analysis.outcome = Outcome::Empty;
        return false;
    }
    return true;
}

// Whether the last whole Ogg page of the file ends its stream. A file cut off
// part-way ends in a page without that flag, or in a piece of one.
bool lastPageEndsStream(const std::string& path)
{
    // The outcome is already settled by the decoding, so a failure here must not overwrite it.
    SoundAnalysis ignored;
    const FilePtr file = openForReading(path, ignored);
    if (!file || fseeko(file.get(), 0, SEEK_END) != 0)
        return false;
    const off_t size = ftello(file.get());
    // Two of the largest pages an Ogg stream can have: enough to hold the
    // last whole page even behind a cut-off one.
    const off_t tail = std::min<off_t>(size, 2 * 65307);
    // A file shorter than 130614 bytes is read from its start, since `tail` is then its whole
    // size. A failed ftello() gives -1 and stops here.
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
    // Reading starts in the middle of a page as a rule, so libogg first reports skipped bytes with
    // a negative result; the loop goes on until 0, when no whole page is left. Each page
    // overwrites the answer, which leaves that of the last one.
    for (int result; (result = ogg_sync_pageout(&sync.state, &page)) != 0;) {
        if (result > 0)
            endsStream = ogg_page_eos(&page) != 0;
    }
    return endsStream;
}

size_t readStream(void* ptr, size_t size, size_t count, void* source)
{
    return std::fread(ptr, size, count, static_cast<std::FILE*>(source));
}
int seekStream(void* source, ogg_int64_t offset, int whence)
{
    return fseeko(static_cast<std::FILE*>(source), static_cast<off_t>(offset), whence);
}
long tellStream(void* source)
{
    return static_cast<long>(ftello(static_cast<std::FILE*>(source)));
}

// Each link's format and the length the pages claim, as libvorbisfile reads
// them; nothing when the file holds no Ogg Vorbis.
void readLinks(const std::string& path, SoundAnalysis& analysis)
{
    SoundAnalysis ignored;
    const FilePtr file = openForReading(path, ignored);
    if (!file)
        return;
    // With no close callback, ov_clear() leaves the stream open and `file` alone closes it.
    const ov_callbacks callbacks = {readStream, seekStream, nullptr, tellStream};
    OggVorbis_File vf;
    if (ov_open_callbacks(file.get(), &vf, nullptr, 0, callbacks) < 0)
        return;
    // Clears the stream whatever happens after; the file closes after it.
    struct Opened {
        OggVorbis_File& vf;
        ~Opened() { ov_clear(&vf); }
    } const opened{vf};
    const long links = ov_streams(&vf);
    for (long i = 0; i < links; ++i) {
        const vorbis_info* info = ov_info(&vf, static_cast<int>(i));
        if (!info)
            continue;
        analysis.links.push_back({info->channels, info->rate});
        const ogg_int64_t frames = ov_pcm_total(&vf, static_cast<int>(i));
        // Each link is divided by its own rate: 441000 frames at 44100 and 240000 at 48000 give 10
        // + 5 = 15 seconds. ov_pcm_total() can return a negative error, which adds nothing.
        if (frames > 0 && info->rate > 0)
            analysis.claimedSeconds += static_cast<double>(frames) / static_cast<double>(info->rate);
    }
}

void analyseDecoded(const std::string& path, SoundAnalysis& analysis, bool seam, std::uint64_t streamAbove)
{
    // Started before openSound(), so the time to open the file counts as part of the load.
    const auto start = std::chrono::steady_clock::now();
    const OpenedSound opened = openSound(path);
    if (!opened.reader) {
        analysis.outcome = Outcome::Undecodable;
        analysis.detail = opened.problem.reason;
        if (!opened.problem.detail.empty())
            analysis.detail += " (" + opened.problem.detail + ")";
        return;
    }
    SoundReader& reader = *opened.reader;
    analysis.channels = reader.channels();
    analysis.rate = reader.rate();
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(reader.frameBytes());
    // What a streamed voice holds, and decodes before it plays: its queue.
    const std::uint64_t queueBytes = static_cast<std::uint64_t>(streamBufferCount) *
                                     static_cast<std::uint64_t>(streamBufferFrames(reader.rate())) * frameBytes;
    // A first judgement from the expected size; the loop corrects it if more than `streamAbove`
    // bytes really come out.
    analysis.streamed = reader.expectedBytes() > streamAbove;

    SampleAnalysis samples(analysis.channels, analysis.rate, seam, reader.topSample());
    std::vector<char> piece;
    std::uint64_t total = 0;
    bool timed = false;
    for (bool more = true; more;) {
        piece.clear();
        // The last piece may arrive together with false, so it is still added below before the
        // loop ends.
        more = reader.read(piece);
        const std::size_t whole = piece.size() - piece.size() % frameBytes;
        samples.add(piece.data(), whole);
        total += whole;
        if (!analysis.streamed && total > streamAbove)
            analysis.streamed = true;
        // A streamed sound is decoded to its end for the sample figures, but its clock stops once
        // one queue's worth is out.
        if (analysis.streamed && !timed && total >= queueBytes) {
            analysis.decodeSeconds = secondsSince(start);
            timed = true;
        }
    }
    // Reached by a sound held whole, and by a streamed one shorter than its queue.
    if (!timed)
        analysis.decodeSeconds = secondsSince(start);
    analysis.decodedBytes = analysis.streamed ? std::min(queueBytes, total) : total;
    samples.finish(analysis);
}

} // namespace

// Members are set in the order the class declares them, so `width` is ready when `channels` is
// sized by it. A negative count becomes 0, which makes add() and finish() do nothing.
SampleAnalysis::SampleAnalysis(int channelCount, long rate, bool seam, int top)
    : width(static_cast<std::size_t>(std::max(channelCount, 0))), rate(rate), seam(seam), top(top),
      channels(width)
{
    // Per channel, how many steps between neighbouring samples have each
    // size. One table a thread, kept between sounds: only the part a sound
    // used is cleared after it.
    constexpr std::size_t steps = 65536;
    // The largest step is 32767 - (-32768) = 65535, so 65536 entries a channel are enough. The
    // table must be all zero whenever a new analysis starts.
    thread_local std::vector<std::uint32_t> histogram;
    // Growing can move the table, which would leave the `counts` of another unfinished analysis on
    // this thread pointing at freed memory.
    if (seam && histogram.size() < steps * width)
        histogram.resize(steps * width, 0);
    if (seam) {
        for (std::size_t c = 0; c < width; ++c)
            channels[c].counts = histogram.data() + c * steps;
    }
}

void SampleAnalysis::add(const char* pcm, std::size_t bytes)
{
    if (width == 0)
        return;
    // Rounds down to whole frames: 10 bytes of stereo give 10 / 4 * 2 = 4 samples. The rest is
    // dropped, not kept for the next call, so a piece must not end inside a frame.
    const std::size_t count = bytes / (2 * width) * width;
    const auto* data = reinterpret_cast<const unsigned char*>(pcm);
    // Builds the value from single bytes, so neither the machine's byte order nor the alignment of
    // `pcm` matters: 0xff 0x7f gives 32767.
    auto sample = [this, data](std::size_t index) {
        const int x = static_cast<int>(static_cast<std::int16_t>(
            static_cast<std::uint16_t>(data[2 * index] | (data[2 * index + 1] << 8))));
        return x >= top ? 32767 : x;
    };
    for (std::size_t c = 0; c < width; ++c) {
        Channel& channel = channels[c];
        // Only the very first piece sets these; later pieces go on from `previous`, so the step
        // across a piece boundary is counted too.
        if (frames == 0 && count > 0)
            channel.first = channel.previous = sample(c);
        for (std::size_t i = c; i < count; i += width) {
            const int x = sample(i);
            channel.squares += static_cast<double>(x) * x;
            channel.loudest = std::max(channel.loudest, std::abs(x));
            if (x >= 32767 || x <= -32768) {
                // Channels are scanned one after the other, so a later one can hold an earlier
                // frame: left at frame 900, then right at 20, gives 20.
                if (fullScale == 0 || frames + i / width < firstFullScale)
                    firstFullScale = frames + i / width;
                ++fullScale;
            }
            if (channel.counts) {
                const int step = std::abs(x - channel.previous);
                channel.previous = x;
                if (step == 0) {
                    ++channel.flat;
                } else {
                    ++channel.counts[step];
                    channel.largest = std::max(channel.largest, step);
                }
            } else {
                channel.previous = x;
            }
        }
    }
    // Moved on only after the last channel, because each channel numbers its frames from the start
    // of this piece.
    frames += count / width;
}

void SampleAnalysis::finish(SoundAnalysis& analysis)
{
    if (width == 0 || rate <= 0)
        return;
    analysis.seconds = static_cast<double>(frames) / static_cast<double>(rate);
    analysis.fullScaleSamples += fullScale;
    if (fullScale > 0)
        analysis.firstFullScaleSeconds = static_cast<double>(firstFullScale) / static_cast<double>(rate);
    // Without frames, `flat - 1` and `frames - 1` below would wrap round to huge numbers.
    if (frames == 0)
        return;
    analysis.channelRms.assign(width, 0.0);
    analysis.channelPeak.assign(width, 0.0);
    for (std::size_t c = 0; c < width; ++c) {
        analysis.channelRms[c] = std::sqrt(channels[c].squares / static_cast<double>(frames)) / 32768.0;
        analysis.channelPeak[c] = channels[c].loudest / 32768.0;
    }
    // One below the smallest possible excess, 0 - 65535, so the first measured channel is taken
    // even when its seam is smoother than the rest of the sound.
    int worstExcess = -65536;
    for (Channel& channel : channels) {
        if (!channel.counts)
            continue;
        // The first sample, compared with itself, counted one step of 0 too many.
        channel.counts[0] = static_cast<std::uint32_t>(channel.flat - 1);
        const std::uint64_t total = frames - 1;
        // 99.9% of the steps, rounded up: 999 steps need 999, and 10000 need 9990, so the ten
        // largest may exceed the usual step.
        const std::uint64_t wanted = (total * 999 + 999) / 1000;
        std::uint64_t seen = 0;
        int usual = 0;
        // Walks up from step 0 and stops at the smallest step that covers the wanted number.
        for (int step = 0; step <= channel.largest; ++step) {
            seen += channel.counts[step];
            if (seen >= wanted) {
                usual = step;
                break;
            }
        }
        // No entry above `largest` was touched, so this restores the all-zero table the next sound
        // on this thread relies on.
        std::fill(channel.counts, channel.counts + channel.largest + 1, 0u);
        channel.counts = nullptr;
        // After the last piece `previous` holds the sound's final sample, so this is the jump
        // heard when the loop starts again.
        const int seamStep = std::abs(channel.first - channel.previous);
        // The worst channel is the one furthest above its own usual step: a seam of 5000 against
        // 300 (4700 over) beats 6000 against 2000 (4000 over).
        if (frames > 1 && seamStep - usual > worstExcess) {
            worstExcess = seamStep - usual;
            analysis.seamStep = seamStep;
            analysis.usualStep = usual;
        }
    }
}

void analyseSamples(const char* pcm, std::size_t bytes, int channels, long rate, SoundAnalysis& analysis,
                    bool seam)
{
    if (channels < 1 || rate <= 0)
        return;
    // The whole buffer goes in as a single piece, with the default top of 32767.
    SampleAnalysis samples(channels, rate, seam);
    samples.add(pcm, bytes);
    samples.finish(analysis);
}

SoundAnalysis analyseSound(const std::string& path, const std::string& typeOf, bool seam, std::uint64_t streamAbove)
{
    SoundAnalysis analysis;
    // The name is judged before the disk is touched, so a missing file of an unknown type is
    // reported as UnknownType, not Missing.
    const SoundFormat format = soundFormat(typeOf);
    if (format == SoundFormat::Unknown) {
        analysis.outcome = Outcome::UnknownType;
        analysis.detail = soundType(typeOf);
        return analysis;
    }
    if (!fileIsReadable(path, analysis))
        return analysis;
    analyseDecoded(path, analysis, seam, streamAbove);
    if (format == SoundFormat::OggVorbis && analysis.outcome == Outcome::Decoded) {
        readLinks(path, analysis);
        // Without links the file holds no Ogg Vorbis despite its name; `endsStream` then stays
        // true and does not mark it as cut off.
        if (!analysis.links.empty())
            analysis.endsStream = lastPageEndsStream(path);
    }
    return analysis;
}
