#include "BinaryData.h"
#include "EditorTestSupport.h"
#include "FontAdapter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Live allocations of the whole program, counted by replacing the global
// allocation functions: a window that leaves anything behind after it closes
// shows here in any build, with or without the framework's leak detector.
namespace
{
std::atomic<long> liveAllocations { 0 };

void* allocate (std::size_t size)
{
    if (auto* p = std::malloc (size == 0 ? 1 : size))
    {
        liveAllocations.fetch_add (1, std::memory_order_relaxed);
        return p;
    }

    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p != nullptr)
    {
        liveAllocations.fetch_sub (1, std::memory_order_relaxed);
        std::free (p);
    }
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }

using namespace nordavel::test;

namespace
{
void openAndClose (NordavelProcessor& processor, int openMs = 5)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setTopLeftPosition (4000, 4000);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessages (openMs);
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    pumpMessages (5);
}

// The framework's text caches keep fonts, and through them the typefaces of
// windows already closed, until newer entries push them out: JUCE 8 keeps the
// last 128 glyphs and the last 128 arrangements of each of the four kinds of
// text drawing, a few megabytes of typefaces after hundreds of openings.
// Emptying what can be emptied and pushing the rest out with texts in a
// typeface of the test's own puts the caches in the same state at each
// settling, so a count shows only what the windows themselves left behind.
class TextCaches
{
public:
    void settle() const
    {
        juce::Typeface::clearTypefaceCache();

        juce::Image image (juce::Image::ARGB, 200, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setFont (font);

        for (int i = 0; i < 1000; ++i)
        {
            const auto text = juce::String (i);
            g.drawSingleLineText (text, 0, 20);
            g.drawMultiLineText (text, 0, 20, 200);
            g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 40.0f), juce::Justification::centred, false);
            g.drawFittedText (text, juce::Rectangle<int> (0, 0, 200, 40), juce::Justification::centred, 1);
        }
    }

private:
    const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::JetBrainsMonoRegular_ttf,
                                                                                 BinaryData::JetBrainsMonoRegular_ttfSize);
    const juce::Font font = VexmoorTheme::detail::makeFont (typeface, 13.0f);
};
} // namespace

// A window kept per opening, or a timer, listener or typeface that it leaves
// behind, grows the count by at least one per opening without bound; what the
// framework keeps (its singletons, its bounded caches) does not.
TEST (EditorLifetime, OpeningAndClosingManyTimesLeavesNothingBehind)
{
    NordavelProcessor processor;

    // Fills the framework's singletons and the kit's typeface slots, and
    // paints a window once: whether a short opening gets painted depends on
    // timing, and the first painting loads what the framework keeps for good.
    for (int i = 0; i < 5; ++i)
        openAndClose (processor);

    openAndClose (processor, 300);
    const TextCaches caches;

    // Live allocations after a round of openings, the caches settled.
    constexpr int openings = 50;
    const auto countAfterOpenings = [&]
    {
        for (int i = 0; i < openings; ++i)
            openAndClose (processor);

        caches.settle();
        pumpMessages (50);
        return liveAllocations.load();
    };

    // The first round still sees the framework settle (JUCE 7 frees some of
    // what it built for the warm-up); the second compares like with like.
    const auto first = countAfterOpenings();
    const auto second = countAfterOpenings();

    EXPECT_LT (second - first, openings) << "live allocations went from " << first << " to " << second;
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // Closing leaves the typefaces loaded.
    EXPECT_NE (VexmoorTheme::regularTypeface(), nullptr);
    EXPECT_NE (VexmoorTheme::boldTypeface(), nullptr);
    EXPECT_NE (VexmoorTheme::monoTypeface(), nullptr);
}

TEST (EditorLifetime, AWindowHoldsItsPartsOnlyWhileOpen)
{
    NordavelProcessor processor;
    const TextCaches caches;
    openAndClose (processor);
    caches.settle();
    pumpMessages (20);

    const auto closed = liveAllocations.load();
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());
    const auto open = liveAllocations.load();
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    caches.settle();
    pumpMessages (20);

    // The counter sees the window, so the check above is not vacuous.
    EXPECT_GT (open - closed, 50);
    EXPECT_LT (liveAllocations.load() - closed, 5);
}

TEST (EditorLifetime, ClosingStopsTheTickAndDetachesTheControls)
{
    NordavelProcessor processor;
    auto* trim = processor.parameters.getParameter ("trim");

    {
        NordavelEditor editor (processor);
        EXPECT_TRUE (editor.isTimerRunning());
        EXPECT_EQ (editor.getTimerInterval(), 33);
    }

    // No attachment is left listening to the parameters.
    trim->setValueNotifyingHost (0.75f);
    processor.parameters.getParameter ("phase")->setValueNotifyingHost (1.0f);
    pumpMessages (50);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
