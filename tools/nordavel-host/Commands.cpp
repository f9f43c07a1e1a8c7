#include "Commands.h"

#include "ModuleFactory.h"
#include "PluginHost.h"
#include "PluginWindow.h"
#include "ScreenAccess.h"
#include "TestSignal.h"

#include <functional>
#include <iostream>

namespace nordavelhost
{

namespace
{

// The failure as an "error" line on stdout, where the caller parses.
int fail (int code, const juce::String& message)
{
    report ("error", message);
    return code;
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::String yesNo (bool b)
{
    return b ? "yes" : "no";
}

// Two decimals, without a "-0.00" for a hair below zero.
juce::String decibels (double value)
{
    return juce::String (std::abs (value) < 0.005 ? 0.0 : value, 2);
}

//==============================================================================
// Options shared by the commands that play audio.
struct PlayOptions
{
    ToneSettings tone;
    Programme programme;
    int blockSize = 512;
    int stoppedBlocks = 16;
    std::vector<Setting> settings;
};

const juce::StringArray playOptionKeys { "in", "out", "input-out", "set", "channels", "seconds",
                                         "rate", "freq", "level", "block", "stopped-blocks" };

bool readPlayOptions (const CommandLine& cl, PlayOptions& options, juce::String& error)
{
    auto& tone = options.tone;
    double channels = 2, block = 512, stopped = 16;

    if (! cl.getNumber ("rate", tone.sampleRate, tone.sampleRate, error)
        || ! cl.getNumber ("seconds", tone.seconds, tone.seconds, error)
        || ! cl.getNumber ("freq", tone.frequency, tone.frequency, error)
        || ! cl.getNumber ("level", tone.levelDbfs, tone.levelDbfs, error)
        || ! cl.getNumber ("channels", channels, channels, error)
        || ! cl.getNumber ("block", block, block, error)
        || ! cl.getNumber ("stopped-blocks", stopped, stopped, error)
        || ! cl.getSettings ("set", options.settings, error))
        return false;

    if (! std::equal_to<> {} (channels, 1.0) && ! std::equal_to<> {} (channels, 2.0))
    {
        error = "--channels must be 1 or 2";
        return false;
    }

    if (block < 1 || stopped < 0 || tone.sampleRate <= 0 || tone.seconds < 0)
    {
        error = "--block, --stopped-blocks, --rate and --seconds must be positive";
        return false;
    }

    tone.numChannels = (int) channels;
    options.blockSize = (int) block;
    options.stoppedBlocks = (int) stopped;
    return true;
}

// The WAV file given with --in, or the test tone.
bool loadProgramme (const CommandLine& cl, PlayOptions& options, juce::String& error)
{
    if (cl.has ("in"))
        return readWav (juce::File::getCurrentWorkingDirectory().getChildFile (cl.get ("in")), options.programme, error);

    options.programme = makeTone (options.tone);
    return true;
}

// Creates an instance for the programme's rate and channels, applies the
// settings and prepares it with the play head.
std::unique_ptr<juce::AudioPluginInstance> preparePlugin (PluginHost& host, const CommandLine& cl,
                                                          const PlayOptions& options, TransportPlayHead& playHead,
                                                          juce::String& error)
{
    if (! host.load (juce::File::getCurrentWorkingDirectory().getChildFile (cl.bundlePath), error))
        return nullptr;

    const auto rate = options.programme.sampleRate;
    auto instance = host.createInstance (rate, options.blockSize, error);

    if (instance == nullptr)
        return nullptr;

    const auto channels = options.programme.audio.getNumChannels();

    if (! setMainLayout (*instance, channels))
    {
        error = "the plug-in refuses the " + juce::String (channels == 1 ? "mono" : "stereo") + " layout";
        return nullptr;
    }

    if (! applySettings (*instance, options.settings, "set", error))
        return nullptr;

    instance->setPlayHead (&playHead);
    instance->prepareToPlay (rate, options.blockSize);
    return instance;
}

// Feeds the programme block by block with the transport playing and returns
// what came out. Message thread; the host has no separate audio thread.
juce::AudioBuffer<float> playProgramme (juce::AudioPluginInstance& instance, TransportPlayHead& playHead,
                                        const PlayOptions& options, const std::function<void (int)>& afterBlock)
{
    const auto& input = options.programme.audio;
    const auto numChannels = input.getNumChannels();
    const auto numSamples = input.getNumSamples();

    juce::AudioBuffer<float> output (numChannels, numSamples);
    juce::AudioBuffer<float> block (numChannels, options.blockSize);
    juce::MidiBuffer midi;

    playHead.setPlaying (true);

    for (int start = 0, index = 0; start < numSamples; start += options.blockSize, ++index)
    {
        const auto n = juce::jmin (options.blockSize, numSamples - start);
        block.setSize (numChannels, n, false, false, true);

        for (int c = 0; c < numChannels; ++c)
            block.copyFrom (c, 0, input, c, start, n);

        instance.processBlock (block, midi);
        midi.clear();
        playHead.advance (n);

        for (int c = 0; c < numChannels; ++c)
            output.copyFrom (c, start, block, c, 0, n);

        if (afterBlock)
            afterBlock (index);
    }

    return output;
}

// Silent blocks with the transport stopped, as a host sends after playback.
void playStoppedBlocks (juce::AudioPluginInstance& instance, TransportPlayHead& playHead,
                        const PlayOptions& options)
{
    juce::AudioBuffer<float> block (options.programme.audio.getNumChannels(), options.blockSize);
    juce::MidiBuffer midi;
    playHead.setPlaying (false);

    for (int i = 0; i < options.stoppedBlocks; ++i)
    {
        block.clear();
        instance.processBlock (block, midi);
        midi.clear();
    }
}

void reportLevels (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    const auto in = levelVu (input);
    const auto out = levelVu (output);
    report ("level.input_vu", decibels (in));
    report ("level.output_vu", decibels (out));
    report ("level.gain_db", decibels (out - in));
    report ("peak.input_dbfs", decibels (peakDbfs (input)));
    report ("peak.output_dbfs", decibels (peakDbfs (output)));
}

bool writeRequestedFiles (const CommandLine& cl, const PlayOptions& options,
                          const juce::AudioBuffer<float>& output, juce::String& error)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto rate = options.programme.sampleRate;

    if (cl.has ("out"))
    {
        const auto file = cwd.getChildFile (cl.get ("out"));

        if (! writeWav (file, output, rate, error))
            return false;

        report ("file.output", file.getFullPathName());
    }

    if (cl.has ("input-out"))
    {
        const auto file = cwd.getChildFile (cl.get ("input-out"));

        if (! writeWav (file, options.programme.audio, rate, error))
            return false;

        report ("file.input", file.getFullPathName());
    }

    return true;
}

//==============================================================================
// The plug-in's chunk inside the host's state: JUCE's host stores the
// component's stream base64-encoded under <IComponent>.
void reportComponentChunk (const juce::MemoryBlock& hostChunk, const CommandLine& cl)
{
    report ("state.host_bytes", juce::String ((juce::int64) hostChunk.getSize()));

    auto xml = juce::AudioProcessor::getXmlFromBinary (hostChunk.getData(), (int) hostChunk.getSize());

    if (xml == nullptr)
    {
        report ("state.host_format", "unknown");
        return;
    }

    report ("state.host_format", xml->getTagName());

    juce::MemoryBlock component;
    auto* element = xml->getChildByName ("IComponent");

    if (element == nullptr || ! component.fromBase64Encoding (element->getAllSubText()))
    {
        report ("state.component_bytes", "0");
        return;
    }

    const auto size = component.getSize();
    const auto* bytes = static_cast<const char*> (component.getData());
    report ("state.component_bytes", juce::String ((juce::int64) size));

    if (size >= 8)
    {
        report ("state.component_magic", juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + 4)));

