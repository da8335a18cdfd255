// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed corpora of the fuzz targets into <dir>/catalogue,
// <dir>/description, <dir>/ogg and <dir>/wav: small valid files of every kind
// the player reads, and a few damaged ones, from the tests' fixture writers.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sndfile.h>

#include "support/ogg_fixture.h"
#include "support/sound_fixture.h"
#include "support/wav_fixture.h"

namespace fs = std::filesystem;

namespace {
// Builds every seed in memory as a pair of file name and bytes, then writes each list into its own
// folder under the directory given on the command line. Missing folders are created on the way,
// and a file that already has a seed's name is overwritten, so the program can be run again on the
// same directory. Seeds under other names stay where they are.
void writeAll(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& files)
{
    fs::create_directories(dir);
    for (const auto& [name, bytes] : files) {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus-dir>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];

    // The odd seed gathers edge cases: a name without a file, an empty line, a line of colons
    // alone, and a lone \r that ends a line, so "A:\rB:b.txt" is the two lines "A:" and "B:b.txt".
    writeAll(root / "catalogue",
             {{"two", "Ocean:ocean.txt\nForest:forest.txt\n"},
              {"crlf", "Rain:rain.txt\r\nNight:night.txt:extra\r\n"},
              {"odd", "Only a name\n\n:::\nA:\rB:b.txt"}});

    // In the odd seed the \r before ":true" cuts that line in two, and the y.ogg line carries
    // group 7, which the plain reading turns into 2, and a sixth field.
    writeAll(root / "description",
             {{"full", "// Ocean\nimage=images/ocean.jpg\nsounds/waves.ogg:true:0:false:true\n"
                       "sounds/gull.wav:false:1:true:false\nsounds/wind.ogg:TRUE:2:false:TRUE\n"},
              {"odd", "IMAGE=a.jpg\r\n\r\nsounds/x.wav\r:true\nsounds/y.ogg:false:7:true:false:more\n"
                      "image=\n//\n"}});

    // Held in variables because the cut and damaged seeds are made from these same bytes.
    const std::string mono = fixture::oggVorbisTones(1, 22050, 4000);
    const std::string stereo = fixture::oggVorbisTones(2, 44100, 3000, 7);
    // The chained seeds change channel count and rate partway through a file, and six channels fit
    // neither of the two formats the Ogg target accepts.
    writeAll(root / "ogg",
             {{"mono", mono},
              {"stereo", stereo},
              {"headers-only", fixture::oggVorbisHeadersOnly(1, 8000)},
              {"chained", fixture::chainedOggVorbis(1, 22050, 1500, 2, 44100, 1500)},
              {"six-channels", fixture::oggVorbisTones(6, 48000, 2000)},
              {"chained-three-links", fixture::chainedOggVorbis(2, 44100, 1500, 6, 48000, 1500)
                                          + fixture::oggVorbisTones(1, 8000, 800, 3)},
              {"cut-in-half", fixture::cutInHalf(mono)},
              {"damaged", fixture::damaged(stereo, fixture::oggAudioStart(stereo) + 40)}});

    // The claims seeds state a data size that differs from their samples, and 0xffffffff is the
    // largest size a 32-bit field can hold. The FLAC seed belongs here too, since libsndfile
    // recognises a file by its contents.
    writeAll(root / "wav",
             {{"mono", fixture::wavPcm16Ramps(1, 22050, 300)},
              {"stereo", fixture::wavPcm16Ramps(2, 44100, 200)},
              {"claims-more", fixture::wavPcm16(1, 8000, fixture::ramps(1, 100), 100000)},
              {"claims-less", fixture::wavPcm16(2, 8000, fixture::ramps(2, 100), 10)},
              {"empty-data", fixture::wavPcm16(1, 11025, {})},
              {"8-bit", fixture::wavFile(1, 1, 8000, 8, std::string(200, '\x90'))},
              {"mu-law", fixture::wavFile(7, 2, 8000, 8, std::string(200, '\x35'))},
              {"from-a-pipe", fixture::wavFile(1, 1, 8000, 16, std::string(200, '\x11'), 0xffffffffu, 0xffffffffu)},
              {"24-bit", fixture::soundFile(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 22050, fixture::tones(2, 22050, 300))},
              {"extensible-6", fixture::soundFile(SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6, 22050, fixture::tones(6, 22050, 200))},
              {"float", fixture::soundFile(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 8000, fixture::tones(1, 8000, 300))},
              {"flac", fixture::soundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 8000, fixture::tones(2, 8000, 500))}});
    return 0;
}
