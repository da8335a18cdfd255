// SPDX-License-Identifier: GPL-3.0-or-later
// quenvale-check's findings, in-process: a clean fixture installation, the
// same with one fault at a time (each fault reported once, at the right
// path, line and severity, and nothing else), the sample analysis behind the
// seam and clipping warnings, and the demo installation, which must be clean.
#include "check/installation_check.h"
#include "check/sound_analysis.h"
#include "catalogue/catalogue.h"

#include "support/installation_fixture.h"
#include "support/jpeg_fixture.h"
#include "support/ogg_fixture.h"
#include "support/process_usage.h"
#include "support/sound_fixture.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include "audio/voice_streams.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Frames per second, then lengths of one second, half a second and two seconds. The lengths
// differ, so a sound left out of the byte totals, or counted twice, changes them by an amount that
// tells which one it was.
constexpr long rate = 22050;
constexpr long loopFrames = 22050;
constexpr long calmFrames = 11025;
constexpr long busyFrames = 44100;

// Whole cycles of a cosine: the last sample runs smoothly into the first.
std::vector<float> seamlessLoop(long frames, int cycles, float amplitude)
{
    // `cycles` is an integer so that the frame after the last would equal frame 0: the step over
    // the seam is then no larger than the steps elsewhere. An `amplitude` above 1 is allowed and
    // drives the encoded sound into clipping, which the clipping case uses.
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (long n = 0; n < frames; ++n)
        samples[static_cast<std::size_t>(n)] =
            amplitude * static_cast<float>(std::cos(2.0 * M_PI * cycles * static_cast<double>(n) / frames));
    return samples;
}

std::string loopOgg()
{
    return fixture::oggVorbis(1, rate, seamlessLoop(loopFrames, 50, 0.3f));
}

std::string calmWav()
{
    // Scaled to 16 bits and rounded: the peak is 0.25 x 32767, or 8192. The 25 cycles of 441
    // frames fill the 11025 frames exactly, so this loop is seamless too.
    std::vector<std::int16_t> samples;
    for (float x : seamlessLoop(calmFrames, 25, 0.25f))
        samples.push_back(static_cast<std::int16_t>(std::lround(x * 32767.0f)));
    return fixture::wavPcm16(1, rate, samples);
}

std::string busyOgg()
{
    return fixture::oggVorbisTones(2, rate, busyFrames);
}

// The calm loop as a WAV of unsigned 8-bit samples, 128 + 127 cos: full
// scale upwards (255) at the start of every cycle, never down to 0.
std::string calmWav8()
{
    std::string samples;
    // A cycle is 441 frames, and 127 cos rounds to 127 while the angle is below about 0.089, up to
    // six frames either side of the crest. That is 13 samples at 255 in a cycle and 25 x 13 = 325
    // in all, the count the 8-bit clipping case expects. The lowest value is 128 - 127 = 1.
    for (float x : seamlessLoop(calmFrames, 25, 1.0f))
        samples.push_back(static_cast<char>(128 + std::lround(x * 127.0f)));
    auto u32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                           static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    };
    // The explicit length 4 keeps the zero bytes, at which a plain literal would end. Sixteen
    // bytes: PCM, one channel, the rate, the bytes per second (equal to the rate at one byte a
    // frame), one byte a frame, eight bits a sample.
    const std::string format = std::string("\x01\x00\x01\x00", 4) + u32(rate) + u32(rate) +
                               std::string("\x01\x00\x08\x00", 4);
    return "RIFF" + u32(static_cast<std::uint32_t>(4 + 8 + format.size() + 8 + samples.size())) + "WAVE" + "fmt " +
           u32(static_cast<std::uint32_t>(format.size())) + format + "data" +
           u32(static_cast<std::uint32_t>(samples.size())) + samples;
}

// A clean installation: window pictures, one ambience of three sounds (a
// seamless Ogg loop in group 0, a seamless WAV loop in group 1, an Ogg
// one-shot in group 2) and its picture.
void writeBase(const TempDir& dir)
{
    // Each fault case starts from this and expects a single finding, so nothing here may give one
    // of its own. Groups 1 and 2 both appear because either without the other is a warning. The
    // description's line numbers are relied on: picture on 2, sounds on 3, 4 and 5.
    writeWindowPictures(dir);
    dir.write("images/base.jpg", solidJpeg(32, 16, {10, 120, 10}));
    dir.write("sounds/loop.ogg", loopOgg());
    dir.write("sounds/calm.wav", calmWav());
    dir.write("sounds/busy.ogg", busyOgg());
    dir.write("data/descriptor.lst", "Base:base.txt\n");
    dir.write("data/base.txt", "// Base: one sound of each group\n"
                               "image=images/base.jpg\n"
                               "sounds/loop.ogg:true:0:false:true\n"
                               "sounds/calm.wav:false:1:false:true\n"
                               "sounds/busy.ogg:false:2:true:false\n");
}

const std::string baseLines = "// Base: one sound of each group\n"
                              "image=images/base.jpg\n"
                              "sounds/loop.ogg:true:0:false:true\n"
                              "sounds/calm.wav:false:1:false:true\n";
const std::string busyLine = "sounds/busy.ogg:false:2:true:false\n";

std::vector<Finding> allFindings(const InstallationReport& report)
{
    // Installation findings first, then each ambience's in the report's order; tests that index
    // the result rely on that.
    std::vector<Finding> all = report.findings;
    for (const AmbienceReport& ambience : report.ambiences)
        all.insert(all.end(), ambience.findings.begin(), ambience.findings.end());
    return all;
}

std::string describe(const std::vector<Finding>& findings)
{
    std::string text;
    for (const Finding& f : findings)
        text += "  " + f.path + ":" + std::to_string(f.line) + ": " +
                (f.severity == Severity::Error ? "error" : "warning") + ": " + f.message + "\n";
    return text.empty() ? "  (none)\n" : text;
}

// A file of `size` bytes that takes no room on the disk.
void sparseFile(const fs::path& path, std::uintmax_t size)
{
    // Removing first drops any contents, so growing the new empty file leaves a hole on file
    // systems that support it. remove does not mind a missing file, which the description case
    // needs, while resize_file needs an existing one; the inner braces close the stream before
    // that.
    fs::remove(path);
    { std::ofstream create(path); }
    fs::resize_file(path, size);
}

void symlinkLoop(const fs::path& path)
{
    // The target is the bare file name, resolved in the link's own folder, so opening it leads
    // back to itself until the system gives up with "Too many levels of symbolic links". This
    // fails for root too, unlike a file without read permission. create_symlink throws if the name
    // exists, so a case that replaces a file removes it first.
    fs::create_directories(path.parent_path());
    fs::create_symlink(path.filename(), path); // a link to itself
}

