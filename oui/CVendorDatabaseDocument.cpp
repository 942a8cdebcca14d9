/*
 * Loads the registries from an XML vendor document through a CXmlDocReader that is kept for later
 * use, and can also answer lookups by walking that document directly. Each child element of
 * Macaddresses gives one row from its addr, registry and company attributes, and Fill sorts the
 * rows into per-registry tables. The reader is created on the first load and reused, so
 * LookupVendorByWalk and LastParseError see the last loaded document.
 */
#include "oui/CVendorDatabase.h"

#include "oui/CComError.h"
#include "oui/CXmlDocReader.h"
#include "oui/OuiKey.h"

namespace vt = qv::vendor_table;

bool CVendorDatabase::LoadVendorDocument(const char* data, std::size_t size)
{
    // The terminator is checked before any state changes. This refusal is the only way the method
    // returns false.
    if (data == nullptr || data[size] != '\0')
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_xmlReader)
        m_xmlReader = std::make_shared<CXmlDocReader>(m_notifier);
    std::array<Rows, vt::RegistryCount> rows;
    // Reset first, so a failed parse or a document without Macaddresses reports creation time 0.
    m_created = 0;
    try {
        if (m_xmlReader->LoadFromText(data)) {
            m_xmlReader->Rewind();
            if (m_xmlReader->FindElement("Macaddresses")) {
                m_created = ParseCreated(m_xmlReader->GetAttributeView("created"));
                m_xmlReader->Descend();
                while (m_xmlReader->FindElement(nullptr)) {
                    // The company views point into the reader's document. Fill below copies them
                    // while that document is still loaded.
                    const auto block = qv::ParseBlockKey(m_xmlReader->GetAttributeView("addr"));
                    if (!block)
                        continue; // no key can ever equal it
                    rows[RegistryOfBits(block->bits, m_xmlReader->GetAttributeView("registry"))].emplace_back(
                        block->prefix, m_xmlReader->GetAttributeView("company"));
                }
                m_xmlReader->Ascend();
            }
        }
    } catch (const CComError&) {
        // Not fatal: every lookup then answers "not found".
    }
    // Registries are refilled even when nothing parsed, which leaves each one empty and clears the
    // folder state.
    for (int r = 0; r < vt::RegistryCount; ++r)
        Fill(m_registries[r], std::move(rows[r]));
    m_fromFolder = false;
    m_updateProblems.clear();
    return true;
}

bool CVendorDatabase::LookupVendorByWalk(std::string& vendor, const std::string& key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_xmlReader)
        return false;
    try {
        m_xmlReader->Rewind();
        if (!m_xmlReader->FindElement("Macaddresses"))
            return false;
        m_xmlReader->Descend();
        for (;;) {
            if (!m_xmlReader->FindElement(nullptr)) {
                m_xmlReader->Ascend();
                return false;
            }
            // This is plain text equality against the raw addr, so keys match exactly as the
            // document writes them. The first row in document order wins, as it does in Fill.
            if (m_xmlReader->GetAttributeView("addr") == key) {
                vendor = m_xmlReader->GetAttribute("company");
                return true;
            }
        }
    } catch (const CComError&) {
        return false;
    }
}

std::string CVendorDatabase::LastParseError()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_xmlReader ? m_xmlReader->GetLastError() : std::string();
}
