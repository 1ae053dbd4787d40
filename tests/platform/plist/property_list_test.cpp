/*
 * Tests the property list writers and readers by round trips, by comparison with another
 * implementation, and with hand-built input. Values made with the short helpers go through
 * roundTrip, which writes binary or XML and reads the result back, and the parameterised suite
 * runs its tests for both formats. Malformed binary files come from BinaryPlistBuilder, where
 * objects are numbered from 0 in the order added and references use those numbers; malformed XML
 * is spelled out as text. Refusals are checked by error code, so a writer's refusal is told apart
 * from a reader's. The last part covers reading the top dictionary entry by entry, where a value
 * that cannot be read costs its own key and not the whole file.
 */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <map>
#include <plist/plist.h>

#include "binary_plist_builder.h"
#include "platform/plist/property_list.h"

using platform::PlistValue;
namespace cocoa = platform::cocoa;

namespace {

using Array = PlistValue::Array;
using Dictionary = PlistValue::Dictionary;

PlistValue text(std::string value) {
    return PlistValue::string(std::move(value));
}
PlistValue integer(std::int64_t value) {
    return PlistValue::integer(value);
}
PlistValue real(double value) {
    return PlistValue::real(value);
}
PlistValue boolean(bool value) {
    return PlistValue::boolean(value);
}
// Takes seconds relative to 2001-01-01T00:00:00Z, negative before it; ReadsTheDialectsVariousForms
// pins date(0) to that instant.
PlistValue date(double value) {
    return PlistValue::date({value});
}
PlistValue data(PlistValue::Data value) {
    return PlistValue::data(std::move(value));
}
PlistValue array(Array value = {}) {
    return PlistValue::array(std::move(value));
}
PlistValue dictionary(Dictionary value = {}) {
    return PlistValue::dictionary(std::move(value));
}

// True for a failure with the reader's corrupt code and for nothing else: a successful read, a
// writer's refusal or an error of another domain all give false, so a test cannot pass on the
// wrong kind of failure.
bool isCorrupt(const std::expected<PlistValue, platform::Failure>& result) {
    return !result && result.error().is(platform::cocoaErrorDomain, cocoa::propertyListReadCorrupt);
}

// Looks below the directory named by REVELA_TEST_DATA, or below the working directory when that is
// unset. A file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& relative) {
    const char* root = std::getenv("REVELA_TEST_DATA");
    std::ifstream in(std::string(root ? root : ".") + "/platform/plist/data/" + relative,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes 0 to 255 in order, so a data value carries zero bytes, bytes above 0x7F and bytes that
// would be markup in XML.
PlistValue::Data allBytes() {
    PlistValue::Data bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i));
    return bytes;
}

