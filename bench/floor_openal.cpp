// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of playing an ambience: the least an OpenAL program does to play
// the same sounds at the same gains. Decodes every sound of a description file
// with libvorbisfile (anything else through libsndfile, as 16-bit samples),
// plays them all looping at gain 1, and
// reports the CPU it used over SECONDS of playing and its resident memory at
// the end (with an empty description: an open device playing nothing).
//
//   quenvale_bench_floor_openal SECONDS DESCRIPTION_FILE     (in the installation's folder)
#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>


#include <unistd.h>

#include "process_cpu.h"
#include "resident.h"

namespace {

ALuint loadOgg(const std::string& path)
{
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return 0;
    const vorbis_info* info = ov_info(&vf, -1);
    std::vector<char> pcm;
    char chunk[65536];
    int link = 0;
    long got;
    while ((got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &link)) > 0)
        pcm.insert(pcm.end(), chunk, chunk + got);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size()), static_cast<ALsizei>(info->rate));
    ov_clear(&vf);
    return buffer;
}

ALuint loadOther(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return 0;
    std::vector<short> pcm(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_readf_short(file, pcm.data(), info.frames);
    sf_close(file);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(short)), info.samplerate);
    return buffer;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SECONDS DESCRIPTION_FILE\n", argv[0]);
        return 2;
    }
    const int length = std::atoi(argv[1]);
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context || !alcMakeContextCurrent(context)) {
        std::fprintf(stderr, "no audio device\n");
        return 1;
    }
    std::ifstream description(argv[2]);
    std::string line;
    std::vector<ALuint> sources;
    while (std::getline(description, line)) {
        std::string head = line.substr(0, 6);
        for (char& c : head)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (line.compare(0, 2, "//") == 0 || head == "image=")
            continue;
        const std::string path = line.substr(0, line.find(':'));
        if (path.size() < 4)
            continue;
        std::string type = path.substr(path.size() - 3);
        for (char& c : type)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const ALuint buffer = type == "ogg" ? loadOgg(path) : loadOther(path);
        ALuint source = 0;
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcef(source, AL_GAIN, 1.0f);
        sources.push_back(source);
    }
    for (ALuint source : sources)
        alSourcePlay(source);
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const double cpu = cpuSeconds();
    const auto wall = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(length));
    std::printf("cpu_seconds %.6f\nwall_seconds %.6f\nvoices %zu\nrss_kib %ld\n", cpuSeconds() - cpu,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), sources.size(),
                residentKib(getpid()));
    std::fflush(stdout);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return 0;
}
