/*
 * Tests the XML reader's cursor over a small document: loading text, finding elements by name
 * among the current level's siblings, moving down and up with Descend and Ascend, reading
 * attributes, and rejecting text that is not well formed. The reader keeps one context (the
 * document or an entered element) and one position inside it. FindElement moves only forward from
 * that position, Descend enters the element at the position, and Ascend makes the entered element
 * the position again. GetAttribute needs an element at the position and throws CComError when
 * there is none.
 */
#include "oui/CComError.h"
#include "oui/CXmlDocReader.h"

#include <gtest/gtest.h>

namespace {

// Fixture text built so each search rule is hit: a declaration, comments and loose text to skip, a
// "Row" that differs only in case, a "row" nested one level deeper inside "other", and attribute
// values holding entity references.
const char kRows[] =
    "<?xml version=\"1.0\"?>\n"
    "<!-- leading comment -->\n"
    "<root a=\"1\">\n"
    "  text\n"
    "  <row id=\"r1\" amp=\"A &amp; B\" q=\"&quot;x&apos;\"><inner id=\"i1\"/><inner id=\"i2\"/></row>\n"
    "  <!-- between -->\n"
    "  <Row id=\"r2\"/>\n"
    "  <other id=\"o1\"><row id=\"grandchild\"/></other>\n"
    "  <row id=\"r3\"/>\n"
    "</root>\n";

// Each test gets a fresh reader with kRows already loaded, so the position starts at the document
// level before the root.
struct Reader : ::testing::Test
{
    CXmlDocReader reader;
    void SetUp() override { ASSERT_TRUE(reader.LoadFromText(kRows)); }
};

// FindElement searches only forward from the current position and only among the children of the
// current context. After "r1" the next "row" match at the same level is "r3".
TEST_F(Reader, FindsElementsByExactNameAmongDirectChildrenOnly)
{
    ASSERT_TRUE(reader.FindElement("root"));
    ASSERT_TRUE(reader.Descend());
    ASSERT_TRUE(reader.FindElement("row"));
    EXPECT_EQ(reader.GetAttribute("id"), "r1");
    // "Row" differs in case, the grandchild is one level down: both are passed over.
    ASSERT_TRUE(reader.FindElement("row"));
    EXPECT_EQ(reader.GetAttribute("id"), "r3");
    // No wrap-around, and a failed search changes nothing.
    EXPECT_FALSE(reader.FindElement("row"));
    EXPECT_FALSE(reader.FindElement("row"));
    EXPECT_EQ(reader.GetAttribute("id"), "r3");
    EXPECT_FALSE(reader.FindElement("ROW"));
}

// A null or empty name matches any element. The ids come out in document order, r1, r2, o1, r3,
// which shows the case-different "Row" and "other" are taken while comments and text are not.
TEST_F(Reader, EmptyOrNullNameTakesNextElementSkippingDeclarationCommentsAndText)
{
    EXPECT_TRUE(reader.FindElement(""));
    EXPECT_EQ(reader.GetAttribute("a"), "1");
    ASSERT_TRUE(reader.Descend());
    const char* expected[] = {"r1", "r2", "o1", "r3"};
    for (const char* id : expected) {
        ASSERT_TRUE(reader.FindElement(nullptr));
        EXPECT_EQ(reader.GetAttribute("id"), id);
    }
    EXPECT_FALSE(reader.FindElement(""));
}

TEST_F(Reader, AttributesResolveReferencesAndMissingOnesAreEmpty)
{
    ASSERT_TRUE(reader.FindElement("root"));
    ASSERT_TRUE(reader.Descend());
    ASSERT_TRUE(reader.FindElement("row"));
    EXPECT_EQ(reader.GetAttribute("amp"), "A & B");
    EXPECT_EQ(reader.GetAttribute("q"), "\"x'");
    EXPECT_EQ(reader.GetAttribute("missing"), "");
    // Attribute names match case-sensitively, and an absent attribute reads as an empty string
    // rather than failing.
    EXPECT_EQ(reader.GetAttribute("ID"), "");
}

TEST_F(Reader, DescendAndAscendKeepThePositionInside)
{
    // Descend needs an element at the position, and Ascend needs an entered element, so both fail
    // on a freshly loaded reader.
    EXPECT_FALSE(reader.Descend()); // nothing found yet
    EXPECT_FALSE(reader.Ascend());  // context is the document
    ASSERT_TRUE(reader.FindElement("root"));
    ASSERT_TRUE(reader.Descend());
    ASSERT_TRUE(reader.FindElement("row"));
    ASSERT_TRUE(reader.Descend());
    ASSERT_TRUE(reader.FindElement("inner"));
    EXPECT_EQ(reader.GetAttribute("id"), "i1");
    ASSERT_TRUE(reader.Ascend());
    // After Ascend the context is one level up and the position is the element that was left.
    // Descending again therefore starts the search over from its first child, which is why the
    // next match below is i2 after i1 is found once more.
    EXPECT_EQ(reader.GetAttribute("id"), "r1"); // position is the element just left
    ASSERT_TRUE(reader.Descend());              // re-enter, position restored
    ASSERT_TRUE(reader.FindElement(nullptr));
    EXPECT_EQ(reader.GetAttribute("id"), "i2");
    ASSERT_TRUE(reader.Ascend());
    // Searching after Ascend continues from the element just left, so the next sibling r2 is found
    // rather than r1 again.
    ASSERT_TRUE(reader.FindElement(nullptr)); // continues after the element left
    EXPECT_EQ(reader.GetAttribute("id"), "r2");
    // An element without element children: entering works, finding does not.
    ASSERT_TRUE(reader.Descend());
    EXPECT_FALSE(reader.FindElement(nullptr));
}

TEST_F(Reader, RewindStartsAgainFromTheDocument)
{
    ASSERT_TRUE(reader.FindElement("root"));
    ASSERT_TRUE(reader.Descend());
    ASSERT_TRUE(reader.FindElement("row"));
    reader.Rewind();
    // Rewind clears the position as well as the context, so there is no element to read an
    // attribute from.
    EXPECT_THROW(reader.GetAttribute("id"), CComError);
    ASSERT_TRUE(reader.FindElement("root"));
    // The document has a single root element, so a second forward search at document level finds
    // nothing.
    EXPECT_FALSE(reader.FindElement("root"));
}

TEST(ReaderErrors, GetAttributeWithoutFoundElementRaisesPointerStatus)
{
    CXmlDocReader reader;
    try {
        reader.GetAttribute("x");
        FAIL() << "no exception";
    } catch (const CComError& error) {
        // A reader that never found an element throws with this fixed status. The test checks the
        // exact value, so it must stay the same if the error path changes.
        EXPECT_EQ(error.Status(), 0x80004003u);
    }
}

// Empty and null text both count as a successful load. Each one replaces the earlier "<a/>"
// document with an empty one in which no element can be found.
TEST(ReaderLoad, NullAndEmptyTextGiveAFreshEmptyDocument)
{
    CXmlDocReader reader;
    ASSERT_TRUE(reader.LoadFromText("<a/>"));
    EXPECT_TRUE(reader.LoadFromText(""));
    EXPECT_FALSE(reader.FindElement("a"));
    ASSERT_TRUE(reader.LoadFromText("<a/>"));
    EXPECT_TRUE(reader.LoadFromText(nullptr));
    EXPECT_FALSE(reader.FindElement(nullptr));
}

TEST(ReaderLoad, RejectsWhatIsNotWellFormedAndLeavesAnEmptyDocument)
{
    const char* broken[] = {
        "<a><b></a>",              // mismatched end tag
        "<a>",                     // cut off
        "<a/><b/>",                // second root element
        "<a/>trailing",            // text after the root element
        "leading<a/>",             // text before it
        "just text",               // no element at all
        "<?xml version=\"1.0\"?>", // declaration only
    };
    for (const char* text : broken) {
        CXmlDocReader reader;
        // A valid document is loaded first so the checks below show that a failed load also
        // discards what was loaded before.
        ASSERT_TRUE(reader.LoadFromText("<a><b/></a>"));
        EXPECT_FALSE(reader.LoadFromText(text)) << text;
        EXPECT_FALSE(reader.GetLastError().empty()) << text;
        // The stored reason is a single line with no trailing CR or LF, so callers can embed it in
        // other text as it is.
        EXPECT_NE(reader.GetLastError().back(), '\n');
        EXPECT_NE(reader.GetLastError().back(), '\r');
        // Nothing of the old or the partial document is left.
        EXPECT_FALSE(reader.FindElement(nullptr)) << text;
        EXPECT_FALSE(reader.FindElement("a")) << text;
    }
}

// The parser accepts some input that XML forbids, and these tests pin that behaviour: a raw '<' in
// a value and a repeated attribute, where the first value is the one read back.
TEST(ReaderLoad, LeniencyOfTheParserThatIsKept)
{
    // pugixml takes a raw '<' inside an attribute value; the value reads back as written.
    CXmlDocReader reader;
    ASSERT_TRUE(reader.LoadFromText("<a x=\"<\"/>"));
    ASSERT_TRUE(reader.FindElement("a"));
    EXPECT_EQ(reader.GetAttribute("x"), "<");
    // A repeated attribute is kept too; the first one is read.
    ASSERT_TRUE(reader.LoadFromText("<a x=\"1\" x=\"2\"/>"));
    ASSERT_TRUE(reader.FindElement("a"));
    EXPECT_EQ(reader.GetAttribute("x"), "1");
}

// A successful load does not clear GetLastError, so the reason from the earlier failure is still
// returned afterwards.
TEST(ReaderLoad, SuccessAfterFailureKeepsTheOldReason)
{
    CXmlDocReader reader;
    ASSERT_FALSE(reader.LoadFromText("<a>"));
    const std::string reason = reader.GetLastError();
    ASSERT_TRUE(reader.LoadFromText("<a/>"));
    EXPECT_EQ(reader.GetLastError(), reason);
    EXPECT_TRUE(reader.FindElement("a"));
}

TEST(ReaderLoad, DeepNestingAndHugeValuesLoad)
{
    std::string deep;
    // Builds 10000 nested <n> elements, then closes them all, to check that nesting depth alone
    // does not make the load fail.
    for (int i = 0; i < 10000; ++i)
        deep += "<n>";
    for (int i = 0; i < 10000; ++i)
        deep += "</n>";
    CXmlDocReader reader;
    EXPECT_TRUE(reader.LoadFromText(deep.c_str()));
    // 1 << 20 gives a value of 1048576 'x' characters, and it must come back at full length.
    const std::string big = "<a v=\"" + std::string(1 << 20, 'x') + "\"/>";
    ASSERT_TRUE(reader.LoadFromText(big.c_str()));
    ASSERT_TRUE(reader.FindElement("a"));
    EXPECT_EQ(reader.GetAttribute("v").size(), 1u << 20);
}

} // namespace