// One change to the clean installation and the single finding it must cause. `path` is relative to
// the installation; `line` counts from 1, with 0 for a finding that names no line. `says` is
// searched for within the message, so it may leave out parts that vary.
struct FaultCase {
    const char* name;
    std::function<void(const TempDir&)> fault;
    std::string path;
    std::size_t line;
    Severity severity;
    std::string says; // a part of the message
};

// The table is built at start-up, but each `fault` runs only inside its test, after writeBase. A
// new case has to leave the rest of the installation clean, or the check for exactly one finding
// fails.
const std::vector<FaultCase> faultCases = {
    // The catalogue and the description files.
    {"catalogue missing", [](const TempDir& d) { fs::remove(d.path() / "data/descriptor.lst"); },
     "data/descriptor.lst", 0, Severity::Error, "is missing: the player has no ambience"},
    {"catalogue naming nothing", [](const TempDir& d) { d.write("data/descriptor.lst", "\n\n"); },
     "data/descriptor.lst", 0, Severity::Warning, "names no ambience"},
    {"description missing", [](const TempDir& d) { d.write("data/descriptor.lst", "Base:base.txt\nFog:fog.txt\n"); },
     "data/descriptor.lst", 2, Severity::Error, "data/fog.txt is missing: choosing \"Fog\" plays the previous"},
    {"description unreadable",
     [](const TempDir& d) {
         d.write("data/descriptor.lst", "Base:base.txt\nFog:fog.txt\n");
         symlinkLoop(d.path() / "data/fog.txt");
     },
     "data/descriptor.lst", 2, Severity::Error, "data/fog.txt cannot be read (Too many levels of symbolic links)"},
    {"description a folder",
     [](const TempDir& d) {
         d.write("data/descriptor.lst", "Base:base.txt\nFog:fog.txt\n");
         fs::create_directories(d.path() / "data/fog.txt");
     },
     "data/descriptor.lst", 2, Severity::Error, "data/fog.txt is a folder"},
    {"description a pipe",
     [](const TempDir& d) {
         d.write("data/descriptor.lst", "Base:base.txt\nFog:fog.txt\n");
         // Opening a pipe for reading normally waits for a writer, and none comes here: the
         // checker has to learn the file's type without such an open, or this test would hang.
         mkfifo((d.path() / "data/fog.txt").c_str(), 0600);
     },
     "data/descriptor.lst", 2, Severity::Error, "data/fog.txt is not a regular file"},
    {"description an endless device",
     [](const TempDir& d) {
         d.write("data/descriptor.lst", "Base:base.txt\nFog:fog.txt\n");
         // The link resolves to a device that never reaches an end of file, so the type has to be
         // taken from the target and not from the link.
         fs::create_symlink("/dev/zero", d.path() / "data/fog.txt");
     },
     "data/descriptor.lst", 2, Severity::Error, "data/fog.txt is not a regular file (a pipe or a device: the player does not read it)"},
    {"description a sparse gigabyte",
     [](const TempDir& d) {
         d.write("data/descriptor.lst", "Base:base.txt\nFog:fog.txt\n");
         sparseFile(d.path() / "data/fog.txt", std::uintmax_t{1} << 30);
     },
     "data/descriptor.lst", 2, Severity::Error, "data/fog.txt is larger than 16 MiB, more than the player reads"},
    {"catalogue a pipe",
     [](const TempDir& d) {
         fs::remove(d.path() / "data/descriptor.lst");
         mkfifo((d.path() / "data/descriptor.lst").c_str(), 0600);
     },
     "data/descriptor.lst", 0, Severity::Error, "is not a regular file (a pipe or a device: the player does not read it): the player has no ambience"},
    {"catalogue a sparse gigabyte",
     [](const TempDir& d) { sparseFile(d.path() / "data/descriptor.lst", std::uintmax_t{1} << 30); },
     "data/descriptor.lst", 0, Severity::Error, "is larger than 16 MiB, more than the player reads: the player has no ambience"},
    {"catalogue with a byte-order mark", [](const TempDir& d) { d.write("data/descriptor.lst", "\xEF\xBB\xBF" "Base:base.txt\n"); },
     "data/descriptor.lst", 1, Severity::Warning, "the file starts with a UTF-8 byte-order mark, which the player skips"},
    {"description with a byte-order mark",
     [](const TempDir& d) { d.write("data/base.txt", "\xEF\xBB\xBF" + baseLines + busyLine); },
     "data/base.txt", 1, Severity::Warning, "the file starts with a UTF-8 byte-order mark, which the player skips"},
    {"display name too long",
     [](const TempDir& d) { d.write("data/descriptor.lst", std::string(1025, 'n') + ":base.txt\nBase:base.txt\n"); },
     "data/descriptor.lst", 1, Severity::Error, "display name of 1025 bytes, longer than the 1024 the player takes: it leaves the ambience out"},
    {"more ambiences than the player offers",
     [](const TempDir& d) {
         std::string catalogue;
         for (std::size_t i = 0; i <= mostAmbiences; ++i)
             catalogue += "Base " + std::to_string(i) + ":base.txt\n";
         d.write("data/descriptor.lst", catalogue);
     },
     "data/descriptor.lst", mostAmbiences + 1, Severity::Error, "more than 10000 ambiences: the player leaves out the 1 from here on"},
    {"catalogue line without a file", [](const TempDir& d) { d.write("data/descriptor.lst", "Base:base.txt\nFog\n"); },
     "data/descriptor.lst", 2, Severity::Error, "no description file after the display name"},
    {"catalogue extra column",
     [](const TempDir& d) { d.write("data/descriptor.lst", "Base:base.txt:spare\n"); },
     "data/descriptor.lst", 1, Severity::Warning, "1 column(s) after the description file: the player ignores them"},
    {"blank around a description file name",
     [](const TempDir& d) {
         d.write("data/descriptor.lst", "Base:base.txt \n");
         // The file exists under the name with the blank, so the blank is the only finding;
         // without the copy it would be reported missing too.
         fs::copy_file(d.path() / "data/base.txt", d.path() / "data/base.txt ");
     },
     "data/descriptor.lst", 1, Severity::Warning, "\"base.txt \" ends with a blank"},
    {"duplicate display name",
     [](const TempDir& d) {
         d.write("data/descriptor.lst", "Base:base.txt\nBase:again.txt\n");
         fs::copy_file(d.path() / "data/base.txt", d.path() / "data/again.txt");
     },
     "data/descriptor.lst", 2, Severity::Warning, "display name \"Base\" is also on line 1"},

    // The columns of a sound line.
    {"followsIntensity neither true nor false",
     [](const TempDir& d) { d.write("data/base.txt", baseLines + "sounds/busy.ogg:treu:2:true:false\n"); },
     "data/base.txt", 5, Severity::Warning, "followsIntensity \"treu\" is neither true nor false: the player reads it as false"},
    {"oneShot neither true nor false",
     [](const TempDir& d) { d.write("data/base.txt", baseLines + "sounds/busy.ogg:false:2:yes:false\n"); },
     "data/base.txt", 5, Severity::Warning, "oneShot \"yes\" is neither true nor false"},
    {"looping neither true nor false",
     [](const TempDir& d) { d.write("data/base.txt", baseLines + "sounds/busy.ogg:false:2:true:false \n"); },
     "data/base.txt", 5, Severity::Warning, "looping \"false \" is neither true nor false"},
    {"mixGroup outside 0..2",
     [](const TempDir& d) { d.write("data/base.txt", baseLines + "sounds/busy.ogg:false:7:true:false\n"); },
     "data/base.txt", 5, Severity::Warning, "mixGroup \"7\" is outside 0..2: the player weighs it as group 2"},
    {"mixGroup not a number",
     [](const TempDir& d) { d.write("data/base.txt", baseLines + "sounds/busy.ogg:false:two:true:false\n"); },
     "data/base.txt", 5, Severity::Warning, "mixGroup \"two\" is not a number"},
    {"missing columns",
     [](const TempDir& d) { d.write("data/base.txt", baseLines + "sounds/busy.ogg:false:2\n"); },
     "data/base.txt", 5, Severity::Warning, "3 of the 5 columns file:followsIntensity:mixGroup:oneShot:looping: the player reads oneShot as false, looping as false"},
    {"extra columns",
     [](const TempDir& d) { d.write("data/base.txt", baseLines + "sounds/busy.ogg:false:2:true:false:loud:x\n"); },
     "data/base.txt", 5, Severity::Warning, "2 column(s) after looping: the player ignores them"},
    {"blank before a sound file name",
     [](const TempDir& d) {
         d.write(" sounds/busy.ogg", busyOgg());
         d.write("data/base.txt", baseLines + " sounds/busy.ogg:false:2:true:false\n");
     },
     "data/base.txt", 5, Severity::Warning, "\" sounds/busy.ogg\" begins with a blank"},
    {"empty line", [](const TempDir& d) { d.write("data/base.txt", baseLines + "\n" + busyLine); },
     "data/base.txt", 5, Severity::Warning, "an empty line is a sound line to the player"},
    {"a line naming no sound file",
     [](const TempDir& d) { d.write("data/base.txt", baseLines + busyLine + ":false:0:false:false\n"); },
     "data/base.txt", 6, Severity::Error, "names no sound file"},
    {"one-shot that loops",
     [](const TempDir& d) {
         // The seamless loop is the one made a one-shot here: busy.ogg as a loop could add a
         // warning about its seam.
         d.write("data/base.txt", "// Base\nimage=images/base.jpg\nsounds/loop.ogg:true:0:true:true\n"
                                  "sounds/calm.wav:false:1:false:true\n" + busyLine);
     },
     "data/base.txt", 3, Severity::Warning, "a one-shot that loops"},
    {"group 1 without group 2",
     [](const TempDir& d) { d.write("data/base.txt", baseLines + "sounds/busy.ogg:false:0:true:false\n"); },
     "data/base.txt", 4, Severity::Warning, "mix group 1 sound(s) but none of group 2"},
    {"group 2 without group 1",
     [](const TempDir& d) {
         d.write("data/base.txt", "// Base\nimage=images/base.jpg\nsounds/loop.ogg:true:0:false:true\n"
                                  "sounds/calm.wav:false:0:false:true\n" + busyLine);
     },
     "data/base.txt", 5, Severity::Warning, "mix group 2 sound(s) but none of group 1"},

    // The sound files.
    {"sound missing", [](const TempDir& d) { fs::remove(d.path() / "sounds/busy.ogg"); },
     "data/base.txt", 5, Severity::Error, "sound sounds/busy.ogg is missing: its voice stays silent"},
    {"sound unreadable",
     [](const TempDir& d) {
         fs::remove(d.path() / "sounds/busy.ogg");
         symlinkLoop(d.path() / "sounds/busy.ogg");
     },
     "data/base.txt", 5, Severity::Error, "sounds/busy.ogg cannot be read (Too many levels of symbolic links)"},
    {"sound a folder",
     [](const TempDir& d) {
         fs::remove(d.path() / "sounds/calm.wav");
         fs::create_directories(d.path() / "sounds/calm.wav");
     },
     "data/base.txt", 4, Severity::Error, "sounds/calm.wav is a folder"},
    {"sound a pipe",
     [](const TempDir& d) {
         // mkfifo does not replace an existing file, so the sound has to go first.
         fs::remove(d.path() / "sounds/busy.ogg");
         mkfifo((d.path() / "sounds/busy.ogg").c_str(), 0600);
     },
     "data/base.txt", 5, Severity::Error, "sounds/busy.ogg is not a regular file"},
    {"sound empty", [](const TempDir& d) { d.write("sounds/busy.ogg", ""); },
     "data/base.txt", 5, Severity::Error, "sounds/busy.ogg is empty"},
    {"sound of unknown type",
     [](const TempDir& d) {
         // The bytes are good Ogg Vorbis under an unknown ending: the name alone decides that the
         // player does not read it.
         d.write("sounds/busy.m4a", busyOgg());
         d.write("data/base.txt", baseLines + "sounds/busy.m4a:false:2:true:false\n");
     },
     "data/base.txt", 5, Severity::Error, "is of unknown type \"m4a\" (the player reads names ending in .ogg, .oga, .wav,"},
    {"sound not Ogg Vorbis", [](const TempDir& d) { d.write("sounds/busy.ogg", "OggS but not really a stream"); },
     "data/base.txt", 5, Severity::Error, "sounds/busy.ogg cannot be played: it is in no sound format the player reads"},
    {"sound cut off", [](const TempDir& d) { d.write("sounds/busy.ogg", fixture::cutInHalf(busyOgg())); },
     "data/base.txt", 5, Severity::Error, "sounds/busy.ogg is cut off (its stream has no last page): the player plays only the first"},
    {"sound damaged part-way",
     [](const TempDir& d) {
         const std::string bytes = busyOgg();
         // The damage lands a third of the way from the start of the audio to the end of the file,
         // behind the headers, so the stream still opens and the loss shows only in decoding.
         const std::size_t audio = fixture::oggAudioStart(bytes);
         d.write("sounds/busy.ogg", fixture::damaged(bytes, audio + (bytes.size() - audio) / 3));
     },
     "data/base.txt", 5, Severity::Error, "s its pages claim (a damaged page): the player plays only what decodes"},
    {"sound of no audio", [](const TempDir& d) { d.write("sounds/busy.ogg", fixture::oggVorbisHeadersOnly(2, rate)); },
     "data/base.txt", 5, Severity::Error, "sounds/busy.ogg holds no audio"},
    // Quiet enough that the mix-down to stereo does not clip.
    {"sound of six channels",
     [](const TempDir& d) {
         d.write("sounds/busy.ogg",
                 fixture::oggVorbisSines({440, 550, 660, 55, 330, 770}, rate, busyFrames, 0.25));
     },
     "data/base.txt", 5, Severity::Error, "has 6 channels: the player mixes them down to stereo"},
    {"sound chaining two formats",
     [](const TempDir& d) { d.write("sounds/busy.ogg", fixture::chainedOggVorbis(1, 22050, 22050, 2, 44100, 44100)); },
     "data/base.txt", 5, Severity::Error,
     "chains streams of different formats (22050 Hz 1-channel, then 44100 Hz 2-channel): the player converts"},
    {"WAV of no format chunk", [](const TempDir& d) { d.write("sounds/calm.wav", "RIFF\x10\0\0\0WAVEnonsense"); },
     "data/base.txt", 4, Severity::Error, "sound sounds/calm.wav cannot be played: it is in no sound format the player reads (libsndfile: "},
    {"WAV of no rate",
     [](const TempDir& d) { d.write("sounds/calm.wav", fixture::wavPcm16(2, 0, {100, 200, 300, 400})); },
     "data/base.txt", 4, Severity::Error, "sound sounds/calm.wav cannot be played: it is damaged and cannot be decoded"},
    {"WAV of half a frame",
     [](const TempDir& d) { d.write("sounds/calm.wav", fixture::wavPcm16(2, rate, {100, 200, 300, 400}, 2)); },
     "data/base.txt", 4, Severity::Error, "sound sounds/calm.wav holds no audio"},
    {"loop seam",
     [](const TempDir& d) {
         // A rising ramp: every step small, the way back to the start a cliff.
         std::vector<float> ramp(loopFrames);
         // Each step is 0.8 / 22050, about 1 in 16 bits, while the way back from the end to the
         // start is nearly 0.8, about 26200.
         for (long n = 0; n < loopFrames; ++n)
             ramp[static_cast<std::size_t>(n)] = -0.4f + 0.8f * static_cast<float>(n) / loopFrames;
         d.write("sounds/loop.ogg", fixture::oggVorbis(1, rate, ramp));
     },
     "data/base.txt", 3, Severity::Warning, "looping sound sounds/loop.ogg steps"},
    {"loop seam of a file a later line names without looping",
     [](const TempDir& d) {
         std::vector<float> ramp(loopFrames);
         for (long n = 0; n < loopFrames; ++n)
             ramp[static_cast<std::size_t>(n)] = -0.4f + 0.8f * static_cast<float>(n) / loopFrames;
         d.write("sounds/loop.ogg", fixture::oggVorbis(1, rate, ramp));
         // The file is read once for both lines: the first one's loop still counts.
         d.write("data/base.txt", baseLines + busyLine + "sounds/loop.ogg:true:0:true:false\n");
     },
     "data/base.txt", 3, Severity::Warning, "looping sound sounds/loop.ogg steps"},
    {"clipping",
     [](const TempDir& d) { d.write("sounds/busy.ogg", fixture::oggVorbis(1, rate, seamlessLoop(busyFrames, 100, 1.3f))); },
     "data/base.txt", 5, Severity::Warning, "sample(s) at full scale, the first at"},
    // Full scale reached upwards only: +32767 in 16 bits, 255 in 8 bits.
    {"16-bit WAV clipping upwards",
     [](const TempDir& d) {
         std::vector<std::int16_t> samples;
         // Each of the 25 cycles has one frame at the crest, which rounds to 32767; its
         // neighbours, 1/441 of a cycle away, round to 32764. Hence 25 samples, the first at frame
         // 0.
         for (float x : seamlessLoop(calmFrames, 25, 1.0f))
             samples.push_back(static_cast<std::int16_t>(std::lround(x * 32767.0f)));
         d.write("sounds/calm.wav", fixture::wavPcm16(1, rate, samples));
     },
     "data/base.txt", 4, Severity::Warning, "has 25 sample(s) at full scale, the first at 0.00 s"},
    {"8-bit WAV clipping upwards", [](const TempDir& d) { d.write("sounds/calm.wav", calmWav8()); },
     "data/base.txt", 4, Severity::Warning, "has 325 sample(s) at full scale, the first at 0.00 s"},

    // The pictures.
    {"ambience picture missing", [](const TempDir& d) { fs::remove(d.path() / "images/base.jpg"); },
     "data/base.txt", 2, Severity::Error, "picture images/base.jpg is missing: the ambience shows no picture"},
    {"ambience picture not a JPEG", [](const TempDir& d) { d.write("images/base.jpg", "\x89PNG\r\n\x1a\n not really"); },
     "data/base.txt", 2, Severity::Error, "picture images/base.jpg is not a JPEG picture (libjpeg: Not a JPEG file"},
    {"picture line naming nothing",
     [](const TempDir& d) { d.write("data/base.txt", "// Base\nimage=\n" + baseLines.substr(baseLines.find("sounds/")) + busyLine); },
     "data/base.txt", 2, Severity::Error, "the picture line names no picture"},
    {"blank after a picture name",
     [](const TempDir& d) {
         d.write("images/base.jpg ", solidJpeg(8, 8, {1, 2, 3}));
         // substr keeps the two sound lines of `baseLines` and drops its comment and picture
         // lines, which are written anew: the numbering stays the same.
         d.write("data/base.txt", "// Base\nimage=images/base.jpg \n" + baseLines.substr(baseLines.find("sounds/")) + busyLine);
     },
     "data/base.txt", 2, Severity::Warning, "picture name \"images/base.jpg \" ends with a blank"},
    {"background not a JPEG", [](const TempDir& d) { d.write("images/ocean_image.jpg", "GIF89a"); },
     "images/ocean_image.jpg", 0, Severity::Error, "is not a JPEG picture (libjpeg: Not a JPEG file: starts with 0x47 0x49): the window shows no background"},
    {"ambience picture a sparse 100 MB",
     [](const TempDir& d) { sparseFile(d.path() / "images/base.jpg", std::uintmax_t{100} << 20); },
     "data/base.txt", 2, Severity::Error, "picture images/base.jpg is larger than 64 MiB, more than the player reads: the ambience shows no picture"},
    {"background a pipe",
     [](const TempDir& d) {
         fs::remove(d.path() / "images/ocean_image.jpg");
         mkfifo((d.path() / "images/ocean_image.jpg").c_str(), 0600);
     },
     "images/ocean_image.jpg", 0, Severity::Error, "is not a regular file (a pipe or a device: the player does not read it): the window shows no background"},
    {"start-up picture an endless device",
     [](const TempDir& d) {
         fs::remove(d.path() / "images/ulbrin.jpg");
         fs::create_symlink("/dev/zero", d.path() / "images/ulbrin.jpg");
     },
     "images/ulbrin.jpg", 0, Severity::Error, "is not a regular file (a pipe or a device: the player does not read it): the window starts with no picture"},
    {"Stop button missing", [](const TempDir& d) { fs::remove(d.path() / "images/stopbutton.jpg"); },
     "images/stopbutton.jpg", 0, Severity::Error, "is missing: the Stop button shows no face"},
    {"Play button empty", [](const TempDir& d) { d.write("images/playbutton.jpg", ""); },
     "images/playbutton.jpg", 0, Severity::Error, "is not a JPEG picture (libjpeg: Empty input file): the Play button shows no face"},
    {"start-up picture a folder",
     [](const TempDir& d) {
         fs::remove(d.path() / "images/ulbrin.jpg");
         fs::create_directories(d.path() / "images/ulbrin.jpg");
     },
     "images/ulbrin.jpg", 0, Severity::Error, "is a folder: the window starts with no picture"},
};

