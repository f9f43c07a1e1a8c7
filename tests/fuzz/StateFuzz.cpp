// setStateInformation with damaged and crafted chunks, then a save: nothing
// crashes, hangs or reads out of bounds; the parameters stay finite and in
// range; a refused chunk changes nothing; a loaded state saves back to a
// chunk that loads to the same values.
//
// Input: the first byte chooses how the rest is used. Even: the rest is the
// XML text of a chunk with a correct header and terminator. Odd: the rest is
// the whole chunk as a host would pass it.

#include "FuzzSupport.h"
#include "NordavelProcessor.h"
#include "StateText.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
juce::MemoryBlock chunkWithText (const uint8_t* text, size_t size)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) size);
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

struct Values
{
    float trim, phase;
};

Values valuesOf (const NordavelProcessor& p)
{
    return { p.trimValue->load(), p.phaseValue->load() };
}

void setValues (NordavelProcessor& p, Values v)
{
    auto* trim = p.parameters.getParameter ("trim");
    trim->setValueNotifyingHost (trim->convertTo0to1 (v.trim));
    p.parameters.getParameter ("phase")->setValueNotifyingHost (v.phase);
}

void checkValues (Values v, const char* where)
{
    FUZZ_CHECK (std::isfinite (v.trim) && v.trim >= -24.0f && v.trim <= 24.0f, "%s: trim %g", where, (double) v.trim);
    FUZZ_CHECK (v.phase == 0.0f || v.phase == 1.0f, "%s: phase %g", where, (double) v.phase);
}

juce::MemoryBlock saved (NordavelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const bool wholeChunk = (data[0] & 1) != 0;
    const auto chunk = wholeChunk ? juce::MemoryBlock (data + 1, size - 1) : chunkWithText (data + 1, size - 1);

    // Values no chunk is likely to hold, so a load shows.
    const Values start { -13.7f, 1.0f };
    NordavelProcessor p;
    setValues (p, start);
    const auto before = saved (p);

    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto loaded = valuesOf (p);
    checkValues (loaded, "after loading");

    const auto after = saved (p);
    FUZZ_CHECK (after.getSize() > 9, "the save wrote %d bytes", (int) after.getSize());

    if (! wholeChunk && ! nordavel::isAcceptableStateText (reinterpret_cast<const char*> (data + 1), size - 1))
    {
        FUZZ_CHECK (after == before, "a refused text changed the state");
        FUZZ_CHECK (loaded.trim == start.trim && loaded.phase == start.phase, "a refused text changed a value");
    }

    // The save is text this build accepts, and it loads to the same values
    // into an instance that holds other ones.
    FUZZ_CHECK (nordavel::isAcceptableStateText (static_cast<const char*> (after.getData()) + 8, after.getSize() - 9),
                "the saved text is refused: %.*s", (int) after.getSize() - 9, static_cast<const char*> (after.getData()) + 8);

    NordavelProcessor q;
    setValues (q, { loaded.trim == 17.3f ? -5.0f : 17.3f, 1.0f - loaded.phase });
    q.setStateInformation (after.getData(), (int) after.getSize());
    const auto reloaded = valuesOf (q);
    FUZZ_CHECK (reloaded.trim == loaded.trim && reloaded.phase == loaded.phase,
                "round trip: trim %g phase %g became trim %g phase %g", (double) loaded.trim, (double) loaded.phase,
                (double) reloaded.trim, (double) reloaded.phase);
    return 0;
}
