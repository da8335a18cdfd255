// SPDX-License-Identifier: GPL-3.0-or-later
// Every file descriptor a sound's opening takes is closed once, whether the
// sound can be read or not. This program has its own close(), which every
// close() of the process goes through, the libraries' included, and which
// counts the closes of a descriptor that was not open: with threads, such a
// second close takes whatever another thread opened under that number in
// between (its reads then fail with EBADF).
#include "audio/sound_decoder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "support/ogg_fixture.h"
#include "support/sound_fixture.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"

namespace {
std::atomic<int> closedTwice{0};
}

extern "C" int close(int fd)
{
    const long result = syscall(SYS_close, fd);
    if (result == -1 && errno == EBADF)
        ++closedTwice;
    return static_cast<int>(result);
}

namespace {

// The descriptors this process has open now.
int openDescriptors()
{
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return -1;
    int count = 0;
    while (readdir(folder))
        ++count;
    closedir(folder);
    return count;
}

TEST(DescriptorClosing, EveryDescriptorOfASoundIsClosedOnceReadableOrNot)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
    };
    const std::vector<Case> cases = {
        // libsndfile refuses each of these after it was given the file.
        {"not-vorbis.ogg", "no Ogg Vorbis here, nor anything else", false},
        {"noise.wav", "RIFF\x10\x00\x00\x00WAVEnoise", false},
        {"noise.flac", "fLaC and then nothing of the kind", false},
        {"noise.aiff", std::string(64, '\x7f'), false},
        // Read by libsndfile, and by libvorbisfile.
        {"ramps.wav", fixture::wavPcm16Ramps(2, 22050, 3000), true},
        {"tone.flac", fixture::soundFile(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, std::vector<float>(3000, 0.25f)),
         true},
        {"tones.ogg", fixture::oggVorbisTones(1, 22050, 3000), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, c.bytes).string();
        const int before = openDescriptors();
        closedTwice = 0;
        {
            OpenedSound opened = openSound(path);
            ASSERT_EQ(opened.reader != nullptr, c.readable) << opened.problem.detail;
            if (opened.reader) {
                // Read through, from the start again, and through once more.
                std::vector<char> first, again;
                EXPECT_TRUE(readWholeSound(*opened.reader, first));
                ASSERT_TRUE(opened.reader->rewind());
                EXPECT_TRUE(readWholeSound(*opened.reader, again));
                EXPECT_FALSE(first.empty());
                EXPECT_TRUE(first == again);
            }
        }
        EXPECT_EQ(closedTwice, 0) << "a descriptor was closed when it was not open";
        EXPECT_EQ(openDescriptors(), before) << "a descriptor was left open";
    }
}

} // namespace