        const auto textLength = (juce::uint64) juce::ByteOrder::littleEndianInt (bytes + 4);
        report ("state.component_text_length", juce::String ((juce::int64) textLength));

        if (8 + textLength < size)
        {
            report ("state.component_text", juce::String::fromUTF8 (bytes + 8, (int) textLength));
            report ("state.component_terminator", juce::String ((int) (unsigned char) bytes[8 + textLength]));
            report ("state.component_extra_bytes", juce::String ((juce::int64) (size - (8 + textLength + 1))));

            // The framework ends its private section with its identifier.
            const auto extra = size - (9 + textLength);
            juce::String tail;

            for (auto i = size - juce::jmin<size_t> (extra, 15); i < size; ++i)
            {
                const auto ch = (unsigned char) bytes[i];
                tail += (ch >= 32 && ch < 127) ? juce::String::charToString ((juce::juce_wchar) ch) : juce::String (".");
            }

            report ("state.component_extra_tail", tail);
        }
    }

    if (cl.has ("component-out"))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (cl.get ("component-out"));

        if (file.replaceWithData (component.getData(), component.getSize()))
            report ("file.component", file.getFullPathName());
    }
}

} // namespace

//==============================================================================
int runDescribe (const CommandLine& cl)
{
    juce::String error;

    if (! cl.checkKnown ({}, error))
        return fail (exitUsage, error);

    PluginHost host;
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (cl.bundlePath);

    if (! host.load (bundle, error))
        return fail (exitFailure, error);

    const auto& d = host.getDescription();
    report ("plugin.name", d.name);
    report ("plugin.vendor", d.manufacturerName);
    report ("plugin.version", d.version);
    report ("plugin.category", d.category);
    report ("plugin.format", d.pluginFormatName);
    report ("plugin.is_instrument", yesNo (d.isInstrument));

    ModuleFactoryInfo factory;

    if (! readModuleFactory (findModuleBinary (bundle), factory, error))
        return fail (exitFailure, error);

    VersionResource version;

    if (readVersionResource (findModuleBinary (bundle).getFullPathName().toWideCharPointer(), version))
    {
        report ("module.file_version", version.fileVersion);
        report ("module.product_version", version.productVersion);
        report ("module.fixed_file_version", version.fixedFileVersion);
        report ("module.fixed_product_version", version.fixedProductVersion);
    }

    report ("factory.vendor", factory.vendor);
    report ("factory.url", factory.url);
    report ("factory.email", factory.email);
    report ("factory.classes", juce::String ((int) factory.classes.size()));

    for (size_t i = 0; i < factory.classes.size(); ++i)
    {
        const auto& c = factory.classes[i];
        const auto prefix = "class." + juce::String ((int) i);
        report (prefix + ".category", c.category);
        report (prefix + ".name", c.name);
        report (prefix + ".cid", c.classId);

        if (c.hasInfo2)
        {
            report (prefix + ".vendor", c.vendor);
            report (prefix + ".version", c.version);
            report (prefix + ".subcategories", c.subCategories);
            report (prefix + ".sdk", c.sdkVersion);
        }

        if (c.category == "Audio Module Class")
            report ("class_id.component", c.classId);
        else if (c.category == "Component Controller Class")
            report ("class_id.controller", c.classId);
    }

    auto instance = host.createInstance (48000.0, 512, error);

    if (instance == nullptr)
        return fail (exitFailure, error);

    report ("processor.name", instance->getName());
    report ("processor.accepts_midi", yesNo (instance->acceptsMidi()));
    report ("processor.produces_midi", yesNo (instance->producesMidi()));
    report ("processor.has_editor", yesNo (instance->hasEditor()));
    report ("processor.tail_seconds", juce::String (instance->getTailLengthSeconds()));
    report ("processor.programs", juce::String (instance->getNumPrograms()));

    for (auto isInput : { true, false })
    {
        const juce::String prefix = isInput ? "bus.input" : "bus.output";
        report (prefix + ".count", juce::String (instance->getBusCount (isInput)));

        for (int i = 0; i < instance->getBusCount (isInput); ++i)
        {
            auto* bus = instance->getBus (isInput, i);
            report (prefix + "." + juce::String (i) + ".name", bus->getName());
            report (prefix + "." + juce::String (i) + ".default", layoutName (bus->getDefaultLayout()));
            report (prefix + "." + juce::String (i) + ".enabled_by_default", yesNo (bus->isEnabledByDefault()));
        }
    }

    using Set = juce::AudioChannelSet;
    const std::pair<Set, Set> proposals[] = {
        { Set::mono(), Set::mono() },     { Set::stereo(), Set::stereo() },
        { Set::mono(), Set::stereo() },   { Set::stereo(), Set::mono() },
        { Set::createLCR(), Set::createLCR() }, { Set::quadraphonic(), Set::quadraphonic() }
    };

    for (auto& [in, out] : proposals)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        const auto accepted = instance->checkBusesLayoutSupported (layout);
        report ("layout." + layoutName (in) + "/" + layoutName (out), accepted ? "accepted" : "refused");
    }

    const auto& params = instance->getParameters();
    report ("param.count", juce::String (params.size()));

    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = params[i];
        const auto prefix = "param." + juce::String (i);
        report (prefix + ".name", p->getName (256));
        report (prefix + ".label", p->getLabel());
        report (prefix + ".min", p->getText (0.0f, 256));
        report (prefix + ".max", p->getText (1.0f, 256));
        report (prefix + ".default", p->getText (p->getDefaultValue(), 256));
        report (prefix + ".default_normalised", juce::String (p->getDefaultValue(), 6));
        report (prefix + ".steps", juce::String (p->getNumSteps()));
        report (prefix + ".discrete", yesNo (p->isDiscrete()));
        report (prefix + ".automatable", yesNo (p->isAutomatable()));
        report (prefix + ".bypass", yesNo (p == instance->getBypassParameter()));
    }

    return exitOk;
}