// A case shows as its name (not its bytes) in test names and messages.
void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class EachFault : public ::testing::TestWithParam<FaultCase> {};

// googletest takes only letters, digits and underscores in a test's name, so everything else
// becomes an underscore: "16-bit WAV clipping upwards" turns into 16_bit_WAV_clipping_upwards. The
// results must stay distinct, so two case names may not differ in punctuation alone.
std::string caseName(const ::testing::TestParamInfo<FaultCase>& info)
{
    std::string name;
    // The cast matters because isalnum is undefined for a negative char.
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

} // namespace

TEST(InstallationCheck, TheCleanFixtureHasNoFindingsAndItsSizes)
{
    TempDir dir;
    writeBase(dir);
    const InstallationReport report = checkInstallation(dir.path());
    EXPECT_TRUE(allFindings(report).empty()) << describe(allFindings(report));
    ASSERT_EQ(report.ambiences.size(), 1u);
    const AmbienceReport& base = report.ambiences[0];
    EXPECT_EQ(base.name, "Base");
    EXPECT_EQ(base.catalogueLine, 1u);
    EXPECT_EQ(base.descriptionPath, "data/base.txt");
    // The byte total checked next is 22050 x 2 + 11025 x 2 + 44100 x 4 = 242550. It is compared
    // exactly, so a frame lost or added at either end of an Ogg stream fails the test.
    EXPECT_EQ(base.soundCount, 3u);
    // What the voices hold: a mono Ogg loop, a mono WAV loop, a stereo Ogg
    // one-shot, all 16-bit, every frame the encoder was given.
    EXPECT_EQ(base.decodedBytes, static_cast<std::uint64_t>(loopFrames * 2 + calmFrames * 2 + busyFrames * 4));
    EXPECT_GT(base.decodeSeconds, 0.0);
}

