// SPDX-License-Identifier: GPL-3.0-or-later
#include "render_session.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "audio/engine.h"
#include "catalogue/ambience.h"
#include "catalogue/file_bytes.h"
#include "catalogue/shown_text.h"
#include "interruption.h"
#include "output_file.h"
#include "progress.h"
#include "write_behind.h"

namespace {

void say(std::FILE* out, const std::string& text)
{
    std::fprintf(out, "quenvale-render: %s\n", text.c_str());
    std::fflush(out);
}

// A name from the installation or the command line as a message shows it:
// quoted, cut short when long, its control characters escaped.
std::string quoted(const std::string& name) { return quotedForTerminal(name); }

// The engine's reports: load progress goes to the progress bar, the sounds
// that cannot be played are kept for one line each once the load is done;
// the status texts are the window's and have no place here.
class LoadReport : public EngineListener {
public:
    explicit LoadReport(ProgressBar& bar) : bar(bar) {}
    void showStatus(const char*) override {}
    void showProgress(std::size_t loaded, std::size_t total) override { bar.loading(loaded, total); }
    void showSoundProblem(const std::string& path, const char* reason, const std::string& detail) override
    {
        problems.push_back({path, reason + (detail.empty() ? "" : " (" + detail + ")")});
    }

    struct Problem {
        std::string path;  // as the engine opened it
        std::string why;
    };
    std::vector<Problem> problems;

private:
    ProgressBar& bar;
};

// Reports, once per file, every sound whose voice stays silent, by the name
// the description gives it; the render goes on with those voices silent, as
// the player plays them.
void reportSilentVoices(const std::vector<LoadReport::Problem>& problems, const AmbienceDescription& opened,
                        const std::vector<std::string>& writtenNames, std::FILE* out)
{
    std::set<std::string> reported;
    for (const LoadReport::Problem& problem : problems) {
        const std::string& name = [&]() -> const std::string& {
            for (std::size_t i = 0; i < opened.entries.size(); ++i) {
                if (opened.entries[i].fileName == problem.path)
                    return writtenNames[i];
            }
            return problem.path;
        }();
        if (reported.insert(name).second)
            say(out, "cannot load sound " + quoted(name) + ": " + problem.why + "; it stays silent");
    }
}

std::string formatName(OutputFormat format, std::int64_t frames)
{
    switch (format) {
    case OutputFormat::Wav:
        return needsRf64(frames) ? "RF64 WAV" : "WAV";
    case OutputFormat::Flac:
        return "FLAC";
    case OutputFormat::OggVorbis:
        return "Ogg Vorbis";
    }
    return "";
}

} // namespace

