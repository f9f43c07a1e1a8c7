#include "NordavelProcessor.h"
#include "StateText.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
using nordavel::test::RecordingListener;

juce::MemoryBlock chunkFor (const std::string& text, int64_t lengthField = -1, bool terminator = true)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) (lengthField < 0 ? (int64_t) text.size() : lengthField));
    out.write (text.data(), text.size());
    if (terminator)
        out.writeByte (0);
    return out.getMemoryBlock();
}

std::string textOf (const juce::MemoryBlock& chunk)
{
    return { static_cast<const char*> (chunk.getData()) + 8, chunk.getSize() - 9 };
}

juce::MemoryBlock saved (NordavelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void load (NordavelProcessor& p, const juce::MemoryBlock& chunk)
{
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

void setTrim (NordavelProcessor& p, float db)
{
    auto* t = p.parameters.getParameter ("trim");
    t->setValueNotifyingHost (t->convertTo0to1 (db));
}

const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
} // namespace

TEST (SavedState, NewInstanceWritesTheExactChunk)
{
    NordavelProcessor p;
    const auto chunk = saved (p);
    const auto* bytes = static_cast<const uint8_t*> (chunk.getData());

    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    const uint32_t length = (uint32_t) bytes[4] | ((uint32_t) bytes[5] << 8) | ((uint32_t) bytes[6] << 16) | ((uint32_t) bytes[7] << 24);
    EXPECT_EQ (length, chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);
    EXPECT_EQ (textOf (chunk),
               declaration + "<NORDAVEL><PARAM id=\"phase\" value=\"0.0\"/><PARAM id=\"trim\" value=\"0.0\"/></NORDAVEL>");
}

TEST (SavedState, SavedValuesAndRoundTripTellTheHostNothing)
{
    NordavelProcessor p;
    setTrim (p, -7.3f);
    p.parameters.getParameter ("phase")->setValueNotifyingHost (1.0f);
    const auto chunk = saved (p);
    EXPECT_NE (textOf (chunk).find ("<PARAM id=\"phase\" value=\"1.0\"/>"), std::string::npos) << textOf (chunk);
    const auto xml = juce::parseXML (juce::String (textOf (chunk)));
    ASSERT_NE (xml, nullptr);
    const auto* trimElement = xml->getChildByAttribute ("id", "trim");
    ASSERT_NE (trimElement, nullptr);
    EXPECT_EQ ((float) trimElement->getDoubleAttribute ("value"), p.trimValue->load()) << textOf (chunk);

    RecordingListener listener;
    p.addListener (&listener);
    load (p, chunk);
    p.removeListener (&listener);
    EXPECT_TRUE (listener.events.empty());
    EXPECT_FLOAT_EQ (p.trimValue->load(), -7.3f);
    EXPECT_EQ (saved (p), chunk);

    NordavelProcessor fresh;
    load (fresh, chunk);
    EXPECT_FLOAT_EQ (fresh.trimValue->load(), -7.3f);
    EXPECT_EQ (fresh.phaseValue->load(), 1.0f);
}

TEST (SavedState, RefusedChunksChangeNothing)
{
    const std::string good = declaration + "<NORDAVEL><PARAM id=\"phase\" value=\"1\"/><PARAM id=\"trim\" value=\"12\"/></NORDAVEL>";

    auto wrongMagic = chunkFor (good);
    static_cast<char*> (wrongMagic.getData())[3] = '?';

    const struct
    {
        const char* name;
        juce::MemoryBlock chunk;
    } cases[] = {
        { "empty", {} },
        { "8 bytes", juce::MemoryBlock (chunkFor (good).getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length 0", chunkFor (good, 0) },
        { "top bit set", chunkFor (good, (int64_t) 0x80000010) },
        { "length longer than the text, cut document", chunkFor (good.substr (0, good.size() - 20), (int64_t) good.size() + 50, false) },
        { "length shorter than the text", chunkFor (good, (int64_t) good.size() - 20) },
        { "not XML", chunkFor ("this is not xml") },
        { "another root", chunkFor (declaration + "<OTHERPLUG><PARAM id=\"trim\" value=\"12\"/></OTHERPLUG>") },
        { "root with a prefix", chunkFor (declaration + "<NORDAVELX><PARAM id=\"trim\" value=\"12\"/></NORDAVELX>") },
    };

    for (const auto& c : cases)
    {
        NordavelProcessor p;
        setTrim (p, 3.0f);
        const auto before = saved (p);
        RecordingListener listener;
        p.addListener (&listener);
        p.setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());
        p.removeListener (&listener);
        EXPECT_EQ (p.trimValue->load(), 3.0f) << c.name;
        EXPECT_EQ (p.phaseValue->load(), 0.0f) << c.name;
        EXPECT_EQ (saved (p), before) << c.name;
        EXPECT_TRUE (listener.events.empty()) << c.name;
    }

    // The same text with a correct length field loads.
    NordavelProcessor p;
    load (p, chunkFor (good));
    EXPECT_EQ (p.trimValue->load(), 12.0f);
}

TEST (SavedState, LengthLongerThanTheBytesReadsWhatIsThere)
{
    NordavelProcessor p;
    const std::string text = declaration + "<NORDAVEL><PARAM id=\"trim\" value=\"-2\"/></NORDAVEL>";
    load (p, chunkFor (text, (int64_t) text.size() + 100, false));
    EXPECT_EQ (p.trimValue->load(), -2.0f);
}

TEST (SavedState, RootInAnyLetterCaseIsAcceptedAndWrittenBackAsLoaded)
{
    for (const std::string root : { "nordavel", "Nordavel" })
    {
        NordavelProcessor p;
        load (p, chunkFor (declaration + "<" + root + "><PARAM id=\"phase\" value=\"0\"/><PARAM id=\"trim\" value=\"5\"/></" + root + ">"));
        EXPECT_EQ (p.trimValue->load(), 5.0f) << root;
        const auto text = textOf (saved (p));
        EXPECT_EQ (text.rfind (declaration + "<" + root + ">", 0), 0u) << text;
        EXPECT_NE (text.find ("</" + root + ">"), std::string::npos) << text;

        // And a later chunk under the original name still loads.
        load (p, chunkFor (declaration + "<NORDAVEL><PARAM id=\"trim\" value=\"1\"/></NORDAVEL>"));
        EXPECT_EQ (p.trimValue->load(), 1.0f) << root;
    }
}

TEST (SavedState, TrimValuesAreSnappedAndLimited)
{
    const struct
    {
        const char* param;
        float expected;
    } cases[] = {
        { "<PARAM id=\"trim\"/>", 0.0f },
        { "<PARAM id=\"trim\" value=\"30\"/>", 24.0f },
        { "<PARAM id=\"trim\" value=\"-30\"/>", -24.0f },
        { "<PARAM id=\"trim\" value=\"2.34\"/>", 2.3f },
    };

    for (const auto& c : cases)
    {
        NordavelProcessor p;
        setTrim (p, 7.0f);
        load (p, chunkFor (declaration + "<NORDAVEL>" + c.param + "</NORDAVEL>"));
        EXPECT_NEAR (p.trimValue->load(), c.expected, 1e-5f) << c.param;
    }
}

TEST (SavedState, MissingAndUnknownElements)
{
    NordavelProcessor p;
    p.parameters.getParameter ("phase")->setValueNotifyingHost (1.0f);
    saved (p);   // the tree takes in the phase change

    load (p, chunkFor (declaration + "<NORDAVEL><PARAM id=\"trim\" value=\"-4\"/><PARAM id=\"gain\" value=\"3\"/><NOTE text=\"kept\"/></NORDAVEL>"));
    EXPECT_EQ (p.trimValue->load(), -4.0f);
    EXPECT_EQ (p.phaseValue->load(), 1.0f);   // not named: keeps its value

    const auto text = textOf (saved (p));
    EXPECT_NE (text.find ("<PARAM id=\"gain\" value=\"3\"/>"), std::string::npos) << text;
    EXPECT_NE (text.find ("<NOTE text=\"kept\"/>"), std::string::npos) << text;
    EXPECT_NE (text.find ("<PARAM id=\"phase\" value=\"1.0\"/>"), std::string::npos) << text;

    // Saving such a state again loses nothing.
    NordavelProcessor fresh;
    load (fresh, chunkFor (text));
    EXPECT_EQ (fresh.phaseValue->load(), 1.0f);
    EXPECT_EQ (fresh.trimValue->load(), -4.0f);
}

TEST (SavedState, LoadingAChunkThatOmitsAParameterTellsTheHostNothingAboutIt)
{
    NordavelProcessor p;
    p.parameters.getParameter ("phase")->setValueNotifyingHost (1.0f);
    RecordingListener listener;
    p.addListener (&listener);
    load (p, chunkFor (declaration + "<NORDAVEL><PARAM id=\"trim\" value=\"2\"/></NORDAVEL>"));
    p.removeListener (&listener);

    ASSERT_EQ (listener.events.size(), 1u);
    EXPECT_EQ (listener.events[0].index, 0);
    EXPECT_EQ (p.phaseValue->load(), 1.0f);
}

TEST (SavedState, LoadingDuringALearnDoesNotStopIt)
{
    NordavelProcessor p;
    p.prepareToPlay (48000.0, 480);
    p.toggleLearn();
    load (p, chunkFor (declaration + "<NORDAVEL><PARAM id=\"trim\" value=\"9\"/></NORDAVEL>"));
    EXPECT_EQ (p.getLearnState(), Learning);
    EXPECT_EQ (p.trimValue->load(), 9.0f);

    juce::AudioBuffer<float> b (2, 480);
    juce::MidiBuffer midi;
    for (int n = 0; n < 20; ++n)
    {
        nordavel::test::fillSine (b, 1000.0, nordavel::test::dbToGain (-12.0), 48000.0, n * 480);
        p.processBlock (b, midi);
    }
    p.toggleLearn();
    EXPECT_EQ (p.trimValue->load(), -6.0f);   // the finish sets the trim again
}

namespace
{
struct Values
{
    float trim, phase;
};

// Loads the chunk into an instance at trim +3 dB and returns whether it
// changed anything: the next save (which takes in every value), or what the
// host heard.
bool changesAnything (const juce::MemoryBlock& chunk)
{
    NordavelProcessor p;
    setTrim (p, 3.0f);
    const auto before = saved (p);
    RecordingListener listener;
    p.addListener (&listener);
    load (p, chunk);
    p.removeListener (&listener);
    return saved (p) != before || ! listener.events.empty();
}

std::string repeated (const std::string& s, int times)
{
    std::string r;

    for (int i = 0; i < times; ++i)
        r += s;

    return r;
}

const std::string params = "<PARAM id=\"phase\" value=\"1\"/><PARAM id=\"trim\" value=\"12\"/>";

std::string document (const std::string& inside)
{
    return declaration + "<NORDAVEL>" + inside + "</NORDAVEL>";
}

// A document of exactly the given size, padded with a comment.
std::string documentOfSize (size_t size)
{
    const auto bare = document (params + "<!---->");
    return document (params + "<!--" + std::string (size - bare.size(), 'x') + "-->");
}
} // namespace

// Chunks saved before the text checks existed, as users' projects hold them:
// they load as before, and saving writes the very same bytes.
TEST (SavedState, ChunksSavedByEarlierBuildsLoadAndSaveTheSameBytes)
{
    const struct
    {
        const char* file;
        Values expected;
    } cases[] = {
        { "default.chunk", { 0.0f, 0.0f } },
        { "trim6.5-phase.chunk", { 6.5f, 1.0f } },
        { "trim-24.chunk", { -24.0f, 0.0f } },
        { "trim24-phase.chunk", { 24.0f, 1.0f } },
        { "trim-0.1.chunk", { -0.1f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        juce::MemoryBlock chunk;
        ASSERT_TRUE (juce::File (NORDAVEL_SAVED_STATES_DIR).getChildFile (c.file).loadFileAsData (chunk));

        NordavelProcessor p;
        setTrim (p, 11.1f);
        p.parameters.getParameter ("phase")->setValueNotifyingHost (1.0f - c.expected.phase);
        load (p, chunk);

        EXPECT_NEAR (p.trimValue->load(), c.expected.trim, 1e-5f);
        EXPECT_EQ (p.phaseValue->load(), c.expected.phase);
        EXPECT_EQ (textOf (saved (p)), textOf (chunk));
        EXPECT_EQ (saved (p), chunk);
    }
}

// Texts that crashed, hung or poisoned the instance, and texts that loaded
// one way and saved another: each is refused whole and changes nothing.
TEST (SavedState, DamagedOrCraftedTextIsRefusedWhole)
{
    const struct
    {
        const char* name;
        std::string text;
        bool terminator = true;
    } cases[] = {
        { "ends in a lead byte", document (params) + "\xe3" },
        { "ends in a lead byte, no terminator", document (params) + "\xf0\x9f", false },
        { "ends in a character reference", declaration + "<NORDAVEL>" + params + "&#x" },
        { "empty processing instruction", document (params + "<?" "?>text") },
        { "processing instruction after the declaration", declaration + "<?other x?>" + document (params).substr (declaration.size()) },
        { "DOCTYPE", "<!DOCTYPE NORDAVEL>" + document (params).substr (declaration.size()) },
        { "30000 nested elements", document (params + repeated ("<a>", 30000) + repeated ("</a>", 30000)) },
        { "nine levels", document (params + repeated ("<a>", 8) + repeated ("</a>", 8)) },
        { "one byte over the size bound", documentOfSize (nordavel::maxStateTextBytes + 1) },
        { "trim nan", document ("<PARAM id=\"trim\" value=\"nan\"/>") },
        { "trim inf", document ("<PARAM id=\"trim\" value=\"inf\"/>") },
        { "trim -inf", document ("<PARAM id=\"trim\" value=\"-inf\"/>") },
        { "trim 1e999", document ("<PARAM id=\"trim\" value=\"1e999\"/>") },
        { "trim 1e39, infinite as a float", document ("<PARAM id=\"trim\" value=\"1e39\"/>") },
        { "phase nan beside a good trim", document ("<PARAM id=\"phase\" value=\"nan\"/><PARAM id=\"trim\" value=\"12\"/>") },
        { "phase inf in an element of another type", document ("<OTHER id=\"phase\" value=\"inf\"/><PARAM id=\"trim\" value=\"12\"/>") },
        { "an attribute twice", document ("<PARAM id=\"trim\" value=\"1\" value=\"5\"/>") },
        { "an attribute twice, once as base64", document ("<PARAM id=\"trim\" value=\"1\" base64:value=\"4.AAAAAA==\"/>") },
        { "a base64 attribute that claims 2 GB", document (params + "<NOTE base64:data=\"2147483647.A\"/>") },
        { "overlong UTF-8", document ("<NOTE t=\"\xc0\xaf\"/>" + params) },
        { "UTF-8 surrogate", document ("<NOTE t=\"\xed\xa0\x80\"/>" + params) },
        { "UTF-8 beyond U+10FFFF", document ("<NOTE t=\"\xf4\x90\x80\x80\"/>" + params) },
        { "reference to a surrogate", document ("<NOTE t=\"&#xD800;\"/>" + params) },
        { "reference beyond U+10FFFF", document ("<NOTE t=\"&#1114112;\"/>" + params) },
        { "reference to 0", document ("<NOTE t=\"&#0;\"/>" + params) },
        { "unknown entity", document ("<NOTE t=\"&nbsp;\"/>" + params) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (changesAnything (chunkFor (c.text, -1, c.terminator)));
    }
}

// What a person editing a state by hand, or another XML writer, may produce.
TEST (SavedState, SoundTextsInOtherFormsStillLoad)
{
    const struct
    {
        const char* name;
        std::string text;
        Values expected;
    } cases[] = {
        { "no declaration", "<NORDAVEL>" + params + "</NORDAVEL>", { 12.0f, 1.0f } },
        { "lines, indents and comments",
          declaration + "\n<NORDAVEL>\n  <!-- by hand -->\n  <PARAM id='phase' value='1'/>\n  <PARAM id=\"trim\" value = \"-3.5\" />\n</NORDAVEL>\n",
          { -3.5f, 1.0f } },
        { "entities and other elements",
          document ("<NOTE text=\"a &amp; b &lt;c&gt; &#233; &#xE9; &quot;\"><![CDATA[<x>]]></NOTE><PARAM id=\"trim\" value=\"-30\"/>"),
          { -24.0f, 0.0f } },
        { "eight levels", document ("<PARAM id=\"trim\" value=\"2\"/>" + repeated ("<a>", 7) + repeated ("</a>", 7)), { 2.0f, 0.0f } },
        { "exactly the size bound", documentOfSize (nordavel::maxStateTextBytes), { 12.0f, 1.0f } },
        { "a value that is no number", document ("<PARAM id=\"trim\" value=\"loud\"/>"), { 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NordavelProcessor p;
        setTrim (p, 3.0f);
        load (p, chunkFor (c.text));
        EXPECT_NEAR (p.trimValue->load(), c.expected.trim, 1e-5f);
        EXPECT_EQ (p.phaseValue->load(), c.expected.phase);

        // And what it saves loads again to the same values.
        NordavelProcessor fresh;
        setTrim (fresh, 7.0f);
        load (fresh, saved (p));
        EXPECT_EQ (fresh.trimValue->load(), p.trimValue->load());
        EXPECT_EQ (fresh.phaseValue->load(), p.phaseValue->load());
    }
}
