// nordavel-host: loads NORDAVEL.vst3 through its VST3 factory, as a host
// does, and describes, renders, saves and restores it, or runs a LEARN in its
// editor. Output is "key: value" lines on stdout.

#include "Commands.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace
{

const char* const usage = R"(usage: nordavel-host <command> <path/to/NORDAVEL.vst3> [options]

commands:
  describe   identity, VST3 class IDs, buses, accepted layouts, parameters
  render     play a WAV file or a test tone through the plug-in, write the result
  state      save the plug-in's state and restore it into a fresh instance
  learn      open the editor, press LEARN, play, finish the learn (needs a display)
  look       open the editor, point at a control, check the texts it shows (needs a display)

render and learn:
  --in FILE.wav          programme to play (mono or stereo); default a test tone
  --seconds S --rate HZ --channels 1|2 --freq HZ --level DBFS
                         the test tone (default 3 s, 48000 Hz, 2, 1000 Hz, -18 dBFS)
  --set NAME=VALUE       set a parameter before playing, in its own units
                         (repeatable: --set trim=6 --set phase=1 --set bypass=1)
  --block N              block size (default 512)
  --stopped-blocks N     silent blocks with the transport stopped after the programme (default 16)
  --out FILE.wav         write the output (32-bit float), same length as the programme
  --input-out FILE.wav   write the programme that was played
learn only:
  --finish click|stop      finish by pressing LEARN again (default) or by stopping the transport
  --settle-ms MS           message-loop time before reading the result (default 600)
  --replay                 play the programme again through the learned trim (replay.* levels)
learn and look:
  --expect PLACE=TEXT      check that the window shows TEXT at PLACE (learnStatusLine1,
                           learnStatusLine2, infoBar): "label.PLACE: TEXT" when it does
look only:
  --hover PLACE            rest the pointer on a control (knobTrim, btnLearn, btnPhase, meterIn, meterOut)
state:
  --set NAME=VALUE       set before saving
  --save FILE            also write the host's chunk to FILE
  --load FILE            restore a chunk from FILE instead of saving one
  --change NAME=VALUE    set on the fresh instance before restoring
  --component-out FILE   write the plug-in's own chunk (the component state) to FILE

exit codes: 0 ok, 1 bad command line, 2 plug-in failure, 3 not possible here
)";

} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray words;

   #if JUCE_WINDOWS
    // argv is in the ANSI code page, which cannot hold every help text.
    juce::ignoreUnused (argc, argv);
    int count = 0;

    if (auto* wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            words.add (juce::String (wide[i]));

        LocalFree (wide);
    }
   #else
    for (int i = 1; i < argc; ++i)
        words.add (juce::String::fromUTF8 (argv[i]));
   #endif

    nordavelhost::CommandLine commandLine;
    juce::String error;

    if (! commandLine.parse (words, error) || commandLine.command.isEmpty() || commandLine.has ("help"))
    {
        if (error.isNotEmpty())
            std::cerr << "error: " << error << "\n";

        std::cerr << usage;
        return commandLine.has ("help") ? nordavelhost::exitOk : nordavelhost::exitUsage;
    }

    if (commandLine.bundlePath.isEmpty())
    {
        std::cerr << "error: no plug-in bundle given\n" << usage;
        return nordavelhost::exitUsage;
    }

    // Everything runs on this thread, which is JUCE's message thread.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto& command = commandLine.command;

    if (command == "describe")  return nordavelhost::runDescribe (commandLine);
    if (command == "render")    return nordavelhost::runRender (commandLine);
    if (command == "state")     return nordavelhost::runState (commandLine);
    if (command == "learn")     return nordavelhost::runLearn (commandLine);
    if (command == "look")      return nordavelhost::runLook (commandLine);

    std::cerr << "error: unknown command '" << command << "'\n" << usage;
    return nordavelhost::exitUsage;
}