TEST(InstallationCheck, EveryFormatThePlayerReadsPasses)
{
    // One ambience a format, each a one-shot tone: nothing to say, and the
    // memory each holds is its sound's, 16-bit, in one or two channels.
    TempDir dir;
    writeWindowPictures(dir);
    const std::vector<fixture::FormatSample> samples = fixture::toneInEveryFormat(441.0, 1.0, 0.4);
    std::string catalogue;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        dir.write("sounds/" + samples[i].name, samples[i].bytes);
        // An ambience for each sample makes its decodedBytes that of one sound. As a one-shot of
        // group 0 it can have neither a seam warning nor one about groups 1 and 2.
        const std::string description = "f" + std::to_string(i) + ".txt";
        dir.write("data/" + description, "sounds/" + samples[i].name + ":false:0:true:false\n");
        catalogue += samples[i].name + ":" + description + "\n";
    }
    dir.write("data/descriptor.lst", catalogue);
    const InstallationReport report = checkInstallation(dir.path());
    EXPECT_TRUE(allFindings(report).empty()) << describe(allFindings(report));
    ASSERT_EQ(report.ambiences.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(samples[i].name);
        // Frames x channels x 2 bytes a sample. `slack` is in frames and sets the tolerance for
        // each format by itself.
        EXPECT_NEAR(static_cast<double>(report.ambiences[i].decodedBytes),
                    static_cast<double>(samples[i].frames * samples[i].channels * 2),
                    static_cast<double>(samples[i].slack * samples[i].channels * 2));
    }
}

