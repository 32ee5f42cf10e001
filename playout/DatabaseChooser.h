// Lets the user choose a station database of the playout system.
#pragma once

#include "playout/DatabaseList.h"

#include <cstdint>
#include <string>

class DatabaseChooser {
public:
    DatabaseChooser();

    // The chooser's database list (both names give the same list).
    const DatabaseListPtr& DatabaseList() const { return m_list; }
    const DatabaseListPtr& Databases() const { return m_list; }

    // Offers the databases of the kind in the folder matching the filter (the chooser of
    // the message service) and gives the chosen name; "" when the user cancelled or there
    // is none to choose.
    std::string ChooseDatabase(int32_t kind, const std::string& filter, const std::string& folder) const;

private:
    DatabaseListPtr m_list;
};
