// One sound file read the way the player reads it: Ogg Vorbis through the
// player's decoder, WAV through ALUT and OpenAL as a voice gets it; then what
// the decoded samples say about clipping and the loop seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The format of one link of a chained Ogg Vorbis file.
struct OggLink {
    int channels = 0;
    long rate = 0;
    bool operator==(const OggLink& other) const { return channels == other.channels && rate == other.rate; }
    bool operator!=(const OggLink& other) const { return !(*this == other); }
};

struct SoundAnalysis {
    enum class Outcome {
        Decoded,       // the player fills the voice (the fields below say how well)
        UnknownType,   // neither "ogg" nor "wav" in the last three characters
        Missing,
        Folder,
        NotRegular,    // a pipe, a device: the player would wait on it
        Unreadable,    // `detail`: the system's reason
        Empty,         // a file of no bytes
        NotOggVorbis,  // the player's decoder refuses it
        AlutRefuses,   // `detail`: ALUT's reason
        OpenAlRefuses, // ALUT reads it, OpenAL takes no buffer of it
    };
    Outcome outcome = Outcome::Decoded;
    std::string detail;

    std::uint64_t decodedBytes = 0; // what the voice's buffer holds
    double decodeSeconds = 0.0;     // time to read and decode it
    int channels = 0;               // of the decoded samples: 1 or 2
    long rate = 0;
    double seconds = 0.0;           // length of the decoded samples

    // Ogg Vorbis only: each link's format, the length its pages claim, and
    // whether its last page ends the stream (a file cut off part-way does not).
    std::vector<OggLink> links;
    double claimedSeconds = 0.0;
    bool endsStream = true;

    // Loop seam of the worst channel: the step from the last sample back to
    // the first, and the step that 99.9% of the sound's own steps stay within.
    int seamStep = 0;
    int usualStep = 0;

    // Samples at full scale (+32767 or -32768 after decoding).
    std::uint64_t fullScaleSamples = 0;
    double firstFullScaleSeconds = 0.0;

    // Level of each decoded channel, full scale 1: its RMS and its largest
    // magnitude, for what the sound adds to a mix.
    std::vector<double> channelRms;
    std::vector<double> channelPeak;
};

// Reads the file at `path`; `typeOf` is the file name as written in the
// description file, whose last three characters choose the reader. The seam
// is measured only with `seam` (a sound some line loops). Safe to call from
// several threads; WAV files, which need ALUT initialised with a current
// context, are read one at a time.
SoundAnalysis analyseSound(const std::string& path, const std::string& typeOf, bool seam);

// The length, level, full-scale and (with `seam`) seam fields of `analysis` from
// `bytes` bytes of interleaved 16-bit little-endian samples.
void analyseSamples(const char* pcm, std::size_t bytes, int channels, long rate, SoundAnalysis& analysis,
                    bool seam = true);
