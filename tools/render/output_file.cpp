#include "output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

std::string lowerExtension(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return {};
    std::string extension(name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string systemError(int error) { return std::strerror(error); }

// The permissions a new file gets from this process's umask.
mode_t newFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::optional<OutputFormat> outputFormatFor(std::string_view path)
{
    const std::string extension = lowerExtension(path);
    if (extension == "wav")
        return OutputFormat::Wav;
    if (extension == "flac")
        return OutputFormat::Flac;
    if (extension == "ogg")
        return OutputFormat::OggVorbis;
    return std::nullopt;
}

bool needsRf64(std::int64_t frames)
{
    // RIFF counts the bytes after its first 8 in 32 bits; libsndfile's header
    // for 16-bit stereo PCM takes 44 bytes, kept with room to spare.
    constexpr std::int64_t riffLimit = 0xFFFFFFFFLL - 4096;
    return frames > riffLimit / 4;
}

int sndfileFormat(OutputFormat format, std::int64_t frames)
{
    switch (format) {
    case OutputFormat::Wav:
        return (needsRf64(frames) ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
    case OutputFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case OutputFormat::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    }
    return 0;
}

bool destinationUsable(const std::string& path, bool replace, std::string& error)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return true;  // nothing there; whether the folder takes a file is seen when it is made
    if (S_ISDIR(status.st_mode)) {
        error = "'" + path + "' is a folder";
        return false;
    }
    if (!replace) {
        error = "'" + path + "' exists (--force overwrites it)";
        return false;
    }
    return true;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : destination(std::move(other.destination)),
      temporary(std::exchange(other.temporary, {})),
      descriptor(std::exchange(other.descriptor, -1)),
      sound(std::move(other.sound))
{
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept
{
    if (this != &other) {
        discard();
        destination = std::move(other.destination);
        temporary = std::exchange(other.temporary, {});
        descriptor = std::exchange(other.descriptor, -1);
        sound = std::move(other.sound);
    }
    return *this;
}

std::optional<OutputFile> OutputFile::create(const std::string& destination, OutputFormat format,
                                             int rate, std::int64_t frames, std::string& error)
{
    OutputFile file;
    file.destination = destination;
    // A hidden name in the same folder, so that the final rename stays
    // within one file system.
    std::string pattern = folderOf(destination) + "/.quenvale-render.XXXXXX";
    file.descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (file.descriptor < 0) {
        error = "cannot write in the folder of '" + destination + "': " + systemError(errno);
        return std::nullopt;
    }
    file.temporary = pattern;
    fchmod(file.descriptor, newFileMode());  // mkstemp's 0600 is for the file in the making

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = sndfileFormat(format, frames);
    // The descriptor stays ours: libsndfile closes it on some failures only.
    file.sound.reset(sf_open_fd(file.descriptor, SFM_WRITE, &info, SF_FALSE));
    if (!file.sound) {
        error = std::string("cannot start '") + destination + "': " + sf_strerror(nullptr);
        return std::nullopt;  // `file` removes the temporary file
    }
    // Overs clip rather than wrap round in the 16-bit formats.
    sf_command(file.sound.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    if (format == OutputFormat::OggVorbis) {
        double quality = oggVorbisQuality;
        sf_command(file.sound.get(), SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    }
    return std::optional<OutputFile>(std::move(file));
}

bool OutputFile::write(const float* frames, std::int64_t count, std::string& error)
{
    if (!sound) {
        error = "the output is not open";
        return false;
    }
    if (sf_writef_float(sound.get(), frames, count) != count) {
        error = std::string("cannot write '") + destination + "': " + sf_strerror(sound.get());
        return false;
    }
    return true;
}

void OutputFile::closeDescriptor()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

bool OutputFile::commit(bool replace, std::string& error)
{
    if (!sound || temporary.empty()) {
        error = "the output is not open";
        return false;
    }
    // Closing writes the header's sizes (and the last pages of a compressed format).
    const int closeError = sf_close(sound.release());
    const bool closed = ::close(std::exchange(descriptor, -1)) == 0;
    const int descriptorError = errno;
    if (closeError != 0 || !closed) {
        error = "cannot finish '" + destination + "': " +
                (closeError != 0 ? std::string(sf_error_number(closeError)) : systemError(descriptorError));
        discard();
        return false;
    }

    int renamed = 0;
    if (replace) {
        renamed = rename(temporary.c_str(), destination.c_str());
    } else {
        // Never over a file that appeared while rendering.
        renamed = renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without that kind of rename: a link fails just as well on an existing name.
            renamed = link(temporary.c_str(), destination.c_str());
            if (renamed == 0)
                unlink(temporary.c_str());
        }
    }
    if (renamed != 0) {
        error = errno == EEXIST ? "'" + destination + "' appeared while rendering; kept it, wrote nothing"
                                : "cannot put the file at '" + destination + "': " + systemError(errno);
        discard();
        return false;
    }
    temporary.clear();
    return true;
}

void OutputFile::discard()
{
    sound.reset();
    closeDescriptor();
    if (!temporary.empty())
        unlink(temporary.c_str());
    temporary.clear();
}
