// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/sound_decoder.h"

#include "audio/sound_readers.h"
#include "catalogue/file_bytes.h"

#include <AL/al.h>

#include <new>
#include <stdexcept>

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

const char readableSoundNames[] =
    ".ogg, .oga, .wav, .wave, .bwf, .rf64, .w64, .flac, .opus, .mp3, .aif, .aiff, .aifc, .caf";

namespace {

// The extension after the last dot, in lower case; empty when there is no
// dot after the last slash.
std::string extension(std::string_view path)
{
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string_view::npos || path[dot] != '.')
        return {};
    std::string ext(path.substr(dot + 1));
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return ext;
}

} // namespace

SoundFormat soundFormat(std::string_view path)
{
    // The names the player has always read, by their last three letters.
    const std::string type = soundType(path);
    if (type == "ogg")
        return SoundFormat::OggVorbis;
    if (type == "wav")
        return SoundFormat::Sndfile;
    const std::string ext = extension(path);
    if (ext == "oga")
        return SoundFormat::OggVorbis;
    for (const char* known : {"wave", "bwf", "rf64", "w64", "flac", "opus", "mp3", "aif", "aiff", "aifc", "caf"}) {
        if (ext == known)
            return SoundFormat::Sndfile;
    }
    return SoundFormat::Unknown;
}

int SoundReader::alFormat() const
{
    return outChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

OpenedSound openSound(const std::string& path)
{
    OpenedSound opened;
    const SoundFormat format = soundFormat(path);
    if (format == SoundFormat::Unknown) {
        opened.problem = {soundProblem::unknownName, std::string("the player reads ") + readableSoundNames};
        return opened;
    }
    RegularFileOpen file = openRegularFile(path);
    if (!file.file) {
        if (file.error == notRegularFileError)
            opened.problem = {soundProblem::notRegular, ""};
        else
            opened.problem = {soundProblem::cannotOpen, fileErrorText(file.error)};
        return opened;
    }
    if (format == SoundFormat::OggVorbis) {
        bool notVorbis = false;
        opened.reader = openOggVorbisReader(file.file, path, opened.problem, notVorbis);
        if (!notVorbis)
            return opened;
        // Another codec in Ogg (Opus, FLAC): libsndfile may read it.
        SoundProblem otherProblem;
        opened.reader = openSndfileReader(std::move(file.file), otherProblem);
        if (!opened.reader)
            opened.problem = {soundProblem::unknownFormat, "neither Ogg Vorbis nor another codec libsndfile reads"};
        return opened;
    }
    opened.reader = openSndfileReader(std::move(file.file), opened.problem);
    return opened;
}

bool readWholeSound(SoundReader& reader, std::vector<char>& pcm, std::uint64_t limit)
{
    const std::size_t start = pcm.size();
    // Room for the whole sound up front, so the PCM is allocated once. The
    // length is only what the file claims: when that is more than can be
    // had, grow as the samples come instead.
    const std::uint64_t expected = reader.expectedBytes();
    if (expected > 0 && expected <= limit && expected <= pcm.max_size() - start) {
        try {
            pcm.reserve(start + static_cast<std::size_t>(expected));
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
    }
    while (reader.read(pcm)) {
        if (pcm.size() - start > limit)
            return false;
    }
    return pcm.size() - start <= limit;
}

bool decodeOggVorbis(const char* path, std::vector<char>& pcm, int& format, int& rate)
{
    RegularFileOpen file = openRegularFile(path ? path : "");
    if (!file.file)
        return false;
    SoundProblem problem;
    bool notVorbis = false;
    const std::unique_ptr<SoundReader> reader = openOggVorbisReader(file.file, path, problem, notVorbis);
    if (!reader)
        return false;
    if (reader->rate() > 0) {
        format = reader->alFormat();
        rate = reader->rate();
        readWholeSound(*reader, pcm);
    }
    return true;
}
