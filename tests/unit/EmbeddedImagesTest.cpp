/*
 * Checks the generated embedded-resource tables against a hand-written list of all 19 images. It
 * covers the names and original file names in order, lookup by name, byte-for-byte equality with
 * the files on disk, and the decoded sizes. It also checks the structure of each PNG and JPEG.
 * Every test iterates the single expected table from resources(). The PNG test splits each file
 * with pngChunks, collapses the chunk types with chunkSequence, and reads header fields from the
 * first chunk. The JPEG test steps over marker segments by their stored lengths until it reaches
 * the frame header.
 */
#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Picks the structural check for an entry: the two PNG kinds choose the expected colour type,
    // and jpeg sends the entry to the marker walk instead of the chunk walk.
    enum class Format { pngWithAlpha, pngWithoutAlpha, jpeg };

    // One expected resource; data and size must be the generated array and size constant
    // themselves, and width and height are what both decoding and the PNG header must report.
    struct Resource
    {
        const char* name;
        const char* originalFile;
        const char* data;
        int size;
        Format format;
        int width;
        int height;
    };

    // The table order is the order of the name tables.
    const std::vector<Resource>& resources()
    {
        using namespace BinaryData;
        // Built once on first call; entries must stay in the generated lists' order because the
        // name-table test compares both by the same index.
        static const std::vector<Resource> table {
            { "velorine_bg_png", "velorine_bg.png", velorine_bg_png, velorine_bg_pngSize, Format::pngWithAlpha, 1601, 750 },
            { "preset_delete_png", "preset_delete.png", preset_delete_png, preset_delete_pngSize, Format::pngWithAlpha, 215, 215 },
            { "preset_save_png", "preset_save.png", preset_save_png, preset_save_pngSize, Format::pngWithAlpha, 215, 215 },
            { "pulse_png", "pulse.png", pulse_png, pulse_pngSize, Format::pngWithoutAlpha, 229, 205 },
            { "pulse_on_png", "pulse_on.png", pulse_on_png, pulse_on_pngSize, Format::pngWithoutAlpha, 229, 205 },
            { "sawtooth_png", "sawtooth.png", sawtooth_png, sawtooth_pngSize, Format::pngWithoutAlpha, 229, 205 },
            { "sawtooth_on_png", "sawtooth_on.png", sawtooth_on_png, sawtooth_on_pngSize, Format::pngWithoutAlpha, 229, 205 },
            { "sine_png", "sine.png", sine_png, sine_pngSize, Format::pngWithoutAlpha, 229, 205 },
            { "sine_on_png", "sine_on.png", sine_on_png, sine_on_pngSize, Format::pngWithoutAlpha, 229, 205 },
            { "square_png", "square.png", square_png, square_pngSize, Format::pngWithoutAlpha, 229, 205 },
            { "square_on_png", "square_on.png", square_on_png, square_on_pngSize, Format::pngWithoutAlpha, 229, 205 },
            { "toggle_dark_png", "toggle_dark.png", toggle_dark_png, toggle_dark_pngSize, Format::pngWithoutAlpha, 66, 66 },
            { "toggle_dark_on_jpg", "toggle_dark_on.jpg", toggle_dark_on_jpg, toggle_dark_on_jpgSize, Format::jpeg, 66, 66 },
            { "toggle_dark_on_png", "toggle_dark_on.png", toggle_dark_on_png, toggle_dark_on_pngSize, Format::pngWithoutAlpha, 66, 66 },
            { "toggle_light_png", "toggle_light.png", toggle_light_png, toggle_light_pngSize, Format::pngWithoutAlpha, 66, 66 },
            { "toggle_light_on_jpg", "toggle_light_on.jpg", toggle_light_on_jpg, toggle_light_on_jpgSize, Format::jpeg, 66, 66 },
            { "toggle_light_on_png", "toggle_light_on.png", toggle_light_on_png, toggle_light_on_pngSize, Format::pngWithoutAlpha, 66, 66 },
            { "triangle_png", "triangle.png", triangle_png, triangle_pngSize, Format::pngWithoutAlpha, 228, 205 },
            { "triangle_on_png", "triangle_on.png", triangle_on_png, triangle_on_pngSize, Format::pngWithoutAlpha, 228, 205 },
        };
        return table;
    }

    // Reinterprets the chars as unsigned so bytes above 0x7f shift and compare as 0..255 instead
    // of as negative values.
    const auto* bytesOf (const Resource& r) { return reinterpret_cast<const std::uint8_t*> (r.data); }

    std::uint32_t bigEndian32 (const std::uint8_t* p)
    {
        // Most significant byte first, as PNG stores lengths and sizes; bytes 00 00 01 02 give
        // 258.
        return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
    }

    // data points into the resource array itself and length counts only the chunk's data, not its
    // length, type or check fields.
    struct PngChunk { std::string type; const std::uint8_t* data; std::uint32_t length; };

    // Splits a PNG into its chunks; stops (leaving the list short) at a chunk that overruns the data.
    std::vector<PngChunk> pngChunks (const Resource& r)
    {
        std::vector<PngChunk> chunks;
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte check value, hence 12
        // bytes besides the data; the walk begins after the 8-byte signature.
        constexpr std::size_t signatureLength = 8, chunkOverhead = 12;
        std::size_t position = signatureLength;
        const auto size = static_cast<std::size_t> (r.size);

        // Fewer than 12 bytes left cannot hold another chunk, so trailing bytes end the walk
        // without a partial entry.
        while (position + chunkOverhead <= size)
        {
            const auto* chunk = bytesOf (r) + position;
            const auto length = bigEndian32 (chunk);
            // A stated length running past the end stops the walk here, so no read leaves the
            // array and the sequence comparison sees a short list.
            if (position + chunkOverhead + length > size)
                break;
            chunks.push_back ({ std::string (reinterpret_cast<const char*> (chunk + 4), 4), chunk + 8, length });
            // From position 8, a chunk with length 13 moves position to 8 + 12 + 13 = 33.
            position += chunkOverhead + length;
        }
        return chunks;
    }

    // Chunk types in file order, with runs of IDAT chunks counted once.
    std::vector<std::string> chunkSequence (const std::vector<PngChunk>& chunks)
    {
        // Only neighbouring equal types collapse, so IDAT IDAT IDAT becomes one IDAT, while two
        // separated runs of one type would still both appear.
        std::vector<std::string> types;
        for (const auto& c : chunks)
            if (types.empty() || types.back() != c.type)
                types.push_back (c.type);
        return types;
    }
}

