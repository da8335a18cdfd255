// The rendered sound file: written by libsndfile into a temporary file beside
// the destination, and renamed onto it only once complete, so that no
// half-written file is ever found at the destination.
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
    // `frames` stereo frames at `rate`. None, with the reason, when the
    // folder cannot take it.
    static std::optional<OutputFile> create(const std::string& destination, OutputFormat format,
                                            int rate, std::int64_t frames, std::string& error);

    // Appends interleaved stereo float frames (full scale ±1; 16-bit formats
    // clip beyond it).
    bool write(const float* frames, std::int64_t count, std::string& error);

    // Finishes the file and renames it onto the destination (replacing what
    // is there only when `replace`). On failure the temporary file is gone.
    bool commit(bool replace, std::string& error);

    // Closes and removes the temporary file; nothing once committed.
    void discard();

    const std::string& temporaryPath() const { return temporary; }

private:
    struct SoundCloser {
        void operator()(SNDFILE* sound) const { sf_close(sound); }
    };
    void closeDescriptor();

    std::string destination;
    std::string temporary;  // empty once committed or discarded
    int descriptor = -1;
    std::unique_ptr<SNDFILE, SoundCloser> sound;
};