std::optional<std::size_t> findAmbience(const CatalogueLists& catalogue, const std::string& ambience)
{
    for (std::size_t i = 0; i < catalogue.names.size(); ++i)
        if (catalogue.names[i] == ambience)
            return i;
    if (ambience.empty() || ambience.size() > 9 ||
        ambience.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::size_t index = std::stoul(ambience);
    if (index < catalogue.names.size())
        return index;
    return std::nullopt;
}

std::string installationPath(const std::filesystem::path& folder, const std::string& relative)
{
    if (folder.empty() || relative.empty() || relative.front() == '/')
        return relative;
    return (folder / relative).string();
}

std::uint32_t clockSeed()
{
    const auto ticks = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

int renderSession(const RenderOptions& options, const RenderEnvironment& environment)
{
    std::FILE* out = environment.messages;
    auto interrupted = [&] { return environment.interruption ? *environment.interruption : 0; };

    const std::optional<OutputFormat> format = outputFormatFor(options.output);
    if (!format) {
        say(out, "cannot tell the format of " + quotedPathForTerminal(options.output) +
                     " from its extension (.wav, .flac or .ogg)");
        return renderBadUsage;
    }
    // What a signal that ends the render says, from here on.
    setInterruptedMessage(std::string(environment.showProgress ? "\r\033[K" : "") + "quenvale-render: interrupted; " +
                          quotedPathForTerminal(options.output) + " not written");
    std::string error;
    if (!destinationUsable(options.output, options.force, error)) {
        say(out, error);
        return renderBadUsage;
    }

    const std::string cataloguePath = installationPath(environment.installFolder, catalogueListPath);
    const FileReadResult catalogueBytes = readFileBytes(cataloguePath, textFileLimit);
    if (!catalogueBytes.bytes) {
        say(out, "no catalogue: cannot read " + quotedPathForTerminal(cataloguePath) + " (" +
                     fileErrorText(catalogueBytes.error, textFileLimit) + "); run it in an installation folder");
        return renderBadUsage;
    }
    const CatalogueLists catalogue = parseCatalogue(*catalogueBytes.bytes);
    for (const RefusedName& refused : catalogue.refused)
        say(out, terminalText(cataloguePath) + ":" + std::to_string(refused.line) + ": a display name of " +
                     std::to_string(refused.bytes) + " bytes, longer than " + std::to_string(longestDisplayName) +
                     ": the ambience is left out");
    if (catalogue.beyondMost > 0)
        say(out, terminalText(cataloguePath) + ":" + std::to_string(catalogue.firstBeyondLine) + ": more than " +
                     std::to_string(mostAmbiences) + " ambiences: the " + std::to_string(catalogue.beyondMost) +
                     " from here on are left out");
    const std::optional<std::size_t> chosen = findAmbience(catalogue, options.ambience);
    if (!chosen) {
        say(out, "no ambience " + quoted(options.ambience) + " in " + terminalText(cataloguePath) + " (" +
                     std::to_string(catalogue.names.size()) +
                     " ambiences: give a display name exactly, or an index from 0)");
        return renderBadUsage;
    }
    const std::string& ambienceName = catalogue.names[*chosen];

    const std::string descriptionPath =
        installationPath(environment.installFolder, std::string(ambienceFolder) + catalogue.files[*chosen]);
    const FileReadResult descriptionBytes = readFileBytes(descriptionPath, textFileLimit);
    if (!descriptionBytes.bytes) {
        say(out, "cannot read the description of " + quoted(ambienceName) + ", " + quotedPathForTerminal(descriptionPath) +
                     " (" + fileErrorText(descriptionBytes.error, textFileLimit) + ")");
        return renderFailed;
    }
    AmbienceDescription description = parseDescription(*descriptionBytes.bytes);
    std::vector<std::string> writtenNames;
    for (SoundEntry& entry : description.entries) {
        writtenNames.push_back(entry.fileName);
        entry.fileName = installationPath(environment.installFolder, entry.fileName);
    }

    const std::int64_t totalFrames = renderFrames(options);
    std::optional<OutputFile> file =
        OutputFile::create(options.output, *format, options.rate, totalFrames, error);
    if (!file) {
        say(out, error);
        return renderBadUsage;
    }

    const std::uint32_t seed = options.seed.value_or(clockSeed());
    // A seed from the clock is the only way to hear this render again.
    if (!options.quiet || !options.seed)
        say(out, "seed " + std::to_string(seed));

    ProgressBar progress(out, environment.showProgress && !options.quiet);
    LoadReport loadReport(progress);
    Engine engine(&loadReport);
    // The window seeds its random source when it is built, before any load.
    engine.random.seed(seed);
    if (!engine.audioDevice.openLoopback(options.rate)) {
        say(out, "OpenAL Soft's loopback device cannot mix at " + std::to_string(options.rate) + " Hz");
        return renderFailed;
    }

    const AmbienceDescription opened = description;
    engine.setAmbience(std::move(description));
    engine.loadAmbience();
    progress.clear();
    reportSilentVoices(loadReport.problems, opened, writtenNames, out);

    // The sliders and boxes as a person would set them once the load is done.
    int intensityPosition = 100;
    int activityPosition = 50;
    if (options.master)
        engine.setMasterVolume(*options.master);
    if (options.intensity) {
        intensityPosition = *options.intensity;
        engine.changeIntensity(intensityPosition, activityPosition);
    }
    if (options.activity) {
        activityPosition = *options.activity;
        engine.changeActivity(intensityPosition, activityPosition);
    }
    if (options.autoIntensity)
        engine.setIntensityAuto(true);
    if (options.autoActivity)
        engine.setActivityAuto(true);

    // The window's timer first fires 100 ms after it starts: each block of
    // 100 ms is mixed, then the tick that follows it runs. The output limiter
    // holds the mix back by its look-ahead: the file leaves out that many
    // frames first (the limiter filling up), and they are mixed at the end.
    const int blockFrames = framesPerTick(options.rate);
    const int delay = engine.audioDevice.outputDelayFrames();
    std::size_t delayLeft = static_cast<std::size_t>(delay);
    // Each block goes to the writer once several ticks are mixed into it:
    // handing one over wakes the writer, and a wake-up for every tick cost
    // the mixing more than converting the block for a WAV file does.
    constexpr int ticksPerBlock = 10;
    WriteBehind output(*file, static_cast<std::size_t>(std::max(ticksPerBlock * blockFrames, delay)));
    const auto write = [&](std::size_t frames) {
        const std::size_t skipped = std::min(delayLeft, frames);
        delayLeft -= skipped;
        return output.write(skipped, frames - skipped, error);
    };
    progress.start();
    for (std::int64_t done = 0; done < totalFrames;) {
        float* const block = output.freeBlock();
        std::size_t filled = 0;
        for (int tick = 0; tick < ticksPerBlock && done < totalFrames; ++tick) {
            if (const int signal = interrupted()) {
                progress.clear();
                say(out, "interrupted; " + quotedPathForTerminal(options.output) + " not written");
                return 128 + signal;
            }
            const int frames = static_cast<int>(std::min<std::int64_t>(blockFrames, totalFrames - done));
            engine.render(block + 2 * filled, frames);
            filled += static_cast<std::size_t>(frames);
            done += frames;
            engine.tick();
            progress.update(done, totalFrames, options.rate);
        }
        if (!write(filled)) {
            progress.clear();
            say(out, error);
            return renderFailed;
        }
    }
    engine.render(output.freeBlock(), delay);
    if (!write(static_cast<std::size_t>(delay)) || !output.finish(error)) {
        progress.clear();
        say(out, error);
        return renderFailed;
    }
    progress.finish(totalFrames, totalFrames, options.rate);
    const double renderSeconds = progress.elapsedSeconds();

    if (const int signal = interrupted()) {
        say(out, "interrupted; " + quotedPathForTerminal(options.output) + " not written");
        return 128 + signal;
    }
    if (!file->commit(options.force, error)) {
        say(out, error);
        return renderFailed;
    }
    if (!options.quiet) {
        char speed[64];
        std::snprintf(speed, sizeof speed, "%.1f s (%.0fx real time)", renderSeconds,
                      renderSeconds > 0.0 ? options.seconds / renderSeconds : 0.0);
        char length[32];
        std::snprintf(length, sizeof length, "%g s", options.seconds);
        say(out, "wrote " + quotedPathForTerminal(options.output) + ": " + length + " of " + quoted(ambienceName) + " as " +
                     formatName(*format, totalFrames) + " at " + std::to_string(options.rate) + " Hz, seed " +
                     std::to_string(seed) + ", in " + speed);
    }
    return renderWritten;
}

int runRenderCommand(const std::vector<std::string>& arguments, const RenderEnvironment& environment,
                     std::FILE* helpOut)
{
    const ParsedArguments parsed = parseArguments(arguments);
    if (!parsed.options) {
        say(environment.messages, parsed.error);
        return renderBadUsage;
    }
    if (parsed.options->help) {
        std::fputs(renderHelpText(), helpOut);
        return renderWritten;
    }
    return renderSession(*parsed.options, environment);
}