TEST(InstallationCheck, ALongSoundIsStreamedAsThePlayerPlaysItAndNeverHeldWhole)
{
    // 200 s of 48 kHz stereo: 36.6 MiB of samples, more than a voice holds.
    TempDir dir;
    writeWindowPictures(dir);
    fs::create_directories(dir.path() / "sounds");
    const long frames = 200L * 48000;
    fixture::writeLongTone(dir.path() / "sounds/night.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, frames,
                           441.0, 0.3);
    dir.write("data/descriptor.lst", "Night:night.txt\n");
    dir.write("data/night.txt", "sounds/night.flac:false:0:true:false\n");
    // A streamed voice counts for its queue of buffers and not for the whole sound. The 4 is two
    // channels of two bytes, and starting from a uint64_t keeps the product in 64 bits.
    const std::uint64_t queueBytes = std::uint64_t{streamBufferCount} * streamBufferFrames(48000) * 4;

    // The decoding's peak, from a peak reset to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    // Has to be read after the reset above and before the decoding: the difference is then what
    // the decoding adds at its highest. An earlier peak, from making the file for example, would
    // otherwise be counted with it.
    const long before = residentKiB();
    const SoundAnalysis analysis =
        analyseSound((dir.path() / "sounds/night.flac").string(), "sounds/night.flac", true, defaultStreamThresholdBytes);
    const long added = peakResidentKiB() - before;
    std::printf("%ld KiB added at the peak to read %.1f MiB of samples\n", added,
                static_cast<double>(frames) * 4 / 1048576);
    EXPECT_EQ(analysis.outcome, SoundAnalysis::Outcome::Decoded);
    EXPECT_TRUE(analysis.streamed);
    EXPECT_NEAR(analysis.seconds, 200.0, 1e-6);
    EXPECT_EQ(analysis.decodedBytes, queueBytes) << "a streamed voice holds its queue";
    // 8 MiB leaves room for the queue and the decoder and is far below the 36.6 MiB the samples
    // take.
    EXPECT_LT(added, 8 * 1024) << "the whole sound was held";

    const InstallationReport report = checkInstallation(dir.path());
    EXPECT_TRUE(allFindings(report).empty()) << describe(allFindings(report));
    ASSERT_EQ(report.ambiences.size(), 1u);
    EXPECT_EQ(report.ambiences[0].decodedBytes, queueBytes);
}

