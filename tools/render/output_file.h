// SPDX-License-Identifier: GPL-3.0-or-later
// The rendered sound file: written by libsndfile into a file of no name in the
// destination's folder (or, where the file system has no such files, a hidden
// one), read back once finished, and only then given the destination's name,
// so that no half-written or truncated file is ever found there, and nothing
// at all after the render is killed.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

enum class OutputFormat { Wav, Flac, OggVorbis };

// The format that the destination's extension names (in any case), or none.
std::optional<OutputFormat> outputFormatFor(std::string_view path);

// Ogg Vorbis quality, on libsndfile's 0..1 scale (as oggenc's -q 4).
inline constexpr double oggVorbisQuality = 0.4;

// libsndfile's major and sub format for `frames` stereo frames: a WAV whose
// sizes would not fit RIFF's 32-bit fields is written as RF64.
int sndfileFormat(OutputFormat format, std::int64_t frames);
// True when a 16-bit stereo WAV of `frames` frames passes 4 GiB.
bool needsRf64(std::int64_t frames);

// Whether the destination may be written: false, with the reason, when it
// exists and `replace` is not given, or when it is a folder.
bool destinationUsable(const std::string& path, bool replace, std::string& error);

class OutputFile {
public:
    OutputFile() = default;
    // Removes the temporary file unless it was committed.
    ~OutputFile() { discard(); }
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary file in the destination's folder and opens it for
    // `frames` stereo frames at `rate`: a file of no name where the file
    // system allows it and `unnamed`, else a hidden name. None, with the
    // reason, when the folder cannot take it.
    static std::optional<OutputFile> create(const std::string& destination, OutputFormat format,
                                            int rate, std::int64_t frames, std::string& error,
                                            bool unnamed = true);

    // Appends interleaved stereo float frames (full scale ±1; 16-bit formats
    // clip beyond it).
    bool write(const float* frames, std::int64_t count, std::string& error);

    // Finishes the file, reads it back (its length and its last frame), and
    // gives it the destination's name (replacing what is there only when
    // `replace`). On failure the temporary file is gone.
    bool commit(bool replace, std::string& error);

    // Closes and removes the temporary file; nothing once committed.
    void discard();

    // The hidden name of the temporary file; empty when it has no name.
    const std::string& temporaryPath() const { return temporary; }
    bool isOpen() const { return descriptor >= 0; }

private:
    struct SoundCloser {
        void operator()(SNDFILE* sound) const { sf_close(sound); }
    };
    void closeDescriptor();
    bool readsBackWhole(std::string& error);
    bool putInPlace(bool replace, std::string& error);

    std::string destination;
    std::string temporary;  // the hidden name; empty when unnamed, committed or discarded
    int descriptor = -1;
    std::int64_t framesWritten = 0;
    std::unique_ptr<SNDFILE, SoundCloser> sound;
};
