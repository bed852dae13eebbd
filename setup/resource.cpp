#include "setup/resource.h"

namespace bv {

std::string_view ArmatureString(int id) {
    switch (id) {
    case IDS_ERROR_READING_LOCAL_DB:
        return "Error Reading Local Database!";
    case IDS_ERROR_WRITING_STAMPED_DB:
        return "Error Writing Stamped Local Database!";
    case IDS_ERROR_CREATING_CURRENT_DB:
        return "Error Creating New Current Database!";
    case IDS_ERROR_WRITING_REMOTE_DATA:
        return "Error writing remote update data to the registry!";
    case IDS_PASSWORD_LENGTH:
        return "Brimvault passwords must be between 4 and 16 characters in length!";
    case IDS_PASSWORD_PRINTABLE:
        return "Brimvault passwords can only contain printable characters!";
    case IDS_PASSWORD_NO_SPACES:
        return "Brimvault passwords cannot contain spaces or commas!";
    default:
        return {};
    }
}

} // namespace bv