TEST_P(EachFault, IsReportedOnceAtItsLineAndNothingElse)
{
    const FaultCase& c = GetParam();
    TempDir dir;
    writeBase(dir);
    c.fault(dir);
    const std::vector<Finding> findings = allFindings(checkInstallation(dir.path()));
    // Requires exactly one, so a fault with a second consequence fails as well, and only then is
    // the first element taken. The message lists all findings with their lines.
    ASSERT_EQ(findings.size(), 1u) << describe(findings);
    const Finding& f = findings[0];
    EXPECT_EQ(f.path, c.path);
    EXPECT_EQ(f.line, c.line);
    EXPECT_EQ(f.severity, c.severity);
    EXPECT_NE(f.message.find(c.says), std::string::npos) << f.message;
}

INSTANTIATE_TEST_SUITE_P(Faults, EachFault, ::testing::ValuesIn(faultCases), caseName);

TEST(InstallationCheck, MoreSoundLinesThanVoicesIsAnErrorAtTheFirstSilentOne)
{
    TempDir dir;
    writeBase(dir);
    // OpenAL Soft's null device gives 256 sources by default.
    std::string lines = "// Many\nimage=images/base.jpg\nsounds/calm.wav:false:1:false:true\n";
    for (int i = 0; i < 300; ++i)
        lines += "sounds/loop.ogg:true:2:false:true\n";
    dir.write("data/base.txt", lines);
    const InstallationReport report = checkInstallation(dir.path());
    const std::vector<Finding> findings = allFindings(report);
    // Three hundred copies of one loop playing in step would clip too.
    ASSERT_EQ(findings.size(), 2u) << describe(findings);
    EXPECT_EQ(findings[0].severity, Severity::Warning);
    EXPECT_NE(findings[0].message.find("the mix likely clips"), std::string::npos) << findings[0].message;
    EXPECT_EQ(findings[1].path, "data/base.txt");
    EXPECT_EQ(findings[1].line, 2u + 257u); // the 257th sound line
    EXPECT_EQ(findings[1].severity, Severity::Error);
    EXPECT_NE(findings[1].message.find("sound line 257 of 301, and the device gives 256 voices: this one and the 44 after it stay silent"),
              std::string::npos)
        << findings[1].message;
    // The one file counts once a line in what the load holds.
    EXPECT_EQ(report.ambiences.at(0).decodedBytes, static_cast<std::uint64_t>(calmFrames * 2 + 300 * loopFrames * 2));
}

TEST(InstallationCheck, FindingsComeGroupedByAmbienceInLineOrder)
{
    TempDir dir;
    writeBase(dir);
    dir.write("data/descriptor.lst", "Base:base.txt\nSecond:second.txt\nThird:third.txt\n");
    // The picture line stands between two sounds, so findings sorted by kind instead of by line
    // would come out in another order.
    dir.write("data/second.txt", "sounds/none.ogg:true:0:false:true\nimage=images/none.jpg\nsounds/loop.ogg:treu:0:false:true\n");
    fs::remove(dir.path() / "images/stopbutton.jpg");
    const InstallationReport report = checkInstallation(dir.path());
    ASSERT_EQ(report.findings.size(), 1u) << describe(report.findings);
    EXPECT_EQ(report.findings[0].path, "images/stopbutton.jpg");
    ASSERT_EQ(report.ambiences.size(), 3u);
    EXPECT_TRUE(report.ambiences[0].findings.empty()) << describe(report.ambiences[0].findings);

    const AmbienceReport& second = report.ambiences[1];
    EXPECT_EQ(second.name, "Second");
    EXPECT_EQ(second.catalogueLine, 2u);
    ASSERT_EQ(second.findings.size(), 3u) << describe(second.findings);
    EXPECT_EQ(second.findings[0].line, 1u);
    EXPECT_NE(second.findings[0].message.find("sounds/none.ogg is missing"), std::string::npos);
    EXPECT_EQ(second.findings[1].line, 2u);
    EXPECT_NE(second.findings[1].message.find("images/none.jpg is missing"), std::string::npos);
    EXPECT_EQ(second.findings[2].line, 3u);
    EXPECT_EQ(second.findings[2].severity, Severity::Warning);
    // A missing sound still counts as a sound line; the picture line does not. Only loop.ogg adds
    // bytes.
    EXPECT_EQ(second.soundCount, 2u);
    EXPECT_EQ(second.decodedBytes, static_cast<std::uint64_t>(loopFrames * 2));

    const AmbienceReport& third = report.ambiences[2];
    ASSERT_EQ(third.findings.size(), 1u);
    // third.txt does not exist, so the finding points at the catalogue line naming it, yet it is
    // kept with the ambience.
    EXPECT_EQ(third.findings[0].path, "data/descriptor.lst");
    EXPECT_EQ(third.findings[0].line, 3u);
    EXPECT_EQ(third.soundCount, 0u);

    // The totals take in the installation and its ambiences alike. The errors are the missing
    // button, none.ogg, none.jpg and third.txt; the warning is "treu". The sounds are 3 + 2 + 0 =
    // 5.
    EXPECT_EQ(report.count(Severity::Error), 4u);
    EXPECT_EQ(report.count(Severity::Warning), 1u);
    EXPECT_EQ(report.soundCount(), 5u);
}

TEST(InstallationCheck, LinesAreNumberedAsTheFileEndsThem)
{
    // CR LF, a lone CR and LF all end one line each.
    TempDir dir;
    writeBase(dir);
    dir.write("data/base.txt", "// Base\r\nimage=images/base.jpg\rsounds/loop.ogg:true:0:false:true\n"
                               "sounds/calm.wav:false:1:false:true\r\nsounds/busy.ogg:false:2:maybe:false\r\n");
    const std::vector<Finding> findings = allFindings(checkInstallation(dir.path()));
    ASSERT_EQ(findings.size(), 1u) << describe(findings);
    EXPECT_EQ(findings[0].line, 5u);
    EXPECT_NE(findings[0].message.find("oneShot \"maybe\""), std::string::npos);
}

