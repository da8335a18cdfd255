// SPDX-License-Identifier: GPL-3.0-or-later
#include "output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

#include "catalogue/shown_text.h"
#include "interruption.h"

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

constexpr const char* hiddenPrefix = ".quenvale-render.";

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
        error = quotedPathForTerminal(path) + " is a folder";
        return false;
    }
    if (!replace) {
        error = quotedPathForTerminal(path) + " exists (--force overwrites it)";
        return false;
    }
    return true;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : destination(std::move(other.destination)),
      temporary(std::exchange(other.temporary, {})),
      descriptor(std::exchange(other.descriptor, -1)),
      framesWritten(std::exchange(other.framesWritten, 0)),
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
        framesWritten = std::exchange(other.framesWritten, 0);
        sound = std::move(other.sound);
    }
    return *this;
}

std::optional<OutputFile> OutputFile::create(const std::string& destination, OutputFormat format,
                                             int rate, std::int64_t frames, std::string& error, bool unnamed)
{
    startRendering();
    OutputFile file;
    file.destination = destination;
    // In the destination's folder, so that naming it at the end stays within
    // one file system. A file of no name leaves nothing behind, whatever ends
    // the process; a hidden name is removed by whatever can still run.
    const std::string folder = folderOf(destination);
    if (unnamed)
        file.descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (file.descriptor < 0) {
        std::string pattern = folder + "/" + hiddenPrefix + "XXXXXX";
        file.descriptor = mkostemp(pattern.data(), O_CLOEXEC);
        if (file.descriptor < 0) {
            error = "cannot write in the folder of " + quotedPathForTerminal(destination) + ": " + systemError(errno);
            return std::nullopt;
        }
        file.temporary = pattern;
        setPartialFile(pattern);
        fchmod(file.descriptor, newFileMode());  // mkstemp's 0600 is for the file in the making
    }

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = sndfileFormat(format, frames);
    // The descriptor stays ours: libsndfile closes it on some failures only.
    file.sound.reset(sf_open_fd(file.descriptor, SFM_WRITE, &info, SF_FALSE));
    if (!file.sound) {
        error = "cannot start " + quotedPathForTerminal(destination) + ": " + sf_strerror(nullptr);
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
        error = "cannot write " + quotedPathForTerminal(destination) + ": " + sf_strerror(sound.get());
        return false;
    }
    framesWritten += count;
    return true;
}

void OutputFile::closeDescriptor()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

bool OutputFile::readsBackWhole(std::string& error)
{
    // libsndfile reads no FLAC of no frames back; a file of none has nothing to cut off.
    if (framesWritten == 0)
        return true;
    // A second descriptor of the same file, for libsndfile to read and close.
    const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0 || lseek(copy, 0, SEEK_SET) != 0) {
        error = "cannot read back " + quotedPathForTerminal(destination) + ": " + systemError(errno);
        if (copy >= 0)
            ::close(copy);
        return false;
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SoundCloser> back(sf_open_fd(copy, SFM_READ, &info, SF_TRUE));
    if (!back) {
        error = "cannot finish " + quotedPathForTerminal(destination) + ": it does not read back as a sound file (" +
                sf_strerror(nullptr) + "; the disk may be full)";
        return false;
    }
    // The encoder's last pages are the ones a full disk cuts off, and neither
    // FLAC's nor Ogg Vorbis's writer reports that: the frames must all be
    // there, the last one included.
    float last[2];
    const bool whole = info.frames == framesWritten && info.channels == 2 &&
                       sf_seek(back.get(), framesWritten - 1, SEEK_SET) == framesWritten - 1 &&
                       sf_readf_float(back.get(), last, 1) == 1;
    if (!whole) {
        const std::string how = info.frames == framesWritten ? "without its last frame"
                                : info.frames < framesWritten ? "with " + std::to_string(info.frames) + " of its " +
                                                                    std::to_string(framesWritten) + " frames"
                                                              : "with no length it can tell";
        error = "cannot finish " + quotedPathForTerminal(destination) + ": it reads back " + how + " (the disk may be full)";
        return false;
    }
    return true;
}

bool OutputFile::commit(bool replace, std::string& error)
{
    if (!sound || descriptor < 0) {
        error = "the output is not open";
        return false;
    }
    // Closing writes the header's sizes and the encoder's last pages.
    const int closeError = sf_close(sound.release());
    if (closeError != 0) {
        error = "cannot finish " + quotedPathForTerminal(destination) + ": " + sf_error_number(closeError);
        discard();
        return false;
    }
    if (fsync(descriptor) != 0) {
        error = "cannot finish " + quotedPathForTerminal(destination) + ": " + systemError(errno);
        discard();
        return false;
    }
    if (!readsBackWhole(error)) {
        discard();
        return false;
    }
    if (!beginPuttingInPlace()) {
        error = "interrupted";  // the signal's handler says so and ends the process
        discard();
        return false;
    }
    if (!putInPlace(replace, error)) {
        discard();
        return false;
    }
    forgetPartialFile();
    temporary.clear();
    closeDescriptor();  // written and synced: nothing is left to fail here
    return true;
}

bool OutputFile::putInPlace(bool replace, std::string& error)
{
    auto failed = [&](int code) {
        error = code == EEXIST ? quotedPathForTerminal(destination) + " appeared while rendering; kept it, wrote nothing"
                               : "cannot put the file at " + quotedPathForTerminal(destination) + ": " + systemError(code);
        return false;
    };
    if (temporary.empty()) {
        // A name for the file of no name: through /proc, or (without /proc)
        // the descriptor itself, which needs more privilege.
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
        auto link = [&](const std::string& name) {
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return 0;
            if (errno == ENOENT && linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
                return 0;
            return errno;
        };
        if (!replace) {
            // A link never replaces: a file that appeared meanwhile stays.
            const int linked = link(destination);
            return linked == 0 || failed(linked);
        }
        // Replacing: a hidden name first, then renamed over the old file in one step.
        std::random_device random;
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
            const std::string hidden = folderOf(destination) + "/" + hiddenPrefix + suffix;
            const int linked = link(hidden);
            if (linked == EEXIST)
                continue;
            if (linked != 0)
                return failed(linked);
            temporary = hidden;
            break;
        }
        if (temporary.empty())
            return failed(EEXIST);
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
    return renamed == 0 || failed(errno);
}

void OutputFile::discard()
{
    sound.reset();
    closeDescriptor();
    if (!temporary.empty()) {
        unlink(temporary.c_str());
        forgetPartialFile();
    }
    temporary.clear();
}
