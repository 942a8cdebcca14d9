// quorvane-tstable OUTPUT.cpp CATALOGUE.ts: the Windows window's table of
// translations, from the catalogue the Qt window's lrelease reads, so that
// each text is translated once. Unfinished entries are left out.
#include <pugixml.hpp>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A C string literal; octal escapes, which never run into the next character.
std::string Literal(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F || c == '?') {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvane-tstable OUTPUT.cpp CATALOGUE.ts\n");
        return 2;
    }
    pugi::xml_document catalogue;
    if (!catalogue.load_file(argv[2])) {
        std::fprintf(stderr, "quorvane-tstable: %s is not a catalogue\n", argv[2]);
        return 1;
    }
    std::string table = "// Written by quorvane-tstable from " + std::string(argv[2]) +
                        "; not to be edited.\n#include \"winui/CWinLanguage.h\"\n\n"
                        "const CWinLanguage::Entry CWinLanguage::kChinese[] = {\n";
    std::size_t count = 0;
    for (pugi::xml_node context : catalogue.child("TS").children("context")) {
        const std::string name = context.child_value("name");
        for (pugi::xml_node message : context.children("message")) {
            const pugi::xml_node translation = message.child("translation");
            if (translation.attribute("type"))
                continue; // unfinished or obsolete
            table += "    {" + Literal(name) + ", " + Literal(message.child_value("source")) + ", " +
                     Literal(translation.child_value()) + "},\n";
            ++count;
        }
    }
    table += "};\nconst std::size_t CWinLanguage::kChineseCount = " + std::to_string(count) + ";\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << table;
    return out.good() ? 0 : 1;
}
