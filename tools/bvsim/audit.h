// `bvsim audit`: the audit log C:\BV95\LOCAL\AUDIT.LOG of a machine, as a table or as its JSON lines.
#pragma once

#include <string>

namespace bvsim {

// Exit status 0 (an absent log is an empty one); 1 when the machine cannot be opened or a line of the log
// is not an audit object (reported with its line number; the other lines are still shown).
int ShowAuditLog(const std::string& machine_option, bool json);

} // namespace bvsim