//==============================================================================
int runRender (const CommandLine& cl)
{
    juce::String error;
    PlayOptions options;

    if (! cl.checkKnown (playOptionKeys, error) || ! readPlayOptions (cl, options, error))
        return fail (exitUsage, error);

    if (! loadProgramme (cl, options, error))
        return fail (exitFailure, error);

    PluginHost host;
    TransportPlayHead playHead (options.programme.sampleRate);
    auto instance = preparePlugin (host, cl, options, playHead, error);

    if (instance == nullptr)
        return fail (exitFailure, error);

    const auto output = playProgramme (*instance, playHead, options, {});
    playStoppedBlocks (*instance, playHead, options);
    instance->releaseResources();

    report ("render.sample_rate", juce::String (options.programme.sampleRate));
    report ("render.channels", juce::String (output.getNumChannels()));
    report ("render.samples", juce::String (output.getNumSamples()));
    report ("render.block_size", juce::String (options.blockSize));
    report ("render.stopped_blocks", juce::String (options.stoppedBlocks));
    reportLevels (options.programme.audio, output);

    if (! writeRequestedFiles (cl, options, output, error))
        return fail (exitFailure, error);

    return exitOk;
}

//==============================================================================
int runState (const CommandLine& cl)
{
    juce::String error;
    std::vector<Setting> settings, changes;

    if (! cl.checkKnown ({ "set", "change", "save", "load", "component-out" }, error)
        || ! cl.getSettings ("set", settings, error)
        || ! cl.getSettings ("change", changes, error))
        return fail (exitUsage, error);

    if (cl.has ("load") && (cl.has ("save") || ! settings.empty()))
        return fail (exitUsage, "--load restores a saved state; it takes no --save or --set");

    PluginHost host;
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (! host.load (cwd.getChildFile (cl.bundlePath), error))
        return fail (exitFailure, error);

    juce::MemoryBlock chunk;

    if (cl.has ("load"))
    {
        if (! cwd.getChildFile (cl.get ("load")).loadFileAsData (chunk))
            return fail (exitFailure, "cannot read " + cl.get ("load"));
    }
    else
    {
        auto source = host.createInstance (48000.0, 512, error);

        if (source == nullptr || ! applySettings (*source, settings, "set", error))
            return fail (exitFailure, error);

        reportParameterValues (*source, "saved");
        source->getStateInformation (chunk);

        if (cl.has ("save"))
        {
            const auto file = cwd.getChildFile (cl.get ("save"));

            if (! file.replaceWithData (chunk.getData(), chunk.getSize()))
                return fail (exitFailure, "cannot write " + file.getFullPathName());

            report ("file.state", file.getFullPathName());
        }
    }

    reportComponentChunk (chunk, cl);

    // A fresh instance, possibly moved away from the saved values first, so a
    // restore that does nothing cannot pass for one that works.
    auto target = host.createInstance (48000.0, 512, error);

    if (target == nullptr || ! applySettings (*target, changes, "changed", error))
        return fail (exitFailure, error);

    target->setStateInformation (chunk.getData(), (int) chunk.getSize());
    reportParameterValues (*target, "restored");
    return exitOk;
}

