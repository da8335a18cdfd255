// 64-bit file offsets for fseeko/ftello, also where off_t defaults to 32 bits.
#define _FILE_OFFSET_BITS 64
// Only our own callbacks are used; keep the header's static ones out.
#define OV_EXCLUDE_STATIC_CALLBACKS

#include "audio/sound_decoder.h"

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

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

// Bytes of 16-bit PCM the whole stream decodes to, as its pages claim, or 0
// when the length is not known (a stream that cannot seek) or cannot be true.
std::size_t expectedPcmBytes(OggVorbis_File& vf)
{
    const long links = ov_streams(&vf);
    std::uint64_t bytes = 0;
    for (long i = 0; i < links; ++i) {
        const ogg_int64_t frames = ov_pcm_total(&vf, static_cast<int>(i));
        const vorbis_info* info = ov_info(&vf, static_cast<int>(i));
        if (frames < 0 || !info || info->channels <= 0)
            return 0;
        // Every audio packet takes at least one byte of the file and gives at
        // most 4096 frames (half of Vorbis's longest block): a longer claim is
        // a damaged or lying stream.
        const ogg_int64_t raw = ov_raw_total(&vf, static_cast<int>(i));
        if (raw < 0 || frames / 4096 > raw)
            return 0;
        const std::uint64_t frameBytes = static_cast<std::uint64_t>(info->channels) * 2;
        const std::uint64_t linkBytes = static_cast<std::uint64_t>(frames);
        if (linkBytes > (UINT64_MAX - bytes) / frameBytes)
            return 0;
        bytes += linkBytes * frameBytes;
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

    const vorbis_info* info = ov_info(&vf, -1);
    if (!info)
        return true;
    format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    rate = static_cast<int>(info->rate);

    // Room for the whole stream up front, so the PCM is allocated once. The
    // length is only what the last page claims: when that is more than can
    // be had, grow as the samples come instead.
    const std::size_t expected = expectedPcmBytes(vf);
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
    int bitstream = 0;
    for (;;) {
        const long got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &bitstream);
        if (got <= 0)
            break; // end of stream, or a read error: keep what was decoded
        pcm.insert(pcm.end(), chunk, chunk + got);
    }
    return true;
}