TEST (EmbeddedImages, NameTablesListEveryResourceInOrder)
{
    // ASSERT ends the test on a wrong count, so the loop never indexes past the 19 entries of
    // resources().
    ASSERT_EQ (BinaryData::namedResourceListSize, 19);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_STREQ (BinaryData::namedResourceList[i], resources()[(size_t) i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], resources()[(size_t) i].originalFile);
    }
}

TEST (EmbeddedImages, LookupByNameFindsEachResourcesOwnBytes)
{
    for (const auto& r : resources())
    {
        SCOPED_TRACE (r.name);
        // Starts at -1 so a lookup that never writes size fails the size check.
        int size = -1;
        // Compares pointers, so lookup must hand back the generated array itself rather than equal
        // bytes elsewhere.
        EXPECT_EQ (BinaryData::getNamedResource (r.name, size), r.data);
        EXPECT_EQ (size, r.size);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (r.name), r.originalFile);
    }
}

TEST (EmbeddedImages, SineByResourceNameButNotByFileName)
{
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("sine_png", size), BinaryData::sine_png);
    EXPECT_EQ (size, BinaryData::sine_pngSize);

    size = -1;
    // Only the generated identifier is a key; the file name with its dot finds nothing and sets
    // size to 0.
    EXPECT_EQ (BinaryData::getNamedResource ("sine.png", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedImages, UnknownNamesFindNothing)
{
    struct Case { const char* description; const char* name; };
    // Near misses of real names: empty, a prefix, an extension by one character, and bytes outside
    // ASCII; each must fail both lookups and zero the size.
    const Case cases[] = {
        { "empty name", "" },
        { "a prefix of a name", "sine" },
        { "a longer name", "sine_png_" },
        { "bytes above 0x7f", "sine_\xc3\xa9_png" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (c.name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (c.name), nullptr);
    }
}

// The framework's generated file-name lookup compares without checking for null, so only the
// data lookup is asked about a null name.
TEST (EmbeddedImages, NullNameFindsNoData)
{
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedImages, OriginalFilenameOfAJpeg)
{
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("toggle_dark_on_jpg"), "toggle_dark_on.jpg");
}

TEST (EmbeddedImages, EveryArrayHoldsItsImageFileWhole)
{
    // The images folder comes from a macro given to the build, so this test reads the source files
    // rather than the embedded copies.
    const juce::File imagesDirectory (VELORINE_IMAGES_DIR);

    for (const auto& r : resources())
    {
        SCOPED_TRACE (r.name);
        juce::MemoryBlock file;
        // ASSERT stops at the first unreadable file so the size and content checks never run on an
        // empty block.
        ASSERT_TRUE (imagesDirectory.getChildFile (r.originalFile).loadFileAsData (file));
        EXPECT_EQ ((int) file.getSize(), r.size);
        EXPECT_TRUE (file.matches (r.data, (size_t) r.size));
    }
}

TEST (EmbeddedImages, EveryImageDecodesToItsListedSize)
{
    for (const auto& r : resources())
    {
        SCOPED_TRACE (r.name);
        // The decoder picks the format from the bytes, so a wrong extension in the table does not
        // matter here.
        const auto image = juce::ImageFileFormat::loadFrom (r.data, (size_t) r.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), r.width);
        EXPECT_EQ (image.getHeight(), r.height);
    }
}

