#include "NordavelEditor.h"

#include <benchmark/benchmark.h>

#include <chrono>

// One status tick of the window with the repaint it asks for, drawn in
// software at 720 x 480: the window's work per 33 ms tick.
namespace
{
void tickAndRepaint (benchmark::State& state, bool wholeWindow)
{
    NordavelProcessor processor;
    NordavelEditor editor (processor);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    // Moving levels, a learn running: every tick changes what it shows.
    processor.toggleLearn();
    float level = -30.0f;

    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
    {
        level = level > 3.0f ? -30.0f : level + 0.7f;
        processor.inputLevelVu = level;
        processor.outputLevelVu = level - 6.0f;
        processor.inputClip = level > 0.0f;

        editor.timerCallback();

        juce::Graphics g (image);

        // The tick invalidates the LEVEL panel; the framework clips to it.
        if (! wholeWindow)
            g.reduceClipRegion (NordavelEditor::levelPanelArea);

        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (76, 300));
    }

    // Share of the 33 ms tick period that one tick and its repaint take.
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["percent_of_tick"] = elapsed.count() / (double) state.iterations() / NordavelEditor::tickMs * 100.0;
}

void BM_TickWithLevelPanelRepaint (benchmark::State& state) { tickAndRepaint (state, false); }
void BM_TickWithWholeWindowRepaint (benchmark::State& state) { tickAndRepaint (state, true); }
} // namespace

BENCHMARK (BM_TickWithLevelPanelRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TickWithWholeWindowRepaint)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