// Every type with its edge values; dates in whole seconds, as both formats keep them.
PlistValue everyType() {
    Array many;
    for (int i = 0; i < 300; ++i) // over 255 objects and 15 elements: wider references, lengths
        many.push_back(text("item " + std::to_string(i)));
    // Each entry probes a boundary. The integers step over the one-, two- and four-byte sizes (255
    // and 256, 65'535 and 65'536, 4'294'967'295 and the next). The last two dates are
    // 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z, the ends of the four-digit years. The data
    // lengths 0 to 3 cover every base64 padding case. The 40-character text and the 256-byte data
    // need a separate length in binary, since a marker byte holds lengths only up to 14.
    return dictionary({
        {"texts", array({text(""), text("plain"), text("Grüße, 日本"), text("😀 outside the BMP"),
                         text("tab\tline\nreturn\r\x7F end"), text("<a & b> \"'"),
                         text(std::string(40, 'x'))})},
        {"integers",
         array({integer(0), integer(1), integer(255), integer(256), integer(65'535),
                integer(65'536), integer(4'294'967'295), integer(4'294'967'296), integer(-1),
                integer(-255), integer(std::numeric_limits<std::int64_t>::max()),
                integer(std::numeric_limits<std::int64_t>::min())})},
        {"reals", array({real(0.0), real(-0.0), real(0.1), real(-2.5), real(1e300), real(5e-324),
                         real(std::numeric_limits<double>::infinity()),
                         real(-std::numeric_limits<double>::infinity())})},
        {"booleans", array({boolean(true), boolean(false)})},
        {"dates", array({date(0), date(-1'000'000'000), date(730'000'000), date(-63'113'904'000),
                         date(252'423'993'599)})},
        {"data", array({data({}), data({0}), data({1, 2}), data({1, 2, 3}), data(allBytes())})},
        {"empty array", array()},
        {"empty dictionary", dictionary()},
        {"nested", array({array({array({dictionary({{"deep", array({integer(3)})}})})})})},
        {"", text("empty key")},
        {"ключ", text("non-ASCII key")},
        {"many", array(std::move(many))},
    });
}

// Picks the writer in roundTrip and is the parameter of PlistRoundTrip. A new enumerator would
// need a branch in roundTrip and a name in the suite's instantiation, which both treat whatever is
// not binary as XML.
enum class Format { binary, xml };

// Passes a writer's failure on unchanged and reads only what was written successfully, so callers
// can tell by the error code which side refused. The reader is not told the format; it has to
// recognise it from the bytes.
std::expected<PlistValue, platform::Failure> roundTrip(const PlistValue& value, Format format) {
    if (format == Format::binary) {
        auto bytes = platform::writeBinaryPropertyList(value);
        if (!bytes)
            return std::unexpected(bytes.error());
        return platform::readPropertyList(*bytes);
    }
    auto xml = platform::writeXmlPropertyList(value);
    if (!xml)
        return std::unexpected(xml.error());
    return platform::readPropertyList(*xml);
}

// Holds no state of its own; it exists so that each TEST_P below runs once per Format.
class PlistRoundTrip : public ::testing::TestWithParam<Format> {};

TEST_P(PlistRoundTrip, KeepsEveryTypeAndEdgeValue) {
    const PlistValue value = everyType();
    auto back = roundTrip(value, GetParam());
    ASSERT_TRUE(back) << back.error().description;
    // One comparison covers the whole tree, including the empty key, the non-ASCII key and the
    // empty containers.
    EXPECT_EQ(*back, value);
    // -0.0 == 0.0, so check the sign separately.
    EXPECT_TRUE(std::signbit(*(*back->find("reals")->asArray())[1].asReal()));
}

TEST_P(PlistRoundTrip, KeepsNaN) {
    auto back = roundTrip(array({real(std::nan(""))}), GetParam());
    ASSERT_TRUE(back);
    // NaN is unequal to itself, so comparing the trees would fail even for a correct result; the
    // element is tested directly.
    EXPECT_TRUE(std::isnan(*(*back->asArray())[0].asReal()));
}

TEST_P(PlistRoundTrip, KeepsBooleansApartFromIntegers) {
    const PlistValue value = array({boolean(true), integer(1), boolean(false), integer(0)});
    auto back = roundTrip(value, GetParam());
    ASSERT_TRUE(back);
    const auto& items = *back->asArray();
    // The types are checked one by one because true next to 1, and false next to 0, is where a
    // format or a conversion could merge the two kinds.
    EXPECT_EQ(items[0].type(), PlistValue::Type::boolean);
    EXPECT_EQ(items[1].type(), PlistValue::Type::integer);
    EXPECT_EQ(items[2].type(), PlistValue::Type::boolean);
    EXPECT_EQ(items[3].type(), PlistValue::Type::integer);
}

TEST_P(PlistRoundTrip, KeepsLoneValuesAtTheTop) {
    // The top value need not be a dictionary: scalars and empty containers must survive without
    // anything around them.
    for (const PlistValue& value :
         {text("alone"), integer(-7), boolean(true), data({9}), array(), dictionary()}) {
        auto back = roundTrip(value, GetParam());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, value);
    }
}

TEST_P(PlistRoundTrip, AcceptsTheDepthLimitAndRefusesOneMore) {
    // Builds nested arrays, counting the innermost empty one: chain(1) is [], chain(3) is [[[]]].
    // The loop starts at 1 because that first array already is one level.
    auto chain = [](int depth) {
        PlistValue value = array();
        for (int i = 1; i < depth; ++i)
            value = array({std::move(value)});
        return value;
    };
    auto atLimit = roundTrip(chain(platform::maximumPlistDepth), GetParam());
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(*atLimit, chain(platform::maximumPlistDepth));

    // The write code expected here shows that the writer itself refuses the extra level; the
    // reader is never reached. The reader's own limit is tested with built files further down.
    auto over = roundTrip(chain(platform::maximumPlistDepth + 1), GetParam());
    ASSERT_FALSE(over);
    EXPECT_TRUE(over.error().is(platform::cocoaErrorDomain, cocoa::propertyListWriteInvalid));
}

TEST_P(PlistRoundTrip, RefusesTextThatIsNotUtf8) {
    // In order: a lead byte without its continuation, an overlong form of '/', an encoded
    // surrogate (U+D800), a code point just past U+10FFFF, and a byte that never occurs in UTF-8,
    // here after good text.
    for (const std::string& bad :
         {std::string("\xC3"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"),
          std::string("\xF4\x90\x80\x80"), std::string("ok \xFF")}) {
        // Keys are written by way of the dictionary and not as values, so the bad text is tried in
        // both places.
        for (const PlistValue& value : {text(bad), dictionary({{bad, integer(1)}})}) {
            auto result = roundTrip(value, GetParam());
            ASSERT_FALSE(result);
            EXPECT_TRUE(
                result.error().is(platform::cocoaErrorDomain, cocoa::propertyListWriteInvalid));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PlistRoundTrip, ::testing::Values(Format::binary, Format::xml),
                         [](const auto& info) {
                             // The returned name becomes the suffix of the test name, as in
                             // Formats/PlistRoundTrip.KeepsNaN/Xml, so it must be unique per
                             // format and made of letters, digits or underscores.
                             return info.param == Format::binary ? "Binary" : "Xml";
                         });

TEST(PlistBinary, KeepsControlCharactersThatXmlCannotHold) {
    // The explicit length of 10 keeps the NUL and what follows it; built from the literal alone,
    // the string would end after "nul". The XML writer refuses characters like these, as
    // RefusesToWriteCharactersThatXmlCannotHold shows.
    const PlistValue value = dictionary(
        {{"key\x01",
          array({text(std::string("nul\0inside", 10)), text("\x01\x1F"), text("\uFFFE\uFFFF")})}});
    auto back = roundTrip(value, Format::binary);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value);
}

TEST(PlistBinary, KeepsFractionalDates) {
    // Both fractions are exact in binary floating point, so the comparison can demand equality and
    // needs no tolerance.
    auto back = roundTrip(array({date(0.25), date(-1.5)}), Format::binary);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, array({date(0.25), date(-1.5)}));
}

TEST(PlistXml, WritesDatesInWholeSecondsRoundingDown) {
    auto back = roundTrip(array({date(0.75), date(-0.25)}), Format::xml);
    ASSERT_TRUE(back);
    // Rounding goes towards the past and not towards zero: -0.25 becomes -1, where truncation
    // would give 0 and move the date later. 0.75 becomes 0 either way.
    EXPECT_EQ(*back, array({date(0), date(-1)}));
    // Checks the written text as well, since a reader and a writer sharing the same calendar
    // mistake would still agree in a round trip. 730'000'000 seconds are 8'449 days and 6'400
    // seconds, which is 01:46:40 on 19 February 2024.
    auto xml = platform::writeXmlPropertyList(date(730'000'000));
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->find("<date>2024-02-19T01:46:40Z</date>"), std::string::npos) << *xml;
}

TEST(PlistXml, RefusesToWriteDatesItCannotExpress) {
    // The first value lies 96'000 seconds before the start of year 1, the second is the first
    // second of year 10000, one past the last date in everyType. The others have no calendar date
    // at all and must be caught before any conversion to an integer.
    for (double seconds : {-63'114'000'000.0, 252'423'993'600.0, 1e300,
                           std::numeric_limits<double>::infinity(), std::nan("")}) {
        auto xml = platform::writeXmlPropertyList(date(seconds));
        ASSERT_FALSE(xml) << seconds;
        EXPECT_TRUE(xml.error().is(platform::cocoaErrorDomain, cocoa::propertyListWriteInvalid));
    }
}

TEST(PlistXml, EscapesMarkupAndCarriageReturns) {
    // Mixes characters that need escaping with ones that must pass as they are: tab, line feed,
    // U+FFFD just below the forbidden U+FFFE, and the highest code point.
    const PlistValue value = text("a<b&c>d\t\n\r\x7F \uFFFD\uFFEF\U0010FFFF");
    auto xml = platform::writeXmlPropertyList(value);
    ASSERT_TRUE(xml);
    // The carriage return has to go out as a reference. Written bare, it would come back as a line
    // feed, because the reader normalises line ends in text; see ReadsLineEndsInTextAsLineFeeds.
    EXPECT_NE(xml->find("<string>a&lt;b&amp;c&gt;d\t\n&#xD;&#x7F; \uFFFD\uFFEF\U0010FFFF</string>"),
              std::string::npos)
        << *xml;
    auto back = platform::readPropertyList(*xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value);
}

TEST(PlistXml, RefusesToWriteCharactersThatXmlCannotHold) {
    // Covers both ends of the forbidden control ranges around tab, line feed and carriage return,
    // and the two noncharacters. XML 1.0 does not allow these even as character references, so
    // refusing is the only way not to lose them. The NUL is built by count because a literal would
    // give an empty string.
    for (const std::string& bad :
         {std::string(1, '\0'), std::string("\x01"), std::string("\x08"), std::string("\x0B"),
          std::string("\x0C"), std::string("\x0E"), std::string("\x1F"), std::string("\uFFFE"),
          std::string("\uFFFF")}) {
        const std::string inside = "a" + bad + "b";
        // The bad character sits between ordinary letters, and is tried as a lone value, after a
        // good array element and as a key, so a check of only the first value or only the values
        // would be noticed.
        for (const PlistValue& value : {text(inside), array({text("ok"), text(inside)}),
                                        dictionary({{inside, integer(1)}})}) {
            auto xml = platform::writeXmlPropertyList(value);
            ASSERT_FALSE(xml) << testing::PrintToString(inside);
            EXPECT_TRUE(
                xml.error().is(platform::cocoaErrorDomain, cocoa::propertyListWriteInvalid));
        }
    }
}

// A reference writer's output (tests/platform/plist/data/make_plist_fixtures.py), read back.
PlistValue referenceValue() {
    // Must match the two reference files entry for entry, so a change here needs the files made
    // anew. The integers are picked by stored size (300 is past one byte, 70'000 past two, 2^40
    // past four), and the 20 data bytes are more than the 14 that a marker byte can count. Other
    // tests use this value as a general sample too.
    return dictionary({
        {"ascii", text("plain text")},
        {"unicode", text("Grüße 日本 😀")},
        {"empty", text("")},
        {"small", integer(7)},
        {"two bytes", integer(300)},
        {"four bytes", integer(70'000)},
        {"eight bytes", integer(std::int64_t{1} << 40)},
        {"largest", integer(std::numeric_limits<std::int64_t>::max())},
        {"smallest", integer(std::numeric_limits<std::int64_t>::min())},
        {"negative", integer(-42)},
        {"real", real(2.5)},
        {"yes", boolean(true)},
        {"no", boolean(false)},
        {"date", date(730'907'130)}, // 2024-02-29T13:45:30Z
        {"data", data({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})},
        {"list", array({integer(1), text("two"), array({real(3.0), array()}), dictionary()})},
        {"nested", dictionary({{"kéy", dictionary({{"deeper", array({boolean(true)})}})}})},
    });
}

TEST(PlistReference, ReadsAReferenceWritersFilesInBothFormats) {
    for (const char* file : {"reference.bplist", "reference.xml.plist"}) {
        const std::string bytes = readFile(file);
        // Stops with the file's name when the data directory is wrong, instead of leaving an empty
        // input to look like a reader's refusal.
        ASSERT_FALSE(bytes.empty()) << file;
        auto value = platform::readPropertyList(bytes);
        ASSERT_TRUE(value) << file;
        EXPECT_EQ(*value, referenceValue()) << file;
    }
}

TEST(PlistReference, RefusesSixteenByteIntegersBeyondSigned64Bit) {
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(readFile("unsigned_max.bplist"))));
}

// Converts a libplist tree to a PlistValue by recursion, copying everything, so the result stays
// valid after the tree is freed. Strings, data buffers, dictionary keys and the iterator are
// allocated for the caller and freed here; the child nodes belong to their parent and must not be
// freed.
PlistValue fromLibplist(plist_t node) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return boolean(value != 0);
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // libplist hands the integer over as 64 unsigned bits. The cast restores the sign: -42
        // arrives as 2^64 - 42 and becomes -42 again.
        return integer(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return real(value);
    }
    case PLIST_STRING: {
        char* value = nullptr;
        plist_get_string_val(node, &value);
        // The text is copied before the buffer is freed. It is taken as a C string, so a value
        // with a NUL inside would be cut there; referenceValue has none.
        PlistValue result = text(value);
        std::free(value);
        return result;
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0, micro = 0;
        plist_get_date_val(node, &seconds, &micro);
        // The seconds need no shift of epoch, since both sides count from 2001. Dividing by 1e6
        // and not by an integer keeps the fraction.
        return date(seconds + micro / 1e6);
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        // The length is used and not a terminator, because data may contain zero bytes.
        PlistValue result = data(PlistValue::Data(bytes, bytes + length));
        std::free(bytes);
        return result;
    }
    case PLIST_ARRAY: {
        Array items;
        for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i)
            items.push_back(fromLibplist(plist_array_get_item(node, i)));
        return array(std::move(items));
    }
    case PLIST_DICT: {
        Dictionary entries;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t element = nullptr;
            plist_dict_next_item(node, it, &key, &element);
            // A null element marks the end of the dictionary; the key is then null too, so there
            // is nothing to free.
            if (!element)
                break;
            entries.emplace(key, fromLibplist(element));
            std::free(key);
        }
        std::free(it);
        return dictionary(std::move(entries));
    }
    default:
        // Stands in for node kinds that PlistValue does not have. The text equals no value in the
        // expected tree, so such a node shows up as a failed comparison.
        return text("unexpected libplist node");
    }
}

TEST(PlistReference, AnotherReaderAgreesWithOurBinaryWriter) {
    PlistValue value = referenceValue();
    // Adds the single text "item 299", not the whole list, under the key "many".
    value.asDictionary()->emplace("many", everyType().find("many")->asArray()->at(299));
    // 70'000 bytes need a length wider than two bytes (more than 65'535) and push later objects to
    // offsets that are wider too.
    value.asDictionary()->emplace("large data", data(PlistValue::Data(70'000, 0x5A)));
    auto bytes = platform::writeBinaryPropertyList(value);
    ASSERT_TRUE(bytes);
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes->data()),
                   static_cast<std::uint32_t>(bytes->size()), &root);
    // root stays null when libplist cannot parse the bytes, so this has to come before the
    // conversion; there is nothing to free in that case.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(fromLibplist(root), value);
    plist_free(root);
}

// Hostile and malformed binary input.

TEST(PlistBinaryHostile, RefusesAnArrayChainFarDeeperThanTheLimit) {
    constexpr std::size_t depth = 100'000;
    // The argument is the width of a reference in bytes. 100'000 objects are more than the 65'536
    // that two bytes can number.
    BinaryPlistBuilder builder(4);
    // Object i holds a reference to object i + 1; the empty array added after the loop is number
    // 99'999 and ends the chain. A reader that recursed without counting levels could exhaust the
    // stack here.
    for (std::size_t i = 0; i + 1 < depth; ++i)
        builder.addArray({i + 1});
    builder.addArray({});
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(builder.build())));
}

