/*
 * Wraps a pugixml document with a cursor of three nodes. The context is the node whose children
 * are searched, the position is the last element found there, and the saved node lets Descend
 * resume inside an element that Ascend just left. LoadFromText replaces the document and resets
 * the cursor, FindElement moves the position forward among siblings, and attribute reads need a
 * found position. Troubles other than parse errors throw CComError; a parse error empties the
 * document and sets GetLastError.
 */
#include "oui/CXmlDocReader.h"

#include "oui/CComError.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// pugixml keeps top-level text and a second root without complaint; a
// well-formed document has exactly one element and no text beside it.
const char* TopLevelFault(const pugi::xml_document& doc)
{
    // Comments, declarations and processing instructions fall to default and are allowed anywhere.
    int elements = 0;
    for (pugi::xml_node child = doc.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_element:
            if (++elements > 1)
                return "Only one top level element is allowed";
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return elements == 0 ? "Text is not allowed before the document element"
                                 : "Text is not allowed after the document element";
        default:
            break;
        }
    }
    return elements == 0 ? "No document element" : nullptr;
}

} // namespace

CXmlDocReader::CXmlDocReader(FailureNotifier notifier) : m_notifier(std::move(notifier))
{
    CreateDocument();
}

CXmlDocReader::~CXmlDocReader()
{
    // The cursor nodes point into the document, so they are cleared before it is freed.
    m_pSaved = {};
    m_pPosition = {};
    m_pContext = {};
    m_pDocument.reset();
}

pugi::xml_node CXmlDocReader::DocumentNode() const
{
    // A null node when there is no document, which makes FindElement and Ascend throw.
    return m_pDocument ? pugi::xml_node(*m_pDocument) : pugi::xml_node();
}

std::int32_t CXmlDocReader::CreateDocument()
{
    m_pContext = {};
    m_pDocument.reset();
    std::uint32_t status = S_OK_STATUS;
    try {
        m_pDocument = std::make_unique<pugi::xml_document>();
    } catch (const std::bad_alloc&) {
        // This status has its high bit set, so the signed result is negative for LoadFromText's
        // check.
        status = E_OUTOFMEMORY_STATUS;
    }
    if (status != S_OK_STATUS) {
        const std::string message = "Unable to create XML document instance";
        if (m_notifier)
            m_notifier(message);
        else
            std::fprintf(stderr, "quorvane: %s\n", message.c_str());
    }
    // The context stays a null node when creation failed.
    m_pContext = DocumentNode();
    return static_cast<std::int32_t>(status);
}

void CXmlDocReader::Rewind()
{
    m_pSaved = {};
    m_pPosition = {};
    m_pContext = DocumentNode();
}

bool CXmlDocReader::LoadFromText(const char* text)
{
    // The cursor is reset before any outcome, because its nodes would otherwise point into the old
    // document.
    Rewind();
    if (text == nullptr || text[0] == '\0')
        return CreateDocument() >= 0;
    if (!m_pDocument)
        throw CComError(E_POINTER_STATUS);

    pugi::xml_parse_result result;
    try {
        // parse_fragment keeps top-level text so it can be rejected below.
        result = m_pDocument->load_string(text, pugi::parse_default | pugi::parse_fragment);
    } catch (const std::bad_alloc&) {
        // The document is emptied so no half-built tree is left behind the exception.
        m_pDocument->reset();
        throw CComError(E_OUTOFMEMORY_STATUS);
    }
    if (result.status == pugi::status_out_of_memory) {
        m_pDocument->reset();
        throw CComError(E_OUTOFMEMORY_STATUS);
    }

    std::string reason;
    if (!result) {
        // For example, a parse error reads as pugixml's description followed by " at offset 42".
        reason = std::string(result.description()) + " at offset " + std::to_string(result.offset);
    } else if (const char* fault = TopLevelFault(*m_pDocument)) {
        reason = fault;
    }
    if (reason.empty())
        return true;

    // pugixml keeps what it parsed before the error; the contract is an empty document.
    m_pDocument->reset();
    m_pContext = DocumentNode();
    // Trailing line breaks are stripped so the reason fits on one line.
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n'))
        reason.pop_back();
    m_strError = reason;
    return false;
}

bool CXmlDocReader::FindElement(const char* name)
{
    pugi::xml_node candidate;
    // A found position continues after itself. Otherwise the search starts at the context's first
    // child.
    if (m_pPosition) {
        candidate = m_pPosition.next_sibling();
    } else {
        if (!m_pContext)
            throw CComError(E_POINTER_STATUS);
        candidate = m_pContext.first_child();
    }
    const bool anyName = name == nullptr || name[0] == '\0';
    for (; candidate; candidate = candidate.next_sibling()) {
        if (candidate.type() != pugi::node_element)
            continue;
        if (anyName || std::strcmp(candidate.name(), name) == 0) {
            m_pPosition = candidate;
            m_pContext = candidate.parent();
            // The saved inner position belonged to the previous element, so it is dropped.
            m_pSaved = {};
            return true;
        }
    }
    // Nothing changes on failure, so a loop can stop here with the cursor still on its last match.
    return false;
}

bool CXmlDocReader::Descend()
{
    if (!m_pPosition)
        return false;
    // Moves into the found element. The new position is the one Ascend saved, or none, in which
    // case the next FindElement starts at the first child.
    m_pContext = m_pPosition;
    m_pPosition = m_pSaved;
    m_pSaved = {};
    return true;
}

bool CXmlDocReader::Ascend()
{
    if (!m_pContext)
        throw CComError(E_POINTER_STATUS);
    // At the document node there is no parent, and the cursor is left as it was.
    pugi::xml_node parent = m_pContext.parent();
    if (!parent)
        return false;
    // The current position is kept so that a following Descend resumes after it.
    m_pSaved = m_pPosition;
    m_pPosition = m_pContext;
    m_pContext = parent;
    return true;
}

std::string CXmlDocReader::GetAttribute(const char* name)
{
    return std::string(GetAttributeView(name));
}

std::string_view CXmlDocReader::GetAttributeView(const char* name)
{
    // The position only ever holds an element (or nothing).
    if (!m_pPosition)
        throw CComError(E_POINTER_STATUS);
    // pugixml gives an empty value for a missing attribute, and a null name is looked up as the
    // empty name.
    return m_pPosition.attribute(name ? name : "").value();
}
