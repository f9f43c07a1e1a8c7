#pragma once

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

// A finding: the message, then abort, which libFuzzer records as a crash.
#define FUZZ_CHECK(condition, ...)                                    \
    do                                                                \
    {                                                                 \
        if (! (condition))                                            \
        {                                                             \
            std::fprintf (stderr, "FUZZ_CHECK failed: %s: ", #condition); \
            std::fprintf (stderr, __VA_ARGS__);                       \
            std::fprintf (stderr, "\n");                              \
            std::abort();                                             \
        }                                                             \
    } while (false)

namespace fuzz
{
// The processor's parameter tree and its learn finish want a message manager.
// It is never shut down: libFuzzer leaves through exit(), after the
// framework's own statics may be gone.
inline void initialiseJuce()
{
    juce::initialiseJuce_GUI();
}
} // namespace fuzz
