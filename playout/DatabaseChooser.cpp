// Lets the user choose a station database of the playout system.
#include "playout/DatabaseChooser.h"

#include "platform/MessageService.h"

// Reads the matching databases afresh for each choice, shows their display names in the message
// service's chooser and turns the chosen position back into a database name.
DatabaseChooser::DatabaseChooser() : m_list(std::make_shared<::DatabaseList>()) {}

std::string DatabaseChooser::ChooseDatabase(int32_t kind, const std::string& filter,
                                            const std::string& folder) const {
    const std::vector<DatabaseInfo> databases = m_list->Databases(kind, filter, folder);
    if (databases.empty()) {
        return "";
    }
    MessageService::Choice choice;
    choice.Title = "Station Playout Database";
    choice.Prompt = "Select the station playout database to use:";
    for (const DatabaseInfo& database : databases) {
        choice.Items.push_back(database.DisplayName);
    }
    const int32_t chosen = MessageService::Choose(choice);
    // The answer is a position in Items, which were filled in the order of databases, so 0 means
    // databases[0]. A position outside the list counts as no choice.
    if (chosen < 0 || chosen >= static_cast<int32_t>(databases.size())) {
        return "";
    }
    return databases[static_cast<std::size_t>(chosen)].Name;
}