TEST(PlistBinaryHostile, AcceptsAChainAtTheDepthLimitAndRefusesOneMore) {
    for (int depth : {platform::maximumPlistDepth, platform::maximumPlistDepth + 1}) {
        BinaryPlistBuilder builder(2);
        // Adds depth - 1 arrays and then the empty one, so the innermost array counts as a level,
        // just as in the writer's test. Both sides must agree, or the writer could produce files
        // that the reader refuses.
        for (int i = 0; i + 1 < depth; ++i)
            builder.addArray({static_cast<std::size_t>(i + 1)});
        builder.addArray({});
        auto result = platform::readPropertyList(builder.build());
        EXPECT_EQ(result.has_value(), depth <= platform::maximumPlistDepth) << depth;
    }
}

// Arrays whose two elements are the same next array: the expanded tree has 2^(levels+1) - 1
// objects though the file has levels + 1.
std::vector<std::uint8_t> doublingArrays(std::size_t levels) {
    // With two levels the file holds [1, 1], [2, 2] and true, three objects, while the expanded
    // tree has 1 + 2 + 4 = 7.
    BinaryPlistBuilder builder;
    for (std::size_t i = 0; i < levels; ++i)
        builder.addArray({i + 1, i + 1});
    builder.add({0x09});
    return builder.build();
}

