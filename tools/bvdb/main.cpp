// bvdb: inspects, checks and creates security database and list files.
#include <CLI/CLI.hpp>

#include "tools/bvdb/bvdb.h"
#include "w95/sim/host.h"

static int Run(int argc, char** argv) {
    CLI::App app{"bvdb: Brimvault security database and list files"};
    app.set_version_flag("--version", "bvdb 0.1.0");
    app.require_subcommand(1);
    app.fallthrough();
    bvdb::Options options;
    app.add_option("--machine", options.machine,
                   "machine directory (default: $BRIMVAULT_MACHINE, else ./machine)");

    // One line per command group.
    bvdb::AddDatabaseCommands(app, options);
    bvdb::AddListCommands(app, options);
    bvdb::AddSetCommand(app, options);

    CLI11_PARSE(app, argc, argv);
    return options.exit_code;
}

int main(int argc, char** argv) {
    return w95::sim::RunMain("bvdb", [&] { return Run(argc, argv); });
}