TEST (EmbeddedImages, PngsCarryTheirColourTypeProfileAndResolution)
{
    const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    // Each PNG must hold exactly these types in this order, with its IDAT run counted once; an
    // extra text chunk or a missing profile fails.
    const std::vector<std::string> expectedChunks { "IHDR", "iCCP", "pHYs", "IDAT", "IEND" };
    // Standard PNG colour types: 6 is truecolour with alpha, 2 is truecolour without.
    constexpr std::uint8_t rgbaColourType = 6, rgbColourType = 2;

    for (const auto& r : resources())
    {
        if (r.format == Format::jpeg)
            continue;

        SCOPED_TRACE (r.name);
        ASSERT_EQ (std::memcmp (r.data, signature, sizeof (signature)), 0);

        const auto chunks = pngChunks (r);
        ASSERT_EQ (chunkSequence (chunks), expectedChunks);

        // The sequence assertion above guarantees the list is non-empty and starts with IHDR,
        // whose data is width, height, bit depth, colour type, compression, filter and interlace
        // at offsets 0, 4, 8, 9, 10, 11 and 12.
        const auto* header = chunks.front().data;
        EXPECT_EQ (bigEndian32 (header), (std::uint32_t) r.width);
        EXPECT_EQ (bigEndian32 (header + 4), (std::uint32_t) r.height);
        EXPECT_EQ (header[8], 8) << "bits per channel";
        EXPECT_EQ (header[9], r.format == Format::pngWithAlpha ? rgbaColourType : rgbColourType);
        EXPECT_EQ (header[12], 0) << "interlacing";
    }
}

TEST (EmbeddedImages, JpegsAreBaselineWithThreeComponents)
{
    constexpr std::uint8_t marker = 0xff, startOfImage = 0xd8, baselineFrame = 0xc0;

    // 0xc0 to 0xcf start a frame, except the table and arithmetic-coding markers among them.
    const auto startsFrame = [] (std::uint8_t m) { return (m & 0xf0) == 0xc0 && m != 0xc4 && m != 0xc8 && m != 0xcc; };

    for (const auto& r : resources())
    {
        if (r.format != Format::jpeg)
            continue;

        SCOPED_TRACE (r.name);
        const auto* bytes = bytesOf (r);
        ASSERT_EQ (bytes[0], marker);
        ASSERT_EQ (bytes[1], startOfImage);

        // Walk the marker segments up to the first frame header.
        std::size_t position = 2;
        const auto size = static_cast<std::size_t> (r.size);
        // Each segment is the marker byte, a code byte and a big-endian length that counts itself
        // but not the two marker bytes, so position moves by 2 + length; at position 2 with length
        // 16 the next segment starts at 20.
        while (position + 4 <= size && bytes[position] == marker && ! startsFrame (bytes[position + 1]))
            position += 2 + ((std::size_t (bytes[position + 2]) << 8) | bytes[position + 3]);

        // Requires index position + 9 to be inside the data, since the frame header holds the
        // marker, length, precision, height and width before the component count at offset 9.
        ASSERT_LT (position + 10, size);
        EXPECT_EQ (bytes[position + 1], baselineFrame);
        EXPECT_EQ (bytes[position + 9], 3) << "components";
    }
}
