// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/installation_check.h"

#include "check/jpeg_check.h"
#include "check/sound_analysis.h"

#include "audio/audio_device.h"
#include "audio/sound_decoder.h"
#include "audio/voice_objects.h"
#include "audio/voice_streams.h"
#include "catalogue/ambience.h"
#include "catalogue/catalogue.h"
#include "catalogue/file_bytes.h"
#include "catalogue/shown_text.h"
#include "catalogue/text_fields.h"
#include "ui/window_pictures.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

// Checks an installation folder by the player's own reading rules and gives back findings tied to
// files and lines. The catalogue and the descriptions are read first; they yield records of lines
// and a list of sound and picture files in which each name stands once. Worker threads then read
// those files, and only after they have joined do the passes over each ambience turn the shared
// results into findings. Each group of findings lists a limited number and counts the rest, so
// totals must add both, as the counting here does.
std::size_t InstallationReport::count(Severity severity) const
{
    // The parameters hide the report's own fields, so one lambda serves the installation and each
    // ambience. Findings past the listing limit exist only as numbers: 1000 listed errors with 20
    // unlisted ones count as 1020.
    auto of = [severity](const std::vector<Finding>& findings, std::size_t unlistedErrors, std::size_t unlistedWarnings) {
        return static_cast<std::size_t>(std::count_if(findings.begin(), findings.end(),
                                                      [severity](const Finding& f) { return f.severity == severity; })) +
               (severity == Severity::Error ? unlistedErrors : unlistedWarnings);
    };
    std::size_t total = of(findings, unlistedErrors, unlistedWarnings);
    for (const AmbienceReport& ambience : ambiences)
        total += of(ambience.findings, ambience.unlistedErrors, ambience.unlistedWarnings);
    return total;
}

// Adds up sound lines, not files: a file named on three lines counts three times, and an empty
// line counts too, since it takes a voice.
std::size_t InstallationReport::soundCount() const
{
    std::size_t total = 0;
    for (const AmbienceReport& ambience : ambiences)
        total += ambience.soundCount;
    return total;
}

