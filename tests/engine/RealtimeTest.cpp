#include "AllocationCounter.h"
#include "NordavelProcessor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace
{
using nordavel::test::AllocationWindow;
using nordavel::test::TestPlayHead;

// The counter sees each way a C library or the framework may take heap
// memory on the thread under test, and nothing from other threads. Calls go
// through volatile pointers so the compiler cannot drop an unused block.
TEST (Realtime, AllocationCounterSeesEveryHeapCallOfItsThread)
{
    static void* (*volatile mallocFn) (size_t) = std::malloc;
    static void* (*volatile callocFn) (size_t, size_t) = std::calloc;
    static void* (*volatile reallocFn) (void*, size_t) = std::realloc;
    static char* (*volatile strdupFn) (const char*) = ::strdup;
    static void* (*volatile alignedAllocFn) (size_t, size_t) = std::aligned_alloc;
    static int (*volatile posixMemalignFn) (void**, size_t, size_t) = ::posix_memalign;
    static void (*volatile freeFn) (void*) = std::free;
    // Called as functions, which, unlike new-expressions, no compiler may elide.
    static void* (*volatile newFn) (std::size_t) = static_cast<void* (*) (std::size_t)> (&::operator new);
    static void* (*volatile newArrayFn) (std::size_t) = static_cast<void* (*) (std::size_t)> (&::operator new[]);

    // Hands a block to code the compiler cannot see, so it cannot drop the
    // allocation of a block nobody reads.
    static const auto use = [] (const void* p) { asm volatile ("" : : "r" (p) : "memory"); };

    struct Case
    {
        const char* call;
        void (*allocate)();
    };

    const Case cases[] = {
        { "malloc", [] { freeFn (mallocFn (24)); } },
        { "calloc", [] { freeFn (callocFn (3, 8)); } },
        { "realloc of null", [] { freeFn (reallocFn (nullptr, 24)); } },
        { "strdup", [] { freeFn (strdupFn ("planted")); } },
        { "aligned_alloc", [] { freeFn (alignedAllocFn (64, 64)); } },
        { "posix_memalign", [] { void* p = nullptr; if (posixMemalignFn (&p, 64, 64) == 0) freeFn (p); } },
        { "operator new", [] { ::operator delete (newFn (24)); } },
        { "operator new[]", [] { ::operator delete[] (newArrayFn (24)); } },
        { "std::make_unique", [] { use (std::make_unique<double[]> (32).get()); } },
        { "juce::HeapBlock", [] { juce::HeapBlock<float> b (64, true); use (b.get()); } },
        { "juce::String", [] { juce::String s ("a string longer than any small-string buffer"); use (s.toRawUTF8()); } },
    };

    for (const auto& c : cases)
    {
        AllocationWindow window;
        c.allocate();
        EXPECT_GE (window.count(), 1) << "the allocation counter missed " << c.call << " on the thread under test";
    }

    // Growing a block in place is still a heap call.
    void* grown = mallocFn (16);
    {
        AllocationWindow window;
        grown = reallocFn (grown, 32);
        EXPECT_GE (window.count(), 1) << "the allocation counter missed realloc of a block";
    }
    freeFn (grown);

    // The thread is made before the window opens: starting one allocates.
    std::atomic<bool> go { false };
    std::thread other ([&go]
    {
        while (! go.load())
            std::this_thread::yield();

        freeFn (mallocFn (24));
        ::operator delete (newFn (24));
    });

    {
        AllocationWindow window;
        go = true;
        other.join();
        EXPECT_EQ (window.count(), 0) << "the allocation counter counted another thread's allocations";
    }
}

// Every path through processBlock but the one post per learn.
TEST (Realtime, ProcessBlockAllocatesNothing)
{
    NordavelProcessor p;
    TestPlayHead head;
    head.mode = TestPlayHead::Mode::playing;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    auto* trim = p.parameters.getParameter ("trim");
    auto* phase = p.parameters.getParameter ("phase");

    auto run = [&] (int blocks)
    {
        AllocationWindow window;
        for (int n = 0; n < blocks; ++n)
        {
            nordavel::test::fillSine (buffer, 440.0, n % 50 == 0 ? 1.2 : 0.3, 48000.0, (int64_t) n * 512);
            p.processBlock (buffer, midi);
        }
        return window.count();
    };

    EXPECT_EQ (run (200), 0) << "the audio callback allocated on the audio thread: idle";

    p.toggleLearn();
    EXPECT_EQ (run (2000), 0) << "the audio callback allocated on the audio thread: learning, about 21 s";

    trim->setValueNotifyingHost (trim->convertTo0to1 (7.5f));
    EXPECT_EQ (run (10), 0) << "the audio callback allocated on the audio thread: ramping";
    phase->setValueNotifyingHost (1.0f);
    p.snapTrimRequested = true;
    EXPECT_EQ (run (10), 0) << "the audio callback allocated on the audio thread: snap and polarity";

    {
        const juce::SpinLock::ScopedLockType hold (p.learnLock);
        EXPECT_EQ (run (10), 0) << "the audio callback allocated on the audio thread: lock busy";
    }

    head.mode = TestPlayHead::Mode::noPosition;
    EXPECT_EQ (run (10), 0) << "the audio callback allocated on the audio thread: no position";
    p.setPlayHead (nullptr);
    EXPECT_EQ (run (10), 0) << "the audio callback allocated on the audio thread: no play head";

    juce::AudioBuffer<float> empty (2, 0);
    AllocationWindow window;
    p.processBlock (empty, midi);
    EXPECT_EQ (window.count(), 0) << "the audio callback allocated on the audio thread: empty block";
}

// The audio thread only ever tries the lock: with the lock held elsewhere
// for a long time, blocks keep being processed.
TEST (Realtime, AudioThreadNeverWaitsForTheLearnLock)
{
    NordavelProcessor p;
    p.prepareToPlay (48000.0, 64);
    p.toggleLearn();

    std::atomic<int> processed { 0 };
    std::atomic<bool> stop { false };

    const juce::SpinLock::ScopedLockType hold (p.learnLock);

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> b (2, 64);
        juce::MidiBuffer m;
        while (! stop.load())
        {
            nordavel::test::fillSine (b, 1000.0, 0.5, 48000.0);
            p.processBlock (b, m);
            processed.fetch_add (1);
        }
    });

    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000.0;
    while (processed.load() < 1000 && juce::Time::getMillisecondCounterHiRes() < deadline)
        std::this_thread::yield();

    stop = true;
    audio.join();
    EXPECT_GE (processed.load(), 1000);
    EXPECT_EQ (p.learnEngine.learnSamples, 0);
}
} // namespace
