// SPDX-License-Identifier: GPL-3.0-or-later
// One sound file read the way the player reads it, with the player's own
// decoders (libvorbisfile for Ogg Vorbis, libsndfile for the rest), a piece
// at a time so that a long file is never held whole; then what the decoded
// samples say about clipping and the loop seam.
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
        Decoded,       // the player fills the voice, or streams it (the fields below say how well)
        UnknownType,   // a name the player reads no sound format by; `detail`: its last three characters
        Missing,
        Folder,
        NotRegular,    // a pipe, a device: the player would wait on it
        Unreadable,    // `detail`: the system's reason
        Empty,         // a file of no bytes
        Undecodable,   // the player's decoders refuse it; `detail`: why, in plain words
    };
    Outcome outcome = Outcome::Decoded;
    std::string detail;

    std::uint64_t decodedBytes = 0; // what the voice holds: the whole sound, or a streamed one's queue
    double decodeSeconds = 0.0;     // time a load spends on it: decoding it whole, or a streamed one's first queue
    bool streamed = false;          // too long to hold: the player plays it from its file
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
// description file, which chooses the decoder. The seam is measured only
// with `seam` (a sound some line loops). A sound whose PCM is more than
// `streamAbove` bytes counts as streamed, as the player plays it. Safe to
// call from several threads.
SoundAnalysis analyseSound(const std::string& path, const std::string& typeOf, bool seam,
                           std::uint64_t streamAbove = UINT64_MAX);

// The length, level, full-scale and (with `seam`) seam fields of `analysis` from
// `bytes` bytes of interleaved 16-bit little-endian samples.
void analyseSamples(const char* pcm, std::size_t bytes, int channels, long rate, SoundAnalysis& analysis,
                    bool seam = true);

// The same, from samples that come a piece at a time: add() each piece of
// whole frames in order, then finish(). Samples at or above `top` count as
// the top of the scale (+32767).
class SampleAnalysis {
public:
    SampleAnalysis(int channels, long rate, bool seam, int top = 32767);
    void add(const char* pcm, std::size_t bytes);
    void finish(SoundAnalysis& analysis);

private:
    struct Channel {
        int first = 0;
        int previous = 0;
        int largest = 0;
        double squares = 0.0;
        int loudest = 0;
        std::uint64_t flat = 0;  // steps of 0, counted apart: silence would otherwise hit one entry in a row
        std::uint32_t* counts = nullptr;
    };
    const std::size_t width;
    const long rate;
    const bool seam;
    const int top;
    std::vector<Channel> channels;
    std::uint64_t frames = 0;
    std::uint64_t fullScale = 0;
    std::uint64_t firstFullScale = 0;
};
