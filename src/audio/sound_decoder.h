// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a sound file into what a voice plays: 16-bit PCM, mono or stereo,
// read a piece at a time, so that a sound can be decoded whole or streamed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The last three characters of a path, in lower case ("ogg", "wav", ...);
// empty for a path shorter than three characters. No dot is looked for.
std::string soundType(std::string_view path);

// Which decoder a sound file's name chooses. The last three characters
// "ogg", in any case, choose Ogg Vorbis, and "wav" libsndfile, with or
// without a dot before them; so do the other extensions below, after a dot
// and in any case.
enum class SoundFormat {
    Unknown,    // no name the player reads: the voice stays silent
    OggVorbis,  // libvorbisfile: "ogg", ".oga"
    Sndfile,    // libsndfile: "wav", ".wave", ".bwf", ".rf64", ".w64", ".flac", ".opus",
                // ".mp3", ".aif", ".aiff", ".aifc", ".caf"
};
SoundFormat soundFormat(std::string_view path);

// The names the player reads, for messages: ".ogg, .oga, .wav, ...".
extern const char readableSoundNames[];

// Why a sound cannot be played, in plain words; untranslated, as the
// engine's status texts are. `detail` says more where a library or the
// system did (its own words), and is empty otherwise.
namespace soundProblem {
inline constexpr char cannotOpen[] = "the file cannot be opened";
inline constexpr char notRegular[] = "it is not a regular file (a pipe or a device could keep the player waiting)";
inline constexpr char unknownName[] = "its name does not end in a sound format the player reads";
inline constexpr char unknownFormat[] = "it is in no sound format the player reads";
inline constexpr char damaged[] = "it is damaged and cannot be decoded";
inline constexpr char unsupportedEncoding[] = "its encoding cannot be decoded";
inline constexpr char noSound[] = "it holds no sound";
inline constexpr char noVoice[] = "the audio device has no voice left for it";
inline constexpr char refused[] = "the audio library refuses its samples";
} // namespace soundProblem

struct SoundProblem {
    const char* reason = nullptr;  // one of soundProblem's texts; null: no problem
    std::string detail;
    explicit operator bool() const { return reason != nullptr; }
};

// A sound file being read as the voice plays it: 16-bit signed
// little-endian PCM, interleaved, in one channel or two. More channels are
// mixed down to stereo by their positions (centre and surrounds at -3 dB
// into their sides, the LFE left out). One reader serves one thread at a
// time.
class SoundReader {
public:
    virtual ~SoundReader() = default;

    int channels() const { return outChannels; }   // 1 or 2
    int rate() const { return outRate; }           // frames a second
    int alFormat() const;                          // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16
    int frameBytes() const { return 2 * outChannels; }
    // Bytes of PCM the whole sound decodes to as the file tells it (a hint,
    // a little above the truth where that cannot be known exactly); 0 when
    // the file does not tell or cannot be believed.
    std::uint64_t expectedBytes() const { return expected; }
    // Bytes of PCM the whole sound decodes to as the file tells it, where
    // the file tells it to the frame; 0 otherwise.
    std::uint64_t exactBytes() const { return exact; }
    // The sample the file's own top value comes out as: 32767, or 32512 for
    // an 8-bit encoding, whose top step is 256 of the 16 bits.
    int topSample() const { return top; }

    // Appends the next piece of the sound, whole frames, to `pcm`. False
    // once the sound has ended, after the last piece or with nothing
    // appended; a read error ends it too, keeping what came before.
    virtual bool read(std::vector<char>& pcm) = 0;
    // Back to the first frame: what follows is the same, sample for sample,
    // as the first time through. False when the file cannot be read again;
    // the sound then ends.
    virtual bool rewind() = 0;

protected:
    int outChannels = 2;
    int outRate = 0;
    std::uint64_t expected = 0;
    std::uint64_t exact = 0;
    int top = 32767;
};

struct OpenedSound {
    std::unique_ptr<SoundReader> reader;  // null when the sound cannot be read
    SoundProblem problem;                 // why not
};

// Opens a sound file with the decoder its name chooses. The file is opened
// only when it is a regular file, and never waited on: a FIFO or a device is
// refused at once. An Ogg name whose file holds no Vorbis (Opus, FLAC in
// Ogg) is read by libsndfile instead.
OpenedSound openSound(const std::string& path);

// Reads the rest of the sound into `pcm`, appended. With `limit`, stops once
// more than `limit` bytes were appended and returns false: the sound is
// longer than a voice should hold. True when the whole sound was read.
bool readWholeSound(SoundReader& reader, std::vector<char>& pcm, std::uint64_t limit = UINT64_MAX);

// Decodes a whole Ogg Vorbis file into 16-bit signed little-endian PCM,
// interleaved, appended to `pcm`. `format` becomes AL_FORMAT_MONO16 for a
// one-channel first link and AL_FORMAT_STEREO16 otherwise, `rate` the first
// link's rate. More than two channels are mixed down to stereo by their
// Vorbis positions; later links of a chain are mixed to the first link's
// channels and resampled to its rate. Returns false, leaving all three
// untouched, when the file cannot be opened or is not Ogg Vorbis. A damaged
// page loses only its own audio; a link that cannot be resampled, or a read
// error, ends the sound there, keeping the PCM decoded up to it.
bool decodeOggVorbis(const char* path, std::vector<char>& pcm, int& format, int& rate);