TEST(InstallationCheck, HostileFilesCostTheirSizeAndAThousandFindings)
{
    TempDir dir;
    writeBase(dir);
    // 100,000 empty lines: each a silent voice the player would make, each a
    // warning; a 100 MB line of colons is refused by its size.
    dir.write("data/descriptor.lst", "Base:base.txt\nEmpty:empty.txt\nColons:colons.txt\n");
    dir.write("data/empty.txt", std::string(100000, '\n'));
    dir.write("data/colons.txt", std::string(100u << 20, ':'));
    const InstallationReport report = checkInstallation(dir.path());
    ASSERT_EQ(report.ambiences.size(), 3u);
    EXPECT_TRUE(report.ambiences[0].findings.empty()) << describe(report.ambiences[0].findings);

    const AmbienceReport& empty = report.ambiences[1];
    EXPECT_EQ(empty.soundCount, 100000u);
    // The first thousand warnings, and the error found after them all: the
    // voices the device lacks, after the 257th line's own warning.
    ASSERT_EQ(empty.findings.size(), mostListedFindings + 1);
    EXPECT_EQ(empty.findings.front().line, 1u);
    EXPECT_EQ(empty.findings[257].line, 257u);
    EXPECT_EQ(empty.findings[257].severity, Severity::Error);
    EXPECT_EQ(empty.findings.back().line, mostListedFindings);
    // The limit cuts warnings from the list, not from the totals: 1000 listed and 99000 left out
    // make the 100000 counted below.
    EXPECT_EQ(empty.unlistedWarnings, 100000u - mostListedFindings);
    EXPECT_EQ(empty.unlistedErrors, 0u);

    const AmbienceReport& colons = report.ambiences[2];
    ASSERT_EQ(colons.findings.size(), 1u) << describe(colons.findings);
    EXPECT_NE(colons.findings[0].message.find("data/colons.txt is larger than 16 MiB"), std::string::npos);

    EXPECT_EQ(report.count(Severity::Warning), 100000u);
    EXPECT_EQ(report.count(Severity::Error), 2u);
}

TEST(InstallationCheck, LongNamesAreShownCutShort)
{
    TempDir dir;
    writeBase(dir);
    // 7 + 300 x 9 + 5 = 2712 bytes, in parts of eight characters: long for a message yet within
    // what Linux takes as a path, so the sound is missing and not refused for the length of its
    // name.
    std::string longName = "sounds/";
    for (int i = 0; i < 300; ++i)
        longName += "xxxxxxxx/";
    longName += "x.ogg";
    dir.write("data/base.txt", baseLines + longName + ":false:2:true:maybe\n");
    const std::vector<Finding> findings = allFindings(checkInstallation(dir.path()));
    // Two faults on the one line, in this order: looping "maybe", then the missing sound, whose
    // message has to show the start of the name and, after the dots, what is wrong with it.
    ASSERT_EQ(findings.size(), 2u) << describe(findings);
    for (const Finding& f : findings)
        EXPECT_LT(f.message.size(), 400u) << f.message;
    EXPECT_NE(findings[1].message.find("sound sounds/xxxx"), std::string::npos) << findings[1].message;
    EXPECT_NE(findings[1].message.find("... is missing"), std::string::npos) << findings[1].message;
}

// A stereo loop that sounds like noise and still loops without a seam: many
// cosines of whole cycles at random phases, each channel its own, at an RMS
// level of `rmsDb` dBFS per channel.
std::string noiseLoopOgg(unsigned seed, double rmsDb)
{
    std::mt19937 random(seed);
    // The loop lasts one second, so a cycle count is also the frequency in Hz: 20 to 4000, well
    // below the 11025 Hz this rate can carry. Whole counts close the loop without a seam, whatever
    // the phase.
    std::uniform_int_distribution<int> cycles(20, 4000);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * M_PI);
    std::vector<float> samples(static_cast<std::size_t>(loopFrames * 2));
    constexpr int partials = 48;
    // 48 cosines of amplitude a, with different cycle counts, have a mean square of 48 x a x a /
    // 2, which solved for the wanted level gives this. At -20 dBFS the RMS is 0.1 and a is 0.1 x
    // sqrt(2 / 48), about 0.0204.
    const double amplitude = std::pow(10.0, rmsDb / 20.0) * std::sqrt(2.0 / partials);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < partials; ++k) {
            // Drawn anew for each partial of each channel, so left and right are unrelated, as are
            // loops of different seeds; such sounds add up by power and not by amplitude.
            const int n = cycles(random);
            const double p = phase(random);
            for (long f = 0; f < loopFrames; ++f)
                samples[static_cast<std::size_t>(f * 2 + c)] +=
                    static_cast<float>(amplitude * std::cos(2.0 * M_PI * n * static_cast<double>(f) / loopFrames + p));
        }
    return fixture::oggVorbis(2, rate, samples, static_cast<int>(seed));
}