//==============================================================================
namespace
{

// "--expect ID=TEXT": a text that the window should show at a place.
bool readExpectations (const CommandLine& cl, std::vector<Setting>& expected, juce::String& error)
{
    for (auto& item : cl.getAll ("expect"))
    {
        const auto id = item.upToFirstOccurrenceOf ("=", false, false);

        if (! item.contains ("=") || ! PluginWindow::isKnownPlace (id))
        {
            error = "--expect takes PLACE=TEXT with a text place of the window, not '" + item + "'";
            return false;
        }

        expected.push_back ({ id, item.fromFirstOccurrenceOf ("=", false, false) });
    }

    return true;
}

// "label.<ID>: <TEXT>" when the window shows the text there, else what it does not show.
bool reportExpectations (PluginWindow& window, const std::vector<Setting>& expected, juce::String& error)
{
    for (auto& e : expected)
    {
        int mismatched = 0;
        const auto shown = window.shows (e.name, e.value, mismatched, error);

        if (error.isNotEmpty())
            return false;

        report ("label." + e.name, shown ? e.value : "(not \"" + e.value + "\")");
        report ("label." + e.name + ".mismatched_pixels", juce::String (mismatched));
    }

    return true;
}

// The pointer and the screen are shared by every nordavel-host on a display
// (parallel tests): one window at a time.
juce::String displayLockName()
{
    return "nordavel-host-pointer-" + juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).removeCharacters (":.");
}