TEST(PlistBinaryHostile, RefusesSharedReferencesThatExpandBeyondTheObjectLimit) {
    // 61 stored objects stand for 2^61 - 1 expanded ones, so the reader has to stop while
    // counting; expanding first and checking afterwards would never finish.
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(doublingArrays(60))));
    // The most levels whose 2^(levels + 1) - 1 objects are within the limit, and one more.
    std::size_t levels = 0;
    // Tests whether one level more would still fit before taking it. For a limit of 10: 3 fits, 7
    // fits, 15 does not, so levels ends at 2 with its 7 objects.
    while ((std::size_t{1} << (levels + 2)) - 1 <= platform::maximumPlistObjects)
        ++levels;
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(doublingArrays(levels + 1))));
    auto within = platform::readPropertyList(doublingArrays(levels));
    ASSERT_TRUE(within);
    // Follows the first element down through every level to the leaf, checking on the way that
    // both references were expanded. Visiting the whole tree is not needed, as the two halves are
    // the same object.
    const PlistValue* node = &*within;
    for (std::size_t i = 0; i < levels; ++i) {
        ASSERT_EQ(node->asArray()->size(), 2u);
        node = &node->asArray()->front();
    }
    EXPECT_EQ(*node, boolean(true));
}

TEST(PlistBinaryHostile, RefusesMoreObjectsThanTheLimitEvenUnreferenced) {
    BinaryPlistBuilder builder;
    builder.add({0x09});
    std::vector<std::uint8_t> bytes = builder.build();
    // Grow the offset table to one entry more than the limit, all pointing at the one object.
    const std::size_t table = bytes.size() - 32 - 8;
    // Cuts off the old eight-byte table entry and the 32-byte trailer, which leaves the eight
    // header bytes and the one object at offset 8.
    bytes.resize(table);
    for (std::size_t i = 0; i <= platform::maximumPlistObjects; ++i)
        BinaryPlistBuilder::put(bytes, 8, 1);
    // Writes a new trailer of 32 bytes: six unused, the width of an offset, the width of a
    // reference, then the object count, the top object and the table's position in eight bytes
    // each. The count must match the loop above, which runs one time more than the limit.
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(1);
    bytes.push_back(1);
    BinaryPlistBuilder::put(bytes, platform::maximumPlistObjects + 1, 8);
    BinaryPlistBuilder::put(bytes, 0, 8);
    BinaryPlistBuilder::put(bytes, table, 8);
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(bytes)));
    // The same file with a table of one is fine.
    EXPECT_EQ(platform::readPropertyList(builder.build()), boolean(true));
}

TEST(PlistBinaryHostile, RefusesSharedDataThatExpandsBeyondTheByteLimit) {
    BinaryPlistBuilder builder;
    const std::size_t blob = builder.addData(1 << 20);
    // One blob of 2^20 bytes referred to 100 times would expand to 104'857'600 bytes, although the
    // file stores it once. The expanded tree has just 101 objects, so the count of objects does
    // not catch this.
    std::vector<std::size_t> refs(100, blob);
    const std::size_t top = builder.addArray(refs);
    // The blob is object 0, so the array has to be named as the top; without an argument the top
    // is object 0.
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(builder.build(top))));
}

TEST(PlistBinaryHostile, RefusesCycles) {
    {
        BinaryPlistBuilder builder;
        // The shortest cycle, an array that contains itself.
        builder.addArray({0});
        EXPECT_TRUE(isCorrupt(platform::readPropertyList(builder.build())));
    }
    {
        BinaryPlistBuilder builder;
        // A longer cycle through both container kinds: 0 holds 1, 1 holds 2, and the dictionary 2
        // has object 0 as its value under the key in object 3. Remembering only the direct parent
        // would miss it.
        builder.addArray({1});
        builder.addArray({2});
        builder.addDictionary({3}, {0});
        builder.addAscii("key");
        EXPECT_TRUE(isCorrupt(platform::readPropertyList(builder.build())));
    }
}