// The mix at the loudest settings: what sounds together at full master and
// intensity with Activity at either end, from each looping sound's level.
TEST(MixLevel, WarnsOfAMixLikelyToClipAtTheLoudestSettings)
{
    // A run of `count` alike sound lines. `sameFile` needs an earlier run in the case, since it
    // writes no file and names sounds/s1.ogg, which the first line made. `oneShot` has a default
    // so that runs of loops can leave it out.
    struct Loops {
        std::size_t count;
        int group;
        double rmsDb;  // of each loop; NAN: a cosine of amplitude 0.3 (-13.5 dBFS)
        bool sameFile; // every line names the first loop's file
        bool oneShot = false;
    };
    // Unrelated loops add by power: 36 at -20 dBFS give -20 + 10 log 36 = -4.4, and on the busy
    // side two at -24 with ten at -21 give -10.6. The expected texts stop after the point, since
    // random phases and lossy encoding shift the decimals. One-shots are left out of the sum.
    const struct {
        const char* what;
        // One file on several lines plays in step and adds by amplitude: seven at -24 reach -24 +
        // 20 log 7 = -7.1, while seven different loops reach only -15.5 and pass. The three tones
        // of 0.3 pass for another reason: their peaks together are 0.9, short of full scale.
        std::vector<Loops> loops;
        std::string says; // empty: no finding
    } cases[] = {
        {"a well-made ambience", {{2, 0, -24, false}, {1, 1, -26, false}, {1, 2, -26, false}}, ""},
        {"three dozen loud loops", {{36, 0, -20, false}},
         "with Activity at 0 and the other sliders full, its 36 looping sound(s) of groups 0 and 1 add up to -4."},
        {"as many loud one-shots", {{1, 0, -24, false}, {36, 0, -20, false, true}}, ""},
        {"the busy side", {{2, 0, -24, false}, {1, 1, -26, false}, {10, 2, -21, false}},
         "with Activity at 100 and the other sliders full, its 12 looping sound(s) of groups 0 and 2 add up to -10."},
        {"one loop on seven lines plays in step", {{1, 0, -24, false}, {6, 0, -24, true}}, "7 looping sound(s)"},
        {"seven different loops as loud", {{7, 0, -24, false}}, ""},
        {"loud tones that cannot add up to full scale", {{3, 0, NAN, false}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeWindowPictures(dir);
        dir.write("images/base.jpg", solidJpeg(32, 16, {10, 120, 10}));
        dir.write("data/descriptor.lst", "Loud:loud.txt\n");
        std::string description = "image=images/base.jpg\n";
        // Counts sound lines from 1 over all runs of a case, giving each written loop its own file
        // and its own noise; for the tones it shifts the cycle count to 51, 52 and 53, so that
        // they are different sounds.
        unsigned seed = 1;
        for (const Loops& loops : c.loops)
            for (std::size_t i = 0; i < loops.count; ++i, ++seed) {
                const std::string name = loops.sameFile ? "sounds/s1.ogg" : "sounds/s" + std::to_string(seed) + ".ogg";
                if (!loops.sameFile)
                    dir.write(name, std::isnan(loops.rmsDb)
                                        ? fixture::oggVorbis(1, rate, seamlessLoop(loopFrames, 50 + static_cast<int>(seed), 0.3f))
                                        : noiseLoopOgg(seed, loops.rmsDb));
                // Of the last two columns, oneShot and looping, exactly one is true, which avoids
                // the warning about a one-shot that loops.
                description += name + ":true:" + std::to_string(loops.group) + (loops.oneShot ? ":true:false\n" : ":false:true\n");
            }
        dir.write("data/loud.txt", description);
        const std::vector<Finding> findings = allFindings(checkInstallation(dir.path()));
        if (c.says.empty()) {
            EXPECT_TRUE(findings.empty()) << describe(findings);
            continue;
        }
        ASSERT_EQ(findings.size(), 1u) << describe(findings);
        EXPECT_EQ(findings[0].path, "data/loud.txt");
        EXPECT_EQ(findings[0].line, 0u);
        EXPECT_EQ(findings[0].severity, Severity::Warning);
        EXPECT_NE(findings[0].message.find(c.says), std::string::npos) << findings[0].message;
        EXPECT_NE(findings[0].message.find("the mix likely clips"), std::string::npos) << findings[0].message;
    }
}

TEST(SampleAnalysis, SeamAgainstTheSoundsOwnStepsAndFullScale)
{
    // 10001 frames of one channel at 10000 Hz alternating 0, 10, 0, ...: ten
    // thousand steps of 10, of which 99.9% is 9990. Raising `raised` of the
    // odd samples to 300 makes twice as many steps of 300; the last sample
    // is set to `last`, so the seam steps |0 - last|. The sample at
    // `fullScaleAt` goes to full scale: down at an even index, up at an odd one.
    auto pcm = [](int last, int raised, int fullScaleAt) {
        // An odd number of samples makes the last index, 10000, even, so both ends are 0 until
        // `last` is set and the plain pattern has no seam.
        std::vector<std::int16_t> s(10001);
        for (std::size_t n = 0; n < s.size(); ++n)
            s[n] = static_cast<std::int16_t>(n % 2 ? 10 : 0);
        // Each raised sample, at 1, 3, 5 and so on, makes two big steps, one up and one down. Ten
        // of the 10000 steps may be ignored: five raised samples make just ten and leave the usual
        // step at 10, six make twelve and lift it to 300.
        for (int k = 0; k < raised; ++k)
            s[static_cast<std::size_t>(2 * k + 1)] = 300;
        s.back() = static_cast<std::int16_t>(last);
        // Negative means none. It is put in last, so that nothing overwrites it; a single such
        // sample adds two big steps, too few to change the usual one.
        if (fullScaleAt >= 0)
            s[static_cast<std::size_t>(fullScaleAt)] = fullScaleAt % 2 ? 32767 : -32768;
        return s;
    };
    const struct {
        const char* what;
        std::vector<std::int16_t> samples;
        int seam, usual;
        std::uint64_t fullScale;
    } cases[] = {
        {"a seamless loop", pcm(0, 0, -1), 0, 10, 0},
        {"a seam one more than every step", pcm(11, 0, -1), 11, 10, 0},
        {"ten big steps stay out of the 99.9%", pcm(11, 5, -1), 11, 10, 0},
        {"twelve big steps set it", pcm(250, 6, -1), 250, 300, 0},
        {"full scale once, half-way", pcm(0, 0, 5000), 0, 10, 1},
        {"full scale upwards once, half-way", pcm(0, 0, 5001), 0, 10, 1},
        {"silence but for the last sample", [] {
             // 9999 steps of 0 and a single one of 5, which falls outside the 99.9%: the usual
             // step is 0 although the seam is 5.
             std::vector<std::int16_t> s(10001, 0);
             s.back() = 5;
             return s;
         }(), 5, 0, 0},
    };
    for (const auto& c : cases) {
        SoundAnalysis a;
        // The length is in bytes, two a sample; then come one channel and 10000 frames a second,
        // so the 10001 frames last the 1.0001 s expected below.
        analyseSamples(reinterpret_cast<const char*>(c.samples.data()), c.samples.size() * 2, 1, 10000, a);
        EXPECT_EQ(a.seamStep, c.seam) << c.what;
        EXPECT_EQ(a.usualStep, c.usual) << c.what;
        EXPECT_EQ(a.fullScaleSamples, c.fullScale) << c.what;
        EXPECT_DOUBLE_EQ(a.seconds, 1.0001) << c.what;
        // Without a full-scale sample there is no first one to place. Index 5000 is at 0.5 s and
        // 5001 at 0.5001 s, both within the tolerance.
        if (c.fullScale) {
            EXPECT_NEAR(a.firstFullScaleSeconds, 0.5, 0.0002) << c.what;
        }
    }
}

TEST(SampleAnalysis, TheWorstChannelSpeaks)
{
    // Left seamless, right with a cliff at the seam.
    std::vector<std::int16_t> s;
    // Interleaved, left then right. The left alternates 0 and 5 and so steps 5 over the seam as
    // everywhere else; the right climbs by 50 to 4950 and falls back to 0.
    for (int n = 0; n < 100; ++n) {
        s.push_back(static_cast<std::int16_t>(n % 2 ? 5 : 0));
        s.push_back(static_cast<std::int16_t>(n * 50));
    }
    SoundAnalysis a;
    analyseSamples(reinterpret_cast<const char*>(s.data()), s.size() * 2, 2, 100, a);
    // The seam of 4950 and the usual step of 50 are both the right channel's; the left would give
    // 5 and 5.
    EXPECT_EQ(a.seamStep, 99 * 50);
    EXPECT_EQ(a.usualStep, 50);
}

TEST(DemoInstallation, IsClean)
{
    const InstallationReport report = checkInstallation(QUENVALE_DEMO_DIR);
    EXPECT_TRUE(allFindings(report).empty()) << describe(allFindings(report));
    ASSERT_FALSE(report.ambiences.empty());
    for (const AmbienceReport& ambience : report.ambiences) {
        // No findings could also mean that nothing was read, so each ambience has to have sounds
        // that really decoded.
        EXPECT_GT(ambience.soundCount, 0u) << ambience.name;
        EXPECT_GT(ambience.decodedBytes, 0u) << ambience.name;
    }
}
