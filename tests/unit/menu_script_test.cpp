// The resource script the window's menu is compiled from, read as text and
// held against the command table: the same items in the same order, each
// with the table's caption and identifier. The window's own menu test holds
// the built menu against the designed one; together nothing can drift.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "zentorik.h"

namespace {

std::string FileText(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The identifiers' names and values as menu_ids.h defines them, the header
// the script and the core both include.
std::map<std::string, unsigned> MenuIdentifiers(const std::string& header) {
    std::map<std::string, unsigned> ids;
    std::regex define(R"(#define\s+(\w+)\s+(\d+))");
    for (auto m = std::sregex_iterator(header.begin(), header.end(), define); m != std::sregex_iterator(); ++m)
        ids[(*m)[1]] = static_cast<unsigned>(std::stoul((*m)[2]));
    return ids;
}

struct ScriptItem {
    std::string caption;
    std::string identifier;
};

// Every MENUITEM of the script, in order; popups only group them.
std::vector<ScriptItem> MenuItems(const std::string& script) {
    std::vector<ScriptItem> items;
    std::regex item(R"re(MENUITEM\s+"([^"]*)"\s*,\s*(\w+))re");
    for (auto m = std::sregex_iterator(script.begin(), script.end(), item); m != std::sregex_iterator(); ++m)
        items.push_back({(*m)[1], (*m)[2]});
    return items;
}

TEST(MenuScript, ItemsAreTheTablesWindowCommandsWithTheirCaptionsAndIdentifiers) {
    const std::map<std::string, unsigned> ids = MenuIdentifiers(FileText(ZENTORIK_MENU_IDS));
    const std::vector<ScriptItem> items = MenuItems(FileText(ZENTORIK_MENU_SCRIPT));
    ASSERT_FALSE(ids.empty()) << ZENTORIK_MENU_IDS;
    ASSERT_FALSE(items.empty()) << ZENTORIK_MENU_SCRIPT;

    std::vector<const Command*> window;
    for (size_t i = 0; i < kCommandCount; ++i)
        if (kCommandTable[i].InWindow()) window.push_back(&kCommandTable[i]);
    ASSERT_EQ(items.size(), window.size());
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].caption);
        auto id = ids.find(items[i].identifier);
        ASSERT_NE(id, ids.end()) << items[i].identifier << " is not in menu_ids.h";
        EXPECT_EQ(id->second, window[i]->id);
        EXPECT_EQ(items[i].caption, window[i]->caption);
        EXPECT_EQ(MenuCommand(id->second), window[i]);
    }
}

}  // namespace