bool haveDisplay()
{
   #if JUCE_LINUX || JUCE_BSD
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
   #else
    return true;
   #endif
}

} // namespace

int runLearn (const CommandLine& cl)
{
    juce::String error;
    PlayOptions options;
    std::vector<Setting> expected;

    auto keys = playOptionKeys;
    keys.addArray ({ "finish", "settle-ms", "replay", "expect" });

    if (! cl.checkKnown (keys, error) || ! readPlayOptions (cl, options, error) || ! readExpectations (cl, expected, error))
        return fail (exitUsage, error);

    if (! loadProgramme (cl, options, error))
        return fail (exitFailure, error);

    const auto finishMode = cl.get ("finish", "click");
    double settleMs = 600;

    if ((finishMode != "click" && finishMode != "stop") || ! cl.getNumber ("settle-ms", settleMs, settleMs, error))
        return fail (exitUsage, error.isNotEmpty() ? error : "--finish is click or stop");

    if (! haveDisplay())
        return fail (exitUnavailable, "learn needs an X display (DISPLAY is not set)");

    juce::InterProcessLock displayLock (displayLockName());

    if (! displayLock.enter (60000))
        return fail (exitUnavailable, "another nordavel-host holds the display");

    const WindowManagerAtoms atoms;
    PluginHost host;
    TransportPlayHead playHead (options.programme.sampleRate);
    auto instance = preparePlugin (host, cl, options, playHead, error);

    if (instance == nullptr)
        return fail (exitFailure, error);

    PluginWindow window;

    if (! window.open (*instance, error))
        return fail (exitUnavailable, error);

    report ("editor.size", juce::String (window.getEditor()->getWidth()) + "x" + juce::String (window.getEditor()->getHeight()));

    auto click = [&] (const juce::String& when)
    {
        if (! window.click ("btnLearn", error))
            return false;

        report ("learn.click." + when, "pointer");
        return true;
    };

    if (! click ("start"))
        return fail (exitFailure, "cannot press LEARN: " + error);

    // Give the editor's timer its turn now and then, as a host's UI would.
    const auto output = playProgramme (*instance, playHead, options, [] (int block)
    {
        if (block % 8 == 7)
            pump (1);
    });

    if (finishMode == "click" && ! click ("finish"))
        return fail (exitFailure, "cannot press LEARN: " + error);

    playStoppedBlocks (*instance, playHead, options);
    pump ((int) settleMs);

    reportLevels (options.programme.audio, output);

    if (auto* trim = findParameter (*instance, "TRIM"))
    {
        report ("learn.trim", parameterText (*trim));
        report ("learn.trim.normalised", juce::String (trim->getValue(), 6));
    }

    if (! reportExpectations (window, expected, error))
        return fail (exitFailure, error);

    // The programme once more, now through the learned trim.
    if (cl.has ("replay"))
    {
        const auto replayed = playProgramme (*instance, playHead, options, {});
        playStoppedBlocks (*instance, playHead, options);
        report ("replay.level.output_vu", decibels (levelVu (replayed)));
        report ("replay.peak.output_dbfs", decibels (peakDbfs (replayed)));
    }

    if (! writeRequestedFiles (cl, options, output, error))
        return fail (exitFailure, error);

    window.close();
    instance->releaseResources();
    return exitOk;
}