namespace {

// No device gives more voices than this: asking for more only costs time.
constexpr std::size_t mostVoicesAsked = 65536;

// In the order of the columns on a sound line; column n has its name at n - 1.
constexpr const char* columnNames[] = {"file", "followsIntensity", "mixGroup", "oneShot", "looping"};
// readSoundLine indexes the names up to soundColumns, so a column added without a name must not
// compile.
static_assert(std::size(columnNames) == soundColumns);

// A name as a message shows it: cut short when long, so that no finding
// grows with a hostile file's size.
std::string shown(std::string_view name)
{
    return shortened(name);
}

constexpr const char* byteOrderMarkFinding =
    "the file starts with a UTF-8 byte-order mark, which the player skips (older versions read it as part of "
    "the first line)";

std::string inQuotes(std::string_view text)
{
    return "\"" + shown(text) + "\"";
}

std::string decimal(double value, int digits)
{
    char text[64];
    // Rounds to the given digits, so 12.3456 with 2 becomes "12.35". A text longer than the buffer
    // would be cut at 63 characters, not overrun it.
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

bool isBlank(char c)
{
    // Only the space and the tab count; other white space is not reported as a blank.
    return c == ' ' || c == '\t';
}

// "begins", "ends" or "begins and ends" with a blank; empty when neither.
std::string blankEnds(std::string_view name)
{
    if (name.empty())
        return {};
    // In a name of a single blank, front and back are the same character, and the answer is
    // "begins and ends".
    const bool front = isBlank(name.front());
    const bool back = isBlank(name.back());
    if (front && back)
        return "begins and ends";
    return front ? "begins" : back ? "ends" : "";
}

// A file's bytes as the player reads its text files and pictures (through
// the same reader, with the same limit), or why not.
std::optional<std::string> readBytes(const fs::path& path, std::size_t limit, std::string& problem)
{
    FileReadResult read = readFileBytes(path.string(), limit);
    // On success the problem text is left as it was, so callers must test the result and not the
    // text.
    if (read.bytes)
        return std::move(read.bytes);
    // Each problem is worded as the end of a sentence, for callers put the file's name before it
    // or a colon and the consequence after it.
    switch (read.error) {
    case ENOENT:
    // A part of the path that should be a folder is something else, so the file cannot exist:
    // reported like a missing one.
    case ENOTDIR:
        problem = "is missing";
        break;
    case EISDIR:
        problem = "is a folder";
        break;
    case notRegularFileError:
        problem = "is not a regular file (a pipe or a device: the player does not read it)";
        break;
    case fileTooLargeError:
        problem = "is " + fileErrorText(read.error, limit) + ", more than the player reads";
        break;
    default:
        problem = "cannot be read (" + fileErrorText(read.error) + ")";
        break;
    }
    return std::nullopt;
}

// The files to read, each once however many lines name it.
struct SoundJob {
    std::string name; // as written, relative to the installation folder
    // Gathered from all lines that name the file, and final before readFiles starts, which hands
    // it to the analysis.
    bool looped = false; // by some line: its seam matters
    // Written by one worker in readFiles; the finding passes read it only after the workers have
    // joined.
    SoundAnalysis result;
};

struct PictureJob {
    std::string name;
    std::string problem; // empty when the picture reads as JPEG
};

// Gives each distinct name one job and hands out its index. Indexes stay valid while the vectors
// grow, where pointers or references would not. Names are compared as written, so "a.ogg" and
// "./a.ogg" make two jobs.
class Jobs {
public:
    std::size_t sound(const std::string& name) { return add(soundIndex, sounds, name); }
    std::size_t picture(const std::string& name) { return add(pictureIndex, pictures, name); }

    std::vector<SoundJob> sounds;
    std::vector<PictureJob> pictures;

private:
    template <typename Job>
    static std::size_t add(std::map<std::string, std::size_t>& index, std::vector<Job>& jobs, const std::string& name)
    {
        // The size before the insertion is the index a new job will get. With two jobs present, a
        // new name gets 2; a name already known leaves the map alone and returns its old index.
        auto [at, fresh] = index.emplace(name, jobs.size());
        if (fresh) {
            jobs.emplace_back();
            jobs.back().name = name;
        }
        return at->second;
    }
    std::map<std::string, std::size_t> soundIndex;
    std::map<std::string, std::size_t> pictureIndex;
};

// A sound line waiting for its file to be read: what its findings need, the
// file's name being the job's.
struct SoundLine {
    std::size_t line;
    // Index into the sounds of Jobs; several lines may share one job.
    std::size_t job;
    std::int32_t mixGroup;
    bool oneShot;
    bool looping;
};

struct PictureLine {
    std::size_t line;
    std::size_t job;
};

// Findings of one group as they are found: past `mostListedFindings` errors
// and as many warnings only counted, so that a file of millions of faulty
// lines costs no more than a thousand of them, and warnings never crowd out
// an error found later.
struct FindingGroup {
    // Errors and warnings mixed, in the order found. The number of listed warnings is not stored:
    // it is the size less listedErrors.
    std::vector<Finding> listed;
    std::size_t listedErrors = 0;
    std::size_t unlistedErrors = 0;
    std::size_t unlistedWarnings = 0;
};

// One ambience between reading its lines and reading its files.
struct AmbienceWork {
    // Name, path, catalogue line and sound count are set while reading lines; the findings are
    // moved in at the end of run.
    AmbienceReport report;
    // Kept apart from the description's findings because their line numbers belong to another file
    // and must not be sorted among them. Each group also has its own listing limit.
    FindingGroup catalogueFindings;    // of its catalogue line
    FindingGroup descriptionFindings;  // of its description file and what it names
    // Of the first sound entries (the empty ones too), as many as a device
    // could give voices: the first silent one is named by its line.
    std::vector<std::size_t> soundLineNumbers;
    // Only lines that name a file, so this can be shorter than the sound count.
    std::vector<SoundLine> sounds;
    std::vector<PictureLine> pictures;
};

// Serves one run: the results are moved out of it at the end. The steps hang together by order,
// since reading lines fills the jobs, readFiles fills their results, and the finding passes look
// both up by index.
class Checker {
public:
    // The settings are kept by reference and must outlive the checker; the folder is copied.
    Checker(const fs::path& folder, const CheckSettings& settings) : folder(folder), settings(settings) {}

    InstallationReport run();

private:
    void readCatalogue();
    void readAmbience(AmbienceWork& work, const LineFields& fields);
    void readDescription(AmbienceWork& work, std::string_view text);
    void readSoundLine(AmbienceWork& work, std::size_t line, std::string_view text, const SoundEntry& entry);
    void readFiles();
    void soundFindings(AmbienceWork& work);
    void pictureFindings(AmbienceWork& work);
    void groupFindings(AmbienceWork& work);
    void mixFindings(AmbienceWork& work);
    void voiceFindings(AmbienceWork& work, std::size_t voices);

    // An absolute name replaces the folder instead of being put below it, as the path operator has
    // it.
    fs::path resolve(const std::string& name) const { return folder / name; }

    static void add(FindingGroup& to, std::string path, std::size_t line, Severity severity, std::string message)
    {
        const bool error = severity == Severity::Error;
        // Warnings are what remains of the list after the errors: 12 listed with 5 errors make 7
        // warnings. Each kind is measured against the limit on its own.
        const std::size_t listedOfKind = error ? to.listedErrors : to.listed.size() - to.listedErrors;
        if (listedOfKind >= mostListedFindings) {
            // The conditional picks the counter itself, not a copy, so the increment lands in the
            // group.
            ++(error ? to.unlistedErrors : to.unlistedWarnings);
            return;
        }
        to.listed.push_back({std::move(path), line, severity, std::move(message)});
        to.listedErrors += error ? 1 : 0;
    }

    fs::path folder;
    const CheckSettings& settings;
    InstallationReport report;
    FindingGroup installationFindings;
    std::vector<AmbienceWork> ambiences;
    Jobs jobs;
    // Job indexes in the order of windowPictureList; run pairs the two by position.
    std::vector<std::size_t> windowPictures;
};

// Who shows each of the window's own pictures, for the messages.
struct WindowPicture {
    const char* path;
    const char* shownBy;
};
// The second text ends the finding, after the picture's problem and a colon, and so tells what the
// user would see.
constexpr WindowPicture windowPictureList[] = {
    {backgroundPicturePath, "the window shows no background"},
    {stopButtonPicturePath, "the Stop button shows no face"},
    {playButtonPicturePath, "the Play button shows no face"},
    {startPicturePath, "the window starts with no picture"},
};

InstallationReport Checker::run()
{
    // Asked for before the catalogue is read, so these pictures are checked even when there is no
    // catalogue. An ambience naming the same path shares the job.
    for (const WindowPicture& picture : windowPictureList)
        windowPictures.push_back(jobs.picture(picture.path));
    readCatalogue();

    AudioDevice device;
    device.open();
    // Stops the whole check before the long reading of files, because without a device the number
    // of voices cannot be known.
    if (!device.isOpen())
        throw std::runtime_error("no audio device can be opened (with no sound card, set ALSOFT_DRIVERS=null)");
    // The most sounds any single ambience has, because voices are compared with one ambience at a
    // time. Ambiences of 40 and 70000 sounds ask for 65536.
    std::size_t wanted = 0;
    for (const AmbienceWork& work : ambiences)
        wanted = std::max(wanted, std::min(work.report.soundCount, mostVoicesAsked));
    // Counted the way the player gets its voices, and given back at once.
    std::vector<ALuint> buffers;
    std::vector<ALuint> sources;
    generateVoices(wanted, buffers, sources);
    // A source of 0 stands for a voice the device did not give, so only the others count.
    const auto voices = static_cast<std::size_t>(std::count_if(sources.begin(), sources.end(), [](ALuint s) { return s != 0; }));
    deleteVoices(buffers, sources);

    readFiles();
    device.close();

    for (std::size_t i = 0; i < windowPictures.size(); ++i) {
        const PictureJob& job = jobs.pictures[windowPictures[i]];
        if (!job.problem.empty())
            add(installationFindings, fs::path(job.name).lexically_normal().string(), 0, Severity::Error,
                job.problem + ": " + windowPictureList[i].shownBy);
    }
    for (AmbienceWork& work : ambiences) {
        // These passes need the results of readFiles. Their order decides which findings are
        // listed once the limit is reached, and how those on one line follow each other.
        pictureFindings(work);
        soundFindings(work);
        groupFindings(work);
        mixFindings(work);
        voiceFindings(work, voices);
        // In line order; on one line, in the order found.
        std::vector<Finding>& found = work.descriptionFindings.listed;
        std::stable_sort(found.begin(), found.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
        AmbienceReport& ambience = work.report;
        // The catalogue line's findings go ahead of the description's; the sorted ones are
        // appended after them.
        ambience.findings = std::move(work.catalogueFindings.listed);
        ambience.findings.insert(ambience.findings.end(), std::make_move_iterator(found.begin()),
                                 std::make_move_iterator(found.end()));
        ambience.unlistedErrors = work.catalogueFindings.unlistedErrors + work.descriptionFindings.unlistedErrors;
        ambience.unlistedWarnings =
            work.catalogueFindings.unlistedWarnings + work.descriptionFindings.unlistedWarnings;
        report.ambiences.push_back(std::move(ambience));
    }
    report.findings = std::move(installationFindings.listed);
    report.unlistedErrors = installationFindings.unlistedErrors;
    report.unlistedWarnings = installationFindings.unlistedWarnings;
    // A member is not moved by a plain return, so the move is spelled out. It leaves the checker's
    // report emptied.
    return std::move(report);
}

void Checker::readCatalogue()
{
    std::string problem;
    const std::optional<std::string> text = readBytes(resolve(catalogueListPath), textFileLimit, problem);
    // With no catalogue there are no ambiences, but run goes on and still checks the window's
    // pictures.
    if (!text) {
        add(installationFindings, catalogueListPath, 0, Severity::Error, problem + ": the player has no ambience to offer");
        return;
    }
    if (startsWithByteOrderMark(*text))
        add(installationFindings, catalogueListPath, 1, Severity::Warning, byteOrderMarkFinding);
    // Gives names, files and line numbers as parallel lists of the entries the player accepts; the
    // loop below relies on the line numbers rising.
    const CatalogueLists lists = parseCatalogue(*text);
    for (const RefusedName& refused : lists.refused)
        add(installationFindings, catalogueListPath, refused.line, Severity::Error,
            "display name of " + std::to_string(refused.bytes) + " bytes, longer than the " +
                std::to_string(longestDisplayName) + " the player takes: it leaves the ambience out");
    if (lists.beyondMost > 0)
        add(installationFindings, catalogueListPath, lists.firstBeyondLine, Severity::Error,
            "more than " + std::to_string(mostAmbiences) + " ambiences: the player leaves out the " +
                std::to_string(lists.beyondMost) + " from here on");

    // Keeps the first line of each name, so a third use also points to the first and not to the
    // second.
    std::map<std::string, std::size_t> firstLineOfName;
    // A second pass over the same text, because the parsed lists lack what readAmbience checks:
    // how many columns there are and the file name as written.
    LineReader lines(withoutByteOrderMark(*text));
    std::size_t number = 0;
    std::size_t record = 0;
    for (std::string_view line; lines.next(line) && record < lists.names.size();) {
        if (++number != lists.lines[record])
            continue;  // an empty line, or one left out
        AmbienceWork work;
        work.report.name = lists.names[record];
        work.report.descriptionPath = std::string(ambienceFolder) + lists.files[record];
        work.report.catalogueLine = number;
        ++record;
        auto [first, fresh] = firstLineOfName.emplace(work.report.name, number);
        if (!fresh)
            add(work.catalogueFindings, catalogueListPath, number, Severity::Warning,
                "display name " + inQuotes(work.report.name) + " is also on line " + std::to_string(first->second) +
                    ": the chooser shows two items alike");
        // Asks for two fields; the count can still be larger, which is how surplus columns are
        // noticed. The fields are views into the catalogue text, which must stay alive during the
        // call.
        readAmbience(work, splitFields(line, 2));
        ambiences.push_back(std::move(work));
    }
    // Also reached when the file has lines but each was left out.
    if (record == 0)
        add(installationFindings, catalogueListPath, 0, Severity::Warning, "names no ambience: the chooser is empty");
}

void Checker::readAmbience(AmbienceWork& work, const LineFields& fields)
{
    AmbienceReport& ambience = work.report;
    const std::size_t line = ambience.catalogueLine;
    // The shared ending of the two errors that leave the ambience without a readable description.
    const std::string replays = ": choosing " + inQuotes(ambience.name) + " plays the previous ambience again";
    if (fields.count < 2) {
        add(work.catalogueFindings, catalogueListPath, line, Severity::Error,
            "no description file after the display name" + replays);
        return;
    }
    if (fields.count > 2)
        add(work.catalogueFindings, catalogueListPath, line, Severity::Warning,
            std::to_string(fields.count - 2) + " column(s) after the description file: the player ignores them");
    // Looks at the field as written, while the message also quotes the path the player will use,
    // so that the difference shows.
    const std::string blanks = blankEnds(fields.first[1]);
    if (!blanks.empty())
        add(work.catalogueFindings, catalogueListPath, line, Severity::Warning,
            "description file name " + inQuotes(fields.first[1]) + " " + blanks + " with a blank: the player looks for " +
                inQuotes(ambience.descriptionPath));

    std::string problem;
    const std::optional<std::string> text = readBytes(resolve(ambience.descriptionPath), textFileLimit, problem);
    // Charged to the catalogue line, since that is where the wrong name stands. The ambience stays
    // in the report with no sounds.
    if (!text) {
        add(work.catalogueFindings, catalogueListPath, line, Severity::Error,
            "description file " + shown(ambience.descriptionPath) + " " + problem + replays);
        return;
    }
    if (startsWithByteOrderMark(*text))
        add(work.descriptionFindings, ambience.descriptionPath, 1, Severity::Warning, byteOrderMarkFinding);
    readDescription(work, *text);
}

void Checker::readDescription(AmbienceWork& work, std::string_view text)
{
    // Line by line, as parseDescription reads them, keeping no entry: a
    // file of millions of sound lines costs the check little more than its size.
    LineReader lines(withoutByteOrderMark(text));
    // Counts from 1 and includes comments and empty lines, to match what an editor shows.
    std::size_t line = 0;
    std::size_t entries = 0;
    for (std::string_view lineText; lines.next(lineText);) {
        ++line;
        switch (classifyLine(lineText)) {
        case LineKind::Comment:
            break;
        case LineKind::Picture: {
            const std::string path(lineText.substr(pictureKeyword.size()));
            // Leaves before a job is made: an empty name would resolve to the installation folder
            // itself.
            if (path.empty()) {
                add(work.descriptionFindings, work.report.descriptionPath, line, Severity::Error,
                    "the picture line names no picture: the ambience shows none");
                break;
            }
            const std::string blanks = blankEnds(path);
            if (!blanks.empty())
                add(work.descriptionFindings, work.report.descriptionPath, line, Severity::Warning,
                    "picture name " + inQuotes(path) + " " + blanks + " with a blank, which the player keeps in the name");
            // Each picture line is kept, so a bad picture named twice is reported on both lines
            // though read once.
            work.pictures.push_back({line, jobs.picture(path)});
            break;
        }
        case LineKind::Sound:
            // Keeps one more than the most voices asked. If the device gives all 65536, the first
            // silent sound is at index 65536, and voiceFindings must find it there.
            if (work.soundLineNumbers.size() <= mostVoicesAsked)
                work.soundLineNumbers.push_back(line);
            // Counted before the line is examined, so empty and faulty lines count as well: each
            // takes a voice.
            ++entries;
            readSoundLine(work, line, lineText, parseSoundLine(lineText));
            break;
        }
    }
    work.report.soundCount = entries;
}

void Checker::readSoundLine(AmbienceWork& work, std::size_t line, std::string_view text, const SoundEntry& entry)
{
    const std::string& path = work.report.descriptionPath;
    auto warn = [&](std::string message) { add(work.descriptionFindings, path, line, Severity::Warning, std::move(message)); };
    const LineFields fields = splitFields(text, soundColumns);
    // Returns early, or the checks below would repeat the same trouble for every column.
    if (fields.count == 0) {
        warn("an empty line is a sound line to the player: it takes a voice that stays silent");
        return;
    }

    // Columns are numbered from 1 as in the messages. It starts at 2 because the file name has its
    // own checks further down.
    for (std::size_t column = 2; column <= fields.first.size(); ++column) {
        const std::string_view field = fields.first[column - 1];
        const std::string name = columnNames[column - 1];
        if (column == 3) {
            // Compares the text itself, not the parsed number, which no longer tells a faulty
            // field from a real 2. So "7" is reported as outside the range, and "x" or an empty
            // field as no number.
            if (field != "0" && field != "1" && field != "2") {
                const bool number = !field.empty() && std::all_of(field.begin(), field.end(), [](char c) {
                    return (c >= '0' && c <= '9') || c == '-' || c == '+';
                });
                warn("mixGroup " + inQuotes(field) + (number ? " is outside 0..2" : " is not a number") +
                     ": the player weighs it as group 2");
            }
        } else if (!equalsIgnoringCase(field, "true") && !equalsIgnoringCase(field, "false")) {
            // Case does not matter: "TRUE" passes, while "yes" or "1" is reported.
            warn(name + " " + inQuotes(field) + " is neither true nor false: the player reads it as false");
        }
    }
    if (fields.count < soundColumns) {
        std::string readAs;
        // Lists the defaults of the missing columns. A line with two columns gives "mixGroup as 2,
        // oneShot as false, looping as false".
        for (std::size_t column = fields.count + 1; column <= soundColumns; ++column) {
            readAs += readAs.empty() ? "" : ", ";
            readAs += std::string(columnNames[column - 1]) + (column == 3 ? " as 2" : " as false");
        }
        warn("the line has " + std::to_string(fields.count) +
             " of the 5 columns file:followsIntensity:mixGroup:oneShot:looping: the player reads " + readAs);
    } else if (fields.count > soundColumns) {
        warn(std::to_string(fields.count - soundColumns) + " column(s) after looping: the player ignores them");
    }

    const std::string blanks = blankEnds(entry.fileName);
    if (!blanks.empty())
        warn("sound file name " + inQuotes(entry.fileName) + " " + blanks + " with a blank, which the player keeps in the name");
    if (entry.oneShot && entry.looping)
        warn("a one-shot that loops: once the player starts it, it never ends");

    // No job and no sound record are made, so the later passes skip this line; it still counts as
    // a sound.
    if (entry.fileName.empty()) {
        add(work.descriptionFindings, path, line, Severity::Error, "the line names no sound file: its voice stays silent");
        return;
    }
    const std::size_t job = jobs.sound(entry.fileName);
    // Once set by one line it stays set, since the file is analysed once for all lines that name
    // it.
    jobs.sounds[job].looped = jobs.sounds[job].looped || entry.looping;
    work.sounds.push_back({line, job, entry.mixGroup, entry.oneShot, entry.looping});
}

void Checker::readFiles()
{
    // Largest sounds first keeps the threads evenly busy to the end.
    std::vector<std::pair<std::uintmax_t, std::size_t>> order;
    for (std::size_t i = 0; i < jobs.sounds.size(); ++i) {
        std::error_code ignored;
        // The form with an error code does not throw; a missing file gives the largest possible
        // number instead.
        const std::uintmax_t size = fs::file_size(resolve(jobs.sounds[i].name), ignored);
        // That number becomes 0, or missing files would sort ahead of the truly large ones.
        order.emplace_back(size == static_cast<std::uintmax_t>(-1) ? 0 : size, i);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

    // One numbering covers both kinds, sounds first and pictures after them. With 3 sounds and 2
    // pictures, number 3 is the first picture and number 5 ends the work.
    const std::size_t total = jobs.sounds.size() + jobs.pictures.size();
    std::atomic<std::size_t> next{0};
    // Plain, not atomic: it is touched only under progressMutex.
    std::size_t done = 0;
    std::mutex progressMutex;
    auto finished = [&] {
        if (!settings.progress)
            return;
        // The callback runs under the lock, so calls never overlap and the count rises by one each
        // time, though they may come from any of the threads.
        std::lock_guard<std::mutex> lock(progressMutex);
        settings.progress(++done, total);
    };
    auto work = [&] {
        // Fetching and advancing is one atomic step, so no two threads get the same job. That is
        // why results are written without a lock; the job vectors must not grow meanwhile.
        for (std::size_t k; (k = next++) < total;) {
            if (k < order.size()) {
                SoundJob& job = jobs.sounds[order[k].second];
                job.result = analyseSound(resolve(job.name).string(), job.name, job.looped, defaultStreamThresholdBytes);
            } else {
                PictureJob& job = jobs.pictures[k - order.size()];
                std::string problem;
                const std::optional<std::string> bytes = readBytes(resolve(job.name), pictureFileLimit, problem);
                if (!bytes)
                    job.problem = problem;
                else if (std::string why = jpegProblem(*bytes); !why.empty())
                    job.problem = "is not a JPEG picture (libjpeg: " + why + ")";
            }
            finished();
        }
    };
    // A setting of 0 means as many as the hardware runs at once; the library may answer 0 when it
    // cannot tell, hence at least 1.
    unsigned threads = settings.threads ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
    // More threads than jobs would have nothing to do. The inner minimum of 1 keeps the count
    // above zero when there are no jobs.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(total, 1)));
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread does a share of the work itself.
    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    // Must finish before any result is read: the finding passes take no lock.
    for (std::thread& helper : helpers)
        helper.join();
}

void Checker::pictureFindings(AmbienceWork& work)
{
    for (const PictureLine& picture : work.pictures) {
        const PictureJob& job = jobs.pictures[picture.job];
        if (!job.problem.empty())
            add(work.descriptionFindings, work.report.descriptionPath, picture.line, Severity::Error,
                "picture " + shown(job.name) + " " + job.problem + ": the ambience shows no picture");
    }
}

void Checker::soundFindings(AmbienceWork& work)
{
    using Outcome = SoundAnalysis::Outcome;
    for (const SoundLine& sound : work.sounds) {
        // Shared by all lines naming the file, so each of them gets its own finding from the one
        // analysis.
        const SoundAnalysis& a = jobs.sounds[sound.job].result;
        const std::string name = shown(jobs.sounds[sound.job].name);
        auto report = [&](Severity severity, std::string message) {
            add(work.descriptionFindings, work.report.descriptionPath, sound.line, severity, std::move(message));
        };
        const std::string silent = ": its voice stays silent";
        // Every failed outcome continues with the next line; what follows the switch can count on
        // a decoded sound.
        switch (a.outcome) {
        case Outcome::UnknownType:
            report(Severity::Error, "sound " + inQuotes(name) + " is of unknown type " + inQuotes(a.detail) +
                                        " (the player reads names ending in " + readableSoundNames + ")" + silent);
            continue;
        case Outcome::Missing:
            report(Severity::Error, "sound " + name + " is missing" + silent);
            continue;
        case Outcome::Folder:
            report(Severity::Error, "sound " + name + " is a folder" + silent);
            continue;
        case Outcome::NotRegular:
            report(Severity::Error, "sound " + name + " is not a regular file: the player may wait on it forever");
            continue;
        case Outcome::Unreadable:
            report(Severity::Error, "sound " + name + " cannot be read (" + a.detail + ")" + silent);
            continue;
        case Outcome::Empty:
            report(Severity::Error, "sound " + name + " is empty" + silent);
            continue;
        case Outcome::Undecodable:
            report(Severity::Error, "sound " + name + " cannot be played: " + a.detail + silent);
            continue;
        case Outcome::Decoded:
            break;
        }

        if (!a.links.empty() && a.links.front().channels > 2)
            report(Severity::Error, "sound " + name + " has " + std::to_string(a.links.front().channels) +
                                        " channels: the player mixes them down to stereo");
        // Looks for the first stream whose format differs from the opening one; a chain of like
        // streams is not reported.
        const auto other = std::find_if(a.links.begin(), a.links.end(),
                                        [&](const OggLink& link) { return link != a.links.front(); });
        if (other != a.links.end()) {
            auto format = [](const OggLink& link) {
                return std::to_string(link.rate) + " Hz " + std::to_string(link.channels) + "-channel";
            };
            report(Severity::Error, "sound " + name + " chains streams of different formats (" +
                                        format(a.links.front()) + ", then " + format(*other) +
                                        "): the player converts the later ones to the first one's");
        }
        // Ten milliseconds spare for a conversion's rounding; a lost page
        // costs far more.
        const bool endsEarly = a.claimedSeconds > 0.0 && a.seconds < a.claimedSeconds - 0.01;
        // At most one of these three is reported. A cut-off stream often decodes short as well, so
        // it is asked first. For the second, a claim of 10.00 s passes at 9.995 s and is reported
        // at 9.98 s; with no claim it cannot apply.
        if (!a.endsStream) {
            report(Severity::Error, "sound " + name + " is cut off (its stream has no last page): the player plays "
                                    "only the first " + decimal(a.seconds, 2) + " s");
        } else if (endsEarly) {
            report(Severity::Error, "sound " + name + " decodes to " + decimal(a.seconds, 2) + " s of the " +
                                        decimal(a.claimedSeconds, 2) +
                                        " s its pages claim (a damaged page): the player plays only what decodes");
        } else if (a.decodedBytes == 0) {
            report(Severity::Error, "sound " + name + " holds no audio" + silent);
        }

        // Depends on this line's own looping flag: another line playing the same file once gets no
        // warning about the seam.
        if (sound.looping && a.seamStep > a.usualStep)
            report(Severity::Warning, "looping sound " + name + " steps " + std::to_string(a.seamStep) +
                                          " from its last sample back to its first, where 99.9% of its own steps "
                                          "are at most " +
                                          std::to_string(a.usualStep) + ": a click every cycle");
        if (a.fullScaleSamples > 0)
            report(Severity::Warning, "sound " + name + " has " + std::to_string(a.fullScaleSamples) +
                                          " sample(s) at full scale, the first at " +
                                          decimal(a.firstFullScaleSeconds, 2) + " s: it clips");
    }
    // Adds up by line, not by file: two lines naming one file count its bytes and its decoding
    // time twice.
    for (const SoundLine& sound : work.sounds) {
        const SoundAnalysis& a = jobs.sounds[sound.job].result;
        if (a.outcome == SoundAnalysis::Outcome::Decoded) {
            work.report.decodedBytes += a.decodedBytes;
            work.report.decodeSeconds += a.decodeSeconds;
        }
    }
}

void Checker::groupFindings(AmbienceWork& work)
{
    // As the player weighs them: a group it reads as 2 counts as 2.
    const SoundLine* firstOf[3] = {nullptr, nullptr, nullptr};
    for (const SoundLine& sound : work.sounds) {
        const int group = sound.mixGroup;
        // The range test guards the array index. One-shots count here, and so do sounds whose
        // files could not be read.
        if (group >= 0 && group <= 2 && !firstOf[group])
            firstOf[group] = &sound;
    }
    for (int group = 1; group <= 2; ++group) {
        // Swaps 1 and 2. An ambience with groups 0 and 2 only is warned at its first group 2 line
        // that nothing plays below the middle.
        const int other = 3 - group;
        if (!firstOf[group] || firstOf[other])
            continue;
        const std::string when = group == 1 ? "above the middle of Activity" : "below the middle of Activity";
        add(work.descriptionFindings, work.report.descriptionPath, firstOf[group]->line, Severity::Warning,
            "mix group " + std::to_string(group) + " sound(s) but none of group " + std::to_string(other) +
                ": " + when + " they are silent and nothing takes their place");
    }
}

// Sound that sums many independent noise-like layers is close to Gaussian
// noise, whose peaks reach some 5.6 times its RMS level (15 dB) within
// minutes. A mix whose RMS level passes this therefore reaches full scale.
constexpr double likelyClippingRmsDb = -15.0;

void Checker::mixFindings(AmbienceWork& work)
{
    // The loudest settings: master and intensity full, which give every
    // looping sound of group 0 its full gain, and Activity at one end, which
    // gives group 1 (at 0) or group 2 (at 100) theirs.
    struct Side {
        int group;
        const char* activity;
        // Counts lines, so a file on two lines makes two loops.
        std::size_t loops = 0;
        double meanSquare[2] = {0.0, 0.0}; // of the output's left and right channels
        double peaks = 0.0;                // the most the loops can add up to
    };
    // Group 0 plays at either end, so its sounds enter both sums.
    Side sides[] = {{1, "0"}, {2, "100"}};
    for (Side& side : sides) {
        // Lines of the same file start together and play in step: their
        // samples add up, not only their power.
        std::map<std::size_t, std::size_t> linesOfFile;
        for (const SoundLine& sound : work.sounds) {
            const SoundAnalysis& a = jobs.sounds[sound.job].result;
            const int group = sound.mixGroup;
            // Leaves out one-shots, sounds with no measured level and the group that this end of
            // Activity silences.
            if (sound.oneShot || a.outcome != SoundAnalysis::Outcome::Decoded || a.channelRms.empty() ||
                (group != 0 && group != side.group))
                continue;
            ++linesOfFile[sound.job];
            ++side.loops;
        }
        for (const auto& [job, lines] : linesOfFile) {
            const SoundAnalysis& a = jobs.sounds[job].result;
            const double copies = static_cast<double>(lines);
            for (int c = 0; c < 2; ++c) {
                // A mono sound stands in the middle, at -3 dB on each side.
                const double rms = a.channelRms.size() == 1 ? a.channelRms[0] * std::sqrt(0.5) : a.channelRms[c];
                // Equal samples double the amplitude, so two lines of one file give four times its
                // power (6 dB more), while two different files of equal level give only twice (3
                // dB more).
                side.meanSquare[c] += copies * copies * rms * rms;
            }
            const double peak = *std::max_element(a.channelPeak.begin(), a.channelPeak.end());
            // Peaks add as amplitudes, as if all fell on the same instant, which makes the sum an
            // upper bound.
            side.peaks += copies * (a.channelPeak.size() == 1 ? peak * std::sqrt(0.5) : peak);
        }
    }
    // The floor turns silence into -200 dB; the logarithm of 0 would be minus infinity.
    auto levelDb = [](const Side& side, int c) { return 10.0 * std::log10(std::max(side.meanSquare[c], 1e-20)); };
    auto loudness = [&](const Side& side) { return std::max(levelDb(side, 0), levelDb(side, 1)); };
    // On a tie the first side is taken, with Activity at 0.
    const Side& loudest = loudness(sides[1]) > loudness(sides[0]) ? sides[1] : sides[0];
    // Both tests must point to clipping. Peaks of 0.4 and 0.5 add up to 0.9 and cannot reach full
    // scale at all. A mean square of 0.04 is about -14 dB, above the limit, and is reported if the
    // peaks reach 1.0.
    if (loudest.peaks < 1.0 || loudness(loudest) <= likelyClippingRmsDb)
        return;
    // Names the louder channel, or the left one when both are equal.
    const int channel = levelDb(loudest, 1) > levelDb(loudest, 0) ? 1 : 0;
    add(work.descriptionFindings, work.report.descriptionPath, 0, Severity::Warning,
        "with Activity at " + std::string(loudest.activity) + " and the other sliders full, its " +
            std::to_string(loudest.loops) + " looping sound(s) of groups 0 and " + std::to_string(loudest.group) +
            " add up to " + decimal(levelDb(loudest, channel), 1) + " dBFS RMS in the " +
            (channel == 0 ? "left" : "right") + " channel, and noise peaks some " +
            decimal(-likelyClippingRmsDb, 0) + " dB above its RMS level: the mix likely clips");
}

void Checker::voiceFindings(AmbienceWork& work, std::size_t voices)
{
    const std::size_t count = work.report.soundCount;
    // Compares all sound lines, empty ones included, with the voices counted in run.
    if (count <= voices)
        return;
    add(work.descriptionFindings, work.report.descriptionPath, work.soundLineNumbers.at(voices), Severity::Error,
        "sound line " + std::to_string(voices + 1) + " of " + std::to_string(count) + ", and the device gives " +
            std::to_string(voices) + " voices: this one and the " + std::to_string(count - voices - 1) +
            " after it stay silent");
}

} // namespace

// Each call uses a fresh checker and returns only when its threads have ended. Faults in the files
// become findings; having no audio device throws instead.
InstallationReport checkInstallation(const fs::path& folder, const CheckSettings& settings)
{
    return Checker(folder, settings).run();
}