TEST(PlistBinaryHostile, RefusesBrokenTrailersOffsetsAndReferences) {
    // Gives a fresh builder for the array ["x"], so each damaged file below differs from a
    // readable one in one respect.
    auto valid = [] {
        BinaryPlistBuilder builder;
        builder.addArray({1});
        builder.addAscii("x");
        return builder;
    };
    // The undamaged file must be readable, or the refusals that follow would prove nothing.
    ASSERT_TRUE(platform::readPropertyList(valid().build()));
    // Objects 0 and 1 exist, so 2 is the first number out of range. The further arguments of build
    // falsify the table's position and the object count in the trailer.
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(valid().build(2)))) << "top out of range";
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(valid().build(0, 1000))))
        << "offset table past the end";
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(valid().build(0, -3))))
        << "offset table inside the objects";
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(valid().build(0, 0, 1'000'000'000))))
        << "more objects than the table holds";
    {
        BinaryPlistBuilder builder;
        // The file has one object, so a reference to number 7 points past the table.
        builder.addArray({7});
        EXPECT_TRUE(isCorrupt(platform::readPropertyList(builder.build()))) << "bad reference";
    }
    {
        auto bytes = valid().build();
        // The trailer takes 32 bytes and the table two entries of eight, which puts its start 48
        // bytes before the end.
        const std::size_t table = bytes.size() - 32 - 16;
        bytes[table + 7] = 0xF0; // second object's offset inside the table
        EXPECT_TRUE(isCorrupt(platform::readPropertyList(bytes))) << "offset out of range";
    }
    {
        BinaryPlistBuilder builder;
        // A text whose length is given as 2^63 - 1 with one byte behind it. Adding such a length
        // to a position before comparing could overflow, so the length has to be compared with
        // what is left.
        builder.add({0x5F, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'});
        EXPECT_TRUE(isCorrupt(platform::readPropertyList(builder.build()))) << "huge length";
    }
}

TEST(PlistBinaryHostile, RefusesEveryTruncation) {
    auto bytes = platform::writeBinaryPropertyList(everyType());
    ASSERT_TRUE(bytes);
    // Tries every proper prefix, also those too short to hold the whole binary signature. The work
    // grows with the square of the file's size, which matters when adding to everyType. The
    // assertion ends the test at the first wrong length instead of reporting thousands.
    for (std::size_t length = 0; length < bytes->size(); ++length)
        ASSERT_TRUE(isCorrupt(platform::readPropertyList(std::span(bytes->data(), length))))
            << length;
}

TEST(PlistBinary, ReadsAndRefusesObjectsByKind) {
    // One object's marker and payload bytes, which become the only and so the top object of a
    // file, with the value they must give.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> object;
        std::optional<PlistValue> expected; // none: refused
    };
    // The marker's high half gives the kind, and for numbers the low half gives the size as a
    // power of two: 0x12 is an integer of 2^2 = 4 bytes. Up to four bytes are unsigned, eight are
    // signed, and sixteen pass only when the value fits in 64 signed bits. In the UTF-16 case D83D
    // DE00 forms one emoji, while the lone DC00 becomes U+FFFD. The integer cut short claims eight
    // bytes and has one; the table and trailer follow it, so the file does not end there and the
    // objects' end must be the bound.
    const std::vector<Case> cases = {
        {"true", {0x09}, boolean(true)},
        {"one-byte integer is unsigned", {0x10, 0xFF}, integer(255)},
        {"four-byte integer is unsigned", {0x12, 0xFF, 0xFF, 0xFF, 0xFF}, integer(4'294'967'295)},
        {"eight-byte integer is signed",
         {0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE},
         integer(-2)},
        {"sixteen-byte negative that fits",
         {0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
          0xFF, 0xFB},
         integer(-5)},
        {"sixteen-byte positive that fits",
         {0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5},
         integer(5)},
        {"sixteen-byte beyond signed 64-bit",
         {0x14, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
         std::nullopt},
        {"four-byte real", {0x22, 0x40, 0x20, 0x00, 0x00}, real(2.5)},
        {"UTF-16 text with a pair and a lone surrogate",
         {0x64, 0x00, 0x41, 0xD8, 0x3D, 0xDE, 0x00, 0xDC, 0x00},
         text("A😀\xEF\xBF\xBD")},
        {"ASCII text with a high byte", {0x52, 'a', 0xE9}, std::nullopt},
        {"null", {0x00}, std::nullopt},
        {"fill", {0x0F}, std::nullopt},
        {"UID", {0x80, 0x01}, std::nullopt},
        {"set", {0xC0}, std::nullopt},
        {"one-byte real", {0x20, 0x00}, std::nullopt},
        {"integer cut short", {0x13, 0x00}, std::nullopt},
    };
    for (const Case& c : cases) {
        BinaryPlistBuilder builder;
        builder.add(c.object);
        auto result = platform::readPropertyList(builder.build());
        // A refused object must give the corrupt code and not just any failure.
        if (c.expected) {
            ASSERT_TRUE(result) << c.what;
            EXPECT_EQ(*result, *c.expected) << c.what;
        } else {
            EXPECT_TRUE(isCorrupt(result)) << c.what;
        }
    }
}

TEST(PlistBinary, RefusesDictionaryKeysThatAreNotText) {
    BinaryPlistBuilder builder;
    // Object 1, the key, is the integer 1; the value in object 2 is fine, so the key alone is at
    // fault.
    builder.addDictionary({1}, {2});
    builder.add({0x10, 0x01});
    builder.addAscii("value");
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(builder.build())));
}

TEST(PlistBinary, RepeatedKeysKeepTheLastValue) {
    BinaryPlistBuilder builder;
    // Both keys are the same object, with the values 1 and 2 in that order; the later pair wins.
    builder.addDictionary({1, 1}, {2, 3});
    builder.addAscii("key");
    builder.add({0x10, 0x01});
    builder.add({0x10, 0x02});
    auto result = platform::readPropertyList(builder.build());
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, dictionary({{"key", integer(2)}}));
}

// XML.

std::string xmlDocument(std::string_view body) {
    // The body goes in as raw markup without escaping, so tests can pass broken elements and
    // references through it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" +
           std::string(body) + "</plist>\n";
}

// Keys out of order and repeated anywhere, in a small dictionary and a large one: every reader
// keeps the last value of each key and gives the keys in order.
TEST(PlistReaders, KeepTheLastOfRepeatedKeysInAnyOrder) {
    for (int size : {7, 300}) {
        std::vector<std::pair<std::string, int>> entries;
        std::map<std::string, PlistValue> expected;
        for (int i = 0; i < size; ++i) {
            // Scatters and repeats the keys. For size 7 the remainder is taken by 4, giving k3,
            // k0, k1, k2, k3, k0, k1, so k3 ends with value 4 and k2 keeps its only value 3. For
            // size 300 there are 151 keys, nearly all used twice.
            entries.emplace_back("k" + std::to_string((i * 37 + 11) % (size / 2 + 1)), i);
            // Overwrites the earlier value, which makes the map hold the last one for each key,
            // sorted and without repeats.
            expected.insert_or_assign(entries.back().first, integer(i));
        }
        // 300 keys, 300 values and the dictionary make 601 objects, too many for one-byte
        // references.
        BinaryPlistBuilder builder(2);
        std::vector<std::size_t> keys, values;
        std::string xml = "<dict>";
        for (const auto& [key, value] : entries) {
            keys.push_back(builder.addAscii(key));
            // A two-byte integer, high byte first: 299 is stored as 0x01, 0x2B. Two bytes are
            // enough since the values stay below 300.
            values.push_back(builder.add(
                {0x11, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}));
            xml += "<key>" + key + "</key><integer>" + std::to_string(value) + "</integer>";
        }
        xml += "</dict>";
        // The dictionary comes after its keys and values because it needs their numbers, and so it
        // has to be passed to build as the top.
        const std::size_t top = builder.addDictionary(keys, values);
        const auto binary = builder.build(top);
        const PlistValue want =
            dictionary(Dictionary::fromEntries({expected.begin(), expected.end()}));
        const std::string name = std::to_string(size) + " entries";
        for (const auto& read :
             {platform::readPropertyList(binary), platform::readPropertyList(xmlDocument(xml))}) {
            ASSERT_TRUE(read) << name;
            EXPECT_EQ(*read, want) << name;
        }
        // The entry-by-entry reader builds its result separately from a whole read, so the same
        // rule is checked for it in both formats.
        for (const auto& read : {platform::readPropertyListEntries(binary),
                                 platform::readPropertyListEntries(xmlDocument(xml))}) {
            ASSERT_TRUE(read) << name;
            EXPECT_EQ(dictionary(read->entries), want) << name;
        }
    }
}

TEST(PlistXml, ReadsTheDialectsVariousForms) {
    struct Case {
        std::string input;
        PlistValue expected;
    };
    // Forms the writer need not produce but the reader takes: hexadecimal, a plus sign and spaces
    // around integers, paired or self-closed tags, CDATA, comments within text, and base64 with
    // line breaks and no padding ("Aw" alone gives the byte 3). The CDATA result has two spaces,
    // one from inside the section and one after it. The last date is one second before 1 March
    // 2000, 306 days and a second before 2001.
    const std::vector<Case> cases = {
        {"<array><integer>0x1F</integer><integer> -12 </integer><integer>+3</integer></array>",
         array({integer(31), integer(-12), integer(3)})},
        {"<integer>-9223372036854775808</integer>",
         integer(std::numeric_limits<std::int64_t>::min())},
        {"<array><real>1e3</real><real>-0.5</real><real>+infinity</real><real>-inf</real></array>",
         array({real(1000), real(-0.5), real(std::numeric_limits<double>::infinity()),
                real(-std::numeric_limits<double>::infinity())})},
        {"<array><true></true><false/></array>", array({boolean(true), boolean(false)})},
        {"<string>a &lt;&amp;&gt;&quot;&apos; &#65;&#x1F600;</string>", text("a <&>\"' A😀")},
        {"<string><![CDATA[<raw> & ]]> tail</string>", text("<raw> &  tail")},
        {"<string>in<!-- a comment -->side</string>", text("inside")},
        {"<string/>", text("")},
        {"<data>\n\tAAEC\n\tAw\n</data>", data({0, 1, 2, 3})},
        {"<data/>", data({})},
        {"<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>",
         dictionary({{"a", integer(2)}})},
        {"<dict><key/><string>x</string></dict>", dictionary({{"", text("x")}})},
        {"<date> 2001-01-01T00:00:00Z </date>", date(0)},
        {"<date>2000-02-29T23:59:59Z</date>", date(-26'438'401)},
    };
    for (const Case& c : cases) {
        auto value = platform::readPropertyList(xmlDocument(c.input));
        ASSERT_TRUE(value) << c.input;
        EXPECT_EQ(*value, c.expected) << c.input;
    }
}

TEST(PlistXml, ReadsLineEndsInTextAsLineFeeds) {
    struct Case {
        std::string input;
        PlistValue expected;
    };
    // CR LF and a lone CR each become one line feed, so "\r\r\n\n" gives three: the CR, the pair,
    // the LF. This holds in text, CDATA and keys alike. It must happen before references are
    // resolved, or the carriage return that the writer escapes as &#xD; would be lost.
    const std::vector<Case> cases = {
        {"<string>a\r\nb\rc\nd\r</string>", text("a\nb\nc\nd\n")},
        {"<string>\r\r\n\n</string>", text("\n\n\n")},
        {"<string><![CDATA[x\r\ny\r]]>z</string>", text("x\ny\nz")},
        {"<dict><key>k\r\n</key><string>v</string></dict>", dictionary({{"k\n", text("v")}})},
        // A reference is a character, not a line end.
        {"<string>a&#xD;&#xA;b&#13;</string>", text("a\r\nb\r")},
    };
    for (const Case& c : cases) {
        auto value = platform::readPropertyList(xmlDocument(c.input));
        ASSERT_TRUE(value) << testing::PrintToString(c.input);
        EXPECT_EQ(*value, c.expected) << testing::PrintToString(c.input);
    }
}

TEST(PlistXml, ReadsDocumentsWithOrWithoutThePlistElement) {
    // A byte order mark, white space, comments and a DOCTYPE may stand before the value, and
    // comments may follow it. The DOCTYPE has a declaration in brackets with a '>' of its own, so
    // skipping to the first '>' would stop too early.
    for (const std::string& document :
         {std::string("\xEF\xBB\xBF<plist><string>x</string></plist>"),
          std::string("  \n<!-- note --><!DOCTYPE plist [ <!ENTITY e \"no\"> ]><string>x</string>"),
          std::string("<string>x</string>\n<!-- trailing -->\n")}) {
        auto value = platform::readPropertyList(document);
        ASSERT_TRUE(value) << document;
        EXPECT_EQ(*value, text("x"));
    }
}

TEST(PlistXml, RefusesMalformedInput) {
    // Many cases sit just past a limit: the integers are one beyond each end of the signed 64-bit
    // range, 2001 has no 29 February, one base64 character carries six bits and so no full byte,
    // and the references name a surrogate and the number after U+10FFFF. The others break
    // structure: a key without a value, a value where a key belongs, two top values, or text
    // directly in an array.
    for (std::string_view body : {
             "",
             "<string>unclosed",
             "<string>a</strin>",
             "<array><string>a</string>",
             "<array>text<string>a</string></array>",
             "<dict><key>a</key></dict>",
             "<dict><string>a</string><string>b</string></dict>",
             "<dict><key>a</key><key>b</key></dict>",
             "<unknown/>",
             "<integer/>",
             "<integer>12a</integer>",
             "<integer>9223372036854775808</integer>",
             "<integer>-9223372036854775809</integer>",
             "<integer>0x</integer>",
             "<real>one</real>",
             "<real/>",
             "<date>2001-02-29T00:00:00Z</date>",
             "<date>2001-01-01 00:00:00Z</date>",
             "<data>AA!B</data>",
             "<data>A</data>",
             "<string>&unknown;</string>",
             "<string>&#xD800;</string>",
             "<string>&#x110000;</string>",
             "<string>&e;</string>",
             "<string>a<b/></string>",
             "<string>one</string><string>two</string>",
             "<true>x</true>",
             "<string>\xC3(</string>",
         }) {
        EXPECT_TRUE(isCorrupt(platform::readPropertyList(xmlDocument(body)))) << body;
    }
    // Whole documents without the usual frame: an empty plist element, the older text format, no
    // bytes at all, and a binary signature that is one character short of its version.
    for (const std::string& document :
         {std::string("<plist/>"), std::string("plain text"), std::string("{ ascii = format; }"),
          std::string(), std::string("bplist0"), std::string("<")}) {
        EXPECT_TRUE(isCorrupt(platform::readPropertyList(document))) << document;
    }
}

TEST(PlistXml, RefusesNestingFarDeeperThanTheLimit) {
    std::string document = "<plist>";
    // Every opening tag gets its closing tag, so the document is well formed and only its depth
    // can be the reason for refusing it.
    for (int i = 0; i < 100'000; ++i)
        document += "<array>";
    for (int i = 0; i < 100'000; ++i)
        document += "</array>";
    document += "</plist>";
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(document)));
}

TEST(PlistXml, RefusesEveryTruncation) {
    auto xml = platform::writeXmlPropertyList(referenceValue());
    ASSERT_TRUE(xml);
    // The document ends in "</plist>\n": only the final line end may go.
    for (std::size_t length = 0; length + 1 < xml->size(); ++length)
        ASSERT_TRUE(isCorrupt(platform::readPropertyList(std::string_view(*xml).substr(0, length))))
            << length;
}

// Reading entry by entry.

// The doubling arrays of the given levels as an entry's value, the largest that the limit holds.
std::size_t largestDoublingLevels() {
    // The same search as in RefusesSharedReferencesThatExpandBeyondTheObjectLimit: the result
    // counts as the largest when 2^(levels + 1) - 1 objects fit and the next level does not.
    std::size_t levels = 0;
    while ((std::size_t{1} << (levels + 2)) - 1 <= platform::maximumPlistObjects)
        ++levels;
    return levels;
}

// Like doublingArrays but built from the leaf upwards, using the numbers the builder returns. It
// can therefore be added to a file that already has objects, and it returns the outermost array,
// or the leaf itself for zero levels.
std::size_t addDoublingArrays(BinaryPlistBuilder& builder, std::size_t levels) {
    const std::size_t first = builder.add({0x09});
    std::size_t below = first;
    for (std::size_t i = 0; i < levels; ++i)
        below = builder.addArray({below, below});
    return below;
}

// A file whose top dictionary has the given entries, each a value of its own making.
std::vector<std::uint8_t> entriesFile(
    const std::vector<std::pair<std::string, std::function<std::size_t(BinaryPlistBuilder&)>>>&
        entries) {
    // The width of 4 has to match the width with which the references are written below, since the
    // dictionary's bytes are put together by hand.
    BinaryPlistBuilder builder(4);
    builder.add({}); // the top dictionary, filled in below
    std::vector<std::size_t> keys, values;
    for (const auto& [key, make] : entries) {
        // A value may add several objects of its own, so the numbers are collected as they come
        // and cannot be worked out from the entry's position.
        keys.push_back(builder.addAscii(key));
        values.push_back(make(builder));
    }
    // A dictionary stores all its key references first and then all its value references, not
    // pairs.
    std::vector<std::size_t> refs = keys;
    refs.insert(refs.end(), values.begin(), values.end());
    auto bytes = BinaryPlistBuilder::header(0xD0, keys.size());
    for (std::size_t ref : refs)
        BinaryPlistBuilder::put(bytes, ref, 4);
    // Fills the place kept at number 0. Adding the dictionary at the end would change no
    // reference, but object 0 would then not be the top passed to build.
    builder.replace(0, std::move(bytes));
    return builder.build(0);
}

std::function<std::size_t(BinaryPlistBuilder&)> object(std::vector<std::uint8_t> bytes) {
    // Captures the bytes by value, because the returned function is called only after the argument
    // here is gone.
    return [bytes](BinaryPlistBuilder& builder) { return builder.add(bytes); };
}

// A sixteen-byte integer with its upper eight bytes zero and its lower eight all ones: 2^64 - 1,
// well formed but too large for a signed 64-bit value.
const std::vector<std::uint8_t> unsignedMaximum = {0x14, 0,    0,    0,    0,    0,    0,    0,   0,
                                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST(PlistEntries, ReadsWhatAWholeReadGives) {
    const PlistValue value = dictionary({{"Menu", everyType().find("many")->asArray()->at(3)},
                                         {"ShowIcons", boolean(false)},
                                         {"Nested", dictionary({{"a", array({integer(1)})}})}});
    auto binary = platform::writeBinaryPropertyList(value);
    auto xml = platform::writeXmlPropertyList(value);
    ASSERT_TRUE(binary && xml);
    for (auto read :
         {platform::readPropertyListEntries(*binary), platform::readPropertyListEntries(*xml)}) {
        ASSERT_TRUE(read);
        EXPECT_EQ(dictionary(read->entries), value);
        // With nothing refused, an empty entry here confirms that no key was both read and
        // reported.
        EXPECT_TRUE(read->refusedKeys.empty());
    }
}

TEST(PlistEntries, LeavesOutOnlyTheValuesThatCannotBeRead) {
    const auto levels = largestDoublingLevels();
    // The bytes of a binary file, or none to mean the XML document written out in the loop, with
    // the entries that must remain and the keys that must be reported.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Dictionary entries;
        std::vector<std::string> refused;
    };
    // The cycle case uses the builder's size before the array is added, which is the number the
    // array is about to get, so it refers to itself. One level above the largest fitting count
    // makes "Menu" too big on its own, while "Depth" beside it must still be read.
    const std::vector<Case> cases{
        {"an integer of 2^64 - 1",
         entriesFile({{"Big", object(unsignedMaximum)}, {"Shown", object({0x09})}}),
         {{"Shown", boolean(true)}},
         {"Big"}},
        {"over the object limit",
         entriesFile({{"Menu", [&](auto& b) { return addDoublingArrays(b, levels + 1); }},
                      {"Depth", object({0x10, 0x05})}}),
         {{"Depth", integer(5)}},
         {"Menu"}},
        {"a cycle",
         entriesFile({{"Loop", [](auto& b) { return b.addArray({b.size()}); }},
                      {"Depth", object({0x10, 0x05})}}),
         {{"Depth", integer(5)}},
         {"Loop"}},
        // Each fits alone, not both together: the larger goes.
        {"two that fit only alone",
         entriesFile({{"Larger",
                       [&](auto& b) {
                           // Two objects more than "Smaller" has: the array around the doubled
                           // tree and the false beside it. That difference decides which of the
                           // two is given up.
                           const auto inner = addDoublingArrays(b, levels);
                           return b.addArray({inner, b.add({0x08})});
                       }},
                      {"Smaller", [&](auto& b) { return addDoublingArrays(b, levels); }}}),
         {},
         {"Larger"}},
        {"XML integer of 2^64 - 1",
         {},
         {{"Shown", boolean(true)}, {"Name", text("kept")}},
         {"Big", "Data"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::expected<platform::PlistEntries, platform::Failure> read;
        if (c.bytes.empty()) {
            // The number too large is inside a dictionary, and the whole entry "Big" is left out
            // for it, not just the inner key. The bad base64 of "Data" is treated the same way,
            // and reading goes on behind both.
            read = platform::readPropertyListEntries(xmlDocument(
                "<dict><key>Big</key><dict><key>n</key><integer>18446744073709551615</integer>"
                "</dict><key>Shown</key><true/><key>Data</key><data>!!</data>"
                "<key>Name</key><string>kept</string></dict>"));
        } else {
            // The same bytes fail as a whole, which shows that leaving values out belongs to the
            // entry reader alone.
            EXPECT_TRUE(isCorrupt(platform::readPropertyList(c.bytes))) << "a whole read refuses";
            read = platform::readPropertyListEntries(c.bytes);
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(read->refusedKeys, c.refused);
        // The surviving tree is as large as the limit allows, so the table leaves the entries
        // empty and only the key is checked. The name is made a std::string because comparing two
        // char pointers would compare addresses.
        if (std::string(c.name) == "two that fit only alone") {
            ASSERT_EQ(read->entries.size(), 1u);
            EXPECT_TRUE(read->entries.contains("Smaller"));
        } else {
            EXPECT_EQ(read->entries, c.entries);
        }
    }
}

TEST(PlistEntries, ReadsAFileWhoseTableIsOverTheLimit) {
    // A dictionary, its key and its value, and an offset table grown past the limit with
    // entries that all point at the key.
    std::vector<std::uint8_t> bytes = {'b', 'p', 'l',  'i', 's', 't', '0', '0', 0xD1,
                                       1,   2,   0x55, 'S', 'h', 'o', 'w', 'n', 0x09};
    // The objects end at 18: eight header bytes, the dictionary at 8, its key at 11 and the value
    // at 17.
    const std::size_t table = bytes.size();
    const std::size_t count = platform::maximumPlistObjects + 2;
    bytes.push_back(8);
    bytes.push_back(11);
    bytes.insert(bytes.end(), count - 3, 11);
    // Puts the value's offset third, before the filler, so the table reads 8, 11, 17, 11, 11 and
    // so on. Objects 0, 1 and 2 are then the dictionary, its key and its value, and the entries
    // number 2 + 1 + (count - 3) = count.
    bytes.insert(bytes.end() - static_cast<std::ptrdiff_t>(count - 3), 17);
    bytes.insert(bytes.end(), 6, 0);
    bytes.push_back(1);
    bytes.push_back(1);
    BinaryPlistBuilder::put(bytes, count, 8);
    BinaryPlistBuilder::put(bytes, 0, 8);
    BinaryPlistBuilder::put(bytes, table, 8);
    // A whole read refuses by the number of objects the trailer declares, while the entry reader
    // must manage with the three that the dictionary reaches.
    EXPECT_TRUE(isCorrupt(platform::readPropertyList(bytes)));
    auto read = platform::readPropertyListEntries(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries, (Dictionary{{"Shown", boolean(true)}}));
}

TEST(PlistEntries, RefusesWhatIsNoDictionaryOrMalformed) {
    BinaryPlistBuilder badKey;
    // The key is the integer in object 1. A bad key spoils the dictionary itself, unlike a bad
    // value, so there is no entry that could be left out.
    badKey.addDictionary({1}, {2});
    badKey.add({0x10, 0x01});
    badKey.add({0x09});
    auto list = platform::writeBinaryPropertyList(array({integer(1)}));
    for (const auto& bytes :
         {*list, badKey.build(), std::vector<std::uint8_t>{'b', 'p', 'l', 'i', 's', 't'}})
        EXPECT_FALSE(platform::readPropertyListEntries(bytes));
    // An array at the top, a dictionary that is never closed and a key without a value: faults of
    // structure fail the whole read in XML as well.
    for (const char* xml : {"<array/>", "<dict><key>a</key><true/>", "<dict><key>a</key></dict>"})
        EXPECT_FALSE(platform::readPropertyListEntries(xmlDocument(xml))) << xml;
}

} // namespace