//==============================================================================
int runLook (const CommandLine& cl)
{
    juce::String error;
    std::vector<Setting> expected;

    if (! cl.checkKnown ({ "hover", "settle-ms", "expect" }, error) || ! readExpectations (cl, expected, error))
        return fail (exitUsage, error);

    double settleMs = 300;

    if (! cl.getNumber ("settle-ms", settleMs, settleMs, error))
        return fail (exitUsage, error);

    if (cl.has ("hover") && ! PluginWindow::isKnownPlace (cl.get ("hover")))
        return fail (exitUsage, "--hover takes a place of the window, not '" + cl.get ("hover") + "'");

    if (! haveDisplay())
        return fail (exitUnavailable, "look needs an X display (DISPLAY is not set)");

    juce::InterProcessLock displayLock (displayLockName());

    if (! displayLock.enter (60000))
        return fail (exitUnavailable, "another nordavel-host holds the display");

    const WindowManagerAtoms atoms;
    PluginHost host;

    if (! host.load (juce::File::getCurrentWorkingDirectory().getChildFile (cl.bundlePath), error))
        return fail (exitFailure, error);

    auto instance = host.createInstance (48000.0, 512, error);

    if (instance == nullptr)
        return fail (exitFailure, error);

    PluginWindow window;

    if (! window.open (*instance, error))
        return fail (exitUnavailable, error);

    if (cl.has ("hover"))
    {
        if (! window.hover (cl.get ("hover"), error))
            return fail (exitFailure, "cannot point at " + cl.get ("hover") + ": " + error);

        report ("look.hover", cl.get ("hover"));
    }

    pump ((int) settleMs);

    if (! reportExpectations (window, expected, error))
        return fail (exitFailure, error);

    window.close();
    return exitOk;
}

} // namespace nordavelhost
