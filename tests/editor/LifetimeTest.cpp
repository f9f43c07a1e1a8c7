#include "EditorTestSupport.h"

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
void openAndClose (NordavelProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setTopLeftPosition (4000, 4000);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessages (5);
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    pumpMessages (5);
}
} // namespace

TEST (EditorLifetime, OpeningAndClosingFiftyTimesLeavesNothingBehind)
{
    NordavelProcessor processor;

    // The framework's caches fill on the first openings. Its glyph cache grows
    // in steps while the window's texts do not fit, so draw them a few
    // hundred times first.
    for (int i = 0; i < 5; ++i)
        openAndClose (processor);

    {
        NordavelEditor editor (processor);

        for (int i = 0; i < 300; ++i)
            render (editor);
    }

    pumpMessages (50);
    const auto before = liveAllocations.load();

    for (int i = 0; i < 50; ++i)
        openAndClose (processor);

    pumpMessages (50);
    const auto after = liveAllocations.load();

    // One window holds hundreds of allocations; a leak of any of its parts
    // would leave at least one per opening.
    EXPECT_LT (after - before, 50) << "live allocations went from " << before << " to " << after;
    EXPECT_EQ (processor.getActiveEditor(), nullptr);

    // Closing leaves the typefaces loaded.
    EXPECT_NE (VexmoorTheme::regularTypeface(), nullptr);
    EXPECT_NE (VexmoorTheme::boldTypeface(), nullptr);
    EXPECT_NE (VexmoorTheme::monoTypeface(), nullptr);
}

TEST (EditorLifetime, AWindowHoldsItsPartsOnlyWhileOpen)
{
    NordavelProcessor processor;
    openAndClose (processor);
    pumpMessages (20);

    const auto closed = liveAllocations.load();
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());
    const auto open = liveAllocations.load();
    processor.editorBeingDeleted (editor.get());
    editor.reset();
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
